// The formula scanner. Numbers take a scale suffix that may stand apart from them (1 K is
// 1000) and one unit letter directly behind, which changes nothing; a name directly followed by
// "(" opens a call or an electrical reference. An unexpected character stops the scan and
// fails the parse.
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "formula_grammar.h"
#include "kernel/core/formula_parse.h"

namespace {

// Cuts formula text into tokens, one for each formula_NextToken call. formula_BeginScan makes a
// private copy and sets the cursor, the first character of a token selects the number, name or
// operator scanner, and that scanner moves the cursor past what it took. formula_EndScan frees the
// copy, so token texts are separate allocations. Once sFailed is set, calls return 0, the end of
// the text, until the next formula_BeginScan.
char *sText = nullptr;
const char *sCursor = nullptr;
bool sFailed = false;

struct T_Scale {
    const char *mSuffix;
    double mFactor;
};

// MEG before M, so that the longer suffix wins.
const T_Scale kScales[] = {{"MEG", 1e6}, {"F", 1e-15}, {"P", 1e-12}, {"N", 1e-9}, {"U", 1e-6},
                           {"M", 1e-3},  {"K", 1e3},   {"X", 1e6},   {"G", 1e9},  {"T", 1e12}};
constexpr const char *kUnitLetters = "AFHMSVW_";

bool isDigit(char inChar) {
    return inChar >= '0' && inChar <= '9';
}
bool isLetter(char inChar) {
    return isalpha(static_cast<unsigned char>(inChar)) != 0;
}
bool isNameCharacter(char inChar) {
    // strchr also finds the terminator of its string, so '\0' must be excluded or names would run
    // past the end of the text.
    return isLetter(inChar) || isDigit(inChar) ||
           (inChar != '\0' && strchr("_$.[]", inChar) != nullptr);
}
bool isBlank(char inChar) {
    return inChar == ' ' || inChar == '\t';
}

// Stops the scan: the parser sees the end of the text and the parse fails.
int stop() {
    sFailed = true;
    return 0;
}

char *copyText(const char *inStart, const char *inEnd) {
    char *text = strndup(inStart, static_cast<size_t>(inEnd - inStart));
    if (text == nullptr)
        formula_ParseError("unable to parse formula '%s' (out of memory)\n", gFormulaParse.mText);
    return text;
}

// 1.5MEGV gives 1.5, then the factor 1e6, then skips V: 1500000. In 10F the F is taken as the
// scale 1e-15, since scales are tried before unit letters. After an exponent no scale is read, so
// 1e3K ends before K.
int scanNumber(FORMULA_YYSTYPE *outValue) {
    const char *start = sCursor;
    const char *p = start;
    while (isDigit(*p))
        p++;
    if (*p == '.') {
        p++;
        while (isDigit(*p))
            p++;
    }
    bool exponent = false;
    if (*p == 'e' || *p == 'E') {
        // Looks ahead without committing: p moves only when a digit follows, so in 2EX the number
        // is 2 and the E stays for the next token.
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            q++;
        if (isDigit(*q)) {
            while (isDigit(*q))
                q++;
            p = q;
            exponent = true;
        }
    }
    // The digits alone, read in the C locale whatever the host set.
    double value = 0.0;
    std::from_chars(start, p, value);
    if (!exponent) {
        const char *q = p;
        // The blanks are consumed only if a suffix follows them; otherwise p still points right
        // behind the digits.
        while (isBlank(*q) || *q == '\r')
            q++;
        for (const T_Scale &scale : kScales) {
            size_t length = strlen(scale.mSuffix);
            if (strncasecmp(q, scale.mSuffix, length) == 0) {
                value *= scale.mFactor;
                p = q + length;
                break;
            }
        }
    }
    if (*p != '\0' && strchr(kUnitLetters, toupper(static_cast<unsigned char>(*p))) != nullptr)
        p++;
    outValue->mNumber.mText = copyText(start, p);
    outValue->mNumber.mValue = value;
    sCursor = p;
    return outValue->mNumber.mText != nullptr ? FTOK_NUMBER : stop();
}

// IF, THEN and ELSE followed by a bracket, by the kind of bracket.
int keywordToken(const char *inStart, size_t inLength, char inBracket) {
    static const struct {
        const char *mWord;
        int mParen;
        int mBrace;
    } kKeywords[] = {{"IF", FTOK_IF_PAREN, FTOK_IF_BRACE},
                     {"THEN", FTOK_THEN_PAREN, FTOK_THEN_BRACE},
                     {"ELSE", FTOK_ELSE_PAREN, FTOK_ELSE_BRACE}};
    for (const auto &keyword : kKeywords) {
        // Comparing the length first keeps longer names that merely begin with a keyword, such as
        // IFX, from matching.
        if (strlen(keyword.mWord) == inLength && strncasecmp(inStart, keyword.mWord, inLength) == 0)
            return inBracket == '(' ? keyword.mParen : keyword.mBrace;
    }
    return 0;
}

// Blanks and tabs may stand before the bracket, and the bracket becomes part of the token: SIN (
// gives FTOK_FUNCTION_OPEN, V( gives FTOK_VI_OPEN. Before a brace only a keyword absorbs it;
// another name stays FTOK_NAME and the brace is read next.
int scanName(FORMULA_YYSTYPE *outValue) {
    const char *start = sCursor;
    const char *p = start + 1;
    while (isNameCharacter(*p))
        p++;
    const char *bracket = p;
    while (isBlank(*bracket))
        bracket++;
    int token = FTOK_NAME;
    if (*bracket == '(' || *bracket == '{') {
        int keyword = keywordToken(start, static_cast<size_t>(p - start), *bracket);
        if (keyword != 0) {
            sCursor = bracket + 1;
            return keyword;
        }
        if (*bracket == '(')
            token = FTOK_FUNCTION_OPEN;
    }
    outValue->mText = copyText(start, p);
    if (outValue->mText == nullptr)
        return stop();
    sCursor = token == FTOK_NAME ? p : bracket + 1;
    if (token == FTOK_FUNCTION_OPEN && formula_LookupElectrical(outValue->mText) < 9)
        token = FTOK_VI_OPEN;
    return token;
}

// Operators of one or two characters; 0 for a character that starts none.
int scanOperator() {
    const char *p = sCursor;
    struct {
        const char *mText;
        int mToken;
    } static const kPairs[] = {{"**", '^'},     {">=", FTOK_GE},  {"<=", FTOK_LE}, {"==", FTOK_EQ},
                               {"!=", FTOK_NE}, {"&&", FTOK_AND}, {"||", FTOK_OR}};
    // Pairs are tried before single characters, otherwise >= would be cut after >. ** yields the
    // same token as ^. A lone = or & is in neither list and ends as an unexpected character.
    for (const auto &pair : kPairs) {
        if (p[0] == pair.mText[0] && p[1] == pair.mText[1]) {
            sCursor += 2;
            return pair.mToken;
        }
    }
    if (strchr("+-*/%^><!(){},?:", *p) == nullptr)
        return 0;
    sCursor++;
    return static_cast<unsigned char>(*p);
}

} // namespace

int16_t formula_BeginScan(const char *inText) {
    sFailed = false;
    sText = strdup(inText);
    sCursor = sText;
    if (sText == nullptr) {
        formula_ParseError("unable to parse formula '%s' (out of memory)\n", inText);
        return 0;
    }
    return 1;
}

void formula_EndScan() {
    free(sText);
    sText = nullptr;
    sCursor = nullptr;
}

bool formula_ScanFailed() {
    return sFailed;
}

int formula_NextToken(FORMULA_YYSTYPE *outValue) {
    if (sFailed)
        return 0;
    while (isBlank(*sCursor) || *sCursor == '\r' || *sCursor == '\n')
        sCursor++;
    char c = *sCursor;
    if (c == '\0')
        return 0;
    // .5 starts a number, but a dot without a digit behind it falls through to scanOperator, which
    // refuses it.
    if (isDigit(c) || (c == '.' && isDigit(sCursor[1])))
        return scanNumber(outValue);
    if (isLetter(c) || c == '_')
        return scanName(outValue);
    int token = scanOperator();
    if (token != 0)
        return token;
    formula_ParseError("unexpected character '%c' found in formula '%s'\n", c, gFormulaParse.mText);
    return stop();
}
