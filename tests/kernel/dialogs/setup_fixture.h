// A circuit loaded in this program for the set-up dialogs (its plug-ins and heuristics bound
// from the installation, which is the build tree's), its pattern file read back, the circuit
// reloaded from it, and message boxes answered by a list of answers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/setup.h"
#include "kernel/dialogs/setupres.h"
#include "kernel/shell/dialogs/dialog_script.h"
#include "kernel/shell/msgbox.h"
#include "kernel/shell/session.h"
#include "kernel/shell/tcl.h"
#include "korva/files.h"
#include "support/scratch.h"

// A number as text that tells every double apart.
inline std::string exact(double inValue) {
    char text[32];
    snprintf(text, sizeof text, "%.17g", inValue);
    return text;
}

class SetupDialogs : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }

    void SetUp() override {
        // Prompts and boxes go to the console, where the cases read them.
        gBatchMode = 1;
        // The multi-run dialogs offer the analysis run last: none in a fresh case.
        gRunState.mLastAnalysisKind = 0;
        // The installation's levels name the plug-ins under $KORVA_ROOT, which a kernel entry
        // sets: the user's levels name them by their full paths instead.
        std::string lib = KORVA_GetLibDir();
        std::string levels;
        for (const char *line :
             {"[R_models]",           "default=dm_resistor", "RNOISE=dm_rnoise", "[C_models]",
              "default=dm_capacitor", "[V_models]",          "default=dm_vdc",   "DC=dm_vdc",
              "PWL=dm_vpwl",          "NOISE=dm_vnoise",     "PULSE=dm_vpulse",  "SIN=dm_vsin",
              "[E_models]",           "default=dm_vcvs",     "VCVS=dm_vcvs",     "[I_models]",
              "default=dm_idc",       "DC=dm_idc",           "NOISE=dm_inoise",  "[M_models]",
              "default=dm_level1",    "1=dm_level1"}) {
            std::string entry = line;
            size_t equals = entry.find('=');
            levels += equals == std::string::npos ? entry + "\n"
                                                  : entry.substr(0, equals + 1) + lib + "/" +
                                                        entry.substr(equals + 1) + ".so\n";
        }
        writeFile(mConfig / "korva.ini", levels);
        sAnswers.clear();
        sBoxes.clear();
        msgbox_SetScript([](int32_t, const char *inText) {
            sBoxes.push_back(inText);
            return sBoxes.size() <= sAnswers.size() ? sAnswers[sBoxes.size() - 1] : kAnswerNo;
        });
    }

    void TearDown() override {
        msgbox_SetScript(nullptr);
        session_CloseCircuit();
        gBatchMode = 0;
    }

    // Writes the netlist and loads it; false (with the console) when it did not load.
    void load(const std::string &inNetlist, const char *inName = "circuit.cir") {
        mNetlist = mDirectory / inName;
        writeFile(mNetlist, inNetlist);
        reload();
    }
    void reload() {
        testing::internal::CaptureStdout();
        int16_t loaded = session_LoadCircuit(mNetlist.c_str());
        std::string console = testing::internal::GetCapturedStdout();
        ASSERT_EQ(loaded, 1) << console;
    }
    // Runs the work with the console captured; its result.
    template <typename T_Work> static auto quietly(T_Work inWork) {
        testing::internal::CaptureStdout();
        auto result = inWork();
        testing::internal::GetCapturedStdout();
        return result;
    }
    // Devices and the heuristics need their plug-ins, which bring a second kernel into this
    // program: the address sanitizer's loader cannot register its globals twice.
    static bool pluginsCanLoad() {
#ifdef KORVA_SANITIZED
        return false;
#else
        return true;
#endif
    }
    std::string netlistText() const {
        return readFile(mNetlist);
    }

    static std::string text(void *inDialog, int32_t inId) {
        return setup_Text(inDialog, inId);
    }
    static void type(void *inDialog, int32_t inId, const char *inText) {
        dialog_SetItemText(inDialog, inId, inText);
        dialog_Command(inDialog, inId, kNotifyChange);
    }
    static void click(void *inDialog, int32_t inId) {
        dialog_Command(inDialog, inId, kNotifyClick);
    }
    // A check box or radio button the user clicks: its state changes, then the dialog hears.
    static void toggle(void *inDialog, int32_t inId, bool inChecked) {
        dialog_SetCheck(inDialog, inId, inChecked);
        click(inDialog, inId);
    }
    static void choose(void *inDialog, int32_t inId, const char *inEntry) {
        setup_SelectEntry(inDialog, inId, inEntry);
        dialog_Command(inDialog, inId, kNotifySelect);
    }
    static std::vector<std::string> entries(void *inDialog, int32_t inId) {
        std::vector<std::string> all;
        char entry[256];
        for (int32_t i = 0; i < dialog_ListGetCount(inDialog, inId); i++)
            if (dialog_ListGetString(inDialog, inId, i, entry, sizeof entry))
                all.push_back(entry);
        return all;
    }
    // The lines of the netlist that begin with the prefix, without regard to case.
    std::vector<std::string> linesOf(const std::string &inPrefix) const {
        std::vector<std::string> found;
        std::string all = netlistText();
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('\n', at);
            std::string line = all.substr(at, end == std::string::npos ? end : end - at);
            if (strncasecmp(line.c_str(), inPrefix.c_str(), inPrefix.size()) == 0)
                found.push_back(line);
            at = end == std::string::npos ? all.size() : end + 1;
        }
        return found;
    }

    // The dialog's settings as text, before the reload and after it: equal when the lines the
    // dialog wrote give the kernel the settings it stored.
    void expectReloadsAs(const std::function<std::string()> &inSettings) {
        std::string stored = inSettings();
        reload();
        EXPECT_EQ(inSettings(), stored) << netlistText();
    }
    static inline std::vector<int32_t> sAnswers;
    static inline std::vector<std::string> sBoxes;
    ScratchDir mDirectory;
    ScratchDir mConfig;
    ScopedEnv mConfigDir{"KORVA_CONFIG_DIR", mConfig.path()};
    std::string mNetlist;
};
