// Names followed by a parenthesis. The grammar cannot tell a call from an indexed name, a slice
// or a type conversion: the name's class, candidates and the caller's mode decide, and the
// decision says how the list's elements are read.
#include "vhdl_analyser/semantics_sm/name4.h"

#include <string>

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/eltasso.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name3.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

const char *const kName4Source = "semantics_sm/name4";
const char *const kIllegalPrefix =
    "Prefix of parenthesis must be function, array object, type mark, or indexed attribute";

// The list serves both as the test of the current token and as the expected tokens of the syntax
// error; the 0 ends it.
const int16_t kElementStarts[] = {TOKEN_LEFT_PAREN, TOKEN_PLUS,    TOKEN_MINUS,      TOKEN_ABS,
                                  TOKEN_NEW,        TOKEN_NOT,     TOKEN_NULL,       TOKEN_OPEN,
                                  TOKEN_IDENTIFIER, TOKEN_INTEGER, TOKEN_FLOAT,      TOKEN_BASED,
                                  TOKEN_CHARACTER,  TOKEN_STRING,  TOKEN_BIT_STRING, 0};

vifNode name4_FirstCandidate(const NameState &inName) {
    vifNode first = vif_FirstElement(inName.candidates);
    return first != kVifNullNode ? first : inName.node;
}

const char *name4_SimpleName(vifNode inDeclaration) {
    SymbolEntry entry = vif_HasAttribute(inDeclaration, vifAttr_has_id)
                            ? vifGet_has_id(inDeclaration)
                            : kVifNullNode;
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "";
}

bool name4_HasParameters(vifNode inSubprogram) {
    return vif_FirstElement(vifGet_has_param_s(inSubprogram)) != kVifNullNode;
}

bool name4_IsArrayType(vifNode inType) {
    int kind = vif_KindOf(inType);
    return kind == va_constrained_array_type_decl || kind == va_unconstrained_array_type_decl;
}

// The prefix denotes an array under the interpretation, directly or through an access value.
bool name4_DenotesArray(vifNode inPrefix, vifNode inInterpretation) {
    vifNode type = semutil_DenotedObject(inPrefix, inInterpretation);
    // One level of access is followed: for a pointer to an array the designated type is tested,
    // for a pointer to a pointer the second access type fails the test.
    if (vif_KindOf(type) == va_access_type_decl)
        type = sem_BaseTypeOf(vifGet_has_value_type(type));
    return name4_IsArrayType(type);
}

// An array-valued result indexed directly, or through an implicit dereference.
bool name4_ReturnsArray(vifNode inFunction) {
    bool throughAccess = false;
    return sem_DeclarationOfKind(inFunction, va_constrained_array_type_decl, throughAccess) !=
               kVifNullNode ||
           sem_DeclarationOfKind(inFunction, va_unconstrained_array_type_decl, throughAccess) !=
               kVifNullNode;
}

// The parenthesis cannot be read after the name: reported with the name, or a fixed text.
void name4_Refuse(NameState &ioName, const char *inFixedText) {
    // The suffix kind is cleared but the name's class stays. name4_ReadParenthesizedList then
    // still reads the list up to its closing parenthesis and turns the class into NAME_ILLEGAL.
    msg_Report(SEVERITY_ERROR, ioName.position, "%s", inFixedText);
    ioName.suffixKind = SUFFIX_NONE;
}

