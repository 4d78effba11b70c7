// The Analog Source Selection dialog and the Source Edition dialog that shows one source's
// waveform. The waveform comes from the source's plug-in (SourceDataGet); without a way to
// hand a changed waveform back, the source dialog only shows it: its fields and OK stay grey.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/model.h"
#include "kernel/core/modellib.h"
#include "kernel/core/nametable.h"
#include "kernel/devices/sources.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/dialogs/figures.h"
#include "kernel/netlist/pattern.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/preferences.h"

namespace {

// The Close button carries the Run id, so analogSelectionClose can tell it from a cancel.
constexpr T_DialogControl kAnalogSelectionControls[] = {
    {kControlText, -1, "Analog sources (positive node, negative node):"},
    {kControlList, kSourceList, "", 0, 360, 220},
    {kControlPanel, -1, nullptr},
    {kControlButton, kSourceNew, "New..."},
    {kControlButton, kSourceEdit, "View...", kLayoutSameRow},
    {kControlButton, kSourceDelete, "Delete...", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlButton, kSetupRun, "&Close"},
};

constexpr T_DialogResource kAnalogSelectionResource = {
    kAnalogSourcesDialog, "Analog Source Selection", kAnalogSelectionControls,
    static_cast<int32_t>(sizeof kAnalogSelectionControls / sizeof kAnalogSelectionControls[0])};

// The source dialog's own controls; the sheet of the waveform kind goes where the placeholder
// stands.
constexpr T_DialogControl kSourceHead[] = {
    {kControlText, -1, "Name:"},
    {kControlEdit, kSourceName, "", kLayoutSameRow, 120},
    {kControlText, -1, "Plus node:"},
    {kControlEdit, kSourcePlus, "", kLayoutSameRow, 120},
    {kControlButton, kSourcePlusChoose, "...", kLayoutSameRow},
    {kControlText, -1, "Minus node:"},
    {kControlEdit, kSourceMinus, "", kLayoutSameRow, 120},
    {kControlButton, kSourceMinusChoose, "...", kLayoutSameRow},
    {kControlGroup, kSourceSmallSignal, "Small signal"},
    {kControlText, -1, "Amplitude:"},
    {kControlEdit, kSourceAmplitude, "", kLayoutSameRow, 90},
    {kControlText, -1, "Phase:"},
    {kControlEdit, kSourcePhase, "", kLayoutSameRow, 90},
    {kControlEnd, -1, nullptr},
};
// The leading end entry closes the group that every sheet opens with its first control and leaves
// open. The tail therefore has to follow a sheet directly.
constexpr T_DialogControl kSourceTail[] = {
    {kControlEnd, -1, nullptr},
    {kControlText, kSourceMessage, ""},
    {kControlCheck, kSetupUpdatePattern, "Update the pattern file"},
    {kControlButton, kSetupCancel, "Cancel"},
    {kControlButton, kSetupRun, "OK"},
};

// Expands to two array entries, a label without an id and an edit field on the same row. The odd
// bracing leaves the outer braces of both entries to the macro, so a use reads like a single
// entry.
#define SHEET_FIELD(label, id)                                                                     \
    {kControlText, -1, label}, {                                                                   \
        kControlEdit, id, "", kLayoutSameRow, 90                                                   \
    }

// The ids are matched by number in fillSheet. Sheets reuse them with different meanings, for
// example 1463 is the pulsed level in PULSE but the delay in SIN; this works because a dialog
// contains just one sheet.
constexpr T_DialogControl kDcSheet[] = {
    {kControlGroup, kSourceSheet, "DC"},
    SHEET_FIELD("Value:", 1453),
    {kControlOwnerDraw, kSourceFigure, "Waveform", 0, 240, 120},
};
// The two fields without labels stand on either side of the figure: 1463 before it takes the
// pulsed level, 1464 after it the initial level.
constexpr T_DialogControl kPulseSheet[] = {
    {kControlGroup, kSourceSheet, "PULSE"},
    {kControlEdit, 1463, "", 0, 90},
    {kControlOwnerDraw, kSourceFigure, "Waveform", 0, 300, 150},
    {kControlEdit, 1464, "", 0, 90},
    SHEET_FIELD("Delay:", 1466),
    SHEET_FIELD("Rise time:", 1467),
    SHEET_FIELD("Width:", 1469),
    SHEET_FIELD("Fall time:", 1470),
    SHEET_FIELD("Period:", 1471),
};
// The label 1504 has an id, unlike the other labels, because fillSheet switches its text between
// Repeat: and Period:.
constexpr T_DialogControl kPwlSheet[] = {
    {kControlGroup, kSourceSheet, "PWL"},
    SHEET_FIELD("Time:", 1468),
    SHEET_FIELD("Value:", 1469),
    {kControlText, -1, "Time / Value pairs:"},
    {kControlList, 1475, "", 0, 240, 120},
    {kControlButton, 1470, "Append"},
    {kControlButton, 1471, "Modify", kLayoutSameRow},
    {kControlButton, 1472, "Remove", kLayoutSameRow},
    {kControlButton, 1473, "Clear", kLayoutSameRow},
    {kControlButton, 1474, "Load...", kLayoutSameRow},
    {kControlCheck, 1503, "Use repeat offset"},
    {kControlText, 1504, "Repeat:"},
    {kControlEdit, 1477, "", kLayoutSameRow, 90},
    SHEET_FIELD("Delay:", 1476),
    {kControlOwnerDraw, kSourceFigure, "Waveform", 0, 240, 120},
};
// The fields follow the order in which they depend on each other in fillSheet: delay needs a
// frequency, damping a delay, phase a damping factor.
constexpr T_DialogControl kSinSheet[] = {
    {kControlGroup, kSourceSheet, "SIN"},
    SHEET_FIELD("Offset:", 1461),
    SHEET_FIELD("Amplitude:", 1462),
    SHEET_FIELD("Frequency:", 1465),
    SHEET_FIELD("Delay:", 1463),
    SHEET_FIELD("Damping factor:", 1464),
    SHEET_FIELD("Phase:", 1466),
    {kControlOwnerDraw, kSourceFigure, "Waveform", 0, 240, 120},
};

#undef SHEET_FIELD

// The sheets by waveform family: DC, PULSE, PWL, SIN (the same for V and I).
struct T_Sheet {
    // The voltage kind stands for both families. sheetOf maps a current kind onto it, and
    // fillSheet switches on it, so neither needs separate cases for current sources.
    int32_t mVoltageKind;
    std::span<const T_DialogControl> mControls;
    int32_t mSize; // of its T_SourceData
};

const T_Sheet kSheets[] = {
    {SOURCE_V_DC, kDcSheet, sizeof(T_SourceDataDc)},
    {SOURCE_V_PULSE, kPulseSheet, sizeof(T_SourceDataPulse)},
    {SOURCE_V_PWL, kPwlSheet, sizeof(T_SourceDataPwl)},
    {SOURCE_V_SIN, kSinSheet, sizeof(T_SourceDataSin)},
};

// Relies on the numbering: every current kind must lie at or above SOURCE_I_DC and every voltage
// kind below it.
bool isCurrentSourceKind(int32_t inKind) {
    return inKind >= SOURCE_I_DC;
}

// Moves a current kind down by the distance between the two DC kinds, so both families must list
// their waveforms in the same order: SOURCE_I_DC becomes SOURCE_V_DC. SOURCE_V_ZMODULE is tested
// in its unmapped form and gets no sheet. Null means the waveform cannot be shown.
const T_Sheet *sheetOf(int32_t inKind) {
    int32_t voltageKind =
        isCurrentSourceKind(inKind) ? inKind - (SOURCE_I_DC - SOURCE_V_DC) : inKind;
    for (const T_Sheet &sheet : kSheets)
        if (sheet.mVoltageKind == voltageKind && inKind != SOURCE_V_ZMODULE)
            return &sheet;
    return nullptr;
}

// What the open source dialog shows.
struct T_SourceView {
    // The unmapped kind, current or voltage. The plug-in's record and the figure both need it,
    // while the sheet is found through sheetOf.
    int32_t mKind;
    // Borrowed from the circuit; the dialog neither copies nor frees it.
    T_DeviceInstance *mSource;
    T_SourceDataGetFunc mGet;
    T_SourceDataSetFunc mSet; // stays empty: no opening hands a waveform back
    std::string mName;
    std::string mPlus;
    std::string mMinus;
    double mMagnitude;
    double mPhase;
    std::vector<double> mData; // the T_SourceData of the sheet, as doubles for alignment
};

// The dialog callbacks get no context of their own and read this instead, so it must be filled
// before setup_RunDialog starts.
T_SourceView sView;
T_SetupPane sSourcePane = {nullptr, 0, -1};

// Kind, nodes and small-signal values of either source family.
struct T_SourceFacts {
    int32_t mWaveform;
    int32_t mPlus;
    int32_t mMinus;
    // Points into the source instance, so it is valid only as long as the instance is.
    const T_SourceValues *mValues;
};

T_SourceFacts sourceFacts(T_DeviceInstance *inSource) {
    if (inSource->mKind == DEVICE_I) {
        auto *current = reinterpret_cast<T_ISourceInstance *>(inSource);
        return {current->mHead.mWaveform, current->mHead.mNodePlus, current->mHead.mNodeMinus,
                &current->mValues};
    }
    auto *voltage = reinterpret_cast<T_VSourceInstance *>(inSource);
    return {voltage->mHead.mWaveform, voltage->mHead.mNodePlus, voltage->mHead.mNodeMinus,
            &voltage->mValues};
}

// Also covers a record without a name, because building a std::string from a null pointer is
// undefined.
std::string sourceNodeName(int32_t inNode) {
    const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inNode);
    return node != nullptr && node->mName != nullptr ? node->mName : "";
}

