/* Names in the sub-circuit hierarchy: device keys, nets seen from an instance, definitions. */
#ifndef KORVA_HIERARCHY_H
#define KORVA_HIERARCHY_H

#include <stdint.h>

#include "korva_export.h"

/* Size of a buffer that receives a definition name. */
#define KORVA_NAME_SIZE 256

/* The device key: the device name alone at the top level, else the device name, the
   hierarchy separator and the instance path. */
KORVA_EXPORT const char *KORVA_HashDeviceName(const char *inInstancePath, const char *inDevice);
/* The node name a net of an instance stands for (a pin's actual net, a global net or a net
   local to the instance); null when the instance is unknown. */
KORVA_EXPORT const char *KORVA_GetHierarchicalNetName(const char *inInstancePath,
                                                      const char *inNet);
/* Store position of the definition an instance of that name uses (after .MAP mappings), -1
   when there is none; the mapped definition's name goes into the buffer (KORVA_NAME_SIZE)
   when one is given. */
KORVA_EXPORT int32_t KORVA_GetSubcktIndexFromHierName(const char *inInstancePath,
                                                      const char *inName, char *outMappedName);
/* Position of a pin of a definition (case-insensitive), -1 when absent. */
KORVA_EXPORT int32_t KORVA_GetSubcktPortPosition(int32_t inPosition, const char *inPin);

#endif
