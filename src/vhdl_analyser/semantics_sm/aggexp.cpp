// Aggregates against their type. The choices of a named array aggregate are kept in a list
// ordered by value, each association covering low .. high, so that overlaps, gaps and the parts
// that others covers are found; an association that continues its predecessor without a gap has
// no low word.
#include "vhdl_analyser/semantics_sm/aggexp.h"

#include <cstdint>
#include <string>
#include <vector>

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/shapes.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// Checks an array or record aggregate, or a string literal standing for an array, against its
// expected type and turns the parser's node in place into the analysed kind. The entry point
// chooses by the kind of type. The array side recurses one dimension at a time over a shared
// context: the first path down builds the index subtypes, and later sub-aggregates are held to its
// row size and bounds. The record side rewrites named associations as positional ones in element
// order. Failures are reported where they are found and come back as a null node, while
// gAnalysis.expressionPosition follows the association being worked on.
const char *const kRowSize = "Aggregate error: different row size in array aggregate";
const char *const kNonStaticChoice =
    "Array aggregate error: a non-locally static choice must be the single choice";
const char *const kNullChoice =
    "Array aggregate error: only one single choice is allowed in null array aggregate";
const char *const kSameChoice = "Aggregate error: multiple associations to the same choice value";

// What one array aggregate is analysed against, per dimension.
struct ArrayContext {
    std::vector<vifNode> bounds;     // index subtypes that give bounds (subtype_indicators)
    std::vector<vifNode> applicable; // applicable ranges, or null
    std::vector<vifNode> own;        // the array type's own index subtypes
    vifNode element = kVifNullNode;  // the element subtype's constraint
    std::vector<vifNode> indexes;    // the index subtypes built, one per dimension
};

// The result is 0 so that the choice analysis, whose error result is 0, can report and return in
// one statement.
uint32_t aggexp_Fail(const char *inText) {
    msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition, "%s", inText);
    return 0;
}

// A null node, or one whose kind has no evaluation time, counts as dynamic. Callers can therefore
// pass the result of a failed lookup and simply find that it is not locally static.
int aggexp_Level(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_evaluation_time)
               ? static_cast<int>(vifGet_has_evaluation_time(inNode))
               : vifEnum::Dynamic_Evaluation;
}

vifNode aggexp_Constraint(vifNode inIndicator) {
    return inIndicator != kVifNullNode ? vifGet_has_constraint(inIndicator) : kVifNullNode;
}

// The 32-bit position of a static value (integers, enumeration positions).
int32_t aggexp_Value(vifNode inNode) {
    vifNode value = sem_StaticValueOf(inNode);
    // A node without a static value reads as 0, which the result does not tell apart from a real
    // 0. Where that matters, the evaluation level has to be tested before this is called.
    if (value == kVifNullNode)
        return 0;
    // The common case: the value node already holds a 32-bit integer and is read directly. Other
    // value kinds go through the general conversion below.
    if (vif_KindOf(value) == va_int_32_value)
        return vifGet_has_int_32(value);
    bool fits = false;
    return constrnt_StaticIntegerValue(inNode, fits);
}

// In an analysed association this word holds the high value as an integer node. In the parser's
// named association the same word holds the source position, so this may only be used on nodes
// made by aggexp_NewNamed.
int32_t aggexp_High(vifNode inAssociation) {
    return vifGet_has_int_32(vifGet_is_associated_up_to(inAssociation));
}

// The low value of an association of the ordered list: its own, or its predecessor's high + 1.
int32_t aggexp_Low(vifNode inAssociation, vifNode inPrevious) {
    // The temporary word is used as a node reference here. Null means that the association starts
    // right after its predecessor: behind one that ends at 3, the low value is 4. An association
    // with neither a low word nor a predecessor is taken as the single value of its high word.
    vifNode low = static_cast<vifNode>(vifGet_has_tmp(inAssociation));
    if (low != kVifNullNode)
        return vifGet_has_int_32(low);
    return inPrevious != kVifNullNode ? aggexp_High(inPrevious) + 1 : aggexp_High(inAssociation);
}

// Copies the list into a vector, so that callers can index it, ask for its size and go on using it
// while the tree nodes it came from are retagged.
std::vector<vifNode> aggexp_Elements(vifList inList) {
    std::vector<vifNode> elements;
    vif_ForEachElement(inList, [&](vifNode inElement) { elements.push_back(inElement); });
    return elements;
}

vifList aggexp_ListOf(const std::vector<vifNode> &inElements, int inClass) {
    vifList list = vif_NewList(inClass);
    for (vifNode element : inElements)
        vif_Append(list, inClass, element);
    return list;
}

// Builds an entry of the ordered list. With inLowWord false the low value is not stored, so the
// entry is only right when it is placed directly behind one that ends at inLow - 1.
vifNode aggexp_NewNamed(vifNode inExpression, int32_t inLow, int32_t inHigh, bool inLowWord) {
    vifNode association = vif_AllocPermanentNode(va_named_agg_assoc);
    vifSet_has_associated_exp(association, inExpression);
    vifSet_is_associated_up_to(association, sem_NewIntegerValue(inHigh));
    vifSet_has_tmp(association, inLowWord ? sem_NewIntegerValue(inLow) : kVifNullNode);
    return association;
}

// The text of a simple name a choice holds as a string literal; the literal itself is dropped
// from the tree, and its provisional type with it.
std::string aggexp_ChoiceName(vifNode inChoice) {
    vifSet_has_constraint(inChoice, kVifNullNode);
    return vif_Text(vifGet_has_str_rep(vifGet_has_value(inChoice)));
}

// The aggregate as the parser built it becomes the analysed node of the kind: its words are
// cleared, so that nothing of the provisional form (which refers to scratch nodes) is kept.
vifNode aggexp_Retag(vifNode inAggregate, int inKind) {
    vif_RetagNode(inKind, inAggregate);
    return inAggregate;
}

vifNode aggexp_Copy(vifNode inNode) {
    vifNode copy = kVifNullNode;
    vif_CopyTree(inNode, copy);
    return copy;
}

// Inserts the choice low .. high into the ordered list; false after an overlap.
bool aggexp_Insert(std::vector<vifNode> &ioList, vifNode inExpression, int32_t inLow,
                   int32_t inHigh) {
    // Looks for the first entry wholly above the new range. An entry that is not above it and ends
    // at or after inLow shares a value with it: with 1 .. 3 in the list, inserting 3 .. 5 finds
    // low 1 <= 5 and high 3 >= 3 and fails. The list is unchanged in that case.
    size_t at = 0;
    for (; at < ioList.size(); at++) {
        int32_t low = aggexp_Low(ioList[at], at > 0 ? ioList[at - 1] : kVifNullNode);
        if (low > inHigh)
            break;
        if (aggexp_High(ioList[at]) >= inLow) {
            aggexp_Fail(kSameChoice);
            return false;
        }
    }
    // Low words are made explicit around the insertion, then cleared where values continue.
    std::vector<int32_t> lows;
    // The low values are read before the insertion, because an entry without a low word takes its
    // low from its predecessor, and the insertion may change which entry that is.
    for (size_t i = 0; i < ioList.size(); i++)
        lows.push_back(aggexp_Low(ioList[i], i > 0 ? ioList[i - 1] : kVifNullNode));
    ioList.insert(ioList.begin() + static_cast<long>(at),
                  aggexp_NewNamed(inExpression, inLow, inHigh, true));
    lows.insert(lows.begin() + static_cast<long>(at), inLow);
    for (size_t i = 0; i < ioList.size(); i++) {
        // Inserting 5 .. 6 between 1 .. 3 and 7 .. 9 gives lows 1, 5, 7. Entry 5 keeps its low
        // word, since 3 + 1 is 4, while entry 7 loses it, since 6 + 1 is 7. A low word left behind
        // the first entry therefore marks a gap, and later steps rely on that.
        bool continues = i > 0 && lows[i] == aggexp_High(ioList[i - 1]) + 1;
        vifSet_has_tmp(ioList[i], continues ? kVifNullNode : sem_NewIntegerValue(lows[i]));
    }
    return true;
}

