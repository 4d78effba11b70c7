// The compiler program's console: information on standard output, warnings and errors on
// standard error with their prefixes, each write flushed at once so that the kernel, which
// captures both streams, sees the lines in the order they happened.
#pragma once

#include <cstdarg>
#include <cstdio>

#define VERILOG_PRINTF(inFormat, inFirst) __attribute__((format(printf, inFormat, inFirst)))

// Standard output, no prefix; the number of characters written.
int VERILOG_ReportMessage(const char *inFormat, ...) VERILOG_PRINTF(1, 2);
// "WARNING: " and the text on standard error.
int VERILOG_ReportWarning(const char *inFormat, ...) VERILOG_PRINTF(1, 2);
// "ERROR: " and the text on standard error.
int VERILOG_ReportError(const char *inFormat, ...) VERILOG_PRINTF(1, 2);
// The text unchanged on standard output or standard error.
int VERILOG_WriteOut(const char *inFormat, ...) VERILOG_PRINTF(1, 2);
int VERILOG_WriteErr(const char *inFormat, ...) VERILOG_PRINTF(1, 2);
// Writes the formatted text on the stream and flushes it; the number of characters written.
int VERILOG_PrintPrefixed(FILE *inStream, const char *inFormat, va_list inArguments)
    VERILOG_PRINTF(2, 0);
