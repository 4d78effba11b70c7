// Fuzz target: the check expressions of electrical rules (comparisons, logic, arithmetic,
// device functions with their terminals, VALIF, @-references) through the parser that builds
// their trees when a rule is prepared.
#include <cstdint>
#include <string>

#include <cstdlib>

#include "kernel/core/circuit.h"
#include "kernel/core/params.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/results/erc_check.h"
#include "kernel/results/output.h"
#include "korva/circuit.h"
#include "korva/messages.h"
#include "korva/numbers.h"

// No circuit: no name is a parameter, and every device function is allowed for every kind.
// Checks are parsed, not evaluated.
T_Circuit gCircuit;
T_AnalysisRunState gRunState;
int32_t param_GetIndex(T_ParamTable *, const char *, const char *, int16_t) {
    return -1;
}
int16_t output_IsAllowed(int32_t, int16_t) {
    return 1;
}
void KORVA_Message(const char *, ...) {}
char *KORVA_ConvertE3toK(double, char *, int16_t) {
    abort();
}
double KORVA_GetDotParamValue(int32_t) {
    abort();
}
const char *KORVA_GetDotParamName(int32_t) {
    abort();
}
int16_t device_GetInternalVariableIndex(const T_DeviceInstance *, const char *) {
    abort();
}
double device_GetInternalVariableValue(T_DeviceInstance *, int16_t, int32_t) {
    abort();
}
double runstate_ReadUnknown(const double *, int32_t) {
    abort();
}
int16_t device_GetCurrent(const T_DeviceInstance *, int32_t, int16_t, double *, double *) {
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // The first byte picks the kind of device the rule is for; the rest is the expression.
    if (inSize == 0)
        return 0;
    std::string text(reinterpret_cast<const char *>(inData) + 1, inSize - 1);
    char message[1024];
    delete erc_ParseCheck(inData[0] % 24, text.c_str(), message, sizeof message);
    return 0;
}
