// VHDL-AMS quantity declarations: free quantities, spectrum and noise source quantities, and
// branch quantities across and through a terminal aspect. Quantities whose subtype or terminals
// fail lose their names, so that later references report them unknown once.
#include "vhdl_analyser/semantics_sm/quantities.h"

#include <string>
#include <vector>

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/natures.h"
#include "vhdl_analyser/semantics_sm/objtdcl.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/shapes.h"
#include "vhdl_analyser/semantics_sm/subpdcl.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

const char *const kQuantitySource = "semantics_sm/quantities";

// A declared name waiting for its node. The position is kept because the nodes are made after the
// subtype or the terminals have been read, when the scanner is far past the name.
struct QuantityName {
    SymbolEntry entry = kVifNullNode;
    uint32_t position = 0;
};

// An expression read before the subtype it is analysed against is known.
struct PendingExpression {
    // False both for an expression that was not written and for one already analysed; the scratch
    // list is owned by this record while it is true.
    bool given = false;
    vifList candidates = kVifEmptyList;
    vifNode node = kVifNullNode;
    // Holds the mode handed to the expression parser and afterwards the class it returned.
    int modeClass = NAME_ILLEGAL;
};

// One across or through aspect of a branch quantity declaration.
struct BranchAspect {
    // An aspect that was not written has no names, and completing it then declares nothing.
    std::vector<QuantityName> names;
    // Null when no tolerance was written.
    vifNode tolerance = kVifNullNode;
    PendingExpression initial;
};

// The terminals of the terminal aspect (null when absent or refused).
struct TerminalAspect {
    vifNode plus = kVifNullNode;
    vifNode minus = kVifNullNode;
    uint32_t minusPosition = 0;
    // Tells a missing 'to' from a minus terminal that was refused: minus is null in both cases,
    // but only the first falls back to the reference terminal.
    bool minusGiven = false;
};

QuantityName quantities_EnterName(const std::string &inName, const std::string &inWritten,
                                  uint32_t inPosition) {
    // Must be asked before the name is entered, since afterwards it would be found in any case.
    bool found = declare_Find(inName.c_str()) != kVifNullNode;
    bool ok = true;
    QuantityName name;
    name.entry = declare_EnterName(inName, inWritten, inPosition, ok);
    name.position = inPosition;
    // A name that was not known before is hidden while its declaration is read;
    // sem_ParseQuantityDecl resets the hidden entries at its end.
    if (!found)
        declare_HideUntilEnd(name.entry);
    return name;
}

// Takes both spellings from the current token, so it must run before the scanner moves on.
QuantityName quantities_EnterCurrentName() {
    return quantities_EnterName(vif_Text(lex_CopyTokenUpper()), vif_Text(lex_CopyTokenText()),
                                lex_TokenPosition());
}

// Used when a declaration is given up: the names have been entered already and get no quantity
// node.
void quantities_HideAll(const std::vector<QuantityName> &inNames) {
    for (const QuantityName &name : inNames)
        declare_HideName(name.entry);
}

// Parses without a type and keeps the candidates. For a branch quantity the type comes from
// terminals written after the expression, so reading and analysing have to be separate steps.
PendingExpression quantities_ReadExpression() {
    PendingExpression expression;
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    expression.given = true;
    // The list stays allocated after this function; quantities_Analyze frees it, or
    // quantities_CompleteBranch when the declaration is refused.
    expression.candidates = sem_NewScratchList();
    expression.modeClass = MODE_EXPRESSION;
    sem_ParseExpression(expression.candidates, expression.node, expression.modeClass);
    return expression;
}

vifNode quantities_Analyze(PendingExpression &ioExpression, vifNode inConstraint) {
    // Null means here that nothing was written, but a failed analysis returns null as well. A
    // caller that must tell them apart has to look at given before the call.
    if (!ioExpression.given)
        return kVifNullNode;
    vifNode result = sem_AnalyzeExpressionOfType(ioExpression.candidates, ioExpression.node,
                                                 ioExpression.modeClass, inConstraint);
    // Freeing the list and clearing the flag go together, so a second call returns null and does
    // not free the list again.
    sem_FreeScratchList(ioExpression.candidates);
    ioExpression.given = false;
    return result;
}

