/* A transient run driven by a host program: start it, run it up to a time (again and again),
   end it. The floating-point environment is the kernel's own during each call and the
   caller's again after it. */
#ifndef KORVA_TRANSIENT_H
#define KORVA_TRANSIENT_H

#include <stdint.h>

#include "korva_export.h"

/* 1 when the run is started. */
KORVA_EXPORT int16_t KORVA_SimulationTransientInit(void);
/* 1 when the run stopped at the time with more of it left; 0 when its end time is reached or
   it stopped or failed. A time beyond the end time extends the run to it. */
KORVA_EXPORT int16_t KORVA_SimulationTransientRun(double inUntil);
KORVA_EXPORT void KORVA_SimulationTransientEnd(void);

#endif