// The choices of one named association for one dimension: the values they cover, -1 for a
// single choice that is not locally static or a null range, 0 after an error.
int64_t aggexp_AnalyzeArrayAggregate(vifList inChoices, std::vector<vifNode> &ioList,
                                     vifNode inExpression, vifNode inIndexConstraint,
                                     vifNode &outSingle) {
    vifNode indexType =
        inIndexConstraint != kVifNullNode ? vifGet_is_type(inIndexConstraint) : kVifNullNode;
    std::vector<vifNode> choices = aggexp_Elements(inChoices);
    int64_t count = 0;
    bool first = true;
    for (vifNode choice : choices) {
        int kind = vif_KindOf(choice);
        if (kind == va_string_literal) {
            // A simple name the name rule left unresolved.
            std::string text = aggexp_ChoiceName(choice);
            vifList found = kVifEmptyList;
            int result = sem_LookupVisible(text.c_str(), found);
            // A result below LOOKUP_SINGLE means that no declaration was found. The candidate list
            // is volatile and is freed on this path as on the other two.
            if (result < LOOKUP_SINGLE) {
                vif_FreeVolatileList(found);
                msg_Report(SEVERITY_ERROR, msg_NodePosition(choice), "Name %s is unknown",
                           text.c_str());
                return 0;
            }
            vifNode declaration = vif_FirstElement(found);
            // With one declaration, an object is wrapped in a use node that carries the choice's
            // own position. Other declarations, such as a type mark, stand for themselves.
            if (result == LOOKUP_SINGLE) {
                choice = vif_IsMember(va_OBJECT_ITEM, vif_KindOf(declaration))
                             ? sem_NewUsedObject(declaration, msg_NodePosition(choice))
                             : declaration;
                vif_FreeVolatileList(found);
            } else {
                // With several declarations the whole candidate list is handed on as an overloaded
                // name. What comes back may still be overloaded and is then settled against the
                // index type further down.
                int nameClass = NAME_OVERLOADED;
                choice = exputil_AnalyzeExpression(found, kVifNullNode, nameClass);
                vif_FreeVolatileList(found);
                if (choice == kVifNullNode)
                    return 0;
            }
            // The choice has been replaced by what its name denotes, so the kind has to be read
            // again before the tests that follow.
            kind = vif_KindOf(choice);
        } else if (!vif_IsMember(va_NAME_EXP, kind) &&
                   !vif_IsMember(va_RANGE_CONSTRAINT_CLASS, kind)) {
            aggexp_Fail("Array aggregate error: illegal choice for array aggregate");
            return 0;
        }
        bool bounded =
            kind == va_ascending_range_constraint || kind == va_descending_range_constraint;
        // A nonzero temporary word together with a written range or an overloaded name means that
        // the choice has no final type yet. It is resolved against the index type here; other
        // choices only have their type compared.
        if (vif_HasAttribute(choice, vifAttr_has_tmp) && vifGet_has_tmp(choice) != 0 &&
            (bounded || sem_IsOverloaded(choice))) {
            if (bounded) {
                vifNode left = sem_ResolveExpression(vifGet_has_left_bound(choice), indexType);
                vifNode right = sem_ResolveExpression(vifGet_has_right_bound(choice), indexType);
                if (left == kVifNullNode || right == kVifNullNode)
                    return 0;
                // A fresh permanent range takes the resolved bounds, and the parser's range is
                // left behind. Its level combines the levels of both bounds.
                vifNode range = vif_AllocPermanentNode(kind);
                vifSet_has_direction(range, vifGet_has_direction(choice));
                vifSet_has_left_bound(range, left);
                vifSet_has_right_bound(range, right);
                int level = isstatic_CombineLevels({aggexp_Level(left), aggexp_Level(right)});
                vifSet_has_evaluation_time(range, level);
                bool ascending = kind == va_ascending_range_constraint;
                // Only two locally static bounds can prove a range null. For 5 to 3 the right
                // value 3 is below the left value 5, and for 3 downto 5 the left value 3 is below
                // the right value 5, so both are null. A range that is not locally static is
                // marked as not null.
                bool null = level == vifEnum::Locally_Static_Evaluation &&
                            (ascending ? aggexp_Value(right) < aggexp_Value(left)
                                       : aggexp_Value(left) < aggexp_Value(right));
                vifSet_has_null_range_indicator(range, null ? vifEnum::VIF_Range_Is_Null
                                                            : vifEnum::VIF_Range_Is_Not_Null);
                vifSet_is_type(range, indexType);
                vifSet_is_subtype(range, indexType);
                choice = range;
            } else {
                choice = sem_ResolveExpression(choice, indexType);
                if (choice == kVifNullNode)
                    return 0;
            }
        } else if (!sem_TypesMatch(choice, indexType)) {
            msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                       "Type check error: %s is not of type %s", "choice expression",
                       msg_ExpandedName(indexType).c_str());
            return 0;
        }
        int level = aggexp_Level(choice);
        // A type or subtype name used as a choice is as static as the constraint behind it.
        if (vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(choice)))
            level = aggexp_Level(vifGet_has_constraint(choice));
        // Values that are not known now cannot be ordered or tested for overlap. Such a choice is
        // accepted only when it is alone in its association, and it goes back through outSingle;
        // the caller also requires that the association is alone in the aggregate.
        if (level != vifEnum::Locally_Static_Evaluation) {
            if (choices.size() != 1) {
                aggexp_Fail(kNonStaticChoice);
                return 0;
            }
            outSingle = choice;
            return -1;
        }
        vifNode type = sem_TypeOfNode(choice);
        int typeKind = vif_KindOf(type);
        if (typeKind != va_enum_type_decl && typeKind != va_integer_type_decl &&
            typeKind != va_univ_integer_type_decl) {
            msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                       "Type check error: %s is not of type %s", "choice expression", "discrete");
            return 0;
        }
        bool value = vif_IsMember(va_NAME_EXP, vif_KindOf(choice));
        int32_t low = 0, high = 0;
        vifNode indexRange = indexType != kVifNullNode
                                 ? sem_EffectiveConstraint(vifGet_has_constraint(indexType))
                                 : kVifNullNode;
        // Without an index range the level comes out as dynamic, so the range tests below are
        // skipped and the choice is accepted on its type alone.
        bool staticIndex = aggexp_Level(indexRange) == vifEnum::Locally_Static_Evaluation;
        if (value) {
            if (staticIndex && sem_StaticRangeTest(choice, indexRange) == 0) {
                // The test could not be made on a static value, so there is nothing to print and
                // the association fails without a message from here.
                if (sem_ValueNotStatic)
                    return 0;
                uint32_t position = msg_NodePosition(choice);
                // An enumeration value is shown by its literal's name, because its position number
                // would mean little to the reader of the message.
                if (typeKind == va_enum_type_decl)
                    msg_Report(SEVERITY_ERROR, position,
                               "Expression is equal to %s and is out of the range of %s %s",
                               vif_Text(vifGet_has_simple_name(vifGet_has_id(
                                   sem_NthListElementOfType(choice, aggexp_Value(choice))))),
                               "the array", "index constraint");
                else
                    msg_Report(SEVERITY_ERROR, position,
                               "Expression is equal to %ld and is out of the range of %s %s",
                               static_cast<long>(aggexp_Value(choice)), "the array",
                               "index constraint");
                return 0;
            }
            low = high = aggexp_Value(choice);
        } else {
            vifNode range =
                bounded ? choice
                        : sem_NormalizeRange(vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(choice))
                                                 ? vifGet_has_constraint(choice)
                                                 : choice);
            if (range == kVifNullNode)
                return aggexp_Fail("Array aggregate error: illegal choice for array aggregate");
            if (staticIndex && !sem_RangeIsNullOrStatic(range, indexRange)) {
                msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                           "Range is not included inside the range of %s %s", "the array",
                           "index constraint");
                return 0;
            }
            // A null range covers no value and so has no place in the ordered list. It may only be
            // the single choice, and the caller then builds a null aggregate from it.
            if (vifGet_has_null_range_indicator(range) == vifEnum::VIF_Range_Is_Null) {
                if (choices.size() != 1)
                    return aggexp_Fail(kNullChoice);
                outSingle = range;
                return -1;
            }
            // The list is ordered by value whatever the direction: 7 downto 4 has left 7 and right
            // 4 and becomes low 4, high 7, which adds 4 to the count.
            bool ascending = vifGet_has_direction(range) == vifEnum::VIF_Direction_Ascending;
            int32_t left = aggexp_Value(vifGet_has_left_bound(range));
            int32_t right = aggexp_Value(vifGet_has_right_bound(range));
            low = ascending ? left : right;
            high = ascending ? right : left;
        }
        // The first choice takes the expression itself and the others take copies, so that no two
        // associations share one subtree. For 1 | 3 => x, the entry for 1 holds x and the entry
        // for 3 holds a copy.
        if (!aggexp_Insert(ioList, first ? inExpression : aggexp_Copy(inExpression), low, high))
            return 0;
        first = false;
        // The sum is made in 64 bits, because a range over all 32-bit integers covers 4294967296
        // values, which does not fit the type of its bounds.
        count += static_cast<int64_t>(high) - low + 1;
    }
    return count;
}

