// VHDL-AMS natures, subnatures and terminals. A nature whose across or through type fails keeps
// its node but loses its name, so that later references report it unknown once.
#include "vhdl_analyser/semantics_sm/natures.h"

#include <string>
#include <vector>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/objtdcl.h"
#include "vhdl_analyser/semantics_sm/range_rules.h"
#include "vhdl_analyser/semantics_sm/rrange.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subpdcl.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/typedef.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

// Parses the VHDL-AMS declarations of natures, subnatures and terminals, along with subnature
// indications and tolerance aspects, and builds their permanent tree nodes. A declaration enters
// its name, keeps it hidden while the rest is parsed, then links node and symbol entry and appends
// the node to the current declaration list. sem_ParseSubnatureIndication is the shared step: it
// resets and refills gSubnatureIndication, which the caller must read before another indication is
// parsed. A composite nature also gets two implicit types, one for across and one for through,
// built in parallel with it. Failures travel as ok flags, and the usual answer to one is to hide
// the declared name.
SubnatureIndicationState gSubnatureIndication;

namespace {

const char *const kSubnatiSource = "semantics_sm/natures";

// The nature or subnature being declared.
struct NatureDeclarationState {
    SymbolEntry entry = kVifNullNode;
    uint32_t position = 0;
    // Set only by the scalar form, which needs it before the aspect types are parsed. The array
    // and record forms keep their node in a local.
    vifNode nature = kVifNullNode;
};

// Filled anew by sem_ParseNatureDecl and then shared by the helpers below, so it describes one
// nature at a time.
NatureDeclarationState gNatureDeclaration;

// Enters the identifier under the scanner and leaves the scanner on it, so the caller has to
// advance. Position and entry are also recorded in gAnalysis for the analysis that follows.
SymbolEntry natures_EnterName(uint32_t &outPosition, bool &outFound) {
    std::string name = vif_Text(lex_CopyTokenUpper());
    std::string written = vif_Text(lex_CopyTokenText());
    outPosition = lex_TokenPosition();
    gAnalysis.currentPosition = outPosition;
    // The lookup has to come before declare_EnterName, because it asks whether the name was
    // visible before this declaration added its own entry.
    outFound = declare_Find(name.c_str()) != kVifNullNode;
    bool ok = true;
    SymbolEntry entry = declare_EnterName(name, written, outPosition, ok);
    gAnalysis.currentEntry = entry;
    return entry;
}

std::string natures_SimpleName(vifNode inDeclaration) {
    // A declaration without a symbol entry gives an empty string, so the result can go into a
    // message in either case.
    SymbolEntry entry = vifGet_has_id(inDeclaration);
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : std::string();
}

// A STRING expression after 'tolerance' or 'across'.
vifNode natures_ParseStringExpression() {
    AnalysisState &state = gAnalysis;
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    // The flag is saved here and put back after the expression, so that the outcome of this inner
    // analysis does not change the state of the surrounding one.
    bool ok = state.nameAnalysisOk;
    sem_SetInterfaceContext();
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    // The expected type is taken from the constraint of the predefined STRING subtype, and
    // candidates that do not fit it are left to sem_AnalyzeExpressionOfType.
    vifNode string = vifGet_has_constraint(state.stringType);
    vifNode expression = sem_AnalyzeExpressionOfType(candidates, node, modeClass, string);
    sem_FreeScratchList(candidates);
    state.interfaceContext = false;
    state.nameAnalysisOk = ok;
    return expression;
}

// Turns the outcome of sem_ParseName into the fields of gSubnatureIndication. Only two cases set
// ok: a declaration that is a nature mark, and an index constraint whose subtype is one. The other
// paths leave the record as sem_ParseSubnatureIndication reset it, apart from the position.
void natures_AnalyzeSubnatureName(vifList inCandidates, vifNode inNode, int inClass) {
    SubnatureIndicationState &indication = gSubnatureIndication;
    uint32_t position = gAnalysis.expressionPosition;
    indication.position = position;
    switch (inClass) {
    // These classes end the analysis without a message from here; the indication simply stays not
    // accepted.
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return;
    case NAME_DECLARATION: {
        vifNode declaration = vif_FirstElement(inCandidates);
        if (!vif_IsMember(va_VHDLAMS_TYPE_MARK_DECL, vif_KindOf(declaration))) {
            msg_Report(SEVERITY_ERROR, position,
                       "Illegal subnature indication: %s is not a nature mark",
                       natures_SimpleName(declaration).c_str());
            return;
        }
        indication.natureMark = declaration;
        // One step is enough to reach the base, however long the chain of subnatures. With A
        // declared as a subnature of N and B as a subnature of A, the constraint of A has N as its
        // type, so B gets base N too, while its subtype is A.
        indication.baseNature = vif_IsMember(va_VHDLAMS_SUBTYPE_DECL, vif_KindOf(declaration))
                                    ? vifGet_is_type(vifGet_has_constraint(declaration))
                                    : declaration;
        // A fresh node is made for each use of a mark, since the declaration that takes the
        // indication attaches this node to itself and may set its enclosing declaration.
        vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
        vifSet_has_evaluation_time(constraint, vifGet_has_evaluation_time(declaration));
        vifSet_is_type(constraint, indication.baseNature);
        vifSet_is_subtype(constraint, declaration);
        indication.constraint = constraint;
        indication.ok = true;
        return;
    }
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, position, "Signature is not allowed at this place");
        return;
    case NAME_EXPRESSION:
    case NAME_LABEL:
    case NAME_OVERLOADED:
    case NAME_PROCEDURE_CALL:
        msg_Report(SEVERITY_ERROR, position, "Illegal subnature indication");
        return;
    // A mark followed by an index range, such as bus(0 to 3), arrives here as an index constraint
    // that already carries type and subtype. It becomes the constraint as it stands, and a range
    // without a nature mark is rejected.
    case NAME_RANGE:
        if (vif_KindOf(inNode) == va_index_constraint &&
            vif_IsMember(va_VHDLAMS_TYPE_MARK_DECL, vif_KindOf(vifGet_is_subtype(inNode)))) {
            indication.natureMark = vifGet_is_subtype(inNode);
            indication.baseNature = vifGet_is_type(inNode);
            indication.constraint = inNode;
            indication.ok = true;
            return;
        }
        msg_Report(SEVERITY_ERROR, position, "Illegal subnature indication: type mark is missing");
        return;
    // A name class not listed above is reported with its source location instead of being silently
    // dropped.
    default:
        sem_RuleNotImplemented(kSubnatiSource, __LINE__);
        return;
    }
}

