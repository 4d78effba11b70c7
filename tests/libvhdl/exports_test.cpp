// The exports as the kernel (or a C host) calls them: the object's life and the .VHDL
// directives, one table.
#include <gtest/gtest.h>

#include "korva/vhdlgen.h"
#include "libvhdl/compiler.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

// Fixture for the exported functions, which work on one global generator object. It creates none
// itself: a test that needs one calls VHDL_InitializeCompiler.
class Exports : public testing::Test {
protected:
    // Removes the global object, so the next test starts without one. This runs before the
    // fixture's members are destroyed, so the scratch directory still exists, and it does no harm
    // when a test left no object.
    void TearDown() override { VHDL_Finalize(0); }

    // Information messages (standard output), then warnings and errors (standard error).
    std::string messages(const std::pair<std::string, std::string> &inStreams) {
        return inStreams.first + inStreams.second;
    }
    // The directive's words through VHDL_UseOption; the line is the words joined.
    int16_t useOption(const std::vector<std::string> &inWords, std::string &outMessages) {
        // Copies the words into the fixed-size records that the export takes; snprintf cuts a word
        // that is too long and always ends it with a null character. An empty list gives a count
        // of zero and an empty line.
        std::vector<T_VhdlWord> words(inWords.size());
        std::string line;
        for (size_t w = 0; w < inWords.size(); w++) {
            snprintf(words[w], sizeof words[w], "%s", inWords[w].c_str());
            line += (w > 0 ? " " : "") + inWords[w];
        }
        int16_t result = 0;
        std::string dependency = mDir / "circuit.dep";
        outMessages = messages(captured([&] {
            // The words and the line carry the same directive: the words are interpreted, and the
            // expected messages show the line echoed after an error.
            result = VHDL_UseOption(dependency.c_str(), "circuit.pat", line.c_str(), words.data(),
                                    static_cast<int32_t>(words.size()));
        }));
        return result;
    }

    // mDir must come first, because the configuration path is built from it.
    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
};

TEST_F(Exports, VersionAndEnvironment) {
    // 5.5 has an exact binary value, so comparing for equality is reliable here.
    EXPECT_EQ(VHDL_GetVersion(), 5.5);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the string open.
    EXPECT_EQ(std::string(VHDL_GetVersionString()).rfind("VHDL (release 5.5.0 of ", 0), 0u);
    EXPECT_EQ(VHDL_PutEnv("KORVA_VHDLGEN_TEST=a b"), 1);
    EXPECT_STREQ(getenv("KORVA_VHDLGEN_TEST"), "a b");
    EXPECT_EQ(VHDL_PutEnv(nullptr), 0);
}

TEST_F(Exports, WithoutAnObjectOnlyTheDirectiveComplains) {
    std::string text = messages(captured([&] {
        // Finalising without an object counts as success, whereas the other calls report 0; none
        // of them prints anything.
        EXPECT_EQ(VHDL_Finalize(7), 1);
        EXPECT_EQ(VHDL_Elaborate(1), 0);
        EXPECT_EQ(VHDL_LoadCircuit("a.cir", nullptr, 0), 0);
        EXPECT_EQ(VHDL_HasElaboration(), 0);
        EXPECT_EQ(VHDL_HasCompiledLibraries(), 0);
        EXPECT_EQ(VHDL_AddElaboration(nullptr, "TOP", nullptr), 0);
        EXPECT_EQ(VHDL_AmsLink(nullptr, 1), 0);
    }));
    EXPECT_EQ(text, "");
    std::string directive;
    // Valid words still fail when there is no object to apply them to, and the message ends with
    // the directive's line.
    EXPECT_EQ(useOption({".VHDL", "SET", "KIND=93"}, directive), 0);
    EXPECT_EQ(directive, "ERROR: no VHDL work library to set option for (internal error - bad API "
                         "sequence)\n.VHDL SET KIND=93\n");
}

