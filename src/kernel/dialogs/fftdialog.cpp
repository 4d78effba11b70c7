// "Fast Fourier Transform": the sampling of the selected traces (start, step and number of
// points, entered as one of six parameter sets), the window and the options, then the spectra
// of the traces in the FFT kind.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/tracecommon.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/results/fft.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/select.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

constexpr int32_t kFftDialog = 228;
constexpr int32_t kFftOk = 1;
constexpr int32_t kFftCancel = 2;
// Parameter sets: "Enter t0, tn and n" ... "Enter t0, dt and df".
constexpr int32_t kFftFirstSet = 20;
// The six ids must stay consecutive: fftInit loops from the first to the last to set the radio
// buttons, and fftCommand recognises a set by the same range.
constexpr int32_t kFftSetTimes = 20;
constexpr int32_t kFftSetStep = 21;
constexpr int32_t kFftSetResolution = 22;
constexpr int32_t kFftSetSampling = 23;
constexpr int32_t kFftSetBins = 24;
constexpr int32_t kFftSetStepResolution = 25;
constexpr int32_t kFftLastSet = 25;
// Value fields and their labels; the derived values' texts.
constexpr int32_t kFftFields[] = {12, 13, 14, 15, 16};
constexpr int32_t kFftLabels[] = {42, 43, 44, 45, 46};
constexpr int32_t kFftDerived[] = {17, 18, 19};
constexpr int32_t kFftMessage = 1239;
constexpr int32_t kFftInterval = 1513;
// The options and the averaging fields.
constexpr int32_t kFftBars = 1340;
constexpr int32_t kFftRemoveDc = 1341;
constexpr int32_t kFftPad = 1342;
constexpr int32_t kFftAverage = 1343;
constexpr int32_t kFftTransformsLabel = 1344;
constexpr int32_t kFftTransforms = 1345;
constexpr int32_t kFftShiftLabel = 1346;
constexpr int32_t kFftShift = 1347;

// The window codes double as the ids of their radio buttons, so a clicked id can be stored in
// mWindow and handed to the transform without translation.
constexpr int32_t kFftWindows[] = {FFT_WINDOW_RECTANGULAR,
                                   FFT_WINDOW_BLACKMAN_HARRIS_3,
                                   FFT_WINDOW_BLACKMAN_HARRIS_4,
                                   FFT_WINDOW_BLACKMAN_HARRIS_7,
                                   FFT_WINDOW_KAISER_BESSEL_4,
                                   FFT_WINDOW_HANN,
                                   FFT_WINDOW_HAMMING};

// At most this many traces are transformed at once.
constexpr size_t kFftMaxTraces = 100;

