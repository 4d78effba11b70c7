// The console is the process's standard output and error: the kernel never creates one of its
// own, so a batch run never waits for a key before it ends.
#include "kernel/shell/console.h"

#include <cstdio>
#include <unistd.h>

#include "kernel/core/release.h"
#include "kernel/shell/cmdline.h"

namespace {

constexpr const char *kRule = "-----------------------------------------------------------------";
constexpr size_t kConsoleBuffer = 1 << 16;

bool sOpen = false;

} // namespace

void console_Open() {
    if (sOpen)
        return;
    sOpen = true;
    // Redirected output is written a buffer at a time, a terminal's a line at a time; errors
    // are unbuffered, and the console is flushed before each one to keep them in order.
    setvbuf(stdout, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, kConsoleBuffer);
    setvbuf(stderr, nullptr, _IONBF, 0);
    printf("%s\n", kRule);
    printf("  KORVA - mixed-signal circuit simulation\n");
    printf("%s\n", kRule);
    printf("  Release %d.%d.%d%s of %s\n", kReleaseMajor, kReleaseMinor, kReleaseRevision,
           kReleaseSuffix, release_GetBuildDate());
    printf("\n");
    printf("  Command line: %s\n", cmdline_GetText());
    printf("%s\n", kRule);
    printf("\n");
}

void console_Release() {
    // What stayed in the buffer is written now; a console that cannot take it is said.
    if (sOpen && (fflush(stdout) != 0 || ferror(stdout) != 0))
        fprintf(stderr, "ERROR: the console output could not be written\n");
    sOpen = false;
}
