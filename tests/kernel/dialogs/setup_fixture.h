// A circuit loaded in this program for the set-up dialogs, its pattern file read back, the
// circuit reloaded from it, and message boxes answered by a list of answers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/setup.h"
#include "kernel/dialogs/setupres.h"
#include "kernel/shell/dialogs/dialog_script.h"
#include "kernel/shell/msgbox.h"
#include "kernel/shell/runmode.h"
#include "kernel/shell/session.h"
#include "kernel/shell/tcl.h"
#include "support/scratch.h"

class SetupDialogs : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }

    void SetUp() override {
        // Prompts and boxes go to the console, where the cases read them.
        gBatchMode = 1;
        std::string lib = KORVA_PLUGIN_DIR;
        writeFile(mConfig / "korva.ini",
                  "[R_models]\ndefault=" + lib + "/dm_resistor.so\nRNOISE=" + lib +
                      "/dm_rnoise.so\n[C_models]\ndefault=" + lib +
                      "/dm_capacitor.so\n[V_models]\ndefault=" + lib + "/dm_vdc.so\nDC=" + lib +
                      "/dm_vdc.so\nPWL=" + lib + "/dm_vpwl.so\n[I_models]\ndefault=" + lib +
                      "/dm_idc.so\nDC=" + lib + "/dm_idc.so\n[M_models]\ndefault=" + lib +
                      "/dm_level1.so\n1=" + lib + "/dm_level1.so\n");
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
    // Devices need their plug-ins, which bring a second kernel into this program: the address
    // sanitizer's loader cannot register its globals twice.
    static bool devicesCanLoad() {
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

    static inline std::vector<int32_t> sAnswers;
    static inline std::vector<std::string> sBoxes;
    ScratchDir mDirectory;
    ScratchDir mConfig;
    ScopedEnv mConfigDir{"KORVA_CONFIG_DIR", mConfig.path()};
    std::string mNetlist;
};
