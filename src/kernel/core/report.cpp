// Messages and the report file. Every text of the kernel, its plug-ins and compiled HDL code
// passes here: this is where prefixes are put, warnings counted per class and dropped past
// their class limit, and where batch mode copies texts to the console.
#include "kernel/core/report.h"

#include <cstdarg>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/runmode.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/windowing.h"

// Counts errors as well as warnings, including warnings that a class limit keeps out of the
// report.
int32_t gWarningCount = 0;
int16_t gVerilogReportPrefix = 1;
int16_t gVhdlReportPrefix = 1;

namespace {

constexpr const char *kWarningPrefix = "WARNING: ";
constexpr const char *kErrorPrefix = "ERROR: ";
constexpr const char *kVerilogPrefix = "VERILOG> ";
constexpr const char *kVhdlPrefix = "VHDL   > ";
constexpr const char *kReportSeparator =
    "----------------------------------------------------------------------\n";
// Slot 0 is never used, so at most 31 files are open at once and the highest descriptor, 1 shifted
// by 30, still fits a positive int32_t.
constexpr int kMcdChannels = 32;
// Includes the terminator: a prompt holds up to 1023 characters.
constexpr int kPromptSize = 1024;

struct T_TextResource {
    int32_t mId;
    const char *mText;
};

constexpr T_TextResource kTexts[] = {
    {VIEWER_TEXT_OUT_OF_MEMORY, "There is not enough memory available to continue."},
    {VIEWER_TEXT_PATTERN_OPEN, "Error while opening pattern file..."},
    {VIEWER_TEXT_TEMPORARY_SAVE, "Error while saving temporary file..."},
    {VIEWER_TEXT_TOO_MANY_MACROS, "Too many macro definitions..."},
    {VIEWER_TEXT_MISSING_END_MACRO, "Missing END_MACRO keyword..."},
    {VIEWER_TEXT_UNKNOWN_MACRO, "Macro is unknown..."},
    {VIEWER_TEXT_MACRO_MISMATCH, "Macro call does not match definition..."},
    {VIEWER_TEXT_STRBIN_CALL, "strbin() function call is wrong..."},
    {VIEWER_TEXT_STRBIN_OPEN, "Opening '(' expected in strbin() function call..."},
    {VIEWER_TEXT_STRBIN_CLOSE, "Closing ')' expected in strbin() function call..."},
    {VIEWER_TEXT_STRBIN_BITS, "Number of bits is wrong (second argument of strbin() call)..."},
    {VIEWER_TEXT_STRBIN_VALUE, "Unable to process the value passed to strbin()..."},
    {VIEWER_TEXT_INTERFACE_NODE, "Interface node has more than one interface device connected..."},
    {VIEWER_TEXT_FILE_OPEN, "This file could not be opened..."},
};

// Returns an empty string for an unknown id, never null, so the result can go straight to a "%s".
const char *resourceText(int32_t inId) {
    for (const T_TextResource &resource : kTexts)
        if (resource.mId == inId)
            return resource.mText;
    return "";
}

void (*sErrorDialog)(const char *, const char *) = nullptr;

// Null means that there is no report and that texts go to the console. While a result file is
// being written this is its stream, so the message functions write into it.
FILE *sReportFile = nullptr;
int32_t (*sShowPrompt)(const char *) = nullptr;
// The report's path while it is open, and whether a report could not be written in full since
// the failure was last taken.
std::string sReportPath;
bool sReportFailed = false;
bool sResultFile = false;      // the open report stream is a result file
T_ResultFile sResult;          // that result file, written under its temporary name
FILE *sMcdFiles[kMcdChannels]; // channel i (1 to 31) is bit i-1 of a descriptor
int16_t sVhdlStatus = 0;
char sPromptText[kPromptSize];
// While set, KORVA_vMessage, KORVA_vTypedWarning and KORVA_vError return before they write or
// count.
bool sMuted = false;

// Writes the prefixes and the formatted text; a null format is the separator line.
void writeText(FILE *ioStream, const char *inPrefix, const char *inKind, const char *inFormat,
               va_list inArgs) KORVA_PRINTF(4, 0);
void writeText(FILE *ioStream, const char *inPrefix, const char *inKind, const char *inFormat,
               va_list inArgs) {
    // Errors are unbuffered: what the buffered console holds comes first.
    if (ioStream == stderr)
        fflush(stdout);
    if (inFormat == nullptr) {
        fputs(kReportSeparator, ioStream);
    } else {
        if (inPrefix != nullptr)
            fputs(inPrefix, ioStream);
        if (inKind != nullptr)
            fputs(inKind, ioStream);
        // Works on a copy because vfprintf uses the list up, and callers pass the same list twice
        // when a text goes to both the console and the report.
        va_list args;
        va_copy(args, inArgs);
        vfprintf(ioStream, inFormat, args);
        va_end(args);
    }
    // The report is read while long runs go on: nothing stays in the buffer. A result file
    // written through the report functions is read only when complete.
    if (ioStream == sReportFile && !sResultFile)
        fflush(ioStream);
}

const char *verilogPrefix() {
    return gVerilogReportPrefix ? kVerilogPrefix : nullptr;
}
const char *vhdlPrefix() {
    return gVhdlReportPrefix ? kVhdlPrefix : nullptr;
}

void writeMessage(const char *inHdlPrefix, const char *inFormat, va_list inArgs) KORVA_PRINTF(2, 0);
// The HDL prefix is for the report only; the console gets the bare text. The separator line takes
// no prefix in either place.
void writeMessage(const char *inHdlPrefix, const char *inFormat, va_list inArgs) {
    if (sReportFile != nullptr)
        writeText(sReportFile, inFormat != nullptr ? inHdlPrefix : nullptr, nullptr, inFormat,
                  inArgs);
    else
        writeText(stdout, nullptr, nullptr, inFormat, inArgs);
}

// While the operating point replays the start of the logic, what compiled HDL code writes is held
// and only the last replay's lines are written: a design's time-0 output appears once.
bool sHoldingHdlMessages = false;
// Each entry is the prefix in force when the text was written, null when switched off, and the
// finished text. The prefix is kept as a pointer, which is enough for the string constants passed
// here.
std::vector<std::pair<const char *, std::string>> sHeldHdlMessages;

void writeHdlMessage(const char *inHdlPrefix, const char *inFormat, va_list inArgs)
    KORVA_PRINTF(2, 0);
// The text is formatted at once, even when held, because the arguments are gone once the caller
// returns.
void writeHdlMessage(const char *inHdlPrefix, const char *inFormat, va_list inArgs) {
    if (!sHoldingHdlMessages) {
        writeMessage(inHdlPrefix, inFormat, inArgs);
        return;
    }
    va_list args;
    va_copy(args, inArgs);
    // The first pass only measures, on a copy, since the second pass needs the arguments again.
    // "%d" with 42 gives length 2: a string of two characters is made, and the second pass may
    // write 3 bytes, the last one being the string's own terminator.
    int length = vsnprintf(nullptr, 0, inFormat, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, inFormat, inArgs);
    sHeldHdlMessages.emplace_back(inHdlPrefix, std::move(text));
}

void writeHeldHdlMessage(const char *inHdlPrefix, const char *inFormat, ...) KORVA_PRINTF(2, 3);
// Turns a held text back into an argument list, which is the form writeMessage takes.
void writeHeldHdlMessage(const char *inHdlPrefix, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    writeMessage(inHdlPrefix, inFormat, args);
    va_end(args);
}

// Warnings of the Verilog and VHDL tool chain and of compiled HDL code (classes 7 and 8).
int16_t writeHdlWarning(int32_t inClass, const char *inHdlPrefix, const char *inFormat,
                        va_list inArgs) KORVA_PRINTF(3, 0);
int16_t writeHdlWarning(int32_t inClass, const char *inHdlPrefix, const char *inFormat,
                        va_list inArgs) {
    gWarningCount++;
    // The class is used as an index without a check, so callers must pass a valid one; here they
    // pass only WARNING_VERILOG and WARNING_VHDL.
    T_WarningCounter &counter = gCircuit.mWarnings[inClass];
    counter.mCount++;
    // Without a report the warning goes to the console whatever the class limit, and the result 0
    // says that nothing reached a report.
    if (sReportFile == nullptr) {
        writeText(stdout, nullptr, kWarningPrefix, inFormat, inArgs);
        return 0;
    }
    if (counter.mCount >= counter.mLimit)
        return 0;
    writeText(sReportFile, inHdlPrefix, kWarningPrefix, inFormat, inArgs);
    return 1;
}

void writeHdlError(const char *inHdlPrefix, const char *inFormat, va_list inArgs)
    KORVA_PRINTF(2, 0);
// Errors have no class and no limit, so each one is written; they add to gWarningCount like the
// warnings.
void writeHdlError(const char *inHdlPrefix, const char *inFormat, va_list inArgs) {
    gWarningCount++;
    if (sReportFile != nullptr)
        writeText(sReportFile, inHdlPrefix, kErrorPrefix, inFormat, inArgs);
    else
        writeText(stdout, nullptr, kErrorPrefix, inFormat, inArgs);
}

// A prefix preference of the kernel preference file: on when it says "yes".
int16_t readPrefixSetting(const char *inKey) {
    char value[64];
    KORVA_GetPrivateProfileString("Defaults", inKey, "yes", value, sizeof value,
                                  KORVA_GetPreferenceFile());
    // Case does not matter, so "Yes" switches the prefix on; any other text, such as "1" or "on",
    // switches it off.
    return strcasecmp(value, "yes") == 0 ? 1 : 0;
}

} // namespace

