// The scanner reads the design file in place: tokens are spans of the text, a byte of marks
// per character records token continuations, reserved words and comments for the excerpts and
// the stored source, and every lexical fault is reported and scanned past.
#include "vhdl_analyser/scanner/scanner.h"

#include <algorithm>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Turns the text into tokens by looking at the class of the current character and handing over to
// the routine for words, numbers, quoted text or delimiters. Each works on the shared cursor and
// gLex.mChar, the character at the cursor, and returns a token code, or -1 when lex_NextToken must
// go on looking. The order of use is lex_PrepareSource, filling the text and lex_SetSourceLength
// (or lex_SetSource for all three), then lex_Init, lex_NextToken and finally lex_FreeTables.
// Positions pack the column into the top 8 bits and the line into the lower 24.
bool lex_Vhdl93Switch = true;
bool lex_AmsSwitch = true;
int16_t lex_TokenCode = 0;
char *lex_TokenStart = nullptr;
char *lex_Cursor = nullptr;
int32_t lex_Line = 1;
char *lex_LineStart = nullptr;
// Start of the token before the current one; the driver uses it to find where a finished unit's
// last line ends.
char *lex_PreviousTokenStart = nullptr;
char *lex_UnitTextStart = nullptr;
// Marks counted from lex_UnitTextStart, not from the start of the file: the two pointers have to
// move together.
uint8_t *lex_Marks = nullptr;
uint16_t lex_Classes[256];
bool lex_EndOfInputFlag = false;
bool lex_InsideUnit = false;
// Value of the digit run scanned last, so a fraction or an exponent overwrites that of the integer
// part.
int32_t lex_BasedValue = 0;

namespace {

// The text with a NUL and spare bytes, then one mark per byte, in one zeroed mapping that starts
// on a large page: a long design file is filled page by page, and each small page is one fault.
class T_LexBlock {
public:
    T_LexBlock() = default;
    T_LexBlock(const T_LexBlock &) = delete;
    T_LexBlock &operator=(const T_LexBlock &) = delete;
    T_LexBlock &operator=(T_LexBlock &&ioOther) noexcept {
        // The old mapping ends up in the source object, whose destructor unmaps it.
        std::swap(mMapping, ioOther.mMapping);
        std::swap(mMappingBytes, ioOther.mMappingBytes);
        std::swap(mText, ioOther.mText);
        std::swap(mMarks, ioOther.mMarks);
        return *this;
    }
    ~T_LexBlock() {
        if (mMapping != nullptr)
            munmap(mMapping, mMappingBytes);
    }

