// Electrical rule checks: rules on nets (formulas), on devices chosen by instance name and on
// devices chosen by model; their preparation after a load, the check points of the analyses,
// the violation reports and the summaries.
#include "kernel/results/erc.h"

#include <strings.h>

#include <new>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/model.h"
#include "kernel/core/runstate.h"
#include "kernel/core/text.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "korva/measures.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

// Size of the local message buffers that the formula parser, the formula evaluation and
// erc_ParseCheck write their failure texts into.
constexpr int32_t kErcMessageSize = 1024;
constexpr int32_t kErcFormulaContext = 5;

// Until erc_SetOptions is called the checks are off, the time window is open at both ends and no
// global limit applies.
T_ErcOptions sErcOptions = {0, -1.0, -1.0, -1};
// Owns the rules through raw pointers: erc_AddRule hands a rule over and erc_FreeRules deletes it.
std::vector<ErcRule *> sErcRules;
// Counts over all rules together; the global limit is compared with this, a rule's own limit with
// its mViolations.
int32_t sErcViolations = 0;

// The result is copied into a string before the local buffer goes out of scope, so several
// converted times can be used in one message.
std::string ercTime(double inValue) {
    char text[64];
    return KORVA_ConvertE3toK(inValue, text, -1);
}

// Limits of 0 and -1 both mean that there is no global limit.
bool ercGlobalLimitReached() {
    return sErcOptions.mLimit >= 1 && sErcViolations >= sErcOptions.mLimit;
}

void ercReportViolation(ErcRule &ioRule, const T_DeviceInstance *inDevice,
                        const T_ErcInterval &inInterval, const ErcCheck &inCheck) {
    // Both counters go up before the limits are looked at, so a violation that is not printed
    // still appears in the summary.
    ioRule.mViolations++;
    sErcViolations++;
    if ((ioRule.mLimit > 0 && ioRule.mViolations >= ioRule.mLimit) ||
        (sErcOptions.mLimit > 0 && sErcViolations >= sErcOptions.mLimit))
        return;
    KORVA_Message("ERC: %s - ", ioRule.mName.c_str());
    // Net rules pass no device, and their message goes straight from the rule name to the check.
    if (inDevice != nullptr)
        KORVA_Message("device '%s' ", inDevice->mName);
    // The time strings are kept in locals because their c_str() pointers must live until the
    // message call returns.
    const char *text = inCheck.mText.c_str();
    std::string start = ercTime(inInterval.mStart);
    std::string stop = ercTime(inInterval.mStop);
    if (inInterval.mStop > inInterval.mStart && ioRule.mTimeWidth > 0.0)
        KORVA_Message("check '%s' violated from %ss to %ss (time width %ss exceeds %ss)\n", text,
                      start.c_str(), stop.c_str(),
                      ercTime(inInterval.mStop - inInterval.mStart).c_str(),
                      ercTime(ioRule.mTimeWidth).c_str());
    else if (inInterval.mStop > inInterval.mStart)
        KORVA_Message("check '%s' violated from %ss to %ss\n", text, start.c_str(), stop.c_str());
    else
        KORVA_Message("check '%s' violated at %ss\n", text, start.c_str());
}

