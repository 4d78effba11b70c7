/*
 * Reads and edits ini files as lists of raw lines, with a parsed list beside them that uses the
 * same indices. Lookups by path go through a map of files already read, which is checked against
 * the disk on each access. Edits change a caller's copy of the lines, and saving drops the map's
 * entry before it writes. A profile write joins these steps, load, change and save, under a lock
 * on the folder. Section and key names match without regard to case, and the first match wins.
 */
#include "platform/profile.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

// Blank lines are told apart from comments because a new key is inserted above the blanks that end
// a section.
enum class LineKind { Blank, Comment, Section, Key };

struct ParsedLine {
    LineKind mKind;
    std::string mName; // section name or key
    std::string mValue;
};

// Carriage returns and newlines count as blanks here; text made of blanks alone gives an empty
// string.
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
        // A missing bracket is tolerated: "[Main" names the section "Main". Text after the bracket
        // is ignored, so "[ Main ] x" gives "Main" too.
        size_t close = text.find(']');
        std::string name = close == std::string::npos ? text.substr(1) : text.substr(1, close - 1);
        return {LineKind::Section, trim(name), ""};
    }
    // The first '=' divides the line: "a=b=c" is the key "a" with the value "b=c". A line without
    // one is a key with an empty value.
    size_t equal = text.find('=');
    if (equal == std::string::npos)
        return {LineKind::Key, text, ""};
    return {LineKind::Key, trim(text.substr(0, equal)),
            platform_IniValueText(text.substr(equal + 1))};
}

bool sameName(const std::string &inName, const char *inWanted) {
    return strcasecmp(inName.c_str(), inWanted) == 0;
}

using T_ParsedLines = std::vector<ParsedLine>;

// Gives one entry for each line, blanks and comments included. The editing functions rely on this
// when they apply an index found here to mLines.
T_ParsedLines parseAll(const T_IniFile &inFile) {
    T_ParsedLines parsed;
    parsed.reserve(inFile.mLines.size());
    for (const std::string &line : inFile.mLines)
        parsed.push_back(parseLine(line));
    return parsed;
}

// Index of the first header of the section, or -1.
long findSection(const T_ParsedLines &inLines, const char *inSection) {
    // A second section of the same name is not reached by the lookups, which all start from this
    // index.
    for (size_t i = 0; i < inLines.size(); i++)
        if (inLines[i].mKind == LineKind::Section && sameName(inLines[i].mName, inSection))
            return static_cast<long>(i);
    return -1;
}

// One past the last line of the section whose header is at the index.
size_t sectionEnd(const T_ParsedLines &inLines, long inHeader) {
    // Starts behind the header, which is itself a section line and would end the loop at once.
    size_t i = static_cast<size_t>(inHeader) + 1;
    while (i < inLines.size() && inLines[i].mKind != LineKind::Section)
        i++;
    return i;
}

// The search stops at the next header, so a key of the same name in a later section is not taken.
// inHeader must be a valid index, so callers test for -1 first.
long findKey(const T_ParsedLines &inLines, long inHeader, const char *inKey) {
    size_t end = sectionEnd(inLines, inHeader);
    for (size_t i = static_cast<size_t>(inHeader) + 1; i < end; i++)
        if (inLines[i].mKind == LineKind::Key && sameName(inLines[i].mName, inKey))
            return static_cast<long>(i);
    return -1;
}

std::vector<std::string> sectionNames(const T_ParsedLines &inLines) {
    std::vector<std::string> names;
    for (const ParsedLine &line : inLines)
        if (line.mKind == LineKind::Section)
            names.push_back(line.mName);
    return names;
}

// Keys that occur twice are both listed, in file order. True with an empty list means that the
// section exists but has no keys.
bool sectionEntries(const T_ParsedLines &inLines, const char *inSection, T_IniEntries &outEntries) {
    outEntries.clear();
    long header = findSection(inLines, inSection);
    if (header < 0)
        return false;
    size_t end = sectionEnd(inLines, header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; i++)
        if (inLines[i].mKind == LineKind::Key)
            outEntries.emplace_back(inLines[i].mName, inLines[i].mValue);
    return true;
}

// outValue is left alone when the section or the key is missing.
bool findValue(const T_ParsedLines &inLines, const char *inSection, const char *inKey,
               std::string &outValue) {
    long header = findSection(inLines, inSection);
    long key = header < 0 ? -1 : findKey(inLines, header, inKey);
    if (key < 0)
        return false;
    outValue = inLines[static_cast<size_t>(key)].mValue;
    return true;
}