    // Room for a text of that length; false when the system has none.
    bool Allocate(size_t inLength) {
        constexpr size_t kLarge = size_t(2) << 20;
        // Room for text and marks, each with the spare bytes. For 1000 characters that is 2016
        // bytes, with the marks starting 1008 bytes after the text.
        size_t bytes = 2 * (inLength + kLexSpare);
        // The extra 2 MiB leave space to move the start up to a large-page boundary wherever the
        // system puts the mapping.
        size_t mapped = bytes + kLarge;
        void *mapping =
            mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            return false;
        *this = T_LexBlock();
        mMapping = mapping;
        mMappingBytes = mapped;
        // Rounds up to a multiple of 2 MiB: 0x100000 becomes 0x200000, and an aligned address
        // stays as it is.
        auto start = (reinterpret_cast<uintptr_t>(mapping) + kLarge - 1) & ~uintptr_t(kLarge - 1);
        if (bytes >= kLarge)
            madvise(reinterpret_cast<void *>(start), (bytes + kLarge - 1) & ~(kLarge - 1),
                    MADV_HUGEPAGE);
        mText = reinterpret_cast<char *>(start);
        mMarks = reinterpret_cast<uint8_t *>(mText + inLength + kLexSpare);
        return true;
    }
    char *Text() const { return mText; }
    uint8_t *Marks() const { return mMarks; }

private:
    static constexpr size_t kLexSpare = 8;
    void *mMapping = nullptr;
    size_t mMappingBytes = 0;
    char *mText = nullptr;
    uint8_t *mMarks = nullptr;
};

struct T_LexSource {
    T_LexBlock mBlock;
    char *mEnd = nullptr;    // the NUL that ends the text
    unsigned char mChar = 0; // the current character, a to z upper-cased
    // The same apostrophe begins a literal in ('a') and an attribute in x'range, so each scanning
    // routine leaves word here of what may follow its token.
    bool mLiteral = false;   // an apostrophe now starts a character literal
    int mBitBase = 0;        // 0 binary, 1 octal, 2 hexadecimal
    bool mPercent = false;
};

T_LexSource gLex;

struct T_LexWord {
    const char *mText;
    int16_t mCode;
};

const char *const kLexDirectives[][2] = {
    {"SYNOPSYS TRANSLATE_OFF", "SYNOPSYS TRANSLATE_ON"},
    {"SYNOPSYS SYNTHESIS_OFF", "SYNOPSYS SYNTHESIS_ON"},
    {"PRAGMA TRANSLATE_OFF", "PRAGMA TRANSLATE_ON"},
    {"PRAGMA SYNTHESIS_OFF", "PRAGMA SYNTHESIS_ON"},
    {"RTL_SYNTHESIS OFF", "RTL_SYNTHESIS ON"},
};

// Reserved words in upper case, sorted, from the token names ("'abs'" -> "ABS").
const std::vector<std::pair<std::string, int16_t>> &lex_Words() {
    static const std::vector<std::pair<std::string, int16_t>> words = [] {
        std::vector<std::pair<std::string, int16_t>> list;
        for (int code = TOKEN_FIRST_WORD; code <= TOKEN_LAST_WORD; code++) {
            // Drops the quotes around the name: 'abs' has five characters, of which three are
            // taken from the second on.
            std::string word(kTokenNames[code] + 1, strlen(kTokenNames[code]) - 2);
            for (char &c : word)
                c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            list.emplace_back(word, static_cast<int16_t>(code));
        }
        std::sort(list.begin(), list.end());
        return list;
    }();
    return words;
}

uint16_t lex_ClassOf(unsigned char inChar) {
    return lex_Classes[inChar];
}

bool lex_AtEnd() {
    return lex_Cursor >= gLex.mEnd;
}

// On the last character this reads the NUL behind the text, so the result is 0 there as well.
unsigned char lex_Next() {
    return lex_AtEnd() ? 0 : static_cast<unsigned char>(lex_Cursor[1]);
}

void lex_Error(const char *inFormat, ...) KORVA_PRINTF(1, 2);
void lex_Error(const char *inFormat, ...) {
    char text[512];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    uint32_t column = static_cast<uint32_t>(lex_Cursor - lex_LineStart + 1) & 0xff;
    msg_ReportAt(SEVERITY_ERROR, (column << 24) + (static_cast<uint32_t>(lex_Line) & 0xffffff),
                 text);
}

// Makes the character at the cursor current.
void lex_Take(bool inRaw) {
    // The end of the text shows as 0, which ends the digit and word loops without a test of their
    // own.
    if (lex_AtEnd()) {
        gLex.mChar = 0;
        return;
    }
    char checked = lex_CheckCharacter(*lex_Cursor);
    if (inRaw)
        *lex_Cursor = checked;
    auto c = static_cast<unsigned char>(checked);
    gLex.mChar = !inRaw && c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
    // Each character taken is first marked as continuing a token, and lex_StartToken clears the
    // mark where a new one begins. In "ab c" this leaves just the b marked.
    lex_Marks[lex_Cursor - lex_UnitTextStart] |= kLexMarkContinues;
}

void lex_StartToken() {
    lex_TokenStart = lex_Cursor;
    lex_Marks[lex_Cursor - lex_UnitTextStart] &= static_cast<uint8_t>(~kLexMarkContinues);
}

// Underscores of a run of letters, digits and underscores: the faults are given after it.
struct T_LexUnderscores {
    int mRun = 0;
    bool mMultiple = false;

