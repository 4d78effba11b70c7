// The reverse analyser's output layer: pieces written with the line-length rule, new lines with
// indentation, and the stored comments put back at their places.
#include <cctype>
#include <cstdarg>
#include <cstring>

#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/reverse.h"

// Writes VHDL text through one shared state, gReverse, and puts comments back into it. Text passes
// through reverse_PrintText, which breaks lines and keeps state.column true; reverse_NewLine
// starts lines at the current indentation. Comments come from two sources: comment nodes lying in
// the item lists, matched by source line, and the unit's stored source text, scanned for what
// stands before and after the unit. For the list comments, state.currentLine tells how far the
// source has been covered and state.lastCommentLine which comment was printed last, so a comment
// reached by two routes appears once.
ReverseState gReverse;

namespace {

// A piece formatted in a string of its own: long names and strings never overrun.
std::string reverse_Format(const char *inFormat, va_list inArgs) {
    // Measuring the length uses up an argument list, so the first pass runs on a copy and inArgs
    // stays fresh for the second.
    va_list copy;
    va_copy(copy, inArgs);
    int length = vsnprintf(nullptr, 0, inFormat, copy);
    va_end(copy);
    // A formatting error (negative length) and an empty result both become an empty piece.
    if (length <= 0)
        return std::string();
    // The extra byte holds the terminator vsnprintf writes; the resize below drops it again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    vsnprintf(text.data(), text.size(), inFormat, inArgs);
    text.resize(static_cast<size_t>(length));
    return text;
}

// Lines of a comment in a stored source text: "--" outside strings up to the end of the line.
struct SourceComment {
    int32_t line;
    std::string text; // after the two hyphens
};

// Walks the text from its start, lines counted from 1: the comments in order and, when the
// keyword is given, the line where it first appears outside comments and strings (0 when never).
std::vector<SourceComment> reverse_ScanSource(const char *inText, const char *inKeyword,
                                              int32_t &outKeywordLine) {
    std::vector<SourceComment> comments;
    outKeywordLine = 0;
    // A null keyword gives length 0, which turns the keyword search off and leaves outKeywordLine
    // at 0.
    size_t keywordLength = inKeyword != nullptr ? strlen(inKeyword) : 0;
    int32_t line = 1;
    for (const char *p = inText; *p != '\0'; p++) {
        if (*p == '\n') {
            line++;
        } else if (*p == '"') {
            // A string also ends at the line's end, so an unclosed quote cannot swallow the lines
            // below it. A doubled quote inside a string reads as two strings side by side.
            for (p++; *p != '\0' && *p != '\n' && *p != '"'; p++) {
            }
            // The loop's own p++ would step over this newline uncounted, and would step past the
            // terminator, so both cases are settled here.
            if (*p == '\n')
                line++;
            else if (*p == '\0')
                break;
        } else if (*p == '-' && p[1] == '-') {
            const char *end = strchr(p, '\n');
            size_t length = end != nullptr ? size_t(end - p) : strlen(p);
            std::string text(p + 2, length - 2);
            // Text with CR LF line ends would otherwise keep the CR, and the comparison with the
            // own header lines would fail.
            while (!text.empty() && text.back() == '\r')
                text.pop_back();
            comments.push_back({line, text});
            // Leaves p on the comment's last character, so the next round sees the newline and
            // counts it. For "--ab" the length is 4 and p moves 3, onto the b.
            p += length - 1;
        } else if (keywordLength != 0 && outKeywordLine == 0 &&
                   strncasecmp(p, inKeyword, keywordLength) == 0 &&
                   (p == inText || !isalnum(static_cast<unsigned char>(p[-1])))) {
            outKeywordLine = line;
        }
    }
    return comments;
}

// The lines the reverse analyser writes itself before a unit: a text it printed and analysed
// again gives them back as comments, which must not pile up round after round.
bool reverse_IsOwnHeaderLine(const std::string &inText) {
    static const char *const kOwnLines[] = {kReverseBannerText, " library STD;", " library WORK;",
                                            " use STD.STANDARD.all;"};
    // The two leading hyphens are already cut off, so this matches a rule of 72 hyphens in the
    // source.
    if (inText == std::string(70, '-'))
        return true;
    for (const char *own : kOwnLines)
        if (inText == own)
            return true;
    return false;
}

// A comment of the stored text on its own line; the first of a run after a blank line.
void reverse_PrintSourceComment(const SourceComment &inComment, bool &ioFirst) {
    // For the first comment, one line end closes the open line and the next leaves the blank one.
    if (ioFirst)
        reverse_NewLine();
    ioFirst = false;
    reverse_NewLine();
    reverse_Print("--%s", inComment.text.c_str());
}

// The text stays null when the call sets none, and both callers test for that.
const char *reverse_StoredText(vifNode inUnit) {
    const char *text = nullptr;
    vif_SourceTextOfNode(inUnit, false, true, text);
    return text;
}

} // namespace

