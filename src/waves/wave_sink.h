// What the waveform-file parsers deliver: the signal names once, then one row at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class T_WaveNote {
    kInformation, // the read goes on
    kTruncated,   // the file ended inside a row; the rows before it were delivered
    kFailure      // the read stops
};

class T_WaveSink {
public:
    virtual ~T_WaveSink() = default;
    // Returns 0 to stop the read.
    virtual int16_t header(const std::vector<std::string> &inNames, int16_t inComplex) = 0;
    // inImaginary is null for real data.
    virtual int16_t row(double inX, const double *inReal, const double *inImaginary) = 0;
    // A message about the file, in the words the user sees.
    virtual void note(T_WaveNote inKind, const std::string &inText) = 0;
};

// One line without its line end ("\n" or "\r\n"); false at the end of the file.
bool wave_ReadLine(FILE *ioStream, std::string &outLine);

// True when the text holds nothing but white space.
bool wave_IsBlank(const std::string &inText);

// printf into a std::string.
std::string wave_Format(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
