// Expression typing: an expression fixed to its chosen interpretation, and predefined operators
// written as calls.
#include "vhdl_analyser/semantics_sm/exptype.h"

#include <string>
#include <vector>

#include "vhdl_analyser/semantics_sm/aggexp.h"
#include "vhdl_analyser/semantics_sm/comproot.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/rangtype.h"
#include "vhdl_analyser/semantics_sm/shapes.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// An operand that takes its type from the parameter: overloaded, absent, an aggregate or literal
// of a placeholder type, an allocator, null.
bool exptype_TakesParameterType(vifNode inOperand, bool inNullToo) {
    // An absent operand also answers true, so it is handed to sem_ResolveExpression like an
    // untyped one. The null literal counts only with inNullToo, which exptype_FixOperation sets
    // for both operands of a binary operation and clears for a unary one.
    int kind = vif_KindOf(inOperand);
    return inOperand == kVifNullNode || sem_IsOverloaded(inOperand) ||
           vif_IsMember(va_TOP_LEVEL_AGG, kind) || vif_IsMember(va_SUB_AGG, kind) ||
           kind == va_allocator || (inNullToo && kind == va_null_literal);
}

// The index counts from zero and an index past the end gives null. The walk visits the whole list,
// but index rises with each parameter, so found is set at most once: for inIndex 1 the first
// parameter compares 0 and the second compares 1.
vifNode exptype_Parameter(vifNode inSubprogram, int inIndex) {
    vifNode found = kVifNullNode;
    int index = 0;
    vif_ForEachElement(vifGet_has_param_s(inSubprogram), [&](vifNode inParameter) {
        if (index++ == inIndex)
            found = inParameter;
    });
    return found;
}

// A null node or one without the attribute counts as dynamic, so the tests for a locally static
// level fail for it and no folding relies on it.
int exptype_Level(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_evaluation_time)
               ? vifGet_has_evaluation_time(inNode)
               : vifEnum::Dynamic_Evaluation;
}

// Null stands for both an absent node and one that cannot carry a value; the level must be tested
// before the result is taken as a static value.
vifNode exptype_Value(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_value)
               ? vifGet_has_value(inNode)
               : kVifNullNode;
}

// The operand takes its type from the parameter when it has none of its own yet; for a predefined
// operator of a constrained array type the parameter's index ranges are relaxed meanwhile, so
// that an operand of other bounds fits. The relaxed type is left in ioRelaxed for the caller to
// restore.
bool exptype_SettleOperand(vifNode ioOperation, vifNode inOperator, vifNode inParameter,
                           bool inLeft, bool inNullToo, vifNode &ioRelaxed) {
    vifNode operand = inLeft ? vifGet_has_left_exp(ioOperation) : vifGet_has_right_exp(ioOperation);
    // An operand that already has a type is left untouched, and its shape is not compared with the
    // parameter here.
    if (!exptype_TakesParameterType(operand, inNullToo))
        return true;
    vifNode type = sem_TypeOfNode(inParameter);
    // The slot is shared by the calls for the left and right operand, so at most one type is
    // relaxed per operation and the caller has just one to restore. Operators with their own
    // declaration keep their parameter ranges as declared.
    if (ioRelaxed == kVifNullNode && vif_KindOf(inOperator) == va_implicit_operator_decl &&
        vif_KindOf(type) == va_constrained_array_type_decl) {
        sem_RelaxIndexConstraint(type);
        ioRelaxed = type;
    }
    // On failure ioRelaxed may already be set, so the caller must restore the type on this path as
    // well.
    vifNode settled = sem_ResolveExpression(operand, type);
    if (settled == kVifNullNode)
        return false;
    // While an expression is overloaded has_tmp carries its candidate interpretations; emptying it
    // leaves no stale candidates on an operand that is now settled.
    if (vif_HasAttribute(settled, vifAttr_has_tmp))
        vifSet_has_tmp(settled, kVifEmptyList);
    // Resolution may hand back a node other than the operand it was given, so the result has to be
    // stored in the operation again.
    if (inLeft)
        vifSet_has_left_exp(ioOperation, settled);
    else
        vifSet_has_right_exp(ioOperation, settled);
    // The outcome of the shape check does not affect the return value. It runs before the caller
    // restores the relaxed index ranges.
    sem_CheckArrayShape(settled, vifGet_has_constraint(inParameter));
    return true;
}

