// Fuzz target: noise spectrum files (ICD block, frequency table, binary in both byte orders)
// through their header reader and the interpolation that the noise sources run over them.
#include <cstdint>

#include "fuzz_input.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "models/noise/spectrum_file.h"

// A path names the file itself; messages go nowhere.
void KORVA_Error(const char *, ...) {}
int16_t KORVA_GetCircuitPath(char *outPath) {
    outPath[0] = '\0';
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // The first byte picks the interpolation axis; the rest is the file.
    if (inSize == 0)
        return 0;
    T_FuzzInput input("spectrum", ".psd", inData + 1, inSize - 1);
    T_SpectrumFile file;
    if (!input.written() || !spectrum_Open("N1", input.path(), "S", inData[0] & 1, file))
        return 0;
    double value = 0.0;
    for (double frequency : {0.0, 1.0, 1e3, 1e9})
        spectrum_ValueAt(file, frequency, &value);
    spectrum_Close(file);
    return 0;
}
