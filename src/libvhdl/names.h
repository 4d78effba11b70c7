// Names that generated code and its files are made of: the C++ identifier of every declaration,
// statement, attribute reference and type of the analysed units, computed from the node, its
// kind and its region and cached in the node, so that every writer (in this unit or in the
// unit that uses it) writes the same one; and the companions of those names: regions, member
// paths between regions' classes, class qualifiers, unique numbers and the node-kind checks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "vhdl_analyser/vif/schema_access.h"

// An identifier as generated names and file names carry it: an extended identifier ("\bus\")
// becomes "ei" and the two hexadecimal digits of each of its characters but the closing
// backslash ("ei5c627573"); a basic identifier is unchanged.
std::string vhdl_EncodeIdentifier(const std::string &inIdentifier);
// A node's kind as messages name it ("va_entity_decl"); "null" for the null node.
std::string vhdl_KindName(vifNode inNode);
// Whether the text is a basic identifier: a letter, then letters and digits, each underscore
// between two of them.
bool vhdl_IsBasicIdentifier(const char *inText);
// The text in lower case, as file names of units are.
std::string vhdl_Lower(std::string inText);
// The text in upper case, as names of libraries and units are.
std::string vhdl_Upper(std::string inText);
// The text as the inside of a C string literal: quotes, backslashes and control characters
// escaped.
std::string vhdl_EscapeText(const std::string &inText);

// ---- Failures of the writers ----
// Each reports through KORVA_Error, then throws; file and line are the writer's own (VHDL_HERE).
// "bad node type (internal error in %s:%d - got %s)\n", with "null" for the null node, then
// VHDL_BadNodeType, VHDL_Unsupported or VHDL_InternalError.
[[noreturn]] void vhdl_FailBadNode(vifNode inNode, const char *inFile, int inLine);
[[noreturn]] void vhdl_FailUnsupportedNode(vifNode inNode, const char *inFile, int inLine);
[[noreturn]] void vhdl_FailInternalNode(vifNode inNode, const char *inFile, int inLine);
// The text about the node (with its unit and source line), then VHDL_Unsupported.
[[noreturn]] void vhdl_FailUnsupported(vifNode inNode, const char *inText);
// "not yet supported" about the node, then the bad-node message and VHDL_BadNodeType.
[[noreturn]] void vhdl_FailNotYetSupported(vifNode inNode, const char *inFile, int inLine);
// "out of memory (internal error in %s:%d)\n", then VHDL_InternalError.
[[noreturn]] void vhdl_FailOutOfMemory(const char *inFile, int inLine);

// Returns when the node has the kind (one of the kinds); otherwise "bad node type (internal
// error in %s:%ld - expected %s, got %s)\n" (one kind) or the message without "expected" (a
// list), then VHDL_BadNodeType.
void vhdl_CheckNodeKind(vifNode inNode, int32_t inKind, const char *inFile, long inLine);
void vhdl_CheckNodeKindIn(vifNode inNode, std::initializer_list<int32_t> inKinds,
                          const char *inFile, long inLine);
// Whether the node is not null and of one of the kinds.
bool vhdl_IsKind(vifNode inNode, std::initializer_list<int32_t> inKinds);