// Evaluates one check; false after the failure is reported and the check disabled.
bool ercEvaluate(ErcRule &ioRule, ErcCheck &ioCheck, T_DeviceInstance *inDevice, int32_t inAnalysis,
                 double inX, double *outValue) {
    // The position is formatted up front because both failure messages below need it.
    std::string x = ercTime(inX);
    // A null device marks a net rule, whose check is a formula; device rules evaluate the parsed
    // tree for the given instance.
    if (inDevice == nullptr) {
        char message[kErcMessageSize] = "";
        if (formula_Evaluate(ioCheck.mFormula, inAnalysis, inX, outValue, message, kErcMessageSize))
            return true;
        KORVA_Message("ERC: %s - failed evaluation of '%s' at %ss - %s\n", ioRule.mName.c_str(),
                      ioCheck.mText.c_str(), x.c_str(), message);
    } else {
        // Starts as good; a node that cannot give a value clears it, and the number returned is
        // then not used.
        uint8_t flag = 1;
        *outValue = ioCheck.mTree->Evaluate(inDevice, inAnalysis, inX, &flag);
        if (flag)
            return true;
        KORVA_Message("ERC: %s - device '%s' failed evaluation of '%s' at %ss - ",
                      ioRule.mName.c_str(), inDevice->mName, ioCheck.mText.c_str(), x.c_str());
        // Lists the device values and parameters the expression read, which completes the line
        // begun by the message above.
        ioCheck.mTree->Print(inDevice, inAnalysis, inX);
        KORVA_Message("\n");
    }
    KORVA_Message("ERC: %s - check '%s' disabled to avoid further warnings\n", ioRule.mName.c_str(),
                  ioCheck.mText.c_str());
    // The check is shared by all devices of the rule, so one failing device switches it off for
    // the others too. It stays off until ercParseChecks sets the flag again.
    ioCheck.mEnabled = false;
    return false;
}

// The checks of a rule at one point with one interval (a device's, or the net rule's).
void ercCheckInterval(ErcRule &ioRule, T_DeviceInstance *inDevice, T_ErcInterval &ioInterval,
                      int32_t inAnalysis, double inX, double inEndTime, uint8_t *ioPause,
                      uint8_t *ioAbort) {
    // DC points have no duration: every violation is reported at once.
    double width = inAnalysis == kAnalysisTransient ? ioRule.mTimeWidth : 0.0;
    // The index is needed, not just the check: the interval records it so that
    // erc_ReportOpenViolations can name the check later.
    for (size_t i = 0; i < ioRule.mChecks.size(); i++) {
        ErcCheck &check = ioRule.mChecks[i];
        double value = 0.0;
        // A disabled check is not evaluated at all, so its failure is reported once and not at
        // every point.
        if (!check.mEnabled || !ercEvaluate(ioRule, check, inDevice, inAnalysis, inX, &value))
            continue;
        // A check states what must hold, so the value 0 is the violation. With one check and a
        // width of 5, violations at 10, 12 and 16 open the interval at 10; at 16 it has lasted 6
        // and counts. If the check holds again at 18, the report says 10 to 16.
        if (value == 0.0) {
            // A negative start means that no interval is open; later violated points move only the
            // stop.
            if (ioInterval.mStart < 0.0)
                ioInterval.mStart = inX;
            ioInterval.mStop = inX;
            ioInterval.mCheck = static_cast<int32_t>(i);
            if (ioInterval.mStop - ioInterval.mStart < width)
                continue;
            *ioPause |= ioRule.mPause;
            *ioAbort |= ioRule.mAbort;
            // Pause and abort are requested as soon as the width is reached, but the report waits
            // so that one message can cover the whole interval. At the end time no later point
            // will close it, so it is reported now.
            if (inX < inEndTime)
                continue;
            ercReportViolation(ioRule, inDevice, ioInterval, check);
        } else if (ioInterval.mStart >= 0.0 && ioInterval.mStop >= 0.0 &&
                   ioInterval.mStop - ioInterval.mStart >= width) {
            // The check holds again: the stop is still the last violated point, not the current
            // one.
            ercReportViolation(ioRule, inDevice, ioInterval, check);
        }
        // Reached when the check holds or after the report at the end time. A violation shorter
        // than the width is dropped here without a message.
        ioInterval = T_ErcInterval{};
    }
}

