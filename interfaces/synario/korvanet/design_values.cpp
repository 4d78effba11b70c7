/*
 * Finds out under which number each design attribute is stored, then reads values from the design
 * tree by those numbers. ReadAttributeNumbers has to run before the readers if the files' numbers
 * are to count; until then gAttributeNumbers holds the built-in defaults. The value readers share
 * one filter that turns unset texts into "", while the name, pin-use and raw readers pass on what
 * the tree gives.
 */
#include "design_values.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/profile.h"

T_AttributeNumbers gAttributeNumbers;

namespace {

// Longest number text taken from a profile file; the buffer adds one byte for the terminating
// null.
constexpr int kNumberTextLength = 255;

// Ties a name in a profile table to the field that receives its number. The pointer to member lets
// one loop fill the whole structure, so a new attribute needs a field with its default and a row
// below.
struct T_NumberEntry {
    const char *mTable;
    const char *mName;
    int T_AttributeNumbers::*mField;
};

const T_NumberEntry kNumberEntries[] = {
    {"SymAttrNames", "KORVATYPE", &T_AttributeNumbers::mKorvaType},
    {"SymAttrNames", "KORVAMODEL", &T_AttributeNumbers::mKorvaModel},
    {"SymAttrNames", "KORVAUSEMODEL", &T_AttributeNumbers::mKorvaUseModel},
    {"SymAttrNames", "SPICEMODEL", &T_AttributeNumbers::mSpiceModel},
    {"SymAttrNames", "SPICELINE", &T_AttributeNumbers::mSpiceLine},
    {"SymAttrNames", "SPICELINE2", &T_AttributeNumbers::mSpiceLine2},
    {"SymAttrNames", "PREFIX", &T_AttributeNumbers::mPrefix},
    {"SymAttrNames", "DEFSUBSTRATE", &T_AttributeNumbers::mDefSubstrate},
    {"SymAttrNames", "MULTI", &T_AttributeNumbers::mMulti},
    {"SymAttrNames", "LENGTH", &T_AttributeNumbers::mLength},
    {"SymAttrNames", "WIDTH", &T_AttributeNumbers::mWidth},
    {"SymAttrNames", "AREA_S", &T_AttributeNumbers::mAreaS},
    {"SymAttrNames", "AREA_D", &T_AttributeNumbers::mAreaD},
    {"SymAttrNames", "PERI_S", &T_AttributeNumbers::mPeriS},
    {"SymAttrNames", "PERI_D", &T_AttributeNumbers::mPeriD},
    {"SymAttrNames", "NRS", &T_AttributeNumbers::mNrs},
    {"SymAttrNames", "NRD", &T_AttributeNumbers::mNrd},
    {"SymAttrNames", "VALUE", &T_AttributeNumbers::mValue},
    {"SymAttrNames", "KORVAVISIBILITY", &T_AttributeNumbers::mKorvaVisibility},
    {"SymAttrNames", "KORVAPARAM", &T_AttributeNumbers::mKorvaParam},
    {"SymAttrNames", "KORVAPARAMVALUE", &T_AttributeNumbers::mKorvaParamValue},
    {"SymAttrNames", "HILOMODEL", &T_AttributeNumbers::mHiloModel},
    {"SymAttrNames", "KORVASTRENGTH", &T_AttributeNumbers::mKorvaStrength},
    {"SymAttrNames", "KORVATIMES", &T_AttributeNumbers::mKorvaTimes},
    {"SymAttrNames", "VHDLMODEL", &T_AttributeNumbers::mVhdlModel},
    {"SymAttrNames", "VHDL_FIRST", &T_AttributeNumbers::mVhdlFirst},
    {"SymAttrNames", "VHDL_LAST", &T_AttributeNumbers::mVhdlLast},
    {"PinAttrNames", "KORVAPINPAR", &T_AttributeNumbers::mKorvaPinPar},
    {"PinAttrNames", "KORVAPINORDER", &T_AttributeNumbers::mKorvaPinOrder},
    {"PinAttrNames", "KORVAPINNAME", &T_AttributeNumbers::mKorvaPinName},
    {"PinAttrNames", "VHDLPINNAME", &T_AttributeNumbers::mVhdlPinName},
    {"PinAttrNames", "VHDLPINTYPE", &T_AttributeNumbers::mVhdlPinType},
    {"PinAttrNames", "VHDLBUSPINTYPE", &T_AttributeNumbers::mVhdlBusPinType},
    {"PinAttrNames", "VHDLDEFVAL", &T_AttributeNumbers::mVhdlDefVal},
    {"PinAttrNames", "VHDLPINUSE", &T_AttributeNumbers::mVhdlPinUse},
    {"PinAttrNames", "VHDLPINCLASS", &T_AttributeNumbers::mVhdlPinClass},
    {"NetAttrNames", "VHDLNETTYPE", &T_AttributeNumbers::mVhdlNetType},
    {"NetAttrNames", "VHDLBUSTYPE", &T_AttributeNumbers::mVhdlBusType},
    {"NetAttrNames", "VHDLNETCLASS", &T_AttributeNumbers::mVhdlNetClass},
};

bool isFlagCharacter(char inChar) {
    // The null character is excluded first because strchr also finds the terminator of its string.
    // The "-" in the list is a plain character, not a range.
    return inChar != '\0' && strchr("!#$*-~", inChar) != nullptr;
}

std::string readNumberText(const std::string &inFile, const char *inTable, const char *inName) {
    // An empty path means there is no such file, and reads like a missing entry.
    if (inFile.empty())
        return "";
    char buffer[kNumberTextLength + 1];
    int32_t length =
        platform_GetProfileString(inTable, inName, "", buffer, sizeof buffer, inFile.c_str());
    return std::string(buffer, static_cast<size_t>(length));
}

// The result is a std::string of its own, so it does not depend on how long the tree keeps its
// text.
std::string setValue(const char *inValue) {
    return IsSet(inValue) ? inValue : "";
}

} // namespace

