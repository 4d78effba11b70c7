// The dialog procedure, driven by a script and by a recording window layer that notifies the
// way the toolkit does.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/shell/dialog.h"
#include "platform/windowing.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// These records are globals because the dialog takes plain functions as callbacks. A test clears
// them before it runs a dialog whose calls it counts.
std::vector<std::pair<int32_t, int32_t>> sCommands; // what onCommand saw: id, code
// The ids that onClose received. A list and not a single value, so that a missing or a repeated
// call shows.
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
    // Noted before the id is rewritten, so the record shows the button pressed, 3, although the
    // dialog ends with 1.
    sCommands.push_back({*ioId, inCode});
    // Writes to a control from inside the handler. With a layer that reports text changes this
    // calls back into the dialog at once, and the tests expect no entry for control 7 to come of
    // it.
    dialog_SetItemText(inDialog, 7, "changed");
    // Returning 1 keeps the dialog open. Returning 0 ends it with whatever id *ioId holds by then.
    if (*ioId != 3)
        return 1;
    *ioId = 1;
    return 0;
}

// Button 4 leaves the dialog open and button 3 ends it, so two commands are recorded. The third
// press comes after the end and must leave no trace in the record.
void dialogTestPressAccept(int32_t inResource, void *inDialog) {
    EXPECT_EQ(inResource, 209);
    dialog_Command(inDialog, 4, kNotifyClick);
    dialog_Command(inDialog, 3, kNotifyClick);
    // After the end nothing reaches the dialog.
    dialog_Command(inDialog, 4, kNotifyClick);
}
void dialogTestLeaveOpen(int32_t, void *) {}

// What to run and what should come of it: the result of dialog_RunModal, the commands seen by
// onCommand and the ids passed to onClose.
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
        // While a script is set, it takes the place of the user and dialog_RunModal returns once
        // it has run. The next dialog would meet it too, hence the reset after the loop.
        dialog_SetScript(scriptCase.mScript);
        // In the first case button 3 is pressed, the handler turns 3 into 1, and 1 reaches both
        // onClose and the caller.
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
// The dialog's event table, kept by the run function so that dialogTestSetText can send
// notifications through it.
const T_DialogEvents *sEvents = nullptr;
// -1 until the dialog has ended, which none of the results expected here equals.
int32_t sEndedWith = -1;
std::map<int32_t, std::string> sTexts;
// Keyed by control id and kind of state, so that shown and enabled are kept apart for one control.
std::map<std::pair<int32_t, int32_t>, int32_t> sStates;
std::vector<int32_t> sKeys;