// ---- Names ----
// The identifier of the node's symbol entry as the analyser stored it (basic identifiers in
// upper case, extended ones with their backslashes); empty when the node has none.
std::string vhdl_SimpleName(vifNode inNode);
// The C++ identifier of a declaration, statement, attribute reference or type; "long" and
// "double" for the universal types. Owned by the reader's store (or a literal), never freed.
const char *vhdl_GeneratedName(vifNode inNode);
// Subprogram names: region prefix, simple name and the type marks of the profile.
const char *vhdl_FunctionName(vifNode inDeclaration);
const char *vhdl_OperatorName(vifNode inDeclaration);
const char *vhdl_ProcedureName(vifNode inDeclaration);
// The C library function that calls of a function or operator of the math packages (MATH_REAL
// of IEEE, KORVA of STD) reach, which is its generated name; null for any other.
const char *vhdl_ForeignName(vifNode inDeclaration);
// The last component of the object's hierarchical name, as the kernel knows it; valid until
// the next call.
const char *vhdl_QualifiedName(vifNode inNode);
// The C++ type of a scalar subtype: "double" for a floating type, else the generated name of
// the type its subtypes lead to.
const char *vhdl_CppTypeName(vifNode inSubtype);
// The node's unique number within the unit being generated, given on the first request.
int32_t vhdl_GeneratedIndex(vifNode inNode);
// The kernel value-type code of a type (Z3AV_LOG, Z3AV_ENUM, Z3AV_INT, Z3AV_REAL, Z3AV_STR).
int16_t vhdl_ValueTypeCode(vifNode inType);
// The compiled-unit port mode of an analysed port mode: default and in 1, out 2, inout 3,
// buffer and linkage 0.
int16_t vhdl_PortModeCode(int32_t inMode);
// The key under which declarations are ordered the same way in every run: library, unit and
// the node's place in its unit as stored (node handles change from one load to the next).
struct VHDL_StableKey {
    std::string mLibrary;
    std::string mUnit;
    uint32_t mOffset = 0;
    bool operator<(const VHDL_StableKey &inOther) const;
    bool operator==(const VHDL_StableKey &inOther) const;
};
VHDL_StableKey vhdl_StableKey(vifNode inNode);
// The object an attribute prefix names: the declaration of a simple name, the base object of
// an indexed or selected name; any other prefix is an internal error.
vifNode vhdl_PrefixObject(vifNode inPrefix);
// The logical name of the library whose unit holds the node, as the reader loaded it (a unit
// stores its own library as WORK).
std::string vhdl_LibraryName(vifNode inNode);
// The type a subtype, a subtype indication or a constraint leads to; any other node itself.
vifNode vhdl_BaseType(vifNode inNode);
// Sorts the declarations by their stable keys and drops repeated ones.
void vhdl_SortUnique(std::vector<vifNode> &ioDeclarations);

// ---- Regions and the paths between their classes ----
// Whether the node is a region: a design unit, a subprogram, a block, a generate statement, a
// process, a component or a library.
bool vhdl_IsRegion(vifNode inNode);
// The region whose generated code holds the node; null for VHDL-AMS scopes.
vifNode vhdl_EnclosingRegion(vifNode inNode);
// The member-access path ("mParent->", "inParent->") from the code of node from to the members
// of the region that declares the declaration.
void vhdl_WriteParentPath(FILE *inStream, vifNode inFrom, vifNode inDeclaration);
void vhdl_ParentPathString(std::string &ioText, vifNode inFrom, vifNode inDeclaration);
// The instance argument of a call from the context of a function declared in the callee's
// region ("this", "mParent", "inParent"); sets the flag when one was written.
void vhdl_WriteInstanceArgument(FILE *inStream, vifNode inContext, vifNode inCalleeRegion,
                                bool &ioWritten);
// The identifier that names the node in messages and hierarchical names.
std::string vhdl_NodeIdentifier(vifNode inNode);
// "<class>::" for each class that implements the region.
void vhdl_WriteClassQualifier(FILE *inStream, vifNode inRegion);
// The qualified name of the class that holds the node.
void vhdl_ScopedName(FILE *inStream, vifNode inNode, bool inOwnClassOnly);
// The class names of the region's class chain, each followed by "_" and the suffix.
void vhdl_WriteRegionSuffixedName(FILE *inStream, vifNode inNode, const char *inSuffix);

// ---- Whether code can suspend ----
// A statement has concurrency when it is a concurrent statement or can reach a wait, through
// nested statements or the procedures it calls. The answers are cached in the nodes.
bool vhdl_StatementHasConcurrency(vifNode inStatement);
bool vhdl_ProcedureHasConcurrency(vifNode inBody);
// Whether the body of the procedure can suspend (no body: it cannot).
bool vhdl_NodeHasConcurrency(vifNode inDeclaration);
// The body of a procedure declaration, opened from its package body when needed; null when it
// has none (the run time's packages among them).
vifNode vhdl_ProcedureBody(vifNode inDeclaration);
