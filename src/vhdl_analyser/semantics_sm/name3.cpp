// Tick suffixes. The prefix before a tick is classified once (type mark, scalar, array object,
// signal...); a parenthesis right after the tick is a qualified expression, a designator names an
// attribute, checked against the prefix and built with its type and staticness, its parameter
// supplied by default or read from the parenthesis that follows.
#include "vhdl_analyser/semantics_sm/name3.h"

#include <string>
#include <vector>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/evalattr.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/implicit.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/lstasso1.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/quantities.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// Analyses what follows a tick: name3b_AnalyzeQualifiedOrAttribute classifies the prefix into the
// shared gPrefix, then either name4_NewQualifiedExpression builds T'(x), or
// name3_AnalyzeAttributeName finds the attribute and builds its node. name3b_AnalyzeAttributeArgs
// next decides whether a parenthesis is a parameter or an index, or supplies the defaults when
// there is none. name3b_AnalyzeAttributeParameter reads a written parameter, and
// name4_CompleteAmsAttributeParameters appends the trailing defaults of the multi-parameter
// VHDL-AMS attributes. NameState carries prefix, node and class from step to step, and a class up
// to NAME_ERROR makes the later steps return at once.
const char *const kName3Source = "semantics_sm/name3";

// What the prefix before the tick is; cleared at each tick.
struct AttributePrefixFlags {
    // Set for a type or subtype alone. An object of the type leaves it false, which is how 'BASE
    // tells INTEGER from a variable of type INTEGER.
    bool typeMark = false;
    // Set together with typeMark, so it means a scalar type or subtype and not a scalar object:
    // T'LEFT passes on this flag while X'LEFT of an integer variable X is refused.
    bool scalar = false;
    bool discreteOrPhysical = false;
    // True for an array type mark whose index ranges are known, either from its own declaration or
    // from an index constraint a subtype adds.
    bool constrainedArraySubtype = false;
    // Set for an expression whose type is an array. It is independent of signal, quantity and
    // terminal, so a signal of a vector type has both flags.
    bool arrayObject = false;
    bool signal = false;
    bool quantity = false;
    bool terminal = false;
    bool block = false;
    bool singleSubprogram = false;
};

// Valid from the classification of one prefix until the next tick. A parameter expression may hold
// ticks of its own, so code that runs after such an expression is parsed takes what it needs from
// the attribute node and not from here.
AttributePrefixFlags gPrefix;

// Array types, and array natures (the type of a terminal of one).
bool name3_IsArrayType(vifNode inType) {
    int kind = vif_KindOf(inType);
    return kind == va_constrained_array_type_decl || kind == va_unconstrained_array_type_decl ||
           kind == va_constrained_array_nature_decl || kind == va_unconstrained_array_nature_decl;
}

// Takes the kind from the type behind the constraint, so a subtype gets the flags of its type.
// SUBTYPE byte IS BIT_VECTOR(7 DOWNTO 0) has an unconstrained array type but an effective index
// constraint, so it counts as constrained; BIT_VECTOR itself does not, and its 'LENGTH is refused.
void name3_FlagsOfTypeMark(vifNode inTypeMark) {
    gPrefix.typeMark = true;
    vifNode constraint = vifGet_has_constraint(inTypeMark);
    int kind = vif_KindOf(sem_TypeOfNode(constraint));
    gPrefix.discreteOrPhysical = kind == va_enum_type_decl || kind == va_integer_type_decl ||
                                 kind == va_univ_integer_type_decl || kind == va_physical_type_decl;
    gPrefix.scalar = gPrefix.discreteOrPhysical || kind == va_floating_type_decl ||
                     kind == va_univ_real_type_decl;
    // Array natures have their index ranges as array types have.
    gPrefix.constrainedArraySubtype =
        kind == va_constrained_array_type_decl || kind == va_constrained_array_nature_decl ||
        ((kind == va_unconstrained_array_type_decl || kind == va_unconstrained_array_nature_decl) &&
         vif_KindOf(sem_EffectiveConstraint(constraint)) == va_index_constraint);
}

// Yields an empty string for a declaration without an identifier, so callers can print or compare
// the result without a null test. name3_AnalyzeAttributeName relies on the empty string to choose
// its message without a name.
const char *name3_Name(vifNode inDeclaration) {
    SymbolEntry entry = vif_HasAttribute(inDeclaration, vifAttr_has_id)
                            ? vifGet_has_id(inDeclaration)
                            : kVifNullNode;
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "";
}

// Reports nothing itself, so a caller with a reason to show gives its message first. The
// candidates are released here, and anything needed from them, such as a name for the message,
// must be read before the call.
void name3_Illegal(NameState &ioName) {
    ioName.nameClass = NAME_ILLEGAL;
    ioName.node = kVifNullNode;
    vif_FreeVolatileList(ioName.candidates);
}

// The constraint of the prefix: a type mark's, or an expression's.
vifNode name3_PrefixConstraint(vifNode inPrefix) {
    // A declaration used as a prefix is stored in the attribute wrapped as a named entity, so the
    // wrapper is removed first; a bare declaration or an expression is read as it stands.
    if (vif_KindOf(inPrefix) == va_general_named_entity)
        inPrefix = vifGet_has_named_entity_def(inPrefix);
    return vif_HasAttribute(inPrefix, vifAttr_has_constraint) ? vifGet_has_constraint(inPrefix)
                                                              : kVifNullNode;
}

// A null node or one without an evaluation time counts as dynamic. That is the cautious answer:
// callers fold a value on the locally static level and accept a static parameter up to the
// globally static one.
int name3_Level(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_evaluation_time)
               ? vifGet_has_evaluation_time(inNode)
               : vifEnum::Dynamic_Evaluation;
}

// Range attributes name their attribute by their kind; a user-defined attribute has -1.
int name3_Code(vifNode inAttribute) {
    switch (vif_KindOf(inAttribute)) {
    case va_range_attribute_constraint:
        return vifEnum::Range_Attr;
    case va_reverse_range_attribute_constraint:
        return vifEnum::Reverse_Range_Attr;
    default:
        return constrnt_AttributeNumber(inAttribute);
    }
}

const char *name3_AttributeName(vifNode inAttribute) {
    int code = name3_Code(inAttribute);
    // The two range kinds are named from the code alone, because name3_NewAttribute stores the
    // attribute declaration just on node kinds that have a field for it.
    if (code == vifEnum::Range_Attr || code == vifEnum::Reverse_Range_Attr)
        return code == vifEnum::Range_Attr ? "RANGE" : "REVERSE_RANGE";
    return name3_Name(vifGet_has_attribute(inAttribute));
}

// Builds the dimension that is assumed when none is written. It is typed and marked locally static
// like a literal in the source, so X'LENGTH ends with the same kind of index as X'LENGTH(1).
vifNode name3_UniversalIntegerLiteral(int32_t inValue, uint32_t inPosition) {
    vifNode literal = vif_AllocPermanentNode(va_numeric_value);
    vifSet_has_srcpos(literal, inPosition);
    vifSet_has_constraint(literal, vifGet_has_constraint(gAnalysis.universalIntegerType));
    vifSet_has_value(literal, sem_NewIntegerValue(inValue));
    vifSet_has_evaluation_time(literal, vifEnum::Locally_Static_Evaluation);
    return literal;
}

// The index ranges of an array prefix, and whether they come from an unconstrained type.
std::vector<vifNode> name3_IndexRanges(vifNode inAttribute, bool &outUnconstrained) {
    vifNode type = kVifNullNode;
    bool fromIndexConstraint = false;
    std::vector<vifNode> ranges;
    // The ranges are collected in declaration order, so dimension n of the language is element n -
    // 1 of the vector.
    vif_ForEachElement(
        sem_ArrayIndexConstraint(name3_PrefixConstraint(vifGet_has_attribute_prefix(inAttribute)),
                                 type, fromIndexConstraint),
        [&](vifNode inRange) { ranges.push_back(vifGet_has_constraint(inRange)); });
    // The callee tells whether the ranges came from an index constraint. If they did not, their
    // bounds say nothing about this prefix, and the caller must treat the attribute as dynamic.
    outUnconstrained = !fromIndexConstraint;
    return ranges;
}

// Makes the same call as name3_IndexRanges but keeps the type, which is needed for the text of the
// dimension error.
vifNode name3_ArrayType(vifNode inAttribute) {
    vifNode type = kVifNullNode;
    bool fromIndexConstraint = false;
    sem_ArrayIndexConstraint(name3_PrefixConstraint(vifGet_has_attribute_prefix(inAttribute)), type,
                             fromIndexConstraint);
    return type;
}

