// The Verilog compiler's stand-in on the PATH, handing out the test units of "modules"; the
// including test target defines KORVA_TEST_MIXCOMP_DIR and KORVA_TEST_UNITS_DIR.
#pragma once

#include <cstdlib>
#include <string>

inline void useCompilerStandIn(const std::string &inLog) {
    std::string path = std::string(KORVA_TEST_MIXCOMP_DIR) + ":" + getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    setenv("KORVA_TEST_MIXCOMP_UNITS", (std::string(KORVA_TEST_UNITS_DIR) + "/modules").c_str(), 1);
    setenv("KORVA_TEST_MIXCOMP_LOG", inLog.c_str(), 1);
}
