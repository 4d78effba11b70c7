// What the run-time tests share: values written as the %b text of their elements.
#pragma once

#include <string>

#include "verilog_dt_templates.hpp"

using V = vdtLogicVector<vdtLogic>;

inline std::string bits(const V &inValue) {
    return inValue.mGetStr(Z3AV_BIN_STR);
}
inline std::string bits(const vdtLogic &inValue) {
    return std::string(1, inValue.mToChar());
}
