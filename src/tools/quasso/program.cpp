/*
 * Drives a run from the command line to the exit status. QuassoMain resets the shared state
 * gQuasso, lets QuassoParseOptions fill in phases, priority and verbosity, takes the last argument
 * as the command file and hands the opened text to programPhases. The options have to be read
 * before the phases start, because programPhases and programHeader take their orders from gQuasso.
 * The summary follows even when a phase failed, and the counted errors have a say in the exit
 * status.
 */
#include "tools/quasso/program.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "tools/quasso/calibration.h"
#include "tools/quasso/extraction.h"
#include "tools/quasso/library.h"
#include "tools/quasso/report.h"
#include "tools/quasso/results.h"
#include "tools/quasso/submission.h"
#include "tools/quasso/substitution.h"

namespace {

// Limit for a name that brings its own "."; for a bare one, 1020 characters and the 4 of ".qsx"
// come to the same 1024.
constexpr size_t kCommandFileSize = 1024;
// Room left for the ".qsx" that a name without "." gets.
constexpr size_t kBareCommandFileSize = 1020;
constexpr int kLowestPriority = 19;

// Option bits beyond the phases, used while the options are read.
enum : unsigned { OPTION_PRIORITY = 32, OPTION_QUIET = 64, OPTION_VERBOSE = 128 };

struct T_ProgramOption {
    const char *mShort;
    const char *mLong;
    unsigned mBit;
};

// The words are matched in full and without regard to case, so "-C" is "-c", but "-cs" is no
// option.
const T_ProgramOption kProgramOptions[] = {
    {"-c", "--substitution", PHASE_SUBSTITUTION},
    {"-s", "--submission", PHASE_SUBMISSION},
    {"-e", "--extraction", PHASE_EXTRACTION},
    {"-r", "--results", PHASE_RESULTS},
    {"-l", "--calibration", PHASE_CALIBRATION},
    {"-n", "--priority", OPTION_PRIORITY},
    {"-q", "--quiet", OPTION_QUIET},
    {"-v", "--verbose", OPTION_VERBOSE},
};

// The option's bit, or 0 for a word that is none.
unsigned programOption(const char *inWord) {
    for (const T_ProgramOption &option : kProgramOptions) {
        if (strcasecmp(inWord, option.mShort) == 0 || strcasecmp(inWord, option.mLong) == 0)
            return option.mBit;
    }
    return 0;
}

void programBanner() {
    QuassoRule();
    QuassoPrint("  QUASSO - characterisation and regression over series of simulations\n");
    QuassoRule();
    QuassoPrint("  Release %d.%d.%d%s of %s\n", 5, 5, 0, "", __DATE__);
    QuassoPrint("\n");
}

void programUsage() {
    QuassoRule();
    QuassoPrint("Usage: quasso [options] <file>\n"
                "Options:\n"
                "  -c                       Run substitution phasis and generate netlists\n"
                "  -s                       Run submission phasis and simulate\n"
                "  -e                       Run extraction phasis and perform measures\n"
                "  -r                       Run results phasis and generate datasheet\n"
                "  -l                       Run calibration phasis and generate report file\n"
                "  -q                       Be quiet and issue only the number of "
                "errors/warnings\n"
                "  -v                       Be verbose and issue more messages\n"
                "\n"
                "  <file>                   The .qsx file with or without the extension\n"
                "\n"
                "Running with no options is equivalent to 'quasso -c -s -e -r <file>'\n"
                "\n");
    QuassoRule();
}

// Quiet mode drops the phase headings here; banner, usage and summary do not look at mQuiet.
void programHeader(const char *inHeader) {
    if (gQuasso.mQuiet)
        return;
    QuassoRule();
    QuassoPrint("%s\n", inHeader);
    QuassoRule();
}

void programSummary() {
    const char *rule = "------------------------------------------------------------------\n";
    QuassoPrint("\n%s", rule);
    if (gQuasso.mErrors != 0 && gQuasso.mWarnings != 0)
        QuassoPrint(" %ld error(s) %ld warning(s)\n", gQuasso.mErrors, gQuasso.mWarnings);
    else if (gQuasso.mErrors != 0)
        QuassoPrint(" %ld error(s)\n", gQuasso.mErrors);
    else if (gQuasso.mWarnings != 0)
        QuassoPrint(" %ld warning(s)\n", gQuasso.mWarnings);
    else
        QuassoPrint(" no errors or warnings\n");
    QuassoPrint("%s", rule);
}

// The phases in their fixed order; false when one failed.
bool programPhases(T_QuassoText &ioCommand) {
    // A failure in substitution, submission or extraction returns at once, so that no later phase
    // starts on its results.
    unsigned phases = gQuasso.mPhases;
    if (phases & PHASE_SUBSTITUTION) {
        programHeader("QUASSO - Substitution...");
        if (!QuassoSubstitute(ioCommand))
            return false;
    }
    if (phases & PHASE_SUBMISSION) {
        programHeader("QUASSO - Submission...");
        if (!QuassoSubmissionPhase(gQuasso.mPriority))
            return false;
    }
    if (phases & PHASE_EXTRACTION) {
        programHeader("QUASSO - Extraction...");
        if (!QuassoExtractionPhase(ioCommand))
            return false;
    }
    bool passed = true;
    if (phases & PHASE_CALIBRATION) {
        programHeader("QUASSO - Calibration...");
        // A failed comparison does not keep the results from being computed.
        passed = QuassoCalibrate(ioCommand);
    }
    if (phases & PHASE_RESULTS) {
        programHeader("QUASSO - Results...");
        // The phase stands left of && so that it runs even when passed is already false; a failed
        // calibration still makes the return value false.
        passed = QuassoResultsPhase(ioCommand) && passed;
    }
    return passed;
}

} // namespace

