/*
 * Formats the netlist's text and breaks its lines, with all state kept in the one global
 * gNetlistText. WritePiece formats its arguments, decides from the running column whether to
 * break, and passes the text to put, which does the writing and notes the first failure.
 * OpenNetlistText has to set the file first; without one, put drops the text while columns and
 * error counts still move. The section functions write through the same path and then change the
 * continuation for what follows.
 */
#include "netlist_text.h"

#include <cerrno>
#include <cstdarg>
#include <vector>

T_NetlistText gNetlistText;

namespace {

constexpr size_t kBreakColumn = 70;

__attribute__((format(printf, 1, 0))) std::string formatted(const char *inFormat,
                                                            va_list inArguments) {
    va_list measure;
    // The first vsnprintf uses up the list it is given, so measuring works on a copy and the
    // arguments stay fresh for the second call.
    va_copy(measure, inArguments);
    int length = vsnprintf(nullptr, 0, inFormat, measure);
    va_end(measure);
    if (length <= 0)
        return "";
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    vsnprintf(buffer.data(), buffer.size(), inFormat, inArguments);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// Writes the text as it stands; the first failure is kept for the run to report.
void put(const std::string &inText) {
    if (gNetlistText.mFile == nullptr || inText.empty())
        return;
    // A short write may leave errno at 0; EIO then keeps the mark from looking like success.
    if (fwrite(inText.data(), 1, inText.size(), gNetlistText.mFile) != inText.size() &&
        gNetlistText.mWriteError == 0)
        gNetlistText.mWriteError = errno != 0 ? errno : EIO;
}

const char *switchLine(T_SectionLanguage inSection) {
    switch (inSection) {
    case SECTION_SPICE:
        return ">>> SPICE";
    case SECTION_VERILOG:
        return ">>> VERILOG";
    case SECTION_VHDL:
        return ">>> VHDL";
    case SECTION_NONE:
        break;
    }
    return "";
}

} // namespace

void OpenNetlistText(FILE *inFile) {
    // LocateConfiguration settles the bracket style before the file is opened, and the reset below
    // would lose it.
    T_BracketStyle style = gNetlistText.mBracketStyle;
    gNetlistText = T_NetlistText();
    gNetlistText.mFile = inFile;
    gNetlistText.mBracketStyle = style;
}

// The order of the tests decides, not the position in the text: "<[" gives BRACKETS_SQUARE.
T_BracketStyle BracketStyleFromText(const std::string &inText) {
    if (inText.find('[') != std::string::npos)
        return BRACKETS_SQUARE;
    if (inText.find('(') != std::string::npos)
        return BRACKETS_PARENTHESES;
    if (inText.find('{') != std::string::npos)
        return BRACKETS_BRACES;
    if (inText.find('<') != std::string::npos)
        return BRACKETS_ANGLE;
    return BRACKETS_NONE;
}

T_TextFrame SaveTextFrame() {
    return {gNetlistText.mContinuation, gNetlistText.mLineEnd};
}

void RestoreTextFrame(const T_TextFrame &inFrame) {
    gNetlistText.mContinuation = inFrame.mContinuation;
    gNetlistText.mLineEnd = inFrame.mLineEnd;
}

void SetContinuation(const char *inContinuation) {
    gNetlistText.mContinuation = inContinuation;
}

void SetLineEnd(const char *inLineEnd) {
    gNetlistText.mLineEnd = inLineEnd;
}

// At column 65 a piece of 4 characters makes 69 and stays, while one of 5 makes 70 and moves.
// Behind "\n+ " the column is then 5 + 3 - 1 = 7.
void WritePiece(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    std::string piece = formatted(inFormat, arguments);
    va_end(arguments);
    T_NetlistText &text = gNetlistText;
    // A piece that starts its line stays on it: a break there would only add an empty line,
    // and a continuation behind it would join the statement before.
    if (text.mColumn > 0 && text.mColumn + piece.size() >= kBreakColumn) {
        put(text.mContinuation);
        // The continuation's newline does not count.
        text.mColumn = piece.size() + text.mContinuation.size() - 1;
    } else {
        text.mColumn += piece.size();
    }
    put(piece);
}

void EndLine() {
    gNetlistText.mColumn = 0;
    put(gNetlistText.mLineEnd);
}

// The block goes straight to put, so a long message is not broken at the column limit.
void ReportError(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    std::string message = formatted(inFormat, arguments);
    va_end(arguments);
    gNetlistText.mErrorCount++;
    gNetlistText.mColumn = 0;
    put("\n* " + std::string(70, '-') + "\n* ERROR: " + message + "\n");
}

void EnterSection(T_SectionLanguage inSection) {
    if (gNetlistText.mSection != inSection)
        SwitchSection(inSection);
}

// The switch line still ends with the line end in force; only the continuation changes, and only
// afterwards.
void SwitchSection(T_SectionLanguage inSection) {
    WritePiece("%s", switchLine(inSection));
    EndLine();
    SetContinuation(inSection == SECTION_SPICE ? kContinueSpice : kContinueBare);
    gNetlistText.mSection = inSection;
}
