// Fuzz target: formula text through the scanner, the grammar and the rule actions, names bound
// to a caller's table so that nothing needs a circuit; what parses is evaluated once.
#include <cstdint>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "korva/hash.h"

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
