// STANDIN: the analysis settings (.TEMP and the temperature of the set-up dialogs) are not
// built yet, so the circuit stays at the default temperature.
#include "korva/devices.h"

namespace {

constexpr double kDefaultKelvin = 27.0 + 273.15;

} // namespace

// STANDIN: the default 27 degrees Celsius.
double KORVA_GetFTemperature() {
    return kDefaultKelvin;
}