// 'RANGE, 'REVERSE_RANGE and 'ASCENDING take their bounds or value from the index range.
void name3b_CopyRangeBounds(vifNode ioAttribute, vifNode inRange, bool inUnconstrained) {
    int code = name3_Code(ioAttribute);
    // 'ASCENDING yields a value and not a range: 1 TO 8 gives 1 and 7 DOWNTO 0 gives 0. The level
    // set here replaces the one the caller stored, so the caller must set its own level before
    // this call. With inUnconstrained the node keeps the caller's level and gets no value.
    if (code == vifEnum::Ascending_Attr) {
        if (inUnconstrained)
            return;
        bool null = vifGet_has_null_range_indicator(inRange) == vifEnum::VIF_Range_Is_Null;
        bool ascending = vifGet_has_direction(inRange) == vifEnum::VIF_Direction_Ascending;
        vifSet_has_value(ioAttribute, sem_NewIntegerValue(!null && ascending ? 1 : 0));
        vifSet_has_evaluation_time(ioAttribute, vifEnum::Locally_Static_Evaluation);
        return;
    }
    // The type and subtype are known even when the bounds are not, so they are copied before the
    // unconstrained case leaves; a loop over such a range can still be typed.
    vifSet_is_type(ioAttribute, vifGet_is_type(inRange));
    vifSet_is_subtype(ioAttribute, vifGet_is_subtype(inRange));
    if (inUnconstrained)
        return;
    bool reverse = code == vifEnum::Reverse_Range_Attr;
    int direction = vifGet_has_direction(inRange);
    // Reversing swaps the two bounds and turns the direction: 7 DOWNTO 0 becomes 0 TO 7. Doing one
    // without the other would make a null range of a full one.
    vifSet_has_left_bound(ioAttribute, reverse ? vifGet_has_right_bound(inRange)
                                               : vifGet_has_left_bound(inRange));
    vifSet_has_right_bound(ioAttribute, reverse ? vifGet_has_left_bound(inRange)
                                                : vifGet_has_right_bound(inRange));
    vifSet_has_direction(ioAttribute, !reverse ? direction
                                      : direction == vifEnum::VIF_Direction_Ascending
                                          ? vifEnum::VIF_Direction_Descending
                                          : vifEnum::VIF_Direction_Ascending);
    // A null range stays null when it is reversed, as 5 TO 3 becomes 3 DOWNTO 5, so the indicator
    // is copied unchanged for both attributes.
    vifSet_has_null_range_indicator(ioAttribute, vifGet_has_null_range_indicator(inRange));
}

// An array attribute of the dimension: its type, staticness and value from that index range.
bool name3_CompleteArrayAttribute(vifNode ioAttribute, int64_t inDimension, vifNode inParameter,
                                  uint32_t inPosition) {
    bool unconstrained = false;
    std::vector<vifNode> ranges = name3_IndexRanges(ioAttribute, unconstrained);
    // Dimensions count from 1. For an array (1 TO 4, 7 DOWNTO 0) the dimension 2 picks 7 DOWNTO 0,
    // while 0 and 3 are reported. The test must come before the subtraction and cast below, where
    // 0 would turn into a huge index.
    if (inDimension < 1 || inDimension > static_cast<int64_t>(ranges.size())) {
        vifNode type = name3_ArrayType(ioAttribute);
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Expression is equal to %ld and does not match any dimension of array type %s "
                   "(having %ld dimensions)",
                   static_cast<long>(inDimension), msg_ExpandedName(type).c_str(),
                   static_cast<long>(ranges.size()));
        return false;
    }
    vifNode range = ranges[static_cast<size_t>(inDimension - 1)];
    int code = name3_Code(ioAttribute);
    vifSet_has_index(ioAttribute, inParameter);
    // Without an index constraint the bounds belong to the actual object, known when the design
    // runs, so the attribute is dynamic whatever level the range of the type has.
    int level = unconstrained ? static_cast<int>(vifEnum::Dynamic_Evaluation) : name3_Level(range);
    vifSet_has_evaluation_time(ioAttribute, level);
    // The result type depends on the attribute: universal integer for 'LENGTH, BOOLEAN for
    // 'ASCENDING, and the index range itself for 'LEFT, 'RIGHT, 'HIGH and 'LOW, whose values are
    // index values. The two range attributes are constraints themselves and get none.
    if (code == vifEnum::Length_Attr)
        vifSet_has_constraint(ioAttribute, vifGet_has_constraint(gAnalysis.universalIntegerType));
    else if (code == vifEnum::Ascending_Attr)
        vifSet_has_constraint(ioAttribute, vifGet_has_constraint(gAnalysis.booleanType));
    else if (code != vifEnum::Range_Attr && code != vifEnum::Reverse_Range_Attr)
        vifSet_has_constraint(ioAttribute, range);
    // These three take their result straight from the range and must not reach the evaluator. The
    // level stored above comes first, because for 'ASCENDING the copy may replace it by locally
    // static.
    if (code == vifEnum::Range_Attr || code == vifEnum::Reverse_Range_Attr ||
        code == vifEnum::Ascending_Attr) {
        name3b_CopyRangeBounds(ioAttribute, range, unconstrained);
        return true;
    }
    // A value is computed at the locally static level. At other levels the node is complete
    // without one, and that is not an error.
    if (level == vifEnum::Locally_Static_Evaluation) {
        int legal = 1;
        evalattr_EvaluateAttribute(ioAttribute, range, legal, inPosition, inPosition);
        return legal != 0;
    }
    return true;
}

// A scalar attribute with its parameter known (or none): staticness and value.
bool name3_CompleteScalarAttribute(vifNode ioAttribute, vifNode inTypeMark, uint32_t inPosition) {
    vifNode parameter = vif_HasAttribute(ioAttribute, vifAttr_has_index)
                            ? vifGet_has_index(ioAttribute)
                            : kVifNullNode;
    int level = name3_Level(inTypeMark);
    // The level is the combination of type and parameter: INTEGER'SUCC(3) can be folded, while
    // INTEGER'SUCC(x) with a variable x is as dynamic as x.
    if (parameter != kVifNullNode)
        level = isstatic_CombineLevels({level, name3_Level(parameter)});
    vifSet_has_evaluation_time(ioAttribute, level);
    vifNode range = sem_EffectiveConstraint(vifGet_has_constraint(inTypeMark));
    if (name3_Code(ioAttribute) == vifEnum::Ascending_Attr) {
        // The last argument tells the copy to leave the value out. Here it stands for a range that
        // is not locally static, not for an unconstrained array.
        name3b_CopyRangeBounds(ioAttribute, range, level != vifEnum::Locally_Static_Evaluation);
        return true;
    }
    if (level != vifEnum::Locally_Static_Evaluation)
        return true;
    int legal = 1;
    // Two positions are passed, the one the caller gives and that of the parameter, so that a
    // message can point at the operand.
    evalattr_EvaluateAttribute(ioAttribute, range, legal, inPosition, msg_NodePosition(parameter));
    return legal != 0;
}

// Node kinds differ in their fields, so position, declaration and constraint are stored where the
// kind has them. Prefix and evaluation time are stored without a test, and a kind passed here must
// have both.
vifNode name3_NewAttribute(int inKind, vifNode inDeclaration, vifNode inPrefix,
                           vifNode inConstraint, int inLevel, uint32_t inPosition) {
    vifNode node = vif_AllocPermanentNode(inKind);
    if (vif_HasAttribute(node, vifAttr_has_srcpos))
        vifSet_has_srcpos(node, inPosition);
    if (vif_HasAttribute(node, vifAttr_has_attribute))
        vifSet_has_attribute(node, inDeclaration);
    vifSet_has_attribute_prefix(node, inPrefix);
    if (vif_HasAttribute(node, vifAttr_has_constraint))
        vifSet_has_constraint(node, inConstraint);
    vifSet_has_evaluation_time(node, inLevel);
    return node;
}

