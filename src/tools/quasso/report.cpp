/*
 * Holds the run state gQuasso and writes the messages of the run. QuassoError and QuassoWarning
 * pass their arguments through reportCounted, which raises the counter, has reportFormat build the
 * whole text and lets reportLine add prefix and line end. QuassoPrint writes straight to standard
 * output, uncounted and with no line end added; the rule and location lines go through it.
 */
#include "tools/quasso/report.h"

#include <cstdarg>
#include <cstdio>

T_QuassoRun gQuasso;

namespace {

__attribute__((format(printf, 1, 0))) std::string reportFormat(const char *inFormat,
                                                               va_list inArguments) {
    va_list copy;
    // A va_list is used up by one vsnprintf call, so measuring works on a copy and the original
    // stays for the writing.
    va_copy(copy, inArguments);
    int length = vsnprintf(nullptr, 0, inFormat, copy);
    va_end(copy);
    // A failed measurement (negative length) gives an empty text. The size + 1 below covers the
    // terminator, which lands on the string's own closing null.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, inFormat, inArguments);
    return text;
}

// Messages always end their line, so the next one never runs on behind them.
void reportLine(FILE *inStream, const char *inPrefix, const std::string &inText) {
    // Errors go to the other stream: what standard output holds is written first, to keep the
    // order in which both were reported.
    if (inStream == stderr)
        fflush(stdout);
    fputs(inPrefix, inStream);
    fputs(inText.c_str(), inStream);
    if (inText.empty() || inText.back() != '\n')
        fputc('\n', inStream);
}

// Counts the message and writes it with its prefix.
__attribute__((format(printf, 4, 0))) void reportCounted(long &ioCount, FILE *inStream,
                                                         const char *inPrefix, const char *inFormat,
                                                         va_list inArguments) {
    ioCount++;
    reportLine(inStream, inPrefix, reportFormat(inFormat, inArguments));
}

} // namespace

void QuassoError(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    reportCounted(gQuasso.mErrors, stderr, "ERROR: ", inFormat, arguments);
    va_end(arguments);
}

void QuassoWarning(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    reportCounted(gQuasso.mWarnings, stdout, "WARNING: ", inFormat, arguments);
    va_end(arguments);
}

void QuassoPrint(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    vprintf(inFormat, arguments);
    va_end(arguments);
}

void QuassoRule() {
    QuassoPrint("----------------------------------------------------------------------\n");
}

void QuassoWhere(long inLine, const std::string &inFile) {
    QuassoPrint("Line %ld, File %s\n", inLine, inFile.c_str());
}

void QuassoWhereText(long inLine, const std::string &inFile, const std::string &inText) {
    std::string text = inText;
    // Takes off a "\r\n" as well as a "\n", so the detail line ends just once.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    QuassoPrint("Line %ld, File %s: %s\n", inLine, inFile.c_str(), text.c_str());
}