// The across or through type of a scalar nature: a floating-point type mark or a composite of
// floating-point scalars.
void natures_SetAspectType(bool inAcross) {
    // The nature node must already exist in gNatureDeclaration, because the type and level are
    // written straight into it.
    NatureDeclarationState &declaration = gNatureDeclaration;
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_SUBTYPE_INDICATION;
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    sem_ParseName(candidates, node, modeClass);
    filedef_AnalyzeTypeMark(candidates, node, modeClass, true);
    sem_FreeScratchList(candidates);
    // filedef_AnalyzeTypeMark leaves its result in this global. The across mark therefore has to
    // be dealt with completely before the call for the through mark analyses the next one.
    const PendingTypeMark &mark = gPendingTypeMark;
    vifNode nature = declaration.nature;
    // Without an accepted mark there is no type to store, so the aspect stays unset. The node
    // remains in the declaration list and parsing goes on with the next keyword.
    if (!mark.accepted) {
        declare_HideName(declaration.entry);
        return;
    }
    vifSet_in_enclosing_decl(mark.constraint, nature);
    // A type that is not floating is reported but still stored below, and the nature keeps its
    // name. Later uses then find an aspect type instead of a gap.
    if (!sem_IsFloatingComposite(mark.baseType))
        msg_Report(SEVERITY_ERROR, mark.position,
                   "Incorrect nature type: %s should be a floating_point type or a composite of "
                   "floating_point types",
                   msg_ExpandedName(mark.typeMark).c_str());
    if (inAcross)
        vifSet_has_across_type(nature, mark.typeMark);
    else
        vifSet_has_through_type(nature, mark.typeMark);
    int level = vifGet_has_evaluation_time(mark.constraint);
    vifSet_has_evaluation_time(nature, level);
    // The nature's own constraint carries the same level as the nature, as code that holds only
    // the constraint reads the level from there.
    vifSet_has_evaluation_time(vifGet_has_constraint(nature), level);
}

// Expects the scanner on the terminal's identifier and leaves it there. The nature must already
// have its level, which is why this runs after both aspect types.
void natures_DeclareReferenceTerminal() {
    AnalysisState &state = gAnalysis;
    vifNode nature = gNatureDeclaration.nature;
    uint32_t position = 0;
    bool found = false;
    SymbolEntry entry = natures_EnterName(position, found);
    vifNode terminal = vif_AllocPermanentNode(va_reference_terminal_decl);
    vifSet_has_id(terminal, entry);
    vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
    // Type and subtype are both the nature itself, so the reference terminal looks like a terminal
    // declared with the plain nature mark.
    vifSet_is_type(constraint, nature);
    vifSet_is_subtype(constraint, nature);
    vifSet_has_evaluation_time(constraint, vifGet_has_evaluation_time(nature));
    vifSet_has_constraint(terminal, constraint);
    vifSet_has_evaluation_time(terminal, vifGet_has_evaluation_time(nature));
    vifSet_has_srcpos(terminal, position);
    vifSet_has_enclosing_scope(terminal, state.currentConstruct);
    vifSet_has_nature(terminal, nature);
    vifSet_has_def(entry, terminal);
    // The link goes both ways: the terminal knows its nature, and the nature finds its reference
    // terminal through this field.
    vifSet_has_reference(nature, terminal);
    vif_Append(state.currentDeclarationList, va_ITEM, terminal);
}