// The files read, each with its lines parsed: the settings are looked up many times while a
// circuit loads, and a file is read again only when it changed on disk (another size, inode or
// time of change) or was rewritten here. A file changed within a second of its reading may
// change again without its times showing it (on file systems that keep whole seconds): it is
// read again until it is older.
struct T_ReadFile {
    bool mExists = false;
    struct stat mIdentity = {};
    time_t mReadAt = 0;
    T_IniFile mFile;
    T_ParsedLines mParsed;
};

// Keyed by the path text as given. A map keeps its elements in place, so a pointer from readFile
// survives the reading of other files; reading the same path again may replace what it points to,
// and saving that path erases it.
std::map<std::string, T_ReadFile> sReadFiles;

// The time of status change is compared as well, because a program can set the modification time
// back but a rewrite still moves the other.
bool sameIdentity(const struct stat &inA, const struct stat &inB) {
    return inA.st_dev == inB.st_dev && inA.st_ino == inB.st_ino && inA.st_size == inB.st_size &&
           inA.st_mtim.tv_sec == inB.st_mtim.tv_sec && inA.st_mtim.tv_nsec == inB.st_mtim.tv_nsec &&
           inA.st_ctim.tv_sec == inB.st_ctim.tv_sec && inA.st_ctim.tv_nsec == inB.st_ctim.tv_nsec;
}

bool readLines(const std::string &inPath, T_IniFile &outFile) {
    outFile.mLines.clear();
    std::ifstream stream(inPath, std::ios::binary);
    if (!stream)
        return false;
    std::string line;
    while (std::getline(stream, line)) {
        // Lines are kept without their endings. A file with carriage returns is therefore written
        // with plain newlines after a change.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        outFile.mLines.push_back(line);
    }
    // Reaching the end also sets the stream's fail state, so only bad() tells a real read error.
    return !stream.bad();
}

// The file as it is on disk (no lines when it does not exist); null when it exists but cannot
// be read.
const T_ReadFile *readFile(const std::string &inPath) {
    struct stat identity;
    if (stat(inPath.c_str(), &identity) != 0) {
        T_ReadFile &missing = sReadFiles[inPath];
        // The entry is reset and stays in the map, so the caller gets a valid pointer to a file
        // without lines.
        missing = T_ReadFile();
        return &missing;
    }
    auto found = sReadFiles.find(inPath);
    // The last condition asks for a file that was at rest when read. Changed at second 100 and
    // read at 101, 101 < 101 fails and it is read again; read at 102, 101 < 102 holds and the kept
    // lines serve.
    if (found != sReadFiles.end() && found->second.mExists &&
        sameIdentity(found->second.mIdentity, identity) &&
        identity.st_ctim.tv_sec + 1 < found->second.mReadAt)
        return &found->second;
    T_ReadFile read;
    read.mExists = true;
    read.mIdentity = identity;
    // Identity and time are taken before the lines, so a change made during the reading shows as a
    // difference at the next access.
    read.mReadAt = time(nullptr);
    if (!readLines(inPath, read.mFile)) {
        // Drops what an earlier reading left, so that old lines do not stand in for a file that
        // can no longer be read.
        sReadFiles.erase(inPath);
        return nullptr;
    }
    read.mParsed = parseAll(read.mFile);
    return &(sReadFiles[inPath] = std::move(read));
}

// Copies a list of names as NUL-terminated strings followed by a second NUL; a list that does
// not fit is cut and still ends with two NULs (the result is then size - 2).
int32_t copyList(const std::vector<std::string> &inNames, char *outBuffer, int32_t inSize) {
    if (inSize <= 0)
        return 0;
    // One byte has room for a single NUL, so the two that otherwise end a list are not possible.
    if (inSize == 1) {
        outBuffer[0] = '\0';
        return 0;
    }
    int32_t used = 0;
    for (const std::string &name : inNames) {
        auto length = static_cast<int32_t>(name.size());
        // The 2 stands for the name's own NUL and the one that ends the list. With size 8, "ab"
        // takes 3 bytes; "cde" then needs 3 + 3 + 2 = 8 and just fits, and the result is 7.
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
    // An empty list has written one NUL so far and needs the second; the size is at least 2 here.
    if (used == 0)
        outBuffer[1] = '\0';
    return used;
}

int32_t copyValue(const std::string &inValue, char *outBuffer, int32_t inSize) {
    if (inSize <= 0)
        return 0;
    // Room for the NUL is kept back: "hello" in 4 bytes becomes "hel" and the result is 3, which
    // does not count the NUL.
    size_t length = inValue.size() < static_cast<size_t>(inSize - 1)
                        ? inValue.size()
                        : static_cast<size_t>(inSize - 1);
    memcpy(outBuffer, inValue.data(), length);
    outBuffer[length] = '\0';
    return static_cast<int32_t>(length);
}

} // namespace

