// STANDIN: see the header: the service does not exist yet.
#include "kernel/solver/mixed_standin.h"

void modules_ListOperatingPoints(double *, int16_t) {}
