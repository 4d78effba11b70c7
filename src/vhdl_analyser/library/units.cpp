// Library maintenance: obsolete units, deletion, purging, stored sources and update scripts.
#include "vhdl_analyser/library/units.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <vector>

#include "platform/directories.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/listing.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/paths.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"

namespace {

// Keeps three things in step for the working library: the unit files on disk, the per-slot arrays
// of names and kinds, and the linked entries that lead to them. The sign of a kind carries the
// state: positive is current, negative is obsolete with the file renamed to ".vif.obs", and 0 is
// an empty slot, which is why the directory is chosen by the absolute value. A unit is written by
// beginning a file, filling the returned stream and then committing or abandoning it; the index
// changes only after a successful commit. Update scripts come from a walk through the dependencies
// that lists outdated units in compilation order.
std::string units_KindDirectory(const T_LibraryEntry *inLibrary, int inKind) {
    return inLibrary->mPath + "/" + lib_UnitKindDirectory(std::abs(inKind));
}

// A word of a POSIX shell command line, quoted so that the shell takes it as it stands.
std::string units_ShellWord(const std::string &inText) {
    std::string quoted = "'";
    // A quote cannot be escaped inside single quotes, so it closes the word, adds an escaped quote
    // and opens the word again: it's becomes 'it'\''s'.
    for (char c : inText)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// State shared by one whole walk, so that a unit reached along several paths is judged and
// scheduled once.
struct T_UpdateWalk {
    FILE *mScript = nullptr;
    // Units are then only counted: no script line is written, and the ban on STD and IEEE is not
    // applied.
    bool mCheckOnly = false;
    int mScheduled = 0;
    // Per visited unit ("library.unit"): needs recompiling, and its analysis time.
    std::map<std::string, std::pair<bool, uint32_t>> mVisited;
};

bool units_VisitUnit(T_UpdateWalk &ioWalk, const std::string &inLibrary, const std::string &inUnit,
                     uint32_t &outTime);

void units_Schedule(T_UpdateWalk &ioWalk, const std::string &inLibrary, const std::string &inUnit) {
    // Counted before the early returns, because lib_UpdateLibrary takes its result from this
    // number even when nothing is written.
    ioWalk.mScheduled++;
    if (ioWalk.mCheckOnly)
        return;
    if (inLibrary == "STD" || inLibrary == "IEEE")
        msg_RaiseFatal("Cannot recompile within STD or IEEE: use command <createstd>");
    if (ioWalk.mScript == nullptr)
        return;
    const T_Options &options = gSession.mCommand;
    // The stored path may be relative to the working library, so it is joined to that library's
    // path before it goes into the script.
    std::string physical = lib_PhysicalNameOf(inLibrary);
    if (T_LibraryEntry *work = lib_WorkLibrary())
        physical = lib_JoinPath(physical.c_str(), work->mPath);
    const char *language = options.mLanguage == LANGUAGE_VHDL87   ? "87"
                           : options.mLanguage == LANGUAGE_VHDL93 ? "93"
                                                                  : "A";
    char line[4096];
    snprintf(line, sizeof line, "%s recomp %s -w %s -s %s -k %s%s%s%s -%s",
             units_ShellWord(gSession.mProgramName).c_str(), units_ShellWord(inUnit).c_str(),
             units_ShellWord(physical).c_str(), kSessionSeverityWords[options.mThreshold & 3],
             language, options.mVerbose ? " -v" : "", options.mListing ? " -l" : "",
             options.mCompress ? " -h" : "", options.mStoredSource ? "b" : "t");
    fprintf(ioWalk.mScript, "%s\n", line);
    if (options.mVerbose)
        session_Print("%s", line);
}

// Whether the unit needs recompiling: never analysed, or a direct dependency needs it or is
// newer. Dependencies are scheduled first, each unit once.
bool units_VisitUnit(T_UpdateWalk &ioWalk, const std::string &inLibrary, const std::string &inUnit,
                     uint32_t &outTime) {
    std::string key = inLibrary + "." + inUnit;
    auto visited = ioWalk.mVisited.find(key);
    if (visited != ioWalk.mVisited.end()) {
        outTime = visited->second.second;
        return visited->second.first;
    }
    // Entered before the dependencies are followed: a unit that is reached again during its own
    // visit finds this entry, and the recursion ends.
    ioWalk.mVisited[key] = {false, 0};
    std::vector<std::pair<std::string, std::string>> dependencies;
    // A unit that names no dependency has nothing to be out of date with.
    if (!lib_GetUnitDependencies(inLibrary, inUnit, outTime, dependencies)) {
        ioWalk.mVisited[key] = {false, outTime};
        return false;
    }
    // A time of 0 stands for a unit that was never analysed.
    bool needs = outTime == 0;
    // The loop does not stop at the first reason, so that every outdated dependency gets
    // scheduled. A unit analysed at 100 with a dependency at 120 needs recompiling; equal times do
    // not count as newer.
    for (const auto &[library, unit] : dependencies) {
        uint32_t time = 0;
        if (units_VisitUnit(ioWalk, library, unit, time) || time > outTime)
            needs = true;
    }
    ioWalk.mVisited[key] = {needs, outTime};
    // Scheduling after the loop puts dependencies first: if B uses A and A was never analysed, the
    // script lists A and then B.
    if (needs)
        units_Schedule(ioWalk, inLibrary, inUnit);
    return needs;
}

} // namespace

// Returns the stream to fill, or null if the file cannot be begun. The caller finishes outWrite
// with either lib_CommitUnitFile or lib_AbandonUnitFile.
FILE *lib_BeginUnitFile(const std::string &inUnit, int inKind, T_UnitWrite &outWrite) {
    T_LibraryEntry *work = lib_WorkLibrary();
    if (work == nullptr)
        return nullptr;
    std::string encoded = lib_EncodeFileName(inUnit);
    if (encoded.empty()) {
        session_PrintError("Unit name %s is too long for a file name", inUnit.c_str());
        return nullptr;
    }
    std::string directory = units_KindDirectory(work, inKind);
    std::string path = directory + "/" + encoded + ".vif";
    // A unit new to the library has no stored version to keep while its file is written; the
    // kind's directory is made when the first unit of the kind finds none.
    bool isNew = lib_FindUnitEntry(work, inUnit) == nullptr;
    bool created = isNew && platform_BeginNewFile(path.c_str(), outWrite.mFile);
    // errno is only meaningful right after the failed call, so this test must stay directly behind
    // it.
    if (!created && isNew && errno == ENOENT) {
        if (lib_MakeDirectory(directory) != 0) {
            session_PrintError("QELT is unable to create subdirectory %s in library %s",
                               lib_UnitKindDirectory(inKind), work->mPath.c_str());
            return nullptr;
        }
        created = platform_BeginNewFile(path.c_str(), outWrite.mFile);
    }
    if (!created && !platform_IsDirectory(directory) && lib_MakeDirectory(directory) != 0) {
        session_PrintError("QELT is unable to create subdirectory %s in library %s",
                           lib_UnitKindDirectory(inKind), work->mPath.c_str());
        return nullptr;
    }
    // Reached for a unit the library already holds, and for a new one whose file could not be
    // begun as new.
    if (!created && !platform_BeginReplacement(path.c_str(), outWrite.mFile)) {
        session_PrintError("QELT is unable to open file %s", path.c_str());
        return nullptr;
    }
    // The commit finds the index entry through these two fields; the index itself is not touched
    // yet.
    outWrite.mUnit = inUnit;
    outWrite.mKind = inKind;
    // The writer hands over the whole file at once: no buffer to size.
    setvbuf(outWrite.mFile.mFile, nullptr, _IONBF, 0);
    return outWrite.mFile.mFile;
}

bool lib_CommitUnitFile(T_UnitWrite &ioWrite) {
    T_LibraryEntry *work = lib_WorkLibrary();
    // Copied first, because the path is still needed after the commit has been handed the record.
    std::string path = ioWrite.mFile.mTarget;
    if (work == nullptr || !platform_CommitReplacement(ioWrite.mFile)) {
        session_PrintError("QELT is unable to open file %s", path.c_str());
        return false;
    }
    T_UnitEntry *entry = lib_FindUnitEntry(work, ioWrite.mUnit);
    // A compressed copy can only be one of a unit the library holds.
    if (entry != nullptr)
        unlink((path + ".zip").c_str());
    if (entry == nullptr) {
        // The part after the slash names the primary unit: "rtl/adder" belongs to "adder". A name
        // without a slash is itself a primary unit and gets "@".
        size_t slash = ioWrite.mUnit.find('/');
        std::string primary = slash == std::string::npos ? "@" : ioWrite.mUnit.substr(slash + 1);
        lib_AddUnit(work, ioWrite.mUnit, primary, static_cast<int8_t>(ioWrite.mKind), false);
        return true;
    }
    if (work->mPrimaryNames[entry->mIndex] == "@") {
        // Secondaries analysed against the replaced primary unit are out of date.
        T_UnitEntry *secondary = entry->mNextSecondary;
        entry->mNextSecondary = nullptr;
        while (secondary != nullptr) {
            // The successor is read before the link is cleared. The chain is taken apart because
            // these units no longer belong to the primary unit now stored.
            T_UnitEntry *next = secondary->mNextSecondary;
            secondary->mNextSecondary = nullptr;
            lib_MarkObsolete(secondary->mIndex);
            secondary = next;
        }
    }
    int8_t &kind = work->mKinds[entry->mIndex];
    // Also true when an obsolete unit is written again: with -3 stored and 3 written, the
    // ".vif.obs" file is removed and the kind becomes 3.
    if (kind != ioWrite.mKind) {
        std::string old = units_KindDirectory(work, kind) + "/" +
                          lib_EncodeFileName(ioWrite.mUnit) + (kind < 0 ? ".vif.obs" : ".vif");
        // Keeps the file just committed from being removed if both kinds lead to the same path.
        if (old != path)
            lib_RemoveFile(old);
        kind = static_cast<int8_t>(ioWrite.mKind);
    }
    return true;
}

void lib_AbandonUnitFile(T_UnitWrite &ioWrite) {
    platform_AbandonReplacement(ioWrite.mFile);
}

// Copies the stored file to the same directory under a "__" prefix, so "adder.vif" gives
// "__adder.vif". Returns 0 on success and 1 otherwise.
int lib_BackupUnitFile(const std::string &inUnit, int inKind) {
    T_LibraryEntry *work = lib_WorkLibrary();
    std::string encoded = lib_EncodeFileName(inUnit);
    if (work == nullptr || encoded.empty())
        return 1;
    std::string directory = units_KindDirectory(work, inKind) + "/";
    std::string bytes;
    if (!lib_ReadWholeFile(directory + encoded + ".vif", bytes))
        return 1;
    // A compressed copy of an earlier backup would no longer match the new one. It goes only after
    // the unit was read, so a missing unit leaves the earlier backup alone.
    unlink((directory + "__" + encoded + ".vif.zip").c_str());
    return lib_ReplaceFile(directory + "__" + encoded + ".vif", bytes) ? 0 : 1;
}

bool gLibBackupLookup = false;

void lib_EnableBackupLookup() {
    gLibBackupLookup = true;
}

void lib_DisableBackupLookup() {
    gLibBackupLookup = false;
}

void lib_MarkObsolete(size_t inIndex) {
    T_LibraryEntry *work = lib_WorkLibrary();
    int8_t &kind = work->mKinds[inIndex];
    // Units already obsolete and empty slots are passed over, so a repeated call neither renames
    // again nor flips the sign back.
    if (kind <= 0)
        return;
    std::string file = units_KindDirectory(work, kind) + "/" +
                       lib_EncodeFileName(work->mUnitNames[inIndex]) + ".vif";
    lib_RenameFile(file, file + ".obs");
    kind = static_cast<int8_t>(-kind);
}

// Returns -1 for an unknown unit, 1 when a secondary unit could not be deleted, and otherwise the
// result of removing the files. Secondary units are deleted too or, without inWithSecondaries,
// only marked obsolete.
int lib_DeleteUnit(const std::string &inName, bool inWithSecondaries) {
    T_LibraryEntry *work = lib_WorkLibrary();
    T_UnitEntry *entry = work != nullptr ? lib_FindUnitEntry(work, inName) : nullptr;
    if (entry == nullptr)
        return -1;
    size_t index = entry->mIndex;
    // Names are collected first because the recursive deletion unlinks and frees the entries this
    // chain consists of.
    std::vector<std::string> secondaries;
    for (T_UnitEntry *scan = entry->mNextSecondary; scan != nullptr; scan = scan->mNextSecondary)
        secondaries.push_back(work->mUnitNames[scan->mIndex]);
    for (const std::string &secondary : secondaries) {
        if (!inWithSecondaries) {
            lib_MarkObsolete(lib_FindUnitEntry(work, secondary)->mIndex);
        } else if (lib_DeleteUnit(secondary, true) != 0) {
            return 1;
        }
    }
    // The files go before the slot, since the kind that selects their directory is cleared with
    // it. The slot is emptied whatever the result.
    int result = lib_RemoveUnitFiles(units_KindDirectory(work, work->mKinds[index]),
                                     lib_EncodeFileName(inName));
    lib_RemoveUnitSlot(index);
    return result;
}

void lib_RemoveUnitSlot(size_t inIndex) {
    T_LibraryEntry *work = lib_WorkLibrary();
    // link points at the pointer that leads to the entry, so the head of a bucket and an inner
    // entry are unlinked in the same way.
    for (T_UnitEntry *&head : work->mBuckets)
        for (T_UnitEntry **link = &head; *link != nullptr; link = &(*link)->mNext)
            if ((*link)->mIndex == inIndex) {
                T_UnitEntry *entry = *link;
                *link = entry->mNext;
                // The entry may still be part of a chain of secondary units; its predecessor is
                // led past it before it is freed, so P, S1, S2 becomes P, S2.
                for (T_UnitEntry *other : work->mBuckets)
                    for (T_UnitEntry *scan = other; scan != nullptr; scan = scan->mNext)
                        if (scan->mNextSecondary == entry)
                            scan->mNextSecondary = entry->mNextSecondary;
                delete entry;
                // Leaves this bucket at once, as the advance would step through a link that may
                // now be null.
                break;
            }
    // The slot is emptied and not erased: erasing would shift the later slots, and the mIndex of
    // other entries would point to the wrong unit.
    work->mUnitNames[inIndex].clear();
    work->mPrimaryNames[inIndex].clear();
    work->mKinds[inIndex] = 0;
}

void lib_PurgeObsolete() {
    T_LibraryEntry *work = lib_WorkLibrary();
    // Deletion leaves the number of slots unchanged, so the loop stays in range. The name is
    // passed as a copy because the deletion clears the string in the slot.
    for (size_t i = 0; i < work->mKinds.size(); i++)
        if (work->mKinds[i] < 0)
            lib_DeleteUnit(std::string(work->mUnitNames[i]), false);
}

// Returns the text with a terminating zero, followed where available by one attribute byte per
// character and another zero. A unit without stored text yields a comment line with attributes of
// the same length.
std::string lib_ReadStoredSource(const std::string &inLibrary, const std::string &inUnit) {
    T_UnitFile file;
    if (!lib_ReadUnitHeader(inLibrary, inUnit, file))
        return "No text";
    const char *text = lib_UnitBodyText(file, lib_UnitHeaderWord(file, 17));
    std::string source = text != nullptr ? text : "";
    if (source.empty()) {
        source = "-- The original source text was not saved in the library\n";
        return source + '\0' + std::string(source.size(), '\2') + '\0';
    }
    for (char &c : source)
        c = static_cast<char>(c & 0x7F);
    // The scanner's attribute byte per character may follow the text, as long again.
    const char *end = file.mBytes.data() + file.mBytes.size();
    const char *run = text + source.size() + 1;
    // The room is checked before anything is read: for a text of 2 characters at least 3 bytes
    // must remain, two attributes and their closing zero. If the test fails, the text is returned
    // without attributes.
    if (static_cast<size_t>(end - run) > source.size() && run[0] != '\0' &&
        run[source.size()] == '\0')
        return source + '\0' + std::string(run, source.size()) + '\0';
    return source + '\0';
}

int lib_UpdateLibrary(const std::string &inLibrary, const std::string &inUnit, FILE *inScript,
                      bool inCheckOnly) {
    T_UpdateWalk walk;
    walk.mScript = inScript;
    walk.mCheckOnly = inCheckOnly;
    T_LibraryEntry *library = lib_OpenLibraryQuiet(inLibrary);
    if (library != nullptr) {
        // The matching slots are gathered before the visits start, and each name is passed as a
        // copy, so no reference into mUnitNames is held while dependencies are loaded.
        std::vector<size_t> units;
        for (size_t i = 0; i < library->mUnitNames.size(); i++) {
            // The absolute value lets obsolete units take part as well.
            int kind = std::abs(library->mKinds[i]);
            // Mapping pairs and user-defined kinds have nothing to recompile.
            if (kind == 0 || (kind >= 6 && kind <= 10) || kind == 16)
                continue;
            const std::string &name = library->mUnitNames[i];
            // "adder" selects that unit and, with the option for secondary units set, also those
            // whose primary unit it is, such as "rtl/adder".
            if (inUnit == "*" || inUnit == name ||
                (gSession.mCommand.mSecondaryUnits && library->mPrimaryNames[i] == inUnit))
                units.push_back(i);
        }
        for (size_t i : units) {
            uint32_t time = 0;
            units_VisitUnit(walk, inLibrary, std::string(library->mUnitNames[i]), time);
        }
    }
    // 1 tells the caller that at least one unit needs recompiling, in a check-only run too.
    if (walk.mScheduled > 0)
        return 1;
    if (!inCheckOnly) {
        if (inUnit == "*")
            session_Print(
                "All units of working library are up-to-date: no recompilation is required");
        else
            session_Print("Unit %s is up-to-date: no recompilation is required", inUnit.c_str());
    }
    return 0;
}