    // The run falls back to 0 at another character, while mMultiple stays set: "a__b" ends with a
    // run of 0 but is still reported.
    void see(unsigned char inChar) {
        mRun = inChar == '_' ? mRun + 1 : 0;
        mMultiple = mMultiple || mRun >= 2;
    }
    void finish() {
        if (mMultiple) {
            lex_Error("Multiple consecutive underscore not allowed");
            lex_Advance();
        } else if (mRun > 0) {
            lex_Error("Trailing underscore not allowed");
            lex_Advance();
        }
    }
};

void lex_SkipLeadingUnderscore() {
    if (gLex.mChar == '_') {
        lex_Error("Leading underscore not allowed");
        lex_Advance();
    }
}

// Reads one run of digits into lex_BasedValue; inBased lets the first digit be A to F too. For 1F
// in base 16 the value goes from 1 to 1 * 16 + 15 = 31. A digit too large for the base is reported
// and left out of the value.
void lex_ScanDigits(int inBase, bool inBased) {
    uint32_t value = 0;
    lex_SkipLeadingUnderscore();
    unsigned char first = gLex.mChar;
    bool valid = inBased ? (first >= '0' && first <= '9') || (first >= 'A' && first <= 'F')
                         : (lex_ClassOf(first) & kLexDigit) != 0;
    if (!valid) {
        lex_Error("Literal has illegal or missing digits");
        lex_Advance();
        lex_BasedValue = 0;
        return;
    }
    T_LexUnderscores underscores;
    uint16_t mask = inBased ? 0x07 : 0x06;
    while ((lex_ClassOf(gLex.mChar) & mask) != 0) {
        unsigned char c = gLex.mChar;
        underscores.see(c);
        // 'A' is 65, so subtracting 55 gives 10, and F gives 15. Letters after F come to 16 or
        // more and fail the test against the base.
        if (c != '_') {
            // Above base 10 the digits 0 to 9 are always accepted.
            uint32_t digit = c <= '9' ? c - '0' : c - 55;
            if (digit >= static_cast<uint32_t>(inBase))
                lex_Error("Digit '%c' should match the specified base", c);
            else
                value = value * static_cast<uint32_t>(inBase) + digit; // wraps as unsigned
        }
        lex_Advance();
    }
    underscores.finish();
    lex_BasedValue = static_cast<int32_t>(value);
}

void lex_ScanDecimalDigits(int inBase) {
    lex_ScanDigits(inBase, false);
}

void lex_Exponent() {
    lex_Advance();
    if (gLex.mChar == '+' || gLex.mChar == '-')
        lex_Advance();
    lex_ScanDecimalDigits(10);
}

// The closing '#' or ':' of a based literal; an exponent may follow in either case.
void lex_CloseBased(unsigned char inOpening) {
    // Either sign closes the literal, and one that differs from the opening is reported but still
    // consumed. With neither there, nothing is consumed.
    if (gLex.mChar == '#' || gLex.mChar == ':') {
        if (gLex.mChar != inOpening)
            lex_Error("Missing a '%c'", inOpening);
        lex_Advance();
    } else {
        lex_Error("Missing a '%c'", inOpening);
    }
}

int16_t lex_Number() {
    gLex.mLiteral = false;
    lex_ScanDecimalDigits(10);
    unsigned char c = gLex.mChar;
    if (c == '#' || c == ':') {
        // Saved now, because scanning the digits overwrites lex_BasedValue: 2#101# reads 2 first
        // and then 5.
        int32_t base = lex_BasedValue;
        // Extended digits are written in either case: the first one is upper-cased as the
        // others are.
        lex_Advance();
        // A ':' may stand for '#', but in "7:=3" it belongs to the assignment. The cursor steps
        // back to the ':' so that the next call reads ':=' whole.
        if (c == ':' && gLex.mChar == '=') {
            lex_Cursor--;
            gLex.mChar = ':';
            return TOKEN_INTEGER;
        }
        bool valid = base >= 2 && base <= 16;
        if (!valid)
            lex_Error("Base '%ld' should be in the range 2 to 16", static_cast<long>(base));
        auto digits = [&] {
            if (valid)
                lex_ScanDigits(base, base > 10);
        };
        digits();
        if (gLex.mChar == '.') {
            lex_Advance();
            digits();
        }
        lex_CloseBased(c);
        if (gLex.mChar == 'E')
            lex_Exponent();
        return TOKEN_BASED;
    }
    if (c == '.') {
        lex_Advance();
        lex_ScanDecimalDigits(10);
        if (gLex.mChar == 'E')
            lex_Exponent();
        return TOKEN_FLOAT;
    }
    if (c == 'E')
        lex_Exponent();
    return TOKEN_INTEGER;
}

bool lex_BitDigitOk(unsigned char inChar) {
    // Letters arrive upper-cased, so testing A to F covers both cases.
    switch (gLex.mBitBase) {
    case 0:
        return inChar == '0' || inChar == '1';
    case 1:
        return inChar >= '0' && inChar <= '7';
    default:
        return (inChar >= '0' && inChar <= '9') || (inChar >= 'A' && inChar <= 'F');
    }
}

// A bit-string literal; false when it was dropped at a line end or the end of the text.
bool lex_BitString() {
    gLex.mBitBase = gLex.mChar == 'B' ? 0 : gLex.mChar == 'O' ? 1 : 2;
    gLex.mLiteral = false;
    lex_Advance();
    unsigned char opening = gLex.mChar;
    gLex.mPercent = opening == '%';
    lex_Advance();
    lex_SkipLeadingUnderscore();
    // An empty string such as B"" ends here, before the loop that demands a first digit.
    if (gLex.mChar == '"' || gLex.mChar == '%') {
        if (gLex.mChar != opening)
            lex_Error("Missing appropriate ending quote");
        lex_Advance();
        return true;
    }
    bool first = true;
    unsigned char previous = 0;
    // The first character is examined whatever its class, so that a line end or the end of the
    // text there gets its own handling.
    while (first || (lex_ClassOf(gLex.mChar) & 0x07) != 0) {
        unsigned char c = gLex.mChar;
        if (lex_AtEnd()) {
            lex_EndOfInput();
            return false;
        }
        // The line end stays current, so that lex_NextToken counts the line.
        if (c == '\n') {
            lex_Error("Non ending string before END_OF_LINE");
            return false;
        }
        if (c == '_' && previous == '_') {
            lex_Error("Multiple consecutive underscore not allowed");
            // A digit outside the base is reported, but the scan goes on, so several faults in one
            // literal are each given.
            lex_Advance();
        } else if (c != '_' && !lex_BitDigitOk(c)) {
            if (gLex.mBitBase == 0)
                lex_Error("Digit '%c' should be '0' or '1'", c);
            else if (gLex.mBitBase == 1)
                lex_Error("Digit '%c' should be in the range '0' to '7'", c);
            else
                lex_Error("Digit '%c' is not hexadecimal", c);
        }
        previous = c;
        first = false;
        lex_Advance();
    }
    if (previous == '_')
        lex_Error("Trailing underscore not allowed");
    if (gLex.mChar != opening)
        lex_Error("Missing appropriate ending quote");
    lex_Advance();
    return true;
}

// A word: a reserved word of the switched-on languages, a bit string or an identifier.
int16_t lex_Word() {
    // The quote has to follow the letter directly; otherwise B, O and X begin ordinary words.
    unsigned char next = lex_Next();
    if ((gLex.mChar == 'B' || gLex.mChar == 'O' || gLex.mChar == 'X') &&
        (next == '"' || next == '%'))
        return lex_BitString() ? TOKEN_BIT_STRING : -1;
    gLex.mLiteral = false;
    T_LexUnderscores underscores;
    std::string word;
    while ((lex_ClassOf(gLex.mChar) & 0x07) != 0) {
        underscores.see(gLex.mChar);
        word += static_cast<char>(gLex.mChar);
        lex_Advance();
    }
    // A word with an underscore fault is an identifier without a look at the reserved words.
    if (underscores.mMultiple || underscores.mRun > 0) {
        underscores.finish();
        return TOKEN_IDENTIFIER;
    }
    const auto &words = lex_Words();
    // The pair with code 0 sorts ahead of the same word with a positive code, so the search lands
    // on the word's own entry when there is one.
    auto found = std::lower_bound(words.begin(), words.end(), std::make_pair(word, int16_t(0)));
    if (found == words.end() || found->first != word)
        return TOKEN_IDENTIFIER;
    int16_t code = found->second;
    // A word of a switched-off language stays usable as a name; the note tells the user that it
    // would not be one elsewhere.
    if (kTokenLevels[code] == 1 && !lex_Vhdl93Switch) {
        msg_Report(SEVERITY_NOTE, lex_TokenPosition(),
                   "%s is a VHDL'93 keyword, try not to use it if you want to port",
                   kTokenNames[code]);
        return TOKEN_IDENTIFIER;
    }
    if (kTokenLevels[code] == 2 && !lex_AmsSwitch) {
        msg_Report(SEVERITY_NOTE, lex_TokenPosition(),
                   "%s is a VHDL_AMS keyword, try not to use it if you want to port",
                   kTokenNames[code]);
        return TOKEN_IDENTIFIER;
    }
    lex_MarkKeyword(lex_TokenStart, lex_Cursor);
    // After ALL, or a reserved word that names an attribute (t'range), an apostrophe is a tick
    // as after an identifier: t'range'left. Elsewhere it opens a literal: range 'a' to 'z'.
    gLex.mLiteral = code != TOKEN_ALL && lex_TokenCode != TOKEN_TICK;
    return code;
}

// Just a report: the character stays in the literal.
void lex_NonPrintable(unsigned char inChar) {
    if ((lex_ClassOf(inChar) & kLexGraphic) == 0)
        lex_Error("Non printable character in a string : ASCII (%ld)", static_cast<long>(inChar));
}

// A character literal, an extended identifier or a string; -1 when it was dropped.
int16_t lex_Quoted() {
    unsigned char opening = gLex.mChar;
    if (opening == '\'') {
        // After a name, a number or a ')' the apostrophe is a token by itself, as in x'range.
        if (!gLex.mLiteral) {
            lex_Advance();
            return TOKEN_TICK;
        }
        gLex.mLiteral = false;
        // Taken raw, since 'a' and 'A' are different literals. The character is not compared with
        // the apostrophe, so ''' is read as a literal too.
        lex_AdvanceRaw();
        if (lex_AtEnd()) {
            lex_EndOfInput();
            return -1;
        }
        if (gLex.mChar == '\n') {
            lex_Error("Non ending string before END_OF_LINE");
            return -1;
        }
        lex_NonPrintable(gLex.mChar);
        lex_AdvanceRaw();
        if (gLex.mChar != '\'')
            lex_Error("Missing ending \"'\"");
        lex_Advance();
        return TOKEN_CHARACTER;
    }
    gLex.mLiteral = false;
    bool extended = opening == '\\';
    for (lex_AdvanceRaw();; lex_AdvanceRaw()) {
        if (lex_AtEnd()) {
            lex_EndOfInput();
            return -1;
        }
        unsigned char c = gLex.mChar;
        // The unfinished literal is dropped with the line end still current, so the next pass of
        // lex_NextToken counts the line and goes on below it.
        if (c == '\n') {
            lex_Error(extended ? "Non ending extended identifier before END_OF_LINE"
                               : "Non ending string before END_OF_LINE");
            return -1;
        }
        // A doubled delimiter stands for one inside the text: in "a""b" the second quote is seen
        // here, the third makes the loop go on, and the last one, followed by something else, ends
        // it.
        if (c == opening) {
            lex_AdvanceRaw();
            if (gLex.mChar != opening)
                break;
            continue;
        }
        lex_NonPrintable(c);
        if (c == '"' && opening == '%')
            lex_Error("Cannot use '\"' when using percent sign as string delimiter");
    }
    return extended ? TOKEN_IDENTIFIER : TOKEN_STRING;
}

// The result points at the line end itself, or at the closing NUL on a last line without one.
char *lex_LineEnd(char *inFrom) {
    char *end = static_cast<char *>(memchr(inFrom, '\n', gLex.mEnd - inFrom));
    return end == nullptr ? gLex.mEnd : end;
}

// After a comment that holds an off directive, skips whole lines to its on directive.
void lex_SkipTranslateOff(const char *inComment) {
    for (const auto &pair : kLexDirectives) {
        if (!lex_PragmaMatches(inComment, pair[0]))
            continue;
        while (!lex_AtEnd()) {
            // The cursor is on a line end here. Line and line start are set before the next
            // character is taken, because taking it may report an error at that position.
            lex_Line++;
            lex_Cursor++;
            lex_LineStart = lex_Cursor;
            for (lex_Take(false); !lex_AtEnd() && gLex.mChar != '\n'; lex_Advance()) {
                // Clears the continuation mark of each skipped character, so the skipped text does
                // not look like part of a token.
                lex_StartToken();
                if (gLex.mChar == '-' && lex_Next() == '-' &&
                    lex_PragmaMatches(lex_Cursor + 2, pair[1])) {
                    char *end = lex_LineEnd(lex_Cursor);
                    lex_MarkComment(lex_Cursor, end);
                    lex_Cursor = end;
                    lex_Take(false);
                    return;
                }
            }
        }
        lex_EndOfInput();
        return;
    }
}

// The delimiter table; -1 when scanning goes on (a comment, a strange character).
int16_t lex_Delimiter() {
    unsigned char c = gLex.mChar;
    unsigned char next = lex_Next();
    // After most delimiters an apostrophe opens a literal, as in ('a'; after ')' or ']' it is a
    // tick, as in f(x)'length.
    gLex.mLiteral = c != ')' && c != ']';
    auto two = [](int16_t inCode) {
        lex_Advance();
        lex_Advance();
        return inCode;
    };
    auto one = [](int16_t inCode) {
        lex_Advance();
        return inCode;
    };
    switch (c) {
    case '!':
    case '|':
        return one(TOKEN_BAR);
    case '&':
        return one(TOKEN_AMPERSAND);
    case '(':
        return one(TOKEN_LEFT_PAREN);
    case ')':
        return one(TOKEN_RIGHT_PAREN);
    case '*':
        return next == '*' ? two(TOKEN_POWER) : one(TOKEN_STAR);
    case '+':
        return one(TOKEN_PLUS);
    case ',':
        return one(TOKEN_COMMA);
    case '-':
        if (next != '-')
            return one(TOKEN_MINUS);
        {
            char *start = lex_Cursor;
            char *end = lex_LineEnd(lex_Cursor);
            // lex_TokenStart is still the first dash here, which gives a kept comment its
            // position.
            lex_MarkComment(start, end);
            lex_Cursor = end;
            lex_Take(false);
            // Directives are looked for after the cursor has reached the line end, which is where
            // the skipping has to start.
            if (gSession.mCommand.mDirectives)
                lex_SkipTranslateOff(start + 2);
            if (lex_AtEnd())
                lex_EndOfInput();
        }
        return -1;
    case '.':
        return one(TOKEN_DOT);
    case '/':
        return next == '=' ? two(TOKEN_NOT_EQUAL) : one(TOKEN_SLASH);
    case ':':
        return next == '=' ? two(TOKEN_ASSIGN) : one(TOKEN_COLON);
    case ';':
        return one(TOKEN_SEMICOLON);
    case '<':
        return next == '=' ? two(TOKEN_LESS_EQUAL) : next == '>' ? two(TOKEN_BOX) : one(TOKEN_LESS);
    case '=':
        if (next == '=' && lex_AmsSwitch)
            return two(TOKEN_DOUBLE_EQUAL);
        // Without AMS the pair is reported and then read as two separate '=' tokens.
        if (next == '=')
            lex_Error("'%s' is a VHDL_AMS token: maybe you forgot to use option -kANALOG ?", "==");
        return next == '>' ? two(TOKEN_ARROW) : one(TOKEN_EQUAL);
    case '>':
        return next == '=' ? two(TOKEN_GREATER_EQUAL) : one(TOKEN_GREATER);
    case '[':
        return one(TOKEN_LEFT_BRACKET);
    case ']':
        return one(TOKEN_RIGHT_BRACKET);
    default:
        lex_Error("Strange char in source text (ASCII (%d))", static_cast<int>(c));
        lex_Advance();
        return -1;
    }
}

vifRef lex_Copy(bool inUpper) {
    std::string text(lex_TokenStart, lex_Cursor - lex_TokenStart);
    // The same cut to 7 bits as in lex_CheckCharacter. It is repeated because characters outside
    // raw scanning are not written back to the text.
    if (!lex_Vhdl93Switch)
        for (char &c : text)
            c = static_cast<char>(c & 0x7f);
    std::string copy;
    char first = text.empty() ? '\0' : text[0];
    bool quoted =
        first == '"' || first == '%' || first == '\'' || (lex_Vhdl93Switch && first == '\\');
    if (quoted) {
        for (size_t i = 0; i < text.size(); i++) {
            copy += text[i];
            // Copies a doubled delimiter once and skips its twin, so "a""b" becomes "a"b". The
            // bound keeps the closing delimiter from being taken as a twin, and character literals
            // are exempt because of '''.
            if (i > 0 && i + 1 < text.size() - 1 && first != '\'' && text[i] == first &&
                text[i + 1] == first)
                i++;
        }
        // Percent signs become quotes, so both spellings of a string give the same copy.
        if (first == '%' && copy.size() >= 2)
            copy.front() = copy.back() = '"';
    } else {
        for (char c : text) {
            auto u = static_cast<unsigned char>(c);
            // In Latin-1 the capitals lie 32 below these letters. 247 is the division sign and 255
            // has no capital in the set, so both stay as they are.
            bool lower = (u >= 'a' && u <= 'z') ||
                         (lex_Vhdl93Switch && ((u >= 224 && u <= 246) || (u >= 248 && u <= 254)));
            copy += inUpper && lower ? static_cast<char>(u - 32) : c;
        }
        // Does for bit strings what was done for strings: B%01% becomes B"01".
        if (copy.size() >= 3 && copy[1] == '%')
            copy[1] = copy.back() = '"';
    }
    return vif_NewString(copy.c_str());
}

} // namespace

