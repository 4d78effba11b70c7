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

// Hands every row of a master file, and the column's place in it, to inRow; inComplex: each
// row holds the real parts of every column, then their imaginary parts.
template <class F>
void readRows(const std::string &inPath, const char *inName, int16_t inComplex, F inRow) {
    FILE *stream = fopen(inPath.c_str(), "rb");
    int32_t count = 0;
    int32_t column = -1;
    if (stream == nullptr || !master_ReadHeader(stream, inName, &count, &column, 0) || column < 0) {
        ADD_FAILURE() << inPath << " has no column " << inName;
    } else {
        std::vector<double> row(static_cast<size_t>(master_RowLength(count, inComplex)));
        auto length = static_cast<int32_t>(row.size());
        while (master_ReadDoubles(stream, length, 0, row.data()) == length)
            inRow(row, static_cast<size_t>(column) + 1, static_cast<size_t>(count));
    }
    if (stream != nullptr)
        fclose(stream);
}

// The rows of one column of a master file.
inline std::vector<T_Row> readColumn(const std::string &inPath, const char *inName) {
    std::vector<T_Row> rows;
    readRows(inPath, inName, 0, [&](const std::vector<double> &inRow, size_t inAt, size_t) {
        rows.push_back({inRow[0], inRow[inAt]});
    });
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

struct T_ComplexRow {
    double frequency;
    double real;
    double imag;
};

// The rows of one column of an AC master file.
inline std::vector<T_ComplexRow> readComplexColumn(const std::string &inPath, const char *inName) {
    std::vector<T_ComplexRow> rows;
    readRows(inPath, inName, 1, [&](const std::vector<double> &inRow, size_t inAt, size_t inCount) {
        rows.push_back({inRow[0], inRow[inAt], inRow[inAt + inCount]});
    });
    return rows;
}
