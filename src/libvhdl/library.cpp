// The registry: libraries with their reference libraries and sources, registered in the order
// the circuit names them after the four built-in libraries, which hold the precompiled packages
// of the installation.
#include "libvhdl/library.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <strings.h>
#include <sys/stat.h>

#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"

namespace {

// The order fixes the first four entries of the registry, and each library added later gets a
// reference to these four in the same order.
const char *const kBuiltInLibraries[] = {"STD", "IEEE", "EASICS_PACKAGES", "KORVA"};

// One group of units of a single library that share a rebuild flag. STD and IEEE have several
// groups, so a lookup must go on past the first one with the right library.
struct T_BuiltInUnits {
    const char *mLibrary;
    bool mRebuilt;
    std::vector<const char *> mUnits;
};

// Packages with a body are listed with it ("BODY/<package>").
const T_BuiltInUnits kBuiltInUnits[] = {
    {"STD", false, {"STANDARD", "TEXTIO"}},
    {"STD",
     true,
     {"KORVA", "S_RAMP", "BEHAV/S_RAMP", "S_SLEW", "BEHAV/S_SLEW", "Q_SLEW", "BEHAV/Q_SLEW",
      "Q_LTF", "BEHAV/Q_LTF", "Q_ZOH", "BEHAV/Q_ZOH", "Q_ZTF", "BEHAV/Q_ZTF"}},
    {"EASICS_PACKAGES", true, {"PCK_FIO", "BODY/PCK_FIO"}},
    {"IEEE", false, {"STD_LOGIC_1164", "BODY/STD_LOGIC_1164"}},
    {"IEEE", true, {"MATH_REAL",          "BODY/MATH_REAL",
                    "MATH_COMPLEX",       "BODY/MATH_COMPLEX",
                    "VITAL_TIMING",       "BODY/VITAL_TIMING",
                    "VITAL_PRIMITIVES",   "BODY/VITAL_PRIMITIVES",
                    "NUMERIC_BIT",        "BODY/NUMERIC_BIT",
                    "NUMERIC_STD",        "BODY/NUMERIC_STD",
                    "STD_LOGIC_ARITH",    "BODY/STD_LOGIC_ARITH",
                    "STD_LOGIC_SIGNED",   "BODY/STD_LOGIC_SIGNED",
                    "STD_LOGIC_UNSIGNED", "BODY/STD_LOGIC_UNSIGNED",
                    "STD_LOGIC_TEXTIO",   "BODY/STD_LOGIC_TEXTIO",
                    "NUMERIC_SIGNED",     "BODY/NUMERIC_SIGNED",
                    "NUMERIC_UNSIGNED",   "BODY/NUMERIC_UNSIGNED"}},
    {"IEEE",
     true,
     {"FUNDAMENTAL_CONSTANTS", "MATERIAL_CONSTANTS", "ENERGY_SYSTEMS", "ELECTRICAL_SYSTEMS",
      "FLUIDIC_SYSTEMS", "MECHANICAL_SYSTEMS", "RADIANT_SYSTEMS", "THERMAL_SYSTEMS"}},
    {"KORVA", false, {"PRAXO", "FOREIGN"}},
};

bool library_IsBuiltInLibrary(const char *inName) {
    for (const char *library : kBuiltInLibraries)
        if (strcasecmp(library, inName) == 0)
            return true;
    return false;
}

// Gives different spellings of one path a common form for comparison. When the kernel reports no
// length, the path comes back as it was given.
std::string library_FullPath(const std::string &inPath) {
    char full[1024];
    return KORVA_GetFullPathName(inPath.c_str(), sizeof full, full, nullptr) > 0 ? full : inPath;
}

} // namespace

std::string vhdl_ExpandPath(const std::string &inPath) {
    const char *expanded = KORVA_TclExpandPath(inPath.c_str());
    return expanded != nullptr ? expanded : inPath;
}

// The flag counts as well as the names: ADDER alone and ADDER with the secondary RTL are two
// dependencies. The secondary text is compared only when both sides have one.
bool VHDL_Dependency::IsSameAs(const VHDL_Dependency &inOther) const {
    return strcasecmp(mLibrary.c_str(), inOther.mLibrary.c_str()) == 0 &&
           strcasecmp(mUnit.c_str(), inOther.mUnit.c_str()) == 0 &&
           mHasSecondary == inOther.mHasSecondary &&
           (!mHasSecondary || strcasecmp(mSecondary.c_str(), inOther.mSecondary.c_str()) == 0);
}

VHDL_Unit::VHDL_Unit(const std::string &inLibrary, const std::string &inName,
                     VHDL_SourceFile *inSource, time_t inAnalysisTime, bool inBuiltIn)
    : mLibraryName(inLibrary), mUnitName(inName), mSource(inSource), mAnalysisTime(inAnalysisTime),
      mBuiltIn(inBuiltIn) {}