constexpr T_DialogControl kFftControls[] = {
    {kControlGroup, -1, "Window"},
    {kControlRadio, FFT_WINDOW_RECTANGULAR, "Rectangular (none)"},
    {kControlRadio, FFT_WINDOW_BLACKMAN_HARRIS_3, "Blackman-Harris 3"},
    {kControlRadio, FFT_WINDOW_BLACKMAN_HARRIS_4, "Blackman-Harris 4"},
    {kControlRadio, FFT_WINDOW_BLACKMAN_HARRIS_7, "Blackman-Harris 7"},
    {kControlRadio, FFT_WINDOW_KAISER_BESSEL_4, "Kaiser-Bessel 4"},
    {kControlRadio, FFT_WINDOW_HANN, "Hanning 2"},
    {kControlRadio, FFT_WINDOW_HAMMING, "Hamming"},
    {kControlEnd, -1, ""},
    {kControlGroup, -1, "Parameters", kLayoutSameRow},
    {kControlRadio, kFftSetTimes, "Enter t0, tn and n"},
    {kControlRadio, kFftSetStep, "Enter t0, dt and n"},
    {kControlRadio, kFftSetResolution, "Enter t0, df and n"},
    {kControlRadio, kFftSetSampling, "Enter t0, fn and n"},
    {kControlRadio, kFftSetBins, "Enter t0, k, fs and n"},
    {kControlRadio, kFftSetStepResolution, "Enter t0, dt and df"},
    {kControlEnd, -1, ""},
    {kControlText, kFftLabels[0], "t0 ="},
    {kControlEdit, kFftFields[0], "", kLayoutSameRow, 120},
    {kControlText, kFftDerived[0], "", kLayoutSameRow | kLayoutStretch},
    {kControlText, kFftLabels[1], "tn ="},
    {kControlEdit, kFftFields[1], "", kLayoutSameRow, 120},
    {kControlText, kFftDerived[1], "", kLayoutSameRow | kLayoutStretch},
    {kControlText, kFftLabels[2], "n  ="},
    {kControlEdit, kFftFields[2], "", kLayoutSameRow, 120},
    {kControlText, kFftDerived[2], "", kLayoutSameRow | kLayoutStretch},
    {kControlText, kFftLabels[3], "n  ="},
    {kControlEdit, kFftFields[3], "", kLayoutSameRow, 120},
    {kControlText, kFftLabels[4], ""},
    {kControlEdit, kFftFields[4], "", kLayoutSameRow, 120},
    {kControlText, kFftInterval, ""},
    {kControlCheck, kFftBars, "Use bar style to draw spectrum"},
    {kControlCheck, kFftRemoveDc, "Remove DC value from signal before transforming"},
    {kControlCheck, kFftPad, "Padd with last value if too few data points"},
    {kControlCheck, kFftAverage, "Average shifted transforms"},
    {kControlText, kFftTransformsLabel, "Number of transforms:"},
    {kControlEdit, kFftTransforms, "", kLayoutSameRow, 80},
    {kControlText, kFftShiftLabel, "Shift of each transform:", kLayoutSameRow},
    {kControlEdit, kFftShift, "", kLayoutSameRow, 80},
    {kControlText, kFftMessage, "", kLayoutStretch},
    {kControlButton, kFftOk, "&OK"},
    {kControlButton, kFftCancel, "Cancel", kLayoutSameRow},
};

constexpr T_DialogResource kFftResource = {
    kFftDialog, "Fast Fourier Transform", kFftControls,
    static_cast<int32_t>(sizeof kFftControls / sizeof kFftControls[0])};

// The parameters, kept while the kernel runs; a step of -1 asks for the defaults.
struct T_FftSettings {
    double mT0 = 0;
    double mTn = 0;
    double mDt = -1;
    int32_t mN = 0;
    double mDf = 0;
    double mFn = 0;
    double mFs = 0;
    int32_t mK = 1;
    // Worked out by confirm from the accepted n; it is not a choice of the user.
    int16_t mPowerOfTwo = 0;
    // The set decides which quantities are typed and which deriveParameters computes.
    int32_t mSet = kFftFirstSet;
    int32_t mWindow = FFT_WINDOW_RECTANGULAR;
    bool mBars = true;
    bool mRemoveDc = true;
    bool mPad = true;
    bool mAverage = false;
    int32_t mTransforms = 10;
    int32_t mShift = 10;
};

// Set, window, averaging switch and typed parameters are stored as they change and so survive
// Cancel. The other check boxes and the two averaging numbers are read only by confirm.
T_FftSettings sFft;

// The dialog that runs: the kind whose traces it transforms and whether its fields are filled.
struct T_FftRun {
    int32_t mKind = 0;
    // False while the program itself writes the value fields, so that the change notifications
    // this may raise are not read back as user input from a half-filled set.
    bool mFilled = false;
};

T_FftRun sFftRun;

// What each set reads: the quantities of its fields, in field order.
enum T_FftQuantity { kT0, kTn, kDt, kN, kDf, kFn, kK, kFs };

struct T_FftSet {
    int32_t mId;
    std::vector<T_FftQuantity> mFields;
};

// Adding a set takes a row here, a radio button with the next id, and a case in both switches of
// deriveParameters. No row may have more entries than there are fields.
const T_FftSet kFftSets[] = {
    {kFftSetTimes, {kT0, kTn, kN}},      {kFftSetStep, {kT0, kDt, kN}},
    {kFftSetResolution, {kT0, kDf, kN}}, {kFftSetSampling, {kT0, kFn, kN}},
    {kFftSetBins, {kT0, kK, kFs, kN}},   {kFftSetStepResolution, {kT0, kDt, kDf}},
};