std::string platform_IniValueText(const std::string &inWritten) {
    std::string value = trim(inWritten);
    // Quotes go only as a matching pair, so a lone quote stays as text. Blanks inside the pair
    // survive because the trimming is already done.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value;
}

// Hands out a copy, so the caller can edit it without touching the kept lines. A missing file
// loads as an empty one with true, which lets a first write create it.
bool platform_IniLoad(const std::string &inPath, T_IniFile &outFile) {
    const T_ReadFile *read = readFile(inPath);
    if (read == nullptr) {
        outFile.mLines.clear();
        return false;
    }
    outFile = read->mFile;
    return true;
}

bool platform_IniSave(const std::string &inPath, const T_IniFile &inFile) {
    // Forgotten before the writing starts, so the next access reads the disk whether or not the
    // save succeeds.
    sReadFiles.erase(inPath);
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

// Uses the lines already parsed with the file, while platform_IniFindValue parses its whole
// argument at each call.
bool platform_IniLookup(const std::string &inPath, const char *inSection, const char *inKey,
                        std::string &outValue) {
    const T_ReadFile *read = readFile(inPath);
    return read != nullptr && findValue(read->mParsed, inSection, inKey, outValue);
}

std::vector<std::string> platform_IniSectionNames(const T_IniFile &inFile) {
    return sectionNames(parseAll(inFile));
}

bool platform_IniSectionEntries(const T_IniFile &inFile, const char *inSection,
                                T_IniEntries &outEntries) {
    return sectionEntries(parseAll(inFile), inSection, outEntries);
}

bool platform_IniFindValue(const T_IniFile &inFile, const char *inSection, const char *inKey,
                           std::string &outValue) {
    return findValue(parseAll(inFile), inSection, inKey, outValue);
}

void platform_IniSetValue(T_IniFile &ioFile, const char *inSection, const char *inKey,
                          const char *inValue) {
    std::string text = std::string(inKey) + "=" + inValue;
    T_ParsedLines lines = parseAll(ioFile);
    long header = findSection(lines, inSection);
    // A new section goes to the end of the file with the key as its first line.
    if (header < 0) {
        ioFile.mLines.push_back(std::string("[") + inSection + "]");
        ioFile.mLines.push_back(text);
        return;
    }
    long key = findKey(lines, header, inKey);
    // The whole line is replaced, so the key takes the spelling given here and any quotes around
    // the old value go.
    if (key >= 0) {
        ioFile.mLines[static_cast<size_t>(key)] = text;
        return;
    }
    // After the section's last line that is not blank, so the blank lines that separate it from
    // the next section stay in place.
    size_t at = sectionEnd(lines, header);
    // With the header at 0, a key at 1, a blank at 2 and the next header at 3, the position moves
    // from 3 to 2. The lower bound keeps the new line below the header when the section holds
    // nothing but blanks.
    while (at > static_cast<size_t>(header) + 1 && lines[at - 1].mKind == LineKind::Blank)
        at--;
    ioFile.mLines.insert(ioFile.mLines.begin() + static_cast<long>(at), text);
}

// Removes the first matching key and leaves later ones of the same name. False means that nothing
// was changed.
bool platform_IniDeleteKey(T_IniFile &ioFile, const char *inSection, const char *inKey) {
    T_ParsedLines lines = parseAll(ioFile);
    long header = findSection(lines, inSection);
    long key = header < 0 ? -1 : findKey(lines, header, inKey);
    if (key < 0)
        return false;
    ioFile.mLines.erase(ioFile.mLines.begin() + key);
    return true;
}

bool platform_IniDeleteSection(T_IniFile &ioFile, const char *inSection) {
    T_ParsedLines lines = parseAll(ioFile);
    long header = findSection(lines, inSection);
    if (header < 0)
        return false;
    // Everything down to the next header goes with the section, its comments and blank lines
    // included.
    size_t end = sectionEnd(lines, header);
    ioFile.mLines.erase(ioFile.mLines.begin() + header,
                        ioFile.mLines.begin() + static_cast<long>(end));
    return true;
}

std::string platform_ProfilePath(const char *inFile) {
    // A bare name belongs to the configuration directory. A relative path with a directory part
    // stays relative to the working directory.
    if (platform_IsBareName(inFile))
        return platform_JoinPath(platform_GetConfigDir(), inFile);
    return platform_NormalizeSeparators(inFile);
}

int32_t platform_GetProfileString(const char *inSection, const char *inKey, const char *inDefault,
                                  char *outBuffer, int32_t inSize, const char *inFile) {
    // A null section asks for the list of sections and a null key for the keys of one section;
    // otherwise one value is copied. The result counts the characters stored, without the final
    // NUL.
    if (outBuffer == nullptr || inSize <= 0)
        return 0;
    // Stands in for a null or unreadable file, so that the list calls give an empty list and a
    // value call gives the default.
    const T_ParsedLines none;
    const T_ReadFile *read = inFile != nullptr ? readFile(platform_ProfilePath(inFile)) : nullptr;
    const T_ParsedLines &lines = read != nullptr ? read->mParsed : none;
    if (inSection == nullptr)
        return copyList(sectionNames(lines), outBuffer, inSize);
    if (inKey == nullptr) {
        T_IniEntries entries;
        // The result can be ignored: for a missing section the entries are cleared and the list is
        // empty.
        sectionEntries(lines, inSection, entries);
        std::vector<std::string> keys;
        for (const auto &entry : entries)
            keys.push_back(entry.first);
        return copyList(keys, outBuffer, inSize);
    }
    std::string value;
    if (!findValue(lines, inSection, inKey, value)) {
        value = inDefault != nullptr ? inDefault : "";
        // Trailing blanks of the default are cut: "abc  " is erased from index 3 on. For blanks
        // alone the search gives npos, and npos + 1 wraps to 0, which empties the text.
        value.erase(value.find_last_not_of(' ') + 1);
    }
    return copyValue(value, outBuffer, inSize);
}

int16_t platform_WriteProfileString(const char *inSection, const char *inKey, const char *inValue,
                                    const char *inFile) {
    // A null key deletes the section and a null value deletes the key. The result is 1 on success
    // and 0 on failure.
    if (inSection == nullptr || inFile == nullptr)
        return 0;
    std::string path = platform_ProfilePath(inFile);
    // Must come before the lock, which needs an existing folder to open. For other paths no folder
    // is created.
    if (platform_IsBareName(inFile) && !platform_CreateDirectories(platform_GetConfigDir()))
        return 0;
    // Programs of a session share their setting files: the read, change and replacement happen
    // under a lock on the folder, so one program's write never drops another's.
    std::string folder = std::filesystem::path(path).parent_path().string();
    // Locking the folder works even when the ini file does not exist yet.
    int lock = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0)
        flock(lock, LOCK_EX);
    T_IniFile file;
    bool written = false;
    // Loaded after the lock is held, so that the lines include what the previous holder wrote.
    if (platform_IniLoad(path, file)) {
        bool changed = true;
        std::string current;
        if (inKey == nullptr)
            changed = platform_IniDeleteSection(file, inSection);
        else if (inValue == nullptr)
            changed = platform_IniDeleteKey(file, inSection, inKey);
        else if (platform_IniFindValue(file, inSection, inKey, current) && current == inValue)
            changed = false;
        else
            platform_IniSetValue(file, inSection, inKey, inValue);
        // When nothing changed the file is not written and the call still succeeds, so deleting a
        // missing key or storing the present value returns 1.
        written = !changed || platform_IniSave(path, file);
    }
    // Closing the descriptor also releases the lock, so it has to follow the save.
    if (lock >= 0)
        close(lock);
    return written ? 1 : 0;
}