// Follows instance, model and entry to the plug-in library. The last link may be null as well, so
// callers test the result.
T_DeviceModelLibrary *libraryOf(T_DeviceInstance *inSource) {
    if (inSource->mModel == nullptr || inSource->mModel->mEntry == nullptr)
        return nullptr;
    return inSource->mModel->mEntry->mLibrary;
}

// The source an entry names: its text up to the first blank, looked up by its letter.
T_DeviceInstance *entrySource(void *inDialog, int32_t inEntry) {
    char text[512];
    // A negative entry means that nothing is selected.
    if (inEntry < 0 || !gSetupUi->mListGetString(inDialog, kSourceList, inEntry, text, sizeof text))
        return nullptr;
    // Turns "V1 (in, 0)" into "V1". Without a blank the terminator is merely overwritten with
    // itself.
    text[strcspn(text, " ")] = '\0';
    // The cast is needed because toupper is undefined for negative char values other than EOF. The
    // letter picks the table to search, in either case.
    switch (toupper(static_cast<unsigned char>(text[0]))) {
    case 'I':
        return isource_FindByName(text);
    case 'V':
        return vsource_FindByName(text);
    default:
        return nullptr;
    }
}

bool hasSheet(int32_t inKind) {
    return sheetOf(inKind) != nullptr;
}

