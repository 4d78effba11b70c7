#include "tools/trace2vec/report.h"

#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void Trace2VecError(const char *inFormat, ...) {
    // What standard output holds is written first, to keep the order of the two streams.
    fflush(stdout);
    fputs("----------------------------------------------------------------------\nERROR: ",
          stderr);
    va_list arguments;
    va_start(arguments, inFormat);
    vfprintf(stderr, inFormat, arguments);
    va_end(arguments);
    fputc('\n', stderr);
}

FILE *Trace2VecOpen(const std::string &inPath) {
    // Not blocking: opening a pipe would wait for a writer before it could be refused.
    int descriptor = open(inPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status;
    FILE *file = nullptr;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        file = fdopen(descriptor, "r");
    if (file == nullptr)
        close(descriptor);
    return file;
}

bool Trace2VecReadLine(FILE *ioFile, std::string &outLine) {
    outLine.clear();
    int character;
    bool read = false;
    while ((character = getc(ioFile)) != EOF) {
        read = true;
        if (character == '\n')
            break;
        outLine += static_cast<char>(character);
    }
    if (!outLine.empty() && outLine.back() == '\r')
        outLine.pop_back();
    return read;
}
