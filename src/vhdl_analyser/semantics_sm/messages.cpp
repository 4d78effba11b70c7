// Severities, routing through the gates to the kernel, and the diagnostic path with its
// threshold and message limit.
#include "vhdl_analyser/semantics_sm/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "korva/messages.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/session/text.h"
#include "vhdl_analyser/vif/schema_access.h"
#include "vhdl_analyser/vif/store.h"

// Formats messages, shows them with an excerpt of the source line, records them for the listing
// and keeps the counts and severity of the session. A report passes through msg_ReportAt, which
// applies the threshold, to msg_Emit, which finds the source text and builds the excerpt, and then
// through msg_RouteBySeverity to the kernel. Position, node, separator and severity travel in
// gMessages and gSession, so they must be set before msg_Emit, which clears position and node. The
// session_ prints and msg_RaiseFatal join only at the routing, past threshold, excerpt and limit.
T_MessageState gMessages;
std::vector<T_MessageEntry> gMessageStack;

namespace {

constexpr size_t kMessagesRoutingSize = 2128;
constexpr size_t kMessagesTextSize = 2048;
constexpr size_t kMessagesStackText = 131;
constexpr size_t kMessagesExcerptLine = 1022;
const char *const kMessagesPrefixes[] = {"[Note] ", "[Warning] ", "[Error] ", "[Failure] "};
// The last group number given out; it only grows, since 0 in mGroup means that no group is open.
int32_t gMessagesGroups = 0;

// Severities are ordered numbers, so the worst one is a running maximum, and a failure counts as
// an error too. A failure may leave by throwing T_FileAbort, so callers must have restored their
// state before the call.
void messages_Raise(int16_t inSeverity) {
    if (inSeverity > gMessages.mWorstSeverity)
        gMessages.mWorstSeverity = inSeverity;
    if (inSeverity >= SEVERITY_ERROR) {
        gSession.mFailed = true;
        gMessages.mErrorCount++;
    }
    if (inSeverity == SEVERITY_FAILURE && gMessages.mStop) {
        gMessages.mFatalGiven = true;
        if (gMessages.mInDesignFile)
            throw T_FileAbort();
    }
}

// Counts a shown message; past the limit the analysis stops with one failure.
void messages_Count() {
    if (gMessages.mMessageCount < gSession.mCommand.mMessageLimit) {
        gMessages.mMessageCount++;
        return;
    }
    // With a limit of 100 the 101st shown message brings this failure. It comes back here through
    // msg_ReportAt, but messages_Raise has by then set the worst severity to failure, so this test
    // ends the recursion.
    if (gMessages.mWorstSeverity < SEVERITY_FAILURE)
        msg_ReportAt(SEVERITY_FAILURE, 0,
                     "Maximum number of semantic errors reached. Compilation stopped");
}

// A text that message positions point into: the design file, or the stored source of a loaded
// unit, whose first line is the unit's first line in its file.
struct T_MessagesText {
    // Null means that there is no text; mEnd is one past the last character.
    const char *mStart = nullptr;
    const char *mEnd = nullptr;
    const char *mMarks = nullptr; // a stored text's own attribute bytes, one per character
    uint32_t mFirstLine = 1;
    bool mCurrentFile = true;
};

// The stored source text of a unit record, in the page that holds it; empty when the unit kept
// none.
T_MessagesText messages_UnitText(vifRef inRecord) {
    T_MessagesText text;
    text.mCurrentFile = false;
    vifRef source = vif_Word(inRecord, VIF_UNIT_SOURCE_TEXT);
    int32_t page = source != 0 ? vif_FindPageOfAddress(source) : -1;
    if (page < 0)
        return text;
    const char *start = vif_Text(source);
    const char *limit =
        vif_Text(vif_Word(gVifStore.mPages[static_cast<size_t>(page)], VIF_PAGE_LAST)) + 4;
    // The search for the terminator stops at the page's limit, so a text without one counts as
    // absent instead of being read on into other memory.
    const auto *end = static_cast<const char *>(memchr(start, '\0', size_t(limit - start)));
    if (end == nullptr || end == start)
        return text;
    text.mStart = start;
    text.mEnd = end;
    size_t length = size_t(end - start);
    // The marks are a second string right behind the text, accepted only when a terminator sits
    // where equal length demands it. For 10 characters the text's zero is at offset 10, the marks
    // run from 11 to 20 and their zero must be at 21.
    if (size_t(limit - end) > length + 1 && end[1] != '\0' && end[length + 1] == '\0')
        text.mMarks = end + 1;
    auto firstLine = static_cast<int32_t>(vif_Word(inRecord, VIF_UNIT_SOURCE_LINE));
    text.mFirstLine = firstLine > 0 ? static_cast<uint32_t>(firstLine) : 1;
    return text;
}

// The stored source text of the loaded unit whose pages hold the node.
T_MessagesText messages_LoadedUnitText(vifNode inNode) {
    // The page index is used unchecked, so the node must lie in a stored page; msg_Emit asks
    // vif_IsNodeAddress first.
    vifRef page = gVifStore.mPages[static_cast<size_t>(vif_FindPageOfAddress(inNode))];
    return messages_UnitText(gVifStore.mUnits[vif_Word(page, VIF_PAGE_UNIT)]);
}

T_MessagesText messages_CurrentFileText() {
    T_MessagesText text;
    text.mStart = lex_SourceStart();
    text.mEnd = lex_SourceEnd();
    return text;
}

// The character at the position's line and column of the text, never past its end.
const char *messages_SourceAt(const T_MessagesText &inText, uint32_t inPosition) {
    const char *p = inText.mStart;
    const char *end = inText.mEnd;
    uint32_t line = (inPosition & 0xffffff) - (inText.mFirstLine - 1);
    for (uint32_t l = 1; l < line && p < end; p++)
        if (*p == '\n')
            l++;
    // Columns count from 1, so 0 and 1 both stay on the first character; a column beyond the line
    // stops at its line end.
    for (uint32_t c = 1; c < (inPosition >> 24) && p < end && *p != '\n'; c++)
        p++;
    return p;
}

// The end of the span that starts at the character: the characters its marks continue, or
// without marks the lexeme.
const char *messages_SpanEnd(const T_MessagesText &inText, const char *inStart) {
    if (inStart >= inText.mEnd)
        return inStart;
    if (!inText.mCurrentFile && inText.mMarks == nullptr)
        return text_SkipLexeme(inStart, inText.mEnd);
    // The scanner has taken the character at its cursor before knowing whether it continues
    // the current token: a span that starts before the cursor ends there.
    const char *limit = inText.mEnd;
    if (inText.mCurrentFile && inStart < lex_Cursor && lex_Cursor < limit)
        limit = lex_Cursor;
    // The first character is taken without looking at its mark, so the span is never empty here,
    // and a line end closes it even if the marks go on.
    const char *end = inStart + 1;
    while (end < limit && *end != '\n' && *end != '\r' &&
           ((inText.mCurrentFile ? lex_MarkAt(end) : inText.mMarks[end - inText.mStart]) &
            kLexMarkContinues) != 0)
        end++;
    return end;
}

// The excerpt of the source line with a caret under the span.
std::string messages_Excerpt(const T_MessagesText &inText, uint32_t inPosition, const char *inStart,
                             const char *inEnd) {
    const char *line = inStart;
    while (line > inText.mStart && line[-1] != '\n')
        line--;
    char number[32];
    snprintf(number, sizeof number, gMessages.mSeparator ? "-------------------\n%6ld: " : "%6ld: ",
             static_cast<long>(inPosition & 0xffffff));
    std::string shown = std::string("\n") + number;
    // The top bit of each character is cleared, and a long line is cut after 1022 characters.
    for (const char *p = line;
         p < inText.mEnd && *p != '\n' && size_t(p - line) < kMessagesExcerptLine; p++)
        shown += static_cast<char>(*p & 0x7f);
    shown += "\n        ";
    // Tabs are repeated as tabs, so the caret stays under its character whatever the tab width.
    for (const char *p = line; p < inStart && size_t(p - line) < kMessagesExcerptLine; p++)
        shown += *p == '\t' ? '\t' : ' ';
    const char *last = inEnd;
    // Trailing blanks get no caret: a span "ab" with two blanks behind it is marked with two, and
    // a span of blanks keeps one.
    while (last > inStart + 1 && last[-1] == ' ')
        last--;
    shown.append(static_cast<size_t>(std::min<ptrdiff_t>(last - inStart, kMessagesExcerptLine)),
                 '^');
    return shown + "\n";
}

} // namespace

