// Libraries loaded by path and their functions bound by name.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "korva/files.h"
#include "platform/library.h"

namespace {

// Passes library loading and symbol lookup to the platform layer, adding formatted symbol names
// and tidied error texts.
constexpr int kSymbolNameSize = 1024;
std::string sErrorText;

} // namespace

void *KORVA_LoadLibrary(const char *inPath) {
    return platform_LoadLibrary(inPath);
}

int16_t KORVA_FreeLibrary(void *inHandle) {
    return inHandle == nullptr ? 1 : static_cast<int16_t>(platform_FreeLibrary(inHandle));
}

const char *KORVA_GetLoadLibraryError() {
    // The text is kept in a static string, so the returned pointer holds only until the next call.
    // Trailing line ends and full stops are cut, so "not found.\r\n" becomes "not found".
    sErrorText = platform_GetLibraryError();
    while (!sErrorText.empty() &&
           (sErrorText.back() == '\n' || sErrorText.back() == '\r' || sErrorText.back() == '.'))
        sErrorText.pop_back();
    if (sErrorText.empty())
        sErrorText = "unknown error";
    return sErrorText.c_str();
}

void *KORVA_GetProcAddress(void *inHandle, const char *inFormat, ...) {
    char name[kSymbolNameSize];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(name, sizeof name, inFormat, args);
    va_end(args);
    // The plain name is tried first, so an undecorated export wins over one with an underscore.
    void *address = platform_FindSymbol(inHandle, name);
    if (address == nullptr) {
        // Decorated exports carry a leading underscore.
        std::string decorated = std::string("_") + name;
        address = platform_FindSymbol(inHandle, decorated.c_str());
    }
    return address;
}