void report_SetMuted(bool inMuted) {
    sMuted = inMuted;
}

// To be called at the start of each replay: clearing the list is what drops the lines of the
// replay before.
void report_HoldHdlMessages() {
    sHeldHdlMessages.clear();
    sHoldingHdlMessages = true;
}

// Writes the held lines in the order they came. Without a hold in force it does nothing, so an
// extra call does no harm.
void report_ReleaseHdlMessages() {
    if (!sHoldingHdlMessages)
        return;
    sHoldingHdlMessages = false;
    // The text goes through "%s" because it is already formatted: a percent sign in it must not be
    // read as a conversion.
    for (const auto &[prefix, text] : sHeldHdlMessages)
        writeHeldHdlMessage(prefix, "%s", text.c_str());
    sHeldHdlMessages.clear();
}

FILE *report_GetFile() {
    return sReportFile;
}

int16_t KORVA_OpenReportFile(const char *inPath, int16_t inAppend) {
    // Done before the path is checked, so an empty or null path simply closes the current report.
    KORVA_CloseReportFile();
    sResultFile = false;
    if (inPath == nullptr || inPath[0] == '\0')
        return 0;
    sReportFile = fopen(inPath, inAppend ? "a" : "w");
    // Kept for the message KORVA_CloseReportFile gives when the file could not be written in full.
    sReportPath = inPath;
    // When the file could not be opened the stream is null, and messages go to the console from
    // here on.
    return sReportFile != nullptr;
}

