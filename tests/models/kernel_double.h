// Test doubles of the kernel services a plug-in calls during an analysis: the test executable
// defines KORVA_MakeLinkEntry, KORVA_CreateConnect, KORVA_CreateResistor,
// KORVA_NoiseGetInOutGain, the transient settings getters, KORVA_GetFTemperature and
// KORVA_GetSpiceFlavor itself and exports them, so that plug-ins bind to these instead of
// libkorva.so's, whatever state the kernel's solver, circuit and settings are in. The test owns
// the matrix cells and reads what plug-ins stamped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korva/plugin.h"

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
// gets an instance record of its own, its head filled as the kernel's R family fills it (nodes,
// both conductances, multiplicity 1, internal).
struct Resistor {
    std::string mName;
    int32_t mNode1;
    int32_t mNode2;
    double mValue;
    T_ResistorInstanceHead *mInstance = nullptr;
};
extern std::vector<Resistor> gResistors;
// A resistor of this name is refused, as the kernel refuses one it cannot make.
extern std::string gFailingResistor;

// What the transient settings getters answer.
struct TransientSettings {
    double mDuration = 1e-7;
    double mDisplayStep = 1e-9;
    double mMinimumStep = 1e-15;
};
extern TransientSettings gTransient;

// What KORVA_GetFTemperature and KORVA_GetSpiceFlavor answer.
extern double gTemperature;
extern int16_t gFlavor;

// Everything above back to its start: no cells, connections or resistors, no noise gain,
// 27 C, the kernel's own dialect.
void reset();

} // namespace kernel_double
