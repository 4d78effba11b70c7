// Operators: operation nodes carry every visible declaration of their designator until the
// operand types narrow them; what stays open is settled by the expected type, with the
// tie-breaks of universal operands, of user operators in the extended language kinds, and of a
// declaration reached twice.
#include "vhdl_analyser/semantics_sm/operators.h"

#include <cctype>
#include <cstring>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/implicit.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Builds operation nodes, narrows their overloads and checks what an expression may read or call.
// While an operator is the current token, a node is made whose has_tmp list holds the visible
// declarations of its designator. Once the operands are known, sem_ResolveOperator filters that
// list by parameter types and attaches the operands. One survivor settles the node and empties
// has_tmp; several stay there until sem_ResolveExpression picks one from the expected type. So a
// filled has_tmp marks an open node, and code that settles one must clear the list. The read and
// impure-call checks return 1 for acceptable and 0 for refused.
int sem_CurrentOperator = 0;

namespace {

// The %s takes the token as spelled in the source when the lookup finds nothing, and the declared
// name when declarations exist but none fits the operands.
const char *const kNoOperator =
    "Expression error: no corresponding %s operator defined for operand "
    "types";
const char *const kNotOfType = "Type check error: %s is not of type %s";
const char *const kIllegalExpression = "illegal VHDL expression";

int operators_Count(vifList inList) {
    int count = 0;
    vif_ForEachElement(inList, [&](vifNode) { count++; });
    return count;
}

// Open interpretations live in has_tmp. A null node, or a kind without that attribute, yields the
// empty list, so callers can pass any operand without testing it first.
vifList operators_Candidates(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_tmp)
               ? static_cast<vifList>(vifGet_has_tmp(inNode))
               : kVifEmptyList;
}

// Gives an empty string, not null, for a declaration without an identifier entry, so the result
// can go straight to a %s.
const char *operators_Identifier(vifNode inDeclaration) {
    SymbolEntry entry = vif_HasAttribute(inDeclaration, vifAttr_has_id)
                            ? vifGet_has_id(inDeclaration)
                            : kVifNullNode;
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "";
}

// The type of the first parameter of a subprogram.
vifNode operators_FirstParameterType(vifNode inSubprogram) {
    // Kinds without a parameter list, such as literals among the candidates, give null, which
    // operators_IsUniversal then answers with false.
    if (!vif_HasAttribute(inSubprogram, vifAttr_has_param_s))
        return kVifNullNode;
    return sem_TypeOfNode(vif_FirstElement(vifGet_has_param_s(inSubprogram)));
}

bool operators_IsUniversal(vifNode inType) {
    const AnalysisState &state = gAnalysis;
    return inType != kVifNullNode &&
           (inType == state.universalIntegerType || inType == state.universalRealType);
}

// The list without repeated declarations, the first occurrence of each kept in order.
vifList operators_Deduplicated(vifList inList) {
    // The result is a new volatile list; the input list is left as it was, so the caller has both
    // to free.
    vifList unique = kVifEmptyList;
    vif_ForEachElement(inList, [&](vifNode inCandidate) {
        bool seen = false;
        vif_ForEachElement(unique, [&](vifNode inKept) { seen = seen || inKept == inCandidate; });
        if (!seen)
            vif_AppendVolatile(unique, va_ITEM, inCandidate);
    });
    return unique;
}

// The object a read goes to, or the refusal of a node that cannot be read.
int operators_CheckMode(vifNode inObject, uint32_t inPosition) {
    // Reading is allowed for modes in, inout and buffer. For example, a port of mode out gives
    // "trying to read port of mode OUT" and 0. Any refused mode other than linkage is worded as
    // OUT.
    int mode = vifGet_has_mode(inObject);
    if (mode == vifEnum::In_Mode || mode == vifEnum::Inout_Mode || mode == vifEnum::Buffer_Mode)
        return 1;
    msg_Report(SEVERITY_ERROR, inPosition, "Read error: trying to read %s of mode %s",
               vif_KindOf(inObject) == va_port_decl ? "port" : "parameter",
               mode == vifEnum::Linkage_Mode ? "LINKAGE" : "OUT");
    return 0;
}

int operators_IllegalExpression(uint32_t inPosition) {
    msg_Report(SEVERITY_ERROR, inPosition, "Expression error: %s", kIllegalExpression);
    return 0;
}

} // namespace