// The bounds of the applicable constraint, when locally static; the choices' values must lie
// between them (both ends are checked, so that a range choice below the low bound is found).
void aggexp_CheckChoicesInConstraint(vifNode inConstraint, const std::vector<vifNode> &inList,
                                     uint32_t inPosition) {
    vifNode range = sem_NormalizeRange(sem_EffectiveConstraint(inConstraint));
    // Bounds that are not locally static cannot be compared here, so nothing is reported for them.
    if (range == kVifNullNode || aggexp_Level(range) != vifEnum::Locally_Static_Evaluation)
        return;
    bool ascending = vifGet_has_direction(range) == vifEnum::VIF_Direction_Ascending;
    int32_t low =
        aggexp_Value(ascending ? vifGet_has_left_bound(range) : vifGet_has_right_bound(range));
    int32_t high =
        aggexp_Value(ascending ? vifGet_has_right_bound(range) : vifGet_has_left_bound(range));
    bool enumeration = vif_KindOf(vifGet_is_type(range)) == va_enum_type_decl;
    // Returns an owned string, which stays valid while the message is formatted. A position
    // without a literal gives an empty name.
    auto literal = [&](int32_t inValue) {
        vifNode declaration = sem_NthListElementOfType(range, inValue);
        return std::string(declaration != kVifNullNode
                               ? vif_Text(vifGet_has_simple_name(vifGet_has_id(declaration)))
                               : "");
    };
    auto report = [&](const char *inWhich, int32_t inValue, int32_t inBound) {
        if (enumeration)
            msg_Report(SEVERITY_ERROR, inPosition,
                       "Aggregate choice %s is %s bound %s of applicable constraint",
                       literal(inValue).c_str(), inWhich, literal(inBound).c_str());
        else
            msg_Report(SEVERITY_ERROR, inPosition,
                       "Aggregate choice %ld is %s bound %ld of applicable constraint",
                       static_cast<long>(inValue), inWhich, static_cast<long>(inBound));
    };
    // With a constraint of 1 to 4, an association covering 0 .. 5 is reported twice, once for each
    // end. The messages do not make the caller fail; the aggregate is still built. The low words
    // must still be in place, since the lows are worked out from them.
    for (size_t i = 0; i < inList.size(); i++) {
        int32_t first = aggexp_Low(inList[i], i > 0 ? inList[i - 1] : kVifNullNode);
        int32_t last = aggexp_High(inList[i]);
        if (first < low)
            report("less than low", first, low);
        if (last > high)
            report("greater than high", last, high);
    }
}

// A sub-aggregate after the first of its dimension must span the bounds the first one gave.
void aggexp_CheckSubaggregateBounds(int32_t inLow, int32_t inHigh, vifNode inFirst,
                                    uint32_t inPosition) {
    // There is nothing to compare with when the first sub-aggregate left no constraint, or one
    // whose direction is unknown.
    if (inFirst == kVifNullNode || !vif_HasAttribute(inFirst, vifAttr_has_direction) ||
        vifGet_has_direction(inFirst) == vifEnum::VIF_Direction_Unknown)
        return;
    // Bounds are compared by value, not as left and right. This catches what the row size cannot:
    // if the first sub-aggregate spans 0 .. 3 and a later one 1 .. 4, both have 4 values, yet the
    // low and the high bound are each reported.
    bool ascending = vifGet_has_direction(inFirst) == vifEnum::VIF_Direction_Ascending;
    int32_t low =
        aggexp_Value(ascending ? vifGet_has_left_bound(inFirst) : vifGet_has_right_bound(inFirst));
    int32_t high =
        aggexp_Value(ascending ? vifGet_has_right_bound(inFirst) : vifGet_has_left_bound(inFirst));
    bool enumeration = vif_KindOf(vifGet_is_type(inFirst)) == va_enum_type_decl;
    auto report = [&](const char *inWhich, int32_t inFirstValue, int32_t inValue) {
        if (enumeration)
            msg_Report(SEVERITY_ERROR, inPosition,
                       "Subaggregates have different %s bounds (%s and %s)", inWhich,
                       vif_Text(vifGet_has_simple_name(
                           vifGet_has_id(sem_NthListElementOfType(inFirst, inFirstValue)))),
                       vif_Text(vifGet_has_simple_name(
                           vifGet_has_id(sem_NthListElementOfType(inFirst, inValue)))));
        else
            msg_Report(SEVERITY_ERROR, inPosition,
                       "Subaggregates have different %s bounds (%ld and %ld)", inWhich,
                       static_cast<long>(inFirstValue), static_cast<long>(inValue));
    };
    if (inLow != low)
        report("low", low, inLow);
    if (inHigh != high)
        report("high", high, inHigh);
}