TEST_F(Exports, ASecondObjectReplacesTheFirstWithAWarning) {
    std::string text = messages(captured([&] {
        EXPECT_EQ(VHDL_InitializeCompiler("first", mDir.path().c_str()), 1);
        EXPECT_EQ(VHDL_InitializeCompiler("second", mDir.path().c_str()), 1);
    }));
    // The whole text is compared, so the first creation must have been silent.
    EXPECT_EQ(text, "WARNING: destroying previous VHDL compiler (internal warning - bad API "
                    "sequence)\n");
    ASSERT_NE(gVhdlCompiler, nullptr);
    EXPECT_EQ(gVhdlCompiler->mCircuitName, "second");
    // A null directory makes the creation fail, but the previous object has already been destroyed
    // by then, so the global pointer ends up null instead of still naming second.
    text = messages(captured([&] { EXPECT_EQ(VHDL_InitializeCompiler("third", nullptr), 0); }));
    EXPECT_NE(text.find("ERROR: unable to create VHDL compiler (internal error - bad API "
                        "arguments)\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(gVhdlCompiler, nullptr);
}

TEST_F(Exports, DirectivesOneTable) {
    writeFile(mDir / "top.vhd", "entity top is end top;\n");
    std::string source = "SOURCE=" + (mDir / "top.vhd");
    // The rows share one generator and run in order, so mKind carries over: the third row sets 93,
    // and every later row, being refused, must leave it there. The first row also shows that
    // keywords are accepted in lower case, and the ELABORATE row that UNIT has to come before
    // LIBRARY.
    struct Case {
        std::vector<std::string> mWords;
        int16_t mResult;
        int mKind;         // the generator's kind afterwards
        const char *mText; // what the messages hold (errors and warnings before the syntax)
    } cases[] = {
        {{".vhdl", "set", "kind=ams"}, 1, VHDL_KIND_AMS, ""},
        {{".VHDL", "SET", "KIND=87e"}, 1, VHDL_KIND_87, ""},
        {{".VHDL", "SET", "KIND=93"}, 1, VHDL_KIND_93, ""},
        {{".VHDL", "SET", "KIND=95"},
         0,
         VHDL_KIND_93,
         "WARNING: incorrect VHDL kind specification ignored (default is 87)\n.VHDL SET "
         "KIND=95\n"},
        {{".VHDL", "SET", "KIND="},
         0,
         VHDL_KIND_93,
         "syntax is: .VHDL SET KIND=<87|93|AMS>\nERROR: incorrect VHDL option\n.VHDL SET "
         "KIND=\n"},
        {{".VHDL", "SET", "KIND=93", "X"}, 0, VHDL_KIND_93, "incorrect VHDL option"},
        {{".VHDL", "COMPILE", "LIBRARY=WORK"},
         0,
         VHDL_KIND_93,
         "syntax is: .VHDL COMPILE LIBRARY=<library name> SOURCE=<source name>\nERROR: incorrect "
         "VHDL source compilation specification\n.VHDL COMPILE LIBRARY=WORK\n"},
        {{".VHDL", "COMPILE", "LIBRARY=WORK", source, "PROTECT="},
         0,
         VHDL_KIND_93,
         "incorrect VHDL source compilation specification"},
        {{".VHDL", "ADD", "LIBRARY=WORK"},
         0,
         VHDL_KIND_93,
         "syntax is: .VHDL ADD LIBRARY=<library name> REFLIB=<library name>\n"},
        {{".VHDL", "ELABORATE", "ENTITY=top", "LIBRARY=mylib", "UNIT=rtl"},
         0,
         VHDL_KIND_93,
         "syntax is: .VHDL ELABORATE ENTITY=<entity> [UNIT=<architecture> "
         "[LIBRARY=<library>]]\nERROR: incorrect VHDL elaboration specification\n.VHDL "
         "ELABORATE ENTITY=top LIBRARY=mylib UNIT=rtl\n"},
        {{".VHDL", "COMPILE", "LIBRARY=../X", source},
         0,
         VHDL_KIND_93,
         "ERROR: incorrect VHDL library name '../X' (a basic identifier is expected)\n.VHDL "
         "COMPILE LIBRARY=../X "},
        {{".VHDL", "ADD", "LIBRARY=WORK", "REFLIB=MY__LIB"},
         0,
         VHDL_KIND_93,
         "incorrect VHDL library name 'MY__LIB'"},
        {{".VHDL", "ADD", "LIBRARY=LIB_", "REFLIB=MYLIB"},
         0,
         VHDL_KIND_93,
         "incorrect VHDL library name 'LIB_'"},
        {{".VHDL", "ADD", "LIBRARY=\\W\\", "REFLIB=MYLIB"},
         0,
         VHDL_KIND_93,
         "incorrect VHDL library name '\\W\\'"},
        {{".VHDL", "ADD", "LIBRARY=_W", "REFLIB=MYLIB"},
         0,
         VHDL_KIND_93,
         "incorrect VHDL library name '_W'"},
        {{".VHDL", "FROB"}, 0, VHDL_KIND_93, "WARNING: unknown VHDL option ignored\n.VHDL FROB\n"},
        {{"VHDL", "SET", "KIND=93"},
         0,
         VHDL_KIND_93,
         "ERROR: expected a VHDL option (internal error)\nVHDL SET KIND=93\n"},
        {{},
         0,
         VHDL_KIND_93,
         "ERROR: no words for this option (internal error - bad API arguments)"},
    };
    captured([&] { ASSERT_EQ(VHDL_InitializeCompiler("circuit", mDir.path().c_str()), 1); });
    for (const Case &test : cases) {
        std::string text;
        // The last word labels a failure. The check for an empty list is needed because back() on
        // an empty vector is undefined.
        std::string line = test.mWords.empty() ? "(no words)" : test.mWords.back();
        EXPECT_EQ(useOption(test.mWords, text), test.mResult) << line;
        EXPECT_EQ(gVhdlCompiler->mVhdlKind, test.mKind) << line;
        // An empty expected text demands complete silence; any other text only has to occur
        // somewhere in the messages.
        if (test.mText[0] == '\0')
            EXPECT_EQ(text, "") << line;
        else
            EXPECT_NE(text.find(test.mText), std::string::npos) << line << "\n" << text;
    }
    // The syntax errors registered nothing.
    EXPECT_EQ(VHDL_HasCompiledLibraries(), 0);
    // Holds although some of the refused directives named an existing source file: one bad word
    // rejects the whole directive.
    EXPECT_EQ(VHDL_HasElaboration(), 0);
}

TEST_F(Exports, CompileRecordsTheSourceAndElaborateItsDescription) {
    writeFile(mDir / "top.vhd", "entity top is end top;\n");
    captured([&] { ASSERT_EQ(VHDL_InitializeCompiler("circuit", mDir.path().c_str()), 1); });
    std::string text;
    // Giving a PROTECT word marks the source as protected, and the library name is stored in
    // capitals, as the lookup of MYLIB below relies on.
    EXPECT_EQ(useOption({".VHDL", "COMPILE", "LIBRARY=mylib", "SOURCE=" + (mDir / "top.vhd"),
                         "PROTECT=secret"},
                        text),
              1)
        << text;
    // Repeats the source without PROTECT. This still returns 1 with a warning, and the entry from
    // the first call stays as it was, protected.
    EXPECT_EQ(
        useOption({".VHDL", "COMPILE", "LIBRARY=mylib", "SOURCE=" + (mDir / "top.vhd")}, text), 1);
    EXPECT_NE(text.find("specified more than once for library MYLIB"), std::string::npos) << text;
    VHDL_Library *library = gVhdlCompiler->FindLibrary("MYLIB");
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->mSourceFiles.size(), 1u);
    EXPECT_TRUE(library->mSourceFiles[0]->mProtected);
    std::string dependency = readFile(mDir / "circuit.dep");
    // The section is named after the pattern argument of the directive, and the source path is the
    // key.
    EXPECT_NE(dependency.find("[circuit.pat]\n" + (mDir / "top.vhd") + "=yes\n"), std::string::npos)
        << dependency;

    // The directive only records the request. No unit is looked up yet, so it succeeds although
    // nothing has been analysed.
    EXPECT_EQ(useOption({".VHDL", "ELABORATE", "ENTITY=top", "UNIT=rtl", "LIBRARY=mylib"}, text),
              1);
    EXPECT_EQ(useOption({".VHDL", "ELABORATE", "ENTITY=bottom"}, text), 1);
    ASSERT_EQ(gVhdlCompiler->mElaborations.size(), 2u);
    EXPECT_EQ(gVhdlCompiler->mElaborations[0]->mDescription, "library MYLIB entity TOP unit RTL");
    // Without a LIBRARY word the library is WORK, and without a UNIT word the description leaves
    // that part out.
    EXPECT_EQ(gVhdlCompiler->mElaborations[1]->mDescription, "library WORK entity BOTTOM");
    EXPECT_EQ(VHDL_HasElaboration(), 1);
    EXPECT_EQ(VHDL_HasCompiledLibraries(), 1);
}

TEST_F(Exports, TopLevelOperationsOfAnElaborationNotFound) {
    captured([&] { ASSERT_EQ(VHDL_InitializeCompiler("circuit", mDir.path().c_str()), 1); });
    // A null library stands for WORK, and the entity name is put in capitals, as the messages
    // below show. Registering a unit that does not exist succeeds; only elaborating it fails.
    EXPECT_EQ(VHDL_AddElaboration(nullptr, "nowhere", nullptr), 1);
    EXPECT_EQ(VHDL_AddElaboration("lib", "later", "a"), 1);
    std::string text = messages(captured([&] { EXPECT_EQ(VHDL_Elaborate(1), 0); }));
    // The first failure ends the elaboration: the later one is not tried.
    EXPECT_EQ(text, "ERROR: elaboration of library WORK entity NOWHERE at top level failed (not "
                    "found in catalog)\n");
    text = messages(captured([&] {
        // Both analog calls also stop at the first elaboration, so each prints one error, and the
        // one named later does not appear.
        EXPECT_EQ(VHDL_AmsLink(nullptr, 1), 0);
        EXPECT_EQ(VHDL_AmsConverge(nullptr, nullptr, nullptr, 0, 1), 0);
        // Neither elaboration found its unit: nothing to finalise, the list empties.
        EXPECT_EQ(VHDL_Finalize(1), 1);
    }));
    EXPECT_EQ(text, "ERROR: analog elaboration of library WORK entity NOWHERE at top level "
                    "failed\nERROR: convergence check of library WORK entity NOWHERE at top level "
                    "failed (not elaborated)\n");
}

TEST_F(Exports, ALoadWithoutVhdlRegistersNothing) {
    captured([&] { ASSERT_EQ(VHDL_InitializeCompiler("circuit", mDir.path().c_str()), 1); });
    // The test writes no circuit.cir, and the load still returns 1.
    EXPECT_EQ(VHDL_LoadCircuit((mDir / "circuit.cir").c_str(), nullptr, 1), 1);
    EXPECT_TRUE(gVhdlCompiler->mRebuildBuiltIns);
    EXPECT_EQ(VHDL_HasCompiledLibraries(), 0);
    // With an object but an empty list, elaboration succeeds; without an object the same call
    // returns 0.
    EXPECT_EQ(VHDL_Elaborate(1), 1);
    EXPECT_FALSE(std::filesystem::exists(mDir / "dependencies.ini"));
}

} // namespace