// True while the node still has interpretations to choose from, which includes a list of just one;
// it turns false when has_tmp is emptied.
bool sem_IsOverloaded(vifNode inNode) {
    return operators_Candidates(inNode) != kVifEmptyList;
}

// Must run while the operator is still the current token, since the designator, the error text and
// the returned position all come from the scanner. The found declarations go to ioList, which the
// caller owns. An empty result is reported here, so callers only set their status.
uint32_t sem_LookupOperatorSymbol(vifList &ioList) {
    // Operators are looked up under their quoted upper-case form: the token and becomes "AND" with
    // the quotes included.
    std::string designator = std::string("\"") + vif_Text(lex_CopyTokenUpper()) + "\"";
    // The flag is global and read outside this function, so it is raised for this one lookup and
    // must be lowered again before any other name is looked up.
    gAnalysis.lookupOperatorSymbol = true;
    sem_LookupVisible(designator.c_str(), ioList);
    gAnalysis.lookupOperatorSymbol = false;
    if (operators_Count(ioList) == 0)
        msg_Report(SEVERITY_ERROR, gAnalysis.currentPosition, kNoOperator,
                   std::string(lex_TokenStart, lex_Cursor).c_str());
    return lex_TokenPosition();
}

// Makes the node before its operand is known. The lookup result is filtered into a second list, so
// the found list is freed on both paths, and the node takes over the filtered one.
vifNode sem_MakeUnaryOperation(int &outStatus, uint32_t &outPosition) {
    vifList found = kVifEmptyList;
    outPosition = sem_LookupOperatorSymbol(found);
    if (operators_Count(found) == 0) {
        outStatus = NAME_ILLEGAL;
        vif_FreeVolatileList(found);
        return kVifNullNode;
    }
    vifNode operation = vif_AllocPermanentNode(va_unary_operation);
    vifSet_has_srcpos(operation, outPosition);
    vifList unary = kVifEmptyList;
    vif_ForEachElement(found, [&](vifNode inCandidate) {
        if (!vif_HasAttribute(inCandidate, vifAttr_has_param_s))
            return;
        // A candidate is kept when words 1 and 2 of its parameter list are equal and non-zero,
        // this code's test for a single parameter. It separates the sign form of "-" from the
        // subtraction form, which shares the designator.
        vifList parameters = vifGet_has_param_s(inCandidate);
        if (parameters != kVifEmptyList && vif_Word(parameters, 1) != 0 &&
            vif_Word(parameters, 1) == vif_Word(parameters, 2))
            vif_AppendVolatile(unary, va_ITEM, inCandidate);
    });
    vif_FreeVolatileList(found);
    vifSet_has_tmp(operation, unary);
    outStatus = NAME_EXPRESSION;
    return operation;
}

// Unlike the unary case, the list is stored unfiltered: forms with another number of parameters
// drop out later, when sem_ParametersAcceptOperands compares the counts. The node then owns the
// found list, so it is freed here only on failure.
vifNode sem_MakeBinaryOperation(int &ioStatus, uint32_t &outPosition) {
    outPosition = lex_TokenPosition();
    // A left operand that already failed makes no node and keeps its status, so no second error is
    // reported for the operator. The position is set beforehand and is valid on this path too.
    if (ioStatus <= NAME_ERROR)
        return kVifNullNode;
    vifList found = kVifEmptyList;
    outPosition = sem_LookupOperatorSymbol(found);
    if (operators_Count(found) == 0) {
        ioStatus = NAME_ILLEGAL;
        vif_FreeVolatileList(found);
        return kVifNullNode;
    }
    vifNode operation = vif_AllocPermanentNode(va_binary_operation);
    vifSet_has_srcpos(operation, outPosition);
    vifSet_has_tmp(operation, found);
    ioStatus = NAME_EXPRESSION;
    return operation;
}

