// The multi-run set-up dialogs: Monte Carlo runs, imbalance location and parameter sweeps, each
// repeating one basic analysis. The opener answers the analysis kind to repeat; the caller
// starts the series.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/hash.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/runstate.h"
#include "kernel/core/sweep.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/setup.h"
#include "kernel/dialogs/setupres.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/montecarlo.h"
#include "korva/hash.h"
#include "korva/matching.h"
#include "korva/measures.h"
#include "korva/messages.h"

namespace {

// The result kinds by number, as the analysis list names them.
constexpr const char *kKindNames[] = {"None",         "Operating Point", "Power Up", "DC Transfer",
                                      "Small Signal", "Transient",       "Noise",    "Math",
                                      "FFT",          "Eye Diagram",     "Generic"};
// Taken from the table, so it follows when a name is added. With the eleven names above, the valid
// kind numbers are 0 to 10.
constexpr int16_t kKindCount = static_cast<int16_t>(sizeof kKindNames / sizeof kKindNames[0]);

// ---- The analysis list the three dialogs share ----

// The analyses a series can repeat on this circuit, and the one chosen at the opening: the
// last one run, else the default the list gives.
int16_t fillAnalyses(void *inDialog) {
    bool analog = setup_HasAnalogNodes();
    bool logic = setup_HasLogicPart();
    bool relax = gCircuit.mRelax.mEnabled != 0;
    std::vector<std::string> entries;
    int16_t kind = 0;
    // Adds a name and moves the default to it, unless the caller asks to keep a transient default.
    // A circuit with analog nodes and an AC source goes through operating point, DC and transient,
    // and then stays at transient although small signal is added. If no offer is made the default
    // stays 0.
    auto offer = [&](int16_t inKind, bool inKeepTransient) {
        entries.push_back(kKindNames[inKind]);
        if (!inKeepTransient || kind != kAnalysisTransient)
            kind = inKind;
    };
    if (analog || logic)
        offer(kAnalysisOperatingPoint, false);
    if (analog)
        offer(kAnalysisDc, false);
    if (analog || logic)
        offer(kAnalysisTransient, false);
    // Small signal and noise need analog nodes and relaxation switched off. Noise further needs a
    // circuit without logic part or quantities and an output node that has been set.
    if (analog && !relax) {
        if (ac_HasSource())
            offer(kAnalysisAc, true);
        bool quantities =
            gCircuit.mAmsQuantities != nullptr && gCircuit.mAmsQuantities->mEntryCount > 0;
        if (!logic && !quantities && gCircuit.mNoise.mOutPlus >= 0)
            offer(kAnalysisNoise, true);
    }
    // Math becomes the default only for a circuit with neither analog nodes nor a logic part, as
    // otherwise transient has been offered before it.
    if (gCircuit.mMath.mDefined)
        offer(kAnalysisMath, true);
    setup_FillList(inDialog, kRunsAnalysis, entries);
    // The range test also protects the name table, which is indexed with this number just below.
    // Kind 0 means that nothing has been run, so it does not replace the default.
    if (gRunState.mLastAnalysisKind > 0 && gRunState.mLastAnalysisKind < kKindCount)
        kind = gRunState.mLastAnalysisKind;
    setup_SelectEntry(inDialog, kRunsAnalysis, kKindNames[kind]);
    return kind;
}

// Must name the same kinds as the switch in openParameters; for the others the parameters button
// is greyed, because it would open nothing.
bool hasParametersDialog(int16_t inKind) {
    return inKind == kAnalysisOperatingPoint || inKind == kAnalysisDc || inKind == kAnalysisAc ||
           inKind == kAnalysisTransient || inKind == kAnalysisNoise;
}

// A choice in the list: the kind whose name it is (unchanged when none is).
void chooseAnalysis(void *inDialog, int16_t &ioKind) {
    // The entries depend on the circuit, so a position in the list says nothing about the kind.
    // The text is compared with the names instead.
    std::string entry = setup_Text(inDialog, kRunsAnalysis);
    for (int16_t kind = 0; kind < kKindCount; kind++)
        if (entry == kKindNames[kind])
            ioKind = kind;
    setup_Enable(inDialog, kRunsParameters, hasParametersDialog(ioKind));
}

// "Analysis parameters...": the analysis's own dialog, with Run greyed.
void openParameters(int16_t inKind) {
    switch (inKind) {
    case kAnalysisOperatingPoint:
        setup_RunOperatingPointDialog(0);
        break;
    case kAnalysisDc:
        setup_RunDcTransferDialog(0);
        break;
    case kAnalysisAc:
        setup_RunSmallSignalDialog(0);
        break;
    case kAnalysisTransient:
        setup_RunTransientDialog(0);
        break;
    case kAnalysisNoise:
        setup_RunNoiseDialog(0);
        break;
    default:
        break;
    }
}

void openAnalyses(void *inDialog, int16_t &outKind) {
    outKind = fillAnalyses(inDialog);
    setup_Enable(inDialog, kRunsParameters, hasParametersDialog(outKind));
    // Run needs a kind to repeat and no run in progress. The imbalance dialog sets the button
    // again afterwards with a condition of its own.
    setup_Enable(inDialog, kSetupRun, !gRunState.mRunning && outKind != 0);
}

// The controls every multi-run dialog has after its own.
constexpr T_DialogControl kRunsSaveControl[] = {
    {kControlCheck, kRunsSave, "Save intermediate files for each run"},
};

constexpr T_DialogControl kAnalysisRow[] = {
    {kControlText, -1, "Analysis:"},
    {kControlDropDown, kRunsAnalysis, "", kLayoutSameRow},
    {kControlButton, kRunsParameters, "Analysis parameters...", kLayoutSameRow},
};

// What the three dialogs do alike with a command; true when it was one of these.
bool commonCommand(void *inDialog, int32_t inId, int32_t inCode, int16_t &ioKind) {
    // The two shared ids count as handled whatever the notification is, so the caller does not
    // pass them on; only a selection or a click does something.
    switch (inId) {
    case kRunsAnalysis:
        if (inCode == kNotifySelect)
            chooseAnalysis(inDialog, ioKind);
        return true;
    case kRunsParameters:
        if (inCode == kNotifyClick)
            openParameters(ioKind);
        return true;
    default:
        return false;
    }
}

// ---- Monte Carlo ----

constexpr T_DialogControl kMonteCarloHead[] = {
    {kControlGroup, kSetupBasicGroup, "Basic parameters"},
    {kControlText, -1, "Number of runs:"},
    {kControlEdit, kMcRuns, "", kLayoutSameRow, 90},
    {kControlEnd, -1, nullptr},
    {kControlGroup, kSetupAdvancedGroup, "Advanced parameters"},
    {kControlCheck, kMcStatistics, "Build histograms, number of bins:"},
    {kControlEdit, kMcBins, "", kLayoutSameRow, 70},
};

// Both restoring and comparing go through this table. A setting that the dialog writes but that is
// missing here would survive Cancel and would not count as a change. Members are grouped by their
// type, and the first group is empty here.
const T_SetupFields<T_MonteCarloSettings> kMonteCarloFields = {
    {},
    {&T_MonteCarloSettings::mBins, &T_MonteCarloSettings::mStats, &T_MonteCarloSettings::mSave},
    {&T_MonteCarloSettings::mRuns}};

// Holds the copy made at the opening. The dialog writes its fields straight into
// gCircuit.mMonteCarlo, and this copy is what Cancel puts back and what changes are measured
// against. The other two dialogs work the same way.
struct T_MonteCarloDialog {
    T_SetupPane mPane = {"Viewer\\MonteCarlo", 0, -1};
    int16_t mKind = 0;
    T_MonteCarloSettings mSettings;
};

T_MonteCarloDialog sMonteCarlo;

// Built on the first call and kept. The control list is static too and comes first, because the
// resource is made from it and must not outlive it.
const T_DialogResource &monteCarloResource() {
    static const std::vector<T_DialogControl> sControls =
        setup_JoinControls({kAnalysisRow, kMonteCarloHead, kRunsSaveControl, kSetupPaneEnd});
    static const T_DialogResource sResource =
        setup_Resource(kMonteCarloDialog, "Monte Carlo analysis parameters", sControls);
    return sResource;
}

// The histograms are made from measures, so the box is of use only if the chosen analysis has
// some.
void enableStatistics(void *inDialog, int16_t inKind) {
    setup_Enable(inDialog, kMcStatistics, KORVA_MeasureGetCount(inKind) != 0);
}

int16_t monteCarloInit(void *inDialog) {
    T_MonteCarloDialog &d = sMonteCarlo;
    setup_OpenPane(inDialog, d.mPane);
    openAnalyses(inDialog, d.mKind);
    // Taken before commands can change the circuit's settings, so it holds the values of the
    // opening.
    d.mSettings = gCircuit.mMonteCarlo;
    const T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    setup_ShowInteger(inDialog, kMcRuns, mc.mRuns);
    setup_SetCheck(inDialog, kMcStatistics, mc.mStats);
    enableStatistics(inDialog, d.mKind);
    setup_ShowInteger(inDialog, kMcBins, mc.mBins);
    // The bin count matters only when statistics are ticked and the chosen analysis has measures.
    setup_Enable(inDialog, kMcBins, mc.mStats && KORVA_MeasureGetCount(d.mKind) != 0);
    setup_SetCheck(inDialog, kRunsSave, mc.mSave);
    return 1;
}

// Fields go into the circuit's settings one by one, so a failure halfway leaves the earlier ones
// changed. That is why monteCarloRestore is needed even when the reading was refused.
bool monteCarloRead(void *inDialog) {
    T_MonteCarloDialog &d = sMonteCarlo;
    T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    chooseAnalysis(inDialog, d.mKind);
    // Read through a wider variable because the stored count has 16 bits. It starts at the present
    // value.
    int32_t bins = mc.mBins;
    if (!setup_ReadInteger(inDialog, kMcRuns, &mc.mRuns))
        return false;
    mc.mStats = setup_IsChecked(inDialog, kMcStatistics);
    if (!setup_ReadInteger(inDialog, kMcBins, &bins))
        return false;
    // Clamped before it is narrowed: 40000 becomes 32767 and -5 becomes 0.
    mc.mBins = static_cast<int16_t>(std::min(std::max(bins, 0), 32767));
    mc.mSave = setup_IsChecked(inDialog, kRunsSave);
    setup_ReadUpdatePattern(inDialog, d.mPane);
    // A series needs at least two runs. This is tested last, so the other fields have been taken
    // over even when it fails.
    if (mc.mRuns <= 1) {
        setup_SelectField(inDialog, kMcRuns);
        return false;
    }
    return true;
}

int16_t monteCarloCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    T_MonteCarloDialog &d = sMonteCarlo;
    // The shared controls are tried first, then the pane, and only then the dialog's own. A new
    // analysis can have another number of measures, so the statistics box follows it.
    if (commonCommand(inDialog, *ioId, inCode, d.mKind)) {
        if (*ioId == kRunsAnalysis)
            enableStatistics(inDialog, d.mKind);
        return 1;
    }
    // A negative answer means that the pane did not handle the command.
    if (int16_t answer = setup_PaneCommand(inDialog, *ioId, inCode, d.mPane, monteCarloRead);
        answer >= 0)
        return answer;
    switch (*ioId) {
    case kMcStatistics:
        // Stored at once rather than at Run. The measure count is not tested again, because the
        // box can be clicked only while it is enabled, and that already depends on the count.
        gCircuit.mMonteCarlo.mStats = setup_IsChecked(inDialog, kMcStatistics);
        setup_Enable(inDialog, kMcBins, gCircuit.mMonteCarlo.mStats);
        return 1;
    default:
        return 1;
    }
}