// Mode 10, an overload set: the functions the parenthesis may call, or index the result of.
void name4_AnalyzeOverloadedPrefix(NameState &ioName) {
    // A named association such as F(A => 1) can be a call but not an index, so it rules out the
    // index reading for every candidate.
    bool indexAllowed = lex_LookAheadNamedAssociation() == 0;
    vifList calls = kVifEmptyList;
    vifList indexes = kVifEmptyList;
    vif_ForEachElement(ioName.candidates, [&](vifNode inCandidate) {
        if (!vif_IsMember(va_FUNC_DEF, vif_KindOf(inCandidate)))
            return;
        // The two tests are independent. A function that has parameters, is callable without
        // actuals and returns an array enters both lists: F(3) may pass 3 as the actual or index
        // the result of F.
        if (name4_HasParameters(inCandidate))
            vif_AppendVolatile(calls, va_ITEM, inCandidate);
        if (indexAllowed && sem_CallableWithoutActuals(inCandidate) &&
            name4_ReturnsArray(inCandidate))
            vif_AppendVolatile(indexes, va_ITEM, inCandidate);
    });
    vifNode first = vif_FirstElement(ioName.candidates);
    if (calls == kVifEmptyList && indexes == kVifEmptyList) {
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Illegal function call: cannot find any matching function %s",
                   name4_SimpleName(first));
        ioName.suffixKind = SUFFIX_NONE;
        return;
    }
    ioName.nameClass = NAME_EXPRESSION;
    if (indexes == kVifEmptyList) {
        ioName.node = sem_NewFunctionCall(calls, ioName.position, true);
        ioName.suffixKind = SUFFIX_CALL;
        return;
    }
    // Equal first and last elements mean a list of one. One call and one index reading, or two
    // index readings, leave a choice open and go into the mixed node; no call and one index
    // reading goes on below as a plain call.
    if (calls != kVifEmptyList || vif_LastElement(indexes) != vif_FirstElement(indexes)) {
        // The parenthesis holds the actuals of a call or the indexes of a parameterless call's
        // result: each reading is a candidate of the name until its elements decide.
        vif_ForEachElement(indexes, [&](vifNode inFunction) {
            // The wrapper node's kind marks the index reading, so a function that is in both lists
            // stays distinguishable from its own call reading once the lists are joined.
            vifNode reading = vif_NewVolatileNode(va_indexed_func_decl);
            vifSet_has_func_name(reading, inFunction);
            vif_AppendVolatile(calls, va_ITEM, reading);
        });
        vif_FreeVolatileList(indexes);
        vifNode mixed = vif_NewVolatileNode(va_indexed_func_call);
        vifSet_has_srcpos(mixed, ioName.position);
        vifSet_has_tmp(mixed, calls);
        ioName.node = mixed;
        ioName.suffixKind = SUFFIX_INDEX;
        return;
    }
    // One reading is left, so F(3) is built as the complete call F whose result takes the index. A
    // result of access type is dereferenced first, as if F.all(3) had been written.
    vifNode call = sem_NewFunctionCall(indexes, ioName.position);
    if (vif_KindOf(sem_TypeOfNode(call)) == va_access_type_decl)
        call = sem_NewAllocatedName(call, ioName.position);
    ioName.node = call;
    ioName.suffixKind = SUFFIX_INDEX;
}

// Mode 10, an expression: an array object, call or attribute whose value is indexed or sliced.
void name4_AnalyzeExpressionPrefix(NameState &ioName) {
    vifNode node = ioName.node;
    int kind = vif_KindOf(node);
    if (!vif_IsMember(va_OBJ_NAME, kind) && kind != va_func_call &&
        kind != va_indexed_attribute_ref && kind != va_indexed_func_call &&
        kind != va_simple_attribute_ref) {
        name4_Refuse(ioName, kIllegalPrefix);
        return;
    }
    // Here the interpretations sit in the node's has_tmp list, not in the name's candidates. Those
    // that do not denote an array cannot take an index and are dropped before anything else is
    // decided.
    if (sem_IsOverloaded(node)) {
        vifList arrays = kVifEmptyList;
        vif_ForEachElement(vifGet_has_tmp(node), [&](vifNode inCandidate) {
            if (name4_DenotesArray(node, inCandidate))
                vif_AppendVolatile(arrays, va_ITEM, inCandidate);
        });
        vifNode only = vif_FirstElement(arrays);
        if (only == kVifNullNode) {
            name4_Refuse(ioName, kIllegalPrefix);
            return;
        }
        if (vif_LastElement(arrays) != only) {
            // The index expressions, then the context, choose among the array readings.
            vifList earlier = vifGet_has_tmp(node);
            vif_FreeVolatileList(earlier);
            vifSet_has_tmp(node, arrays);
            ioName.suffixKind = SUFFIX_INDEX;
            return;
        }
        vif_FreeVolatileList(arrays);
        // One array reading fixes the interpretation. The check returns the node to go on with, or
        // null, and null leaves the name without a suffix.
        node = sem_CheckExpressionType(node, only);
        if (node == kVifNullNode) {
            ioName.suffixKind = SUFFIX_NONE;
            return;
        }
    }
    vifNode type = sem_TypeOfNode(node);
    // Indexing an access value implies a dereference: for P pointing to an array, P(3) is read as
    // P.all(3). The type is fetched again so that the tests below see the designated object.
    if (vif_KindOf(type) == va_access_type_decl) {
        node = sem_NewAllocatedName(node, ioName.position);
        type = sem_TypeOfNode(node);
    }
    int typeKind = vif_KindOf(type);
    bool arrayNature = gAnalysis.languageIsAms && (typeKind == va_constrained_array_nature_decl ||
                                                   typeKind == va_unconstrained_array_nature_decl);
    if (!name4_IsArrayType(type) && !arrayNature) {
        name4_Refuse(ioName, kIllegalPrefix);
        return;
    }
    ioName.node = node;
    ioName.suffixKind = SUFFIX_INDEX;
}

