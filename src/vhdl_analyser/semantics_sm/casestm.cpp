// The choices of a case statement and their coverage of the selector's values.
#include "vhdl_analyser/semantics_sm/casestm.h"

#include <algorithm>
#include <set>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/chkvar.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// More strings than this are never all written out: the count stops growing there.
constexpr int64_t kCaseManyStrings = int64_t{1} << 40;

// The values of a bounded range, low to high; false when a bound is not static.
bool case_RangeValues(vifNode inRange, int64_t &outLow, int64_t &outHigh) {
    // Both outputs are written only when both bounds are static, so on false the caller's values
    // stay as they were.
    vifNode range = sem_NormalizeRange(inRange);
    int64_t left = 0, right = 0;
    if (range == kVifNullNode || !chkvar_StaticInteger(vifGet_has_left_bound(range), left) ||
        !chkvar_StaticInteger(vifGet_has_right_bound(range), right))
        return false;
    // A descending range has its larger bound on the left, so the bounds are swapped: 7 downto 0
    // gives 0 and 7. A null range such as 5 to 2 comes out with low above high, which callers must
    // allow for.
    bool descending = vif_KindOf(range) == va_descending_range_constraint;
    outLow = descending ? right : left;
    outHigh = descending ? left : right;
    return true;
}

// The values of a scalar constraint: its static range, else those of its type.
bool case_ScalarValues(vifNode inConstraint, int64_t &outLow, int64_t &outHigh) {
    vifNode constraint = inConstraint;
    // Subtype indicators can be nested, so each layer is peeled off until the constraint itself is
    // reached.
    while (vif_KindOf(constraint) == va_subtype_indicator)
        constraint = vifGet_has_constraint(constraint);
    constraint = sem_EffectiveConstraint(constraint);
    if (vif_IsMember(va_RANGE_CONSTRAINT_CLASS, vif_KindOf(constraint)) &&
        case_RangeValues(constraint, outLow, outHigh))
        return true;
    // Without a static range in the constraint, the type supplies the bounds. An enumeration is
    // numbered by position from 0, so three literals give 0 to 2; starting outHigh at -1 makes an
    // empty list a null range.
    vifNode type = sem_TypeOfNode(constraint);
    if (vif_KindOf(type) == va_enum_type_decl) {
        outLow = 0;
        outHigh = -1;
        vif_ForEachElement(vifGet_has_enumeral_s(type), [&](vifNode) { outHigh++; });
        return true;
    }
    return type != kVifNullNode && case_RangeValues(vifGet_has_constraint(type), outLow, outHigh);
}

// The kind depends on the selected flag, which tells a selected assignment from a case statement.
// casestm_EndChoices also uses it to recognise the others alternative.
int case_OthersKind(const CaseChoices &inChoices) {
    return inChoices.selected ? va_others_selected_waveform_alt : va_others_case_alternative;
}

int case_ChoiceKind(const CaseChoices &inChoices) {
    if (inChoices.selected)
        return inChoices.isString ? va_selected_waveform_alt_for_string
                                  : va_selected_waveform_alt_for_discrete;
    return inChoices.isString ? va_case_alternative_for_string : va_case_alternative_for_discrete;
}

// The text goes through "%s", so a percent sign in it is not taken as a format.
void case_Report(uint32_t inPosition, const char *inText) {
    msg_Report(SEVERITY_ERROR, inPosition, "%s", inText);
}

} // namespace

