// The generator object: one per loaded circuit. It owns the library registry, the top-level
// elaborations, the output streams of the unit being generated and the variables of the code
// templates; every writer of generated code is one of its operations, declared here and defined
// in the file of its construct.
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
#include "platform/files.h"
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
// A yes/no preference of the section "VHDL": true for "yes" in any case.
bool vhdl_PreferenceIsYes(const char *inKey, const char *inDefault);
#define VHDL_HERE vhdl_SourceName(__FILE__).c_str(), __LINE__

// The generator's VHDL kinds.
enum { VHDL_KIND_87 = 0, VHDL_KIND_93 = 1, VHDL_KIND_AMS = 2 };

// The open fragments of a unit's source: 1 comes before 2, which comes before 3.
constexpr int kVhdlFragments = 3;

struct vifUnitHandle;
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
    // The walk over the units of the library open in the reader: dependencies collected, units
    // out of date generated; false after a message.
    bool GenerateUnits(VHDL_Library *inLibrary);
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
    // Writes the formatted text; the stream's errors are found when it is closed.
    void Print(FILE *inStream, const char *inFormat, ...) KORVA_PRINTF(3, 4);
    // Closes the header and deletes the fragments of a unit abandoned half-way.
    void AbandonUnitFiles();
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

    // ==== The writers of generated code ====
    // Each writes into the current output stream (or the stream it names) and throws one of the
    // generator's exceptions after reporting a failure; the unit being generated then fails.
    // Nodes are nodes of the unit being read; "context" is the node whose members the written
    // code names (its region, statement or declaration).

    // The part of a unit an analog writer writes, and the entry point being written.
    enum CodeSection : int16_t {
        SECTION_DECLARATION = 0,
        SECTION_ANALOG = 1,
        SECTION_ELABORATE = 2,
        SECTION_FINALIZE = 3,
    };
    enum EntryPhase : int16_t {
        PHASE_DECLARATION = 0,
        PHASE_ELABORATE = 1,
        PHASE_INITIALIZE = 2,
        PHASE_FINALIZE = 3,
        PHASE_AMS_LINK = 4,
        PHASE_AMS_BIM = 5,
        PHASE_AMS_CONVERGE = 6,
        PHASE_NONE = 7,
    };
    // The collections the writers of a unit gather before they write; defined with them.
    struct AmsAttribute;       // a quantity or signal attribute of the unit ('DOT, 'ABOVE...)
    struct BreakEntry;         // one break element of the unit's break statements
    struct ToleranceGroup;     // a tolerance-group name with its kind
    struct StatementRecord;    // a simultaneous statement with its groups and entries
    struct MatrixPointerEntry; // a quantity an expression reads
    struct AnalogUse;          // an analog use of a unit's statements
    struct DriverGroup;        // the signals one process or statement drives
    struct SensitivityEntry;   // a signal with the nodes its events wake
    struct TerminalRecord;     // a terminal (port) with its branch quantities
    using AmsAttributes = std::vector<AmsAttribute>;
    using BreakList = std::vector<BreakEntry>;
    using ToleranceList = std::vector<ToleranceGroup>;
    using StatementList = std::vector<StatementRecord>;
    using MatrixPointerList = std::vector<MatrixPointerEntry>;
    using AnalogUses = std::vector<AnalogUse>;
    using DriverGroups = std::vector<DriverGroup>;
    using SensitivityMap = std::vector<SensitivityEntry>;
    using TerminalTable = std::vector<TerminalRecord>;
    // Declarations whose initialisation waits for the end of their region.
    using PendingList = std::vector<vifNode>;

    // ---- Units: generation, dependencies and catalog entries ----
    bool CollectUnitDependencies(VHDL_Library *inLibrary, VHDL_Unit *inUnit,
                                 vifUnitHandle *inHandle);
    bool GenerateUnit(VHDL_Library *inLibrary, VHDL_Unit *inUnit, vifUnitHandle *inHandle);
    // Whether every library the unit's context clause names is one the library may use; false
    // after the message that names the directive to add.
    bool CheckReferencedLibraries(VHDL_Library *inLibrary, vifNode inRoot);
    // The generators of each kind of unit: the skeleton of its header and source around the
    // unit's own writer; false after the kind's message.
    bool GenerateEntity(vifNode inRoot);
    bool GenerateArchitecture(vifNode inRoot);
    bool GenerateConfiguration(vifNode inRoot);
    bool GeneratePackage(vifNode inRoot);
    bool GeneratePackageBody(vifNode inRoot);
    // Entity, configuration and package: the common skeleton around the unit's writer.
    bool GeneratePrimaryUnit(vifNode inRoot, void (VHDL_Compiler::*inWriter)(vifNode));
    // Pieces of the skeletons: the source's first lines (with the release header or not), the
    // header's export macro, the release string, the includes of the context clause, and the
    // closing lines of both files.
    void WriteSourceHead(const char *inPragmaHeader, bool inReleaseHeader);
    void WriteHeaderExportMacro();
    void WriteReleaseString();
    void WriteContextIncludes(vifNode inRoot);
    void WriteSkeletonTail(const char *inGuard);
    // GetModelCallbacks of a unit of the kind, naming the entity and the body (empty for an
    // entity).
    void WriteCatalogEntry(vifNode inUnit, int32_t inKind, const std::string &inEntity,
                           const std::string &inBody);
    void WriteEntityCatalogEntry(vifNode inUnit);
    void WriteArchitectureCatalogEntry(vifNode inUnit);
    void WriteConfigurationCatalogEntry(vifNode inUnit);
    // A call of KORVA_VHDL_Error in generated code with the message and the node's place.
    void WriteRuntimeError(vifNode inNode, const char *inMessage);

    // ---- Packages and use clauses ----
    void CollectUseDependencies(VHDL_Unit *inUnit, vifNode inContextItem);
    void WriteUseIncludes(vifNode inItem);
    void WriteUsedPackageCalls(EntryPhase inPhase, vifNode inItem);
    void WriteUseClauses(EntryPhase inPhase, vifNode inNode);
    void WritePackageEntryPoints(vifNode inPackage);
    void WritePackageBodyEntryPoints(vifNode inPackageBody);
    void WritePackageItem(vifNode inDeclaration, PendingList &ioPending);
    void WritePackageBodyItem(vifNode inDeclaration, PendingList &ioPending);
    void WritePackageItemPhase(EntryPhase inPhase, vifNode inItem, vifNode inPackage);

    // ---- Generics and ports ----
    void WriteGenericPortMembers(vifNode inEntity);
    void WriteGenericPortStatics(vifNode inEntity, const char *inClass);
    void WriteGenericPortInitializers(vifNode inEntity, const char *inClass);
    void WritePortIndexCopies(vifNode inEntity, const char *inClass);
    void WritePortNameSwitch(vifNode inEntity);
    void WriteStaticsReset(vifNode inEntity, const char *inClass);
    void WriteSetGenericBody(vifNode inEntity, const char *inClass);
    void WriteSetPortBody(vifNode inEntity, const char *inClass);
    void WriteUnmappedPortInstantiation(vifNode inEntity, const char *inClass);
    void WriteUnmappedPortDrivers(vifNode inEntity);
    void WriteUnmappedPortDefaults(vifNode inEntity);
    void WriteGenericPortDeletes(vifNode inEntity, const char *inTerminalText);
    void WriteExpressionArrays(vifList inNodes);

    // ---- Components and configurations ----
    void ApplyBlockConfiguration(vifNode inBlockConfiguration, const char *inSuffix);
    // The library that holds the design unit of that name; null after a message.
    const char *LookUpComponentLibrary(const char *inName, bool inStrict);
    const char *FindComponentLibrary(const char *inName, bool inStrict);
    void WriteComponentDeclarations(vifNode inNode);
    void WriteConfigurationDeclaration(vifNode inConfiguration);
    void WriteConfiguration(vifNode inConfiguration);
    void WriteBlockConfiguration(vifNode inBlockConfiguration, vifNode inConfiguration);
    void WriteConfiguredClass(vifNode inBlockSpecification, vifNode inConfiguration,
                              vifList inItems);

    // ---- Entity and architecture classes ----
    void WriteEntityClass(vifNode inEntity);
    // The entity unit's exports, bound to the architecture analysed last.
    void WriteEntityUnitEntryPoints(vifNode inEntity, vifNode inArchitecture,
                                    ToleranceList &inTolerances);
    void WriteArchitectureClass(vifNode inArchitecture);
    void WriteDeclarationMembers(vifNode inUnit, AmsAttributes &inAttributeUses);
    void WriteDeclarationBodies(vifNode inItem);
    void CheckEntityDeclarations(vifNode inEntity);

    // ---- Elaborate, Initialize and Finalize ----
    void WriteElaborateDeclarations(vifNode inArchitecture, vifNode inConfiguration);
    void WriteArchitectureElaborate(vifNode inArchitecture, vifNode inConfiguration,
                                    vifList inItems, SensitivityMap &inDispatchers,
                                    DriverGroups &inDrivers, AmsAttributes &inAttributeUses,
                                    StatementList &inMatrixPointers, TerminalTable &inPortTerminals,
                                    TerminalTable &inTerminals, ToleranceList &inTolerances,
                                    AnalogUses &inAnalogUses);
    void WriteEntityEntryPoints(vifNode inEntity, const char *inLatestArchitecture,
                                ToleranceList &inTolerances);
    void WriteConfigurationElaborate(vifNode inConfiguration);
    void WriteStatementElaboration(vifNode inStatement, vifNode inConfiguration, vifList inItems);
    void WriteDeclarationElaboration(vifNode inItem, vifNode inUnit);
    void WriteEntityInitialize(vifNode inEntity, const char *inLatestArchitecture);
    void WriteEntityFinalize(vifNode inEntity, const char *inLatestArchitecture);
    void WriteArchitectureInitialize(vifNode inArchitecture, vifNode inConfiguration,
                                     vifList inItems, SensitivityMap &inDispatchers,
                                     AmsAttributes &inAttributeUses, AnalogUses &inAnalogUses);
    void WriteArchitectureFinalize(vifNode inArchitecture, vifNode inConfiguration, vifList inItems,
                                   SensitivityMap &inDispatchers, DriverGroups &inDrivers,
                                   StatementList &inMatrixPointers, AmsAttributes &inAttributeUses,
                                   TerminalTable &inPortTerminals, TerminalTable &inTerminals);
    // The export of an architecture's (or configured variant's) Initialize or Finalize: the
    // head and declaration parameters, the body that calls the member, the forwarded arguments.
    void WriteUnitExport(vifNode inArchitecture, vifNode inConfiguration, const char *inOperation,
                         const char *inHead, const char *inDeclaration, const char *inBody,
                         const char *inForward);
    void WriteConfigurationExport(vifNode inConfiguration, const char *inOperation,
                                  const char *inHead, const char *inDeclaration,
                                  const char *inCall);
    // Whether the attribute use is implemented by a built-in model unit ('ZOH, 'LTF, 'ZTF,
    // 'RAMP, 'SLEW).
    bool IsAttributeModel(const AmsAttribute &inUse);
    void WriteConfigurationInitialize(vifNode inConfiguration);
    void WriteConfigurationFinalize(vifNode inConfiguration);
    void WriteStatementInitialize(vifNode inStatement, vifNode inConfiguration, vifList inItems);
    void WriteStatementFinalize(vifNode inStatement, vifNode inConfiguration, vifList inItems);
    void WriteInstanceInitialize(vifNode inInstantiation);
    void WriteInstanceFinalize(vifNode inInstantiation);
    void WriteProcessStarts(vifNode inStatement);
    void WriteAttributeModelInitialize(AmsAttributes &inAttributeUses);
    void WriteAttributeModelFinalize(AmsAttributes &inAttributeUses);
    void WriteDeclarationInitialization(vifNode inItem, vifNode inUnit, bool &ioFirstStepLimit);
    void WriteDeclarationFinalization(vifNode inItem, vifNode inUnit);

    // ---- Blocks and generate statements ----
    void WriteBlockStatements(vifNode inBlock);
    void WriteBlockMembers(vifNode inBlock);
    void WriteBlockMemberInitialisers(vifNode inBlock);
    void WriteBlockNestedRegions(vifNode inBlock, vifNode inConfiguration, vifList inItems);
    void WriteBlockElaboration(vifNode inBlock, vifNode inConfiguration, vifList inItems);
    void WriteBlockConfigurationDeclarations(vifNode inBlock, vifNode inConfiguration);
    void WriteGenerateStatementCode(vifNode inGenerate);
    void WriteGenerateClass(vifNode inGenerate);
    void WriteGenerateMembers(vifNode inGenerate, vifNode inConfiguration, vifList inItems);
    void WriteGenerateConfigurationClass(vifNode inGenerate, vifNode inConfiguration);
    void WriteGenerateElaborateCall(vifNode inGenerate);
    void WriteGenerateInitializeCall(vifNode inGenerate);
    void WriteGenerateFinalizeCall(vifNode inGenerate);
    void WriteGenerateAmsLinkCall(vifNode inGenerate);
    void WriteGenerateAmsBimCall(vifNode inGenerate);
    void WriteGenerateAmsConvergeCall(vifNode inGenerate);
    void WriteGenerateSchemeBracket(vifNode inGenerate, bool inOpen);
    void WriteIterationScheme(vifNode inScheme, vifNode inLoop, bool inOpen);
    void WriteGenerateLoopHead(vifNode inGenerate);

    // ---- Associations, actuals and instances ----
    bool IsArrayType(vifNode inTypeOrSubtype);
    void WriteAssociation(vifNode inAssociation, vifNode inContext, vifNode inScope);
    void WriteActual(vifNode inActual, vifNode inContext);
    void WriteGatheredActuals(vifNode inGatheredAssociation, vifNode inContext);
    void WriteSignalParameterExtras(vifNode inAssociation, vifNode inCall, bool inDispatchers);
    void WriteSignalActualExtras(vifNode inAssociation, vifNode inCall, bool inResumable);
    void WriteSliceMembers(vifNode inInstantiation);
    void WriteSliceInitialisers(vifNode inInstantiation);
    void WriteSliceIndexBindings(vifNode inInstantiation);
    void CheckActualsAtInitialize(vifNode inInstantiation);
    void CheckActualsAtFinalize(vifNode inInstantiation);
    void WriteInstantiation(vifNode inInstantiation, vifNode inConfiguration, vifList inItems);
    void WriteAttributeModelInstances(AmsAttributes &inAttributeUses);
    // The instance code of a resolved binding.
    void WriteInstanceElaboration(vifNode inNamed, const char *inInstance, const char *inLibrary,
                                  const char *inModel, const char *inUnit,
                                  const char *inConfiguration, const char *inLookUpLibrary);
    void WriteGenericAssociation(vifNode inAssociation, vifNode inInstantiation, int32_t inPosition,
                                 const char *inInstance);
    void WritePortAssociation(vifNode inAssociation, vifNode inInstantiation, int32_t inPosition,
                              const char *inInstance);
    void WriteSetGenericCall(vifNode inSubtype, vifNode inFormal, vifNode inValue,
                             vifNode inInstantiation, const char *inInstance);

    // ---- Array and record types ----
    void WriteArrayType(vifNode inType);
    void WriteArrayDelayedList(vifNode inType);
    void WriteArrayNature(vifNode inNature);
    bool IsRealValuedType(vifNode inTypeOrSubtype);
    bool HasOnlyFloatingElements(vifNode inTypeOrSubtype);
    void WriteIndexConstraintBounds(vifNode inConstraint, vifNode inContext, bool inFirst,
                                    bool inParenthesise);
    void WriteSubtypeBounds(vifNode inTypeOrSubtype, vifNode inContext, bool inFirst,
                            bool inParenthesise);
    void WriteTrailingDimensionBounds(vifNode inConstraint, vifNode inContext, int32_t inCount,
                                      bool inFirst);
    void WriteBoundParameters(vifNode inArrayType, int32_t &ioCounter, int32_t inCount,
                              bool inFirst);
    void WriteBoundForwarding(vifNode inArrayType, int32_t &ioCounter, int32_t inCount,
                              bool inFirst);
    void WriteRecordType(vifNode inType);
    void WriteRecordDelayedList(vifNode inType);
    void WriteRecordNature(vifNode inNature);

    // ---- Constraints and ranges ----
    void WriteConstraintArguments(vifNode inConstraintOrSubtype, vifNode inContext);
    void WriteTypeConstraintArguments(vifNode inConstraintOrSubtype, vifNode inContext);
    void WriteNatureConstraintArguments(vifNode inConstraintOrSubtype, vifNode inContext);
    void WriteIndexConstraintArguments(vifNode inRangeConstraint, vifNode inObject);
    void WriteRangeArguments(vifNode inRange, vifNode inContext);
    void WriteConstraintLeft(vifNode inConstraint, vifNode inContext);
    void WriteConstraintRight(vifNode inConstraint, vifNode inContext);
    void WriteConstraintLength(vifNode inConstraint, vifNode inContext);
    void WriteRangeLength(vifNode inRange, vifNode inContext);
    void WriteForLoopHead(vifNode inConstraint, vifNode inParameter, vifNode inStatement);
    void WriteForLoopTail(vifNode inConstraint, vifNode inParameter, vifNode inStatement);
    void WriteRangeExtent(vifNode inGenerateParameter);
    void WriteTypeDefaultValue(vifNode inConstraintOrSubtype, vifNode inContext);
    void WriteTypeRightValue(vifNode inConstraint, vifNode inContext);

    // ---- Enumeration literals ----
    void WriteEnumerationLiteralValue(FILE *inStream, vifNode inLiteral);
    void WriteEnumerationLiteralImage(FILE *inStream, vifNode inLiteral);

    // ---- Matrix-pointer types of expressions ----
    void WriteExpressionMatrixPointerTypes(StatementList &inStatements);
    void WriteStatementMatrixPointerTypes(StatementList &inStatements);
    void WriteBranchMatrixPointerTypes(vifNode inStatement);
    void WriteExpressionMatrixPointerType(vifNode inStatement, vifNode inType, vifNode inQuantity,
                                          vifNode inQuantitySubtype);
    void WriteTypeMatrixPointerType(vifNode inStatement, vifNode inType, vifNode inQuantity,
                                    vifNode inQuantitySubtype);
    void WriteArrayMatrixPointerType(vifNode inStatement, vifNode inType, vifNode inQuantity,
                                     vifNode inQuantitySubtype);
    void WriteFloatingMatrixPointerType(vifNode inStatement, vifNode inType, vifNode inQuantity,
                                        vifNode inQuantitySubtype);
    void WriteRecordMatrixPointerType(vifNode inStatement, vifNode inType, vifNode inQuantity,
                                      vifNode inQuantitySubtype);
    void WriteSubtypeMatrixPointerType(vifNode inStatement, vifNode inType, vifNode inQuantity,
                                       vifNode inQuantitySubtype);
    void WriteGeneralSubtypeMatrixPointerType(vifNode inStatement, vifNode inType,
                                              vifNode inQuantity, vifNode inQuantitySubtype);
    void WriteSubtypeAliasMatrixPointerType(vifNode inStatement, vifNode inType, vifNode inQuantity,
                                            vifNode inQuantitySubtype);
    void WriteArraySubtypeMatrixPointerType(vifNode inStatement, vifNode inType, vifNode inQuantity,
                                            vifNode inQuantitySubtype);

    // ---- Processes and concurrent statements ----
    void WriteProcessMembers(vifNode inStatement);
    void WriteWaitMembers(vifNode inRegion, vifNode inWait);
    // The members of the statements of a process or procedure body, through nested statements.
    void WriteStatementMembers(vifNode inRegion, vifList inStatements);
    void WriteProcessMemberInitialisers(vifNode inStatement);
    void WriteProcessStateReset(vifNode inStatement);
    void WriteProcessPostDeclarations(vifNode inStatement);
    void WriteProcessBody(vifNode inProcess);
    void WriteConcurrentStatement(vifNode inStatement);
    void WriteInstancePointerResets(vifNode inStatement);
    void WriteNestedRegions(vifNode inStatement, vifNode inParentContext, int32_t inLevel);
    void WriteAssertion(vifNode inAssertion);

    // ---- Drivers and dispatchers ----
    void ExtractDrivers(vifNode inRegion, DriverGroups &outGroups);
    void CollectDrivenSignals(vifNode inStatement, std::vector<vifNode> &ioSignals);
    void WriteDriverGroups(int16_t inPhase, DriverGroups &inGroups);
    void WriteDriver(int16_t inPhase, vifNode inRegion, vifNode inScope, vifNode inDeclaration);
    void WriteWaveformElement(vifNode inStatement, vifNode inElement, bool inFirst);
    void WriteDriverName(vifNode inStatement, vifNode inTarget, vifNode inSignal,
                         std::string &outName);
    void WriteDriverActual(vifNode inCall, vifNode inActual);
    void PrepareDriverTarget(vifNode inContext, vifNode inTarget, std::string &outName,
                             std::string &outOffset, int32_t &outOffsetNumber);
    void WriteDispatcherDeclarations(vifNode inRegion, SensitivityMap &inTable);
    void WriteDispatchers(vifNode inRegion, SensitivityMap &inTable);
    void WriteDispatcherInstantiation(vifNode inRegion, SensitivityMap &inTable);

    // ---- Sensitivity ----
    void ComputeSensitivity(vifNode inRegion, SensitivityMap &outMap);
    void CollectWaitSensitivity(vifNode inWait, SensitivityMap &ioMap);
    void AddSensitivityEntry(vifNode inOwner, vifNode inDeclaration, SensitivityMap &ioMap);
    // Each walks its node for the signals read, adding them for the owner.
    void CollectConcurrentSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectProcessSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectSequentialSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectAlternativeSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectProcedureCallSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectExpressionSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectNameSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectObjectNameSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectBinaryOperationSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectUnaryOperationSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectFunctionCallSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectAssociationSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectActualSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectRangeSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectNamedEntitySensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectConditionalWaveformSensitivity(vifNode inOwner, vifNode inNode,
                                               SensitivityMap &ioMap);
    void CollectSelectedWaveformSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);
    void CollectWaveformElementSensitivity(vifNode inOwner, vifNode inNode, SensitivityMap &ioMap);

    // ---- Sequential statements and control structures ----
    void WriteSequentialStatement(vifNode inContext, vifNode inStatement);
    void WriteAssertionStatement(vifNode inContext, vifNode inStatement);
    void WriteBreakStatement(vifNode inStatement);
    void WriteCaseStatement(vifNode inRegion, vifNode inStatement);
    void WriteExitStatement(vifNode inContext, vifNode inStatement);
    void WriteIfStatement(vifNode inRegion, vifNode inStatement);
    void WriteLoopStatement(vifNode inRegion, vifNode inLoop);
    void WriteNextStatement(vifNode inContext, vifNode inStatement);
    void WriteProcedureCall(vifNode inContext, vifNode inStatement);
    void WriteReportStatement(vifNode inContext, vifNode inStatement);
    void WriteReturnStatement(vifNode inContext, vifNode inStatement);
    void WriteSequentialSignalAssignment(vifNode inContext, vifNode inStatement);
    void WriteVariableAssignment(vifNode inContext, vifNode inStatement);
    void WriteWaitStatement(vifNode inRegion, vifNode inWait);
    void WriteWaitDispatch(vifNode inContext, vifNode inWait);
    void WriteTarget(vifNode inTarget, vifNode inStatement, bool inFirstFlag, bool inSecondFlag);
    vifNode GetTargetSubtype(vifNode inTarget, bool inFirstFlag, bool inSecondFlag);
    void WriteConditionalAlternative(vifNode inContext, vifNode inIf, vifNode inAlternative,
                                     bool inSeveral);
    void WriteCaseAlternative(int16_t inPhase, int16_t inWriterKind, vifNode inAlternative,
                              vifNode inStatement, vifNode inCaseExpression);
    void WriteIfAlternative(vifNode inRegion, vifNode inIf, vifNode inAlternative, bool inJump);
    void WriteSequentialCaseAlternative(vifNode inRegion, vifNode inStatement,
                                        vifNode inAlternative, vifNode inCaseExpression);
    void WriteConditionalWaveformAlternative(vifNode inAlternative, vifNode inAssignment);
    void WriteSelectedWaveformAlternative(vifNode inAlternative, vifNode inAssignment);
    void WriteLoopScheme(vifNode inScheme, vifNode inLoop, bool inOpen);

    // ---- Subprograms ----
    void WriteFunctionDeclaration(vifNode inDeclaration, bool inMember);
    void WriteOperatorDeclaration(vifNode inDeclaration, bool inMember);
    void WriteProcedureDeclaration(vifNode inDeclaration, bool inMember);
    void WriteFunctionHead(vifNode inFunction, bool inDefinition);
    void WriteOperatorHead(vifNode inOperator, bool inDefinition);
    void WriteProcedureHead(vifNode inProcedure, bool inDefinition);
    void WriteParameter(vifNode inParameter, bool inDefinition, bool inResumable);
    void WriteParameterAlias(vifNode inParameter);
    void WriteParameterInitialiser(vifNode inParameter);
    void WriteFunctionBody(vifNode inBody);
    void WriteProcedureBody(vifNode inBody);
    void WriteResumableProcedureClass(vifNode inBody);
    void WritePlainProcedureBody(vifNode inBody);
    void WriteProcedureClass(vifNode inBody);
    void WriteProcedureMembers(vifNode inBody);
    void WriteProcedureMemberInitialisers(vifNode inBody);
    void WriteProcedureInitialisers(vifNode inBody);
    void WriteProcedureEntryCode(vifNode inBody);
    void WriteProcedureStatics(vifNode inBody);
    void WriteProcedureReset(vifNode inBody);
    void CheckNestedSubprograms(vifNode inBody);
    void WriteSubprogramLocalDeclaration(vifNode inDeclaration, PendingList &ioPending);
    // The mode code of a formal that is a signal parameter (1 in, 2 inout, 4 out), else 0.
    int16_t SignalParameterMode(vifNode inCall, vifNode inFormal);
    // True for a foreign subprogram, which then has its C name.
    bool WriteForeignSubprogram(vifNode inDeclaration);

    // ---- Names of generated code ----
    void WriteObjectName(vifNode inName, vifNode inContext, bool inBaseOnly, bool inNoSuffix,
                         bool inSuffixOnly, bool inParenthesise);
    void WriteUsedObjectName(vifNode inName, vifNode inContext, bool inBaseOnly, bool inNoSuffix,
                             bool inSuffixOnly, bool inParenthesise);
    void WriteIndexedName(vifNode inName, vifNode inContext, bool inBaseOnly, bool inNoSuffix,
                          bool inSuffixOnly, bool inParenthesise);
    void WriteSelectedName(vifNode inName, vifNode inContext, bool inBaseOnly, bool inNoSuffix,
                           bool inSuffixOnly, bool inParenthesise);
    void WriteSliceName(vifNode inName, vifNode inContext, bool inBaseOnly, bool inNoSuffix,
                        bool inSuffixOnly, bool inParenthesise);
    void WriteDereference(vifNode inName, vifNode inContext, bool inBaseOnly, bool inNoSuffix,
                          bool inSuffixOnly, bool inParenthesise);
    void WriteNatureReferenceName(vifNode inName, vifNode inContext, bool inBaseOnly,
                                  bool inNoSuffix, bool inSuffixOnly, bool inParenthesise);
    vifNode GetObjectNameSubtype(vifNode inName, bool inBase, bool inPrefix);

    // ---- Expressions and aggregates ----
    void WriteExpression(vifNode inExpression, vifNode inContext, vifNode inSubtype);
    void WriteLiteral(vifNode inValue, vifNode inContext, vifNode inSubtype);
    void WriteLiteralValue(vifNode inLiteral, vifNode inContext);
    void WriteRangeLeft(vifNode inPrefix, vifNode inDimension, vifNode inContext);
    void WriteRangeRight(vifNode inPrefix, vifNode inDimension, vifNode inContext);
    void WriteRangeAscending(vifNode inPrefix, vifNode inDimension, vifNode inContext);
    void WriteBinaryOperation(vifNode inOperation, vifNode inContext);
    void WriteUnaryOperation(vifNode inOperation, vifNode inContext);
    void WriteBuiltinOperation(vifNode inOperation, vifNode inContext);
    void WriteFunctionCall(vifNode inCall, vifNode inContext);
    // The driver handles a call passes for the signals the callee's body drives, in the order
    // of their stable keys; the flag tells whether an argument came before.
    void WriteDriverArguments(vifNode inBody, vifNode inContext, bool inWritten);
    void WriteAttributeCall(vifNode inAttribute, vifNode inContext);
    void WriteSimpleAttribute(vifNode inAttribute, vifNode inContext);
    void WriteAttributePrefix(vifNode inPrefix, vifNode inContext);
    void WriteNamedArrayAggregate(vifNode inAggregate, vifNode inContext);
    void WritePositionalArrayAggregate(vifNode inAggregate, vifNode inContext);
    void WriteNamedSubAggregate(vifNode inAggregate, vifNode inContext);
    void WritePositionalSubAggregate(vifNode inAggregate, vifNode inContext);
    void WriteNonStaticAggregate(vifNode inAggregate, vifNode inContext);
    void WriteRecordAggregate(vifNode inAggregate, vifNode inContext);
    void WriteAggregateFunction(vifNode inAggregate);
    void WritePositionalAggregateFunction(vifNode inAggregate);
    void WriteSubAggregateFunction(vifNode inAggregate);
    void WritePositionalSubAggregateFunction(vifNode inAggregate);
    void WriteNonStaticAggregateFunction(vifNode inAggregate);
    void WriteRecordAggregateFunction(vifNode inAggregate);
    void WriteAggregateRange(vifNode inRange, vifNode inContext);

    // ---- Object declarations ----
    void WriteObjectDeclaration(vifNode inDeclaration, EntryPhase inPhase);
    void WriteRegionDeclarations(vifNode inRegion, EntryPhase inPhase);
    void WriteAliasDeclaration(vifNode inDeclaration, PendingList &ioPending);
    void WriteConstantDeclaration(vifNode inDeclaration, PendingList &ioPending);
    void WriteVariableDeclaration(vifNode inDeclaration, PendingList &ioPending);
    void WriteFileDeclaration(vifNode inDeclaration, PendingList &ioPending);
    void WritePackageSignalDeclaration(vifNode inDeclaration, PendingList &ioPending);
    void WritePackageTerminalDeclaration(vifNode inDeclaration, PendingList &ioPending);
    void WritePackageObjectDefinition(vifNode inDeclaration);
    void WriteObjectMember(vifNode inContext, vifNode inDeclaration);
    void WriteConstQualifier(vifNode inDeclaration);
    void WriteObjectInitialiser(vifNode inContext, vifNode inDeclaration);
    void WriteAliasInitialiser(vifNode inContext, vifNode inDeclaration);
    void WriteObjectElaboration(vifNode inDeclaration, vifNode inContext);
    void WriteObjectInitialisation(vifNode inDeclaration, vifNode inContext);
    void WriteFileOpen(vifNode inDeclaration, vifNode inContext);
    void WriteObjectFinalisation(vifNode inDeclaration, vifNode inContext);
    void WritePendingInitialisations(PendingList &inPending);

    // ---- Signals and their implicit 'DELAYED signals ----
    void WriteSignalElaboration(vifNode inSignal, vifNode inContext);
    void WriteSignalInitialization(vifNode inPort);
    void WriteSignalInstantiation(vifNode inDeclaration, const char *inClass);
    void WriteSignalDefaultValue(vifNode inPort);
    // The walks over a signal's subtype, level by level, for its registration and its default.
    void WriteSignalInstantiationLevel(vifNode inDeclaration, vifNode inSubtype,
                                       std::string &ioPath, int32_t inDepth);
    void WriteSignalArrayInstantiation(vifNode inDeclaration, vifNode inSubtype,
                                       std::string &ioPath, int32_t inDepth);
    void WriteSignalRecordInstantiation(vifNode inDeclaration, vifNode inSubtype,
                                        std::string &ioPath, int32_t inDepth);
    void WriteSignalElementInstantiation(vifNode inDeclaration, vifNode inSubtype,
                                         std::string &ioPath, int32_t inDepth);
    void WriteSignalDefaultLevel(vifNode inDeclaration, vifNode inSubtype, std::string &ioPath,
                                 int32_t inDepth);
    void WriteSignalArrayDefault(vifNode inDeclaration, vifNode inSubtype, std::string &ioPath,
                                 int32_t inDepth);
    void WriteSignalRecordDefault(vifNode inDeclaration, vifNode inSubtype, std::string &ioPath,
                                  int32_t inDepth);
    void WriteSignalElementDefault(vifNode inDeclaration, vifNode inSubtype, std::string &ioPath,
                                   int32_t inDepth);
    void CollectDelayedSignals(vifNode inArchitecture, AmsAttributes &ioAttributeUses,
                               DriverGroups &ioDrivers, SensitivityMap &ioDispatchers);
    void WriteDelayedSignalCode(vifNode inUnit, AmsAttributes &inAttributeUses);
    void WriteDelayedSignalMembers(vifNode inUnit, AmsAttributes &inAttributeUses);
    void WriteDelayedSignal(EntryPhase inPhase, vifNode inRegion, AmsAttributes &inAttributes);
    void WriteDelayedSignalDriver(int16_t inDriverPhase, vifNode inRegion, vifNode inScope,
                                  vifNode inAttribute);
    void AddDelayedSignalProcesses(vifNode inRegion, AmsAttributes &inAttributes,
                                   DriverGroups &ioDrivers, SensitivityMap &ioMap);
    void WriteDelayedSignalProcessMembers(vifNode inRegion, AmsAttributes &inAttributes);
    void WriteDelayedSignalProcesses(vifNode inRegion, AmsAttributes &inAttributes);
    void WriteDelayedSignalInstantiation(vifNode inAttribute);
    void WriteDelayedSignalBody(vifNode inAttribute);
    void WriteDelayedSignalLevel(vifNode inAttribute, vifNode inSubtype, std::string &ioPath,
                                 int32_t inDepth);
    void WriteDelayedSignalArray(vifNode inAttribute, vifNode inSubtype, std::string &ioPath,
                                 int32_t inDepth);
    void WriteDelayedSignalRecord(vifNode inAttribute, vifNode inSubtype, std::string &ioPath,
                                  int32_t inDepth);
    void WriteDelayedSignalElement(vifNode inAttribute, vifNode inSubtype, std::string &ioPath,
                                   int32_t inDepth);

    // ---- Type and subtype declarations ----
    void WriteTypeDeclaration(vifNode inDeclaration);
    void WriteTypeClass(vifNode inDeclaration);
    void WriteAttributeDeclaration(vifNode inDeclaration);
    void WriteAttributeSpecification(vifNode inSpecification);
    void WriteGroupTemplateDeclaration(vifNode inDeclaration);
    void WriteGroupDeclaration(vifNode inDeclaration);
    void WriteEnumerationType(vifNode inType);
    void WriteIntegerType(vifNode inType);
    void WritePhysicalType(vifNode inType);
    void WriteFloatingType(vifNode inType);
    void WriteAccessType(vifNode inType);
    void WriteFileType(vifNode inType);
    void WriteScalarNature(vifNode inNature);
    void WriteSubtypeDeclaration(vifNode inDeclaration);
    void WriteGeneralSubtype(vifNode inDeclaration);
    void WriteResolvedSubtype(vifNode inDeclaration);
    void WriteEnumerationSubtype(vifNode inDeclaration, vifNode inResolution);
    void WriteIntegerSubtype(vifNode inDeclaration, vifNode inResolution);
    void WritePhysicalSubtype(vifNode inDeclaration, vifNode inResolution);
    void WriteFloatingSubtype(vifNode inDeclaration, vifNode inResolution);
    void WriteArraySubtype(vifNode inDeclaration);
    void WriteRecordSubtype(vifNode inDeclaration);
    void WriteArraySubnature(vifNode inDeclaration);
    void WriteRecordSubnature(vifNode inDeclaration);
    void WriteScalarSubnature(vifNode inDeclaration);
    void WriteTypeConstructorArguments(vifNode inTypeOrSubtype, vifNode inContext);
    void WriteTypeConstructorCall(vifNode inTypeOrSubtype, vifNode inContext);
    void WriteTypeConversionFunctions();
    void WriteConversionAssignment(std::string &ioTarget, std::string &ioSource,
                                   vifNode inSourceConstraint, vifNode inTargetConstraint,
                                   int32_t inDepth);
    void WriteArrayConversionLoop(std::string &ioTarget, std::string &ioSource,
                                  vifNode inSourceConstraint, vifNode inTargetConstraint,
                                  int32_t inDepth, int32_t inDimensions);
    void WriteRecordConversion(std::string &ioTarget, std::string &ioSource, vifNode inSource,
                               vifNode inTarget, int32_t inDepth);

    // ---- Analog entry points of a unit ----
    // The variant is a configuration whose configured architecture gets the exports only.
    void WriteArchitectureAmsLink(vifNode inUnit, vifNode inVariant, StatementList &inStatements,
                                  AmsAttributes &inAttributes, TerminalTable &inTerminals,
                                  TerminalTable &inPortTerminals, BreakList &inBreaks);
    void WriteArchitectureAmsBim(vifNode inUnit, vifNode inVariant, StatementList &inStatements,
                                 AmsAttributes &inAttributes, TerminalTable &inTerminals,
                                 TerminalTable &inPortTerminals, BreakList &inBreaks);
    void WriteArchitectureAmsConverge(vifNode inUnit, vifNode inVariant,
                                      StatementList &inStatements, AmsAttributes &inAttributes,
                                      TerminalTable &inTerminals, TerminalTable &inPortTerminals,
                                      BreakList &inBreaks);
    // The shared writers of the three entries, by entry (0 AmsLink, 1 AmsBim, 2 AmsConverge).
    void WriteAnalogExport(vifNode inUnit, vifNode inVariant, int inEntry);
    void WriteInstanceAmsEntry(vifNode inEntity, int inEntry);
    void WriteConfigurationAmsEntry(vifNode inConfiguration, int inEntry);
    // True when a generate statement was met.
    bool WriteStatementsAmsEntry(vifNode inStatement, int inEntry);
    void WriteComponentAmsEntry(vifNode inInstantiation, int inEntry);
    void WriteInstanceAmsLink(vifNode inEntity);
    void WriteInstanceAmsBim(vifNode inEntity);
    void WriteInstanceAmsConverge(vifNode inEntity);
    void WriteConfigurationAmsLink(vifNode inConfiguration);
    void WriteConfigurationAmsBim(vifNode inConfiguration);
    void WriteConfigurationAmsConverge(vifNode inConfiguration);
    // True when a generate statement was met.
    bool WriteStatementsAmsLink(vifNode inStatement);
    void WriteStatementsAmsBim(vifNode inStatement);
    void WriteStatementsAmsConverge(vifNode inStatement);
    void WriteComponentAmsLink(vifNode inInstantiation);
    void WriteComponentAmsBim(vifNode inInstantiation);
    void WriteComponentAmsConverge(vifNode inInstantiation);
    void WriteAttributeModelsAmsLink(AmsAttributes &inAttributes);
    void WriteAttributeModelsAmsBim(AmsAttributes &inAttributes);
    void WriteAttributeModelsAmsConverge(AmsAttributes &inAttributes);
    void WriteAttributeModelMembers(AmsAttribute &inAttributeUse);
    void WriteAttributeUsePhase(int16_t inPhase, AmsAttributes &inAttributeUses);
    void WriteAnalogAttributeUses(int16_t inPhase, vifNode inUnit, AmsAttributes &inAttributeUses);
    void WriteMatrixPointersBim(int16_t inPass, StatementList &inMatrixPointers);
    void WriteMatrixPointersConverge(int16_t inPass, StatementList &inMatrixPointers);
    void WriteBreakFlagResets(AnalogUses &inAnalogUses);
    void CollectAnalogUses(vifNode inUnit, AnalogUses &outUses);
    void CollectAttributeUses(vifNode inUnit, AmsAttributes &outUses);

    // ---- Simultaneous statements ----
    void WriteSimultaneousStatementsLink(CodeSection inSection, vifNode inUnit,
                                         StatementList &inStatements);
    void WriteSimultaneousStatementLink(CodeSection inSection, vifNode inUnit, vifNode inStatement,
                                        MatrixPointerList &inEntries, vifNode inLeftExpression,
                                        vifNode inLeftSubtype);
    void WriteLinkEntry(const char *inMatrixPointer, const char *inElement, const char *inQuantity);
    void WriteCharacteristicCounts(vifNode inUnit);
    void WriteSimultaneousStatementsBim(int16_t inSweep, StatementList &inStatements);
    void WriteSimultaneousStatementsConverge(int16_t inSweep, StatementList &inStatements);
    void WriteSimultaneousStatementBim(int16_t inSweep, vifNode inStatement,
                                       MatrixPointerList &inEntries);
    void WriteSimultaneousStatementConverge(int16_t inSweep, vifNode inStatement,
                                            ToleranceList &inTolerances);
    void WriteSimpleSimultaneousBim(int16_t inSweep, vifNode inStatement,
                                    MatrixPointerList &inEntries);
    void WriteSimpleSimultaneousConverge(int16_t inSweep, vifNode inStatement,
                                         ToleranceList &inTolerances);
    void WriteStatementResiduals(EntryPhase inPhase, vifNode inLeftExpression, vifNode inStatement,
                                 ToleranceList &inTolerances, const char *inValue,
                                 const char *inResidual, const char *inTolerance);
    void WriteStatementJacobian(EntryPhase inPhase, vifNode inStatement,
                                MatrixPointerEntry &inEntry);
    void WriteSimultaneousCaseBim(int16_t inSweep, vifNode inStatement);
    void WriteSimultaneousCaseConverge(int16_t inSweep, vifNode inStatement);
    void WriteSimultaneousIfBim(int16_t inSweep, vifNode inStatement);
    void WriteSimultaneousIfConverge(int16_t inSweep, vifNode inStatement);
    void WriteSimultaneousIfCaseLink(CodeSection inSection, vifNode inUnit, vifNode inStatement);

    // ---- Solution-vector updates ----
    void WriteAmsBimUpdates(vifNode inNode, bool inAmsBim);
    void WriteAttributeValueUpdates(vifNode inUnit, AmsAttributes &inAttributes,
                                    bool inPreviousPoint, bool inAmsBim);
    void WriteBreakPreviousValues(vifNode inUnit, BreakList &inBreaks, bool inAmsBim);
    void WriteQuantityValueUpdate(vifNode inQuantity, std::string &ioPath, bool inAmsBim);
    void WriteTerminalValueUpdate(vifNode inTerminal, std::string &ioPath, bool inAmsBim);

    // ---- Quantities ----
    void WriteQuantityInitialValue(vifNode inQuantity, const char *inClass, int16_t inMode,
                                   vifNode inStructure, ToleranceList &inTolerances);
    void WriteQuantityElements(vifNode inQuantity, vifNode inSubtype, std::string &ioPath,
                               ToleranceList &inTolerances);
    void WriteQuantityTolerance(vifNode inQuantity, const char *inElement,
                                ToleranceList &inTolerances);
    void WriteQuantityZeroValue(const char *inName, vifNode inSubtype);
    void WriteAcrossQuantities(CodeSection inSection, EntryPhase inPhase, vifNode inRegion,
                               ToleranceList &inTolerances);
    void WriteAcrossQuantity(CodeSection inSection, EntryPhase inPhase, vifNode inQuantity,
                             ToleranceList &inTolerances);
    void WriteSpectrumSourceQuantities(CodeSection inSection, EntryPhase inPhase, vifNode inRegion,
                                       ToleranceList &inTolerances);
    void WriteNoiseSourceQuantities(CodeSection inSection, EntryPhase inPhase, vifNode inRegion,
                                    ToleranceList &inTolerances);
    void WriteSpectrumSourceQuantity(CodeSection inSection, EntryPhase inPhase, vifNode inQuantity,
                                     ToleranceList &inTolerances);
    void WriteNoiseSourceQuantity(CodeSection inSection, EntryPhase inPhase, vifNode inQuantity,
                                  ToleranceList &inTolerances);
    void WriteSpectrumSourceStamp(EntryPhase inPhase, vifNode inQuantity, const char *inElement);
    void WriteNoiseSourceStamp(EntryPhase inPhase, vifNode inQuantity, const char *inElement);

    // ---- Terminals ----
    void CollectTerminals(vifNode inRegion, TerminalTable &ioTable);
    void CollectPortTerminals(vifNode inRegion, TerminalTable &ioTable);
    void CollectTerminalPorts(vifNode inUnit, TerminalTable &outPorts);
    void WriteTerminalInstantiation(vifNode inTerminal, vifNode inActual, const char *inClass);
    void WriteTerminalPortBinding(vifNode inTerminal, const char *inClass);
    void WriteTerminalDelete(vifNode inTerminal, const char *inClass);
    void WriteReferenceTerminalInit(vifNode inTerminal);
    void WritePortThroughQuantities(vifNode inRegion, CodeSection inSection, EntryPhase inPhase,
                                    TerminalTable &inPortTerminals, ToleranceList &inTolerances);
    void WriteThroughQuantities(CodeSection inSection, EntryPhase inPhase,
                                TerminalTable &inTerminals, vifNode inRegion,
                                ToleranceList &inTolerances);
    void WriteTerminalRows(CodeSection inSection, EntryPhase inPhase, vifNode inRegion,
                           vifNode inTerminal, ToleranceGroup &inGroup);
    void WriteTerminalContribution(CodeSection inSection, EntryPhase inPhase, bool inPlus,
                                   vifNode inBranchQuantity, vifNode inTerminal, bool inComposite);
    void WritePortContribution(CodeSection inSection, EntryPhase inPhase, bool inPlus,
                               vifNode inBranchQuantity, vifNode inPort, bool inComposite);
    void PublishTerminalRows(CodeSection inSection, EntryPhase inPhase, vifNode inTerminal);
    void FindPortRows(CodeSection inSection, EntryPhase inPhase, vifNode inPort);
    void WriteSpiceCouplingLink(TerminalTable &inTerminals);
    void WriteSpiceCouplingBim(TerminalTable &inTerminals);
    void WriteSpiceCouplingConverge(TerminalTable &inTerminals);
    void WriteSpiceCouplingUpdate(vifNode inTerminal);

    // ---- Quantity attributes: 'DOT, 'INTEG, 'DELAYED, 'ABOVE, 'REFERENCE, 'CONTRIBUTION ----
    void WriteQuantityAttributes(CodeSection inSection, AmsAttributes &inAttributes,
                                 ToleranceList &inTolerances, BreakList &inBreaks);
    void WriteQuantityAttributesLoad(EntryPhase inPhase, AmsAttributes &inAttributes,
                                     BreakList &inBreaks);
    void CheckBreakSelectors(BreakList &inBreaks, AmsAttributes &inAttributes);
    void WriteDotQuantity(CodeSection inSection, vifNode inAttribute, vifNode inPrefix,
                          vifNode inDeclaration, BreakList &inBreaks);
    void WriteDotLoad(EntryPhase inPhase, BreakList &inBreaks, vifNode inAttribute,
                      vifNode inPrefix, ToleranceList &inTolerances);
    void WriteDotResidual(EntryPhase inPhase, int16_t inAnalysisMode, const char *inElement);
    void WriteDotJacobian(EntryPhase inPhase, int16_t inAnalysisMode, bool inBreak,
                          const char *inColumn, const char *inElement);
    void WriteIntegQuantity(CodeSection inSection, vifNode inAttribute, vifNode inPrefix,
                            vifNode inDeclaration, BreakList &inBreaks);
    void WriteIntegLoad(EntryPhase inPhase, BreakList &inBreaks, vifNode inAttribute,
                        vifNode inPrefix, ToleranceList &inTolerances);
    void WriteIntegResidual(EntryPhase inPhase, int16_t inAnalysisMode, bool inHold,
                            const char *inElement);
    void WriteIntegJacobian(EntryPhase inPhase, int16_t inAnalysisMode, bool inHold,
                            const char *inColumn, const char *inElement);
    void WriteDelayedQuantity(CodeSection inSection, vifNode inAttribute, vifNode inPrefix,
                              vifNode inDeclaration);
    void WriteDelayedQuantityLoad(EntryPhase inPhase, BreakList &inBreaks, vifNode inAttribute,
                                  vifNode inPrefix, ToleranceList &inTolerances);
    void WriteDelayedQuantityResidual(EntryPhase inPhase, int16_t inAnalysisMode, bool inHold,
                                      bool inArrayPrefix, const char *inElement);
    void WriteDelayedQuantityJacobian(EntryPhase inPhase, int16_t inAnalysisMode,
                                      const char *inColumn, const char *inElement);
    void WriteDelayedQuantityHistories(int16_t inCount, AmsAttributes &inAttributes);
    void WriteAboveMembers();
    void WriteAboveFunctions(vifNode inUnit);
    void WriteAboveCalls(int16_t inCount);
    void WriteAboveDrivers(int16_t inPhase);
    void WriteTerminalAttributeMembers(vifNode inAttribute, vifNode inTerminal,
                                       vifNode inDeclaration);
    void WriteTerminalAttributesElaborate(vifNode inUnit, AmsAttributes &inAttributes);
    void WriteTerminalAttributeValues(int16_t inWalk, vifNode inTerminal, TerminalTable &inTable,
                                      const char *inType, std::string &ioPath, bool inReference,
                                      bool inLoad, vifNode inSubtype);

    // ---- Tolerance groups ----
    void CollectToleranceGroups(vifNode inUnit, StatementList &inMatrixPointers,
                                ToleranceList &ioTolerances);
    // The index of the named group in the list, -1 when it is not there.
    int32_t FindToleranceGroup(ToleranceList &inTolerances, const char *inName);
    bool GetQuantityTolerances(vifNode inQuantityPort, ToleranceList &ioTolerances);
    bool GetTerminalTolerances(vifNode inTerminalPort, ToleranceList &ioTolerances, bool inAcross);
    bool GetAttributeTolerances(int16_t inNumber, vifNode inPrefix, ToleranceList &ioTolerances);
    bool GetSubtypeTolerances(vifNode inSubtype, ToleranceList &ioTolerances);
    bool GetSubtypeDotIntegTolerances(int16_t inNumber, vifNode inSubtype,
                                      ToleranceList &ioTolerances);
    bool GetDotIntegTolerances(vifNode inQuantity, ToleranceList &ioTolerances);
    void WriteToleranceMembers(ToleranceList &inTolerances);
    void WriteToleranceStatics(ToleranceList &inTolerances, const char *inClass);
    void WriteToleranceMemberDefinitions(ToleranceList &inTolerances, const char *inClass);
    void WriteDotIntegToleranceName(ToleranceList &inTolerances, const char *inClass);
    void WriteDotIntegToleranceInstantiation(const char *inLibrary, const char *inPackage,
                                             ToleranceList &inTolerances);
    void WritePackageToleranceDeclarations(const char *inLibrary, const char *inPackage,
                                           ToleranceList &inTolerances);
    void WritePackageToleranceDefinitions(const char *inLibrary, const char *inPackage,
                                          ToleranceList &inTolerances);

    // ---- Extraction of breaks, attributes and matrix pointers ----
    void ExtractBreakElements(vifNode inUnit, BreakList &outBreaks);
    void ExtractAmsAttributes(vifNode inUnit, AmsAttributes &outAttributes);
    void ExtractStatementAmsAttributes(vifNode inStatement, AmsAttributes &ioAttributes);
    void ExtractExpressionAmsAttributes(vifNode inStatement, vifNode inExpression,
                                        AmsAttributes &ioAttributes);
    void ExtractMatrixPointers(vifNode inUnit, StatementList &outStatements);
    void ExtractStatementMatrixPointers(vifNode inStatement, StatementList &ioStatements);
    void ExtractSimultaneousMatrixPointers(vifNode inStatement, StatementRecord &ioRecord,
                                           MatrixPointerList &ioEntries);
    void ExtractExpressionMatrixPointers(vifNode inStatement, vifNode inExpression,
                                         MatrixPointerList &ioEntries, int16_t inSide);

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
    // The header being written, renamed over the older one when complete.
    T_FileReplacement mHeaderFile = {};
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

    // ---- Writer state ----
    // Reset whenever a unit's generation starts: the unique index of generated names, the
    // nesting depth and the previous-value mode of the expression writer, the static mode of the
    // object-name writer.
    int32_t mUniqueIndex = 0;
    int32_t mExpressionDepth = 0;
    bool mPreviousValueMode = false;
    bool mStaticNameMode = false;
    // Set by the aggregate writer around bound arguments: index ranges are written flat.
    bool mAggregateBoundsMode = false;
    // Emptied when a unit's generation ends: the aggregates whose static functions the unit
    // has, and the type conversions between different types its expressions hold.
    std::vector<vifNode> mWrittenAggregates;
    std::vector<vifNode> mTypeConversions;
    // The sensitivity walk: the outermost generate statement whose first pass is running (its
    // statements' signals wake it rather than their own owners), and whether the walk covers a
    // whole architecture or entity.
    vifNode mOuterGenerate = kVifNullNode;
    bool mWholeUnitSensitivity = false;

private:
    FILE *OpenFragment(int inSlot);
};

// The signals and ports one concurrent statement (the scope of its drivers) assigns.
struct VHDL_Compiler::DriverGroup {
    vifNode mScope = kVifNullNode;
    std::vector<vifNode> mSignals;
};

// A signal, signal port or parameter, or the implicit signal of an attribute, with the nodes its
// events wake, each once, in the order first met.
struct VHDL_Compiler::SensitivityEntry {
    vifNode mKey = kVifNullNode;
    std::vector<vifNode> mOwners;
};

#include "libvhdl/standins.h"