// The checks of attributes read on a formal of a subprogram.
void name3_CheckFormalPrefix(int inCode, vifNode inPrefix, const char *inAttribute) {
    // A prefix that denotes no interface object, such as a local signal or variable, has no mode
    // and nothing to check.
    vifNode formal = sem_DenotedInterfaceObject(inPrefix);
    if (formal == kVifNullNode)
        return;
    // A terminal has no mode; an out quantity may be read.
    int objectClass = vif_HasAttribute(formal, vifAttr_has_class) ? vifGet_has_class(formal) : 0;
    if (objectClass == vifEnum::Terminal_Object)
        return;
    std::string text = lstasso1_InterfaceText(formal);
    switch (vifGet_has_mode(formal)) {
    case vifEnum::In_Mode:
    case vifEnum::Inout_Mode:
        // The comparison relies on the numbers of the signal-valued attributes lying together,
        // from 'DELAYED to 'TRANSACTION. It applies to subprogram parameters; a port of mode IN
        // may be read through the same attributes.
        if (vif_KindOf(formal) == va_subp_param_decl && inCode >= vifEnum::Delayed_Attr &&
            inCode <= vifEnum::Transaction_Attr)
            msg_Report(SEVERITY_ERROR, gAnalysis.currentPosition,
                       "Reading signal-valued attribute '%s on formal signal parameter %s is not "
                       "allowed",
                       inAttribute, text.c_str());
        break;
    case vifEnum::Buffer_Mode:
        break;
    case vifEnum::Out_Mode:
        // Two number ranges are forbidden on an OUT formal, the signal attributes up to
        // 'LAST_VALUE and the VHDL-AMS ones up to 'INTEG. Attributes outside them, such as
        // 'LENGTH, do not read the value of the formal and pass.
        if (objectClass != vifEnum::Quantity_Object &&
            ((inCode >= vifEnum::Delayed_Attr && inCode <= vifEnum::Last_Value_Attr) ||
             (inCode >= vifEnum::Reference_Attr && inCode <= vifEnum::Integ_Attr)))
            msg_Report(SEVERITY_ERROR, gAnalysis.currentPosition,
                       "Reading attribute '%s on formal %s of mode OUT is not allowed", inAttribute,
                       text.c_str());
        break;
    case vifEnum::Linkage_Mode:
        msg_Report(SEVERITY_ERROR, gAnalysis.currentPosition,
                   "Reading any attribute on formal %s of mode LINKAGE is not allowed",
                   text.c_str());
        break;
    default:
        sem_RuleNotImplemented(kName3Source, __LINE__);
    }
}

// The prefix of a predefined attribute fits the attribute, or the message names what it must be.
const char *name3_PrefixRefusal(int inCode) {
    const AttributePrefixFlags &p = gPrefix;
    switch (inCode) {
    case vifEnum::Base_Attr:
        return p.typeMark ? nullptr : "a type or subtype";
    case vifEnum::Left_Attr:
    case vifEnum::Right_Attr:
    case vifEnum::High_Attr:
    case vifEnum::Low_Attr:
    case vifEnum::Ascending_Attr:
        // Three kinds of prefix fit here but two for 'LENGTH and the range attributes below,
        // because a scalar type has bounds but no length: INTEGER'LEFT passes and INTEGER'LENGTH
        // does not.
        return p.scalar || p.constrainedArraySubtype || p.arrayObject
                   ? nullptr
                   : "a scalar or constrained array subtype or an array object";
    case vifEnum::Pos_Attr:
    case vifEnum::Val_Attr:
    case vifEnum::Succ_Attr:
    case vifEnum::Pred_Attr:
    case vifEnum::Leftof_Attr:
    case vifEnum::Rightof_Attr:
        return p.discreteOrPhysical ? nullptr : "a discrete or physical type or subtype";
    case vifEnum::Range_Attr:
    case vifEnum::Reverse_Range_Attr:
    case vifEnum::Length_Attr:
        return p.constrainedArraySubtype || p.arrayObject
                   ? nullptr
                   : "an array object or a constrained array subtype";
    case vifEnum::Delayed_Attr:
        return p.signal || p.quantity ? nullptr : "a quantity or a signal";
    case vifEnum::Behavior_Attr:
    case vifEnum::Structure_Attr:
        return p.block ? nullptr : "a block label or an architecture name";
    case vifEnum::Image_Attr:
    case vifEnum::Value_Attr:
        return p.scalar ? nullptr : "a scalar type or subtype";
    case vifEnum::Simple_Name_Attr:
    case vifEnum::Instance_Name_Attr:
    case vifEnum::Path_Name_Attr:
        // These names exist for any named item, so no flag is tested.
        return nullptr;
    default:
        // The attributes that are left need a signal. The VHDL-AMS ones do not come here, as
        // name3_BuildPredefined hands them to name3_BuildAms first.
        return p.signal ? nullptr : "a signal";
    }
}

// A REAL literal of the value, locally static.
vifNode name3_RealLiteral(double inValue, uint32_t inPosition) {
    vifNode literal = vif_AllocPermanentNode(va_numeric_value);
    vifSet_has_constraint(literal, vifGet_has_constraint(gAnalysis.realType));
    vifSet_has_value(literal, sem_NewRealValue(inValue));
    vifSet_has_evaluation_time(literal, vifEnum::Locally_Static_Evaluation);
    vifSet_has_srcpos(literal, inPosition);
    return literal;
}

// The first parameter finds the empty list and creates one, which is why the list is stored back
// after each append. The order of the calls is the order of the parameters, so defaults must be
// appended after the written ones.
void name3_AppendParameter(vifNode ioAttribute, vifNode inParameter) {
    vifList parameters = vifGet_has_index_exp_s(ioAttribute);
    if (parameters == kVifEmptyList)
        parameters = vif_NewList(va_NAME_EXP);
    vif_Append(parameters, va_NAME_EXP, inParameter);
    vifSet_has_index_exp_s(ioAttribute, parameters);
}

bool name3_IsCompositeType(vifNode inType) {
    return name3_IsArrayType(inType) || vif_KindOf(inType) == va_record_type_decl;
}

// The attributes of VHDL-AMS quantities and terminals, and the signal attributes 'RAMP and
// 'SLEW ('ACROSS and 'THROUGH of natures are read by the name rule).
bool name3_BuildAms(NameState &ioName, vifNode inDeclaration, int inCode) {
    const AnalysisState &state = gAnalysis;
    const AttributePrefixFlags &p = gPrefix;
    const char *attribute = name3_Name(inDeclaration);
    uint32_t position = ioName.position;
    vifNode prefix = ioName.prefixNode;
    const char *refusal = nullptr;
    switch (inCode) {
    case vifEnum::Reference_Attr:
    case vifEnum::Contribution_Attr:
        refusal = p.terminal ? nullptr : "a terminal";
        break;
    case vifEnum::Ramp_Attr:
        refusal = p.signal ? nullptr : "a signal";
        break;
    case vifEnum::Slew_Attr:
        refusal = p.signal || p.quantity ? nullptr : "a quantity or a signal";
        break;
    case vifEnum::Tolerance_Attr:
        // A subtype names the tolerance group its quantities take.
        refusal =
            p.quantity || p.terminal ||
                    (p.typeMark && vif_KindOf(sem_TypeOfNode(vifGet_has_constraint(prefix))) ==
                                       va_floating_type_decl)
                ? nullptr
                : "a quantity, a terminal or a floating-point subtype";
        break;
    case vifEnum::Across_Attr:
    case vifEnum::Through_Attr:
        // Refused whatever the prefix is, since a nature has been handled before this point and
        // anything else is wrong.
        refusal = "a nature";
        break;
    default:
        refusal = p.quantity ? nullptr : "a quantity object";
        break;
    }
    if (refusal != nullptr) {
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal prefix of predefined attribute '%s: prefix must be %s", attribute,
                   refusal);
        return false;
    }
    // The default result has the type of the prefix, as for Q'DOT or Q'ZOH. The cases of the
    // second switch below replace it where the result is something else.
    vifNode typeConstraint = name3_PrefixConstraint(prefix);
    const char *staticWord = nullptr;
    switch (inCode) {
    case vifEnum::ZOH_Attr:
        staticWord = "'ZOH";
        break;
    case vifEnum::LTF_Attr:
    case vifEnum::ZTF_Attr:
        staticWord = "'ZOH, 'LTF or 'ZTF";
        break;
    case vifEnum::Dot_Attr:
    case vifEnum::Integ_Attr:
        staticWord = "'DOT or 'INTEG";
        break;
    case vifEnum::Above_Attr:
        staticWord = "'ABOVE";
        break;
    case vifEnum::Ramp_Attr:
        staticWord = "'RAMP";
        break;
    case vifEnum::Slew_Attr:
        staticWord = "'SLEW";
        break;
    default:
        break;
    }
    // The message goes to the position of the prefix and not to the designator, because the prefix
    // is what has to change.
    if (staticWord != nullptr && !isstatic_IsStaticPrefix(prefix))
        msg_ReportAtNode(SEVERITY_ERROR, prefix,
                         "Prefix of the %s predefined attribute must have a static name",
                         staticWord);
    // 'ZOH and 'DOT are absent on purpose from this test: they also take a composite quantity,
    // while 'LTF, 'ZTF and 'ABOVE work on one scalar value.
    bool scalarOnly =
        inCode == vifEnum::LTF_Attr || inCode == vifEnum::ZTF_Attr || inCode == vifEnum::Above_Attr;
    if (scalarOnly && name3_IsCompositeType(sem_TypeOfNode(prefix)))
        msg_Report(SEVERITY_ERROR, position,
                   "Prefix of the %s predefined attribute must be of a scalar type",
                   inCode == vifEnum::Above_Attr ? "'ABOVE" : "'LTF or 'ZTF");
    int kind = va_simple_attribute_ref;
    vifNode constraint = typeConstraint;
    int level = vifEnum::Dynamic_Evaluation;
    ioName.attributeWithParameter = false;
    switch (inCode) {
    case vifEnum::Reference_Attr:
    case vifEnum::Contribution_Attr:
        // A terminal has a nature and not a value type, so the constraint of the prefix cannot be
        // used; the type comes from the branch quantity the attribute stands for, and the flag
        // picks which of the two.
        constraint = sem_BranchQuantityConstraint(prefix, inCode == vifEnum::Reference_Attr);
        break;
    case vifEnum::ZOH_Attr:
    case vifEnum::LTF_Attr:
    case vifEnum::ZTF_Attr:
    case vifEnum::Ramp_Attr:
    case vifEnum::Slew_Attr:
        // This kind holds a list of parameters, which name3_AnalyzeAmsParameter fills one by one.
        // 'ABOVE below takes a single one in has_index and therefore uses the indexed kind.
        kind = va_assoc_attribute_ref;
        ioName.attributeWithParameter = true;
        break;
    case vifEnum::Above_Attr:
        kind = va_indexed_attribute_ref;
        constraint = vifGet_has_constraint(state.booleanType);
        ioName.attributeWithParameter = true;
        break;
    case vifEnum::Tolerance_Attr:
        constraint = vifGet_has_constraint(state.stringType);
        // The tolerance group is a string fixed once the design is elaborated, hence globally
        // static and not dynamic like the other results here.
        level = vifEnum::Globally_Static_Evaluation;
        break;
    default: // 'DOT, 'INTEG
        break;
    }
    ioName.nameClass = NAME_EXPRESSION;
    // Among the attributes accepted above, 'TOLERANCE is the one that takes a type mark, and a
    // declaration must be wrapped as a named entity to stand in an attribute node.
    vifNode named = p.typeMark ? sem_NewNamedEntity(prefix, position) : prefix;
    ioName.node = name3_NewAttribute(kind, inDeclaration, named, constraint, level, position);
    if (vif_FirstElement(ioName.candidates) != kVifNullNode)
        vif_FreeVolatileList(ioName.candidates);
    if (!p.typeMark)
        name3_CheckFormalPrefix(inCode, prefix, attribute);
    return true;
}

