// Severities, routing through the gates to the kernel, and the diagnostic path with its
// threshold and message limit.
#include "vhdl_analyser/semantics_sm/messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "korva/messages.h"
#include "vhdl_analyser/session/session.h"

T_MessageState gMessages;

namespace {

constexpr size_t kMessagesRoutingSize = 2128;
constexpr size_t kMessagesTextSize = 2048;
const char *const kMessagesPrefixes[] = {"[Note] ", "[Warning] ", "[Error] ", "[Failure] "};

void messages_Raise(int16_t inSeverity) {
    if (inSeverity > gMessages.mWorstSeverity)
        gMessages.mWorstSeverity = inSeverity;
    if (inSeverity >= SEVERITY_ERROR)
        gSession.mFailed = true;
    // STANDIN: a failure ends the analysis of the design file (T_FileAbort) once the parse
    // driver of issue 50 marks that a design unit is being analysed.
}

} // namespace

void msg_RouteBySeverity(int16_t inSeverity, const char *inText) {
    // The kernel prints whole lines; texts that end without a line end get one.
    size_t length = strlen(inText);
    const char *end = length > 0 && inText[length - 1] == '\n' ? "" : "\n";
    if (inSeverity == SEVERITY_NOTE && gMessages.mNoteGate)
        KORVA_Message("%s%s", inText, end);
    else if (inSeverity == SEVERITY_WARNING && gMessages.mWarningGate)
        KORVA_Warning("%s%s", inText, end);
    else if ((inSeverity == SEVERITY_ERROR || inSeverity == SEVERITY_FAILURE) &&
             gMessages.mErrorGate)
        KORVA_Error("%s%s", inText, end);
    fflush(stdout);
}

void msg_VPrintSeverity(int16_t inSeverity, const char *inFormat, va_list inArgs) {
    char text[kMessagesRoutingSize];
    vsnprintf(text, sizeof text, inFormat, inArgs);
    msg_RouteBySeverity(inSeverity, text);
}

void msg_PrintSeverity(int16_t inSeverity, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    msg_VPrintSeverity(inSeverity, inFormat, args);
    va_end(args);
}

void session_VPrint(const char *inFormat, va_list inArgs) {
    msg_VPrintSeverity(SEVERITY_NOTE, inFormat, inArgs);
}

void session_Print(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    session_VPrint(inFormat, args);
    va_end(args);
}

void session_PrintError(const char *inFormat, ...) {
    gSession.mFailed = true;
    va_list args;
    va_start(args, inFormat);
    msg_VPrintSeverity(SEVERITY_ERROR, inFormat, args);
    va_end(args);
}

void msg_RaiseFatal(const char *inText) {
    gSession.mFailed = true;
    msg_PrintSeverity(SEVERITY_FAILURE, "%s\n", inText);
    session_Abort(1);
}

void msg_Report(int16_t inSeverity, uint32_t inPosition, const char *inFormat, ...) {
    char text[kMessagesTextSize];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    msg_ReportAt(inSeverity, inPosition, text);
}

// The position selects the source excerpt, which waits for the scanner (see msg_Emit).
void msg_ReportAt(int16_t inSeverity, [[maybe_unused]] uint32_t inPosition, const char *inText) {
    if (!gMessages.mEnabled)
        return;
    if (inSeverity < gSession.mCommand.mThreshold) {
        messages_Raise(inSeverity);
        return;
    }
    std::string text = kMessagesPrefixes[inSeverity & 3];
    text += inText;
    gSession.mEmittingSeverity = inSeverity;
    msg_Emit("%s", text.c_str());
    gSession.mEmittingSeverity = 0;
    messages_Raise(inSeverity);
    if (gMessages.mMessageCount < gSession.mCommand.mMessageLimit) {
        gMessages.mMessageCount++;
        return;
    }
    if (gMessages.mWorstSeverity < SEVERITY_FAILURE)
        msg_ReportAt(SEVERITY_FAILURE, 0,
                     "Maximum number of semantic errors reached. Compilation stopped");
}

void msg_Emit(const char *inFormat, ...) {
    // STANDIN: the source excerpt with its caret line and the message stack of the error
    // listing need the loaded design file and its scanner, which issue 50 builds; until then
    // a text is routed without them.
    char text[kMessagesTextSize];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    std::string shown;
    for (const char *scan = text; *scan != '\0'; scan++)
        shown += *scan == '\r' ? '\n' : *scan;
    msg_PrintSeverity(gSession.mEmittingSeverity, "%s", shown.c_str());
}
