// Test doubles of the kernel services a plug-in calls during an analysis: the test executable
// defines KORVA_MakeLinkEntry, KORVA_CreateConnect and KORVA_NoiseGetInOutGain itself and
// exports them, so that plug-ins bind to these instead of libkorva.so's, whatever state the
// kernel's solver is in. The test owns the matrix cells and reads what plug-ins stamped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kernel_double {

// The real part of matrix cell (row, column) as plug-ins stamped it.
double cell(int32_t inRow, int32_t inColumn);
void clearCells();

struct Connect {
    std::string mDevice;
    int32_t mNode1;
    int32_t mNode2;
};
// The connections plug-ins asked for, oldest first; cleared by the test.
extern std::vector<Connect> gConnects;
// What KORVA_NoiseGetInOutGain answers.
extern double gNoiseGain;

} // namespace kernel_double