// Fills the formula or the tree of each check according to the kind of rule. A check that does not
// parse gets a warning and stays disabled, while the remaining checks of the rule go on.
void ercParseChecks(ErcRule &ioRule) {
    for (ErcCheck &check : ioRule.mChecks) {
        char message[kErcMessageSize] = "";
        if (ioRule.mDeviceKind == 0) {
            check.mFormula = formula_ParseText(kErcFormulaContext, nullptr, check.mText.c_str(),
                                               nullptr, message, kErcMessageSize);
            check.mEnabled = check.mFormula != nullptr;
        } else {
            // erc_ParseCheck returns a node the caller must own; the unique pointer takes it over.
            check.mTree.reset(
                erc_ParseCheck(ioRule.mDeviceKind, check.mText.c_str(), message, kErcMessageSize));
            check.mEnabled = check.mTree != nullptr;
        }
        if (!check.mEnabled)
            KORVA_TypedWarning(WARNING_DIRECTIVE, "ERC %s - %s\n", ioRule.mName.c_str(), message);
    }
}

// A rule on net formulas: it selects no devices, keeps mDeviceKind at 0 and follows its violations
// in a single interval.
class ErcNetRule : public ErcRule {
public:
    // Must run before the first Check, which uses interval 0. The result is 1 even when checks
    // fail to parse, since those are just disabled.
    int16_t Prepare() override {
        mIntervals.assign(1, T_ErcInterval{});
        ercParseChecks(*this);
        return 1;
    }

    void Check(int32_t inAnalysis, double inX, double inEndTime, uint8_t *ioPause,
               uint8_t *ioAbort) override {
        ercCheckInterval(*this, nullptr, mIntervals[0], inAnalysis, inX, inEndTime, ioPause,
                         ioAbort);
    }
};

// A rule on instances chosen by name. mDevices and mIntervals run in parallel: interval i belongs
// to device i.
class ErcDeviceRule : public ErcRule {
public:
    // The selection comes first because it decides how many intervals are needed. When it fails,
    // the intervals still match the devices gathered so far. Select appends to mDevices, so one
    // call per rule is expected.
    int16_t Prepare() override {
        bool selected = Select();
        mIntervals.assign(mDevices.size(), T_ErcInterval{});
        ercParseChecks(*this);
        return selected ? 1 : 0;
    }

    void Check(int32_t inAnalysis, double inX, double inEndTime, uint8_t *ioPause,
               uint8_t *ioAbort) override {
        // The global limit is tested before each device, so a rule with many devices stops within
        // a point once the limit is reached.
        for (size_t i = 0; i < mDevices.size() && !ercGlobalLimitReached(); i++)
            ercCheckInterval(*this, mDevices[i], mIntervals[i], inAnalysis, inX, inEndTime, ioPause,
                             ioAbort);
    }

    // The count comes from mDevices, so the listing is meaningful after Prepare has run.
    void DescribeSelection() const override {
        KORVA_Message("      - %ld %s device(s) selected by '%s'\n",
                      static_cast<long>(mDevices.size()), erc_DeviceLetter(mDeviceKind),
                      mPattern.c_str());
    }

protected:
    // The instances of the rule's family whose names match the pattern.
    virtual bool Select() {
        // The collectors hand the rule back as an untyped pointer. The cast to ErcRule relies on
        // the single base class sharing the address of the derived object.
        auto appendTo = [](void *ioRule, T_DeviceInstance *inInstance) {
            return erc_AppendDevice(static_cast<ErcRule *>(ioRule), inInstance);
        };
        // Controlled sources have no collector of their own: E and H are gathered with V, F and G
        // with I. The default case serves resistors.
        switch (mDeviceKind) {
        case DEVICE_C:
            capacitor_CollectMatching(mPattern.c_str(), appendTo, this);
            break;
        case DEVICE_D:
            diode_CollectMatching(mPattern.c_str(), appendTo, this);
            break;
        case DEVICE_E:
        case DEVICE_H:
        case DEVICE_V:
            vsource_CollectMatching(mPattern.c_str(), appendTo, this);
            break;
        case DEVICE_F:
        case DEVICE_G:
        case DEVICE_I:
            isource_CollectMatching(mPattern.c_str(), appendTo, this);
            break;
        case DEVICE_J:
            jfet_CollectMatching(mPattern.c_str(), appendTo, this);
            break;
        case DEVICE_L:
            inductor_CollectMatching(mPattern.c_str(), appendTo, this);
            break;
        case DEVICE_M:
            mos_CollectMatching(mPattern.c_str(), appendTo, this);
            break;
        case DEVICE_Q:
            bjt_CollectMatching(mPattern.c_str(), appendTo, this);
            break;
        default:
            resistor_CollectMatching(mPattern.c_str(), appendTo, this);
            break;
        }
        return true;
    }
};

