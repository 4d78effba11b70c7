// The preference store: the per-user registry, over the installation's defaults.ini, over
// the built-in defaults. Nothing is cached; every getter reads the stores anew.
#include "kernel/core/preferences.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/circuit.h"
#include "korva/files.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

// Registry sub-keys, written with backslashes for the registry calls. prefs_ReadDefaults derives
// the defaults.ini section from the same text, so renaming one moves the preference in both
// stores.
constexpr const char *kPrefsSpice = "Spice";
constexpr const char *kPrefsBackAnnotation = "BackAnnotation";
constexpr const char *kPrefsKernel = "Kernel";
constexpr const char *kPrefsCompilation = "Kernel\\Compilation";
constexpr const char *kPrefsEnvironment = "Viewer\\Environment";
// Both the registry fallback and the replacement for a stored tool chain that is too long or not
// usable.
constexpr const char *kPrefsDefaultCompiler = "gcc";

// Dialect numbers start at 1 because 0 means "no dialect given" in prefs_ReadFlavorFlag. Each is
// one more than its position in kNames and in mForced, so the three must stay in the same order.
constexpr int16_t kFlavorEldo = 1;
constexpr int16_t kFlavorHspice = 2;
constexpr int16_t kFlavorPspice = 3;
constexpr int16_t kFlavorKorva = 4;

// The installation's text for a registry sub-key: its section is the sub-key with "/".
std::string prefs_ReadDefaults(const char *inSubKey, const char *inName, const char *inFallback) {
    // Works on a copy, since the caller's key is a constant: "Kernel\Compilation" becomes the
    // section "Kernel/Compilation".
    std::string section = inSubKey;
    for (char &c : section)
        if (c == '\\')
            c = '/';
    std::string defaults = platform_JoinPath(KORVA_GetEtcDir(), "defaults.ini");
    char text[256];
    KORVA_GetPrivateProfileString(section.c_str(), inName, inFallback, text, sizeof text,
                                  defaults.c_str());
    // The conversion to std::string copies the text out of the local buffer before that buffer
    // goes away.
    return text;
}

// The value starts as the default, so a read that leaves it untouched still yields the default.
// Callers work with 16 bits, so a stored number has to fit in that range to come back unchanged.
int16_t prefs_ReadRegistry(const char *inSubKey, const char *inName, int32_t inDefault) {
    int32_t value = inDefault;
    KORVA_GetUserRegistryLong(inSubKey, inName, inDefault, &value);
    return static_cast<int16_t>(value);
}

// A yes/no preference. A forced default (0 or 1) stands in for defaults.ini, as the dialects
// fix some; -1 reads defaults.ini.
int16_t prefs_ReadFlag(const char *inSubKey, const char *inName, int16_t inBuiltIn,
                       int16_t inDefaultsOnly, int16_t inForced = -1) {
    // The layers are settled from the weakest to the strongest: the forced value or defaults.ini
    // first, then the registry. A forced default therefore never overrides the user: forced 0 with
    // 1 in the registry gives 1.
    int16_t value = inForced;
    // Only "yes", in any letter case, counts as set; a text such as "true" or "1" in defaults.ini
    // reads as 0.
    if (value < 0)
        value = strcasecmp(prefs_ReadDefaults(inSubKey, inName, inBuiltIn ? "yes" : "no").c_str(),
                           "yes") == 0
                    ? 1
                    : 0;
    if (inDefaultsOnly)
        return value;
    // What was found so far is the registry's fallback, and any non-zero number stored there is
    // reduced to 1.
    return prefs_ReadRegistry(inSubKey, inName, value) != 0 ? 1 : 0;
}

// A number only the registry holds.
int16_t prefs_ReadNumber(const char *inSubKey, const char *inName, int16_t inBuiltIn,
                         int16_t inDefaultsOnly) {
    // Unlike prefs_ReadFlag, the stored number is returned as it is, not reduced to 0 or 1, and
    // defaults.ini is not consulted.
    return inDefaultsOnly ? inBuiltIn : prefs_ReadRegistry(inSubKey, inName, inBuiltIn);
}

// Stores the number without checking it. A flag stored as 5 still reads as 1, because the
// reduction happens in prefs_ReadFlag.
int16_t prefs_Write(const char *inSubKey, const char *inName, int32_t inValue) {
    return KORVA_SetUserRegistryLong(inSubKey, inName, inValue) ? 1 : 0;
}

// The forced defaults of the dialect-dependent preferences, -1 where defaults.ini holds.
struct T_FlavorDefaults {
    // Compared with case by prefs_ReadFlavorFlag, so it must match the preference name its getter
    // passes exactly.
    const char *mName;
    // Indexed by the dialect number minus 1.
    int16_t mForced[4]; // ELDO, HSPICE, PSPICE, KORVA
};

