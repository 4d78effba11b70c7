// Fuzz target: the netlister's pattern-file update over a file of any content: comment depth,
// key matching and the rewrite through the temporary file.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "pattern_update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // The first byte picks the update; the rest is the pattern file.
    if (inSize == 0)
        return 0;
    T_FuzzInput input("pattern-update", ".pat", inData + 1, inSize - 1);
    if (!input.written())
        return 0;
    switch (inData[0] % 3) {
    case 0:
        UpdatePatternFile(input.path(), ".GLOBAL", ".GLOBAL VCC GND", false);
        break;
    case 1:
        UpdatePatternFile(input.path(), "V_IN", "V_IN IN 0 DC 0.0\n", true);
        break;
    default:
        UpdatePatternFile(input.path(), ".LIB \"/l/a.lib\"", ".LIB \"/l/a.lib\"", true);
        break;
    }
    return 0;
}
