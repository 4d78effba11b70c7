// Fuzz target: .MEASURE lines, in the system's keyword form and in the form of other SPICEs,
// through the directive handler that checks them and stores their definitions, each stored one
// then printed back as a keyword line. The line is cut into the values the netlist grammar
// would hand over: name=value items and bare words, numbers, quoted strings and formulas.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include <cstdio>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/number.h"
#include "kernel/core/params.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/report.h"
#include "kernel/core/runstate.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/measure.h"
#include "kernel/results/output.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/params.h"
#include "korva/shell.h"
#include "waves/waves.h"

// No result is saved and messages go nowhere; beyond the formula engine's empty circuit (see
// fuzz_formula_world.cpp) the definitions are checked and printed, never run over results.
T_AnalysisRunState gRunState;
void KORVA_Error(const char *, ...) {}
void viewer_ErrorDialog(const char *, int32_t) {}
char *KORVA_ConvertE3toK(double inValue, char *outBuffer, int16_t) {
    snprintf(outBuffer, 32, "%g", inValue);
    return outBuffer;
}
int16_t output_GetPrintAll(const T_ResultLists *) {
    return 0;
}
const char *output_GetNoiseName(int32_t) {
    return "ONOISE";
}
int16_t output_CoveredByPrintAll(const T_OutputItem *) {
    abort();
}
void output_ReleaseItem(T_ResultLists *, T_OutputItem *) {
    abort();
}
int16_t KORVA_ReadDirective(const char *) {
    abort();
}
const char *KORVA_HashModelParamName(const char *) {
    abort();
}
const char *KORVA_ParamGetDisplayString(const T_ParamValue *) {
    abort();
}
T_ParamValueArray *KORVA_ParamValueArrayClone(const T_ParamValueArray *) {
    abort();
}
int16_t paramvalue_ParseText(const char *, T_ParamValue *, const char *, char *, int32_t) {
    abort();
}
T_Param *param_Create(T_ParamTable *, const char *, const char *, double, const char *, int16_t) {
    abort();
}
int16_t param_Delete(T_ParamTable *, const char *, const char *) {
    abort();
}
T_Param *param_GetEntry(T_ParamTable *, int32_t) {
    abort();
}
int16_t param_GetValue(T_ParamTable *, int32_t, double *) {
    abort();
}
T_Param *param_SetValue(T_ParamTable *, int32_t, double, const char *) {
    abort();
}
double runstate_ReadUnknown(const double *, int32_t) {
    abort();
}
const char *master_GetExtension(int32_t) {
    abort();
}
int16_t file_BuildCircuitFileName(char *, const char *) {
    abort();
}
FILE *result_OpenFile(T_ResultFile &, const char *, bool, bool, const char *) {
    abort();
}
int16_t result_CloseFile(T_ResultFile &, bool) {
    abort();
}
int16_t measure_BuildResultPath(std::string &, int32_t) {
    abort();
}
void measure_OnPoint(T_MeasureRun &, double) {
    abort();
}
void measure_OnEnd(T_MeasureRun &) {
    abort();
}
T_WavesFile *WAVES_OpenFile(const char *, char *, int32_t) {
    abort();
}
void WAVES_CloseFile(T_WavesFile *) {
    abort();
}
int32_t WAVES_GetNbOfPointsFromBinary(T_WavesFile *, char *, int32_t) {
    abort();
}
int16_t WAVES_ReadStream(T_WavesFile *, WAVES_HeaderCallback, WAVES_PointCallback,
                         WAVES_EndCallback, void *, char *, int32_t) {
    abort();
}

namespace {

// A value of the kind the grammar gives its text.
uint32_t kindOf(const std::string &inText) {
    if (inText.size() >= 2 && inText.front() == '\'' && inText.back() == '\'')
        return PARAM_FORMULA;
    if (inText.size() >= 2 && inText.front() == '"' && inText.back() == '"')
        return PARAM_TEXT;
    char *end = nullptr;
    strtod(inText.c_str(), &end);
    return !inText.empty() && *end == '\0' ? PARAM_REAL : PARAM_NAME;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // The first byte picks the flavour; the rest is the line after ".MEASURE".
    if (inSize == 0)
        return 0;
    gCircuit.mOptions.mFlavor = inData[0] % 5;
    std::string line(reinterpret_cast<const char *>(inData) + 1, inSize - 1);
    std::deque<std::string> texts;
    T_ParamValueArray values = {};
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = line.find_first_of(" \t", at);
        std::string word = line.substr(at, end == std::string::npos ? end : end - at);
        at = end;
        T_ParamValue *value = paramvalue_New();
        size_t equals = word.find('=');
        if (equals != std::string::npos && equals > 0) {
            value->mName = texts.emplace_back(word.substr(0, equals)).c_str();
            word.erase(0, equals + 1);
        }
        value->mKind = kindOf(word);
        value->mValue = value->mKind == PARAM_REAL ? strtod(word.c_str(), nullptr) : 0.0;
        if (value->mKind == PARAM_FORMULA || value->mKind == PARAM_TEXT)
            word = word.substr(1, word.size() - 2);
        value->mText = texts.emplace_back(word).c_str();
        paramarray_Append(&values, value);
    }
    measure_ReadDirective(nullptr, ".MEASURE", &values);
    std::string printed;
    for (int32_t i = 0; i < gMeasureRun.mCount; i++) {
        measure_Descriptor(gMeasureRun.mTable[i], printed);
        measure_Free(&gMeasureRun.mTable[i]);
    }
    gMeasureRun.mCount = 0;
    paramarray_ClearInPlace(&values);
    return 0;
}
