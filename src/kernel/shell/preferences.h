// The user's preferences that the kernel core reads.
#pragma once

#include <cstdint>

// List the global parameters in the report after a load.
int16_t KORVA_GetSpiceReportParams(int16_t inDefaultsOnly);
// List the parameters of sub-circuit instances too.
int16_t KORVA_GetSpiceReportHierarchicalParams(int16_t inDefaultsOnly);
// Warn about devices whose two nets are one net.
int16_t KORVA_GetSpiceWarningDeviceShorted(int16_t inDefaultsOnly);
// Accept parameters that a sub-circuit instance gives and its definition does not declare.
int16_t KORVA_GetSpiceImplicitSubcircuitParam(int16_t inDefaultsOnly);
