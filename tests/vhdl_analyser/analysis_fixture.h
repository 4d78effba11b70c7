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

    std::string mText;
    std::string mSource;
};
