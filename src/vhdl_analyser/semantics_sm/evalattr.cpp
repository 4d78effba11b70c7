// Folding of the predefined scalar attributes. Integer and enumeration ranges are read as 32-bit
// values (enumeration values are positions); physical ranges as value nodes compared by kind and
// value, their neighbours computed by the static arithmetic.
#include "vhdl_analyser/semantics_sm/evalattr.h"

#include <string>

#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/attrval.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/session/text.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// Copies a value for the attribute node, so that the attribute does not share the bound's or the
// parameter's own value node.
vifNode evalattr_Copy(vifNode inNode) {
    vifNode copy = kVifNullNode;
    vif_CopyTree(inNode, copy);
    return copy;
}

// What a prefix names: the declaration behind a used object or a named entity.
vifNode evalattr_Named(vifNode inPrefix) {
    switch (vif_KindOf(inPrefix)) {
    case va_general_used_object:
        return vifGet_has_obj_def(inPrefix);
    case va_general_named_entity:
        return vifGet_has_named_entity_def(inPrefix);
    default:
        return inPrefix;
    }
}

// Physical values compare by kind and value: integers of either width, reals exactly.
bool evalattr_SameValue(vifNode inFirst, vifNode inSecond) {
    // Each side is unwrapped on its own, so a physical value may meet a plain count. The unit in
    // has_base is dropped here and plays no part in the result.
    if (vif_KindOf(inFirst) == va_physical_value)
        inFirst = vifGet_has_value(inFirst);
    if (vif_KindOf(inSecond) == va_physical_value)
        inSecond = vifGet_has_value(inSecond);
    if (vif_KindOf(inFirst) != vif_KindOf(inSecond))
        return false;
    if (vif_KindOf(inFirst) == va_real_value)
        return vif_ReadDouble(vifGet_has_double(inFirst)) ==
               vif_ReadDouble(vifGet_has_double(inSecond));
    WideInteger a = 0, b = 0;
    return arith_IntegerOfValue(inFirst, a) && arith_IntegerOfValue(inSecond, b) && a == b;
}

// The range being read: its type, direction and bounds.
struct EvalRange {
    vifNode range = kVifNullNode;
    vifNode type = kVifNullNode;
    bool physical = false;
    bool enumeration = false;
    bool discrete = false; // an integer or enumeration range of 32-bit bounds
    bool ascending = true;
    vifNode leftValue = kVifNullNode;
    vifNode rightValue = kVifNullNode;
    // left and right are filled when both bounds are 32-bit value nodes and otherwise stay 0, so
    // check discrete before using them.
    int32_t left = 0;
    int32_t right = 0;

    const char *direction() const { return ascending ? "to" : "downto"; }
    // The name of the enumeration literal at the position, empty when there is none.
    std::string literal(int32_t inPosition) const {
        // Counts through the literals of the enumeration type and keeps the name whose count
        // equals the position. For (red, green, blue) position 1 gives green, while -1 and 3 match
        // nothing and give the empty string that evalattr_Positional takes as the sign of a
        // position outside the type.
        std::string name;
        int32_t at = 0;
        vif_ForEachElement(vifGet_has_enumeral_s(type), [&](vifNode inLiteral) {
            if (at++ == inPosition)
                name = vif_Text(vifGet_has_simple_name(vifGet_has_id(inLiteral)));
        });
        return name;
    }
};

