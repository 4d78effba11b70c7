// Parsing and evaluating formulas in a loaded circuit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/formula.h"
#include "loaded_circuit.h"

// Ties a formula's lifetime to its FormulaPtr. unique_ptr skips the deleter for a null pointer, so
// a failed parse needs no cleanup.
struct FormulaDeleter {
    void operator()(Formula *inFormula) const { formula_Delete(inFormula); }
};
using FormulaPtr = std::unique_ptr<Formula, FormulaDeleter>;

class Formulas : public LoadedCircuit {
protected:
    // Gives null on failure, with the reason left in mError. The formula reads the binding values
    // again at each evaluation, so the array must outlive it.
    FormulaPtr parse(const std::string &inText, int32_t inAnalysis = 0,
                     const FormulaBinding *inBindings = nullptr, const char *inScope = nullptr) {
        return FormulaPtr(
            formula_Parse(inAnalysis, inScope, inText.c_str(), inBindings, mError, sizeof mError));
    }

    // The parse must fail with exactly this message.
    void expectParseError(const std::string &inText, const std::string &inMessage,
                          const FormulaBinding *inBindings = nullptr) {
        SCOPED_TRACE(inText);
        EXPECT_EQ(parse(inText, 0, inBindings), nullptr);
        EXPECT_EQ(std::string(mError), inMessage);
    }

    // The real value of a formula, which must parse and evaluate.
    double value(const std::string &inText, int32_t inAnalysis = 0, double inX = 0) {
        FormulaPtr formula = parse(inText);
        EXPECT_NE(formula, nullptr) << inText << ": " << mError;
        // EXPECT_NE does not leave the method, so the null case returns here; NAN then fails the
        // comparison with whatever value the test expects.
        if (formula == nullptr)
            return NAN;
        double result = NAN;
        EXPECT_EQ(formula_Evaluate(formula.get(), inAnalysis, inX, &result, mError, sizeof mError),
                  1)
            << inText << ": " << mError;
        return result;
    }

    // Both parts of an evaluation in the evaluation context of the kind.
    static std::complex<double> evaluate(Formula *inFormula, int32_t inAnalysis, double inX,
                                         char *ioError, int32_t inSize) {
        // Evaluate is called directly to get the imaginary part too, which formula_Evaluate does
        // not give, so its context has to be filled in first.
        gFormulaContext = {inAnalysis, inX, ioError, inSize, false};
        double re = NAN;
        double im = NAN;
        EXPECT_EQ(inFormula->Evaluate(&re, &im), 1) << ioError;
        return {re, im};
    }

    std::string evaluationError(const std::string &inText, int32_t inAnalysis) {
        FormulaPtr formula = parse(inText);
        EXPECT_NE(formula, nullptr) << inText << ": " << mError;
        // Starts at a value other than 0, so the check below proves that a failed evaluation
        // stores 0.
        double result = -1;
        EXPECT_EQ(formula_Evaluate(formula.get(), inAnalysis, 1, &result, mError, sizeof mError),
                  0);
        EXPECT_EQ(result, 0.0);
        return mError;
    }

    std::vector<int32_t> indexes(const std::string &inText) {
        FormulaPtr formula = parse(inText);
        EXPECT_NE(formula, nullptr) << inText << ": " << mError;
        int32_t *array = nullptr;
        int16_t count = -1;
        EXPECT_EQ(formula_GetIndexes(formula.get(), &array, &count), 1);
        // With no references the array is null and the count 0, which gives an empty vector, and
        // free accepts null. Otherwise the array belongs to the caller.
        std::vector<int32_t> result(array, array + count);
        free(array);
        return result;
    }

    char mError[1024] = "";
};
