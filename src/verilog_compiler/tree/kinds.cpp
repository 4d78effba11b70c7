// The kind-name table and the conversions between keywords and type codes.
#include "verilog_compiler/tree/kinds.h"

namespace {

// Translates the tree's numeric codes: kinds to names and operator families, keywords to type
// codes and back. The names and the enum expand the same kinds.def, so they stay in step. The
// family tests compare ranges, so they depend on the order of the entries there.
const char *const kKindNames[] = {
#define V2K_KIND(inName) "V2K_" #inName,
#include "verilog_compiler/tree/kinds.def"
#undef V2K_KIND
};

constexpr int kKindCount = static_cast<int>(sizeof kKindNames / sizeof kKindNames[0]);
static_assert(kKindCount == V2K_LAST_NODE + 1, "one name per kind");

// Keyword codes 9 to 24 (wire .. time) and the type each declares.
constexpr int kFirstTypeKeyword = 9;
// Indexed by keyword minus 9: reg is 10, so entry 1 gives type 15. Type 13 has no entry, as no
// keyword in this range declares it.
constexpr int kTypeOfKeyword[] = {3, 15, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 18, 19};

} // namespace

const char *V2K_KindName(int inKind) {
    return inKind >= 0 && inKind < kKindCount ? kKindNames[inKind] : nullptr;
}

bool V2K_IsArithmeticKind(int inKind) {
    return inKind >= V2K_ADD && inKind <= V2K_EXP;
}

bool V2K_IsBitwiseKind(int inKind) {
    return inKind >= V2K_BITXNOR && inKind <= V2K_BITOR;
}

bool V2K_IsShiftKind(int inKind) {
    return inKind >= V2K_LSHIFT && inKind <= V2K_ARSHIFT;
}

bool V2K_IsEqualityKind(int inKind) {
    return inKind >= V2K_LOGEQUALITY && inKind <= V2K_CASEINEQUALITY;
}

bool V2K_IsComparisonKind(int inKind) {
    return inKind >= V2K_LT && inKind <= V2K_GEQ;
}

bool V2K_IsTruthKind(int inKind) {
    return V2K_IsEqualityKind(inKind) || V2K_IsComparisonKind(inKind) || inKind == V2K_LOGAND ||
           inKind == V2K_LOGOR;
}

int V2K_KeywordToTypeCode(int inKeywordCode) {
    if (inKeywordCode >= kFirstTypeKeyword && inKeywordCode <= V2K_KW_TIME)
        return kTypeOfKeyword[inKeywordCode - kFirstTypeKeyword];
    return inKeywordCode == V2K_KW_NET_WITHOUT_TYPE ? V2K_TYPE_UNTYPED_NET : V2K_TYPE_ABSENT;
}

int V2K_TypeCodeToKeyword(int inTypeCode) {
    if (inTypeCode == V2K_TYPE_UNTYPED_NET)
        return V2K_KW_NET_WITHOUT_TYPE;
    // Searches the table backwards from its values: type 14 matches entry 11 and gives keyword 20,
    // while 0, 1 and 13 match nothing and end at -1.
    for (int keyword = kFirstTypeKeyword; keyword <= V2K_KW_TIME; keyword++)
        if (inTypeCode != V2K_TYPE_WREAL &&
            kTypeOfKeyword[keyword - kFirstTypeKeyword] == inTypeCode)
            return keyword;
    return -1;
}