const T_FftSet &fftSet(int32_t inId) {
    for (const T_FftSet &set : kFftSets)
        if (set.mId == inId)
            return set;
    // An unknown id falls back on the first set, so callers always get a valid reference.
    return kFftSets[0];
}

const char *quantityLabel(T_FftQuantity inQuantity) {
    static constexpr const char *kLabels[] = {
        "t0 =", "tn =", "dt =", "n  =", "df =", "fn =", "k  =", "fs ="};
    return kLabels[inQuantity];
}

std::string engineering(double inValue) {
    char text[64];
    // Returning a std::string copies the characters while the local buffer is still alive.
    return KORVA_ConvertE3toK(inValue, text, -1);
}

std::string quantityText(T_FftQuantity inQuantity) {
    switch (inQuantity) {
    case kN:
        return std::to_string(sFft.mN);
    case kK:
        return std::to_string(sFft.mK);
    case kT0:
        return engineering(sFft.mT0);
    case kTn:
        return engineering(sFft.mTn);
    case kDt:
        return engineering(sFft.mDt);
    case kDf:
        return engineering(sFft.mDf);
    case kFn:
        return engineering(sFft.mFn);
    case kFs:
        return engineering(sFft.mFs);
    }
    return "";
}

// The defaults of a first opening, or of parameters that cannot sample anything.
void resetWhenUnusable() {
    // One failing condition discards the whole group, because the values depend on each other. The
    // chosen set, window and options are kept.
    if (sFft.mDt > 0 && sFft.mTn > sFft.mT0 && sFft.mN >= 2 && sFft.mDf > 0)
        return;
    double step = gCircuit.mTransient.mDisplayStep;
    // The floor keeps the divisions below finite when the circuit has no display step. With a
    // display step of 1u the defaults are n = 128, tn = 128u, fn = 1M and df = 7812.5.
    sFft.mDt = step > 1e-20 ? step : 1e-20;
    sFft.mT0 = 0;
    sFft.mK = 1;
    sFft.mN = 128;
    // With k = 1, a signal at fs = df completes one period in the 128 samples, so the bins set
    // starts out describing the same interval as the others.
    sFft.mDf = sFft.mFs = 1.0 / (128 * sFft.mDt);
    sFft.mFn = 1.0 / sFft.mDt;
    sFft.mTn = 128 * sFft.mDt;
}

// The step a set that reads dt falls back on.
double defaultStep() {
    // Taking n as at least 2 avoids a division by zero: t0 = 0, tn = 1m and n = 0 give 500u. An
    // empty or reversed interval ends up at the floor of 1e-12.
    double step = (sFft.mTn - sFft.mT0) / std::max(sFft.mN, 2);
    return step >= 1e-12 ? step : 1e-12;
}