// An expression analysed at once against the quantity's subtype.
vifNode quantities_ParseExpressionOf(vifNode inConstraint) {
    PendingExpression expression = quantities_ReadExpression();
    return quantities_Analyze(expression, inConstraint);
}

// The declarations of a free or source quantity, one per name, none sharing a subtree.
void quantities_Declare(int inKind, const std::vector<QuantityName> &inNames, vifNode inValue,
                        vifNode inSecond) {
    // Reads the constraint and tolerance from the shared subtype indication, so it must run before
    // another indication is parsed.
    AnalysisState &state = gAnalysis;
    const SubtypeIndicationState &indication = gSubtypeIndication;
    vifNode constraint = indication.constraint;
    vifNode tolerance = indication.tolerance;
    vifNode value = inValue;
    vifNode second = inSecond;
    for (size_t i = 0; i < inNames.size(); i++) {
        // The first name takes the original trees and each later one gets copies made from them.
        // In a, b : real := 1.0 the quantity a holds the parsed expression and b its own copy.
        if (i != 0) {
            vif_CopyTree(indication.constraint, constraint);
            vif_CopyTree(inValue, value);
            vif_CopyTree(inSecond, second);
            vif_CopyTree(indication.tolerance, tolerance);
        }
        vifNode quantity = vif_AllocPermanentNode(inKind);
        vifSet_has_enclosing_scope(quantity, state.currentConstruct);
        vifSet_has_id(quantity, inNames[i].entry);
        vifSet_has_srcpos(quantity, inNames[i].position);
        vifSet_has_constraint(quantity, constraint);
        vifSet_has_evaluation_time(quantity, vifEnum::Dynamic_Evaluation);
        if (tolerance != kVifNullNode)
            vifSet_has_tolerance(quantity, tolerance);
        // The same two values go to different attributes: the initial value of a free quantity,
        // magnitude and phase of a spectrum source, or the power of a noise source, where the
        // second is unused.
        switch (inKind) {
        case va_free_quantity_decl:
            vifSet_has_value_exp(quantity, value);
            break;
        case va_spectrum_source_quantity_decl:
            vifSet_has_magnitude_exp(quantity, value);
            vifSet_has_phase_exp(quantity, second);
            break;
        default:
            vifSet_has_power_exp(quantity, value);
            break;
        }
        // Links the symbol to its node; before this the name is entered but has no quantity behind
        // it.
        vifSet_has_def(inNames[i].entry, quantity);
        vif_Append(state.currentDeclarationList, va_ITEM, quantity);
        state.lastDeclaration = quantity;
    }
}

