// The Mos characteristics dialog: one MOS instance and the curves to draw for it, with their
// sweep ranges. Its settings live in the circuit's preferences; a Cancel leaves them as they
// were, so the next opening shows them again.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/devices/families.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/results/annotations.h"
#include "kernel/results/moscurves.h"
#include "kernel/results/traces.h"
#include "korva/settings.h"
#include "platform/windowing.h"

namespace {

// Lets the user pick a MOS instance and up to three groups of curves, then computes them. A table
// ties the controls of each group to members of the settings, so the same loops show, enable,
// check and read all groups. Opening reads the stored settings into sMosSettings, commands keep
// that copy in step with the curve boxes and fields, and closing with OK stores it, optionally
// clears the old graphs and starts the computation. Each opening reads the settings afresh, which
// is how edits given up by Cancel disappear.
constexpr int32_t kGenericKind = 10;

// One family of curves: its flags, its sweep fields and the range they set.
struct T_MosGroup {
    // Runs parallel to mFlagIds: the same index means the same box, so both lists must have equal
    // length and order.
    std::vector<int32_t T_MosCharSettings::*> mFlags;
    std::vector<int32_t> mFlagIds;
    int32_t mFields[3]; // from, to, step
    // In the order of mFields, since the loops use one index for both.
    double T_MosCharSettings::*mRange[3];
    int32_t mValuesId; // the discrete values, -1 for none
    // Null where mValuesId is -1; the code tests or matches that id before it follows this
    // pointer.
    char (T_MosCharSettings::*mValues)[kMosValueListSize];
};

// The first group sweeps VDS for listed VGS values, the second sweeps VGS for listed VDS values,
// and the third sweeps VSB without a list.
const T_MosGroup kMosGroups[] = {
    {{&T_MosCharSettings::mIds, &T_MosCharSettings::mLogGds},
     {kMosIds, kMosLogGds},
     {kMosVdsFrom, kMosVdsTo, kMosVdsStep},
     {&T_MosCharSettings::mVdsStart, &T_MosCharSettings::mVdsStop, &T_MosCharSettings::mVdsStep},
     kMosVgsValues,
     &T_MosCharSettings::mVgsValues},
    {{&T_MosCharSettings::mGm, &T_MosCharSettings::mLogIds, &T_MosCharSettings::mGmIds},
     {kMosGm, kMosLogIds, kMosGmIds},
     {kMosVgsFrom, kMosVgsTo, kMosVgsStep},
     {&T_MosCharSettings::mVgsStart, &T_MosCharSettings::mVgsStop, &T_MosCharSettings::mVgsStep},
     kMosVdsValues,
     &T_MosCharSettings::mVdsValues},
    {{&T_MosCharSettings::mVth},
     {kMosVth},
     {kMosVsbFrom, kMosVsbTo, kMosVsbStep},
     {&T_MosCharSettings::mVsbStart, &T_MosCharSettings::mVsbStop, &T_MosCharSettings::mVsbStep},
     -1,
     nullptr},
};

// Expands to three controls, the label, the edit field and the unit, so one use in the table below
// makes three entries.
#define MOS_RANGE_ROW(label, field, unit)                                                          \
    {kControlText, -1, label}, {kControlEdit, field, "", kLayoutSameRow, 70}, {                    \
        kControlText, -1, unit, kLayoutSameRow                                                     \
    }

constexpr T_DialogControl kMosControls[] = {
    {kControlPanel, -1, nullptr},
    {kControlText, -1, "Select mos instance:"},
    {kControlList, kMosInstances, "", kControlSorted, 200, 300},
    {kControlEnd, -1, nullptr},
    {kControlPanel, -1, nullptr, kLayoutSameRow},
    {kControlGroup, -1, "VDS@VGS"},
    {kControlCheck, kMosIds, "Ids"},
    {kControlCheck, kMosLogGds, "Log(Gds)", kLayoutSameRow},
    MOS_RANGE_ROW("VDS varying from", kMosVdsFrom, "V"),
    MOS_RANGE_ROW("to", kMosVdsTo, "V"),
    MOS_RANGE_ROW("stepping", kMosVdsStep, "V"),
    {kControlText, -1, "Discrete VGS values"},
    {kControlEdit, kMosVgsValues, "", kLayoutSameRow, 200},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "VGS@VDS"},
    {kControlCheck, kMosGm, "Gm"},
    {kControlCheck, kMosLogIds, "Log(Ids)", kLayoutSameRow},
    {kControlCheck, kMosGmIds, "Gm/Ids", kLayoutSameRow},
    MOS_RANGE_ROW("VGS varying from", kMosVgsFrom, "V"),
    MOS_RANGE_ROW("to", kMosVgsTo, "V"),
    MOS_RANGE_ROW("stepping", kMosVgsStep, "V"),
    {kControlText, -1, "Discrete VDS values"},
    {kControlEdit, kMosVdsValues, "", kLayoutSameRow, 200},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "VSB"},
    {kControlCheck, kMosVth, "Vth"},
    MOS_RANGE_ROW("VSB varying from", kMosVsbFrom, "V"),
    MOS_RANGE_ROW("to", kMosVsbTo, "V"),
    MOS_RANGE_ROW("stepping", kMosVsbStep, "V"),
    {kControlEnd, -1, nullptr},
    {kControlCheck, kMosDrawOperatingPoint, "Draw at operating-point values"},
    {kControlCheck, kMosShowParametric, "Show parametric values"},
    {kControlCheck, kMosDeletePrevious, "Delete previous results"},
    {kControlEnd, -1, nullptr},
    {kControlButton, kSetupCancel, "&Cancel"},
    {kControlButton, kSetupRun, "&OK"},
};

