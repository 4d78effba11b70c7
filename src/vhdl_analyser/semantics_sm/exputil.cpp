// Expression analysis in context: the expression a name rule's result denotes, an expression
// against an expected type, the folding of concatenated literals under the extended language
// kinds, and the statements that consist of a name alone.
#include "vhdl_analyser/semantics_sm/exputil.h"

#include <string>
#include <vector>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/rangtype.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

bool sem_CallableWithoutActuals(vifNode inDeclaration) {
    if (!vif_IsMember(va_FUNC_DEF, vif_KindOf(inDeclaration)) ||
        !vif_HasAttribute(inDeclaration, vifAttr_has_param_s))
        return false;
    // An empty parameter list leaves this true, so a function without parameters is callable by
    // its bare name.
    bool callable = true;
    vif_ForEachElement(vifGet_has_param_s(inDeclaration), [&](vifNode inParameter) {
        callable = callable && vifGet_has_default(inParameter) != kVifNullNode;
    });
    return callable;
}

// ioClass says what the name rule found and is updated to match the result: NAME_EXPRESSION when a
// declaration or overloaded name yields an expression, NAME_ERROR when it does not. Null is
// returned where there is no expression.
vifNode exputil_AnalyzeExpression(vifList &ioCandidates, vifNode inNode, int &ioClass) {
    const AnalysisState &state = gAnalysis;
    uint32_t position = state.expressionPosition;
    auto notAnExpression = [&](const char *inWhat) {
        msg_Report(SEVERITY_ERROR, position, "Expression error: %s is not an expression", inWhat);
        ioClass = NAME_ERROR;
        return kVifNullNode;
    };
    // Word 1 of a list refers to its first cell and word 3 of a cell holds the element; the test
    // for the empty list keeps a list without cells from being read.
    vifRef firstCell = ioCandidates != kVifEmptyList ? vif_Word(ioCandidates, 1) : 0;
    vifNode first = firstCell != 0 ? vif_Word(firstCell, 3) : kVifNullNode;
    switch (ioClass) {
    // These classes give null without a further message from here.
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return kVifNullNode;
    case NAME_DECLARATION: {
        // The candidate list takes precedence; the node itself is used only when the list gives no
        // first element.
        vifNode declaration = first != kVifNullNode ? first : inNode;
        int kind = vif_KindOf(declaration);
        // A physical unit standing alone is an expression in its own right, so a permanent numeric
        // literal is built for it. The count is copied, so that the literal does not share that
        // subtree with the unit's declaration.
        if (kind == va_phy_unit_decl) {
            vifNode value = vif_AllocPermanentNode(va_physical_value);
            vifNode count = kVifNullNode;
            vifNode unitValue = vifGet_has_value(declaration);
            vif_CopyTree(vif_KindOf(unitValue) == va_physical_value ? vifGet_has_value(unitValue)
                                                                    : unitValue,
                         count);
            vifSet_has_value(value, count);
            vifSet_has_base(value, declaration);
            vifNode literal = vif_AllocPermanentNode(va_numeric_value);
            vifSet_has_srcpos(literal, position);
            vifSet_has_constraint(literal, vifGet_has_constraint(declaration));
            vifSet_has_value(literal, value);
            vifNode type = sem_TypeOfNode(declaration);
            // Under VHDL'93 units of the predefined time type are only globally static, which
            // keeps them out of the folding done for locally static operands; other units, and all
            // of them in VHDL'87, are locally static.
            vifSet_has_evaluation_time(literal, state.languageIs93 && type == state.timeType
                                                    ? vifEnum::Globally_Static_Evaluation
                                                    : vifEnum::Locally_Static_Evaluation);
            ioClass = NAME_EXPRESSION;
            return literal;
        }
        if (vif_IsMember(va_OBJECT_ITEM, kind)) {
            ioClass = NAME_EXPRESSION;
            return sem_NewUsedObject(declaration, position);
        }
        msg_Report(SEVERITY_ERROR, position, "Expression error: %s", "illegal VHDL expression");
        ioClass = NAME_ERROR;
        return kVifNullNode;
    }
    case NAME_OVERLOADED: {
        // Only candidates that can stand without an argument list stay in the running: enumeration
        // literals, and functions whose parameters all have defaults. The total is kept apart
        // because it decides later whether a message can name one culprit.
        vifList fitting = kVifEmptyList;
        int count = 0;
        int total = 0;
        vif_ForEachElement(ioCandidates, [&](vifNode inCandidate) {
            total++;
            if (vif_IsMember(va_ENUMERATION_LITERAL, vif_KindOf(inCandidate)) ||
                sem_CallableWithoutActuals(inCandidate)) {
                vif_AppendVolatile(fitting, va_ITEM, inCandidate);
                count++;
            }
        });
        if (count == 1) {
            // The element has to be read out before the volatile list holding it is freed.
            vifNode only = vif_Word(vif_Word(fitting, 1), 3);
            vif_FreeVolatileList(fitting);
            ioClass = NAME_EXPRESSION;
            return rangtype_RangeAsExpression(only, position);
        }
        if (count > 1) {
            // With several fitting candidates the choice waits for the expected type. The volatile
            // node takes the list over in has_tmp, so it must not be freed here;
            // sem_CheckExpressionOfType later picks one through sem_ResolveForType.
            vifNode used = vif_NewVolatileNode(va_general_used_object);
            vifSet_has_srcpos(used, position);
            vifSet_has_tmp(used, fitting);
            ioClass = NAME_EXPRESSION;
            return used;
        }
        ioClass = NAME_ERROR;
        // A message is given only for a sole candidate, since no single declaration can be blamed
        // otherwise. Nothing fitted at this point, so the volatile list is still empty and needs
        // no freeing.
        if (total != 1)
            return kVifNullNode;
        if (vif_IsMember(va_FUNC_DEF, vif_KindOf(first))) {
            const char *parameter = "";
            vif_ForEachElement(vifGet_has_param_s(first), [&](vifNode inParameter) {
                // The test for an empty text keeps the first parameter without a default; for
                // parameters A with a default, B and C without, the message names B.
                if (*parameter == '\0' && vifGet_has_default(inParameter) == kVifNullNode)
                    parameter = vif_Text(vifGet_has_simple_name(vifGet_has_id(inParameter)));
            });
            msg_Report(SEVERITY_ERROR, position,
                       "Invalid function call without actual: parameter %s has no default value",
                       parameter);
            return kVifNullNode;
        }
        std::string name = vif_IsMember(va_ITEM, vif_KindOf(first)) ? msg_ExpandedName(first)
                                                                    : std::string("this");
        notAnExpression(name.c_str());
        return kVifNullNode;
    }
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, position, "Signature is not allowed at this place");
        ioClass = NAME_ERROR;
        return kVifNullNode;
    case NAME_EXPRESSION:
        // Folding is limited to the extended language kinds and is held back while a name suffix
        // is being read; elsewhere the concatenation stays an operation.
        if (state.languageExtended && !state.readingNameSuffix &&
            vif_KindOf(inNode) == va_binary_operation && sem_IsLiteralConcatenation(inNode))
            return sem_FoldLiteralConcatenation(inNode);
        return inNode;
    case NAME_RANGE:
        return notAnExpression("a constraint");
    case NAME_LABEL:
        return notAnExpression("a label");
    default:
        sem_RuleNotImplemented("semantics_af/exputil", 555);
        return kVifNullNode;
    }
}