// A new index subtype of the index subtype's kind and direction spanning low .. high.
vifNode aggexp2_AnalyzeRecordAggregate(vifNode inIndexSubtype, int32_t inLow, int32_t inHigh) {
    vifNode constraint = aggexp_Constraint(inIndexSubtype);
    vifNode bounded = sem_NormalizeRange(sem_EffectiveConstraint(constraint));
    // When no range can be derived from the index subtype, that subtype itself serves as the
    // result.
    if (bounded == kVifNullNode)
        return inIndexSubtype;
    bool ascending = vifGet_has_direction(bounded) == vifEnum::VIF_Direction_Ascending;
    vifNode range = vif_AllocPermanentNode(ascending ? va_ascending_range_constraint
                                                     : va_descending_range_constraint);
    vifSet_has_direction(range, ascending ? vifEnum::VIF_Direction_Ascending
                                          : vifEnum::VIF_Direction_Descending);
    // The type words are filled in before the bounds are made, because the bound of an enumeration
    // index is looked up through this new range node.
    vifSet_is_type(range, vifGet_is_type(bounded));
    vifSet_is_subtype(range, vifGet_is_subtype(bounded));
    vifNode type = vifGet_is_type(bounded);
    // An enumeration bound is a use of the literal at that position. An integer bound is a locally
    // static numeric value with the constraint of universal integer.
    auto bound = [&](int32_t inValue) {
        if (vif_KindOf(type) == va_enum_type_decl)
            return sem_NewUsedObject(sem_NthListElementOfType(range, inValue), 0);
        vifNode literal = vif_AllocPermanentNode(va_numeric_value);
        vifSet_has_evaluation_time(literal, vifEnum::Locally_Static_Evaluation);
        vifSet_has_constraint(literal, vifGet_has_constraint(gAnalysis.universalIntegerType));
        vifSet_has_value(literal, sem_NewIntegerValue(inValue));
        return literal;
    };
    if (vif_KindOf(type) != va_enum_type_decl && vif_KindOf(type) != va_integer_type_decl &&
        vif_KindOf(type) != va_univ_integer_type_decl) {
        sem_RuleNotImplemented("semantics_af/aggexp2", 68);
        return inIndexSubtype;
    }
    // The direction of the index subtype decides which value goes left: choices covering 2 .. 5
    // give 2 to 5 for an ascending index and 5 downto 2 for a descending one.
    vifSet_has_left_bound(range, bound(ascending ? inLow : inHigh));
    vifSet_has_right_bound(range, bound(ascending ? inHigh : inLow));
    vifSet_has_null_range_indicator(range, vifEnum::VIF_Range_Is_Not_Null);
    vifSet_has_evaluation_time(range, vifEnum::Locally_Static_Evaluation);
    vifSet_in_enclosing_decl(range, kVifNullNode);
    vifNode indicator = vif_AllocPermanentNode(va_subtype_indicator);
    vifSet_has_constraint(indicator, range);
    return indicator;
}

void aggexp_AddIndex(ArrayContext &ioContext, size_t inDimension, vifNode inIndicator) {
    ioContext.indexes[inDimension] = inIndicator;
}

// The text between the quotes of a string or bit-string literal, doubled quotes made single.
std::string aggexp_Characters(vifNode inLiteral) {
    std::string text = vif_Text(vifGet_has_str_rep(vifGet_has_value(inLiteral)));
    if (text.size() < 2)
        return "";
    // The delimiter is taken from the text itself, so the loop works for whichever character
    // encloses the literal. For the six characters "a""b" it copies a, copies one quote and skips
    // the second, copies b, and stops before the closing quote, giving three characters.
    char quote = text[0];
    std::string inner;
    for (size_t i = 1; i + 1 < text.size(); i++) {
        inner += text[i];
        if (text[i] == quote && text[i + 1] == quote)
            i++;
    }
    return inner;
}

// Looks first among the literals that the element type itself declares. The comparison is on the
// exact text, so the caller passes a character with its apostrophes.
bool aggexp_IsElementLiteral(vifNode inElementType, const std::string &inLiteral) {
    bool found = false;
    vif_ForEachElement(vifGet_has_enumeral_s(inElementType), [&](vifNode inLiteralDecl) {
        found =
            found || inLiteral == vif_Text(vifGet_has_simple_name(vifGet_has_id(inLiteralDecl)));
    });
    if (found || !gAnalysis.languageIs93)
        return found;
    // In VHDL'93 an overloaded visible name is accepted as well, provided that one of its
    // candidates has the element type. The candidate list is freed whatever the lookup found.
    vifList candidates = kVifEmptyList;
    if (sem_LookupVisible(inLiteral.c_str(), candidates) == LOOKUP_OVERLOADED)
        vif_ForEachElement(candidates, [&](vifNode inCandidate) {
            found = found || sem_TypeOfNode(inCandidate) == inElementType;
        });
    vif_FreeVolatileList(candidates);
    return found;
}

// The number of values an others association brings the row to: the applicable range's length
// when it is static, else the row size of the dimension.
int64_t aggexp_OthersCount(vifNode inApplicable, int64_t inRow) {
    WideInteger length = 0;
    if (inApplicable != kVifNullNode &&
        sem_StaticRangeLength(sem_NormalizeRange(aggexp_Constraint(inApplicable)), length))
        return length;
    return inRow;
}

// A negative row means that no size has been set, so the first count is stored. After that the
// counts must be equal; 0 is a real size and is compared like others.
bool aggexp_CheckRow(int64_t &ioRow, int64_t inCount) {
    if (ioRow >= 0 && ioRow != inCount) {
        aggexp_Fail(kRowSize);
        return false;
    }
    ioRow = inCount;
    return true;
}

// Analyses inNode for the dimension and those below it, and returns the rewritten node, or null
// after an error. With inBuild set it also stores the index subtypes in the context. ioRow carries
// the size agreed between siblings, negative before the first of them, and ioLevel gathers their
// evaluation levels.
vifNode aggexp_CheckArrayAggregateLength(ArrayContext &ioContext, size_t inDimension,
                                         vifNode inNode, bool inBuild, int64_t &ioRow,
                                         int &ioLevel);

// A string or bit-string literal for the last dimension.
vifNode aggexp_CheckLiteral(ArrayContext &ioContext, size_t inDimension, vifNode inLiteral,
                            bool inBuild, int64_t &ioRow) {
    vifNode elementType = vifGet_is_type(ioContext.element);
    bool sub = inDimension > 0;
    int64_t count = 0;
    if (vif_KindOf(inLiteral) == va_string_literal) {
        // Before VHDL'93 the element type must be marked as a character type. In VHDL'93 an
        // enumeration type passes this test, and the characters are then checked one by one.
        bool character =
            vif_KindOf(elementType) == va_enum_type_decl &&
            (vifGet_is_char_type(elementType) == vifEnum::True || gAnalysis.languageIs93);
        if (!character) {
            aggexp_Fail("Aggregate error: character type expected for type of const char "
                        "*element");
            return kVifNullNode;
        }
        std::string text = aggexp_Characters(inLiteral);
        for (char c : text) {
            // Character literals are stored with their apostrophes, so the character a is looked
            // up as 'a'. The first one that is not a literal of the element type ends the
            // analysis.
            std::string literal = std::string("'") + c + "'";
            if (!aggexp_IsElementLiteral(elementType, literal)) {
                msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                           "Type check error: %s is not of type %s", literal.c_str(),
                           vif_Text(vifGet_has_simple_name(vifGet_has_id(elementType))));
                return kVifNullNode;
            }
        }
        count = static_cast<int64_t>(text.size());
        if (sub) {
            // The value is saved before the node is retagged and put back afterwards, because
            // retagging clears the node's words and the text would otherwise be lost. Only a
            // literal inside a larger aggregate changes kind; a whole one-dimensional literal
            // keeps its own.
            vifNode value = vifGet_has_value(inLiteral);
            aggexp_Retag(inLiteral, va_string_literal_sub_agg);
            vifSet_has_value(inLiteral, value);
        }
    } else {
        if (elementType != gAnalysis.bitType) {
            msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                       "Type check error: %s is not of type %s", "base type",
                       " array of STD.STANDARD.BIT");
            return kVifNullNode;
        }
        // The stored text includes both quotes, so "0101" has 6 characters and counts 4 elements.
        count = static_cast<int64_t>(
                    std::string(vif_Text(vifGet_has_str_rep(vifGet_has_value(inLiteral)))).size()) -
                2;
        if (sub) {
            vifNode value = vifGet_has_value(inLiteral);
            aggexp_Retag(inLiteral, va_bit_string_literal_sub_agg);
            vifSet_has_value(inLiteral, value);
        }
    }
    if (!aggexp_CheckRow(ioRow, count))
        return kVifNullNode;
    vifSet_has_evaluation_time(inLiteral, vifEnum::Locally_Static_Evaluation);
    // A literal is accepted only for the innermost dimension, so it spans exactly one.
    vifSet_has_dimension(inLiteral, 1);
    if (inBuild)
        aggexp_AddIndex(ioContext, inDimension,
                        sem_IndexSubtypeForLength(ioContext.bounds[inDimension], count));
    return inLiteral;
}