void monteCarloRestore() {
    setup_CopyFields(gCircuit.mMonteCarlo, sMonteCarlo.mSettings, kMonteCarloFields);
}

bool monteCarloChanged() {
    return setup_FieldsDiffer(sMonteCarlo.mSettings, gCircuit.mMonteCarlo, kMonteCarloFields);
}

void monteCarloClose(void *inDialog, int32_t inId) {
    // On false nothing goes to the pattern file. Both functions are handed over so that the shared
    // code can undo or compare the settings itself.
    if (!setup_CloseWrites(inDialog, inId, sMonteCarlo.mPane, monteCarloRestore, monteCarloChanged))
        return;
    const T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    setup_BeginPatternUpdate();
    // Options are written only when they say something: 100 runs with 20 bins and saving give ".MC
    // 100 nbbins=20 save=yes", while 11 bins and no ticks give ".MC 100".
    setup_WriteDirective(".MC", ".MC " + std::to_string(mc.mRuns) +
                                    (mc.mBins != 11 ? " nbbins=" + std::to_string(mc.mBins) : "") +
                                    (mc.mSave ? " save=yes" : "") +
                                    (mc.mStats ? " stats=yes" : ""));
    setup_EndPatternUpdate();
}

// ---- Imbalance location ----

constexpr const char *kAllDevices = "All (1 run)";
// Used both to fill the list and to recognise the choice in imbalanceCheck, so list and comparison
// cannot drift apart.
constexpr const char *kAllExceptOne = "All Except one";
constexpr const char *kOnlyOne = "Only one";

