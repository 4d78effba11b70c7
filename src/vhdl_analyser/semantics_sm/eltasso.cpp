// The element-association rule: each element of a parenthesised list checked against what the
// list completes. A call's targets are narrowed element by element; a single target reports its
// own errors, several only drop the ones that do not fit.
#include "vhdl_analyser/semantics_sm/eltasso.h"

#include <string>

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/scanner/tokens.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/checktyp.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/lstasso1.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name3.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/range_rules.h"
#include "vhdl_analyser/semantics_sm/rrange.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

const char *const kEltassoSource = "semantics_sm/eltasso";

bool eltasso_RangeKeyword() {
    // These are the keywords that can follow an expression and turn it into a range.
    return lex_TokenCode == TOKEN_TO || lex_TokenCode == TOKEN_DOWNTO ||
           lex_TokenCode == TOKEN_RANGE;
}

// One expression or range read without analysis.
void eltasso_SkipExpression() {
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    // MODE_NONE, where the analysing readers pass MODE_EXPRESSION. The candidates and the node are
    // dropped; the call serves to move past the tokens.
    int modeClass = MODE_NONE;
    sem_ParseExpression(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
}

// The rest of an element read without analysis: formal part, actual, range.
void eltasso_SkipElement() {
    // The loop may start on an expression, on an arrow or on a range keyword, so a caller can give
    // up at any of these points. For "P => 3 to 5" it reads P, passes the arrow, reads 3, passes
    // TO, reads 5 and stops, because no connecting token follows.
    for (;;) {
        if (lex_TokenCode == TOKEN_ARROW || eltasso_RangeKeyword())
            lex_NextToken();
        if (lex_TokenCode == TOKEN_OPEN)
            lex_NextToken();
        else
            eltasso_SkipExpression();
        if (lex_TokenCode != TOKEN_ARROW && !eltasso_RangeKeyword())
            return;
    }
}

void eltasso_Invalidate(AssociationList &ioList) {
    // With the kind set to none, eltasso_ParseAssociationElement skips the remaining elements. The
    // rest of the current one must be read here, or the list parser would meet tokens from the
    // middle of an element. Use this when tokens are left over, and set the kind alone when the
    // element has been read to its end.
    ioList.kind = SUFFIX_NONE;
    eltasso_SkipElement();
}

// An expression of the element, analysed; null after an error.
vifNode eltasso_ParseExpression() {
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    // The analysis may change modeClass, and the class decides in the end: a value up to
    // NAME_ERROR gives null even if a node came back.
    vifNode expression = exputil_AnalyzeExpression(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    return modeClass <= NAME_ERROR ? kVifNullNode : expression;
}

// A call's actual: OPEN or an expression; null after an error, which the caller reports by the
// list's kind.
vifNode eltasso_ParseActual(AssociationList &ioList) {
    if (lex_TokenCode == TOKEN_OPEN) {
        // OPEN becomes a node of its own and not null, since null means an error here. The callers
        // recognise it by its kind and leave out the type check.
        vifNode open = vif_AllocPermanentNode(va_unconnected);
        vifSet_has_srcpos(open, lex_TokenPosition());
        lex_NextToken();
        return open;
    }
    vifNode actual = eltasso_ParseExpression();
    bool valid = true;
    // A range is not an actual, so in "f(1 to 3)" the expression 1 is followed by a refused TO.
    // The test comes after the expression because the keyword is current only then.
    sem_RejectRangeKeywordInList(ioList.kind, valid);
    if (!valid) {
        eltasso_Invalidate(ioList);
        return kVifNullNode;
    }
    // Callers test the list's kind after this call instead of the returned node, so each error
    // path must set it to none.
    if (actual == kVifNullNode)
        ioList.kind = SUFFIX_NONE;
    return actual;
}

// Keeps the targets for which the test holds; a single target's failure ends the list.
template <typename F> void eltasso_KeepTargets(AssociationList &ioList, F inTest) {
    std::vector<AssociationTarget> kept;
    // The test runs once per target and may change it: advancing nextPositional or adding a named
    // formal is part of the test. A target that fails is dropped together with those changes.
    for (AssociationTarget &target : ioList.targets)
        if (inTest(target))
            kept.push_back(std::move(target));
    // With several targets an empty result leaves the kind alone. The remaining elements are then
    // read against no targets.
    if (ioList.single && kept.empty())
        ioList.kind = SUFFIX_NONE;
    ioList.targets = std::move(kept);
}

// Whether the formal part names the target's formal only once, with the messages of a single
// target.
bool eltasso_FirstAssociation(const AssociationTarget &inTarget, vifNode inFormalPart,
                              bool inReport) {
    // The formal part can be p, p(0) or a conversion around either. Comparing the interface
    // objects makes these forms of one formal equal.
    vifNode object = sem_InterfaceObjectOfFormal(inFormalPart);
    auto isSubelement = [](vifNode inPart) {
        int kind = vif_KindOf(sem_ConvertedFormal(inPart));
        return kind == va_indexed || kind == va_selected_element || kind == va_slice;
    };
    bool whole = !isSubelement(inFormalPart);
    bool repeated = false;
    // nextPositional grows even when a target has no formal left, so it can pass the end of the
    // list and the second bound is needed.
    for (size_t f = 0; f < inTarget.nextPositional && f < inTarget.formals.size(); f++)
        repeated = repeated || inTarget.formals[f] == object;
    // A formal may occur again only if both associations name parts of it. p(0) followed by p(1)
    // passes; p followed by p(1), or p(0) followed by p, is a repetition. A formal already taken
    // by position cannot be named in either form.
    for (vifNode earlier : inTarget.namedFormals)
        repeated = repeated || (sem_InterfaceObjectOfFormal(earlier) == object &&
                                (whole || !isSubelement(earlier)));
    if (repeated) {
        if (inReport)
            msg_Report(SEVERITY_ERROR, msg_NodePosition(inFormalPart),
                       "Formal %s of %s has already been associated",
                       lstasso1_InterfaceText(object).c_str(),
                       lstasso1_RegionText(inTarget.target).c_str());
        return false;
    }
    // The subelement associations of one formal follow each other.
    bool other = false;
    // The walk goes backwards from the latest named formal. After p(0), q a new p(1) meets q first
    // and then p(0), so the sequence is broken. After q, p(0) it meets p(0) at once and the order
    // is fine.
    for (size_t n = inTarget.namedFormals.size(); n-- > 0;) {
        if (sem_InterfaceObjectOfFormal(inTarget.namedFormals[n]) != object) {
            other = true;
        } else if (other) {
            if (inReport)
                msg_Report(SEVERITY_ERROR, msg_NodePosition(inFormalPart),
                           "Subelement associations of a given formal must appear in a "
                           "contiguous sequence");
            return false;
        }
    }
    return true;
}

// The region that declares the target's formals: a subprogram's, a component's or an entity's
// own, a block's label.
SymbolEntry eltasso_FormalRegion(vifNode inTarget) {
    // The entry returned is opened as a scope in eltasso_AnalyzeFormalPart, so that the formal's
    // name is looked up among the target's own declarations.
    switch (vif_KindOf(inTarget)) {
    case va_component_decl:
    case va_entity_decl:
        return vifGet_has_id(inTarget);
    case va_block_stm:
        return vifGet_has_id(vifGet_has_label(inTarget));
    default: {
        if (vif_HasAttribute(inTarget, vifAttr_has_subp_prefix))
            return vifGet_has_subp_prefix(inTarget);
        // An implicit subprogram keeps no prefix: its parameters are entered in its region.
        vifNode first = vif_FirstElement(vifGet_has_param_s(inTarget));
        // Without parameters there is no declaration to take a region from, and the result is
        // null.
        return first != kVifNullNode ? symtab_RegionOf(vifGet_has_id(first)) : kVifNullNode;
    }
    }
}

// What the target's formals are called in messages: "generic ", "port " or "parameter ".
const char *eltasso_FormalWord(const AssociationTarget &inTarget) {
    // A target without formals falls through to "parameter ". The trailing blank belongs to the
    // word, because the messages continue directly after it.
    int kind = inTarget.formals.empty() ? 0 : vif_KindOf(inTarget.formals.front());
    return kind == va_generic_param_decl ? "generic "
           : kind == va_port_decl        ? "port "
                                         : "parameter ";
}

// The formal part of a named association, read in the target's region; null when it names no
// formal of the target (reported when asked).
vifNode eltasso_AnalyzeFormalPart(const AssociationTarget &inTarget, bool inReport) {
    // Closing the region moves the current construct and region to the enclosing ones: they are
    // given back as they were.
    AnalysisState &state = gAnalysis;
    SymbolEntry region = state.currentRegion;
    symtab_PushScope(eltasso_FormalRegion(inTarget.target));
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    uint32_t position = lex_TokenPosition();
    bool readingFormalPart = state.readingFormalPart;
    // The flag is saved and put back, not simply cleared, because this function can run while
    // another formal part is being read.
    state.readingFormalPart = true;
    sem_ParseName(candidates, node, modeClass);
    vifNode formal = exputil_AnalyzeExpression(candidates, node, modeClass);
    state.readingFormalPart = readingFormalPart;
    sem_FreeScratchList(candidates);
    // Scope, flag and region are put back before the first test of the result, so the error
    // returns below leave the state as they found it.
    symtab_PopConstructlessScope();
    state.currentRegion = region;
    if (modeClass <= NAME_ERROR || formal == kVifNullNode)
        return kVifNullNode;
    int kind = vif_KindOf(formal);
    vifNode object = sem_InterfaceObjectOfFormal(formal);
    bool ownFormal = false;
    // The interface object must be one of the target's formals. A name that resolves to something
    // else in the opened region is not accepted.
    for (vifNode candidate : inTarget.formals)
        ownFormal = ownFormal || candidate == object;
    auto isSubelement = [](int inKind) {
        return inKind == va_indexed || inKind == va_selected_element || inKind == va_slice;
    };
    bool subelement = isSubelement(kind);
    bool conversion = kind == va_func_call || kind == va_type_conversion;
    if (conversion) {
        vifNode argument = sem_SingleConversionArgument(formal);
        size_t actuals = 0;
        // Only a function call has an association list to count. One actual is required: conv(p)
        // can be a formal part, conv(p, 1) cannot.
        if (kind == va_func_call)
            vif_ForEachElement(vifGet_has_assoc_s(formal), [&](vifNode) { actuals++; });
        if (kind == va_func_call && actuals != 1) {
            if (inReport)
                msg_Report(
                    SEVERITY_ERROR, position,
                    "Illegal conversion: %s is not a valid conversion function",
                    vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_func_name(formal)))));
            return kVifNullNode;
        }
        if (kind == va_type_conversion && !gAnalysis.languageIs93) {
            if (inReport)
                msg_Report(SEVERITY_ERROR, position,
                           "[Legal in VHDL'93] Formal type conversion with type mark is illegal in "
                           "VHDL'87");
            return kVifNullNode;
        }
        // What is converted must itself be a formal or a part of one. A conversion around a deeper
        // expression is treated like a foreign formal and gets the general message below.
        if (vif_KindOf(argument) != va_general_used_object && !isSubelement(vif_KindOf(argument)))
            ownFormal = false;
    }
    if (!ownFormal || (kind != va_general_used_object && !subelement && !conversion)) {
        if (inReport) {
            std::string region = lstasso1_RegionText(inTarget.target);
            // A plain name or a part of an object can be named in the message. For conversions
            // there is no single object to show, so the general text is used.
            vifNode named = kind == va_general_used_object ? vifGet_has_obj_def(formal)
                            : subelement                   ? vifGet_has_base_obj_def(formal)
                                                           : kVifNullNode;
            if (named != kVifNullNode)
                msg_Report(SEVERITY_ERROR, position,
                           "Illegal formal in named association: %s is not a %sof %s",
                           vif_Text(vifGet_has_simple_name(vifGet_has_id(named))),
                           eltasso_FormalWord(inTarget), region.c_str());
            else
                msg_Report(SEVERITY_ERROR, position,
                           "Formal must be a %s(or a type conversion on a %s) of %s",
                           eltasso_FormalWord(inTarget), eltasso_FormalWord(inTarget),
                           region.c_str());
        }
        return kVifNullNode;
    }
    // Repetition is checked last, when the formal is known to belong to the target.
    return eltasso_FirstAssociation(inTarget, formal, inReport) ? formal : kVifNullNode;
}