// The one-step form for a text already in memory. The bytes are copied, so the caller's buffer is
// not needed afterwards.
void lex_SetSource(const char *inText, size_t inLength) {
    char *text = lex_PrepareSource(inLength);
    if (text == nullptr)
        throw std::bad_alloc();
    memcpy(text, inText, inLength);
    lex_SetSourceLength(inLength);
}

char *lex_PrepareSource(size_t inCapacity) {
    // This unmaps the previous text, so the pointers into it are cleared right after. The result
    // is null when there is no memory.
    gLex = T_LexSource();
    lex_UnitTextStart = lex_Cursor = lex_TokenStart = lex_LineStart = lex_PreviousTokenStart =
        nullptr;
    lex_Marks = nullptr;
    return gLex.mBlock.Allocate(inCapacity) ? gLex.mBlock.Text() : nullptr;
}

// The length may be smaller than the capacity but not larger. The byte at inLength has to be 0;
// the fresh mapping is zeroed, so it is unless the filling went past it.
void lex_SetSourceLength(size_t inLength) {
    gLex.mEnd = gLex.mBlock.Text() + inLength;
    lex_UnitTextStart = gLex.mBlock.Text();
    lex_Marks = gLex.mBlock.Marks();
    lex_Cursor = lex_TokenStart = lex_LineStart = lex_PreviousTokenStart = lex_UnitTextStart;
    lex_Line = 1;
}