// Replaces the whole structure, so a flag such as selected has to be set after this call, or it is
// lost. Must run before any choice is parsed, because isString, expected and the bounds steer both
// the parsing and the final expansion.
void casestm_BeginChoices(CaseChoices &outChoices, vifNode inSelector) {
    outChoices = CaseChoices();
    outChoices.selector = inSelector;
    if (inSelector == kVifNullNode)
        return;
    vifNode constraint = vifGet_has_constraint(inSelector);
    vifNode type = sem_TypeOfNode(inSelector);
    if (type == kVifNullNode)
        return;
    outChoices.expected = constraint;
    int kind = vif_KindOf(type);
    if (kind == va_constrained_array_type_decl || kind == va_unconstrained_array_type_decl) {
        outChoices.isString = true;
        vifNode arrayType = kVifNullNode;
        bool fromIndexConstraint = false;
        // An array selector is compared as a whole string, so what matters is how many elements it
        // has and how many values each can take. An index range of 7 downto 0 gives length 8; a
        // null index range would give zero or less and is clamped to 0.
        vifList ranges = sem_ArrayIndexConstraint(constraint, arrayType, fromIndexConstraint);
        int64_t low = 0, high = -1;
        if (case_ScalarValues(vif_FirstElement(ranges), low, high))
            outChoices.length = std::max<int64_t>(high - low + 1, 0);
        if (case_ScalarValues(vifGet_has_elem_subtype(type), low, high))
            outChoices.elementCount = high - low + 1;
        return;
    }
    // With no static bounds there is nothing to check choices against. Clearing expected makes
    // casestm_ParseChoice consume the tokens without resolving or storing them, and keeps
    // casestm_EndChoices from reporting missing coverage.
    if (!case_ScalarValues(constraint, outChoices.low, outChoices.high))
        outChoices.expected = kVifNullNode;
}

// The selected and isString flags must already be settled, as they fix the node kind. The node
// takes the position of the token current at the call.
vifNode casestm_NewAlternative(const CaseChoices &inChoices, bool inOthers) {
    vifNode alternative =
        vif_AllocPermanentNode(inOthers ? case_OthersKind(inChoices) : case_ChoiceKind(inChoices));
    vifSet_has_srcpos(alternative, lex_TokenPosition());
    return alternative;
}

// Parses one choice and, if it is usable, adds it to the list under its owner. A choice that is
// reported as wrong is not stored, so its values later count as uncovered.
void casestm_ParseChoice(CaseChoices &ioChoices, vifNode inOwner) {
    AnalysisState &state = gAnalysis;
    CaseChoice choice;
    choice.owner = inOwner;
    choice.position = lex_TokenPosition();
    state.expressionPosition = choice.position;
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseSimpleExpression(candidates, node, modeClass);
    bool valid = ioChoices.expected != kVifNullNode;
    if (lex_TokenCode == TOKEN_TO || lex_TokenCode == TOKEN_DOWNTO) {
        bool descending = lex_TokenCode == TOKEN_DOWNTO;
        // The left bound is resolved before the right one is parsed, since expressionPosition is
        // then moved to the start of the right bound.
        vifNode left =
            valid ? sem_AnalyzeExpressionOfType(candidates, node, modeClass, ioChoices.expected)
                  : kVifNullNode;
        lex_NextToken();
        vifList rightCandidates = sem_NewScratchList();
        vifNode rightNode = kVifNullNode;
        int rightClass = MODE_EXPRESSION;
        state.expressionPosition = lex_TokenPosition();
        sem_ParseSimpleExpression(rightCandidates, rightNode, rightClass);
        vifNode right = valid ? sem_AnalyzeExpressionOfType(rightCandidates, rightNode, rightClass,
                                                            ioChoices.expected)
                              : kVifNullNode;
        sem_FreeScratchList(rightCandidates);
        int64_t l = 0, r = 0;
        if (valid && left != kVifNullNode && right != kVifNullNode) {
            if (!chkvar_StaticInteger(left, l) || !chkvar_StaticInteger(right, r)) {
                case_Report(choice.position, "Choices must be locally static");
            } else {
                // Stored low to high whatever the direction: 7 downto 4 becomes 4 and 7, while 4
                // downto 7 becomes 7 and 4 and is dropped by the test below.
                choice.low = descending ? r : l;
                choice.high = descending ? l : r;
                // A null range names no value.
                if (choice.low <= choice.high)
                    ioChoices.choices.push_back(choice);
            }
        }
    } else if (valid && ioChoices.isString) {
        vifNode value = sem_StaticValueOf(
            sem_AnalyzeExpressionOfType(candidates, node, modeClass, ioChoices.expected));
        if (vif_KindOf(value) == va_string_value) {
            choice.text = vif_Text(vifGet_has_str_rep(value));
            ioChoices.choices.push_back(choice);
        } else if (modeClass > NAME_ERROR) {
            case_Report(choice.position, "Choices must be locally static");
        }
    } else if (valid && modeClass == NAME_DECLARATION &&
               vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(vif_FirstElement(candidates)))) {
        // A type or subtype name used as a choice stands for all of its values, so a subtype with
        // range 2 to 5 is stored as low 2 and high 5.
        vifNode typeMark = vif_FirstElement(candidates);
        if (!sem_TypesMatch(typeMark, vifGet_is_type(ioChoices.expected)))
            case_Report(choice.position, "Type mismatch with selector");
        else if (!case_ScalarValues(vifGet_has_constraint(typeMark), choice.low, choice.high))
            case_Report(choice.position, "Choices must be locally static");
        else
            ioChoices.choices.push_back(choice);
    } else if (valid) {
        vifNode value =
            sem_AnalyzeExpressionOfType(candidates, node, modeClass, ioChoices.expected);
        if (value != kVifNullNode) {
            if (!chkvar_StaticInteger(value, choice.low)) {
                case_Report(choice.position, "Choices must be locally static");
            } else {
                // A single value is kept as a range of one, so casestm_EndChoices can treat values
                // and ranges alike.
                choice.high = choice.low;
                ioChoices.choices.push_back(choice);
            }
        }
    }
    sem_FreeScratchList(candidates);
}

