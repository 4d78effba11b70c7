// Static range checks. Integer and enumeration bounds are compared as integers (enumeration
// values are positions), floating bounds as doubles, physical bounds by their counts of primary
// units; lengths are exact 64-bit counts.
#include "vhdl_analyser/semantics_sm/ranges.h"

#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/session/text.h"
#include "vhdl_analyser/vif/store.h"

// Second half of the answer of sem_StaticRangeTest: 0 with this false means outside the range, 0
// with this true means undecided. Every call resets it, so read it before running another test.
bool sem_ValueNotStatic = false;

namespace {

// Constraints followed before giving up: a chain of subtypes and attributes never gets longer.
constexpr int kRangesMaxSteps = 1000;

// Selects how bounds are compared and how a value is worded in a message. Physical types fall
// under RANGE_OTHER along with whatever else has no case of its own.
enum RangeClass { RANGE_INTEGER, RANGE_ENUMERATION, RANGE_FLOATING, RANGE_OTHER };

RangeClass ranges_ClassOf(vifNode inRange) {
    switch (vif_KindOf(vifGet_is_type(inRange))) {
    case va_integer_type_decl:
    case va_univ_integer_type_decl:
        return RANGE_INTEGER;
    case va_enum_type_decl:
        return RANGE_ENUMERATION;
    case va_floating_type_decl:
    case va_univ_real_type_decl:
        return RANGE_FLOATING;
    default:
        return RANGE_OTHER;
    }
}

bool ranges_IsBounded(vifNode inConstraint) {
    return vif_IsMember(va_BOUNDED_FORM_RANGE_CONSTRAINT, vif_KindOf(inConstraint));
}

bool ranges_IsAscending(vifNode inRange) {
    return vifGet_has_direction(inRange) == vifEnum::VIF_Direction_Ascending;
}

// The number a value node compares by: an integer, or the count inside a physical value.
bool ranges_Integer(vifNode inValue, WideInteger &outInteger) {
    // A physical value wraps another value node, so one level is unwrapped before the integer is
    // read.
    if (vif_KindOf(inValue) == va_physical_value)
        inValue = vifGet_has_value(inValue);
    return arith_IntegerOfValue(inValue, outInteger);
}

bool ranges_Real(vifNode inValue, double &outReal) {
    if (vif_KindOf(inValue) != va_real_value)
        return false;
    outReal = vif_ReadDouble(vifGet_has_double(inValue));
    return true;
}

// Both ends are inclusive, and in a descending range the left bound is the upper one: for 3 in 7
// downto 0 the test is 0 <= 3 and 3 <= 7.
template <typename T> bool ranges_Inside(vifNode inRange, T inValue, T inLeft, T inRight) {
    return ranges_IsAscending(inRange) ? inLeft <= inValue && inValue <= inRight
                                       : inRight <= inValue && inValue <= inLeft;
}

// Null for sure: indicator 1, or static bounds that hold no value.
bool ranges_IsNull(vifNode inRange) {
    // The indicator is tried first and the length computed only if it does not settle the matter.
    // A length that cannot be determined gives false, so false means "not known to be null".
    WideInteger length = 0;
    return vifGet_has_null_range_indicator(inRange) == vifEnum::VIF_Range_Is_Null ||
           (sem_StaticRangeLength(inRange, length) && length <= 0);
}

} // namespace