// A model keyword with the device kind and polarity it stands for; the polarity tells NMOS from
// PMOS, which share one kind.
struct T_ErcModelKeyword {
    const char *mName;
    int32_t mKind;
    int16_t mPolarity;
};

constexpr T_ErcModelKeyword kErcModelKeywords[] = {
    {"C", DEVICE_C, 0},     {"D", DEVICE_D, 0},    {"L", DEVICE_L, 0},   {"R", DEVICE_R, 0},
    {"NJF", DEVICE_J, 1},   {"NMOS", DEVICE_M, 1}, {"NPN", DEVICE_Q, 1}, {"PJF", DEVICE_J, -1},
    {"PMOS", DEVICE_M, -1}, {"PNP", DEVICE_Q, -1},
};

// A rule on instances chosen by their model. An empty mPattern means that a keyword chose the kind
// and polarity; otherwise the pattern is matched against model names.
class ErcModelRule : public ErcDeviceRule {
public:
    explicit ErcModelRule(std::string inKeyword) : mKeyword(std::move(inKeyword)) {}

    void DescribeSelection() const override {
        long count = static_cast<long>(mDevices.size());
        const char *letter = erc_DeviceLetter(mDeviceKind);
        if (mPattern.empty())
            KORVA_Message("      - %ld %s device(s) selected by %s model(s)\n", count, letter,
                          mKeyword.c_str());
        else
            KORVA_Message("      - %ld %s device(s) selected by '%s' model(s)\n", count, letter,
                          mPattern.c_str());
    }

protected:
    bool Select() override {
        if (mPattern.empty()) {
            // The instance list ends at the first null pointer, which also ends the loop.
            for (int32_t i = 0; T_DeviceInstance *instance =
                                    device_GetInstance(static_cast<int16_t>(mDeviceKind), i);
                 i++) {
                // Instances without a model are left out, so a keyword such as R selects just
                // resistors that refer to a model.
                if (instance->mModel == nullptr || instance->mModel->mPolarity != mPolarity)
                    continue;
                if (!erc_AppendDevice(this, instance)) {
                    KORVA_Error("unable to add instances of %s models (out of memory)\n",
                                mKeyword.c_str());
                    return false;
                }
            }
            return true;
        }
        // The compiled pattern is not passed to text_MatchWildcard below, so no other pattern may
        // be compiled before the loop over the models ends.
        if (!text_CompileWildcard(mPattern.c_str(), 1, 0)) {
            KORVA_Error("unable to compile regular expression '%s'\n", mPattern.c_str());
            return false;
        }
        const T_ModelStore &models = gCircuit.mModels;
        for (int32_t m = 0; m < models.mCount; m++) {
            const T_DeviceModelEntry *entry = models.mEntries[m];
            // Unused slots and models of other kinds are skipped. A pattern that fits models of
            // several kinds therefore selects only the kind found when the rule was created.
            if (entry == nullptr || entry->mKind != mDeviceKind ||
                text_MatchWildcard(entry->mName) != 1)
                continue;
            for (int32_t i = 0; T_DeviceInstance *instance =
                                    device_GetInstance(static_cast<int16_t>(mDeviceKind), i);
                 i++) {
                // Compares the entry itself and not its name. Devices are appended model by model,
                // in instance order within each model.
                if (instance->mModel == nullptr || instance->mModel->mEntry != entry)
                    continue;
                if (!erc_AppendDevice(this, instance)) {
                    KORVA_Error("unable to add model '%s' for regular expression '%s' (out of "
                                "memory)\n",
                                entry->mName, mPattern.c_str());
                    return false;
                }
            }
        }
        return true;
    }

private:
    std::string mKeyword;
};

