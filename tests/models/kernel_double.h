// Test doubles of the kernel services a plug-in calls during an analysis: the test executable
// defines KORVA_MakeLinkEntry, KORVA_CreateConnect, KORVA_CreateNet, KORVA_CreateResistor,
// KORVA_GetFTemperature, KORVA_GetSpiceFlavor and KORVA_NoiseGetInOutGain itself and exports
// them, so that plug-ins bind to these instead of libkorva.so's, whatever state the kernel's
// solver and circuit are in. The test owns the matrix cells and reads what plug-ins stamped.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "korva/plugin.h"

namespace driver {
class Plugin;
}

namespace kernel_double {

// The real and imaginary parts of matrix cell (row, column) as plug-ins stamped them.
double cell(int32_t inRow, int32_t inColumn);
double cellImag(int32_t inRow, int32_t inColumn);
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
// What KORVA_GetFTemperature and KORVA_GetSpiceFlavor answer.
extern double gTemperature;
extern int16_t gFlavor;

// The internal nets KORVA_CreateNet made, by index from gFirstNet on; a net named
// gFailingNet is refused (-1).
extern std::vector<std::string> gNets;
extern int32_t gFirstNet;
extern std::string gFailingNet;

// Everything above back to its start: no cells, connections or nets, no noise gain, 27 C,
// the kernel's own dialect, nets from 100 on.
void reset();

// The kernel's series resistors, played with the installed R plug-in: while an object of this
// class lives, KORVA_CreateResistor makes internal R instances of a default R model (without
// one it fails as a circuit without a default R model does). A name in gFailingResistor is
// refused.
class SeriesResistors {
public:
    struct Made {
        std::string mName;
        int32_t mNode1;
        int32_t mNode2;
        double mOhms;
        T_DeviceInstance *mInstance;
    };

    SeriesResistors();
    ~SeriesResistors();
    SeriesResistors(const SeriesResistors &) = delete;
    SeriesResistors &operator=(const SeriesResistors &) = delete;

    const T_DeviceModelOperations &ops() const;
    // An R instance of the default model between two nodes (a resistor of the circuit's own).
    T_DeviceInstance *create(const std::string &inName, int32_t inNode1, int32_t inNode2,
                             double inOhms, int32_t inFlags = 0);
    const std::deque<Made> &made() const { return mMade; }
    // The one made under this name, null when none.
    T_DeviceInstance *find(const std::string &inName) const;

private:
    std::unique_ptr<driver::Plugin> mPlugin;
    T_DeviceModel *mModel = nullptr;
    std::deque<Made> mMade;
};

extern std::string gFailingResistor;

} // namespace kernel_double