bool platform_ReadProfileSection(const char *inSection, const char *inFile,
                                 T_IniEntries &outEntries) {
    outEntries.clear();
    if (inSection == nullptr || inFile == nullptr)
        return false;
    const T_ReadFile *read = readFile(platform_ProfilePath(inFile));
    // A missing file has no sections and gives false, like a missing section.
    return read != nullptr && sectionEntries(read->mParsed, inSection, outEntries);
}

bool platform_ReadProfileSectionLines(const char *inSection, const char *inFile,
                                      std::vector<std::string> &outLines) {
    outLines.clear();
    if (inSection == nullptr || inFile == nullptr)
        return false;
    const T_ReadFile *read = readFile(platform_ProfilePath(inFile));
    if (read == nullptr)
        return false;
    long header = findSection(read->mParsed, inSection);
    if (header < 0)
        return false;
    size_t end = sectionEnd(read->mParsed, header);
    // The parsed kinds choose the lines and the same index fetches the raw text. Quotes and the
    // blanks around '=' are kept: k = "v" comes out as written, where platform_ReadProfileSection
    // gives the value v.
    for (size_t i = static_cast<size_t>(header) + 1; i < end; i++)
        if (read->mParsed[i].mKind == LineKind::Key)
            outLines.push_back(trim(read->mFile.mLines[i]));
    return true;
}
