/*
 * Exercises the Tcl side of the shell: variable expansion, wildcard matching, kernel commands,
 * script loading and the environment report. One interpreter is created for the whole suite, so a
 * variable set in one test is still there in the next. Scripts travel through a temporary file
 * into tcl_EvalFile, and their results come back by expanding the variables they leave behind.
 * Failures show up as a zero or null result together with text on a captured stream.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/core/report.h"
#include "kernel/shell/tcl.h"
#include "korva/shell.h"
#include "support/scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

class Tcl : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }
    static void TearDownTestSuite() { tcl_DeleteInterpreter(); }

    // A null result becomes the text "<null>", so failures can stand in the same tables as
    // ordinary expansions and no std::string is built from a null pointer.
    static std::string expanded(const char *inText, bool inPath) {
        const char *result = inPath ? KORVA_TclExpandPath(inText) : KORVA_TclExpand(inText);
        return result != nullptr ? result : "<null>";
    }

    // Evaluates a script through a file, as the start-up script is evaluated.
    static int16_t evalScript(const std::string &inScript) {
        std::string path = tempPath(".tcl");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before tcl_EvalFile opens it. A named stream would have to be closed first.
        std::ofstream(path) << inScript;
        return tcl_EvalFile(path.c_str());
    }
};

// The library comes with the first script: its procedures (the auto-loader of init.tcl) are
// there for it, and the library is set up once.
TEST_F(Tcl, ScriptsFindTheLibrary) {
    ASSERT_EQ(tcl_InitLibrary("korva"), 1);
    // The script raises an error when auto_load is missing, and a script that raises an error
    // makes evalScript return 0 instead of 1.
    EXPECT_EQ(evalScript("if {[info procs auto_load] eq \"\"} { error \"no library\" }\n"), 1);
    EXPECT_EQ(tcl_EnsureLibrary(), 1);
}

TEST_F(Tcl, ExpandSubstitutesVariablesAndNeverRunsCommands) {
    ASSERT_EQ(tcl_SetVariable("ROOT", "/opt/korva"), 1);
    ASSERT_EQ(tcl_SetVariable("with space", "spaced"), 1);
    // The element's index is the literal text "[set ran 1]". Expansion finds it only by taking the
    // index as written; evaluating the brackets would look up index "1" instead.
    ASSERT_EQ(tcl_SetVariable("arr([set ran 1])", "literal index"), 1);
    // The interpreter already exists here, so $env(...) has to see a change made to the process
    // environment after its creation.
    setenv("KORVA_TCL_TEST_DIR", "/srv/tools", 1);
    // A "$" that starts no name stays as it is, while an undefined variable or an unclosed brace
    // or parenthesis gives null. The two "C:\\tools\\bin" rows differ only in mode: path expansion
    // keeps the backslashes, plain expansion turns \t into a tab and \b into a backspace.
    struct Case {
        const char *text;
        bool path;
        const char *expected;
    } cases[] = {
        {"$ROOT/etc", true, "/opt/korva/etc"},
        {"${ROOT}lib", true, "/opt/korvalib"},
        {"${with space}", false, "spaced"},
        {"$env(KORVA_TCL_TEST_DIR)/bin", false, "/srv/tools/bin"},
        {"$arr([set ran 1])", true, "literal index"},
        {"[set ran 1]/x", true, "[set ran 1]/x"},
        {"cost: 5$ and $-1", false, "cost: 5$ and $-1"},
        {"C:\\tools\\bin", true, "C:\\tools\\bin"},
        {"C:\\tools\\bin", false, "C:\tools\bin"},
        {"a~/b", true, "a~/b"},
        {"$UNDEFINED_VARIABLE/x", true, "<null>"},
        {"${ROOT", true, "<null>"},
        {"$arr(x", true, "<null>"},
    };
    for (const Case &c : cases) {
        // Capture is started and ended once per case because googletest allows one stderr capturer
        // at a time.
        CaptureStderr();
        EXPECT_EQ(expanded(c.text, c.path), c.expected) << c.text;
        std::string errors = GetCapturedStderr();
        if (std::string(c.expected) == "<null>") {
            EXPECT_NE(errors.find(std::string("error during evaluation of '") + c.text + "'"),
                      std::string::npos)
                << errors;
        }
    }
    // Nothing ran: the command inside the index would have set this variable.
    CaptureStderr();
    EXPECT_EQ(expanded("$ran", true), "<null>");
    // Ends the capture, which would otherwise still be active when a later test starts its own;
    // the expected error text is dropped.
    GetCapturedStderr();
}

TEST_F(Tcl, ExpandPathTakesTheHomeDirectoryForALeadingTilde) {
    const char *home = getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(expanded("~/korvalib", true), std::string(home) + "/korvalib");
    EXPECT_EQ(expanded("~", true), home);
    // Only path expansion treats the tilde specially; the plain form returns the text unchanged.
    EXPECT_EQ(expanded("~/korvalib", false), "~/korvalib");
}

TEST_F(Tcl, ImportEnvironmentMakesEveryVariableATclGlobal) {
    // Has to be set before the import, which is what turns it into a plain global readable without
    // $env(...).
    setenv("KORVA_TCL_IMPORTED", "yes it is", 1);
    ASSERT_EQ(tcl_ImportEnvironment(), 1);
    EXPECT_EQ(expanded("$KORVA_TCL_IMPORTED", false), "yes it is");
    EXPECT_EQ(expanded("$Path", false), expanded("$PATH", false));
}

TEST_F(Tcl, WildcardsBecomeRegularExpressions) {
    // Anchored patterns must cover the whole text: "r?" takes "R5" but not "R55", and "M1*" finds
    // "xm12" only when unanchored. Dots and brackets stand for themselves, so "x[1]" matches
    // "X[1]" and not "x1".
    struct Case {
        const char *pattern;
        int16_t anchored;
        int16_t caseSensitive;
        const char *text;
        int16_t matches;
    } cases[] = {
        {"M1*", 0, 0, "xm12", 1},  {"M1*", 1, 0, "xm12", 0}, {"M1*", 1, 0, "m12", 1},
        {"M1*", 1, 1, "m12", 0},   {"a.b", 1, 0, "a.b", 1},  {"a.b", 1, 0, "axb", 0},
        {"x[1]", 1, 0, "X[1]", 1}, {"x[1]", 1, 0, "x1", 0},  {"r?", 1, 0, "R5", 1},
        {"r?", 1, 0, "R55", 0},
    };
    for (const Case &c : cases) {
        // Matching takes only the text and uses the pattern compiled last, so the compile call
        // must come first and succeed.
        ASSERT_EQ(tcl_CompileWildcard(c.pattern, c.anchored, c.caseSensitive), 1) << c.pattern;
        EXPECT_EQ(tcl_MatchWildcard(c.text), c.matches) << c.pattern << " on " << c.text;
    }
    // A pattern of 600 characters is refused with 0, as a null one is.
    EXPECT_EQ(tcl_CompileWildcard(std::string(600, '.').c_str(), 1, 0), 0);
    EXPECT_EQ(tcl_CompileWildcard(nullptr, 1, 0), 0);
}

TEST_F(Tcl, KernelCommandsCheckTheirArguments) {
    struct Case {
        const char *command;
        const char *result;
    } cases[] = {
        {"KORVA_ShowNet out1 show", "KORVA_ShowNet: Ok"},
        {"KORVA_ShowNet out1 ADD ac", "KORVA_ShowNet: Ok"},
        {"KORVA_ShowNet out1 display", "KORVA_ShowNet: invalid argument, expected add or show"},
        {"KORVA_ShowNet out1 add sweep",
         "KORVA_ShowNet: invalid argument, expected op, powerup, dc, ac, tran or noise"},
        {"KORVA_ShowNet",
         "KORVA_ShowNet: wrong # of arguments, expected <name> [<add|show> [<analysis>]]"},
        {"KORVA_RunMenuCommand", "KORVA_RunMenuCommand: wrong # of arguments, expected <string>"},
        {"KORVA_SetMessageInPromptBar a b",
         "KORVA_SetMessageInPromptBar: wrong # of arguments, expected <string>"},
        {"KORVA_SetMessageInPromptBar {100% done}", "KORVA_SetMessageInPromptBar: Ok"},
    };
    for (const Case &c : cases) {
        // The catch keeps a refused command from failing the script, so evalScript returns 1
        // either way and the command's message lands in the variable result, overwritten by each
        // case.
        ASSERT_EQ(evalScript(std::string("catch {") + c.command + "} result"), 1);
        EXPECT_EQ(expanded("$result", false), c.result) << c.command;
    }
}

TEST_F(Tcl, FailingScriptIsAMiscWarning) {
    CaptureStdout();
    // The error is reported as a warning on stdout, not stderr, with the script's own message in
    // parentheses.
    EXPECT_EQ(evalScript("error {broken script}"), 0);
    std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: unable to load Tcl file "), std::string::npos) << out;
    EXPECT_NE(out.find("(broken script)"), std::string::npos) << out;
}

TEST_F(Tcl, ReportListsTheEnvironmentSortedAndAligned) {
    std::string path = tempPath(".rpt");
    setenv("KORVA_TCL_ENV_LONG_NAME_Z", "last", 1);
    setenv("KORVA_TCL_ENV_A", "first", 1);
    ASSERT_EQ(KORVA_OpenReportFile(path.c_str(), 0), 1);
    env_ReportVariables();
    tcl_ReportVersion();
    // Closing comes before reading, so that the whole report is in the file.
    KORVA_CloseReportFile();
    std::ifstream stream(path);
    std::string line;
    std::getline(stream, line);
    EXPECT_EQ(line, "Environment variables:");
    std::string previous;
    // Zero means "not known yet". It cannot be a real position, since each line is first checked
    // to begin with four spaces.
    size_t column = 0;
    bool sawBoth = false;
    // The blank line after the variables ends the loop and is consumed by it, so the next getline
    // gets the Tcl version line.
    while (std::getline(stream, line) && !line.empty()) {
        ASSERT_EQ(line.compare(0, 4, "    "), 0) << line;
        size_t equal = line.find(" = ");
        ASSERT_NE(equal, std::string::npos) << line;
        if (column == 0)
            column = equal;
        EXPECT_EQ(equal, column) << line;
        // The name runs from column 4 to the first space after it: in "    AB   = x" that space is
        // at 6, giving a length of 2.
        std::string name = line.substr(4, line.find(' ', 4) - 4);
        // The comparison is strict, so a repeated name fails as well as a misplaced one. The empty
        // starting value sorts before the first name.
        EXPECT_LT(previous, name);
        previous = name;
        if (name == "KORVA_TCL_ENV_LONG_NAME_Z")
            sawBoth = line.substr(equal) == " = last";
    }
    EXPECT_TRUE(sawBoth);
    std::getline(stream, line);
    EXPECT_EQ(line.rfind("    Tcl (release 8.6.", 0), 0u) << line;
}

} // namespace
