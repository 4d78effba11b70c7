// Entity aspects: the entity or configuration an instance or binding indication names, loaded
// when needed, and the architecture it names, recorded by name until elaboration looks it up.
#include "vhdl_analyser/semantics_sm/entasp.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/cstaflb.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/vif/store.h"

namespace {

const char *const kEntaspSource = "semantics_sm/entasp";

// The declaration of kind inKind the name denotes, or null after the report naming what it
// denotes instead. The extended language kinds also take the library's unit of the same name.
vifNode entasp_Denoted(vifNode inName, vifList inCandidates, int inClass, int inKind) {
    vifNode declaration = kVifNullNode;
    // Default wording for the classes that carry no declaration to name, such as an expression or
    // a label; the report then reads "current name should denote an entity declaration".
    std::string shown = "current name";
    switch (inClass) {
    // These three classes end the analysis here without a message from this function.
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return kVifNullNode;
    case NAME_DECLARATION:
        declaration = vif_FirstElement(inCandidates);
        // With an empty candidate list the name node itself is taken as the declaration.
        if (declaration == kVifNullNode)
            declaration = inName;
        if (vif_KindOf(declaration) == inKind)
            return declaration;
        shown = msg_ExpandedName(declaration);
        break;
    case NAME_OVERLOADED:
    case NAME_SIGNATURE:
        declaration = vif_FirstElement(inCandidates);
        shown = msg_ExpandedName(declaration);
        break;
    case NAME_EXPRESSION:
    case NAME_RANGE:
    case NAME_PROCEDURE_CALL:
    case NAME_LABEL:
        break;
    default:
        sem_RuleNotImplemented(kEntaspSource, __LINE__);
        return kVifNullNode;
    }
    // Reached when the declaration found has the wrong kind. A component that shares its name with
    // an entity is the usual case: the unit of that name is loaded and its kind tested again, so a
    // configuration of that name still does not pass for an entity. Classes that left the
    // declaration null go straight to the report.
    if (gAnalysis.languageExtended && declaration != kVifNullNode) {
        vifNode loaded = entasp_LoadDesignUnit(declaration);
        if (vif_KindOf(loaded) == inKind)
            return loaded;
    }
    msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
               "Illegal entity aspect: %s should denote %s declaration", shown.c_str(),
               inKind == va_entity_decl ? "an entity" : "a configuration");
    return kVifNullNode;
}

} // namespace

// The name is checked even when there is no instance node, so a wrong name is still reported; only
// the recording of the binding depends on the node.
void entasp_AnalyzeEntityAspect(vifNode inName, vifList inCandidates, int inClass) {
    vifNode entity = entasp_Denoted(inName, inCandidates, inClass, va_entity_decl);
    if (entity != kVifNullNode && gInstance.node != kVifNullNode)
        vifSet_has_bound_entity(gInstance.node, entity);
}

void entasp_AnalyzeConfigurationAspect(vifNode inName, vifList inCandidates, int inClass) {
    vifNode configuration = entasp_Denoted(inName, inCandidates, inClass, va_configuration_decl);
    if (configuration == kVifNullNode || gInstance.node == kVifNullNode)
        return;
    vifNode node = gInstance.node;
    vifSet_has_bound_config(node, configuration);
    // A configuration fixes the entity as well: it is taken from the configuration's own entity
    // name, so readers of the binding find an entity whichever form of aspect was written.
    vifSet_has_bound_entity(node, vifGet_has_entity_name(configuration));
    // The architecture comes from the configuration's block, when it has one; without it the bound
    // body is left as it was.
    vifNode block = vifGet_has_config(configuration);
    if (block != kVifNullNode)
        vifSet_has_bound_body(node, vifGet_has_block(block));
}

// Must run after entasp_AnalyzeEntityAspect has bound an entity, whose entry becomes the prefix of
// the name, and while the architecture identifier is still the current token. Without a bound
// entity nothing is recorded.
void entasp_SetArchitectureName() {
    vifNode node = gInstance.node;
    if (node == kVifNullNode || vifGet_has_bound_entity(node) == kVifNullNode)
        return;
    // The entry is a node of its own that no symbol table call here enters, so naming an
    // architecture that is not yet analysed declares nothing. It holds the upper-case form as
    // simple name and the spelling of the source as real name.
    SymbolEntry name = vif_AllocPermanentNode(va_symbol_entry_in_table);
    vifSet_has_name_prefix(name, vifGet_has_id(vifGet_has_bound_entity(node)));
    vifSet_has_simple_name(name, lex_CopyTokenUpper());
    vifSet_has_real_name(name, lex_CopyTokenText());
    vifSet_has_bound_body_name(node, name);
}

// Only looks at the current token and does not consume it, so the caller goes on parsing the map
// after the report.
void entasp_CheckOpenAspect() {
    if (lex_TokenCode == TOKEN_GENERIC || lex_TokenCode == TOKEN_PORT)
        msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
                   "Illegal binding indication: generic or port map cannot follow open entity "
                   "aspect");
}

vifNode entasp_LoadDesignUnit(vifNode inDeclaration) {
    // Only a declaration of the unit under analysis stands for a library unit of its name.
    if (!vif_HasAttribute(inDeclaration, vifAttr_has_enclosing_scope) ||
        vifGet_has_enclosing_scope(inDeclaration) != gAnalysis.libraryUnitNode)
        return kVifNullNode;
    SymbolEntry entry = vifGet_has_id(inDeclaration);
    SymbolEntry library = gAnalysis.workLibraryEntry;
    std::string name = vif_Text(vifGet_has_simple_name(entry));
    SymbolEntry unit = symtab_Find(library, name.c_str());
    // A name without an entry in the working library stops here, before any load is tried.
    if (unit == kVifNullNode)
        return kVifNullNode;
    // In the '93 language the unit is loaded under the simple name held by its definition's own
    // entry, when the entry has such a definition; otherwise the declaration's name is used.
    if (gAnalysis.languageIs93 && vifGet_has_def(unit) != kVifNullNode &&
        vif_HasAttribute(vifGet_has_def(unit), vifAttr_has_id))
        name = vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_def(unit))));
    return names_LoadLibraryUnit(library, name);
}
