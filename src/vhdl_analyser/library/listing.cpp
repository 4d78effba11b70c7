// Unit headers (times, dependencies) read from unit files, and the library listing.
#include "vhdl_analyser/library/listing.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/units.h"
#include "vhdl_analyser/semantics_sm/messages.h"

namespace {

// Reads facts straight out of stored unit files and prints the working library's contents. A
// logical library name and a unit name become a path through the open library's unit table, the
// file is read whole, and header words are then followed as references into the body.
// lib_ReadUnitHeader must succeed before the other readers are used, because it proves the header
// is present and sets mBodyWords, the limit the body readers check against. The listing takes the
// same route to date each unit.
constexpr int kListingHeaderWords = 22;
constexpr uint32_t kListingBodyOffset = kListingHeaderWords * 4;

} // namespace

bool lib_UnitFilePath(const std::string &inLibrary, const std::string &inUnit,
                      std::string &outPath) {
    T_LibraryEntry *library = lib_OpenLibraryQuiet(inLibrary);
    if (library == nullptr)
        return false;
    std::string name = inUnit, prefix;
    T_UnitEntry *entry = lib_FindUnitEntry(library, name);
    // Backup copies have no table entry of their own, so the live unit is looked up without the
    // "__" and the prefix goes back on the file name only.
    if (entry == nullptr && gLibBackupLookup && name.compare(0, 2, "__") == 0) {
        prefix = "__";
        name.erase(0, 2);
        entry = lib_FindUnitEntry(library, name);
    }
    std::string encoded = lib_EncodeFileName(name);
    if (entry == nullptr || encoded.empty())
        return false;
    // The sign of the kind marks an obsolete unit: the directory comes from the absolute value,
    // the suffix from the sign.
    int kind = library->mKinds[entry->mIndex];
    outPath = library->mPath + "/" + lib_UnitKindDirectory(std::abs(kind)) + "/" + prefix +
              encoded + (kind < 0 ? ".vif.obs" : ".vif");
    return true;
}

bool lib_ReadUnitHeader(const std::string &inLibrary, const std::string &inUnit,
                        T_UnitFile &outFile) {
    std::string path;
    if (!lib_UnitFilePath(inLibrary, inUnit, path) || !lib_ReadWholeFile(path, outFile.mBytes))
        return false;
    if (outFile.mBytes.size() < kListingBodyOffset)
        return false;
    // Word 19 holds the body's length in words. Dividing the bytes left avoids overflow for a huge
    // count: a 188-byte file has (188 - 88) / 4 = 25 body words, so a count of 26 is refused.
    uint32_t words = lib_UnitHeaderWord(outFile, 19);
    if (words > (outFile.mBytes.size() - kListingBodyOffset) / 4)
        return false;
    outFile.mBodyWords = words;
    return true;
}

// Counts words from the start of the file and checks no bound: callers pass an index below 22 or
// one already tested against mBodyWords.
uint32_t lib_UnitHeaderWord(const T_UnitFile &inFile, int inWord) {
    return lib_WordAt(reinterpret_cast<const unsigned char *>(inFile.mBytes.data()) +
                      4 * static_cast<size_t>(inWord));
}

bool lib_UnitBodyWord(const T_UnitFile &inFile, uint32_t inReference, uint32_t &outWord) {
    // Reference 0 stands for "none". On failure outWord keeps its value, so callers set a default
    // first. Reference 5 is word 27 of the file.
    if (inReference == 0 || inReference >= inFile.mBodyWords)
        return false;
    outWord = lib_UnitHeaderWord(inFile, kListingHeaderWords + static_cast<int>(inReference));
    return true;
}

const char *lib_UnitBodyText(const T_UnitFile &inFile, uint32_t inReference) {
    if (inReference == 0 || inReference >= inFile.mBodyWords)
        return nullptr;
    // References count words, also for texts: reference 5 starts at byte 88 + 20 = 108. The
    // returned pointer lies inside mBytes and lasts only as long as that string is unchanged.
    size_t start = kListingBodyOffset + 4 * static_cast<size_t>(inReference);
    size_t end = kListingBodyOffset + 4 * static_cast<size_t>(inFile.mBodyWords);
    // The text must end inside the body.
    if (memchr(inFile.mBytes.data() + start, '\0', end - start) == nullptr)
        return nullptr;
    return inFile.mBytes.data() + start;
}

bool lib_GetUnitInfo(bool inWantText, const std::string &inLibrary, const std::string &inUnit,
                     std::string *outSourceFile, int32_t &outOffset, int32_t &outLine,
                     int32_t &outColumn) {
    outOffset = outLine = outColumn = -1;
    if (outSourceFile != nullptr)
        outSourceFile->clear();
    T_UnitFile file;
    // Without a wanted text an unreadable file still counts as success, and the positions stay at
    // -1.
    if (!lib_ReadUnitHeader(inLibrary, inUnit, file))
        return !inWantText;
    outLine = static_cast<int32_t>(lib_UnitHeaderWord(file, 3));
    outOffset = static_cast<int32_t>(lib_UnitHeaderWord(file, 4));
    outColumn = static_cast<int32_t>(lib_UnitHeaderWord(file, 5));
    if (inWantText && outSourceFile != nullptr) {
        const char *name = lib_UnitBodyText(file, lib_UnitHeaderWord(file, 8));
        *outSourceFile = name != nullptr ? name : "";
    }
    return true;
}