constexpr T_DialogControl kImbalanceHead[] = {
    {kControlGroup, kSetupBasicGroup, "Basic parameters"},
    {kControlText, -1, "Random seed:"},
    {kControlEdit, kImbalanceSeed, "", kLayoutSameRow, 110},
    {kControlText, -1, "Randomized devices:"},
    {kControlDropDown, kImbalanceDevices, "", kLayoutSameRow},
    {kControlText, -1, "Number of runs:"},
    {kControlText, kImbalanceRuns, "1", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlGroup, kSetupAdvancedGroup, "Advanced parameters"},
};

// Three single values are kept instead of a settings copy, because the seed lives in the circuit's
// options and the other two in the Monte Carlo settings. They have no value until imbalanceInit
// sets them.
struct T_ImbalanceDialog {
    T_SetupPane mPane = {"Viewer\\ImbalanceLocate", 0, -1};
    int16_t mKind = 0;
    int32_t mSeed;
    int32_t mType;
    int16_t mSave;
};

T_ImbalanceDialog sImbalance;

const T_DialogResource &imbalanceResource() {
    static const std::vector<T_DialogControl> sControls =
        setup_JoinControls({kAnalysisRow, kImbalanceHead, kRunsSaveControl, kSetupPaneEnd});
    static const T_DialogResource sResource =
        setup_Resource(kImbalanceDialog, "Imbalance Locate analysis parameters", sControls);
    return sResource;
}