// The formal part of a named element, once per target; the targets it names no formal of are
// dropped.
void eltasso_ParseFormalPart(AssociationList &ioList) {
    // With several candidates the list can run empty while its kind is still valid. The formal
    // part must be read all the same, so that the arrow is the next token.
    if (ioList.targets.empty()) {
        eltasso_SkipExpression();
        return;
    }
    // With several targets a formal that is unknown to one of them is no mistake, only a reason to
    // drop it, so messages are off during the trials.
    bool quiet = !ioList.single;
    bool enabled = gMessages.mEnabled;
    if (quiet)
        gMessages.mEnabled = false;
    // The formal's meaning depends on the target's region, so its tokens are read anew for each
    // target. With three targets the name is read three times: the first time from the current
    // token, then twice after going back to the mark. Each reading ends behind the name, where the
    // arrow is expected.
    int32_t mark = lex_MarkTokens();
    bool first = true;
    eltasso_KeepTargets(ioList, [&](AssociationTarget &ioTarget) {
        if (!first)
            lex_ReplayTokens(mark);
        first = false;
        vifNode formal = eltasso_AnalyzeFormalPart(ioTarget, !quiet);
        if (formal != kVifNullNode)
            ioTarget.namedFormals.push_back(formal);
        return formal != kVifNullNode;
    });
    lex_UnmarkTokens();
    // The former value is restored, because messages may already have been off when this was
    // called.
    gMessages.mEnabled = enabled;
}

