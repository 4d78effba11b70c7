/*
 * Checks the fixture libraries from outside and from inside. Some tests run the fixture program
 * and then read its files, or pass them to the analyser's own program or to GHDL; others open the
 * libraries in this process and look at nodes and symbol entries. Tests that work in-process share
 * the analyser's global session, store and open libraries, so the test class resets these around
 * each test. Libraries are written below the test's own directory, under a separate name for each
 * run or language.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/captured.h"
#include "tavik_fixture.h"
#include "unit_checks.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"
#include "vif_fixture.h"

namespace {

class FixtureTest : public TavikTest {
protected:
    // Command options and message state are global to the process, so they are reset here to keep
    // one test's settings and messages out of the next.
    void SetUp() override {
        TavikTest::SetUp();
        gSession.mCommand = T_Options();
        gMessages = T_MessageState();
    }
    // The store and the libraries are released before the base class cleans up, so nothing loaded
    // by a test is still open at that point.
    void TearDown() override {
        vif_FreeStore();
        lib_CloseAllLibraries();
        TavikTest::TearDown();
    }

    // Runs the fixture as a separate process with empty input, so its global state cannot mix with
    // that of the test.
    T_ProgramRun fixture(const std::vector<std::string> &inArguments) {
        std::vector<std::string> words = {VIF_FIXTURE_PROGRAM};
        words.insert(words.end(), inArguments.begin(), inArguments.end());
        return runProgram(mDir, "", words);
    }
    T_ProgramRun tavik(const std::vector<std::string> &inArguments, const std::string &inInput) {
        std::vector<std::string> words = {TAVIK_PROGRAM};
        words.insert(words.end(), inArguments.begin(), inArguments.end());
        return runProgram(mDir, inInput, words);
    }
};

TEST_F(FixtureTest, TwoRunsWriteTheSameUnitsButForTheirTime) {
    ASSERT_EQ(fixture({path("one")}).mStatus, 0);
    ASSERT_EQ(fixture({path("two")}).mStatus, 0);
    for (const char *unit : {"STD/PACK/STANDARD.vif", "WORK/PACK/FIX.vif"}) {
        std::string one = readFile(path("one/") + unit);
        // The size check keeps two empty results from passing as equal.
        ASSERT_GT(one.size(), 88u) << unit;
        EXPECT_EQ(withoutTimeWords(one), withoutTimeWords(readFile(path("two/") + unit))) << unit;
    }
    // An unknown kind and a missing directory both lead to the usage message and status 1. With
    // "-k 95" the program sets its argument index to the end, so the test for exactly one
    // remaining argument fails.
    EXPECT_EQ(fixture({"-k", "95", path("three")}).mStatus, 1);
    EXPECT_EQ(fixture({}).mStatus, 1);
}

// The analyser's own program lists FIX and loads it with its library names entered.
TEST_F(FixtureTest, TheAnalyserListsAndBrowsesFix) {
    ASSERT_EQ(fixture({path("fx")}).mStatus, 0);
    T_ProgramRun listed = tavik({"dir", "-w", path("fx/WORK")}, "");
    EXPECT_EQ(listed.mStatus, 0) << listed.mErr;
    EXPECT_NE(listed.mOut.find("PACKAGE                    FIX"), std::string::npos) << listed.mOut;
    EXPECT_NE(listed.mOut.find("logical STD is \"STD\""), std::string::npos) << listed.mOut;
    T_ProgramRun browsed = tavik({"browser", "FIX", "-v", "-w", path("fx/WORK")}, "\n");
    EXPECT_EQ(browsed.mStatus, 0) << browsed.mErr;
    EXPECT_NE(browsed.mOut.find("Loading STD.STANDARD"), std::string::npos) << browsed.mOut;
    EXPECT_EQ(browsed.mErr, "");

    // What the browser sets up: WORK and every mapped name are library entries, and FIX is
    // loaded under WORK's.
    captured([&] { ASSERT_NE(lib_OpenWorkLibrary(path("fx/WORK"), nullptr), nullptr); });
    session_PrepareLoading();
    SymbolEntry work = symtab_FindGlobal("WORK");
    ASSERT_NE(work, kVifNullNode);
    EXPECT_NE(symtab_FindGlobal("STD"), kVifNullNode);
    vifNode root = session_LoadUnitByName("WORK", "FIX");
    ASSERT_NE(root, kVifNullNode);
    SymbolEntry fix = vifGet_has_id(vifGet_has_unit(root));
    // FIX must hang below the same WORK entry that the global lookup returned, and looking it up
    // from there must lead back to the same entry; a second entry for either name would break one
    // of the two checks.
    EXPECT_EQ(vifGet_has_name_prefix(fix), work);
    EXPECT_EQ(symtab_Find(work, "FIX"), fix);
    EXPECT_NE(symtab_Find(fix, "K"), kVifNullNode);
}

// The browser walks FIX's nodes and lists by line numbers, several to an input line.
TEST_F(FixtureTest, TheBrowserWalksNodesAndLists) {
    ASSERT_EQ(fixture({path("fx")}).mStatus, 0);
    // Each call starts a new browser on the same libraries, so the walks below are independent and
    // begin at the unit's root.
    auto browse = [&](const std::string &inInput) {
        T_ProgramRun run = tavik({"browser", "FIX", "-w", path("fx/WORK")}, inInput);
        EXPECT_EQ(run.mStatus, 0) << run.mErr;
        return run.mOut;
    };
    // Counts every occurrence, overlapping ones included, because the search resumes one character
    // after the last match.
    auto count = [](const std::string &inText, const std::string &inWhat) {
        size_t n = 0;
        for (size_t at = inText.find(inWhat); at != std::string::npos;
             at = inText.find(inWhat, at + 1))
            n++;
        return n;
    };
    // Line 3 of the unit (FIX), line 1 of FIX (its library), line 2 of that (WORK's entry).
    std::string walked = browse("3 1 2\nq\n");
    EXPECT_NE(walked.find(" 0  |design_unit "), std::string::npos) << walked;
    EXPECT_NE(walked.find(" 1  |package_decl "), std::string::npos) << walked;
    EXPECT_NE(walked.find(" 2  |design_library "), std::string::npos) << walked;
    EXPECT_NE(walked.find(" 3  |symbol_entry_in_table "), std::string::npos) << walked;
    // There are two prompts for two input lines, although the first line takes three steps:
    // numbers on one line are followed without prompting in between.
    EXPECT_EQ(count(walked, "  > "), 2u) << walked;
    EXPECT_NE(walked.find("3  > Quitting the browser"), std::string::npos) << walked;

    // Item 5 of FIX's implicit declarations, then the next ones, past the last.
    std::string listed = browse("3 4 5 n\n-1 24 n\nq\n");
    EXPECT_NE(listed.find(" -> 6  \n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Back to parent List\n"), std::string::npos) << listed;
    // Here "n" is given on the list itself, with no element chosen yet, so the browser has no next
    // one to go to and says so.
    EXPECT_NE(browse("3 4 n\nq\n").find("Can walk lists only from within list elements"),
              std::string::npos);

    // FIX's subtree saved and its creation template written, two levels deep.
    std::string saved =
        browse("3\ns\ny\n" + path("save.txt") + "\nt\ny\n" + path("fix.c") + "\n2\nq\n");
    for (const char *step : {"Taging...\n", "Saving...\n", "Resetting...\n", "Done.\n", "done.\n"})
        EXPECT_NE(saved.find(step), std::string::npos) << step << saved;
    std::string file = readFile(path("save.txt"));
    // Comparing the found position with 0 requires the file to begin with this text, not merely to
    // contain it.
    EXPECT_EQ(file.find("-------------------------------------------------------------------\n"
                        "1       |package_decl                  "),
              0u)
        << file.substr(0, 300);
    std::string made = readFile(path("fix.c"));
    // The comparison stops after "Browser on "; what follows on that line is left unchecked.
    EXPECT_EQ(made.find("/*\n * Function creating a package_decl node (2 levels);\n"
                        " * Template created from the QELT Browser on "),
              0u)
        << made.substr(0, 300);
    EXPECT_NE(made.find("vifNode vifNew_package_decl_Node(\n  vifNode design_library_Alt_Node,"),
              std::string::npos)
        << made;
    EXPECT_NE(made.find("  return package_decl_Node;\n}\n"), std::string::npos);
}

// STANDARD holds its types in the order the analysis takes them, and the predefined attributes
// of its language in its region "$".
TEST_F(FixtureTest, StandardHoldsTheTypesAndAttributesOfItsLanguage) {
    // What one language's STANDARD must hold: its types in exact order and the number of
    // predefined attributes.
    struct T_Case {
        FixtureLanguage mLanguage;
        std::vector<std::string> mTypes;
        int mAttributes;
    };
    const std::vector<std::string> head = {
        "BOOLEAN", "BIT",  "CHARACTER", "SEVERITY_LEVEL", "_UNIVERSAL_INTEGER", "_UNIVERSAL_REAL",
        "INTEGER", "REAL", "TIME"};
    // Appends a language's own types to the nine common ones, giving 12 types for '87, 14 for '93
    // and 16 for AMS.
    auto with = [&](std::vector<std::string> inTail) {
        std::vector<std::string> types = head;
        types.insert(types.end(), inTail.begin(), inTail.end());
        return types;
    };
    const T_Case cases[] = {
        {FIXTURE_VHDL87, with({"NATURAL", "STRING", "BIT_VECTOR"}), 25},
        {FIXTURE_VHDL93,
         with({"NATURAL", "STRING", "BIT_VECTOR", "FILE_OPEN_KIND", "FILE_OPEN_STATUS"}), 33},
        {FIXTURE_AMS,
         with({"DOMAIN_TYPE", "NATURAL", "REAL_VECTOR", "STRING", "BIT_VECTOR", "FILE_OPEN_KIND",
               "FILE_OPEN_STATUS"}),
         46},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mLanguage);
        std::string directory = path("fx" + std::to_string(c.mLanguage));
        // The result is carried out of the lambda and asserted afterwards, because a failed ASSERT
        // inside it would leave only the lambda and the test would go on.
        bool written = false;
        captured([&] {
            written = fixture_WriteLibraries(directory, c.mLanguage) &&
                      lib_OpenWorkLibrary(directory + "/STD", nullptr) != nullptr;
        });
        ASSERT_TRUE(written);
        // Writing the libraries has freed the store, so the tables are set up anew before anything
        // is loaded.
        vif_InitUnitTables();
        symtab_Init();
        // The STD directory was opened as the working library, which is why STANDARD is loaded
        // under the name WORK.
        vifNode root = vif_LoadUnitTimed("WORK", "STANDARD");
        ASSERT_NE(root, kVifNullNode);
        EXPECT_EQ(vifGet_has_hdl_kind(root), c.mLanguage);
        vifNode standard = vifGet_has_unit(root);
        std::vector<std::string> types;
        vif_ForEachElement(vifGet_has_type_decl_s(standard), [&](vifNode inType) {
            types.push_back(vif_Text(vifGet_has_simple_name(vifGet_has_id(inType))));
        });
        EXPECT_EQ(types, c.mTypes);
        SymbolEntry dollar = symtab_Find(vifGet_has_id(standard), "$");
        ASSERT_NE(dollar, kVifNullNode);
        int attributes = 0;
        vif_ForEachElement(vifGet_has_implicit_decl_s(standard), [&](vifNode inDeclaration) {
            if (vif_KindOf(inDeclaration) != va_pre_defined_att_decl)
                return;
            // The numbers must run from 0 without gaps in list order, so the last one is 24 for
            // '87, 32 for '93 and 45 for AMS. Other kinds of implicit declaration are passed over
            // and do not advance the count.
            EXPECT_EQ(vifGet_has_attribute_number(inDeclaration), attributes++);
            EXPECT_EQ(vifGet_has_name_prefix(vifGet_has_id(inDeclaration)), dollar);
        });
        EXPECT_EQ(attributes, c.mAttributes);
        vifNode character = vifGet_has_def(symtab_Find(vifGet_has_id(standard), "CHARACTER"));
        int literals = 0;
        vif_ForEachElement(vifGet_has_enumeral_s(character), [&](vifNode) { literals++; });
        // VHDL-87 defines CHARACTER over the 128 characters of ASCII; from '93 on it covers the
        // 256 of Latin-1.
        EXPECT_EQ(literals, c.mLanguage == FIXTURE_VHDL87 ? 128 : 256);
        lib_CloseAllLibraries();
    }
}

// GHDL analyses FIX's text of each language, when it is installed.
TEST_F(FixtureTest, GhdlAnalysesFixsText) {
    std::string ghdl = onPath("ghdl");
    if (ghdl.empty())
        GTEST_SKIP() << "ghdl is not installed";
    for (const char *kind : {"87", "93", "ams"}) {
        SCOPED_TRACE(kind);
        std::string directory = path(std::string("fx") + kind);
        ASSERT_EQ(fixture({"-k", kind, directory}).mStatus, 0);
        // FIX's text is the same for '93 and AMS, so the AMS case is analysed under the '93
        // standard.
        std::string standard = std::string("--std=") + (kind[0] == '8' ? "87" : "93");
        T_ProgramRun run = runProgram(
            mDir, "", {ghdl, "-a", standard, "--workdir=" + directory, directory + "/fix.vhd"});
        EXPECT_EQ(run.mStatus, 0) << run.mErr;
    }
}

} // namespace
