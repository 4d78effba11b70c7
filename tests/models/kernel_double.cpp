#include "models/kernel_double.h"

#include <array>
#include <deque>
#include <map>
#include <utility>

#include "korva/analyses.h"
#include "korva/devices.h"

namespace kernel_double {

std::vector<Connect> gConnects;
double gNoiseGain = 0.0;
std::vector<Resistor> gResistors;
TransientSettings gTransient;

namespace {

std::map<std::pair<int32_t, int32_t>, std::array<double, 2>> sCells;
std::deque<T_DeviceInstance> sResistorInstances;

} // namespace

double cell(int32_t inRow, int32_t inColumn) {
    return sCells[{inRow, inColumn}][0];
}

double cellImaginary(int32_t inRow, int32_t inColumn) {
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

T_DeviceInstance *KORVA_CreateResistor(const char *inPrefix, const char *inSuffix, int32_t inNode1,
                                       int32_t inNode2, double inValue) {
    kernel_double::gResistors.push_back(
        {std::string(inPrefix) + inSuffix, inNode1, inNode2, inValue});
    T_DeviceInstance &instance = kernel_double::sResistorInstances.emplace_back();
    instance.mKind = DEVICE_R;
    instance.mFlags = INSTANCE_INTERNAL;
    return &instance;
}

double KORVA_GetTransientDuration(void) {
    return kernel_double::gTransient.mDuration;
}

double KORVA_GetTransientDisplayStep(void) {
    return kernel_double::gTransient.mDisplayStep;
}

double KORVA_GetTransientMinimumTimestep(void) {
    return kernel_double::gTransient.mMinimumStep;
}
