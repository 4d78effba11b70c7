// The shared state of the semantic analysis: the record of the design unit under analysis, the
// codes that names and lookups carry, the scope stack with its six stacks, and the services every
// rule uses (the hidden name, the report of rules not built yet). All of it belongs to the unit
// under analysis and is reset at its start; one thread, nothing locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vhdl_analyser/vif/schema_access.h"

// A symbol entry: a symbol_entry_in_table node (see symtab.h).
using SymbolEntry = vifNode;

// Results of the visibility lookups.
enum LookupResult {
    LOOKUP_ILLEGAL = 0,    // the designator being declared, or a hidden entry
    LOOKUP_CONFLICT = 1,   // use-visible declarations that cancel each other
    LOOKUP_UNKNOWN = 2,    // nothing found
    LOOKUP_SINGLE = 3,     // one non-overloadable declaration
    LOOKUP_OVERLOADED = 4, // an overload set
};

// What a name denotes so far; 2 or less means an error was reported and the rest of the name is
// read without analysis.
enum NameClass {
    NAME_ILLEGAL = 0,
    NAME_HIDDEN = 1,
    NAME_ERROR = 2,
    NAME_DECLARATION = 3,
    NAME_OVERLOADED = 4,
    NAME_SIGNATURE = 5,
    NAME_EXPRESSION = 6,
    NAME_RANGE = 7,
    NAME_PROCEDURE_CALL = 8,
    NAME_LABEL = 9,
    NAME_FORMAL = 13,
};

// The context in which the caller of the name rule reads a name. Modes 6 to 9 are the contexts in
// which a parenthesis after the name is not analysed.
enum NameMode {
    MODE_NONE = 0,
    MODE_ENTITY_SPEC = 3,
    MODE_EXPRESSION = 10,
    MODE_PROCEDURE_CALL = 11,
    MODE_SUBTYPE_INDICATION = 12,
    MODE_CHOICE = 13,
    MODE_SUBNATURE_INDICATION = 14,
};

// How the parenthesis after a name is read; the element-association rule's context codes.
enum SuffixKind {
    SUFFIX_NONE = 0,
    SUFFIX_CALL = 1,
    SUFFIX_PROCEDURE_CALL = 2,
    SUFFIX_GENERIC_MAP = 3,
    SUFFIX_PORT_MAP = 4,
    SUFFIX_CONVERSION = 5,
    SUFFIX_INDEX = 6,
    SUFFIX_INDEX_CONSTRAINT = 7,
    SUFFIX_ATTRIBUTE_PARAMETER = 8,
};

// One name carried through its suffixes by the name rule; nested names get their own.
struct NameState {
    NameClass nameClass = NAME_ILLEGAL;
    SuffixKind suffixKind = SUFFIX_NONE;
    vifNode node = kVifNullNode;
    uint32_t position = 0;
    vifList candidates = kVifEmptyList; // volatile
    vifNode prefixNode = kVifNullNode;
    bool attributeWithParameter = false;
    bool isBaseAttribute = false;
    vifNode attributeDecl = kVifNullNode;
    std::string upperName;
    std::string writtenName;
    int16_t token = 0;
    NameMode mode = MODE_NONE;
};

// The match data of function calls left overloaded until their context chooses (comproot.h).
struct PendingCalls;

// The record of the design unit under analysis.
struct AnalysisState {
    uint32_t currentPosition = 0;
    uint32_t expectedPosition = 0;
    bool languageIs93 = false;
    bool languageIsAms = false;
    bool languageExtended = false;

    vifNode currentDesignUnit = kVifNullNode;
    int unitKind = 0; // 1 entity, 2 architecture, 3 package, 4 package body, 5 configuration
    std::string unitName;
    std::string unitRealName;
    std::string primaryUnitName;
    uint32_t primaryUnitPosition = 0;
    SymbolEntry primaryUnitEntry = kVifNullNode;
    vifNode primaryUnitNode = kVifNullNode;
    bool isSecondaryUnit = false;
    SymbolEntry unitEntry = kVifNullNode;
    vifNode libraryUnitNode = kVifNullNode;
    bool quietMode = false;
    // The formal part of a named association is being read: a conversion on the formal reads it
    // whatever its mode.
    bool readingFormalPart = false;

    SymbolEntry currentRegion = kVifNullNode;
    vifNode currentConstruct = kVifNullNode;
    vifNode currentRegionNode = kVifNullNode;
    vifList currentDeclarationList = kVifEmptyList;
    vifList currentImplicitDeclarationList = kVifEmptyList;
    vifList currentStatementList = kVifEmptyList;
    std::string currentRegionName;

    SymbolEntry workLibraryEntry = kVifNullNode;
    vifNode workLibraryNode = kVifNullNode;
    SymbolEntry standardPackageEntry = kVifNullNode;
    bool compilingIntoStd = false;
    bool analysingStandard = false;

    bool insideUnit = false;
    bool unitStarted = false;
    bool inDeclarativePart = false;
    bool inDeclarationContext = false;
    bool interfaceContext = false;

    std::string nameBeingDeclared; // empty: none
    SymbolEntry currentEntry = kVifNullNode;
    vifNode lastDeclaration = kVifNullNode;
    bool pendingLabel = false;
    vifList currentNameList = kVifEmptyList;
    uint32_t expressionPosition = 0;
    // A signal list of a disconnection specification or a quantity list of a step limit
    // specification is being read: a name followed by ':' declares no label there.
    bool readingSpecificationList = false;
    // The simple name before '=>' or '|' of a choice or formal part, left unresolved.
    std::string pendingFormalName;
    uint32_t pendingFormalPosition = 0;
    // An unknown name met while messages were off for a trial analysis, for the caller to report.
    std::string pendingUnknownName;
    uint32_t pendingUnknownPosition = 0;
    // How deep names and parenthesised expressions are nested at the current point.
    int32_t nestingDepth = 0;
    // The list of a parenthesised name suffix is being read.
    bool readingNameSuffix = false;
    std::shared_ptr<PendingCalls> pendingCalls;