// The integer raised to a locally static negative power, which the static evaluation does not
// see when the whole is not locally static.
void exptype_CheckNegativePower(int inCode, vifNode inLeft, vifNode inRight, uint32_t inPosition) {
    // Only the right operand has to be locally static. For N ** (-1) with N an integer variable,
    // the exponent's value is the 32-bit integer -1, which is below zero, and the error is
    // reported although the whole has no static value.
    if (inCode == vifEnum::Exponent && vif_KindOf(sem_TypeOfNode(inLeft)) == va_integer_type_decl &&
        exptype_Level(inRight) == vifEnum::Locally_Static_Evaluation &&
        vif_KindOf(exptype_Value(inRight)) == va_int_32_value &&
        vifGet_has_int_32(exptype_Value(inRight)) < 0)
        msg_Report(SEVERITY_ERROR, inPosition,
                   "An integer expression cannot be raised to a negative power");
}

// An allocator whose type is still open takes the expected access type when that designates the
// allocated subtype's type; one already typed must be of that type.
vifNode exptype_FixAllocator(vifNode ioAllocator, vifNode inInterpretation) {
    vifNode expected = sem_TypeOfNode(inInterpretation);
    vifNode type = sem_TypeOfNode(vifGet_has_constraint(ioAllocator));
    // sem_NullLiteralType marks an allocator whose type is still open. Types are compared as
    // nodes, so the designated type must be the very declaration that the allocated subtype
    // belongs to, not merely a similar one.
    if (type == sem_NullLiteralType && vif_KindOf(expected) == va_access_type_decl &&
        vifGet_has_value_type(expected) ==
            sem_TypeOfNode(vifGet_has_value_constraint(ioAllocator))) {
        // The allocator is completed in place: the expected type's constraint replaces the open
        // one, and the same node goes back to the caller.
        vifSet_has_constraint(ioAllocator, vifGet_has_constraint(expected));
        return ioAllocator;
    }
    // The test against null keeps an allocator without a type from passing when the expected type
    // is null too.
    if (type != sem_NullLiteralType && type == expected && type != kVifNullNode)
        return ioAllocator;
    msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
               "Type check error: %s is not of type %s", "expression",
               msg_ExpandedName(expected).c_str());
    return kVifNullNode;
}

// The chosen operator is recorded first, then the operands are settled against its parameters,
// then the checks and the static evaluation run on the settled operands. Null means that an
// operand could not be given its parameter's type.
vifNode exptype_FixOperation(vifNode ioOperation, vifNode inOperator) {
    bool binary = vif_KindOf(ioOperation) == va_binary_operation;
    vifSet_has_constraint(ioOperation, vifGet_has_constraint(inOperator));
    // The candidate list gives way to the single chosen operator in has_func_name, which is where
    // exputil_OperatorOf looks once the operation is no longer overloaded.
    vifSet_has_tmp(ioOperation, kVifEmptyList);
    vifSet_has_func_name(ioOperation, inOperator);
    vifNode relaxed = kVifNullNode;
    // A unary operation keeps its operand as the right expression but matches it with parameter 0,
    // while a binary one matches the right operand with parameter 1. If the left operand fails,
    // the right one is not settled at all.
    bool settled =
        (!binary || exptype_SettleOperand(ioOperation, inOperator, exptype_Parameter(inOperator, 0),
                                          true, true, relaxed)) &&
        exptype_SettleOperand(ioOperation, inOperator,
                              exptype_Parameter(inOperator, binary ? 1 : 0), false, binary,
                              relaxed);
    // The restore stands before the return for failure, so the declared index ranges come back on
    // both paths; otherwise later uses of the type would see the relaxed ones.
    if (relaxed != kVifNullNode)
        sem_RestoreIndexConstraint(relaxed);
    if (!settled)
        return kVifNullNode;
    // The operands are fetched only now because settling may have replaced them in the operation.
    vifNode left = binary ? vifGet_has_left_exp(ioOperation) : kVifNullNode;
    vifNode right = vifGet_has_right_exp(ioOperation);
    uint32_t position = vifGet_has_srcpos(ioOperation);
    // After a failed read check the operation still goes back with its type and operator set, but
    // without the evaluation level and value that are assigned further down. Callers get null only
    // for operands that could not be settled.
    if (binary && sem_CheckReadAccess(left, msg_NodePosition(left)) == 0)
        return ioOperation;
    if (sem_CheckReadAccess(right, msg_NodePosition(right)) == 0)
        return ioOperation;
    if (binary)
        sem_CheckLogicalOperandLengths(inOperator, left, right, position);
    int level = binary ? isstatic_CombineLevels(
                             {exptype_Level(inOperator), exptype_Level(left), exptype_Level(right)})
                       : isstatic_CombineLevels({exptype_Level(inOperator), exptype_Level(right)});
    vifSet_has_evaluation_time(ioOperation, level);
    // The has_operator attribute tells predefined operators apart; others get the code -1 and are
    // not evaluated, whatever the level of their operands.
    bool predefined = vif_HasAttribute(inOperator, vifAttr_has_operator);
    int code = predefined ? vifGet_has_operator(inOperator) : -1;
    if (level == vifEnum::Locally_Static_Evaluation && predefined) {
        vifNode value =
            binary ? arith_EvaluateStatic(code, exptype_Value(left), exptype_Value(right), position)
                   : sem_EvaluateStaticUnary(code, exptype_Value(right), position);
        vifSet_has_value(ioOperation, value);
    } else if (binary) {
        // This branch is reached when the operation is not folded, so a static negative exponent
        // beside a nonstatic base is still caught.
        exptype_CheckNegativePower(code, left, right, position);
    }
    return ioOperation;
}

} // namespace