void eltasso_ParseCallElement(AssociationList &ioList) {
    uint32_t position = lex_TokenPosition();
    if (eltasso_ElementIsNamed()) {
        // This stays set for the rest of the list and makes a later positional element an error.
        ioList.namedSeen = true;
        eltasso_ParseFormalPart(ioList);
        // The arrow is taken before the kind is tested, so that skipping starts at the actual.
        sem_Require(TOKEN_ARROW);
        if (ioList.kind == SUFFIX_NONE) {
            eltasso_SkipElement();
            return;
        }
        vifNode actual = eltasso_ParseActual(ioList);
        if (ioList.kind == SUFFIX_NONE)
            return;
        // Each surviving target has just had its formal added at the end of namedFormals, so
        // back() is the partner of this actual. OPEN has no type and fits without a check.
        eltasso_KeepTargets(ioList, [&](const AssociationTarget &inTarget) {
            return vif_KindOf(actual) == va_unconnected ||
                   lstasso2_CheckPairTypes(inTarget.target, inTarget.namedFormals.back(), actual,
                                           ioList.single) != 0;
        });
        // The actual is stored once for the list, the formal once per target. Entry n here
        // therefore belongs to entry n of namedFormals in each target that is left.
        ioList.namedActuals.push_back(actual);
        return;
    }
    if (ioList.namedSeen) {
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal positional association: only named associations may follow a named "
                   "association");
        eltasso_Invalidate(ioList);
        return;
    }
    // The association is appended before its actual is read and completed below. After an error it
    // stays in the list without an actual, and the list's kind is none.
    vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
    vif_Append(ioList.associations, va_complete_association_of_formal, association);
    vifNode actual = eltasso_ParseActual(ioList);
    if (ioList.kind == SUFFIX_NONE)
        return;
    vifSet_has_actual(association, actual);
    eltasso_KeepTargets(ioList, [&](AssociationTarget &ioTarget) {
        // The position advances for each target, also beyond its last formal. For a target with
        // one formal the second element finds null; OPEN is not accepted there, and the pair goes
        // on to the type check.
        size_t next = ioTarget.nextPositional++;
        vifNode formal = next < ioTarget.formals.size() ? ioTarget.formals[next] : kVifNullNode;
        if (formal != kVifNullNode && vif_KindOf(actual) == va_unconnected)
            return true;
        return lstasso2_CheckPairTypes(ioTarget.target, formal, actual, ioList.single) != 0;
    });
}