// Narrows the node's candidates to those accepting the operands. inOperands holds the sole operand
// at index 0 for a unary operation, or left then right for a binary one. A null node gives
// NAME_ERROR; an empty candidate list returns at once, with outStatus unchanged and no operands
// attached.
void sem_ResolveOperator(vifNode ioOperation, const vifNode *inOperands, int inCount,
                         int &outStatus, uint32_t inPosition) {
    if (ioOperation == kVifNullNode) {
        outStatus = NAME_ERROR;
        return;
    }
    vifList candidates = operators_Candidates(ioOperation);
    if (operators_Count(candidates) == 0)
        return;
    vifList applicable = kVifEmptyList;
    vif_ForEachElement(candidates, [&](vifNode inCandidate) {
        if (sem_IsApplicableOperator(inCandidate, inOperands, inCount))
            vif_AppendVolatile(applicable, va_ITEM, inCandidate);
    });
    // The operand of a unary operation is stored as the right one, as if the left were absent.
    // Operands are attached before the count is tested, so the node has them even when no operator
    // fits.
    if (inCount == 1) {
        vifSet_has_right_exp(ioOperation, inOperands[0]);
    } else {
        vifSet_has_left_exp(ioOperation, inOperands[0]);
        vifSet_has_right_exp(ioOperation, inOperands[1]);
    }
    int count = operators_Count(applicable);
    if (count == 0) {
        msg_Report(SEVERITY_ERROR, inPosition, kNoOperator,
                   operators_Identifier(vif_FirstElement(candidates)));
        outStatus = NAME_ERROR;
        return;
    }
    outStatus = NAME_EXPRESSION;
    if (count == 1) {
        // The survivor is read out before its list is freed, and has_tmp is emptied before the
        // type check so that the node no longer counts as overloaded.
        vifNode chosen = vif_FirstElement(applicable);
        vif_FreeVolatileList(applicable);
        vif_FreeVolatileList(candidates);
        vifSet_has_tmp(ioOperation, kVifEmptyList);
        sem_CheckExpressionType(ioOperation, chosen);
        return;
    }
    // Tie-break for universal operands: if the first operand is universal integer and the implicit
    // "+" for both that type and another integer type applies, the one whose first parameter is
    // exactly universal integer wins. It is tried only when the first applicable declaration is
    // implicit.
    vifNode universal = kVifNullNode;
    vifNode leftType = sem_TypeOfNode(inOperands[0]);
    if (vif_KindOf(vif_FirstElement(applicable)) == va_implicit_operator_decl &&
        operators_IsUniversal(leftType))
        vif_ForEachElement(applicable, [&](vifNode inCandidate) {
            if (universal == kVifNullNode && operators_FirstParameterType(inCandidate) == leftType)
                universal = inCandidate;
        });
    vif_FreeVolatileList(candidates);
    if (universal != kVifNullNode) {
        vif_FreeVolatileList(applicable);
        vifSet_has_tmp(ioOperation, kVifEmptyList);
        sem_CheckExpressionType(ioOperation, universal);
        return;
    }
    // Still ambiguous: the shorter list replaces the freed one, and the choice waits until an
    // expected type is known.
    vifSet_has_tmp(ioOperation, applicable);
}

// The kind is tested first because has_param_s is read without a further check.
bool sem_IsApplicableOperator(vifNode inCandidate, const vifNode *inOperands, int inCount) {
    return vif_IsMember(va_FUNC_DEF, vif_KindOf(inCandidate)) &&
           sem_ParametersAcceptOperands(vifGet_has_param_s(inCandidate), inOperands, inCount);
}

// Compares operands and parameters by position. The counts must agree, and a count of zero is
// refused, so a parameterless function is not taken for an operator.
bool sem_ParametersAcceptOperands(vifList inParameters, const vifNode *inOperands, int inCount) {
    if (operators_Count(inParameters) != inCount || inCount == 0)
        return false;
    bool accepted = true;
    int index = 0;
    vif_ForEachElement(inParameters, [&](vifNode inParameter) {
        // The index advances before the early return so that operand and parameter stay paired;
        // the callback cannot stop the walk, so later parameters are merely skipped.
        vifNode operand = inOperands[index++];
        if (!accepted)
            return;
        vifList interpretations = operators_Candidates(operand);
        if (interpretations == kVifEmptyList) {
            accepted = sem_TypesMatch(operand, inParameter);
            return;
        }
        // An operand that is itself still open fits if at least one of its interpretations yields
        // exactly the parameter's type. This is an identity test, whereas settled operands go
        // through sem_TypesMatch.
        vifNode type = sem_TypeOfNode(inParameter);
        bool any = false;
        vif_ForEachElement(interpretations, [&](vifNode inInterpretation) {
            any = any || semutil_DenotedObject(operand, inInterpretation) == type;
        });
        accepted = any;
    });
    return accepted;
}

