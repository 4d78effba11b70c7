// Test doubles of the kernel services a plug-in calls during an analysis: the test executable
// defines KORVA_MakeLinkEntry, KORVA_CreateConnect, KORVA_CreateResistor,
// KORVA_NoiseGetInOutGain and the transient settings getters itself and exports them, so that
// plug-ins bind to these instead of libkorva.so's, whatever state the kernel's solver and
// circuit are in. The test owns the matrix cells and reads what plug-ins stamped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kernel_double {

// The real and the imaginary part of matrix cell (row, column) as plug-ins stamped it.
double cell(int32_t inRow, int32_t inColumn);
double cellImaginary(int32_t inRow, int32_t inColumn);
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

// The internal resistors plug-ins asked for, oldest first; cleared by the test. Each request
// gets an instance record of its own.
struct Resistor {
    std::string mName;
    int32_t mNode1;
    int32_t mNode2;
    double mValue;
};
extern std::vector<Resistor> gResistors;

// What the transient settings getters answer.
struct TransientSettings {
    double mDuration = 1e-7;
    double mDisplayStep = 1e-9;
    double mMinimumStep = 1e-15;
};
extern TransientSettings gTransient;

} // namespace kernel_double
