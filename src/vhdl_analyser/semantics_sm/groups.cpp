// Group templates and group declarations: a template lists entity classes, the last one
// repeatable with a box; a group's constituents are matched one by one against its template.
#include "vhdl_analyser/semantics_sm/groups.h"

#include <string>
#include <vector>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/primary.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The template or group under construction and the matching of a group's constituents.
struct GroupMatchState {
    // The name as looked up (upper case), beside the spelling as written; both are kept because
    // the node is created only after the token following the identifier shows whether this is a
    // template or a group.
    std::string name;
    std::string written;
    uint32_t identifierPosition = 0;
    // Where messages about the template name and about too few constituents are placed;
    // group_NewGroupDecl sets it at the first token after the colon.
    uint32_t messagePosition = 0;
    uint32_t boxPosition = 0;
    uint32_t constituentPosition = 0;
    // Set by a box and tested when the next entry arrives, which is how a box before the last
    // entry is detected.
    bool lastEntryHasBox = false;
    vifNode node = kVifNullNode;
    vifList list = kVifEmptyList;
    vifNode groupTemplate = kVifNullNode;
    std::vector<int32_t> entries; // entity classes of the bound template
    // Index of the entry that the next constituent is matched against.
    size_t cursor = 0;            // entries.size() when past the end
    bool repeatLast = false;
    // False when no template is bound or matching was given up; constituents are then read but not
    // checked.
    bool matching = false;
    // True once the last template entry has been reached by a constituent.
    bool enough = false;
};

GroupMatchState gGroup;

int32_t group_ClassOfToken(int16_t inToken) {
    // The table ends with 0, and the position of the token in it is the result. That number is
    // stored as the entity class, compared with the vifEnum classes and used to index
    // kSemEntityClassWords, so the order of these tables and the enumeration must agree.
    for (int32_t c = 0; kSemEntityClassTokens[c] != 0; c++)
        if (kSemEntityClassTokens[c] == inToken)
            return c;
    return -1;
}

std::string group_TemplateName() {
    return msg_ExpandedName(gGroup.groupTemplate);
}

bool group_KindIs(vifNode inDeclaration, int inKind) {
    return inDeclaration != kVifNullNode && vif_KindOf(inDeclaration) == inKind;
}

bool group_InClass(vifNode inDeclaration, int inClass) {
    return inDeclaration != kVifNullNode && vif_IsMember(inClass, vif_KindOf(inDeclaration));
}

// Whether the declaration belongs to the entity class, for the classes matched by kind.
bool group_DeclarationOfClass(vifNode inDeclaration, int32_t inClass) {
    switch (inClass) {
    case vifEnum::Entity_Class:
        return group_KindIs(inDeclaration, va_entity_decl);
    case vifEnum::Architecture_Class:
        return group_KindIs(inDeclaration, va_architecture_body);
    case vifEnum::Configuration_Class:
        return group_KindIs(inDeclaration, va_configuration_decl);
    case vifEnum::Package_Class:
        return group_KindIs(inDeclaration, va_package_decl);
    case vifEnum::Type_Class:
        return group_InClass(inDeclaration, va_TYPE_DECL);
    case vifEnum::Subtype_Class:
        return group_InClass(inDeclaration, va_SUBTYPE_DECL);
    case vifEnum::Component_Class:
        return group_KindIs(inDeclaration, va_component_decl);
    case vifEnum::Label_Class:
        return group_KindIs(inDeclaration, va_label_decl);
    case vifEnum::Units_Class:
        return group_KindIs(inDeclaration, va_phy_unit_decl);
    case vifEnum::Group_Class:
        return group_KindIs(inDeclaration, va_group_decl);
    case vifEnum::File_Class:
        // A file may also be reached through a general_used_object, so the object it refers to is
        // checked too.
        return group_KindIs(inDeclaration, va_file_decl) ||
               (group_KindIs(inDeclaration, va_general_used_object) &&
                group_KindIs(vifGet_has_obj_def(inDeclaration), va_file_decl));
    // Subprograms, literals, constants, signals and variables are not decided here;
    // group_AnalyzeGroupConstituent handles them before it falls back on this function.
    default:
        return false;
    }
}

} // namespace