// Picks the interpretation whose result fits inExpected, or reports and returns null. It only
// chooses: has_tmp is not changed here, and the caller applies the choice.
vifNode sem_ResolveForType(vifNode inExpression, vifNode inExpected) {
    const AnalysisState &state = gAnalysis;
    vifList candidates = operators_Candidates(inExpression);
    vifList fitting = kVifEmptyList;
    vif_ForEachElement(candidates, [&](vifNode inCandidate) {
        if (sem_TypesMatch(semutil_DenotedObject(inExpression, inCandidate), inExpected))
            vif_AppendVolatile(fitting, va_ITEM, inCandidate);
    });
    int count = operators_Count(fitting);
    if (count == 1) {
        vifNode chosen = vif_FirstElement(fitting);
        vif_FreeVolatileList(fitting);
        return chosen;
    }
    uint32_t position = vifGet_has_srcpos(inExpression);
    if (count == 0) {
        // The expected type may come as a subtype constraint; the message then names the type
        // behind it.
        vifNode type = vif_IsMember(va_CONSTRAINT, vif_KindOf(inExpected))
                           ? vifGet_is_type(inExpected)
                           : inExpected;
        msg_Report(SEVERITY_ERROR, position, kNotOfType, "expression",
                   msg_ExpandedName(type).c_str());
        return kVifNullNode;
    }
    // The kind of the last candidate stands for the whole list: operator tie-breaks are skipped
    // when it is not an operator declaration.
    int lastKind = vif_KindOf(vif_LastElement(candidates));
    vifNode chosen = kVifNullNode;
    if (lastKind == va_operator_decl || lastKind == va_implicit_operator_decl) {
        vifNode userOperator = kVifNullNode;
        int userOperators = 0;
        vif_ForEachElement(fitting, [&](vifNode inCandidate) {
            if (chosen != kVifNullNode)
                return;
            // The first candidate with a universal first parameter wins outright and ends the
            // search. User operators are only counted, because one is preferred solely when it is
            // the single one: an implicit "=" beside one user "=" resolves to the user's in the
            // extended language, but two user ones stay ambiguous.
            if (operators_IsUniversal(operators_FirstParameterType(inCandidate))) {
                chosen = inCandidate;
            } else if (vif_KindOf(inCandidate) == va_operator_decl) {
                userOperators++;
                userOperator = inCandidate;
            }
        });
        if (chosen == kVifNullNode && state.languageExtended && userOperators == 1)
            chosen = userOperator;
    }
    if (chosen == kVifNullNode && state.languageIs93) {
        // A declaration reached by two paths appears twice and is no real ambiguity: a list A, A
        // shrinks to A and is chosen, while A, B, A becomes A, B and is reported.
        vifList unique = operators_Deduplicated(fitting);
        vif_FreeVolatileList(fitting);
        fitting = unique;
        if (operators_Count(fitting) == 1)
            chosen = vif_FirstElement(fitting);
    }
    if (chosen == kVifNullNode)
        messages_ListCandidates(CANDIDATES_EXPRESSION, fitting, position);
    vif_FreeVolatileList(fitting);
    return chosen;
}

// Fits an expression to the type its context expects. Open nodes are settled first; settled ones
// are matched, and those whose form depends on the context get a further check. Null means no fit.
vifNode sem_ResolveExpression(vifNode inExpression, vifNode inExpected) {
    if (sem_IsOverloaded(inExpression)) {
        vifNode chosen = sem_ResolveForType(inExpression, inExpected);
        return chosen != kVifNullNode ? sem_CheckExpressionType(inExpression, chosen)
                                      : kVifNullNode;
    }
    int kind = vif_KindOf(inExpression);
    if (inExpression != kVifNullNode && sem_TypesMatch(inExpression, inExpected)) {
        // Most expressions are finished once the types match. Aggregates, allocators and null
        // literals go on, since the expected type still has to be applied to them or their shape
        // compared with it.
        bool aggregate = vif_IsMember(va_TOP_LEVEL_AGG, kind) || vif_IsMember(va_SUB_AGG, kind);
        if (!aggregate && kind != va_allocator && kind != va_null_literal)
            return inExpression;
        if (sem_TypeOfNode(inExpression) == sem_AggregateType || kind == va_allocator ||
            kind == va_bit_string_literal || kind == va_null_literal || kind == va_string_literal)
            return sem_CheckExpressionType(inExpression, inExpected);
        // An aggregate that already has its own type is not typed again; only its shape is
        // compared with the expected constraint, taken from the type when inExpected is not itself
        // a constraint.
        vifNode shape = vif_IsMember(va_CONSTRAINT, vif_KindOf(inExpected))
                            ? inExpected
                            : vifGet_has_constraint(inExpected);
        sem_CheckArrayShape(inExpression, shape);
        return inExpression;
    }
    vifNode type = vif_IsMember(va_CONSTRAINT, vif_KindOf(inExpected)) ? vifGet_is_type(inExpected)
                                                                       : sem_BaseTypeOf(inExpected);
    // An absent expression has no position of its own.
    uint32_t position = inExpression != kVifNullNode && vif_IsMember(va_NAME_EXP, kind)
                            ? vifGet_has_srcpos(inExpression)
                            : gAnalysis.expressionPosition;
    msg_Report(SEVERITY_ERROR, position, kNotOfType, "expression", msg_ExpandedName(type).c_str());
    return kVifNullNode;
}

