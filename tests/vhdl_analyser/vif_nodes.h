// Nodes of the intermediate form built and read by attribute name in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/store.h"

inline constexpr int kUnitConstant = 53;
inline constexpr int kUnitDesign = 59;
inline constexpr int kUnitEntity = 62;
inline constexpr int kUnitInt64 = 97;
inline constexpr int kUnitReal = 135;
inline constexpr int kUnitSymbol = 159;
inline constexpr int kUnitTolerance = 204;
inline constexpr int kUnitItemClass = 257;
inline constexpr uint32_t kUnitTime = 1700000000;

inline void unitSet(vifNode inNode, const char *inAttribute, uint32_t inValue) {
    int kind = static_cast<int>(vif_Word(inNode, 0));
    for (int a = 0; a < kVifAttributeCount; a++)
        if (strcmp(kVifAttributeNames[a], inAttribute) == 0) {
            ASSERT_GT(vif_WordIndex(kind, a), 0) << inAttribute;
            vif_Word(inNode, vif_WordIndex(kind, a)) = inValue;
            return;
        }
    FAIL() << inAttribute;
}

inline uint32_t unitGet(vifNode inNode, const char *inAttribute) {
    int kind = static_cast<int>(vif_Word(inNode, 0));
    for (int a = 0; a < kVifAttributeCount; a++)
        if (strcmp(kVifAttributeNames[a], inAttribute) == 0)
            return vif_Word(inNode, vif_WordIndex(kind, a));
    return 0;
}