// S'LAST_EVENT and S'LAST_ACTIVE under VHDL-AMS read as TIME or as REAL: two readings that the
// context chooses between.
void name3_TimeOrRealReading(NameState &ioName, vifNode inDeclaration, vifNode inPrefix) {
    const AnalysisState &state = gAnalysis;
    vifList readings = kVifEmptyList;
    for (vifNode type : {state.timeType, state.realType}) {
        vifNode reading = vif_NewVolatileNode(va_simple_attribute_ref);
        vifSet_has_srcpos(reading, ioName.position);
        vifSet_has_attribute(reading, inDeclaration);
        vifSet_has_attribute_prefix(reading, inPrefix);
        vifSet_has_constraint(reading, vifGet_has_constraint(type));
        vifSet_has_evaluation_time(reading, vifEnum::Dynamic_Evaluation);
        vif_AppendVolatile(readings, va_ITEM, reading);
    }
    vifNode used = vif_NewVolatileNode(va_general_used_object);
    vifSet_has_srcpos(used, ioName.position);
    vifSet_has_tmp(used, readings);
    ioName.node = used;
}

// The node of a predefined attribute whose prefix fits it; false after a message.
// A prefix that is a declaration rather than a name of an object: the attribute wraps it as a
// named entity.
bool name3_IsDeclarationPrefix(vifNode inPrefix) {
    // Type marks, labels, library units and subprograms are declarations. Such a prefix also skips
    // the implicit dereference and the check of formal modes, which make sense for a value or
    // object.
    int kind = vif_KindOf(inPrefix);
    return vif_IsMember(va_TYPE_MARK_DECL, kind) || kind == va_label_decl ||
           vif_IsMember(va_VHDL_LIBRARY_UNIT_ITEM, kind) || vif_IsMember(va_SUBP_DEF, kind);
}

// Runs in a fixed order: VHDL-AMS attributes leave first, an access prefix is dereferenced, the
// prefix is checked, and then a switch chooses node kind, result type and level. Attributes with a
// parameter stay incomplete here, and the argument steps finish them.
bool name3_BuildPredefined(NameState &ioName, vifNode inDeclaration, int inCode) {
    AnalysisState &state = gAnalysis;
    const char *attribute = name3_Name(inDeclaration);
    uint32_t position = ioName.position;
    // The numbers of the VHDL-AMS attributes start at 'REFERENCE, so one comparison separates them
    // from the rest.
    if (inCode >= vifEnum::Reference_Attr)
        return name3_BuildAms(ioName, inDeclaration, inCode);
    if ((inCode == vifEnum::Behavior_Attr || inCode == vifEnum::Structure_Attr) &&
        state.languageIs93) {
        msg_Report(SEVERITY_ERROR, position, "Predefined attribute '%s has been removed in VHDL'93",
                   attribute);
        return false;
    }
    // An access value stands for the object it designates (L'LENGTH of a LINE).
    if (inCode < vifEnum::Simple_Name_Attr && !name3_IsDeclarationPrefix(ioName.prefixNode) &&
        vif_KindOf(sem_TypeOfNode(ioName.prefixNode)) == va_access_type_decl) {
        ioName.prefixNode = sem_NewAllocatedName(ioName.prefixNode, position);
        gPrefix.arrayObject = name3_IsArrayType(sem_TypeOfNode(ioName.prefixNode));
    }
    const char *refusal = name3_PrefixRefusal(inCode);
    if (refusal != nullptr) {
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal prefix of predefined attribute '%s: prefix must be %s", attribute,
                   refusal);
        return false;
    }
    vifNode prefix = ioName.prefixNode;
    // Taken once from the final prefix, after a possible dereference. It decides both the wrapping
    // of the prefix and, at the end, whether the mode of a formal is checked.
    bool declared = name3_IsDeclarationPrefix(prefix);
    vifNode named = declared ? sem_NewNamedEntity(prefix, position) : prefix;
    vifNode typeConstraint = name3_PrefixConstraint(prefix);
    auto typeOf = [](vifNode inTypeMark) { return vifGet_has_constraint(inTypeMark); };
    int kind = va_indexed_attribute_ref;
    vifNode constraint = kVifNullNode;
    int level = vifEnum::Dynamic_Evaluation;
    ioName.nameClass = NAME_EXPRESSION;
    ioName.attributeWithParameter = false;
    switch (inCode) {
    case vifEnum::Base_Attr:
        // T'BASE makes no attribute node. The base type replaces the candidates and the name
        // becomes a declaration again, so the next tick classifies it like a written type mark.
        // isBaseAttribute lets the argument step insist on that tick.
        vif_FreeVolatileList(ioName.candidates);
        vif_AppendVolatile(ioName.candidates, va_ITEM, sem_BaseTypeOf(prefix));
        ioName.node = kVifNullNode;
        ioName.nameClass = NAME_DECLARATION;
        ioName.isBaseAttribute = true;
        return true;
    case vifEnum::Left_Attr:
    case vifEnum::Right_Attr:
    case vifEnum::High_Attr:
    case vifEnum::Low_Attr:
    case vifEnum::Ascending_Attr:
        // On a scalar type these take no parameter and have the type itself as result, or BOOLEAN
        // for 'ASCENDING. On an array a dimension may follow, so the constraint stays null until
        // name3_CompleteArrayAttribute knows the index range.
        if (gPrefix.scalar) {
            kind = va_simple_attribute_ref;
            constraint =
                inCode == vifEnum::Ascending_Attr ? typeOf(state.booleanType) : typeConstraint;
        } else {
            ioName.attributeWithParameter = true;
        }
        break;
    case vifEnum::Pos_Attr:
        constraint = typeOf(state.universalIntegerType);
        ioName.attributeWithParameter = true;
        break;
    case vifEnum::Val_Attr:
    case vifEnum::Succ_Attr:
    case vifEnum::Pred_Attr:
    case vifEnum::Leftof_Attr:
    case vifEnum::Rightof_Attr:
    case vifEnum::Value_Attr:
        // The result belongs to the prefix type while the parameter may not: T'VAL takes an
        // integer and T'VALUE a string. The expected parameter type is chosen later, in
        // name3b_AnalyzeAttributeParameter.
        constraint = typeConstraint;
        ioName.attributeWithParameter = true;
        break;
    case vifEnum::Image_Attr:
        constraint = typeOf(state.stringType);
        ioName.attributeWithParameter = true;
        break;
    case vifEnum::Range_Attr:
    case vifEnum::Reverse_Range_Attr:
        kind = inCode == vifEnum::Range_Attr ? va_range_attribute_constraint
                                             : va_reverse_range_attribute_constraint;
        // A range is not a value, so it gets a name class of its own; a further tick after it is
        // refused by the classification.
        ioName.nameClass = NAME_RANGE;
        ioName.attributeWithParameter = true;
        break;
    case vifEnum::Length_Attr:
        ioName.attributeWithParameter = true;
        break;
    case vifEnum::Delayed_Attr:
        constraint = typeConstraint;
        ioName.attributeWithParameter = true;
        break;
    case vifEnum::Stable_Attr:
    case vifEnum::Quiet_Attr:
        constraint = typeOf(state.booleanType);
        ioName.attributeWithParameter = true;
        break;
    case vifEnum::Transaction_Attr:
        kind = va_simple_attribute_ref;
        constraint = typeOf(state.bitType);
        break;
    case vifEnum::Event_Attr:
    case vifEnum::Active_Attr:
    case vifEnum::Driving_Attr:
        kind = va_simple_attribute_ref;
        constraint = typeOf(state.booleanType);
        break;
    case vifEnum::Last_Event_Attr:
    case vifEnum::Last_Active_Attr:
        kind = va_simple_attribute_ref;
        constraint = typeOf(state.timeType);
        break;
    case vifEnum::Last_Value_Attr:
    case vifEnum::Driving_Value_Attr:
        kind = va_simple_attribute_ref;
        constraint = typeConstraint;
        break;
    case vifEnum::Behavior_Attr:
    case vifEnum::Structure_Attr:
        kind = va_simple_attribute_ref;
        constraint = typeOf(state.booleanType);
        // These depend on the architecture and not on signal values, so they are globally static,
        // while the signal attributes keep the dynamic level set before the switch.
        level = vifEnum::Globally_Static_Evaluation;
        break;
    default: // 'SIMPLE_NAME, 'INSTANCE_NAME, 'PATH_NAME
        kind = va_simple_attribute_ref;
        constraint = typeOf(state.stringType);
        // A simple name can be read from the declaration at once. Instance and path names depend
        // on where the unit stands in the elaborated hierarchy and are fixed later.
        level = inCode == vifEnum::Simple_Name_Attr ? vifEnum::Locally_Static_Evaluation
                                                    : vifEnum::Globally_Static_Evaluation;
        break;
    }
    // The range test depends on the attribute numbers running without a gap from 'DELAYED to
    // 'LAST_VALUE; the two driving attributes lie outside it and are named singly. 'DELAYED of a
    // quantity falls under it too, so its prefix also needs a static name.
    bool signalAttribute =
        (inCode >= vifEnum::Delayed_Attr && inCode <= vifEnum::Last_Value_Attr) ||
        inCode == vifEnum::Driving_Attr || inCode == vifEnum::Driving_Value_Attr;
    if (signalAttribute && !isstatic_IsStaticPrefix(prefix))
        msg_ReportAtNode(SEVERITY_ERROR, prefix,
                         "Prefix of the %s predefined attribute must have a static name",
                         inCode == vifEnum::Delayed_Attr ? "'DELAYED"
                         : inCode <= vifEnum::Quiet_Attr ? "'QUIET, 'STABLE or 'DELAYED"
                         : inCode == vifEnum::Last_Event_Attr || inCode == vifEnum::Last_Active_Attr
                             ? "'LAST_EVENT or 'LAST_ACTIVE"
                             : "'EVENT, 'ACTIVE, 'TRANSACTION, 'LAST_VALUE, 'DRIVING_VALUE or "
                               "'DRIVING");
    vifNode node = name3_NewAttribute(kind, inDeclaration, named, constraint, level, position);
    ioName.node = node;
    // Under VHDL-AMS the node just stored in ioName is replaced by the pair of readings. This has
    // to follow the assignment above, which would otherwise undo it.
    if (state.languageIsAms &&
        (inCode == vifEnum::Last_Event_Attr || inCode == vifEnum::Last_Active_Attr))
        name3_TimeOrRealReading(ioName, inDeclaration, named);
    // A scalar attribute without a parameter has what it needs and is finished now. The indexed
    // kinds wait for the dimension or operand.
    if (kind == va_simple_attribute_ref && gPrefix.scalar && !signalAttribute)
        name3_CompleteScalarAttribute(node, prefix, position);
    else if (inCode == vifEnum::Simple_Name_Attr) {
        int legal = 1;
        evalattr_EvaluateAttribute(node, kVifNullNode, legal, position, position);
    }
    if (vif_FirstElement(ioName.candidates) != kVifNullNode)
        vif_FreeVolatileList(ioName.candidates);
    if (!declared)
        name3_CheckFormalPrefix(inCode, prefix, attribute);
    return true;
}