// The static value of a conversion of a locally static operand.
vifNode eltasso_ConvertedValue(int inCode, vifNode inOperandValue) {
    // The code comes from checktyp_CompareTypes. With 1 a real value becomes an integer, with 2 an
    // integer becomes a real, so 3 turns into 3.0. In other cases the operand's value is handed on
    // unchanged.
    if (inCode == 1 && vif_KindOf(inOperandValue) == va_real_value)
        return sem_IntegerValueFromReal(vif_ReadDouble(vifGet_has_double(inOperandValue)));
    WideInteger integer = 0;
    if (inCode == 2 && arith_IntegerOfValue(inOperandValue, integer))
        return sem_NewRealValue(arith_Int64ToReal(integer));
    return inOperandValue;
}

void eltasso_ParseConversionOperand(AssociationList &ioList) {
    uint32_t position = lex_TokenPosition();
    // A conversion takes one operand. elementCount grows after each element, so in T(a, b) the
    // second element arrives with a count of 1.
    if (ioList.elementCount > 0) {
        msg_Report(SEVERITY_ERROR, position, "The operand of a type conversion cannot be %s",
                   "multi-dimensional");
        eltasso_Invalidate(ioList);
        return;
    }
    vifNode operand = eltasso_ParseExpression();
    bool valid = true;
    sem_RejectRangeKeywordInList(ioList.kind, valid);
    if (!valid) {
        eltasso_Invalidate(ioList);
        return;
    }
    if (operand == kVifNullNode) {
        ioList.kind = SUFFIX_NONE;
        return;
    }
    int kind = vif_KindOf(operand);
    // These operands take their type from the context, but the operand of a conversion must have a
    // type of its own. A null pointer at the end of the chain means that the operand is
    // acceptable.
    const char *refused = kind == va_string_literal       ? "a string literal"
                          : kind == va_bit_string_literal ? "a bit string literal"
                          : vif_IsMember(va_TOP_LEVEL_AGG, kind) || vif_IsMember(va_SUB_AGG, kind)
                              ? "an aggregate"
                          : kind == va_null_literal ? "the literal null"
                          : kind == va_allocator    ? "an allocator"
                                                    : nullptr;
    if (refused != nullptr) {
        msg_Report(SEVERITY_ERROR, position, "The operand of a type conversion cannot be %s",
                   refused);
        ioList.kind = SUFFIX_NONE;
        return;
    }
    // For the same reason an overloaded operand cannot be settled by the target type, and its
    // candidates are listed instead.
    if (sem_IsOverloaded(operand)) {
        messages_ListCandidates(CANDIDATES_EXPRESSION, vifGet_has_tmp(operand), position);
        ioList.kind = SUFFIX_NONE;
        return;
    }
    vifNode conversion = ioList.node;
    vifNode target = sem_TypeOfNode(vifGet_has_constraint(conversion));
    vifNode operandType = sem_TypeOfNode(operand);
    // Zero means that the types are not closely related. Other values are kept, since they tell
    // eltasso_ConvertedValue how to treat a static value.
    int code = checktyp_CompareTypes(target, operandType);
    if (code == 0) {
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal type conversion: %s and %s are not closely related types",
                   msg_ExpandedName(target).c_str(), msg_ExpandedName(operandType).c_str());
        ioList.kind = SUFFIX_NONE;
        return;
    }
    if (sem_CheckReadAccess(operand, position) == 0) {
        ioList.kind = SUFFIX_NONE;
        return;
    }
    vifSet_has_converted_exp(conversion, operand);
    // The conversion is as static as its operand. A value is attached only for a locally static
    // one, because only there is it known during analysis.
    int level = vifGet_has_evaluation_time(operand);
    vifSet_has_evaluation_time(conversion, level);
    if (level == vifEnum::Locally_Static_Evaluation)
        vifSet_has_value(conversion, eltasso_ConvertedValue(code, sem_StaticValueOf(operand)));
}

// L to R or L downto R after its left bound, in the context's type (an index range, or a slice
// whose overloaded prefix the range chooses); false after a message.
bool eltasso_ParseBoundedRange(vifList inCandidates, vifNode inNode, int inClass, vifNode inContext,
                               vifNode &outRange) {
    vifList bounds = kVifEmptyList;
    vifNode left = kVifNullNode;
    int result = RANGE_ERROR;
    int direction = 0;
    bool rangeSet = false;
    // The left bound is analysed while TO or DOWNTO is still the current token; the keyword is
    // passed afterwards. Bounds, left, result and direction carry what was found into the analysis
    // of the right bound.
    rrange_AnalyzeRange(inCandidates, sem_RangeOperand(inCandidates, inNode, inClass), inClass,
                        bounds, left, result, direction, outRange, rangeSet);
    lex_NextToken();
    vifList rightList = sem_NewScratchList();
    vifNode right = kVifNullNode;
    int rightClass = MODE_EXPRESSION;
    // The right bound is parsed even when the left one failed, so that the tokens of the range are
    // used up. The short circuit below then leaves out its analysis.
    sem_ParseSimpleExpression(rightList, right, rightClass);
    bool built = result != RANGE_ERROR &&
                 rrange_AnalyzeConstraint(rightList, sem_RangeOperand(rightList, right, rightClass),
                                          rightClass, bounds, left, result, direction, outRange,
                                          inContext, true) != 0;
    sem_FreeScratchList(rightList);
    vif_FreeVolatileList(bounds);
    return built;
}

// T range L to R after the name of the type mark T, 'range' current: the range, or null after a
// message (a name that is no type mark before 'range' is refused there).
vifNode eltasso_ParseTypeMarkRange(vifList inCandidates, vifNode inNode, int inClass) {
    vifNode typeMark = sem_RangeOperand(inCandidates, inNode, inClass);
    // Only a name that denotes a declaration of a type mark counts. Otherwise RANGE_ERROR is
    // passed on, and sem_ParseRangeOfTypeMark still gets to read the range.
    int result =
        inClass == NAME_DECLARATION && vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(typeMark))
            ? RANGE_TYPE_MARK
            : RANGE_ERROR;
    return sem_ParseRangeOfTypeMark(typeMark, result, false);
}

