// The dialog procedure, driven by a script and by a recording window layer that notifies the
// way the toolkit does.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/shell/dialog.h"
#include "kernel/shell/runmode.h"
#include "platform/windowing.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

std::vector<std::pair<int32_t, int32_t>> sCommands; // what onCommand saw: id, code
std::vector<int32_t> sClosed;

int16_t dialogTestInit(void *) {
    return 1;
}
int16_t dialogTestRefuse(void *) {
    return 0;
}
void dialogTestClose(void *, int32_t inId) {
    sClosed.push_back(inId);
}
// Button 3 is an "Accept" that ends the dialog as OK would; any command writes control 7.
int16_t dialogTestCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    sCommands.push_back({*ioId, inCode});
    dialog_SetItemText(inDialog, 7, "changed");
    if (*ioId != 3)
        return 1;
    *ioId = 1;
    return 0;
}

void dialogTestPressAccept(int32_t inResource, void *inDialog) {
    EXPECT_EQ(inResource, 209);
    dialog_Command(inDialog, 4, kNotifyClick);
    dialog_Command(inDialog, 3, kNotifyClick);
    // After the end nothing reaches the dialog.
    dialog_Command(inDialog, 4, kNotifyClick);
}
void dialogTestLeaveOpen(int32_t, void *) {}

struct T_ScriptCase {
    T_DialogInit mInit;
    T_DialogScript mScript;
    int32_t mResult;
    std::vector<std::pair<int32_t, int32_t>> mCommands;
    std::vector<int32_t> mClosed;
};

TEST(Dialog, AScriptEndsTheDialogWithTheIdTheCallbackRewrote) {
    const T_ScriptCase cases[] = {
        {dialogTestInit, dialogTestPressAccept, 1, {{4, 0}, {3, 0}}, {1}},
        // A dialog the script leaves open ends as its Cancel would.
        {dialogTestInit, dialogTestLeaveOpen, 2, {}, {2}},
        // A refusing onInit ends it with 0 at once, without onClose.
        {dialogTestRefuse, dialogTestPressAccept, 0, {}, {}},
    };
    for (const T_ScriptCase &scriptCase : cases) {
        sCommands.clear();
        sClosed.clear();
        dialog_SetScript(scriptCase.mScript);
        EXPECT_EQ(dialog_RunModal(209, scriptCase.mInit, dialogTestCommand, dialogTestClose, 1),
                  scriptCase.mResult);
        EXPECT_EQ(sCommands, scriptCase.mCommands);
        EXPECT_EQ(sClosed, scriptCase.mClosed);
    }
    dialog_SetScript(nullptr);
    // No such resource: the dialog cannot be created.
    EXPECT_EQ(dialog_RunModal(1, dialogTestInit, dialogTestCommand, dialogTestClose, 1), -1);
}

// A window layer that answers like the toolkit: setting an edit box's text notifies a change.
int sWindow = 0;
const T_DialogEvents *sEvents = nullptr;
int32_t sEndedWith = -1;
std::map<int32_t, std::string> sTexts;
std::map<std::pair<int32_t, int32_t>, int32_t> sStates;
std::vector<int32_t> sKeys;

void dialogTestEnd(void *inDialog, int32_t inResult) {
    EXPECT_EQ(inDialog, &sWindow);
    sEndedWith = inResult;
}
void dialogTestSetText(void *inDialog, int32_t inId, const char *inText) {
    sTexts[inId] = inText;
    sEvents->mCommand(inDialog, inId, kNotifyChange);
}
int32_t dialogTestGetText(void *, int32_t inId, char *outText, int32_t inSize) {
    snprintf(outText, static_cast<size_t>(inSize), "%s", sTexts[inId].c_str());
    return static_cast<int32_t>(sTexts[inId].size());
}
void dialogTestSetState(void *, int32_t inId, int32_t inState, int32_t inValue) {
    sStates[{inId, inState}] = inValue;
}
int16_t dialogTestKey(void *, int32_t inCharacter) {
    sKeys.push_back(inCharacter);
    return inCharacter == 'C';
}
int16_t dialogTestInitWithKeys(void *inDialog) {
    dialog_SetExtraCallback(inDialog, dialogTestKey);
    return 1;
}
// The user tabs into edit box 5 twice, types 'C' outside it, then presses Accept.
int32_t dialogTestRun(const T_DialogResource *inResource, const T_DialogEvents *inEvents, int) {
    EXPECT_EQ(inResource->mNumber, 209);
    sEvents = inEvents;
    sEndedWith = -1;
    if (!inEvents->mInit(&sWindow))
        return 0;
    inEvents->mCommand(&sWindow, 5, kNotifyFocus);
    inEvents->mCommand(&sWindow, 5, kNotifyFocus);
    EXPECT_EQ(inEvents->mKey(&sWindow, 'C'), 1);
    EXPECT_EQ(inEvents->mKey(&sWindow, 'q'), 0);
    inEvents->mCommand(&sWindow, 3, kNotifyClick);
    inEvents->mDestroyed(&sWindow);
    return sEndedWith;
}