// For example, DollarIdentifiers defaults to 0 under HSPICE and to 1 under PSPICE, while under
// KORVA defaults.ini decides. A preference without a row here behaves as if its row held -1
// throughout.
constexpr T_FlavorDefaults kFlavorDefaults[] = {
    {"ImplicitSubcircuitParam", {-1, 1, -1, -1}},
    {"DollarIdentifiers", {0, 0, 1, -1}},
    {"GminUseMultiplicity", {0, 1, -1, -1}},
    {"GminInDeviceCurrent", {0, 1, -1, -1}},
};

// Reads a yes/no preference whose default depends on the dialect. A caller may ask about a given
// dialect; 0 means the one in force.
int16_t prefs_ReadFlavorFlag(const char *inName, int16_t inBuiltIn, int16_t inDefaultsOnly,
                             int16_t inFlavor) {
    // inDefaultsOnly is passed on, so a request for defaults also uses the default dialect and not
    // the one the user selected.
    int16_t flavor = inFlavor != 0 ? inFlavor : KORVA_GetSpiceFlavor(inDefaultsOnly);
    int16_t forced = -1;
    // The range test protects the index into mForced: the dialect can come from the registry or
    // the caller, neither of which is checked earlier. A number outside 1 to 4 leaves -1, and
    // defaults.ini decides.
    for (const T_FlavorDefaults &row : kFlavorDefaults)
        if (strcmp(row.mName, inName) == 0 && flavor >= kFlavorEldo && flavor <= kFlavorKorva)
            forced = row.mForced[flavor - 1];
    return prefs_ReadFlag(kPrefsSpice, inName, inBuiltIn, inDefaultsOnly, forced);
}

// Storing 0 silences the warning class of the loaded circuit at once.
int16_t prefs_WriteWarning(const char *inName, int32_t inClass, int16_t inValue) {
    // The circuit is touched only after the store succeeded, so a failed write leaves both as they
    // were. A non-zero value is stored but does not restore the limit of the loaded circuit.
    // inClass indexes mWarnings directly and must be one of its classes.
    int16_t written = prefs_Write(kPrefsSpice, inName, inValue);
    if (written && inValue == 0)
        gCircuit.mWarnings[inClass].mLimit = 0;
    return written;
}

// Does nothing for a null buffer or a size of 0; a longer text is cut to fit and stays terminated.
void prefs_Copy(char *outBuffer, size_t inSize, const std::string &inText) {
    if (outBuffer != nullptr && inSize > 0)
        snprintf(outBuffer, inSize, "%s", inText.c_str());
}

std::string prefs_CompilationFile() {
    return platform_JoinPath(KORVA_GetEtcDir(), "compilation.ini");
}

// A tool chain may be chosen when the section "compilers" lists it as usable here.
bool prefs_CompilerUsable(const char *inName) {
    // The value must be "linux", in any letter case. A chain listed with another text is not
    // usable here.
    char value[32];
    KORVA_GetPrivateProfileString("compilers", inName, "", value, sizeof value,
                                  prefs_CompilationFile().c_str());
    return strcasecmp(value, "linux") == 0;
}

// Reads a colour from three registry numbers, R, G and B, kept in a sub-key of its own. Red is the
// lowest byte of a T_Color, green the next and blue the third.
T_Color prefs_ReadColor(const std::string &inSubKey, T_Color inBuiltIn, int16_t inDefaultsOnly) {
    if (inDefaultsOnly)
        return inBuiltIn;
    T_Color color = 0;
    const char *names[] = {"R", "G", "B"};
    for (int i = 0; i < 3; i++) {
        // Each component falls back on its own byte of the built-in colour, so a partly stored
        // colour is completed from it. For a built-in of (0, 128, 0), the pass with i = 1 shifts
        // by 8 and falls back on 128.
        int32_t component = static_cast<int32_t>((inBuiltIn >> (8 * i)) & 0xFF);
        KORVA_GetUserRegistryLong(inSubKey.c_str(), names[i], component, &component);
        // The mask keeps an out-of-range number from spilling into the neighbouring component: a
        // stored 300 counts as 44.
        color |= (static_cast<T_Color>(component) & 0xFF) << (8 * i);
    }
    return color;
}

// Mirrors prefs_ReadColor: same names, same byte order. A failed component does not stop the
// others from being written, so a result of 0 can still leave part of the new colour stored.
int16_t prefs_WriteColor(const std::string &inSubKey, T_Color inColor) {
    const char *names[] = {"R", "G", "B"};
    int16_t written = 1;
    for (int i = 0; i < 3; i++)
        if (!KORVA_SetUserRegistryLong(inSubKey.c_str(), names[i],
                                       static_cast<int32_t>((inColor >> (8 * i)) & 0xFF)))
            written = 0;
    return written;
}

