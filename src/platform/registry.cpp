/*
 * Keeps typed values in an ini file: the root and key path form the section name, and a tag in
 * front of each value tells a number from a text. A write checks the name and key, loads the file,
 * changes one line and saves it again. A read goes through the cached lookup of the profile code
 * and tries the number form before the text form. Nothing is held here between calls, so the file
 * is the only state.
 */
#include "platform/registry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/paths.h"
#include "platform/profile.h"

namespace {

constexpr const char *kNumberTag = "dword:";
// The tag stands before the opening quote, so the value as a whole is not enclosed in quotes and
// the ini reader leaves them for decodeText.
constexpr const char *kTextTag = "sz:\"";

std::string sectionName(T_RegistryRoot inRoot, const std::string &inKey) {
    // Indexed by T_RegistryRoot, so the order must follow the enum: REGISTRY_MACHINE is 1 and
    // picks HKEY_LOCAL_MACHINE.
    static const char *const kRoots[] = {"HKEY_CURRENT_USER\\", "HKEY_LOCAL_MACHINE\\",
                                         "HKEY_CLASSES_ROOT\\"};
    return kRoots[inRoot] + inKey;
}

// Names and key paths that would not survive as an ini line are refused.
bool isStorableName(const char *inName) {
    size_t length = strlen(inName);
    // The length test comes first, since the tests of the last character would otherwise index
    // before an empty name.
    return length > 0 && strpbrk(inName, "=\r\n") == nullptr && inName[0] != '[' &&
           inName[0] != ';' && inName[0] != ' ' && inName[0] != '\t' && inName[length - 1] != ' ' &&
           inName[length - 1] != '\t';
}

bool isStorableKey(const std::string &inKey) {
    // A "]" or a line break in the key path would end the section header early.
    return !inKey.empty() && inKey.find_first_of("]\r\n") == std::string::npos;
}

// Texts are kept between quotes so that their blanks survive the trimming of ini values; line
// breaks and backslashes are escaped.
std::string encodeText(const char *inText) {
    std::string encoded = kTextTag;
    // Quotes inside the text need no escape, as decodeText takes only the last one as the end: a"b
    // is kept as sz:"a"b".
    for (const char *p = inText; *p != '\0'; p++) {
        if (*p == '\\')
            encoded += "\\\\";
        else if (*p == '\n')
            encoded += "\\n";
        else if (*p == '\r')
            encoded += "\\r";
        else
            encoded += *p;
    }
    return encoded + "\"";
}

bool decodeText(const std::string &inValue, std::string &outText) {
    size_t tagLength = strlen(kTextTag);
    if (inValue.size() < tagLength + 1 || inValue.compare(0, tagLength, kTextTag) != 0 ||
        inValue.back() != '"')
        return false;
    outText.clear();
    for (size_t i = tagLength; i + 1 < inValue.size(); i++) {
        char c = inValue[i];
        // A backslash directly before the closing quote has nothing to escape and stays as it is:
        // sz:"a\" gives a\.
        if (c == '\\' && i + 2 < inValue.size()) {
            char next = inValue[++i];
            c = next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        outText += c;
    }
    return true;
}

bool decodeNumber(const std::string &inValue, int32_t &outNumber) {
    size_t tagLength = strlen(kNumberTag);
    if (inValue.compare(0, tagLength, kNumberTag) != 0)
        return false;
    const char *digits = inValue.c_str() + tagLength;
    char *end = nullptr;
    // strtoll sets errno on overflow but does not reset it, so an old error would make a good
    // number fail.
    errno = 0;
    long long number = strtoll(digits, &end, 10);
    if (end == digits || *end != '\0' || errno != 0 || number < INT32_MIN || number > INT32_MAX)
        return false;
    outNumber = static_cast<int32_t>(number);
    return true;
}

bool writeValue(T_RegistryRoot inRoot, const std::string &inKey, const char *inName,
                const std::string &inValue) {
    if (inName == nullptr || !isStorableName(inName) || !isStorableKey(inKey))
        return false;
    T_IniFile file;
    std::string path = platform_RegistryPath();
    if (!platform_IniLoad(path, file))
        return false;
    platform_IniSetValue(file, sectionName(inRoot, inKey).c_str(), inName, inValue.c_str());
    return platform_CreateDirectories(platform_GetConfigDir()) && platform_IniSave(path, file);
}

} // namespace

std::string platform_RegistryPath() {
    return platform_JoinPath(platform_GetConfigDir(), "registry.ini");
}

T_RegistryKind platform_RegistryRead(T_RegistryRoot inRoot, const std::string &inKey,
                                     const char *inName, int32_t *outNumber, std::string *outText) {
    std::string value;
    if (inName == nullptr || !platform_IniLookup(platform_RegistryPath(),
                                                 sectionName(inRoot, inKey).c_str(), inName, value))
        return REGISTRY_MISSING;
    int32_t number = 0;
    if (decodeNumber(value, number)) {
        if (outNumber != nullptr)
            *outNumber = number;
        return REGISTRY_NUMBER;
    }
    std::string text;
    if (decodeText(value, text)) {
        if (outText != nullptr)
            *outText = text;
        return REGISTRY_TEXT;
    }
    return REGISTRY_OTHER;
}

bool platform_RegistryWriteNumber(T_RegistryRoot inRoot, const std::string &inKey,
                                  const char *inName, int32_t inNumber) {
    return writeValue(inRoot, inKey, inName, kNumberTag + std::to_string(inNumber));
}

bool platform_RegistryWriteText(T_RegistryRoot inRoot, const std::string &inKey, const char *inName,
                                const char *inText) {
    return inText != nullptr && writeValue(inRoot, inKey, inName, encodeText(inText));
}

bool platform_RegistryDeleteKey(T_RegistryRoot inRoot, const std::string &inKey) {
    T_IniFile file;
    std::string path = platform_RegistryPath();
    if (!isStorableKey(inKey) || !platform_IniLoad(path, file))
        return false;
    std::string section = sectionName(inRoot, inKey);
    // The added backslash keeps siblings apart: "Software\App2" does not count as a sub-key of
    // "Software\App", while "Software\App\View" does and stops the deletion.
    std::string childPrefix = section + "\\";
    for (const std::string &name : platform_IniSectionNames(file))
        if (name.size() > childPrefix.size() &&
            strncasecmp(name.c_str(), childPrefix.c_str(), childPrefix.size()) == 0)
            return false;
    // A key without a section of its own returns false here, and the file is not rewritten.
    return platform_IniDeleteSection(file, section.c_str()) && platform_IniSave(path, file);
}
