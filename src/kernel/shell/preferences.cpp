/*
 * Answers the kernel's preference queries in three ways. The back-annotation flags go through
 * prefs_ReadFlag, which layers a built-in value, defaults.ini and the user's registry; their
 * setters write to the registry alone. The compiler options look only at the registry, and the
 * remaining getters return constants and ignore their arguments. Nothing is cached, so a changed
 * setting is seen at the next call.
 */
#include "kernel/shell/preferences.h"

#include <strings.h>

#include <string>

#include "korva/files.h"
#include "korva/settings.h"
#include "platform/paths.h"

namespace {

// Serves both as the section name in defaults.ini and as the registry subkey, so the two stores
// must use the same name.
constexpr const char *kPrefsBackAnnotation = "BackAnnotation";
constexpr const char *kPrefsCompilation = "Kernel\\Compilation";

// A yes/no preference: the built-in default, overridden by the installation's defaults.ini,
// overridden by the user's registry value unless only the defaults are asked for.
int16_t prefs_ReadFlag(const char *inSubKey, const char *inName, int16_t inBuiltIn,
                       int16_t inDefaultsOnly) {
    // The file is looked up again on each call, through the directory KORVA_GetEtcDir gives at
    // that time.
    std::string defaults = platform_JoinPath(KORVA_GetEtcDir(), "defaults.ini");
    char text[16];
    KORVA_GetPrivateProfileString(inSubKey, inName, inBuiltIn ? "yes" : "no", text, sizeof text,
                                  defaults.c_str());
    // Only "yes", in either case, turns the flag on. Other text in the file, such as "true" or
    // "1", reads as 0 even when the built-in default is 1.
    int32_t value = strcasecmp(text, "yes") == 0 ? 1 : 0;
    if (inDefaultsOnly)
        return static_cast<int16_t>(value);
    // The value found so far goes in as the fallback, so a user without an entry keeps the
    // installation's setting.
    KORVA_GetUserRegistryLong(inSubKey, inName, value, &value);
    return value != 0 ? 1 : 0;
}

// The value is stored as given, while prefs_ReadFlag reduces it on reading: a stored 5 comes back
// as 1. The result reports whether the write succeeded, not the flag.
int16_t prefs_WriteFlag(const char *inSubKey, const char *inName, int16_t inValue) {
    return KORVA_SetUserRegistryLong(inSubKey, inName, inValue) ? 1 : 0;
}

} // namespace

// On by default, unlike the other two back-annotation flags, which pass 0 as their built-in value.
int16_t KORVA_GetBackAnnotationGenerateOpsba(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsBackAnnotation, "GenerateOpsba", 1, inDefaultsOnly);
}
int16_t KORVA_SetBackAnnotationGenerateOpsba(int16_t inValue) {
    return prefs_WriteFlag(kPrefsBackAnnotation, "GenerateOpsba", inValue);
}
int16_t KORVA_GetBackAnnotationGenerateSynarioAtr(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsBackAnnotation, "GenerateSynarioAtr", 0, inDefaultsOnly);
}
int16_t KORVA_SetBackAnnotationGenerateSynarioAtr(int16_t inValue) {
    return prefs_WriteFlag(kPrefsBackAnnotation, "GenerateSynarioAtr", inValue);
}
int16_t KORVA_GetBackAnnotationGeneratePadsAttr(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsBackAnnotation, "GeneratePadsAttr", 0, inDefaultsOnly);
}
int16_t KORVA_SetBackAnnotationGeneratePadsAttr(int16_t inValue) {
    return prefs_WriteFlag(kPrefsBackAnnotation, "GeneratePadsAttr", inValue);
}

// STANDIN: the preference store of the shell is not built yet; these give the built-in
// defaults and, but for the dialect's getter, which the plug-ins call, are not exported.
int16_t KORVA_GetSpiceReportParams(int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceReportHierarchicalParams(int16_t) {
    return 0;
}
int16_t KORVA_GetSpiceFlavor(int16_t) {
    return 4; // the kernel's own dialect
}
// The separator travels as a character code in an integer, so callers receive 46 for '.'.
int16_t KORVA_GetKernelHierarchySeparator(int16_t) {
    return '.';
}
int16_t KORVA_GetSpiceDollarIdentifiers(int16_t, int16_t) {
    return 0;
}
int16_t KORVA_GetSpiceGminUseMultiplicity(int16_t, int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceGminInDeviceCurrent(int16_t, int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceWarningDeviceGeometry(int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceWarningDeviceParam(int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceWarningDeviceShorted(int16_t) {
    return 0;
}
int16_t KORVA_GetSpiceWarningModelParam(int16_t) {
    return 1;
}
int16_t KORVA_GetSpiceImplicitSubcircuitParam(int16_t) {
    return 0;
}

int16_t KORVA_GetKernelCpuTimes(int16_t) {
    return 0;
}

// Registry-only preferences of the compilation of units.
int16_t KORVA_GetKernelCompilerOptimize(int16_t inDefaultsOnly) {
    // The result both when only defaults are wanted and when the registry has no entry;
    // defaults.ini is not consulted.
    int32_t value = 0;
    if (!inDefaultsOnly)
        KORVA_GetUserRegistryLong(kPrefsCompilation, "Optimization", value, &value);
    // Passed on as a number, not reduced to a flag: a stored 2 returns 2 here, but 1 from the
    // Verbose getter.
    return static_cast<int16_t>(value);
}
int16_t KORVA_GetKernelCompilerVerbose(int16_t inDefaultsOnly) {
    int32_t value = 0;
    if (!inDefaultsOnly)
        KORVA_GetUserRegistryLong(kPrefsCompilation, "Verbose", value, &value);
    return value != 0 ? 1 : 0;
}