// All devices together take one run. The other two modes take one for each matching entry, so 12
// entries show "12".
void showImbalanceRuns(void *inDialog, int32_t inType) {
    std::string runs =
        inType == RUNMODE_IMBALANCE_ALL ? "1" : std::to_string(KORVA_MatchingGetCount());
    gSetupUi->mSetText(inDialog, kImbalanceRuns, runs.c_str());
}

int16_t imbalanceInit(void *inDialog) {
    T_ImbalanceDialog &d = sImbalance;
    T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    setup_OpenPane(inDialog, d.mPane);
    openAnalyses(inDialog, d.mKind);
    // Saved before the type is adjusted below, so a restore brings back the type as it was, and an
    // adjusted type counts as a change.
    d.mSeed = gCircuit.mOptions.mSeed;
    d.mType = mc.mImbalanceType;
    d.mSave = mc.mImbalanceSave;
    bool matched = KORVA_MatchingGetCount() > 0;
    // Without matching entries only the single-run choice makes sense, and the type is forced to
    // it. With them, a type that is neither "all" nor "only" becomes "except", so the list has an
    // entry to show.
    if (matched) {
        setup_FillList(inDialog, kImbalanceDevices, {kAllDevices, kAllExceptOne, kOnlyOne});
        if (mc.mImbalanceType != RUNMODE_IMBALANCE_ALL &&
            mc.mImbalanceType != RUNMODE_IMBALANCE_ONLY)
            mc.mImbalanceType = RUNMODE_IMBALANCE_EXCEPT;
    } else {
        setup_FillList(inDialog, kImbalanceDevices, {kAllDevices});
        mc.mImbalanceType = RUNMODE_IMBALANCE_ALL;
    }
    setup_SelectEntry(inDialog, kImbalanceDevices,
                      mc.mImbalanceType == RUNMODE_IMBALANCE_ALL    ? kAllDevices
                      : mc.mImbalanceType == RUNMODE_IMBALANCE_ONLY ? kOnlyOne
                                                                    : kAllExceptOne);
    // The seed is stored signed but shown unsigned, so a stored -1 appears as 4294967295. A seed
    // of 0 counts as unset and leaves the field empty.
    uint32_t seed = static_cast<uint32_t>(gCircuit.mOptions.mSeed);
    if (seed != 0)
        setup_ShowNumberText(inDialog, kImbalanceSeed, std::to_string(seed).c_str(), seed);
    showImbalanceRuns(inDialog, mc.mImbalanceType);
    setup_SetCheck(inDialog, kRunsSave, mc.mImbalanceSave);
    // Comes after openAnalyses, which has set the button without looking at the seed.
    setup_Enable(inDialog, kSetupRun, !gRunState.mRunning && d.mKind != 0 && seed != 0);
    return 1;
}

// The check of Run and Apply, also made as the seed or the devices change: Run follows it.
bool imbalanceCheck(void *inDialog) {
    T_ImbalanceDialog &d = sImbalance;
    T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    chooseAnalysis(inDialog, d.mKind);
    std::string devices = setup_Text(inDialog, kImbalanceDevices);
    // Text that is neither of the two special choices means all devices.
    mc.mImbalanceType = devices == kOnlyOne        ? RUNMODE_IMBALANCE_ONLY
                        : devices == kAllExceptOne ? RUNMODE_IMBALANCE_EXCEPT
                                                   : RUNMODE_IMBALANCE_ALL;
    showImbalanceRuns(inDialog, mc.mImbalanceType);
    // An empty field leaves the stored seed as it is; text that does not read as a number ends the
    // check.
    if (!setup_Text(inDialog, kImbalanceSeed).empty()) {
        double seed = 0.0;
        if (!setup_ReadValue(inDialog, kImbalanceSeed, &seed))
            return false;
        // Limited before the conversion, since a double outside the range of the unsigned type has
        // no defined result. So -2 becomes 0, which then counts as no seed, and 5000000000 becomes
        // 4294967295. Seeds from 2147483648 upwards end up negative in the signed member.
        gCircuit.mOptions.mSeed =
            static_cast<int32_t>(static_cast<uint32_t>(seed < 0.0            ? 0.0
                                                       : seed > 4294967295.0 ? 4294967295.0
                                                                             : seed));
    }
    mc.mImbalanceSave = setup_IsChecked(inDialog, kRunsSave);
    setup_ReadUpdatePattern(inDialog, d.mPane);
    bool valid = gCircuit.mOptions.mSeed != 0 &&
                 (mc.mImbalanceType == RUNMODE_IMBALANCE_ALL || KORVA_MatchingGetCount() > 0);
    // Run also needs an idle program and an analysis, but the returned value covers only the seed
    // and the devices.
    setup_Enable(inDialog, kSetupRun, valid && !gRunState.mRunning && d.mKind != 0);
    if (!valid)
        setup_SelectField(inDialog, kImbalanceRuns);
    return valid;
}