// type_mark across type_mark through identifier reference
void natures_ParseScalarNatureDefinition() {
    AnalysisState &state = gAnalysis;
    NatureDeclarationState &declaration = gNatureDeclaration;
    // Node, definition and list entry are all in place before the aspects are parsed, because
    // natures_SetAspectType works on declaration.nature and both calls must reach the same node.
    vifNode nature = vif_AllocPermanentNode(va_scalar_nature_decl);
    vifSet_has_id(nature, declaration.entry);
    vifSet_has_def(declaration.entry, nature);
    vifSet_has_enclosing_scope(nature, state.currentConstruct);
    vifSet_has_srcpos(nature, declaration.position);
    vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
    // A scalar nature is its own type and subtype. Code that follows a constraint to its base
    // therefore ends at this node.
    vifSet_is_type(constraint, nature);
    vifSet_is_subtype(constraint, nature);
    vifSet_in_enclosing_decl(constraint, nature);
    vifSet_has_constraint(nature, constraint);
    vif_Append(state.currentDeclarationList, va_ITEM, nature);
    state.lastDeclaration = nature;
    declaration.nature = nature;
    // Each type mark stands before its keyword, so the type is handled first and the keyword
    // checked afterwards, across ahead of through.
    natures_SetAspectType(true);
    sem_Require(TOKEN_ACROSS);
    natures_SetAspectType(false);
    sem_Require(TOKEN_THROUGH);
    sem_Expect(TOKEN_IDENTIFIER);
    natures_DeclareReferenceTerminal();
    lex_NextToken();
    sem_Expect(TOKEN_REFERENCE);
    lex_NextToken();
}

// The implicit across or through type of a composite nature, named after it and entered beside
// it, without a position.
vifNode natures_NewImplicitType(int inKind, const char *inPrefix, const std::string &inName) {
    AnalysisState &state = gAnalysis;
    // For a nature BUS the names are __ACROSS_BUS and __THROUGH_BUS. The entry is made directly in
    // the current region with symtab_Enter, without the step through declare_EnterName that
    // written names take.
    std::string name = std::string(inPrefix) + inName;
    SymbolEntry entry = symtab_Enter(state.currentRegion, name.c_str());
    vifNode type = vif_AllocPermanentNode(inKind);
    vifSet_has_id(type, entry);
    vifSet_has_def(entry, type);
    vifSet_has_enclosing_scope(type, state.currentConstruct);
    // A record type gets this flag in natures_ParseRecordNatureDefinition instead, once its
    // element list and constraint are attached.
    if (inKind != va_record_type_decl)
        vifSet_has_access_subelement(type, vifEnum::False);
    // Both implicit types are made before the nature is appended, so they precede it in the
    // declaration list.
    vif_Append(state.currentDeclarationList, va_ITEM, type);
    return type;
}

// The across or through type of a nature mark (a subnature's is its base nature's).
vifNode natures_AspectTypeOf(vifNode inNatureMark, bool inAcross) {
    vifNode nature = vif_IsMember(va_VHDLAMS_SUBTYPE_DECL, vif_KindOf(inNatureMark))
                         ? vifGet_is_type(vifGet_has_constraint(inNatureMark))
                         : inNatureMark;
    // Null is returned for a mark that does not lead to a nature. The same happens when the nature
    // has no type for the aspect, as after a rejected mark, so callers have to expect it.
    if (!vif_IsMember(va_NATURE_DECL, vif_KindOf(nature)))
        return kVifNullNode;
    return inAcross ? vifGet_has_across_type(nature) : vifGet_has_through_type(nature);
}

// The across or through counterpart of an element subnature's constraint.
vifNode natures_CounterpartConstraint(vifNode inConstraint, bool inAcross) {
    vifNode typeMark = natures_AspectTypeOf(vifGet_is_subtype(inConstraint), inAcross);
    // An element without an index range takes the constraint node of the aspect type itself, not a
    // copy. Null comes back when that type is missing.
    if (vif_KindOf(inConstraint) != va_index_constraint)
        return typeMark != kVifNullNode ? vifGet_has_constraint(typeMark) : kVifNullNode;
    // With an index range a new constraint is built: for an element of bus(0 to 3) the across side
    // becomes the across type of bus with the range 0 to 3. The ranges are copied so that the two
    // constraints do not share a list.
    vifNode constraint = vif_AllocPermanentNode(va_index_constraint);
    vifSet_is_type(constraint, natures_AspectTypeOf(vifGet_is_type(inConstraint), inAcross));
    vifSet_is_subtype(constraint, typeMark);
    vifSet_has_evaluation_time(constraint, typedef_Level(inConstraint));
    vifList ranges = kVifEmptyList;
    vif_CopyList(vifGet_has_index_range_s(inConstraint), ranges);
    vifSet_has_index_range_s(constraint, ranges);
    return constraint;
}