// The quantities a set does not read, from those it read, and the set's three texts.
void deriveParameters(void *inDialog) {
    // Each case first replaces unusable input, then computes dt and tn, from which fn and df
    // follow after the switch. A replaced value goes into sFft only; the field keeps what was
    // typed, and confirm later checks the replaced value.
    T_FftSettings &p = sFft;
    char texts[3][128] = {"", "", ""};
    switch (p.mSet) {
    case kFftSetTimes:
        p.mT0 = std::max(p.mT0, 0.0);
        // An end that is not after the start becomes the end of the results of this kind. For t0 =
        // 0, tn = 1m and n = 1000, dt is 1u, fn 1M and df 1k.
        if (p.mTn <= p.mT0)
            p.mTn = gResultLists.mXEnd[sFftRun.mKind];
        // Without points dt becomes 0 instead of infinite. The same guard appears in the other
        // sets that divide by n, and confirm then refuses the zero step.
        p.mDt = p.mN > 0 ? (p.mTn - p.mT0) / p.mN : 0;
        break;
    case kFftSetStep:
        if (p.mDt <= 0)
            p.mDt = defaultStep();
        p.mTn = p.mT0 + p.mN * p.mDt;
        break;
    case kFftSetResolution:
        if (p.mDf <= 0)
            p.mDf = 1;
        // n points at spacing df span n.df in frequency, and dt is its inverse: df = 1k and n =
        // 100 give dt = 10u and tn = t0 + 1m.
        p.mDt = p.mN > 0 ? 1.0 / (p.mN * p.mDf) : 0;
        p.mTn = p.mT0 + p.mN * p.mDt;
        break;
    case kFftSetSampling:
        if (p.mFn <= 0)
            p.mFn = 1000;
        p.mDt = 1.0 / p.mFn;
        p.mTn = p.mT0 + p.mN * p.mDt;
        break;
    case kFftSetBins:
        p.mK = std::max(p.mK, 1);
        if (p.mFs <= 0)
            p.mFs = 1;
        // The interval holds exactly k periods of a signal at fs, which puts that signal on bin k.
        // For k = 3, fs = 1k and n = 1024, the interval is 3m, dt about 2.93u and df about 333.3.
        p.mDt = p.mN > 0 ? p.mK / (p.mN * p.mFs) : 0;
        p.mTn = p.mT0 + p.mK / p.mFs;
        break;
    case kFftSetStepResolution:
        if (p.mDt <= 0)
            p.mDt = defaultStep();
        if (p.mDf <= 0)
            p.mDf = 1;
        // The quotient is limited before the cast because converting a double beyond the int32_t
        // range is undefined. The fraction is cut off: dt = 1u and df = 300 give 3333.33, so n =
        // 3333.
        p.mN = static_cast<int32_t>(std::min(1.0 / (p.mDt * p.mDf), 2147483647.0));
        p.mTn = p.mT0 + 1.0 / p.mDf;
        break;
    default:
        break;
    }
    // Recomputed for every set, so that fn agrees with the dt the transform will use; a dt that is
    // not positive gives 0.
    p.mFn = p.mDt > 0 ? 1.0 / p.mDt : 0;
    // In the dt and df set, df is input and keeps its typed value. Recomputing it from the
    // truncated n would alter it, from 300 to about 300.03 in the example above.
    if (p.mSet != kFftSetStepResolution)
        p.mDf = p.mN > 0 && p.mDt > 0 ? 1.0 / (p.mN * p.mDt) : 0;
    // Formatted only now, after the replacements and the recomputation, so the texts show the
    // values that are stored.
    const std::string dt = engineering(p.mDt);
    const std::string fn = engineering(p.mFn);
    const std::string df = engineering(p.mDf);
    const std::string tn = engineering(p.mTn);
    switch (p.mSet) {
    case kFftSetTimes:
        snprintf(texts[0], sizeof texts[0], "dt = (tn-t0)/n = %s", dt.c_str());
        snprintf(texts[1], sizeof texts[1], "fn = 1/dt = %s", fn.c_str());
        snprintf(texts[2], sizeof texts[2], "df = 1/(n.dt) = %s", df.c_str());
        break;
    case kFftSetStep:
        snprintf(texts[0], sizeof texts[0], "tn = t0+n.dt = %s", tn.c_str());
        snprintf(texts[1], sizeof texts[1], "fn = 1/dt = %s", fn.c_str());
        snprintf(texts[2], sizeof texts[2], "df = 1/(n.dt) = %s", df.c_str());
        break;
    case kFftSetResolution:
        snprintf(texts[0], sizeof texts[0], "dt = 1/fn = %s", dt.c_str());
        snprintf(texts[1], sizeof texts[1], "fn = n.df = %s", fn.c_str());
        snprintf(texts[2], sizeof texts[2], "tn = t0+n.dt = %s", tn.c_str());
        break;
    case kFftSetSampling:
        snprintf(texts[0], sizeof texts[0], "dt = 1/fn = %s", dt.c_str());
        snprintf(texts[1], sizeof texts[1], "df = fn/n = %s", df.c_str());
        snprintf(texts[2], sizeof texts[2], "tn = t0+n.dt = %s", tn.c_str());
        break;
    case kFftSetBins:
        snprintf(texts[0], sizeof texts[0], "dt = k/(n.fs) = %s", dt.c_str());
        snprintf(texts[1], sizeof texts[1], "tn = t0+k/fs = %s", tn.c_str());
        snprintf(texts[2], sizeof texts[2], "df = fs/k = %s", df.c_str());
        break;
    default:
        snprintf(texts[0], sizeof texts[0], "fn = 1/dt = %s", fn.c_str());
        snprintf(texts[1], sizeof texts[1], "n = 1/(dt.df) = %d", p.mN);
        snprintf(texts[2], sizeof texts[2], "tn = t0+1/df = %s", tn.c_str());
        break;
    }
    // Every set fills all three texts, so nothing from the previously shown set remains.
    for (int32_t i = 0; i < 3; i++)
        gSetupUi->mSetText(inDialog, kFftDerived[i], texts[i]);
}