// ioReport is used both ways: on entry it asks for an error message, on return it tells whether
// the text is an operator. Text longer than six characters returns 0 without a message.
void sem_CheckOperatorSymbol(std::string &ioText, int &ioReport) {
    bool report = ioReport != 0;
    ioReport = 0;
    if (ioText.size() > 6)
        return;
    std::string upper = ioText;
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int code = 0; code < kOperatorCount; code++) {
        if (upper != sem_OperatorDesignator(code))
            continue;
        // A match leaves its code in sem_CurrentOperator and replaces the text with its upper-case
        // spelling. Without a match, both keep their former values.
        sem_CurrentOperator = code;
        ioText = vif_Text(vif_NewString(upper.c_str()));
        ioReport = 1;
        return;
    }
    if (report)
        msg_Report(SEVERITY_ERROR, 0, "%s is an illegal operator literal", ioText.c_str());
}

// Returns null when the current scope has no enclosing subprogram or that one is declared impure.
// A missing declaration, or one without a pureness attribute, still returns the entry and so is
// held to the rules for pure functions.
SymbolEntry sem_EnclosingPureFunction() {
    SymbolEntry enclosing = gScopes.scopes[gScopes.depth].enclosingSubprogram;
    if (enclosing == kVifNullNode)
        return kVifNullNode;
    vifNode declaration = vifGet_has_def(enclosing);
    if (declaration != kVifNullNode && vif_HasAttribute(declaration, vifAttr_has_pureness) &&
        vifGet_has_pureness(declaration) == vifEnum::Impure)
        return kVifNullNode;
    return enclosing;
}

const char *sem_FunctionPlace(SymbolEntry inFunction) {
    // The trailing space belongs to the result, because the message joins it directly to the next
    // word: "in current pure function F".
    return inFunction == gAnalysis.currentRegion ? "current " : "first enclosing ";
}

const char *sem_FunctionDesignator(SymbolEntry inFunction) {
    const char *name = vif_Text(vifGet_has_simple_name(inFunction));
    // Drops everything up to the first '$', so a stored name 12$F is shown as F. The result points
    // into the stored text and must not be freed.
    const char *dollar = std::strchr(name, '$');
    return dollar != nullptr ? dollar + 1 : name;
}

int sem_CheckImpureCall(vifNode inCall, uint32_t inPosition) {
    // Applied only under the 93 rules. A call passes when its function is unresolved or not
    // impure, or when no pure function encloses it.
    if (!gAnalysis.languageIs93)
        return 1;
    vifNode function = vifGet_has_func_name(inCall);
    if (function == kVifNullNode || !vif_HasAttribute(function, vifAttr_has_pureness) ||
        vifGet_has_pureness(function) != vifEnum::Impure)
        return 1;
    SymbolEntry enclosing = sem_EnclosingPureFunction();
    if (enclosing == kVifNullNode)
        return 1;
    msg_Report(SEVERITY_ERROR, inPosition,
               "Illegal call to impure function %s in %spure function %s",
               operators_Identifier(function), sem_FunctionPlace(enclosing),
               sem_FunctionDesignator(enclosing));
    return 0;
}