int16_t imbalanceCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    T_ImbalanceDialog &d = sImbalance;
    if (commonCommand(inDialog, *ioId, inCode, d.mKind))
        return 1;
    if (int16_t answer = setup_PaneCommand(inDialog, *ioId, inCode, d.mPane, imbalanceCheck);
        answer >= 0)
        return answer;
    switch (*ioId) {
    case kImbalanceSeed:
        // The result is not needed here, as the check has already set the Run button.
        if (inCode == kNotifyChange)
            imbalanceCheck(inDialog);
        return 1;
    case kImbalanceDevices:
        if (inCode == kNotifySelect)
            imbalanceCheck(inDialog);
        return 1;
    default:
        return 1;
    }
}

void imbalanceRestore() {
    const T_ImbalanceDialog &d = sImbalance;
    gCircuit.mOptions.mSeed = d.mSeed;
    gCircuit.mMonteCarlo.mImbalanceType = d.mType;
    gCircuit.mMonteCarlo.mImbalanceSave = d.mSave;
}

bool imbalanceChanged() {
    const T_ImbalanceDialog &d = sImbalance;
    const T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    // The three values the dialog can write are compared; the seed may also have been changed
    // elsewhere in the options while the dialog was open, and this would count it too.
    return d.mSeed != gCircuit.mOptions.mSeed || d.mType != mc.mImbalanceType ||
           d.mSave != mc.mImbalanceSave;
}

void imbalanceClose(void *inDialog, int32_t inId) {
    if (!setup_CloseWrites(inDialog, inId, sImbalance.mPane, imbalanceRestore, imbalanceChanged))
        return;
    const T_MonteCarloSettings &mc = gCircuit.mMonteCarlo;
    const char *type = mc.mImbalanceType == RUNMODE_IMBALANCE_ALL    ? "all"
                       : mc.mImbalanceType == RUNMODE_IMBALANCE_ONLY ? "only"
                                                                     : "except";
    setup_BeginPatternUpdate();
    // Written unsigned, so the line shows the number the user typed and not a negative one.
    setup_WriteDirective(".Rand",
                         ".Rand " + std::to_string(static_cast<uint32_t>(gCircuit.mOptions.mSeed)));
    // For the "only" type with saving this gives ".ImbalanceLocate type=only save=yes". Both
    // directives go into one pattern update.
    setup_WriteDirective(".ImbalanceLocate", std::string(".ImbalanceLocate type=") + type +
                                                 (mc.mImbalanceSave ? " save=yes" : ""));
    setup_EndPatternUpdate();
}

// ---- Sweep ----

constexpr T_DialogControl kSweepHead[] = {
    {kControlGroup, kSetupBasicGroup, "Basic parameters"},
    {kControlText, -1, "Parameter:"},
    {kControlDropDown, kSweepParameter, "", kLayoutSameRow},
};

// The shared range controls are placed between the head and this part. The first end entry here
// closes the basic group that the head opened.
constexpr T_DialogControl kSweepTail[] = {
    {kControlCheck, kSweepList, "List"},
    {kControlEdit, kSweepValues, "", kLayoutSameRow, 260},
    {kControlEnd, -1, nullptr},
    {kControlGroup, kSetupAdvancedGroup, "Advanced parameters"},
    {kControlCheck, kSweepStatistics, "Automatically display measure results vs. sweep"},
};

// The list's numbers are kept in mValues apart from mSettings, because storeList frees the
// circuit's array when it replaces it, and a saved pointer would then be of no use.
struct T_SweepDialog {
    T_SetupPane mPane = {"Viewer\\Sweep", 0, -1};
    int16_t mKind = 0;
    T_SweepState mSettings;
    std::vector<double> mValues;     // of the list the dialog opened with
    std::vector<std::string> mWords; // the list as typed, once it reads
};

T_SweepDialog sSweep;

const T_DialogResource &sweepResource() {
    static const std::vector<T_DialogControl> sControls =
        setup_JoinControls({kAnalysisRow, kSweepHead, kSetupRangeControls, kSweepTail,
                            kRunsSaveControl, kSetupPaneEnd});
    static const T_DialogResource sResource =
        setup_Resource(kSweepDialog, "Sweep analysis parameters", sControls);
    return sResource;
}

// A missing array gives an empty vector, so callers can copy and compare lists without testing for
// null.
std::vector<double> listValues(const T_SweepState &inSweep) {
    return inSweep.mListValues != nullptr
               ? std::vector<double>(inSweep.mListValues, inSweep.mListValues + inSweep.mListCount)
               : std::vector<double>();
}

