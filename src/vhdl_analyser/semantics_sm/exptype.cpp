// Expression typing as far as operators, names and aggregates of the analysis built so far need
// it.
#include "vhdl_analyser/semantics_sm/exptype.h"

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/rangtype.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

vifNode exptype_ConstraintOf(vifNode inNode) {
    if (inNode == kVifNullNode)
        return kVifNullNode;
    if (vif_IsMember(va_CONSTRAINT, vif_KindOf(inNode)))
        return inNode;
    return vif_HasAttribute(inNode, vifAttr_has_constraint) ? vifGet_has_constraint(inNode)
                                                            : kVifNullNode;
}

bool exptype_IsArray(vifNode inType) {
    int kind = vif_KindOf(inType);
    return kind == va_constrained_array_type_decl || kind == va_unconstrained_array_type_decl;
}

// STANDIN: a one-dimensional array of an enumeration type stands for both string-like and
// bit-string-like types until their own tests (of character literals of the element type) come
// with the type-comparison rules.
bool exptype_IsStringLike(vifNode inType) {
    if (!exptype_IsArray(inType))
        return false;
    vifNode element = vifGet_has_elem_subtype(inType);
    vifNode elementType = exptype_ConstraintOf(element) != kVifNullNode
                              ? vifGet_is_type(exptype_ConstraintOf(element))
                              : kVifNullNode;
    return vif_KindOf(elementType) == va_enum_type_decl;
}

// A universal type meets an absent type or a type of the kind, unless the universal side is a
// parameter: a universal operator's formal takes no specific type.
bool exptype_UniversalFits(vifNode inOther, vifNode inUniversalNode, int inSpecificKind) {
    return (inOther == kVifNullNode || vif_KindOf(inOther) == inSpecificKind) &&
           vif_KindOf(inUniversalNode) != va_subp_param_decl;
}

// An operand that takes its type from the parameter: overloaded, absent, an aggregate or literal
// of a placeholder type, an allocator, null.
bool exptype_TakesParameterType(vifNode inOperand, bool inNullToo) {
    int kind = vif_KindOf(inOperand);
    return inOperand == kVifNullNode || sem_IsOverloaded(inOperand) ||
           vif_IsMember(va_TOP_LEVEL_AGG, kind) || vif_IsMember(va_SUB_AGG, kind) ||
           kind == va_allocator || (inNullToo && kind == va_null_literal);
}

vifNode exptype_Parameter(vifNode inSubprogram, int inIndex) {
    vifNode found = kVifNullNode;
    int index = 0;
    vif_ForEachElement(vifGet_has_param_s(inSubprogram), [&](vifNode inParameter) {
        if (index++ == inIndex)
            found = inParameter;
    });
    return found;
}

int exptype_Level(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_evaluation_time)
               ? vifGet_has_evaluation_time(inNode)
               : vifEnum::Dynamic_Evaluation;
}

vifNode exptype_Value(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_value)
               ? vifGet_has_value(inNode)
               : kVifNullNode;
}

// STANDIN: the operand's type comes from the parameter by plain resolution; the unconstrained
// view of a constrained array parameter of a predefined operator and the checks of array shapes
// and of logical operand lengths come with the type-check rules.
bool exptype_SettleOperand(vifNode ioOperation, vifNode inParameter, bool inLeft, bool inNullToo) {
    vifNode operand = inLeft ? vifGet_has_left_exp(ioOperation) : vifGet_has_right_exp(ioOperation);
    if (!exptype_TakesParameterType(operand, inNullToo))
        return true;
    vifNode settled = sem_ResolveExpression(operand, sem_TypeOfNode(inParameter));
    if (settled == kVifNullNode)
        return false;
    if (vif_HasAttribute(settled, vifAttr_has_tmp))
        vifSet_has_tmp(settled, kVifEmptyList);
    if (inLeft)
        vifSet_has_left_exp(ioOperation, settled);
    else
        vifSet_has_right_exp(ioOperation, settled);
    return true;
}