// The kind of the expression decides what the interpretation means: an operator for operations,
// the chosen declaration for a used object, the expected type or constraint for allocators, null
// and aggregates. The result may be a different node, so callers must continue with it and not
// with the argument.
vifNode sem_CheckExpressionType(vifNode inExpression, vifNode inInterpretation) {
    switch (vif_KindOf(inExpression)) {
    case va_allocator:
        return exptype_FixAllocator(inExpression, inInterpretation);
    case va_binary_operation:
    case va_unary_operation:
        return exptype_FixOperation(inExpression, inInterpretation);
    case va_general_used_object:
        // The node that held the candidates is replaced by an expression built from the chosen
        // one; only its source position is carried over.
        return rangtype_RangeAsExpression(inInterpretation, vifGet_has_srcpos(inExpression));
    case va_null_literal:
        vifSet_has_constraint(inExpression,
                              vifGet_has_constraint(sem_TypeOfNode(inInterpretation)));
        return inExpression;
    case va_func_call:
    case va_indexed_func_call:
    case va_indexed:
    case va_selected_element:
    case va_slice:
    case va_allocated:
        return comproot_AnalyzeCompositeName(inExpression, inInterpretation);
    default:
        return sem_AnalyzeAggregateOfType(inExpression, inInterpretation);
    }
}

void sem_FoldOperatorCall(vifNode ioCall) {
    vifNode function = vifGet_has_func_name(ioCall);
    std::vector<vifNode> actuals;
    vif_ForEachElement(vifGet_has_assoc_s(ioCall), [&](vifNode inAssociation) {
        actuals.push_back(vifGet_has_actual(inAssociation));
    });
    int code = vifGet_has_operator(function);
    // The level is read from the call and not computed here, so it has to be set on the call
    // before this function runs; without it the call counts as dynamic and is not folded.
    int level = exptype_Level(ioCall);
    uint32_t position = vifGet_has_srcpos(ioCall);
    // One actual means a unary operator. It has neither a length check nor an exponent check, so
    // nothing is left to do when it is not locally static.
    if (actuals.size() == 1) {
        if (level == vifEnum::Locally_Static_Evaluation)
            vifSet_has_value(ioCall,
                             sem_EvaluateStaticUnary(code, exptype_Value(actuals[0]), position));
        return;
    }
    // Calls with no actuals or more than two are left as they are, as is a call whose level is
    // marked as not applicable.
    if (actuals.size() != 2 || level == vifEnum::Not_Applicable)
        return;
    sem_CheckLogicalOperandLengths(function, actuals[0], actuals[1], position);
    if (level == vifEnum::Locally_Static_Evaluation)
        vifSet_has_value(ioCall, arith_EvaluateStatic(code, exptype_Value(actuals[0]),
                                                      exptype_Value(actuals[1]), position));
    else
        exptype_CheckNegativePower(code, actuals[0], actuals[1], position);
}

