// Declaring names in the current region, shared by the declaration actions.
#include "vhdl_analyser/semantics_sm/declare.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/design_unit.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/store.h"

// Finds, enters and hides names in the current declarative region on behalf of the declaration
// rules. declare_EnterName is the centre: it looks the name up, creates an entry when there is
// none, reuses one that may be shared, or reports the clash and returns a hidden substitute. The
// remaining functions format region names, copy entries and guard the declarations of package
// STANDARD. They work on the region and scope that gAnalysis and gScopes describe at the time of
// the call.
const int16_t kSemTypeMarkStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, 0};

std::string sem_RegionText(SymbolEntry inRegion) {
    return sem_RegionNameText(inRegion != kVifNullNode ? vif_Text(vifGet_has_simple_name(inRegion))
                                                       : "");
}

// Turns generated names into readable ones. "_P4" gives "unlabeled process", "_S2$add" gives
// "add", "_S2" and "_X1" give an empty text, and "top" is returned unchanged. The two specific
// prefixes must be tested before the general underscore.
std::string sem_RegionNameText(const std::string &inName) {
    if (inName.rfind("_P", 0) == 0)
        return "unlabeled process";
    if (inName.rfind("_S", 0) == 0) {
        size_t dollar = inName.find('$');
        return dollar != std::string::npos ? inName.substr(dollar + 1) : std::string();
    }
    return !inName.empty() && inName[0] == '_' ? std::string() : inName;
}

// The primary unit is consulted just at the top region of the secondary unit. In a nested region
// the same name may be declared again, so the search stays local there.
SymbolEntry declare_Find(const char *inName) {
    const AnalysisState &state = gAnalysis;
    SymbolEntry found = kVifNullNode;
    if (state.isSecondaryUnit && state.currentRegion == state.unitEntry &&
        state.primaryUnitEntry != kVifNullNode)
        found = symtab_Find(state.primaryUnitEntry, inName);
    return found != kVifNullNode ? found : symtab_Find(state.currentRegion, inName);
}

void declare_ReportRedeclaration(const char *inName, vifNode inExisting, uint32_t inPosition,
                                 SymbolEntry inRegion) {
    SymbolEntry region = inRegion != kVifNullNode ? inRegion : gAnalysis.currentRegion;
    // Grouping keeps the error and its follow-up line at the earlier declaration together.
    msg_BeginGroup();
    msg_Report(SEVERITY_ERROR, inPosition,
               "Identifier %s already declared in declarative region of %s", inName,
               sem_RegionText(region).c_str());
    // The kind indexes a name table, so a value outside it yields an empty text.
    int kind = vif_KindOf(inExisting);
    msg_SemanticError(inExisting, "=> %s is already an item of type %s", inName,
                      kind >= 0 && kind < kVifNameCount ? kVifKindNames[kind] : "");
    msg_EndGroup();
}

// Callers get a usable entry in all three outcomes and must read outOk to learn of a refusal.
// inName is the key for the lookup, while inWritten is stored as the real name of a new entry.
SymbolEntry declare_EnterName(const std::string &inName, const std::string &inWritten,
                              uint32_t inPosition, bool &outOk) {
    outOk = true;
    SymbolEntry entry = declare_Find(inName.c_str());
    if (entry == kVifNullNode) {
        entry = symtab_Enter(gAnalysis.currentRegion, inName.c_str());
        vifSet_has_real_name(entry, vif_NewString(inWritten.c_str()));
        return entry;
    }
    vifNode conflict = kVifNullNode;
    // A nonzero result means the new declaration may stand beside those in the entry; otherwise
    // conflict holds the declaration to point at.
    if (sem_FindHomograph(entry, conflict) != 0)
        return entry;
    declare_ReportRedeclaration(inName.c_str(), conflict, inPosition);
    outOk = false;
    // The refused declaration is built under an entry of its own that no lookup finds, so that
    // the declaration already there keeps its name.
    SymbolEntry refused = symtab_EnterVolatile(gAnalysis.currentRegion, inName.c_str());
    declare_HideName(refused);
    return refused;
}

// Tests one class bit in the current scope. With flags 0x30, ALL_SPEC_SIGNAL (0x20) gives 0x20 and
// reports, while ALL_SPEC_VARIABLE (0x40) gives 0 and stays silent.
void declare_CheckAllSpecification(uint32_t inBit, const char *inWord) {
    if ((gScopes.scopes[static_cast<size_t>(gScopes.depth)].allSpecFlags & inBit) != 0)
        msg_Report(SEVERITY_ERROR, gAnalysis.currentPosition,
                   "Illegal %s declaration: following attribute specification on ALL such "
                   "declarations",
                   inWord);
}

void declare_HideUntilEnd(SymbolEntry inEntry) {
    symtab_PushReference(gScopes.HiddenEntryList, inEntry);
}

void sem_ResetHiddenEntries() {
    // top indexes the last element, so one below base is the empty stack. This drops all hidden
    // entries at once, not just the latest.
    gScopes.HiddenEntryList.top = gScopes.HiddenEntryList.base - 1;
}

// Overwrites the lookup name with the error name; the real name and the definition stay. Null is
// accepted and ignored.
void declare_HideName(SymbolEntry inEntry) {
    if (inEntry != kVifNullNode)
        vifSet_has_simple_name(inEntry, sem_ErrorName());
}

// The node is allocated directly and not through symtab_Enter, which keeps it out of the table. It
// starts with the original's definition, so a caller declaring something new has to replace that.
SymbolEntry declare_CopyEntry(SymbolEntry inEntry) {
    SymbolEntry copy = vif_AllocPermanentNode(va_symbol_entry_in_table);
    vifSet_has_simple_name(copy, vifGet_has_simple_name(inEntry));
    vifSet_has_real_name(copy, vifGet_has_real_name(inEntry));
    vifSet_has_h_value(copy, vifGet_has_h_value(inEntry));
    vifSet_has_profile_s(copy, vifGet_has_profile_s(inEntry));
    vifSet_has_name_prefix(copy, vifGet_has_name_prefix(inEntry));
    vifSet_has_def(copy, vifGet_has_def(inEntry));
    return copy;
}

vifNode declare_Definition(SymbolEntry inEntry) {
    return inEntry != kVifNullNode ? vifGet_has_def(inEntry) : kVifNullNode;
}

// Both conditions count: the flag alone does not say that the unit at hand is a package.
bool declare_InStandard() {
    return gAnalysis.analysingStandard && gAnalysis.unitKind == UNIT_PACKAGE;
}

void declare_AppendStandardType(vifNode inType) {
    vifNode package = gAnalysis.libraryUnitNode;
    vifList types = vifGet_has_type_decl_s(package);
    vif_Append(types, va_TYPE_MARK_DECL, inType);
    // The list is stored back because the append works on a local handle.
    vifSet_has_type_decl_s(package, types);
}

// A null predecessor means that a declaration STANDARD must already contain was not found; inName
// is its name in the message.
void declare_RequireStandard(vifNode inPredecessor, const char *inName) {
    if (inPredecessor == kVifNullNode)
        msg_Report(SEVERITY_FAILURE, lex_TokenPosition(),
                   "Illegal package STANDARD: %s not found...", inName);
}

void declare_RefuseInStandard(uint32_t inPosition) {
    msg_Report(SEVERITY_FAILURE, inPosition,
               "Illegal package STANDARD: non-standard declarations have been found...");
}
