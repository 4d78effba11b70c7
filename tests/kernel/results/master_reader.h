// Reads a master trace file back as the kernel's readers see it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "waves/master_format.h"

using Header = std::vector<std::pair<int32_t, std::string>>;
using Rows = std::vector<std::vector<double>>;

// A master file as the kernel's readers see it.
struct MasterFile {
    bool valid = false;
    Header header;
    Rows rows;
};

// Reads a master file; rows of x and the values (2N values when complex).
inline MasterFile readMaster(const std::string &inPath, bool inComplex = false) {
    MasterFile file;
    FILE *stream = fopen(inPath.c_str(), "rb");
    if (stream == nullptr)
        return file;
    int32_t count = 0;
    int32_t position = -1;
    file.valid = master_ReadHeader(stream, nullptr, &count, &position, 0) != 0;
    if (file.valid) {
        rewind(stream);
        unsigned char bytes[2];
        file.valid = fread(bytes, 1, 2, stream) == 2;
        for (int32_t i = 0; file.valid && i < count; i++) {
            unsigned char entry[6];
            file.valid = fread(entry, 1, 6, stream) == 6;
            int32_t length = entry[2] | entry[3] << 8 | entry[4] << 16 | entry[5] << 24;
            std::string name(static_cast<size_t>(length), '\0');
            file.valid = file.valid && fread(name.data(), 1, name.size(), stream) == name.size();
            name.pop_back();
            file.header.push_back({entry[0] | entry[1] << 8, name});
        }
        std::vector<double> row(static_cast<size_t>(master_RowLength(count, inComplex)));
        while (master_ReadDoubles(stream, static_cast<int32_t>(row.size()), 0, row.data()) ==
               static_cast<int32_t>(row.size()))
            file.rows.push_back(row);
    }
    fclose(stream);
    return file;
}
