// The numbered message catalogue through which every diagnostic of the front end and of the
// tree's checks is reported: a severity, a message number, a file and line, and the arguments
// of the message's text. The compiler program reports through the console catalogue, which
// writes the lines the kernel reads: "ERROR: f.v(12): text" on standard error.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "verilog_compiler/front_end/allocation.h"
#include "verilog_compiler/front_end/console.h"
#include "verilog_compiler/front_end/hash_tables.h"

enum V2K_Severity {
    V2K_SEVERITY_WARNING = 0,
    V2K_SEVERITY_INFO = 1,
    V2K_SEVERITY_ERROR = 2,
};

// Message numbers the front end reports itself.
enum V2K_MessageNumber {
    V2K_MSG_ILLEGAL_SYNTAX = 4,
    V2K_MSG_UNDEFINED_MACRO = 27,
    V2K_MSG_ILLEGAL_HIER_INDEX = 55,
    V2K_MSG_RECURSION_LIMIT = 91,
    V2K_MSG_BINDING_INSTANCE = 112,
    V2K_MSG_ILLEGAL_MACRO_CALL = 178,
    V2K_MSG_NO_MATCHING_ENDIF = 179,
    V2K_MSG_NO_MATCHING_IFDEF = 180,
    V2K_MSG_TIMESCALE_MISSING_BEFORE = 181,
    V2K_MSG_UNMATCHED_QUOTE = 183,
    V2K_MSG_ILLEGAL_PARAMETERIZED_MACRO = 184,
    V2K_MSG_FILE_MISSING = 328,
    V2K_MSG_INTERNAL = 1398,
};

// Reporters that have no tree node to take a location from pass this text and line -1.
#define V2K_NO_FILE_INFO "No file info available"

// True when the environment held "DEBUG" when the program started.
bool V2K_DebugEnabled();

class V2K_MessageCatalogue : public V2K_Allocated {
public:
    static constexpr int kSlots = 1500;

    // Either stream may be null.
    V2K_MessageCatalogue(FILE *inStream1, FILE *inStream2);
    virtual ~V2K_MessageCatalogue() = default;
    V2K_MessageCatalogue(const V2K_MessageCatalogue &) = delete;
    V2K_MessageCatalogue &operator=(const V2K_MessageCatalogue &) = delete;

    // The severity, or 0 when the number has no text (nothing is printed then). The location
    // is shown when the file is given and the line is above 0.
    int report(int inSeverity, int inNumber, const char *inFile, int inLine, ...);
    // The format with its arguments; the count of characters of the last write.
    int print(const char *inFormat, ...) VERILOG_PRINTF(2, 3);
    // Like print, only when "DEBUG" was set at program start; else 0.
    int trace(const char *inFormat, ...) VERILOG_PRINTF(2, 3);

    // The text of a number: empty for a slot without a real text, null beyond slot 1398.
    const char *text(int inNumber) const;
    // Error reports printed so far: a run that printed one never succeeds.
    int errorCount() const { return mErrorCount; }

protected:
    virtual int reportV(int inSeverity, const char *inText, const char *inFile, int inLine,
                        va_list inArguments);
    VERILOG_PRINTF(2, 0) virtual int printV(const char *inFormat, va_list inArguments);

    static bool hasLocation(const char *inFile, int inLine) {
        return inFile != nullptr && inLine > 0;
    }

private:
    FILE *mStream1;
    FILE *mStream2;
    V2K_HashMap mTexts;
    int mErrorCount = 0;
};

// The catalogue of the compiler program: warnings and errors on standard error through
// VERILOG_ReportWarning and VERILOG_ReportError, information and prints on standard output.
class VERILOG_ConsoleCatalogue : public V2K_MessageCatalogue {
public:
    // Information and prints go to the stream given (standard output by default).
    explicit VERILOG_ConsoleCatalogue(FILE *inInformation = stdout)
        : V2K_MessageCatalogue(nullptr, nullptr), mInformation(inInformation) {}

protected:
    int reportV(int inSeverity, const char *inText, const char *inFile, int inLine,
                va_list inArguments) override;
    VERILOG_PRINTF(2, 0) int printV(const char *inFormat, va_list inArguments) override;

private:
    FILE *mInformation;
};
