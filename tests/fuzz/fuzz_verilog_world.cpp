// What the Verilog front end calls outside itself, for the fuzz targets that drive it: a
// scanner's fatal error ends the input instead of the process, and there are no command files,
// no dependency index and no tool chain.
#include <cstdint>
#include <cstdio>

#include "fuzz_verilog_world.h"
#include "korva/services.h"
#include "verilog_compiler/front_end/command_file.h"

void V2K_ScannerFatalError(const char *) {
    throw T_ScannerFatal();
}

int V2K_ReadCommandFile(FILE *, V2K_PtrArray *) {
    return 0;
}

int32_t SERVICE_WritePrivateProfileSection(const char *, const char *, const char *) {
    return 1;
}

int32_t SERVICE_WritePrivateProfileString(const char *, const char *, const char *, const char *) {
    return 1;
}

int32_t SERVICE_GetPrivateProfileString(const char *, const char *, const char *, char *outBuffer,
                                        int32_t inSize, const char *) {
    if (outBuffer != nullptr && inSize > 0)
        *outBuffer = '\0';
    return 0;
}

int16_t SERVICE_CompileGetOptions(char *, char *, char *, char *, char *, char *, char *, char *,
                                  char *, int16_t, int16_t *, int16_t *) {
    return 0;
}

int16_t SERVICE_Compile(const ExecuteProcessCallbacks *, const char *, const char *,
                        const char *const *) {
    return 0;
}

int16_t SERVICE_Link(const ExecuteProcessCallbacks *, const char *, const char *, const char *,
                     const char *, const char *const *, const char *) {
    return 0;
}

const char *SERVICE_GetLibDir(void) {
    return "";
}
