#include "kernel/netlist/tolerance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/shell/session.h"
#include "korva/tolerances.h"
#include "model_fixture.h"

namespace {

using Tolerances = ModelTest;

TEST_F(Tolerances, DisciplinesGiveValuesCompanionsAndTexts) {
    struct Case {
        const char *mName;
        double mValue;
        const char *mDot;
        const char *mInteg;
        const char *mDisplay;
        const char *mUnit;
    };
    const Case cases[] = {
        {"ELECTRICAL_VOLTAGE", 1e-3, "ELECTRICAL_SLEW", "ELECTRICAL_AREA", "Voltage", "V"},
        // Absent from the file: every default.
        {"THERMAL_FLUX", 1e-6, "DEFAULT_DOT", "DEFAULT_INTEG", "THERMAL_FLUX", ""},
    };
    for (const Case &c : cases) {
        T_Tolerance *tolerance = tolerance_Instantiate(c.mName);
        ASSERT_NE(tolerance, nullptr) << c.mName;
        EXPECT_DOUBLE_EQ(tolerance->mValue, c.mValue) << c.mName;
        EXPECT_STREQ(tolerance->mDotName, c.mDot) << c.mName;
        EXPECT_STREQ(tolerance->mIntegName, c.mInteg) << c.mName;
        EXPECT_STREQ(tolerance->mDisplayName, c.mDisplay) << c.mName;
        EXPECT_STREQ(tolerance->mUnit, c.mUnit) << c.mName;
    }
}

TEST_F(Tolerances, OneRecordPerNameInAnyCase) {
    T_Tolerance *first = tolerance_Instantiate("Electrical_Voltage");
    EXPECT_EQ(tolerance_Instantiate("ELECTRICAL_VOLTAGE"), first);
    EXPECT_EQ(KORVA_InstantiateTolerance("electrical_voltage"), &first->mValue);
}

TEST_F(Tolerances, AnUnreadableValueWarnsAndTakesTheDefault) {
    auto [out, err] = captured([] {
        T_Tolerance *tolerance = tolerance_Instantiate("BROKEN");
        ASSERT_NE(tolerance, nullptr);
        EXPECT_DOUBLE_EQ(tolerance->mValue, 1e-6);
    });
    EXPECT_NE(out.find("WARNING: unable to get tolerance value 'abc' (using default value "
                       "1e-6)"),
              std::string::npos)
        << out;
    EXPECT_EQ(gCircuit.mWarnings[WARNING_MISC].mCount, 1);
}

// n = 1 and n = 2 both give the first companion, n = 3 the second; the chain ends at the
// defaults, which are their own companions.
TEST_F(Tolerances, CompanionChains) {
    EXPECT_DOUBLE_EQ(*KORVA_InstantiateToleranceDot("ELECTRICAL_VOLTAGE", 1), 10.0);
    EXPECT_DOUBLE_EQ(*KORVA_InstantiateToleranceDot("ELECTRICAL_VOLTAGE", 2), 10.0);
    EXPECT_DOUBLE_EQ(*KORVA_InstantiateToleranceDot("ELECTRICAL_VOLTAGE", 3), 1e3);
    EXPECT_EQ(KORVA_InstantiateToleranceDot("ELECTRICAL_VOLTAGE", 6),
              KORVA_InstantiateTolerance("DEFAULT_DOT"));
    EXPECT_EQ(KORVA_InstantiateToleranceInteg("ELECTRICAL_VOLTAGE", 1),
              KORVA_InstantiateTolerance("ELECTRICAL_AREA"));

    EXPECT_EQ(tolerance_FindDotCompanion("ELECTRICAL_VOLTAGE_Dot"),
              tolerance_FindByName("ELECTRICAL_SLEW"));
    EXPECT_EQ(tolerance_FindIntegCompanion("ELECTRICAL_VOLTAGE_Integ"),
              tolerance_FindByName("ELECTRICAL_AREA"));
    EXPECT_EQ(tolerance_FindDotCompanion("_Dot"), nullptr);
}

TEST_F(Tolerances, DefineCreatesOrReplaces) {
    T_Tolerance *defined = tolerance_Define("ROTATIONAL_VELOCITY", "rad/s", 0.5);
    ASSERT_NE(defined, nullptr);
    EXPECT_EQ(defined->mDotName, nullptr);
    EXPECT_STREQ(defined->mUnit, "rad/s");
    EXPECT_EQ(tolerance_Define("rotational_velocity", "ignored", 0.25), defined);
    EXPECT_DOUBLE_EQ(defined->mValue, 0.25);
}

TEST_F(Tolerances, RowsBeyondTheTablePadWithEmptyEntries) {
    // The settings reset made DEFAULT_VOLTAGE and DEFAULT_CURRENT.
    ASSERT_EQ(tolerance_GetCount(), 2);
    tolerance_SetValue(1, 2e-12);
    EXPECT_DOUBLE_EQ(tolerance_GetValue(1), 2e-12);

    std::vector<std::string> rows;
    tolerance_ForEach(
        &rows,
        [](void *ioRows, int32_t inRow, const char *inName, const char *inUnit, double inValue) {
            auto *list = static_cast<std::vector<std::string> *>(ioRows);
            list->push_back(std::to_string(inRow) + ":" + inName + ":" + inUnit + ":" +
                            (inValue != 0.0 ? "value" : "0"));
        },
        1, 4);
    EXPECT_EQ(rows, (std::vector<std::string>{"0:DEFAULT_CURRENT::value", "1:::0", "2:::0"}));
}

TEST_F(Tolerances, PatternLinesCarryTheCurrentValues) {
    std::string pattern = tempPath(".pat");
    writeFile(pattern, ".TRAN 1n 1u\n.EPS 1u 0.1 1p\n.END\n");
    snprintf(gSession.mPattern, sizeof gSession.mPattern, "%s", pattern.c_str());
    *KORVA_InstantiateTolerance("DEFAULT_VOLTAGE") = 2e-6;
    gCircuit.mTransient.mRelativeAccuracy = 0.005;
    tolerance_Define("THERMAL_FLUX", "W", 0.25);
    tolerance_WritePatternLines();
    gSession.mPattern[0] = '\0';
    EXPECT_EQ(readFile(pattern), ".TRAN 1n 1u\n.Eps 2u 500m 1u\n.Tolerance THERMAL_FLUX 250m\n"
                                 ".END\n");
}

} // namespace