// The first index type of a function's array result, through an access type.
vifNode eltasso_FirstIndexType(vifNode inFunction) {
    vifNode arrayType = kVifNullNode;
    bool fromIndexConstraint = false;
    vifNode first = vif_FirstElement(sem_ArrayIndexConstraint(vifGet_has_constraint(inFunction),
                                                              arrayType, fromIndexConstraint));
    // A result that gives no index constraint yields null, which sem_FilterSlicePrefixCandidates
    // then compares with the range's type.
    return first != kVifNullNode ? sem_TypeOfNode(vifGet_has_constraint(first)) : kVifNullNode;
}

// A slice of a call of several parameterless functions: the range, read here, chooses among
// them. The chosen call, or null (the list's kind none) after an error.
vifNode eltasso_SliceOverloadedPrefix(AssociationList &ioList, vifNode inCall, vifList inCandidates,
                                      vifNode inNode, int inClass, vifNode &outRange) {
    // This slice node serves as the context for the right bound. sem_FilterSlicePrefixCandidates
    // narrows its prefix by the type of the range, and the outcome is read back from the node
    // below. The slice that enters the tree is built later in eltasso_ParseSliceRange.
    vifNode slice = vif_AllocPermanentNode(va_slice);
    vifSet_has_srcpos(slice, vifGet_has_srcpos(inCall));
    vifSet_has_prefix(slice, inCall);
    if (inClass == NAME_RANGE || lex_TokenCode == TOKEN_RANGE ||
        !eltasso_ParseBoundedRange(inCandidates, inNode, inClass, slice, outRange)) {
        if (inClass == NAME_RANGE || lex_TokenCode == TOKEN_RANGE)
            // STANDIN: a range attribute or subtype slicing an overloaded call waits for the
            // range rules of subtype indications.
            sem_RuleNotImplemented(kEltassoSource, __LINE__);
        ioList.kind = SUFFIX_NONE;
        return kVifNullNode;
    }
    vifNode prefix = vifGet_has_prefix(slice);
    if (vif_KindOf(prefix) == va_func_call && !sem_IsOverloaded(prefix) &&
        vifGet_has_func_name(prefix) == kVifNullNode) {
        // No candidate fits the range: reported by the filter.
        ioList.kind = SUFFIX_NONE;
        return kVifNullNode;
    }
    // More than one function has a first index type that suits the range, so the slice remains
    // ambiguous.
    if (sem_IsOverloaded(prefix)) {
        messages_ListCandidates(CANDIDATES_PREFIX, vifGet_has_tmp(prefix),
                                vifGet_has_srcpos(prefix));
        ioList.kind = SUFFIX_NONE;
        return kVifNullNode;
    }
    return prefix;
}

