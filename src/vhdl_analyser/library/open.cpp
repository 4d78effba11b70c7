// Opening libraries: the index with its state and stamps, the merged mapping table, the unit
// table filled from the kind subdirectories, and the index written back.
#include "vhdl_analyser/library/open.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/directories.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/listing.h"
#include "vhdl_analyser/library/paths.h"
#include "vhdl_analyser/library/reporting.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/session/text.h"

// Keeps the open libraries in one list, with the working library in the first slot and the others,
// or aliases to them, behind it. Opening reads and checks the index, merges its mappings with the
// global ones and fills the unit table from the kind subdirectories. Units are found through hash
// buckets whose entries hold an index into three parallel vectors of names, primaries and kinds.
// The working library has to be opened before any other can be registered, and changed mappings
// reach the disk only through lib_RewriteIndex, which must run before the libraries are closed.
std::vector<T_LibraryEntry *> gOpenLibraries;

namespace {

// Gives a bucket number below 1023. The remainder is taken at each character, so the product stays
// small: "AB" gives 65, then (65 * 211 + 66) % 1023 = 482. Bytes above 127 count as negative and
// wrap in unsigned arithmetic, which still yields a valid bucket.
uint32_t open_Hash(const std::string &inName) {
    uint32_t hash = 0;
    for (char c : inName)
        hash = (hash * 211 +
                static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)))) %
               kLibraryBuckets;
    return hash;
}

// The bucket chains own the unit entries, so each is deleted once there; mNextSecondary and
// mAliasTarget only borrow and are not followed.
void open_Free(T_LibraryEntry *inLibrary) {
    for (T_UnitEntry *&head : inLibrary->mBuckets)
        while (head != nullptr) {
            T_UnitEntry *next = head->mNext;
            delete head;
            head = next;
        }
    delete inLibrary;
}

// Replays the mappings and units of a library that is already in memory, so a caller asking for it
// again gets a report without a new scan.
void open_Report(const T_LibraryEntry *inLibrary, T_LibraryReport inReport, bool inAgain) {
    if (inReport == nullptr)
        return;
    for (const T_Mapping &pair : inLibrary->mMappings)
        inReport(pair.first.c_str(), pair.second.c_str(), "L");
    for (size_t i = 0; i < inLibrary->mUnitNames.size(); i++) {
        int kind = inLibrary->mKinds[i];
        if (kind == 0)
            continue;
        // lib_UnitKindText receives the signed kind and so can tell an obsolete unit; the plain
        // name is built from the absolute value.
        std::string text = inAgain ? lib_UnitKindText(kind) : lib_UnitKindName(std::abs(kind));
        inReport(inLibrary->mUnitNames[i].c_str(), inLibrary->mPrimaryNames[i].c_str(),
                 text.c_str());
    }
}

void open_ScanUnitFiles(T_LibraryEntry *ioLibrary, T_LibraryReport inReport, bool inGrouped) {
    // Kinds are scanned in rising order, which puts entities (1) in the table before their
    // architectures (2): lib_AddUnit links a secondary only to a primary already entered. A kind
    // whose directory cannot be listed is passed over.
    for (int kind = 1; kind < kUnitKindCount; kind++) {
        std::vector<std::string> files;
        if (!platform_ListDirectory(ioLibrary->mPath + "/" + lib_UnitKindDirectory(kind), files))
            continue;
        for (const std::string &file : files) {
            std::string name, primary;
            bool obsolete = false;
            // "__" names are backup copies: no VHDL name begins with "_".
            if (file.find(".vif") == std::string::npos || file.compare(0, 2, "__") == 0 ||
                !lib_DecodeFileName(file, name, primary, obsolete))
                continue;
            // A plain file and its compressed companion are one unit.
            if (lib_FindUnitEntry(ioLibrary, name) != nullptr)
                continue;
            lib_AddUnit(ioLibrary, name, primary, static_cast<int8_t>(obsolete ? -kind : kind),
                        inGrouped);
            if (inReport != nullptr)
                inReport(name.c_str(), primary.c_str(), lib_UnitKindName(kind));
        }
    }
}