// Needs a source that has been set, and goes back to its beginning. Both language switches have to
// be decided before, as the classes depend on the first.
int16_t lex_Init() {
    msg_ResetStack();
    lex_ResetTokenStacks();
    lex_InsideUnit = true;
    lex_EndOfInputFlag = false;
    gLex.mPercent = false;
    gLex.mBitBase = 0;
    gLex.mLiteral = false;
    // Filled before the changes below, which build on the plain table and would be wiped by a
    // later call.
    lex_InitTables();
    if (lex_Vhdl93Switch) {
        // With the switch on, a backslash opens an extended identifier; otherwise it has no class
        // but graphic and is reported as a strange character by lex_Delimiter.
        lex_Classes[static_cast<unsigned char>('\\')] = kLexQuote | kLexGraphic;
        for (int c = 127; c < 256; c++)
            lex_Classes[c] |= kLexGraphic;
    } else {
        lex_Classes[static_cast<unsigned char>('\\')] = kLexGraphic;
        for (int c = 127; c < 256; c++)
            lex_Classes[c] = 0;
    }
    lex_Cursor = lex_LineStart = lex_TokenStart = lex_UnitTextStart;
    lex_Line = 1;
    // Comes last, because taking the first character uses the cursor, the marks and the language
    // switch.
    lex_Take(false);
    return 1;
}

