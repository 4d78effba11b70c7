/* The loaded circuit as plug-ins see it: analog nets and .PARAM values. */
#ifndef KORVA_CIRCUIT_H
#define KORVA_CIRCUIT_H

#include <stdint.h>

#include "korva_export.h"

/* Creates the internal net named by the two texts run together; its node index, or -1. */
KORVA_EXPORT int32_t KORVA_CreateNet(const char *inInstance, const char *inSuffix);
/* The name of a node, or null for an index that names none. */
KORVA_EXPORT const char *KORVA_GetNetName(int32_t inIndex);
/* The number of analog nodes, ground not counted. */
KORVA_EXPORT int32_t KORVA_GetNumberOfAnalogNodes(void);
/* The circuit temperature in kelvin. */
KORVA_EXPORT double KORVA_GetFTemperature(void);
/* The current value of a .PARAM entry, 0 when the index names none. */
KORVA_EXPORT double KORVA_GetDotParamValue(int32_t inIndex);

#endif
