// The formula API of the kernel and of the device-model plug-ins: formulas are opaque handles,
// messages go into caller buffers, results are 16-bit flags.
#include "kernel/core/formula.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "korva/messages.h"

// Puts the parser and the node tree behind plain functions that accept a null handle; the KORVA_
// functions forward to the formula_ ones. A successful parse hands the caller a formula to keep
// until formula_Delete. For a run, formula_AssignParameters clears the histories, formula_Evaluate
// works out a point, and formula_ShiftParameters follows once that point is accepted.
// formula_Evaluate passes the analysis, x and error buffer to the nodes through the shared
// gFormulaContext, so evaluations must run one at a time.
Formula *formula_Parse(int32_t inAnalysis, const char *inScope, const char *inText,
                       const FormulaBinding *inBindings, char *ioError, int32_t inErrorSize) {
    if (ioError != nullptr && inErrorSize > 0)
        ioError[0] = '\0';
    Formula *formula =
        formula_ParseText(inAnalysis, inScope, inText, inBindings, ioError, inErrorSize);
    // The answer depends on the analysis kind, so a text refused for one kind can be accepted for
    // another.
    if (formula != nullptr && formula->IsComplex(inAnalysis)) {
        if (ioError != nullptr && inErrorSize > 0)
            snprintf(ioError, static_cast<size_t>(inErrorSize),
                     "evaluation of formula '%s' returns complex values (formulas must return "
                     "real values)",
                     inText);
        delete formula;
        return nullptr;
    }
    return formula;
}

int16_t formula_GetIndexes(Formula *inFormula, int32_t **outIndexes, int16_t *outCount) {
    if (outIndexes != nullptr)
        *outIndexes = nullptr;
    if (outCount != nullptr)
        *outCount = 0;
    if (inFormula == nullptr)
        return 0;
    int32_t *indexes = nullptr;
    int16_t count = 0;
    if (!inFormula->CollectIndexes(&indexes, &count)) {
        // A failed walk may leave a partial list behind, which still belongs to this function.
        free(indexes);
        return 0;
    }
    // unique drops adjacent duplicates only, so the sort must come first: 5, 2, 5 becomes 2, 5, 5
    // and then 2, 5 with a count of 2.
    std::sort(indexes, indexes + count);
    count = static_cast<int16_t>(std::unique(indexes, indexes + count) - indexes);
    // The caller takes over the malloc'ed array and releases it with free. A formula that reads no
    // unknowns still returns 1, with a null array and a count of 0.
    if (outIndexes != nullptr)
        *outIndexes = indexes;
    else
        free(indexes);
    if (outCount != nullptr)
        *outCount = count;
    return 1;
}

int16_t formula_Evaluate(Formula *inFormula, int32_t inAnalysis, double inX, double *outValue,
                         char *ioError, int32_t inErrorSize) {
    if (ioError != nullptr && inErrorSize > 0)
        ioError[0] = '\0';
    if (inFormula == nullptr)
        return 0;
    *outValue = 0.0;
    if (inFormula->mRoot == nullptr)
        return 0;
    // mLoadTimeValue is carried over because it is set outside this call; the other members are
    // replaced for this evaluation.
    gFormulaContext = {inAnalysis, inX, ioError, inErrorSize, gFormulaContext.mLoadTimeValue};
    double imaginary = 0.0;
    // Only the real part is wanted: formulas are real.
    return inFormula->Evaluate(outValue, &imaginary);
}

void formula_AssignParameters(Formula *ioFormula) {
    if (ioFormula != nullptr)
        ioFormula->AssignParameters();
}

void formula_ShiftParameters(Formula *ioFormula) {
    if (ioFormula != nullptr)
        ioFormula->ShiftParameters();
}

void formula_Delete(Formula *inFormula) {
    delete inFormula;
}

Formula *KORVA_FormulaParseString(const char *inScope, const char *inText, char *outError,
                                  int32_t inErrorSize) {
    return formula_Parse(0, inScope, inText, nullptr, outError, inErrorSize);
}

int16_t KORVA_FormulaGetIndexes(Formula *inFormula, int32_t **outIndexes, int16_t *outCount) {
    return formula_GetIndexes(inFormula, outIndexes, outCount);
}

int16_t KORVA_FormulaEvaluate(Formula *inFormula, int32_t inAnalysis, double inX, double *outValue,
                              char *outError, int32_t inErrorSize) {
    return formula_Evaluate(inFormula, inAnalysis, inX, outValue, outError, inErrorSize);
}

void KORVA_FormulaAssignParameters(Formula *ioFormula) {
    formula_AssignParameters(ioFormula);
}

void KORVA_FormulaShiftParameters(Formula *ioFormula) {
    formula_ShiftParameters(ioFormula);
}

void KORVA_FormulaDelete(Formula *inFormula) {
    formula_Delete(inFormula);
}