namespace {

// The class word of an object a pure function may only read when declared inside it, or null.
const char *exptype_LocalOnlyClass(vifNode inObject) {
    switch (vif_KindOf(inObject)) {
    case va_signal_decl:
    case va_port_decl:
        return "signal";
    case va_variable_decl:
    case va_shared_variable_decl:
        return "variable";
    case va_subp_param_decl:
        // For a parameter the declared class decides, not the node kind; one that is neither
        // signal nor variable, such as a constant, is not restricted.
        switch (vifGet_has_class(inObject)) {
        case vifEnum::Signal_Object:
            return "signal";
        case vifEnum::Variable_Object:
            return "variable";
        default:
            return nullptr;
        }
    case va_across_quantity_decl:
    case va_through_quantity_decl:
    case va_free_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
        return "quantity";
    default:
        return nullptr;
    }
}

bool exptype_DeclaredWithin(vifNode inObject, SymbolEntry inRegion) {
    if (!vif_HasAttribute(inObject, vifAttr_has_id))
        return false;
    // The walk starts at the object's own entry and climbs the name prefixes. A variable V of a
    // procedure P nested in function F is found through V, P, F, so declarations at any depth
    // inside the function count.
    for (SymbolEntry region = vifGet_has_id(inObject); region != kVifNullNode;
         region = vifGet_has_name_prefix(region))
        if (region == inRegion)
            return true;
    return false;
}

} // namespace

// References from inside a pure function reach only what the function itself declares.
int sem_CheckObjectReference(vifNode inObject, uint32_t inPosition) {
    // Outside a pure function there is no restriction. A result of 1 means the reference may
    // stand, 0 that an error was reported.
    SymbolEntry function = sem_EnclosingPureFunction();
    if (function == kVifNullNode)
        return 1;
    vifNode object = inObject;
    uint32_t position = inPosition;
    // An object reached through access values is judged by the variable holding the outermost
    // access value: P.all.all is reduced step by step to P. A function call as prefix, or a prefix
    // that denotes no variable, ends the check with acceptance.
    while (vif_KindOf(object) == va_allocated) {
        vifNode prefix = vifGet_has_prefix(object);
        if (vif_KindOf(prefix) == va_func_call)
            return 1;
        // The message should point at the prefix being judged, so its position takes over when it
        // has one; zero counts as no position.
        if (prefix != kVifNullNode && vif_HasAttribute(prefix, vifAttr_has_srcpos) &&
            vifGet_has_srcpos(prefix) != 0)
            position = vifGet_has_srcpos(prefix);
        object = sem_DenotedVariable(prefix);
        if (object == kVifNullNode)
            return 1;
    }
    int kind = vif_KindOf(object);
    if (kind == va_simple_attribute_ref || kind == va_indexed_attribute_ref ||
        kind == va_assoc_attribute_ref)
        return 1;
    std::string name = vif_HasAttribute(object, vifAttr_has_id)
                           ? vif_Text(vifGet_has_simple_name(vifGet_has_id(object)))
                           : std::string();
    // This test comes before the one for local declarations, so under VHDL'93 a file object is
    // refused even when the function declares it itself.
    if (gAnalysis.languageIs93 && kind == va_file_decl) {
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal reference to a file object %s in %spure function %s", name.c_str(),
                   sem_FunctionPlace(function), sem_FunctionDesignator(function));
        return 0;
    }
    if (exptype_DeclaredWithin(object, function))
        return 1;
    const char *classWord = exptype_LocalOnlyClass(object);
    // Kinds without a class word, constants among them, may be referenced from a pure function
    // wherever they are declared.
    if (classWord == nullptr)
        return 1;
    msg_Report(SEVERITY_ERROR, position,
               "Illegal reference to %s object %s: object not declared within %sfunction %s",
               classWord, name.c_str(), sem_FunctionPlace(function),
               sem_FunctionDesignator(function));
    return 0;
}