// The declaration a prefix names, through aliases and used names, whose specifications may
// decorate it.
vifNode name3_DecoratedDeclaration(vifNode inPrefix) {
    // Wrappers may be nested, so the loop goes on until none is left: an alias of a used name
    // leads to the used object and then to its declaration. The result can be null when a link is,
    // and name3_BuildUserDefined tests for that.
    for (;;) {
        switch (vif_KindOf(inPrefix)) {
        case va_alias_decl:
            inPrefix = vifGet_has_aliased_object(inPrefix);
            break;
        case va_general_used_object:
            inPrefix = vifGet_has_obj_def(inPrefix);
            break;
        case va_general_named_entity:
            inPrefix = vifGet_has_named_entity_def(inPrefix);
            break;
        default:
            return inPrefix;
        }
    }
}

// A user-defined attribute of the prefix, which hides a predefined one of the same name.
bool name3_BuildUserDefined(NameState &ioName, const std::string &inDesignator) {
    vifNode prefix = ioName.prefixNode;
    vifNode declaration = name3_DecoratedDeclaration(prefix);
    if (declaration == kVifNullNode || !vif_HasAttribute(declaration, vifAttr_has_user_att_s))
        return false;
    vifNode specification = kVifNullNode;
    // The first specification with the designator is kept. The traversal goes through the rest of
    // the list too, hence the test that none has been chosen yet.
    vif_ForEachElement(vifGet_has_user_att_s(declaration), [&](vifNode inSpecification) {
        vifNode attribute = vifGet_has_attribute_def(inSpecification);
        if (specification == kVifNullNode && attribute != kVifNullNode &&
            inDesignator == name3_Name(attribute))
            specification = inSpecification;
    });
    if (specification == kVifNullNode)
        return false;
    vifNode attribute = vifGet_has_attribute_def(specification);
    vifNode value = vifGet_has_value_exp(specification);
    vifNode node = vif_AllocPermanentNode(va_simple_attribute_ref);
    vifSet_has_srcpos(node, ioName.position);
    vifSet_has_attribute(node, attribute);
    vifSet_has_attribute_prefix(node, name3_IsDeclarationPrefix(prefix)
                                          ? sem_NewNamedEntity(prefix, ioName.position)
                                          : prefix);
    // With a known expression the attribute takes its subtype and level, and its value as well if
    // that is locally static. Without one it falls back on the declared type of the attribute and
    // is taken as globally static.
    if (value != kVifNullNode) {
        vifSet_has_constraint(node, vifGet_has_constraint(value));
        int level = name3_Level(value);
        vifSet_has_evaluation_time(node, level);
        if (level == vifEnum::Locally_Static_Evaluation &&
            vif_HasAttribute(value, vifAttr_has_value))
            vifSet_has_value(node, vifGet_has_value(value));
    } else {
        vifSet_has_constraint(node, vifGet_has_constraint(attribute));
        vifSet_has_evaluation_time(node, vifEnum::Globally_Static_Evaluation);
    }
    // A linkage formal may not be read in any way, so this mode is checked here too. The other
    // modes set no limit for a user-defined attribute, whose value does not come from the object.
    vifNode formal = sem_DenotedInterfaceObject(prefix);
    if (formal != kVifNullNode && vifGet_has_mode(formal) == vifEnum::Linkage_Mode)
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Reading any attribute on formal %s of mode LINKAGE is not allowed",
                   lstasso1_InterfaceText(formal).c_str());
    vif_FreeVolatileList(ioName.candidates);
    ioName.attributeDecl = attribute;
    ioName.node = node;
    ioName.nameClass = NAME_EXPRESSION;
    return true;
}

// One parameter of 'ZOH, 'LTF, 'ZTF, 'RAMP or 'SLEW: REAL, but for the coefficient vectors of
// 'LTF and 'ZTF; each must be static.
void name3_AnalyzeAmsParameter(AssociationList &ioList) {
    vifNode node = ioList.node;
    uint32_t position = lex_TokenPosition();
    int code = name3_Code(node);
    // elementCount is the number of parameters read before this one. 'ZTF therefore takes vectors
    // at counts 0 and 1, the two coefficient lists, and a REAL at counts 2 and 3, the sampling
    // period and the initial delay.
    bool vector =
        code == vifEnum::LTF_Attr || (code == vifEnum::ZTF_Attr && ioList.elementCount < 2);
    vifList candidates = sem_NewScratchList();
    vifNode parsed = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, parsed, modeClass);
    vifNode expected = vector ? gAnalysis.realVectorType : gAnalysis.realType;
    vifNode parameter = sem_AnalyzeExpressionOfType(candidates, parsed, modeClass, expected);
    // The scratch list is released before the result is tested, so each of the returns below
    // leaves none behind.
    sem_FreeScratchList(candidates);
    if (parameter == kVifNullNode) {
        // SUFFIX_NONE is how a failed parameter is passed back: the function returns nothing, and
        // the list itself records that it is no longer usable.
        ioList.kind = SUFFIX_NONE;
        return;
    }
    if (name3_Level(parameter) > vifEnum::Globally_Static_Evaluation) {
        msg_Report(SEVERITY_ERROR, position, "Expression must be static");
        ioList.kind = SUFFIX_NONE;
        return;
    }
    name3_AppendParameter(node, parameter);
}