// Checks the mapping pair read from the library against the working library or the global
// list; false when it is to be dropped.
bool open_MergePair(T_LibraryEntry *ioLibrary, T_Mapping &ioPair, bool inIsWork) {
    // Resolved against the library's own directory, so that different spellings of one place can
    // be compared.
    std::string resolved = lib_JoinPath(ioPair.second.c_str(), ioLibrary->mPath);
    if (inIsWork) {
        // Only the leading pairs from the setting file are compared. A global mapping wins over
        // the library's own pair of that name, which is dropped even when both agree, so the name
        // is not entered twice.
        for (size_t i = 0; i < ioLibrary->mGlobalCount; i++)
            if (ioLibrary->mMappings[i].first == ioPair.first) {
                if (resolved != ioLibrary->mMappings[i].second &&
                    lib_ReportsMessage(VIF_LOGICAL_LIBRARY_MISMATCH))
                    session_PrintError("Physical mappings for library %s mismatch: %s and %s",
                                       ioPair.first.c_str(), resolved.c_str(),
                                       ioLibrary->mMappings[i].second.c_str());
                return false;
            }
        return true;
    }
    T_LibraryEntry *work = lib_WorkLibrary();
    if (work == nullptr)
        return true;
    // For any other library the pair is kept, but the working library's mapping replaces a
    // differing path: one logical name should mean one directory throughout a session.
    for (const T_Mapping &pair : work->mMappings)
        if (pair.first == ioPair.first) {
            std::string other = lib_JoinPath(pair.second.c_str(), work->mPath);
            if (other != resolved) {
                if (lib_ReportsMessage(VIF_LOGICAL_LIBRARY_MISMATCH))
                    session_PrintError("Physical mappings for library %s mismatch: %s and %s",
                                       ioPair.first.c_str(), resolved.c_str(), other.c_str());
                ioPair.second = pair.second;
            }
        }
    return true;
}

} // namespace

// Returns null when the library is refused. A registered library belongs to gOpenLibraries; an
// unregistered one belongs to the caller, who must free it. When an alias is made, the result is
// the full record it refers to, so callers always get the one holding the units.
T_LibraryEntry *lib_OpenLibrary(const std::string &inLogicalName, const std::string &inPath,
                                T_LibraryReport inReport, bool inIsWork, bool inRegister,
                                bool inScanUnits, bool inGrouped) {
    if (inPath.empty())
        return nullptr;
    T_LibraryEntry *work = lib_WorkLibrary();
    // A registered library's relative path is taken from the working library's directory, so this
    // must be worked out while that library is still open.
    std::string path = !inIsWork && inRegister && work != nullptr
                           ? lib_JoinPath(inPath.c_str(), work->mPath)
                           : lib_MakeAbsolutePath(inPath.c_str());
    if (inRegister) {
        if (inIsWork) {
            // Frees the previous working library and all others before the new index is read:
            // earlier pointers become invalid, and a refused index leaves nothing open.
            lib_CloseAllLibraries();
        } else {
            // An empty list means no working library yet; registering here would put another
            // library in the first slot.
            if (gOpenLibraries.empty())
                return nullptr;
            // A name already open is answered from memory without comparing its path with inPath.
            if (T_LibraryEntry *open = lib_FindOpenLibrary(inLogicalName, inReport))
                return open;
            // A directory already open under another name gets only an alias record, so its units
            // exist once in memory. Aliases are skipped as targets, which keeps each alias one
            // step from a full record.
            for (T_LibraryEntry *open : gOpenLibraries)
                if (open->mAliasTarget == nullptr && open->mPath == path) {
                    auto *alias = new T_LibraryEntry;
                    alias->mLogicalName = inLogicalName;
                    alias->mPath = path;
                    alias->mAliasTarget = open;
                    // Growing the list can invalidate the iterators of the loop around it, so the
                    // function has to return without going round again.
                    gOpenLibraries.push_back(alias);
                    open_Report(open, inReport, true);
                    return open;
                }
        }
    }
    T_IndexFile index;
    bool opened = false;
    if (!lib_ReadIndex(path, index, opened)) {
        // A malformed index has already been reported by lib_ReadIndex; only one that could not be
        // opened needs the further check.
        if (!opened)
            lib_CheckVersionStamp(path);
        return nullptr;
    }
    if (lib_CheckIndexState(index.mWords[0], index.mWords[1], index.mWords[2], index.mWords[3],
                            path) != 0)
        return nullptr;
    auto *library = new T_LibraryEntry;
    library->mLogicalName = inLogicalName;
    library->mPath = path;
    library->mLibraryWord = index.mWords[10];
    // The order of the table is a rule lib_RewriteIndex depends on: global pairs first, counted by
    // mGlobalCount, then the library's own, and for a working library "WORK" last.
    library->mMappings = gGlobalMappings;
    library->mGlobalCount = gGlobalMappings.size();
    for (T_Mapping &pair : index.mMappings)
        if (open_MergePair(library, pair, inIsWork))
            library->mMappings.push_back(pair);
    if (inIsWork)
        library->mMappings.emplace_back("WORK", path);
    if (inRegister)
        gOpenLibraries.push_back(library);
    if (inReport != nullptr)
        for (const T_Mapping &pair : library->mMappings)
            inReport(pair.first.c_str(), pair.second.c_str(), "L");
    // The units are reported during the scan, after the mappings; without a scan the unit table
    // stays empty.
    if (inScanUnits)
        open_ScanUnitFiles(library, inReport, inGrouped);
    return library;
}

