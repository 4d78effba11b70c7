// Reads the rows that an analysis run by the launcher wrote to its master file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/core/number.h"
#include "waves/master_format.h"

struct T_Row {
    double time;
    double value;
};

// Calls inRow with each row of the master file (x, then the values; complex files hold the
// real parts, then the imaginary parts), the signal count and the column of the name.
template <class F>
inline void forEachRow(const std::string &inPath, const char *inName, int16_t inComplex, F inRow) {
    FILE *stream = fopen(inPath.c_str(), "rb");
    int32_t count = 0;
    int32_t column = -1;
    if (stream == nullptr || !master_ReadHeader(stream, inName, &count, &column, 0) || column < 0) {
        ADD_FAILURE() << inPath << " has no column " << inName;
    } else {
        int32_t length = master_RowLength(count, inComplex);
        std::vector<double> row(static_cast<size_t>(length));
        while (master_ReadDoubles(stream, length, 0, row.data()) == length)
            inRow(row, static_cast<size_t>(count), static_cast<size_t>(column));
    }
    if (stream != nullptr)
        fclose(stream);
}

// The rows of one column of a master file.
inline std::vector<T_Row> readColumn(const std::string &inPath, const char *inName) {
    std::vector<T_Row> rows;
    forEachRow(inPath, inName, 0, [&](const std::vector<double> &inRow, size_t, size_t inColumn) {
        rows.push_back({inRow[0], inRow[inColumn + 1]});
    });
    return rows;
}

struct T_ComplexRow {
    double frequency;
    double real;
    double imaginary;
};

// The rows of one column of a small-signal master file.
inline std::vector<T_ComplexRow> readComplexColumn(const std::string &inPath, const char *inName) {
    std::vector<T_ComplexRow> rows;
    forEachRow(inPath, inName, 1,
               [&](const std::vector<double> &inRow, size_t inCount, size_t inColumn) {
                   rows.push_back({inRow[0], inRow[inColumn + 1], inRow[inCount + inColumn + 1]});
               });
    return rows;
}

// The value of the rows interpolated linearly at the time (rows in increasing time).
inline double valueAt(const std::vector<T_Row> &inRows, double inTime) {
    size_t k = 1;
    while (k + 1 < inRows.size() && inRows[k].time < inTime)
        k++;
    const T_Row &a = inRows[k - 1];
    const T_Row &b = inRows[k];
    double weight = b.time > a.time ? (inTime - a.time) / (b.time - a.time) : 0.0;
    return a.value + weight * (b.value - a.value);
}

// The times at which the rows rise through the level, interpolated linearly.
inline std::vector<double> risingCrossings(const std::vector<T_Row> &inRows, double inLevel) {
    std::vector<double> times;
    for (size_t k = 1; k < inRows.size(); k++) {
        const T_Row &a = inRows[k - 1];
        const T_Row &b = inRows[k];
        if (a.value < inLevel && b.value >= inLevel)
            times.push_back(a.time + (inLevel - a.value) * (b.time - a.time) / (b.value - a.value));
    }
    return times;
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