// array ( index_definition {, index_definition} ) of subnature_indication
void natures_ParseArrayNatureDefinition() {
    AnalysisState &state = gAnalysis;
    const NatureDeclarationState &declaration = gNatureDeclaration;
    // The results are taken into locals because level and the two flags still decide the node
    // kinds and the final level after the element subnature has been parsed.
    IndexDefinitions definitions = typedef_ParseIndexDefinitions();
    int level = definitions.level;
    bool unconstrainedSeen = definitions.unconstrainedSeen;
    bool constrainedSeen = definitions.constrainedSeen;
    bool indexError = definitions.error;
    int32_t dimension = definitions.dimension;
    vifList indexes = definitions.indexes;
    std::string name = vif_Text(vifGet_has_simple_name(declaration.entry));
    // A mix of both index forms is reported and then treated as unconstrained, since one
    // unconstrained index is enough to select that kind below.
    if (unconstrainedSeen && constrainedSeen)
        msg_Report(SEVERITY_ERROR, declaration.position,
                   "Illegal definition of array nature %s: contains constrained & unconstrained "
                   "index ranges",
                   name.c_str());
    // Without any accepted index the nature stands as an unconstrained one and loses its name.
    bool unconstrained = unconstrainedSeen || !constrainedSeen;
    int typeKind =
        unconstrained ? va_unconstrained_array_type_decl : va_constrained_array_type_decl;
    vifNode across = natures_NewImplicitType(typeKind, "__ACROSS_", name);
    vifNode through = natures_NewImplicitType(typeKind, "__THROUGH_", name);
    vifNode nature = vif_AllocPermanentNode(unconstrained ? va_unconstrained_array_nature_decl
                                                          : va_constrained_array_nature_decl);
    vifSet_has_id(nature, declaration.entry);
    vifSet_has_def(declaration.entry, nature);
    vifSet_has_enclosing_scope(nature, state.currentConstruct);
    vifSet_has_srcpos(nature, declaration.position);
    vifSet_has_dimension(nature, dimension);
    vifSet_has_across_type(nature, across);
    vifSet_has_through_type(nature, through);
    vif_Append(state.currentDeclarationList, va_ITEM, nature);
    state.lastDeclaration = nature;
    // The nature takes the parsed index list itself and each implicit type gets its own copy, so
    // no two nodes hold the same ranges.
    for (vifNode declared : {nature, across, through}) {
        vifSet_has_dimension(declared, dimension);
        vifList ranges = indexes;
        if (declared != nature)
            vif_CopyList(indexes, ranges);
        // Where the ranges go depends on the form: an unconstrained array keeps them on the
        // declaration itself, a constrained one on its own index constraint.
        if (unconstrained) {
            typedef_OwnConstraint(va_non_constraint, declared);
            vifSet_has_index_range_s(declared, ranges);
        } else {
            vifSet_has_index_range_s(typedef_OwnConstraint(va_index_constraint, declared), ranges);
        }
    }
    // Steps over the token on which the index definitions ended, so that OF is the next one
    // checked.
    lex_NextToken();
    sem_Require(TOKEN_OF);
    sem_ParseSubnatureIndication();
    const SubnatureIndicationState &element = gSubnatureIndication;
    // The element is parsed first even after an index error, so the scanner still moves past it.
    // On failure the nature and its two types stay in the list without an element, and only the
    // nature's name is withdrawn.
    if (!element.ok || indexError || dimension == 0) {
        declare_HideName(declaration.entry);
        return;
    }
    vifNode subnature = vif_AllocPermanentNode(va_subnature_indicator);
    vifSet_has_constraint(subnature, element.constraint);
    vifSet_has_elem_subnature(nature, subnature);
    // The level of the whole array joins that of the index ranges with that of the element, and
    // the same value is given to the nature and both implicit types.
    level = isstatic_CombineLevels({level, typedef_Level(element.constraint)});
    typedef_SetLevel(nature, level);
    if (element.tolerance != kVifNullNode)
        vifSet_has_tolerance(nature, element.tolerance);
    // Mirrors the element into the two types. If electrical has voltage across and current
    // through, an array of electrical gets an across array of voltage and a through array of
    // current, with the same indexes.
    for (vifNode type : {across, through}) {
        bool isAcross = type == across;
        vifNode typeMark = natures_AspectTypeOf(element.natureMark, isAcross);
        vifNode constraint = vif_AllocPermanentNode(vif_KindOf(element.constraint));
        vifSet_is_type(constraint, sem_BaseTypeOf(typeMark));
        vifSet_is_subtype(constraint, typeMark);
        vifSet_has_evaluation_time(constraint, level);
        // An element that carries its own index range passes it on to the aspect types, again as a
        // copy per constraint.
        if (vif_KindOf(element.constraint) == va_index_constraint) {
            vifList ranges = kVifEmptyList;
            vif_CopyList(vifGet_has_index_range_s(element.constraint), ranges);
            vifSet_has_index_range_s(constraint, ranges);
        }
        vifNode indicator = vif_AllocPermanentNode(va_subtype_indicator);
        vifSet_has_constraint(indicator, constraint);
        vifSet_has_elem_subtype(type, indicator);
        typedef_SetLevel(type, level);
    }
}

