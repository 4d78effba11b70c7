/* The model library catalogue: where the definition of a name and kind (".ckt", ".mdl",
   ".mac", ".amd", ".dmd", ".cba", ".v"...) lies among the libraries the circuit and the user
   named. */
#ifndef KORVA_LIBRARIES_H
#define KORVA_LIBRARIES_H

#include <stdint.h>

#include "korva_export.h"

/* Size of the base-name buffer of KORVA_FindFileDirectory. */
#define KORVA_LIBRARY_NAME_SIZE 100

/* 1 when a definition of that name and kind (both compared without regard to case) is
   catalogued, the circuit's libraries first. Fills the buffers that are given: the base name
   (KORVA_LIBRARY_NAME_SIZE), the file that holds the definition and a description for
   messages (KORVA_PATH_SIZE each); gives the offsets of the definition's first line and of
   the next definition and its line number in that file, -1 each for a whole file. 0 without a
   message when nothing is catalogued under that name. */
KORVA_EXPORT int16_t KORVA_FindFileDirectory(const char *inName, const char *inKind,
                                             char *outBaseName, char *outFilePath,
                                             char *outDescription, int32_t *outStart,
                                             int32_t *outEnd, int32_t *outLine);

#endif
