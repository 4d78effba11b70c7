// The quasso program as a user runs it: command line, phases, exit status, and submission
// through simulators of the test's own.
#include "quasso_program.h"

#include <sys/resource.h>

namespace {

// Runs the built program in a scratch directory and judges it by its exit status, its two output
// streams and the files it leaves. A test writes the library, command and information files, calls
// run() and compares. The simulator is mostly the child program KORVA_TEST_CHILD, which prints the
// arguments it gets in brackets and exits with the number given first, so its log shows exactly
// how it was called. Several runs in one test share the directory, so files of an earlier run are
// still there in the next.
const char kRule[] = "----------------------------------------------------------------------\n";

// Does not derive from QuassoTest: the tool runs in a process of its own, so there is no global
// state to reset and the test's working directory can stay as it is.
class QuassoProgramTest : public testing::Test {
protected:
    void write(const std::string &inName, const std::string &inText) {
        writeFile(mDirectory / inName, inText);
    }

    std::string read(const std::string &inName) { return readFile(mDirectory / inName); }

    T_ProgramRun run(const std::vector<std::string> &inArguments) {
        return runQuasso(mDirectory, inArguments);
    }

    // A library whose simulator is the command, and two transient simulations in the
    // information file.
    void useSimulator(const std::string &inCommand, const std::string &inSecond = "rc_2") {
        // The command is placed on the line after its key, so the text passed in decides what the
        // library reader finds there.
        write("library.qsx", ".SIMULATOR\nKORVA\n.COMMAND\n" + inCommand +
                                 "\n.MODEL\n\n.FORMAT\nBINARY\n.SUBCKT\n");
        write("design.qsx", "* submission only\n");
        // Writing the information file by hand lets submission run without a substitution before
        // it. The two blocks ask for the same transient analysis in two spellings, TRAN and -bt.
        write("design.inf", "* information file\nSIMULATION 1\nrc_1 TRAN\nR\t= 1\n"
                            "*** END SIMULATION 1\nSIMULATION 2\n" +
                                inSecond + " -bt\n*** END SIMULATION 2\n");
    }

