/*
 * Text helpers shared by the waveform parsers: reading a line of any length, formatting a message
 * and testing for blanks.
 */
#include "waves/wave_sink.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

bool wave_ReadLine(FILE *ioStream, std::string &outLine) {
    outLine.clear();
    // Character by character: a line may hold a NUL, which would hide its end from fgets.
    bool read = false;
    int character;
    while ((character = getc(ioStream)) != EOF) {
        read = true;
        if (character == '\n')
            break;
        outLine += static_cast<char>(character);
    }
    while (!outLine.empty() && (outLine.back() == '\n' || outLine.back() == '\r'))
        outLine.pop_back();
    // True for an empty line and for a last line without a line end; false only when nothing was
    // left to read.
    return read;
}

std::string wave_Format(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    // Longer messages are cut to 2047 characters.
    char buffer[2048];
    vsnprintf(buffer, sizeof buffer, inFormat, args);
    va_end(args);
    return buffer;
}

bool wave_IsBlank(const std::string &inText) {
    for (char character : inText)
        if (!isspace(static_cast<unsigned char>(character)))
            return false;
    return true;
}