// Associations are taken in order: values are resolved or, above the last dimension, analysed
// recursively, and are gathered either as positional entries or in the ordered named list. The
// count is then checked against the siblings, and the node is rewritten as a positional or named
// aggregate. A choice that is not static, a null range, and a lone others over a range that is not
// static return early with node forms of their own, without touching ioRow.
vifNode aggexp_CheckArrayAggregateLength(ArrayContext &ioContext, size_t inDimension,
                                         vifNode inNode, bool inBuild, int64_t &ioRow,
                                         int &ioLevel) {
    const AnalysisState &state = gAnalysis;
    int kind = vif_KindOf(inNode);
    if (inNode == kVifNullNode || kind == va_string_literal || kind == va_bit_string_literal ||
        kind == va_string_literal_sub_agg || kind == va_bit_string_literal_sub_agg) {
        if (inNode == kVifNullNode)
            return kVifNullNode;
        // A string can spell out only the innermost dimension; higher up, its characters would
        // have to be rows.
        if (inDimension + 1 != ioContext.bounds.size()) {
            aggexp_Fail(kRowSize);
            return kVifNullNode;
        }
        return aggexp_CheckLiteral(ioContext, inDimension, inNode, inBuild, ioRow);
    }
    if (!vif_IsMember(va_AGGREGATE, kind)) {
        msg_Report(SEVERITY_ERROR, state.expressionPosition, "Expression error: %s",
                   "aggregate or subaggregate expression expected");
        return kVifNullNode;
    }
    bool sub = inDimension > 0;
    bool last = inDimension + 1 == ioContext.bounds.size();
    vifNode bounds = ioContext.bounds[inDimension];
    vifNode applicable = ioContext.applicable[inDimension];
    std::vector<vifNode> positional; // positional and others associations, in order
    std::vector<vifNode> named;      // the ordered named associations
    int level = vifEnum::Globally_Static_Evaluation;
    int64_t count = 0;
    // Belongs to the sub-aggregates directly below this one: the first sets it, and the others
    // have to match.
    int64_t subRow = -1;
    bool positionalSeen = false, namedSeen = false, othersSeen = false;
    uint32_t position = 0;
    std::vector<vifNode> associations = aggexp_Elements(vifGet_has_assoc_s(inNode));
    for (size_t a = 0; a < associations.size(); a++) {
        vifNode association = associations[a];
        int associationKind = vif_KindOf(association);
        bool isNamed = associationKind == va_named_agg_assoc;
        // The parser keeps the position in different words. A named association uses its temporary
        // word for the choice list, so its position sits in an integer node; the other kinds hold
        // it in the temporary word itself.
        uint32_t at =
            isNamed
                ? static_cast<uint32_t>(vifGet_has_int_32(vifGet_is_associated_up_to(association)))
                : static_cast<uint32_t>(vifGet_has_tmp(association));
        // Zero means that no position was recorded, and messages then go on using the last one
        // known.
        if (at != 0)
            gAnalysis.expressionPosition = at;
        // The first association's position becomes the position of the whole aggregate.
        if (a == 0)
            position = at;
        if (isNamed && positionalSeen) {
            aggexp_Fail("Array aggregate error: only \"others\" named association may follow "
                        "positional association");
            return kVifNullNode;
        }
        vifNode expression = vifGet_has_associated_exp(association);
        if (expression == kVifNullNode) {
            msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                       "Expression error: %s is not an expression", "a constraint");
            return kVifNullNode;
        }
        // In the last dimension the expression is an element: it is resolved against the element
        // constraint, and if it is itself an array its shape is checked too.
        if (last) {
            expression = sem_ResolveExpression(expression, ioContext.element);
            if (expression == kVifNullNode)
                return kVifNullNode;
            sem_CheckArrayShape(expression, ioContext.element);
        } else {
            int subLevel = vifEnum::Locally_Static_Evaluation;
            // Only the first association of a building aggregate builds, so each dimension's index
            // subtype is made once, along the first path down. It has to be handled first, because
            // its siblings compare their bounds with the stored index.
            expression = aggexp_CheckArrayAggregateLength(ioContext, inDimension + 1, expression,
                                                          inBuild && a == 0, subRow, subLevel);
            if (expression == kVifNullNode)
                return kVifNullNode;
        }
        level = isstatic_CombineLevels({level, aggexp_Level(expression)});
        if (associationKind == va_positional_agg_assoc) {
            positionalSeen = true;
            // The result gets new permanent associations, since the parser's own do not belong in
            // the analysed node.
            vifNode stored = vif_AllocPermanentNode(va_positional_agg_assoc);
            vifSet_has_associated_exp(stored, expression);
            positional.push_back(stored);
            count++;
            continue;
        }
        if (associationKind == va_others_agg_assoc) {
            othersSeen = true;
            // Filling the gaps between named choices needs static bounds; after positional
            // associations 'others' covers whatever the applicable range holds at run time.
            if (applicable != kVifNullNode &&
                aggexp_Level(aggexp_Constraint(applicable)) != vifEnum::Locally_Static_Evaluation &&
                !named.empty()) {
                aggexp_Fail(kNonStaticChoice);
                return kVifNullNode;
            }
            // Others needs to know how many values there are. A sibling's row size will do without
            // an applicable range: after a first sub-aggregate with 3 values, (others => x) in the
            // second one stands for 3.
            if (applicable == kVifNullNode && ioRow < 0) {
                aggexp_Fail("Choice with \"others\" is allowed only when applicable subtype is "
                            "constrained");
                return kVifNullNode;
            }
            vifNode others = vif_AllocPermanentNode(va_others_agg_assoc);
            vifSet_has_associated_exp(others, expression);
            if (positionalSeen) {
                // More values are already written than the earlier rows have, so others cannot
                // bring this row to the same size.
                if (ioRow > 0 && ioRow < count) {
                    aggexp_Fail(kRowSize);
                    return kVifNullNode;
                }
                positional.push_back(others);
                // The count becomes the length of the whole row and no longer the number of values
                // written: (a, b, others => c) over 0 to 7 goes from 2 to 8.
                count = aggexp_OthersCount(applicable, ioRow);
            } else if (namedSeen) {
                // The list is ordered and not empty here, so its ends give the lowest and the
                // highest chosen value. Take 2 .. 3 and 6 over 0 to 7 as the example for the steps
                // below.
                int32_t low = aggexp_Low(named.front(), kVifNullNode);
                int32_t high = aggexp_High(named.back());
                int64_t total = ioRow;
                vifNode range = applicable != kVifNullNode
                                    ? sem_NormalizeRange(aggexp_Constraint(applicable))
                                    : kVifNullNode;
                WideInteger length = 0;
                if (range != kVifNullNode && sem_StaticRangeLength(range, length)) {
                    bool ascending =
                        vifGet_has_direction(range) == vifEnum::VIF_Direction_Ascending;
                    int32_t minimum = aggexp_Value(ascending ? vifGet_has_left_bound(range)
                                                             : vifGet_has_right_bound(range));
                    // The part below the lowest choice comes first. In the example 0 .. 1 is put
                    // in front, and the former first entry drops its low word, because 2 now
                    // follows 1 directly.
                    if (minimum < low) {
                        named.insert(named.begin(), aggexp_NewNamed(aggexp_Copy(expression),
                                                                    minimum, low - 1, true));
                        vifSet_has_tmp(named[1], kVifNullNode);
                        low = minimum;
                    }
                    total = length;
                }
                if (ioRow > 0 && ioRow + 1 < static_cast<int64_t>(high) - low + 1) {
                    aggexp_Fail(kRowSize);
                    return kVifNullNode;
                }
                std::vector<vifNode> filled;
                for (size_t i = 0; i < named.size(); i++) {
                    vifNode low_word = static_cast<vifNode>(vifGet_has_tmp(named[i]));
                    // A low word behind the first entry marks a gap. In the example, entry 6 still
                    // has one, so 4 .. 5 is inserted with a copy of the others expression; the low
                    // word is then cleared, since the entry now continues the new one.
                    if (i > 0 && low_word != kVifNullNode) {
                        int32_t gapLow = aggexp_High(named[i - 1]) + 1;
                        int32_t gapHigh = vifGet_has_int_32(low_word) - 1;
                        if (gapLow <= gapHigh)
                            filled.push_back(
                                aggexp_NewNamed(aggexp_Copy(expression), gapLow, gapHigh, false));
                        vifSet_has_tmp(named[i], kVifNullNode);
                    }
                    filled.push_back(named[i]);
                }
                named = filled;
                // The part above the highest choice comes last and takes the expression itself,
                // because the earlier fillings took copies. In the example 0 .. 6 makes 7 of 8
                // values, so 7 .. 7 is added and the count becomes 8.
                if (total >= 0 && static_cast<int64_t>(high) - low + 1 < total)
                    named.push_back(aggexp_NewNamed(expression, high + 1,
                                                    static_cast<int32_t>(low + total - 1), false));
                count = total;
            } else if (applicable != kVifNullNode && aggexp_Level(aggexp_Constraint(applicable)) !=
                                                         vifEnum::Locally_Static_Evaluation) {
                // Others alone over a range known only at run time cannot be counted. The
                // aggregate keeps its single others association, and its index subtype is a copy
                // of the applicable one.
                vifNode aggregate =
                    aggexp_Retag(inNode, sub ? va_named_sub_agg : va_named_array_agg);
                vifSet_has_assoc_s(aggregate, aggexp_ListOf({others}, va_AGG_ASSOC));
                vifSet_has_dimension(aggregate,
                                     static_cast<int32_t>(ioContext.bounds.size() - inDimension));
                vifSet_has_evaluation_time(aggregate, level);
                vifSet_has_srcpos(aggregate, position);
                if (inBuild)
                    aggexp_AddIndex(ioContext, inDimension, aggexp_Copy(applicable));
                ioLevel = isstatic_CombineLevels({ioLevel, level});
                return aggregate;
            } else {
                // Others alone with a known length is stored like a positional aggregate: (others
                // => '0') over 7 downto 0 counts 8. Setting positionalSeen makes a named
                // association behind it fail.
                positional.push_back(others);
                count = aggexp_OthersCount(applicable, ioRow);
                positionalSeen = true;
            }
            continue;
        }
        // A named association.
        namedSeen = true;
        vifNode single = kVifNullNode;
        // The choices add to the list shared by this aggregate's named associations. 0 means that
        // an error was found, and a negative result means a single choice that is kept as written.
        int64_t covered = aggexp_AnalyzeArrayAggregate(
            vifGet_has_tmp(association), named, expression, aggexp_Constraint(bounds), single);
        if (covered == 0)
            return kVifNullNode;
        if (covered < 0) {
            // A single choice of this kind cannot be compared with others, so it must also be the
            // only association of the aggregate.
            if (associations.size() != 1) {
                aggexp_Fail(vifGet_has_null_range_indicator(single) == vifEnum::VIF_Range_Is_Null
                                ? kNullChoice
                                : kNonStaticChoice);
                return kVifNullNode;
            }
            // Two cases share the negative result. A null range gives a null aggregate; a choice
            // that is not locally static gives a form that keeps the choice and its expression
            // side by side.
            bool null = vif_IsMember(va_RANGE_CONSTRAINT_CLASS, vif_KindOf(single)) &&
                        vifGet_has_null_range_indicator(single) == vifEnum::VIF_Range_Is_Null;
            vifNode aggregate = aggexp_Retag(
                inNode, null ? (sub ? va_null_sub_agg : va_null_array_agg)
                             : (sub ? va_non_static_sub_agg : va_non_static_array_agg));
            vifSet_is_associated_to(aggregate, single);
            vifSet_has_associated_exp(aggregate, expression);
            vifSet_has_dimension(aggregate,
                                 static_cast<int32_t>(ioContext.bounds.size() - inDimension));
            // A single value that is not static makes the aggregate dynamic whatever its
            // expression is. A range choice leaves it at the level gathered from the expression.
            vifSet_has_evaluation_time(aggregate, vif_IsMember(va_NAME_EXP, vif_KindOf(single))
                                                      ? vifEnum::Dynamic_Evaluation
                                                      : level);
            vifSet_has_srcpos(aggregate, position);
            if (inBuild) {
                vifNode indicator = vif_AllocPermanentNode(va_subtype_indicator);
                // A null range is itself the index range. Otherwise the index subtype's own
                // constraint is used.
                vifSet_has_constraint(indicator, null ? single : aggexp_Constraint(bounds));
                aggexp_AddIndex(ioContext, inDimension, indicator);
            }
            ioLevel = isstatic_CombineLevels({ioLevel, aggexp_Level(aggregate)});
            return aggregate;
        }
        count += covered;
    }
    // Checked before the node is retagged, so that an aggregate of the wrong size keeps its
    // provisional form.
    if (!aggexp_CheckRow(ioRow, count))
        return kVifNullNode;
    vifNode aggregate = kVifNullNode;
    int32_t dimensions = static_cast<int32_t>(ioContext.bounds.size() - inDimension);
    if (!namedSeen) {
        aggregate = aggexp_Retag(inNode, sub ? va_positional_sub_agg : va_positional_array_agg);
        vifSet_has_assoc_s(aggregate, aggexp_ListOf(positional, va_AGG_ASSOC));
        if (inBuild) {
            vifNode range = applicable != kVifNullNode
                                ? sem_NormalizeRange(aggexp_Constraint(applicable))
                                : kVifNullNode;
            WideInteger length = 0;
            // A negative count comes from others behind positional values when no static length is
            // known. The index subtype is then a copy of the given one.
            if (count < 0) {
                aggexp_AddIndex(ioContext, inDimension, aggexp_Copy(bounds));
            } else {
                // Too many values are reported, but the analysis goes on with the applicable
                // length. Five values over 0 to 3 give a message and an index subtype for 4, and 4
                // is also the row size handed to the siblings.
                if (range != kVifNullNode && sem_StaticRangeLength(range, length) &&
                    length < count) {
                    msg_Report(SEVERITY_ERROR, 0,
                               "Length of aggregate (= %ld) is greater than length of applicable "
                               "constraint (= %ld)",
                               static_cast<long>(count), static_cast<long>(length));
                    count = length;
                }
                aggexp_AddIndex(ioContext, inDimension, sem_IndexSubtypeForLength(bounds, count));
            }
        }
    } else {
        aggregate = aggexp_Retag(inNode, sub ? va_named_sub_agg : va_named_array_agg);
        if (!othersSeen) {
            // Without others the choices must leave no hole. A low word behind the first entry
            // shows one: with 1 .. 3 and 5 .. 6, the second entry keeps its low word 5, so value 4
            // is missing.
            for (size_t i = 1; i < named.size(); i++)
                if (vifGet_has_tmp(named[i]) != 0) {
                    aggexp_Fail("Aggregate error: missing choice alternative(s) in aggregate");
                    return kVifNullNode;
                }
            int32_t low = aggexp_Low(named.front(), kVifNullNode);
            int32_t high = aggexp_High(named.back());
            // The building aggregate gives the index its actual bounds, in the direction of the
            // index subtype. Later ones are compared with those bounds, which the count alone does
            // not cover.
            if (inBuild)
                aggexp_AddIndex(ioContext, inDimension,
                                aggexp2_AnalyzeRecordAggregate(bounds, low, high));
            else
                aggexp_CheckSubaggregateBounds(low, high,
                                               aggexp_Constraint(ioContext.indexes[inDimension]),
                                               gAnalysis.expressionPosition);
            // When no range applies, the choices are held to the index subtype that the array type
            // itself declares.
            aggexp_CheckChoicesInConstraint(applicable != kVifNullNode
                                                ? aggexp_Constraint(applicable)
                                                : aggexp_Constraint(ioContext.own[inDimension]),
                                            named, gAnalysis.expressionPosition);
        } else {
            // With others the gaps are already filled, so the index subtype follows from the
            // number of values and not from the written choices.
            if (inBuild)
                aggexp_AddIndex(ioContext, inDimension, sem_IndexSubtypeForLength(bounds, count));
            aggexp_CheckChoicesInConstraint(aggexp_Constraint(bounds), named,
                                            gAnalysis.expressionPosition);
        }
        // The low words are working data and must not stay in the analysed tree. They are cleared
        // only now, because the gap test and both bounds checks read them.
        for (vifNode association : named)
            vifSet_has_tmp(association, kVifNullNode);
        vifSet_has_assoc_s(aggregate, aggexp_ListOf(named, va_AGG_ASSOC));
    }
    vifSet_has_dimension(aggregate, dimensions);
    vifSet_has_evaluation_time(aggregate, level);
    vifSet_has_srcpos(aggregate, position);
    // Stored again because the count may have been cut to the applicable length after the row
    // check.
    ioRow = count;
    ioLevel = isstatic_CombineLevels({ioLevel, level});
    return aggregate;
}

