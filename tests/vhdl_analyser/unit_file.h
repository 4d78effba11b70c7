// Unit files written as the analyser stores them: the 22 header words and a body holding the
// analysis time, the source file name, the dependency lists and the stored source text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch.h"

class UnitFileBuilder {
public:
    UnitFileBuilder() : mBody(5, 0) {}

    // The body position of a NUL-terminated text, padded to whole words.
    uint32_t text(const std::string &inText) {
        auto position = static_cast<uint32_t>(mBody.size());
        std::string bytes = inText;
        bytes.resize((inText.size() + 4) / 4 * 4, '\0');
        for (size_t i = 0; i < bytes.size(); i += 4)
            mBody.push_back(static_cast<unsigned char>(bytes[i]) |
                            static_cast<unsigned char>(bytes[i + 1]) << 8 |
                            static_cast<unsigned char>(bytes[i + 2]) << 16 |
                            static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24);
        return position;
    }

    uint32_t words(const std::vector<uint32_t> &inWords) {
        auto position = static_cast<uint32_t>(mBody.size());
        mBody.insert(mBody.end(), inWords.begin(), inWords.end());
        return position;
    }

    // The file of a unit analysed at the time, depending directly on the (library, unit) pairs.
    std::string build(uint32_t inTime, const std::string &inSource,
                      const std::vector<std::pair<std::string, std::string>> &inDependencies) {
        uint32_t time = words({inTime});
        uint32_t file = text("counter.vhd");
        std::vector<uint32_t> names = {0}, libraries = {0};
        std::string flags(1, '\0');
        for (const auto &[library, unit] : inDependencies) {
            names.push_back(text(unit));
            libraries.push_back(text(library));
            flags += '\1';
        }
        uint32_t empty = text("");
        names.insert(names.end(), {empty, 0});
        libraries.insert(libraries.end(), {empty, 0});
        flags += std::string(2, '\0');
        uint32_t nameList = words(names);
        uint32_t libraryList = words(libraries);
        uint32_t flagBytes = text(flags);
        uint32_t source = text(inSource);
        auto count = static_cast<uint32_t>(mBody.size());
        std::vector<uint32_t> header = {count + 3, 0xFFFFFFFF,  0xFFFFFFFF, 1,      1, 1,     5,
                                        5,         file,        time,       time,   5, 5,     5,
                                        nameList,  libraryList, flagBytes,  source, 0, count, count,
                                        count};
        std::string bytes;
        for (uint32_t word : header)
            append(bytes, word);
        for (uint32_t word : mBody)
            append(bytes, word);
        return bytes;
    }

private:
    static void append(std::string &ioBytes, uint32_t inWord) {
        for (int shift = 0; shift < 32; shift += 8)
            ioBytes += static_cast<char>(inWord >> shift & 0xFF);
    }

    std::vector<uint32_t> mBody;
};