// A null from the analysis passes straight through the type check, so an expression that was
// already refused gets no type message on top.
vifNode sem_AnalyzeExpressionOfType(vifList &ioCandidates, vifNode inNode, int &ioClass,
                                    vifNode inExpected) {
    return sem_CheckExpressionOfType(exputil_AnalyzeExpression(ioCandidates, inNode, ioClass),
                                     inExpected);
}

vifNode sem_CheckExpressionOfType(vifNode inExpression, vifNode inExpected, bool inRead) {
    // The expected argument may be a type mark or a constraint. Either way both forms are derived:
    // the type for matching and resolving, the constraint for the array shape at the end.
    bool typeMark = vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(inExpected));
    vifNode constraint = typeMark ? vifGet_has_constraint(inExpected) : inExpected;
    vifNode expected = typeMark ? inExpected : vifGet_is_type(inExpected);
    vifNode expression = inExpression;
    if (expression == kVifNullNode)
        return kVifNullNode;
    // An overloaded expression is resolved by the expected type first and then fixed to the
    // choice. From there on the result of sem_CheckExpressionType counts, because it may be a new
    // node.
    if (sem_IsOverloaded(expression)) {
        vifNode chosen = sem_ResolveForType(expression, expected);
        if (chosen == kVifNullNode)
            return kVifNullNode;
        expression = sem_CheckExpressionType(expression, chosen);
    } else {
        if (!sem_TypesMatch(expression, expected)) {
            msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                       "Type check error: %s is not of type %s", "expression",
                       msg_ExpandedName(expected).c_str());
            return kVifNullNode;
        }
        // Aggregates, allocators and null match a type without being complete, so they are fixed
        // here as well. They receive inExpected as it came, so that a constraint and its bounds
        // are not reduced to the bare type.
        int kind = vif_KindOf(expression);
        if (vif_IsMember(va_TOP_LEVEL_AGG, kind) || vif_IsMember(va_SUB_AGG, kind) ||
            kind == va_allocator || kind == va_null_literal)
            expression = sem_CheckExpressionType(expression, inExpected);
    }
    // The read check applies only if the caller asks for it by inRead; a failure there makes the
    // whole result null.
    if (expression == kVifNullNode ||
        (inRead && sem_CheckReadAccess(expression, msg_NodePosition(expression)) == 0))
        return kVifNullNode;
    // A shape mismatch does not withdraw the expression: it is returned whatever the check finds.
    sem_CheckArrayShape(expression, constraint);
    return expression;
}

