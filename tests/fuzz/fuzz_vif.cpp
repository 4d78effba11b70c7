// Fuzz target: unit files as the analyser finds them in a library, damaged or altered: the
// reading of their time stamp and dependencies, and their loading into the unit table, which
// relocates every stored reference. A file that does not hold together is refused, never read
// outside its bytes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/unit_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::string bytes(reinterpret_cast<const char *>(inData), inSize);
    uint32_t time = 0;
    std::vector<std::pair<std::string, std::string>> dependencies;
    vif_InitUnitTables();
    vif_ReadImageDependencies(bytes, time, dependencies);
    vif_LoadUnitImage(bytes, "WORK", "U");
    vif_FreeStore();
    return 0;
}