// quantity identifier_list : subtype_indication [:= expression | spectrum m, p | noise p]
void quantities_ParseFreeOrSource(const std::vector<QuantityName> &inNames) {
    AnalysisState &state = gAnalysis;
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    // Cleared first, so that a tolerance from an earlier declaration is not taken for this one's.
    gSubtypeIndication.tolerance = kVifNullNode;
    sem_ParseSubtypeIndication();
    const SubtypeIndicationState &indication = gSubtypeIndication;
    // A failed subtype does not stop the reading: the rest is still parsed with a null constraint,
    // so the parser ends up after the whole declaration.
    bool ok = state.nameAnalysisOk && indication.constraint != kVifNullNode;
    vifNode constraint = ok ? indication.constraint : kVifNullNode;
    int kind = va_free_quantity_decl;
    vifNode value = kVifNullNode;
    vifNode second = kVifNullNode;
    // Tells a missing initial value from one that failed its analysis. Both leave value null, but
    // only the missing one is replaced by the subtype's default.
    bool hasDefault = false;
    // The context is set while the expressions are read and dropped before the function can
    // return, so it does not reach later declarations.
    sem_SetInterfaceContext();
    if (lex_TokenCode == TOKEN_ASSIGN) {
        lex_NextToken();
        hasDefault = true;
        value = quantities_ParseExpressionOf(constraint);
    } else if (lex_TokenCode == TOKEN_SPECTRUM) {
        kind = va_spectrum_source_quantity_decl;
        lex_NextToken();
        value = quantities_ParseExpressionOf(constraint);
        sem_Require(TOKEN_COMMA);
        // A spectrum source needs both expressions, and both are analysed against the quantity's
        // own subtype.
        second = quantities_ParseExpressionOf(constraint);
    } else if (lex_TokenCode == TOKEN_NOISE) {
        kind = va_noise_source_quantity_decl;
        lex_NextToken();
        value = quantities_ParseExpressionOf(constraint);
    }
    state.interfaceContext = false;
    // Placed after the expressions so that their tokens are consumed. The names are hidden and no
    // nodes are made.
    if (!ok) {
        quantities_HideAll(inNames);
        return;
    }
    sem_CheckQuantityNatureType(indication);
    if (kind == va_free_quantity_decl) {
        // Looks for an array type without index bounds, either in the type or in the constraint.
        // The quantity is still declared after the message, so that later references find it.
        if (vif_KindOf(indication.baseType) == va_unconstrained_array_type_decl &&
            vif_KindOf(sem_EffectiveConstraint(constraint)) != va_index_constraint) {
            msg_Report(SEVERITY_ERROR, indication.typeMarkPosition,
                       "Subtype %s is unconstrained: quantities must be constrained",
                       msg_ExpandedName(indication.typeMark).c_str());
        } else {
            // Without an expression the default is computed from the subtype; an expression that
            // failed has had its chance and stays null.
            if (!hasDefault)
                value = sem_DefaultValueOfSubtype(constraint);
            if (value != kVifNullNode)
                sem_CheckArrayShape(value, constraint);
        }
    }
    quantities_Declare(kind, inNames, value, second);
}

// [tolerance string] [:= expression] before 'across' or 'through'.
void quantities_ParseAspectTail(BranchAspect &ioAspect) {
    // The tolerance lives in shared state, so it is cleared first and copied into the aspect
    // afterwards. Otherwise the through aspect could pick up the across aspect's.
    gSubtypeIndication.tolerance = kVifNullNode;
    if (lex_TokenCode == TOKEN_TOLERANCE) {
        sem_ParseToleranceAspect();
        ioAspect.tolerance = gSubtypeIndication.tolerance;
    }
    if (lex_TokenCode == TOKEN_ASSIGN) {
        lex_NextToken();
        // Kept unanalysed, because the terminals that give its type have not been read yet.
        ioAspect.initial = quantities_ReadExpression();
    }
}

// One terminal name of the terminal aspect, already read.
vifNode quantities_AnalyzeTerminal(vifList inCandidates, vifNode inNode, int inClass,
                                   uint32_t inPosition) {
    const AnalysisState &state = gAnalysis;
    switch (inClass) {
    // These classes yield null with no message from here.
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
        return kVifNullNode;
    case NAME_ERROR:
        // The unknown name was noted while the name was parsed and is reported now, at its own
        // position and not at the start of the terminal.
        if (!state.pendingUnknownName.empty())
            msg_Report(SEVERITY_ERROR, state.pendingUnknownPosition, "Name %s is unknown",
                       state.pendingUnknownName.c_str());
        return kVifNullNode;
    case NAME_EXPRESSION: {
        // The node itself is returned, not the declaration, so an indexed or selected part of a
        // terminal keeps its form.
        if (sem_DenotedTerminal(inNode) != kVifNullNode)
            return inNode;
        // From here on the name is refused. The root of its prefix is looked up so that the
        // message can name the object, with an empty text when there is none.
        vifNode denoted = sem_RootNameOfPrefix(inNode);
        vifNode object = vif_KindOf(denoted) == va_general_used_object ? vifGet_has_obj_def(denoted)
                                                                       : kVifNullNode;
        SymbolEntry entry = object != kVifNullNode && vif_HasAttribute(object, vifAttr_has_id)
                                ? vifGet_has_id(object)
                                : kVifNullNode;
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Illegal terminal aspect : %s does not refer to a terminal declaration",
                   entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "");
        return kVifNullNode;
    }
    case NAME_SIGNATURE:
    case NAME_RANGE:
    case NAME_LABEL:
    case NAME_DECLARATION:
    case NAME_OVERLOADED:
    case NAME_PROCEDURE_CALL:
        msg_Report(SEVERITY_ERROR, inPosition, "Illegal terminal aspect");
        return kVifNullNode;
    default:
        (void)inCandidates;
        sem_RuleNotImplemented(kQuantitySource, __LINE__);
        return kVifNullNode;
    }
}