// Follows attributes and subtypes until a constraint with its own bounds is reached, and returns
// null when there is none. The result is the node found, or a fresh volatile node when the
// direction had to be turned round, so two calls on one reversed range give different nodes.
vifNode sem_NormalizeRange(vifNode inConstraint) {
    vifNode range = inConstraint;
    bool reversed = false;
    for (int step = 0; !ranges_IsBounded(range); step++) {
        vifNode next = kVifNullNode;
        int kind = vif_KindOf(range);
        if (kind == va_range_attribute_constraint) {
            next = vifGet_has_constraint(range);
        } else if (kind == va_reverse_range_attribute_constraint) {
            next = vifGet_has_constraint(range);
            // Toggled rather than set, so that two reversals along the chain cancel out.
            reversed = !reversed;
        } else if (vif_IsMember(va_CONSTRAINT, kind) && vifGet_is_subtype(range) != kVifNullNode) {
            next = vifGet_has_constraint(vifGet_is_subtype(range));
        }
        // A node leading to itself is caught at once; the step limit ends longer cycles, which
        // would otherwise never leave the loop.
        if (next == kVifNullNode || next == range || step == kRangesMaxSteps)
            return kVifNullNode;
        range = next;
    }
    if (!reversed)
        return range;
    // Turning round swaps the bounds as well as the direction: the reverse of 0 to 7 becomes 7
    // downto 0. The set of values stays the same, which is why the null indicator and evaluation
    // time can be copied as they are.
    bool ascending = ranges_IsAscending(range);
    int kind = ascending ? va_descending_range_constraint : va_ascending_range_constraint;
    vifNode flipped = vif_NewVolatileNode(kind);
    vifSet_has_direction(flipped, ascending ? vifEnum::VIF_Direction_Descending
                                            : vifEnum::VIF_Direction_Ascending);
    vifSet_has_left_bound(flipped, vifGet_has_right_bound(range));
    vifSet_has_right_bound(flipped, vifGet_has_left_bound(range));
    vifSet_is_type(flipped, vifGet_is_type(range));
    vifSet_is_subtype(flipped, vifGet_is_subtype(range));
    vifSet_in_enclosing_decl(flipped, vifGet_in_enclosing_decl(range));
    vifSet_has_null_range_indicator(flipped, vifGet_has_null_range_indicator(range));
    vifSet_has_evaluation_time(flipped, vifGet_has_evaluation_time(range));
    return flipped;
}

// Gives nonzero only when the value is proved to lie inside the range. Every path that cannot
// decide returns 0 and sets sem_ValueNotStatic, so callers that must tell the two apart have to
// look at that flag.
int sem_StaticRangeTest(vifNode inValue, vifNode inRange) {
    sem_ValueNotStatic = false;
    vifNode range = sem_NormalizeRange(inRange);
    if (range == kVifNullNode || sem_StaticValueOf(inValue) == kVifNullNode) {
        sem_ValueNotStatic = true;
        return 0;
    }
    // A null range contains nothing, so this 0 is a definite answer and the flag stays false; the
    // bounds need not be static.
    if (vifGet_has_null_range_indicator(range) == vifEnum::VIF_Range_Is_Null)
        return 0;
    vifNode left = sem_StaticValueOf(vifGet_has_left_bound(range));
    vifNode right = sem_StaticValueOf(vifGet_has_right_bound(range));
    RangeClass rangeClass = ranges_ClassOf(range);
    if (rangeClass == RANGE_FLOATING) {
        double value = 0, l = 0, r = 0;
        if (!ranges_Real(sem_StaticValueOf(inValue), value) || !ranges_Real(left, l) ||
            !ranges_Real(right, r)) {
            sem_ValueNotStatic = true;
            return 0;
        }
        return ranges_Inside(range, value, l, r);
    }
    WideInteger value = 0, l = 0, r = 0;
    if (!ranges_Integer(left, l) || !ranges_Integer(right, r)) {
        sem_ValueNotStatic = true;
        return 0;
    }
    if (rangeClass == RANGE_OTHER) {
        if (!ranges_Integer(sem_StaticValueOf(inValue), value)) {
            sem_ValueNotStatic = true;
            return 0;
        }
    } else {
        // Integer and enumeration values are converted from the original node, not from its static
        // value node. A value reported as not fitting counts as undecided, not as outside.
        bool fits = false;
        value = constrnt_StaticIntegerValue(inValue, fits);
        if (!fits) {
            sem_ValueNotStatic = true;
            return 0;
        }
    }
    return ranges_Inside(range, value, l, r);
}

// A null range is accepted by any target, and so is one that cannot be normalized. Otherwise both
// ends must lie in the target, which is enough because everything between them then does too. On a
// 0 result sem_ValueNotStatic belongs to the end that failed, since the second test is skipped
// after a failure.
int sem_RangeIsNullOrStatic(vifNode inRange, vifNode inTarget) {
    vifNode range = sem_NormalizeRange(inRange);
    if (range == kVifNullNode || ranges_IsNull(range))
        return 1;
    return sem_StaticRangeTest(vifGet_has_left_bound(range), inTarget) &&
           sem_StaticRangeTest(vifGet_has_right_bound(range), inTarget);
}