// Packs in the byte order that prefs_ReadColor takes apart: (255, 128, 0) gives 0x0080FF.
// Arguments are not masked, so each must be 0 to 255.
constexpr T_Color prefs_Rgb(uint32_t inRed, uint32_t inGreen, uint32_t inBlue) {
    return inRed | inGreen << 8 | inBlue << 16;
}

// Built-in editor colours, indexed as in prefs_GetEditorColor, which keeps its index within these
// seven.
constexpr T_Color kEditorColors[7] = {
    prefs_Rgb(0, 128, 0),   prefs_Rgb(255, 0, 255), prefs_Rgb(255, 0, 0),   prefs_Rgb(0, 0, 255),
    prefs_Rgb(128, 0, 128), prefs_Rgb(255, 128, 0), prefs_Rgb(128, 128, 0),
};

// Built-in trace colours used when inGraphic is set; the matching background is black.
constexpr T_Color kGraphicColors[7] = {
    prefs_Rgb(192, 192, 192), prefs_Rgb(0, 255, 255), prefs_Rgb(0, 255, 0),   prefs_Rgb(255, 0, 0),
    prefs_Rgb(200, 200, 0),   prefs_Rgb(255, 0, 255), prefs_Rgb(255, 128, 0),
};

// Built-in trace colours used when inGraphic is 0, against a white background. Only the first two
// differ from kGraphicColors, black and dark blue replacing light grey and cyan.
constexpr T_Color kPrintingColors[7] = {
    prefs_Rgb(0, 0, 0),     prefs_Rgb(0, 0, 128),   prefs_Rgb(0, 255, 0),   prefs_Rgb(255, 0, 0),
    prefs_Rgb(200, 200, 0), prefs_Rgb(255, 0, 255), prefs_Rgb(255, 128, 0),
};

// Gives each colour its own sub-key, which it needs because the value names R, G and B are the
// same for all: index 3 of "Viewer\Colors\Custom" is kept in "Viewer\Colors\Custom\3".
std::string prefs_ColorKey(const char *inBase, int inIndex) {
    return std::string(inBase) + "\\" + std::to_string(inIndex);
}

const char *prefs_TraceColorBase(int16_t inGraphic) {
    return inGraphic ? "Viewer\\Colors\\Graphic" : "Viewer\\Colors\\Printing";
}

// The screen has no resolution to ask without windows: the usual 96 pixels per inch.
constexpr int32_t kPrefsPixelsPerInch = 96;

// Builds a font from a face and a size in points, 72 to the inch. The height is stored negative,
// in rounded pixels: 10 points give 960 / 72 = 13.33, so -13, and 9 points give -12. Fields not
// set here stay 0.
T_LogicalFont prefs_BuiltInFont(const char *inFace, int32_t inPoints) {
    T_LogicalFont font = {};
    font.mHeight = -static_cast<int32_t>(
        std::lround(static_cast<double>(kPrefsPixelsPerInch * inPoints) / 72.0));
    font.mWeight = 400;
    font.mOutPrecision = 4;
    font.mPitchAndFamily = 0x34;
    snprintf(font.mFaceName, sizeof font.mFaceName, "%s", inFace);
    return font;
}

// Ties a registry value name to one member of T_LogicalFont. Exactly one of the two member
// pointers is set, depending on the member's width; the other must be null, since the code tests
// mWide to choose.
struct T_FontField {
    const char *mName;
    int32_t T_LogicalFont::*mWide;
    uint8_t T_LogicalFont::*mByte;
};

// Drives both prefs_ReadFont and prefs_WriteFont, so a field added here is read and written under
// the same name. The face name is handled apart because it is text.
constexpr T_FontField kFontFields[] = {
    {"Height", &T_LogicalFont::mHeight, nullptr},
    {"Width", &T_LogicalFont::mWidth, nullptr},
    {"Escapement", &T_LogicalFont::mEscapement, nullptr},
    {"Orientation", &T_LogicalFont::mOrientation, nullptr},
    {"Weight", &T_LogicalFont::mWeight, nullptr},
    {"Italic", nullptr, &T_LogicalFont::mItalic},
    {"Underline", nullptr, &T_LogicalFont::mUnderline},
    {"StrikeOut", nullptr, &T_LogicalFont::mStrikeOut},
    {"CharSet", nullptr, &T_LogicalFont::mCharSet},
    {"OutPrecision", nullptr, &T_LogicalFont::mOutPrecision},
    {"ClipPrecision", nullptr, &T_LogicalFont::mClipPrecision},
    {"Quality", nullptr, &T_LogicalFont::mQuality},
    {"PitchAndFamily", nullptr, &T_LogicalFont::mPitchAndFamily},
};