// Ending just notes the result. The run function returns it later, after the destroy notification.
void dialogTestEnd(void *inDialog, int32_t inResult) {
    EXPECT_EQ(inDialog, &sWindow);
    sEndedWith = inResult;
}
void dialogTestSetText(void *inDialog, int32_t inId, const char *inText) {
    // Stored before the notification, so that a handler reading the control back finds the new
    // text.
    sTexts[inId] = inText;
    sEvents->mCommand(inDialog, inId, kNotifyChange);
}
int32_t dialogTestGetText(void *, int32_t inId, char *outText, int32_t inSize) {
    // Cuts the text to inSize - 1 characters and terminates it, while the full length is returned:
    // "changed" read into 4 bytes gives "cha" and 7.
    snprintf(outText, static_cast<size_t>(inSize), "%s", sTexts[inId].c_str());
    return static_cast<int32_t>(sTexts[inId].size());
}
void dialogTestSetState(void *, int32_t inId, int32_t inState, int32_t inValue) {
    sStates[{inId, inState}] = inValue;
}
int16_t dialogTestKey(void *, int32_t inCharacter) {
    sKeys.push_back(inCharacter);
    // 1 means that the key has been dealt with and 0 passes it on. The key is recorded either way.
    return inCharacter == 'C';
}
int16_t dialogTestInitWithKeys(void *inDialog) {
    // Registered from onInit, where the dialog's handle first becomes available.
    dialog_SetExtraCallback(inDialog, dialogTestKey);
    return 1;
}
// The user tabs into edit box 5 twice, types 'C' outside it, then presses Accept.
int32_t dialogTestRun(const T_DialogResource *inResource, const T_DialogEvents *inEvents, int) {
    EXPECT_EQ(inResource->mNumber, 209);
    // Set ahead of mInit, because a text written during initialisation already notifies through
    // this pointer.
    sEvents = inEvents;
    sEndedWith = -1;
    if (!inEvents->mInit(&sWindow))
        return 0;
    // The first focus reaches onCommand as {5, 256}. The second, on the box that already has the
    // focus, is dropped, and the expected record therefore holds one such entry.
    inEvents->mCommand(&sWindow, 5, kNotifyFocus);
    inEvents->mCommand(&sWindow, 5, kNotifyFocus);
    EXPECT_EQ(inEvents->mKey(&sWindow, 'C'), 1);
    EXPECT_EQ(inEvents->mKey(&sWindow, 'q'), 0);
    // The handler rewrites 3 to 1, so the dialog calls dialogTestEnd with 1, and that is what this
    // function returns below.
    inEvents->mCommand(&sWindow, 3, kNotifyClick);
    // Sent last, as a toolkit would once the window is gone. onClose is still expected exactly
    // once for the whole run.
    inEvents->mDestroyed(&sWindow);
    return sEndedWith;
}

TEST(Dialog, OwnControlChangesAndARepeatedFocusDoNotReachTheDialog) {
    // Starts with null entries and supplies just the functions used here. A dialog that needs
    // another one would call for it to be added.
    T_WindowBackEnd layer = {};
    layer.mRunModalDialog = dialogTestRun;
    layer.mEndDialog = dialogTestEnd;
    layer.mSetControlText = dialogTestSetText;
    layer.mGetControlText = dialogTestGetText;
    layer.mSetControlState = dialogTestSetState;
    // The platform keeps a pointer to this local, so it must be taken back with nullptr before the
    // function returns.
    platform_UseWindowBackEnd(&layer);
    sCommands.clear();
    sClosed.clear();
    EXPECT_EQ(dialog_RunModal(209, dialogTestInitWithKeys, dialogTestCommand, dialogTestClose, 1),
              1);
    EXPECT_EQ(sCommands, (std::vector<std::pair<int32_t, int32_t>>{{5, 256}, {3, 0}}));
    EXPECT_EQ(sClosed, std::vector<int32_t>{1});
    EXPECT_EQ(sKeys, (std::vector<int32_t>{'C', 'q'}));
    // Room for three characters and the terminator, to show that the size is respected all the way
    // through to the layer.
    char text[4];
    EXPECT_EQ(sTexts[7], "changed");
    dialog_GetItemText(&sWindow, 7, text, sizeof text);
    EXPECT_STREQ(text, "cha");
    platform_UseWindowBackEnd(nullptr);
}

TEST(Dialog, TheTimestepMessageMarksTheSuggestionsThatApply) {
    // Saved whole and restored at the end, because the cases overwrite two fields of the global
    // circuit.
    T_TransientSettings saved = gCircuit.mTransient;
    struct T_Case {
        double mHmin;
        int16_t mMethod;
        int32_t mMinStepShown;
        int32_t mMethodShown;
    };
    // The two cases are mirror images: with 1e-12 and method 1 the minimum step suggestion
    // applies, with 1e-16 and method 2 the change of method does.
    const T_Case cases[] = {{1e-12, 1, 1, 0}, {1e-16, 2, 0, 1}};
    T_WindowBackEnd layer = {};
    // Stands in for the modal loop: it initialises the dialog, which sets the control states, and
    // presses button 1 at once so that the call returns. It captures nothing and can therefore
    // serve as a plain function pointer.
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
        // Cleared so that the first case leaves no states behind. Reading an absent key gives 0,
        // which here counts the same as hidden or disabled.
        sStates.clear();
        gCircuit.mTransient.mHmin = timestepCase.mHmin;
        gCircuit.mTransient.mMethod = timestepCase.mMethod;
        transient_ShowTimestepProblem();
        // A suggestion involves two controls that must agree, one shown and one enabled: 1069 with
        // 107 for the minimum step, 1072 with 105 for the method.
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
    // Both streams are joined because the test asks for the message and not for the stream it
    // takes.
    std::string all = GetCapturedStdout() + GetCapturedStderr();
    EXPECT_NE(all.find("the internal time-step went smaller than the minimum value you allowed."),
              std::string::npos);
    gBatchMode = batch;
    gCircuit.mTransient = saved;
}