// Takes over the report stream, so an open report is closed first and an unfinished result file is
// discarded. To keep the new file, end it with report_CloseResultFile and not with
// KORVA_CloseReportFile.
int16_t report_OpenResultFile(const char *inPath) {
    KORVA_CloseReportFile();
    sReportFile = result_OpenFile(sResult, inPath, false);
    sResultFile = sReportFile != nullptr;
    return sResultFile ? 1 : 0;
}

int16_t report_CloseResultFile() {
    // The stream is let go before the file is closed, so that a message written meanwhile goes to
    // the console and not into the result.
    sReportFile = nullptr;
    sResultFile = false;
    return result_CloseFile(sResult);
}

void KORVA_CloseReportFile() {
    // A result file left open is unfinished: it is removed, named.
    if (sResultFile) {
        // Cleared before the file is dropped, so no message can reach a stream that is being
        // closed.
        sReportFile = nullptr;
        sResultFile = false;
        result_CloseFile(sResult, true);
    } else if (sReportFile != nullptr) {
        // An earlier failed write shows only here, as the write calls themselves are not checked.
        bool written = ferror(sReportFile) == 0;
        // fclose stands first so that it runs even after a write error; it can also fail itself
        // when it writes out the last of the buffer.
        written = fclose(sReportFile) == 0 && written;
        // Must come before the KORVA_Error below, which would otherwise write to the closed
        // stream.
        sReportFile = nullptr;
        // Said where the run's messages go when there is no report.
        if (!written) {
            sReportFailed = true;
            KORVA_Error("unable to write report file '%s'\n", sReportPath.c_str());
        }
    }
}

