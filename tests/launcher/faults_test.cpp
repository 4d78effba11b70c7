// Faults a run must survive without losing a user's file or reporting a failure as success:
// names from the netlist that would become paths outside the circuit or over its own files,
// result files that cannot be written, runs that fail or end early.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "result_file.h"
#include "run.h"
#include "support/file_size_limit.h"

class Faults : public CircuitTest {
protected:
    // The RC circuit as NAME.nsx with its pattern file NAME.pat holding the directives.
    std::string circuit(const std::string &inName, const std::string &inDirectives) {
        std::string source =
            std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/rc_break.nsx";
        write(inName + ".pat", inDirectives);
        return write(inName + ".nsx", readFile(source));
    }

    // Starts a run of rc_pulse.cir too long to end by itself (a transient, or the analysis of
    // the option and directive, with a small-signal source V2) and returns once it writes rows
    // to its master file (of the extension); 0 when it ended first.
    pid_t startEndlessRun(const std::string &inOption = "-t",
                          const std::string &inDirective = ".TRAN 10n 10",
                          const std::string &inExtension = ".tmf") {
        std::string netlist = copy("rc_pulse.cir");
        writeFile(netlist, "* endless\n" + inDirective + "\nV2 X 0 DC 0 AC 1\nR2 X 0 1k\n" +
                               readFile(netlist));
        std::vector<std::string> words = {KORVA_LAUNCHER, "-b", inOption, netlist};
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::string out = mDirectory + "/stdout";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_APPEND, 0644);
        pid_t child = 0;
        int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return 0;
        struct stat info;
        int status = 0;
        std::string part = mDirectory + "/rc_pulse" + inExtension + ".part";
        while (stat(part.c_str(), &info) != 0 || info.st_size < 4096)
            if (waitpid(child, &status, WNOHANG) != 0 || usleep(1000) != 0)
                return 0;
        return child;
    }
};

// Netlist names arrive upper-cased, so a circuit in upper case is the one a dump can replace.
TEST_F(Faults, BreakDumpsNeverReplaceTheCircuitNorLeaveItsFolder) {
    struct T_Case {
        const char *mName;
        const char *mDump;
    };
    const T_Case cases[] = {{"RC", "RC"}, {"rc", "../ESCAPED"}, {"rc", "SUB/ESCAPED"}};
    int folderIndex = 0;
    for (const T_Case &item : cases) {
        std::string folder = "c" + std::to_string(folderIndex++);
        std::string directives =
            ".TRAN 10n 2u\n.PRINT TRAN V(OUT)\n.BREAK NAME=" + std::string(item.mDump) +
            " TIME=1u LENGTH=1u\n";
        mkdir((mDirectory + "/" + folder).c_str(), 0777);
        mkdir((mDirectory + "/" + folder + "/SUB").c_str(), 0777);
        std::string netlist = circuit(folder + "/" + item.mName, directives);
        std::string before = readFile(netlist);
        T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
        EXPECT_EQ(result.status, 1) << item.mDump << result.out << result.err;
        EXPECT_EQ(readFile(netlist), before) << item.mDump;
        EXPECT_EQ(readFile(mDirectory + "/" + folder + "/" + item.mName + ".pat"), directives);
        struct stat info;
        EXPECT_NE(stat((mDirectory + "/ESCAPED.nsx").c_str(), &info), 0);
        EXPECT_NE(stat((mDirectory + "/" + folder + "/SUB/ESCAPED.nsx").c_str(), &info), 0);
        EXPECT_NE((result.out + result.err).find(std::string("'") + item.mDump), std::string::npos)
            << result.out << result.err;
    }
}

// Each fails with its own message and exit 1, and no run says it completed.
// The break's netlist includes the circuit by its own file name, so a run restarts from the
// break and goes on with the step response.
TEST_F(Faults, ARunRestartsFromItsBreak) {
    std::string netlist =
        circuit("RC", ".TRAN 10n 3u\n.BREAK NAME=BRK TIME=1u LENGTH=1u\n.PRINT TRAN V(OUT)\n");
    T_Run first = runLauncher(mDirectory, {"-b", "-t", netlist});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    T_Run restarted = runLauncher(mDirectory, {"-b", "-t", mDirectory + "/BRK.nsx"});
    ASSERT_EQ(restarted.status, 0) << restarted.out << restarted.err;
    std::vector<T_Row> rows = readColumn(mDirectory + "/BRK.tmf", "V(OUT)");
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front().time, 1e-6, 1e-12);
    EXPECT_NEAR(rows.back().time, 2e-6, 1e-12);
    for (const T_Row &row : rows)
        EXPECT_NEAR(row.value, 1.0 - exp(-row.time / 1e-6), 2e-3) << row.time;
}