// Sets up the context from the expected subtype, analyses from dimension 0 in building mode, and
// then ties the index subtypes collected on the way into one index constraint for the result. The
// expected node may be a constraint itself or something that has one.
vifNode aggexp_AnalyzeArray(vifNode inAggregate, vifNode inExpected, vifNode inType) {
    vifNode constraint = vif_IsMember(va_CONSTRAINT, vif_KindOf(inExpected))
                             ? inExpected
                             : vifGet_has_constraint(inExpected);
    vifNode effective = sem_EffectiveConstraint(constraint);
    ArrayContext context;
    // An index constraint supplies its own ranges. Without one the bounds come from the index
    // subtypes of the array type, and no range applies that others could fill.
    bool constrained = vif_KindOf(effective) == va_index_constraint;
    std::vector<vifNode> ranges =
        aggexp_Elements(constrained ? vifGet_has_index_range_s(effective)
                                    : vifGet_has_index_range_s(vifGet_is_type(effective)));
    // A nonzero temporary word on the constraint keeps its ranges as bounds but withholds them as
    // applicable ranges, so others is judged as it is for an unconstrained array.
    bool unconstrainedView = constrained && vifGet_has_tmp(effective) != 0;
    vifNode ownConstraint = vifGet_has_constraint(inType);
    std::vector<vifNode> own = aggexp_Elements(vif_KindOf(inType) == va_constrained_array_type_decl
                                                   ? vifGet_has_index_range_s(ownConstraint)
                                                   : vifGet_has_index_range_s(inType));
    for (size_t d = 0; d < ranges.size(); d++) {
        context.bounds.push_back(ranges[d]);
        context.applicable.push_back(constrained && !unconstrainedView ? ranges[d] : kVifNullNode);
        // The type's own index subtypes may be fewer than the ranges; the range itself then stands
        // in.
        context.own.push_back(d < own.size() ? own[d] : ranges[d]);
    }
    if (context.bounds.empty())
        return kVifNullNode;
    vifNode element = vifGet_has_elem_subtype(inType);
    context.element = element != kVifNullNode ? vifGet_has_constraint(element) : kVifNullNode;
    // One empty slot per dimension must exist before the recursion, which writes and reads the
    // slots by index.
    context.indexes.assign(context.bounds.size(), kVifNullNode);
    // The outermost aggregate has no sibling, so it starts without a row size.
    int64_t row = -1;
    int level = vifEnum::Locally_Static_Evaluation;
    vifNode result = aggexp_CheckArrayAggregateLength(context, 0, inAggregate, true, row, level);
    if (result == kVifNullNode)
        return kVifNullNode;
    vifNode index = vif_AllocPermanentNode(va_index_constraint);
    vifSet_is_type(index, inType);
    vifSet_is_subtype(index, inType);
    vifSet_has_index_range_s(index, aggexp_ListOf(context.indexes, va_subtype_indicator));
    int indexLevel = vifEnum::Locally_Static_Evaluation;
    // The index constraint is no more static than the ranges it is made of. The level is combined
    // over the finished subtypes, whose own levels can differ from those of the values.
    for (vifNode indicator : context.indexes)
        indexLevel =
            isstatic_CombineLevels({indexLevel, aggexp_Level(aggexp_Constraint(indicator))});
    vifSet_has_evaluation_time(index, indexLevel);
    vifSet_has_constraint(result, index);
    return result;
}