// A value field: a number with an optional scale suffix, after "name = " when it holds one; an
// empty field reads as 0. False with the reason in the message line.
bool readField(void *inDialog, int32_t inId, double *outValue) {
    std::string text = setup_Text(inDialog, inId);
    // Lets a pasted text such as "dt = 5u" be read as "5u". The search includes the blank, so both
    // characters are skipped together.
    size_t equals = text.find("= ");
    if (equals != std::string::npos)
        text = text.substr(equals + 2);
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        *outValue = 0;
        return true;
    }
    // The number is converted to upper case before parsing, in a copy that cuts text beyond 255
    // characters.
    char upper[256];
    snprintf(upper, sizeof upper, "%s", text.c_str() + first);
    KORVA_str_to_upper(upper);
    char reason[256] = "";
    if (KORVA_ExtractValue(nullptr, upper, outValue, reason, sizeof reason))
        return true;
    gSetupUi->mSetText(inDialog, kFftMessage, reason);
    return false;
}

void storeQuantity(T_FftQuantity inQuantity, double inValue) {
    // Turns a typed number into a count. It is clamped first, as the cast is undefined outside the
    // int32_t range, and then loses its fraction: 3.9 becomes 3.
    auto whole = [](double inNumber) {
        return static_cast<int32_t>(std::clamp(inNumber, -2147483648.0, 2147483647.0));
    };
    switch (inQuantity) {
    case kT0:
        sFft.mT0 = inValue;
        break;
    case kTn:
        sFft.mTn = inValue;
        break;
    case kDt:
        sFft.mDt = inValue;
        break;
    case kN:
        sFft.mN = whole(inValue);
        break;
    case kDf:
        sFft.mDf = inValue;
        break;
    case kFn:
        sFft.mFn = inValue;
        break;
    case kK:
        sFft.mK = whole(inValue);
        break;
    case kFs:
        sFft.mFs = inValue;
        break;
    }
}

// Write mode: the fields of the set from the stored values. Read mode: the stored values from
// the fields, then the defaults and the derived quantities; false when a field did not parse.
bool updateParameterFields(void *inDialog, int32_t inSet, bool inWrite) {
    const T_FftSet &set = fftSet(inSet);
    bool parsed = true;
    // A field that does not parse leaves its stored quantity unchanged, and the loop goes on, so
    // the other fields are still stored. If several fail, the message line shows the reason of the
    // last.
    for (size_t i = 0; i < set.mFields.size(); i++) {
        if (inWrite) {
            gSetupUi->mSetText(inDialog, kFftLabels[i], quantityLabel(set.mFields[i]));
            gSetupUi->mSetText(inDialog, kFftFields[i], quantityText(set.mFields[i]).c_str());
            continue;
        }
        double value = 0;
        if (readField(inDialog, kFftFields[i], &value))
            storeQuantity(set.mFields[i], value);
        else
            parsed = false;
    }
    // Runs in both modes and also after a failed field, so the derived texts always follow the
    // stored values, including those just put into the fields.
    deriveParameters(inDialog);
    return parsed;
}