bool lib_GetUnitTimes(bool inWantSecond, const std::string &inLibrary, const std::string &inUnit,
                      uint32_t &outTime1, uint32_t &outTime2) {
    outTime1 = 0;
    outTime2 = 0;
    T_UnitFile file;
    if (!lib_ReadUnitHeader(inLibrary, inUnit, file))
        return false;
    // A stamp that is absent from the body leaves its time at 0 and the result true: true only
    // means that the file was read.
    lib_UnitBodyWord(file, lib_UnitHeaderWord(file, 9), outTime1);
    if (inWantSecond)
        lib_UnitBodyWord(file, lib_UnitHeaderWord(file, 10), outTime2);
    return true;
}

bool lib_GetUnitDependencies(const std::string &inLibrary, const std::string &inUnit,
                             uint32_t &outTime,
                             std::vector<std::pair<std::string, std::string>> &outDependencies) {
    outTime = 0;
    outDependencies.clear();
    T_UnitFile file;
    if (!lib_ReadUnitHeader(inLibrary, inUnit, file))
        return false;
    lib_UnitBodyWord(file, lib_UnitHeaderWord(file, 9), outTime);
    uint32_t names = lib_UnitHeaderWord(file, 14);
    uint32_t libraries = lib_UnitHeaderWord(file, 15);
    uint32_t flags = lib_UnitHeaderWord(file, 16);
    const char *flagBytes = lib_UnitBodyText(file, flags);
    // Names and libraries are tables of words, flags a table of bytes that may run to the body's
    // end: with 100 body words and flags at 90, 40 bytes. Without flags the count is 0, which also
    // keeps the null pointer from being read below.
    size_t flagCount = flagBytes != nullptr ? 4 * (file.mBodyWords - flags) : 0;
    // The parallel tables are used from entry 1 and carry no count; the first missing reference or
    // empty name ends them.
    for (uint32_t i = 1;; i++) {
        uint32_t nameReference = 0, libraryReference = 0;
        if (!lib_UnitBodyWord(file, names + i, nameReference) ||
            !lib_UnitBodyWord(file, libraries + i, libraryReference))
            break;
        const char *name = lib_UnitBodyText(file, nameReference);
        const char *library = lib_UnitBodyText(file, libraryReference);
        if (name == nullptr || name[0] == '\0' || library == nullptr)
            break;
        // An unflagged entry is passed over without ending the walk, since flagged ones may
        // follow.
        if (i >= flagCount || flagBytes[i] == 0)
            continue;
        std::string libraryName = library;
        // A stored "WORK" means the library holding the unit, so it takes the name the caller used
        // for that library.
        if (libraryName == "WORK" && inLibrary != "WORK")
            libraryName = inLibrary;
        outDependencies.emplace_back(libraryName, name);
    }
    // False also covers a readable unit with no flagged dependency; outTime is then still filled
    // in.
    return !outDependencies.empty();
}

void lib_ListMappings() {
    T_LibraryEntry *work = lib_WorkLibrary();
    if (work == nullptr)
        return;
    for (const T_Mapping &pair : work->mMappings)
        session_Print("logical %s is \"%s\"", pair.first.c_str(), pair.second.c_str());
    // Current units are printed first in table order, obsolete ones in a second pass under their
    // own heading.
    bool singles = false;
    for (size_t i = 0; i < work->mKinds.size(); i++) {
        if (work->mKinds[i] > 0)
            lib_ListUnits(i);
        else
            singles = true;
    }
    if (!singles)
        return;
    session_Print("Singles:");
    for (size_t i = 0; i < work->mKinds.size(); i++)
        if (work->mKinds[i] < 0)
            lib_ListUnits(i);
}

// Needs an open working library and an index inside its unit table; neither is checked here.
void lib_ListUnits(size_t inIndex) {
    T_LibraryEntry *work = lib_WorkLibrary();
    int kind = work->mKinds[inIndex];
    std::string name = lib_UnitKindName(std::abs(kind));
    // Drops a one-character prefix, so "X_NAME" prints as "NAME".
    if (name.size() > 2 && name[1] == '_')
        name.erase(0, 2);
    if (kind <= 0)
        name = "OBSOLETE " + name;
    const std::string &unit = work->mUnitNames[inIndex];
    uint32_t time = 0, second = 0;
    std::string date = "unknown compilation date";
    if (lib_GetUnitTimes(false, "WORK", unit, time, second)) {
        auto seconds = static_cast<time_t>(time);
        char text[64];
        if (ctime_r(&seconds, text) != nullptr) {
            date = text;
            if (!date.empty() && date.back() == '\n')
                date.pop_back();
        }
    }
    // "@" in place of a primary name marks a primary unit. Secondaries are indented by "  |",
    // whose 3 characters plus 23 equal the 26 of the other format, so the columns line up.
    if (work->mPrimaryNames[inIndex] == "@")
        session_Print("%-26s %-20s (%s)", name.c_str(), unit.c_str(), date.c_str());
    else
        session_Print("  |%-23s %-20s (%s)", name.c_str(), unit.c_str(), date.c_str());
}