TEST(Dialog, OwnControlChangesAndARepeatedFocusDoNotReachTheDialog) {
    T_WindowBackEnd layer = {};
    layer.mRunModalDialog = dialogTestRun;
    layer.mEndDialog = dialogTestEnd;
    layer.mSetControlText = dialogTestSetText;
    layer.mGetControlText = dialogTestGetText;
    layer.mSetControlState = dialogTestSetState;
    platform_UseWindowBackEnd(&layer);
    sCommands.clear();
    sClosed.clear();
    EXPECT_EQ(dialog_RunModal(209, dialogTestInitWithKeys, dialogTestCommand, dialogTestClose, 1),
              1);
    EXPECT_EQ(sCommands, (std::vector<std::pair<int32_t, int32_t>>{{5, 256}, {3, 0}}));
    EXPECT_EQ(sClosed, std::vector<int32_t>{1});
    EXPECT_EQ(sKeys, (std::vector<int32_t>{'C', 'q'}));
    char text[4];
    EXPECT_EQ(sTexts[7], "changed");
    dialog_GetItemText(&sWindow, 7, text, sizeof text);
    EXPECT_STREQ(text, "cha");
    platform_UseWindowBackEnd(nullptr);
}

TEST(Dialog, TheTimestepMessageMarksTheSuggestionsThatApply) {
    T_TransientSettings saved = gCircuit.mTransient;
    struct T_Case {
        double mHmin;
        int16_t mMethod;
        int32_t mMinStepShown;
        int32_t mMethodShown;
    };
    const T_Case cases[] = {{1e-12, 1, 1, 0}, {1e-16, 2, 0, 1}};
    T_WindowBackEnd layer = {};
    layer.mRunModalDialog = [](const T_DialogResource *, const T_DialogEvents *inEvents, int) {
        sEvents = inEvents;
        inEvents->mInit(&sWindow);
        inEvents->mCommand(&sWindow, 1, kNotifyClick);
        inEvents->mDestroyed(&sWindow);
        return sEndedWith;
    };
    layer.mEndDialog = dialogTestEnd;
    layer.mSetControlState = dialogTestSetState;
    platform_UseWindowBackEnd(&layer);
    int16_t batch = gBatchMode;
    for (const T_Case &timestepCase : cases) {
        gBatchMode = 0;
        sStates.clear();
        gCircuit.mTransient.mHmin = timestepCase.mHmin;
        gCircuit.mTransient.mMethod = timestepCase.mMethod;
        transient_ShowTimestepProblem();
        EXPECT_EQ((sStates[{1069, kStateShown}]), timestepCase.mMinStepShown);
        EXPECT_EQ((sStates[{107, kStateEnabled}]), timestepCase.mMinStepShown);
        EXPECT_EQ((sStates[{1072, kStateShown}]), timestepCase.mMethodShown);
        EXPECT_EQ((sStates[{105, kStateEnabled}]), timestepCase.mMethodShown);
    }
    EXPECT_EQ(sEndedWith, 1);
    platform_UseWindowBackEnd(nullptr);
    // In batch mode the message is an error line.
    gBatchMode = 1;
    CaptureStdout();
    CaptureStderr();
    transient_ShowTimestepProblem();
    std::string all = GetCapturedStdout() + GetCapturedStderr();
    EXPECT_NE(all.find("the internal time-step went smaller than the minimum value you allowed."),
              std::string::npos);
    gBatchMode = batch;
    gCircuit.mTransient = saved;
}

} // namespace
