/*
 * Sends each message box through ShowMessageBox, which also sets a process-wide failure mark that
 * no function here clears.
 */
#include "kit_messages.h"

#include <cstdio>

#include "platform/library.h"
#include "platform/paths.h"

namespace {

int sRunFailed = 0;

} // namespace

std::string ProgramName() {
    std::string path = platform_GetModulePath(nullptr);
    std::string name = path.substr(platform_FileNameStart(path));
    size_t dot = name.rfind('.');
    // A dot in first place starts no extension: ".tool" stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void ShowMessageBox(const std::string &inTitle, const std::string &inText) {
    // Flushing first keeps earlier output ahead of the message when both streams share a
    // destination.
    fflush(stdout);
    fprintf(stderr, "%s: %s\n", inTitle.c_str(), inText.c_str());
    sRunFailed = 1;
}

void ShowError(const std::string &inText) {
    ShowMessageBox(ProgramName(), inText);
}

int ShowProgramError(const std::string &inText) {
    ShowMessageBox(ProgramName() + " Program Error", inText);
    return 1;
}

int RunFailedMark() {
    return sRunFailed;
}
