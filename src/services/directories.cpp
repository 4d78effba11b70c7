// Where the installation lies (the parent of the directory of the running module), the
// initialisation files and the environment listing.
#include <cstring>
#include <string>

#include "korva/services.h"
#include "platform/environment.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

// Works out the installation's directories from the path of a module and serves them as C strings;
// it also replaces whole sections of initialisation files and lists the environment.
// SERVICE_SetApplicationDirectories fills one file-wide record, and until it has succeeded the
// getters return empty strings. The pointers they return lead into that record, so a later
// successful call can leave them dangling. The profile functions and the listing do not use the
// record.
struct T_ServiceDirectories {
    std::string mInstall;
    std::string mBin;
    std::string mDocumentation;
    std::string mLib;
    std::string mInclude;
    std::string mEtc;
};

T_ServiceDirectories sDirectories;

} // namespace

int16_t SERVICE_SetApplicationDirectories(const char *inModule, char *outBuffer, int16_t inSize) {
    std::string module = platform_GetModulePath(inModule);
    if (module.empty())
        return 0;
    // The caller gets the path as found, not the absolute one, and gets it even if a later step
    // fails. At most inSize - 1 characters are copied; strncpy leaves a cut text unterminated,
    // hence the explicit null.
    if (outBuffer != nullptr && inSize > 0) {
        strncpy(outBuffer, module.c_str(), static_cast<size_t>(inSize) - 1);
        outBuffer[inSize - 1] = '\0';
    }
    std::string full;
    if (!platform_MakeAbsolute(module.c_str(), full))
        return 0;
    // The first parent drops the module's file name, the second its directory: /opt/app/bin/tool
    // gives /opt/app. The module must therefore lie exactly one level below the installation.
    std::string install = platform_ParentDir(platform_ParentDir(full));
    sDirectories = {install,
                    platform_JoinPath(install, "bin"),
                    platform_JoinPath(install, "doc"),
                    platform_JoinPath(install, "lib"),
                    platform_JoinPath(install, "include"),
                    platform_JoinPath(install, "etc")};
    return 1;
}

const char *SERVICE_GetInstallDir() {
    return sDirectories.mInstall.c_str();
}

const char *SERVICE_GetBinDir() {
    return sDirectories.mBin.c_str();
}

const char *SERVICE_GetDocumentationDir() {
    return sDirectories.mDocumentation.c_str();
}

const char *SERVICE_GetLibDir() {
    return sDirectories.mLib.c_str();
}

const char *SERVICE_GetIncludeDir() {
    return sDirectories.mInclude.c_str();
}

const char *SERVICE_GetEtcDir() {
    return sDirectories.mEtc.c_str();
}

int32_t SERVICE_WritePrivateProfileSection(const char *inSection, const char *inText,
                                           const char *inFile) {
    if (inSection == nullptr || inText == nullptr || inFile == nullptr)
        return 0;
    std::string path = platform_ProfilePath(inFile);
    T_IniFile file;
    if (!platform_IniLoad(path, file))
        return 0;
    // Deleting first keeps old keys that inText lacks from surviving; the section then reappears
    // at the end of the file.
    platform_IniDeleteSection(file, inSection);
    // The section stays, empty, when the list is.
    file.mLines.push_back(std::string("[") + inSection + "]");
    // inText is a run of null-terminated entries closed by an empty one. The first '=' splits an
    // entry, so "a=b=c" sets a to "b=c".
    for (const char *entry = inText; *entry != '\0'; entry += strlen(entry) + 1) {
        const char *equal = strchr(entry, '=');
        std::string key = equal != nullptr ? std::string(entry, equal) : entry;
        platform_IniSetValue(file, inSection, key.c_str(), equal != nullptr ? equal + 1 : "");
    }
    return platform_IniSave(path, file) ? 1 : 0;
}

int32_t SERVICE_WritePrivateProfileString(const char *inSection, const char *inKey,
                                          const char *inValue, const char *inFile) {
    return platform_WriteProfileString(inSection, inKey, inValue, inFile);
}

int32_t SERVICE_GetPrivateProfileString(const char *inSection, const char *inKey,
                                        const char *inDefault, char *outBuffer, int32_t inSize,
                                        const char *inFile) {
    return platform_GetProfileString(inSection, inKey, inDefault, outBuffer, inSize, inFile);
}

void SERVICE_DisplayEnv(const ExecuteProcessCallbacks *inCallbacks) {
    if (inCallbacks == nullptr || inCallbacks->message == nullptr)
        return;
    for (const std::string &line : platform_EnvironmentListing())
        inCallbacks->message("%s", line.c_str());
}