// Reads the whole declaration. The identifier is only recorded at first, because the token after
// it decides the node: 'is' leads to a template, a colon to a group. For a group the template name
// is bound before the constituents are read, since it determines the mode in which each of them is
// read.
void sem_ParseGroupDeclOrTemplate() {
    static const int16_t afterName[] = {TOKEN_IS, TOKEN_COLON, 0};
    static const int16_t constituentStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, TOKEN_CHARACTER, 0};
    group_DeclareIdentifier();
    lex_NextToken();
    if (lex_TokenCode == TOKEN_IS) {
        group_NewTemplate();
        lex_NextToken();
        sem_Require(TOKEN_LEFT_PAREN);
        for (;;) {
            if (!sem_TokenIn(kSemEntityClassTokens))
                sem_SyntaxError(kSemEntityClassTokens);
            // Has to come before sem_ParseEntityClass, because the entry takes its class from the
            // current token.
            group_AddTemplateEntry();
            sem_ParseEntityClass();
            if (lex_TokenCode == TOKEN_BOX) {
                group_MarkEntryBox();
                lex_NextToken();
            }
            if (lex_TokenCode != TOKEN_COMMA)
                break;
            lex_NextToken();
        }
        sem_Require(TOKEN_RIGHT_PAREN);
    } else if (lex_TokenCode == TOKEN_COLON) {
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        group_NewGroupDecl();
        vifList candidates = sem_NewScratchList();
        vifNode node = kVifNullNode;
        // Goes in as a name mode and comes back as the class of the name found, which
        // group_BindTemplate tests.
        int modeClass = MODE_EXPRESSION;
        sem_ParseNameList(candidates, node, modeClass);
        group_BindTemplate(candidates, node, modeClass);
        sem_FreeScratchList(candidates);
        sem_Require(TOKEN_LEFT_PAREN);
        for (;;) {
            // Saved before the name is read, so that messages point at its start and not at the
            // token after it.
            gGroup.constituentPosition = lex_TokenPosition();
            if (lex_TokenCode == TOKEN_CHARACTER) {
                // Called for its check that the template still has an entry; the returned mode is
                // not needed because the literal is looked up directly.
                group_NextConstituentMode();
                vifList literals = sem_NewScratchList();
                int result = primary_LookupCharacterLiteral(literals);
                group_AnalyzeGroupConstituent(literals, kVifNullNode, result);
                sem_FreeScratchList(literals);
                lex_NextToken();
            } else if (sem_TokenIn(constituentStarts)) {
                vifList found = sem_NewScratchList();
                vifNode node = kVifNullNode;
                int modeClass = group_NextConstituentMode();
                sem_ParseName(found, node, modeClass);
                group_AnalyzeGroupConstituent(found, node, modeClass);
                sem_FreeScratchList(found);
            } else {
                sem_SyntaxError(constituentStarts);
            }
            if (lex_TokenCode != TOKEN_COMMA)
                break;
            lex_NextToken();
        }
        sem_Expect(TOKEN_RIGHT_PAREN);
        // Only at the closing parenthesis is it known that no further constituent follows.
        group_CheckConstituentCount();
        lex_NextToken();
    } else {
        sem_SyntaxError(afterName);
    }
    sem_ResetHiddenEntries();
}

void group_DeclareIdentifier() {
    GroupMatchState &group = gGroup;
    // Clears everything left by the previous declaration. group_BindTemplate appends to entries
    // without emptying it first, so it depends on this reset.
    group = GroupMatchState();
    group.name = vif_Text(lex_CopyTokenUpper());
    group.written = vif_Text(lex_CopyTokenText());
    group.identifierPosition = lex_TokenPosition();
    gAnalysis.currentPosition = group.identifierPosition;
}

namespace {

// Declares the identifier (hidden until the declaration ends) for the template or group node.
void group_EnterNode(vifNode inNode) {
    AnalysisState &state = gAnalysis;
    GroupMatchState &group = gGroup;
    bool ok = true;
    // Looked up before the name is entered, so that only an entry for a name not found earlier is
    // hidden until the end of the declaration.
    SymbolEntry existing = declare_Find(group.name.c_str());
    SymbolEntry entry = declare_EnterName(group.name, group.written, group.identifierPosition, ok);
    if (existing == kVifNullNode)
        declare_HideUntilEnd(entry);
    state.currentEntry = entry;
    vifSet_has_id(inNode, entry);
    vifSet_has_def(entry, inNode);
    vifSet_has_enclosing_scope(inNode, state.currentConstruct);
    vifSet_has_srcpos(inNode, group.identifierPosition);
    vif_Append(state.currentDeclarationList, va_ITEM, inNode);
    state.lastDeclaration = inNode;
    group.node = inNode;
}

} // namespace

void group_NewTemplate() {
    group_EnterNode(vif_AllocPermanentNode(va_group_template_decl));
}