// Called when the dialog opens and when another set is chosen. Since the fields are written from
// sFft, which deriveParameters keeps up to date, switching from "t0, tn and n" to "t0, dt and n"
// shows the dt that was derived before.
void showFieldsOfSet(void *inDialog) {
    const bool bins = sFft.mSet == kFftSetBins;
    // Only the bins set has a fourth quantity, so the fourth label and field are hidden for the
    // others.
    gSetupUi->mShow(inDialog, kFftLabels[3], bins ? 1 : 0);
    gSetupUi->mShow(inDialog, kFftFields[3], bins ? 1 : 0);
    gSetupUi->mShow(inDialog, kFftLabels[4], 0);
    gSetupUi->mShow(inDialog, kFftFields[4], 0);
    // The order matters: the flag drops before the fields are written and rises when all of them
    // are consistent.
    sFftRun.mFilled = false;
    updateParameterFields(inDialog, sFft.mSet, true);
    sFftRun.mFilled = true;
}

void showAveraging(void *inDialog) {
    for (int32_t id : {kFftTransformsLabel, kFftTransforms, kFftShiftLabel, kFftShift})
        gSetupUi->mShow(inDialog, id, sFft.mAverage ? 1 : 0);
}

int16_t fftInit(void *inDialog) {
    for (int32_t id : kFftWindows)
        setup_SetCheck(inDialog, id, id == sFft.mWindow);
    // Runs over the consecutive set ids and leaves just the stored one checked.
    for (int32_t id = kFftFirstSet; id <= kFftLastSet; id++)
        setup_SetCheck(inDialog, id, id == sFft.mSet);
    setup_SetCheck(inDialog, kFftBars, sFft.mBars);
    setup_SetCheck(inDialog, kFftRemoveDc, sFft.mRemoveDc);
    setup_SetCheck(inDialog, kFftPad, sFft.mPad);
    setup_SetCheck(inDialog, kFftAverage, sFft.mAverage);
    gSetupUi->mSetText(inDialog, kFftTransforms, std::to_string(sFft.mTransforms).c_str());
    gSetupUi->mSetText(inDialog, kFftShift, std::to_string(sFft.mShift).c_str());
    showAveraging(inDialog);
    char interval[256];
    // The temporary strings live until the end of this statement, so their c_str pointers are
    // valid during the call.
    snprintf(interval, sizeof interval, "Abssica interval for selected signal: [%ss; %ss]",
             engineering(gResultLists.mXStart[sFftRun.mKind]).c_str(),
             engineering(gResultLists.mXEnd[sFftRun.mKind]).c_str());
    gSetupUi->mSetText(inDialog, kFftInterval, interval);
    gSetupUi->mSetText(inDialog, kFftMessage, "");
    // Comes last because it also sets mFilled; from then on, edits in the value fields are read.
    showFieldsOfSet(inDialog);
    return 1;
}

// A message in the message line with a beep; the dialog stays open.
int16_t refuse(void *inDialog, const char *inMessage) {
    gSetupUi->mSetText(inDialog, kFftMessage, inMessage);
    KORVA_Beep();
    return 1;
}

// An averaging field, read as a whole number; false after the prompt-bar message.
bool readAveraging(void *inDialog, int32_t inId, int32_t *outValue) {
    std::string text = setup_Text(inDialog, inId);
    double value = 0;
    char reason[256] = "";
    if (!KORVA_ExtractValue(nullptr, text.c_str(), &value, reason, sizeof reason)) {
        // Unlike the value fields, these two report in the prompt bar and select the faulty field.
        // The caller's stored number is untouched in that case.
        KORVA_SetMessageInPromptBar("Value '%s' is not numerical (%s)", text.c_str(), reason);
        setup_SelectField(inDialog, inId);
        return false;
    }
    *outValue = static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
    return true;
}