void lex_InitTables() {
    memset(lex_Classes, 0, sizeof lex_Classes);
    for (int c = 0; c < 256; c++) {
        // The letters of Latin-1, upper and lower case; 215 and 247 are the multiplication and
        // division signs.
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      (c >= 192 && c <= 255 && c != 215 && c != 247);
        if (letter)
            lex_Classes[c] |= kLexLetter;
        if (c >= '0' && c <= '9')
            lex_Classes[c] |= kLexDigit;
        if ((c >= 32 && c <= 126) || (c >= 160 && c <= 255))
            lex_Classes[c] |= kLexGraphic;
    }
    lex_Classes[static_cast<unsigned char>('_')] |= kLexUnderscore;
    lex_Classes[10] |= kLexLineEnd;
    for (int c : {' ', '\t', '\v', '\f', '\r'})
        lex_Classes[c] |= kLexBlank;
    // The no-break space of Latin-1 separates tokens like an ordinary blank.
    lex_Classes[160] |= kLexBlank;
    for (int c : {'"', '%', '\''})
        lex_Classes[c] |= kLexQuote;
}

void lex_FreeTables() {
    msg_ResetStack();
    lex_ResetTokenStacks();
    // Unmaps the text and the marks, hence the pointers set to null below. Strings made with
    // lex_Copy do not point into that text.
    gLex = T_LexSource();
    lex_Cursor = lex_TokenStart = lex_LineStart = lex_PreviousTokenStart = nullptr;
    lex_UnitTextStart = nullptr;
    lex_Marks = nullptr;
}