// Returns either the built-in font or the stored one, never a mixture of the two.
T_LogicalFont prefs_ReadFont(const char *inSubKey, const T_LogicalFont &inBuiltIn,
                             int16_t inDefaultsOnly) {
    if (inDefaultsOnly)
        return inBuiltIn;
    T_LogicalFont font = {};
    KORVA_GetUserRegistryString(inSubKey, "FaceName", "", font.mFaceName, sizeof font.mFaceName);
    // The face name decides whether a font is stored at all; without one the numeric fields are
    // not even looked at.
    if (font.mFaceName[0] == '\0')
        return inBuiltIn;
    for (const T_FontField &field : kFontFields) {
        int32_t value = 0;
        // Once a face is stored, a missing number counts as 0 and not as the built-in font's
        // value, so a font has to be stored whole.
        KORVA_GetUserRegistryLong(inSubKey, field.mName, 0, &value);
        if (field.mWide != nullptr)
            font.*field.mWide = value;
        else
            font.*field.mByte = static_cast<uint8_t>(value & 0xFF);
    }
    return font;
}

// Writes the face and then the fields of the table, carrying on after a failure; 1 means that all
// of them were stored.
int16_t prefs_WriteFont(const char *inSubKey, const T_LogicalFont &inFont) {
    int16_t written = KORVA_SetUserRegistryString(inSubKey, "FaceName", inFont.mFaceName) ? 1 : 0;
    for (const T_FontField &field : kFontFields) {
        // Byte members are widened here, as the registry holds them all as 32-bit numbers.
        int32_t value = field.mWide != nullptr ? inFont.*field.mWide : inFont.*field.mByte;
        if (!KORVA_SetUserRegistryLong(inSubKey, field.mName, value))
            written = 0;
    }
    return written;
}

} // namespace

// The dialect as a number from 1 to 4: defaults.ini names it by text, the registry holds the
// number.
int16_t KORVA_GetSpiceFlavor(int16_t inDefaultsOnly) {
    // A text that names no dialect reads as the key's fallback, the kernel's own.
    static const char *const kNames[] = {"ELDO", "HSPICE", "PSPICE", "KORVA"};
    std::string text = prefs_ReadDefaults(kPrefsSpice, "Flavor", "KORVA");
    int16_t flavor = kFlavorKorva;
    // The position in kNames plus 1 is the dialect number, so "hspice" matches position 1 and
    // gives 2.
    for (int16_t i = 0; i < 4; i++)
        if (strcasecmp(text.c_str(), kNames[i]) == 0)
            flavor = static_cast<int16_t>(i + 1);
    // The registry's number is returned without a range check; prefs_ReadFlavorFlag makes its own
    // before using it as an index.
    return inDefaultsOnly ? flavor : prefs_ReadRegistry(kPrefsSpice, "Flavor", flavor);
}
int16_t KORVA_SetSpiceFlavor(int16_t inValue) {
    return prefs_Write(kPrefsSpice, "Flavor", inValue);
}
// Looks at the user's registry alone, so a dialect that comes from defaults.ini does not count as
// selected. The fallback -1 is no dialect number and thus marks the absence of a choice.
int16_t KORVA_SpiceFlavorIsSelected() {
    int32_t value = 0;
    return KORVA_GetUserRegistryLong(kPrefsSpice, "Flavor", -1, &value) && value != -1 ? 1 : 0;
}

// HSPICE turns this on by default; under the other dialects defaults.ini decides, with "no" as the
// last resort. inFlavor 0 takes the dialect in force.
int16_t KORVA_GetSpiceImplicitSubcircuitParam(int16_t inDefaultsOnly, int16_t inFlavor) {
    return prefs_ReadFlavorFlag("ImplicitSubcircuitParam", 0, inDefaultsOnly, inFlavor);
}
// One value is stored for all dialects. Once written, it outweighs the forced default of whichever
// dialect is asked for, as with the other three dialect-dependent preferences.
int16_t KORVA_SetSpiceImplicitSubcircuitParam(int16_t inValue) {
    return prefs_Write(kPrefsSpice, "ImplicitSubcircuitParam", inValue);
}
// Forced off for ELDO and HSPICE and on for PSPICE, unless the registry says otherwise.
int16_t KORVA_GetSpiceDollarIdentifiers(int16_t inDefaultsOnly, int16_t inFlavor) {
    return prefs_ReadFlavorFlag("DollarIdentifiers", 0, inDefaultsOnly, inFlavor);
}
int16_t KORVA_SetSpiceDollarIdentifiers(int16_t inValue) {
    return prefs_Write(kPrefsSpice, "DollarIdentifiers", inValue);
}
// Forced off for ELDO and on for HSPICE; elsewhere defaults.ini decides, with "yes" when it has no
// entry.
int16_t KORVA_GetSpiceGminUseMultiplicity(int16_t inDefaultsOnly, int16_t inFlavor) {
    return prefs_ReadFlavorFlag("GminUseMultiplicity", 1, inDefaultsOnly, inFlavor);
}
int16_t KORVA_SetSpiceGminUseMultiplicity(int16_t inValue) {
    return prefs_Write(kPrefsSpice, "GminUseMultiplicity", inValue);
}
// Follows the same dialect rules as GminUseMultiplicity but is stored on its own, so the two can
// be set apart.
int16_t KORVA_GetSpiceGminInDeviceCurrent(int16_t inDefaultsOnly, int16_t inFlavor) {
    return prefs_ReadFlavorFlag("GminInDeviceCurrent", 1, inDefaultsOnly, inFlavor);
}
int16_t KORVA_SetSpiceGminInDeviceCurrent(int16_t inValue) {
    return prefs_Write(kPrefsSpice, "GminInDeviceCurrent", inValue);
}

