/* The analysis settings of the loaded circuit as hosts and plug-ins read them. */
#ifndef KORVA_ANALYSES_H
#define KORVA_ANALYSES_H

#include <stdint.h>

#include "korva_export.h"

/* The transient stop time, display (print) step and minimum time step, in seconds; plain reads
   that do not check whether a circuit is loaded. */
KORVA_EXPORT double KORVA_GetTransientDuration(void);
KORVA_EXPORT double KORVA_GetTransientDisplayStep(void);
KORVA_EXPORT double KORVA_GetTransientMinimumTimestep(void);
/* 1 when the transient run asks for noise (.TRAN noise=yes). */
KORVA_EXPORT int16_t KORVA_GetTransientNoiseSpecified(void);

#endif