// The button reads "View..." for every source: the source dialog only ever shows a waveform,
// so a button that promised editing would open the same read-only view.
void analogSelectionChanged(void *inDialog) {
    T_DeviceInstance *source =
        entrySource(inDialog, gSetupUi->mListGetSelection(inDialog, kSourceList));
    // Viewing takes three things: a source found by name, a sheet for its waveform and a plug-in
    // that can hand out the waveform data. If one is missing, the button is grey.
    bool viewable = false;
    if (source != nullptr && hasSheet(sourceFacts(source).mWaveform)) {
        T_DeviceModelLibrary *library = libraryOf(source);
        viewable = library != nullptr && library->mOps.mSourceDataGet != nullptr;
    }
    gSetupUi->mSetText(inDialog, kSourceEdit, "View...");
    setup_Enable(inDialog, kSourceEdit, viewable);
    setup_Enable(inDialog, kSourceNew, false);
    setup_Enable(inDialog, kSourceDelete, false);
}

// Repeats the library tests of analogSelectionChanged because a double click gets here without
// passing the greyed button. A waveform without a sheet is turned away by
// setup_RunSourceEditionDialog. A library that was found implies a model, so mModel needs no
// further test.
void openSelected(void *inDialog) {
    T_DeviceInstance *source =
        entrySource(inDialog, gSetupUi->mListGetSelection(inDialog, kSourceList));
    T_DeviceModelLibrary *library = source != nullptr ? libraryOf(source) : nullptr;
    if (library == nullptr || library->mOps.mSourceDataGet == nullptr)
        return;
    setup_RunSourceEditionDialog(source->mModel->mName, sourceFacts(source).mWaveform, source);
}