const char *sem_LiteralConcatText(vifNode inOperand) {
    // The text lives in one static buffer, so a returned pointer is good only until the next call.
    // Callers that need two texts must copy the first. Null means that the operand is no literal
    // text, whereas an empty string is a valid result.
    static std::string text;
    int kind = vif_KindOf(inOperand);
    if (kind == va_string_literal) {
        std::string quoted = vif_Text(vifGet_has_str_rep(vifGet_has_value(inOperand)));
        // The stored form includes the quotes: "ab" has four characters, and taking two from index
        // 1 leaves ab. Anything shorter than two characters gives an empty text.
        text = quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : std::string();
        return text.c_str();
    }
    if (kind != va_general_used_object)
        return nullptr;
    vifNode literal = kVifNullNode;
    if (sem_IsOverloaded(inOperand)) {
        // The first candidate stands for all of them, so an overloaded operand counts as a
        // character when its first candidate is a character literal.
        literal = vif_FirstElement(vifGet_has_tmp(inOperand));
    } else {
        // An operand already settled must be locally static, since its value is about to be put
        // into a literal.
        if (vifGet_has_evaluation_time(inOperand) != vifEnum::Locally_Static_Evaluation)
            return nullptr;
        vifNode value = vifGet_has_value(inOperand);
        if (vif_KindOf(value) == va_string_value)
            return sem_LiteralConcatText(value);
        literal = vifGet_has_obj_def(inOperand);
        // A constant of an enumeration type does not name the literal itself; its value is the
        // literal's place in the type, and the literal is looked up there.
        if (vif_KindOf(literal) != va_char_literal_decl && vif_KindOf(value) == va_int_32_value &&
            vif_KindOf(sem_TypeOfNode(inOperand)) == va_enum_type_decl)
            literal = sem_NthListElementOfType(inOperand, vifGet_has_int_32(value));
    }
    // Enumeration literals written as identifiers have no character to contribute and end up here,
    // as do objects of other types.
    if (vif_KindOf(literal) != va_char_literal_decl)
        return nullptr;
    std::string quoted = vif_Text(vifGet_has_simple_name(vifGet_has_id(literal)));
    // A character literal is stored with its apostrophes: 'a' has three characters, and the one at
    // index 1 is the text.
    text = quoted.size() >= 3 ? quoted.substr(1, 1) : std::string();
    return text.c_str();
}

namespace {

// Before resolution the first candidate represents the operation, afterwards the operator recorded
// in has_func_name does, so the literal tests work in both states.
vifNode exputil_OperatorOf(vifNode inOperation) {
    return sem_IsOverloaded(inOperation) ? vif_FirstElement(vifGet_has_tmp(inOperation))
                                         : vifGet_has_func_name(inOperation);
}

bool exputil_IsPredefinedConcatenation(vifNode inOperation) {
    vifNode op = exputil_OperatorOf(inOperation);
    // A user's own "&" is not an implicit declaration and is excluded, because its result need not
    // be the joined text.
    return vif_KindOf(op) == va_implicit_operator_decl &&
           vifGet_has_operator(op) == vifEnum::Concatenate;
}

} // namespace

