// The console batch launcher: joins its arguments into one command line and hands it to the
// kernel's batch entry, whose result becomes the exit status.
#include <cstring>
#include <string>

#include "korva/shell.h"

int main(int argc, char **argv) {
    std::string line;
    for (int i = 0; i < argc; i++) {
        if (i > 0)
            line += ' ';
        // The kernel splits its line at blanks and tabs; a word holding one is quoted.
        bool quoted = argv[i][0] == '\0' || strpbrk(argv[i], " \t") != nullptr;
        if (quoted)
            line += '"';
        line += argv[i];
        if (quoted)
            line += '"';
    }
    return KORVA_RunBatch(line.data());
}