// record nature_element_declaration {nature_element_declaration} end record [identifier]
void natures_ParseRecordNatureDefinition() {
    AnalysisState &state = gAnalysis;
    const NatureDeclarationState &declaration = gNatureDeclaration;
    std::string name = vif_Text(vifGet_has_simple_name(declaration.entry));
    vifNode across = natures_NewImplicitType(va_record_type_decl, "__ACROSS_", name);
    vifNode through = natures_NewImplicitType(va_record_type_decl, "__THROUGH_", name);
    vifNode nature = vif_AllocPermanentNode(va_record_nature_decl);
    vifSet_has_id(nature, declaration.entry);
    vifSet_has_def(declaration.entry, nature);
    vifSet_has_enclosing_scope(nature, state.currentConstruct);
    vifSet_has_srcpos(nature, declaration.position);
    vifSet_has_across_type(nature, across);
    vifSet_has_through_type(nature, through);
    vifList elements = vif_NewList(va_nature_element_decl);
    vifList acrossElements = vif_NewList(va_element_decl);
    vifList throughElements = vif_NewList(va_element_decl);
    vifSet_has_nature_element_s(nature, elements);
    vifSet_has_element_s(across, acrossElements);
    vifSet_has_element_s(through, throughElements);
    for (vifNode declared : {nature, across, through})
        typedef_OwnConstraint(va_non_constraint, declared);
    vifSet_has_access_subelement(across, vifEnum::False);
    vifSet_has_access_subelement(through, vifEnum::False);
    vif_Append(state.currentDeclarationList, va_ITEM, nature);
    state.lastDeclaration = nature;
    // Kept so that the enclosing construct can be put back once the elements are done.
    vifNode outerConstruct = state.currentConstruct;
    // From here on names are entered in the nature's own region. Element names thus cannot collide
    // with declarations outside the record, and the scope must be popped before the declaration
    // ends.
    symtab_PushScope(declaration.entry);
    state.currentConstruct = nature;
    state.currentRegionName = name;
    bool error = false;
    // The starting value for the combination; each accepted element group is then joined into it.
    int level = vifEnum::Locally_Static_Evaluation;
    // Counts through all groups: a, b : n1; c : n2; gives 0, 1 and 2. A group whose indication
    // fails has used up its numbers as well.
    int32_t number = 0;
    vifNode tolerance = kVifNullNode;
    lex_NextToken();
    do {
        // Remembers how far the hidden list reached before this group. Cutting it back after the
        // indication reveals the group's names, while the nature's own name, hidden earlier, stays
        // hidden until the declaration ends.
        int32_t hiddenTop = gScopes.HiddenEntryList.top;
        std::vector<vifNode> declared;
        for (;;) {
            sem_Expect(TOKEN_IDENTIFIER);
            std::string elementName = vif_Text(lex_CopyTokenUpper());
            std::string written = vif_Text(lex_CopyTokenText());
            uint32_t position = lex_TokenPosition();
            bool ok = true;
            SymbolEntry entry = declare_EnterName(elementName, written, position, ok);
            // Hidden while its group's indication is parsed, so an element cannot be named in its
            // own subnature.
            declare_HideUntilEnd(entry);
            vifNode element = vif_AllocPermanentNode(va_nature_element_decl);
            vifSet_has_id(element, entry);
            vifSet_has_def(entry, element);
            vifSet_has_enclosing_scope(element, nature);
            vifSet_has_srcpos(element, position);
            vifSet_has_int_32(element, number++);
            declared.push_back(element);
            lex_NextToken();
            if (lex_TokenCode != TOKEN_COMMA)
                break;
            lex_NextToken();
        }
        sem_Require(TOKEN_COLON);
        sem_ParseSubnatureIndication();
        // Has to follow the indication: done earlier, the new element names could be picked up as
        // nature marks.
        gScopes.HiddenEntryList.top = hiddenTop;
        const SubnatureIndicationState &indication = gSubnatureIndication;
        tolerance = indication.tolerance;
        // One bad group does not stop the record. Its elements are left out of all three lists,
        // parsing continues, and the nature loses its name at the end.
        if (!indication.ok) {
            error = true;
        } else {
            for (size_t i = 0; i < declared.size(); i++) {
                vifNode element = declared[i];
                vifNode constraint = indication.constraint;
                // The first name of a group takes the parsed constraint and each further one a
                // copy, so no two elements share a subtree.
                if (i != 0)
                    vif_CopyTree(indication.constraint, constraint);
                vifSet_has_constraint(element, constraint);
                vifSet_has_evaluation_time(element, typedef_Level(constraint));
                vif_Append(elements, va_nature_element_decl, element);
                std::string elementName = vif_Text(vifGet_has_simple_name(vifGet_has_id(element)));
                // Each element X gets a field __ACROSS_X in one implicit record and __THROUGH_X in
                // the other. The prefixes matter because element and fields are all entered in the
                // same region, that of the nature.
                for (vifNode record : {across, through}) {
                    bool isAcross = record == across;
                    std::string implicit = (isAcross ? "__ACROSS_" : "__THROUGH_") + elementName;
                    SymbolEntry entry = symtab_Enter(state.currentRegion, implicit.c_str());
                    vifNode field = vif_AllocPermanentNode(va_element_decl);
                    vifSet_has_id(field, entry);
                    vifSet_has_def(entry, field);
                    vifSet_has_enclosing_scope(field, record);
                    // Field and element have the same number, so the three records correspond
                    // position by position.
                    vifSet_has_int_32(field, vifGet_has_int_32(element));
                    vifSet_has_constraint(field,
                                          natures_CounterpartConstraint(constraint, isAcross));
                    vifSet_has_evaluation_time(field, typedef_Level(constraint));
                    vifList fields = vifGet_has_element_s(record);
                    vif_Append(fields, va_element_decl, field);
                    vifSet_has_element_s(record, fields);
                }
            }
            level = isstatic_CombineLevels({level, typedef_Level(indication.constraint)});
        }
        sem_Require(TOKEN_SEMICOLON);
    } while (lex_TokenCode != TOKEN_END);
    lex_NextToken();
    // The list holds accepted elements only, so this is also reported when the indication of each
    // element failed.
    if (vif_Word(elements, 1) == 0)
        msg_Report(SEVERITY_ERROR, declaration.position,
                   "Record nature %s must include at least one element", name.c_str());
    if (error)
        declare_HideName(declaration.entry);
    // The scanner has moved past END, so the end position is that of the following token, where
    // RECORD is expected.
    vifSet_has_end_srcpos(nature, lex_TokenPosition());
    symtab_PopScope();
    state.currentConstruct = outerConstruct;
    // The level is known only after the last element, so nature and implicit types receive it
    // together here.
    for (vifNode declared : {nature, across, through})
        typedef_SetLevel(declared, level);
    if (tolerance != kVifNullNode)
        vifSet_has_tolerance(nature, tolerance);
    sem_Expect(TOKEN_RECORD);
    lex_NextToken();
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        sem_CheckClosingIdentifier("Record");
        lex_NextToken();
    }
}

} // namespace

