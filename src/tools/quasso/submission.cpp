#include "tools/quasso/submission.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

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
    FILE *log = fopen(logPath.c_str(), "w");
    if (log == nullptr) {
        QuassoError("unable to open file '%s' (%s)", logPath.c_str(), strerror(errno));
        return false;
    }
    T_RunHandlers handlers;
    handlers.mChunk = [log](const char *inChunk, bool) { fputs(inChunk, log); };
    int exitCode = 0;
    T_RunStep step = RUN_START;
    int error = platform_RunProcess(arguments, handlers, &exitCode, &step);
    if (error != 0)
        fputs(platform_RunFailureMessage(step, command.c_str(), error).c_str(), log);
    bool logged = ferror(log) == 0;
    logged = fclose(log) == 0 && logged;
    if (error != 0) {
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
    if (!logged)
        QuassoWarning("unable to write file '%s'", logPath.c_str());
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