bool sem_IsLiteralConcatenation(vifNode inExpression) {
    switch (vif_KindOf(inExpression)) {
    case va_binary_operation:
        // The whole tree must consist of predefined concatenations down to literal leaves; a
        // single other operand, at whatever depth, makes the answer false.
        return exputil_IsPredefinedConcatenation(inExpression) &&
               sem_IsLiteralConcatenation(vifGet_has_left_exp(inExpression)) &&
               sem_IsLiteralConcatenation(vifGet_has_right_exp(inExpression));
    case va_general_used_object:
        return sem_LiteralConcatText(inExpression) != nullptr;
    case va_string_literal:
        return true;
    default:
        return false;
    }
}

// Nested concatenations are folded first, from the leaves up: ("a" & "b") & "c" gives "ab" on the
// left and then "abc". If a part cannot be folded, the operation is returned as it was, so the
// result is usable in either case.
vifNode sem_FoldLiteralConcatenation(vifNode inOperation) {
    if (!exputil_IsPredefinedConcatenation(inOperation))
        return inOperation;
    vifNode left = vifGet_has_left_exp(inOperation);
    vifNode right = vifGet_has_right_exp(inOperation);
    if (vif_KindOf(left) == va_binary_operation)
        left = sem_FoldLiteralConcatenation(left);
    if (vif_KindOf(right) == va_binary_operation)
        right = sem_FoldLiteralConcatenation(right);
    const char *leftText = sem_LiteralConcatText(left);
    if (leftText == nullptr)
        return inOperation;
    // The left text is copied into joined before the right one is fetched, because the second call
    // overwrites the buffer leftText points to.
    std::string joined = std::string("\"") + leftText;
    const char *rightText = sem_LiteralConcatText(right);
    // A nested operation that stayed unfolded is still a binary operation, has no literal text and
    // so leaves this one unfolded too.
    if (rightText == nullptr)
        return inOperation;
    joined += rightText;
    joined += '"';
    // The new literal is given its text with the enclosing quotes and takes the position of the
    // operation it replaces.
    return name0_NewStringLiteral(joined.c_str(), vifGet_has_srcpos(inOperation));
}

vifNode sem_MakeProcedureCall(vifList &ioCandidates) {
    AnalysisState &state = gAnalysis;
    // Only a sequential call is tested here: a label on it requires VHDL'93, while a concurrent
    // call may carry one in either language.
    if (state.sequentialDepth > 0 && state.pendingLabel && !state.languageIs93)
        msg_Report(SEVERITY_FAILURE, msg_NodePosition(state.lastDeclaration),
                   "[Legal in VHDL'93] Label is not allowed in VHDL'87");
    // The fitting procedures are held twice: the volatile list serves the candidate message and
    // has to be freed on each path out, the vector serves the count and the choice.
    vifList callable = kVifEmptyList;
    std::vector<vifNode> procedures;
    vif_ForEachElement(ioCandidates, [&](vifNode inCandidate) {
        if (!vif_IsMember(va_PROC_DEF, vif_KindOf(inCandidate)))
            return;
        bool defaults = true;
        vif_ForEachElement(vifGet_has_param_s(inCandidate), [&](vifNode inParameter) {
            defaults = defaults && vifGet_has_default(inParameter) != kVifNullNode;
        });
        // Without an argument list the call is possible only if each parameter has a default; a
        // procedure without parameters passes too.
        if (defaults) {
            procedures.push_back(inCandidate);
            vif_AppendVolatile(callable, va_ITEM, inCandidate);
        }
    });
    if (procedures.empty()) {
        vif_FreeVolatileList(callable);
        // The message names the first candidate of the original list, as none of them qualified;
        // without an identifier the name stays empty.
        vifNode first = vif_FirstElement(ioCandidates);
        SymbolEntry entry =
            vif_HasAttribute(first, vifAttr_has_id) ? vifGet_has_id(first) : kVifNullNode;
        msg_Report(SEVERITY_ERROR, state.expressionPosition,
                   "Illegal procedure call: %s is not a procedure or cannot be called without "
                   "actual",
                   entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "");
        return kVifNullNode;
    }
    state.procedureCallSeen = true;
    // More than one procedure fits the bare name and no type can decide between them, so the
    // candidates are listed and no statement is built.
    if (procedures.size() > 1) {
        messages_ListCandidates(CANDIDATES_EXPRESSION, callable, state.expressionPosition);
        vif_FreeVolatileList(callable);
        return kVifNullNode;
    }
    vif_FreeVolatileList(callable);
    vifNode call = vif_AllocPermanentNode(va_proc_call_stm);
    vifSet_has_enclosing_scope(call, state.currentConstruct);
    vifSet_has_srcpos(call, state.expressionPosition);
    vifSet_has_proc_name(call, procedures[0]);
    // The call was written without actuals, so its associations come from the defaults of the
    // chosen procedure, each of which was found present above.
    sem_BuildDefaultCallAssociations(call, procedures[0]);
    vifNode statement = call;
    // Outside a sequential region the call is wrapped in a concurrent statement. Only the outer
    // node goes into the statement list and takes the label; the call is reached through it.
    if (state.sequentialDepth == 0) {
        statement = vif_AllocPermanentNode(va_concurrent_proc_call_stm);
        vifSet_has_enclosing_scope(statement, state.currentConstruct);
        vifSet_has_postponed(statement, state.postponedSeen ? 1 : 0);
        vifSet_has_proc_call_stm(statement, call);
        vifSet_has_srcpos(statement, state.expressionPosition);
    }
    vif_Append(state.currentStatementList, va_ITEM, statement);
    sem_AttachPendingLabel(statement);
    return statement;
}