// The class alone picks the rule. Classes up to NAME_ERROR were turned away by
// name4_AnalyzeCallOrIndex, so a class without a case is reported as a rule not implemented.
void name4_AnalyzeExpressionMode(NameState &ioName) {
    switch (ioName.nameClass) {
    case NAME_DECLARATION: {
        vifNode declaration = name4_FirstCandidate(ioName);
        if (!vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(declaration))) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Unexpected parenthesis: %s is neither a function, nor an array object, "
                       "nor a type",
                       name4_SimpleName(declaration));
            ioName.suffixKind = SUFFIX_NONE;
            return;
        }
        // The conversion takes the type mark's constraint now, as T(X) has its result type from T
        // whatever X turns out to be; the operand is filled in when the list is read.
        vifNode conversion = vif_AllocPermanentNode(va_type_conversion);
        vifSet_has_srcpos(conversion, ioName.position);
        vifSet_has_constraint(conversion, vifGet_has_constraint(declaration));
        ioName.node = conversion;
        ioName.suffixKind = SUFFIX_CONVERSION;
        ioName.nameClass = NAME_EXPRESSION;
        return;
    }
    case NAME_OVERLOADED:
        name4_AnalyzeOverloadedPrefix(ioName);
        return;
    case NAME_SIGNATURE:
        name4_Refuse(ioName, "Signature is not allowed at this place");
        return;
    case NAME_EXPRESSION:
        name4_AnalyzeExpressionPrefix(ioName);
        return;
    case NAME_RANGE:
        name4_Refuse(ioName, kIllegalPrefix);
        return;
    default:
        sem_RuleNotImplemented(kName4Source, __LINE__);
        return;
    }
}