// A table with the kinds the selection walk, the sorted lists, the scroll bar and the links
// use.
constexpr T_DialogControl kWalkControls[] = {
    {kControlMultiList, 11, ""},
    {kControlList, 12, "", kControlSorted},
    {kControlDropDown, 13, ""},
    {kControlScrollBar, 14, ""},
    {kControlEdit, 15, ""},
    {kControlRadio, 16, "A"},
    {kControlRadio, 17, "B", kLayoutSameRow},
    {kControlLink, 18, "a page"},
    {kControlText, 19, ""},
};
// The count is computed from the array, so adding a control to the table cannot leave it out of
// date.
constexpr T_DialogResource kWalkDialog = {9001, "Walk", kWalkControls,
                                          static_cast<int32_t>(std::size(kWalkControls))};

// The script body of the case running now, and the scroll codes onCommand saw.
void (*sWalk)(void *) = nullptr;
// The codes in order of arrival, so the test can compare the whole sequence and not just the final
// position.
std::vector<int32_t> sScrollCodes;

int16_t dialogTestWalkCommand(void *, int32_t *ioId, int32_t inCode) {
    if (*ioId == 14)
        sScrollCodes.push_back(inCode);
    // Id 1 ends the dialog and other ids leave it open.
    return *ioId != 1;
}

// Runs the dialog straight from the table above, which needs no registered resource number. The
// script handed over captures nothing, so it finds the walk through sWalk. A walk that ends no
// dialog lets it close as cancelled.
int32_t dialogTestRunWalk(void (*inWalk)(void *)) {
    sWalk = inWalk;
    dialog_SetScript([](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, 9001);
        sWalk(inDialog);
    });
    int32_t result = dialog_RunModalTable(kWalkDialog, dialogTestInit, dialogTestWalkCommand,
                                          dialogTestClose, 1);
    dialog_SetScript(nullptr);
    return result;
}