// Also looks at the report still open, so a long run can notice a failed write before the file is
// closed. It leaves the recorded failure in place.
bool report_WriteFailed() {
    return sReportFailed || (sReportFile != nullptr && ferror(sReportFile) != 0);
}

// Reads and clears the recorded failure, so each one is taken once. It covers only reports already
// closed, since the flag is set at closing.
bool report_TakeWriteFailure() {
    bool failed = sReportFailed;
    sReportFailed = false;
    return failed;
}

void KORVA_vMessage(const char *inFormat, va_list inArgs) {
    if (sMuted)
        return;
    writeMessage(nullptr, inFormat, inArgs);
}

void KORVA_Message(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vMessage(inFormat, args);
    va_end(args);
}

// Returns 1 when the warning was not dropped, even if it went to the console alone, and 0 when
// muted or past its limit.
int16_t KORVA_vTypedWarning(int32_t inClass, const char *inFormat, va_list inArgs) {
    if (sMuted)
        return 0;
    gWarningCount++;
    // The console copy is never limited.
    if (sReportFile == nullptr || gBatchMode)
        writeText(stdout, nullptr, kWarningPrefix, inFormat, inArgs);
    // A class outside the table has neither counter nor limit, and its warnings are always let
    // through.
    if (inClass >= 0 && inClass < KORVA_WARNING_CLASS_COUNT) {
        T_WarningCounter &counter = gCircuit.mWarnings[inClass];
        counter.mCount++;
        // The count already includes this warning: with a limit of 3, the first three are written,
        // and the fourth makes 4 > 3 and is dropped from the report.
        if (counter.mCount > counter.mLimit)
            return 0;
    }
    if (sReportFile != nullptr)
        writeText(sReportFile, nullptr, kWarningPrefix, inFormat, inArgs);
    return 1;
}

int16_t KORVA_TypedWarning(int32_t inClass, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    int16_t written = KORVA_vTypedWarning(inClass, inFormat, args);
    va_end(args);
    return written;
}

int16_t KORVA_vWarning(const char *inFormat, va_list inArgs) {
    return KORVA_vTypedWarning(WARNING_MISC, inFormat, inArgs);
}

int16_t KORVA_Warning(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    int16_t written = KORVA_vWarning(inFormat, args);
    va_end(args);
    return written;
}

void KORVA_vError(const char *inFormat, va_list inArgs) {
    if (sMuted)
        return;
    gWarningCount++;
    // With a report open the error goes there, and in batch mode to stderr as well; without a
    // report it goes to stderr alone.
    if (sReportFile != nullptr)
        writeText(sReportFile, nullptr, kErrorPrefix, inFormat, inArgs);
    if (sReportFile == nullptr || gBatchMode)
        writeText(stderr, nullptr, kErrorPrefix, inFormat, inArgs);
}

void KORVA_Error(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vError(inFormat, args);
    va_end(args);
}

void KORVA_VERILOG_vMessage(const char *inFormat, va_list inArgs) {
    // The prefix is chosen now, so a held line keeps the setting that was in force when it was
    // written.
    writeHdlMessage(verilogPrefix(), inFormat, inArgs);
}