// The element named by a simple-name choice, or null.
int aggexp_ElementIndex(const std::vector<vifNode> &inElements, const std::string &inName) {
    for (size_t e = 0; e < inElements.size(); e++)
        if (inName == vif_Text(vifGet_has_simple_name(vifGet_has_id(inElements[e]))))
            return static_cast<int>(e);
    return -1;
}

// Positional values fill elements from the left and go straight into the result, with cursor at
// the next element. Named values wait in marks under their element's index and are appended in
// element order at the end. The finished record aggregate therefore has only positional
// associations, one per element.
vifNode aggexp_AnalyzeRecord(vifNode inAggregate, vifNode inType) {
    std::vector<vifNode> elements = aggexp_Elements(vifGet_has_element_s(inType));
    std::vector<vifNode> associations = aggexp_Elements(vifGet_has_assoc_s(inAggregate));
    std::vector<vifNode> marks(elements.size(), kVifNullNode);
    std::vector<vifNode> result;
    int level = vifEnum::Globally_Static_Evaluation;
    size_t cursor = 0;
    bool namedSeen = false;
    uint32_t position = 0;
    size_t handled = 0;
    size_t othersStart = elements.size();
    bool lastOthersCoveredNone = false;
    // Each element has its own subtype, so a value is resolved and has its shape checked against
    // the constraint of the element it is meant for.
    auto element = [&](size_t inIndex, vifNode inExpression) -> vifNode {
        vifNode constraint = vifGet_has_constraint(elements[inIndex]);
        vifNode resolved = sem_ResolveExpression(inExpression, constraint);
        if (resolved != kVifNullNode)
            sem_CheckArrayShape(resolved, constraint);
        return resolved;
    };
    for (; handled < associations.size() && cursor <= elements.size(); handled++) {
        vifNode association = associations[handled];
        int kind = vif_KindOf(association);
        uint32_t at =
            kind == va_named_agg_assoc
                ? static_cast<uint32_t>(vifGet_has_int_32(vifGet_is_associated_up_to(association)))
                : static_cast<uint32_t>(vifGet_has_tmp(association));
        if (at != 0)
            gAnalysis.expressionPosition = at;
        if (handled == 0)
            position = at;
        vifNode expression = vifGet_has_associated_exp(association);
        if (kind == va_positional_agg_assoc) {
            // Leaves the loop before this association is counted as handled, which is how the
            // surplus value is noticed further down.
            if (cursor >= elements.size())
                break;
            vifNode value = element(cursor, expression);
            if (value == kVifNullNode)
                return kVifNullNode;
            vifNode stored = vif_AllocPermanentNode(va_positional_agg_assoc);
            vifSet_has_associated_exp(stored, value);
            result.push_back(stored);
            cursor++;
            level = isstatic_CombineLevels({level, aggexp_Level(value)});
            continue;
        }
        if (kind == va_others_agg_assoc) {
            lastOthersCoveredNone = true;
            // The cursor is about to jump to the end, so the place where others began is kept for
            // collecting the marks afterwards.
            othersStart = cursor;
            bool first = true;
            // Others is resolved anew for each element still free, since their types may differ.
            // The first use takes the expression and later ones take copies, made from the
            // expression as it stands then.
            for (size_t e = cursor; e < elements.size(); e++) {
                if (namedSeen && marks[e] != kVifNullNode)
                    continue;
                vifNode value = element(e, first ? expression : aggexp_Copy(expression));
                if (value == kVifNullNode)
                    return kVifNullNode;
                first = false;
                lastOthersCoveredNone = false;
                level = isstatic_CombineLevels({level, aggexp_Level(value)});
                vifNode stored = vif_AllocPermanentNode(va_positional_agg_assoc);
                vifSet_has_associated_exp(stored, value);
                // Once a name has been used, the values have to wait in marks to come out in
                // element order. With only positional values before it, others continues the
                // result directly.
                if (namedSeen)
                    marks[e] = stored;
                else
                    result.push_back(stored);
            }
            cursor = elements.size();
            // Others counts as handled and ends the loop, so an association written behind it is
            // left over and is reported below.
            handled++;
            break;
        }
        namedSeen = true;
        bool first = true;
        // One association can name several elements, as in a | b => 0; each gets its own resolved
        // value and its own stored association.
        for (vifNode choice : aggexp_Elements(vifGet_has_tmp(association))) {
            if (vif_KindOf(choice) != va_string_literal) {
                aggexp_Fail("Record aggregate error: formal must be element simple name");
                return kVifNullNode;
            }
            std::string name = aggexp_ChoiceName(choice);
            int index = aggexp_ElementIndex(elements, name);
            if (index < 0) {
                aggexp_Fail("Record aggregate error: formal must be element simple name");
                return kVifNullNode;
            }
            // An element is taken if a positional value already filled it, which means that its
            // index is below cursor, or if an earlier name marked it.
            if (static_cast<size_t>(index) < cursor ||
                marks[static_cast<size_t>(index)] != kVifNullNode) {
                aggexp_Fail(kSameChoice);
                return kVifNullNode;
            }
            vifNode value =
                element(static_cast<size_t>(index), first ? expression : aggexp_Copy(expression));
            if (value == kVifNullNode)
                return kVifNullNode;
            first = false;
            level = isstatic_CombineLevels({level, aggexp_Level(value)});
            vifNode stored = vif_AllocPermanentNode(va_positional_agg_assoc);
            vifSet_has_associated_exp(stored, value);
            marks[static_cast<size_t>(index)] = stored;
        }
    }
    // Associations are left over after a surplus positional value or behind others; either way the
    // aggregate does not fit the record.
    if (handled < associations.size()) {
        aggexp_Fail(lastOthersCoveredNone
                        ? "Aggregate error: others association corresponding to no record field"
                        : "Aggregate error: too many values for record aggregate");
        return kVifNullNode;
    }
    if (namedSeen) {
        // Starts behind the positional values. For elements a, b, c, d and (1, c => 2, others =>
        // 3), cursor has moved to 4 but othersStart is 1, so b, c and d are appended after a. An
        // empty mark on the way is an element without a value.
        for (size_t e = std::min(cursor, othersStart); e < elements.size(); e++) {
            if (marks[e] == kVifNullNode) {
                aggexp_Fail("Aggregate error: too few values for record aggregate");
                return kVifNullNode;
            }
            result.push_back(marks[e]);
        }
    } else if (result.size() < elements.size()) {
        aggexp_Fail("Aggregate error: too few values for record aggregate");
        return kVifNullNode;
    }
    // The associations were copied out at the start, so the node can be retagged now; it is
    // changed only after all checks have passed.
    vifNode aggregate = aggexp_Retag(inAggregate, va_record_agg);
    vifSet_has_assoc_s(aggregate, aggexp_ListOf(result, va_AGG_ASSOC));
    vifSet_has_evaluation_time(aggregate, level);
    vifSet_has_constraint(aggregate, vifGet_has_constraint(inType));
    vifSet_has_srcpos(aggregate, position);
    return aggregate;
}

} // namespace

// Entry point for an aggregate or literal whose type is known from its surroundings. It returns
// the analysed node, or null after an error. The array or record form is chosen from the type and
// not from the way the aggregate is written.
vifNode sem_AnalyzeAggregateOfType(vifNode inAggregate, vifNode inExpected) {
    vifNode type = sem_TypeOfNode(inExpected);
    // When the expected node has no type of its own, its base type is used instead.
    if (type == kVifNullNode)
        type = sem_BaseTypeOf(inExpected);
    int kind = vif_KindOf(type);
    if (kind == va_constrained_array_type_decl || kind == va_unconstrained_array_type_decl)
        return aggexp_AnalyzeArray(inAggregate, inExpected, type);
    // A literal can only stand for an array. It is refused here because the record analysis reads
    // an association list, which a literal does not offer.
    int aggregateKind = vif_KindOf(inAggregate);
    if (aggregateKind == va_string_literal || aggregateKind == va_bit_string_literal) {
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Type check error: expression is not of type %s",
                   msg_ExpandedName(type).c_str());
        return kVifNullNode;
    }
    return aggexp_AnalyzeRecord(inAggregate, type);
}