// Mode 11: the procedure call statement the parenthesis holds the actuals of.
void name4_AnalyzeProcedureCall(NameState &ioName) {
    AnalysisState &state = gAnalysis;
    // Inside a sequence of statements a label before the call is refused for the older language.
    // The label is found through lastDeclaration, which names_DeclareLabel sets when it sets
    // pendingLabel.
    if (!state.languageIs93 && state.sequentialDepth > 0 && state.pendingLabel)
        msg_Report(SEVERITY_FAILURE, msg_NodePosition(state.lastDeclaration),
                   "[Legal in VHDL'93] Label is not allowed in VHDL'87");
    if (ioName.nameClass != NAME_OVERLOADED) {
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Unexpected parenthesis: %s should be a procedure name",
                   ioName.nameClass == NAME_DECLARATION
                       ? name4_SimpleName(name4_FirstCandidate(ioName))
                       : "prefix");
        ioName.suffixKind = SUFFIX_NONE;
        return;
    }
    vifList procedures = kVifEmptyList;
    vif_ForEachElement(ioName.candidates, [&](vifNode inCandidate) {
        if (vif_IsMember(va_PROC_DEF, vif_KindOf(inCandidate)) && name4_HasParameters(inCandidate))
            vif_AppendVolatile(procedures, va_ITEM, inCandidate);
    });
    vifNode first = vif_FirstElement(procedures);
    if (first == kVifNullNode) {
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Illegal procedure call: there is no such procedure %s declared with "
                   "parameter(s)",
                   name4_SimpleName(vif_FirstElement(ioName.candidates)));
        ioName.suffixKind = SUFFIX_NONE;
        return;
    }
    vifNode call = vif_AllocPermanentNode(va_proc_call_stm);
    vifSet_has_enclosing_scope(call, state.currentConstruct);
    vifSet_has_srcpos(call, ioName.position);
    // A single procedure is bound at once and its list released. Several stay in has_tmp, so in
    // that case the list must not be freed here.
    if (vif_LastElement(procedures) == first) {
        vifSet_has_proc_name(call, first);
        vif_FreeVolatileList(procedures);
    } else {
        vifSet_has_tmp(call, procedures);
    }
    vifNode statement = call;
    // Depth 0 means the call stands among concurrent statements, where it is wrapped in a
    // statement node of its own that carries the postponed mark.
    if (state.sequentialDepth == 0) {
        statement = vif_AllocPermanentNode(va_concurrent_proc_call_stm);
        vifSet_has_enclosing_scope(statement, state.currentConstruct);
        vifSet_has_postponed(statement, state.postponedSeen ? 1 : 0);
        vifSet_has_proc_call_stm(statement, call);
        vifSet_has_srcpos(statement, ioName.position);
    }
    // The outermost node goes into the statement list and takes the label, while the name receives
    // the inner call, because the actuals are completed on that one.
    vif_Append(state.currentStatementList, va_ITEM, statement);
    sem_AttachPendingLabel(statement);
    state.procedureCallSeen = true;
    ioName.node = call;
    ioName.nameClass = NAME_PROCEDURE_CALL;
    ioName.suffixKind = SUFFIX_PROCEDURE_CALL;
}

// Mode 12: a parenthesis after an unconstrained array type mark opens its index constraint.
// An index constraint after a type mark, or after a nature mark in a subnature indication.
void name4_AnalyzeIndexConstraint(NameState &ioName) {
    bool nature = ioName.mode == MODE_SUBNATURE_INDICATION;
    if (ioName.nameClass == NAME_OVERLOADED) {
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Unexpected parenthesis after resolution function %s in subtype indication",
                   ioName.writtenName.c_str());
        ioName.suffixKind = SUFFIX_NONE;
        return;
    }
    vifNode typeMark = vif_FirstElement(ioName.candidates);
    if (ioName.nameClass != NAME_DECLARATION ||
        !vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(typeMark))) {
        name4_Refuse(ioName,
                     nature ? "Illegal subnature indication" : "Illegal subtype indication");
        return;
    }
    // This test stands before the base type is taken, so an incomplete type gets its own message
    // and not the one about an unconstrained array.
    if (vif_KindOf(typeMark) == va_incomplete_type_decl) {
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Illegal use of incomplete type %s: only permitted use is as designated type "
                   "of an access type definition",
                   ioName.writtenName.c_str());
        ioName.nameClass = NAME_ILLEGAL;
        ioName.suffixKind = SUFFIX_NONE;
        return;
    }
    vifNode base = sem_BaseTypeOf(typeMark);
    int unconstrained =
        nature ? va_unconstrained_array_nature_decl : va_unconstrained_array_type_decl;
    // Both conditions are needed. BIT_VECTOR passes them. A subtype declared as BIT_VECTOR(0 to 7)
    // has the same unconstrained base but already carries a constraint, so a second one is refused
    // by the other test.
    if (vif_KindOf(base) != unconstrained ||
        vif_KindOf(sem_EffectiveConstraint(vifGet_has_constraint(typeMark))) != va_non_constraint) {
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Illegal index constraint: %s should be an unconstrained array %s",
                   msg_ExpandedName(typeMark).c_str(), nature ? "nature" : "type");
        ioName.nameClass = NAME_ILLEGAL;
        ioName.suffixKind = SUFFIX_NONE;
        return;
    }
    vifNode constraint = vif_AllocPermanentNode(va_index_constraint);
    vifSet_is_type(constraint, base);
    vifSet_is_subtype(constraint, typeMark);
    ioName.node = constraint;
    ioName.nameClass = NAME_RANGE;
    ioName.suffixKind = SUFFIX_INDEX_CONSTRAINT;
}

} // namespace