int16_t lex_NextToken() {
    lex_PreviousTokenStart = lex_TokenStart;
    // Tokens put back by a lookahead scan or a replay come first, and new text is scanned once
    // none is left.
    if (lex_PopPending()) {
        lex_RecordToken();
        return lex_TokenCode;
    }
    for (;;) {
        if (lex_EndOfInputFlag)
            return lex_TokenCode;
        // Done on each pass, so blanks and line ends lose their continuation mark and do not join
        // the token before them.
        lex_StartToken();
        if (lex_AtEnd()) {
            lex_EndOfInput();
            return lex_TokenCode;
        }
        // Without the graphic bit a character has at most one class, so plain comparisons are
        // enough. Punctuation and control characters come out as 0 and go to lex_Delimiter.
        uint16_t kind = lex_ClassOf(gLex.mChar) & static_cast<uint16_t>(~kLexGraphic);
        int16_t code = -1;
        if (kind == kLexLetter) {
            code = lex_Word();
        } else if (kind == kLexDigit) {
            code = lex_Number();
        } else if (kind == kLexUnderscore) {
            lex_Error("Leading underscore not allowed");
            lex_Advance();
        } else if (kind == kLexBlank) {
            lex_Advance();
        } else if (kind == kLexLineEnd) {
            // Line number and line start change before the advance, since taking the next
            // character may report an error that needs them.
            lex_Line++;
            lex_LineStart = lex_Cursor + 1;
            lex_Advance();
        } else if (kind == kLexQuote) {
            code = lex_Quoted();
        } else {
            code = lex_Delimiter();
        }
        if (code >= 0) {
            lex_TokenCode = code;
            lex_RecordToken();
            return code;
        }
    }
}

vifRef lex_CopyTokenUpper() {
    return lex_Copy(true);
}

vifRef lex_CopyTokenText() {
    return lex_Copy(false);
}

// Rebuilds a token from its start alone by following the continuation marks. The character after a
// token loses its mark only when scanning goes on from there, so the token after it has to be
// begun already.
vifRef lex_LexemeTextAt(const char *inStart) {
    std::string text(1, *inStart);
    for (const char *p = inStart + 1;
         p < gLex.mEnd && (lex_Marks[p - lex_UnitTextStart] & kLexMarkContinues) != 0; p++)
        text += *p;
    for (char &c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return vif_NewString(text.c_str());
}

uint32_t lex_TokenPosition() {
    uint32_t column = static_cast<uint32_t>(lex_TokenStart - lex_LineStart + 1) & 0xff;
    return (column << 24) + (static_cast<uint32_t>(lex_Line) & 0xffffff);
}

// In VHDL'87 mode a character above 127 is reported and loses its top bit: 233 becomes 105, an
// 'i'.
char lex_CheckCharacter(char inCharacter) {
    auto c = static_cast<unsigned char>(inCharacter);
    if (lex_Vhdl93Switch || c < 128)
        return inCharacter;
    lex_Error("Strange char in source text (ASCII (%d)) interpreted as \"%c\" ", c, c & 0x7f);
    return static_cast<char>(c & 0x7f);
}

void lex_Advance() {
    // At the end the cursor stays put, so repeated calls do no harm and keep giving 0.
    if (!lex_AtEnd())
        lex_Cursor++;
    lex_Take(false);
}

void lex_AdvanceRaw() {
    if (!lex_AtEnd())
        lex_Cursor++;
    lex_Take(true);
}

// A blank in the directive matches a run of one or more blanks or tabs in the comment, and case
// does not matter. The closing NUL differs from each directive character, so the comparison cannot
// run past the text.
bool lex_PragmaMatches(const char *inComment, const char *inDirective) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const char *p = inComment;
    while (blank(*p))
        p++;
    for (const char *d = inDirective; *d != '\0'; d++) {
        if (*d == ' ') {
            if (!blank(*p))
                return false;
            while (blank(*p))
                p++;
            continue;
        }
        if (toupper(static_cast<unsigned char>(*p)) != *d)
            return false;
        p++;
    }
    // A text written on Windows ends its lines with a carriage return.
    return blank(*p) || *p == '\n' || *p == '\r' || *p == '\0';
}