// A null inSecondary means no secondary, whereas an empty string counts as one and sets the flag.
// A repeated dependency changes nothing, so the list keeps the order of first mention and Build
// links each entry once.
void VHDL_Unit::AddDependency(const char *inLibrary, const char *inUnit, const char *inSecondary) {
    VHDL_Dependency dependency{inLibrary, inUnit, inSecondary != nullptr ? inSecondary : "",
                               inSecondary != nullptr};
    for (const VHDL_Dependency &present : mDependencies)
        if (present.IsSameAs(dependency))
            return;
    mDependencies.push_back(dependency);
}

// Passes null rather than an empty text when there is no secondary, since AddDependency derives
// the flag from the pointer.
void VHDL_Unit::AddDependencies(const std::vector<VHDL_Dependency> &inDependencies) {
    for (const VHDL_Dependency &dependency : inDependencies)
        AddDependency(dependency.mLibrary.c_str(), dependency.mUnit.c_str(),
                      dependency.mHasSecondary ? dependency.mSecondary.c_str() : nullptr);
}

// The upper-case name matters to IsBuiltInUnit, which matches mName exactly against the table.
VHDL_Library::VHDL_Library(const std::string &inDirectory, const std::string &inName)
    : mName(vhdl_Upper(inName)), mDirectory(inDirectory) {}

VHDL_ReferenceLibrary *VHDL_Library::FindReferenceLibrary(const char *inName) {
    for (auto &reference : mReferenceLibraries)
        if (strcasecmp(reference->mName.c_str(), inName) == 0)
            return reference.get();
    return nullptr;
}

// A second call for the same name, in whatever case, ignores inDirectory and keeps the first
// directory. The pointer returned stays valid when the list grows, because the vector holds unique
// pointers and not the references themselves.
VHDL_ReferenceLibrary *VHDL_Library::AddReferenceLibrary(const char *inName,
                                                         const char *inDirectory) {
    if (VHDL_ReferenceLibrary *present = FindReferenceLibrary(inName)) {
        KORVA_Warning("reference library %s specified more than once for library %s\n", inName,
                      mName.c_str());
        return present;
    }
    try {
        mReferenceLibraries.push_back(
            std::make_unique<VHDL_ReferenceLibrary>(VHDL_ReferenceLibrary{inName, inDirectory}));
    } catch (const std::bad_alloc &) {
        KORVA_Error("unable to add reference library %s to library %s (out of memory)\n", inName,
                    mName.c_str());
        return nullptr;
    }
    return mReferenceLibraries.back().get();
}

// Paths name files of a case-sensitive file system: two spellings are two files.
VHDL_SourceFile *VHDL_Library::FindSourceFile(const char *inPath) {
    // Both sides go through the same expansion and full path, so a path written with a variable
    // can match the same file written out. An entry with identical text matches without being
    // expanded.
    std::string full = library_FullPath(vhdl_ExpandPath(inPath));
    for (auto &source : mSourceFiles)
        if (source->mPath == inPath ||
            library_FullPath(vhdl_ExpandPath(source->mPath.c_str())) == full)
            return source.get();
    return nullptr;
}

VHDL_SourceFile *VHDL_Library::AddSourceFile(const char *inPath, const char *inProtection) {
    std::string expanded = vhdl_ExpandPath(inPath);
    struct stat status;
    // This comes before the search for duplicates, so a listed file that has since vanished gives
    // an error and null, not the present entry. The status also supplies the modification time
    // stored below.
    if (stat(expanded.c_str(), &status) != 0) {
        KORVA_Error("unable to add file %s to library %s (%s)\n", inPath, mName.c_str(),
                    strerror(errno));
        return nullptr;
    }
    if (VHDL_SourceFile *present = FindSourceFile(inPath)) {
        KORVA_Warning("source file %s specified more than once for library %s\n", inPath,
                      mName.c_str());
        return present;
    }
    try {
        auto source = std::make_unique<VHDL_SourceFile>();
        source->mPath = inPath;
        source->mModificationTime = status.st_mtime;
        // Only the word NONE, in any case, leaves the file unprotected; other text, even an empty
        // one, sets the flag. inProtection must not be null.
        source->mProtected = strcasecmp(inProtection, "NONE") != 0;
        mSourceFiles.push_back(std::move(source));
    } catch (const std::bad_alloc &) {
        KORVA_Error("unable to add file %s to library %s (out of memory)\n", inPath, mName.c_str());
        return nullptr;
    }
    return mSourceFiles.back().get();
}

VHDL_Unit *VHDL_Library::FindUnit(const char *inName) {
    for (auto &unit : mUnits)
        if (strcasecmp(unit->mUnitName.c_str(), inName) == 0)
            return unit.get();
    return nullptr;
}

// Unit names must come in upper case, since the comparison is exact. In IEEE, "NUMERIC_STD" gives
// true with outRebuilt true, "STD_LOGIC_1164" gives true with outRebuilt false, and "numeric_std"
// gives false.
bool VHDL_Library::IsBuiltInUnit(const char *inUnit, bool &outRebuilt) const {
    outRebuilt = false;
    for (const T_BuiltInUnits &group : kBuiltInUnits)
        if (mName == group.mLibrary)
            for (const char *unit : group.mUnits)
                if (strcmp(unit, inUnit) == 0) {
                    outRebuilt = group.mRebuilt;
                    return true;
                }
    return false;
}