void group_AddTemplateEntry() {
    GroupMatchState &group = gGroup;
    // Reached when an entry follows one with a box, as in "(signal <>, label)": the second entry
    // reports at the box of the first and takes the repeat mark back. Clearing the flag keeps a
    // third entry from reporting the same box again.
    if (group.lastEntryHasBox) {
        msg_Report(SEVERITY_ERROR, group.boxPosition,
                   "Entity class including a box (<>) must be the last one within the entry list");
        group.lastEntryHasBox = false;
        vifSet_has_repeat_last_entry(group.node, 0);
    }
    vifNode entry = vif_AllocPermanentNode(va_group_template_entry);
    vifSet_has_entity_class(entry, group_ClassOfToken(lex_TokenCode));
    vif_Append(group.list, va_group_template_entry, entry);
    // The list starts as the empty list, so it is stored in the node after the append and again
    // with each further entry.
    vifSet_has_group_template_entry_s(group.node, group.list);
}

void group_MarkEntryBox() {
    GroupMatchState &group = gGroup;
    // Applies to the entry just added, so it must follow group_AddTemplateEntry and precede the
    // next one.
    group.lastEntryHasBox = true;
    group.boxPosition = lex_TokenPosition();
    vifSet_has_repeat_last_entry(group.node, 1);
}

void group_NewGroupDecl() {
    GroupMatchState &group = gGroup;
    declare_CheckAllSpecification(ALL_SPEC_GROUP, "group");
    group_EnterNode(vif_AllocPermanentNode(va_group_decl));
    // The list is created and attached at once, so the group has a constituent list even if no
    // constituent is accepted.
    group.list = vif_NewList(va_NAMED_ENTITY);
    vifSet_has_constituent_s(group.node, group.list);
    group.messagePosition = lex_TokenPosition();
}

// Copies the entity classes of the template into the match state and starts at its first entry. If
// the name is not a group template, matching stays false and groupTemplate stays null, so the
// constituents are still parsed but neither matched nor counted.
void group_BindTemplate(vifList inCandidates, vifNode, int inClass) {
    GroupMatchState &group = gGroup;
    group.matching = false;
    if (inClass == NAME_DECLARATION) {
        vifNode declaration = vif_FirstElement(inCandidates);
        if (group_KindIs(declaration, va_group_template_decl)) {
            vifSet_has_group_template(group.node, declaration);
            group.groupTemplate = declaration;
            vif_ForEachElement(vifGet_has_group_template_entry_s(declaration),
                               [&](vifNode inEntry) {
                                   group.entries.push_back(vifGet_has_entity_class(inEntry));
                               });
            group.repeatLast = vifGet_has_repeat_last_entry(declaration) != 0;
            group.cursor = 0;
            group.matching = !group.entries.empty();
            group.enough = false;
            return;
        }
        msg_Report(SEVERITY_ERROR, group.messagePosition,
                   "Illegal group declaration: %s is not a group template declaration",
                   msg_ExpandedName(declaration).c_str());
    } else if (inClass >= NAME_OVERLOADED && inClass <= NAME_RANGE) {
        msg_Report(SEVERITY_ERROR, group.messagePosition,
                   "Illegal group declaration: %s is not a group template declaration",
                   "expression");
    }
}

int group_NextConstituentMode() {
    GroupMatchState &group = gGroup;
    if (!group.matching)
        return MODE_NONE;
    // The cursor stays inside the entries while more constituents are welcome; it reaches the end
    // only after the last entry was used and has no box.
    if (group.cursor < group.entries.size())
        return MODE_EXPRESSION;
    msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
               "There is no corresponding entry in group template %s for this group constituent",
               group_TemplateName().c_str());
    // Stops the matching, so that the surplus constituents after this one do not each repeat the
    // message.
    group.matching = false;
    return MODE_NONE;
}

// Picks the candidates whose kind lies in inKindClass and returns the last one, or null. With a
// single match outAmbiguous is left alone; from the second match on it collects all of them, so
// for matches A, B and C it ends up holding A, B, C.
vifNode group_FindCandidatesOfClass(vifList inCandidates, vifNode inNode, int inClass,
                                    int inKindClass, vifList &outAmbiguous) {
    // A name already resolved to an expression is carried in the node, not in the candidate list.
    if (inClass == NAME_EXPRESSION)
        return group_InClass(inNode, inKindClass) ? inNode : kVifNullNode;
    vifNode found = kVifNullNode;
    int count = 0;
    vif_ForEachElement(inCandidates, [&](vifNode inCandidate) {
        if (!group_InClass(inCandidate, inKindClass))
            return;
        count++;
        // The first match was not recorded when it was found, so it is added now, ahead of the
        // second.
        if (count == 2)
            vif_AppendVolatile(outAmbiguous, va_ITEM, found);
        if (count >= 2)
            vif_AppendVolatile(outAmbiguous, va_ITEM, inCandidate);
        found = inCandidate;
    });
    return found;
}

