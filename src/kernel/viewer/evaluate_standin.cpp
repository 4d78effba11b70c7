/*
 * Turns a trace's output item into one number per abscissa and keeps no state between calls.
 */
#include "kernel/viewer/evaluate_standin.h"

#include <cmath>

#include "kernel/results/output.h"
#include "kernel/viewer/model.h"
#include "korva/plugin.h"

// STANDIN: see the header.
double trace_Evaluate(ViewerTrace *inTrace, int16_t, double inX, int32_t inAnalysis) {
    if (inAnalysis != ANALYSIS_AC)
        return output_GetRealValue(inTrace->mOutput, inX);
    double real = 0.0;
    double imaginary = 0.0;
    output_GetComplexValue(inTrace->mOutput, inX, &real, &imaginary);
    // A complex value of 3 + 4i gives 5.
    return std::hypot(real, imaginary);
}
