/* The level map of device-model plug-ins, as plug-ins that wrap another device read it. */
#ifndef KORVA_MODELS_H
#define KORVA_MODELS_H

#include <stdint.h>

#include "korva_export.h"

/* The library path of a device letter and level key, expanded, into the buffer of the given
   length; 1 when the level map names one, else 0. */
KORVA_EXPORT int16_t KORVA_GetModelLibraryPath(const char *inLetter, const char *inLevel,
                                               char *outBuffer, int32_t inLength);

#endif
