#include "models/kernel_double.h"

#include <array>
#include <map>
#include <utility>

#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/shell.h"

namespace kernel_double {

std::vector<Connect> gConnects;
double gNoiseGain = 0.0;
double gTemperature = 300.15;
int16_t gFlavor = 4;
std::deque<SeriesResistor> gResistors;

namespace {

std::map<std::pair<int32_t, int32_t>, std::array<double, 2>> sCells;

} // namespace

double cell(int32_t inRow, int32_t inColumn) {
    return sCells[{inRow, inColumn}][0];
}

double imaginaryCell(int32_t inRow, int32_t inColumn) {
    return sCells[{inRow, inColumn}][1];
}

void clearCells() {
    for (auto &entry : sCells)
        entry.second = {0.0, 0.0};
}

} // namespace kernel_double

// Ground cells are cells like any other here: the test can see what was added to them.
int16_t KORVA_MakeLinkEntry(double **outCell, int32_t inRow, int32_t inColumn) {
    if (inRow < 0 || inColumn < 0) {
        *outCell = nullptr;
        return 0;
    }
    *outCell = kernel_double::sCells[{inRow, inColumn}].data();
    return 1;
}

int16_t KORVA_CreateConnect(const char *inDevice, int32_t inNode1, int32_t inNode2) {
    kernel_double::gConnects.push_back({inDevice, inNode1, inNode2});
    return 1;
}

double KORVA_NoiseGetInOutGain() {
    return kernel_double::gNoiseGain;
}

T_ResistorInstanceHead *KORVA_CreateResistor(const char *inPrefix, const char *inName,
                                             int32_t inNode1, int32_t inNode2,
                                             double inResistance) {
    kernel_double::SeriesResistor &resistor = kernel_double::gResistors.emplace_back();
    resistor.mName = std::string(inPrefix) + inName;
    T_ResistorInstanceHead &instance = resistor.mInstance;
    instance = {};
    instance.mHead.mHead.mName = resistor.mName.c_str();
    instance.mHead.mHead.mKind = DEVICE_R;
    instance.mHead.mHead.mFlags = INSTANCE_INTERNAL;
    instance.mHead.mNode1 = inNode1;
    instance.mHead.mNode2 = inNode2;
    instance.mConductance = 1.0 / inResistance;
    instance.mConductanceT = instance.mConductance;
    instance.mMultiplicity = 1.0;
    return &instance;
}

double KORVA_GetFTemperature() {
    return kernel_double::gTemperature;
}

int16_t KORVA_GetSpiceFlavor(int16_t) {
    return kernel_double::gFlavor;
}