int16_t KORVA_GetSpiceWarningModelParam(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsSpice, "WarningModelParam", 1, inDefaultsOnly);
}
// Goes through prefs_WriteWarning so that switching the warning off also reaches the circuit
// already loaded. The class must belong to the name passed with it, or another class would be
// silenced.
int16_t KORVA_SetSpiceWarningModelParam(int16_t inValue) {
    return prefs_WriteWarning("WarningModelParam", WARNING_MODPARAM, inValue);
}
int16_t KORVA_GetSpiceWarningDeviceGeometry(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsSpice, "WarningDeviceGeometry", 1, inDefaultsOnly);
}
int16_t KORVA_SetSpiceWarningDeviceGeometry(int16_t inValue) {
    return prefs_WriteWarning("WarningDeviceGeometry", WARNING_DEVGEO, inValue);
}
// The one warning of these four that is off unless defaults.ini or the registry turns it on.
int16_t KORVA_GetSpiceWarningDeviceShorted(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsSpice, "WarningDeviceShorted", 0, inDefaultsOnly);
}
int16_t KORVA_SetSpiceWarningDeviceShorted(int16_t inValue) {
    return prefs_WriteWarning("WarningDeviceShorted", WARNING_SHORT, inValue);
}
int16_t KORVA_GetSpiceWarningDeviceParam(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsSpice, "WarningDeviceParam", 1, inDefaultsOnly);
}
int16_t KORVA_SetSpiceWarningDeviceParam(int16_t inValue) {
    return prefs_WriteWarning("WarningDeviceParam", WARNING_DEVPARAM, inValue);
}
// Read as a number, so values other than 0 and 1 survive, and an entry in defaults.ini has no
// effect.
int16_t KORVA_GetSpiceReportParams(int16_t inDefaultsOnly) {
    return prefs_ReadNumber(kPrefsSpice, "ReportParams", 1, inDefaultsOnly);
}
int16_t KORVA_SetSpiceReportParams(int16_t inValue) {
    return prefs_Write(kPrefsSpice, "ReportParams", inValue);
}
int16_t KORVA_GetSpiceReportHierarchicalParams(int16_t inDefaultsOnly) {
    return prefs_ReadNumber(kPrefsSpice, "ReportHierarchicalParams", 0, inDefaultsOnly);
}
int16_t KORVA_SetSpiceReportHierarchicalParams(int16_t inValue) {
    return prefs_Write(kPrefsSpice, "ReportHierarchicalParams", inValue);
}

// On by default, whereas the two other back-annotation outputs below have to be asked for.
int16_t KORVA_GetBackAnnotationGenerateOpsba(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsBackAnnotation, "GenerateOpsba", 1, inDefaultsOnly);
}
int16_t KORVA_SetBackAnnotationGenerateOpsba(int16_t inValue) {
    return prefs_Write(kPrefsBackAnnotation, "GenerateOpsba", inValue);
}
int16_t KORVA_GetBackAnnotationGenerateSynarioAtr(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsBackAnnotation, "GenerateSynarioAtr", 0, inDefaultsOnly);
}
int16_t KORVA_SetBackAnnotationGenerateSynarioAtr(int16_t inValue) {
    return prefs_Write(kPrefsBackAnnotation, "GenerateSynarioAtr", inValue);
}
int16_t KORVA_GetBackAnnotationGeneratePadsAttr(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsBackAnnotation, "GeneratePadsAttr", 0, inDefaultsOnly);
}
int16_t KORVA_SetBackAnnotationGeneratePadsAttr(int16_t inValue) {
    return prefs_Write(kPrefsBackAnnotation, "GeneratePadsAttr", inValue);
}