// Lets a failed allocation pass through as null. A null name leaves mName empty, and erc_AddRule
// then numbers the rule.
ErcRule *ercNamed(ErcRule *ioRule, const char *inName) {
    if (ioRule != nullptr && inName != nullptr)
        ioRule->mName = inName;
    return ioRule;
}

} // namespace

// A check that was moved from holds a null formula, so growth of the mChecks vector does not
// delete the formula twice.
ErcCheck::~ErcCheck() {
    if (mFormula != nullptr)
        formula_Delete(mFormula);
}

void ErcRule::Describe() const {
    KORVA_Message("    %s\n", mName.c_str());
    DescribeSelection();
    static constexpr const char *kNames[kErcAnalysisKinds] = {
        nullptr, "op", "power-up", "dc", "ac", "transient", "noise"};
    std::string analyses;
    // Starts at 1 because kind 0 has no name in the table.
    for (int32_t kind = 1; kind < kErcAnalysisKinds; kind++) {
        if (!mAnalyses[kind])
            continue;
        // The separator goes before every name but the first, as in "op, transient".
        if (!analyses.empty())
            analyses += ", ";
        analyses += kNames[kind];
    }
    KORVA_Message("      - %ld check(s) for %s analyses\n", static_cast<long>(mChecks.size()),
                  analyses.c_str());
    // Abort takes precedence when a rule asks for both reactions.
    KORVA_Message("      - %s on violation", mAbort ? "abort" : mPause ? "pause" : "warn");
    if (mTimeWidth > 0.0)
        KORVA_Message(", %ss time width", ercTime(mTimeWidth).c_str());
    if (mLimit != 0)
        KORVA_Message(", limit to %ld warnings", static_cast<long>(mLimit));
    KORVA_Message("\n");
    for (const ErcCheck &check : mChecks)
        KORVA_Message("      - check '%s'\n", check.mText.c_str());
}

void erc_SetOptions(int16_t inEnabled, double inStart, double inStop, int32_t inLimit) {
    sErcOptions = {inEnabled, inStart, inStop, inLimit};
}

const T_ErcOptions &erc_GetOptions() {
    return sErcOptions;
}

// The caller owns the returned rule until it passes it to erc_AddRule; null means that memory ran
// out.
ErcRule *erc_CreateNetRule(const char *inName) {
    return ercNamed(new (std::nothrow) ErcNetRule, inName);
}

ErcRule *erc_CreateDeviceRule(const char *inName, const char *inPattern) {
    if (inPattern == nullptr) {
        KORVA_Warning("unable to create rule for .ERC directive (internal error)\n");
        return nullptr;
    }
    int32_t (*const families[])(const char *) = {
        capacitor_MatchesPattern, diode_MatchesPattern, vsource_MatchesPattern,
        isource_MatchesPattern,   jfet_MatchesPattern,  inductor_MatchesPattern,
        mos_MatchesPattern,       bjt_MatchesPattern,   resistor_MatchesPattern,
    };
    // The first family with a matching name decides the kind. A pattern that fits both capacitors
    // and resistors gives a capacitor rule, because capacitors are asked first.
    for (auto matches : families) {
        int32_t kind = matches(inPattern);
        if (kind == 0)
            continue;
        ErcRule *rule = ercNamed(new (std::nothrow) ErcDeviceRule, inName);
        if (rule != nullptr) {
            rule->mDeviceKind = kind;
            rule->mPattern = inPattern;
        }
        return rule;
    }
    return nullptr;
}