void analogSelectionDoubleClick(void *inDialog, int32_t *ioId) {
    if (*ioId == kSourceList)
        openSelected(inDialog);
}

// Lists the voltage sources first, then the current sources, and opens with nothing selected.
int16_t analogSelectionInit(void *inDialog) {
    std::vector<std::string> entries;
    // Skips empty slots, instances of another kind and internal ones. The kind test also guards
    // sourceFacts, which chooses its cast by kind.
    auto add = [&](T_DeviceInstance *inSource, int32_t inKind) {
        if (inSource == nullptr || inSource->mKind != inKind ||
            (inSource->mFlags & INSTANCE_INTERNAL) != 0)
            return;
        T_SourceFacts facts = sourceFacts(inSource);
        // An entry reads "V1 (in, 0)". The blank after the name is what entrySource cuts at, so a
        // change of this format has to be matched there.
        entries.push_back(std::string(inSource->mName) + " (" + sourceNodeName(facts.mPlus) + ", " +
                          sourceNodeName(facts.mMinus) + ")");
    };
    for (int32_t i = 0; i < vsource_GetCount(); i++)
        add(vsource_GetInstance(i), DEVICE_V);
    for (int32_t i = 0; i < isource_GetCount(); i++)
        add(isource_GetInstance(i), DEVICE_I);
    setup_FillList(inDialog, kSourceList, entries);
    gSetupUi->mListSetSelection(inDialog, kSourceList, -1, 0);
    gSetupUi->mSetDoubleClick(inDialog, analogSelectionDoubleClick);
    // Called directly so that the buttons match the empty selection from the start: with no source
    // found, View... is grey.
    analogSelectionChanged(inDialog);
    return 1;
}

// 0 ends the dialog, 1 keeps it open. A click in the list only updates the buttons; opening takes
// the View... button or a double click.
int16_t analogSelectionCommand(void *inDialog, int32_t *ioId, int32_t) {
    switch (*ioId) {
    case kSetupRun:
    case kSetupCancel:
        return 0;
    case kSourceList:
        analogSelectionChanged(inDialog);
        break;
    case kSourceEdit:
        openSelected(inDialog);
        break;
    default:
        break;
    }
    return 1;
}

// Leaving with Close counts as a possible change of the sources, so the operating point is marked
// as outdated; a cancel leaves it as it was.
void analogSelectionClose(void *, int32_t inId) {
    if (inId == kSetupRun)
        design_MarkOperatingPointOutdated();
}

// The sheet's values; false when the plug-in refuses the record.
bool readWaveform(const T_Sheet &inSheet) {
    // Rounds the byte size up to whole doubles, so the buffer is large enough and aligned for the
    // record: 20 bytes give (20 + 7) / 8 = 3 doubles, or 24 bytes. The zeros give defined values
    // to members the plug-in leaves alone.
    sView.mData.assign((inSheet.mSize + sizeof(double) - 1) / sizeof(double), 0.0);
    auto *data = reinterpret_cast<T_SourceData *>(sView.mData.data());
    // Size and kind are filled in before the call because they tell the plug-in which record it
    // has been given.
    data->mSize = inSheet.mSize;
    data->mKind = sView.mKind;
    return sView.mGet != nullptr && sView.mGet(sView.mSource, data) != 0;
}

