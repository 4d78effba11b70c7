// The schema of the intermediate form: kinds, attributes, classes and enumeration literals as
// read-only tables generated from schema.def. The numbering is shared with the code generator.
#pragma once

#include <cstdint>

constexpr int kVifBadValue = 0;
constexpr int kVifFirstType = 1;
constexpr int kVifFirstEnumType = 8;
constexpr int kVifLastType = 21;
constexpr int kVifBadNode = 22;
constexpr int kVifFirstKind = 23;
constexpr int kVifLastKind = 206;
// Also the request code of a list link cell.
constexpr int kVifLastNode = 207;
constexpr int kVifFirstClass = 208;
constexpr int kVifLastClass = 286;
// Also the request code of a list header.
constexpr int kUdLastClass = 287;
constexpr int kUdLastNode = 288;
constexpr int kUdBadValue = 289;
constexpr int kVifNameCount = 290;
constexpr int kVifLastAttribute = 192;
constexpr int kVifAttributeCount = 194; // 0 VIF_BadAttribute to 193 UD_LastAttribute
constexpr int kVifMaxAttributes = 18;
constexpr int kVifClassCount = kVifLastClass - kVifFirstClass + 1;

// Attribute numbers the store and the unit file touch themselves.
constexpr int kVifHasVoid = 1;
constexpr int kVifHasTmp = 141;

// How a word of a node is stored: the unit file and the loader walk nodes by this.
enum T_VifStorage : uint8_t {
    VIF_STORE_ZERO,  // kind word, extension and scratch words: stored as they must read
    VIF_STORE_PLAIN, // integers, positions, enumeration ordinals
    VIF_STORE_NODE,
    VIF_STORE_LIST,
    VIF_STORE_TEXT,
    VIF_STORE_EIGHT, // an 8-byte integer or double
};

// Names of types, kinds and classes by number (0 to 289), of attributes (0 to 193).
extern const char *const kVifKindNames[kVifNameCount];
extern const char *const kVifAttributeNames[kVifAttributeCount];
// Slot type of an attribute: a type, kind or class number; a list is the negated element
// number; 0 is the extension word.
extern const int16_t kVifAttributeSlots[kVifAttributeCount];
// The copy class of each data type (1 enumeration, 2 plain word, 3 Int_64, 4 Real, 5 Double,
// 6 text).
extern const uint8_t kVifTypeCopyClasses[kVifLastType + 1];
extern const uint8_t kVifKindAttributeCounts[kVifNameCount];
extern const uint8_t kVifKindAttributes[kVifNameCount][kVifMaxAttributes];
extern const uint8_t kVifKindFlags[kVifNameCount][kVifMaxAttributes];
extern const int8_t kVifWordIndexes[kVifNameCount][kVifAttributeCount];
extern const uint8_t kVifKindStorage[kVifNameCount][kVifMaxAttributes + 1];
extern const uint8_t kVifClassMembers[kVifClassCount][kVifNameCount];
extern const uint8_t kVifEnumLiteralCounts[kVifLastType + 1];
extern const char *const *const kVifEnumLiterals[kVifLastType + 1];

// Words of a node of the kind (attribute count + 1); 0 for numbers that are not node kinds.
inline int vif_NodeWords(int inKind) {
    return inKind >= kVifFirstKind && inKind <= kVifLastKind ? kVifKindAttributeCounts[inKind] + 1
                                                             : 0;
}

// Word of the attribute in a node of the kind, or -1 when the kind does not carry it.
inline int vif_WordIndex(int inKind, int inAttribute) {
    if (inKind < 0 || inKind >= kVifNameCount || inAttribute < 0 ||
        inAttribute >= kVifAttributeCount)
        return -1;
    return kVifWordIndexes[inKind][inAttribute];
}

// Whether a kind (or class) is a member of a class; a kind is a member of itself.
inline bool vif_IsMember(int inClass, int inKindOrClass) {
    if (inClass == inKindOrClass)
        return true;
    if (inClass < kVifFirstClass || inClass > kVifLastClass || inKindOrClass < 0 ||
        inKindOrClass >= kVifNameCount)
        return false;
    return kVifClassMembers[inClass - kVifFirstClass][inKindOrClass] != 0;
}