void reverse_PrintText(const std::string &inPiece) {
    ReverseState &state = gReverse;
    auto length = static_cast<int32_t>(inPiece.size());
    // The break goes before the piece and adds no indentation. A piece is never split, so one
    // longer than the limit still overruns its line.
    if (state.column + length > kReverseLineLength) {
        fputc('\n', state.output);
        state.column = 0;
    }
    fwrite(inPiece.data(), 1, inPiece.size(), state.output);
    // After a piece with line ends, only the part behind the last one counts: "ab\ncd" has 5
    // characters, the last line end at 2, and leaves column 2.
    size_t lastLineEnd = inPiece.rfind('\n');
    if (lastLineEnd == std::string::npos)
        state.column += length;
    else
        state.column = static_cast<int32_t>(inPiece.size() - lastLineEnd - 1);
}

// The text of one call is measured as a whole, so words that must stay on one line belong in one
// call.
void reverse_Print(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    std::string piece = reverse_Format(inFormat, args);
    va_end(args);
    reverse_PrintText(piece);
}

void reverse_NewLine() {
    ReverseState &state = gReverse;
    fputc('\n', state.output);
    state.column = 0;
    // Very deep indentation falls back to 4 in the state itself, so later lines keep the new value
    // until a caller sets another.
    if (state.indentation >= 80)
        state.indentation = 4;
    // Goes through reverse_PrintText so that the column counts the spaces.
    for (int32_t i = 0; i < state.indentation; i++)
        reverse_PrintText(" ");
}

// Ends with a new line, because text printed behind it would become part of the comment.
void reverse_PrintComment(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    std::string text = reverse_Format(inFormat, args);
    va_end(args);
    reverse_PrintText("-- " + text);
    reverse_NewLine();
}

// Written as a VHDL comment on a line of its own. The line is left open, so the next text must
// start with a new line.
void reverse_PrintNotExpressible(const char *inConstruct, const std::string &inName) {
    reverse_NewLine();
    reverse_Print("-- VIF Error: %s%s%s cannot be expressed in VHDL'87", inConstruct,
                  inName.empty() ? "" : " ", inName.c_str());
}

// Makes wrapped lines start relative to the present column: at column 20 with offset 2 they begin
// at 22. The caller must store the returned old value back when its construct is done.
int32_t reverse_HangIndentation(int32_t inOffset) {
    int32_t old = gReverse.indentation;
    gReverse.indentation = gReverse.column + inOffset;
    return old;
}

// Lets callers ask about nodes of different kinds; an attribute the kind lacks reads as 0, the
// same as one stored as 0.
uint32_t reverse_Attr(vifNode inNode, int inAttribute) {
    if (!vif_HasAttribute(inNode, inAttribute))
        return 0;
    return vif_Word(inNode, vif_WordIndex(vif_KindOf(inNode), inAttribute));
}

// Takes a symbol entry as it is and reaches a declaration's entry through has_id. A missing entry
// or name gives an empty string.
std::string reverse_SimpleName(vifNode inDeclarationOrEntry) {
    vifNode entry = inDeclarationOrEntry;
    if (vif_KindOf(entry) != va_symbol_entry_in_table)
        entry = reverse_Attr(entry, vifAttr_has_id);
    if (entry == kVifNullNode)
        return std::string();
    vifRef name = vifGet_has_simple_name(entry);
    return name != 0 ? std::string(vif_Text(name)) : std::string();
}