void msg_ResetStack() {
    gMessageStack.clear();
    gMessages.mListed = false;
}

void msg_BeginGroup() {
    gMessages.mGroup = ++gMessagesGroups;
}

void msg_EndGroup() {
    // Groups do not nest: this sets 0 and does not go back to an outer group's number.
    gMessages.mGroup = 0;
}

void msg_EmitErrorText(const char *inFormat, ...) {
    char text[kMessagesStackText + 1];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    // The severity is read from the format, not the finished text: an "[Error]" that arrives
    // through a %s argument does not mark the session as failed.
    if (strncmp(inFormat, "[Error]", 7) == 0) {
        gSession.mFailed = true;
        if (gMessages.mWorstSeverity < SEVERITY_ERROR)
            gMessages.mWorstSeverity = SEVERITY_ERROR;
    }
    // Passed as an argument, so that a percent sign in the finished text is not read as a format.
    msg_Emit("%s", text);
}

void msg_RouteBySeverity(int16_t inSeverity, const char *inText) {
    // The kernel prints whole lines; texts that end without a line end get one.
    size_t length = strlen(inText);
    const char *end = length > 0 && inText[length - 1] == '\n' ? "" : "\n";
    // The gates affect only the printing. Severity and counts are kept by the callers, so a closed
    // error gate does not undo a failed session.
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
    // Longer output is cut at 2127 characters. As msg_Emit puts the excerpt first, it is the end
    // of the message that goes; msg_RouteBySeverity then adds the lost line end.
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
    // Fails the session even when the error gate is closed, but leaves worst severity and error
    // count as they are.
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

void msg_ReportAt(int16_t inSeverity, uint32_t inPosition, const char *inText) {
    if (!gMessages.mEnabled)
        return;
    // A message below the threshold is neither shown nor counted against the limit, yet it still
    // raises severity and error count, so a hidden error fails the session.
    if (inSeverity < gSession.mCommand.mThreshold) {
        messages_Raise(inSeverity);
        return;
    }
    std::string text = kMessagesPrefixes[inSeverity & 3];
    text += inText;
    gMessages.mPosition = inPosition;
    gMessages.mSeparator = true;
    gSession.mEmittingSeverity = inSeverity;
    msg_Emit("%s", text.c_str());
    gSession.mEmittingSeverity = 0;
    // Must follow the output, since a failure may throw from here: the message is out by then and
    // the emitting severity is back to 0.
    messages_Raise(inSeverity);
    messages_Count();
}

uint32_t msg_NodePosition(vifNode inNode) {
    // With 0, msg_Emit falls back to the scanner's current token, unless the node lies in a loaded
    // unit.
    return vif_HasAttribute(inNode, vifAttr_has_srcpos) ? vifGet_has_srcpos(inNode) : 0;
}

void msg_ReportAtNode(int16_t inSeverity, vifNode inNode, const char *inFormat, ...) {
    char text[kMessagesTextSize];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    gMessages.mNode = inNode;
    msg_ReportAt(inSeverity, msg_NodePosition(inNode), text);
    // msg_Emit clears the node too, but it is not reached when messages are disabled or below the
    // threshold; a node left behind would lead a later message to the wrong source.
    gMessages.mNode = kVifNullNode;
}

void msg_ReportListingOnly(int16_t inSeverity, uint32_t inPosition, const char *inFormat, ...) {
    char text[kMessagesTextSize];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    // Holds back the printing in msg_Emit but not the entry in gMessageStack; severity and counts
    // change as for a printed message.
    gMessages.mNoPrint = true;
    msg_ReportAt(inSeverity, inPosition, text);
    gMessages.mNoPrint = false;
}

// Adds a line under a main message. It does not call messages_Raise, so the error count and the
// failed flag are left to the main message, while the line does count against the limit.
void msg_SemanticError(vifNode inNode, const char *inFormat, ...) {
    if (!gMessages.mEnabled)
        return;
    if (gSession.mCommand.mThreshold > SEVERITY_ERROR) {
        if (gMessages.mWorstSeverity < SEVERITY_WARNING)
            gMessages.mWorstSeverity = SEVERITY_WARNING;
        return;
    }
    char text[kMessagesTextSize];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    gMessages.mPosition = msg_NodePosition(inNode);
    gMessages.mNode = inNode;
    // Leaves out the dashed line, so that this excerpt reads as part of the message above it.
    gMessages.mSeparator = false;
    gSession.mEmittingSeverity = SEVERITY_ERROR;
    // The blanks do more than indent: msg_Emit lists a message at a loaded unit only when its text
    // begins with a blank.
    msg_Emit("        %s", text);
    gSession.mEmittingSeverity = 0;
    gMessages.mSeparator = true;
    messages_Count();
}

void msg_EmitInternalError(const char *inFormat, ...) {
    char text[kMessagesStackText + 1];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    if (gMessages.mWorstSeverity < SEVERITY_ERROR)
        gMessages.mWorstSeverity = SEVERITY_ERROR;
    gSession.mFailed = true;
    // Goes out as a note, so it passes the note gate and gets no excerpt, no listing entry and no
    // share in the message limit.
    session_Print("%s", text);
}

void msg_Emit(const char *inFormat, ...) {
    char text[kMessagesTextSize];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    size_t length = strlen(text);
    // Dropped because the print below adds its own line end.
    if (length > 0 && text[length - 1] == '\n')
        text[--length] = '\0';
    // The span of source text the message points at: the marked characters of its token, in
    // the design file or in the stored source of the loaded unit that holds the node.
    T_MessagesText source = messages_CurrentFileText();
    uint32_t position = gMessages.mPosition;
    // A node in a loaded unit selects that unit's text, and its position is used as it stands. The
    // fallback to the current token applies only to the design file, which the scanner reads.
    if (gMessages.mNode != kVifNullNode && vif_IsNodeAddress(gMessages.mNode))
        source = messages_LoadedUnitText(gMessages.mNode);
    else if (position == 0 && source.mStart != nullptr && lex_TokenStart != nullptr)
        position = lex_TokenPosition();
    const char *start = nullptr;
    const char *end = nullptr;
    if (source.mStart != nullptr && position != 0) {
        start = messages_SourceAt(source, position);
        end = messages_SpanEnd(source, start);
    }
    // Without text, without a position, or with a position past the end, the message appears
    // without excerpt and is not listed.
    bool excerpt = start != nullptr && start < source.mEnd;
    // The error listing shows the design file: a follow-up line at a loaded unit is listed
    // under its main message.
    if (excerpt && (source.mCurrentFile || text[0] == ' ')) {
        // The span is stored as offsets from the start of its text, and the message is cut to 131
        // characters.
        gMessageStack.push_back({start - source.mStart, end - source.mStart,
                                 std::string(text, std::min(length, kMessagesStackText)),
                                 gMessages.mGroup});
        gMessages.mListed = true;
    }
    if (!gMessages.mNoPrint) {
        std::string shown =
            excerpt ? messages_Excerpt(source, position, start, end) : std::string();
        // A carriage return in a message becomes a line break on output, while gMessageStack keeps
        // it as written.
        for (const char *scan = text; *scan != '\0'; scan++)
            shown += *scan == '\r' ? '\n' : *scan;
        msg_PrintSeverity(gSession.mEmittingSeverity, "%s\n", shown.c_str());
    }
    // Used up by this message, so that the next one does not inherit its place.
    gMessages.mPosition = 0;
    gMessages.mNode = kVifNullNode;
}

const char *msg_SourceLineText(bool inCurrentFile, vifRef inUnitRecord, uint32_t inPosition) {
    T_MessagesText text;
    if (!inCurrentFile && inUnitRecord != 0)
        text = messages_UnitText(inUnitRecord);
    // Also reached when the unit kept no text; the position is then looked up in the design file.
    // The result points into the whole text and is not terminated at the line end.
    if (text.mStart == nullptr)
        text = messages_CurrentFileText();
    return text.mStart != nullptr ? messages_SourceAt(text, inPosition) : nullptr;
}

const char *vif_SourceTextOfNode(vifNode inNode, bool inEnd, bool inSavedOnly,
                                 const char *&outText) {
    outText = nullptr;
    int32_t page = inNode != kVifNullNode ? vif_FindPageOfAddress(inNode) : -1;
    if (page < 0)
        return nullptr;
    vifRef record =
        gVifStore.mUnits[vif_Word(gVifStore.mPages[static_cast<size_t>(page)], VIF_PAGE_UNIT)];
    vifRef source = vif_Word(record, VIF_UNIT_SOURCE_TEXT);
    if (source == 0 || (inSavedOnly && vif_Text(source)[0] == '\0'))
        return nullptr;
    T_MessagesText text = messages_UnitText(record);
    // The stored text is empty or could not be delimited in its page: both pointers are then its
    // start, at distance 0.
    if (text.mStart == nullptr) {
        outText = vif_Text(source);
        return outText;
    }
    outText = text.mStart;
    // The end position is used only when the node has one; otherwise the start position serves,
    // even if inEnd is set.
    uint32_t position = inEnd && vif_HasAttribute(inNode, vifAttr_has_end_srcpos)
                            ? vifGet_has_end_srcpos(inNode)
                            : msg_NodePosition(inNode);
    return messages_SourceAt(text, position);
}