ErcRule *erc_CreateModelRule(const char *inName, const char *inModel) {
    if (inModel == nullptr) {
        KORVA_Warning("unable to create rule for .ERC directive (internal error)\n");
        return nullptr;
    }
    // Keywords win over model names and ignore case: "nmos" selects by polarity even if a model
    // has that name.
    for (const T_ErcModelKeyword &keyword : kErcModelKeywords) {
        if (strcasecmp(keyword.mName, inModel) != 0)
            continue;
        ErcRule *rule = ercNamed(new (std::nothrow) ErcModelRule(keyword.mName), inName);
        if (rule != nullptr) {
            rule->mDeviceKind = keyword.mKind;
            rule->mPolarity = keyword.mPolarity;
        }
        return rule;
    }
    int32_t kind = model_FindKindByPattern(&gCircuit.mModels, inModel);
    if (kind == 0)
        return nullptr;
    // The empty keyword is not printed, because the stored pattern makes the rule describe itself
    // by that instead.
    ErcRule *rule = ercNamed(new (std::nothrow) ErcModelRule(""), inName);
    if (rule != nullptr) {
        rule->mDeviceKind = kind;
        rule->mPattern = inModel;
    }
    return rule;
}

// Just stores the text; the check stays disabled until Prepare parses it.
void erc_AddCheck(ErcRule *ioRule, const char *inText) {
    ioRule->mChecks.emplace_back(inText);
}

bool erc_ValidateRule(ErcRule *ioRule) {
    if (ioRule->mChecks.empty()) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, "no checks specified in .ERC directive\n");
        return false;
    }
    // The width has no effect because ercCheckInterval uses it for transient analysis alone. The
    // rule is still accepted.
    if (ioRule->mAnalyses[kAnalysisDc] && ioRule->mTimeWidth > 0.0)
        KORVA_TypedWarning(WARNING_MISC, "erc %s - timewidth %ss ignored for dc analysis checks\n",
                           ioRule->mName.c_str(), ercTime(ioRule->mTimeWidth).c_str());
    return true;
}

// Takes ownership of the rule. The number counts all rules, named ones included, and is read after
// the append: an unnamed third rule becomes "Rule 3".
void erc_AddRule(ErcRule *ioRule) {
    sErcRules.push_back(ioRule);
    if (ioRule->mName.empty())
        ioRule->mName = "Rule " + std::to_string(sErcRules.size());
}