// Expects the scanner on the token before the identifier. Enters and hides the name, then lets the
// first token after IS choose the form of the definition.
void sem_ParseNatureDecl() {
    NatureDeclarationState &declaration = gNatureDeclaration;
    declaration = NatureDeclarationState();
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    bool found = false;
    declaration.entry = natures_EnterName(declaration.position, found);
    // The name must not be usable inside its own definition, so it is hidden until
    // sem_ResetHiddenEntries at the end.
    declare_HideUntilEnd(declaration.entry);
    lex_NextToken();
    sem_Require(TOKEN_IS);
    switch (lex_TokenCode) {
    case TOKEN_IDENTIFIER:
    // A string token is passed on to the scalar form as well, where the check of the type mark
    // decides about it.
    case TOKEN_STRING:
        natures_ParseScalarNatureDefinition();
        break;
    case TOKEN_ARRAY:
        natures_ParseArrayNatureDefinition();
        break;
    case TOKEN_RECORD:
        natures_ParseRecordNatureDefinition();
        break;
    default: {
        // The zero ends the list of expected tokens.
        static const int16_t expected[] = {TOKEN_IDENTIFIER, TOKEN_ARRAY, TOKEN_RECORD, 0};
        sem_SyntaxError(expected);
    }
    }
    sem_ResetHiddenEntries();
}

void sem_ParseSubnatureDecl() {
    AnalysisState &state = gAnalysis;
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    uint32_t position = 0;
    bool found = false;
    SymbolEntry entry = natures_EnterName(position, found);
    if (!found)
        declare_HideUntilEnd(entry);
    lex_NextToken();
    sem_Require(TOKEN_IS);
    sem_ParseSubnatureIndication();
    const SubnatureIndicationState &indication = gSubnatureIndication;
    // Unlike a nature, a failed subnature gets no node at all. Its name is hidden for good, and
    // the temporary hiding is still ended before the early return.
    if (!indication.ok) {
        declare_HideName(entry);
        sem_ResetHiddenEntries();
        return;
    }
    vifNode subnature = vif_AllocPermanentNode(va_general_subnature_decl);
    vifSet_has_enclosing_scope(subnature, state.currentConstruct);
    vifSet_has_evaluation_time(subnature, vifGet_has_evaluation_time(indication.constraint));
    vifSet_has_id(subnature, entry);
    vifSet_has_constraint(subnature, indication.constraint);
    vifSet_has_srcpos(subnature, position);
    if (indication.tolerance != kVifNullNode)
        vifSet_has_tolerance(subnature, indication.tolerance);
    // The constraint comes straight from the indication and from now on belongs to this subnature.
    // Its type is already the base nature, which later indications rely on.
    vifSet_in_enclosing_decl(indication.constraint, subnature);
    vifSet_has_def(entry, subnature);
    vif_Append(state.currentDeclarationList, va_ITEM, subnature);
    state.lastDeclaration = subnature;
    sem_ResetHiddenEntries();
}