// Follows an expression down to the object it reads and checks that object. An alias of element 3
// of an out port goes from alias to indexed name to port, and is refused there. A null node at any
// step ends the walk with 1.
int sem_CheckReadAccess(vifNode inExpression, uint32_t inPosition) {
    // A formal part names what the association writes or converts, not a value read here.
    if (gAnalysis.readingFormalPart)
        return 1;
    vifNode node = inExpression;
    uint32_t position = inPosition;
    while (node != kVifNullNode) {
        switch (vif_KindOf(node)) {
        case va_alias_decl:
            node = vifGet_has_aliased_object(node);
            // Inside the switch, continue restarts the while loop with the new node, so chains of
            // aliases, prefixes and conversions of any depth are followed without recursion.
            continue;
        case va_general_used_object:
            node = vifGet_has_obj_def(node);
            continue;
        case va_indexed:
        case va_selected_element:
        case va_slice:
            node = vifGet_has_prefix(node);
            continue;
        case va_type_conversion:
            node = vifGet_has_converted_exp(node);
            continue;
        case va_non_static_array_agg:
        case va_non_static_sub_agg:
        case va_null_array_agg:
        case va_null_sub_agg:
            node = vifGet_has_associated_exp(node);
            // Errors found further down are placed at the associated expression, when it has a
            // position, and not at the start of the aggregate.
            if (node != kVifNullNode && vif_HasAttribute(node, vifAttr_has_srcpos))
                position = vifGet_has_srcpos(node);
            continue;
        case va_allocated:
            // An allocated object without a base object definition has nothing to check and is
            // readable.
            return vifGet_has_base_obj_def(node) == kVifNullNode
                       ? 1
                       : sem_CheckObjectReference(node, position);
        case va_file_decl:
        case va_shared_variable_decl:
        case va_signal_decl:
        case va_variable_decl:
            return sem_CheckObjectReference(node, position);
        case va_binary_operation:
        case va_unary_operation:
        case va_func_call:
        case va_char_literal_decl:
        case va_enum_literal_decl:
        case va_constant_decl:
        case va_generic_param_decl:
        case va_phy_unit_decl:
        case va_for_generation:
        case va_for_iteration:
        case va_across_quantity_decl:
        case va_through_quantity_decl:
        case va_free_quantity_decl:
        case va_noise_source_quantity_decl:
        case va_spectrum_source_quantity_decl:
            return 1;
        case va_named_array_agg:
        case va_named_sub_agg:
        case va_positional_array_agg:
        case va_positional_sub_agg:
        case va_record_agg: {
            // Each association is checked by recursion until the first refusal. The refusal adds a
            // message at this level, so a bad read inside two nested aggregates adds two such
            // messages to that of the read itself.
            bool readable = true;
            vif_ForEachElement(vifGet_has_assoc_s(node), [&](vifNode inAssociation) {
                if (!readable)
                    return;
                vifNode expression = vifGet_has_associated_exp(inAssociation);
                uint32_t at =
                    expression != kVifNullNode && vif_HasAttribute(expression, vifAttr_has_srcpos)
                        ? vifGet_has_srcpos(expression)
                        : position;
                readable = sem_CheckReadAccess(expression, at) != 0;
                if (!readable)
                    msg_Report(SEVERITY_ERROR, at, "Expression error: %s",
                               "invalid read access in aggregate expression");
            });
            return readable ? 1 : 0;
        }
        case va_port_decl:
        case va_subp_param_decl: {
            int objectClass = vifGet_has_class(node);
            // Signals and variables must pass the object reference check before their mode is
            // looked at. Quantities are readable whatever their mode, terminals have no value to
            // read, and the remaining classes are judged by mode alone.
            if (objectClass == vifEnum::Signal_Object || objectClass == vifEnum::Variable_Object) {
                if (sem_CheckObjectReference(node, position) == 0)
                    return 0;
                return operators_CheckMode(node, position);
            }
            if (objectClass == vifEnum::Quantity_Object)
                return 1;
            if (objectClass == vifEnum::Terminal_Object)
                return operators_IllegalExpression(position);
            return operators_CheckMode(node, position);
        }
        case va_terminal_decl:
            return operators_IllegalExpression(position);
        default:
            // Other kinds are accepted if they belong to the name and expression group; anything
            // else cannot stand as a value and is reported.
            if (vif_IsMember(va_NAME_EXP, vif_KindOf(node)))
                return 1;
            return operators_IllegalExpression(position);
        }
    }
    return 1;
}