vifNode exptype_FixOperation(vifNode ioOperation, vifNode inOperator) {
    bool binary = vif_KindOf(ioOperation) == va_binary_operation;
    vifSet_has_constraint(ioOperation, vifGet_has_constraint(inOperator));
    vifSet_has_tmp(ioOperation, kVifEmptyList);
    vifSet_has_func_name(ioOperation, inOperator);
    if (binary && !exptype_SettleOperand(ioOperation, exptype_Parameter(inOperator, 0), true, true))
        return kVifNullNode;
    if (!exptype_SettleOperand(ioOperation, exptype_Parameter(inOperator, binary ? 1 : 0), false,
                               binary))
        return kVifNullNode;
    vifNode left = binary ? vifGet_has_left_exp(ioOperation) : kVifNullNode;
    vifNode right = vifGet_has_right_exp(ioOperation);
    uint32_t position = vifGet_has_srcpos(ioOperation);
    if (binary && sem_CheckReadAccess(left, msg_NodePosition(left)) == 0)
        return ioOperation;
    if (sem_CheckReadAccess(right, msg_NodePosition(right)) == 0)
        return ioOperation;
    int level = binary ? isstatic_CombineLevels(
                             {exptype_Level(inOperator), exptype_Level(left), exptype_Level(right)})
                       : isstatic_CombineLevels({exptype_Level(inOperator), exptype_Level(right)});
    vifSet_has_evaluation_time(ioOperation, level);
    bool predefined = vif_HasAttribute(inOperator, vifAttr_has_operator);
    int code = predefined ? vifGet_has_operator(inOperator) : -1;
    if (level == vifEnum::Locally_Static_Evaluation && predefined) {
        vifNode value =
            binary ? arith_EvaluateStatic(code, exptype_Value(left), exptype_Value(right), position)
                   : sem_EvaluateStaticUnary(code, exptype_Value(right), position);
        vifSet_has_value(ioOperation, value);
    } else if (binary && code == vifEnum::Exponent &&
               vif_KindOf(sem_TypeOfNode(left)) == va_integer_type_decl &&
               exptype_Level(right) == vifEnum::Locally_Static_Evaluation &&
               vif_KindOf(exptype_Value(right)) == va_int_32_value &&
               vifGet_has_int_32(exptype_Value(right)) < 0) {
        msg_Report(SEVERITY_ERROR, position,
                   "An integer expression cannot be raised to a negative power");
    }
    return ioOperation;
}

} // namespace

bool sem_TypesMatch(vifNode inA, vifNode inB) {
    vifNode constraintA = exptype_ConstraintOf(inA);
    vifNode constraintB = exptype_ConstraintOf(inB);
    if (constraintA == kVifNullNode || constraintB == kVifNullNode)
        return false;
    vifNode typeA = vifGet_is_type(constraintA);
    vifNode typeB = vifGet_is_type(constraintB);
    const AnalysisState &state = gAnalysis;
    if (typeA == typeB)
        return true;
    if (typeA == state.universalIntegerType &&
        exptype_UniversalFits(typeB, inA, va_integer_type_decl))
        return true;
    if (typeA == state.universalRealType &&
        exptype_UniversalFits(typeB, inA, va_floating_type_decl))
        return true;
    if (typeB == state.universalIntegerType &&
        exptype_UniversalFits(typeA, inB, va_integer_type_decl))
        return true;
    if (typeB == state.universalRealType &&
        exptype_UniversalFits(typeA, inB, va_floating_type_decl))
        return true;
    auto placeholderFits = [](vifNode inPlaceholder, vifNode inOther) {
        if (inPlaceholder == sem_StringLiteralType || inPlaceholder == sem_BitStringLiteralType)
            return exptype_IsStringLike(inOther);
        if (inPlaceholder == sem_AggregateType)
            return inOther == kVifNullNode || exptype_IsArray(inOther) ||
                   vif_KindOf(inOther) == va_record_type_decl;
        return false;
    };
    if (placeholderFits(typeA, typeB) || placeholderFits(typeB, typeA))
        return true;
    if ((typeA == sem_NullLiteralType) != (typeB == sem_NullLiteralType)) {
        vifNode other = typeA == sem_NullLiteralType ? typeB : typeA;
        return other == kVifNullNode || vif_KindOf(other) == va_access_type_decl;
    }
    return false;
}

