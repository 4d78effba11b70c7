// The units of a library: its sources analysed into the analysed library, the units read back
// from the library's index with their sources and times, the units that lost their source
// removed, and the file names of each unit.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "korva/messages.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "korva/tavik.h"
#include "libvhdl/compiler.h"
#include "libvhdl/library.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// Removes the .vhl file of a unit that is being deleted. An empty base name means BaseFileName was
// not run for the unit, and it is skipped because the path would otherwise end in "/.vhl". The
// result of unlink is ignored, so a unit that was never generated causes no error.
void units_RemoveUnitLibrary(const char *inOutputDirectory, const std::string &inBaseName) {
    if (!inBaseName.empty())
        unlink((vhdl_ExpandPath(inOutputDirectory) + "/" + inBaseName + ".vhl").c_str());
}

// The text ends with a newline, as ctime_r produces it, and the fallback "?\n" keeps that ending.
// The messages in Parse that print it therefore add no newline of their own.
std::string units_DateText(time_t inTime) {
    char text[64];
    return ctime_r(&inTime, text) != nullptr ? text : "?\n";
}

} // namespace

// Derives the file names of a unit from its root node and sets the package flags that ExtractUnits
// reads next. For library LIB, entity ADDER gives "lib_adder", its architecture RTL gives
// "lib_adder_rtl", and the body of package P gives "lib_p_body". On another kind of node it
// reports an error and returns false, with the names unchanged.
bool VHDL_Unit::BaseFileName(vifNode inUnitNode, const char *inLibrary, const char *) {
    std::string library = vhdl_EncodeIdentifier(inLibrary);
    std::string base;
    switch (vifKind(inUnitNode)) {
    case va_architecture_body:
    case va_configuration_decl:
        base = library + "_" +
               vhdl_EncodeIdentifier(vhdl_SimpleName(vifGet_has_entity_name(inUnitNode))) + "_" +
               vhdl_EncodeIdentifier(vhdl_SimpleName(inUnitNode));
        break;
    case va_entity_decl:
        base = library + "_" + vhdl_EncodeIdentifier(vhdl_SimpleName(inUnitNode));
        break;
    case va_package_decl:
        base = library + "_" + vhdl_EncodeIdentifier(vhdl_SimpleName(inUnitNode));
        mIsPackage = true;
        break;
    case va_package_body:
        base = library + "_" + vhdl_EncodeIdentifier(vhdl_SimpleName(vifGet_has_name(inUnitNode))) +
               "_body";
        mIsPackageBody = true;
        break;
    default:
        KORVA_Error("bad node type (internal error in %s:%d - got %s)\n", VHDL_HERE,
                    vhdl_KindName(inUnitNode).c_str());
        return false;
    }
    // Each part is encoded before the whole is put in lower case. Encoded extended identifiers
    // hold the hex codes of their characters, so two that differ in case alone still give
    // different file names.
    mBaseName = vhdl_Lower(base);
    mSourceFileName = mBaseName + ".cpp";
    return true;
}

// Needs the base name that BaseFileName set, because both the generated path and the entry in the
// dependency file are made from it. The caller's include and fragment counts start again from zero
// for each unit.
void VHDL_Unit::BeginGeneration(const char *inDirectory, const char *inExtension,
                                const char *inDependencyFile, int16_t &outIncludeCount,
                                int16_t &outFragmentCount) {
    mGenerated = true;
    mGeneratedSourcePath = vhdl_ExpandPath(inDirectory) + "/" + mBaseName + "." + inExtension;
    KORVA_WritePrivateProfileString(mBaseName.c_str(), nullptr, nullptr, inDependencyFile);
    outIncludeCount = 0;
    outFragmentCount = 0;
}

