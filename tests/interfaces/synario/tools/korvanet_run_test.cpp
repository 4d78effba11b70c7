// korvanet as the environment runs it: the tests' Navigator serves the design's tree, the
// netlist and the pattern file land beside the design, and the launcher simulates the netlist.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "navigator_fixture.h"
#include "option_file.h"
#include "platform/process.h"

namespace {

// NETLIST_CASES is a macro that must expand to a string literal here, since it is passed to
// std::string as it stands.
std::string caseFile(const std::string &inName) {
    return std::string(NETLIST_CASES) + "/" + inName;
}

// A program's exit code, with what it wrote on either stream.
int run(const std::vector<std::string> &inArguments, std::string &outText) {
    // The output text is appended to, never cleared, so a caller that runs two programs into one
    // string sees both outputs. Both streams land in the same text because the handler ignores its
    // second argument.
    T_RunHandlers handlers;
    handlers.mChunk = [&](const char *inChunk, bool) { outText += inChunk; };
    int exitCode = -1;
    T_RunStep step;
    // A result other than 0 from platform_RunProcess becomes -1, which no test here expects, so a
    // program that could not be run is not mistaken for one that exited with 0 or 1.
    return platform_RunProcess(inArguments, handlers, &exitCode, &step) == 0 ? exitCode : -1;
}

// Each test gets a fresh fixture with the case's ecs.ini already in root/config, so a test body
// only has to serve a tree before it starts the netlister.
class KorvanetRun : public NavigatorTest {
protected:
    KorvanetRun() {
        writeFile(mEnvironment.path("root/config/ecs.ini"), readFile(caseFile("ecs.ini")));
    }
    // Runs korvanet on <dir>/<design>.sch with the option file's text; its exit code.
    int netlist(const std::string &inDesign, const std::string &inOptions) {
        writeFile(mEnvironment.path("opts.ini"), inOptions);
        // run() appends, so the messages of an earlier run have to go first.
        mMessages.clear();
        return run({KORVANET, mEnvironment.path(inDesign + ".sch"),
                    "-ini=" + mEnvironment.path("opts.ini")},
                   mMessages);
    }
    // With an empty extension this is the bare design path, the form the netlist's Design line is
    // checked against.
    std::string design(const std::string &inExtension) const {
        return mEnvironment.path("divider" + inExtension);
    }