// Returns the separator as a character code. The text of defaults.ini serves as the registry's
// fallback, and only the first character of the outcome counts.
int16_t KORVA_GetKernelHierarchySeparator(int16_t inDefaultsOnly) {
    std::string text = prefs_ReadDefaults(kPrefsKernel, "HierarchySeparator", ".");
    if (!inDefaultsOnly) {
        char stored[8];
        KORVA_GetUserRegistryString(kPrefsKernel, "HierarchySeparator", text.c_str(), stored,
                                    sizeof stored);
        text = stored;
    }
    // The step through unsigned char keeps codes above 127 positive: the byte 0xE9 gives 233, not
    // -23. An empty text gives the dot.
    return static_cast<int16_t>(static_cast<unsigned char>(text.empty() ? '.' : text[0]));
}
int16_t KORVA_SetKernelHierarchySeparator(char inValue) {
    // The registry call needs a terminated text. A null character makes it empty, which the getter
    // reads as the dot.
    char text[2] = {inValue, '\0'};
    return KORVA_SetUserRegistryString(kPrefsKernel, "HierarchySeparator", text) ? 1 : 0;
}
int16_t KORVA_GetKernelCpuTimes(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsKernel, "CpuTimes", 0, inDefaultsOnly);
}
int16_t KORVA_SetKernelCpuTimes(int16_t inValue) {
    return prefs_Write(kPrefsKernel, "CpuTimes", inValue);
}

// Yields the name of a tool chain, checked anew at each call because compilation.ini may have
// changed since the name was stored. The default is not checked itself, so a result does not prove
// that the chain is listed as usable.
int16_t KORVA_GetKernelCompiler(char *outName, int16_t inSize, int16_t inDefaultsOnly) {
    char name[64] = "";
    if (inDefaultsOnly)
        snprintf(name, sizeof name, "%s", kPrefsDefaultCompiler);
    else
        KORVA_GetUserRegistryString(kPrefsCompilation, "Compiler", kPrefsDefaultCompiler, name,
                                    sizeof name);
    // A chain's name has at most 9 characters.
    if (strlen(name) > 9 || !prefs_CompilerUsable(name))
        snprintf(name, sizeof name, "%s", kPrefsDefaultCompiler);
    // A negative size must become 0 before the conversion to size_t, which would otherwise turn it
    // into a huge buffer length.
    prefs_Copy(outName, inSize > 0 ? static_cast<size_t>(inSize) : 0, name);
    return 1;
}
// Accepts any name; the length and usability tests happen in KORVA_GetKernelCompiler, which then
// answers with the default instead.
int16_t KORVA_SetKernelCompiler(const char *inName) {
    return KORVA_SetUserRegistryString(kPrefsCompilation, "Compiler", inName) ? 1 : 0;
}

// The user's CompilerRoot for the chain, or else the root given in the chain's section of
// compilation.ini after Tcl expansion. inCompiler names both that section and the registry
// sub-key, so it must not be null.
int16_t KORVA_GetKernelCompilerDirectory(const char *inCompiler, char *outDirectory,
                                         int16_t inSize) {
    char root[1024] = "";
    KORVA_GetPrivateProfileString(inCompiler, "root", "", root, sizeof root,
                                  prefs_CompilationFile().c_str());
    const char *expanded = root[0] != '\0' ? KORVA_TclExpand(root) : "";
    // The expansion may give null, from which a std::string must not be built. The copy also keeps
    // the text independent of the expander's result.
    std::string directory = expanded != nullptr ? expanded : "";
    // Each chain has a sub-key of its own, such as "Kernel\Compilation\gcc", so directories of
    // different chains do not overwrite one another.
    std::string subKey = std::string(kPrefsCompilation) + "\\" + inCompiler;
    char stored[1024];
    KORVA_GetUserRegistryString(subKey.c_str(), "CompilerRoot", directory.c_str(), stored,
                                sizeof stored);
    prefs_Copy(outDirectory, inSize > 0 ? static_cast<size_t>(inSize) : 0, stored);
    return 1;
}
// A directory equal to the one already in effect is not written and counts as success. Confirming
// the default thus leaves the registry alone, and later changes to compilation.ini still take
// effect.
int16_t KORVA_SetKernelCompilerDirectory(const char *inCompiler, const char *inDirectory) {
    char current[1024];
    KORVA_GetKernelCompilerDirectory(inCompiler, current, sizeof current);
    if (strcmp(current, inDirectory) == 0)
        return 1;
    std::string subKey = std::string(kPrefsCompilation) + "\\" + inCompiler;
    return KORVA_SetUserRegistryString(subKey.c_str(), "CompilerRoot", inDirectory) ? 1 : 0;
}

