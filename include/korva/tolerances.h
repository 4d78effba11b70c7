/* Named absolute accuracies of analog unknowns (the solver's voltage and current accuracies,
   the tolerances of VHDL-AMS natures), each created on first use from the installation's
   disciplines.ini. The returned pointers stay valid while the circuit is loaded. */
#ifndef KORVA_TOLERANCES_H
#define KORVA_TOLERANCES_H

#include <stdint.h>

#include "korva_export.h"

/* The value of the tolerance of that name (any case), or null. */
KORVA_EXPORT double *KORVA_InstantiateTolerance(const char *inName);
/* The value of the tolerance reached after max(1, n - 1) steps along the dot (time derivative)
   or integ (time integral) companions of the named tolerance, or null. */
KORVA_EXPORT double *KORVA_InstantiateToleranceDot(const char *inName, int16_t inN);
KORVA_EXPORT double *KORVA_InstantiateToleranceInteg(const char *inName, int16_t inN);

#endif
