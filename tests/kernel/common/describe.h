// Text forms of parsed device lines and values, for comparing them in tests.
#pragma once

#include <string>
#include <vector>

#include "kernel/netlist/subckt.h"

// The texts of a kernel list (lines of a definition, names read from a file).
inline std::vector<std::string> texts(char **inTexts, int32_t inCount) {
    return std::vector<std::string>(inTexts, inTexts + inCount);
}

// "name=text#kind" per value, comma-separated.
inline std::string describeValues(const T_ParamValueArray &inValues) {
    std::string text;
    for (int32_t i = 0; i < inValues.mCount; i++) {
        const T_ParamValue *value = inValues.mItems[i];
        if (i > 0)
            text += ", ";
        if (value->mName != nullptr)
            text += std::string(value->mName) + "=";
        text += std::string(value->mText != nullptr ? value->mText : "") + "#" +
                std::to_string(value->mKind);
    }
    return text;
}

inline std::string describeWords(const T_DeviceLine &inLine) {
    std::string text;
    for (int32_t i = 0; i < inLine.mWordCount; i++)
        text += (i > 0 ? " " : "") + std::string(inLine.mWords[i]);
    return text;
}

// "NAME kind: words | values" per device line of an entry.
inline std::vector<std::string> describeLines(const T_SubcktDefinition *inEntry) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < inEntry->mDeviceLineCount; i++) {
        const T_DeviceLine &line = inEntry->mDeviceLines[i];
        lines.push_back(std::string(line.mName) + " " + std::to_string(line.mKind) + ": " +
                        describeWords(line) + " | " + describeValues(line.mParams));
    }
    return lines;
}