// Rebuilds the unit list from the analysed library, so pointers to units from an earlier call are
// no longer valid. Parse calls it at the start of each pass to see what the previous pass changed.
// Returns false when the library or one of its units cannot be read.
bool VHDL_Library::ExtractUnits() {
    mUnits.clear();
    for (auto &source : mSourceFiles)
        source->mEarliestUnitTime = 0;
    std::string path = mDirectory + "/" + mName;
    bool extracted = true;
    try {
        int32_t status = 0;
        vifInitialize();
        vifSetPrintLevel(VIF_FAILURE, status);
        // These conditions are lowered to warnings because several are ordinary results here: an
        // obsolete unit or one that is not found comes back in status and is handled by the
        // branches below.
        for (int32_t code : {VIF_PHYSICAL_LIBRARY_NOT_FOUND, VIF_UNIT_NOT_FOUND, VIF_LOCKED_LIBRARY,
                             VIF_OBSOLETE_UNIT, VIF_LOCKED_UNIT, VIF_INCOMPATIBLE_LIBRARY_VERSION})
            vifSetSeverity(code, VIF_WARNING, status);
        std::string expandedPath = vhdl_ExpandPath(path);
        vifOpenWorkLibrary(expandedPath.c_str(), status);
        if (status != VIF_STATUS_OK) {
            // A library written by another version gets its own message, since the user has to
            // delete it. Other statuses return false without a message from this method. Both ways
            // end the session first.
            if (status == VIF_INCOMPATIBLE_LIBRARY_VERSION)
                KORVA_Error("version '%s' of library '%s' does not match with the current LPI "
                            "version '%s'\n(delete the library '%s')\n",
                            vifLibraryVersion(expandedPath.c_str()).c_str(), mName.c_str(),
                            vifVersionText, path.c_str());
            vifTerminate();
            return false;
        }
        int32_t count = vifWorkUnitCount();
        for (int32_t index = 0; index < count && extracted; index++) {
            std::string name = vifWorkUnitName(index);
            vifUnitHandle *handle = nullptr;
            vifOpenUnit(name.c_str(), kVifReadMode, handle, status);
            bool isBuiltIn = false, rebuilt = false;
            isBuiltIn = IsBuiltInUnit(name.c_str(), rebuilt);
            if (status == VIF_STATUS_OK || status == VIF_OBSOLETE_UNIT ||
                status == VIF_UNIT_ALREADY_OPEN) {
                bool obsolete = status == VIF_OBSOLETE_UNIT;
                vifSourceInfo info;
                vifUnitSourceInfo("WORK", name.c_str(), info);
                // The source stays null when the unit records no file or when the lookup finds
                // none in this library. DeleteObsoleteUnits later drops such a unit unless it is
                // built in.
                VHDL_SourceFile *source =
                    info.mSourceFile.empty() ? nullptr : FindSourceFile(info.mSourceFile.c_str());
                mUnits.push_back(
                    std::make_unique<VHDL_Unit>(mName, name, source, info.mTime, isBuiltIn));
                VHDL_Unit *unit = mUnits.back().get();
                unit->mObsolete = obsolete;
                if (source != nullptr)
                    source->mHasObsoleteUnit = obsolete;
                // Without a handle there is no tree to take the names from. The unit stays in the
                // list, but BaseFileName is not run for it and its time does not count for the
                // source.
                if (handle == nullptr)
                    continue;
                vifNode unitNode = vifGet_has_unit(vifUnitRoot(handle));
                if (!unit->BaseFileName(unitNode, mName.c_str(), name.c_str())) {
                    extracted = false;
                    break;
                }
                // Keeps the oldest analysis time among the units of one source, with 0 standing
                // for none yet. Units analysed at 140 and 100 leave 100, so Parse takes the file
                // as up to date only if even its oldest unit is newer than the file.
                time_t analysed = static_cast<time_t>(info.mTime);
                if (source != nullptr && analysed != 0 &&
                    (source->mEarliestUnitTime == 0 || analysed < source->mEarliestUnitTime))
                    source->mEarliestUnitTime = analysed;
                // Links a package body and its package in both directions. The package name is the
                // part of the unit name after the slash, or the whole name if there is no slash.
                // The package must be found at this point of the loop, otherwise the extraction
                // stops.
                if (unit->mIsPackageBody) {
                    std::string package = name.substr(name.find('/') + 1);
                    VHDL_Unit *partner = FindUnit(package.c_str());
                    if (partner == nullptr) {
                        KORVA_Error("unable to find package unit %s in library %s (package body "
                                    "extraction)\n",
                                    package.c_str(), mName.c_str());
                        extracted = false;
                        break;
                    }
                    unit->mPartner = partner;
                    partner->mPartner = unit;
                }
            } else if (status == VIF_UNIT_NOT_FOUND) {
                mUnits.push_back(std::make_unique<VHDL_Unit>(mName, name, nullptr, 0, isBuiltIn));
                mUnits.back()->mNotFound = true;
            } else {
                KORVA_Error("unable to open unit %s (%s)\n", name.c_str(), vifStatusName(status));
                extracted = false;
            }
        }
        vifCloseWorkLibrary(status);
        if (status != VIF_STATUS_OK)
            KORVA_Warning("unable to close library %s (%s)\n", mName.c_str(),
                          vifStatusName(status));
    } catch (const vifSessionStop &) {
        KORVA_Error("unhandled LPI in library %s during unit extraction [%s:%ld]\n", mName.c_str(),
                    vifCallSite.mFile, static_cast<long>(vifCallSite.mLine));
        extracted = false;
    } catch (const std::bad_alloc &) {
        KORVA_Error("unable to create unit in library %s (out of memory)\n", mName.c_str());
        extracted = false;
    }
    // Reached after a normal end, after a break out of the loop and after either exception, so the
    // session opened above is ended on each of these ways.
    vifTerminate();
    return extracted;
}

