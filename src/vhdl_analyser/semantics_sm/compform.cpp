// Subelement associations of formals: each level of a subelement name (an index per dimension,
// a record element, a slice) is a place in the ordered list of its gathered node; a place taken
// twice is an error, and the places left over are reported once the list is complete.
#include "vhdl_analyser/semantics_sm/compform.h"

#include <string>
#include <vector>

#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/lstasso1.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// One level of a subelement name: an index or record element (low == high), or a slice.
struct SubelementStep {
    // A slice ends the descent: compform_Place does not go into an entry when either it or the
    // step is a slice.
    bool slice = false;
    // For an index this is its value, for a record element the number stored on its declaration.
    // For a slice it is the smaller bound whichever way the slice runs, so places can be compared
    // without regard to direction.
    int32_t low = 0;
    int32_t high = 0;
    // Carries meaning for slices only; it is stored with the place and compared later with the
    // direction of an unconstrained formal.
    int direction = vifEnum::VIF_Direction_Ascending;
    vifNode levelConstraint = kVifNullNode; // the index range, or the record's constraint
    uint32_t position = 0;
};

// Fails for a null expression, one that is not locally static, or one whose value is not an
// integer; outValue is then unchanged.
bool compform_StaticInteger(vifNode inExpression, int32_t &outValue) {
    if (inExpression == kVifNullNode ||
        vifGet_has_evaluation_time(inExpression) != vifEnum::Locally_Static_Evaluation)
        return false;
    WideInteger value = 0;
    if (!arith_IntegerOfValue(sem_StaticValueOf(inExpression), value))
        return false;
    outValue = static_cast<int32_t>(value);
    return true;
}

// One range per dimension of the prefix's array, in order, so that the index at position n of a
// name belongs to ranges[n].
std::vector<vifNode> compform_IndexRanges(vifNode inPrefix) {
    vifNode type = kVifNullNode;
    bool fromIndexConstraint = false;
    std::vector<vifNode> ranges;
    vif_ForEachElement(
        sem_ArrayIndexConstraint(vifGet_has_constraint(inPrefix), type, fromIndexConstraint),
        [&](vifNode inRange) { ranges.push_back(vifGet_has_constraint(inRange)); });
    return ranges;
}

