// The empty circuit the formula engine runs in for the fuzz targets that parse formulas: no
// parameter is found, no electrical reference resolves (no result lists register theirs),
// and messages go nowhere.
#include <cstdint>
#include <cstdlib>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/nametable.h"
#include "kernel/core/number.h"
#include "kernel/core/params.h"
#include "kernel/core/sweep.h"
#include "kernel/results/output.h"
#include "korva/circuit.h"
#include "korva/hash.h"
#include "korva/messages.h"
#include "korva/random.h"

T_Circuit gCircuit;
RunMode gRunMode;
void KORVA_Message(const char *, ...) {}
int16_t KORVA_TypedWarning(int32_t, const char *, ...) {
    return 0;
}
int32_t param_GetIndex(T_ParamTable *, const char *, const char *, int16_t) {
    return -1;
}
double KORVA_GetDotParamValue(int32_t) {
    return 0.0;
}
// Dispersions and rounding give their nominal value: their arithmetic is not what is fuzzed.
double KORVA_UniformAbs(double inNominal, double, int16_t) {
    return inNominal;
}
double KORVA_UniformRel(double inNominal, double, int16_t) {
    return inNominal;
}
double KORVA_GaussianAbs(double inNominal, double, double, int16_t) {
    return inNominal;
}
double KORVA_GaussianRel(double inNominal, double, double, int16_t) {
    return inNominal;
}
int64_t math_RoundToLong(double) {
    return 0;
}
// The measures look their signals up in the result lists, where no node or output exists.
T_ResultLists gResultLists;
int32_t nametable_GetIndex(T_NameTable *, const char *, ...) {
    return -1;
}
T_OutputItem *output_ResolveName(T_ResultLists *, int32_t, const char *, const char *, int16_t) {
    return nullptr;
}
double output_GetRealValue(const T_OutputItem *, double) {
    abort();
}