void KORVA_VERILOG_Message(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_VERILOG_vMessage(inFormat, args);
    va_end(args);
}

int16_t KORVA_VERILOG_vWarning(const char *inFormat, va_list inArgs) {
    return writeHdlWarning(WARNING_VERILOG, verilogPrefix(), inFormat, inArgs);
}

int16_t KORVA_VERILOG_Warning(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    int16_t written = KORVA_VERILOG_vWarning(inFormat, args);
    va_end(args);
    return written;
}

void KORVA_VERILOG_vError(const char *inFormat, va_list inArgs) {
    writeHdlError(verilogPrefix(), inFormat, inArgs);
}

void KORVA_VERILOG_Error(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_VERILOG_vError(inFormat, args);
    va_end(args);
}

void KORVA_VHDL_vMessage(const char *inFormat, va_list inArgs) {
    writeHdlMessage(vhdlPrefix(), inFormat, inArgs);
}

void KORVA_VHDL_Message(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_VHDL_vMessage(inFormat, args);
    va_end(args);
}

int16_t KORVA_VHDL_vWarning(const char *inFormat, va_list inArgs) {
    return writeHdlWarning(WARNING_VHDL, vhdlPrefix(), inFormat, inArgs);
}

int16_t KORVA_VHDL_Warning(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    int16_t written = KORVA_VHDL_vWarning(inFormat, args);
    va_end(args);
    return written;
}

void KORVA_VHDL_vError(const char *inFormat, va_list inArgs) {
    writeHdlError(vhdlPrefix(), inFormat, inArgs);
}

void KORVA_VHDL_Error(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_VHDL_vError(inFormat, args);
    va_end(args);
}

// Takes the lowest free channel and returns its bit: channel 1 gives 1, channel 3 gives 4. On
// failure it returns 0, the descriptor that KORVA_VERILOG_vMessageMCD sends to the ordinary
// messages.
int32_t KORVA_VERILOG_OpenMcdFile(const char *inPath) {
    for (int channel = 1; channel < kMcdChannels; channel++) {
        if (sMcdFiles[channel] != nullptr)
            continue;
        // A failed open leaves the slot null, and so free for the next call.
        sMcdFiles[channel] = inPath != nullptr ? fopen(inPath, "w") : nullptr;
        if (sMcdFiles[channel] == nullptr) {
            KORVA_VERILOG_Warning("Unable to open file '%s' in write mode with $fopen. (channel "
                                  "will be standard output)\n",
                                  inPath != nullptr ? inPath : "");
            return 0;
        }
        return static_cast<int32_t>(1u << (channel - 1));
    }
    KORVA_VERILOG_Warning(
        "No free channel to open file '%s' with $fopen. (channel will be standard output)\n",
        inPath != nullptr ? inPath : "");
    return 0;
}

// One descriptor can name several files: 5 has bits 0 and 2 set and closes channels 1 and 3. Bits
// without an open file are passed over, and the warning comes only when none of them matched.
void KORVA_VERILOG_CloseMcdFile(int32_t inDescriptor) {
    if (inDescriptor == 0) {
        KORVA_VERILOG_Warning("Unable to close file with multichannel-descriptor set to '0' "
                              "(it's standard output).\n");
        return;
    }
    bool closed = false;
    for (int channel = 1; channel < kMcdChannels; channel++) {
        if ((static_cast<uint32_t>(inDescriptor) & (1u << (channel - 1))) == 0 ||
            sMcdFiles[channel] == nullptr)
            continue;
        fclose(sMcdFiles[channel]);
        // Frees the channel, so a later open may give the same descriptor to another file.
        sMcdFiles[channel] = nullptr;
        closed = true;
    }
    if (!closed)
        KORVA_VERILOG_Warning("Unable to close file with multichannel-descriptor set to '%d' (it "
                              "does not match with opened files).\n",
                              inDescriptor);
}