void QuassoParseOptions(int inCount, char **inArguments) {
    unsigned phases = 0;
    // Starts at 0 and runs through the file name: a word that is no option yields 0, and or-ing 0
    // leaves the phase set alone.
    for (int i = 0; i < inCount; i++) {
        unsigned option = programOption(inArguments[i]);
        if (option == OPTION_PRIORITY) {
            // The argument after -n is still read as an option as well.
            if (i + 1 < inCount) {
                // strtol gives 0 for a word that is no number. The value is then held within 0 to
                // 19, so "-n 25" gives 19 and "-n -3" gives 0.
                long priority = strtol(inArguments[i + 1], nullptr, 10);
                gQuasso.mPriority = static_cast<int>(priority < 0                 ? 0
                                                     : priority > kLowestPriority ? kLowestPriority
                                                                                  : priority);
            }
        } else if (option == OPTION_QUIET) {
            // Either flag clears the other, so the last of -q and -v wins.
            gQuasso.mQuiet = true;
            gQuasso.mVerbose = false;
        } else if (option == OPTION_VERBOSE) {
            gQuasso.mVerbose = true;
            gQuasso.mQuiet = false;
        } else {
            phases |= option;
        }
    }
    // "-c -r" gives 2 | 16 = 18. Without a phase option the set is 2 | 4 | 8 | 16 = 30, so
    // calibration (256) runs just on request.
    gQuasso.mPhases =
        phases != 0 ? phases
                    : PHASE_SUBSTITUTION | PHASE_SUBMISSION | PHASE_EXTRACTION | PHASE_RESULTS;
}

int QuassoMain(int inCount, char **inArguments) {
    gQuasso = T_QuassoRun();
    programBanner();
    if (inCount < 2) {
        programUsage();
        return 1;
    }
    QuassoParseOptions(inCount, inArguments);
    std::string name = inArguments[inCount - 1];
    // An option in last place means that no file was named, as in "quasso -c".
    if (programOption(name.c_str()) != 0) {
        programUsage();
        return 1;
    }
    bool bare = name.find('.') == std::string::npos;
    if (name.size() > (bare ? kBareCommandFileSize : kCommandFileSize)) {
        QuassoPrint("\n%s: %s %d\n", name.c_str(), "number of characters greater than",
                    static_cast<int>(kCommandFileSize));
        return 1;
    }
    if (bare)
        name += ".qsx";
    gQuasso.mCommandFile = name;
    T_QuassoText command;
    if (!QuassoOpenText(name, command)) {
        QuassoError("unable to open file '%s'", name.c_str());
        return 1;
    }
    QuassoReadLibrary();
    bool passed = programPhases(command);
    programSummary();
    QuassoCloseText(command);
    fflush(stdout);
    // Both tests are needed: a phase can report an error and still pass, as the results phase does
    // for a datasheet line with an unclosed "{".
    return passed && gQuasso.mErrors == 0 ? 0 : 1;
}