#undef MOS_RANGE_ROW

constexpr T_DialogResource kMosResource = {
    kMosCharacteristicsDialog, "Mos characteristics", kMosControls,
    static_cast<int32_t>(sizeof kMosControls / sizeof kMosControls[0])};

// The working copy all callbacks share. mosInit must fill it before a group is enabled or OK is
// judged.
T_MosCharSettings sMosSettings;

// One ticked curve is enough for the group's sweep to matter.
bool drawsGroup(const T_MosGroup &inGroup) {
    for (int32_t T_MosCharSettings::*flag : inGroup.mFlags)
        if (sMosSettings.*flag != 0)
            return true;
    return false;
}

// Fields of a group without curves are greyed, but their values stay in sMosSettings and return
// when a curve is ticked again.
void enableGroup(void *inDialog, const T_MosGroup &inGroup) {
    bool draws = drawsGroup(inGroup);
    for (int32_t field : inGroup.mFields)
        setup_Enable(inDialog, field, draws);
    if (inGroup.mValuesId >= 0)
        setup_Enable(inDialog, inGroup.mValuesId, draws);
}

// OK needs an instance, and at least two steps of a non-zero size in each group it draws.
void enableOk(void *inDialog) {
    bool ready = gSetupUi->mListGetSelection(inDialog, kMosInstances) >= 0;
    // A group that draws nothing cannot hold OK back. From 0 to 3.3 in steps of 0.1 gives about 33
    // and passes, while a step of 2 gives 1.65 and fails. The step is compared with zero before
    // the division. A falling sweep works with a negative step: 3 to 0 by -1 gives 3, but by +1 it
    // gives -3 and is refused.
    for (const T_MosGroup &group : kMosGroups) {
        double from = sMosSettings.*group.mRange[0];
        double to = sMosSettings.*group.mRange[1];
        double step = sMosSettings.*group.mRange[2];
        if (drawsGroup(group) && (step == 0.0 || (to - from) / step < 2.0))
            ready = false;
    }
    setup_Enable(inDialog, kSetupRun, ready);
}

int16_t mosInit(void *inDialog) {
    platform_SetCursorShape(kCursorWait);
    std::vector<std::string> names;
    // At most 32767 instances are listed, even if the circuit has more.
    for (int32_t i = 0; i < mos_GetCount() && i < 32767; i++)
        names.push_back(mos_GetName(i));
    setup_FillList(inDialog, kMosInstances, names);
    // The first entry is selected as a fallback, in case the stored instance is no longer in the
    // circuit.
    if (!names.empty())
        gSetupUi->mListSetSelection(inDialog, kMosInstances, 0, 1);
    char stored[256] = "";
    KORVA_GetCircuitPreferenceString(kMosCharacteristicsSection, "MosInstance", "", stored,
                                     sizeof stored);
    // The list is sorted, so a position in it need not be the index mos_GetName uses. The stored
    // instance is therefore searched by its text among the entries.
    for (int32_t i = 0; stored[0] != '\0' && i < gSetupUi->mListCount(inDialog, kMosInstances);
         i++) {
        char name[256];
        if (gSetupUi->mListGetString(inDialog, kMosInstances, i, name, sizeof name) &&
            strcmp(name, stored) == 0)
            gSetupUi->mListSetSelection(inDialog, kMosInstances, i, 1);
    }
    // Must come before the loop below, which shows these values and lets enableGroup decide from
    // the flags.
    mos_ReadCharacteristicSettings(&sMosSettings);
    for (const T_MosGroup &group : kMosGroups) {
        for (size_t i = 0; i < group.mFlags.size(); i++)
            setup_SetCheck(inDialog, group.mFlagIds[i], sMosSettings.*group.mFlags[i] != 0);
        for (int32_t i = 0; i < 3; i++)
            setup_ShowValue(inDialog, group.mFields[i], sMosSettings.*group.mRange[i], "V");
        if (group.mValuesId >= 0)
            gSetupUi->mSetText(inDialog, group.mValuesId, sMosSettings.*group.mValues);
        enableGroup(inDialog, group);
    }
    // Without a stored preference the box opens ticked.
    int32_t deletePrevious = 1;
    KORVA_GetCircuitPreferenceLong(kMosCharacteristicsSection, "DeletePreviousResults", 1,
                                   &deletePrevious);
    setup_SetCheck(inDialog, kMosDrawOperatingPoint, sMosSettings.mDrawOperatingPoint != 0);
    setup_SetCheck(inDialog, kMosShowParametric, sMosSettings.mShowParametricValues != 0);
    setup_SetCheck(inDialog, kMosDeletePrevious, deletePrevious != 0);
    platform_SetCursorShape(kCursorArrow);
    return 1;
}

