// Settings: registry values of the product, ini files and the per-circuit preferences file.
// Every failure is the default in the out argument and a 0 result; nothing is reported.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/file.h"
#include "kernel/core/number.h"
#include "kernel/core/release.h"
#include "kernel/core/text.h"
#include "korva/settings.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace {

// Ini numbers are read through a buffer of this size (at most 255 characters).
constexpr int32_t kNumberTextSize = 256;
// Ample for the longest 32-bit integer, -2147483648, which takes 11 characters and the terminator.
constexpr int kNumberWriteSize = 64;
constexpr const char *kPreferencesSuffix = ".preferences";

// The key carries the release numbers, so settings stored under one major and minor pair are not
// found under another. A null or empty subkey gives the release's own key, without a trailing
// backslash.
std::string registryKey(const char *inSubKey) {
    char key[64];
    snprintf(key, sizeof key, "Software\\Tarsel\\Korva %d.%d", kReleaseMajor, kReleaseMinor);
    std::string path = key;
    if (inSubKey != nullptr && inSubKey[0] != '\0')
        path += std::string("\\") + inSubKey;
    return path;
}

// Only a text value counts as found: a number stored under the same name gives the default and 0,
// just as a missing value does. A stored empty text is still found and returns 1.
int16_t readRegistryString(T_RegistryRoot inRoot, const char *inSubKey, const char *inName,
                           const char *inDefault, char *outBuffer, int32_t inSize) {
    std::string text;
    if (platform_RegistryRead(inRoot, registryKey(inSubKey), inName, nullptr, &text) ==
        REGISTRY_TEXT) {
        // Passed as an argument, not as the format, so percent signs in the stored text stay
        // literal.
        text_Format(outBuffer, inSize, "%s", text.c_str());
        return 1;
    }
    text_Format(outBuffer, inSize, "%s", inDefault != nullptr ? inDefault : "");
    return 0;
}

// Reads the key's text as a number with KORVA_ExtractValue (a scale suffix, a top-level .PARAM
// or a formula); the out value is untouched unless it succeeds.
bool readProfileNumber(const char *inSection, const char *inKey, const char *inFile,
                       double *outValue) {
    char text[kNumberTextSize];
    // The empty default makes a missing key look like an empty one; both fail the test below, and
    // the caller's default stands.
    platform_GetProfileString(inSection, inKey, "", text, sizeof text, inFile);
    // Receives the parser's error text, which is dropped because the callers learn of a failure
    // only through the result.
    char error[kNumberTextSize];
    return text[0] != '\0' && KORVA_ExtractValue(nullptr, text, outValue, error, sizeof error);
}

// Truncated toward zero, held within the 32-bit range.
int32_t truncated(double inValue) {
    double value = std::trunc(inValue);
    // NaN fails both range comparisons below and would reach the cast, whose result is then
    // undefined.
    if (std::isnan(value))
        return 0;
    // The limits are tested before the cast, as converting an out-of-range double is undefined. So
    // 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    return value >= INT32_MAX   ? INT32_MAX
           : value <= INT32_MIN ? INT32_MIN
                                : static_cast<int32_t>(value);
}

// The circuit preferences file, rebuilt at each use; false when no circuit is loaded.
bool preferencesFile(char *outPath) {
    // The builder reports success as 0, which is turned into true here.
    return file_BuildOutputFileName(outPath, kPreferencesSuffix) == 0;
}

} // namespace

int16_t KORVA_GetUserRegistryLong(const char *inSubKey, const char *inName, int32_t inDefault,
                                  int32_t *outValue) {
    int32_t number = 0;
    // The value must be stored as a number; digits stored as text give the default.
    if (platform_RegistryRead(REGISTRY_USER, registryKey(inSubKey), inName, &number, nullptr) ==
        REGISTRY_NUMBER) {
        *outValue = number;
        return 1;
    }
    *outValue = inDefault;
    return 0;
}

int16_t KORVA_GetUserRegistryDouble(const char *inSubKey, const char *inName, double inDefault,
                                    double *outValue) {
    std::string text;
    double value = 0.0;
    // Doubles are kept as text, so a value written by the Long setter is not found here. The text
    // must also parse as a decimal; it is read into a local, so a failed parse cannot disturb the
    // default.
    if (platform_RegistryRead(REGISTRY_USER, registryKey(inSubKey), inName, nullptr, &text) ==
            REGISTRY_TEXT &&
        number_ReadDecimal(text.c_str(), &value, nullptr)) {
        *outValue = value;
        return 1;
    }
    *outValue = inDefault;
    return 0;
}

int16_t KORVA_GetUserRegistryString(const char *inSubKey, const char *inName, const char *inDefault,
                                    char *outBuffer, int32_t inSize) {
    return readRegistryString(REGISTRY_USER, inSubKey, inName, inDefault, outBuffer, inSize);
}

int16_t KORVA_SetUserRegistryLong(const char *inSubKey, const char *inName, int32_t inValue) {
    return platform_RegistryWriteNumber(REGISTRY_USER, registryKey(inSubKey), inName, inValue);
}

int16_t KORVA_SetUserRegistryDouble(const char *inSubKey, const char *inName, double inValue) {
    char text[kNumberWriteSize];
    // Written as text because the Double getter accepts no other registry type.
    number_Format(text, sizeof text, "%g", inValue);
    return platform_RegistryWriteText(REGISTRY_USER, registryKey(inSubKey), inName, text);
}

