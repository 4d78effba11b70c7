/* The loaded circuit as plug-ins see it: analog nets, voltage-type sources and .PARAM values. */
#ifndef KORVA_CIRCUIT_H
#define KORVA_CIRCUIT_H

#include <stdint.h>

#include "korva/plugin.h"
#include "korva_export.h"

/* Creates the internal net named by the two texts run together; its node index, or -1. */
KORVA_EXPORT int32_t KORVA_CreateNet(const char *inInstance, const char *inSuffix);
/* The name of a node, or null for an index that names none. */
KORVA_EXPORT const char *KORVA_GetNetName(int32_t inIndex);
/* The unknown index of an analog net by its full hierarchical name; -1 when there is no such
   net or the name is null. */
KORVA_EXPORT int32_t KORVA_GetAnalogNodeIndex(const char *inName);
/* The V, E or H instance registered under the device key (KORVA_HashDeviceName); null when no
   voltage-type instance bears the name. */
KORVA_EXPORT T_DeviceInstance *KORVA_GetVInstanceByName(const char *inName);
/* The number of analog nodes, ground not counted. */
KORVA_EXPORT int32_t KORVA_GetNumberOfAnalogNodes(void);
/* The circuit temperature in kelvin. */
KORVA_EXPORT double KORVA_GetFTemperature(void);
/* The current value of a .PARAM entry, 0 when the index names none. */
KORVA_EXPORT double KORVA_GetDotParamValue(int32_t inIndex);
/* The name of a .PARAM entry, null when the index names none. */
KORVA_EXPORT const char *KORVA_GetDotParamName(int32_t inIndex);
/* Kept for callers of the gate count, which is always 0. */
KORVA_EXPORT int32_t KORVA_GetNumberOfVerilogGates(void);

#endif
