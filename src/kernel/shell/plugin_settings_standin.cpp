// STANDIN: the temperature setting (.TEMP and the options record) and the preference store are
// not built yet; the device-model plug-ins read these two settings.
#include "kernel/core/circuit.h"
#include "korva/circuit.h"
#include "korva/shell.h"

namespace {

constexpr double kDefaultTemperature = 27.0 + 273.15;

} // namespace

// STANDIN: the default circuit temperature, 27 degrees Celsius.
double KORVA_GetFTemperature() {
    return kDefaultTemperature;
}

// STANDIN: the circuit's dialect stands for the preference (defaults.ini [Spice] Flavor, the
// user's registry), which is not read yet.
int16_t KORVA_GetSpiceFlavor(int16_t) {
    return static_cast<int16_t>(gCircuit.mOptions.mFlavor);
}