// Names the section for a chain and build mode: with "gcc", mode 0 gives "gcc-optimized", mode 2
// "gcc-debug" and another mode plain "gcc". The caller must provide 20 bytes: 9 for the name, 10
// for "-optimized" and 1 for the terminator.
void KORVA_GetKernelCompilerSection(const char *inCompiler, int16_t inMode, char *outSection) {
    if (outSection == nullptr)
        return;
    // The buffer holds a name of up to 9 characters and the longest suffix.
    snprintf(outSection, 20, "%s%s", inCompiler,
             inMode == 0   ? "-optimized"
             : inMode == 2 ? "-debug"
                           : "");
}
int16_t KORVA_GetKernelCompilerVerbose(int16_t inDefaultsOnly) {
    return prefs_ReadNumber(kPrefsCompilation, "Verbose", 0, inDefaultsOnly);
}
int16_t KORVA_SetKernelCompilerVerbose(int16_t inValue) {
    return prefs_Write(kPrefsCompilation, "Verbose", inValue);
}
// Registry only, 0 when nothing is stored; the number is returned as stored.
int16_t KORVA_GetKernelCompilerOptimize(int16_t inDefaultsOnly) {
    return prefs_ReadNumber(kPrefsCompilation, "Optimization", 0, inDefaultsOnly);
}
int16_t KORVA_SetKernelCompilerOptimize(int16_t inValue) {
    return prefs_Write(kPrefsCompilation, "Optimization", inValue);
}

int16_t KORVA_GetViewerEditorColoring(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsEnvironment, "EditorColoring", 1, inDefaultsOnly);
}
int16_t KORVA_SetViewerEditorColoring(int16_t inValue) {
    return prefs_Write(kPrefsEnvironment, "EditorColoring", inValue);
}
int16_t KORVA_GetViewerEditorWhiteSpaces(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsEnvironment, "EditorWhiteSpaces", 0, inDefaultsOnly);
}
int16_t KORVA_SetViewerEditorWhiteSpaces(int16_t inValue) {
    return prefs_Write(kPrefsEnvironment, "EditorWhiteSpaces", inValue);
}
int16_t KORVA_GetViewerEditorEndOfLines(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsEnvironment, "EditorEndOfLines", 0, inDefaultsOnly);
}
int16_t KORVA_SetViewerEditorEndOfLines(int16_t inValue) {
    return prefs_Write(kPrefsEnvironment, "EditorEndOfLines", inValue);
}
int16_t KORVA_GetViewerEditorIndentationGuides(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsEnvironment, "EditorIndentationGuides", 0, inDefaultsOnly);
}
int16_t KORVA_SetViewerEditorIndentationGuides(int16_t inValue) {
    return prefs_Write(kPrefsEnvironment, "EditorIndentationGuides", inValue);
}
int16_t KORVA_GetViewerEditorLineNumbers(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsEnvironment, "EditorLineNumbers", 0, inDefaultsOnly);
}
int16_t KORVA_SetViewerEditorLineNumbers(int16_t inValue) {
    return prefs_Write(kPrefsEnvironment, "EditorLineNumbers", inValue);
}
int16_t KORVA_GetViewerEditorSelectionMargin(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsEnvironment, "EditorSelectionMargin", 1, inDefaultsOnly);
}
int16_t KORVA_SetViewerEditorSelectionMargin(int16_t inValue) {
    return prefs_Write(kPrefsEnvironment, "EditorSelectionMargin", inValue);
}
int16_t KORVA_GetViewerUpdatePattern(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsEnvironment, "UpdatePattern", 1, inDefaultsOnly);
}
int16_t KORVA_SetViewerUpdatePattern(int16_t inValue) {
    return prefs_Write(kPrefsEnvironment, "UpdatePattern", inValue);
}
int16_t KORVA_GetViewerSaveTracesOnCloseAll(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsEnvironment, "SaveTracesOnCloseAll", 1, inDefaultsOnly);
}
int16_t KORVA_SetViewerSaveTracesOnCloseAll(int16_t inValue) {
    return prefs_Write(kPrefsEnvironment, "SaveTracesOnCloseAll", inValue);
}
int16_t KORVA_GetViewerConfirmQuit(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsEnvironment, "ConfirmQuit", 0, inDefaultsOnly);
}
int16_t KORVA_SetViewerConfirmQuit(int16_t inValue) {
    return prefs_Write(kPrefsEnvironment, "ConfirmQuit", inValue);
}
int16_t KORVA_GetViewerRememberWindowPosition(int16_t inDefaultsOnly) {
    return prefs_ReadFlag(kPrefsEnvironment, "RememberWindowPosition", 1, inDefaultsOnly);
}
int16_t KORVA_SetViewerRememberWindowPosition(int16_t inValue) {
    return prefs_Write(kPrefsEnvironment, "RememberWindowPosition", inValue);
}
// Falls back on the installation directory. There is no defaults-only form, and an unusable buffer
// is refused before the registry is read.
int16_t KORVA_GetViewerLastCircuitPath(char *outPath, int16_t inSize) {
    if (outPath == nullptr || inSize <= 0)
        return 0;
    return KORVA_GetUserRegistryString(kPrefsEnvironment, "LastCircuitPath", KORVA_GetInstallDir(),
                                       outPath, inSize)
               ? 1
               : 0;
}
int16_t KORVA_SetViewerLastCircuitPath(const char *inPath) {
    return KORVA_SetUserRegistryString(kPrefsEnvironment, "LastCircuitPath", inPath) ? 1 : 0;
}