// The steps of the formal part from the whole formal outwards; false when a step is not locally
// static.
bool compform_Steps(vifNode inFormalPart, std::vector<SubelementStep> &outSteps) {
    // The name tree has the last selection on top, so walking the prefixes meets the levels in
    // reverse; inserting at the front restores the order. For f.a(3) the list becomes f.a, f.a(3),
    // giving a step for element a and then one for index 3. The walk ends at the used object that
    // stands for the whole formal.
    std::vector<vifNode> names;
    for (vifNode name = inFormalPart; vif_KindOf(name) != va_general_used_object;
         name = vifGet_has_prefix(name))
        names.insert(names.begin(), name);
    for (vifNode name : names) {
        vifNode prefix = vifGet_has_prefix(name);
        uint32_t position = msg_NodePosition(name);
        switch (vif_KindOf(name)) {
        case va_indexed: {
            std::vector<vifNode> ranges = compform_IndexRanges(prefix);
            size_t dimension = 0;
            bool statics = true;
            // Each dimension becomes a level of its own: m(1, 2) gives the steps 1 and 2, the
            // second nested under the first. After a non-static index the remaining ones are not
            // evaluated, and the whole name is refused once the loop ends.
            vif_ForEachElement(vifGet_has_index_exp_s(name), [&](vifNode inIndex) {
                SubelementStep step;
                statics = statics && compform_StaticInteger(inIndex, step.low);
                step.high = step.low;
                step.levelConstraint = dimension < ranges.size() ? ranges[dimension] : kVifNullNode;
                step.position = position;
                dimension++;
                outSteps.push_back(step);
            });
            if (!statics)
                return false;
            break;
        }
        case va_slice: {
            vifNode range = vifGet_has_index_range(name);
            SubelementStep step;
            step.slice = true;
            step.direction = vifGet_has_direction(range);
            int32_t left = 0;
            int32_t right = 0;
            if (!compform_StaticInteger(vifGet_has_left_bound(range), left) ||
                !compform_StaticInteger(vifGet_has_right_bound(range), right))
                return false;
            bool ascending = step.direction == vifEnum::VIF_Direction_Ascending;
            // Bounds are put in order by direction, not by value, so a null slice stays visible: 7
            // downto 4 gives low 4 and high 7, but 4 downto 7 gives low 7 and high 4, which
            // compform_AddSubelement rejects.
            step.low = ascending ? left : right;
            step.high = ascending ? right : left;
            std::vector<vifNode> ranges = compform_IndexRanges(prefix);
            // The first range is enough, since VHDL allows slices of one-dimensional arrays only.
            step.levelConstraint = ranges.empty() ? kVifNullNode : ranges[0];
            step.position = position;
            outSteps.push_back(step);
            break;
        }
        case va_selected_element: {
            SubelementStep step;
            // This number must be the one compform_CheckLevel reads from the record's element
            // declarations, as it matches entries to elements by it.
            step.low = step.high = vifGet_has_int_32(vifGet_has_suffix(name));
            step.levelConstraint = vifGet_has_constraint(sem_TypeOfNode(prefix));
            step.position = position;
            outSteps.push_back(step);
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// The dimension is the depth of the level: 1 for the node directly under the association, one more
// for each level below.
vifNode compform_NewGathered(int32_t inDimension) {
    vifNode gathered = vif_AllocPermanentNode(va_gathered_partial_associations);
    vifSet_has_dimension(gathered, inDimension);
    return gathered;
}

// The index, slice or element place of an entry of a gathered list, seen through a conversion.
vifNode compform_Subelement(vifNode inEntry) {
    vifNode value = vifGet_has_formal_subelement(inEntry);
    int kind = vif_KindOf(value);
    return kind == va_conversion_function_on_partial_formal ||
                   kind == va_type_conversion_on_partial_formal
               ? vifGet_has_converted_subelement(value)
               : value;
}

// The low and high places of an entry of a gathered list.
void compform_Places(vifNode inEntry, int32_t &outLow, int32_t &outHigh) {
    // A conversion around the place is looked through, so converted and plain subelements sort and
    // collide alike.
    vifNode value = compform_Subelement(inEntry);
    if (vif_KindOf(value) == va_int_32_range) {
        outLow = vifGet_has_low_bound(value);
        outHigh = vifGet_has_high_bound(value);
    } else {
        outLow = outHigh = vifGet_has_int_32(value);
    }
}

// The unconstrained formal's range at the top level: of its index subtype's direction, its
// bounds set once the list is complete. An index subtype named without a range of its own
// (bit_vector's NATURAL) gives its subtype's.
vifNode compform_OpenRange(vifNode inIndexRange) {
    // A fresh node is needed because compform_CheckLevel later writes the bounds into it; the
    // index subtype's own constraint is shared and must stay as it is.
    vifNode index = sem_EffectiveConstraint(inIndexRange);
    int direction = vif_HasAttribute(index, vifAttr_has_direction)
                        ? vifGet_has_direction(index)
                        : static_cast<int>(vifEnum::VIF_Direction_Ascending);
    bool ascending = direction != vifEnum::VIF_Direction_Descending;
    vifNode range = vif_AllocPermanentNode(ascending ? va_ascending_range_constraint
                                                     : va_descending_range_constraint);
    vifSet_has_direction(range, direction);
    vifSet_is_type(range, vifGet_is_type(index));
    vifSet_is_subtype(range, vifGet_is_subtype(index));
    // Marked static and not null before any bound exists. That holds in the end because the bounds
    // will be locally static places, the lower not above the higher.
    vifSet_has_evaluation_time(range, vifEnum::Locally_Static_Evaluation);
    vifSet_has_null_range_indicator(range, vifEnum::VIF_Range_Is_Not_Null);
    return range;
}

// Places the step in the gathered node and gives the node of the next level (none at the last);
// false after a message.
// At the last step a conversion of the subelement (or null) wraps its place.
bool compform_Place(vifNode ioGathered, const SubelementStep &inStep, bool inLast, vifNode inActual,
                    vifNode inConversion, const std::string &inFormal, bool inOpenTop,
                    vifNode &outNext) {
    // The caller passes the same variable as ioGathered and outNext. This works because ioGathered
    // is taken by value; made a reference, it would be cleared here before its first use.
    outNext = kVifNullNode;
    std::vector<vifNode> entries;
    vif_ForEachElement(vifGet_has_gathered_assoc_s(ioGathered),
                       [&](vifNode inEntry) { entries.push_back(inEntry); });
    // Entries are kept in ascending order without overlap. The default is to append; the loop
    // either finds an earlier insertion point or an entry that shares a place with the step.
    size_t at = entries.size();
    for (size_t e = 0; e < entries.size(); e++) {
        int32_t low = 0;
        int32_t high = 0;
        compform_Places(entries[e], low, high);
        bool entrySlice = vif_KindOf(compform_Subelement(entries[e])) == va_int_32_range;
        // The entry lies wholly above the step, so the step goes before it. With entries 1 and 4
        // to 7, step 3 passes entry 1 and stops at the second, giving at = 1; step 5 falls inside
        // 4 to 7 and is a collision.
        if (inStep.high < low) {
            at = e;
            break;
        }
        if (inStep.low > high)
            continue;
        vifNode nested = vifGet_has_actual(entries[e]);
        // Sharing a place is legal only when both names go deeper into the same element: after
        // f(1).a, the name f(1).b finds place 1 and continues in its nested node. A last step
        // would associate the whole of f(1) again, and an entry without a nested node is already
        // associated as a whole.
        if (!inStep.slice && !entrySlice && !inLast &&
            vif_KindOf(nested) == va_gathered_partial_associations) {
            outNext = nested;
            return true;
        }
        msg_Report(SEVERITY_ERROR, inStep.position,
                   inStep.slice ? "Current slice of formal %s (or part of this slice) has already "
                                  "been associated"
                                : "Current subelement of formal %s has already been associated",
                   inFormal.c_str());
        return false;
    }
    vifNode place = kVifNullNode;
    if (inStep.slice) {
        place = vif_AllocPermanentNode(va_int_32_range);
        vifSet_has_direction(place, inStep.direction);
        vifSet_has_low_bound(place, inStep.low);
        vifSet_has_high_bound(place, inStep.high);
    } else {
        place = vif_AllocPermanentNode(va_int_32_value);
        vifSet_has_int_32(place, inStep.low);
    }
    // The conversion applies to the complete subelement name, so only the innermost place is
    // wrapped; the levels above keep plain places.
    if (inLast && inConversion != kVifNullNode) {
        bool function = vif_KindOf(inConversion) == va_func_call;
        vifNode converted =
            vif_AllocPermanentNode(function ? va_conversion_function_on_partial_formal
                                            : va_type_conversion_on_partial_formal);
        if (function)
            vifSet_has_convert_func_name(converted, vifGet_has_func_name(inConversion));
        vifSet_has_constraint(converted, vifGet_has_constraint(inConversion));
        vifSet_has_converted_subelement(converted, place);
        place = converted;
    }
    vifNode partial = vif_AllocPermanentNode(va_partial_association_of_formal);
    vifSet_has_formal_subelement(partial, place);
    // An inner level starts empty and is filled by the next call, which therefore cannot collide
    // with anything.
    vifNode next =
        inLast ? kVifNullNode : compform_NewGathered(vifGet_has_dimension(ioGathered) + 1);
    vifSet_has_actual(partial, inLast ? inActual : next);
    // The first entry fixes both bounds and the constraint of the level; later ones only widen it
    // at the end where they are added. Places 3, 1, 5 in that order give 3 to 3, then 1 to 3, then
    // 1 to 5. An entry put in the middle changes neither bound.
    if (entries.empty()) {
        vifSet_has_low_bound(ioGathered, inStep.low);
        vifSet_has_high_bound(ioGathered, inStep.high);
        vifSet_has_constraint(ioGathered, inOpenTop ? compform_OpenRange(inStep.levelConstraint)
                                                    : inStep.levelConstraint);
    } else if (at == 0) {
        vifSet_has_low_bound(ioGathered, inStep.low);
    } else if (at == entries.size()) {
        vifSet_has_high_bound(ioGathered, inStep.high);
    }
    // Inserting at the found index keeps the ascending order on which the search above and the gap
    // search in compform_CheckLevel depend. The vif list is then rebuilt from the vector.
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), partial);
    vifList list = kVifEmptyList;
    for (vifNode entry : entries)
        vif_Append(list, va_partial_association_of_formal, entry);
    vifSet_has_gathered_assoc_s(ioGathered, list);
    outNext = next;
    return true;
}

// The text of a place: its number, or the identifier of an enumeration literal at that place.
std::string compform_PlaceText(vifNode inRange, int32_t inPlace) {
    // A null literal means that the index type is not an enumeration, and the number itself is
    // shown.
    vifNode literal = sem_NthListElementOfType(inRange, inPlace);
    if (literal != kVifNullNode)
        return vif_Text(vifGet_has_simple_name(vifGet_has_id(literal)));
    return std::to_string(inPlace);
}

void compform_ReportMissing(const std::string &inPath, vifNode inRange, int32_t inLow,
                            int32_t inHigh, const std::string &inFormal, uint32_t inPosition) {
    // The range is written from low to high with 'to', whatever the direction of the array: places
    // 4 to 6 missing from v give v(4 to 6), a single place gives v(4).
    std::string path = inPath + "(" + compform_PlaceText(inRange, inLow);
    if (inHigh > inLow)
        path += " to " + compform_PlaceText(inRange, inHigh);
    msg_Report(SEVERITY_ERROR, inPosition, "Missing association of subelement %s of formal %s",
               (path + ")").c_str(), inFormal.c_str());
}

bool compform_StaticBounds(vifNode inRange, int32_t &outLow, int32_t &outHigh) {
    int32_t left = 0;
    int32_t right = 0;
    if (!compform_StaticInteger(vifGet_has_left_bound(inRange), left) ||
        !compform_StaticInteger(vifGet_has_right_bound(inRange), right))
        return false;
    // Ordered by direction, so 7 downto 0 gives low 0 and high 7, and a null range gives a low
    // above its high.
    bool ascending = vifGet_has_direction(inRange) != vifEnum::VIF_Direction_Descending;
    outLow = ascending ? left : right;
    outHigh = ascending ? right : left;
    return true;
}

// Walks one level of the gathered tree and calls itself for nested levels, extending the path used
// in messages. inBothEnds asks that the level reach both ends of its constraint; it is false only
// for the top level of an unconstrained formal, whose bounds are derived here instead.
void compform_CheckLevel(vifNode inGathered, bool inBothEnds, const std::string &inFormal,
                         const std::string &inPath, uint32_t inPosition) {
    vifNode constraint = vifGet_has_constraint(inGathered);
    vifNode type = sem_TypeOfNode(constraint);
    if (vif_KindOf(type) == va_record_type_decl) {
        size_t entry = 0;
        std::vector<vifNode> entries;
        vif_ForEachElement(vifGet_has_gathered_assoc_s(inGathered),
                           [&](vifNode inEntry) { entries.push_back(inEntry); });
        // Elements and entries are walked side by side, and the entry index moves on only at a
        // match. With elements numbered 1, 2, 3 and entries 1 and 3, element 2 meets entry 3 and
        // is reported, then element 3 matches that same entry.
        vif_ForEachElement(vifGet_has_element_s(type), [&](vifNode inElement) {
            std::string path =
                inPath + "." + vif_Text(vifGet_has_simple_name(vifGet_has_id(inElement)));
            int32_t low = 0;
            int32_t high = 0;
            if (entry < entries.size())
                compform_Places(entries[entry], low, high);
            if (entry >= entries.size() || low != vifGet_has_int_32(inElement)) {
                msg_Report(SEVERITY_ERROR, inPosition,
                           "Missing association of subelement %s of formal %s", path.c_str(),
                           inFormal.c_str());
                return;
            }
            vifNode nested = vifGet_has_actual(entries[entry++]);
            if (vif_KindOf(nested) == va_gathered_partial_associations)
                compform_CheckLevel(nested, true, inFormal, path, inPosition);
        });
        return;
    }
    // expected is the next place that must be covered. For a range 0 to 7 with entries 2 and 4 to
    // 5, places 0 to 1 are reported first, then 3 when entry 4 is met, and 6 to 7 after the loop.
    int32_t expected = vifGet_has_low_bound(inGathered);
    int32_t rangeLow = 0;
    int32_t rangeHigh = 0;
    // Without locally static bounds, or for an open top level, only the gaps between entries can
    // be found, not those at the ends.
    bool bounded = inBothEnds && compform_StaticBounds(constraint, rangeLow, rangeHigh);
    if (bounded && rangeLow < expected)
        compform_ReportMissing(inPath, constraint, rangeLow, expected - 1, inFormal, inPosition);
    bool descendingSlice = false;
    bool ascendingSlice = false;
    vif_ForEachElement(vifGet_has_gathered_assoc_s(inGathered), [&](vifNode inEntry) {
        int32_t low = 0;
        int32_t high = 0;
        compform_Places(inEntry, low, high);
        vifNode place = compform_Subelement(inEntry);
        if (vif_KindOf(place) == va_int_32_range) {
            bool ascending = vifGet_has_direction(place) == vifEnum::VIF_Direction_Ascending;
            ascendingSlice = ascendingSlice || ascending;
            descendingSlice = descendingSlice || !ascending;
        }
        if (low > expected)
            compform_ReportMissing(inPath, constraint, expected, low - 1, inFormal, inPosition);
        vifNode nested = vifGet_has_actual(inEntry);
        // An inner level has to be complete even under an unconstrained formal, as only the top
        // level takes its bounds from the association.
        if (vif_KindOf(nested) == va_gathered_partial_associations)
            compform_CheckLevel(nested, true, inFormal,
                                inPath + "(" + compform_PlaceText(constraint, low) + ")",
                                inPosition);
        expected = high + 1;
    });
    if (bounded && expected <= rangeHigh)
        compform_ReportMissing(inPath, constraint, expected, rangeHigh, inFormal, inPosition);
    // Past this point the constraint is modified. Only the range made by compform_OpenRange may
    // get this far; a constrained formal's level holds the constraint of its type, which must not
    // be changed.
    if (inBothEnds || !gAnalysis.languageIs93)
        return;
    // An unconstrained formal takes the bounds of its subelements.
    bool ascending = vifGet_has_direction(constraint) != vifEnum::VIF_Direction_Descending;
    // Builds a bound for the place: a use of the literal for an enumeration index, otherwise a
    // static numeric value that carries the range as its constraint.
    auto bound = [&](int32_t inPlace) {
        vifNode literal = sem_NthListElementOfType(constraint, inPlace);
        if (literal != kVifNullNode)
            return sem_NewUsedObject(literal, 0);
        vifNode value = vif_AllocPermanentNode(va_numeric_value);
        vifSet_has_constraint(value, constraint);
        vifSet_has_value(value, sem_NewIntegerValue(inPlace));
        vifSet_has_evaluation_time(value, vifEnum::Locally_Static_Evaluation);
        return value;
    };
    int32_t lowPlace = vifGet_has_low_bound(inGathered);
    int32_t highPlace = vifGet_has_high_bound(inGathered);
    // Places 0 to 3 give left 0 and right 3 when ascending, left 3 and right 0 when descending.
    vifSet_has_left_bound(constraint, bound(ascending ? lowPlace : highPlace));
    vifSet_has_right_bound(constraint, bound(ascending ? highPlace : lowPlace));
    // The direction of an open formal comes from its index subtype and not from the slices, so a
    // slice running the other way is an error. Both kinds are noted during the walk because one
    // association can mix them.
    if (ascending && descendingSlice)
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Subelements contain descending slice(s) while formal direction is ascending");
    if (!ascending && ascendingSlice)
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Subelements contain ascending slice(s) while formal direction is descending");
}

// Whether the formal is unconstrained for its subelements: a locally static non_constraint of an
// unconstrained array type, under '93 rules.
bool compform_IsOpenFormal(vifNode inFormal) {
    vifNode constraint = sem_EffectiveConstraint(vifGet_has_constraint(inFormal));
    return gAnalysis.languageIs93 && vif_KindOf(constraint) == va_non_constraint &&
           vif_KindOf(sem_TypeOfNode(constraint)) == va_unconstrained_array_type_decl;
}

} // namespace

// Called once for each subelement association of a formal, with the same ioAssociation, so that
// the tree grows under one node; compform_CheckSubelementCoverage follows when all are in. A false
// result leaves an existing tree as it was: a collision can only occur before a new entry is made,
// since the levels below a new entry are empty.
bool compform_AddSubelement(vifNode ioAssociation, vifNode inFormal, vifNode inFormalPart,
                            vifNode inActual) {
    std::string formal = lstasso1_InterfaceText(inFormal);
    uint32_t position = msg_NodePosition(inFormalPart);
    std::vector<SubelementStep> steps;
    // The conversion is kept aside for the last step, while the steps themselves come from the
    // name inside it.
    vifNode conversion = sem_IsFormalConversion(inFormalPart) ? inFormalPart : kVifNullNode;
    if (!compform_Steps(sem_ConvertedFormal(inFormalPart), steps)) {
        msg_Report(SEVERITY_ERROR, position,
                   "Subelement must identify formal %s with a locally static name", formal.c_str());
        return false;
    }
    if (gAnalysis.languageIs93 && vif_KindOf(inActual) == va_unconnected) {
        msg_Report(SEVERITY_ERROR, position, "Subelement of formal %s cannot be unconnected",
                   formal.c_str());
        return false;
    }
    // Null slices must go before placing: with low above high the comparisons in compform_Place
    // would no longer tell order from overlap.
    for (const SubelementStep &step : steps)
        if (step.slice && step.low > step.high) {
            msg_Report(SEVERITY_ERROR, step.position,
                       "Illegal formal in named association: current slice of formal %s is a "
                       "null slice",
                       formal.c_str());
            return false;
        }
    vifNode gathered = vifGet_has_actual(ioAssociation);
    // The first subelement turns the association into one for the whole formal with a gathered
    // actual; later ones find that node and add to it.
    if (vif_KindOf(gathered) != va_gathered_partial_associations) {
        gathered = compform_NewGathered(1);
        vifSet_has_formal(ioAssociation, sem_NewUsedObject(inFormal, position));
        vifSet_has_actual(ioAssociation, gathered);
    }
    // The same test decides in compform_CheckSubelementCoverage whether bounds are written, so the
    // two must agree: a level treated as open there needs the fresh range that is made here.
    bool openTop = compform_IsOpenFormal(inFormal);
    // Each round places one level and moves gathered to the node below. Only the first step can be
    // the open level, and only the last receives the actual and the conversion.
    for (size_t s = 0; s < steps.size(); s++) {
        if (!compform_Place(gathered, steps[s], s + 1 == steps.size(), inActual, conversion, formal,
                            openTop && s == 0, gathered))
            return false;
    }
    return true;
}

void compform_CheckSubelementCoverage(vifNode inAssociation, vifNode inFormal,
                                      uint32_t inPosition) {
    // A formal associated as a whole has no gathered node and nothing to complete.
    vifNode gathered = vifGet_has_actual(inAssociation);
    if (vif_KindOf(gathered) != va_gathered_partial_associations)
        return;
    // Three kinds of formal are checked: records, arrays with a locally static index constraint,
    // and unconstrained arrays under '93 rules. Others are passed over, as there is no static
    // range to compare the places with.
    vifNode constraint = sem_EffectiveConstraint(vifGet_has_constraint(inFormal));
    bool record = vif_KindOf(sem_TypeOfNode(constraint)) == va_record_type_decl;
    bool constrained = vif_KindOf(constraint) == va_index_constraint &&
                       vifGet_has_evaluation_time(constraint) == vifEnum::Locally_Static_Evaluation;
    if (!record && !constrained && !compform_IsOpenFormal(inFormal))
        return;
    std::string name = vif_Text(vifGet_has_simple_name(vifGet_has_id(inFormal)));
    // The name is passed twice, as the formal in the message and as the start of the path, so a
    // missing place reads like f(2) or f.a.
    compform_CheckLevel(gathered, record || constrained, name, name, inPosition);
}
