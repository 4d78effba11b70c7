// Electrical rule checks: the rules of the .ERC directives, the .CHECK settings, and the checks
// the analyses run at every operating point, DC point and accepted time point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/results/erc_check.h"
#include "korva/plugin.h"

class Formula;

struct ErcCheck {
    explicit ErcCheck(std::string inText) : mText(std::move(inText)) {}
    ~ErcCheck();
    // The parsed formula has one owner.
    ErcCheck(ErcCheck &&ioOther) noexcept
        : mText(std::move(ioOther.mText)), mTree(std::move(ioOther.mTree)),
          mFormula(std::exchange(ioOther.mFormula, nullptr)), mEnabled(ioOther.mEnabled) {}

    std::string mText;
    std::unique_ptr<ErcNode> mTree; // device rules
    Formula *mFormula = nullptr;    // net rules
    bool mEnabled = false;
};

// A violation interval: both -1 while none is open; the check that last found it violated.
struct T_ErcInterval {
    double mStart = -1.0;
    double mStop = -1.0;
    int32_t mCheck = -1;
};

constexpr int32_t kErcAnalysisKinds = 7; // flags by analysis kind code 1 to 6

class ErcRule {
public:
    virtual ~ErcRule() = default;
    // Selects the devices and parses the checks; 1 when that worked.
    virtual int16_t Prepare() = 0;
    virtual void Check(int32_t inAnalysis, double inX, double inEndTime, uint8_t *ioPause,
                       uint8_t *ioAbort) = 0;
    // The rule's listing in the load report: name, selection, analyses, reaction, checks.
    virtual void Describe() const;
    virtual void DescribeSelection() const {}

    int32_t mDeviceKind = 0; // 0 for a net rule
    std::string mName;
    std::vector<ErcCheck> mChecks;
    int32_t mLimit = 0; // 0: none
    int32_t mViolations = 0;
    double mTimeWidth = 0.0;
    uint8_t mAnalyses[kErcAnalysisKinds] = {};
    uint8_t mPause = 0;
    uint8_t mAbort = 0;
    std::vector<T_DeviceInstance *> mDevices;
    std::vector<T_ErcInterval> mIntervals; // one per device; a net rule has one
    std::string mPattern;                  // of DEVICE= or MODEL=, empty for MODEL= keywords
    int16_t mPolarity = 0;
};

// The .CHECK settings: checks enabled, time window (-1: open) and warning limit (-1: none).
struct T_ErcOptions {
    int16_t mEnabled;
    double mStart;
    double mStop;
    int32_t mLimit;
};

void erc_SetOptions(int16_t inEnabled, double inStart, double inStop, int32_t inLimit);
const T_ErcOptions &erc_GetOptions();
ErcRule *erc_CreateNetRule(const char *inName);
// Null when no instance name of the families C, D, V/E/H, I/F/G, J, L, M, Q, R matches.
ErcRule *erc_CreateDeviceRule(const char *inName, const char *inPattern);
// A keyword (C, D, L, R, NJF, PJF, NMOS, PMOS, NPN, PNP) or a model-name pattern; null when
// no model matches the pattern.
ErcRule *erc_CreateModelRule(const char *inName, const char *inModel);
void erc_AddCheck(ErcRule *ioRule, const char *inText);
// False for a rule without checks; warns about a time width on a DC rule.
bool erc_ValidateRule(ErcRule *ioRule);
void erc_AddRule(ErcRule *ioRule);
// Adds one instance to a rule's selection; false when memory runs out.
bool erc_AppendDevice(ErcRule *ioRule, T_DeviceInstance *inInstance);
void erc_PrepareRules();
void erc_ListRules();
// Deletes every rule with the circuit.
void erc_FreeRules();
// Registers the results' records of a circuit (rule checks, measures) with the circuit's reset.
void results_RegisterCircuitTables();

void erc_ResetViolations(int16_t inAnalysis);
// One check point; the pause and abort requests go to the flags when given.
void erc_CheckPoint(int16_t inAnalysis, double inX, double inEndTime, int16_t *outPause,
                    int16_t *outAbort);
// Reports the open violations that already last the time width, for a run that ended before
// its end time.
void erc_ReportOpenViolations(int16_t inAnalysis);
void erc_ReportSummary(int16_t inAnalysis);

// The rules of the loaded circuit, in directive order.
const std::vector<ErcRule *> &erc_GetRules();
