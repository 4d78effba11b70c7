// Every text the analyser shows: severities, the gates the exports set, and diagnostics.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "korva_export.h"
#include "vhdl_analyser/vif/arena.h"

struct T_MessageState {
    bool mNoteGate = true;
    bool mWarningGate = true;
    bool mErrorGate = true;
    int16_t mWorstSeverity = 0;
    int32_t mMessageCount = 0;
    // Errors and failures raised so far: a rule that sees it grow knows its construct failed.
    int32_t mErrorCount = 0;
    bool mEnabled = true;
    bool mStop = true;          // a failure ends the analysis of the design file
    bool mInDesignFile = false; // the parse driver runs: a failure leaves by T_FileAbort
    bool mFatalGiven = false;
    bool mListed = false; // the unit gave messages for the error listing
    bool mSeparator = true;
    bool mNoPrint = false;
    int32_t mGroup = 0;
    uint32_t mPosition = 0;
    vifNode mNode = kVifNullNode;
};

extern T_MessageState gMessages;

// A message kept for the error listing: the marked span of the source and the text.
struct T_MessageEntry {
    int64_t mStart;
    int64_t mEnd;
    std::string mText;
    int32_t mGroup;
};

extern std::vector<T_MessageEntry> gMessageStack;

void msg_ResetStack();
void msg_BeginGroup();
void msg_EndGroup();
void msg_EmitErrorText(const char *inFormat, ...) KORVA_PRINTF(1, 2);

void msg_RouteBySeverity(int16_t inSeverity, const char *inText);
void msg_VPrintSeverity(int16_t inSeverity, const char *inFormat, va_list inArgs)
    KORVA_PRINTF(2, 0);
void msg_PrintSeverity(int16_t inSeverity, const char *inFormat, ...) KORVA_PRINTF(2, 3);
void session_VPrint(const char *inFormat, va_list inArgs) KORVA_PRINTF(1, 0);
void session_Print(const char *inFormat, ...) KORVA_PRINTF(1, 2);
// The text at error severity, as the command layer reports a refusal.
void session_PrintError(const char *inFormat, ...) KORVA_PRINTF(1, 2);
[[noreturn]] void msg_RaiseFatal(const char *inText);

void msg_Report(int16_t inSeverity, uint32_t inPosition, const char *inFormat, ...)
    KORVA_PRINTF(3, 4);
void msg_ReportAt(int16_t inSeverity, uint32_t inPosition, const char *inText);
void msg_Emit(const char *inFormat, ...) KORVA_PRINTF(1, 2);
// The position word a node carries (has_srcpos), 0 when it has none.
uint32_t msg_NodePosition(vifNode inNode);
void msg_ReportAtNode(int16_t inSeverity, vifNode inNode, const char *inFormat, ...)
    KORVA_PRINTF(3, 4);
// Counted and kept for the error listing, but not shown.
void msg_ReportListingOnly(int16_t inSeverity, uint32_t inPosition, const char *inFormat, ...)
    KORVA_PRINTF(3, 4);
// A follow-up line of the open group, at the node, indented under its main message.
void msg_SemanticError(vifNode inNode, const char *inFormat, ...) KORVA_PRINTF(2, 3);
// Symbol-table failures: an error for the unit, printed as a note.
void msg_EmitInternalError(const char *inFormat, ...) KORVA_PRINTF(1, 2);

// The character at the position's line and column of the design file being analysed (with the
// flag, or when the unit kept no source text) or of the unit's stored source; the end of the
// text when the position lies beyond it; null without any text.
const char *msg_SourceLineText(bool inCurrentFile, vifRef inUnitRecord, uint32_t inPosition);
inline uint32_t msg_LineOfPosition(uint32_t inPosition) {
    return inPosition & 0xffffff;
}
// The stored source text at a node of a loaded unit (at its end position, has_end_srcpos, when
// asked), and the whole text of that unit; null for the null node, a node outside the loaded
// pages, or a unit without text (with inSavedOnly, also an empty stored text).
const char *vif_SourceTextOfNode(vifNode inNode, bool inEnd, bool inSavedOnly,
                                 const char *&outText);