// A basic VHDL identifier cannot begin with an underscore, so such a name cannot be one written in
// the source.
bool reverse_IsGeneratedName(const std::string &inName) {
    return !inName.empty() && inName[0] == '_';
}

std::string reverse_LabelOf(vifNode inStatement) {
    std::string name = reverse_SimpleName(reverse_Attr(inStatement, vifAttr_has_label));
    return reverse_IsGeneratedName(name) ? std::string() : name;
}

// Position 0 means the node has none. Callers tracking the output pass state.currentLine as
// default, so such a node does not move the line.
int32_t reverse_LineOf(vifNode inNode, int32_t inDefault) {
    uint32_t position = reverse_Attr(inNode, vifAttr_has_srcpos);
    return position != 0 ? static_cast<int32_t>(msg_LineOfPosition(position)) : inDefault;
}

int32_t reverse_EndLineOf(vifNode inNode, int32_t inDefault) {
    uint32_t position = reverse_Attr(inNode, vifAttr_has_end_srcpos);
    return position != 0 ? static_cast<int32_t>(msg_LineOfPosition(position)) : inDefault;
}

bool reverse_IsComment(vifNode inNode) {
    return vif_KindOf(inNode) == va_vhdl_comment;
}

// Relies on the list's comments being in line order, since the search gives up at the first one
// beyond inLine. outText is left untouched when nothing is found.
bool reverse_CommentTextAt(vifList inList, int32_t inLine, std::string &outText) {
    for (vifRef cell = reverse_FirstCell(inList); cell != 0; cell = reverse_NextCell(cell)) {
        vifNode item = reverse_CellNode(cell);
        if (!reverse_IsComment(item))
            continue;
        int32_t line = reverse_LineOf(item, 0);
        if (line > inLine)
            return false;
        if (line == inLine) {
            outText = vif_Text(vifGet_has_str_rep(item));
            return true;
        }
    }
    return false;
}

namespace {

// The line an item begins on for comment placement: assignments by their targets.
int32_t reverse_ItemLine(vifNode inItem) {
    int kind = vif_KindOf(inItem);
    // A target without a position falls back to the statement's own line.
    if (kind == va_signal_assign_stm)
        return reverse_LineOf(vifGet_has_signal_name(inItem), reverse_LineOf(inItem, 0));
    if (kind == va_variable_assign_stm)
        return reverse_LineOf(vifGet_has_variable_name(inItem), reverse_LineOf(inItem, 0));
    return reverse_LineOf(inItem, 0);
}

} // namespace

bool reverse_LineHasItem(vifList inList, int32_t inLine) {
    for (vifRef cell = reverse_FirstCell(inList); cell != 0; cell = reverse_NextCell(cell)) {
        vifNode item = reverse_CellNode(cell);
        if (item != kVifNullNode && !reverse_IsComment(item) && reverse_ItemLine(item) == inLine)
            return true;
    }
    return false;
}

// Placement 2 starts a new line before the comment, 1 starts one after it, and 0 does neither. The
// result is true only when a comment was written.
bool reverse_PrintCommentAt(vifList inList, int32_t inLine, int inPlacement, const char *inPrefix) {
    ReverseState &state = gReverse;
    if (!state.comments || inLine == state.lastCommentLine)
        return false;
    std::string text;
    if (!reverse_CommentTextAt(inList, inLine, text))
        return false;
    if (inPlacement == 2)
        reverse_NewLine();
    reverse_Print("%s--%s", inPrefix, text.c_str());
    if (inPlacement == 1)
        reverse_NewLine();
    state.lastCommentLine = inLine;
    return true;
}

void reverse_PrintTrailingComment(vifList inList, vifNode inNode, bool inEndLine, int inPlacement) {
    ReverseState &state = gReverse;
    if (!state.comments || inNode == kVifNullNode)
        return;
    int32_t line = inEndLine ? reverse_EndLineOf(inNode, state.currentLine)
                             : reverse_LineOf(inNode, state.currentLine);
    // The covered line never moves back here: a node that lies before it prints no comment.
    if (line < state.currentLine)
        return;
    // Moves on even when no comment is found. reverse_PrintCommentItem then skips a comment at or
    // before this line when the walk reaches it.
    state.currentLine = line;
    reverse_PrintCommentAt(inList, line, inPlacement, " ");
}

