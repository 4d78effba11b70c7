// The launcher: joins its arguments into one command line and hands it to the kernel's batch
// entry when an argument asks for batch mode (-b, --batch, or a letter group holding b),
// otherwise to the interactive entry; the entry's result becomes the exit status.
#include <cstring>
#include <string>

#include "korva/shell.h"
#include "platform/process.h"

namespace {

bool asksForBatch(const char *inWord) {
    if (strcmp(inWord, "--batch") == 0)
        return true;
    // A group of option letters ("-bt"); "-embedding" and the other host words are not one.
    const char *letters = inWord + 1;
    return inWord[0] == '-' && strspn(letters, "ALabdfmnopstv") == strlen(letters) &&
           strchr(letters, 'b') != nullptr;
}

} // namespace

int main(int argc, char **argv) {
    bool batch = false;
    for (int i = 1; i < argc; i++)
        batch = batch || asksForBatch(argv[i]);
    // The kernel splits its line at blanks and tabs; a word holding one is quoted.
    std::string line = platform_JoinCommandLine(argc, argv);
    return batch ? KORVA_RunBatch(line.data()) : KORVA_RunInteractive(line.data());
}
