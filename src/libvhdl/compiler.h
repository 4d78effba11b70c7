// The generator object: one per loaded circuit. It owns the library registry, the top-level
// elaborations, the output streams of the unit being generated and the variables of the code
// templates; every writer of generated code is one of its operations.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korva/vhdlgen.h"
#include "libvhdl/library.h"
#include "vhdl_analyser/vif/arena.h"

// A writer's failure, thrown after its message was reported and caught where one design unit is
// generated: that unit fails and its library's walk stops.
struct VHDL_Exception {};
// A node of an unexpected kind, or the null node, met by a writer.
struct VHDL_BadNodeType : VHDL_Exception {};
// A construct the generator does not translate.
struct VHDL_Unsupported : VHDL_Exception {};
// An inconsistency inside the generator.
struct VHDL_InternalError : VHDL_Exception {};
// A fragment or output file that cannot be opened or written.
struct VHDL_BadFile : VHDL_Exception {};

// A source file of the generator as its internal-error messages name it: the path from "src/"
// (or "tests/") on, without the extension ("src/libvhdl/exports").
std::string vhdl_SourceName(const char *inPath);
#define VHDL_HERE vhdl_SourceName(__FILE__).c_str(), __LINE__

// The generator's VHDL kinds.
enum { VHDL_KIND_87 = 0, VHDL_KIND_93 = 1, VHDL_KIND_AMS = 2 };

// The open fragments of a unit's source: 1 comes before 2, which comes before 3.
constexpr int kVhdlFragments = 3;

class VHDL_Compiler;
// The generator object of the loaded circuit, null when there is none.
extern VHDL_Compiler *gVhdlCompiler;

class VHDL_Compiler {
public:
    VHDL_Compiler(const char *inCircuit, const char *inOutputDirectory);
    ~VHDL_Compiler();
    VHDL_Compiler(const VHDL_Compiler &) = delete;
    VHDL_Compiler &operator=(const VHDL_Compiler &) = delete;

    // ---- Library registry ----
    // The library of that name, registered (after the built-in ones) when it is new; null after
    // an error.
    VHDL_Library *FindOrAddLibrary(const char *inName);
    VHDL_Library *FindLibrary(const char *inName);
    VHDL_ReferenceLibrary *AddReferenceLibrary(const char *inLibrary, const char *inReference,
                                               const char *inDirectory);
    VHDL_SourceFile *AddSourceFile(const char *inLibrary, const char *inPath,
                                   const char *inProtection);
    VHDL_SourceFile *AddSourceFileWithTime(const char *inLibrary, const char *inPath,
                                           const char *inProtection, time_t inTime);

    // ---- Load and top-level elaborations ----
    bool LoadCircuit(const char *inNetlist, const char *inVhdlSource);
    bool GenerateLibrary();
    bool AddElaboration(const char *inLibrary, const char *inEntity, const char *inUnit);
    bool ElaborateTopLevel(int32_t inStamp);
    bool InitializeTopLevel(double *ioVt, int32_t inStamp);
    bool AmsLinkTopLevel(int32_t *ioRow, int32_t inStamp);
    bool AmsBimTopLevel(TRANS_PARAM_BIM *inBim, int32_t *ioRow, int32_t inStamp);
    bool AmsConvergeTopLevel(int32_t *ioRow, double *inResidual, uint8_t *ioFlags,
                             int32_t inAnalysis, int32_t inStamp);
    bool FinalizeTopLevel(int32_t inStamp);

    // ---- Output streams ----
    // Closes fragments 1 and 2, keeps 3 as the new 1 and opens the missing ones; throws
    // VHDL_BadFile after an error when one cannot be opened.
    void RotateFragmentFiles();
    // Concatenates the unit's fragments, in the order of their creation, into
    // "<directory>/<base name>.cpp" and deletes them; throws VHDL_BadFile after an error.
    bool MergeFragmentFiles(const char *inDirectory, const char *inBaseName);
    // Records that the current unit's code includes the generated header.
    void RecordInclude(const char *inFileName);
    void AddReportItem(int16_t inCategory, const char *inText);

    // ---- Code templates ----
    // A template line is C++ text whose ${NAME} references are replaced by the variables'
    // values, written verbatim; its backslash sequences are substituted. An unset name fails
    // the line: error, then VHDL_Exception.
    void SetTemplateVariable(const char *inName, const std::string &inValue);
    // The variable takes the expansion of the template text.
    void SetTemplateVariableExpanded(const char *inName, const char *inTemplate);
    void WriteTemplateLine(FILE *inStream, const char *inLine, bool inNewline);
    // The expansion of the template text; throws as WriteTemplateLine does.
    std::string ExpandTemplate(const char *inTemplate);

    // ---- Driver state ----
    std::string mCircuitName;
    std::string mOutputDirectory;
    // "<output directory>/dependencies.ini".
    std::string mDependencyFile;
    std::vector<std::unique_ptr<VHDL_Library>> mLibraries;
    bool mRebuildBuiltIns = false;
    // The variables of the code templates, set by the writers before their lines.
    std::map<std::string, std::string> mTemplateVariables;
    // Where the shared writing operations write; null right after a rotation.
    FILE *mStream = nullptr;
    FILE *mHeaderStream = nullptr;
    FILE *mFragments[kVhdlFragments] = {};
    // The paths of the open fragments, for the clean-up of an abandoned unit.
    std::string mFragmentPaths[kVhdlFragments];
    int16_t mFragmentCount = 0;
    // The name of the current unit's files, export macro and dependency section.
    std::string mBaseName;
    int16_t mIncludeCount = 0;
    bool mCurrentUnitProtected = false;
    vifNode mNullNode = kVifNullNode;
    int mVhdlKind = VHDL_KIND_87;
    std::string mLibrarySearchOption;
    std::string mObjectExtension;
    std::string mLibrarySearchExtension;
    bool mWarnUnconnectedPorts = true;
    bool mWarnOpenPorts = false;
    // Notes by category, in the order the categories were first used.
    std::vector<std::pair<int16_t, std::vector<std::string>>> mReportNotes;
    VHDL_Library *mCurrentLibrary = nullptr;
    VHDL_Unit *mCurrentUnit = nullptr;
    std::vector<std::unique_ptr<VHDL_Elaboration>> mElaborations;

private:
    FILE *OpenFragment(int inSlot);
};
