// The compiler program's console functions.
#include "verilog_compiler/front_end/console.h"

namespace {

// The declaration stands apart from the definition because GCC takes this attribute only on a
// declaration. The 0 says that the arguments come as a va_list, so only the format string itself
// is checked.
int console_Write(FILE *inStream, const char *inPrefix, const char *inFormat, va_list inArguments)
    VERILOG_PRINTF(3, 0);

int console_Write(FILE *inStream, const char *inPrefix, const char *inFormat, va_list inArguments) {
    // The prefix stays in the stream's buffer until the text behind it is flushed. It is left out
    // of the result: "WARNING: " with the text "x\n" gives 2, not 11. A failure of either write
    // gives -1.
    int prefix = inPrefix != nullptr ? fputs(inPrefix, inStream) : 0;
    int count = VERILOG_PrintPrefixed(inStream, inFormat, inArguments);
    return prefix < 0 || count < 0 ? -1 : count;
}

} // namespace

// vfprintf uses up the argument list, so a caller can't read from it afterwards and still has to
// end it with va_end.
int VERILOG_PrintPrefixed(FILE *inStream, const char *inFormat, va_list inArguments) {
    int count = vfprintf(inStream, inFormat, inArguments);
    fflush(inStream);
    return count;
}

int VERILOG_ReportMessage(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    int count = console_Write(stdout, nullptr, inFormat, arguments);
    va_end(arguments);
    return count;
}

int VERILOG_ReportWarning(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    int count = console_Write(stderr, "WARNING: ", inFormat, arguments);
    va_end(arguments);
    return count;
}

int VERILOG_ReportError(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    int count = console_Write(stderr, "ERROR: ", inFormat, arguments);
    va_end(arguments);
    return count;
}

int VERILOG_WriteOut(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    int count = console_Write(stdout, nullptr, inFormat, arguments);
    va_end(arguments);
    return count;
}

int VERILOG_WriteErr(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    int count = console_Write(stderr, nullptr, inFormat, arguments);
    va_end(arguments);
    return count;
}