// The list's values stored in the settings; false when memory ran out.
bool storeList(T_SweepState &ioSweep, const std::vector<double> &inValues) {
    // The new array is made before the old one is freed, so running out of memory leaves the old
    // list and its count intact. An empty list is stored as null with a count of 0.
    double *values = nullptr;
    if (!inValues.empty()) {
        values = static_cast<double *>(malloc(inValues.size() * sizeof(double)));
        if (values == nullptr)
            return false;
        memcpy(values, inValues.data(), inValues.size() * sizeof(double));
    }
    free(ioSweep.mListValues);
    ioSweep.mListValues = values;
    ioSweep.mListCount = static_cast<int32_t>(inValues.size());
    return true;
}

// The range fields serve the linear and logarithmic kinds, the value field the list.
void enableSweepKind(void *inDialog) {
    // The step field serves two kinds, as a step for linear and as points per decade for
    // logarithmic, so its label is refreshed together with the fields.
    bool list = setup_IsChecked(inDialog, kSweepList);
    for (int32_t id : {kSweepStart, kSweepStop, kSweepStep, kSweepLinear, kSweepLogarithmic})
        setup_Enable(inDialog, id, !list);
    setup_Enable(inDialog, kSweepValues, list);
    setup_ShowStepLabel(inDialog);
}

int16_t sweepInit(void *inDialog) {
    T_SweepDialog &d = sSweep;
    const T_SweepState &sweep = gCircuit.mSweep;
    setup_OpenPane(inDialog, d.mPane);
    openAnalyses(inDialog, d.mKind);
    d.mSettings = sweep;
    d.mValues = listValues(sweep);
    // The dialog's state outlasts a run, so words typed at an earlier opening must go, or
    // sweepLine would write them for this list.
    d.mWords.clear();
    std::vector<std::string> names;
    // Local parameters are left out of the choice.
    for (int32_t i = 0; i < param_GetCount(&gCircuit.mParams, 0); i++) {
        const T_Param *entry = param_GetEntry(&gCircuit.mParams, i);
        if ((entry->mFlags & PARAM_LOCAL) == 0)
            names.push_back(entry->mKey);
    }
    setup_FillList(inDialog, kSweepParameter, names);
    // A negative index means that no parameter is swept yet, and looking it up must be avoided.
    const T_Param *swept =
        sweep.mParamIndex >= 0 ? param_GetEntry(&gCircuit.mParams, sweep.mParamIndex) : nullptr;
    setup_SelectEntry(inDialog, kSweepParameter, swept != nullptr ? swept->mKey : "");
    bool list = sweep.mKind == SWEEP_LIST;
    setup_SetCheck(inDialog, kSweepList, list);
    // Linear is ticked under a list sweep as well, so that clearing the List box leaves a range
    // kind chosen.
    setup_SetCheck(inDialog, kSweepLinear, list || sweep.mKind == SWEEP_LINEAR);
    setup_SetCheck(inDialog, kSweepLogarithmic, !list && sweep.mKind == SWEEP_LOGARITHMIC);
    // Only the fields of the stored kind are filled. The step field gets whole points per decade
    // for a logarithmic sweep and the step itself for a linear one.
    if (list) {
        std::string values;
        for (double value : d.mValues)
            values += setup_Number(value) + " ";
        setup_ShowNumberText(inDialog, kSweepValues, values.c_str(), 0.0);
    } else {
        setup_ShowValue(inDialog, kSweepStart, sweep.mStart);
        setup_ShowValue(inDialog, kSweepStop, sweep.mStop);
        if (sweep.mKind == SWEEP_LOGARITHMIC)
            setup_ShowInteger(inDialog, kSweepStep, sweep.mPointsPerDecade);
        else
            setup_ShowValue(inDialog, kSweepStep, sweep.mStep);
    }
    setup_SetCheck(inDialog, kSweepStatistics, sweep.mStats);
    setup_Enable(inDialog, kSweepStatistics, KORVA_MeasureGetCount(d.mKind) != 0);
    setup_SetCheck(inDialog, kRunsSave, sweep.mSave);
    // Comes after the boxes are set, since it reads the List box to decide which fields to enable.
    enableSweepKind(inDialog);
    return 1;
}

// The list field as values; false after the parser's message.
bool readList(void *inDialog, T_SweepState &ioSweep) {
    T_SweepDialog &d = sSweep;
    // An untouched field keeps the stored numbers, so they are not read back from their displayed
    // text.
    if (setup_IsUnchanged(inDialog, kSweepValues))
        return true;
    std::string text = setup_Text(inDialog, kSweepValues);
    char message[1024] = "";
    T_ParamValueArray *array = paramarray_ExtractFromText(text.c_str(), message, sizeof message);
    std::vector<double> values;
    d.mWords.clear();
    // A text the parser refuses shows its message and empties the list, yet the answer is true. It
    // is the test for fewer than one value in sweepRead that then refuses the input and selects
    // the field.
    if (array == nullptr) {
        KORVA_SetMessageInPromptBar("%s", message);
        storeList(ioSweep, {});
        return true;
    }
    // The numbers are copied out first, because the parsed array is freed right after the loop.
    for (int32_t i = 0; i < array->mCount; i++)
        values.push_back(array->mItems[i]->mValue);
    paramarray_Free(array);
    char *rest = nullptr;
    // The typed words are kept so that sweepLine can write them as the user wrote them. strtok_r
    // puts zeros into the text, so the split has to wait until the parser is done with it.
    for (char *word = strtok_r(text.data(), " \t", &rest); word != nullptr;
         word = strtok_r(nullptr, " \t", &rest))
        d.mWords.push_back(word);
    return storeList(ioSweep, values);
}