// Reads the range; false when its bounds have no static values of the kind its type needs: an
// integer or enumeration range needs 32-bit bounds.
bool evalattr_ReadRange(vifNode inRange, EvalRange &outRange) {
    outRange.range = sem_NormalizeRange(inRange);
    if (outRange.range == kVifNullNode)
        return false;
    // The type is stored before the bounds are looked at, because 'IMAGE and 'VALUE go on with it
    // even when this function returns false. After a null range it stays null and they give up
    // too.
    outRange.type = vifGet_is_type(outRange.range);
    outRange.physical = vif_KindOf(outRange.type) == va_physical_type_decl;
    outRange.enumeration = vif_KindOf(outRange.type) == va_enum_type_decl;
    outRange.ascending = vifGet_has_direction(outRange.range) == vifEnum::VIF_Direction_Ascending;
    outRange.leftValue = sem_StaticValueOf(vifGet_has_left_bound(outRange.range));
    outRange.rightValue = sem_StaticValueOf(vifGet_has_right_bound(outRange.range));
    if (outRange.leftValue == kVifNullNode || outRange.rightValue == kVifNullNode)
        return false;
    // Enumeration bounds pass here as well, their values being positions. One bound of another
    // kind leaves discrete false, and the range can then be readable only by being physical or
    // real.
    if (vif_KindOf(outRange.leftValue) == va_int_32_value &&
        vif_KindOf(outRange.rightValue) == va_int_32_value) {
        outRange.left = vifGet_has_int_32(outRange.leftValue);
        outRange.right = vifGet_has_int_32(outRange.rightValue);
        outRange.discrete = !outRange.physical;
    }
    // A real range is readable but not discrete: 'LEFT, 'HIGH and the like copy its bounds, while
    // evalattr_Positional turns it away.
    return outRange.discrete || outRange.physical ||
           vif_KindOf(outRange.leftValue) == va_real_value;
}

// 'LENGTH in 64 bits: the full INTEGER range has 2**32 values.
vifNode evalattr_Length(const EvalRange &inRange) {
    WideInteger length = 0;
    // A null range, a length that cannot be computed and a negative length all give 0. The null
    // indicator is tested first, so the bounds of a null range are not measured.
    if (vifGet_has_null_range_indicator(inRange.range) == vifEnum::VIF_Range_Is_Null ||
        !sem_StaticRangeLength(inRange.range, length) || length < 0)
        length = 0;
    return arith_IntegerValueNode(length);
}

// 'SUCC 'PRED 'LEFTOF 'RIGHTOF: the bound the parameter may not be, and the step toward the
// neighbour.
struct Neighbour {
    const char *bound;
    bool atLeft; // the bound is the range's left one
    int step;
};

// 'SUCC and 'PRED step by value, 'LEFTOF and 'RIGHTOF by place in the range, so the direction
// changes the bound of the first pair and the step of the second. In 7 downto 0, 'SUCC of 3 is 4
// and fails at the left bound 7, and 'RIGHTOF of 3 is 2 and fails at the right bound 0.
Neighbour evalattr_Neighbour(int inAttribute, bool inAscending) {
    switch (inAttribute) {
    case vifEnum::Succ_Attr:
        return {"high", !inAscending, 1};
    case vifEnum::Pred_Attr:
        return {"low", inAscending, -1};
    case vifEnum::Leftof_Attr:
        return {"left", true, inAscending ? -1 : 1};
    default:
        return {"right", false, inAscending ? 1 : -1};
    }
}