int LookUpAttributeNumber(const char *inTable, const char *inName, int inDefault,
                          const std::string &inPreferenceFile, const std::string &inSettingsFile) {
    std::string text = readNumberText(inPreferenceFile, inTable, inName);
    // The settings file is asked only when the preference file has no text. A preference text that
    // holds no number still wins, and leads to the default.
    if (text.empty())
        text = readNumberText(inSettingsFile, inTable, inName);
    if (text.empty())
        return inDefault;
    size_t start = 0;
    if (isFlagCharacter(text[0])) {
        if (text.size() == 1)
            return inDefault;
        // At most two flag characters are skipped. "*-80" gives 80, and "-112" gives 112 because
        // its "-" is taken as a flag, not as a sign.
        start = isFlagCharacter(text[1]) ? 2 : 1;
    }
    const char *digits = text.c_str() + start;
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    long number = strtol(digits, &end, 10);
    // Rejects a text without digits and a value outside int, which matters where long is wider
    // than int. Text after the digits is ignored: "112 x" gives 112.
    if (end == digits || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return inDefault;
    return static_cast<int>(number);
}

void ReadAttributeNumbers(const std::string &inPreferenceFile, const std::string &inSettingsFile) {
    // Defaults come from a fresh structure rather than from gAttributeNumbers, so a second reading
    // does not inherit numbers found by the first. KORVAMODEL defaults to kNoAttribute and so
    // reads as "" until a file gives it a number.
    const T_AttributeNumbers defaults;
    for (const T_NumberEntry &entry : kNumberEntries)
        gAttributeNumbers.*entry.mField = LookUpAttributeNumber(
            entry.mTable, entry.mName, defaults.*entry.mField, inPreferenceFile, inSettingsFile);
}

bool IsSet(const std::string &inValue) {
    return !inValue.empty() && inValue[0] != '*';
}

std::string SymbolValue(T_TreeHandle inDescriptor, int inNumber) {
    // kNoAttribute is caught before the tree is asked, here and in the readers below; 0 is an
    // ordinary number, that of the name.
    return inNumber == kNoAttribute ? "" : setValue(Get_TDA(inDescriptor, inNumber));
}

std::string InstanceValue(T_TreeHandle inInstance, int inNumber) {
    return inNumber == kNoAttribute ? "" : setValue(Get_TIA(inInstance, inNumber));
}

std::string PinValue(T_TreeHandle inPin, int inNumber) {
    return inNumber == kNoAttribute ? "" : setValue(Get_TPA(inPin, inNumber));
}

std::string NetValue(T_TreeHandle inNet, int inNumber) {
    return inNumber == kNoAttribute ? "" : setValue(Get_TNA(inNet, inNumber));
}

std::string RawInstanceValue(T_TreeHandle inInstance, int inNumber) {
    return inNumber == kNoAttribute ? "" : Get_TIA(inInstance, inNumber);
}

std::string SymbolName(T_TreeHandle inDescriptor) {
    // Names bypass the IsSet filter, so one that begins with "*" is kept.
    return Get_TDA(inDescriptor, kNameAttribute);
}

std::string InstanceNameOf(T_TreeHandle inInstance) {
    return Get_TIA(inInstance, kNameAttribute);
}

std::string PinNameOf(T_TreeHandle inPin) {
    return Get_TPA(inPin, kNameAttribute);
}

std::string NetNameOf(T_TreeHandle inNet) {
    return Get_TNA(inNet, kNameAttribute);
}

std::string PinUse(T_TreeHandle inPin) {
    // Unfiltered as well: callers may get "*" and must treat it like "".
    return Get_TPA(inPin, kPinUseAttribute);
}
