// Parameter values as a device-model plug-in reads them, through the published interface only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korva_api.h"

namespace {

// What a plug-in's LoadModel takes from a card: the named static reals, by name.
std::vector<std::string> readCard(const T_ParamValueArray *inCard) {
    std::vector<std::string> taken;
    for (int32_t i = 0; i < inCard->mCount; i++) {
        const T_ParamValue *value = inCard->mItems[i];
        // LEVEL is skipped here because its kind marks it as consumed, although it has a name and
        // a number.
        if (value->mKind == PARAM_EMPTY || value->mKind == PARAM_CONSUMED)
            continue;
        // The unnamed 3 and the text value FILE fail this test, so just IS and N remain. N passes
        // although its text is the parameter NPAR.
        if (KORVA_ParamIsStaticRealNamed(nullptr, value))
            taken.push_back(std::string(KORVA_ParamGetDisplayString(value)) + "->" +
                            std::to_string(value->mValue));
    }
    return taken;
}

TEST(PluginParameterValues, ACardReadsAsAPluginSeesIt) {
    T_ParamValue level = {PARAM_CONSUMED, "LEVEL", "2", 2};
    T_ParamValue is = {PARAM_REAL, "IS", "1E-14", 1e-14};
    T_ParamValue n = {PARAM_PARAMETER, "N", "NPAR", 1.5};
    T_ParamValue positional = {PARAM_REAL, nullptr, "3", 3};
    T_ParamValue text = {PARAM_TEXT, "FILE", "data.txt", 0};
    T_ParamValue *items[] = {&level, &is, &n, &positional, &text};
    T_ParamValueArray card = {8, 5, items};
    EXPECT_EQ(readCard(&card),
              (std::vector<std::string>{"IS=1E-14->0.000000", "N=NPAR->1.500000"}));

    T_ParamValueArray *copy = KORVA_ParamValueArrayClone(&card);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->mCount, 5);
    for (int32_t i = 0; i < copy->mCount; i++) {
        // The clone has its own value objects but points to the same texts, so those texts must
        // stay valid as long as the copy is used.
        EXPECT_NE(copy->mItems[i], items[i]);
        EXPECT_EQ(copy->mItems[i]->mText, items[i]->mText); // texts are shared
    }
    EXPECT_EQ(readCard(copy), readCard(&card));
    KORVA_ParamValueArrayFree(copy);

    // A plain number without a name counts as a formula and as a static real value, but not as an
    // identifier.
    EXPECT_EQ(KORVA_ParamIsIdentifier(nullptr, &positional), 0);
    EXPECT_EQ(KORVA_ParamIsFormula(nullptr, &positional), 1);
    EXPECT_EQ(KORVA_ParamIsStaticRealValue(nullptr, &positional), 1);
}

} // namespace