vifNode quantities_ParseTerminalName() {
    static const int16_t nameStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, 0};
    if (!sem_TokenIn(nameStarts))
        sem_SyntaxError(nameStarts);
    // Must be empty before the parse, or an unknown name noted earlier would be reported for this
    // terminal.
    gAnalysis.pendingUnknownName.clear();
    // Taken before the name is parsed, when the scanner still stands at its start.
    uint32_t position = lex_TokenPosition();
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseName(candidates, node, modeClass);
    // The analysis comes before the candidates are freed, as the list is handed to it.
    vifNode terminal = quantities_AnalyzeTerminal(candidates, node, modeClass, position);
    sem_FreeScratchList(candidates);
    return terminal;
}

// The nature of a terminal name.
vifNode quantities_NatureOf(vifNode inTerminal) {
    // Goes through the effective constraint, so a terminal with index bounds still yields the
    // nature itself.
    vifNode constraint = sem_EffectiveConstraint(vifGet_has_constraint(inTerminal));
    return constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
}

bool quantities_IsArrayNature(vifNode inNature) {
    int kind = vif_KindOf(inNature);
    return kind == va_constrained_array_nature_decl || kind == va_unconstrained_array_nature_decl;
}

// An array nature reaches its element through the element subnature's constraint. A missing link
// gives null.
vifNode quantities_ElementNature(vifNode inArray) {
    vifNode element = vifGet_has_elem_subnature(inArray);
    vifNode constraint = element != kVifNullNode ? vifGet_has_constraint(element) : kVifNullNode;
    return constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
}

// Looks at the first record element alone, which is enough to find a scalar nature;
// quantities_IsScalarSubnatureOf is the one that examines them all.
vifNode quantities_FirstElementNature(vifNode inRecord) {
    vifNode first = vif_FirstElement(vifGet_has_nature_element_s(inRecord));
    return first != kVifNullNode ? vifGet_is_type(vifGet_has_constraint(first)) : kVifNullNode;
}

// The scalar nature a composite nature is built on (its first scalar subelement's).
vifNode quantities_ScalarNature(vifNode inNature) {
    vifNode nature = inNature;
    // Goes one level down per round. For an array of records whose first element is of scalar
    // nature N, the first round gives the record, the second N, and the third returns it. The
    // bound ends the descent after 64 rounds with null.
    for (int depth = 0; depth < 64; depth++) {
        if (quantities_IsArrayNature(nature))
            nature = quantities_ElementNature(nature);
        else if (vif_KindOf(nature) == va_record_nature_decl)
            nature = quantities_FirstElementNature(nature);
        else
            return nature;
    }
    return kVifNullNode;
}

// The across or through type of a nature; a composite nature's is its implicit composite type,
// so that its quantities can be indexed and selected like the terminal.
vifNode quantities_AspectType(vifNode inNature, bool inAcross) {
    // Other kinds of node are turned away before the nature attributes are read.
    if (!vif_IsMember(va_NATURE_DECL, vif_KindOf(inNature)))
        return kVifNullNode;
    return inAcross ? vifGet_has_across_type(inNature) : vifGet_has_through_type(inNature);
}

