// The token table and the keyword selection of the language modes.
#include "verilog_compiler/front_end/tokens.h"

#include <iterator>

#include "verilog_compiler/front_end/session.h"

namespace {

using enum V2K_TokenValueKind;

// tokens.def is expanded with macros that turn each token and keyword into a row and drop the
// function names. Keywords get the value kind LINE and their groups; other tokens get 0 groups.
const V2K_TokenKind kTokenKinds[] = {
#define V2K_TOKEN(inCode, inName, inText, inValue) {inCode, #inName, inText, inValue, 0},
#define V2K_KEYWORD(inCode, inName, inText, inGroups) {inCode, #inName, inText, LINE, inGroups},
#define V2K_AMS_FUNCTION(inText, inToken, inFunction)
#include "verilog_compiler/front_end/tokens.def"
#undef V2K_TOKEN
#undef V2K_KEYWORD
#undef V2K_AMS_FUNCTION
};

// The second expansion keeps only the function names. The macros are undefined after each pass so
// that the next can define them anew.
const V2K_AmsFunction kAmsFunctions[] = {
#define V2K_TOKEN(inCode, inName, inText, inValue)
#define V2K_KEYWORD(inCode, inName, inText, inGroups)
#define V2K_AMS_FUNCTION(inText, inToken, inFunction) {inText, V2K_TOKEN_##inToken, inFunction},
#include "verilog_compiler/front_end/tokens.def"
#undef V2K_TOKEN
#undef V2K_KEYWORD
#undef V2K_AMS_FUNCTION
};

// These bounds must enclose every code in tokens.def: T_TokenIndex subtracts the first one and
// stores without a check. The 233 slots without a row stay null where a code is unused.
constexpr int kFirstNamedToken = 258;
constexpr int kLastNamedToken = 490;

// The table's rows by code, made on first use.
struct T_TokenIndex {
    const V2K_TokenKind *mRows[kLastNamedToken - kFirstNamedToken + 1] = {};

    T_TokenIndex() {
        for (const V2K_TokenKind &kind : kTokenKinds)
            mRows[kind.mCode - kFirstNamedToken] = &kind;
    }
};

} // namespace

const V2K_TokenKind *V2K_FindTokenKind(int inCode) {
    static const T_TokenIndex sIndex;
    // Characters, the end of input and V2K_TOKEN_UNDEFINED (257) lie below the range and would
    // index before the array.
    if (inCode < kFirstNamedToken || inCode > kLastNamedToken)
        return nullptr;
    return sIndex.mRows[inCode - kFirstNamedToken];
}

V2K_TokenValueKind V2K_TokenValueOf(int inCode) {
    const V2K_TokenKind *kind = V2K_FindTokenKind(inCode);
    return kind != nullptr ? kind->mValue : NONE;
}

void V2K_ReleaseTokenValue(int inCode, V2K_TokenValue &ioValue) {
    switch (V2K_TokenValueOf(inCode)) {
    case COPY:
        V2K_Free(ioValue.mCopy);
        // The pointer is cleared because a later token of kind NONE leaves the value word as it
        // stands.
        ioValue.mCopy = nullptr;
        break;
    case LINES:
        delete ioValue.mLines;
        ioValue.mLines = nullptr;
        break;
    // Interned texts belong to the string table and are shared, so they are not freed; the other
    // kinds hold plain numbers or nothing.
    default:
        break;
    }
}

const V2K_TokenKind *V2K_TokenKinds(size_t *outCount) {
    *outCount = std::size(kTokenKinds);
    return kTokenKinds;
}

const V2K_AmsFunction *V2K_AmsFunctions(size_t *outCount) {
    *outCount = std::size(kAmsFunctions);
    return kAmsFunctions;
}

// The groups are bits: level 1 with AMS gives 1 + 2 + 4 = 7, level 0 with AMS gives 5.
unsigned V2K_KeywordGroupsOf(const V2K_Session &inSession) {
    unsigned groups = V2K_KEYWORDS_1995;
    if (inSession.languageLevel() == 1)
        groups |= V2K_KEYWORDS_2001;
    if (inSession.isAmsMode())
        groups |= V2K_KEYWORDS_AMS;
    return groups;
}

void V2K_SelectKeywords(V2K_Session &ioSession) {
    unsigned groups = V2K_KeywordGroupsOf(ioSession);
    // One shared group bit is enough to enter a keyword; tokens with 0 groups never match, so
    // punctuation stays out.
    for (const V2K_TokenKind &kind : kTokenKinds)
        if ((kind.mKeywordGroups & groups) != 0)
            ioSession.addKeyword(kind.mText, kind.mCode);
    // Function names carry no group bits of their own, so this test alone keeps them out of the
    // other modes.
    if ((groups & V2K_KEYWORDS_AMS) == 0)
        return;
    for (const V2K_AmsFunction &function : kAmsFunctions)
        ioSession.addAmsFunction(function.mText, function.mToken, function.mFunction);
}
