// The console is the process's standard output and error: the kernel never creates one of its
// own, so a batch run never waits for a key before it ends.
#include "kernel/shell/console.h"

#include <cstdio>

#include "kernel/shell/cmdline.h"
#include "kernel/shell/release.h"

namespace {

constexpr const char *kRule = "-----------------------------------------------------------------";

bool sOpen = false;

} // namespace

const char *release_GetBuildDate() {
    return __DATE__;
}

void console_Open() {
    if (sOpen)
        return;
    sOpen = true;
    // Unbuffered, so that progress lines, messages and errors reach the console in order.
    setvbuf(stdout, nullptr, _IONBF, 0);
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
    sOpen = false;
}
