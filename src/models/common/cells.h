// Additions into a cell of the solver matrix, which is a (real, imaginary) pair: plug-ins add
// conductances to the real part and small-signal susceptances to the imaginary part.
#pragma once

#include <complex>

#include "korva/plugin.h"

inline void cell_Add(double *ioCell, double inValue) {
    ioCell[0] += inValue;
}

inline void cell_AddImaginary(double *ioCell, double inValue) {
    ioCell[1] += inValue;
}

// A node's complex voltage after a small-signal solve (ires real, jires imaginary).
inline std::complex<double> cell_NodeVoltage(const TRANS_PARAM_BIM *inBim, int32_t inNode) {
    return {inBim->ires[inNode], inBim->jires[inNode]};
}

// A complex terminal current into its (real, imaginary) pair.
inline void cell_StoreCurrent(double ioPair[2], std::complex<double> inCurrent) {
    ioPair[0] = inCurrent.real();
    ioPair[1] = inCurrent.imag();
}