// OK: the parameters checked; 0 ends the dialog, 1 keeps it open.
int16_t confirm(void *inDialog) {
    // The check boxes are taken over before anything is checked, so they are kept even if OK is
    // refused below.
    sFft.mBars = setup_IsChecked(inDialog, kFftBars);
    sFft.mRemoveDc = setup_IsChecked(inDialog, kFftRemoveDc);
    sFft.mPad = setup_IsChecked(inDialog, kFftPad);
    sFft.mAverage = setup_IsChecked(inDialog, kFftAverage);
    // The averaging numbers are read and checked only when averaging is on. While it is off their
    // fields are hidden, and a bad text there does not block OK.
    if (sFft.mAverage) {
        if (!readAveraging(inDialog, kFftTransforms, &sFft.mTransforms) ||
            !readAveraging(inDialog, kFftShift, &sFft.mShift))
            return 1;
        if (sFft.mTransforms <= 0)
            return refuse(inDialog, "Number of transforms for averaging must be positive...");
        if (sFft.mShift <= 0)
            return refuse(inDialog, "Offset for averaging must be positive...");
    }
    // Reads the fields once more, so the checks below work on what they show now. When one does
    // not parse, readField has already put the reason in the message line.
    if (!updateParameterFields(inDialog, sFft.mSet, false))
        return 1;
    // These checks see the values after deriveParameters has replaced unusable input, so a zero fs
    // typed in the bins set has already become 1. What remains to be caught is mainly a bad n,
    // directly or through the dt and df it leads to.
    if (sFft.mK <= 0)
        return refuse(inDialog, "Bin index must be greater than 1...");
    if (sFft.mFs <= 0)
        return refuse(inDialog, "Signal frequency must be strictly positive...");
    if (sFft.mDt <= 0)
        return refuse(inDialog, "Sampling step must be strictly positive...");
    if (sFft.mDf <= 0)
        return refuse(inDialog, "Frequency resolution must be strictly positive...");
    if (sFft.mTn <= sFft.mT0)
        return refuse(inDialog, "Start time (t0) must be lower than end time (tn)...");
    if (sFft.mN <= 0)
        return refuse(inDialog, "Number of points must be positive...");
    if (sFft.mN == 1)
        return refuse(inDialog, "Number of points must be greater than 2...");
    // A power of two has a single bit set, so n and n - 1 share none: 1024 & 1023 is 0, while 1000
    // & 999 is 992. At this point n is at least 2, so zero cannot pass as a power of two.
    sFft.mPowerOfTwo = (sFft.mN & (sFft.mN - 1)) == 0 ? 1 : 0;
    if (sFft.mPowerOfTwo || fft_IsAcceptableSize(sFft.mN))
        return 0;
    // Any other size must be one the transform accepts. If it is not, the two nearest sizes are
    // suggested and the dialog stays open, with n left for the user to change.
    int32_t below = 1;
    int32_t above = 1;
    fft_NearestAcceptableSizes(sFft.mN, &below, &above);
    char message[160];
    snprintf(message, sizeof message, "Closest acceptable numbers for n are %ld and %ld...",
             static_cast<long>(below), static_cast<long>(above));
    gSetupUi->mSetText(inDialog, kFftMessage, message);
    return 1;
}

int16_t fftCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    const int32_t id = *ioId;
    if (id == kFftOk)
        return confirm(inDialog);
    if (id == kFftCancel)
        return 0;
    if (id >= kFftFirstSet && id <= kFftLastSet) {
        // Nothing has to be read from the old fields first, because each edit was stored when its
        // change notification arrived.
        sFft.mSet = id;
        showFieldsOfSet(inDialog);
        return 1;
    }
    if (std::find(std::begin(kFftWindows), std::end(kFftWindows), id) != std::end(kFftWindows)) {
        sFft.mWindow = id;
        // The message is cleared only if every field parses, so choosing a window does not hide
        // the reason of a field that is still wrong.
        if (updateParameterFields(inDialog, sFft.mSet, false))
            gSetupUi->mSetText(inDialog, kFftMessage, "");
        return 1;
    }
    if (std::find(std::begin(kFftFields), std::end(kFftFields), id) != std::end(kFftFields)) {
        // Edits are taken over while typing, which keeps the derived texts live. Changes made by
        // showFieldsOfSet itself are ignored through mFilled.
        if (inCode == kNotifyChange && sFftRun.mFilled &&
            updateParameterFields(inDialog, sFft.mSet, false))
            gSetupUi->mSetText(inDialog, kFftMessage, "");
        return 1;
    }
    if (id == kFftAverage) {
        // Only the visibility of the two numbers changes here; their contents are read on OK.
        sFft.mAverage = setup_IsChecked(inDialog, kFftAverage);
        showAveraging(inDialog);
    }
    return 1;
}