void sem_ParseTerminalDecl() {
    AnalysisState &state = gAnalysis;
    // The nature is known only after the colon, so entries and positions are collected first and
    // the nodes built afterwards.
    std::vector<std::pair<SymbolEntry, uint32_t>> names;
    for (;;) {
        sem_Expect(TOKEN_IDENTIFIER);
        uint32_t position = 0;
        bool found = false;
        SymbolEntry entry = natures_EnterName(position, found);
        if (!found)
            declare_HideUntilEnd(entry);
        names.emplace_back(entry, position);
        lex_NextToken();
        if (lex_TokenCode != TOKEN_COMMA)
            break;
        lex_NextToken();
    }
    sem_Require(TOKEN_COLON);
    sem_ParseSubnatureIndication();
    const SubnatureIndicationState &indication = gSubnatureIndication;
    if (!indication.ok) {
        // One failed indication affects the whole list, so each of the names is withdrawn and no
        // terminal is created.
        for (const auto &name : names)
            declare_HideName(name.first);
        sem_ResetHiddenEntries();
        return;
    }
    // The base nature stays unconstrained even for bus(0 to 3), hence the second test. It asks
    // sem_EffectiveConstraint because a plain mark always comes with a va_non_constraint node,
    // which says nothing about a range fixed further up. The terminals are still declared after
    // the message.
    if (vif_KindOf(indication.baseNature) == va_unconstrained_array_nature_decl &&
        vif_KindOf(sem_EffectiveConstraint(indication.constraint)) != va_index_constraint)
        msg_Report(SEVERITY_ERROR, indication.position,
                   "Subnature %s is unconstrained: terminals must be constrained",
                   msg_ExpandedName(indication.natureMark).c_str());
    vifNode constraint = indication.constraint;
    vifNode tolerance = indication.tolerance;
    // The first terminal takes the parsed constraint and tolerance, and later ones get copies: for
    // a, b, c the trees are copied twice.
    for (size_t i = 0; i < names.size(); i++) {
        if (i != 0) {
            // No two terminals share a subtree.
            vif_CopyTree(indication.constraint, constraint);
            if (tolerance != kVifNullNode)
                vif_CopyTree(indication.tolerance, tolerance);
        }
        vifNode terminal = vif_AllocPermanentNode(va_terminal_decl);
        vifSet_has_enclosing_scope(terminal, state.currentConstruct);
        vifSet_has_id(terminal, names[i].first);
        vifSet_has_srcpos(terminal, names[i].second);
        vifSet_has_constraint(terminal, constraint);
        vifSet_has_evaluation_time(terminal, vifGet_has_evaluation_time(constraint));
        if (tolerance != kVifNullNode)
            vifSet_has_tolerance(terminal, tolerance);
        vifSet_has_def(names[i].first, terminal);
        vif_Append(state.currentDeclarationList, va_ITEM, terminal);
        state.lastDeclaration = terminal;
    }
    sem_ResetHiddenEntries();
}

