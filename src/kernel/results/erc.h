// Electrical rule checks as the .ERC and .CHECK directives and the device families build
// them: the global settings and the rule objects with their checks and selected devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korva/plugin.h"

enum T_ErcRuleKind { ERC_NET_RULE, ERC_DEVICE_RULE, ERC_MODEL_RULE };

// STANDIN: the rule object holds what the directive sets; its checks are not compiled nor
// evaluated until the rule-check language exists.
class T_ErcRule {
public:
    virtual ~T_ErcRule() = default;

    T_ErcRuleKind mRuleKind = ERC_NET_RULE;
    std::string mName;
    std::string mPattern;    // device wildcard or model type
    int32_t mDeviceKind = 0; // device rules: the code of the family that matched
    double mTimeWidth = 0.0;
    int32_t mLimit = -1;
    int16_t mTransient = 0;
    int16_t mDc = 0;
    int16_t mPause = 0;
    int16_t mAbort = 0;
    std::vector<std::string> mChecks;
    std::vector<T_DeviceInstance *> mDevices;
};

// The .CHECK settings: checks enabled, time window (-1: open) and violation limit (-1: none).
struct T_ErcOptions {
    int16_t mEnabled;
    double mStart;
    double mStop;
    int32_t mLimit;
};

void erc_SetOptions(int16_t inEnabled, double inStart, double inStop, int32_t inLimit);
const T_ErcOptions &erc_GetOptions();
T_ErcRule *erc_NewNetRule(const char *inName);
// Null when no instance name of the families C, D, V/E/H, I/F/G, J, L, M, Q, R matches.
T_ErcRule *erc_NewDeviceRule(const char *inName, const char *inPattern);
// Null for a type other than C, D, NJF, PJF, L, NMOS, PMOS, NPN, PNP and R.
T_ErcRule *erc_NewModelRule(const char *inName, const char *inType);
bool erc_RuleAddCheck(T_ErcRule *ioRule, const char *inExpression);
bool erc_RuleIsValid(T_ErcRule *ioRule);
void erc_AddRule(T_ErcRule *ioRule);
// Adds one instance to a rule's selection; false when memory runs out.
bool erc_AppendDevice(T_ErcRule *ioRule, T_DeviceInstance *inInstance);
void erc_PrepareRules();
void erc_PrintRules();
// Deletes every rule; the settings reset and the circuit close call it.
void erc_FreeRules();

// The rules of the loaded circuit, in directive order.
const std::vector<T_ErcRule *> &erc_GetRules();