void lex_MarkKeyword(const char *inStart, const char *inEnd) {
    for (const char *p = inStart; p < inEnd; p++)
        lex_Marks[p - lex_UnitTextStart] |= kLexMarkKeyword;
}

void lex_MarkComment(char *inStart, char *inEnd) {
    for (const char *p = inStart; p < inEnd; p++)
        lex_Marks[p - lex_UnitTextStart] |= kLexMarkComment;
    // The marks are set in any case; keeping the text as a node depends on the option.
    if (gSession.mCommand.mComments)
        lex_KeepComment(inStart, inEnd);
}

void lex_KeepComment(char *inStart, char *inEnd) {
    if (!sem_KeepComments)
        return;
    // The text after the two dashes, without a carriage return of a line written on Windows.
    char *end = inEnd;
    // The length test keeps the end from falling before the text: "--" alone gives an empty
    // comment.
    if (end > inStart + 2 && end[-1] == '\r')
        end--;
    std::string text(inStart + 2, end);
    vifRef copy = vif_NewString(text.c_str());
    // During a lookahead scan the comment waits among the tokens, because the construct it belongs
    // to has not been parsed yet.
    if (!lex_RecordComment(copy, inStart, inEnd))
        lex_AttachComment(copy);
}

void lex_AttachComment(vifRef inText) {
    AnalysisState &state = gAnalysis;
    vifNode region = state.currentRegionNode;
    // Outside a region there is no node to hold the comment, and it is dropped.
    if (region == kVifNullNode)
        return;
    vifNode comment = vif_AllocPermanentNode(va_vhdl_comment);
    vifSet_has_str_rep(comment, inText);
    vifSet_has_srcpos(comment, lex_TokenPosition());
    vifNode construct = state.currentConstruct;
    if (state.inDeclarativePart && vif_HasAttribute(construct, vifAttr_has_decl_s)) {
        vifList items = vifGet_has_decl_s(construct);
        // Compared before the append, while items is still the handle read from the construct;
        // afterwards the construct and the state both get the resulting handle.
        bool current = items != kVifEmptyList && items == state.currentDeclarationList;
        vif_Append(items, va_ITEM, comment);
        vifSet_has_decl_s(construct, items);
        if (current)
            state.currentDeclarationList = items;
        return;
    }
    if (!vif_HasAttribute(region, vifAttr_has_stm_s))
        return;
    vifList statements = vifGet_has_stm_s(region);
    // A comment may come before the first statement, so the list is made here, with sequential
    // statements for process and subprogram bodies and concurrent ones otherwise.
    if (statements == kVifEmptyList) {
        int kind = vif_KindOf(region);
        bool sequential = kind == va_process_stm || kind == va_func_body || kind == va_proc_body;
        statements = vif_NewList(sequential ? va_SEQUENTIAL_STM : va_CONCURRENT_STM);
        vifSet_has_stm_s(region, statements);
    }
    vif_Append(statements, va_ITEM, comment);
    state.currentStatementList = statements;
}

// Either throws T_FileAbort, when the text ends inside a unit of a design file, or returns with
// the flag set, so callers have to be ready for both.
void lex_EndOfInput() {
    if (gSession.mCommand.mVerbose)
        msg_EmitErrorText("End Of File");
    lex_EndOfInputFlag = true;
    if (gParse.mNoUnitYet) {
        // Cleared before the report, so an empty file is not taken for one that ends inside a
        // unit.
        lex_InsideUnit = false;
        msg_Report(SEVERITY_FAILURE, 0, "Design file is empty");
    }
    if (lex_InsideUnit && gMessages.mInDesignFile) {
        gParse.mEndInsideUnit = true;
        throw T_FileAbort();
    }
}

const char *lex_SourceStart() {
    // The end pointer tells whether a text is ready; between lex_PrepareSource and
    // lex_SetSourceLength this still gives null.
    return gLex.mEnd != nullptr ? gLex.mBlock.Text() : nullptr;
}

const char *lex_SourceEnd() {
    return gLex.mEnd;
}

// Counts from the start of the whole text, so it stays right for any point after the unit start
// has moved.
uint8_t lex_MarkAt(const char *inPoint) {
    return gLex.mBlock.Marks()[inPoint - gLex.mBlock.Text()];
}

// For a unit starting at offset 500 both bases move there, so the index p - lex_UnitTextStart
// still reaches the mark of p. Moving one alone would shift the marks against the text.
void lex_MoveUnitStart(char *inStart) {
    lex_Marks = gLex.mBlock.Marks() + (inStart - gLex.mBlock.Text());
    lex_UnitTextStart = inStart;
}
