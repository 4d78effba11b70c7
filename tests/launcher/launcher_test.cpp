/*
 * Spawns the launcher as a separate process and checks its exit status, both console streams and,
 * for a load, the report beside the netlist. The fixture gives each test a directory with a copy
 * of an example netlist and sets the environment the child inherits. Tests pass argument lists
 * through the fixture's helper, or call runLauncher directly when the two streams must be merged
 * or the output must fail. Failing runs are expected to exit with 1, their message on whichever
 * stream the case names.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

class Launcher : public testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the directories apart, so tests can reuse file names such as
        // rc.nsx without meeting each other's files.
        mDirectory = testing::TempDir() + "korva_launcher_" +
                     testing::UnitTest::GetInstance()->current_test_info()->name();
        // The result is ignored: a directory left by an earlier run makes mkdir fail, and its
        // files stay there.
        mkdir(mDirectory.c_str(), 0777);
        // The kernel creates the user's library directory under HOME when none is named.
        setenv("HOME", mDirectory.c_str(), 1);
        // These changes are made in the test process itself and reach the launcher because
        // runLauncher passes environ to posix_spawn.
        unsetenv("KORVA_USERLIB");
        // Without a display only batch runs work.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // KORVA_SOURCE_DIR must be set before the tests start, since a std::string cannot be built
        // from a null pointer.
        std::string source = std::string(getenv("KORVA_SOURCE_DIR")) + "/examples/rc_lowpass.cir";
        mNetlist = mDirectory + "/rc.cir";
        // The temporary stream closes at the end of the statement, so the copy is complete on disk
        // before any launcher reads it.
        std::ofstream(mNetlist) << readFile(source);
    }

    T_Run run(const std::vector<std::string> &inArguments) {
        return runLauncher(mDirectory, inArguments);
    }

    std::string mDirectory;
    std::string mNetlist;
};

TEST_F(Launcher, VerifyLoadsTheCircuitAfterTheBanner) {
    T_Run result = run({"-b", "-v", mNetlist});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const std::string rule(65, '-');
    std::istringstream out(result.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    // Stops the test here on short output, as the checks below index up to lines[7] and call
    // back().
    ASSERT_GE(lines.size(), 10u) << result.out;
    EXPECT_EQ(lines[0], rule);
    EXPECT_FALSE(lines[1].empty());
    EXPECT_EQ(lines[2], rule);
    EXPECT_EQ(lines[3].rfind("  Release 5.5.0 of ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "");
    // The program is shown by the full path that runLauncher passes as argv[0], followed by the
    // arguments as given.
    EXPECT_EQ(lines[5], std::string("  Command line: ") + KORVA_LAUNCHER + " -b -v " + mNetlist);
    EXPECT_EQ(lines[6], rule);
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines.back(), "Verification completed.");
    EXPECT_NE(readFile(mDirectory + "/rc.rpt").find("Load completed with 0 warning(s).\n"),
              std::string::npos);
}

// Batch is asked for by -b, --batch or a letter group holding b; other lines are interactive,
// which without a display says so, while --help and --version still answer.
TEST_F(Launcher, BatchWordsChooseTheBatchEntryAndOthersNeedADisplay) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char *out;
        const char *err;
    } cases[] = {
        {{"-vb", mNetlist}, 0, "Verification completed.\n", ""},
        {{"--batch", "-v", mNetlist}, 0, "Verification completed.\n", ""},
        {{mNetlist},
         1,
         "",
         "ERROR: no display: DISPLAY is not set (use -b to run in batch mode)\n"},
        {{"--version"}, 0, "  Release 5.5.0 of ", ""},
        {{"--help"}, 0, "    -b, --batch              batch mode (no windows)\n", ""},
    };
    for (const Case &c : cases) {
        T_Run result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments[0] << "\n" << result.out << result.err;
        // An empty expected string is found at position 0 of any text, so a case with "" leaves
        // that stream unchecked.
        EXPECT_NE(result.out.find(c.out), std::string::npos) << c.arguments[0] << "\n"
                                                             << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << c.arguments[0] << "\n"
                                                             << result.err;
    }
}

// The help names the program as the user ran it and only the options that do something here.
TEST_F(Launcher, HelpShowsTheProgramNameAndNoHostOnlyOptions) {
    for (const char *word : {"--help", "-h", "-u", "--usage"}) {
        T_Run result = run({word});
        EXPECT_EQ(result.status, 0) << word << "\n" << result.out << result.err;
        // The newlines on both sides pin the usage text to a whole line followed by a blank one.
        EXPECT_NE(result.out.find("\nUsage: korva {[OPTIONS] ...} file\n\n"), std::string::npos)
            << word << "\n"
            << result.out;
        for (const char *absent : {"regserver", "OLE", "--no-wait", "libkorva"})
            EXPECT_EQ(result.out.find(absent), std::string::npos) << absent << "\n" << result.out;
    }
}

// runLauncher hands each argument over as its own argv entry with no shell between, so a path
// split at its blank would be split by the program itself.
TEST_F(Launcher, WordsWithBlanksReachTheKernelAsOneWord) {
    std::string spaced = mDirectory + "/with space";
    mkdir(spaced.c_str(), 0777);
    std::ofstream(spaced + "/rc.cir") << readFile(mNetlist);
    T_Run result = run({"--batch", "--verify", spaced + "/rc.cir"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Verification completed.\n"), std::string::npos) << result.out;
}

TEST_F(Launcher, EveryFailureExitsWithOne) {
    struct Case {
        std::vector<std::string> arguments;
        const char *out;
        const char *err;
    } cases[] = {
        {{"-bq", "x"}, "ERROR: unknown option q in combination '-bq'\n", ""},
        {{"--help", "--bogus"}, "ERROR: unknown option '--bogus'\n", ""},
        {{"-b", "-v", mDirectory + "/missing.cir"},
         "ERROR: file '__DIR__/missing.cir' does not exist\n",
         ""},
        {{"-b", "-v"}, "ERROR: a circuit netlist file must be specified\n", ""},
        {{"-b", "-n"}, "ERROR: a circuit netlist file must be specified\n", ""},
        {{"-v", mNetlist},
         "",
         "ERROR: no display: DISPLAY is not set (use -b to run in batch mode)\n"},
        {{"-b", "-t", "-s", mNetlist},
         "Load completed.\n",
         "ERROR: no .STEP or .PARAMSWEEP directive defines"},
        {{"-b", "-v", mDirectory + "/rc.nsx"},
         "",
         "An error occured during the loading phase. See .rpt file.\n"},
        {{"-b", "-A", mNetlist}, "", "ERROR: DECLARATIONS keyword not found..."},
    };
    // The file has to exist before the loop, so that its case gets as far as the loading phase
    // instead of ending like missing.cir.
    std::ofstream(mDirectory + "/rc.nsx") << "* no pattern file beside it\n";
    for (const Case &c : cases) {
        T_Run result = run(c.arguments);
        std::string shown = c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : "");
        EXPECT_EQ(result.status, 1) << shown << "\n" << result.out << result.err;
        std::string expected = c.out;
        // The table holds fixed strings, so __DIR__, seven characters long, marks where the test's
        // directory goes: '__DIR__/missing.cir' becomes the full path the launcher was given.
        size_t at = expected.find("__DIR__");
        if (at != std::string::npos)
            expected.replace(at, 7, mDirectory);
        EXPECT_NE(result.out.find(expected), std::string::npos) << shown << "\n" << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << shown << "\n" << result.err;
    }
}

// The console is written a buffer at a time when redirected, yet errors still come after the
// lines written before them, and a console that cannot take the output says so.
TEST_F(Launcher, BufferedConsoleKeepsErrorsInOrderAndReportsWhatItCouldNotWrite) {
    std::ofstream(mDirectory + "/rc.nsx") << "* no pattern file beside it\n";
    // Merged, standard error is a duplicate of standard output and shares its file offset, so
    // positions in merged.out follow the order of writing.
    T_Run merged = runLauncher(mDirectory, {"-b", "-v", mDirectory + "/rc.nsx"}, STREAMS_MERGED);
    EXPECT_EQ(merged.status, 1);
    size_t loading = merged.out.find("Command line: ");
    size_t error = merged.out.find("An error occured during the loading phase.");
    ASSERT_NE(loading, std::string::npos) << merged.out;
    // Must be an ASSERT: npos is the largest size_t, so a missing error message would otherwise
    // satisfy the comparison below.
    ASSERT_NE(error, std::string::npos) << merged.out;
    EXPECT_LT(loading, error) << merged.out;

    // Standard output goes to /dev/full, where every write fails for lack of space, so the message
    // can only be looked for on standard error.
    T_Run full = runLauncher(mDirectory, {"-b", "-v", mNetlist}, STREAMS_OUTPUT_FULL);
    EXPECT_NE(full.err.find("ERROR: the console output could not be written\n"), std::string::npos)
        << full.err;
}

} // namespace