    ScratchDir mDirectory;
};

TEST_F(QuassoProgramTest, CommandLinesWithoutAFileShowTheUsage) {
    // A file name that comes before an option is not accepted as the file either, and -n with only
    // one word after it leaves no file.
    const std::vector<std::string> cases[] = {{}, {"-q"}, {"design", "-C"}, {"-n", "--VERBOSE"}};
    for (const std::vector<std::string> &arguments : cases) {
        T_ProgramRun result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(contains(result.out, std::string(kRule) + "Usage: quasso [options] <file>\n"));
        EXPECT_TRUE(contains(result.out, "Running with no options is equivalent to 'quasso -c -s "
                                         "-e -r <file>'\n\n" +
                                             std::string(kRule)));
        // The summary belongs to runs that got as far as the phases, so the usage text comes
        // without it.
        EXPECT_FALSE(contains(result.out, "error(s)"));
    }
}

TEST_F(QuassoProgramTest, TheCommandFileIsNamedWithOrWithoutItsExtension) {
    T_ProgramRun result = run({"-q", "design"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ERROR: unable to open file 'design.qsx'\n");
    EXPECT_FALSE(contains(result.out, "error(s)"));
    // The dot in the directory part is enough for the name to be taken as it stands, without .qsx.
    result = run({"-r", "dir.d/design"});
    EXPECT_EQ(result.err, "ERROR: unable to open file 'dir.d/design'\n");
    // The limit counts the added extension: 1021 + 4 = 1025 is too long, while 1020 + 4 = 1024
    // passes the check and fails only when the file is opened.
    std::string name(1021, 'n');
    result = run({name});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "\n" + name + ": number of characters greater than 1024\n"));
    result = run({std::string(1020, 'n')});
    EXPECT_EQ(result.err, "ERROR: unable to open file '" + std::string(1020, 'n') + ".qsx'\n");
}

TEST_F(QuassoProgramTest, PhasesRunInTheirOrderAndAFailureStopsTheRest) {
    write("design.qsx", ".SIMULATION 1\nFROMREF rc TOSIMUL rc_1 OPTION TRAN\n.EXTRACTION\n"
                        ".RESULTS\n.DATASHEET\n");
    // No library: substitution fails at once, results never run; both reported, exit 1.
    T_ProgramRun result = run({"-r", "-C", "design"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "QUASSO - Substitution...\n"));
    EXPECT_FALSE(contains(result.out, "QUASSO - Results..."));
    EXPECT_EQ(result.err, "ERROR: unable to open library file 'library.qsx'\n"
                          "ERROR: no readable library file 'library.qsx': substitution needs its "
                          ".MODEL and .SUBCKT keys\n");
    EXPECT_TRUE(contains(result.out,
                         "\n------------------------------------------------------------------\n"
                         " 2 error(s)\n"
                         "------------------------------------------------------------------\n"));
    // Calibration alone; its failure would not have stopped the results.
    result = run({"--calibration", "design"});
    EXPECT_TRUE(contains(result.out, "QUASSO - Calibration...\n"));
    EXPECT_FALSE(contains(result.out, "QUASSO - Submission"));
    EXPECT_EQ(result.status, 1);
    // Results run here although calibration with these same files ended in status 1 just before.
    result = run({"-l", "-r", "design"});
    EXPECT_TRUE(contains(result.out, "QUASSO - Results...\n"));
    // Extraction is not there yet: nothing after it runs.
    result = run({"-e", "-l", "-r", "design"});
    EXPECT_TRUE(contains(result.out, "QUASSO - Extraction...\n"));
    EXPECT_FALSE(contains(result.out, "QUASSO - Calibration"));
    EXPECT_FALSE(contains(result.out, "QUASSO - Results"));
    EXPECT_EQ(result.status, 1);
    // Quiet: no headers, but the errors and the summary.
    result = run({"-v", "-q", "-c", "design"});
    EXPECT_FALSE(contains(result.out, "QUASSO - Substitution"));
    EXPECT_TRUE(contains(result.out, " 2 error(s)\n"));
    EXPECT_TRUE(contains(result.err, "ERROR: no readable library file"));
}

TEST_F(QuassoProgramTest, SimulationsRunWithoutAShellAndTheirOutputInTheLog) {
    // The second file name tells whether a shell is involved: a shell would end the command at the
    // semicolon and turn ${IFS} into a blank, so touch would create pwned. Started directly, the
    // simulator gets the whole name as one argument.
    useSimulator(std::string(KORVA_TEST_CHILD) + " 0", "a;touch${IFS}pwned");
    T_ProgramRun result = run({"-s", "-v", "design"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // Only the start of the log is compared, since the child may print more after its arguments.
    EXPECT_EQ(read("rc_1.log").rfind("[--no-wait][--batch][--transient][rc_1.nsx]\n", 0), 0u);
    EXPECT_EQ(read("a;touch${IFS}pwned.log")
                  .rfind("[--no-wait][--batch][--transient][a;touch${IFS}pwned.nsx]\n", 0),
              0u);
    EXPECT_FALSE(pathExists(mDirectory / "pwned"));
    EXPECT_TRUE(contains(result.out, "Simulating rc_1\n    \"" + std::string(KORVA_TEST_CHILD) +
                                         " 0 --no-wait --batch --transient rc_1.nsx\"\n"
                                         "    done\n\n"));
    EXPECT_TRUE(contains(result.out, " no errors or warnings\n"));

    // Each analysis option asks the launcher for its analysis.
    write("design.inf", "SIMULATION 1\nac_1 -ba\n*** END SIMULATION 1\nSIMULATION 2\n"
                        "noise_2 noise\n*** END SIMULATION 2\nSIMULATION 3\n-odd Tran\n");
    result = run({"-s", "design"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read("ac_1.log").rfind("[--no-wait][--batch][--ac][ac_1.nsx]\n", 0), 0u);
    EXPECT_EQ(read("noise_2.log").rfind("[--no-wait][--batch][--noise][noise_2.nsx]\n", 0), 0u);
    // A name that starts with "-" is no option.
    EXPECT_EQ(read("-odd.log").rfind("[--no-wait][--batch][--transient][./-odd.nsx]\n", 0), 0u);
}

TEST_F(QuassoProgramTest, AFailedSimulationNamesItsLogAndTheOthersStillRun) {
    useSimulator(std::string(KORVA_TEST_CHILD) + " 3");
    T_ProgramRun result = run({"-s", "-r", "design"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ERROR: unable to run simulation; check rc_1.log (return code 3)\n"
                          "ERROR: unable to run simulation; check rc_2.log (return code 3)\n");
    // One failure is enough to keep the results phase from starting, but only after each
    // simulation has had its turn, as the log of rc_2 shows.
    EXPECT_FALSE(contains(result.out, "QUASSO - Results"));
    EXPECT_TRUE(contains(read("rc_2.log"), "[rc_2.nsx]"));

    useSimulator("/nonexistent/simulator");
    result = run({"-s", "design"});
    EXPECT_EQ(result.err, "ERROR: unable to start simulation (command '/nonexistent/simulator "
                          "--no-wait --batch --transient rc_1.nsx' failed)\n"
                          "ERROR: unable to start simulation (command '/nonexistent/simulator "
                          "--no-wait --batch --transient rc_2.nsx' failed)\n");
    // The log exists even when the program could not be started, and it names the command.
    EXPECT_TRUE(contains(read("rc_1.log"), "/nonexistent/simulator"));

    // A library without its command: each simulation says so.
    useSimulator(".MODEL");
    result = run({"-s", "design"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err,
                         "ERROR: unable to launch the simulator - command line is missing\n"
                         "ERROR: unable to launch the simulator - command line is missing\n"));

    // A simulation without its analysis stops the phase before the next one starts.
    useSimulator(std::string(KORVA_TEST_CHILD) + " 0");
    write("design.inf", "SIMULATION 1\nrc_1\n*** END SIMULATION 1\nSIMULATION 2\nrc_2 TRAN\n");
    // The earlier runs of this test left a log for rc_2; unless it is removed, the check below
    // would find it and fail.
    std::remove((mDirectory / "rc_2.log").c_str());
    result = run({"-s", "design"});
    EXPECT_EQ(result.err, "ERROR: information file 'design.inf' is incomplete.\n");
    EXPECT_FALSE(pathExists(mDirectory / "rc_2.log"));
}

TEST_F(QuassoProgramTest, SimulationsRunAtThePriorityAsked) {
    // Called without operands, nice prints the niceness it runs at. The script leaves that in the
    // scratch directory, where both simulations write the same file.
    write("nice.sh", "nice > nice.txt\n");
    useSimulator("sh nice.sh");
    errno = 0;
    // The program inherits the niceness of the test, so this is the lowest value to expect.
    int base = getpriority(PRIO_PROCESS, 0);
    struct T_PriorityCase {
        const char *mArgument;
        int mNice;
    };
    // Requests are brought into the range 0 to 19: 25 becomes 19, while a negative number or a
    // word becomes 0.
    const T_PriorityCase cases[] = {{"7", 7}, {"25", 19}, {"-3", 0}, {"abc", 0}};
    for (const T_PriorityCase &test : cases) {
        T_ProgramRun result = run({"-n", test.mArgument, "-s", "design"});
        EXPECT_EQ(result.status, 0) << result.err;
        // A process cannot normally lower its niceness, hence the larger of the two: with a base
        // of 5, asking for 7 gives 7, but "abc" stays at 5.
        EXPECT_EQ(read("nice.txt"), std::to_string(std::max(base, test.mNice)) + "\n")
            << test.mArgument;
    }
}

} // namespace