void name4_AnalyzeCallOrIndex(NameState &ioName) {
    ioName.suffixKind = SUFFIX_NONE;
    if (ioName.nameClass <= NAME_ERROR)
        return;
    switch (ioName.mode) {
    case MODE_ENTITY_SPEC:
        name4_Refuse(ioName, "Unexpected parenthesis in component or entity specification");
        return;
    case MODE_EXPRESSION:
        name4_AnalyzeExpressionMode(ioName);
        break;
    case MODE_PROCEDURE_CALL:
        name4_AnalyzeProcedureCall(ioName);
        break;
    case MODE_SUBTYPE_INDICATION:
    case MODE_SUBNATURE_INDICATION:
        name4_AnalyzeIndexConstraint(ioName);
        break;
    default:
        // These modes leave without a message here; the list is then read with SUFFIX_NONE, which
        // makes the name illegal.
        if (ioName.mode >= 6 && ioName.mode <= 9)
            return;
        sem_RuleNotImplemented(kName4Source, __LINE__);
        return;
    }
    // The builders above copied the candidates they need into their own lists or nodes, so the
    // name's list can go once a reading is chosen. After a refusal it stays with the name.
    if (ioName.suffixKind != SUFFIX_NONE)
        vif_FreeVolatileList(ioName.candidates);
}

void name4_ParseParenthesizedSuffix(NameState &ioName) {
    name4_AnalyzeCallOrIndex(ioName);
    name4_ReadParenthesizedList(ioName);
}

// Runs for a refused parenthesis too: with SUFFIX_NONE the tokens are still consumed up to the
// closing one, so the parser stays in step with the text.
void name4_ReadParenthesizedList(NameState &ioName) {
    AssociationList list;
    list.kind = ioName.suffixKind;
    gAnalysis.currentPosition = ioName.position;
    lstasso2_AnalyzeMapAspect(ioName.node, list);
    // An element can contain names with parentheses of their own, as in A(B(1)), so the flag is
    // saved and put back rather than cleared.
    bool reading = gAnalysis.readingNameSuffix;
    gAnalysis.readingNameSuffix = true;
    sem_Require(TOKEN_LEFT_PAREN);
    for (;;) {
        // The test runs before each element, also after a comma, so F() and F(A,) are syntax
        // errors.
        if (!sem_TokenIn(kElementStarts))
            sem_SyntaxError(kElementStarts);
        eltasso_ParseAssociationElement(list);
        if (list.kind == SUFFIX_INDEX && list.elementCount == 1)
            list.prefixIndexed = lstasso2_PrefixIsIndexed(list.node);
        if (lex_TokenCode != TOKEN_COMMA)
            break;
        // The count is checked at each comma, before the next element is read, so an index too
        // many is noticed where it begins.
        lstasso2_CheckIndexCount(list);
        lex_NextToken();
    }
    gAnalysis.readingNameSuffix = reading;
    sem_Expect(TOKEN_RIGHT_PAREN);
    // The closing parenthesis is still the current token while the list is completed; it is
    // consumed only after the attribute check. The returned kind can differ from the one the list
    // began with, and SUFFIX_NONE means failure.
    SuffixKind kind = lstasso2_EndAssociationList(list);
    if (kind != SUFFIX_NONE && vif_KindOf(list.node) == va_assoc_attribute_ref &&
        !name4_CompleteAmsAttributeParameters(list.node))
        kind = SUFFIX_NONE;
    lex_NextToken();
    ioName.node = list.node;
    ioName.suffixKind = kind;
    // A class at or below NAME_ERROR is kept, so the first failure of a name remains the one the
    // caller sees.
    if (kind == SUFFIX_NONE && ioName.nameClass > NAME_ERROR)
        ioName.nameClass = NAME_ILLEGAL;
}
