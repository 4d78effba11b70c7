// Reads the rows that an analysis run by the launcher wrote to its master file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "waves/master_format.h"

struct T_Row {
    double time;
    double value;
};

// The rows of one column of a master file.
inline std::vector<T_Row> readColumn(const std::string &inPath, const char *inName) {
    std::vector<T_Row> rows;
    FILE *stream = fopen(inPath.c_str(), "rb");
    int32_t count = 0;
    int32_t column = -1;
    if (stream == nullptr || !master_ReadHeader(stream, inName, &count, &column, 0) || column < 0) {
        ADD_FAILURE() << inPath << " has no column " << inName;
    } else {
        std::vector<double> row(static_cast<size_t>(count) + 1);
        while (master_ReadDoubles(stream, count + 1, 0, row.data()) == count + 1)
            rows.push_back({row[0], row[static_cast<size_t>(column) + 1]});
    }
    if (stream != nullptr)
        fclose(stream);
    return rows;
}

// The second column of the rows (time, value, ...) interpolated linearly at the time; the rows
// are in increasing time.
inline double interpolate(const std::vector<std::vector<double>> &inRows, double inTime) {
    size_t k = 1;
    while (k + 1 < inRows.size() && inRows[k][0] < inTime)
        k++;
    const std::vector<double> &a = inRows[k - 1];
    const std::vector<double> &b = inRows[k];
    double weight = b[0] > a[0] ? (inTime - a[0]) / (b[0] - a[0]) : 0.0;
    return a[1] + weight * (b[1] - a[1]);
}
