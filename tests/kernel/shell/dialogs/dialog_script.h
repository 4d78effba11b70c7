// A dialog answered by a lambda in place of a person, and the installation files the dialogs
// read, written into this program's own installation.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "kernel/shell/dialog.h"
#include "kernel/shell/tcl.h"
#include "korva/files.h"
#include "support/scratch.h"

// Runs every dialog opened while it lives through the lambda.
class DialogScript {
public:
    explicit DialogScript(std::function<void(int32_t, void *)> inScript) {
        current() = std::move(inScript);
        dialog_SetScript(
            [](int32_t inResource, void *inDialog) { current()(inResource, inDialog); });
    }
    ~DialogScript() {
        dialog_SetScript(nullptr);
        current() = nullptr;
    }
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

private:
    static std::function<void(int32_t, void *)> &current() {
        static std::function<void(int32_t, void *)> sScript;
        return sScript;
    }
};

// A user of their own (configuration directory) and the installation's etc files.
class ShellDialogs : public testing::Test {
protected:
    // Paths from the ini files are expanded through Tcl.
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }
    void SetUp() override { mkdir(KORVA_GetEtcDir(), 0755); }
    void writeEtc(const std::string &inName, const std::string &inText) {
        writeFile(std::string(KORVA_GetEtcDir()) + "/" + inName, inText);
    }
    std::string text(void *inDialog, int32_t inId) {
        char buffer[1024];
        dialog_GetItemText(inDialog, inId, buffer, sizeof buffer);
        return buffer;
    }
    // A click on a control, as the window layer reports it.
    static void click(void *inDialog, int32_t inId) {
        dialog_Command(inDialog, inId, kNotifyClick);
    }

    ScratchDir mConfig;
    ScopedEnv mConfigDir{"KORVA_CONFIG_DIR", mConfig.path()};
};