VHDL_Library *VHDL_Compiler::FindLibrary(const char *inName) {
    for (auto &library : mLibraries)
        if (strcasecmp(library->mName.c_str(), inName) == 0)
            return library.get();
    return nullptr;
}

// The built-in libraries are created while the registry is still empty, before the search, so that
// a first request for "ieee" finds the built-in IEEE instead of adding a second one. Null comes
// back for an unknown VHDL kind or a failed allocation, and callers must check for it.
VHDL_Library *VHDL_Compiler::FindOrAddLibrary(const char *inName) {
    static const char *const kKindDirectories[] = {"87", "93", "ams"};
    // The kind is the index into kKindDirectories, so it has to be in range before the directory
    // is formed. Index 1 gives "$VHDLLIBDIR/93".
    if (mVhdlKind < VHDL_KIND_87 || mVhdlKind > VHDL_KIND_AMS) {
        KORVA_Error("unable to add library %s (unknown VHDL kind)\n", inName);
        return nullptr;
    }
    std::string builtInDirectory = std::string("$VHDLLIBDIR/") + kKindDirectories[mVhdlKind];
    try {
        if (mLibraries.empty())
            for (const char *library : kBuiltInLibraries)
                mLibraries.push_back(std::make_unique<VHDL_Library>(builtInDirectory, library));
    } catch (const std::bad_alloc &) {
        KORVA_Error("unable to add built-in %s library to VHDL compiler\n",
                    kBuiltInLibraries[mLibraries.size()]);
        return nullptr;
    }
    if (VHDL_Library *present = FindLibrary(inName))
        return present;
    VHDL_Library *library = nullptr;
    try {
        mLibraries.push_back(std::make_unique<VHDL_Library>(mOutputDirectory, inName));
        library = mLibraries.back().get();
    } catch (const std::bad_alloc &) {
        KORVA_Error("unable to add library %s (out of memory)\n", inName);
        return nullptr;
    }
    // Only a newly added library reaches this point. Its reference list is still empty, so these
    // four cause no warning about duplicates.
    for (const char *reference : kBuiltInLibraries)
        if (library->AddReferenceLibrary(reference, builtInDirectory.c_str()) == nullptr) {
            KORVA_Error("unable to add reference library %s to library %s\n", reference,
                        library->mName.c_str());
            return nullptr;
        }
    return library;
}

VHDL_ReferenceLibrary *VHDL_Compiler::AddReferenceLibrary(const char *inLibrary,
                                                          const char *inReference,
                                                          const char *inDirectory) {
    // Tested before FindOrAddLibrary, so a refused request does not touch the registry. The result
    // is null although only a warning was given.
    if (library_IsBuiltInLibrary(inLibrary)) {
        KORVA_Warning("reference libraries cannot be added to %s (ignored adding %s)\n", inLibrary,
                      inReference);
        return nullptr;
    }
    VHDL_Library *library = FindOrAddLibrary(inLibrary);
    return library != nullptr ? library->AddReferenceLibrary(inReference, inDirectory) : nullptr;
}

VHDL_SourceFile *VHDL_Compiler::AddSourceFile(const char *inLibrary, const char *inPath,
                                              const char *inProtection) {
    VHDL_Library *library = FindOrAddLibrary(inLibrary);
    if (library == nullptr)
        return nullptr;
    // This only warns; the file is still added below. The text repeats the names in
    // kBuiltInLibraries and has to change with them.
    if (library_IsBuiltInLibrary(inLibrary)) {
        KORVA_Warning("STD, IEEE, EASICS_PACKAGES and KORVA VHDL libraries contain precompiled "
                      "packages\n");
        KORVA_Message("- adding files to these libraries may require administrator "
                      "privileges.\n");
        KORVA_Message("- modifications made to standard built-in packages will be ignored.\n");
        KORVA_Message("If you are adding standard packages that should be included by default,\n");
        KORVA_Message("please ask the Korva support team to add them to the packages delivered\n");
        KORVA_Message("with the product.\n");
    }
    return library->AddSourceFile(inPath, inProtection);
}

// Puts the caller's time in place of the one read from the file. The file must still exist, as
// AddSourceFile checks it first, and a path already listed has its present entry changed.
// IsUnitUpToDate later compares this time with that of the unit library.
VHDL_SourceFile *VHDL_Compiler::AddSourceFileWithTime(const char *inLibrary, const char *inPath,
                                                      const char *inProtection, time_t inTime) {
    VHDL_Library *library = FindOrAddLibrary(inLibrary);
    VHDL_SourceFile *source =
        library != nullptr ? library->AddSourceFile(inPath, inProtection) : nullptr;
    if (source != nullptr)
        source->mModificationTime = inTime;
    return source;
}
