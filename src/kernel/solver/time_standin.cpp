// STANDIN: the analog time, until the analyses that advance it are built.
#include "korva/devices.h"

double KORVA_SimulationAnalogTime = 0.0;
