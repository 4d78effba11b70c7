// Values read back from the operating-point file that a run writes beside its netlist.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

// A number of the file's line that starts with the prefix: the one after its first "="
// (field 0) or after the field-th comma, skipping a "name =" there; NaN without such a line.
inline double valueAfter(const std::string &inText, const std::string &inPrefix, int inField = 0) {
    size_t at = inText.find("\n" + inPrefix);
    if (at == std::string::npos)
        return std::nan("");
    std::string line = inText.substr(at + 1, inText.find('\n', at + 1) - at - 1);
    size_t start = line.find('=');
    for (int field = 0; field < inField && start != std::string::npos; field++) {
        start = line.find(',', start);
        size_t equals = line.find('=', start);
        size_t next = line.find(',', start + 1);
        if (equals != std::string::npos && equals < next)
            start = equals;
    }
    return start == std::string::npos ? std::nan("") : strtod(line.c_str() + start + 1, nullptr);
}

// A node's voltage as the node listing prints it.
inline double nodeVoltage(const std::string &inOp, const std::string &inNode) {
    return valueAfter(inOp, "    " + inNode + " ");
}

// A voltage source's branch current as the source listing prints it.
inline double sourceCurrent(const std::string &inOp, const std::string &inSource) {
    return valueAfter(inOp, "    " + inSource + " ", 1);
}
