// The user's preferences that the kernel core reads.
#pragma once

#include <cstdint>

// List the global parameters in the report after a load.
int16_t KORVA_GetSpiceReportParams(int16_t inDefaultsOnly);
// List the parameters of sub-circuit instances too.
int16_t KORVA_GetSpiceReportHierarchicalParams(int16_t inDefaultsOnly);
// Report the run statistics and CPU times at the end of a transient.
int16_t KORVA_GetKernelCpuTimes(int16_t inDefaultsOnly);