// Works in two passes: the first marks units that lost their source, the second deletes the marked
// ones, including those ExtractUnits marked. Returns false if a deletion failed, but still goes
// through the remaining units.
bool VHDL_Library::DeleteObsoleteUnits(const char *inOutputDirectory) {
    bool deleted = true;
    for (auto &unit : mUnits) {
        if (unit->mBuiltIn)
            continue;
        const VHDL_SourceFile *source = unit->mSource;
        // A unit is dropped when its source is unknown, failed to compile, or is newer than the
        // unit. With a file modified at 100, a unit analysed at 99 goes and one analysed at 100
        // stays.
        if (source == nullptr || source->mFailed || unit->mAnalysisTime < source->mModificationTime)
            unit->mNotFound = true;
    }
    for (auto unit = mUnits.begin(); unit != mUnits.end();) {
        if (!(*unit)->mNotFound) {
            ++unit;
            continue;
        }
        if (!TAVIK_DeleteUnit(mDirectory.c_str(), mName.c_str(), (*unit)->mUnitName.c_str())) {
            KORVA_Error("unable to delete unit %s from library %s\n", (*unit)->mUnitName.c_str(),
                        mName.c_str());
            deleted = false;
        }
        units_RemoveUnitLibrary(inOutputDirectory, (*unit)->mBaseName);
        // Erasing the list entry destroys the unit, so a package or body that points to it as its
        // partner has to be cleared first, or it would keep a dangling pointer.
        for (auto &other : mUnits)
            if (other->mPartner == unit->get())
                other->mPartner = nullptr;
        unit = mUnits.erase(unit);
    }
    return deleted;
}

// Repeats passes over the sources until one pass analyses nothing. Each pass reads the units
// again, because compiling one file can make units of another obsolete. An error ends the passes,
// but the cleanup after the loop still runs.
bool VHDL_Library::Parse(const char *inOutputDirectory) {
    const char *directory = mDirectory.c_str();
    const char *name = mName.c_str();
    if (!TAVIK_SetLibrary(directory, name) && !TAVIK_CreateLibrary(directory, name)) {
        KORVA_Error("unable to create library %s\n", name);
        return false;
    }
    for (auto &reference : mReferenceLibraries) {
        // Analysed libraries are directories named in upper case, as their records are.
        std::string physical = reference->mDirectory + "/" + vhdl_Upper(reference->mName);
        if (!TAVIK_AddReferenceLibrary(directory, name, reference->mName.c_str(),
                                       physical.c_str())) {
            KORVA_Error("unable to add reference library %s to library %s\n",
                        reference->mName.c_str(), name);
            return false;
        }
    }
    bool parsed = true;
    for (;;) {
        parsed = ExtractUnits() && parsed;
        if (!parsed)
            break;
        bool analysed = false;
        long number = 0;
        long count = static_cast<long>(mSourceFiles.size());
        for (auto &source : mSourceFiles) {
            number++;
            // A file analysed in this run goes again only when a later file made one of its
            // units obsolete: times are whole seconds, and a unit the file no longer declares
            // keeps its old time until the parse deletes it.
            bool analysedSince = source->mAnalysedInThisRun ||
                                 (source->mEarliestUnitTime != 0 &&
                                  source->mEarliestUnitTime > source->mModificationTime);
            if (analysedSince && !source->mHasObsoleteUnit)
                continue;
            KORVA_SetMessageInPromptBar("Library %s parsing %ld / %ld (%s)...", name, number, count,
                                        source->mPath.c_str());
            struct stat status;
            // The call is there to detect a missing or unreadable path before compiling, and errno
            // gives the reason. The times compared below come from the source object, not from
            // this status.
            if (stat(vhdl_ExpandPath(source->mPath).c_str(), &status) != 0) {
                KORVA_Error("unable to compile '%s' (%s)\n", source->mPath.c_str(),
                            strerror(errno));
                parsed = false;
                break;
            }
            if (source->mAnalysedInThisRun) {
                time_t now = time(nullptr);
                // No unit analysed now can be newer than such a file, so analysing it again would
                // not bring it up to date. It is skipped without setting analysed, which lets the
                // loop end.
                if (source->mModificationTime > now) {
                    KORVA_Warning("file '%s' has modification time in the future\n",
                                  source->mPath.c_str());
                    KORVA_Message("    modification time is %s",
                                  units_DateText(source->mModificationTime).c_str());
                    KORVA_Message("    current time is      %s", units_DateText(now).c_str());
                    continue;
                }
                // The file was compiled in this run, all its timed units are newer than it, and
                // one is obsolete again. With a file time of 100 and an oldest unit of 120 this is
                // reported as a circular dependency. An oldest unit of 80 lets the file be
                // compiled once more.
                if (source->mModificationTime < source->mEarliestUnitTime) {
                    KORVA_Error("file '%s' already compiled (check for circular dependencies)\n",
                                source->mPath.c_str());
                    parsed = false;
                    break;
                }
            }
            source->mAnalysedInThisRun = true;
            analysed = true;
            if (!TAVIK_Compile(directory, name, source->mPath.c_str())) {
                // The mark makes DeleteObsoleteUnits remove the units of this file whatever their
                // times, so a failed compilation leaves no units of it behind.
                source->mFailed = true;
                KORVA_Error("unable to compile '%s' (compilation error)\n", source->mPath.c_str());
                parsed = false;
                break;
            }
        }
        if (!parsed || !analysed)
            break;
    }
    // The call stands before the && so that it runs even when parsing failed.
    parsed = DeleteObsoleteUnits(inOutputDirectory) && parsed;
    if (parsed && vhdl_PreferenceIsYes("list", ""))
        parsed = TAVIK_ListContents(directory, name) && parsed;
    return parsed;
}