void fftClose(void *, int32_t) {}

// The first selected trace of the kind, else every trace of the selected graphs.
std::vector<ViewerTrace *> tracesToTransform(int32_t inKind) {
    if (ViewerTrace *selected = viewer_GetSelectedTrace(inKind))
        return {selected};
    // The traces still belong to the result lists; the vector holds plain pointers in list order.
    // A trace whose graph cannot be found is skipped, and an empty result makes the caller return
    // without opening the dialog.
    std::vector<ViewerTrace *> traces;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        const ViewerGraph *graph = viewer_GetGraph(inKind, trace->mGraph);
        if (graph != nullptr && (graph->mFlags & GRAPH_SELECTED) != 0)
            traces.push_back(trace);
    }
    return traces;
}

} // namespace

int16_t viewer_RunFftDialog(void *inWindow) {
    ViewerWindowContext *context = trace_WindowContext(inWindow);
    if (context == nullptr || gSetupUi == nullptr)
        return 0;
    const int32_t kind = context->mKind;
    // Must come before the modal run, because fftInit shows the stored values as they are.
    resetWhenUnusable();
    // Collected before the selection is cleared, since the choice depends on it.
    std::vector<ViewerTrace *> traces = tracesToTransform(kind);
    if (traces.empty())
        return 0;
    viewer_UnselectAll(context);
    sFftRun = T_FftRun{};
    sFftRun.mKind = kind;
    // The fields show six digits at least while the dialog runs.
    const int16_t digits = gCircuit.mOptions.mDigits;
    // This changes a global circuit option, so every way out from here on must put the saved value
    // back, as the cancel branch and the end of the function do.
    gCircuit.mOptions.mDigits = std::max<int16_t>(digits, 6);
    const int32_t result = gSetupUi->mRunModal(kFftResource, fftInit, fftCommand, fftClose, 1);
    if (result != kFftOk) {
        gCircuit.mOptions.mDigits = digits;
        return 0;
    }
    platform_SetCursorShape(kCursorWait);
    // Traces beyond the limit are dropped without a message; the first ones in list order are
    // kept.
    if (traces.size() > kFftMaxTraces)
        traces.resize(kFftMaxTraces);
    for (ViewerTrace *trace : traces) {
        // Value-initialised, so a member not assigned below is zero. A fresh object is built for
        // each trace, while the sampling is the same for all of them.
        T_FftParameters parameters{};
        parameters.mTrace = trace;
        // Set only when an analysis is running and it is of the same kind as the traces being
        // transformed.
        parameters.mStreamOpen = gRunState.mRunning && gRunState.mAnalysisKind == kind ? 1 : 0;
        parameters.mStep = sFft.mDt;
        parameters.mStart = sFft.mT0;
        parameters.mCount = sFft.mN;
        parameters.mWindow = sFft.mWindow;
        parameters.mBars = sFft.mBars ? 1 : 0;
        parameters.mHoldLast = sFft.mPad ? 1 : 0;
        parameters.mRemoveMean = sFft.mRemoveDc ? 1 : 0;
        parameters.mPowerOfTwo = sFft.mPowerOfTwo;
        parameters.mAverage = sFft.mAverage ? 1 : 0;
        // The averaging numbers are passed even when averaging is off; mAverage tells whether it
        // was chosen.
        parameters.mBlocks = sFft.mTransforms;
        parameters.mOffset = sFft.mShift;
        fft_Analyse(parameters);
    }
    // The range runs from the first bin above zero frequency to fn: dt = 1u and n = 1000 give 1k
    // to 1M. It uses dt and n instead of mDf, because in the dt and df set the typed df can differ
    // slightly from the resolution the truncated n gives.
    gResultLists.mXStart[kAnalysisFft] = 1.0 / (sFft.mDt * sFft.mN);
    gResultLists.mXEnd[kAnalysisFft] = 1.0 / sFft.mDt;
    viewer_FitGraphs(kAnalysisFft, -1, nullptr, nullptr, nullptr);
    platform_SetCursorShape(kCursorArrow);
    gCircuit.mOptions.mDigits = digits;
    return 1;
}