T_LibraryEntry *lib_OpenWorkLibrary(const std::string &inPath, T_LibraryReport inReport) {
    return lib_OpenLibrary("WORK", inPath, inReport, true, true, true, false);
}

// Grouping places each secondary unit directly behind its primary's earlier ones in the table,
// where the plain open leaves them in scan order.
T_LibraryEntry *lib_OpenWorkLibraryGrouped(const std::string &inPath, T_LibraryReport inReport) {
    return lib_OpenLibrary("WORK", inPath, inReport, true, true, true, true);
}

T_LibraryEntry *lib_OpenWorkLibraryQuiet(const std::string &inPath) {
    return lib_OpenWorkLibrary(inPath, nullptr);
}

T_LibraryEntry *lib_OpenLibraryByName(const std::string &inName, T_LibraryReport inReport) {
    return lib_OpenLibrary(inName, lib_PhysicalNameOf(inName), inReport, false, true, true, false);
}

T_LibraryEntry *lib_OpenLibraryQuiet(const std::string &inName) {
    // "WORK" is not opened on demand: without a working library the result is null.
    if (inName == "WORK")
        return lib_WorkLibrary();
    // An open library is found by name before its mapping is resolved into a path.
    T_LibraryEntry *open = lib_FindOpenLibrary(inName, nullptr);
    return open != nullptr ? open : lib_OpenLibraryByName(inName, nullptr);
}

int lib_UnitKindOf(const std::string &inLibrary, const std::string &inUnit) {
    T_LibraryEntry *library = lib_OpenLibraryQuiet(inLibrary);
    T_UnitEntry *entry = library != nullptr ? lib_FindUnitEntry(library, inUnit) : nullptr;
    return entry != nullptr ? std::abs(library->mKinds[entry->mIndex]) : 0;
}

bool lib_ReadLibraryMappings(const std::string &inPath, std::vector<T_Mapping> &outMappings) {
    // Opened as a working library but not registered, so the global mappings and "WORK" are merged
    // in while the libraries already open stay untouched. Nothing else owns the record, hence the
    // free below.
    T_LibraryEntry *library = lib_OpenLibrary("WORK", inPath, nullptr, true, false, false, false);
    if (library == nullptr)
        return false;
    outMappings = library->mMappings;
    open_Free(library);
    return true;
}

T_LibraryEntry *lib_FindOpenLibrary(const std::string &inLogicalName, T_LibraryReport inReport) {
    for (T_LibraryEntry *library : gOpenLibraries)
        if (library->mLogicalName == inLogicalName) {
            // Follows the alias, whose own unit table is empty. Names are compared exactly, case
            // included.
            T_LibraryEntry *target =
                library->mAliasTarget != nullptr ? library->mAliasTarget : library;
            open_Report(target, inReport, true);
            return target;
        }
    return nullptr;
}

T_LibraryEntry *lib_WorkLibrary() {
    // The working library is recognised by position and name together; callers must expect null.
    if (gOpenLibraries.empty() || gOpenLibraries[0]->mLogicalName != "WORK")
        return nullptr;
    return gOpenLibraries[0];
}

// Writes nothing back, so unsaved mapping changes are lost here. Every T_LibraryEntry and
// T_UnitEntry pointer into these libraries is invalid afterwards.
int lib_CloseAllLibraries() {
    for (T_LibraryEntry *library : gOpenLibraries)
        open_Free(library);
    gOpenLibraries.clear();
    return 0;
}