TEST_F(Faults, FailuresAreNeverReportedAsSuccess) {
    struct T_Case {
        const char *mCircuit;
        const char *mMessage;
    };
    const T_Case cases[] = {
        {"bad_param.cir", "unable to parse directive (syntax error)"},
        {"tran_nan.cir", "value of 'LOG(-1)' is not a finite number"},
        {"tran_order.cir", "invalid .TRAN directive ignored (duration is less than print step)"},
        {"floating_node.cir", "the internal time-step went smaller than the minimum value"}};
    for (const T_Case &item : cases) {
        T_Run result = runLauncher(mDirectory, {"-b", "-t", copy(item.mCircuit)});
        EXPECT_EQ(result.status, 1) << item.mCircuit << result.out << result.err;
        EXPECT_NE((result.out + result.err).find(item.mMessage), std::string::npos)
            << item.mCircuit << result.out << result.err;
        EXPECT_EQ(result.out.find("Transient analysis completed"), std::string::npos) << result.out;
    }
}

// Print points closer than the run tells times apart are refused at load; a run of a few of
// them ends on its stop time, never short of it as though it had reached it.
TEST_F(Faults, ATransientBelowTheTimeResolutionNeverEndsEarly) {
    struct T_Case {
        const char *mTran;
        int mStatus;
        double mEnd;
    };
    const T_Case cases[] = {
        {"1e-20 1e-18", 1, 0.0}, {"1e-17 1e-15", 1, 0.0}, {"3e-16 3.1e-15", 0, 3.1e-15}};
    std::string netlist = copy("rc_pulse.cir");
    std::string text = readFile(netlist);
    for (const T_Case &item : cases) {
        writeFile(netlist, "* short\n.TRAN " + std::string(item.mTran) + "\n" + text);
        T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
        EXPECT_EQ(result.status, item.mStatus) << item.mTran << result.out << result.err;
        if (item.mStatus != 0) {
            EXPECT_NE((result.out + result.err)
                          .find("invalid .TRAN directive ignored (print step below the time "
                                "resolution of 2.22045e-16 s)"),
                      std::string::npos)
                << result.out << result.err;
            EXPECT_EQ(result.out.find("Transient analysis completed"), std::string::npos);
            continue;
        }
        std::vector<T_Row> rows = readColumn(mDirectory + "/rc_pulse.tmf", "V(OUT)");
        ASSERT_FALSE(rows.empty()) << item.mTran;
        EXPECT_EQ(rows.back().time, item.mEnd) << item.mTran;
    }
}

// A formula calling a function the engine does not have, or a value that is not a finite
// number, fails the load naming the function or the parameter and the line it was read from.
TEST_F(Faults, AValueThatCanNeverBeHadFailsTheLoadWhereItIsRead) {
    struct T_Case {
        const char *mLine;
        const char *mError;
    };
    const T_Case cases[] = {
        {".PARAM X={ASINH(2)}", "ERROR: .PARAM definition 'X=ASINH(2)' ignored (unknown function "
                                "'ASINH' in formula 'ASINH(2)')"},
        {".MODEL DM D IS={ASINH(1e-14)}",
         "ERROR: unknown function 'ASINH' in formula 'ASINH(1E-14)'"},
        {"R2 A 0 {ASINH(2)}", "ERROR: unknown function 'ASINH' in formula 'ASINH(2)'"},
        {".PARAM BIG={1e300*1e300}", "ERROR: .PARAM definition 'BIG=1E300*1E300' ignored (value "
                                     "of 'BIG=1E300*1E300' is not a finite number)"},
        {".MODEL DM D IS={P10(400)}", "ERROR: value of 'IS=P10(400)' is not a finite number"},
    };
    std::string netlist = mDirectory + "/values.cir";
    for (const T_Case &item : cases) {
        std::string model = strstr(item.mLine, ".MODEL") == nullptr ? ".MODEL DM D\n" : "";
        writeFile(netlist, "* values\nV1 A 0 1\nD1 A 0 DM\n" + model + item.mLine + "\n.OP\n");
        T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
        EXPECT_EQ(result.status, 1) << item.mLine << result.out << result.err;
        std::string report = readFile(mDirectory + "/values.rpt");
        EXPECT_NE(report.find(item.mError), std::string::npos) << report;
        std::string line = model.empty() ? "4" : "5";
        EXPECT_NE(report.find("       in file '" + netlist + "' line " + line + "\n"),
                  std::string::npos)
            << report;
    }
}

