// The paths of the index files.
#include "verilog_compiler/front_end/index_files.h"

#include <string>

#include "platform/paths.h"

namespace {

// Setting the paths rewrites both strings, so a pointer taken earlier from either getter must not
// be kept across that call.
std::string sDependencyIndex;
std::string sUnitsIndex;

} // namespace

void VERILOG_SetIndexPaths(const char *inOutputDir, const char *inCircuit) {
    std::string base = inCircuit;
    // Directory "out" and circuit "top" are joined first; a circuit that starts with a separator
    // ignores the directory.
    if (base.empty() || !platform_IsSeparator(base[0]))
        base = platform_JoinPath(*inOutputDir != '\0' ? inOutputDir : ".", base);
    sDependencyIndex = base + ".dep";
    sUnitsIndex = base + ".units";
}

const char *VERILOG_DependencyIndexPath() {
    return sDependencyIndex.c_str();
}

const char *VERILOG_UnitsIndexPath() {
    return sUnitsIndex.c_str();
}
