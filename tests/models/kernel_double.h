// Test doubles of the kernel services a plug-in calls during an analysis: the test executable
// defines KORVA_MakeLinkEntry, KORVA_CreateConnect, KORVA_CreateNet, KORVA_CreateResistor,
// KORVA_NoiseGetInOutGain, the transient settings getters, KORVA_GetFTemperature and
// KORVA_GetSpiceFlavor itself and exports them, so that plug-ins bind to these instead of
// libkorva.so's, whatever state the kernel's solver, circuit and settings are in. The test owns
// the matrix cells and reads what plug-ins stamped. Internal nets are the kernel's own: the
// double records their names and hands the request on.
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
// gets an instance record of its own: a real R instance while a SeriesResistors object lives,
// else a head filled as the kernel's R family fills it (nodes, both conductances,
// multiplicity 1, internal).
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

// The names of the internal nets plug-ins asked for, oldest first; a net named gFailingNet is
// refused (-1) as the kernel refuses one it cannot make.
extern std::vector<std::string> gNets;
extern std::string gFailingNet;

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

// Everything above back to its start: no cells, connections, resistors or net names, no noise
// gain, 27 C, the kernel's own dialect.
void reset();

// The kernel's series resistors, played with the installed R plug-in: while an object of this
// class lives, KORVA_CreateResistor makes internal R instances of a default R model.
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

} // namespace kernel_double