// The predefined unary '-' of REAL.
vifNode name3_RealNegation() {
    vifList found = kVifEmptyList;
    sem_LookupInRegion(gAnalysis.standardPackageEntry, sem_OperatorDesignator(vifEnum::Minus),
                       found);
    vifNode negation = kVifNullNode;
    vif_ForEachElement(found, [&](vifNode inOperator) {
        vifList parameters = vifGet_has_param_s(inOperator);
        if (vif_KindOf(inOperator) == va_implicit_operator_decl &&
            vif_FirstElement(parameters) == vif_LastElement(parameters) &&
            sem_TypeOfNode(vif_FirstElement(parameters)) == gAnalysis.realType)
            negation = inOperator;
    });
    vif_FreeVolatileList(found);
    return negation;
}

} // namespace

// Belongs after the last written parameter, when the count tells which defaults are missing. False
// is returned for 'ZTF with too few parameters; in the other cases the list is complete or needs
// nothing.
bool name4_CompleteAmsAttributeParameters(vifNode ioAttribute) {
    std::vector<vifNode> parameters;
    // The parameters are copied out first, so the counts tested below are those of the source and
    // do not change as defaults are appended.
    vif_ForEachElement(vifGet_has_index_exp_s(ioAttribute),
                       [&](vifNode inParameter) { parameters.push_back(inParameter); });
    uint32_t position = vifGet_has_srcpos(ioAttribute);
    switch (name3_Code(ioAttribute)) {
    case vifEnum::ZOH_Attr:
        // A missing initial delay is 0.0: Q'ZOH(t) becomes Q'ZOH(t, 0.0).
        if (parameters.size() == 1)
            name3_AppendParameter(ioAttribute, name3_RealLiteral(0.0, position));
        return true;
    case vifEnum::ZTF_Attr:
        // The two coefficient vectors and the sampling period have no default. With exactly these
        // three the initial delay is appended as 0.0, and with four nothing is added.
        if (parameters.size() < 3) {
            msg_Report(SEVERITY_ERROR, position,
                       "Expecting parameter: %s is a predefined attribute of kind function", "ZTF");
            return false;
        }
        if (parameters.size() == 3)
            name3_AppendParameter(ioAttribute, name3_RealLiteral(0.0, position));
        return true;
    case vifEnum::Ramp_Attr:
        if (parameters.size() == 1) {
            // The falling time defaults to the rising time, S'RAMP(t) to S'RAMP(t, t). The tree is
            // copied so that the two parameters do not share one node.
            vifNode copy = kVifNullNode;
            vif_CopyTree(parameters[0], copy);
            name3_AppendParameter(ioAttribute, copy);
        }
        return true;
    case vifEnum::Slew_Attr: {
        if (parameters.size() != 1)
            return true;
        // The falling slope defaults to the rising one negated.
        vifNode rising = parameters[0];
        // Built as a real unary operation and not just as a value, because the rising slope may be
        // known later, at elaboration: S'SLEW(r) becomes S'SLEW(r, -r). The operand is a copy, and
        // type and level are those of the rising slope.
        vifNode falling = vif_AllocPermanentNode(va_unary_operation);
        vifSet_has_func_name(falling, name3_RealNegation());
        vifNode operand = kVifNullNode;
        vif_CopyTree(rising, operand);
        vifSet_has_right_exp(falling, operand);
        vifSet_has_constraint(falling, vifGet_has_constraint(rising));
        vifSet_has_evaluation_time(falling, name3_Level(rising));
        vifSet_has_srcpos(falling, position);
        // The value is added when the rising slope already has a REAL one: 2.0 gives -2.0.
        // Otherwise the operation stays to be evaluated later.
        vifNode value = sem_StaticValueOf(rising);
        if (vif_KindOf(value) == va_real_value)
            vifSet_has_value(falling, sem_NewRealValue(-vif_ReadDouble(vifGet_has_double(value))));
        name3_AppendParameter(ioAttribute, falling);
        return true;
    }
    default:
        return true;
    }
}

// Runs when the tick has been read, so the current token is a parenthesis for a qualified
// expression or the designator of an attribute. The outcome is prefixNode together with gPrefix; a
// prefix that cannot stand before a tick is reported and the name made illegal.
void name3b_AnalyzeQualifiedOrAttribute(NameState &ioName) {
    // Cleared before any case can return, so that flags of an earlier prefix do not leak into this
    // one.
    gPrefix = AttributePrefixFlags();
    bool parenthesis = lex_TokenCode == TOKEN_LEFT_PAREN;
    ioName.prefixNode = kVifNullNode;
    switch (ioName.nameClass) {
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return;
    // The declaration comes from the candidates, or from the node when that list is empty. After
    // T'BASE the list holds the base type, so T'BASE'LEFT passes through here as well. A type mark
    // serves both meanings of the tick, any other declaration just an attribute.
    case NAME_DECLARATION: {
        vifNode declaration = vif_FirstElement(ioName.candidates);
        if (declaration == kVifNullNode)
            declaration = ioName.node;
        if (vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(declaration))) {
            name3_FlagsOfTypeMark(declaration);
        } else if (parenthesis) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Illegal qualified expression: %s is not a type mark",
                       name3_Name(declaration));
            name3_Illegal(ioName);
            return;
        } else {
            gPrefix.block = vif_KindOf(declaration) == va_label_decl ||
                            vif_KindOf(declaration) == va_architecture_body;
        }
        ioName.prefixNode = declaration;
        return;
    }
    case NAME_EXPRESSION: {
        vifNode node = ioName.node;
        if (parenthesis) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Illegal qualified expression: %s is not a type mark", "prefix");
            name3_Illegal(ioName);
            return;
        }
        // An attribute needs one definite prefix, and nothing in the context of a tick could
        // choose between readings, so the candidates are listed and the name given up.
        if (sem_IsOverloaded(node)) {
            messages_ListCandidates(CANDIDATES_PREFIX, vifGet_has_tmp(node), ioName.position);
            name3_Illegal(ioName);
            return;
        }
        int kind = vif_KindOf(node);
        // These kinds can denote an object, and what they denote sets the flags. An allocated
        // object and a function call pass without them: they have attributes of their type, such
        // as 'LENGTH, but are neither signal, quantity nor terminal.
        if (kind == va_general_used_object || kind == va_indexed ||
            kind == va_indexed_attribute_ref || kind == va_selected_element ||
            kind == va_simple_attribute_ref || kind == va_slice) {
            gPrefix.signal = sem_DenotedSignal(node) != kVifNullNode;
            gPrefix.quantity = sem_DenotedQuantity(node) != kVifNullNode;
            gPrefix.terminal = sem_DenotedTerminal(node) != kVifNullNode;
        } else if (kind != va_allocated && kind != va_func_call) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Illegal attribute prefix (unexpected tick)");
            name3_Illegal(ioName);
            return;
        }
        // An access value that designates an array stands for that array (an implicit
        // dereference), as L'LENGTH of a LINE reads.
        if (vif_KindOf(sem_TypeOfNode(node)) == va_access_type_decl &&
            name3_IsArrayType(
                sem_TypeOfNode(sem_DesignatedConstraint(vifGet_has_constraint(node)))))
            node = sem_NewAllocatedName(node, ioName.position);
        // Read after the possible dereference, so a LINE counts as the array it designates.
        gPrefix.arrayObject = name3_IsArrayType(sem_TypeOfNode(node));
        ioName.prefixNode = node;
        return;
    }
    case NAME_RANGE:
        msg_Report(SEVERITY_ERROR, ioName.position,
                   parenthesis ? "Illegal qualified expression: prefix is not a type mark"
                               : "Illegal attribute prefix (unexpected tick)");
        name3_Illegal(ioName);
        return;
    case NAME_OVERLOADED:
    case NAME_SIGNATURE: {
        // Kept before the signature filter runs, because the filter may empty the list and the
        // message still needs the name of the subprogram.
        vifNode first = vif_FirstElement(ioName.candidates);
        if (parenthesis) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Illegal qualified expression: %s is not a type mark", name3_Name(first));
            name3_Illegal(ioName);
            return;
        }
        // A signature written before the tick selects among the overloads. It must be applied
        // before the candidates are counted and is then released, so that it does not act on a
        // later name.
        if (gSignature.pending && !gSignature.inside) {
            sem_FilterBySignature(ioName.candidates, gSignature.types);
            name0_FreeSignature();
        }
        vifNode only = vif_FirstElement(ioName.candidates);
        if (only == kVifNullNode) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Several subprograms named %s exist, but no-one matches", name3_Name(first));
            ioName.nameClass = NAME_ERROR;
            return;
        }
        // Exactly one candidate is left when the first and last element are the same. With
        // several, the prefix stays ambiguous.
        if (vif_LastElement(ioName.candidates) != only) {
            messages_ListCandidates(CANDIDATES_PREFIX, ioName.candidates, ioName.position);
            name3_Illegal(ioName);
            return;
        }
        gPrefix.singleSubprogram = true;
        ioName.prefixNode = only;
        return;
    }
    default:
        sem_RuleNotImplemented("semantics_sm/name3b", __LINE__);
    }
}