// Leaves the field blank for a parameter that is not set, so that it cannot be mistaken for an
// entered zero.
void showOptional(void *inDialog, int32_t inId, double inValue, bool inShown) {
    if (inShown)
        setup_ShowValue(inDialog, inId, inValue);
    else
        gSetupUi->mSetText(inDialog, inId, "");
}

// Fills the sheet and greys what cannot change; false when the waveform cannot be had.
bool fillSheet(void *inDialog, const T_Sheet &inSheet, bool inEditable) {
    if (!readWaveform(inSheet))
        return false;
    std::vector<std::pair<int32_t, bool>> fields; // each field and whether it may change
    switch (inSheet.mVoltageKind) {
    case SOURCE_V_DC: {
        auto *dc = reinterpret_cast<T_SourceDataDc *>(sView.mData.data());
        setup_ShowValue(inDialog, 1453, dc->mDc);
        fields = {{1453, true}};
        break;
    }
    case SOURCE_V_PULSE: {
        auto *p = reinterpret_cast<T_SourceDataPulse *>(sView.mData.data());
        setup_ShowValue(inDialog, 1464, p->mInitial);
        setup_ShowValue(inDialog, 1463, p->mPulsed);
        // A delay of 0 is a real value and is shown; a negative one is blank. For the times below,
        // 0 itself means not set, so they are shown only when positive.
        showOptional(inDialog, 1466, p->mDelay, p->mDelay >= 0.0);
        showOptional(inDialog, 1467, p->mRise, p->mRise > 0.0);
        showOptional(inDialog, 1470, p->mFall, p->mFall > 0.0);
        showOptional(inDialog, 1469, p->mWidth, p->mWidth > 0.0);
        showOptional(inDialog, 1471, p->mPeriod, p->mPeriod > 0.0);
        // The PULSE parameters are positional, so a later one makes sense only once those before
        // it are set. With a rise time but no fall time, the fall field is allowed, while width
        // and period are not.
        fields = {{1464, true},
                  {1463, true},
                  {1466, true},
                  {1467, true},
                  {1470, p->mRise != 0.0},
                  {1469, p->mRise != 0.0 && p->mFall != 0.0},
                  {1471, p->mRise != 0.0 && p->mFall != 0.0 && p->mWidth != 0.0}};
        break;
    }
    case SOURCE_V_SIN: {
        auto *sine = reinterpret_cast<T_SourceDataSin *>(sView.mData.data());
        setup_ShowValue(inDialog, 1461, sine->mOffset);
        setup_ShowValue(inDialog, 1462, sine->mAmplitude);
        showOptional(inDialog, 1465, sine->mFrequency, sine->mFrequency != 0.0);
        showOptional(inDialog, 1463, sine->mDelay, sine->mDelay != 0.0);
        showOptional(inDialog, 1464, sine->mTheta, sine->mTheta != 0.0);
        showOptional(inDialog, 1466, sine->mPhase, sine->mPhase != 0.0);
        // The same chain for SIN: with a frequency of 1k and no delay, the delay field is allowed,
        // but damping and phase are not.
        bool frequency = sine->mFrequency != 0.0;
        bool delay = frequency && sine->mDelay != 0.0;
        bool damping = delay && sine->mTheta != 0.0;
        fields = {{1461, true},      {1462, true},  {1465, true},
                  {1463, frequency}, {1464, delay}, {1466, damping}};
        break;
    }
    // PWL is the one remaining kind in kSheets, so it needs no case label.
    default: {
        auto *pwl = reinterpret_cast<T_SourceDataPwl *>(sView.mData.data());
        gSetupUi->mSetText(inDialog, 1468, "0");
        gSetupUi->mSetText(inDialog, 1469, "0");
        std::vector<std::string> pairs;
        // The array is flat, with the time at 2i and the value at 2i + 1: the pair with index 3 is
        // at 6 and 7. A null array gives an empty list.
        for (int32_t i = 0; pwl->mPairs != nullptr && i < pwl->mPairCount; i++) {
            char line[64];
            // Padding both texts to 12 characters keeps the columns aligned. The temporary strings
            // live until the end of the full expression, so their c_str pointers hold throughout
            // the call.
            snprintf(line, sizeof line, "%-12s %-12s",
                     design_EngineeringText(pwl->mPairs[2 * i]).c_str(),
                     design_EngineeringText(pwl->mPairs[2 * i + 1]).c_str());
            pairs.push_back(line);
        }
        // The pairs handed out belong to the caller.
        free(pwl->mPairs);
        // The record stays in sView.mData until the dialog has ended, so the freed pointer must
        // not remain in it. The list lines were copied into strings before.
        pwl->mPairs = nullptr;
        setup_FillList(inDialog, 1475, pairs);
        // One field serves two parameters. A nonzero repeat offset wins; with mRepeat 0 and
        // mPeriod 5 the box is unchecked, the label reads Period: and the field shows 5.
        bool repeat = pwl->mRepeat != 0.0;
        setup_SetCheck(inDialog, 1503, repeat);
        gSetupUi->mSetText(inDialog, 1504, repeat ? "Repeat:" : "Period:");
        setup_ShowValue(inDialog, 1477, repeat ? pwl->mRepeat : pwl->mPeriod);
        setup_ShowValue(inDialog, 1476, pwl->mDelay);
        fields = {{1468, true},  {1469, true},  {1475, true}, {1470, true},
                  {1471, false}, {1472, false}, {1473, true}, {1474, true},
                  {1503, true},  {1477, true},  {1476, true}};
        break;
    }
    }
    // The table can only narrow what inEditable permits: when that is false, every listed control
    // is grey, whatever its own entry says.
    for (const auto &[id, allowed] : fields)
        setup_Enable(inDialog, id, inEditable && allowed);
    gSetupUi->mSetText(inDialog, kSourceMessage, "");
    return true;
}