// Descends to the scalar leaves and compares each with the given nature by identity. A record with
// elements of natures N and N passes for N; one with N and M does not.
bool quantities_IsScalarSubnatureOf(vifNode inNature, vifNode inScalar) {
    if (quantities_IsArrayNature(inNature))
        return quantities_IsScalarSubnatureOf(quantities_ElementNature(inNature), inScalar);
    if (vif_KindOf(inNature) == va_record_nature_decl) {
        bool all = true;
        vif_ForEachElement(vifGet_has_nature_element_s(inNature), [&](vifNode inElement) {
            all = all && quantities_IsScalarSubnatureOf(
                             vifGet_is_type(vifGet_has_constraint(inElement)), inScalar);
        });
        return all;
    }
    return inNature == inScalar;
}

// The terminal whose nature types the quantities, or null after a mismatch (reported).
vifNode quantities_CheckTerminals(const TerminalAspect &inAspect) {
    // Refused terminals lead to null without a message here, since only a mismatch of two accepted
    // terminals is reported below.
    if (inAspect.plus == kVifNullNode)
        return kVifNullNode;
    // Without a 'to' part there is nothing to compare, and the plus terminal gives the type.
    if (!inAspect.minusGiven)
        return inAspect.plus;
    if (inAspect.minus == kVifNullNode)
        return kVifNullNode;
    vifNode plus = quantities_NatureOf(inAspect.plus);
    vifNode minus = quantities_NatureOf(inAspect.minus);
    bool plusScalar = vif_KindOf(plus) == va_scalar_nature_decl;
    bool minusScalar = vif_KindOf(minus) == va_scalar_nature_decl;
    const char *composite = "Incorrect terminal aspect : if both 'plus' and 'minus' terminals are "
                            "of composite natures then they must be of the same nature";
    const char *mixed =
        "Incorrect termninal aspect : if the 'plus' or 'minus' termninal is a terminal of "
        "composite nature and the other of a scalar nature, then the scalar nature must be the "
        "nature of the scalar subelement of the composite terminal";
    const char *message = nullptr;
    // The plus terminal decides in all accepted cases but one: a scalar plus with a composite
    // minus, where the shape has to come from the minus.
    vifNode deciding = inAspect.plus;
    // Two scalar or two composite natures must be the very same nature. In a mixed pair, the
    // scalar one must be the nature of every scalar part of the composite.
    if (plusScalar && minusScalar) {
        if (plus != minus)
            message = "Incorrect termninal aspect : if both 'plus' and 'minus' terminals are of "
                      "a scalar nature then they must be of the same nature";
    } else if (!plusScalar && !minusScalar) {
        if (plus != minus)
            message = composite;
    } else if (minusScalar) {
        // Plus is composite and minus scalar here, so plus stays the deciding terminal.
        if (!quantities_IsScalarSubnatureOf(plus, minus))
            message = mixed;
    } else if (quantities_IsScalarSubnatureOf(minus, plus)) {
        // The composite minus gives the quantities their type and index ranges, so that they can
        // be indexed like it.
        deciding = inAspect.minus;
    } else {
        message = mixed;
    }
    if (message == nullptr)
        return deciding;
    msg_Report(SEVERITY_ERROR, inAspect.minusPosition, "%s", message);
    return kVifNullNode;
}

// The minus terminal of an aspect without one: the reference terminal of the plus's nature.
vifNode quantities_ReferenceOf(vifNode inPlus) {
    // A composite plus is first reduced to its scalar nature, as the reference terminal is read
    // from a scalar nature.
    vifNode nature = quantities_ScalarNature(quantities_NatureOf(inPlus));
    vifNode reference =
        vif_KindOf(nature) == va_scalar_nature_decl ? vifGet_has_reference(nature) : kVifNullNode;
    // A nature without a reference terminal leaves the minus null.
    if (reference == kVifNullNode)
        return kVifNullNode;
    // A fresh name node is made at each call, so each quantity refers to the reference terminal
    // through a node of its own.
    vifNode used = vif_AllocPermanentNode(va_general_used_object);
    vifSet_has_obj_def(used, reference);
    vifSet_has_constraint(used, vifGet_has_constraint(reference));
    vifSet_has_evaluation_time(used, vifEnum::Dynamic_Evaluation);
    return used;
}