// A message that comes at every point is written a bounded number of times, then counted.
TEST_F(Faults, RepeatedSolverMessagesAreBounded) {
    T_Run result = runLauncher(mDirectory, {"-b", "-t", copy("floating_node.cir")});
    EXPECT_EQ(result.status, 1);
    std::string report = readFile(mDirectory + "/floating_node.rpt");
    size_t singular = 0;
    for (size_t at = report.find("matrix is singular"); at != std::string::npos;
         at = report.find("matrix is singular", at + 1))
        singular++;
    EXPECT_EQ(singular, 20u) << report;
    EXPECT_NE(report.find("more matrix factorization failure messages not shown"),
              std::string::npos)
        << report;
    EXPECT_NE(result.out.find("Transient analysis incomplete"), std::string::npos) << result.out;
}

// A result file that cannot be written in full (the file-size limit of a full disk) fails the
// run, naming the file, and leaves neither the partial file nor an older one.
TEST_F(Faults, AResultFileCutShortFailsTheRunAndIsRemoved) {
    std::string netlist = copy("rc_pulse.cir");
    std::string tmf = mDirectory + "/rc_pulse.tmf";
    writeFile(tmf, "an older run's results");
    writeFile(netlist, "* limited\n.TRAN 1n 100u\n" + readFile(netlist));
    T_Run result;
    {
        // Room for the operating-point file, not for the trace; the launcher inherits it, with
        // the signal of the limit at its default as a shell leaves it.
        FileSizeLimit limit(1536);
        signal(SIGXFSZ, SIG_DFL);
        result = runLauncher(mDirectory, {"-b", "-t", netlist});
    }
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    // Cut short while writing or at the last flush, as the buffering falls.
    EXPECT_NE(result.err.find("master trace file '" + tmf + "'"), std::string::npos) << result.err;
    struct stat info;
    EXPECT_NE(stat(tmf.c_str(), &info), 0);
    EXPECT_NE(stat((mDirectory + "/rc_pulse.tmf.part").c_str(), &info), 0);
}

// A report cut short fails the run, naming it, though every result file was written; no
// analysis says it completed.
TEST_F(Faults, AReportCutShortFailsTheRun) {
    std::string netlist = copy("rc_pulse.cir");
    writeFile(netlist, "* limited\n.TRAN 10n 1u\n" + readFile(netlist));
    T_Run result;
    {
        // Room for the result files, not for the report with its list of the environment.
        FileSizeLimit limit(2048);
        signal(SIGXFSZ, SIG_DFL);
        result = runLauncher(mDirectory, {"-b", "-t", netlist}, STREAMS_OUTPUT_PIPED);
    }
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("unable to write report file '" + mDirectory + "/rc_pulse.rpt'"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(readColumn(mDirectory + "/rc_pulse.tmf", "V(OUT)").empty());
    EXPECT_NE(result.out.find("Transient analysis failed."), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("analysis completed"), std::string::npos) << result.out;
}

// The new results replace a read-only file of an earlier run; they never leave it passing for
// their own.
TEST_F(Faults, ARunReplacesAReadOnlyResultFile) {
    std::string netlist = copy("rc_pulse.cir");
    std::string text = readFile(netlist);
    std::string tmf = mDirectory + "/rc_pulse.tmf";
    for (const char *stop : {"1u", "2u"}) {
        writeFile(netlist, "* read-only\n.TRAN 10n " + std::string(stop) + "\n" + text);
        T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        chmod(tmf.c_str(), 0444);
    }
    std::vector<T_Row> rows = readColumn(tmf, "V(OUT)");
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.back().time, 2e-6, 1e-12);
}

