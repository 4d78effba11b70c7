#include "platform/profile.h"

#include <cstring>
#include <fstream>
#include <strings.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

enum class LineKind { Blank, Comment, Section, Key };

struct ParsedLine {
    LineKind mKind;
    std::string mName; // section name or key
    std::string mValue;
};

std::string trim(const std::string &inText) {
    size_t first = inText.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    size_t last = inText.find_last_not_of(" \t\r\n");
    return inText.substr(first, last - first + 1);
}

ParsedLine parseLine(const std::string &inLine) {
    std::string text = trim(inLine);
    if (text.empty())
        return {LineKind::Blank, "", ""};
    if (text[0] == ';')
        return {LineKind::Comment, "", ""};
    if (text[0] == '[') {
        size_t close = text.find(']');
        std::string name = close == std::string::npos ? text.substr(1) : text.substr(1, close - 1);
        return {LineKind::Section, trim(name), ""};
    }
    size_t equal = text.find('=');
    if (equal == std::string::npos)
        return {LineKind::Key, text, ""};
    std::string value = trim(text.substr(equal + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return {LineKind::Key, trim(text.substr(0, equal)), value};
}

bool sameName(const std::string &inName, const char *inWanted) {
    return strcasecmp(inName.c_str(), inWanted) == 0;
}

// Index of the first header of the section, or -1.
long findSection(const T_IniFile &inFile, const char *inSection) {
    for (size_t i = 0; i < inFile.mLines.size(); i++) {
        ParsedLine line = parseLine(inFile.mLines[i]);
        if (line.mKind == LineKind::Section && sameName(line.mName, inSection))
            return static_cast<long>(i);
    }
    return -1;
}

// One past the last line of the section whose header is at the index.
size_t sectionEnd(const T_IniFile &inFile, long inHeader) {
    size_t i = static_cast<size_t>(inHeader) + 1;
    while (i < inFile.mLines.size() && parseLine(inFile.mLines[i]).mKind != LineKind::Section)
        i++;
    return i;
}

long findKey(const T_IniFile &inFile, long inHeader, const char *inKey) {
    size_t end = sectionEnd(inFile, inHeader);
    for (size_t i = static_cast<size_t>(inHeader) + 1; i < end; i++) {
        ParsedLine line = parseLine(inFile.mLines[i]);
        if (line.mKind == LineKind::Key && sameName(line.mName, inKey))
            return static_cast<long>(i);
    }
    return -1;
}

// Copies a list of names as NUL-terminated strings followed by a second NUL; a list that does
// not fit is cut and still ends with two NULs (the result is then size - 2).
int32_t copyList(const std::vector<std::string> &inNames, char *outBuffer, int32_t inSize) {
    if (inSize <= 0)
        return 0;
    if (inSize == 1) {
        outBuffer[0] = '\0';
        return 0;
    }
    int32_t used = 0;
    for (const std::string &name : inNames) {
        auto length = static_cast<int32_t>(name.size());
        if (used + length + 2 > inSize) {
            int32_t room = inSize - 2 - used;
            memcpy(outBuffer + used, name.data(), static_cast<size_t>(room));
            outBuffer[inSize - 2] = '\0';
            outBuffer[inSize - 1] = '\0';
            return inSize - 2;
        }
        memcpy(outBuffer + used, name.data(), static_cast<size_t>(length));
        used += length;
        outBuffer[used++] = '\0';
    }
    outBuffer[used] = '\0';
    if (used == 0)
        outBuffer[1] = '\0';
    return used;
}

int32_t copyValue(const std::string &inValue, char *outBuffer, int32_t inSize) {
    if (inSize <= 0)
        return 0;
    size_t length = inValue.size() < static_cast<size_t>(inSize - 1)
                        ? inValue.size()
                        : static_cast<size_t>(inSize - 1);
    memcpy(outBuffer, inValue.data(), length);
    outBuffer[length] = '\0';
    return static_cast<int32_t>(length);
}

} // namespace

bool platform_IniLoad(const std::string &inPath, T_IniFile &outFile) {
    outFile.mLines.clear();
    std::ifstream stream(inPath, std::ios::binary);
    if (!stream) {
        struct stat info;
        return stat(inPath.c_str(), &info) != 0;
    }
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        outFile.mLines.push_back(line);
    }
    return !stream.bad();
}

bool platform_IniSave(const std::string &inPath, const T_IniFile &inFile) {
    T_FileReplacement replacement;
    if (!platform_BeginReplacement(inPath.c_str(), replacement))
        return false;
    for (const std::string &line : inFile.mLines) {
        if (fputs(line.c_str(), replacement.mFile) < 0 || fputc('\n', replacement.mFile) < 0) {
            platform_AbandonReplacement(replacement);
            return false;
        }
    }
    return platform_CommitReplacement(replacement);
}

std::vector<std::string> platform_IniSectionNames(const T_IniFile &inFile) {
    std::vector<std::string> names;
    for (const std::string &text : inFile.mLines) {
        ParsedLine line = parseLine(text);
        if (line.mKind == LineKind::Section)
            names.push_back(line.mName);
    }
    return names;
}

