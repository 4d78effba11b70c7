/* Result files in other forms: master trace files as ICD text, and the zip archive of the
   circuit's files. */
#ifndef KORVA_RESULTS_H
#define KORVA_RESULTS_H

#include <stdint.h>

#include "korva_export.h"

/* Converts a master trace file (".dmf", ".amf", ".tmf", ".nmf", ".mmf") into ICD text: one block
   per run in "<base>.icd", or one file "<base>_<run>.icd" per run when inPerRun is not 0. 1 when
   the whole file was converted, 0 after an error. */
KORVA_EXPORT int16_t KORVA_WaveformBinary2Ascii(const char *inPath, const char *inBase,
                                                int16_t inPerRun);

/* Adds a file with its description to the archive of the circuit being loaded (.ARCHIVE); 0 when
   no archive is open or the file could not be added. */
KORVA_EXPORT int16_t KORVA_ArchiveAddFile(const char *inPath, const char *inDescription);
/* Adds a file with its description to an existing archive; 1 when added. */
KORVA_EXPORT int16_t KORVA_ArchiveAppendFile(const char *inArchive, const char *inPath,
                                             const char *inDescription);

#endif