TEST(DialogLists, TheSelectionWalkAndSortedListsFollowTheirKinds) {
    dialogTestRunWalk([](void *inDialog) {
        // Unregistered lists answer nothing; five lists at most are registered.
        dialog_SetListItems(inDialog, 11, {"a", "b", "c", "d", "e", "f"});
        // Nothing is selected by this, because 11 is not registered yet. The entries set just
        // before are kept all the same: the selection of index 5 further down needs them.
        dialog_ListSetSelection(inDialog, 11, 2);
        EXPECT_EQ(dialog_ListGetSelection(inDialog, 11), -1);
        for (int32_t id : {11, 12, 13})
            EXPECT_EQ(dialog_RegisterListBox(inDialog, id), 1);
        // Lists 11 to 13 took three places, so 20 and 21 fill the fourth and fifth and 22 is
        // refused. These ids are not in the table, and registering them succeeds regardless.
        EXPECT_EQ(dialog_RegisterListBox(inDialog, 20), 1);
        EXPECT_EQ(dialog_RegisterListBox(inDialog, 21), 1);
        EXPECT_EQ(dialog_RegisterListBox(inDialog, 22), 0);
        // A multiple selection: 2 and 5, walked in order.
        dialog_ListSetSelection(inDialog, 11, 2);
        // In a multiple-selection list this adds to the selection. In the single-selection list 12
        // a new choice would take the old one's place.
        dialog_ListSetSelection(inDialog, 11, 5);
        EXPECT_EQ(dialog_ListGetSelection(inDialog, 11), 2);
        // The walk goes on from the entry returned last, so GetSelection has to start it. -1 marks
        // its end.
        EXPECT_EQ(dialog_ListGetNextSelection(inDialog, 11), 5);
        EXPECT_EQ(dialog_ListGetNextSelection(inDialog, 11), -1);
        // The last argument 0 takes one entry out of the selection, and 5 becomes the first that
        // is left.
        dialog_ListSetSelection(inDialog, 11, 2, 0);
        EXPECT_EQ(dialog_ListGetSelection(inDialog, 11), 5);
        // A sorted list puts entries where they belong, without regard to case.
        for (const char *entry : {"delta", "Alpha", "charlie", "Bravo"})
            dialog_ListAddString(inDialog, 12, entry);
        // Returns the place where the entry went: after Alpha and before Bravo, which is index 1
        // and not the end of the list.
        EXPECT_EQ(dialog_ListAddString(inDialog, 12, "beta"), 1);
        // The longest entry, "charlie", has 7 characters and fills these 8 bytes exactly with its
        // terminator.
        char entry[8];
        std::string order;
        for (int32_t i = 0; i < dialog_ListGetCount(inDialog, 12); i++) {
            EXPECT_EQ(dialog_ListGetString(inDialog, 12, i, entry, sizeof entry), 1);
            order += std::string(entry) + " ";
        }
        EXPECT_EQ(order, "Alpha beta Bravo charlie delta ");
        // An entry that does not fit is refused with 0 and not cut short, unlike the text of a
        // control.
        EXPECT_EQ(dialog_ListGetString(inDialog, 12, 3, entry, 7), 0) << "too long for 7 bytes";
        // The replacement is sorted in again and its new place returned: without Alpha the list is
        // beta, Bravo, charlie, delta, so zulu lands at index 4.
        EXPECT_EQ(dialog_ListReplaceString(inDialog, 12, 0, "zulu"), 4);
        // A single selection: set, read, cleared; its next is always -1.
        dialog_ListSetSelection(inDialog, 12, 1);
        EXPECT_EQ(dialog_ListGetSelection(inDialog, 12), 1);
        EXPECT_EQ(dialog_ListGetNextSelection(inDialog, 12), -1);
        dialog_ListSetSelection(inDialog, 12, 1, 0);
        EXPECT_EQ(dialog_ListGetSelection(inDialog, 12), -1);
        // A drop-down's text is its selected entry.
        dialog_SetListItems(inDialog, 13, {"one", "two"});
        dialog_ListSetSelection(inDialog, 13, 1);
        char text[8];
        dialog_GetItemText(inDialog, 13, text, sizeof text);
        EXPECT_STREQ(text, "two");
        // Radio buttons of one run exclude one another.
        dialog_SetCheck(inDialog, 16, 1);
        dialog_SetCheck(inDialog, 17, 1);
        // Checking 17 cleared 16. The kLayoutSameRow flag on 17 does not split the two into
        // separate runs.
        EXPECT_EQ(dialog_IsChecked(inDialog, 16), 0);
    });
}