    int objectClass = 0;
    // 'impure' began the declarative item: its function is impure.
    bool impureFunction = false;
    int deferredConstantCount = 0;
    int useClauseState = 0;
    bool subprogramSpecValid = false;
    bool subprogramHasBody = false;
    int subprogramState = 0;
    int sequentialDepth = 0;
    // Subprogram bodies being analysed, nested, and whether the current one returned.
    int openBodies = 0;
    bool returnSeen = false;
    bool nameAnalysisOk = false;

    bool signalTargetStatement = false;
    bool simultaneousStatement = false;
    bool postponedSeen = false;
    uint32_t postponedPosition = 0;
    bool labelSeen = false;
    // The statements of a process are being read: its procedures may drive signals.
    bool insideProcess = false;
    // Read by the process checks: a procedure call or a wait statement in the process.
    bool procedureCallSeen = false;
    bool waitStatementSeen = false;

    bool lookupOperatorSymbol = false;
    bool lookupCharacterLiteral = false;
    bool noOperatorFunctionDeclared = true;
    bool noImplicitOperatorDeclared = true;
    bool noCharacterLiteralDeclared = true;
    SymbolEntry lastHomograph = kVifNullNode;

    // Numbers of the next generated names of the unit: "_S%d$%s" for subprogram regions and
    // "_P%d" for unlabelled processes and loops.
    int32_t nextSubprogramRegion = 1;
    int32_t nextProcessLabel = 1;

    // Declarations of package STANDARD, kept when the unit makes it visible.
    vifNode booleanType = kVifNullNode;
    vifNode bitType = kVifNullNode;
    vifNode characterType = kVifNullNode;
    vifNode severityLevelType = kVifNullNode;
    vifNode universalIntegerType = kVifNullNode;
    vifNode universalRealType = kVifNullNode;
    vifNode integerType = kVifNullNode;
    vifNode realType = kVifNullNode;
    vifNode timeType = kVifNullNode;
    vifNode domainType = kVifNullNode;
    vifNode naturalSubtype = kVifNullNode;
    vifNode realVectorType = kVifNullNode;
    vifNode stringType = kVifNullNode;
    vifNode bitVectorType = kVifNullNode;
    vifNode fileOpenKindType = kVifNullNode;
    vifNode fileOpenStatusType = kVifNullNode;
    SymbolEntry predefinedAttributeRegion = kVifNullNode;
    vifNode foreignAttribute = kVifNullNode;
    vifNode realNegation = kVifNullNode;
};

extern AnalysisState gAnalysis;
// Source comments (option -i) are kept while this is set: from a library unit's header to its
// final ';'.
extern bool sem_KeepComments;

// Placeholder types of the unit: the not yet known types of null, of string and bit-string
// literals and of aggregates (volatile type declarations matching their whole family).
extern vifNode sem_NullLiteralType;
extern vifNode sem_StringLiteralType;
extern vifNode sem_BitStringLiteralType;
extern vifNode sem_AggregateType;

// One declarative region open at the current point of the source.
struct Scope {
    SymbolEntry region = kVifNullNode;
    SymbolEntry enclosingSubprogram = kVifNullNode; // innermost subprogram body (purity checks)
    int32_t openSubprogramBodies = 0;
    int32_t openIncompleteTypes = 0;
    uint32_t allSpecFlags = 0; // entity classes whose attribute was given for ALL or OTHERS
    // Type marks whose guarded signals an 'all' or 'others' disconnection specification reached.
    std::vector<vifNode> disconnectedTypeMarks;
    int32_t labelRefs = 0; // entries this scope pushed on each stack below
    int32_t configSpecs = 0;
    int32_t useRegions = 0;
    int32_t useItems = 0;
};

// A stack of entries or nodes used from index 1 (index 0 holds null); it doubles when full.
struct ReferenceStack {
    std::vector<vifRef> items; // the capacity is items.size() - 1
    int32_t top = 0;
    int32_t base = 1; // the lowest index that searches walk
};

// The regions open at the current point (scope 1 is the unit's outermost region) and the
// visibility and check stacks.
struct ScopeStack {
    int32_t depth = 0;
    int32_t searchBase = 1;
    std::vector<Scope> scopes; // indexed by scope number; its size is the capacity
    ReferenceStack UseRegionStack;
    ReferenceStack UseItemStack;
    ReferenceStack HiddenEntryList;
    ReferenceStack LabelReferenceStack;
    ReferenceStack ConfigurationSpecStack;
    ReferenceStack IdentifierListStack;
};

extern ScopeStack gScopes;

// Clears the analysis state at the start of a design unit: every field of the record, the message
// count and worst severity, the scope stack and its six stacks (created afresh), the placeholder
// types, and the counters of generated names (back to 1).
void sem_ResetUnitState();
// A copy of the hidden name "$" in the unit's store, for a declaration whose analysis failed
// after its name was entered: no lookup can match it.
vifRef sem_ErrorName();

// The failure text of constructs the analysis does not handle: source name and line.
extern const char *const kSemRuleNotImplemented;
// Reports it as a fatal message, naming the given source and line, or the caller's own file
// ("semantics_sm/name0") and line. Inside a design file it does not come back.
void sem_RuleNotImplemented(const char *inSource, int inLine);
void sem_RuleNotImplemented(T_VifCallSite inWhere = T_VifCallSite());
// The variant of constructs that wait for a later release.
void sem_RuleNotInRelease(const char *inSource, int inLine);