// Uses the type mark that the classification left in prefixNode as the expected type of the
// operand, so an overloaded literal or aggregate is resolved by it. A null result makes the name
// illegal.
void name4_NewQualifiedExpression(vifList &ioOperand, vifNode inOperand, int inOperandClass,
                                  NameState &ioName) {
    if (ioName.nameClass <= NAME_ERROR)
        return;
    vifNode typeMark = ioName.prefixNode;
    vifNode operand = sem_AnalyzeExpressionOfType(ioOperand, inOperand, inOperandClass, typeMark);
    if (operand == kVifNullNode) {
        name3_Illegal(ioName);
        return;
    }
    vifNode qualified = vif_AllocPermanentNode(va_qualified);
    vifSet_has_srcpos(qualified, ioName.position);
    vifSet_has_evaluation_time(qualified, name3_Level(operand));
    vifNode constraint = sem_EffectiveConstraint(vifGet_has_constraint(typeMark));
    // A type mark without a constraint takes the bounds of its operand: BIT_VECTOR'("0101") has
    // the four-element range of the literal. A constrained type mark keeps its own bounds.
    if (vif_KindOf(constraint) == va_non_constraint &&
        vif_KindOf(vifGet_has_constraint(operand)) == va_index_constraint)
        constraint = vifGet_has_constraint(operand);
    vifSet_has_constraint(qualified, constraint);
    vifSet_has_qualified_exp(qualified, operand);
    // The qualification changes neither the value nor the level of the operand, so both are passed
    // on; a folded operand gives a folded qualified expression.
    if (name3_Level(operand) == vifEnum::Locally_Static_Evaluation)
        vifSet_has_value(qualified, sem_StaticValueOf(operand));
    vif_FreeVolatileList(ioName.candidates);
    ioName.node = qualified;
    ioName.nameClass = NAME_EXPRESSION;
}

void name3_AnalyzeAttributeName(NameState &ioName) {
    ioName.attributeDecl = kVifNullNode;
    ioName.isBaseAttribute = false;
    // RANGE is a reserved word with a token of its own, so its spelling is supplied here; other
    // designators are taken from the token text.
    std::string designator =
        lex_TokenCode == TOKEN_RANGE ? std::string("RANGE") : std::string(sem_TokenText());
    ioName.position = lex_TokenPosition();
    // Stored before anything is built, because name3_CheckFormalPrefix reports at this position.
    gAnalysis.currentPosition = ioName.position;
    if (ioName.nameClass <= NAME_ERROR)
        return;
    if (name3_BuildUserDefined(ioName, designator))
        return;
    vifList found = kVifEmptyList;
    int result = sem_LookupInRegion(gAnalysis.predefinedAttributeRegion, designator.c_str(), found);
    // The declaration is fetched before the list that holds it is released.
    vifNode declaration = vif_FirstElement(found);
    vif_FreeVolatileList(found);
    if (result == LOOKUP_UNKNOWN) {
        const char *prefixName = name3_Name(name3_DecoratedDeclaration(ioName.prefixNode));
        if (*prefixName != '\0')
            msg_Report(SEVERITY_ERROR, ioName.position, "%s is not an attribute associated with %s",
                       designator.c_str(), prefixName);
        else
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "%s is not an attribute associated with this prefix", designator.c_str());
        name3_Illegal(ioName);
        return;
    }
    if (result == LOOKUP_CONFLICT) {
        msg_Report(SEVERITY_ERROR, ioName.position, "Use of name %s is illegal at this place",
                   designator.c_str());
        name3_Illegal(ioName);
        return;
    }
    // The lookup can succeed with a declaration that is not a predefined attribute, and such a
    // name has no attribute number to go on with.
    if (vif_KindOf(declaration) != va_pre_defined_att_decl) {
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "%s is neither a predefined nor a user-defined attribute name",
                   designator.c_str());
        name3_Illegal(ioName);
        return;
    }
    ioName.attributeDecl = declaration;
    if (!name3_BuildPredefined(ioName, declaration,
                               static_cast<int>(vifGet_has_attribute_number(declaration))))
        name3_Illegal(ioName);
}

// Runs with the token after the designator. It leaves suffixKind telling the caller how to read a
// parenthesis, or SUFFIX_NONE when nothing is to be read, in which case omitted parameters have
// been filled in here or reported.
void name3b_AnalyzeAttributeArgs(NameState &ioName) {
    ioName.suffixKind = SUFFIX_NONE;
    if (ioName.nameClass <= NAME_ERROR)
        return;
    bool parenthesis = lex_TokenCode == TOKEN_LEFT_PAREN;
    if (ioName.isBaseAttribute) {
        // T'BASE is no value by itself, so another tick has to follow directly, as in T'BASE'LEFT.
        if (lex_TokenCode != TOKEN_TICK) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "'BASE attribute is only allowed as the prefix of another attribute");
            name3_Illegal(ioName);
        }
        return;
    }
    vifNode node = ioName.node;
    // An attribute read as TIME or REAL stands for its readings.
    if (vif_KindOf(node) == va_general_used_object)
        node = vif_FirstElement(vifGet_has_tmp(node));
    int code = name3_Code(node);
    const char *attribute = name3_AttributeName(node);
    // A negative code marks a user-defined attribute. It is dealt with before
    // attributeWithParameter is looked at, since name3_BuildUserDefined does not set that field.
    if (code < 0) {
        // A user-defined attribute takes no parameter; an array value may be indexed.
        if (parenthesis && name3_IsArrayType(sem_TypeOfNode(node))) {
            ioName.suffixKind = SUFFIX_INDEX;
        } else if (parenthesis) {
            msg_Report(SEVERITY_ERROR, ioName.position,
                       "Unexpected parenthesis: %s is not a predefined attribute with parameter(s)",
                       attribute);
            name3_Illegal(ioName);
        }
        return;
    }
    if (parenthesis && ioName.attributeWithParameter) {
        ioName.suffixKind = code == vifEnum::Delayed_Attr && gPrefix.arrayObject
                                ? SUFFIX_INDEX
                                : SUFFIX_ATTRIBUTE_PARAMETER;
        return;
    }
    if (parenthesis) {
        // These attributes take no parameter but may yield an array, so the parenthesis selects an
        // element of the result: S'LAST_VALUE(3) is element 3 of the last value of a vector S.
        bool indexable =
            (code == vifEnum::Last_Value_Attr || code == vifEnum::Driving_Value_Attr ||
             code == vifEnum::Simple_Name_Attr || code == vifEnum::Instance_Name_Attr) &&
            name3_IsArrayType(sem_TypeOfNode(node));
        if (indexable) {
            ioName.suffixKind = SUFFIX_INDEX;
            return;
        }
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Unexpected parenthesis: %s is not a predefined attribute with parameter(s)",
                   attribute);
        name3_Illegal(ioName);
        return;
    }
    // From here on there is no parenthesis. An attribute without parameters is already complete.
    if (!ioName.attributeWithParameter)
        return;
    switch (code) {
    case vifEnum::Left_Attr:
    case vifEnum::Right_Attr:
    case vifEnum::High_Attr:
    case vifEnum::Low_Attr:
    case vifEnum::Range_Attr:
    case vifEnum::Reverse_Range_Attr:
    case vifEnum::Length_Attr:
    case vifEnum::Ascending_Attr:
        // An omitted dimension means the first: for an array (1 TO 4, 7 DOWNTO 0), A'LENGTH is 4,
        // the same as A'LENGTH(1).
        if (!name3_CompleteArrayAttribute(
                node, 1, name3_UniversalIntegerLiteral(1, ioName.position), ioName.position))
            name3_Illegal(ioName);
        return;
    case vifEnum::Ramp_Attr:
        // Without parameters both the rising and the falling time are 0.0. Both are appended here,
        // as name4_CompleteAmsAttributeParameters adds a falling time just when one parameter is
        // present.
        name3_AppendParameter(node, name3_RealLiteral(0.0, ioName.position));
        name3_AppendParameter(node, name3_RealLiteral(0.0, ioName.position));
        return;
    case vifEnum::Slew_Attr: {
        // No limit: the rising slope is REAL'HIGH, the falling one REAL'LOW.
        vifNode range =
            sem_NormalizeRange(sem_EffectiveConstraint(vifGet_has_constraint(gAnalysis.realType)));
        // The order of the bounds is the order of the parameters, rising before falling. Each is
        // copied, because the originals belong to the declaration of REAL.
        for (vifNode bound : {vifGet_has_right_bound(range), vifGet_has_left_bound(range)}) {
            vifNode copy = kVifNullNode;
            vif_CopyTree(bound, copy);
            name3_AppendParameter(node, copy);
        }
        return;
    }
    case vifEnum::Delayed_Attr:
        // A quantity is delayed by a REAL, a signal by a TIME, so the default zero needs a
        // different type. Signals share the TIME case with 'STABLE and 'QUIET below.
        if (gPrefix.quantity) {
            vifSet_has_index(node, name3_RealLiteral(0.0, ioName.position));
            return;
        }
        [[fallthrough]];
    case vifEnum::Stable_Attr:
    case vifEnum::Quiet_Attr: {
        vifNode time = gAnalysis.timeType;
        vifNode second = kVifNullNode;
        int index = 0;
        // Picks the first secondary unit of TIME, with the base unit as fallback. A physical value
        // needs a unit, and zero is the same delay in each of them.
        vif_ForEachElement(vifGet_has_secondary_s(time), [&](vifNode inUnit) {
            if (index++ == 0)
                second = inUnit;
        });
        vifNode value = vif_AllocPermanentNode(va_physical_value);
        vifSet_has_value(value, sem_NewIntegerValue(0));
        vifSet_has_base(value, second != kVifNullNode ? second : vifGet_has_base(time));
        vifNode literal = vif_AllocPermanentNode(va_numeric_value);
        vifSet_has_constraint(literal, vifGet_has_constraint(time));
        vifSet_has_value(literal, value);
        vifSet_has_evaluation_time(literal, vifEnum::Globally_Static_Evaluation);
        vifSet_has_index(node, literal);
        return;
    }
    // The attributes that come here, such as 'POS, 'IMAGE or 'ABOVE, have no default operand.
    default:
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Expecting parameter: %s is a predefined attribute of kind function", attribute);
        name3_Illegal(ioName);
        return;
    }
}