// An index outside 0 to 6 is read as 0, for the registry key as well as the built-in colour, so
// the table is never overrun.
T_Color prefs_GetEditorColor(int16_t inIndex, int16_t inDefaultsOnly) {
    int16_t index = inIndex >= 0 && inIndex < 7 ? inIndex : 0;
    return prefs_ReadColor(prefs_ColorKey("Viewer\\Colors\\Editor", index), kEditorColors[index],
                           inDefaultsOnly);
}
// Uses the index as given to form the key; the getter looks up 0 to 6.
int16_t prefs_SetEditorColor(int16_t inIndex, T_Color inColor) {
    return prefs_WriteColor(prefs_ColorKey("Viewer\\Colors\\Editor", inIndex), inColor);
}
// Traces beyond the seventh reuse the colours in turn.
T_Color prefs_GetTraceColor(int16_t inIndex, int16_t inGraphic, int16_t inDefaultsOnly) {
    // Adding 7 before the second remainder handles negative indices, whose remainder is negative
    // in C++: -1 gives 6, and 8 gives 1.
    int index = ((inIndex % 7) + 7) % 7;
    return prefs_ReadColor(prefs_ColorKey(prefs_TraceColorBase(inGraphic), index),
                           (inGraphic ? kGraphicColors : kPrintingColors)[index], inDefaultsOnly);
}
// Wraps the index exactly as the getter does, so both meet at the same key. Setting trace 8
// therefore also changes trace 1.
int16_t prefs_SetTraceColor(int16_t inIndex, int16_t inGraphic, T_Color inColor) {
    int index = ((inIndex % 7) + 7) % 7;
    return prefs_WriteColor(prefs_ColorKey(prefs_TraceColorBase(inGraphic), index), inColor);
}
// Kept in a sub-key named "Background" beside the numbered trace colours: black by default with
// inGraphic set, white without.
T_Color prefs_GetBackgroundColor(int16_t inGraphic, int16_t inDefaultsOnly) {
    return prefs_ReadColor(std::string(prefs_TraceColorBase(inGraphic)) + "\\Background",
                           inGraphic ? prefs_Rgb(0, 0, 0) : prefs_Rgb(255, 255, 255),
                           inDefaultsOnly);
}
int16_t prefs_SetBackgroundColor(int16_t inGraphic, T_Color inColor) {
    return prefs_WriteColor(std::string(prefs_TraceColorBase(inGraphic)) + "\\Background", inColor);
}
// Custom colours have no built-in table: one not stored is black, and the index is neither wrapped
// nor limited.
T_Color prefs_GetCustomColor(int16_t inIndex, int16_t inDefaultsOnly) {
    return prefs_ReadColor(prefs_ColorKey("Viewer\\Colors\\Custom", inIndex), 0, inDefaultsOnly);
}
int16_t prefs_SetCustomColor(int16_t inIndex, T_Color inColor) {
    return prefs_WriteColor(prefs_ColorKey("Viewer\\Colors\\Custom", inIndex), inColor);
}

// The built-in 10 points become a height of -13; a stored font replaces all of it, not just the
// face.
T_LogicalFont prefs_GetTextFont(int16_t inDefaultsOnly) {
    return prefs_ReadFont("Viewer\\Fonts\\Text", prefs_BuiltInFont("Courier New", 10),
                          inDefaultsOnly);
}
int16_t prefs_SetTextFont(const T_LogicalFont &inFont) {
    return prefs_WriteFont("Viewer\\Fonts\\Text", inFont);
}
// Stored apart from the text font; the built-in 9 points become a height of -12.
T_LogicalFont prefs_GetGraphicFont(int16_t inDefaultsOnly) {
    return prefs_ReadFont("Viewer\\Fonts\\Graphic", prefs_BuiltInFont("Arial", 9), inDefaultsOnly);
}
int16_t prefs_SetGraphicFont(const T_LogicalFont &inFont) {
    return prefs_WriteFont("Viewer\\Fonts\\Graphic", inFont);
}

int16_t prefs_GetWaveformsInMemory(int16_t inDefaultsOnly) {
    return prefs_ReadNumber("Viewer\\Waveforms", "Memory", 0, inDefaultsOnly);
}
int16_t prefs_SetWaveformsInMemory(int16_t inValue) {
    return prefs_Write("Viewer\\Waveforms", "Memory", inValue);
}
