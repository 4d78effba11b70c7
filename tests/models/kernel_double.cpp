#include "models/kernel_double.h"

#include <array>
#include <deque>
#include <map>
#include <utility>

#include "korva/analyses.h"
#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "korva/shell.h"

namespace kernel_double {

std::vector<Connect> gConnects;
double gNoiseGain = 0.0;
std::vector<Resistor> gResistors;
std::string gFailingResistor;
TransientSettings gTransient;
double gTemperature = 300.15;
int16_t gFlavor = 4;

namespace {

std::map<std::pair<int32_t, int32_t>, std::array<double, 2>> sCells;
std::deque<T_ResistorInstanceHead> sResistorInstances;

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

void reset() {
    clearCells();
    gConnects.clear();
    gNoiseGain = 0.0;
    gTemperature = 300.15;
    gFlavor = 4;
    gResistors.clear();
    gFailingResistor.clear();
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
    std::string name = std::string(inPrefix) + inSuffix;
    if (name == kernel_double::gFailingResistor) {
        KORVA_Error("unable to create series R instance '%s' (out of memory)\n", name.c_str());
        return nullptr;
    }
    T_ResistorInstanceHead &instance = kernel_double::sResistorInstances.emplace_back();
    kernel_double::gResistors.push_back({name, inNode1, inNode2, inValue, &instance});
    instance.mHead.mHead.mKind = DEVICE_R;
    instance.mHead.mHead.mFlags = INSTANCE_INTERNAL;
    instance.mHead.mNode1 = inNode1;
    instance.mHead.mNode2 = inNode2;
    instance.mConductance = 1.0 / inValue;
    instance.mConductanceT = instance.mConductance;
    instance.mMultiplicity = 1.0;
    return &instance.mHead.mHead;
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

double KORVA_GetFTemperature() {
    return kernel_double::gTemperature;
}

int16_t KORVA_GetSpiceFlavor(int16_t) {
    return kernel_double::gFlavor;
}
