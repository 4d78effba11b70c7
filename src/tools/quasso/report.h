// The run's state and the message channel through which every phase of quasso reports: errors
// on the error stream, warnings and plain output on standard output, both kinds counted.
#pragma once

#include <string>

// Phases of a run, as bits of the phase set.
enum : unsigned {
    PHASE_SUBSTITUTION = 2,
    PHASE_SUBMISSION = 4,
    PHASE_EXTRACTION = 8,
    PHASE_RESULTS = 16,
    PHASE_CALIBRATION = 256,
};

struct T_QuassoRun {
    unsigned mPhases = 0;
    bool mQuiet = false;
    bool mVerbose = false;
    long mErrors = 0;
    long mWarnings = 0;
    // Nice value of the simulations, 0 to 19.
    int mPriority = 0;
    // As named on the command line (".qsx" added when it had no "."); phase files are named
    // after it.
    std::string mCommandFile;
};

extern T_QuassoRun gQuasso;

// Counts an error and writes "ERROR: " and the text to the error stream.
void QuassoError(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
// Counts a warning and writes "WARNING: " and the text to standard output.
void QuassoWarning(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
// Plain output, not counted.
void QuassoPrint(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
// The rule line of 70 dashes.
void QuassoRule();

// Detail lines that follow a message: "Line %ld, File %s", with ": " and the line's text when
// one is given (its line end left out).
void QuassoWhere(long inLine, const std::string &inFile);
void QuassoWhereText(long inLine, const std::string &inFile, const std::string &inText);
