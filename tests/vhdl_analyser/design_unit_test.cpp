/*
 * Drives the VHDL compiler on short source texts and checks the result code, the messages and what
 * the library holds afterwards. Many cases run through comp(), which compiles a text into a
 * fixture library; says() then searches for a message and kindOf() reads back the kind of the
 * stored unit, 0 when it is not there. Other tests call the scanner, semantic and store functions
 * directly. Those work on global state, so they open the work library before anything else, and a
 * helper that runs several times frees the tables it used before the next run. Tables of texts
 * also go to compareWithGhdl() with the line of the expected first error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design_fixture.h"
#include "program_run.h"
#include "support/captured.h"
#include "tavik_fixture.h"
#include "unit_checks.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/context.h"
#include "vhdl_analyser/semantics_sm/design_file.h"
#include "vhdl_analyser/semantics_sm/design_unit.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"
#include "vif_fixture.h"

namespace {

// Walks through the four kinds of unit that kindOf() can return here: 1 for an entity, 2 for an
// architecture, 3 for a package and 4 for a package body. A secondary unit is looked up by its own
// name before that of its primary unit, as in A/E, and a package body under BODY.
TEST_F(DesignUnitTest, UnitsAreStoredAndSecondaryUnitsFindTheirPrimaryThroughTheLibrary) {
    T_TavikRun first = comp("entity E is end;\narchitecture A of E is begin end architecture A;\n");
    EXPECT_EQ(first.mResult, 1) << first.mOut << first.mErr;
    EXPECT_TRUE(says(first, "Compiling Architecture A of E"));
    EXPECT_TRUE(says(first, "Unit A successfully analyzed and stored"));
    EXPECT_EQ(kindOf("E"), 1);
    EXPECT_EQ(kindOf("A/E"), 2);
    // This run gets a source file without E, so the architecture can be accepted only if its
    // header finds the entity that the previous run stored. The prefix WORK must lead to the
    // library being compiled into.
    T_TavikRun later = comp("architecture B of WORK.E is begin end;\n", "-k93", "fx/WORK", "b.vhd");
    EXPECT_EQ(later.mResult, 1) << later.mErr;
    EXPECT_EQ(kindOf("B/E"), 2);
    // A unit of the file sees the units stored before it through the library.
    T_TavikRun two = comp("package P is end;\nuse WORK.P.all;\nentity E2 is end;\n");
    EXPECT_EQ(two.mResult, 1) << two.mErr;
    EXPECT_EQ(kindOf("P"), 3);
    EXPECT_EQ(kindOf("E2"), 1);
    // The body of a package without subprograms or deferred constants.
    T_TavikRun body = comp("package body P is end package body P;\n");
    EXPECT_EQ(body.mResult, 1) << body.mErr;
    EXPECT_EQ(kindOf("BODY/P"), 4);
}

// Each text must fail with its own message and leave the named unit out of the library, so a
// refusal that still stored the unit would be noticed.
TEST_F(DesignUnitTest, UnitHeadersAndEndsThatAreRefused) {
    // E has to be in the library first. Otherwise the cases on the prefix L, the wrong end label
    // and the '87 syntax would already fail on a missing entity.
    ASSERT_EQ(comp("entity E is end;\n").mResult, 1);
    struct T_Case {
        const char *mText;
        const char *mOption;
        const char *mMessage;
        const char *mUnit; // not stored
    };
    // FIX is stored, but as a package, so looking for an entity of that name must fail just as it
    // does for NOSUCH. With -k87 the word 'architecture' after 'end' is itself the error, while
    // the -k93 case before it gets as far as comparing the labels Y and Z. In the text with two
    // units the package Q is correct and its body is the unit that must be missing.
    const T_Case cases[] = {
        {"architecture C of NOSUCH is begin end;", "-k93",
         "[Failure] Entity declaration NOSUCH not found in library WORK", "C/NOSUCH"},
        {"architecture C of L.E is begin end;", "-k93",
         "[Failure] The primary unit must be in the same library (WORK) as its secondary unit",
         "C/E"},
        {"architecture C of FIX is begin end;", "-k93",
         "[Failure] Entity declaration FIX not found in library WORK", "C/FIX"},
        {"architecture Z of E is begin end architecture Y;", "-k93",
         "[Error] End label (Y) does not match unit name (Z)", "Z/E"},
        {"architecture Z of E is begin end architecture;", "-k87",
         "[Error] [Legal in VHDL'93] Syntax error", "Z/E"},
        {"package body NOPKG is end;", "-k93",
         "[Failure] Package declaration NOPKG not found in library WORK", "BODY/NOPKG"},
        {"entity F is end entity G;", "-k93", "[Error] End label (G) does not match unit name (F)",
         "F"},
        {"package Q is end package Q;\npackage body Q is end package body R;", "-k93",
         "[Error] End label (R) does not match unit name (Q)", "BODY/Q"},
        {"entity F is begin\n  block\nend;", "-k93", "[Failure] Syntax error: received 'block'",
         "F"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mText);
        T_TavikRun result = comp(c.mText, c.mOption);
        EXPECT_EQ(result.mResult, 0);
        EXPECT_TRUE(says(result, c.mMessage)) << result.mOut << result.mErr;
        // Kind 0 means that no such unit is stored. The names C/E, Z/E and F are not stored by an
        // earlier step of this test, so a nonzero kind here comes from the case itself.
        EXPECT_EQ(kindOf(c.mUnit), 0);
    }
}

// Compiles one entity behind each context clause and checks the messages together with whether the
// entity was stored. A note leaves the unit accepted, an error or a failure does not.
TEST_F(DesignUnitTest, ContextClausesMakeLibrariesUnitsAndItemsVisible) {
    // Maps the library name OTHER to the directory of the fixture's STD. A second library name
    // then exists, and OTHER.STANDARD can be resolved without building another library.
    ASSERT_EQ(run({"addlib", "OTHER", path("fx/STD"), "-w", path("fx/WORK")}).mResult, 1);
    // The architecture A is stored on purpose: 'use WORK.A.all' must be refused because A is a
    // secondary unit, not because nothing has that name.
    ASSERT_EQ(comp("entity E is end;\narchitecture A of E is begin end;\n").mResult, 1);
    struct T_Case {
        const char *mContext;
        std::vector<const char *> mMessages;
        bool mStored;
    };
    // The pairs show what a clause brings in. 'use FIX.all' alone fails since the name FIX is not
    // visible, but it works after 'use WORK.FIX', which makes that name visible. In the same way
    // 'use WORK.E' is accepted, while 'use WORK.E.all' is refused because an entity cannot be the
    // prefix there. The clause with NOPE.P.all and WORK.FIX.NOTHERE expects two messages: an
    // unknown first name does not stop the check of the next one.
    const T_Case cases[] = {
        {"library WORK;", {"[Note] Unnecessary library clause: <library WORK;> is implicit"}, true},
        {"library STD, OTHER;\nlibrary OTHER;",
         {"[Note] Unnecessary library clause: <library STD;> is implicit",
          "[Note] Library OTHER has already been referenced by a library clause"},
         true},
        {"library NOPE;", {"[Error] Library NOPE not found"}, false},
        {"use WORK.QQ.all;", {"[Error] QQ is not a primary unit of library WORK"}, false},
        {"use WORK.A.all;", {"[Error] A is not a primary unit of library WORK"}, false},
        {"use NOPE.P.all, WORK.FIX.NOTHERE;",
         {"[Error] Name NOPE is unknown", "[Error] Name NOTHERE is unknown in declarative "
                                          "region of FIX"},
         false},
        {"use WORK.E.all;",
         {"[Error] Prefix E is neither a library nor a package: illegal use clause"},
         false},
        {"use FIX.all;", {"[Error] Name FIX is unknown"}, false},
        {"use WORK.FIX.K, WORK.FIX.all;\nuse WORK.E;", {}, true},
        {"use WORK.FIX;\nuse FIX.all, FIX.K;", {}, true},
        {"use STD.STANDARD.INTEGER, WORK.all;", {}, true},
        {"library OTHER;\nuse OTHER.STANDARD.all;", {}, true},
        {"use WORK;", {"[Failure] Syntax error: received ';'", "while expecting '.'"}, false},
    };
    int number = 0;
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mContext);
        // Every case gets a fresh entity name, U1, U2 and so on. With a shared name, a unit stored
        // by an accepted case would make a later refused case look stored.
        std::string unit = "U" + std::to_string(++number);
        T_TavikRun result = comp(std::string(c.mContext) + "\nentity " + unit + " is end;\n");
        for (const char *message : c.mMessages)
            EXPECT_TRUE(says(result, message)) << result.mOut << result.mErr;
        EXPECT_EQ(result.mResult, c.mStored ? 1 : 0) << result.mOut << result.mErr;
        EXPECT_EQ(kindOf(unit), c.mStored ? 1 : 0);
        // For an accepted unit the error stream must be empty, so the notes about unnecessary
        // library clauses have to go to the other stream.
        if (c.mStored) {
            EXPECT_EQ(result.mErr, "");
        }
    }
}

// An architecture sees the libraries and use clauses of its entity once its header named the
// entity; its own context clause comes before and does not.
TEST_F(DesignUnitTest, ASecondaryUnitTakesOverTheContextOfItsPrimaryUnit) {
    ASSERT_EQ(run({"addlib", "OTHER", path("fx/STD"), "-w", path("fx/WORK")}).mResult, 1);
    // The two entities differ in what they pass on. E makes the library OTHER and the name FIX
    // visible, but not the contents of FIX; E2 makes the contents visible, but neither of those
    // two names.
    ASSERT_EQ(comp("library OTHER;\nuse WORK.FIX;\nentity E is end;\n"
                   "use WORK.FIX.all;\nentity E2 is end;\n")
                  .mResult,
              1);
    // The context clause is analysed before the header names E, so the 'use WORK.FIX' of E does
    // not help it yet and FIX is unknown.
    T_TavikRun early = comp("use FIX.all;\narchitecture A of E is begin end;\n");
    EXPECT_TRUE(says(early, "[Error] Name FIX is unknown")) << early.mErr;
    // What the header of an architecture of each entity makes visible.
    auto visible = [&](const char *inEntity, const char *inName) {
        // The ASSERT below leaves just the inner lambda. If it fails, code stays -1 and the
        // cleanup after captured() still runs.
        int code = -1;
        std::string text = std::string("architecture A of ") + inEntity + " is";
        captured([&] {
            ASSERT_NE(lib_OpenWorkLibrary(path("fx/WORK"), nullptr), nullptr);
            lex_SetSource(text.data(), text.size());
            lex_Init();
            // The calls step through the header by hand, and their order matters because the sem_
            // functions work on the current token. For "architecture A of E is", the word
            // 'architecture' is current when the unit starts, A when sem_BeginArchitectureName()
            // runs, and two more steps pass 'of' and reach E, which sem_ParsePrimaryUnitName()
            // reads. After sem_BeginArchitecture() the context of the entity must be in place.
            lex_NextToken();
            sem_StartUnit();
            sem_BeginDesignUnit();
            lex_NextToken();
            sem_BeginArchitectureName();
            lex_NextToken();
            lex_NextToken();
            sem_ParsePrimaryUnitName();
            sem_BeginArchitecture();
            vifList found = kVifEmptyList;
            code = sem_LookupVisible(inName, found);
            // The lookup code is what the test wants. The list of declarations found is given back
            // before the store itself is freed.
            vif_FreeVolatileList(found);
        });
        // Scanner tables, store and open libraries are global. They are released after each lookup
        // so that nothing made visible for one entity can answer the question asked about the
        // next.
        lex_FreeTables();
        vif_FreeStore();
        lib_CloseAllLibraries();
        return code;
    };
    // Through E the name FIX is visible but its constant K is not; through E2 it is the other way
    // round for K. F is overloaded in FIX, hence the separate code for several declarations. OTHER
    // follows the library clause, which E alone has.
    EXPECT_EQ(visible("E", "FIX"), LOOKUP_SINGLE);
    EXPECT_EQ(visible("E", "OTHER"), LOOKUP_SINGLE);
    EXPECT_EQ(visible("E", "K"), LOOKUP_UNKNOWN);
    EXPECT_EQ(visible("E2", "K"), LOOKUP_SINGLE);
    EXPECT_EQ(visible("E2", "F"), LOOKUP_OVERLOADED);
    EXPECT_EQ(visible("E2", "OTHER"), LOOKUP_UNKNOWN);
}

// Compiles into a library that goes by the name STD, where the compiler checks the name of each
// unit it is asked to store.
TEST_F(DesignUnitTest, UnitsCompiledIntoStdMustBeItsOwn) {
    ASSERT_EQ(run({"newlib", path("D")}).mResult, 1);
    // Registers the new library D under the name STD in its own mapping. Compiling into D is then
    // compiling into STD, without touching the STD of the fixture.
    ASSERT_EQ(run({"addlib", "STD", path("D"), "-w", path("D")}).mResult, 1);
    const char *const neither = "Design unit P stored in STD is neither package STANDARD nor "
                                "package TEXTIO...";
    T_TavikRun p93 = comp("package P is end;", "-k93", "D");
    EXPECT_EQ(p93.mResult, 0);
    EXPECT_TRUE(says(p93, std::string("[Failure] ") + neither)) << p93.mErr;
    T_TavikRun body = comp("package body STANDARD is end;", "-k93", "D");
    EXPECT_TRUE(says(body, "[Failure] No package body is allowed for predefined package "
                           "STANDARD..."))
        << body.mErr;
    // STANDARD is accepted into the still empty library, and the '87 run below then works with
    // this bare version of it.
    T_TavikRun standard = comp("package STANDARD is end;", "-k93", "D");
    EXPECT_EQ(standard.mResult, 1) << standard.mErr;
    EXPECT_TRUE(says(standard, "Unit STANDARD successfully analyzed and stored"));
    // In '87 only a warning; the STANDARD just stored has no region of predefined attributes.
    T_TavikRun p87 = comp("package P is end;", "-k87", "D");
    EXPECT_EQ(p87.mResult, 0);
    EXPECT_TRUE(says(p87, std::string("[Warning] ") + neither)) << p87.mErr;
    EXPECT_TRUE(says(p87, "[Failure] Major QELT upgrade: please recompile package STANDARD..."))
        << p87.mErr;
    // The '87 warning alone would have let P pass; it is missing because the failure about
    // STANDARD ended its analysis.
    EXPECT_EQ(kindOf("P", "D"), 0);

    // Into the fixture's STD: TEXTIO, and the attribute models only in VHDL-AMS.
    struct T_Case {
        const char *mText;
        const char *mOption;
        bool mStored;
    };
    // The same entity name Q_ZOH is refused with -k93 and accepted with -kAMS, together with its
    // architecture. Q_X shows that VHDL-AMS does not open STD to just any name.
    const T_Case cases[] = {
        {"package TEXTIO is end;", "-k93", true},
        {"entity Q_ZOH is end;", "-k93", false},
        {"entity Q_ZOH is end;\narchitecture BEHAV of Q_ZOH is begin end;", "-kAMS", true},
        {"entity Q_X is end;", "-kAMS", false},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mText);
        T_TavikRun result = comp(c.mText, c.mOption, "fx/STD");
        EXPECT_EQ(result.mResult, c.mStored ? 1 : 0) << result.mErr;
        // The message must appear exactly when the unit is refused. Its text is matched without
        // the severity in front, so a warning on an accepted unit would fail the test too.
        EXPECT_EQ(says(result, "stored in STD is neither"), !c.mStored) << result.mErr;
    }
    EXPECT_EQ(kindOf("BEHAV/Q_ZOH", "fx/STD"), 2);
}

// Only a file whose every unit is stored succeeds; the units before a failure stay stored.
TEST_F(DesignUnitTest, AFailedUnitFailsTheRunButKeepsTheUnitsBeforeIt) {
    // The fault is in the middle unit, whose end label G does not match F, so the units on both
    // sides of it can be checked.
    T_TavikRun result = comp("entity E is end;\nentity F is end G;\nentity H is end;\n");
    EXPECT_EQ(result.mResult, 0);
    EXPECT_TRUE(says(result, "[Failure] End of compilation: error(s) in design unit F"));
    EXPECT_EQ(kindOf("E"), 1);
    EXPECT_EQ(kindOf("F"), 0);
    // H follows the faulty unit and is still stored: after an ordinary error the compiler goes on
    // with the next unit. The configuration below is the contrast, since there H2 is not reached.
    EXPECT_EQ(kindOf("H"), 1);
    // A rule not built yet ends the file at that unit.
    result = comp("entity E2 is end;\nconfiguration F2 of E2 is\n  for A\n  end for;\nend;\nentity "
                  "H2 is end;\n");
    EXPECT_EQ(result.mResult, 0);
    EXPECT_TRUE(says(result, "VHDL rule not yet implemented")) << result.mErr;
    EXPECT_EQ(kindOf("E2"), 1);
    EXPECT_EQ(kindOf("F2"), 0);
    EXPECT_EQ(kindOf("H2"), 0);
}

// A statement part reads each statement by its first token.
TEST_F(DesignUnitTest, StatementPartsDispatchOnTheFirstToken) {
    const std::string head = "entity E is end;\narchitecture A of E is begin\n";
    // A generate statement needs a label, so 'for' cannot be the first token of a concurrent
    // statement and is reported as a syntax error.
    T_TavikRun unlabelled = comp(head + "  for i in 1 to 2 generate end generate;\nend;\n");
    EXPECT_TRUE(says(unlabelled, "[Failure] Syntax error: received 'for'")) << unlabelled.mErr;
    EXPECT_EQ(kindOf("A/E"), 0);
    // 'postponed' can start a statement without a label; here it leads to an assertion, and the
    // architecture is stored.
    T_TavikRun postponed = comp(head + "  postponed assert false;\nend;\n");
    EXPECT_FALSE(says(postponed, "Syntax error")) << postponed.mErr;
    EXPECT_EQ(postponed.mResult, 1) << postponed.mErr;
    EXPECT_EQ(kindOf("A/E"), 2);
}

TEST_F(DesignUnitTest, NamesInStatementsReportWhatTheyDenote) {
    struct T_Case {
        const char *mText;
        const char *mOption;
        const char *mMessage;
    };
    // The -k87 cases need a library written for the same language, so a second fixture tree is set
    // up beside fx.
    writeFixture("f87", FIXTURE_VHDL87);
    const std::string head = "entity E is end;\narchitecture A of E is begin\n";
    // The cases go through the ways a name can fail: no name at all, an unknown item behind a
    // prefix, a signature that fits none of the overloaded F, and a name that starts an
    // expression. In NOPE(1)'X(2).Y just the first name is reported, as the parts after it have
    // nothing to be looked up in.
    const T_Case cases[] = {
        {"  ((1));\n", "-k93", "[Error] Illegal name: expecting procedure call"},
        // An expanded name inside the construct looks into it; outside it is refused.
        {"  E.X;\n", "-k93", "[Error] Name X is unknown in declarative region of E"},
        {"  WORK.A;\n", "-k93", "[Error] A is not a primary unit of library WORK"},
        {"  WORK.FIX.F [INTEGER return BOOLEAN];\n", "-k93",
         "[Error] Several subprograms named F exist, but no-one matches"},
        {"  WORK.FIX.K + 1;\n", "-k87", "[Error] Illegal name: expecting procedure call"},
        {"  NOPE(1)'X(2).Y;\n", "-k93", "[Error] Name NOPE is unknown"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mText);
        // The third character of the option picks the library: it is '8' in "-k87", which leads to
        // f87/WORK, and '9' in "-k93", which leads to fx/WORK.
        T_TavikRun run = comp(head + c.mText + "end;\n", c.mOption,
                              c.mOption[2] == '8' ? "f87/WORK" : "fx/WORK");
        EXPECT_EQ(run.mResult, 0);
        EXPECT_TRUE(says(run, c.mMessage)) << run.mErr;
        // The first and the last position of the tag agree when it occurs at most once. One wrong
        // name must not set off a chain of further errors.
        EXPECT_EQ(run.mErr.find("[Error]"), run.mErr.rfind("[Error]")) << run.mErr;
        EXPECT_FALSE(says(run, "not yet implemented")) << run.mErr;
    }
    // Here E is visible inside the architecture of E2 through 'use WORK.E', but the statement does
    // not stand within E. The same text E.X that was looked up in the table above is therefore
    // refused for its form.
    T_TavikRun outside = comp(head + "end;\nuse WORK.E;\nentity E2 is end;\n"
                                     "architecture A of E2 is begin\n  E.X;\nend;\n");
    EXPECT_TRUE(says(outside, "[Error] Illegal expanded name: form only allowed within construct E "
                              "itself"))
        << outside.mErr;
    // The entity comes before the faulty architecture, so it stays stored.
    EXPECT_EQ(kindOf("E"), 1);
}

// A statement that is a name alone calls a procedure without actuals.
TEST_F(DesignUnitTest, ProcedureCallsWithoutActuals) {
    struct T_Case {
        const char *mText;
        const char *mOption;
        const char *mMessage; // null: stored
    };
    writeFixture("f87", FIXTURE_VHDL87);
    const std::string head = "use WORK.FIX.all;\nentity E is end;\narchitecture A of E is begin\n";
    // PROC is accepted by its simple name through the use clause and by its expanded name in both
    // languages. The other names are all found, except NOPE, but denote something that cannot
    // stand alone as a call, and the wording of the message depends on what that is: an object, a
    // type or a subprogram.
    const T_Case cases[] = {
        {"  PROC;\n", "-k93", nullptr},
        {"  WORK.FIX.PROC;\n", "-k93", nullptr},
        {"  WORK.FIX.PROC;\n", "-k87", nullptr},
        {"  K;\n", "-k93", "[Error] Illegal name: expecting procedure call"},
        {"  INTEGER;\n", "-k93", "expecting procedure call instead of type"},
        {"  F;\n", "-k93",
         "[Error] Illegal procedure call: F is not a procedure or cannot be called without actual"},
        {"  PV;\n", "-k93",
         "[Error] Illegal procedure call: PV is not a procedure or cannot be called without "
         "actual"},
        {"  WORK.FIX.NOPE;\n", "-k93", "[Error] Name NOPE is unknown in declarative region of FIX"},
    };
    for (const T_Case &c : cases) {
        // The text WORK.FIX.PROC appears with both options, so the option is added to the trace to
        // tell the two cases apart.
        SCOPED_TRACE(std::string(c.mText) + c.mOption);
        T_TavikRun run = comp(head + c.mText + "end;\n", c.mOption,
                              c.mOption[2] == '8' ? "f87/WORK" : "fx/WORK");
        EXPECT_FALSE(says(run, "not yet implemented")) << run.mErr;
        // A null message marks a call that must be accepted: no error is printed and the
        // architecture can be found in the library that the option selected.
        if (c.mMessage == nullptr) {
            EXPECT_EQ(run.mErr.find("[Error]"), std::string::npos) << run.mErr;
            EXPECT_NE(kindOf("A/E", c.mOption[2] == '8' ? "f87/WORK" : "fx/WORK"), 0);
        } else {
            EXPECT_TRUE(says(run, c.mMessage)) << run.mErr;
            EXPECT_EQ(run.mErr.find("[Error]"), run.mErr.rfind("[Error]")) << run.mErr;
        }
    }
    const T_GhdlCase ghdl[] = {
        {"use WORK.FIX.all;\nentity E is end;\narchitecture A of E is begin\n  PROC;\n"
         "  WORK.FIX.PROC;\nend;\n",
         0},
        {"use WORK.FIX.all;\nentity E is end;\narchitecture A of E is begin\n  PROC;\n  K;\nend;\n",
         5},
        {"use WORK.FIX.all;\nentity E is end;\narchitecture A of E is begin\n  F;\nend;\n", 4},
        {"use WORK.FIX.all;\nentity E is end;\narchitecture A of E is begin\n\n  PV;\nend;\n", 5},
        {"entity E is end;\narchitecture A of E is begin\n  WORK.FIX.PROC;\nend;\n", 0, true},
    };
    compareWithGhdl(ghdl);
}

// Guards the limit on recursion. With 2000 parentheses the expression is far beyond the 400 levels
// allowed, and the run must end with a failure message instead of exhausting the stack.
TEST_F(DesignUnitTest, DeepNestingEndsTheFileInsteadOfTheStack) {
    const std::string depth(2000, '(');
    const std::string closing(2000, ')');
    T_TavikRun run = comp("entity E is end;\narchitecture A of E is begin\n  " + depth + "1" +
                          closing + ";\nend;\n");
    EXPECT_EQ(run.mResult, 0);
    EXPECT_TRUE(says(run, "[Failure] Expression too deeply nested: more than 400 levels of names "
                          "and parentheses"))
        << run.mErr.substr(0, 2000);
    // The limit ends the analysis of the architecture, but the entity stored before it is kept.
    EXPECT_EQ(kindOf("E"), 1);
    EXPECT_EQ(kindOf("A/E"), 0);
}

// The stored files must depend on the source alone. Data left over from addresses or uninitialised
// memory could show up as a difference between the two libraries.
TEST_F(DesignUnitTest, TwoRunsStoreTheSameUnitsButForTheirTime) {
    // The second run needs a library of its own; in fx/WORK it would overwrite the files it is to
    // be compared with.
    writeFixture("fy", FIXTURE_VHDL93);
    const std::string text = "use WORK.FIX.all;\nlibrary STD;\nentity E is end;\n"
                             "architecture A of E is begin end;\npackage P is end;\n";
    ASSERT_EQ(comp(text, "-k93", "fx/WORK").mResult, 1);
    ASSERT_EQ(comp(text, "-k93", "fy/WORK").mResult, 1);
    for (const char *unit : {"ENTI/E.vif", "ARCH/A-E.vif", "PACK/P.vif"}) {
        std::string one = readFile(path("fx/WORK/") + unit);
        // Two empty or cut-off files would compare equal, so the size is checked before the
        // contents.
        ASSERT_GT(one.size(), 88u) << unit;
        EXPECT_EQ(withoutTimeWords(one), withoutTimeWords(readFile(path("fy/WORK/") + unit)))
            << unit;
    }
}

// Option -i keeps the comments of a unit, from its header to its ';', in its declarations
// before 'begin' and in its statements after.
TEST_F(DesignUnitTest, KeptCommentsJoinTheUnitTheyStandIn) {
    // The comments are placed so that each tests one border: 'before' and 'after' lie outside the
    // unit and must not be kept, 'header' and 'declarations' come before 'begin', 'statements'
    // after it.
    const std::string text = "-- before\nentity E is -- header\n  -- declarations\nbegin\n"
                             "  -- statements\nend; -- after\n";
    writeFile(path("c.vhd"), text);
    ASSERT_EQ(run({"comp", "-w", path("fx/WORK"), "-i", "c.vhd"}).mResult, 1);
    auto comments = [&](const char *inList) {
        std::vector<std::pair<std::string, uint32_t>> found;
        captured([&] {
            // Reads the unit back from the library, so the test covers what was stored and not
            // just what was in memory during the analysis. session_PrepareLoading() comes after
            // the library is open and before the first unit is loaded.
            ASSERT_NE(lib_OpenWorkLibrary(path("fx/WORK"), nullptr), nullptr);
            session_PrepareLoading();
            vifNode root = session_LoadUnitByName("WORK", "E");
            ASSERT_NE(root, kVifNullNode);
            vifNode entity = vifGet_has_unit(root);
            vifList list = std::string(inList) == "decl" ? vifGet_has_decl_s(entity)
                                                         : vifGet_has_stm_s(entity);
            // The text of each comment is copied into a std::string here, so the result stays
            // valid when the store is freed below.
            vif_ForEachElement(list, [&](vifNode inNode) {
                if (vif_KindOf(inNode) == va_vhdl_comment)
                    found.emplace_back(vif_Text(vifGet_has_str_rep(inNode)),
                                       vifGet_has_srcpos(inNode));
            });
        });
        vif_FreeStore();
        lib_CloseAllLibraries();
        return found;
    };
    using Comments = std::vector<std::pair<std::string, uint32_t>>;
    EXPECT_EQ(comments("decl"),
              Comments({{" header", 13u << 24 | 2}, {" declarations", 3u << 24 | 3}}));
    EXPECT_EQ(comments("stm"), Comments({{" statements", 3u << 24 | 5}}));
    // The same file compiled without -i replaces the unit, and its comments must be gone.
    ASSERT_EQ(run({"comp", "-w", path("fx/WORK"), "c.vhd"}).mResult, 1);
    EXPECT_EQ(comments("decl"), Comments());
}

// The declarations of STANDARD a unit keeps: REAL's negation is the operator "-" of one REAL
// operand, whatever its place among STANDARD's implicit declarations.
TEST_F(DesignUnitTest, AUnitKeepsTheDeclarationsOfStandardItUses) {
    const FixtureLanguage languages[] = {FIXTURE_VHDL87, FIXTURE_VHDL93, FIXTURE_AMS};
    for (FixtureLanguage language : languages) {
        SCOPED_TRACE(language);
        std::string directory = "k" + std::to_string(language);
        writeFixture(directory, language);
        // No command line is parsed here, so the language switches are set by hand. They have to
        // match the fixture just written and be in place before the scanner is initialised; AMS
        // needs both of them on.
        lex_Vhdl93Switch = language != FIXTURE_VHDL87;
        lex_AmsSwitch = language == FIXTURE_AMS;
        const std::string text = "entity E is end;";
        captured([&] {
            ASSERT_NE(lib_OpenWorkLibrary(path(directory + "/WORK"), nullptr), nullptr);
            lex_SetSource(text.data(), text.size());
            lex_Init();
            lex_NextToken();
            sem_StartUnit();
            sem_BeginDesignUnit();
        });
        // The nodes in this state belong to the loaded STANDARD, so they are examined before the
        // store is freed at the end of the loop body.
        const AnalysisState &state = gAnalysis;
        vifNode negation = state.realNegation;
        ASSERT_EQ(vif_KindOf(negation), va_implicit_operator_decl);
        EXPECT_EQ(vifGet_has_operator(negation), vifEnum::Minus);
        std::vector<vifNode> types;
        vif_ForEachElement(vifGet_has_param_s(negation), [&](vifNode inParameter) {
            types.push_back(vifGet_is_type(vifGet_has_constraint(inParameter)));
        });
        // The list must hold exactly one type. That rules out the subtraction, which has the same
        // operator but two operands, and comparing with REAL rules out the negation of other
        // types.
        EXPECT_EQ(types, std::vector<vifNode>({state.realType}));
        EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(negation)), state.realType);
        // Gives an empty string for a null node, so a type that the language does not have can be
        // compared in the same way as one it has.
        auto name = [](vifNode inType) {
            return inType != kVifNullNode ? vif_Text(vifGet_has_simple_name(vifGet_has_id(inType)))
                                          : std::string();
        };
        EXPECT_EQ(name(state.realType), "REAL");
        EXPECT_EQ(name(state.naturalSubtype), "NATURAL");
        EXPECT_EQ(name(state.stringType), "STRING");
        EXPECT_EQ(name(state.bitVectorType), "BIT_VECTOR");
        // What STANDARD declares depends on the language: REAL_VECTOR is expected for VHDL-AMS
        // alone, while FILE_OPEN_KIND and the attribute FOREIGN are expected from '93 on. For the
        // others the state must hold null.
        EXPECT_EQ(name(state.realVectorType), language == FIXTURE_AMS ? "REAL_VECTOR" : "");
        EXPECT_EQ(name(state.fileOpenKindType), language == FIXTURE_VHDL87 ? "" : "FILE_OPEN_KIND");
        EXPECT_EQ(state.foreignAttribute != kVifNullNode, language != FIXTURE_VHDL87);
        EXPECT_NE(state.predefinedAttributeRegion, kVifNullNode);
        lex_FreeTables();
        vif_FreeStore();
        lib_CloseAllLibraries();
    }
    // The switches are global and outlive the test, so both are left on whatever the last language
    // was.
    lex_Vhdl93Switch = lex_AmsSwitch = true;
}

// A node of a loaded unit points into the unit's stored source text.
TEST_F(DesignUnitTest, ANodeOfALoadedUnitFindsItsSourceText) {
    captured([&] {
        ASSERT_NE(lib_OpenWorkLibrary(path("fx/WORK"), nullptr), nullptr);
        session_PrepareLoading();
    });
    vifNode root = session_LoadUnitByName("WORK", "FIX");
    ASSERT_NE(root, kVifNullNode);
    SymbolEntry fix = vifGet_has_id(vifGet_has_unit(root));
    // Looks K up among the declarations of FIX through the symbol entry of the package, then takes
    // the node that the entry defines.
    vifNode k = vifGet_has_def(symtab_Find(fix, "K"));
    const char *text = nullptr;
    // Two pointers come back: the return value is the place of the node, and text is set to the
    // start of the unit's source. The lengths below match the expected strings, 15 characters for
    // the package header with its line end and 11 for the declaration from K on.
    const char *at = vif_SourceTextOfNode(k, false, false, text);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(std::string(text, 15), "package FIX is\n");
    EXPECT_EQ(std::string(at, 11), "K : INTEGER");
    // text still points into the source from the call before, so this also checks that a null node
    // clears it.
    EXPECT_EQ(vif_SourceTextOfNode(kVifNullNode, false, false, text), nullptr);
    EXPECT_EQ(text, nullptr);
}

// The libraries a unit refers to: each name once, none outside a unit.
TEST_F(DesignUnitTest, ALibraryResolvedForTheUnitJoinsItsReferencesOnce) {
    captured([&] {
        // No source is compiled in this test. The tables are set up by hand, and resetting the
        // unit state leaves no current design unit.
        ASSERT_NE(lib_OpenWorkLibrary(path("fx/WORK"), nullptr), nullptr);
        vif_InitUnitTables();
        symtab_Init();
        sem_ResetUnitState();
    });
    // This call comes before a design unit is current, so there is nothing to attach the name to.
    // It must not keep LIB from being listed once a unit exists.
    sem_AddReferencedLibrary("LIB");
    gAnalysis.currentDesignUnit = vif_AllocPermanentNode(va_design_unit);
    for (const char *name : {"LIB", "OTHER", "LIB"})
        sem_AddReferencedLibrary(name);
    std::vector<std::string> names;
    vif_ForEachElement(vifGet_has_referenced_lib_s(gAnalysis.currentDesignUnit),
                       [&](vifNode inLibrary) {
                           SymbolEntry entry = vifGet_has_id(inLibrary);
                           names.push_back(vif_Text(vifGet_has_simple_name(entry)));
                           EXPECT_EQ(vifGet_has_h_value(entry), -1);
                           // The entry and the library node refer to each other, and the library
                           // is its own enclosing scope, which makes it the outermost one.
                           EXPECT_EQ(vifGet_has_def(entry), inLibrary);
                           EXPECT_EQ(vifGet_has_enclosing_scope(inLibrary), inLibrary);
                       });
    // The second LIB adds nothing, and the names stand in the order in which they were first
    // referred to.
    EXPECT_EQ(names, std::vector<std::string>({"LIB", "OTHER"}));
    // Not visible by name: a library clause would say it is not found.
    EXPECT_EQ(symtab_FindGlobal("LIB"), kVifNullNode);
}

// The same files accepted, or refused at the same first-error line, as GHDL (when installed).
TEST_F(DesignUnitTest, GhdlRefusesTheSameFilesAtTheSameLine) {
    const T_GhdlCase cases[] = {
        {"entity E is\nend;\narchitecture A of E is\nbegin\nend architecture A;\n", 0},
        {"entity E1 is\nend;\n\narchitecture A of E1 is\nbegin\nend architecture Z;\n", 6},
        {"entity E2 is end;\n\narchitecture C of\n  NOSUCH is begin end;\n", 4},
        {"entity E3 is end;\narchitecture C of\n   L.E3 is begin end;\n", 3},
        {"entity E4 is end;\narchitecture A of E4 is begin\nend\narchitecture;\n", 4, true},
        {"package body\n NOPKG is end;\n", 2},
        {"\nlibrary NOPE;\nentity E5 is end;\n", 2},
        {"use WORK.QQ.all;\nentity E6 is end;\n", 1},
        {"entity E7 is end;\narchitecture A of E7 is begin end;\nuse WORK.A.all;\n"
         "entity E8 is end;\n",
         3},
        {"use\n  NOPE.P.all,\n  WORK.FIX.all;\nentity E9 is end;\n", 2},
        {"use WORK.FIX.K,\n    WORK.FIX.NOPE;\nentity E10 is end;\n", 2},
        {"use WORK.FIX.K, WORK.FIX.all;\nentity E11 is end;\nuse WORK.E11;\nentity E12 is end;\n",
         0},
        {"\nuse WORK;\nentity E13 is end;\n", 2},
        {"package P1 is end;\nuse WORK.P1.all;\nentity E14 is end;\n", 0},
        {"entity E15 is end;\narchitecture B of WORK.E15 is begin end;\n", 0},
        {"entity E16 is end;\narchitecture X of\n FIX is begin end;\n", 3},
        {"entity E17 is\nend entity E18;\n", 2},
        {"entity E19 is\nend entity;\n", 2, true},
        {"library WORK, STD;\nuse STD.STANDARD.all;\nentity E20 is end;\n", 0},
        {"package P2 is\nend package P3;\n", 2},
        {"entity E21 is\nbegin\n  block\nend;\n", 3},
        {"use WORK.FIX.all;\nuse FIX.K;\nentity E22 is end;\n", 2},
    };
    compareWithGhdl(cases);
}

// Covers operator symbols in use clauses and names used as statements. The operator xnor came with
// '93, so the same clause is accepted there and refused with the '87 rules, while "+" exists in
// both.
TEST_F(DesignUnitTest, NamesAndExpressionsAgreeWithGhdl) {
    const T_GhdlCase cases[] = {
        {"use STD.STANDARD.\"+\";\nentity N1 is end;\n", 0},
        {"use STD.STANDARD.\"xnor\";\nentity N2 is end;\n", 0},
        {"\nuse STD.STANDARD.\"xnor\";\nentity N3 is end;\n", 2, true},
        {"use STD.STANDARD.\"+\";\nentity N4 is end;\n", 0, true},
        {"entity N5 is end;\narchitecture A of N5 is begin\n  ((1));\nend;\n", 3},
        {"entity N6 is end;\narchitecture A of N6 is begin\n\n  WORK.FIX.K;\nend;\n", 4},
        {"entity N7 is end;\narchitecture A of N7 is begin end;\nentity N8 is end;\n"
         "architecture A of N8 is begin\n  WORK.A;\nend;\n",
         5},
        {"use WORK.FIX;\nentity N9 is end;\narchitecture A of N9 is begin\n  FIX.all;\nend;\n", 4},
    };
    compareWithGhdl(cases);
}

// An interface object is not visible in its own declaration and hides nothing there: a port
// named like its subtype takes that subtype. From the end of its declaration on it hides as any
// declaration does, and an object declared in a declarative part hides from its start.
TEST_F(DesignUnitTest, AnInterfaceObjectHidesNothingInItsOwnDeclaration) {
    const std::string package = "package Q is\n  constant C : INTEGER := 3;\n  subtype VELOCITY "
                                "is REAL;\nend;\nuse WORK.Q.all;\n";
    // In E1 the default of the generic C is the constant C of the package, and the port takes the
    // subtype VELOCITY. In E3 the port VELOCITY already hides the subtype when W is declared, in
    // E4 the generic G is used within its own list, and in E5 the signal hides the subtype inside
    // its own declaration.
    const std::string texts[] = {
        package + "entity E1 is\n  generic (C : INTEGER := C);\n  port (VELOCITY : in "
                  "VELOCITY);\nend;\n",
        package + "package P2 is\n  procedure P (VELOCITY : in VELOCITY);\nend;\n",
        package + "entity E3 is\n  port (VELOCITY : in VELOCITY; W : in VELOCITY);\nend;\n",
        package + "entity E4 is\n  generic (G : INTEGER := 1; K : INTEGER := G);\nend;\n",
        package + "entity E5 is end;\narchitecture A of E5 is\n  signal VELOCITY : "
                  "VELOCITY;\nbegin\nend;\n",
    };
    // The cases keep plain pointers into texts, which must therefore live until the comparison is
    // done.
    const T_GhdlCase cases[] = {
        {texts[0].c_str(), 0}, {texts[1].c_str(), 0}, {texts[2].c_str(), 7},
        {texts[3].c_str(), 7}, {texts[4].c_str(), 8},
    };
    compareWithGhdl(cases);
}

// A formal of an unconstrained array type associated element by element: its range takes the
// direction of the index subtype, which the type names without a range of its own.
TEST_F(DesignUnitTest, AFormalAssociatedByElementsTakesItsIndexSubtypesDirection) {
    // Builds a design whose procedure has an unconstrained formal BV, associated by its elements 0
    // and 1. The bounds of BV come from the call, and the body uses them through BV'RANGE.
    auto call = [](const std::string &inType, const std::string &inDeclarations) {
        return "entity E is end;\narchitecture A of E is\n" + inDeclarations +
               "  procedure P (signal BV : out " + inType +
               ") is\n  begin\n    BV <= (BV'RANGE => '0');\n  end;\n  signal S0, S1 : BIT;\n"
               "begin\n  P(BV(0) => S0, BV(1) => S1);\nend;\n";
    };
    // The index subtype of BIT_VECTOR is ascending, so the formal gets the range 0 to 1. DV is
    // indexed by D, which runs from 7 down to 0, so the same association gives 1 downto 0.
    const std::string texts[] = {
        call("BIT_VECTOR", ""),
        call("DV", "  subtype D is INTEGER range 7 downto 0;\n  type DV is array (D range <>) of "
                   "BIT;\n"),
    };
    const T_GhdlCase cases[] = {{texts[0].c_str(), 0}, {texts[1].c_str(), 0}};
    compareWithGhdl(cases);
}

} // namespace