// Reads the fields straight into the circuit's settings and then checks them. The step count and
// the defined flag are set only when the checks pass; the other settings may be changed by then,
// and sweepRestore undoes that.
bool sweepRead(void *inDialog) {
    T_SweepDialog &d = sSweep;
    T_SweepState &sweep = gCircuit.mSweep;
    chooseAnalysis(inDialog, d.mKind);
    std::string name = setup_Text(inDialog, kSweepParameter);
    sweep.mParamIndex =
        name.empty() ? -1 : param_GetIndex(&gCircuit.mParams, nullptr, name.c_str(), 0);
    // List is asked first, because the Linear box can be ticked at the same time.
    sweep.mKind = setup_IsChecked(inDialog, kSweepList)     ? SWEEP_LIST
                  : setup_IsChecked(inDialog, kSweepLinear) ? SWEEP_LINEAR
                                                            : SWEEP_LOGARITHMIC;
    if (sweep.mKind == SWEEP_LIST) {
        if (!readList(inDialog, sweep))
            return false;
    } else {
        if (!setup_ReadValue(inDialog, kSweepStart, &sweep.mStart) ||
            !setup_ReadValue(inDialog, kSweepStop, &sweep.mStop))
            return false;
        // The one step field goes to a different member for each kind, so the step is not
        // overwritten with points per decade here.
        if (sweep.mKind == SWEEP_LINEAR && !setup_ReadValue(inDialog, kSweepStep, &sweep.mStep))
            return false;
        if (sweep.mKind == SWEEP_LOGARITHMIC &&
            !setup_ReadInteger(inDialog, kSweepStep, &sweep.mPointsPerDecade))
            return false;
    }
    sweep.mStats = setup_IsChecked(inDialog, kSweepStatistics);
    sweep.mSave = setup_IsChecked(inDialog, kRunsSave);
    setup_ReadUpdatePattern(inDialog, d.mPane);
    int64_t steps = 0;
    // The id of the first field that fails its check, with 0 for none; it is the field selected
    // for the user at the end.
    int32_t broken = 0;
    if (sweep.mKind == SWEEP_LINEAR) {
        // Written as a negated comparison so that a NaN fails too. The sign of the step is
        // ignored: 0 to 10 by -2 is counted with a span of 10 and a step of 2.
        if (!(sweep.mStart < sweep.mStop))
            broken = kSweepStop;
        else if (sweep.mStep == 0.0)
            broken = kSweepStep;
        else
            steps = sweep_CountSteps(sweep.mStop - sweep.mStart, fabs(sweep.mStep));
    } else if (sweep.mKind == SWEEP_LOGARITHMIC) {
        // The logarithm needs a positive start and a greater stop. From 1 to 1000 are three
        // decades, so 10 points per decade give a span of 30, counted in steps of 1.
        if (!(sweep.mStart > 0.0))
            broken = kSweepStart;
        else if (!(sweep.mStop > 0.0) || !(sweep.mStop > sweep.mStart))
            broken = kSweepStop;
        else if (sweep.mPointsPerDecade < 1)
            broken = kSweepStep;
        else
            steps =
                sweep_CountSteps(sweep.mPointsPerDecade * log10(sweep.mStop / sweep.mStart), 1.0);
        // The ratio of two steps, as the .STEP reader keeps it.
        sweep.mStep = pow(10.0, 1.0 / std::max(sweep.mPointsPerDecade, 1));
    } else if (sweep.mListCount < 1) {
        broken = kSweepValues;
    } else {
        // Steps lie between values, so a list of four values has three, and a single value gives 0
        // and is still accepted.
        steps = sweep.mListCount - 1;
    }
    // A negative count comes only from sweep_CountSteps, as a list that gets here has at least one
    // value. The step field is then the one to correct.
    if (broken == 0 && steps < 0)
        broken = sweep.mKind == SWEEP_LIST ? kSweepValues : kSweepStep;
    if (broken != 0) {
        setup_SelectField(inDialog, broken);
        return false;
    }
    // Reached only with valid fields, so a refused input leaves the former step count in place.
    sweep.mStepCount = static_cast<int32_t>(steps);
    // A chosen parameter is a sweep to run, whether or not the pattern file says so.
    if (sweep.mParamIndex >= 0)
        sweep.mDefined = 1;
    return true;
}

