/*
 * Answers the mixed-signal interface calls with fixed success, so a load runs through these steps
 * without changing the circuit. Real work remains in model creation, which interns a key in the
 * circuit's index, and in the strength-name lookup.
 */
#include "kernel/netlist/itf.h"

#include <strings.h>

#include "kernel/core/circuit.h"

int16_t itf_VerilogDriverTransaction(double, T_LogicDriver *, const s_Z3AVValue *) {
    return 1;
}

int16_t itf_VhdlDriverTransaction(double, T_LogicDriver *, const s_Z3AVValue *) {
    return 1;
}

int16_t itf_BuildRelaxTable() {
    return 1;
}

namespace {

// Scope "X1" and name "BUF" joined by a hierarchy character '.' give "X1.BUF". Only a null scope
// drops the separator; an empty one gives ".BUF".
const char *internModelKey(const char *inScope, const char *inName) {
    if (inScope != nullptr)
        return KORVA_HashString(gCircuit.mModels.mKeyIndex, nullptr, "%s%c%s", inScope,
                                gCircuit.mOptions.mHierChar, inName);
    return KORVA_HashString(gCircuit.mModels.mKeyIndex, nullptr, "%s", inName);
}

} // namespace

const char *itf_CreateVerilogModel(const char *inScope, const char *inName, const char *,
                                   T_ParamValueArray *) {
    return internModelKey(inScope, inName);
}

// Shares one index with the Verilog models, so equal scope and name give equal key text.
const char *itf_CreateVhdlModel(const char *inScope, const char *inName, const char *,
                                T_ParamValueArray *) {
    return internModelKey(inScope, inName);
}

int16_t itf_StrengthFromName(const char *inName, int16_t *outLevel) {
    // The position is the level, so order matters: "st0" gives 13. kStrengthLevels must not exceed
    // these 22 entries.
    constexpr const char *kLevels[] = {"HIZ", "SM1", "ME1", "WE1", "LA1", "PU1", "ST1", "SU1",
                                       "SM0", "ME0", "WE0", "LA0", "PU0", "ST0", "SU0", "SMX",
                                       "MEX", "WEX", "LAX", "PUX", "STX", "SUX"};
    for (int16_t level = 0; inName != nullptr && level < kStrengthLevels; level++)
        if (strcasecmp(kLevels[level], inName) == 0) {
            *outLevel = level;
            return 1;
        }
    // A null or unknown name leaves outLevel unwritten.
    return 0;
}

int16_t itf_CheckVerilogDevices() {
    return 1;
}

int16_t itf_CreateDefaultVerilogModel() {
    return 1;
}

void itf_CheckVerilogModels() {}

int16_t itf_CreateDefaultVerilogDevices() {
    return 1;
}

int16_t itf_CheckVhdlDevices() {
    return 1;
}

int16_t itf_CreateDefaultVhdlModel() {
    return 1;
}

void itf_CheckVhdlModels() {}

int16_t itf_CreateDefaultVhdlDevices() {
    return 1;
}

// Success here means the load may continue, not that types were compared.
int16_t logic_CheckVhdlVerilogTypes() {
    return 1;
}

int16_t logic_CheckAnalogVhdlVerilog() {
    return 1;
}
