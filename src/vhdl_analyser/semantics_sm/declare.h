// Declaring names in the current region: the search that sees the primary unit's region from
// the top region of a secondary unit, the redeclaration report, the guard of attribute
// specifications given for ALL, and the entries that may not be named until their declaration
// ends.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// Entity classes of attribute specifications given for ALL in a scope (Scope::allSpecFlags).
enum AllSpecificationBit : uint32_t {
    ALL_SPEC_PROCEDURE = 0x1,
    ALL_SPEC_FUNCTION = 0x2,
    ALL_SPEC_TYPE = 0x4,
    ALL_SPEC_SUBTYPE = 0x8,
    ALL_SPEC_CONSTANT = 0x10,
    ALL_SPEC_SIGNAL = 0x20,
    ALL_SPEC_VARIABLE = 0x40,
    ALL_SPEC_COMPONENT = 0x80,
    ALL_SPEC_LITERAL = 0x100,
    ALL_SPEC_UNITS = 0x200,
    ALL_SPEC_GROUP = 0x400,
    ALL_SPEC_FILE = 0x800,
    ALL_SPEC_TERMINAL = 0x1000,
    ALL_SPEC_QUANTITY = 0x2000,
};

// The tokens a type mark, a subtype indication or a name of a declaration starts with.
extern const int16_t kSemTypeMarkStarts[];

// The region name as messages show it: "unlabeled process" for "_P", the designator for "_S",
// nothing for other generated names.
std::string sem_RegionText(SymbolEntry inRegion);
// The same for a region's name.
std::string sem_RegionNameText(const std::string &inName);
// The entry of the name in the current region; in the top region of a secondary unit the
// primary unit's region is searched first. Null when neither declares it.
SymbolEntry declare_Find(const char *inName);
// "Identifier %s already declared in declarative region of %s" at the position, with the
// follow-up line at the existing declaration; the region is the current one unless given.
void declare_ReportRedeclaration(const char *inName, vifNode inExisting, uint32_t inPosition,
                                 SymbolEntry inRegion = kVifNullNode);
// The entry a new non-overloadable declaration of the name takes: a new one (with its written
// text), or the existing one when the new declaration may stand beside what it holds. After the
// redeclaration report, outOk is false and a hidden entry of its own comes back.
SymbolEntry declare_EnterName(const std::string &inName, const std::string &inWritten,
                              uint32_t inPosition, bool &outOk);
// "Illegal %s declaration: following attribute specification on ALL such declarations" when
// the current scope has the bit.
void declare_CheckAllSpecification(uint32_t inBit, const char *inWord);
// The entry may not be named until the declaration ends.
void declare_HideUntilEnd(SymbolEntry inEntry);
void sem_ResetHiddenEntries();
// The entry keeps its declaration but no lookup finds it any more.
void declare_HideName(SymbolEntry inEntry);
// A copy of the entry outside the table: the same name, region and profile, for a declaration
// that must not take the entry's place (a body, a completed deferred constant).
SymbolEntry declare_CopyEntry(SymbolEntry inEntry);
// The declaration the entry holds (null for an overloaded name).
vifNode declare_Definition(SymbolEntry inEntry);
// Whether package STANDARD itself is being analysed, and its type list in analysis order.
bool declare_InStandard();
void declare_AppendStandardType(vifNode inType);
// The fatal checks of package STANDARD's declarations.
void declare_RequireStandard(vifNode inPredecessor, const char *inName);
void declare_RefuseInStandard(uint32_t inPosition);
