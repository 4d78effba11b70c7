// The user's preferences that the kernel core reads.
#pragma once

#include <cstdint>

#include "korva/shell.h"

// List the global parameters in the report after a load.
int16_t KORVA_GetSpiceReportParams(int16_t inDefaultsOnly);
// List the parameters of sub-circuit instances too.
int16_t KORVA_GetSpiceReportHierarchicalParams(int16_t inDefaultsOnly);

// The hierarchy separator (in the low byte); the dialect's getter is exported (korva/shell.h).
int16_t KORVA_GetKernelHierarchySeparator(int16_t inDefaultsOnly);
// Preferences that depend on a dialect (0: the current one).
int16_t KORVA_GetSpiceDollarIdentifiers(int16_t inDefaultsOnly, int16_t inFlavor);
int16_t KORVA_GetSpiceGminUseMultiplicity(int16_t inDefaultsOnly, int16_t inFlavor);
int16_t KORVA_GetSpiceGminInDeviceCurrent(int16_t inDefaultsOnly, int16_t inFlavor);
// Whether the warning classes DEVGEO, DEVPARAM, SHORT and MODPARAM are written.
int16_t KORVA_GetSpiceWarningDeviceGeometry(int16_t inDefaultsOnly);
int16_t KORVA_GetSpiceWarningDeviceParam(int16_t inDefaultsOnly);
int16_t KORVA_GetSpiceWarningDeviceShorted(int16_t inDefaultsOnly);
int16_t KORVA_GetSpiceWarningModelParam(int16_t inDefaultsOnly);
// Accept parameters that a sub-circuit instance gives and its definition does not declare.
int16_t KORVA_GetSpiceImplicitSubcircuitParam(int16_t inDefaultsOnly);
// Report the run statistics and CPU times at the end of a transient.
int16_t KORVA_GetKernelCpuTimes(int16_t inDefaultsOnly);
// Compilation of units: 0 optimised, 1 plain, 2 debug; whether command lines are reported.
int16_t KORVA_GetKernelCompilerOptimize(int16_t inDefaultsOnly);
int16_t KORVA_GetKernelCompilerVerbose(int16_t inDefaultsOnly);
