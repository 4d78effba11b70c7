/*
 * Checks the table of simulation breaks kept in the global gBreaks. Definitions enter it through
 * break_Define or a .BREAK directive and are held in time order; repeating ones can then be
 * expanded into single breaks. Finally a break is listed, or dumped as a set of files that restart
 * the simulation from it. Since the table is global, it is emptied after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/shell/session.h"
#include "kernel/solver/breaks.h"
#include "kernel/solver/solver_circuit.h"
#include "support/scratch.h"

namespace {

class Breaks : public SolverCircuit {
protected:
    // The table outlives the fixture object, so without this its entries would still be there for
    // the next test.
    void TearDown() override {
        break_FreeAll();
        SolverCircuit::TearDown();
    }

    // Names come out in table order, so comparing the list checks the sorting as well as the
    // contents.
    static std::vector<std::string> names() {
        std::vector<std::string> result;
        for (int32_t i = 0; i < gBreaks.mCount; i++)
            result.push_back(gBreaks.mItems[i].mName);
        return result;
    }

    // A period or percentage of -1 means "not given", which makes a one-shot break. The length is
    // fixed at 1e-6.
    static void define(const char *inName, double inTime, double inPeriod = -1.0,
                       double inPercent = -1.0) {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(break_Define(inName, "base", "", inTime, inPeriod, inPercent, 1e-6), 1);
    }
};

TEST_F(Breaks, DefinitionsAreKeptByNameInTimeOrder) {
    define("B1", 3e-6);
    define("B2", 1e-6);
    define("b1", 2e-6); // the same name in another case replaces the first
    define("B3", 0.5e-6);
    EXPECT_EQ(names(), (std::vector<std::string>{"B3", "B2", "b1"}));
    // The time is checked too, because the replacement must bring its own time of 2e-6 and move to
    // the place that time gives it.
    EXPECT_EQ(gBreaks.mItems[2].mTime, 2e-6);
    EXPECT_EQ(break_FindByName("B2"), 1);
    EXPECT_EQ(break_Remove("B2"), 1);
    // Removing a name that is no longer there is harmless and answers 0.
    EXPECT_EQ(break_Remove("B2"), 0);
    EXPECT_EQ(break_FindByName("B2"), -1);
    EXPECT_EQ(names(), (std::vector<std::string>{"B3", "b1"}));
}

TEST_F(Breaks, TheTableGrowsWithoutLosingDefinitions) {
    for (int i = 0; i < 45; i++)
        define(("B" + std::to_string(i)).c_str(), 45 - i);
    // Times run downward from 45 to 1, so each new definition goes in front of all the earlier
    // ones. B44, at time 1, ends up first, and index i holds B(44 - i).
    ASSERT_EQ(gBreaks.mCount, 45);
    for (int32_t i = 0; i < gBreaks.mCount; i++)
        EXPECT_EQ(gBreaks.mItems[i].mName, "B" + std::to_string(44 - i));
}

TEST_F(Breaks, RepeatsBecomeOneShotBreaksInsideTheWindow) {
    define("P", 0.0, 1e-6);
    define("Q", 0.0, -1.0, 0.5);
    define("ONCE", 5e-6);
    // The window ends at 3.5e-6. P repeats at 1, 2 and 3 microseconds, as 4 would lie outside. Q
    // repeats every half window, at 0.5 * 3.5 = 1.75 and at 3.5, so the end counts as inside while
    // the start yields no break. ONCE does not repeat and is kept, although 5e-6 is beyond the
    // window.
    EXPECT_EQ(break_ExpandRepeats(0.0, 3.5e-6), 1);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"P@1u", "Q@1.75u", "P@2u", "P@3u", "Q@3.5u", "ONCE"}));
    for (int32_t i = 0; i < gBreaks.mCount; i++) {
        EXPECT_EQ(gBreaks.mItems[i].mPeriod, -1.0);
        EXPECT_EQ(gBreaks.mItems[i].mPercent, -1.0);
    }
    // An empty window is refused with 0.
    EXPECT_EQ(break_ExpandRepeats(1.0, 1.0), 0);
}

TEST_F(Breaks, TheDirectiveKeepsTheFirstGivenOfTimePeriodAndPercentage) {
    // Whichever of time, period and percentage loses out is reset: -1 for the latter two, 0 for
    // the time. Without any of the three, or with a missing or zero length, nothing is defined.
    struct Case {
        const char *mLine;
        bool mDefined;
        double mTime;
        double mPeriod;
        double mPercent;
    };
    const Case cases[] = {
        {".BREAK NAME=B TIME=1U PERIOD=2U LENGTH=5U", true, 1e-6, -1.0, -1.0},
        {".BREAK NAME=B PERIOD=2U PERCENT=10 LENGTH=5U", true, 0.0, 2e-6, -1.0},
        {".BREAK NAME=B PERCENT=0.1 LENGTH=5U", true, 0.0, -1.0, 0.1},
        {".BREAK NAME=B LENGTH=5U", false, 0, 0, 0},
        {".BREAK NAME=B TIME=1U", false, 0, 0, 0},
        {".BREAK NAME = B TIME = 1U LENGTH = 0", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mLine);
        // Emptied for each case, so the count below comes from this directive alone.
        break_FreeAll();
        // A directive that defines nothing still returns 1; 0 is for values that cannot be read,
        // as the next test shows.
        EXPECT_EQ(break_ParseDirective(nullptr, c.mLine), 1);
        ASSERT_EQ(gBreaks.mCount, c.mDefined ? 1 : 0);
        if (!c.mDefined)
            continue;
        const T_BreakDefinition &b = gBreaks.mItems[0];
        EXPECT_STREQ(b.mName, "B");
        EXPECT_DOUBLE_EQ(b.mTime, c.mTime);
        EXPECT_DOUBLE_EQ(b.mPeriod, c.mPeriod);
        EXPECT_DOUBLE_EQ(b.mPercent, c.mPercent);
        EXPECT_DOUBLE_EQ(b.mLength, 5e-6);
    }
}

TEST_F(Breaks, TheDirectiveCollectsDefinitionsAndRefusesBadNumbers) {
    EXPECT_EQ(break_ParseDirective(nullptr, ".BREAK TIME=1U LENGTH=1U DEFINE=FAST UNDEF=SLOW"), 1);
    ASSERT_EQ(gBreaks.mCount, 1);
    // A break without NAME is called "dummy". DEFINE and UNDEF are stored as ready-made directive
    // lines, which a dump can write out as they are.
    EXPECT_STREQ(gBreaks.mItems[0].mName, "dummy");
    EXPECT_STREQ(gBreaks.mItems[0].mDefinitions, "`define FAST\n`undef SLOW\n");

    auto [out, errors] =
        captured([] { EXPECT_EQ(break_ParseDirective(nullptr, ".BREAK TIME=X1 LENGTH=1U"), 0); });
    EXPECT_NE(errors.find("unable to interpret time value 'X1'"), std::string::npos) << errors;
    EXPECT_NE(errors.find(".BREAK TIME=X1 LENGTH=1U"), std::string::npos) << errors;
}

TEST_F(Breaks, TheListShowsEachBreakWithItsEnd) {
    define("B1", 1e-6);
    auto [out, errors] = captured([] { break_PrintList(); });
    // The end is the start plus the length: 1e-6 + 1e-6 = 2e-06.
    EXPECT_EQ(out, "Breaks:\n  B1 from 1e-06 to 2e-06\n\n");
}

TEST_F(Breaks, ADumpWritesAPatternFileThatRestartsAtTheBreak) {
    ScratchDir dir;
    std::string pattern = dir / "circuit.pat";
    // The last line has no newline on purpose; the dump must still end it before adding its own
    // lines.
    writeFile(pattern, ".TRAN 1n 10u\n* comment\n.ic V(A)=1\n.OPTIONS EPS=1u");
    // The dump finds the pattern file to copy through the session, not through an argument.
    snprintf(gSession.mPattern, sizeof gSession.mPattern, "%s", pattern.c_str());
    gCircuit.mTransient.mDisplayStep = 1e-9;
    allocateVectors();
    // The break's name is also the path stem of the files written, so a full path keeps them
    // inside the scratch directory.
    std::string name = dir / "B1";
    ASSERT_EQ(break_Define(name.c_str(), "/designs/top", "`define FAST\n", 1e-6, -1.0, -1.0, 5e-6),
              1);

    EXPECT_EQ(break_Dump(&gBreaks.mItems[0]), 1);

    // The old .TRAN and .ic lines are turned into comments because the generated ones take their
    // place; other lines are copied. The new .tran holds the display step of 1e-9, the end at 1e-6
    // + 5e-6 = 6e-6 and the start at the break.
    EXPECT_EQ(readFile(name + ".pat"), "// Reference file directive:\n// .TRAN 1n 10u\n"
                                       "* comment\n"
                                       "// Reference file directive:\n// .ic V(A)=1\n"
                                       ".OPTIONS EPS=1u\n"
                                       "\n// Generated directives to specify break simulation:\n"
                                       ".tran 1e-09s 6e-06s 1e-06s\n"
                                       ".initialtime 1e-06s\n"
                                       "\n// Generated directive to include break file:\n"
                                       "`include \"" +
                                           name + ".bft\"\n");
    // The symbols are defined ahead of the include, so that they are in force when the base
    // netlist is read.
    EXPECT_EQ(readFile(name + ".nsx"), "// Generated directives to define/undefine symbols\n"
                                       "`define FAST\n"
                                       "// Generated directive to include base netlist file\n"
                                       "`include \"/designs/top\"\n");
    std::string state = readFile(name + ".bft");
    EXPECT_NE(state.find("// Break time          : 1.000000e-06\n"), std::string::npos) << state;
    EXPECT_NE(state.find("// Break: circuit was stable at this time.\n"), std::string::npos);
    // The session is global too; cleared so that later tests do not see a path into the deleted
    // directory.
    gSession.mPattern[0] = '\0';
}

} // namespace
