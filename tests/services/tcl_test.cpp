/*
 * Tests the Tcl side of the service library: expanding variables in paths and command templates,
 * the Tcl copy of the environment, and wildcard matching. The fixture creates the interpreter
 * before each of its tests and destroys it afterwards. The last test does without the fixture, so
 * that the calls meet no interpreter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "callbacks.h"
#include "support/scratch.h"

namespace {

class TclServices : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SERVICE_CreateTclInterpreter(receivers()), 1); }
    void TearDown() override { SERVICE_DestroyTclInterpreter(); }
};

TEST_F(TclServices, ExpandsVariablesAndNeverRunsACommand) {
    ScratchDir directory;
    std::string saved = workingDir();
    // If a command in brackets were run, its file would appear in this directory, where the checks
    // below look for it.
    ASSERT_EQ(chdir(directory.path().c_str()), 0);
    // HOME has to be set before SERVICE_SetTclEnv, which makes the environment known to Tcl.
    ScopedEnv home("HOME", directory.path());
    const ExecuteProcessCallbacks *callbacks = receivers();
    ASSERT_EQ(SERVICE_SetTclEnv(callbacks), 1);
    const char *path = SERVICE_TclExpandPath(callbacks, "$HOME/[exec touch z]");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), directory.path() + "/[exec touch z]");
    ASSERT_EQ(SERVICE_SetTclVariable(callbacks, "BASENAME", "unit"), 1);
    const char *command = SERVICE_TclExpand(callbacks, "g++ -c $BASENAME.cpp [exec touch y]");
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(command, "g++ -c unit.cpp [exec touch y]");
    EXPECT_FALSE(pathExists(directory / "z"));
    EXPECT_FALSE(pathExists(directory / "y"));
    EXPECT_EQ(gReceived.mErrors, "");
    // The working directory belongs to the whole process, so later tests would otherwise start in
    // the scratch directory.
    ASSERT_EQ(chdir(saved.c_str()), 0);
    SERVICE_UnsetTclEnv(callbacks);
}

// In a template, a backslash followed by t becomes a tab. In a path the same pair stays as it is,
// or "\Tools" and "\bin" would be damaged.
TEST_F(TclServices, PathsKeepTheirBackslashesTemplatesDoNot) {
    EXPECT_STREQ(SERVICE_TclExpandPath(receivers(), "C:\\Tools\\bin"), "C:\\Tools\\bin");
    EXPECT_STREQ(SERVICE_TclExpand(receivers(), "a\\tb"), "a\tb");
}

TEST_F(TclServices, AnUnsetVariableIsReportedWithTclsMessage) {
    EXPECT_EQ(SERVICE_TclExpand(receivers(), "cc $KORVA_TEST_UNSET"), nullptr);
    // Searching backwards from position 0 tests for a prefix. The error number after it is left
    // open.
    EXPECT_EQ(
        gReceived.mErrors.rfind("error during evaluation of 'cc $KORVA_TEST_UNSET' (error ", 0), 0u)
        << gReceived.mErrors;
    EXPECT_NE(gReceived.mErrors.find("can't read \"KORVA_TEST_UNSET\": no such variable\n"),
              std::string::npos)
        << gReceived.mErrors;
}

TEST_F(TclServices, UnsettingTheEnvironmentTwiceFailsOnTheSecond) {
    ASSERT_EQ(SERVICE_SetTclEnv(receivers()), 1);
    EXPECT_EQ(SERVICE_UnsetTclEnv(receivers()), 1);
    EXPECT_EQ(SERVICE_UnsetTclEnv(receivers()), 0);
    EXPECT_NE(gReceived.mErrors.find("unable to unset Tcl variable "), std::string::npos);
}

// With mWhole set the pattern must cover the full text, so "a*.c" doesn't match "xa.c"; without it
// "a?c" is found inside "xabcx". With mCase set, capitals and small letters differ. Square
// brackets are plain characters, so "a[b]" matches itself.
TEST_F(TclServices, WildcardsMatchAsTheSwitchesSay) {
    struct {
        const char *mPattern;
        int16_t mWhole;
        int16_t mCase;
        const char *mText;
        int16_t mMatched;
    } const cases[] = {
        {"a*.c", 1, 0, "ABX.C", 1}, {"a*.c", 1, 0, "xa.c", 0}, {"a*.c", 1, 1, "ABX.C", 0},
        {"a?c", 0, 1, "xabcx", 1},  {"a[b]", 1, 1, "a[b]", 1},
    };
    for (const auto &test : cases) {
        // The match call takes no pattern and uses the one compiled last, so each case compiles
        // first.
        ASSERT_EQ(SERVICE_TclRegExpCompile(test.mPattern, test.mWhole, test.mCase), 1);
        EXPECT_EQ(SERVICE_TclRegExpMatch(test.mText), test.mMatched) << test.mPattern;
    }
}

// Both calls fail without an error report, which sets a missing interpreter apart from a failed
// expansion.
TEST(TclServicesWithoutInterpreter, QuietlyDoNothing) {
    EXPECT_EQ(SERVICE_TclExpand(receivers(), "x"), nullptr);
    EXPECT_EQ(SERVICE_SetTclVariable(receivers(), "a", "b"), 0);
    EXPECT_EQ(gReceived.mErrors, "");
}

} // namespace
