// The master trace format, shared by the kernel's writers and readers and by libwaves: a 16-bit
// signal count, one entry per signal (16-bit index, 32-bit name length counting the NUL, the
// name), then rows of doubles to the end of the file. Little-endian, no padding; readers also
// accept the fully byte-reversed form ("swapped").
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int32_t kMasterMaxSignals = 65535;
constexpr int32_t kMasterMinNameLength = 2;
constexpr int32_t kMasterMaxNameLength = 1024;

// 1 when the name can be written: 1 to 1023 characters, each printable ASCII 33 to 126.
int16_t master_IsValidName(const char *inName);

// The header fields. A count above kMasterMaxSignals fails; an index above 65535 saturates.
int16_t master_WriteCount(FILE *ioStream, int32_t inCount);
int16_t master_WriteEntry(FILE *ioStream, int32_t inIndex, const char *inName);
int16_t master_WriteDoubles(FILE *ioStream, const double *inValues, int32_t inCount);

// Reads and validates a header from the current position, in little-endian order or, when
// swapped, byte-reversed; leaves the stream at the first row. The position is not restored on
// failure.
int16_t master_ReadNames(FILE *ioStream, int16_t inSwapped, std::vector<std::string> &outNames);

// master_ReadNames in the native order first, then swapped, both from the current position.
// The stream is left at the first row when it worked, at the starting position otherwise.
int16_t master_ReadNamesAnyOrder(FILE *ioStream, std::vector<std::string> &outNames,
                                 int16_t *outSwapped);

// Validates a header and finds the column (0-based, -1 when absent) of the first name equal to
// inWanted without regard to case; inWanted may be null.
int16_t master_ReadHeader(FILE *ioStream, const char *inWanted, int32_t *outCount,
                          int32_t *outPosition, int16_t inSwapped);

// Reads count doubles, byte-reversed when swapped; returns the number read.
int32_t master_ReadDoubles(FILE *ioStream, int32_t inCount, int16_t inSwapped, double *outBuffer);

// Doubles per row: x, then N values, or 2N (real parts, then imaginary parts) for complex data.
inline int32_t master_RowLength(int32_t inCount, int16_t inComplex) {
    return 1 + (inComplex ? 2 * inCount : inCount);
}