void lib_RewriteIndex(T_LibraryEntry *inLibrary, bool inIsWork) {
    if (inLibrary == nullptr || !inLibrary->mDirty)
        return;
    // The index is read again from disk so that the words not replaced below are carried over
    // unchanged.
    T_IndexFile index;
    bool opened = false;
    if (!lib_ReadIndex(inLibrary->mPath, index, opened)) {
        if (!opened) {
            session_PrintError("QELT is unable to open file %s/%s", inLibrary->mPath.c_str(),
                               kIndexFileName);
            lib_CheckVersionStamp(inLibrary->mPath);
        }
        return;
    }
    if (lib_CheckIndexState(index.mWords[0], index.mWords[1], index.mWords[2], index.mWords[3],
                            inLibrary->mPath) != 0)
        return;
    // The new index is complete before it replaces the old one, so it is never seen busy.
    index.mWords[0] = lib_MarkValid(index.mWords[0]);
    index.mWords[10] = inLibrary->mLibraryWord;
    // Leaves out the global pairs and the final "WORK", which are added afresh at each open. With
    // 3 global pairs, 2 own and "WORK", end is 5 and pairs 3 and 4 are written. inIsWork must
    // match the way the library was opened, or the wrong pair is cut off.
    size_t end = inLibrary->mMappings.size() - (inIsWork ? 1 : 0);
    index.mMappings.assign(inLibrary->mMappings.begin() +
                               static_cast<long>(inLibrary->mGlobalCount),
                           inLibrary->mMappings.begin() + static_cast<long>(end));
    // A failed write keeps the library dirty, so a later save tries again.
    if (lib_WriteIndex(inLibrary->mPath, index))
        inLibrary->mDirty = false;
}

void lib_SaveWorkIndex() {
    lib_RewriteIndex(lib_WorkLibrary(), true);
}

int lib_CloseWorkLibrary() {
    // Saving comes first because closing frees the mappings the index is written from.
    lib_SaveWorkIndex();
    return lib_CloseAllLibraries();
}

bool lib_CheckStamps(const std::string &inPath, uint32_t inVersion, uint32_t inLanguage,
                     uint32_t inCompilerKind) {
    char version[4];
    lib_UnpackStamp(inVersion, version);
    // A zero language or compiler word is accepted as well as this compiler's own value. The
    // version test skips the first of the four unpacked characters; the other three are the ones
    // printed as the version.
    bool compatible = (inLanguage == 0 || inLanguage == kIndexAmsStamp) &&
                      (inCompilerKind == 0 || inCompilerKind == kIndexStandardCompiler) &&
                      session_IsCompatibleVersion(version + 1);
    // With the message turned off an incompatible library is still refused, only silently.
    // Otherwise the first mismatch decides the text, in the order language, compiler kind,
    // version.
    if (compatible || !lib_ReportsMessage(VIF_INCOMPATIBLE_LIBRARY_VERSION))
        return compatible;
    if (inLanguage != 0 && inLanguage != kIndexAmsStamp) {
        session_Print("Library \"%s\" was created for the %s language%s", inPath.c_str(),
                      (inLanguage & kIndexAmsStamp) ? "VHDL-AMS" : "",
                      text_HasAtMostOneBit(inLanguage) ? " only" : "s");
        session_Print("This copy of the compiler is for the %s language%s", "VHDL-AMS", " only");
        session_PrintError("They are not compatible");
        return false;
    }
    if (inCompilerKind != 0 && inCompilerKind != kIndexStandardCompiler) {
        session_Print("Library \"%s\" was created by a %s compiler", inPath.c_str(), "standard");
        session_Print("This copy of the compiler is %s", "standard");
        session_PrintError("They are not compatible");
        return false;
    }
    session_Print("Library \"%s\" was created with version %c.%c.%c", inPath.c_str(), version[1],
                  version[2], version[3]);
    session_Print("This copy of the compiler has version %c.%c.%c", kSessionMajor, kSessionMinor,
                  kSessionRevision);
    session_PrintError("They are not compatible");
    return false;
}

T_UnitEntry *lib_FindUnitEntry(const T_LibraryEntry *inLibrary, const std::string &inName) {
    // Entries store no name: each is compared through its index, so indices must follow every
    // shift in the vectors.
    for (T_UnitEntry *entry = inLibrary->mBuckets[open_Hash(inName)]; entry != nullptr;
         entry = entry->mNext)
        if (inLibrary->mUnitNames[entry->mIndex] == inName)
            return entry;
    return nullptr;
}