// 0 leaves any other owner-drawn control alone. The kind comes from sView, so the figure matches
// the sheet.
int16_t drawSourceFigure(void *, int32_t inId, const T_DrawItem &inItem) {
    if (inId != kSourceFigure)
        return 0;
    figure_DrawSource(inItem, sView.mKind);
    return 1;
}

// Returns 0 when there is no sheet or the plug-in refuses the waveform, and 1 once every control
// is filled.
int16_t sourceInit(void *inDialog) {
    const T_Sheet *sheet = sheetOf(sView.mKind);
    if (sheet == nullptr)
        return 0;
    gSetupUi->mSetDrawItem(inDialog, drawSourceFigure);
    gSetupUi->mSetText(inDialog, kSourceName, sView.mName.c_str());
    gSetupUi->mSetText(inDialog, kSourcePlus, sView.mPlus.c_str());
    gSetupUi->mSetText(inDialog, kSourceMinus, sView.mMinus.c_str());
    setup_ShowValue(inDialog, kSourceAmplitude, sView.mMagnitude);
    setup_ShowValue(inDialog, kSourcePhase, sView.mPhase);
    char separator = static_cast<char>(KORVA_GetKernelHierarchySeparator(0));
    // Editing needs a way to store the waveform and a name at the top level. If the separator is a
    // dot, X1.V1 lies inside a subcircuit and stays read-only.
    bool editable = sView.mSet != nullptr && sView.mName.find(separator) == std::string::npos;
    // OK is greyed together with the fields, while Cancel is not in the list and remains
    // available.
    for (int32_t id : {kSourceName, kSourcePlus, kSourceMinus, kSourcePlusChoose,
                       kSourceMinusChoose, kSourceAmplitude, kSourcePhase, kSetupRun})
        setup_Enable(inDialog, id, editable);
    if (!fillSheet(inDialog, *sheet, editable))
        return 0;
    // Without a loaded pattern file there is nothing to update, so the box is unchecked and greyed
    // whatever the pane's own setting is.
    bool hasPattern = pattern_LoadedPath() != nullptr;
    setup_OpenPane(inDialog, sSourcePane);
    setup_SetCheck(inDialog, kSetupUpdatePattern, sSourcePane.mUpdatePattern && hasPattern);
    setup_Enable(inDialog, kSetupUpdatePattern, hasPattern);
    return 1;
}