bool platform_IniSectionEntries(const T_IniFile &inFile, const char *inSection,
                                T_IniEntries &outEntries) {
    outEntries.clear();
    long header = findSection(inFile, inSection);
    if (header < 0)
        return false;
    size_t end = sectionEnd(inFile, header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; i++) {
        ParsedLine line = parseLine(inFile.mLines[i]);
        if (line.mKind == LineKind::Key)
            outEntries.emplace_back(line.mName, line.mValue);
    }
    return true;
}

bool platform_IniFindValue(const T_IniFile &inFile, const char *inSection, const char *inKey,
                           std::string &outValue) {
    long header = findSection(inFile, inSection);
    long key = header < 0 ? -1 : findKey(inFile, header, inKey);
    if (key < 0)
        return false;
    outValue = parseLine(inFile.mLines[static_cast<size_t>(key)]).mValue;
    return true;
}

void platform_IniSetValue(T_IniFile &ioFile, const char *inSection, const char *inKey,
                          const char *inValue) {
    std::string text = std::string(inKey) + "=" + inValue;
    long header = findSection(ioFile, inSection);
    if (header < 0) {
        ioFile.mLines.push_back(std::string("[") + inSection + "]");
        ioFile.mLines.push_back(text);
        return;
    }
    long key = findKey(ioFile, header, inKey);
    if (key >= 0) {
        ioFile.mLines[static_cast<size_t>(key)] = text;
        return;
    }
    // After the section's last line that is not blank, so the blank lines that separate it from
    // the next section stay in place.
    size_t at = sectionEnd(ioFile, header);
    while (at > static_cast<size_t>(header) + 1 &&
           parseLine(ioFile.mLines[at - 1]).mKind == LineKind::Blank)
        at--;
    ioFile.mLines.insert(ioFile.mLines.begin() + static_cast<long>(at), text);
}

bool platform_IniDeleteKey(T_IniFile &ioFile, const char *inSection, const char *inKey) {
    long header = findSection(ioFile, inSection);
    long key = header < 0 ? -1 : findKey(ioFile, header, inKey);
    if (key < 0)
        return false;
    ioFile.mLines.erase(ioFile.mLines.begin() + key);
    return true;
}

bool platform_IniDeleteSection(T_IniFile &ioFile, const char *inSection) {
    long header = findSection(ioFile, inSection);
    if (header < 0)
        return false;
    size_t end = sectionEnd(ioFile, header);
    ioFile.mLines.erase(ioFile.mLines.begin() + header,
                        ioFile.mLines.begin() + static_cast<long>(end));
    return true;
}

std::string platform_ProfilePath(const char *inFile) {
    if (platform_IsBareName(inFile))
        return platform_JoinPath(platform_GetConfigDir(), inFile);
    return platform_NormalizeSeparators(inFile);
}

int32_t platform_GetProfileString(const char *inSection, const char *inKey, const char *inDefault,
                                  char *outBuffer, int32_t inSize, const char *inFile) {
    if (outBuffer == nullptr || inSize <= 0)
        return 0;
    T_IniFile file;
    if (inFile == nullptr || !platform_IniLoad(platform_ProfilePath(inFile), file))
        file.mLines.clear();
    if (inSection == nullptr)
        return copyList(platform_IniSectionNames(file), outBuffer, inSize);
    if (inKey == nullptr) {
        T_IniEntries entries;
        platform_IniSectionEntries(file, inSection, entries);
        std::vector<std::string> keys;
        for (const auto &entry : entries)
            keys.push_back(entry.first);
        return copyList(keys, outBuffer, inSize);
    }
    std::string value;
    if (!platform_IniFindValue(file, inSection, inKey, value)) {
        value = inDefault != nullptr ? inDefault : "";
        value.erase(value.find_last_not_of(' ') + 1);
    }
    return copyValue(value, outBuffer, inSize);
}

int16_t platform_WriteProfileString(const char *inSection, const char *inKey, const char *inValue,
                                    const char *inFile) {
    if (inSection == nullptr || inFile == nullptr)
        return 0;
    std::string path = platform_ProfilePath(inFile);
    T_IniFile file;
    if (!platform_IniLoad(path, file))
        return 0;
    bool changed = true;
    if (inKey == nullptr)
        changed = platform_IniDeleteSection(file, inSection);
    else if (inValue == nullptr)
        changed = platform_IniDeleteKey(file, inSection, inKey);
    else
        platform_IniSetValue(file, inSection, inKey, inValue);
    if (!changed)
        return 1;
    if (platform_IsBareName(inFile) && !platform_CreateDirectories(platform_GetConfigDir()))
        return 0;
    return platform_IniSave(path, file) ? 1 : 0;
}

bool platform_ReadProfileSection(const char *inSection, const char *inFile,
                                 T_IniEntries &outEntries) {
    outEntries.clear();
    T_IniFile file;
    if (inSection == nullptr || inFile == nullptr ||
        !platform_IniLoad(platform_ProfilePath(inFile), file))
        return false;
    return platform_IniSectionEntries(file, inSection, outEntries);
}