// Runs once for the across and once for the through aspect, with the same terminals. An aspect
// that was not written passes through without effect, because it has no names and no expression.
void quantities_CompleteBranch(int inKind, BranchAspect &ioAspect, const TerminalAspect &inTerms,
                               vifNode inDeciding) {
    AnalysisState &state = gAnalysis;
    if (inDeciding == kVifNullNode) {
        // quantities_Analyze is not reached on this path, so the candidates of a pending
        // expression have to be freed here.
        if (ioAspect.initial.given)
            sem_FreeScratchList(ioAspect.initial.candidates);
        quantities_HideAll(ioAspect.names);
        return;
    }
    bool across = inKind == va_across_quantity_decl;
    vifNode constraint = sem_BranchQuantityConstraint(inDeciding, across);
    // Read before the analysis, which clears the flag.
    bool given = ioAspect.initial.given;
    vifNode value = quantities_Analyze(ioAspect.initial, constraint);
    // A written expression that failed is replaced by the subtype's default, while one that was
    // never written leaves the value null.
    if (given && value == kVifNullNode)
        value = sem_DefaultValueOfSubtype(constraint);
    if (given && value != kVifNullNode)
        sem_CheckArrayShape(value, constraint);
    // The quantities of one aspect share the constraint, the value and the tolerance; unlike in
    // quantities_Declare, no copies are made for the later names. A change to one of these trees
    // would therefore show in all of them.
    for (const QuantityName &name : ioAspect.names) {
        vifNode quantity = vif_AllocPermanentNode(inKind);
        vifSet_has_enclosing_scope(quantity, state.currentConstruct);
        vifSet_has_id(quantity, name.entry);
        vifSet_has_srcpos(quantity, name.position);
        vifSet_has_evaluation_time(quantity, vifEnum::Dynamic_Evaluation);
        vifSet_has_plus_terminal(quantity, inTerms.plus);
        // The reference terminal stands in when 'to' was absent. A refused minus does not get this
        // far, as the deciding terminal is then null.
        vifSet_has_minus_terminal(
            quantity, inTerms.minusGiven ? inTerms.minus : quantities_ReferenceOf(inTerms.plus));
        if (ioAspect.tolerance != kVifNullNode)
            vifSet_has_tolerance(quantity, ioAspect.tolerance);
        vifSet_has_constraint(quantity, constraint);
        vifSet_has_value_exp(quantity, value);
        vifSet_has_def(name.entry, quantity);
        vif_Append(state.currentDeclarationList, va_ITEM, quantity);
        state.lastDeclaration = quantity;
    }
}

void quantities_ParseTerminalAspect(TerminalAspect &outAspect, vifNode inPlus) {
    outAspect.plus = inPlus;
    // Without 'to' the aspect keeps its defaults: minus null and minusGiven false.
    if (lex_TokenCode != TOKEN_TO)
        return;
    lex_NextToken();
    // Set before the name is read, so that a refused minus still counts as given and is not
    // replaced by the reference terminal.
    outAspect.minusGiven = true;
    outAspect.minusPosition = lex_TokenPosition();
    outAspect.minus = quantities_ParseTerminalName();
}

// Tokens that can follow the first name of a through aspect. After a terminal name comes 'to' or
// the end of the declaration instead, so one token is enough to decide.
bool quantities_StartsThroughAspect() {
    return lex_TokenCode == TOKEN_COMMA || lex_TokenCode == TOKEN_THROUGH ||
           lex_TokenCode == TOKEN_TOLERANCE || lex_TokenCode == TOKEN_ASSIGN;
}