// Writes the text, without any prefix, to each open channel whose bit is set; bits of closed
// channels are skipped silently.
void KORVA_VERILOG_vMessageMCD(int32_t inDescriptor, const char *inFormat, va_list inArgs) {
    if (inDescriptor == 0) {
        KORVA_vMessage(inFormat, inArgs);
        return;
    }
    // The separator line belongs to the messages only; a null format writes nothing to the channel
    // files.
    if (inFormat == nullptr)
        return;
    for (int channel = 1; channel < kMcdChannels; channel++) {
        if ((static_cast<uint32_t>(inDescriptor) & (1u << (channel - 1))) == 0 ||
            sMcdFiles[channel] == nullptr)
            continue;
        va_list args;
        // Each channel needs its own copy, as vfprintf uses the list up.
        va_copy(args, inArgs);
        vfprintf(sMcdFiles[channel], inFormat, args);
        va_end(args);
    }
}

void KORVA_VERILOG_MessageMCD(int32_t inDescriptor, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_VERILOG_vMessageMCD(inDescriptor, inFormat, args);
    va_end(args);
}

// Returns the status just stored, not the one before it.
int16_t KORVA_VHDL_SetStatus(int16_t inStatus) {
    sVhdlStatus = inStatus;
    return sVhdlStatus;
}

int16_t KORVA_VHDL_GetStatus() {
    return sVhdlStatus;
}

void KORVA_SetMessageInPromptBar(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    // Longer texts are cut to what the bar holds.
    vsnprintf(sPromptText, kPromptSize, inFormat, args);
    va_end(args);
    // Batch mode prints the prompt as a line of its own. Otherwise it goes to the registered bar,
    // and with none registered the text is just kept in sPromptText.
    if (gBatchMode)
        printf("%s\n", sPromptText);
    else if (sShowPrompt != nullptr)
        sShowPrompt(sPromptText);
}

// Passing null takes the bar away again.
void report_SetPromptBar(int32_t (*inShow)(const char *inText)) {
    sShowPrompt = inShow;
}

void report_MessageAndPromptBar(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vMessage(inFormat, args);
    va_end(args);
    char text[kPromptSize];
    // The list was used up by the message above and has to be started again before a second pass
    // over the arguments.
    va_start(args, inFormat);
    vsnprintf(text, kPromptSize, inFormat, args);
    va_end(args);
    // Passed through "%s" since the text is already formatted and may contain percent signs.
    KORVA_SetMessageInPromptBar("%s", text);
}

int32_t KORVA_MessageOK(const char *inCaption, const char *inText) {
    if (inText == nullptr) {
        printf("Internal error in KORVA_MessageOK ('inMessage' is NULL)\n");
        return 1;
    }
    // A box needs an open window system and someone to answer it; in the other cases the text is
    // printed and 1 is returned without waiting.
    if (!gBatchMode && platform_WindowingIsOpen())
        return platform_MessageBox(kBoxOk, inCaption != nullptr ? inCaption : "", inText);
    printf("Message");
    if (inCaption != nullptr)
        printf(" (%s)", inCaption);
    printf(": %s \n", inText);
    return 1;
}

void report_ReadVerilogPrefixSetting() {
    gVerilogReportPrefix = readPrefixSetting("verilog_report_prefix");
}
void report_ReadVhdlPrefixSetting() {
    gVhdlReportPrefix = readPrefixSetting("vhdl_report_prefix");
}

// Shows the text of the given id with the detail, or writes both as an error when no dialog can be
// shown. A null detail becomes an empty one, so neither path gets a null string.
void viewer_ErrorDialog(const char *inDetail, int32_t inTextId) {
    const char *detail = inDetail != nullptr ? inDetail : "";
    if (gBatchMode || !platform_WindowingIsOpen() || sErrorDialog == nullptr) {
        KORVA_Error("%s\n%s\n", resourceText(inTextId), detail);
        return;
    }
    sErrorDialog(resourceText(inTextId), detail);
}

// Until a function is registered here, viewer_ErrorDialog reports through KORVA_Error even with
// windows open.
void report_SetErrorDialog(void (*inShow)(const char *inMessage, const char *inDetail)) {
    sErrorDialog = inShow;
}