// SIGTERM ends a batch run cleanly: the rows so far are kept under the final name, the run says
// it is incomplete and fails.
TEST_F(Faults, ASignalEndsTheRunKeepingItsRowsAsIncomplete) {
    pid_t child = startEndlessRun();
    ASSERT_GT(child, 0) << readFile(mDirectory + "/stdout");
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string said = readFile(mDirectory + "/stdout");
    EXPECT_NE(said.find("Transient analysis incomplete"), std::string::npos) << said;
    EXPECT_NE(said.find("run ended by signal 15"), std::string::npos) << said;
    std::string report = readFile(mDirectory + "/rc_pulse.rpt");
    EXPECT_NE(report.find("ERROR: run ended by signal 15: the results written so far are "
                          "incomplete\n"),
              std::string::npos)
        << report;
    struct stat info;
    EXPECT_NE(stat((mDirectory + "/rc_pulse.tmf.part").c_str(), &info), 0);
    EXPECT_FALSE(readColumn(mDirectory + "/rc_pulse.tmf", "V(OUT)").empty());
}

// A stop signal ends a DC sweep or an AC run at its next point as it ends a transient.
TEST_F(Faults, ASignalEndsEverySweepKeepingItsRows) {
    struct T_Case {
        const char *mOption;
        const char *mDirective;
        const char *mExtension;
    };
    const T_Case cases[] = {{"-d", ".DC V2 0 1 1e-8", ".dmf"},
                            {"-a", ".AC DEC 100000000 1 1G", ".amf"}};
    for (const T_Case &item : cases) {
        pid_t child = startEndlessRun(item.mOption, item.mDirective, item.mExtension);
        ASSERT_GT(child, 0) << readFile(mDirectory + "/stdout");
        kill(child, SIGINT);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << item.mDirective;
        EXPECT_EQ(WEXITSTATUS(status), 1) << item.mDirective;
        std::string said = readFile(mDirectory + "/stdout");
        EXPECT_NE(said.find("run ended by signal 2"), std::string::npos) << said;
        std::string file = mDirectory + "/rc_pulse" + item.mExtension;
        struct stat info;
        EXPECT_NE(stat((file + ".part").c_str(), &info), 0) << item.mDirective;
        EXPECT_EQ(stat(file.c_str(), &info), 0) << item.mDirective << said;
    }
}