// Answers 0 only on proof that A is longer than B; whatever is unknown counts as fitting. With A
// as 1 to 4 and B as 7 downto 0 the lengths are 4 and 8, so A fits B but B does not fit A.
int sem_RangeLengthFits(vifNode inA, vifNode inB) {
    vifNode a = sem_NormalizeRange(inA);
    vifNode b = sem_NormalizeRange(inB);
    // A null A fits even a null B, so this has to be decided before B is tested for null.
    if (a == kVifNullNode || b == kVifNullNode || ranges_IsNull(a))
        return 1;
    if (ranges_IsNull(b))
        return 0;
    WideInteger lengthA = 0, lengthB = 0;
    if (!sem_StaticRangeLength(a, lengthA) || !sem_StaticRangeLength(b, lengthB))
        return 1;
    return lengthB >= lengthA;
}

int sem_SameRangeLength(vifNode inA, vifNode inB) {
    vifNode a = sem_NormalizeRange(inA);
    vifNode b = sem_NormalizeRange(inB);
    if (a == kVifNullNode || b == kVifNullNode)
        return 1;
    bool nullA = ranges_IsNull(a);
    bool nullB = ranges_IsNull(b);
    // Two null ranges match whatever their bounds are, so their lengths are not compared. A null
    // range against one not known to be null counts as different.
    if (nullA || nullB)
        return nullA == nullB;
    WideInteger lengthA = 0, lengthB = 0;
    if (!sem_StaticRangeLength(a, lengthA) || !sem_StaticRangeLength(b, lengthB))
        return 1;
    return lengthA == lengthB;
}

// Reports only a proven violation: value and range must both be locally static and the test must
// have reached a decision. Anything undecided passes silently.
void sem_ReportOutOfRange(vifNode inValue, vifNode inRange, const char *inWord1,
                          const char *inWord2, uint32_t inPosition) {
    auto locallyStatic = [](vifNode inNode) {
        return vif_HasAttribute(inNode, vifAttr_has_evaluation_time) &&
               vifGet_has_evaluation_time(inNode) == vifEnum::Locally_Static_Evaluation;
    };
    // The order of the operands matters: sem_StaticRangeTest has to run before sem_ValueNotStatic
    // is read, because the flag describes that very call.
    if (!locallyStatic(inValue) || !locallyStatic(inRange) ||
        sem_StaticRangeTest(inValue, inRange) != 0 || sem_ValueNotStatic)
        return;
    // Neither lookup gives null here, since a range or value that did would have set the flag
    // above and returned.
    vifNode range = sem_NormalizeRange(inRange);
    vifNode value = sem_StaticValueOf(inValue);
    switch (ranges_ClassOf(range)) {
    case RANGE_INTEGER:
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Expression is equal to %ld and is out of the range of %s %s",
                   static_cast<long>(vifGet_has_int_32(value)), inWord1, inWord2);
        break;
    case RANGE_ENUMERATION: {
        vifNode literal = kVifNullNode;
        // An enumeration value is stored as its zero-based position, so the literals are counted
        // off to find its name: position 2 picks the third one. The walk carries on to the end of
        // the list after the match.
        int32_t position = vifGet_has_int_32(value);
        int32_t at = 0;
        vif_ForEachElement(vifGet_has_enumeral_s(vifGet_is_type(range)), [&](vifNode inLiteral) {
            if (at++ == position)
                literal = inLiteral;
        });
        const char *name =
            literal != kVifNullNode ? vif_Text(vifGet_has_simple_name(vifGet_has_id(literal))) : "";
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Expression is equal to %s and is out of the range of %s %s", name, inWord1,
                   inWord2);
        break;
    }
    case RANGE_FLOATING:
        // The text image is a temporary that lives until the call ends, so its c_str() must not be
        // kept beyond it.
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Expression is equal to %s and is out of the range of %s %s",
                   text_RealImage(vif_ReadDouble(vifGet_has_double(value))).c_str(), inWord1,
                   inWord2);
        break;
    // Values of the remaining classes, physical ones among them, are not printed; the message
    // names only the range.
    default:
        msg_Report(SEVERITY_ERROR, inPosition, "Expression is out of the range of %s %s", inWord1,
                   inWord2);
        break;
    }
}