void sweepRestore() {
    T_SweepState &sweep = gCircuit.mSweep;
    const std::vector<double> values = sSweep.mValues;
    // The current array and its count are held aside because the assignment overwrites them with
    // those of the opening, whose array may be freed by now. Put back afterwards, they let
    // storeList free the right array and store the opening's numbers in a new one.
    double *list = sweep.mListValues;
    int32_t count = sweep.mListCount;
    sweep = sSweep.mSettings;
    sweep.mListValues = list;
    sweep.mListCount = count;
    storeList(sweep, values);
}

bool sweepChanged() {
    const T_SweepState &saved = sSweep.mSettings;
    const T_SweepState &sweep = gCircuit.mSweep;
    // Lists are compared by their numbers, as the array's address changes whenever a list is
    // stored. The length is covered by the same comparison.
    return saved.mKind != sweep.mKind || saved.mParamIndex != sweep.mParamIndex ||
           setup_Differs(saved.mStart, sweep.mStart) || setup_Differs(saved.mStop, sweep.mStop) ||
           setup_Differs(saved.mStep, sweep.mStep) ||
           saved.mPointsPerDecade != sweep.mPointsPerDecade || saved.mStats != sweep.mStats ||
           saved.mSave != sweep.mSave || sSweep.mValues != listValues(sweep);
}

int16_t sweepCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    T_SweepDialog &d = sSweep;
    if (commonCommand(inDialog, *ioId, inCode, d.mKind)) {
        // The measures belong to an analysis, so the statistics box follows each change of it.
        if (*ioId == kRunsAnalysis)
            setup_Enable(inDialog, kSweepStatistics, KORVA_MeasureGetCount(d.mKind) != 0);
        return 1;
    }
    if (int16_t answer = setup_PaneCommand(inDialog, *ioId, inCode, d.mPane, sweepRead);
        answer >= 0)
        return answer;
    switch (*ioId) {
    // The kind itself is stored when the fields are read; until then only the enabled fields and
    // the step label change.
    case kSweepLinear:
    case kSweepLogarithmic:
    case kSweepList:
        enableSweepKind(inDialog);
        return 1;
    default:
        return 1;
    }
}

// Builds the line from the checked settings and needs a valid parameter index, which sweepClose
// tests first. A logarithmic sweep with 10 points per decade and saving ends in "DEC 10 save=yes".
// The options carry their own leading space, so they can be appended to each form.
std::string sweepLine() {
    const T_SweepState &sweep = gCircuit.mSweep;
    std::string options =
        std::string(sweep.mSave ? " save=yes" : "") + (sweep.mStats ? " stats=yes" : "");
    std::string line =
        ".Step " + std::string(param_GetEntry(&gCircuit.mParams, sweep.mParamIndex)->mKey);
    if (sweep.mKind == SWEEP_LINEAR)
        return line + " " + setup_Number(sweep.mStart) + " " + setup_Number(sweep.mStop) + " LIN " +
               setup_Number(sweep.mStep) + options;
    if (sweep.mKind == SWEEP_LOGARITHMIC)
        return line + " " + setup_Number(sweep.mStart) + " " + setup_Number(sweep.mStop) + " DEC " +
               std::to_string(sweep.mPointsPerDecade) + options;
    line += " LIST ";
    // There are no words when the list field was not changed, and the stored numbers are written
    // instead.
    if (sSweep.mWords.empty())
        for (double value : listValues(sweep))
            line += setup_Number(value) + " ";
    else
        for (const std::string &word : sSweep.mWords)
            line += word + " ";
    return line + options;
}

void sweepClose(void *inDialog, int32_t inId) {
    if (!setup_CloseWrites(inDialog, inId, sSweep.mPane, sweepRestore, sweepChanged))
        return;
    setup_BeginPatternUpdate();
    // Without a swept parameter there is nothing to name in the line, so the update is opened and
    // closed without a directive.
    if (gCircuit.mSweep.mParamIndex >= 0)
        setup_WriteDirective(".Step", sweepLine());
    setup_EndPatternUpdate();
}

} // namespace

// The kind is read only after the dialog has ended, so it is the one chosen there. Any ending
// other than Run gives 0, which is no kind to repeat.
int16_t setup_RunMonteCarloDialog() {
    return setup_RunDialog(monteCarloResource(), monteCarloInit, monteCarloCommand,
                           monteCarloClose) == kSetupRun
               ? sMonteCarlo.mKind
               : 0;
}

int16_t setup_RunImbalanceLocateDialog() {
    return setup_RunDialog(imbalanceResource(), imbalanceInit, imbalanceCommand, imbalanceClose) ==
                   kSetupRun
               ? sImbalance.mKind
               : 0;
}

// Analysis kind and sweep settings take different ways to the caller: the kind is returned, while
// the settings are already in gCircuit.mSweep.
int16_t setup_RunSweepDialog() {
    return setup_RunDialog(sweepResource(), sweepInit, sweepCommand, sweepClose) == kSetupRun
               ? sSweep.mKind
               : 0;
}