// The discrete range of a slice after its left bound; the slice node replaces the prefix.
void eltasso_ParseSliceRange(AssociationList &ioList, vifList inCandidates, vifNode inNode,
                             int inClass) {
    vifNode prefix = ioList.node;
    // Null means that the range has not been read yet. The branches below test it, because an
    // overloaded prefix may already have used up the tokens.
    vifNode range = kVifNullNode;
    if (vif_KindOf(prefix) == va_indexed_func_call) {
        // A range takes no actual: only the parameterless readings can be sliced.
        vifList readings = kVifEmptyList;
        vif_ForEachElement(vifGet_has_tmp(prefix), [&](vifNode inReading) {
            if (vif_KindOf(inReading) == va_indexed_func_decl)
                vif_AppendVolatile(readings, va_ITEM, vifGet_has_func_name(inReading));
        });
        // The call is rebuilt from the parameterless functions alone. If one is left, the prefix
        // is settled here; if several are left, the range has to choose.
        prefix = sem_NewFunctionCall(readings, vifGet_has_srcpos(prefix));
        if (sem_IsOverloaded(prefix)) {
            prefix =
                eltasso_SliceOverloadedPrefix(ioList, prefix, inCandidates, inNode, inClass, range);
            if (prefix == kVifNullNode)
                return;
        }
        // A function that returns an access value is sliced through the object it points to, so
        // the dereference is put in before the array type is looked up.
        if (vif_KindOf(sem_TypeOfNode(prefix)) == va_access_type_decl)
            prefix = sem_NewAllocatedName(prefix, vifGet_has_srcpos(prefix));
        ioList.node = prefix;
        // The targets and index ranges described the undecided call. They are replaced by the
        // index ranges of the prefix now chosen, on which the dimension test below depends.
        ioList.targets.clear();
        ioList.indexRanges.clear();
        vif_ForEachElement(sem_ArrayIndexConstraint(vifGet_has_constraint(prefix), ioList.arrayType,
                                                    ioList.constrainedPrefix),
                           [&](vifNode inRange) { ioList.indexRanges.push_back(inRange); });
    }
    // A slice needs exactly one dimension. A matrix gives two ranges here and a prefix without
    // index ranges none; both are refused.
    if (ioList.indexRanges.size() != 1) {
        msg_Report(SEVERITY_ERROR, msg_NodePosition(prefix),
                   "Illegal slice name: %s must be a one-dimensional array object", "prefix");
        eltasso_Invalidate(ioList);
        return;
    }
    vifNode indexRange = vifGet_has_constraint(ioList.indexRanges[0]);
    // The range of an overloaded prefix was read already, to choose the prefix.
    if (range == kVifNullNode && inClass == NAME_RANGE) {
        // A range attribute of the index type stands for the whole discrete range.
        range = inNode;
        // A range attribute was read without knowing the index type, so the types are compared
        // afterwards, as in the type mark branch below. The bounded form needs no such test, since
        // it gets the index range as its context.
        if (!sem_TypesCompatible(sem_TypeOfNode(range), sem_TypeOfNode(indexRange))) {
            msg_Report(SEVERITY_ERROR, msg_NodePosition(prefix),
                       "Illegal slice name: expecting expression or range of type %s",
                       msg_ExpandedName(sem_TypeOfNode(indexRange)).c_str());
            ioList.kind = SUFFIX_NONE;
            return;
        }
    } else if (range == kVifNullNode && lex_TokenCode == TOKEN_RANGE) {
        range = eltasso_ParseTypeMarkRange(inCandidates, inNode, inClass);
        if (range == kVifNullNode) {
            ioList.kind = SUFFIX_NONE;
            return;
        }
        if (!sem_TypesCompatible(sem_TypeOfNode(range), sem_TypeOfNode(indexRange))) {
            msg_Report(SEVERITY_ERROR, msg_NodePosition(prefix),
                       "Illegal slice name: expecting expression or range of type %s",
                       msg_ExpandedName(sem_TypeOfNode(indexRange)).c_str());
            ioList.kind = SUFFIX_NONE;
            return;
        }
    } else if (range == kVifNullNode &&
               !eltasso_ParseBoundedRange(inCandidates, inNode, inClass, indexRange, range)) {
        ioList.kind = SUFFIX_NONE;
        return;
    }
    // The direction of an unconstrained prefix is known only when it runs.
    int prefixDirection =
        ioList.constrainedPrefix && vif_HasAttribute(indexRange, vifAttr_has_direction)
            ? vifGet_has_direction(indexRange)
            : vifEnum::VIF_Direction_Unknown;
    int direction = vifGet_has_direction(range);
    // A conflict needs two known directions. For a prefix declared 7 downto 0 the slice (0 to 3)
    // is an error under VHDL'93; otherwise its range is marked as null and the slice is kept.
    if (prefixDirection != vifEnum::VIF_Direction_Unknown &&
        direction != vifEnum::VIF_Direction_Unknown && prefixDirection != direction) {
        if (gAnalysis.languageIs93) {
            // A range without a position of its own is reported at the prefix.
            uint32_t position = msg_NodePosition(range);
            msg_Report(SEVERITY_ERROR, position != 0 ? position : msg_NodePosition(prefix),
                       "Direction of slice index range must be the same as direction of prefix "
                       "subtype");
            ioList.kind = SUFFIX_NONE;
            return;
        }
        vifSet_has_null_range_indicator(range, vifEnum::VIF_Range_Is_Null);
    }
    vifNode slice = vif_AllocPermanentNode(va_slice);
    vifSet_has_srcpos(slice, vifGet_has_srcpos(prefix));
    vifSet_has_prefix(slice, prefix);
    vifSet_has_index_range(slice, range);
    vifNode indicator = vif_AllocPermanentNode(va_subtype_indicator);
    vifSet_has_constraint(indicator, range);
    // The slice's constraint combines two sources: array type and subtype come from the prefix,
    // index range and evaluation time from the slice itself. Without it, sem_TypeOfNode and later
    // length checks would have no array type for the slice.
    vifNode constraint = vif_AllocPermanentNode(va_index_constraint);
    vifNode prefixConstraint = vifGet_has_constraint(prefix);
    vifSet_is_type(constraint, ioList.arrayType);
    vifSet_is_subtype(constraint, vifGet_is_subtype(prefixConstraint));
    vifSet_has_evaluation_time(constraint, vifGet_has_evaluation_time(range));
    vifList ranges = kVifEmptyList;
    vif_Append(ranges, va_subtype_indicator, indicator);
    vifSet_has_index_range_s(constraint, ranges);
    vifSet_has_constraint(slice, constraint);
    // The slice inherits the object behind its prefix, so that naming part of an object still
    // leads to that object.
    sem_SetBaseObject(slice, prefix);
    ioList.node = slice;
}

// One discrete range of an index constraint, of the type of its index range.
void eltasso_ParseIndexConstraintElement(AssociationList &ioList) {
    // The element's number selects the dimension. An element beyond the last dimension gets null,
    // and the type comparison below is then left out.
    size_t index = static_cast<size_t>(ioList.elementCount);
    vifNode indexRange = index < ioList.indexRanges.size()
                             ? vifGet_has_constraint(ioList.indexRanges[index])
                             : kVifNullNode;
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int nameClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, nameClass);
    vifNode range = kVifNullNode;
    bool built = false;
    // The token after the first expression tells the three forms apart: "0 to 7", "T range 0 to
    // 7", or a name that stands for a whole range by itself.
    if (lex_TokenCode == TOKEN_TO || lex_TokenCode == TOKEN_DOWNTO) {
        built = eltasso_ParseBoundedRange(candidates, node, nameClass, indexRange, range);
    } else if (lex_TokenCode == TOKEN_RANGE) {
        range = eltasso_ParseTypeMarkRange(candidates, node, nameClass);
        built = range != kVifNullNode;
    } else {
        vifList bounds = kVifEmptyList;
        vifNode left = kVifNullNode;
        int result = RANGE_ERROR;
        int direction = 0;
        bool rangeSet = false;
        rrange_AnalyzeRange(candidates, sem_RangeOperand(candidates, node, nameClass), nameClass,
                            bounds, left, result, direction, range, rangeSet);
        vif_FreeVolatileList(bounds);
        // Without a keyword only a type mark or a range attribute makes a discrete range, so a
        // single value such as (5) is not accepted.
        built = (result == RANGE_TYPE_MARK || result == RANGE_ATTRIBUTE) && range != kVifNullNode;
    }
    sem_FreeScratchList(candidates);
    // The comparison needs both a range that was built and a dimension to compare it with.
    if (built && indexRange != kVifNullNode &&
        !sem_TypesCompatible(sem_TypeOfNode(range), sem_TypeOfNode(indexRange))) {
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Illegal index constraint: expecting expression or range of type %s",
                   msg_ExpandedName(sem_TypeOfNode(indexRange)).c_str());
        built = false;
    }
    if (!built || ioList.kind == SUFFIX_NONE) {
        ioList.kind = SUFFIX_NONE;
        return;
    }
    vifNode indicator = vif_AllocPermanentNode(va_subtype_indicator);
    vifSet_has_constraint(indicator, range);
    // vif_Append updates the list variable it is given, which for an empty list means a new value,
    // so the list is stored back in the node afterwards.
    vifList ranges = vifGet_has_index_range_s(ioList.node);
    vif_Append(ranges, va_subtype_indicator, indicator);
    vifSet_has_index_range_s(ioList.node, ranges);
}