// 'VAL 'SUCC 'PRED 'LEFTOF 'RIGHTOF: the parameter tested against the range, then the value.
vifNode evalattr_Positional(int inAttribute, vifNode inParameter, const EvalRange &inRange,
                            int &ioLegal, uint32_t inValuePosition, uint32_t inParameterPosition) {
    vifNode plain = sem_StaticValueOf(inParameter);
    if (plain == kVifNullNode || (!inRange.discrete && !inRange.physical))
        return kVifNullNode;
    bool wrapped = inRange.physical && inAttribute == vifEnum::Val_Attr;
    if (wrapped) {
        // 'VAL of a physical type: the parameter counts primary units of the type.
        vifNode physical = vif_AllocPermanentNode(va_physical_value);
        vifSet_has_value(physical, plain);
        vifSet_has_base(physical, vifGet_has_base(inRange.type));
        // The range test takes the expression and not a value, so the physical value is put into
        // the parameter for the length of the test.
        vifSet_has_value(inParameter, physical);
    }
    bool inside = sem_StaticRangeTest(inParameter, inRange.range) != 0;
    // Read before the old value goes back, so that tested still is the physical node for 'VAL; for
    // the other attributes it is the parameter's own value.
    vifNode tested = sem_StaticValueOf(inParameter);
    if (wrapped)
        vifSet_has_value(inParameter, plain);
    if (!inside) {
        // With sem_ValueNotStatic set, the failed test does not show the value to be outside, so
        // no error is given and ioLegal is left alone.
        if (sem_ValueNotStatic)
            return kVifNullNode;
        ioLegal = 0;
        if (inRange.physical) {
            msg_Report(SEVERITY_ERROR, inValuePosition,
                       "Attribute value does not belong to range of physical subtype");
            return kVifNullNode;
        }
        int32_t x = vifGet_has_int_32(sem_StaticValueOf(inParameter));
        if (!inRange.enumeration) {
            msg_Report(SEVERITY_ERROR, inValuePosition,
                       "Attribute value is %ld and does not belong to range [%ld %s %ld]",
                       static_cast<long>(x), static_cast<long>(inRange.left), inRange.direction(),
                       static_cast<long>(inRange.right));
        } else if (inRange.literal(x).empty()) {
            // The number is no position of the type at all, such as 5 for a type of three
            // literals. A position that has a literal but lies outside the subtype, such as 0 for
            // green to blue, takes the next branch and is shown by name.
            std::string typeName = vif_Text(vifGet_has_simple_name(vifGet_has_id(inRange.type)));
            msg_Report(SEVERITY_ERROR, inParameterPosition,
                       "Attribute parameter is %ld: out of range [%s'POS(%s) to %s'POS(%s)]",
                       static_cast<long>(x), typeName.c_str(),
                       inRange.literal(inRange.left).c_str(), typeName.c_str(),
                       inRange.literal(inRange.right).c_str());
        } else {
            msg_Report(SEVERITY_ERROR, inValuePosition,
                       "Attribute value is %s and does not belong to range [%s %s %s]",
                       inRange.literal(x).c_str(), inRange.literal(inRange.left).c_str(),
                       inRange.direction(), inRange.literal(inRange.right).c_str());
        }
        return kVifNullNode;
    }
    // For 'VAL the position is itself the value, so the tested node is the answer, with its unit
    // when the type is physical.
    if (inAttribute == vifEnum::Val_Attr)
        return evalattr_Copy(tested);
    Neighbour neighbour = evalattr_Neighbour(inAttribute, inRange.ascending);
    if (inRange.physical) {
        vifNode bound = neighbour.atLeft ? inRange.leftValue : inRange.rightValue;
        if (evalattr_SameValue(tested, bound)) {
            msg_Report(SEVERITY_ERROR, inParameterPosition,
                       "Attribute parameter is the %s bound of the physical range",
                       neighbour.bound);
            return kVifNullNode;
        }
        // The 1 is a plain integer; arith_EvaluateStatic takes the unit from tested and wraps the
        // new count in it, so the step is one primary unit.
        return arith_EvaluateStatic(neighbour.step > 0 ? vifEnum::Plus : vifEnum::Minus, tested,
                                    sem_NewIntegerValue(1), inValuePosition);
    }
    int32_t x = vifGet_has_int_32(tested);
    // x has passed the range test, so once the bound in the step's direction is excluded x + step
    // stays inside the range and cannot overflow 32 bits. With 0 to 7, 'SUCC of 3 gives 4 and
    // 'SUCC of 7 ends here.
    if (x == (neighbour.atLeft ? inRange.left : inRange.right)) {
        if (inRange.enumeration)
            msg_Report(SEVERITY_ERROR, inParameterPosition,
                       "Attribute parameter is the %s bound of the range [%s %s %s]",
                       neighbour.bound, inRange.literal(inRange.left).c_str(), inRange.direction(),
                       inRange.literal(inRange.right).c_str());
        else
            msg_Report(SEVERITY_ERROR, inParameterPosition,
                       "Attribute parameter is the %s bound of the range [%ld %s %ld]",
                       neighbour.bound, static_cast<long>(inRange.left), inRange.direction(),
                       static_cast<long>(inRange.right));
        ioLegal = 0;
        return kVifNullNode;
    }
    return sem_NewIntegerValue(x + neighbour.step);
}

} // namespace

