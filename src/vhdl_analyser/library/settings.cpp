// Logical-to-physical mappings: the global list of the setting file "QELT_ENV", the tables of
// the open libraries, and the reading and writing of the setting file.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/paths.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/paths.h"
#include "vhdl_analyser/semantics_sm/context.h"
#include "vhdl_analyser/semantics_sm/messages.h"

// Keeps the pairs of logical name and physical path in step between the setting file, this global
// list and the table of each open library. A table starts with its mGlobalCount global pairs, in
// the order of this list, then holds the library's own pairs and, for the working library, a final
// "WORK" pair. Lookups go through the working library's table and are cached in its entry, so a
// change to a table has to drop those caches. Loading fills the list and yields the working
// library's path; saving either replaces only that path in the file or writes the file anew from
// the list.
std::vector<T_Mapping> gGlobalMappings;
// The setting file in use; while it is empty, the next save picks the default path and records it
// here.
std::string gSettingFilePath;

namespace {

constexpr const char *kSettingsFileName = "QELT_ENV";
constexpr const char *kSettingsHeader = "# Current working library";
constexpr const char *kSettingsSection = "# Logical/physical library mappings";

std::string settings_Trim(const std::string &inText) {
    size_t start = inText.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    size_t end = inText.find_last_not_of(" \t");
    return inText.substr(start, end - start + 1);
}

bool settings_ReadLines(const std::string &inPath, std::vector<std::string> &outLines) {
    std::ifstream in(inPath, std::ios::binary);
    if (!in)
        return false;
    outLines.clear();
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        outLines.push_back(line);
    }
    return true;
}

std::string settings_DefaultPath() {
    std::string directory = platform_GetConfigDir();
    // The configuration directory is used only if it exists or can be created; otherwise the file
    // name is made absolute by itself.
    if (!directory.empty() && platform_CreateDirectories(directory))
        return directory + "/" + kSettingsFileName;
    return lib_MakeAbsolutePath(kSettingsFileName);
}

size_t settings_IndexOf(const T_LibraryEntry *inLibrary, const std::string &inName) {
    // The first match wins, and since global pairs stand first, one would hide an own pair of the
    // same name.
    for (size_t i = 0; i < inLibrary->mMappings.size(); i++)
        if (inLibrary->mMappings[i].first == inName)
            return i;
    return std::string::npos;
}

// The table of the library changed: what was found in it is found again.
void settings_Forget(T_LibraryEntry *ioLibrary) {
    // Both caches are derived from the pairs, and mTwins also remembers names without a twin, so
    // even an added pair can make them wrong.
    ioLibrary->mTwins.clear();
    ioLibrary->mDirectories.clear();
}

// Before the final ("WORK", path) pair of the working library, or at the end of another table.
void settings_InsertOwn(T_LibraryEntry *ioLibrary, const T_Mapping &inPair) {
    settings_Forget(ioLibrary);
    auto &table = ioLibrary->mMappings;
    // A table [IEEE, A, WORK] that gains B becomes [IEEE, A, B, WORK]. Keeping "WORK" last matters
    // because settings_Twin leaves it out by looking at the last pair only.
    bool hasWork = !table.empty() && table.back().first == "WORK";
    table.insert(hasWork ? table.end() - 1 : table.end(), inPair);
    ioLibrary->mDirty = true;
}

// The earlier name of the working library's table (or "WORK") whose directory the name's is;
// empty when there is none.
std::string settings_Twin(const T_LibraryEntry *inWork, const std::string &inName) {
    const auto &table = inWork->mMappings;
    size_t end = !table.empty() && table.back().first == "WORK" ? table.size() - 1 : table.size();
    size_t index = settings_IndexOf(inWork, inName);
    // The one comparison covers both a name that is not in the table, whose index is npos, and the
    // closing "WORK" pair, whose index equals end.
    if (index >= end || table[index].second.empty())
        return std::string();
    std::string path = lib_JoinPath(table[index].second.c_str(), inWork->mPath);
    if (path == inWork->mPath)
        return "WORK";
    // Only pairs before the name are compared, so the first name of a directory is the one all its
    // later names lead to. If A and B both map to "../x", B yields "A" while A yields nothing.
    for (size_t earlier = 0; earlier < index; earlier++)
        if (!table[earlier].second.empty() &&
            lib_JoinPath(table[earlier].second.c_str(), inWork->mPath) == path)
            return table[earlier].first;
    return std::string();
}

} // namespace

// The name that "WORK" stands for; when empty, "WORK" is left as it is.
std::string gLibWorkAlias;

std::string lib_ResolveWorkName(const std::string &inName) {
    return inName == "WORK" && !gLibWorkAlias.empty() ? gLibWorkAlias : inName;
}

