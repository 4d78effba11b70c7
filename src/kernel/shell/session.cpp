#include "kernel/shell/session.h"

#include <cstdio>
#include <cstring>

#include "kernel/core/file.h"

namespace {

// STANDIN: see session_SetLoadedCircuit.
int16_t sCircuitLoaded = 0;
char sCircuitPath[KORVA_PATH_SIZE];

} // namespace

void session_SetLoadedCircuit(const char *inPath) {
    sCircuitLoaded = inPath != nullptr;
    snprintf(sCircuitPath, sizeof sCircuitPath, "%s", inPath != nullptr ? inPath : "");
}

int16_t KORVA_GetCircuitPath(char *outPathName) {
    if (!sCircuitLoaded)
        return 1;
    if (file_Exists(sCircuitPath))
        memcpy(outPathName, sCircuitPath, strlen(sCircuitPath) + 1);
    return 0;
}
