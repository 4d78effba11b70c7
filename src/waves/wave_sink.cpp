#include "waves/wave_sink.h"

#include <cstdarg>
#include <cstdio>

std::string wave_Format(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    char buffer[2048];
    vsnprintf(buffer, sizeof buffer, inFormat, args);
    va_end(args);
    return buffer;
}