// Called with the token at the start of one parameter. The result is stored in the attribute node
// of the list, and a failure is signalled by setting the kind of the list to SUFFIX_NONE.
void name3b_AnalyzeAttributeParameter(AssociationList &ioList) {
    vifNode node = ioList.node;
    uint32_t position = lex_TokenPosition();
    if (vif_KindOf(node) == va_assoc_attribute_ref) {
        name3_AnalyzeAmsParameter(ioList);
        return;
    }
    // Apart from the VHDL-AMS list attributes handled above, a predefined attribute takes one
    // parameter, so a second one is refused before it is parsed.
    if (ioList.elementCount > 0) {
        msg_Report(SEVERITY_ERROR, position, "The parameter of a predefined attribute cannot be %s",
                   "multi-dimensional");
        ioList.kind = SUFFIX_NONE;
        return;
    }
    vifList candidates = sem_NewScratchList();
    vifNode parsed = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, parsed, modeClass);
    int code = name3_Code(node);
    vifNode prefix = vifGet_has_attribute_prefix(node);
    // Set when the prefix is a declaration, which the scalar function attributes require;
    // 'DELAYED, 'STABLE, 'QUIET and 'ABOVE have an object as prefix and do not use it.
    vifNode prefixType = vif_KindOf(prefix) == va_general_named_entity
                             ? vifGet_has_named_entity_def(prefix)
                             : kVifNullNode;
    vifNode expected = kVifNullNode;
    switch (code) {
    case vifEnum::Left_Attr:
    case vifEnum::Right_Attr:
    case vifEnum::High_Attr:
    case vifEnum::Low_Attr:
    case vifEnum::Range_Attr:
    case vifEnum::Reverse_Range_Attr:
    case vifEnum::Length_Attr:
    // The dimension is not analysed against an expected type like the other parameters. It must be
    // of universal integer itself, so A'LENGTH(2) is accepted and a constant declared as INTEGER
    // is refused.
    case vifEnum::Ascending_Attr: {
        vifNode dimension = exputil_AnalyzeExpression(candidates, parsed, modeClass);
        sem_FreeScratchList(candidates);
        if (modeClass <= NAME_ERROR || dimension == kVifNullNode) {
            ioList.kind = SUFFIX_NONE;
            return;
        }
        // An overloaded expression is narrowed to the universal integer reading, and having none
        // counts as a failure.
        if (sem_IsOverloaded(dimension)) {
            vifNode chosen = sem_ResolveForType(dimension, gAnalysis.universalIntegerType);
            dimension =
                chosen != kVifNullNode ? sem_CheckExpressionType(dimension, chosen) : kVifNullNode;
        } else if (sem_TypeOfNode(dimension) != gAnalysis.universalIntegerType) {
            msg_Report(SEVERITY_ERROR, position, "Expecting expression of type %s",
                       "_UNIVERSAL_INTEGER");
            dimension = kVifNullNode;
        }
        if (dimension == kVifNullNode) {
            ioList.kind = SUFFIX_NONE;
            return;
        }
        WideInteger value = 0;
        // The dimension selects an index range during the analysis, so its value has to be known
        // now; globally static is not enough.
        if (name3_Level(dimension) != vifEnum::Locally_Static_Evaluation ||
            !arith_IntegerOfValue(sem_StaticValueOf(dimension), value)) {
            msg_Report(SEVERITY_ERROR, position, "Expression must be locally static");
            ioList.kind = SUFFIX_NONE;
            return;
        }
        if (!name3_CompleteArrayAttribute(node, value, dimension, position))
            ioList.kind = SUFFIX_NONE;
        return;
    }
    case vifEnum::Pos_Attr:
    case vifEnum::Succ_Attr:
    case vifEnum::Pred_Attr:
    case vifEnum::Leftof_Attr:
    case vifEnum::Rightof_Attr:
    case vifEnum::Image_Attr:
        // The base type is expected and not the subtype, so an operand outside the range of the
        // subtype still has the right type. With SUBTYPE small IS INTEGER RANGE 0 TO 7,
        // small'POS(9) passes the type check.
        expected = sem_BaseTypeOf(prefixType);
        break;
    case vifEnum::Val_Attr:
        expected = gAnalysis.universalIntegerType;
        break;
    case vifEnum::Value_Attr:
        expected = gAnalysis.stringType;
        break;
    case vifEnum::Delayed_Attr:
        // A quantity is delayed by a REAL number of seconds.
        expected =
            sem_DenotedSignal(prefix) != kVifNullNode ? gAnalysis.timeType : gAnalysis.realType;
        break;
    case vifEnum::Stable_Attr:
    case vifEnum::Quiet_Attr:
        expected = gAnalysis.timeType;
        break;
    case vifEnum::Above_Attr:
        expected = sem_BaseTypeOf(sem_TypeOfNode(prefix));
        break;
    default:
        sem_FreeScratchList(candidates);
        sem_RuleNotImplemented("semantics_sm/name3b", __LINE__);
        return;
    }
    // The expected type resolves overloading in the operand, which is why the switch had to choose
    // it first.
    vifNode parameter = sem_AnalyzeExpressionOfType(candidates, parsed, modeClass, expected);
    sem_FreeScratchList(candidates);
    if (parameter == kVifNullNode) {
        ioList.kind = SUFFIX_NONE;
        return;
    }
    // Must be stored before name3_CompleteScalarAttribute is called below, as that function reads
    // the operand back from the node.
    vifSet_has_index(node, parameter);
    // The threshold of 'ABOVE may change while the design runs, so no static level is asked for
    // and no value is computed.
    if (code == vifEnum::Above_Attr)
        return;
    // A delay or interval must be static, globally at least. The attribute is still a signal or
    // quantity with no value to fold, so the work ends here.
    if (code == vifEnum::Delayed_Attr || code == vifEnum::Stable_Attr ||
        code == vifEnum::Quiet_Attr) {
        if (name3_Level(parameter) > vifEnum::Globally_Static_Evaluation) {
            msg_Report(SEVERITY_ERROR, position, "Expression must be static");
            ioList.kind = SUFFIX_NONE;
        }
        return;
    }
    // The scalar function attributes remain, such as 'POS or 'IMAGE. With type and operand both
    // known, the level is combined and, if it is locally static, the value computed.
    if (!name3_CompleteScalarAttribute(node, prefixType, position))
        ioList.kind = SUFFIX_NONE;
}
