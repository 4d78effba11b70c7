// Fuzz target: formula text through the scanner, the grammar and the rule actions, names bound
// to a caller's table so that nothing needs a circuit; what parses is evaluated once.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/nametable.h"
#include "kernel/core/number.h"
#include "kernel/core/params.h"
#include "kernel/core/subckt.h"
#include "kernel/netlist/hdlside.h"
#include "kernel/results/output.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/viewer/model.h"
#include "korva/circuit.h"
#include "korva/hash.h"
#include "korva/messages.h"
#include "korva/random.h"

// The circuit is empty: no parameter, signal or output is found, and messages go nowhere.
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
// Electrical references are made only without bindings, which this target always gives.
T_SubcktDefinition *subckt_FindByInstance(const char *) {
    abort();
}
const char *hier_BuildNetName(const T_SubcktDefinition *, const char *) {
    abort();
}
int32_t nametable_GetIndex(T_NameTable *, const char *, ...) {
    abort();
}
int32_t node_Create(T_NameTable *, uint8_t, const char *, ...) {
    abort();
}
int32_t logic_FindHdlSignal(const char *) {
    abort();
}
int16_t logic_GetHdlSignalType(int32_t) {
    abort();
}
T_VhdlPort *vhdl_FindPort(const char *) {
    abort();
}
T_OutputItem *output_ResolveName(T_ResultLists *, int32_t, const char *, const char *, int16_t) {
    abort();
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
// The load's formula traces are not fuzzed here: no trace list exists.
void viewer_DeleteTrace(int32_t, ViewerTrace *) {
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    static const FormulaBinding kBindings[] = {
        {"A", 1.0, 0.0}, {"V(B)", -2.0, 0.5}, {nullptr, 0.0, 0.0}};
    // The first byte picks the analysis kind; the rest is the text.
    if (inSize == 0)
        return 0;
    std::string text(reinterpret_cast<const char *>(inData) + 1, inSize - 1);
    char error[256];
    Formula *formula =
        formula_ParseText(inData[0] % 5, nullptr, text.c_str(), kBindings, error, sizeof error);
    if (formula != nullptr) {
        double real = 0.0;
        double imaginary = 0.0;
        formula->Evaluate(&real, &imaginary);
        formula_Delete(formula);
    }
    // The names a parse interns live as long as a circuit: here, as long as one input.
    KORVA_HashTableFree(gCircuit.mFormulaNames);
    gCircuit.mFormulaNames = nullptr;
    return 0;
}
