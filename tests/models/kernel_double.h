// Test doubles of the kernel services a plug-in calls during an analysis: the test executable
// defines KORVA_MakeLinkEntry, KORVA_CreateConnect, KORVA_CreateResistor,
// KORVA_NoiseGetInOutGain, KORVA_GetFTemperature and KORVA_GetSpiceFlavor itself and exports
// them, so that plug-ins bind to these instead of libkorva.so's, whatever state the kernel's
// solver and settings are in. The test owns the matrix cells and reads what plug-ins stamped.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "korva/plugin.h"

namespace kernel_double {

// The real and imaginary parts of matrix cell (row, column) as plug-ins stamped them.
double cell(int32_t inRow, int32_t inColumn);
double imaginaryCell(int32_t inRow, int32_t inColumn);
void clearCells();

struct Connect {
    std::string mDevice;
    int32_t mNode1;
    int32_t mNode2;
};
// The connections plug-ins asked for, oldest first; cleared by the test.
extern std::vector<Connect> gConnects;
// What KORVA_NoiseGetInOutGain, KORVA_GetFTemperature (kelvin) and KORVA_GetSpiceFlavor
// answer.
extern double gNoiseGain;
extern double gTemperature;
extern int16_t gFlavor;

// The series resistors plug-ins asked for, oldest first: the instance each got (its head
// filled as the kernel's R family fills it: nodes, conductances, multiplicity 1, internal) and
// its name. Cleared by the test.
struct SeriesResistor {
    std::string mName;
    T_ResistorInstanceHead mInstance;
};
extern std::deque<SeriesResistor> gResistors;

} // namespace kernel_double