void reverse_PrintCurrentLineComment(vifList inList) {
    reverse_PrintCommentAt(inList, gReverse.currentLine, 0, " ");
}

bool reverse_PrintCommentsBetween(vifList inList, int32_t inFrom, int32_t inTo, int inPlacement) {
    if (!gReverse.comments)
        return false;
    bool printed = false;
    for (vifRef cell = reverse_FirstCell(inList); cell != 0; cell = reverse_NextCell(cell)) {
        vifNode item = reverse_CellNode(cell);
        if (!reverse_IsComment(item))
            continue;
        int32_t line = reverse_LineOf(item, 0);
        if (line <= inFrom || line >= inTo ||
            !reverse_PrintCommentAt(inList, line, inPlacement, ""))
            continue;
        printed = true;
        // A comment printed here is not printed again when its list is walked.
        if (line > gReverse.currentLine)
            gReverse.currentLine = line;
    }
    return printed;
}

void reverse_PrintCommentItem(vifList inList, vifNode inComment) {
    ReverseState &state = gReverse;
    int32_t line = reverse_LineOf(inComment, 0);
    if (line <= state.currentLine)
        return;
    // A comment sharing its line with an item is left to that item's trailing comment; just the
    // covered line advances.
    if (!reverse_LineHasItem(inList, line))
        reverse_PrintCommentAt(inList, line, 2, "");
    state.currentLine = line;
}

int32_t reverse_PrintHeaderComments(vifNode inUnit, const char *inKeyword) {
    const char *text = reverse_StoredText(inUnit);
    if (text == nullptr)
        return 0;
    int32_t keywordLine = 0;
    std::vector<SourceComment> comments = reverse_ScanSource(text, inKeyword, keywordLine);
    bool first = true;
    for (const SourceComment &comment : comments) {
        // When the keyword was not found its line is 0, and the comments of the whole text count
        // as header.
        if (keywordLine != 0 && comment.line >= keywordLine)
            break;
        if (!reverse_IsOwnHeaderLine(comment.text))
            reverse_PrintSourceComment(comment, first);
    }
    return keywordLine;
}

void reverse_PrintTrailerComments(vifNode inUnit, int32_t inFromLine) {
    const char *text = reverse_StoredText(inUnit);
    if (text == nullptr)
        return;
    int32_t keywordLine = 0;
    bool first = true;
    for (const SourceComment &comment : reverse_ScanSource(text, nullptr, keywordLine)) {
        if (comment.line < inFromLine)
            continue;
        // A comment on the unit's last line stays behind the text already there; later ones get
        // their own lines.
        if (comment.line == inFromLine)
            reverse_Print(" --%s", comment.text.c_str());
        else
            reverse_PrintSourceComment(comment, first);
    }
}

// Tells a caller whether a real item still follows; 0 in gives 0 out.
vifRef reverse_NextRealItem(vifRef inCell) {
    vifRef cell = inCell != 0 ? reverse_NextCell(inCell) : 0;
    while (cell != 0 &&
           (reverse_CellNode(cell) == kVifNullNode || reverse_IsComment(reverse_CellNode(cell))))
        cell = reverse_NextCell(cell);
    return cell;
}

// An empty list, or one with just null elements, also gives true.
bool reverse_IsCommentOnlyList(vifList inList) {
    for (vifRef cell = reverse_FirstCell(inList); cell != 0; cell = reverse_NextCell(cell)) {
        vifNode item = reverse_CellNode(cell);
        if (item != kVifNullNode && !reverse_IsComment(item))
            return false;
    }
    return true;
}

void reverse_CloseDeclarativeList(vifList inList) {
    vifNode last = vif_LastElement(inList);
    if (last != kVifNullNode && !reverse_IsComment(last))
        return;
    // With comments off, a list of nothing but comments printed nothing and needs no line end; a
    // list with real items before its last comment still gets one.
    if (!reverse_IsCommentOnlyList(inList) || gReverse.comments)
        reverse_NewLine();
}

int32_t reverse_ListLength(vifList inList) {
    int32_t count = 0;
    vif_ForEachElement(inList, [&](vifNode) { count++; });
    return count;
}