// Handles a terminal in an interface list. objtdcl_EnterObjects gathers one node per name, and the
// loop at the end completes them as ports of the current construct.
void sem_ParseInterfaceTerminal() {
    AnalysisState &state = gAnalysis;
    const PendingObjectDeclaration &pending = gPendingObject;
    objtdcl_CheckAllSpecification();
    objtdcl_EnterObjects();
    lex_NextToken();
    while (lex_TokenCode == TOKEN_COMMA) {
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        objtdcl_EnterObjects();
        lex_NextToken();
    }
    sem_Require(TOKEN_COLON);
    sem_MarkModePosition();
    sem_ParseSubnatureIndication();
    const SubnatureIndicationState &indication = gSubnatureIndication;
    // Kept in a local because the class checks below can still turn it off, although the
    // indication itself was accepted.
    bool ok = indication.ok;
    // The class is judged only after the indication has been parsed, so the scanner is past the
    // whole declaration even when terminals are not allowed here.
    if (state.objectClass == OBJECT_GENERIC) {
        msg_Report(SEVERITY_ERROR, pending.classPosition,
                   "The object class of generic parameters must be CONSTANT");
        ok = false;
    } else if (state.objectClass == OBJECT_PARAMETER) {
        msg_Report(SEVERITY_ERROR, pending.classPosition,
                   "Quantities and terminals are not allowed as parameter for subprogram calls");
        ok = false;
    }
    const ReferenceStack &objects = gScopes.IdentifierListStack;
    vifNode constraint = indication.constraint;
    vifNode tolerance = indication.tolerance;
    vifNode owner = state.currentConstruct;
    // Both ends count: base is the first object of this declaration and top the last one.
    for (int32_t i = objects.base; i <= objects.top; i++) {
        vifNode port = static_cast<vifNode>(objects.items[static_cast<size_t>(i)]);
        if (!ok) {
            // Interface names stay hidden until the list ends; a failed one for good.
            declare_HideName(vifGet_has_id(port));
            continue;
        }
        // As with declared terminals, the first port uses the parsed trees and the others get
        // copies.
        if (i != objects.base) {
            vif_CopyTree(indication.constraint, constraint);
            if (tolerance != kVifNullNode)
                vif_CopyTree(indication.tolerance, tolerance);
        }
        vifSet_has_constraint(port, constraint);
        vifSet_has_class(port, vifEnum::Terminal_Object);
        vifSet_has_mode(port, vifEnum::Default_Mode);
        // An interface terminal is dynamic whatever the level of its constraint, unlike a declared
        // terminal, which takes the level over.
        vifSet_has_evaluation_time(port, vifEnum::Dynamic_Evaluation);
        if (tolerance != kVifNullNode)
            vifSet_has_tolerance(port, tolerance);
        vifList ports = vifGet_has_port_s(owner);
        vif_Append(ports, va_port_decl, port);
        vifSet_has_port_s(owner, ports);
    }
}

// Leaves its result in gSubnatureIndication. Callers have to test ok before using the other
// fields, since a tolerance or mark may be present in a failed indication.
void sem_ParseSubnatureIndication() {
    SubnatureIndicationState &indication = gSubnatureIndication;
    // The reset keeps an earlier declaration's mark, constraint or tolerance from showing through
    // when this one fails.
    indication = SubnatureIndicationState();
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    // Taken before the name is parsed, so that errors in the name as well as in the tolerance
    // strings count against this indication.
    int32_t errorsBefore = gMessages.mErrorCount;
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_SUBNATURE_INDICATION;
    sem_ParseName(candidates, node, modeClass);
    natures_AnalyzeSubnatureName(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    if (lex_TokenCode == TOKEN_TOLERANCE) {
        lex_NextToken();
        // The form is tolerance "v" across "i" through: each string comes before the keyword it
        // belongs to, and both are required once TOLERANCE appears.
        vifNode across = natures_ParseStringExpression();
        sem_Require(TOKEN_ACROSS);
        vifNode through = natures_ParseStringExpression();
        sem_Require(TOKEN_THROUGH);
        vifNode tolerance = vif_AllocPermanentNode(va_nature_tolerance);
        vifSet_has_across_tolerance_exp(tolerance, across);
        vifSet_has_through_tolerance_exp(tolerance, through);
        indication.tolerance = tolerance;
    }
    // An accepted mark is not enough. If the mark is right but a tolerance string raised an error,
    // the count has grown and the indication fails as a whole.
    indication.ok = indication.ok && gMessages.mErrorCount == errorsBefore;
}

// The tolerance of a subtype indication has a single string, without ACROSS and THROUGH. It is
// handed over in gSubtypeIndication, where the subtype rule finds it.
void sem_ParseToleranceAspect() {
    lex_NextToken();
    vifNode tolerance = vif_AllocPermanentNode(va_tolerance);
    vifSet_has_tolerance_exp(tolerance, natures_ParseStringExpression());
    gSubtypeIndication.tolerance = tolerance;
}

// Looks through arrays and records down to the scalars. A record of a real and an array of real
// passes, while a single integer element at any depth makes the result false.
bool sem_IsFloatingComposite(vifNode inType) {
    switch (vif_KindOf(inType)) {
    case va_floating_type_decl:
        return true;
    case va_constrained_array_type_decl:
    case va_unconstrained_array_type_decl: {
        vifNode element = vifGet_has_elem_subtype(inType);
        // An array type whose element was never set, as after a failed array nature, counts as not
        // floating.
        return element != kVifNullNode &&
               sem_IsFloatingComposite(vifGet_is_type(vifGet_has_constraint(element)));
    }
    case va_record_type_decl: {
        // Starts as true, so a record type without elements passes. Once an element fails, the
        // remaining ones are no longer examined and the result stays false.
        bool all = true;
        vif_ForEachElement(vifGet_has_element_s(inType), [&](vifNode inElement) {
            all = all && sem_IsFloatingComposite(vifGet_is_type(vifGet_has_constraint(inElement)));
        });
        return all;
    }
    default:
        return false;
    }
}
