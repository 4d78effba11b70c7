// The tokens that the lexer hands to the parser: their codes, what each one carries in its value
// word, and the keyword groups of the language modes. Everything here comes from one table,
// tokens.def; the parser declares its terminals with the same codes.
//
// A token is a code and a value word:
// - 0 (V2K_TOKEN_END_OF_INPUT): the end of all input;
// - 1 to 255: a character that starts no token, returned as itself (the grammar accepts none);
//   V2K_TOKEN_UNDEFINED stands for a NUL character, which would otherwise read as the end;
// - V2K_TOKEN_<name>: the named tokens of tokens.def.
// The value word holds what the token's V2K_TokenValueKind says; a token of kind NONE leaves it
// as the previous token set it.
#pragma once

#include <cstddef>
#include <cstdint>

class V2K_PtrArray;
class V2K_Session;

enum V2K_TokenCode : int {
    V2K_TOKEN_END_OF_INPUT = 0,
    V2K_TOKEN_UNDEFINED = 257,
#define V2K_TOKEN(inCode, inName, inText, inValue) V2K_TOKEN_##inName = inCode,
#define V2K_KEYWORD(inCode, inName, inText, inGroups) V2K_TOKEN_##inName = inCode,
#define V2K_AMS_FUNCTION(inText, inToken, inFunction)
#include "verilog_compiler/front_end/tokens.def"
#undef V2K_TOKEN
#undef V2K_KEYWORD
#undef V2K_AMS_FUNCTION
};

// What a token's value word holds.
enum class V2K_TokenValueKind : uint8_t {
    // Nothing: the word is left as it was.
    NONE,
    // The line on which the token stands (keywords and some operators).
    LINE,
    // An interned text (V2K_InternedString's text): names, numbers, base and digit texts.
    TEXT,
    // A new string from V2K_StrDup, owned by whoever takes the token: strings and system names.
    COPY,
    // A Verilog-AMS function code, 73 to 120 (V2K_Session::kNoAmsFunction when unknown).
    FUNCTION,
    // A new V2K_PtrArray of the interned lines of a protected block, owned by the taker.
    LINES,
};

union V2K_TokenValue {
    int32_t mLine;
    int32_t mFunction;
    const char *mText;
    char *mCopy;
    V2K_PtrArray *mLines;
};

// The language groups whose keywords a session reserves (V2K_SelectKeywords).
enum V2K_KeywordGroup : unsigned {
    V2K_KEYWORDS_1995 = 1u << 0,
    V2K_KEYWORDS_2001 = 1u << 1,
    V2K_KEYWORDS_AMS = 1u << 2,
};

// One named token: its code, its name in tokens.def, its text (the punctuation or keyword as
// written, or a word naming a token class), the kind of its value, and for a keyword the
// groups that reserve it (0 for other tokens).
struct V2K_TokenKind {
    int mCode;
    const char *mName;
    const char *mText;
    V2K_TokenValueKind mValue;
    unsigned mKeywordGroups;
};

// A Verilog-AMS function name: reserved with the AMS group, scanned as the token class mToken
// with the function code as its value.
struct V2K_AmsFunction {
    const char *mText;
    int mToken;
    int mFunction;
};

// The named token of a code, or null (characters, end of input, unused codes).
const V2K_TokenKind *V2K_FindTokenKind(int inCode);
// What the value word of a token of that code holds (NONE for characters and the end).
V2K_TokenValueKind V2K_TokenValueOf(int inCode);
// Frees what a token's value owns (COPY and LINES); a caller that drops a token calls it.
void V2K_ReleaseTokenValue(int inCode, V2K_TokenValue &ioValue);

// Every named token and every Verilog-AMS function name, in table order.
const V2K_TokenKind *V2K_TokenKinds(size_t *outCount);
const V2K_AmsFunction *V2K_AmsFunctions(size_t *outCount);

// The groups the session's language mode reserves: level 0 Verilog-1995, level 1 (the default)
// Verilog-2001 as well, and the Verilog-AMS words with "--ams".
unsigned V2K_KeywordGroupsOf(const V2K_Session &inSession);
// Enters the keywords of those groups into the session's tables.
void V2K_SelectKeywords(V2K_Session &ioSession);