vifNode sem_MakeWaitStatement() {
    AnalysisState &state = gAnalysis;
    state.currentNameList = kVifEmptyList;
    state.waitStatementSeen = true;
    if (state.pendingLabel && !state.languageIs93)
        msg_Report(SEVERITY_FAILURE, msg_NodePosition(state.lastDeclaration),
                   "[Legal in VHDL'93] Label is not allowed in VHDL'87");
    bool insideFunction = false;
    vifNode process = kVifNullNode;
    // The walk goes from the innermost scope outwards and ends at the first process. A function
    // between the wait and the process is noticed, even with a procedure nested in it, while
    // scopes around the process are not looked at.
    for (int32_t s = gScopes.depth; s >= gScopes.searchBase && s >= 0; s--) {
        SymbolEntry region = gScopes.scopes[s].region;
        vifNode declaration = region != kVifNullNode ? vifGet_has_def(region) : kVifNullNode;
        insideFunction = insideFunction || vif_IsMember(va_FUNC_DEF, vif_KindOf(declaration));
        // A process is recognised through its label declaration, whose labelled statement is the
        // process node holding the sensitivity list.
        if (vif_KindOf(declaration) == va_label_decl &&
            vif_KindOf(vifGet_has_labeled_stm(declaration)) == va_process_stm) {
            process = vifGet_has_labeled_stm(declaration);
            break;
        }
    }
    // Neither this error nor the next one stops the construction; the statement is still built and
    // appended, so the analysis can go on.
    if (insideFunction)
        msg_Report(SEVERITY_ERROR, 0, "Illegal wait statement: cannot appear inside function body");
    // An empty sensitivity list allows the wait. Since the walk passes through subprogram scopes,
    // a wait in a procedure declared inside the process is held to the same rule.
    if (process != kVifNullNode &&
        vif_FirstElement(vifGet_has_sensitivity_s(process)) != kVifNullNode)
        msg_Report(SEVERITY_ERROR, 0,
                   "Illegal wait statement: cannot appear inside process with sensitivity list");
    // The position is taken from the scanner and stored in the shared state before the node is
    // made, so the statement and later users of currentPosition agree.
    state.currentPosition = lex_TokenPosition();
    vifNode statement = vif_AllocPermanentNode(va_wait_stm);
    vifSet_has_enclosing_scope(statement, state.currentConstruct);
    vifSet_has_srcpos(statement, state.currentPosition);
    sem_AttachPendingLabel(statement);
    vif_Append(state.currentStatementList, va_ITEM, statement);
    return statement;
}