// A curve box or a field of a group; true when the id was one of theirs.
bool groupCommand(void *inDialog, int32_t inId) {
    for (const T_MosGroup &group : kMosGroups) {
        for (size_t i = 0; i < group.mFlags.size(); i++)
            if (group.mFlagIds[i] == inId) {
                // The flag is stored first, because enableGroup judges the group from sMosSettings
                // and not from the boxes.
                sMosSettings.*group.mFlags[i] = setup_IsChecked(inDialog, inId);
                enableGroup(inDialog, group);
                return true;
            }
        for (int32_t i = 0; i < 3; i++)
            if (group.mFields[i] == inId) {
                // Text that does not read as a number leaves the last good value in place. The id
                // still counts as handled.
                double value = 0.0;
                if (setup_ReadValue(inDialog, inId, &value))
                    sMosSettings.*group.mRange[i] = value;
                return true;
            }
        if (group.mValuesId == inId) {
            std::string text = setup_Text(inDialog, inId);
            // Text longer than the settings can hold is cut, with room kept for the closing zero.
            snprintf(sMosSettings.*group.mValues, kMosValueListSize, "%s", text.c_str());
            return true;
        }
    }
    return false;
}

int16_t mosCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    // Both buttons end the dialog here; what OK stores is left to mosClose.
    if (*ioId == kSetupRun || *ioId == kSetupCancel)
        return 0;
    // Leaving a field repeats what its last change did; only changes and clicks count.
    if (inCode == kNotifyChange || inCode == kNotifyClick || inCode == kNotifySelect)
        groupCommand(inDialog, *ioId);
    // Judged after each remaining command, since a new instance, a curve box or a sweep value can
    // all change the answer.
    enableOk(inDialog);
    return 1;
}

void mosClose(void *inDialog, int32_t inId) {
    if (inId != kSetupRun)
        return;
    // groupCommand does not follow these boxes, so they are read at the end, before the settings
    // are written.
    sMosSettings.mDrawOperatingPoint = setup_IsChecked(inDialog, kMosDrawOperatingPoint);
    sMosSettings.mShowParametricValues = setup_IsChecked(inDialog, kMosShowParametric);
    bool deletePrevious = setup_IsChecked(inDialog, kMosDeletePrevious);
    mos_WriteCharacteristicSettings(sMosSettings);
    KORVA_SetCircuitPreferenceLong(kMosCharacteristicsSection, "DeletePreviousResults",
                                   deletePrevious);
    // Runs before the new curves are computed, which would otherwise be deleted with the old ones.
    // Counting down keeps the indices of the graphs still to be deleted valid, and with no graphs
    // the start is -1 and the loop does nothing.
    if (deletePrevious) {
        cosmetic_DeleteMatching(kGenericKind, nullptr, -1);
        for (int16_t graph = static_cast<int16_t>(viewer_GetGraphCount(kGenericKind) - 1);
             graph >= 0; graph--)
            viewer_DeleteGraph(kGenericKind, graph);
    }
    // The settings are stored by now, so without a readable selection only the computation and the
    // stored instance name are left out.
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kMosInstances);
    char name[256] = "";
    if (selected < 0 ||
        !gSetupUi->mListGetString(inDialog, kMosInstances, selected, name, sizeof name))
        return;
    // Stored so that the next opening can select the same instance again.
    KORVA_SetCircuitPreferenceString(kMosCharacteristicsSection, "MosInstance", name);
    platform_SetCursorShape(kCursorWait);
    mos_ComputeCharacteristics(name, sMosSettings);
    platform_SetCursorShape(kCursorArrow);
}

} // namespace

int16_t setup_RunMosCharacteristicsDialog() {
    return static_cast<int16_t>(setup_RunDialog(kMosResource, mosInit, mosCommand, mosClose));
}
