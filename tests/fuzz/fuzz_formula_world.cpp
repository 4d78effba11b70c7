// The empty circuit the formula engine runs in for the fuzz targets that parse formulas: no
// parameter, signal or output is found, and messages go nowhere.
#include <cstdint>
#include <cstdlib>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/nametable.h"
#include "kernel/core/number.h"
#include "kernel/core/params.h"
#include "kernel/netlist/hdlside.h"
#include "kernel/netlist/subckt.h"
#include "kernel/results/output.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/viewer/model.h"
#include "korva/circuit.h"
#include "korva/hash.h"
#include "korva/messages.h"
#include "korva/random.h"

T_Circuit gCircuit;
RunMode gRunMode;
T_ResultLists gResultLists;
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
// Electrical references name nothing: no instance, node, signal, port or output exists, so
// none of them resolves and no value of theirs is read.
T_SubcktDefinition *subckt_FindByInstance(const char *) {
    return nullptr;
}
const char *hier_BuildNetName(const T_SubcktDefinition *, const char *inName) {
    return inName;
}
int32_t nametable_GetIndex(T_NameTable *, const char *, ...) {
    return -1;
}
int32_t node_Create(T_NameTable *, uint8_t, const char *, ...) {
    return -1;
}
int32_t logic_FindHdlSignal(const char *) {
    return -1;
}
int16_t logic_GetHdlSignalType(int32_t) {
    abort();
}
T_VhdlPort *vhdl_FindPort(const char *) {
    return nullptr;
}
T_OutputItem *output_ResolveName(T_ResultLists *, int32_t, const char *, const char *, int16_t) {
    return nullptr;
}
double output_GetRealValue(const T_OutputItem *, double) {
    abort();
}
int16_t output_GetComplexValue(const T_OutputItem *, double, double *, double *) {
    abort();
}
int32_t output_GetBranchUnknown(int16_t, int32_t) {
    abort();
}
// The load's formula traces are not fuzzed: no trace list exists.
void viewer_DeleteTrace(int32_t, ViewerTrace *) {
    abort();
}