// [across_aspect] [through_aspect] terminal_aspect, after the first identifier list.
void quantities_ParseBranch(std::vector<QuantityName> &ioFirst) {
    BranchAspect across;
    BranchAspect through;
    // The tail is read before it is known which aspect the first names belong to; it is held as
    // across for now.
    quantities_ParseAspectTail(across);
    BranchAspect *first = &across;
    if (lex_TokenCode == TOKEN_THROUGH) {
        // The names turn out to be through quantities, so the tail moves over. The across record
        // must be reset, or both would own the same scratch list and it would be freed twice.
        through = across;
        across = BranchAspect();
        first = &through;
    } else {
        sem_Expect(TOKEN_ACROSS);
    }
    // Assigned through the pointer after any move, so the names land in the aspect that was really
    // written.
    first->names = ioFirst;
    lex_NextToken();
    vifNode plus = kVifNullNode;
    // After 'across' a through aspect may still follow: v across i through t1 to t2 goes on with a
    // quantity name, v across t1 to t2 with a terminal. After 'through' a terminal must come.
    if (first == &across) {
        // A through aspect and a terminal aspect both start with a name: read it quietly,
        // then the token after it tells which it was.
        static const int16_t nameStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, 0};
        if (!sem_TokenIn(nameStarts))
            sem_SyntaxError(nameStarts);
        // The spellings and the position are saved because parsing the name consumes the token,
        // and they are needed if it proves to be a new quantity.
        std::string upper = vif_Text(lex_CopyTokenUpper());
        std::string written = vif_Text(lex_CopyTokenText());
        uint32_t position = lex_TokenPosition();
        bool identifier = lex_TokenCode == TOKEN_IDENTIFIER;
        bool enabled = gMessages.mEnabled;
        // A new quantity's name is still undeclared, so parsing it as a terminal may raise errors
        // that would be wrong to show. The old setting is saved and not assumed to be on.
        gMessages.mEnabled = false;
        int32_t errorsBefore = gMessages.mErrorCount;
        gAnalysis.pendingUnknownName.clear();
        vifList candidates = sem_NewScratchList();
        vifNode node = kVifNullNode;
        int modeClass = MODE_EXPRESSION;
        sem_ParseName(candidates, node, modeClass);
        gMessages.mEnabled = enabled;
        // Relies on the count going up while messages are off, so that errors nobody saw can still
        // be noticed.
        bool silentErrors = gMessages.mErrorCount != errorsBefore;
        if (identifier && quantities_StartsThroughAspect()) {
            // It was a quantity name: the errors of the trial parse are taken back, its candidates
            // dropped, and the name entered from the saved spellings.
            gMessages.mErrorCount = errorsBefore;
            sem_FreeScratchList(candidates);
            through.names.push_back(quantities_EnterName(upper, written, position));
            // The remaining names of the through list are read in the normal way, since the comma
            // has settled what they are.
            while (lex_TokenCode == TOKEN_COMMA) {
                lex_NextToken();
                sem_Expect(TOKEN_IDENTIFIER);
                through.names.push_back(quantities_EnterCurrentName());
                lex_NextToken();
            }
            // The tail with tolerance and expression follows the whole list; 'through' must come
            // next, and the real terminal aspect after it.
            quantities_ParseAspectTail(through);
            sem_Require(TOKEN_THROUGH);
            plus = quantities_ParseTerminalName();
        } else {
            // It was a terminal after all, so an error that was silenced needs a message now.
            // NAME_ERROR is left out because quantities_AnalyzeTerminal reports the unknown name
            // itself, and the user would otherwise see two.
            if (silentErrors && modeClass != NAME_ERROR)
                msg_Report(SEVERITY_ERROR, position, "Illegal terminal aspect");
            plus = quantities_AnalyzeTerminal(candidates, node, modeClass, position);
            sem_FreeScratchList(candidates);
        }
    } else {
        plus = quantities_ParseTerminalName();
    }
    TerminalAspect terminals;
    quantities_ParseTerminalAspect(terminals, plus);
    // Checked once for both aspects, so a mismatch is reported a single time and then hides the
    // names of both.
    vifNode deciding = quantities_CheckTerminals(terminals);
    // The across quantities are completed first and so come first in the declaration list.
    quantities_CompleteBranch(va_across_quantity_decl, across, terminals, deciding);
    quantities_CompleteBranch(va_through_quantity_decl, through, terminals, deciding);
}

} // namespace