    std::string mMessages;
};

TEST_F(KorvanetRun, TheDividerIsNetlistedAndSimulates) {
    serveTree(readFile(caseFile("divider.tree")));
    ASSERT_EQ(netlist("divider", "[Defaults]\nspice=yes\nopen_config_dialog=no\nadd_global=yes\n"),
              0)
        << mMessages;
    std::string text = readFile(design(".nsx"));
    // The fragments are looked up one by one, so the text between them, such as the date, may vary
    // from run to run. Their order is not checked either.
    for (const std::string &line : std::vector<std::string>{
             "// Netlist extraction for KORVA\n//   Korvanet 5.5.0 (", ")  for Cohesion 4.46\n",
             "\n// Design: " + design("") + "\n// Date  : ",
             "// Configuration: " + mEnvironment.path("opts.ini") + "\n",
             "// Netlist extraction style: Spice only\n",
             "// Default value for KORVATYPE attribute: A (Spice)\n",
             "// Global (used) nets:\n//  GND (== 0)\n", ">>> SPICE\n.SUBCKT RDIV IN  OUT  GND \n",
             "XU1      IN OUT 0 RDIV\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    EXPECT_EQ(readFile(design(".pat")), ".GLOBAL GND\n");
    EXPECT_EQ(navigatorLog().find("9 8 (none)\n") != std::string::npos, true) << navigatorLog();

    // The netlister wrote only the .GLOBAL line checked above; .OP adds the operating point
    // analysis whose results are read below.
    writeFile(design(".pat"), ".GLOBAL GND\n.OP\n");
    std::string output;
    ASSERT_EQ(run({KORVA_LAUNCHER, "-b", "-o", design(".nsx")}, output), 0) << output;
    std::string results = readFile(design(".op"));
    // The tree's 1k and 3k resistors divide by 3k / (1k + 3k) = 0.75, and 3.75 V is 0.75 of 5 V.
    EXPECT_NE(results.find("OUT  =  3.7500000e+00 V."), std::string::npos) << results;
}

TEST_F(KorvanetRun, DesignFaultsLeaveThePatternFileAsItWas) {
    std::string tree = readFile(caseFile("divider.tree"));
    // R1 loses its value, R2 its prefix letter: two error blocks.
    tree.replace(tree.find("    attr 3 1k\n"), 13, "");
    // The 13 characters are the statement without its newline, so each edit leaves a blank line,
    // which means nothing in a tree description. If the case file lost one of these lines, find
    // would give npos and replace would throw, so the strings and the file have to change
    // together.
    tree.replace(tree.find("    attr 3 3k\n"), 13, "    attr 8 W\n");
    serveTree(tree);
    // The carriage return and the missing final newline make even a rewrite that only tidies line
    // ends show up in the comparison.
    const std::string pattern = "* hand-made\r\n.GLOBAL X";
    writeFile(design(".pat"), pattern);
    EXPECT_EQ(netlist("divider", "[Defaults]\nspice=yes\nopen_config_dialog=no\nadd_global=yes\n"),
              1);
    std::string text = readFile(design(".nsx"));
    // A text shorter than 12 characters would make the subtraction below wrap round. The 12 are
    // the newline and the 11 characters of "// 2 errors", which have to end the file with nothing
    // after them.
    ASSERT_GE(text.size(), 12u) << mMessages;
    EXPECT_EQ(text.substr(text.size() - 12), "\n// 2 errors") << text;
    EXPECT_NE(mMessages.find("Errors occurred ; please check file " + design(".nsx")),
              std::string::npos)
        << mMessages;
    EXPECT_EQ(readFile(design(".pat")), pattern);
}

TEST_F(KorvanetRun, AMissingOptionFileStopsTheRun) {
    serveTree(readFile(caseFile("divider.tree")));
    // This calls run() directly because netlist() would write an option file and name that one.
    EXPECT_EQ(run({KORVANET, design(".sch"), "-ini=absent.ini"}, mMessages), 1);
    EXPECT_NE(mMessages.find("Unable to open the configuration file 'absent.ini' (even in "
                             "Cohesion 'config' directory).\nCheck the argument value"),
              std::string::npos)
        << mMessages;
    EXPECT_FALSE(std::filesystem::exists(design(".nsx")));
}

// The option editor gets the option file as one argument; "generate=no" ends the run there.
TEST_F(KorvanetRun, TheOptionEditorMayEndTheRun) {
    serveTree(readFile(caseFile("divider.tree")));
    std::string editor = mEnvironment.path("root/bin/netsetup");
    // The script writes each argument followed by a bar into a file beside itself. Were the path
    // with the blank split in two, the file would end in "my|options.ini|" and not in "my
    // options.ini|".
    writeFile(editor, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args\"\n");
    chmod(editor.c_str(), 0755);
    writeFile(mEnvironment.path("my options.ini"), "[Defaults]\ngenerate=No\n");
    EXPECT_EQ(
        run({KORVANET, design(".sch"), "-ini=" + mEnvironment.path("my options.ini")}, mMessages),
        0)
        << mMessages;
    EXPECT_FALSE(std::filesystem::exists(design(".nsx")));
    // The editor may still be at work when korvanet has ended, so its file is looked for up to 100
    // times, 20 ms apart, which is about two seconds.
    for (int look = 0; look < 100 && !std::filesystem::exists(editor + ".args"); look++)
        usleep(20000);
    EXPECT_EQ(readFile(editor + ".args"), mEnvironment.path("my options.ini") + "|");
}

// The option file as the editor saves it, with "Flatten netlist" ticked.
TEST_F(KorvanetRun, TheEditorsOptionFileIsTheNetlistersStyle) {
    serveTree(readFile(caseFile("divider.tree")));
    NetlistOptions options;
    options.flat = true;
    options.run_korva = false;
    std::string text, reason;
    // The text goes from OptionFileText straight to the netlister, so the test fails if the two
    // sides disagree on a key or on how a value is written.
    ASSERT_TRUE(OptionFileText(options, text, reason)) << reason;
    ASSERT_EQ(netlist("divider", text), 0) << mMessages;
    std::string netlisted = readFile(design(".nsx"));
    EXPECT_NE(netlisted.find("// Netlist extraction style: Spice only, flattened\n"),
              std::string::npos)
        << netlisted;
}

TEST_F(KorvanetRun, BackupsKeepThePreviousFiles) {
    serveTree(readFile(caseFile("divider.tree")));
    writeFile(design(".nsx"), "old netlist\n");
    // There is deliberately no divider.pat, only a backup of one, so that the case of a backup
    // without a source is covered.
    writeFile(design(".pat.old"), "stale backup\n");
    ASSERT_EQ(netlist("divider", "[Defaults]\nspice=yes\nopen_config_dialog=no\n"
                                 "create_backup_file=yes\nbackup_extension=.old\n"),
              0)
        << mMessages;
    // The backup extension is added after the whole file name, giving divider.nsx.old, and does
    // not replace .nsx.
    EXPECT_EQ(readFile(design(".nsx.old")), "old netlist\n");
    // No pattern file to copy: the stale backup is gone all the same.
    EXPECT_FALSE(std::filesystem::exists(design(".pat.old")));
    EXPECT_NE(readFile(design(".nsx")).find(".SUBCKT RDIV"), std::string::npos);
}

} // namespace