bool lib_FindSameLibraryName(const std::string &inName, std::string &outCanonical) {
    T_LibraryEntry *work = lib_WorkLibrary();
    if (work == nullptr)
        return false;
    auto known = work->mTwins.find(inName);
    // An empty answer is cached as well, so the paths are compared once per name until
    // settings_Forget runs. outCanonical is left untouched when no twin is found.
    if (known == work->mTwins.end())
        known = work->mTwins.emplace(inName, settings_Twin(work, inName)).first;
    if (known->second.empty())
        return false;
    outCanonical = known->second;
    // The unit under analysis then refers to the library by that name.
    sem_AddReferencedLibrary(outCanonical.c_str());
    return true;
}

// Gives the path as the table stores it, which may be relative to the working library;
// lib_LogicalLibraryPath resolves it. An unknown name ends in a fatal message, so callers that
// must not fail ask lib_IsKnownLibraryName first.
std::string lib_PhysicalNameOf(const std::string &inName) {
    T_LibraryEntry *work = lib_WorkLibrary();
    if (inName == "WORK")
        return work != nullptr ? work->mPath : std::string();
    if (work != nullptr) {
        size_t index = settings_IndexOf(work, inName);
        if (index != std::string::npos)
            return work->mMappings[index].second;
    }
    // The fixed words of the message take 53 characters, so 64 covers them and the terminator
    // beside the two names.
    std::vector<char> text(inName.size() + (work != nullptr ? work->mPath.size() : 0) + 64);
    snprintf(text.data(), text.size(), "Library %s is not referenced from the library %s (Add it)",
             inName.c_str(), work != nullptr ? work->mPath.c_str() : "");
    msg_RaiseFatal(text.data());
}

std::string lib_LogicalLibraryPath(const std::string &inName) {
    T_LibraryEntry *work = lib_WorkLibrary();
    if (work != nullptr) {
        auto known = work->mDirectories.find(inName);
        if (known != work->mDirectories.end())
            return known->second;
    }
    std::string physical = lib_PhysicalNameOf(inName);
    // The working library's own path needs no joining and is not cached.
    if (inName == "WORK" || work == nullptr)
        return physical;
    return work->mDirectories[inName] = lib_JoinPath(physical.c_str(), work->mPath);
}

bool lib_IsKnownLibraryName(const std::string &inName) {
    T_LibraryEntry *work = lib_WorkLibrary();
    return inName == "WORK" ||
           (work != nullptr && settings_IndexOf(work, inName) != std::string::npos);
}

T_LibraryEntry *lib_FindOpenWorkLibrary(T_LibraryReport inReport) {
    return lib_FindOpenLibrary("WORK", inReport);
}

void lib_SetMapping(const std::string &inName, const std::string &inPath) {
    T_LibraryEntry *work = lib_WorkLibrary();
    if (work == nullptr)
        return;
    work->mDirty = true;
    settings_Forget(work);
    // An existing pair is overwritten where it stands, even a global one, and then in this table
    // only: gGlobalMappings keeps its path. The new path is stored as given, without being made
    // relative.
    size_t index = settings_IndexOf(work, inName);
    if (index != std::string::npos)
        work->mMappings[index].second = inPath;
    else
        settings_InsertOwn(work, {inName, inPath});
}

int lib_AddReference(const std::string &inBase, const std::string &inName,
                     const std::string &inPath) {
    T_LibraryEntry *work = lib_WorkLibrary();
    if (work == nullptr)
        return 1;
    // With an empty inBase the path is taken as it is, so it must already be absolute for the
    // comparison below to match.
    std::string absolute = inBase.empty() ? inPath : lib_JoinPath(inPath.c_str(), inBase);
    size_t index = settings_IndexOf(work, inName);
    if (index != std::string::npos) {
        // The stored path is resolved before comparing because the table may hold it in relative
        // form. The same directory under the same name counts as success; a different one is
        // reported and the table is left alone.
        std::string existing = lib_JoinPath(work->mMappings[index].second.c_str(), work->mPath);
        if (existing == absolute)
            return 0;
        msg_PrintSeverity(1, "Physical mappings for library %s mismatch: %s and %s", inName.c_str(),
                          absolute.c_str(), existing.c_str());
        return 1;
    }
    // With the working library at "/p/work", "/p/ieee" is stored as "ieee", which stays right when
    // both directories move together.
    settings_InsertOwn(work, {inName, lib_MakeRelativePath(absolute, work->mPath)});
    session_Print("Reference to library %s (physical name : %s) added", inName.c_str(),
                  absolute.c_str());
    return 0;
}

