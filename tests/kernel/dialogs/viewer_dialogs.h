// What the viewer's dialogs need besides a circuit: a waveform window of a fixture's context,
// and the file choosers answered by the case.
#pragma once

#include <cstdio>
#include <string>

#include "kernel/dialogs/controls.h"
#include "kernel/results/traces.h"
#include "korva/files.h"
#include "platform/windowing.h"

// A window without a display whose user data is the context.
class TestDocument {
public:
    TestDocument(const char *inTitle, ViewerWindowContext &ioContext) {
        T_DocumentEvents events = {};
        mWindow = platform_CreateDocument(inTitle, {0, 0, 650, 510}, 0, events, &ioContext);
    }
    ~TestDocument() { platform_DestroyDocument(mWindow); }
    TestDocument(const TestDocument &) = delete;
    TestDocument &operator=(const TestDocument &) = delete;

    void *mWindow = nullptr;
};

// While it lives, the open chooser gives sOpened and the save chooser takes the name the
// dialog proposes, kept in sProposed.
class ScriptedChoosers {
public:
    ScriptedChoosers() : mFramework(*gSetupUi), mSaved(gSetupUi) {
        mFramework.mChooseOpenFile = [](char *ioPath, int16_t) -> int16_t {
            snprintf(ioPath, KORVA_PATH_SIZE, "%s", sOpened.c_str());
            return 1;
        };
        mFramework.mChooseSaveFile = [](char *ioPath) -> int16_t {
            sProposed = ioPath;
            return 1;
        };
        gSetupUi = &mFramework;
    }
    ~ScriptedChoosers() { gSetupUi = mSaved; }
    ScriptedChoosers(const ScriptedChoosers &) = delete;
    ScriptedChoosers &operator=(const ScriptedChoosers &) = delete;

    static inline std::string sOpened;
    static inline std::string sProposed;

private:
    T_SetupFramework mFramework;
    const T_SetupFramework *mSaved;
};