void eltasso_ParseIndexElement(AssociationList &ioList) {
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    // Only the opening element can turn the suffix into a slice, by a range keyword after it or by
    // being a range attribute itself: A(3 downto 0) or A(B'range). In later elements a range
    // keyword is refused below.
    if (ioList.elementCount == 0 && (eltasso_RangeKeyword() || modeClass == NAME_RANGE)) {
        // The left bound was faulty but a range keyword follows, so the rest of the range must be
        // skipped too.
        if (modeClass <= NAME_ERROR) {
            sem_FreeScratchList(candidates);
            eltasso_Invalidate(ioList);
            return;
        }
        eltasso_ParseSliceRange(ioList, candidates, node, modeClass);
        sem_FreeScratchList(candidates);
        return;
    }
    vifNode index = exputil_AnalyzeExpression(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    // This catches a range in a later dimension, as in M(1, 2 to 3), where the keyword is current
    // after the 2.
    if (eltasso_RangeKeyword()) {
        msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
                   "Illegal indexed name: unexpected keyword %s", kTokenNames[lex_TokenCode]);
        eltasso_Invalidate(ioList);
        return;
    }
    if (modeClass <= NAME_ERROR || index == kVifNullNode) {
        ioList.kind = SUFFIX_NONE;
        return;
    }
    // The prefix is a call that is still open: f(1) may pass 1 to f or index the result of a
    // parameterless f. Each reading is a target, and arrayType is set for those that index.
    if (vif_KindOf(ioList.node) == va_indexed_func_call) {
        // Each reading takes the element as its next actual or its next index.
        eltasso_KeepTargets(ioList, [&](AssociationTarget &ioTarget) {
            size_t next = ioTarget.nextPositional++;
            vifNode formal = next < ioTarget.formals.size() ? ioTarget.formals[next] : kVifNullNode;
            // The checks are silent here, because an element that one reading refuses may suit
            // another.
            if (ioTarget.arrayType != kVifNullNode)
                return lstasso2_CheckIndexType(ioTarget.arrayType, formal, index, false) != 0;
            return lstasso2_CheckPairTypes(ioTarget.target, formal, index, false) != 0;
        });
        // The expressions go into a volatile list, as the meaning of the node is not decided yet;
        // the other branches of this function append permanently.
        vifList expressions = vifGet_has_index_exp_s(ioList.node);
        vif_AppendVolatile(expressions, va_NAME_EXP, index);
        vifSet_has_index_exp_s(ioList.node, expressions);
        return;
    }
    // The first index puts an indexed node in the place of the prefix, and later ones extend it.
    // M(1, 2) creates the node with the first element and appends the 2 to the same node with the
    // second.
    if (ioList.elementCount == 0) {
        vifNode indexed = vif_AllocPermanentNode(va_indexed);
        vifSet_has_srcpos(indexed, vifGet_has_srcpos(ioList.node));
        vifSet_has_prefix(indexed, ioList.node);
        vifSet_has_index_exp_s(indexed, vif_NewList(va_NAME_EXP));
        sem_SetBaseObject(indexed, ioList.node);
        ioList.node = indexed;
    }
    if (ioList.openPrefix) {
        // Each array reading of the prefix takes the expression as its next index.
        eltasso_KeepTargets(ioList, [&](AssociationTarget &ioTarget) {
            size_t next = ioTarget.nextPositional++;
            vifNode range = next < ioTarget.formals.size() ? ioTarget.formals[next] : kVifNullNode;
            // The last argument turns messages off, as several readings are being tried. A single
            // known array type is checked with messages further down.
            return lstasso2_CheckIndexType(ioTarget.arrayType, range, index, false) != 0;
        });
        vifList expressions = vifGet_has_index_exp_s(ioList.node);
        vif_Append(expressions, va_NAME_EXP, index);
        vifSet_has_index_exp_s(ioList.node, expressions);
        return;
    }
    size_t count = static_cast<size_t>(ioList.elementCount);
    // An index beyond the last dimension passes null to the check, which also receives the array
    // type.
    vifNode indexSubtype = count < ioList.indexRanges.size()
                               ? vifGet_has_constraint(ioList.indexRanges[count])
                               : kVifNullNode;
    if (lstasso2_CheckIndexType(ioList.arrayType, indexSubtype, index, true) == 0) {
        ioList.kind = SUFFIX_NONE;
        return;
    }
    vifList expressions = vifGet_has_index_exp_s(ioList.node);
    vif_Append(expressions, va_NAME_EXP, index);
    vifSet_has_index_exp_s(ioList.node, expressions);
}

} // namespace