bool erc_AppendDevice(ErcRule *ioRule, T_DeviceInstance *inInstance) {
    try {
        std::vector<T_DeviceInstance *> &devices = ioRule->mDevices;
        // Room is added in steps of 16 before the append, so push_back itself does not have to
        // grow the vector. Running out of memory becomes a false result, not an exception passing
        // through the collectors.
        if (devices.size() == devices.capacity())
            devices.reserve(devices.capacity() + 16);
        devices.push_back(inInstance);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

// The results are not looked at: a rule whose selection failed stays in the list with the devices
// it has.
void erc_PrepareRules() {
    for (ErcRule *rule : sErcRules)
        rule->Prepare();
}

void erc_ListRules() {
    if (sErcRules.empty())
        return;
    KORVA_Message("Electrical Rule Checks:\n");
    for (const ErcRule *rule : sErcRules)
        rule->Describe();
    KORVA_Message("\n");
}

void erc_FreeRules() {
    for (ErcRule *rule : sErcRules)
        delete rule;
    sErcRules.clear();
    sErcViolations = 0;
}

// Clears the counts for every rule whatever the analysis. Without this, a global limit reached in
// one run would cut the checks of the next one short.
void erc_ResetViolations(int16_t) {
    sErcViolations = 0;
    for (ErcRule *rule : sErcRules)
        rule->mViolations = 0;
}

void erc_CheckPoint(int16_t inAnalysis, double inX, double inEndTime, int16_t *outPause,
                    int16_t *outAbort) {
    // This return and the next one leave the caller's flags untouched, so the caller must set them
    // beforehand.
    if (!sErcOptions.mEnabled)
        return;
    // The window applies to transient analysis alone and includes its bounds. With start 1 and
    // stop 3, the points 0.5 and 3.5 are skipped while 1 and 3 are checked.
    if (inAnalysis == kAnalysisTransient &&
        ((sErcOptions.mStart > 0.0 && inX < sErcOptions.mStart) ||
         (sErcOptions.mStop > 0.0 && inX > sErcOptions.mStop)))
        return;
    // Rules only add to these flags, so one rule asking for a pause is enough and a later rule
    // cannot withdraw it.
    uint8_t pause = 0;
    uint8_t abort = 0;
    for (ErcRule *rule : sErcRules) {
        // The range test comes first because the analysis code indexes mAnalyses.
        if (inAnalysis >= 1 && inAnalysis < kErcAnalysisKinds && rule->mAnalyses[inAnalysis])
            rule->Check(inAnalysis, inX, inEndTime, &pause, &abort);
        // Leaves the loop and not the function, so requests raised before the limit still reach
        // the caller.
        if (ercGlobalLimitReached())
            break;
    }
    if (outPause != nullptr)
        *outPause = pause;
    if (outAbort != nullptr)
        *outAbort = abort;
}

void erc_ReportOpenViolations(int16_t inAnalysis) {
    if (!sErcOptions.mEnabled || inAnalysis < 1 || inAnalysis >= kErcAnalysisKinds)
        return;
    for (ErcRule *rule : sErcRules) {
        if (!rule->mAnalyses[inAnalysis])
            continue;
        for (size_t i = 0; i < rule->mIntervals.size(); i++) {
            T_ErcInterval &interval = rule->mIntervals[i];
            // Skips intervals that are closed and those that have not lasted the width yet.
            if (interval.mStart < 0.0 || interval.mCheck < 0 ||
                interval.mStop - interval.mStart < rule->mTimeWidth)
                continue;
            // The interval index is also the device index; a net rule has one interval and no
            // device.
            T_DeviceInstance *device = rule->mDeviceKind != 0 ? rule->mDevices[i] : nullptr;
            ercReportViolation(*rule, device, interval, rule->mChecks[interval.mCheck]);
            // Closes the interval, so a second call does not report it again.
            interval = T_ErcInterval{};
        }
    }
}

void erc_ReportSummary(int16_t inAnalysis) {
    if (sErcRules.empty())
        return;
    static constexpr const char *kNames[] = {"op", "powerup", "dc", "ac", "transient", "noise"};
    // The table starts at analysis kind 1, hence the offset; an unknown code still gives a
    // readable line.
    const char *name = inAnalysis >= 1 && inAnalysis <= 6 ? kNames[inAnalysis - 1] : "unknown";
    if (!sErcOptions.mEnabled) {
        KORVA_Message(
            "ERC: no electrical rule checks performed for %s analysis (checks are disabled)\n",
            name);
        return;
    }
    KORVA_Message("ERC: %ld electrical rule violations detected for %s analysis\n",
                  static_cast<long>(sErcViolations), name);
    if (sErcViolations == 0)
        return;
    // Rules without violations are left out of the list.
    for (const ErcRule *rule : sErcRules)
        if (rule->mViolations != 0)
            KORVA_Message("     %s - %ld violations detected\n", rule->mName.c_str(),
                          static_cast<long>(rule->mViolations));
}

const std::vector<ErcRule *> &erc_GetRules() {
    return sErcRules;
}

void results_RegisterCircuitTables() {
    // Rules hold raw pointers to instances of the circuit, so they have to go when the circuit is
    // reset.
    circuit_RegisterTables(nullptr, [] {
        erc_FreeRules();
        KORVA_MeasureDeleteAll();
    });
}
