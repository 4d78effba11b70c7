// The registry of one circuit's VHDL libraries: each library with its reference libraries, its
// source files and, once analysed, its design units and their dependencies; and the top-level
// elaborations of the circuit.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "korva/z3av.h"
#include "vhdl_analyser/vif/arena.h"

// A path through the kernel's expansion of variables and "~", unchanged when that fails.
std::string vhdl_ExpandPath(const std::string &inPath);

struct VHDL_ReferenceLibrary {
    std::string mName;
    // Where its analysed library lies: the output directory, or the built-in directory.
    std::string mDirectory;
};

struct VHDL_SourceFile {
    std::string mPath;
    time_t mModificationTime = 0;
    // The earliest non-zero analysis time of the library's units from this file; 0 when none.
    time_t mEarliestUnitTime = 0;
    bool mProtected = false;
    bool mHasObsoleteUnit = false;
    bool mAnalysedInThisRun = false;
    bool mFailed = false;
};

// A unit, a secondary unit or a package body's package named by another unit.
struct VHDL_Dependency {
    std::string mLibrary;
    std::string mUnit;
    std::string mSecondary;
    bool mHasSecondary = false;

    bool IsSameAs(const VHDL_Dependency &inOther) const;
};

class VHDL_Unit {
public:
    VHDL_Unit(const std::string &inLibrary, const std::string &inName, VHDL_SourceFile *inSource,
              time_t inAnalysisTime, bool inBuiltIn);

    // Sets the base name, the source file name and the kind flags from the unit's node; false
    // after an error for a node of another kind.
    bool BaseFileName(vifNode inUnitNode, const char *inLibrary, const char *inUnit);
    // Marks the unit generated in the library's directory and starts its dependency section
    // afresh; both counters go back to 0.
    void BeginGeneration(const char *inDirectory, const char *inExtension,
                         const char *inDependencyFile, int16_t &outIncludeCount,
                         int16_t &outFragmentCount);
    void AddDependency(const char *inLibrary, const char *inUnit, const char *inSecondary);
    void AddDependencies(const std::vector<VHDL_Dependency> &inDependencies);

    std::string mLibraryName;
    // A secondary unit as "<its name>/<primary>", a package body as "BODY/<package>".
    std::string mUnitName;
    std::string mBaseName;
    std::string mSourceFileName;
    VHDL_SourceFile *mSource = nullptr;
    time_t mAnalysisTime = 0;
    bool mBuiltIn = false;
    bool mObsolete = false;
    bool mNotFound = false;
    bool mIsPackage = false;
    bool mIsPackageBody = false;
    bool mPackageHasBody = false;
    bool mGenerated = false;
    std::string mGeneratedSourcePath;
    std::vector<VHDL_Dependency> mDependencies;
    VHDL_Unit *mPartner = nullptr;
};

class VHDL_Library {
public:
    VHDL_Library(const std::string &inDirectory, const std::string &inName);

    // The existing reference of that name (with a warning) or a new one; null after an error.
    VHDL_ReferenceLibrary *AddReferenceLibrary(const char *inName, const char *inDirectory);
    // The source file (its path expanded) with its modification time; a source already listed
    // is the result, with a warning; null after an error.
    VHDL_SourceFile *AddSourceFile(const char *inPath, const char *inProtection);
    VHDL_ReferenceLibrary *FindReferenceLibrary(const char *inName);
    VHDL_SourceFile *FindSourceFile(const char *inPath);
    VHDL_Unit *FindUnit(const char *inName);
    // Whether the unit is one of the precompiled built-in units, and whether it may be
    // generated again on request.
    bool IsBuiltInUnit(const char *inUnit, bool &outRebuilt) const;

    bool Parse(const char *inOutputDirectory);
    bool ExtractUnits();
    bool DeleteObsoleteUnits(const char *inOutputDirectory);
    bool IsUnitUpToDate(VHDL_Unit *inUnit, const char *inBaseName, const char *inDependencyFile);
    void OrderUnitsByDependency();
    bool Build(const char *inObjectExtension, const char *inLibrarySearchOption,
               const char *inLibrarySearchExtension);
    void RemoveGeneratedFiles();

    std::string mName;
    std::string mDirectory;
    std::vector<std::unique_ptr<VHDL_ReferenceLibrary>> mReferenceLibraries;
    std::vector<std::unique_ptr<VHDL_SourceFile>> mSourceFiles;
    std::vector<std::unique_ptr<VHDL_Unit>> mUnits;
};

// A top-level elaboration: an entity elaborated by the circuit itself rather than instantiated
// by a netlist line.
struct VHDL_Elaboration {
    std::string mLibrary;
    std::string mEntity;
    std::string mUnit;
    // "library %s entity %s [unit %s]": how every message names it.
    std::string mDescription;
    T_Z3AVModelCallbacks *mCallbacks = nullptr;
    T_Z3AVHandle mInstance = nullptr;
};