// Does not look for an existing unit of the same name; callers check first, as the directory scan
// does. The returned index holds only until a grouped insertion moves the unit.
uint32_t lib_AddUnit(T_LibraryEntry *inLibrary, const std::string &inName,
                     const std::string &inPrimary, int8_t inKind, bool inGrouped) {
    auto index = static_cast<uint32_t>(inLibrary->mUnitNames.size());
    auto *entry = new T_UnitEntry{index, nullptr, nullptr};
    T_UnitEntry **bucket = &inLibrary->mBuckets[open_Hash(inName)];
    while (*bucket != nullptr)
        bucket = &(*bucket)->mNext;
    *bucket = entry;
    // A secondary whose primary has not been entered yet stays unlinked and goes to the end of the
    // table.
    T_UnitEntry *primary = inPrimary == "@" ? nullptr : lib_FindUnitEntry(inLibrary, inPrimary);
    if (primary != nullptr) {
        // Appending at the tail keeps the secondaries in the order they were added, which grouping
        // relies on to find the end of the block.
        T_UnitEntry *last = primary;
        while (last->mNextSecondary != nullptr)
            last = last->mNextSecondary;
        last->mNextSecondary = entry;
        if (inGrouped) {
            // Secondaries follow their primary: later units move up by one.
            index = last->mIndex + 1;
            // With A at 0, its secondary X at 1 and B at 2, adding Y under A gives index 2: B
            // moves to 3 and Y takes its place. The new entry is left out of the shift because its
            // index is set afterwards.
            for (T_UnitEntry *head : inLibrary->mBuckets)
                for (T_UnitEntry *scan = head; scan != nullptr; scan = scan->mNext)
                    if (scan != entry && scan->mIndex >= index)
                        scan->mIndex++;
            entry->mIndex = index;
        }
    }
    // All three vectors are inserted into at the same position, as one index serves them all.
    inLibrary->mUnitNames.insert(inLibrary->mUnitNames.begin() + index, inName);
    inLibrary->mPrimaryNames.insert(inLibrary->mPrimaryNames.begin() + index, inPrimary);
    inLibrary->mKinds.insert(inLibrary->mKinds.begin() + index, inKind);
    return index;
}

int lib_FindUnit(const char *inName, std::string &outName) {
    T_LibraryEntry *work = lib_WorkLibrary();
    if (work == nullptr)
        return -1;
    std::vector<const char *> table;
    // An empty name gets a placeholder instead of being left out, so that positions in the table
    // remain unit indices.
    for (const std::string &name : work->mUnitNames)
        table.push_back(name.empty() ? "\x01" : name.c_str());
    table.push_back(nullptr);
    outName = inName;
    int found = lib_MatchName(outName.c_str(), table.data());
    // Only a plain miss leads to the upper-case attempt; an ambiguous prefix, below -1, is
    // returned at once. outName keeps the spelling tried last.
    if (found != -1)
        return found;
    outName = text_UpcaseUnquoted(inName);
    found = lib_MatchName(outName.c_str(), table.data());
    // Verilog modules and primitives keep the case they were written in.
    if (found >= 0 && (std::abs(work->mKinds[found]) == 12 || std::abs(work->mKinds[found]) == 13))
        return -1;
    return found;
}

std::string lib_LastCompiledArchitecture(const std::string &inLibrary,
                                         const std::string &inEntity) {
    // Searches only libraries already open and does not open one.
    T_LibraryEntry *library = lib_FindOpenLibrary(text_UpcaseCopy(inLibrary.c_str()), nullptr);
    std::string entity = text_UpcaseCopy(inEntity.c_str());
    T_UnitEntry *entry = library != nullptr ? lib_FindUnitEntry(library, entity) : nullptr;
    // The signed kind is compared, so an obsolete entity (-1) gives an empty result, and obsolete
    // architectures (-2) are passed over below.
    if (entry == nullptr || library->mKinds[entry->mIndex] != 1)
        return std::string();
    std::string best;
    uint32_t bestTime = 0;
    for (T_UnitEntry *scan = entry->mNextSecondary; scan != nullptr; scan = scan->mNextSecondary) {
        uint32_t time = 0, second = 0;
        const std::string &name = library->mUnitNames[scan->mIndex];
        // Architectures whose file cannot be read are ignored. Equal times favour the later one in
        // the chain: with times 100, 200 and 200 the third is returned.
        if (library->mKinds[scan->mIndex] == 2 &&
            lib_GetUnitTimes(false, inLibrary, name, time, second) &&
            (best.empty() || time >= bestTime)) {
            best = name;
            bestTime = time;
        }
    }
    return best;
}