// Combines the across or through type of the terminal's nature with the terminal's own index
// ranges. Returns null when the terminal has no nature of its own to take a type from.
vifNode sem_BranchQuantityConstraint(vifNode inTerminal, bool inAcross) {
    vifNode type = quantities_AspectType(quantities_NatureOf(inTerminal), inAcross);
    if (type == kVifNullNode)
        return kVifNullNode;
    vifNode base = sem_BaseTypeOf(type);
    vifNode shape = sem_EffectiveConstraint(vifGet_has_constraint(inTerminal));
    // A terminal without index bounds gives its quantities a constraint that names the type and
    // its base and restricts nothing.
    if (vif_KindOf(shape) != va_index_constraint)
        return subtind_NewNonConstraint(type, base);
    vifNode constraint = vif_AllocPermanentNode(va_index_constraint);
    vifSet_is_type(constraint, base);
    vifSet_is_subtype(constraint, type);
    // The bounds are the terminal's, so they are as static as the terminal's own constraint.
    vifSet_has_evaluation_time(constraint, vifGet_has_evaluation_time(shape));
    vifList ranges = kVifEmptyList;
    // The ranges are copied, so the quantity and the terminal do not share them. For a terminal
    // indexed 1 to 4 the quantity gets its own range 1 to 4.
    vif_CopyList(vifGet_has_index_range_s(shape), ranges);
    vifSet_has_index_range_s(constraint, ranges);
    return constraint;
}

// Reports and returns nothing, so the caller goes on and declares the quantity even after the
// message.
void sem_CheckQuantityNatureType(const SubtypeIndicationState &inIndication) {
    if (!sem_IsFloatingComposite(inIndication.baseType))
        msg_Report(SEVERITY_ERROR, inIndication.typeMarkPosition,
                   "Incorrect nature type: %s should be a floating_point type or a composite of "
                   "floating_point types",
                   msg_ExpandedName(inIndication.typeMark).c_str());
}

void sem_ParseQuantityDecl() {
    lex_NextToken();
    // The look-ahead must come before any name is entered; otherwise a terminal in a declaration
    // without quantities would be entered as a new quantity.
    if (lex_LookAheadTerminalAspectOnly() != 0) {
        // quantity plus [to minus]; declares no quantity: only its terminals are checked.
        TerminalAspect terminals;
        quantities_ParseTerminalAspect(terminals, quantities_ParseTerminalName());
        // The result is dropped, as the call is made for its messages. No name was entered on this
        // path, so there are no hidden entries to reset before the return.
        quantities_CheckTerminals(terminals);
        return;
    }
    sem_Expect(TOKEN_IDENTIFIER);
    std::vector<QuantityName> names;
    // Names are entered as they are read, before it is known whether a subtype or a terminal
    // aspect follows.
    names.push_back(quantities_EnterCurrentName());
    lex_NextToken();
    while (lex_TokenCode == TOKEN_COMMA) {
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        names.push_back(quantities_EnterCurrentName());
        lex_NextToken();
    }
    // The token after the list selects the form: a colon for free and source quantities, the other
    // four for branch quantities.
    switch (lex_TokenCode) {
    case TOKEN_COLON:
        lex_NextToken();
        quantities_ParseFreeOrSource(names);
        break;
    case TOKEN_ACROSS:
    case TOKEN_THROUGH:
    case TOKEN_TOLERANCE:
    case TOKEN_ASSIGN:
        quantities_ParseBranch(names);
        break;
    default: {
        static const int16_t expected[] = {TOKEN_COLON,     TOKEN_ACROSS, TOKEN_THROUGH,
                                           TOKEN_TOLERANCE, TOKEN_ASSIGN, 0};
        sem_SyntaxError(expected);
    }
    }
    // Runs after the nodes have been made, which ends the hiding of the new names begun in
    // quantities_EnterName.
    sem_ResetHiddenEntries();
}