// Returns 0 when the pair is removed, -1 for "WORK" or an unknown name, and 1 for a global pair,
// which only lib_RemoveGlobalMapping may take out.
int lib_RemoveMapping(const std::string &inName) {
    T_LibraryEntry *work = lib_WorkLibrary();
    size_t index = work != nullptr ? settings_IndexOf(work, inName) : std::string::npos;
    if (index == std::string::npos || inName == "WORK")
        return -1;
    // Erasing one of the leading global pairs here would shift the boundary that mGlobalCount
    // marks and break the match of positions with gGlobalMappings.
    if (index < work->mGlobalCount)
        return 1;
    work->mMappings.erase(work->mMappings.begin() + static_cast<long>(index));
    settings_Forget(work);
    work->mDirty = true;
    return 0;
}

void lib_SetGlobalMapping(const std::string &inName, const std::string &inPath) {
    if (inName == "WORK")
        return;
    for (T_Mapping &pair : gGlobalMappings)
        if (pair.first == inName) {
            pair.second = inPath;
            return;
        }
    gGlobalMappings.emplace_back(inName, inPath);
    for (T_LibraryEntry *library : gOpenLibraries) {
        if (library->mAliasTarget != nullptr)
            continue;
        auto &table = library->mMappings;
        settings_Forget(library);
        // The own pair of that name goes first, so the name does not occur twice. With one global
        // pair, [IEEE, A, B, WORK] and a new global B become [IEEE, A, WORK], then [IEEE, B, A,
        // WORK] with a count of 2.
        size_t index = settings_IndexOf(library, inName);
        if (index != std::string::npos && index >= library->mGlobalCount)
            table.erase(table.begin() + static_cast<long>(index));
        // Inserting at the end of the global part mirrors the append to gGlobalMappings, so a
        // global pair has the same index in both.
        table.insert(table.begin() + static_cast<long>(library->mGlobalCount), {inName, inPath});
        library->mGlobalCount++;
    }
}

int lib_RemoveGlobalMapping(const std::string &inName) {
    auto found = std::find_if(gGlobalMappings.begin(), gGlobalMappings.end(),
                              [&](const T_Mapping &inPair) { return inPair.first == inName; });
    if (found == gGlobalMappings.end())
        return 1;
    // The position is taken before the erase, which invalidates the iterator, and then serves as
    // the index of the same pair in the open tables.
    long position = found - gGlobalMappings.begin();
    gGlobalMappings.erase(found);
    for (T_LibraryEntry *library : gOpenLibraries)
        if (library->mAliasTarget == nullptr &&
            static_cast<size_t>(position) < library->mGlobalCount) {
            library->mMappings.erase(library->mMappings.begin() + position);
            settings_Forget(library);
            library->mGlobalCount--;
        }
    return 0;
}

// Tries the local setting file first and the one in the configuration directory only if the local
// one cannot be opened. Both outputs are cleared beforehand, so they stay empty when neither file
// is read.
void lib_LoadSettings(std::string &outWorkLibrary) {
    gSettingFilePath.clear();
    outWorkLibrary.clear();
    std::string local = lib_MakeAbsolutePath(kSettingsFileName);
    if (lib_ReadSettingFile(local, outWorkLibrary)) {
        gSettingFilePath = local;
        return;
    }
    std::string directory = platform_GetConfigDir();
    std::string user = directory + "/" + kSettingsFileName;
    if (!directory.empty() && lib_ReadSettingFile(user, outWorkLibrary))
        gSettingFilePath = user;
}

