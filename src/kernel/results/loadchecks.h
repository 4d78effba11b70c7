// What the result writers prepare at the end of a load: the measurements checked against the
// traces.
#pragma once

#include <cstdint>

void measure_CheckTraces();