// STANDIN: operations, names of several meanings and null are fixed here; literals, aggregates,
// allocators and composite names and calls come with the type-check and composite-name rules.
vifNode sem_CheckExpressionType(vifNode inExpression, vifNode inInterpretation) {
    switch (vif_KindOf(inExpression)) {
    case va_binary_operation:
    case va_unary_operation:
        return exptype_FixOperation(inExpression, inInterpretation);
    case va_general_used_object:
        return rangtype_RangeAsExpression(inInterpretation, vifGet_has_srcpos(inExpression));
    case va_null_literal:
        vifSet_has_constraint(inExpression,
                              vifGet_has_constraint(sem_TypeOfNode(inInterpretation)));
        return inExpression;
    default:
        sem_RuleNotImplemented();
        return kVifNullNode;
    }
}

// STANDIN: the folding of concatenated literals under the extended language kinds comes with
// the expression analysis in context.
vifNode exputil_AnalyzeExpression(vifList &ioCandidates, vifNode inNode, int &ioClass) {
    const AnalysisState &state = gAnalysis;
    uint32_t position = state.expressionPosition;
    auto notAnExpression = [&](const char *inWhat) {
        msg_Report(SEVERITY_ERROR, position, "Expression error: %s is not an expression", inWhat);
        ioClass = NAME_ERROR;
        return kVifNullNode;
    };
    vifRef firstCell = ioCandidates != kVifEmptyList ? vif_Word(ioCandidates, 1) : 0;
    vifNode first = firstCell != 0 ? vif_Word(firstCell, 3) : kVifNullNode;
    switch (ioClass) {
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return kVifNullNode;
    case NAME_DECLARATION: {
        vifNode declaration = first != kVifNullNode ? first : inNode;
        int kind = vif_KindOf(declaration);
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
            vifNode only = vif_Word(vif_Word(fitting, 1), 3);
            vif_FreeVolatileList(fitting);
            ioClass = NAME_EXPRESSION;
            return rangtype_RangeAsExpression(only, position);
        }
        if (count > 1) {
            vifNode used = vif_NewVolatileNode(va_general_used_object);
            vifSet_has_srcpos(used, position);
            vifSet_has_tmp(used, fitting);
            ioClass = NAME_EXPRESSION;
            return used;
        }
        ioClass = NAME_ERROR;
        if (total != 1)
            return kVifNullNode;
        if (vif_IsMember(va_FUNC_DEF, vif_KindOf(first))) {
            const char *parameter = "";
            vif_ForEachElement(vifGet_has_param_s(first), [&](vifNode inParameter) {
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

// STANDIN: array shapes are checked with the type-check rules.
void sem_CheckArrayShape(vifNode, vifNode) {}

// STANDIN: every object may be referenced until the declaration checks say from where.
int sem_CheckObjectReference(vifNode, uint32_t) {
    return 1;
}

// STANDIN: the subtype an access value designates, read from the access type alone; access
// subtypes and incomplete designated types come with the constraint rules.
vifNode sem_DesignatedConstraint(vifNode inConstraint) {
    vifNode type = inConstraint != kVifNullNode ? vifGet_is_type(inConstraint) : kVifNullNode;
    return vif_KindOf(type) == va_access_type_decl ? vifGet_has_value_constraint(type)
                                                   : kVifNullNode;
}