void casestm_ParseChoices(CaseChoices &ioChoices, vifNode inAlternative, bool inOthers) {
    // At this point others can only have been set by an earlier alternative, since this one is
    // recorded after the loop. The flag limits the message to one for the whole set of choices.
    if (ioChoices.others != kVifNullNode && !ioChoices.othersReported) {
        msg_Report(SEVERITY_ERROR, 0, "Others choice must be the last one");
        ioChoices.othersReported = true;
    }
    for (;;) {
        if (lex_TokenCode == TOKEN_OTHERS) {
            if (!inOthers)
                msg_Report(SEVERITY_ERROR, 0, "Others must be alone in a choice");
            lex_NextToken();
        } else {
            // Choices joined by a bar share one owner; casestm_EndChoices later gives each its own
            // list entry.
            casestm_ParseChoice(ioChoices, inAlternative);
        }
        if (lex_TokenCode != TOKEN_BAR)
            break;
        lex_NextToken();
    }
    if (inOthers)
        ioChoices.others = inAlternative;
}

// Turns the collected choices into a list ordered by value, not by source. For a discrete selector
// each entry stores only its highest value. With a selector of 0 to 9, choices 2 to 4 and 7, and
// others, the entries end at 1, 4, 6, 7 and 9, those ending at 1, 6 and 9 standing for others; the
// others alternative itself follows.
vifList casestm_EndChoices(CaseChoices &ioChoices, uint32_t inPosition) {
    AnalysisState &state = gAnalysis;
    const int listClass = ioChoices.selected ? va_SELECTED_ALTERNATIVE : va_CASE_ALTERNATIVE;
    vifList alternatives = vif_NewList(listClass);
    std::vector<CaseChoice> &choices = ioChoices.choices;
    std::set<vifNode> placed;
    bool covered = true;
    // Each choice's alternative: the written one the first time, then one that shares its
    // statements (its waveform).
    auto place = [&](const CaseChoice &inChoice, vifNode inOwner) {
        vifNode alternative = inOwner;
        // The others alternative is never placed directly, even the first time, because it is
        // appended once at the end; its gaps get nodes of their own.
        if (!placed.insert(inOwner).second || vif_KindOf(inOwner) == case_OthersKind(ioChoices)) {
            alternative = vif_AllocPermanentNode(case_ChoiceKind(ioChoices));
            vifSet_has_srcpos(alternative, inChoice.position);
            if (ioChoices.selected) {
                vifSet_has_same_waveform(alternative, inOwner);
                vifSet_has_waveform_s(alternative, vifGet_has_waveform_s(inOwner));
            } else {
                // The statements are read from the owner here, so they must be attached to it
                // before casestm_EndChoices is called.
                vifSet_has_same_stm(alternative, inOwner);
                vifSet_has_stm_s(alternative, vifGet_has_stm_s(inOwner));
            }
        }
        vif_Append(alternatives, listClass, alternative);
        return alternative;
    };
    if (ioChoices.isString) {
        // Sorting puts equal strings side by side, so comparing neighbours finds every duplicate.
        // The order among equal texts is left open, so any of them may be the one reported.
        std::sort(choices.begin(), choices.end(),
                  [](const CaseChoice &a, const CaseChoice &b) { return a.text < b.text; });
        for (size_t i = 0; i < choices.size(); i++) {
            if (i > 0 && choices[i].text == choices[i - 1].text) {
                case_Report(choices[i].position, "Choices must not intersect");
                continue;
            }
            vifNode value = vif_AllocPermanentNode(va_string_value);
            vifSet_has_str_rep(value, vif_NewString(choices[i].text.c_str()));
            vifSet_is_associated_to_str(place(choices[i], choices[i].owner), value);
        }
        // Strings of a null length have no value to cover.
        int64_t required = ioChoices.length > 0 ? 1 : 0;
        // The number of possible strings is elementCount to the power of length: three elements of
        // two values each need 8 choices. The loop stops once the product reaches the limit, so a
        // long array does not keep multiplying.
        for (int64_t n = 0; n < ioChoices.length && required < kCaseManyStrings; n++)
            required *= ioChoices.elementCount;
        covered = static_cast<int64_t>(choices.size()) >= required;
    } else if (ioChoices.expected != kVifNullNode) {
        // The stable sort keeps source order among choices with the same low value, so the one
        // written first is placed and the later one is reported.
        std::stable_sort(choices.begin(), choices.end(),
                         [](const CaseChoice &a, const CaseChoice &b) { return a.low < b.low; });
        // The lowest value not yet claimed. It moves only when a choice is placed, so a rejected
        // choice leaves its values open.
        int64_t next = ioChoices.low;
        auto stretch = [&](const CaseChoice &inChoice, vifNode inOwner) {
            vifSet_is_associated_up_to(place(inChoice, inOwner),
                                       arith_IntegerValueNode(inChoice.high));
        };
        for (size_t i = 0; i < choices.size(); i++) {
            CaseChoice &choice = choices[i];
            if (choice.low < ioChoices.low || choice.high > ioChoices.high) {
                case_Report(choice.position, "Value is out of the range of the selector");
                continue;
            }
            // After 1 to 5 is placed, next is 6, so a choice of 3 to 8 overlaps and is dropped
            // whole; 6 to 8 then remain for later choices or for others.
            if (choice.low < next) {
                case_Report(choice.position, "Choices must not intersect");
                continue;
            }
            if (choice.low > next) {
                if (ioChoices.others == kVifNullNode) {
                    covered = false;
                } else {
                    // The gap runs from next up to just below this choice and borrows its
                    // position: with next at 5 and a choice of 7, it covers 5 to 6.
                    CaseChoice gap = choice;
                    gap.low = next;
                    gap.high = choice.low - 1;
                    stretch(gap, ioChoices.others);
                }
            }
            stretch(choice, choice.owner);
            next = choice.high + 1;
        }
        // Values above the last placed choice. When no choice was stored, no entry is made for
        // them, and the others alternative stands alone in the list.
        if (next <= ioChoices.high && ioChoices.others == kVifNullNode) {
            covered = false;
        } else if (next <= ioChoices.high && !choices.empty()) {
            CaseChoice gap;
            gap.position = inPosition;
            gap.low = next;
            gap.high = ioChoices.high;
            stretch(gap, ioChoices.others);
        }
    }
    // The others alternative goes last and settles coverage by itself. Without it a shortfall is
    // reported, as a warning when languageExtended is set and as an error otherwise.
    if (ioChoices.others != kVifNullNode)
        vif_Append(alternatives, listClass, ioChoices.others);
    else if (!covered && ioChoices.expected != kVifNullNode)
        msg_Report(state.languageExtended ? SEVERITY_WARNING : SEVERITY_ERROR, inPosition,
                   "Choices do not cover all cases");
    return alternatives;
}