// Every class of result file beside the master files fails its analysis, naming the file, when
// it cannot be written: here a directory stands in the way of its name. The analysis it fails
// never says it completed.
TEST_F(Faults, AResultFileThatCannotBeWrittenFailsItsAnalysis) {
    struct T_Case {
        const char *mCircuit;
        std::vector<std::string> mOptions;
        const char *mDirectives;
        const char *mFile;
        const char *mEnd; // the failed analysis's end, when it ends after the write
    };
    const T_Case cases[] = {
        {"divider_noise.cir", {"-n"}, "", "divider_noise.nze", "Noise analysis failed."},
        {"rc_pulse.cir",
         {"-t"},
         ".TRAN 10n 1u\n.OPTIONS DAT\n",
         "rc_pulse.dat",
         "Transient analysis failed."},
        {"rc_pulse.cir",
         {"-t"},
         ".TRAN 10n 1u\n.OPTIONS ICD\n",
         "rc_pulsetr.icd",
         "Transient analysis failed."},
        {"rc_pulse.cir",
         {"-t"},
         ".TRAN 10n 1u\n.TOGGLETEST\n",
         "rc_pulse.act",
         "Transient analysis incomplete"},
        {"rc_pulse.cir", {"-o"}, "", "rc_pulse.op", "Operating point analysis failed."},
        {"rc_pulse.cir", {"-o"}, "", "rc_pulse.opsba", "Operating point analysis failed."},
        {"rc_pulse.cir",
         {"-o"},
         ".OPTIONS COMPARE\n",
         "rc_pulse.cop",
         "Operating point analysis failed."},
        {"rc_pulse.cir", {"-d"}, ".DC V1 0 1 0.5\n", "rc_pulse.op", "DC transfer analysis failed."},
        {"rc_measure.cir", {"-t"}, "", "rc_measure.tran.mes", "Transient analysis failed."},
        // Written where the run is started.
        {"rc_pulse.cir", {"-t"}, ".TRAN 10n 1u\n.INFO\n", "info.txt", "Transient analysis failed."},
        {"mc_divider.cir", {"-m", "-o"}, "", "mc_divider.mc", nullptr},
    };
    for (const T_Case &item : cases) {
        std::string netlist = copy(item.mCircuit);
        writeFile(netlist, "* blocked\n" + std::string(item.mDirectives) + readFile(netlist));
        std::string blocked = mDirectory + "/" + item.mFile;
        // An earlier case may have written the file.
        unlink(blocked.c_str());
        mkdir(blocked.c_str(), 0777);
        std::vector<std::string> arguments = {"-b"};
        arguments.insert(arguments.end(), item.mOptions.begin(), item.mOptions.end());
        arguments.push_back(netlist);
        // The launcher starts in the circuit's folder.
        std::string started = std::filesystem::current_path();
        chdir(mDirectory.c_str());
        T_Run result = runLauncher(mDirectory, arguments);
        chdir(started.c_str());
        rmdir(blocked.c_str());
        EXPECT_EQ(result.status, 1) << item.mFile << result.out << result.err;
        EXPECT_NE((result.out + result.err).find("'" + blocked + "'"), std::string::npos)
            << item.mFile << result.out << result.err;
        if (item.mEnd == nullptr)
            continue;
        EXPECT_NE(result.out.find(item.mEnd), std::string::npos) << item.mFile << result.out;
        std::string end = item.mEnd;
        std::string analysis = end.substr(0, end.find("analysis ") + strlen("analysis "));
        EXPECT_EQ(result.out.find(analysis + "completed"), std::string::npos)
            << item.mFile << result.out;
    }
}

// More signals than a master file holds fail the analysis that would have written it.
TEST_F(Faults, AMasterFileTooWideFailsItsAnalysis) {
    std::string netlist = "* wide\nV1 N0 0 1\n";
    for (int node = 0; node < 33000; node++)
        netlist += "R" + std::to_string(node) + " N" + std::to_string(node) + " N" +
                   std::to_string(node + 1) + " 1\n";
    netlist += "R_END N33000 0 1\n.DC V1 0 1 1\n.PRINTALL\n";
    T_Run result = runLauncher(mDirectory, {"-b", "-d", write("wide.cir", netlist)});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("master trace file '" + mDirectory + "/wide.dmf' not written: "),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("signals saved, at most 65535 fit"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("DC transfer analysis failed."), std::string::npos) << result.out;
}

// A second run on a circuit in use is refused, naming the lock, and leaves the first one's
// results alone.
TEST_F(Faults, ASecondRunOnACircuitInUseIsRefused) {
    pid_t child = startEndlessRun();
    ASSERT_GT(child, 0) << readFile(mDirectory + "/stdout");
    std::string netlist = mDirectory + "/rc_pulse.cir";
    mkdir((mDirectory + "/second").c_str(), 0777);
    T_Run second = runLauncher(mDirectory + "/second", {"-b", "-t", netlist});
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("unable to take the lock '" + mDirectory + "/rc_pulse.lock'"),
              std::string::npos)
        << second.out << second.err;
    EXPECT_FALSE(readColumn(mDirectory + "/rc_pulse.tmf", "V(OUT)").empty());
}

// A lock that cannot be made (here a directory stands in the way of its name; a folder the run
// may not write in is another case) fails the run saying so, not as a circuit in use.
TEST_F(Faults, ALockThatCannotBeMadeFailsTheRunNamingIt) {
    std::string netlist = copy("rc_pulse.cir");
    std::string lock = mDirectory + "/rc_pulse.lock";
    mkdir(lock.c_str(), 0777);
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("unable to create the lock '" + lock + "' of circuit '" + netlist +
                              "' (Is a directory)"),
              std::string::npos)
        << result.out << result.err;
    EXPECT_EQ(result.err.find("in use by another run"), std::string::npos) << result.err;
}
