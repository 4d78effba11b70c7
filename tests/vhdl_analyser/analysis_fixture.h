// The analysis of a package P in the fixture's WORK, opened up to its declarative part, with
// package STANDARD of the fixture's STD visible: tests build declarations and expressions by code
// in P and call the semantic actions on them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/directories.h"
#include "support/captured.h"
#include "tavik_fixture.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/design_unit.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/vif/store.h"
#include "vif_fixture.h"

// The error of a static integer beyond the 64-bit range.
inline const char *const kOverflow64 =
    "[Error] Overflow: value is out of the 64-bit range used for type _UNIVERSAL_INTEGER";

// What the action reported, all channels.
template <typename F> std::string reported(F inAction) {
    auto [out, err] = captured(inAction);
    return out + err;
}

class AnalysisTest : public TavikTest {
protected:
    void SetUp() override {
        TavikTest::SetUp();
        gSession.mCommand = T_Options();
        gSession.mCommand.mThreshold = SEVERITY_NOTE;
        gMessages = T_MessageState();
    }
    void TearDown() override {
        lex_FreeTables();
        vif_FreeStore();
        lib_CloseAllLibraries();
        gMessages = T_MessageState();
        gSession.mCommand = T_Options();
        TavikTest::TearDown();
    }

    // Starts the analysis of "package P is" under the language, after writing the fixture's
    // libraries for it.
    void begin(FixtureLanguage inLanguage = FIXTURE_VHDL93) {
        std::string directory = "fx" + std::to_string(inLanguage);
        if (!platform_IsDirectory(path(directory))) {
            bool written = false;
            captured([&] { written = fixture_WriteLibraries(path(directory), inLanguage); });
            ASSERT_TRUE(written);
            lib_CloseAllLibraries();
        }
        lex_Vhdl93Switch = inLanguage != FIXTURE_VHDL87;
        lex_AmsSwitch = inLanguage == FIXTURE_AMS;
        mText = "package P is";
        bool opened = false;
        auto [out, err] = captured([&] {
            opened = lib_OpenWorkLibrary(path(directory + "/WORK"), nullptr) != nullptr;
            if (!opened)
                return;
            lex_SetSource(mText.data(), mText.size());
            lex_Init();
            lex_NextToken();
            sem_StartUnit();
            sem_BeginDesignUnit();
            lex_NextToken();
            sem_BeginPackage();
            lex_NextToken();
            sem_OpenDeclarationList();
        });
        ASSERT_TRUE(opened) << out << err;
        ASSERT_NE(gAnalysis.integerType, kVifNullNode) << out << err;
    }

    // Makes the first token of the text current, as an operand after a parenthesis.
    void scan(const std::string &inText) {
        mSource = "(" + inText + " ;";
        lex_SetSource(mSource.data(), mSource.size());
        lex_Init();
        lex_NextToken();
        lex_NextToken();
    }

    // The declaration of a name of package STANDARD.
    static vifNode standard(const char *inName) {
        return vifGet_has_def(symtab_Find(gAnalysis.standardPackageEntry, inName));
    }

    // Locally static expressions of STANDARD's types with their value nodes.
    static vifNode expression(vifNode inType, vifNode inValue) {
        vifNode node = vif_AllocPermanentNode(va_numeric_value);
        vifSet_has_constraint(node, vifGet_has_constraint(inType));
        vifSet_has_value(node, inValue);
        vifSet_has_evaluation_time(node, vifEnum::Locally_Static_Evaluation);
        return node;
    }
    static vifNode integer(WideInteger inValue) {
        return expression(gAnalysis.integerType, arith_IntegerValueNode(inValue));
    }
    static vifNode real(double inValue) {
        return expression(gAnalysis.realType, sem_NewRealValue(inValue));
    }
    static vifNode boolean(bool inValue) {
        return expression(gAnalysis.booleanType, sem_NewIntegerValue(inValue ? 1 : 0));
    }
    // A value of TIME: the count of primary units, shown in the unit.
    static vifNode timeValue(WideInteger inCount, const char *inUnit = "FS") {
        vifNode physical = vif_AllocPermanentNode(va_physical_value);
        vifSet_has_value(physical, arith_IntegerValueNode(inCount));
        vifSet_has_base(physical, standard(inUnit));
        return physical;
    }
    static vifNode time(WideInteger inCount) {
        return expression(gAnalysis.timeType, timeValue(inCount));
    }
    // A locally static, not null range of the bounds' type.
    static vifNode range(vifNode inLeft, vifNode inRight, bool inAscending = true) {
        int kind = inAscending ? va_ascending_range_constraint : va_descending_range_constraint;
        vifNode node = vif_AllocPermanentNode(kind);
        vifNode type = vifGet_is_type(vifGet_has_constraint(inLeft));
        vifSet_is_type(node, type);
        vifSet_is_subtype(node, type);
        vifSet_has_direction(node, inAscending ? vifEnum::VIF_Direction_Ascending
                                               : vifEnum::VIF_Direction_Descending);
        vifSet_has_left_bound(node, inLeft);
        vifSet_has_right_bound(node, inRight);
        vifSet_has_evaluation_time(node, vifEnum::Locally_Static_Evaluation);
        vifSet_has_null_range_indicator(node, vifEnum::VIF_Range_Is_Not_Null);
        return node;
    }

    std::string mText;
    std::string mSource;
};
