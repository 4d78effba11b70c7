/*
 * Reads the build options that the shell holds into one settings record, and forms the word that
 * names a library on the link line from them.
 */
#include "kernel/compiled/toolchain.h"

#include "korva/shell.h"

bool compiler_ReadSettings(T_CompileSettings *outSettings) {
    T_CompileSettings &c = *outSettings;
    return KORVA_CompileGetOptions(c.mIniPath, c.mSection, c.mOptions[0], c.mOptions[1],
                                   c.mOptions[2], c.mOptions[3], c.mObjectExtension,
                                   c.mLibraryExtension[0], c.mLibraryExtension[1], KORVA_PATH_SIZE,
                                   &c.mDebug, &c.mVerbose) != 0;
}

std::string compiler_LibraryWord(const T_CompileSettings &inSettings, const std::string &inName) {
    const char *search = inSettings.mOptions[2];
    // With search option "-l", "m" becomes "-lm"; with an empty one and searched-library extension
    // "lib", it becomes "m.lib".
    if (search[0] != '\0')
        return search + inName;
    return inName + "." + inSettings.mLibraryExtension[1];
}
