// The digital C module translator; dmd_CompileModule (modules.h) builds a module with it.
#pragma once

#include <cstdint>

// Reads the source "<directory>/<file name>" and writes "<directory>/<base name>.cpp"; 1, or 0
// after a "DMD:" message (the partly written file stays).
int16_t dmd_TranslateModule(const char *inDirectory, const char *inFileName,
                            const char *inBaseName);
// Frees the tables of the last translation.
void dmd_FreeTranslatorBuffers();
