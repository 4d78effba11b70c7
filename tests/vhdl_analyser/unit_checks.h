// Checks on what the analyser leaves behind: unit files compared without their analysis times,
// and the reference tools found on the search path.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

// A unit file's bytes with its two time words zeroed (compact references in header words 9
// and 10 name their body positions).
inline std::string withoutTimeWords(std::string inBytes) {
    auto word = [&](size_t inIndex) {
        uint32_t value = 0;
        for (int b = 3; b >= 0; b--)
            value = value << 8 | static_cast<uint8_t>(inBytes[inIndex * 4 + b]);
        return value;
    };
    for (size_t header : {9, 10}) {
        size_t at = (22 + (word(header) & 0xffffff)) * 4;
        if (at + 4 <= inBytes.size())
            inBytes.replace(at, 4, 4, '\0');
    }
    return inBytes;
}

// The program of that name on the search path, empty when there is none.
inline std::string onPath(const std::string &inName) {
    const char *path = getenv("PATH");
    std::string directories = path != nullptr ? path : "";
    for (size_t start = 0; start <= directories.size();) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos)
            end = directories.size();
        std::string candidate = directories.substr(start, end - start) + "/" + inName;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}