void sem_RejectRangeKeywordInList(int inContext, bool &ioValid) {
    if (!eltasso_RangeKeyword())
        return;
    // The context only selects the wording. The keyword is left as the current token, and the
    // callers skip from there with eltasso_Invalidate.
    msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
               inContext == SUFFIX_CONVERSION ? "Illegal type conversion: unexpected keyword %s"
                                              : "Illegal association list: unexpected keyword %s",
               kTokenNames[lex_TokenCode]);
    // The flag is cleared but not set to true anywhere here, so callers have to start with true.
    ioValid = false;
}

bool eltasso_ElementIsNamed() {
    // The answer comes from looking ahead, so the element's tokens are still there for the reader
    // that is chosen by it.
    return lex_LookAheadElementArrow() != 0;
}

void eltasso_ParseAssociationElement(AssociationList &ioList) {
    switch (ioList.kind) {
    case SUFFIX_NONE:
        // After an error the remaining elements are still read, so that the list ends at its
        // closing parenthesis and no further messages arise from them.
        eltasso_SkipElement();
        break;
    case SUFFIX_CALL:
    case SUFFIX_PROCEDURE_CALL:
    case SUFFIX_GENERIC_MAP:
    case SUFFIX_PORT_MAP:
        eltasso_ParseCallElement(ioList);
        break;
    case SUFFIX_CONVERSION:
    case SUFFIX_INDEX:
    case SUFFIX_INDEX_CONSTRAINT:
    case SUFFIX_ATTRIBUTE_PARAMETER:
        // Only calls take named associations.
        if (eltasso_ElementIsNamed()) {
            msg_Report(SEVERITY_ERROR, lex_TokenPosition(), "Unexpected symbol \"=>\"");
            eltasso_Invalidate(ioList);
        } else if (ioList.kind == SUFFIX_CONVERSION) {
            eltasso_ParseConversionOperand(ioList);
        } else if (ioList.kind == SUFFIX_INDEX) {
            eltasso_ParseIndexElement(ioList);
        } else if (ioList.kind == SUFFIX_INDEX_CONSTRAINT) {
            eltasso_ParseIndexConstraintElement(ioList);
        } else {
            name3b_AnalyzeAttributeParameter(ioList);
        }
        break;
    default:
        sem_RuleNotImplemented(kEltassoSource, __LINE__);
        break;
    }
    // Failed elements count as well. Otherwise a second element after a failed one would be taken
    // for the first, which the conversion and index rules treat differently.
    ioList.elementCount++;
}

int sem_FilterSlicePrefixCandidates(vifNode inSlice, vifNode inRange, int inPerform,
                                    int &outResolved) {
    outResolved = 0;
    vifNode rangeType = sem_TypeOfNode(inRange);
    vifNode prefix = vifGet_has_prefix(inSlice);
    vifList kept = kVifEmptyList;
    vif_ForEachElement(vifGet_has_tmp(prefix), [&](vifNode inFunction) {
        // A function stays when the type of its first index suits the range. With f returning an
        // array indexed by INTEGER and another f indexed by an enumeration type, the range 1 to 3
        // keeps the former.
        if (sem_TypesCompatible(eltasso_FirstIndexType(inFunction), rangeType))
            vif_AppendVolatile(kept, va_ITEM, inFunction);
    });
    vifNode only = vif_FirstElement(kept);
    if (only == kVifNullNode) {
        if (inPerform == 0)
            return 1;
        msg_Report(SEVERITY_ERROR, vifGet_has_srcpos(prefix),
                   "Several functions exist, but no match for prefix of current slice");
        // The emptied list leaves a call that is not overloaded and has no function name.
        // eltasso_SliceOverloadedPrefix recognises that state and stops without a second message.
        vifSet_has_tmp(prefix, kVifEmptyList);
        return 0;
    }
    // With inPerform 0 the call is a trial: the tree is left as it was and the narrowed list is
    // thrown away.
    if (inPerform == 0) {
        vif_FreeVolatileList(kept);
        return 1;
    }
    // First and last element differ, so several functions are left. The shorter list goes to both
    // prefix and slice, where later analysis can narrow it again, and outResolved stays 0.
    if (vif_LastElement(kept) != only) {
        vifSet_has_tmp(prefix, kept);
        vifSet_has_tmp(inSlice, kept);
        return 1;
    }
    vif_FreeVolatileList(kept);
    // One function is left, so the prefix becomes an ordinary call of it, dereferenced when its
    // result is an access value. The slice is then attached to that call and is no longer
    // overloaded.
    vifNode call = sem_CheckExpressionType(prefix, only);
    if (vif_KindOf(sem_TypeOfNode(call)) == va_access_type_decl)
        call = sem_NewAllocatedName(call, vifGet_has_srcpos(call));
    vifSet_has_prefix(inSlice, call);
    sem_SetBaseObject(inSlice, call);
    vifSet_has_tmp(inSlice, kVifEmptyList);
    vifNode arrayType = kVifNullNode;
    bool fromIndexConstraint = false;
    vifNode first = vif_FirstElement(
        sem_ArrayIndexConstraint(vifGet_has_constraint(call), arrayType, fromIndexConstraint));
    // While the range is being read the slice carries the constraint of the prefix's first index,
    // so its type is the index type that the bounds must have, not the array type.
    vifSet_has_constraint(inSlice, vifGet_has_constraint(first));
    outResolved = 1;
    return 1;
}
