// Result files written for the tests through the waveform-file library: master files of real
// or complex rows and ICD text.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "waves/waves.h"

// One row: the abscissa and a value per signal.
struct T_Row {
    double x;
    std::vector<double> values;
};

// The pointers belong to the strings in inNames, which must outlive them. The callers pass the
// returned vector as a temporary, which lasts until the library call has ended.
inline std::vector<const char *> resultNames(const std::vector<std::string> &inNames) {
    std::vector<const char *> names;
    for (const std::string &name : inNames)
        names.push_back(name.c_str());
    return names;
}

// Returns void because the ASSERT macros leave the function by a plain return; a failure ends this
// helper but not the calling test.
inline void writeMaster(const std::string &inPath, const std::vector<std::string> &inNames,
                        const std::vector<T_Row> &inRows) {
    FILE *stream = fopen(inPath.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    char error[WAVES_ERROR_SIZE];
    auto count = static_cast<int32_t>(inNames.size());
    ASSERT_TRUE(
        WAVES_WriteRealHeader(stream, resultNames(inNames).data(), count, error, sizeof error));
    // Rows follow the header in the same stream. The library gets only a pointer and the number of
    // names, so a row needs at least that many values.
    for (const T_Row &row : inRows)
        ASSERT_TRUE(
            WAVES_WriteRealBody(stream, count, row.x, row.values.data(), error, sizeof error));
    fclose(stream);
}

// A small-signal file (".amf"): one complex value per signal and row.
inline void writeComplexMaster(const std::string &inPath, const std::vector<std::string> &inNames,
                               const std::vector<double> &inX,
                               const std::vector<std::vector<std::complex<double>>> &inRows) {
    FILE *stream = fopen(inPath.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    char error[WAVES_ERROR_SIZE];
    auto count = static_cast<int32_t>(inNames.size());
    ASSERT_TRUE(
        WAVES_WriteComplexHeader(stream, resultNames(inNames).data(), count, error, sizeof error));
    // Abscissas and rows are matched by index, so inRows must be at least as long as inX.
    for (size_t r = 0; r < inX.size(); r++) {
        // The library takes the two parts as separate arrays: a value of 3+4i puts 3 in one and 4
        // in the other, at the same index.
        std::vector<double> real;
        std::vector<double> imaginary;
        for (std::complex<double> value : inRows[r]) {
            real.push_back(value.real());
            imaginary.push_back(value.imag());
        }
        ASSERT_TRUE(WAVES_WriteComplexBody(stream, count, inX[r], real.data(), imaginary.data(),
                                           error, sizeof error));
    }
    fclose(stream);
}

// Takes the same rows as writeMaster, so a test can write one set of data in both formats.
inline void writeIcd(const std::string &inPath, const std::vector<std::string> &inNames,
                     const std::vector<T_Row> &inRows) {
    FILE *stream = fopen(inPath.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    char error[WAVES_ERROR_SIZE];
    auto count = static_cast<int32_t>(inNames.size());
    ASSERT_TRUE(
        WAVES_WriteICDHeader(stream, resultNames(inNames).data(), count, error, sizeof error));
    for (const T_Row &row : inRows)
        ASSERT_TRUE(
            WAVES_WriteICDBody(stream, count, row.x, row.values.data(), 12, error, sizeof error));
    // Closing flushes the last rows, so the file can be read once this returns.
    fclose(stream);
}