int16_t KORVA_SetUserRegistryString(const char *inSubKey, const char *inName, const char *inText) {
    return platform_RegistryWriteText(REGISTRY_USER, registryKey(inSubKey), inName, inText);
}

int16_t KORVA_DeleteUserRegistry(const char *inSubKey, const char *inKeyName) {
    // Without a name the path would end in a backslash instead of naming a key below the subkey,
    // so nothing is deleted and 0 is returned.
    if (inKeyName == nullptr || inKeyName[0] == '\0')
        return 0;
    return platform_RegistryDeleteKey(REGISTRY_USER, registryKey(inSubKey) + "\\" + inKeyName);
}

int16_t KORVA_GetMachineRegistryString(const char *inSubKey, const char *inName,
                                       const char *inDefault, char *outBuffer, int32_t inSize) {
    return readRegistryString(REGISTRY_MACHINE, inSubKey, inName, inDefault, outBuffer, inSize);
}

int16_t KORVA_SetMachineRegistryString(const char *inSubKey, const char *inName,
                                       const char *inText) {
    return platform_RegistryWriteText(REGISTRY_MACHINE, registryKey(inSubKey), inName, inText);
}

int32_t KORVA_GetPrivateProfileString(const char *inSection, const char *inKey,
                                      const char *inDefault, char *outBuffer, int32_t inSize,
                                      const char *inFile) {
    return platform_GetProfileString(inSection, inKey, inDefault, outBuffer, inSize, inFile);
}

int16_t KORVA_WritePrivateProfileString(const char *inSection, const char *inKey,
                                        const char *inText, const char *inFile) {
    return platform_WriteProfileString(inSection, inKey, inText, inFile);
}

int16_t KORVA_GetPrivateProfileLong(const char *inSection, const char *inKey, int32_t inDefault,
                                    int32_t *outValue, const char *inFile) {
    *outValue = inDefault;
    // Read as a double first, so formulas and scaled numbers work for integer settings too: a
    // formula yielding 7.8 is stored as 7. A double holds each 32-bit integer exactly, so whole
    // numbers in range lose nothing on the way.
    double value = 0.0;
    if (!readProfileNumber(inSection, inKey, inFile, &value))
        return 0;
    *outValue = truncated(value);
    return 1;
}

int16_t KORVA_GetPrivateProfileDouble(const char *inSection, const char *inKey, double inDefault,
                                      double *outValue, const char *inFile) {
    *outValue = inDefault;
    // The out value already holds the default, which a failed read leaves in place.
    return readProfileNumber(inSection, inKey, inFile, outValue) ? 1 : 0;
}

int16_t KORVA_GetCircuitPreferenceLong(const char *inSection, const char *inKey, int32_t inDefault,
                                       int32_t *outValue) {
    char path[KORVA_PATH_SIZE];
    // The path is derived anew at each call, so the preferences follow the circuit loaded at that
    // moment. Without one the profile getter is never reached, so the default has to be set here.
    if (!preferencesFile(path)) {
        *outValue = inDefault;
        return 0;
    }
    return KORVA_GetPrivateProfileLong(inSection, inKey, inDefault, outValue, path);
}

int16_t KORVA_GetCircuitPreferenceDouble(const char *inSection, const char *inKey, double inDefault,
                                         double *outValue) {
    char path[KORVA_PATH_SIZE];
    if (!preferencesFile(path)) {
        *outValue = inDefault;
        return 0;
    }
    return KORVA_GetPrivateProfileDouble(inSection, inKey, inDefault, outValue, path);
}

int32_t KORVA_GetCircuitPreferenceString(const char *inSection, const char *inKey,
                                         const char *inDefault, char *outBuffer, int32_t inSize) {
    char path[KORVA_PATH_SIZE];
    if (!preferencesFile(path)) {
        // A null default becomes empty text, as a null must not reach the %s conversion.
        text_Format(outBuffer, inSize, "%s", inDefault != nullptr ? inDefault : "");
        // Gives the length of what the buffer now holds, measured after formatting; a null buffer
        // or a size of zero has no text to measure and gives 0.
        return outBuffer != nullptr && inSize > 0 ? static_cast<int32_t>(strlen(outBuffer)) : 0;
    }
    return platform_GetProfileString(inSection, inKey, inDefault, outBuffer, inSize, path);
}

int16_t KORVA_SetCircuitPreferenceLong(const char *inSection, const char *inKey, int32_t inValue) {
    char text[kNumberWriteSize];
    number_Format(text, sizeof text, "%d", inValue);
    // Both number setters go through the string setter, which alone finds the preferences file and
    // returns 0 when no circuit is loaded.
    return KORVA_SetCircuitPreferenceString(inSection, inKey, text);
}

int16_t KORVA_SetCircuitPreferenceDouble(const char *inSection, const char *inKey, double inValue) {
    char text[kNumberWriteSize];
    number_Format(text, sizeof text, "%g", inValue);
    return KORVA_SetCircuitPreferenceString(inSection, inKey, text);
}

int16_t KORVA_SetCircuitPreferenceString(const char *inSection, const char *inKey,
                                         const char *inText) {
    char path[KORVA_PATH_SIZE];
    // With no circuit loaded there is no file to write to, so the setting is dropped and the
    // caller sees 0.
    if (!preferencesFile(path))
        return 0;
    return platform_WriteProfileString(inSection, inKey, inText, path);
}

// The preprocessor fills in the date when this source file is compiled, in the form "Jan  1 2000".
// An incremental build that leaves this file alone therefore keeps the earlier date. The text is a
// literal, so the caller must not free it.
const char *release_GetBuildDate() {
    return __DATE__;
}