// Matches one constituent against the entry at the cursor, appends it to the group when it fits
// and moves the cursor on. group_NextConstituentMode must have run first: it turns matching off
// when the entries are used up, which keeps the index into entries in range.
void group_AnalyzeGroupConstituent(vifList inCandidates, vifNode inNode, int inClass) {
    GroupMatchState &group = gGroup;
    if (!group.matching)
        return;
    if (inClass < NAME_DECLARATION || inClass > NAME_RANGE) {
        group.matching = false;
        return;
    }
    uint32_t position = group.constituentPosition;
    int32_t entityClass = group.entries[group.cursor];
    vifNode constituent = kVifNullNode;
    bool accepted = false;
    vifList ambiguous = kVifEmptyList;
    // A range can never be a named entity, so accepted stays false and the class message is given.
    if (inClass != NAME_RANGE) {
        vifNode denoted = inClass == NAME_EXPRESSION ? inNode : vif_FirstElement(inCandidates);
        // An alias stands for the object it names; the loop also follows an alias of an alias. It
        // ends on null, since group_KindIs is false for a null node.
        while (group_KindIs(denoted, va_alias_decl))
            denoted = vifGet_has_aliased_object(denoted);
        constituent = inClass == NAME_EXPRESSION ? inNode : sem_NewNamedEntity(denoted, position);
        switch (entityClass) {
        case vifEnum::Procedure_Class:
        case vifEnum::Function_Class:
        case vifEnum::Literal_Class: {
            int kindClass = entityClass == vifEnum::Procedure_Class  ? va_PROC_DEF
                            : entityClass == vifEnum::Function_Class ? va_FUNC_DEF
                                                                     : va_ENUMERATION_LITERAL;
            vifNode found =
                group_FindCandidatesOfClass(inCandidates, inNode, inClass, kindClass, ambiguous);
            accepted = found != kVifNullNode;
            // The named entity made above refers to the first candidate, which may be a different
            // overload or literal, so it is made again for the one of the required class.
            if (accepted && inClass != NAME_EXPRESSION)
                constituent = sem_NewNamedEntity(found, position);
            break;
        }
        case vifEnum::Constant_Class:
            accepted = sem_DenotedConstant(denoted) != kVifNullNode;
            break;
        case vifEnum::Signal_Class:
            accepted = sem_DenotedSignal(denoted) != kVifNullNode;
            break;
        case vifEnum::Variable_Class:
            accepted = sem_DenotedVariable(denoted) != kVifNullNode;
            break;
        case vifEnum::Quantity_Class:
        case vifEnum::Terminal_Class:
        case vifEnum::Nature_Class:
        case vifEnum::Subnature_Class:
            sem_RuleNotImplemented("semantics_ar/group", 431);
            break;
        default:
            accepted = group_DeclarationOfClass(denoted, entityClass);
            break;
        }
    }
    // A constituent is appended only when it has the right class and is the single match; when
    // several candidates fit, they are listed instead.
    if (!accepted)
        msg_Report(SEVERITY_ERROR, position, "%s is not of the entity class %s", "Name",
                   kSemEntityClassWords[entityClass]);
    else if (ambiguous != kVifEmptyList)
        messages_ListCandidates(CANDIDATES_GROUP_CONSTITUENT, ambiguous, position);
    else
        vif_Append(group.list, va_NAMED_ENTITY, constituent);
    vifSet_has_constituent_s(group.node, group.list);
    vif_FreeVolatileList(ambiguous);
    // The cursor moves on even after a rejected constituent, so one wrong name does not shift the
    // ones after it. For a template "(signal, label <>)" the first constituent moves it from 0 to
    // 1; the second sets enough and leaves it at 1, so a third is matched against label again.
    // Without the box it becomes 2, and a third constituent is refused.
    if (group.cursor + 1 < group.entries.size()) {
        group.cursor++;
        return;
    }
    group.enough = true;
    if (!group.repeatLast)
        group.cursor = group.entries.size();
}

void group_CheckConstituentCount() {
    const GroupMatchState &group = gGroup;
    // Without a bound template there is nothing to count against. For a template of three entries,
    // a group with two constituents leaves the cursor at 2 with enough still false, which is
    // reported here.
    if (group.groupTemplate != kVifNullNode && !group.enough)
        msg_Report(SEVERITY_ERROR, group.messagePosition,
                   "Group declaration doesn't have enough constituents for group template %s",
                   group_TemplateName().c_str());
}
