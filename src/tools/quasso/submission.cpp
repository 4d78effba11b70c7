#include "tools/quasso/submission.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/process.h"
#include "tools/quasso/declarations.h"
#include "tools/quasso/library.h"
#include "tools/quasso/phase_files.h"
#include "tools/quasso/report.h"

namespace {

// The command line as the user would type it, for messages.
std::string submissionCommandText(const std::vector<std::string> &inArguments) {
    std::string text;
    for (const std::string &argument : inArguments) {
        if (!text.empty())
            text += ' ';
        bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        text += quoted ? "\"" + argument + "\"" : argument;
    }
    return text;
}

enum T_SubmissionRun { SUBMISSION_RAN, SUBMISSION_NO_LOG, SUBMISSION_NOT_STARTED };

// Runs the program with its standard output and error in the log and an empty standard input,
// as a shell redirection would: the simulator writes straight into the file, with no pipe to
// drain and no wake-up of the tool per line it prints. The exit code when it ran; the reason
// when there is no log; the log tells why it did not start.
T_SubmissionRun submissionRun(const std::vector<std::string> &inArguments, const std::string &inLog,
                              int &outExitCode, std::string &outReason) {
    int log = open(inLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (log < 0 || input < 0) {
        outReason = strerror(errno);
        for (int descriptor : {log, input}) {
            if (descriptor >= 0)
                close(descriptor);
        }
        return SUBMISSION_NO_LOG;
    }
    fflush(stdout);
    fflush(stderr);
    // The child takes over the tool's three streams while it is started; the tool gets its own
    // back at once.
    const int streams[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    int saved[3];
    for (int i = 0; i < 3; i++)
        saved[i] = fcntl(streams[i], F_DUPFD_CLOEXEC, 3);
    pid_t child = 0;
    int error = 0;
    if (saved[0] < 0 || saved[1] < 0 || saved[2] < 0) {
        error = errno;
    } else {
        dup2(input, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        error = platform_SpawnInheriting(inArguments, &child);
    }
    for (int i = 0; i < 3; i++) {
        if (saved[i] >= 0) {
            dup2(saved[i], streams[i]);
            close(saved[i]);
        }
    }
    close(input);
    T_RunStep step = RUN_START;
    if (error == 0) {
        error = platform_WaitForExit(child, &outExitCode);
        step = RUN_EXIT_CODE;
    }
    if (error != 0) {
        std::string reason =
            platform_RunFailureMessage(step, submissionCommandText(inArguments).c_str(), error);
        if (write(log, reason.data(), reason.size()) < 0)
            outReason = strerror(errno);
    }
    close(log);
    return error == 0 ? SUBMISSION_RAN : SUBMISSION_NOT_STARTED;
}

// Children inherit the nice value: the tool raises its own (lowering it needs privileges)
// before it starts the first one.
void submissionSetPriority(int inPriority) {
    errno = 0;
    int current = getpriority(PRIO_PROCESS, 0);
    if (inPriority > 0 && errno == 0 && current < inPriority &&
        setpriority(PRIO_PROCESS, 0, inPriority) != 0)
        QuassoWarning("unable to set the simulations' priority to %d (%s)", inPriority,
                      strerror(errno));
}

} // namespace

bool QuassoSubmit(const std::string &inName, const char *inExtension,
                  const std::vector<std::string> &inOptions) {
    if (!gQuasso.mQuiet)
        QuassoPrint("Simulating %s\n", inName.c_str());
    std::vector<std::string> arguments = platform_SplitCommandLine(gQuassoLibrary.mCommand.c_str());
    arguments.push_back("--no-wait");
    arguments.insert(arguments.end(), inOptions.begin(), inOptions.end());
    std::string file = inName + "." + inExtension;
    // A name that starts with "-" must not pass for an option.
    arguments.push_back(file[0] == '-' ? "./" + file : file);
    std::string command = submissionCommandText(arguments);
    if (gQuasso.mVerbose)
        QuassoPrint("    \"%s\"\n", command.c_str());

    std::string logPath = inName + ".log";
    int exitCode = 0;
    std::string reason;
    T_SubmissionRun run = submissionRun(arguments, logPath, exitCode, reason);
    if (run == SUBMISSION_NO_LOG) {
        QuassoError("unable to open file '%s' (%s)", logPath.c_str(), reason.c_str());
        return false;
    }
    if (run == SUBMISSION_NOT_STARTED) {
        if (gQuasso.mVerbose)
            QuassoPrint("    start failed\n");
        QuassoError("unable to start simulation (command '%s' failed)", command.c_str());
        return false;
    }
    if (exitCode != 0) {
        if (gQuasso.mVerbose)
            QuassoPrint("    run failed (return code %d)\n", exitCode);
        QuassoError("unable to run simulation; check %s.log (return code %d)", inName.c_str(),
                    exitCode);
        return false;
    }
    if (gQuasso.mVerbose)
        QuassoPrint("    done\n");
    QuassoPrint("\n");
    return true;
}

bool QuassoSubmissionPhase(int inPriority) {
    if (!QuassoReadInfo())
        return false;
    if (gQuassoInfo.empty())
        return true;
    submissionSetPriority(inPriority);
    bool eldo = gQuassoLibrary.mSimulator == SIMULATOR_ELDO;
    bool passed = true;
    for (const T_QuassoInfo &info : gQuassoInfo) {
        std::vector<std::string> options;
        if (!eldo) {
            if (info.mOption.empty()) {
                QuassoError("information file '%s' is incomplete.",
                            QuassoPhaseFileName(".inf").c_str());
                return false;
            }
            switch (QuassoAnalysisOf(info.mOption)) {
            case ANALYSIS_TRANSIENT:
                options = {"--batch", "--transient"};
                break;
            case ANALYSIS_AC:
                options = {"--batch", "--ac"};
                break;
            case ANALYSIS_NOISE:
                options = {"--batch", "--noise"};
                break;
            case ANALYSIS_NONE:
                QuassoError("incorrect option name '%s' for simulation %d in information file "
                            "'%s'",
                            info.mOption.c_str(), info.mNumber,
                            QuassoPhaseFileName(".inf").c_str());
                passed = false;
                continue;
            }
        }
        if (gQuassoLibrary.mCommand.empty()) {
            QuassoError("unable to launch the simulator - command line is missing");
            continue;
        }
        if (!QuassoSubmit(QuassoCutExtension(info.mFile), eldo ? "cir" : "nsx", options))
            passed = false;
    }
    return passed;
}
