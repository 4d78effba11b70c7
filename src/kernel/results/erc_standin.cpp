// STANDIN: the electrical rule checks are not built yet: rules keep what their directives set,
// and preparing and printing them does nothing, until the rule-check language exists.
#include <strings.h>

#include <new>
#include <string>

#include "kernel/netlist/families.h"
#include "kernel/netlist/sources.h"
#include "kernel/results/erc.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

// erc_FreeRules puts these same four values back, so the two initialisers have to change together.
T_ErcOptions sOptions = {1, -1.0, -1.0, -1};
// Owns its rules: a rule belongs to whoever created it until erc_AddRule puts it here, and from
// then on erc_FreeRules deletes it.
std::vector<T_ErcRule *> sRules;

constexpr const char *kModelTypes[] = {"C",    "D",    "NJF", "PJF", "L",
                                       "NMOS", "PMOS", "NPN", "PNP", "R"};

// Null names and patterns become empty strings, so later code can read both fields without a null
// test; erc_AddRule takes an empty name as the sign to generate one.
T_ErcRule *newRule(T_ErcRuleKind inKind, const char *inName, const char *inPattern) {
    auto *rule = new (std::nothrow) T_ErcRule;
    if (rule == nullptr)
        return nullptr;
    rule->mRuleKind = inKind;
    rule->mName = inName != nullptr ? inName : "";
    rule->mPattern = inPattern != nullptr ? inPattern : "";
    return rule;
}

} // namespace

void erc_SetOptions(int16_t inEnabled, double inStart, double inStop, int32_t inLimit) {
    sOptions = {inEnabled, inStart, inStop, inLimit};
}

const T_ErcOptions &erc_GetOptions() {
    return sOptions;
}

T_ErcRule *erc_NewNetRule(const char *inName) {
    return newRule(ERC_NET_RULE, inName, nullptr);
}

// Asks the device families in table order, and the first nonzero answer becomes the rule's device
// kind. A pattern that no family accepts gives null without a message, while a null pattern also
// warns.
T_ErcRule *erc_NewDeviceRule(const char *inName, const char *inPattern) {
    if (inPattern == nullptr) {
        KORVA_Warning("unable to create rule for .ERC directive (internal error)\n");
        return nullptr;
    }
    int32_t (*const families[])(const char *) = {
        capacitor_MatchesPattern, diode_MatchesPattern, vsource_MatchesPattern,
        isource_MatchesPattern,   jfet_MatchesPattern,  inductor_MatchesPattern,
        mos_MatchesPattern,       bjt_MatchesPattern,   resistor_MatchesPattern,
    };
    for (auto matches : families) {
        int32_t kind = matches(inPattern);
        if (kind == 0)
            continue;
        // A failed allocation returns null at once too, without trying the remaining families.
        T_ErcRule *rule = newRule(ERC_DEVICE_RULE, inName, inPattern);
        if (rule != nullptr)
            rule->mDeviceKind = kind;
        return rule;
    }
    return nullptr;
}

// The type is compared without regard to case, but the rule keeps the table's spelling: "nmos" is
// stored as "NMOS". An unknown type gives null.
T_ErcRule *erc_NewModelRule(const char *inName, const char *inType) {
    for (const char *type : kModelTypes)
        if (strcasecmp(type, inType) == 0)
            return newRule(ERC_MODEL_RULE, inName, type);
    return nullptr;
}

bool erc_RuleAddCheck(T_ErcRule *ioRule, const char *inExpression) {
    ioRule->mChecks.emplace_back(inExpression);
    return true;
}

// Only a rule without checks is rejected. A time width on a dc rule draws a warning, yet the rule
// stays valid and keeps the width.
bool erc_RuleIsValid(T_ErcRule *ioRule) {
    if (ioRule->mChecks.empty()) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, "no checks specified in .ERC directive\n");
        return false;
    }
    if (ioRule->mDc && ioRule->mTimeWidth > 0.0) {
        char width[64];
        KORVA_TypedWarning(WARNING_MISC, "erc %s - timewidth %ss ignored for dc analysis checks\n",
                           ioRule->mName.c_str(),
                           KORVA_ConvertE3toK(ioRule->mTimeWidth, width, -1));
    }
    return true;
}

// Takes ownership. The rule is appended before it is named, so the count includes it and numbering
// starts at 1. Named rules count too: an unnamed rule added after two named ones becomes "Rule 3".
void erc_AddRule(T_ErcRule *ioRule) {
    sRules.push_back(ioRule);
    if (ioRule->mName.empty())
        ioRule->mName = "Rule " + std::to_string(sRules.size());
}

bool erc_AppendDevice(T_ErcRule *ioRule, T_DeviceInstance *inInstance) {
    ioRule->mDevices.push_back(inInstance);
    return true;
}

// STANDIN: the checks are compiled and the device selections filled here once the rule-check
// language exists.
void erc_PrepareRules() {}

// STANDIN: each rule's description is written here once the rule-check language exists.
void erc_PrintRules() {}

// Every pointer obtained through erc_GetRules or kept by the code that added a rule is dangling
// after this call.
void erc_FreeRules() {
    for (T_ErcRule *rule : sRules)
        delete rule;
    sRules.clear();
    sOptions = {1, -1.0, -1.0, -1};
}

// This is the live list, not a copy: erc_AddRule can invalidate iterators into it, and
// erc_FreeRules empties it.
const std::vector<T_ErcRule *> &erc_GetRules() {
    return sRules;
}