// Becomes 0 for Cancel and OK, which ends the dialog, and 1 for everything else.
int16_t sourceCommand(void *, int32_t *ioId, int32_t) {
    return *ioId != kSetupCancel && *ioId != kSetupRun;
}

// Nothing is stored while the dialog is open, so there is nothing to write or undo here.
void sourceClose(void *, int32_t) {}

} // namespace

// The returned string holds its own copy of the characters, so the local buffer may go away.
std::string design_EngineeringText(double inValue) {
    char text[64];
    return KORVA_ConvertE3toK(inValue, text, -1);
}

// mStale is also what showOpFirst tests: after the source list is left with Close, the
// small-signal and noise dialogs open with the operating point box checked and greyed.
void design_MarkOperatingPointOutdated() {
    gCircuit.mOperatingPoint.mStale = 1;
    gCircuit.mOperatingPoint.mOutdated = 1;
}

int16_t setup_RunAnalogSourcesDialog() {
    return static_cast<int16_t>(setup_RunDialog(kAnalogSelectionResource, analogSelectionInit,
                                                analogSelectionCommand, analogSelectionClose));
}

T_DeviceInstance *setup_RunSourceEditionDialog(const char *inModel, int32_t inKind,
                                               T_DeviceInstance *inSource) {
    // Compares against the two ends of the numbering, so all waveform kinds must lie between
    // SOURCE_V_DC and SOURCE_I_SIN. SOURCE_V_ZMODULE has no waveform sheet and is refused by name.
    if (inSource == nullptr || inKind < SOURCE_V_DC || inKind > SOURCE_I_SIN ||
        inKind == SOURCE_V_ZMODULE)
        return nullptr;
    T_DeviceModelLibrary *library = libraryOf(inSource);
    if (library == nullptr) {
        KORVA_MessageBox(KORVA_BOX_WARNING,
                         isCurrentSourceKind(inKind)
                             ? "Unable to find model %s for current source."
                             : "Unable to find model %s for voltage source.",
                         inModel != nullptr ? inModel : "");
        return nullptr;
    }
    const T_Sheet *sheet = sheetOf(inKind);
    if (sheet == nullptr)
        return nullptr;
    T_SourceFacts facts = sourceFacts(inSource);
    // The values are given in member order, so a member added to T_SourceView must be added here
    // at the same position. The null in fourth place is mSet, which makes sourceInit grey the
    // fields; mData starts empty and is filled by readWaveform.
    sView = {inKind,
             inSource,
             library->mOps.mSourceDataGet,
             nullptr,
             inSource->mName,
             sourceNodeName(facts.mPlus),
             sourceNodeName(facts.mMinus),
             facts.mValues->mAcMagnitudeGiven,
             facts.mValues->mAcPhaseGiven,
             {}};
    // The resource holds only a pointer into this vector, so the vector must stay alive and
    // unchanged until setup_RunDialog returns.
    std::vector<T_DialogControl> controls =
        setup_JoinControls({kSourceHead, sheet->mControls, kSourceTail});
    T_DialogResource resource = {kSourceEditionDialog, "Source Edition", controls.data(),
                                 static_cast<int32_t>(controls.size())};
    int32_t result = setup_RunDialog(resource, sourceInit, sourceCommand, sourceClose);
    sView.mData.clear();
    // The source is returned only for an end with OK; a cancel or a failed opening gives null.
    return result == kSetupRun ? inSource : nullptr;
}