void evalattr_EvaluateAttribute(vifNode inAttribute, vifNode inRange, int &ioLegal,
                                uint32_t inValuePosition, uint32_t inParameterPosition) {
    vifNode declaration = vifGet_has_attribute(inAttribute);
    int code = static_cast<int>(vifGet_has_attribute_number(declaration));
    if (code == vifEnum::Simple_Name_Attr) {
        vifNode named = evalattr_Named(vifGet_has_attribute_prefix(inAttribute));
        SymbolEntry entry =
            vif_HasAttribute(named, vifAttr_has_id) ? vifGet_has_id(named) : kVifNullNode;
        std::string name = entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "";
        vifNode value = vif_AllocPermanentNode(va_string_value);
        // The double quotes are part of the stored text: a prefix named clk gets a value of five
        // characters, the upper-cased name and its two quotes.
        vifSet_has_str_rep(
            value, vif_NewString(("\"" + text_UpcaseUnquoted(name.c_str()) + "\"").c_str()));
        vifSet_has_value(inAttribute, value);
        return;
    }
    vifNode parameter = vif_HasAttribute(inAttribute, vifAttr_has_index)
                            ? vifGet_has_index(inAttribute)
                            : kVifNullNode;
    EvalRange range;
    vifNode result = kVifNullNode;
    // 'IMAGE and 'VALUE need the type only, not static bounds.
    bool readable = evalattr_ReadRange(inRange, range);
    bool byType = code == vifEnum::Image_Attr || code == vifEnum::Value_Attr;
    if (!readable && !(byType && range.type != kVifNullNode)) {
        vifSet_has_value(inAttribute, kVifNullNode);
        return;
    }
    switch (code) {
    case vifEnum::Left_Attr:
        result = evalattr_Copy(range.leftValue);
        break;
    case vifEnum::Right_Attr:
        result = evalattr_Copy(range.rightValue);
        break;
    case vifEnum::High_Attr:
        // Direction decides, with no comparison of the bounds: for 7 downto 0 the high bound is
        // the left one, 7.
        result = evalattr_Copy(range.ascending ? range.rightValue : range.leftValue);
        break;
    case vifEnum::Low_Attr:
        result = evalattr_Copy(range.ascending ? range.leftValue : range.rightValue);
        break;
    case vifEnum::Length_Attr:
        result = evalattr_Length(range);
        break;
    case vifEnum::Pos_Attr: {
        vifNode value = sem_StaticValueOf(parameter);
        if (vif_KindOf(value) == va_physical_value)
            value = vifGet_has_value(value);
        result = value != kVifNullNode ? evalattr_Copy(value) : kVifNullNode;
        break;
    }
    case vifEnum::Image_Attr:
        // This helper and the one for 'VALUE are given the attribute node itself, so both cases
        // return at once; breaking instead would store the null result over it.
        attrval_StaticImage(inAttribute, sem_StaticValueOf(parameter), range.type);
        return;
    case vifEnum::Value_Attr:
        attrval_StaticValue(inAttribute, parameter, range.type, msg_NodePosition(inAttribute));
        return;
    case vifEnum::Val_Attr:
    case vifEnum::Succ_Attr:
    case vifEnum::Pred_Attr:
    case vifEnum::Leftof_Attr:
    case vifEnum::Rightof_Attr:
        result = evalattr_Positional(code, parameter, range, ioLegal, inValuePosition,
                                     inParameterPosition);
        break;
    default:
        sem_RuleNotImplemented();
        break;
    }
    // A null result is stored as well, which is how a failed check leaves the attribute without
    // value.
    vifSet_has_value(inAttribute, result);
}