TEST(DialogScrollBars, RequestsMoveThePositionWithinTheRangeAndReachOnCommand) {
    sScrollCodes.clear();
    dialogTestRunWalk([](void *inDialog) {
        // Range 0 to 10, page 3: the position goes up to 8.
        dialog_SetScrollState(inDialog, 14, T_ScrollState{0, 10, 3, 7});
        struct T_Step {
            int32_t mRequest;
            // Matters for kScrollThumbTrack, which moves the position to it. The other requests
            // pass 0 and take their position from the range and the page.
            int32_t mThumb;
            int32_t mPosition;
        };
        // The steps build on one another from position 7. The highest position is 10 - 3 + 1 = 8,
        // so a line down reaches 8 and a page down stays there. A line up gives 7, the thumb 3,
        // the top 0, a page up stays at 0, and the bottom gives 8.
        const T_Step cases[] = {
            {kScrollLineDown, 0, 8},   {kScrollPageDown, 0, 8}, {kScrollLineUp, 0, 7},
            {kScrollThumbTrack, 3, 3}, {kScrollTop, 0, 0},      {kScrollPageUp, 0, 0},
            {kScrollBottom, 0, 8},     {kScrollEnded, 0, 8},
        };
        for (const T_Step &step : cases) {
            dialog_Scroll(inDialog, 14, step.mRequest, step.mThumb);
            // Checked after each step, as a wrong position could be hidden by a later jump to the
            // top or the bottom.
            EXPECT_EQ(dialog_GetScrollState(inDialog, 14).mPosition, step.mPosition)
                << "request " << step.mRequest;
        }
    });
    // Every request but the end reaches onCommand with its code.
    EXPECT_EQ(sScrollCodes,
              (std::vector<int32_t>{kScrollLineDown, kScrollPageDown, kScrollLineUp,
                                    kScrollThumbTrack, kScrollTop, kScrollPageUp, kScrollBottom}));
}

TEST(DialogValues, AParameterValueIsWrittenByKindAndABadOneIsSelectedAndNamed) {
    dialogTestRunWalk([](void *inDialog) {
        // For a real, the number is written with the given format and the text "1k" is left aside:
        // 1000.0 with "%.1f" gives "1000.0".
        T_ParamValue value = {PARAM_REAL, nullptr, "1k", 1000.0};
        EXPECT_EQ(dialog_SetItemParamValue(inDialog, 15, value, "%.1f"), 1);
        char text[32];
        dialog_GetItemText(inDialog, 15, text, sizeof text);
        EXPECT_STREQ(text, "1000.0");
        // For a parameter, its name is written and the value 50 does not appear, so no format is
        // needed.
        value = {PARAM_PARAMETER, nullptr, "RLOAD", 50.0};
        dialog_SetItemParamValue(inDialog, 15, value, nullptr);
        dialog_GetItemText(inDialog, 15, text, sizeof text);
        EXPECT_STREQ(text, "RLOAD");
        // A kind that does not exist is reported with 0.
        value.mKind = 99;
        EXPECT_EQ(dialog_SetItemParamValue(inDialog, 15, value, nullptr), 0);
        dialog_SetItemText(inDialog, 15, "2.5m");
        T_ParamValue read = {};
        EXPECT_EQ(dialog_GetItemParamValue(inDialog, 15, &read), 1);
        // The suffix m stands for a thousandth, so "2.5m" reads as 2.5 * 0.001.
        EXPECT_DOUBLE_EQ(read.mValue, 2.5e-3);
        dialog_SetItemText(inDialog, 15, "(1+");
        // The expression breaks off after the plus sign, so it has no value. The failure also
        // selects the text in the box, ready to be typed over.
        EXPECT_EQ(dialog_GetItemParamValue(inDialog, 15, &read), 0);
        // Both start at -1, which is not a valid position, so the 0 and 3 below must come from the
        // call. They cover all three characters of "(1+".
        int32_t start = -1;
        int32_t end = -1;
        dialog_GetEditSelection(inDialog, 15, &start, &end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 3);
        // A link needs a link label; a second one on the same control is refused.
        EXPECT_EQ(frame_MakeHyperlink(inDialog, 19, "x"), 0);
        EXPECT_EQ(frame_MakeHyperlink(inDialog, 18, ""), 1);
        EXPECT_EQ(frame_MakeHyperlink(inDialog, 18, ""), 0);
        // Works because 18 was made a link above. On 19, which never became one, the same call
        // gives 0.
        EXPECT_EQ(frame_SetHyperlink(inDialog, 18, "https://example.org/"), 1);
        EXPECT_EQ(frame_SetHyperlink(inDialog, 19, "x"), 0);
    });
}

} // namespace