// Returns 0 only when the file cannot be opened, and 1 in the other cases, including a malformed
// file. An empty file counts as malformed.
int lib_ReadSettingFile(const std::string &inPath, std::string &outWorkLibrary) {
    std::vector<std::string> lines;
    if (!settings_ReadLines(inPath, lines))
        return 0;
    bool malformed = lines.empty();
    // A first line without "#" is itself the working library's path; the file is rewritten at once
    // in the form with headings.
    if (!malformed && (lines[0].empty() || lines[0][0] != '#')) {
        outWorkLibrary = platform_NormalizeSeparators(lines[0].c_str());
        std::string text = std::string(kSettingsHeader) + "\nWORK: " + outWorkLibrary + "\n" +
                           kSettingsSection + "\n";
        if (!lib_ReplaceFile(inPath, text))
            session_PrintError("Could not store library name in %s", inPath.c_str());
        return 1;
    }
    size_t line = 0;
    while (!malformed && line < lines.size() && !lines[line].empty() && lines[line][0] == '#')
        line++;
    if (!malformed) {
        // The first line after the headings must hold a colon and a value; the word before the
        // colon is not checked. Splitting at the first colon lets the value contain further ones.
        size_t colon = line < lines.size() ? lines[line].find(':') : std::string::npos;
        std::string value = colon == std::string::npos
                                ? std::string()
                                : settings_Trim(lines[line].substr(colon + 1));
        malformed = value.empty();
        if (!malformed)
            outWorkLibrary = platform_NormalizeSeparators(value.c_str());
        gGlobalMappings.clear();
    }
    for (line++; !malformed && line < lines.size(); line++) {
        const std::string &text = lines[line];
        // A line starting with "##" ends the mappings, while a single "#" only makes a comment.
        // The test is on the untrimmed line, so an indented "##" is a comment too.
        if (text.compare(0, 2, "##") == 0)
            break;
        std::string trimmed = settings_Trim(text);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        // In "IEEE  : ../ieee" the name ends at 4 and the path starts at 8, after the whole run of
        // blanks and colon. A line with a name alone makes the file malformed and drops the pairs
        // read so far.
        size_t end = trimmed.find_first_of(": \t");
        if (end == std::string::npos) {
            malformed = true;
            gGlobalMappings.clear();
            break;
        }
        size_t start = trimmed.find_first_not_of(": \t", end);
        std::string path = start == std::string::npos ? std::string() : trimmed.substr(start);
        // Relative paths are resolved against the directory of the setting file: "libs/a" in
        // "/home/u/QELT_ENV" becomes "/home/u/libs/a".
        gGlobalMappings.emplace_back(trimmed.substr(0, end), lib_JoinPath(path.c_str(), inPath));
    }
    if (malformed) {
        // The file is kept for its owner to mend; the next run starts without it.
        std::string kept = inPath + ".bad";
        bool moved = rename(inPath.c_str(), kept.c_str()) == 0;
        session_PrintError("File %s has wrong format and has been deleted", inPath.c_str());
        if (moved)
            session_Print("Its text is kept as %s", kept.c_str());
    }
    return 1;
}

bool lib_WriteSettingFile(const std::string &inPath, const std::string &inWorkPath,
                          bool inMustExist, bool inFull) {
    std::vector<std::string> lines;
    bool existed = settings_ReadLines(inPath, lines);
    if (!existed && inMustExist) {
        session_PrintError("Could not store library name in %s", inPath.c_str());
        return false;
    }
    std::string text;
    // Only a file that starts with a heading can be updated in place; one that is missing, empty
    // or without heading is written in full even when inFull is false.
    bool update = !inFull && !lines.empty() && !lines[0].empty() && lines[0][0] == '#';
    if (update) {
        size_t line = 0;
        for (; line < lines.size() && !lines[line].empty() && lines[line][0] == '#'; line++)
            text += lines[line] + "\n";
        // The text before the colon is kept, so the alignment survives: "WORK : /a" becomes "WORK
        // : /b". The lines after it are copied unchanged, comments included.
        size_t colon = line < lines.size() ? lines[line].find(':') : std::string::npos;
        if (colon != std::string::npos)
            text += lines[line].substr(0, colon) + ": " + inWorkPath + "\n";
        else
            text += "WORK : " + inWorkPath + "\n";
        for (line++; line < lines.size(); line++)
            text += lines[line] + "\n";
    } else {
        // The width starts at the length of "WORK", which keeps width - 4 from wrapping below
        // zero. With "UTILS" as the longest name it is 5, and "WORK" gets one more blank to align
        // the colons.
        size_t width = 4;
        for (const T_Mapping &pair : gGlobalMappings)
            width = std::max(width, pair.first.size());
        text = std::string(kSettingsHeader) + "\n";
        text += "WORK " + std::string(width - 4, ' ') + ": " + inWorkPath + "\n";
        text += std::string(kSettingsSection) + "\n";
        for (const T_Mapping &pair : gGlobalMappings)
            text += pair.first + " " + std::string(width - pair.first.size(), ' ') + ": " +
                    pair.second + "\n";
    }
    if (!lib_ReplaceFile(inPath, text)) {
        session_PrintError("Could not store library name in %s", inPath.c_str());
        return false;
    }
    if (!inFull)
        session_Print("Working library is : %s", inWorkPath.c_str());
    return true;
}

bool lib_SaveSettings(const std::string &inWorkPath) {
    // A file already in use must still exist and is only updated. A default file may be created,
    // and its path is recorded only once the write has succeeded.
    if (!gSettingFilePath.empty())
        return lib_WriteSettingFile(gSettingFilePath, inWorkPath, true, false);
    std::string path = settings_DefaultPath();
    if (!lib_WriteSettingFile(path, inWorkPath, false, false))
        return false;
    gSettingFilePath = path;
    return true;
}

bool lib_SaveSettingsAll() {
    T_LibraryEntry *work = lib_WorkLibrary();
    std::string workPath = work != nullptr ? work->mPath : std::string();
    if (gSettingFilePath.empty())
        gSettingFilePath = settings_DefaultPath();
    return lib_WriteSettingFile(gSettingFilePath, workPath, false, true);
}
