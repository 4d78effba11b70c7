// Type definitions. An erroneous type is still built, so that the parse goes on, and its entry
// gets the hidden name so that later names do not find it; while package STANDARD itself is
// analysed only its own types may be declared, in their order.
#include "vhdl_analyser/semantics_sm/typedef.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/implicit.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/primary.h"
#include "vhdl_analyser/semantics_sm/range_rules.h"
#include "vhdl_analyser/semantics_sm/rrange.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/typedecl.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// Passed with the line number to sem_RuleNotImplemented, to tell which rule met a class or lookup
// result that its switch has no case for.
const char *const kPhysdefSource = "semantics_sm/physdef";
const char *const kPhyseleSource = "semantics_sm/physele";

// Zero-terminated token set handed to sem_SyntaxError as what was expected. It lists the same six
// tokens as the cases of sem_ParseTypeDefinition, so a new kind of definition needs an entry in
// both places.
const int16_t kTypedefDefinitionStarts[] = {
    TOKEN_LEFT_PAREN, TOKEN_ACCESS, TOKEN_ARRAY, TOKEN_FILE, TOKEN_RANGE, TOKEN_RECORD, 0};
// Serves both as the test before a literal and as the expected set of the syntax error, so the two
// cannot drift apart.
const int16_t kTypedefLiteralStarts[] = {TOKEN_IDENTIFIER, TOKEN_CHARACTER, 0};

// The universal type counts as integer too, because a plain literal bound such as 255 may keep its
// universal type when physdef_ClassOf looks at it.
bool typedef_IsIntegerType(vifNode inType) {
    int kind = vif_KindOf(inType);
    return kind == va_integer_type_decl || kind == va_univ_integer_type_decl;
}

bool typedef_IsFloatingType(vifNode inType) {
    int kind = vif_KindOf(inType);
    return kind == va_floating_type_decl || kind == va_univ_real_type_decl;
}

// Bound classes of a numeric type definition.
enum BoundClass { BOUND_NONE = 0, BOUND_INTEGER = 1, BOUND_FLOATING = 2 };

// One numeric or physical type definition.
struct RangeDefinition {
    // Once set, later steps still build nodes but hold back messages that would only follow from
    // the first error.
    bool error = false;
    // Tells physdef_EndNumericType that the type node already exists, so that it does not build a
    // second one.
    bool physical = false;
    // Class of the left bound, or of the whole range attribute; the right bound is compared with
    // it. It stays BOUND_NONE when the left side failed.
    BoundClass boundClass = BOUND_NONE;
    // The mismatch is recorded here and reported later, because the wording depends on whether
    // UNITS follows the range.
    bool classMismatch = false;
    // 1 for TO, 2 for DOWNTO, 0 when the range is given by a range attribute and has no separate
    // bounds.
    int direction = 0;
    uint32_t leftPosition = 0;
    uint32_t rightPosition = 0;
    // For a physical type this is set before the units are read, since the unit rules take
    // constraint, evaluation time and type from it.
    vifNode type = kVifNullNode;
    // One of three things: a new ascending or descending constraint, the range attribute node
    // itself, or a non-constraint node after a failure.
    vifNode constraint = kVifNullNode;
    // Kept so that physdef_AnalyzeRightBound can compare both bounds for a null range.
    vifNode left = kVifNullNode;
    vifNode unit = kVifNullNode; // the primary unit
};

// Shared by the physdef steps and the unit rules instead of parameters.
// typedef_ParseRangeTypeDefinition resets it at the start, so it describes one definition at a
// time and holds nothing useful before that.
RangeDefinition gRange;

// A fresh expression of the definition, read by the simple-expression rule.
struct ParsedExpression {
    // Owned by this struct and released by its destructor on leaving the scope. Pass the struct by
    // reference: a copy would release the same list a second time.
    vifList candidates = kVifEmptyList;
    vifNode node = kVifNullNode;
    int nameClass = NAME_ERROR;
    ~ParsedExpression() { sem_FreeScratchList(candidates); }
};

// The class goes in as a mode, MODE_EXPRESSION, and comes back as one of the NAME_ classes that
// physdef_AnalyzeRangeBound switches on. Reading a class before this call would give the default
// NAME_ERROR.
void typedef_ParseBound(ParsedExpression &outExpression) {
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    outExpression.candidates = sem_NewScratchList();
    outExpression.nameClass = MODE_EXPRESSION;
    sem_ParseSimpleExpression(outExpression.candidates, outExpression.node,
                              outExpression.nameClass);
}

// The bound settled to one type: a numeric bound takes a universal type when its reading is
// still open, so that "-2**62" is one value.
vifNode typedef_SettleBound(vifList &ioCandidates, vifNode inNode, int &ioClass) {
    // The expression is first analysed without an expected type. A null or unambiguous result is
    // returned as it is; otherwise four types are tried in the order universal integer, universal
    // real, INTEGER, REAL, and the first that fits wins. A null type is skipped, as INTEGER and
    // REAL are while package STANDARD has not yet defined them.
    const AnalysisState &state = gAnalysis;
    vifNode bound = exputil_AnalyzeExpression(ioCandidates, inNode, ioClass);
    if (bound == kVifNullNode || !sem_IsOverloaded(bound))
        return bound;
    // A trial that does not fit is no error, so messages are off during the loop. The old setting
    // is saved rather than assumed, so a caller that had already silenced them stays silent.
    bool enabled = gMessages.mEnabled;
    gMessages.mEnabled = false;
    vifNode settled = kVifNullNode;
    for (vifNode type :
         {state.universalIntegerType, state.universalRealType, state.integerType, state.realType}) {
        // Each trial works on its own copy of the class, so that a failed one does not change the
        // starting point of the next or the caller's value.
        int trialClass = ioClass;
        if (type != kVifNullNode && settled == kVifNullNode)
            settled = sem_AnalyzeExpressionOfType(ioCandidates, bound, trialClass, type);
    }
    gMessages.mEnabled = enabled;
    // Must come after the setting is restored, or the message would be lost with those of the
    // trials.
    if (settled == kVifNullNode)
        msg_Report(SEVERITY_ERROR, state.expressionPosition,
                   "Range bound in numeric type definition must be of some integer or floating "
                   "point type");
    return settled;
}

// The bound check: the bound (or range) the expression gives, null after a message.
vifNode physdef_AnalyzeRangeBound(ParsedExpression &ioExpression, bool inDirection) {
    // inDirection is true for a bound next to TO or DOWNTO and false when the expression stands
    // alone. In "range 0 to 7" both 0 and 7 must be values; in "range T'range" the whole must be a
    // range attribute. The same name class can therefore be right in one case and an error in the
    // other.
    const AnalysisState &state = gAnalysis;
    const char *const illegalBound =
        "Illegal bound of range: locally static expression of integer or floating point type "
        "expected";
    const char *const attributeExpected = "Illegal range: range attribute name expected";
    uint32_t position = state.currentPosition;
    switch (ioExpression.nameClass) {
    // These classes yield null without a message from here; the caller then marks the definition
    // as failed.
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return kVifNullNode;
    case NAME_DECLARATION:
    case NAME_OVERLOADED:
    case NAME_SIGNATURE: {
        // A plain name can be a bound if it denotes an object; the first candidate decides that.
        // Without a direction a name is no range, whatever it denotes, so that test comes first.
        vifNode first = vif_FirstElement(ioExpression.candidates);
        if (!inDirection) {
            msg_Report(SEVERITY_ERROR, position, "%s", attributeExpected);
            return kVifNullNode;
        }
        if (!vif_IsMember(va_OBJECT_ITEM, vif_KindOf(first))) {
            msg_Report(SEVERITY_ERROR, position, "%s", illegalBound);
            return kVifNullNode;
        }
        return typedef_SettleBound(ioExpression.candidates, ioExpression.node,
                                   ioExpression.nameClass);
    }
    case NAME_EXPRESSION:
        if (!inDirection) {
            msg_Report(SEVERITY_ERROR, position, "%s", attributeExpected);
            return kVifNullNode;
        }
        return typedef_SettleBound(ioExpression.candidates, ioExpression.node,
                                   ioExpression.nameClass);
    case NAME_RANGE: {
        // A range attribute is returned unsettled, since it is a constraint and not a value with
        // open readings. Both the normal and the reversed form are accepted, but not as one side
        // of TO or DOWNTO.
        int kind = vif_KindOf(ioExpression.node);
        if (!inDirection && (kind == va_range_attribute_constraint ||
                             kind == va_reverse_range_attribute_constraint))
            return ioExpression.node;
        msg_Report(SEVERITY_ERROR, position, "%s", illegalBound);
        return kVifNullNode;
    }
    default:
        sem_RuleNotImplemented(kPhysdefSource, __LINE__);
        return kVifNullNode;
    }
}

// The class of a bound's type, or none with the message.
BoundClass physdef_ClassOf(vifNode inBound, const char *inStaticText, const char *inTypeText) {
    // The callers pass the texts because the same check serves a single bound and a whole range
    // attribute. Staticness is tested before the type, so a bound that fails both gets one
    // message. BOUND_NONE thus means that the error has been reported.
    uint32_t position = gAnalysis.currentPosition;
    if (vifGet_has_evaluation_time(inBound) != vifEnum::Locally_Static_Evaluation) {
        msg_Report(SEVERITY_ERROR, position, "%s", inStaticText);
        return BOUND_NONE;
    }
    vifNode type = sem_TypeOfNode(inBound);
    if (typedef_IsIntegerType(type))
        return BOUND_INTEGER;
    if (typedef_IsFloatingType(type))
        return BOUND_FLOATING;
    msg_Report(SEVERITY_ERROR, position, "%s", inTypeText);
    return BOUND_NONE;
}

const char *const kBoundStatic =
    "Range bound in numeric type definition must be a locally static expression";
const char *const kBoundType =
    "Range bound in numeric type definition must be of some integer or floating point type";

// Leaves a non-constraint node in place of the range, so that physdef_BindConstraint still has a
// node to attach to the type. A half-built range with a good left bound is replaced as well.
void physdef_Fail() {
    RangeDefinition &range = gRange;
    range.error = true;
    range.constraint = vif_AllocPermanentNode(va_non_constraint);
    typedecl_HideType();
}

// Takes the left bound, or the whole range attribute. It must run while the token after the
// expression is still current, because that token gives the direction.
void physdef_AnalyzeNumericRange(ParsedExpression &ioExpression) {
    RangeDefinition &range = gRange;
    range.leftPosition = gAnalysis.expressionPosition;
    range.direction = lex_TokenCode == TOKEN_TO ? 1 : lex_TokenCode == TOKEN_DOWNTO ? 2 : 0;
    vifNode bound = physdef_AnalyzeRangeBound(ioExpression, range.direction != 0);
    if (bound == kVifNullNode) {
        physdef_Fail();
        return;
    }
    BoundClass boundClass =
        range.direction != 0
            ? physdef_ClassOf(bound, kBoundStatic, kBoundType)
            : physdef_ClassOf(bound,
                              "Range used in numeric type definition must be a locally static "
                              "range",
                              "Range in numeric type definition must be a range of some integer "
                              "or floating point type");
    if (boundClass == BOUND_NONE) {
        physdef_Fail();
        return;
    }
    range.boundClass = boundClass;
    // The attribute node itself becomes the constraint of the type; there are no bounds to store
    // and no right side to wait for.
    if (range.direction == 0) {
        range.constraint = bound;
        return;
    }
    bool ascending = range.direction == 1;
    // The new range has its left bound only. Its right bound, evaluation time and null indicator
    // follow in physdef_AnalyzeRightBound.
    range.constraint = vif_AllocPermanentNode(ascending ? va_ascending_range_constraint
                                                        : va_descending_range_constraint);
    vifSet_has_direction(range.constraint, ascending ? vifEnum::VIF_Direction_Ascending
                                                     : vifEnum::VIF_Direction_Descending);
    vifSet_has_left_bound(range.constraint, bound);
    range.left = bound;
}

// The right bound is analysed even if the left one failed, so that its own errors are still
// reported, but the result is then dropped and physdef_Fail is not run twice.
void physdef_AnalyzeRightBound(ParsedExpression &ioExpression) {
    RangeDefinition &range = gRange;
    range.rightPosition = gAnalysis.expressionPosition;
    vifNode bound = physdef_AnalyzeRangeBound(ioExpression, true);
    if (range.error || bound == kVifNullNode) {
        if (!range.error)
            physdef_Fail();
        return;
    }
    BoundClass boundClass = physdef_ClassOf(bound, kBoundStatic, kBoundType);
    if (boundClass == BOUND_NONE) {
        physdef_Fail();
        return;
    }
    // With "range 1 to 2.5" the left class is BOUND_INTEGER and the right one BOUND_FLOATING. The
    // message waits for physdef_BeginPhysicalType or physdef_EndNumericType, and the constraint
    // keeps its left bound without a right one.
    if (boundClass != range.boundClass) {
        range.classMismatch = true;
        range.error = true;
        typedecl_HideType();
        return;
    }
    vifSet_has_right_bound(range.constraint, bound);
    vifSet_has_evaluation_time(range.constraint, vifEnum::Locally_Static_Evaluation);
    bool ascending = range.direction == 1;
    // The bounds are put in value order before the comparison. "5 to 3" gives low 5 and high 3, so
    // the range is null; "5 downto 3" gives low 3 and high 5, so it is not.
    vifNode low = ascending ? range.left : bound;
    vifNode high = ascending ? bound : range.left;
    vifSet_has_null_range_indicator(range.constraint, sem_StaticLessOrEqual(low, high) != 0
                                                          ? vifEnum::VIF_Range_Is_Not_Null
                                                          : vifEnum::VIF_Range_Is_Null);
}

// The range constraint points back to the new type.
void physdef_BindConstraint(vifNode inType) {
    // A range attribute keeps its own type links, since it belongs to the prefix it was taken
    // from; it is merely attached to the new type. The constraints created by this definition have
    // no owner yet and get the type as type, subtype and enclosing declaration.
    RangeDefinition &range = gRange;
    vifNode constraint = range.constraint;
    if (vif_KindOf(constraint) == va_non_constraint ||
        vif_KindOf(constraint) == va_ascending_range_constraint ||
        vif_KindOf(constraint) == va_descending_range_constraint) {
        vifSet_is_type(constraint, inType);
        vifSet_is_subtype(constraint, inType);
        vifSet_in_enclosing_decl(constraint, inType);
    }
    // An ascending or descending range got its evaluation time with its right bound; the
    // non-constraint node of a failed definition gets it here.
    if (vif_KindOf(constraint) == va_non_constraint)
        vifSet_has_evaluation_time(constraint, vifEnum::Locally_Static_Evaluation);
    vifSet_has_constraint(inType, constraint);
    // physdef_CheckStandardType has to run after this, and so does the later change of TIME to
    // globally static, which this line would otherwise overwrite.
    vifSet_has_evaluation_time(inType, vifEnum::Locally_Static_Evaluation);
}

// A descending range and a range attribute both fail this test, since their directions are 2 and
// 0. After an earlier error nothing is said.
void physdef_RequireAscending(const char *inName) {
    const RangeDefinition &range = gRange;
    if (!range.error && range.direction != 1)
        msg_Report(SEVERITY_ERROR, range.rightPosition,
                   "Predefined type %s must be defined with an ascending range", inName);
}

// INTEGER, REAL and TIME of package STANDARD, in their order.
void physdef_CheckStandardType(vifNode inType, const std::string &inName) {
    // Each accepted name first requires that its predecessor has been stored, then stores itself
    // for the next: SEVERITY_LEVEL, INTEGER, REAL, TIME. The kind is part of the test, so an
    // INTEGER defined with units, or a TIME without them, goes to the refusal.
    AnalysisState &state = gAnalysis;
    int kind = vif_KindOf(inType);
    if (inName == "INTEGER" && kind != va_physical_type_decl) {
        declare_RequireStandard(state.severityLevelType, "SEVERITY_LEVEL");
        state.integerType = inType;
        physdef_RequireAscending("INTEGER");
    } else if (inName == "REAL" && kind != va_physical_type_decl) {
        declare_RequireStandard(state.integerType, "INTEGER");
        state.realType = inType;
        physdef_RequireAscending("REAL");
    } else if (inName == "TIME" && kind == va_physical_type_decl) {
        declare_RequireStandard(state.realType, "REAL");
        state.timeType = inType;
        physdef_RequireAscending("TIME");
    } else {
        declare_RefuseInStandard(vifGet_has_srcpos(inType));
    }
    declare_AppendStandardType(inType);
}

// Last step of both forms. For a physical type the node was built before its units, so only its
// position is updated; for the others the node is created here, when the class of the range is
// known.
void physdef_EndNumericType() {
    AnalysisState &state = gAnalysis;
    RangeDefinition &range = gRange;
    if (range.physical) {
        sem_SetNodePositionHere(range.type);
        return;
    }
    if (range.classMismatch) {
        msg_Report(SEVERITY_ERROR, range.rightPosition,
                   "Bounds of numeric type range constraint must both be of the same integer or "
                   "real type");
        typedecl_HideType();
    }
    // BOUND_NONE counts as integer, so a definition whose left bound failed still yields an
    // integer type node for the parse to go on with.
    bool integer = range.boundClass != BOUND_FLOATING;
    if (integer && !range.error && range.direction != 0) {
        bool fits = false;
        constrnt_StaticIntegerValue(vifGet_has_left_bound(range.constraint), fits);
        constrnt_StaticIntegerValue(vifGet_has_right_bound(range.constraint), fits);
    }
    typedecl_WarnUnnecessaryIncomplete();
    vifNode type = vif_AllocPermanentNode(integer ? va_integer_type_decl : va_floating_type_decl);
    typedecl_BindType(type);
    physdef_BindConstraint(type);
    range.type = type;
    std::string name = gTypeDeclaration.name;
    if (declare_InStandard())
        physdef_CheckStandardType(type, name);
    sem_DeclarePredefinedOperators(type);
    // The exponent of ** is an INTEGER, so these operators for the universal types cannot be
    // declared along with those types, which come earlier. The comparison holds only because
    // physdef_CheckStandardType has just stored the new type as INTEGER.
    if (declare_InStandard() && type == state.integerType)
        for (vifNode universal : {state.universalIntegerType, state.universalRealType})
            sem_DeclareImplicitOperator(vifEnum::Exponent, 2, universal, type, universal, true);
}

// Creates the type before its units are read, because physdef_DeclareUnit copies constraint and
// evaluation time from it and the secondary units compare their type with it.
void physdef_BeginPhysicalType() {
    AnalysisState &state = gAnalysis;
    RangeDefinition &range = gRange;
    range.physical = true;
    declare_CheckAllSpecification(ALL_SPEC_UNITS, "units");
    // Reached by a range such as "0.0 to 1.0", where both bounds agree but are not integers. A
    // mismatch has set the error flag, so it falls to the second branch and is reported at the
    // right bound instead.
    if (!range.error && range.boundClass != BOUND_INTEGER) {
        msg_Report(SEVERITY_ERROR, range.leftPosition,
                   "Bounds of physical range constraint must both be of the same integer type");
        typedecl_HideType();
    } else if (range.classMismatch) {
        msg_Report(SEVERITY_ERROR, range.rightPosition,
                   "Bounds of physical range constraint must both be of the same integer type");
        typedecl_HideType();
    }
    typedecl_WarnUnnecessaryIncomplete();
    vifNode type = vif_AllocPermanentNode(va_physical_type_decl);
    typedecl_BindType(type);
    physdef_BindConstraint(type);
    range.type = type;
    if (declare_InStandard()) {
        physdef_CheckStandardType(type, gTypeDeclaration.name);
        // Has to happen before the first unit is declared: the units take over the evaluation time
        // that the type has at that moment.
        if (state.languageIs93)
            vifSet_has_evaluation_time(type, vifEnum::Globally_Static_Evaluation);
    }
    sem_DeclarePredefinedOperators(type);
}

// A unit of the physical type, declared in the current region.
vifNode physdef_DeclareUnit() {
    // Must be called while the unit's name is the current token, since name, spelling and position
    // are read from it. No scope is opened for units, so they are entered in the same region as
    // the type and found there like other declarations.
    AnalysisState &state = gAnalysis;
    const RangeDefinition &range = gRange;
    std::string name = vif_Text(lex_CopyTokenUpper());
    std::string written = vif_Text(lex_CopyTokenText());
    uint32_t position = lex_TokenPosition();
    bool ok = true;
    SymbolEntry entry = declare_EnterName(name, written, position, ok);
    vifNode unit = vif_AllocPermanentNode(va_phy_unit_decl);
    vifSet_has_id(unit, entry);
    vifSet_has_def(entry, unit);
    vifSet_has_enclosing_scope(unit, state.currentConstruct);
    vifSet_has_srcpos(unit, position);
    vifSet_has_constraint(unit, vifGet_has_constraint(range.type));
    vifSet_has_evaluation_time(unit, vifGet_has_evaluation_time(range.type));
    vif_Append(state.currentDeclarationList, va_ITEM, unit);
    return unit;
}

// A physical value is a count together with a unit. The unit rules recognise it by its node kind
// to tell it from a bare number.
vifNode physdef_NewPhysicalValue(vifNode inValue, vifNode inBase) {
    vifNode value = vif_AllocPermanentNode(va_physical_value);
    vifSet_has_value(value, inValue);
    vifSet_has_base(value, inBase);
    return value;
}

// The primary unit is worth 1 of itself, so its base points back to it; the products for the
// secondary units start from this 1. The range bounds were analysed before a unit existed and are
// turned into physical values here.
void physdef_DeclarePrimaryUnit() {
    RangeDefinition &range = gRange;
    vifNode unit = physdef_DeclareUnit();
    range.unit = unit;
    vifSet_has_base(range.type, unit);
    vifSet_has_value(unit, physdef_NewPhysicalValue(arith_IntegerValueNode(1), unit));
    // A range attribute or a failed range has no bounds of its own to convert.
    int kind = vif_KindOf(range.constraint);
    if (kind != va_ascending_range_constraint && kind != va_descending_range_constraint)
        return;
    for (vifNode bound :
         {vifGet_has_left_bound(range.constraint), vifGet_has_right_bound(range.constraint)}) {
        // The right bound is null after a class mismatch, and a bound may carry no value to
        // convert.
        if (bound == kVifNullNode || !vif_HasAttribute(bound, vifAttr_has_value))
            continue;
        vifNode value = vifGet_has_value(bound);
        // For "range 0 to 1000" the values 0 and 1000 become 0 and 1000 of the primary unit. A
        // value that is already physical is left alone, so that it is not wrapped twice.
        if (value != kVifNullNode && vif_KindOf(value) != va_physical_value)
            vifSet_has_value(bound, physdef_NewPhysicalValue(value, unit));
    }
}

// Unit = [abstract literal] unit_name ;
void sem_ParseSecondaryUnitDecl() {
    // The unit is declared and put into the type's list before its right side is read. It
    // therefore stays declared, without a value, when that side is wrong, and a reference to
    // itself can be found and refused.
    AnalysisState &state = gAnalysis;
    const RangeDefinition &range = gRange;
    vifNode unit = physdef_DeclareUnit();
    vifList secondaries = vifGet_has_secondary_s(range.type);
    vif_Append(secondaries, va_phy_unit_decl, unit);
    vifSet_has_secondary_s(range.type, secondaries);
    lex_NextToken();
    // sem_Require checks the token and moves past it, while sem_Expect leaves it current; the
    // token reads after each call depend on this.
    sem_Require(TOKEN_EQUAL);
    vifNode literal = kVifNullNode;
    if (lex_TokenCode == TOKEN_INTEGER || lex_TokenCode == TOKEN_BASED) {
        literal = primary_NumericTokenValue();
        lex_NextToken();
    }
    sem_Expect(TOKEN_IDENTIFIER);
    std::string name = sem_TokenText();
    uint32_t position = lex_TokenPosition();
    vifList found = sem_NewScratchList();
    int result = sem_LookupVisible(name.c_str(), found);
    vifNode referenced = kVifNullNode;
    switch (result) {
    case LOOKUP_ILLEGAL:
        msg_Report(SEVERITY_ERROR, position, "Use of name %s is illegal at this place",
                   name.c_str());
        break;
    case LOOKUP_CONFLICT:
        msg_Report(SEVERITY_ERROR, position,
                   "Name %s is unknown: possible declarations exist but are hidden...",
                   name.c_str());
        break;
    case LOOKUP_UNKNOWN:
        msg_Report(SEVERITY_ERROR, position, "Name %s is unknown", name.c_str());
        break;
    case LOOKUP_SINGLE:
    case LOOKUP_OVERLOADED: {
        // The first declaration found decides, for an overloaded result too.
        vifNode first = vif_Word(vif_Word(found, 1), 3);
        // The order matters: the kind is checked before the declaration is treated as a unit, then
        // "a = 10 a" is refused as a reference to itself, and last a unit of some other physical
        // type. Only a unit that passes all three is used.
        if (vif_KindOf(first) != va_phy_unit_decl)
            msg_Report(SEVERITY_ERROR, position,
                       "Illegal secondary unit declaration: %s is not a physical unit",
                       name.c_str());
        else if (first == unit)
            msg_Report(SEVERITY_ERROR, position, "Use of name %s is illegal at this place",
                       name.c_str());
        else if (sem_TypeOfNode(first) != range.type)
            msg_Report(SEVERITY_ERROR, position, "Type check error: %s is not of type %s",
                       name.c_str(), gTypeDeclaration.name.c_str());
        else
            referenced = first;
        break;
    }
    default:
        sem_RuleNotImplemented(kPhyseleSource, __LINE__);
        break;
    }
    sem_FreeScratchList(found);
    if (referenced != kVifNullNode) {
        // A missing literal means one, so "a = b" makes a equal to one b.
        if (literal == kVifNullNode)
            literal = arith_IntegerValueNode(1);
        // In "ps = 1000 fs" with fs as primary unit, 1000 times the value 1 of fs gives the count
        // 1000. A following "ns = 1000 ps" multiplies by that 1000 and gets 1000000, so a unit
        // must have its value before another one refers to it.
        vifNode product = arith_EvaluateStatic(vifEnum::Multiply, literal,
                                               vifGet_has_value(referenced), position);
        vifNode count =
            vif_KindOf(product) == va_physical_value ? vifGet_has_value(product) : product;
        vifSet_has_value(unit, physdef_NewPhysicalValue(count, referenced));
    }
    state.lastDeclaration = range.type;
    lex_NextToken();
    sem_Require(TOKEN_SEMICOLON);
}

// Entered with UNITS as the current token. The first unit is the primary one and has no right
// side; the loop takes the secondary ones for as long as a name follows, so the list may be empty.
void typedef_ParseUnits() {
    physdef_BeginPhysicalType();
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    physdef_DeclarePrimaryUnit();
    gAnalysis.lastDeclaration = gRange.type;
    lex_NextToken();
    sem_Require(TOKEN_SEMICOLON);
    while (lex_TokenCode == TOKEN_IDENTIFIER)
        sem_ParseSecondaryUnitDecl();
    sem_Require(TOKEN_END);
    sem_Expect(TOKEN_UNITS);
    lex_NextToken();
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        sem_CheckClosingIdentifier("Physical type");
        lex_NextToken();
    }
}

} // namespace

// The first token selects the rule and is left current; each rule steps over it itself.
void sem_ParseTypeDefinition() {
    switch (lex_TokenCode) {
    case TOKEN_LEFT_PAREN:
        typedef_ParseEnumerationTypeDefinition();
        break;
    case TOKEN_ACCESS:
        typedef_ParseAccessTypeDefinition();
        break;
    case TOKEN_ARRAY:
        typedef_ParseArrayTypeDefinition();
        break;
    case TOKEN_FILE:
        typedef_ParseFileTypeDefinition();
        break;
    case TOKEN_RANGE:
        typedef_ParseRangeTypeDefinition();
        break;
    case TOKEN_RECORD:
        typedef_ParseRecordTypeDefinition();
        break;
    default:
        sem_SyntaxError(kTypedefDefinitionStarts);
    }
}

void typedef_ParseRangeTypeDefinition() {
    // Clears error flag, class and direction of the previous definition, which would otherwise
    // silence messages or make an ordinary type look physical.
    gRange = RangeDefinition();
    lex_NextToken();
    {
        ParsedExpression left;
        typedef_ParseBound(left);
        // Comes before the next token is read, because the direction is taken from the current
        // one. The inner block then frees the left expression's candidates before the right one is
        // parsed.
        physdef_AnalyzeNumericRange(left);
    }
    if (lex_TokenCode == TOKEN_TO || lex_TokenCode == TOKEN_DOWNTO) {
        lex_NextToken();
        ParsedExpression right;
        typedef_ParseBound(right);
        physdef_AnalyzeRightBound(right);
    }
    if (lex_TokenCode == TOKEN_UNITS)
        typedef_ParseUnits();
    // Called for failed definitions and physical types as well; without it a failed numeric
    // definition would leave no type node behind.
    physdef_EndNumericType();
}

// The type and its ascending range are created and tied together before the first literal is read.
// The range gets no bounds in this function.
void typedef_ParseEnumerationTypeDefinition() {
    AnalysisState &state = gAnalysis;
    declare_CheckAllSpecification(ALL_SPEC_LITERAL, "literal");
    typedecl_WarnUnnecessaryIncomplete();
    vifNode type = vif_AllocPermanentNode(va_enum_type_decl);
    typedecl_BindType(type);
    vifSet_has_evaluation_time(type, vifEnum::Locally_Static_Evaluation);
    vifSet_is_char_type(type, vifEnum::False);
    vifSet_has_enumeral_s(type, vif_NewList(va_ENUMERATION_LITERAL));
    vifNode range = vif_AllocPermanentNode(va_ascending_range_constraint);
    vifSet_has_direction(range, vifEnum::VIF_Direction_Ascending);
    vifSet_has_null_range_indicator(range, vifEnum::VIF_Range_Is_Not_Null);
    vifSet_has_evaluation_time(range, vifEnum::Locally_Static_Evaluation);
    vifSet_is_type(range, type);
    vifSet_is_subtype(range, type);
    vifSet_in_enclosing_decl(range, type);
    vifSet_has_constraint(type, range);
    sem_BeginEnumerationType(type);
    lex_NextToken();
    // Each round takes one literal and goes on only after a comma. An empty list and a comma right
    // before the closing parenthesis are therefore syntax errors.
    for (;;) {
        if (!sem_TokenIn(kTypedefLiteralStarts))
            sem_SyntaxError(kTypedefLiteralStarts);
        // The literal is read from the current token, so the scanner may move on only afterwards.
        sem_DeclareEnumerationLiteral(lex_TokenCode == TOKEN_CHARACTER);
        lex_NextToken();
        if (lex_TokenCode != TOKEN_COMMA)
            break;
        lex_NextToken();
    }
    sem_Expect(TOKEN_RIGHT_PAREN);
    sem_EndEnumerationLiterals();
    lex_NextToken();
    state.lastDeclaration = type;
    if (declare_InStandard()) {
        declare_AppendStandardType(type);
        const std::string &name = gTypeDeclaration.name;
        // BOOLEAN, BIT, CHARACTER and SEVERITY_LEVEL each require the one before, by means of the
        // fields stored here. The remaining names depend on the language version, and with another
        // version they are refused like unknown ones.
        if (name == "BOOLEAN") {
            state.booleanType = type;
        } else if (name == "BIT") {
            declare_RequireStandard(state.booleanType, "BOOLEAN");
            state.bitType = type;
        } else if (name == "CHARACTER") {
            declare_RequireStandard(state.bitType, "BIT");
            state.characterType = type;
        } else if (name == "SEVERITY_LEVEL") {
            declare_RequireStandard(state.characterType, "CHARACTER");
            state.severityLevelType = type;
        } else if (name == "DOMAIN_TYPE" && state.languageIsAms) {
            declare_RequireStandard(state.severityLevelType, "SEVERITY_LEVEL");
            state.domainType = type;
        } else if (name == "FILE_OPEN_KIND" && state.languageIs93) {
            state.fileOpenKindType = type;
        } else if (name == "FILE_OPEN_STATUS" && state.languageIs93) {
            state.fileOpenStatusType = type;
        } else {
            declare_RefuseInStandard(gTypeDeclaration.position);
        }
    }
    // Runs after the type has been stored in the state, so that booleanType is already set when
    // the operators of BOOLEAN itself are declared.
    sem_DeclarePredefinedOperators(type);
    // The universal types enter package STANDARD between SEVERITY_LEVEL and INTEGER.
    // physdef_EndNumericType relies on them when INTEGER is defined.
    if (declare_InStandard() && type == state.severityLevelType) {
        sem_DeclareUniversalTypes();
        declare_AppendStandardType(state.universalIntegerType);
        declare_AppendStandardType(state.universalRealType);
    }
}

namespace {

// The element subtype indication of an array or record, its first token required.
bool typedef_ParseElementSubtype() {
    // The result is left in gSubtypeIndication, where the callers pick up base type, constraint
    // and resolution. They must use it before another subtype indication is parsed.
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    sem_ParseSubtypeIndication();
    return gAnalysis.nameAnalysisOk && gSubtypeIndication.constraint != kVifNullNode;
}

// STRING, BIT_VECTOR and REAL_VECTOR of package STANDARD.
void typedef_CheckStandardArray(vifNode inType) {
    // BIT_VECTOR requires STRING, but STRING and REAL_VECTOR both require TIME, so REAL_VECTOR
    // does not depend on the other two arrays.
    AnalysisState &state = gAnalysis;
    const std::string &name = gTypeDeclaration.name;
    if (name == "STRING") {
        declare_RequireStandard(state.timeType, "TIME");
        state.stringType = inType;
    } else if (name == "BIT_VECTOR") {
        declare_RequireStandard(state.stringType, "STRING");
        state.bitVectorType = inType;
    } else if (name == "REAL_VECTOR") {
        declare_RequireStandard(state.timeType, "TIME");
        state.realVectorType = inType;
    } else {
        declare_RefuseInStandard(gTypeDeclaration.position);
    }
    declare_AppendStandardType(inType);
}

std::string typedef_TypeMarkName(vifNode inTypeMark) {
    return msg_ExpandedName(inTypeMark);
}

// The base type an element or file type mark declares: composite types with an access part.
bool typedef_HasAccessPart(vifNode inBaseType) {
    // One look is enough at any depth, because composite_CheckElementType passes the mark upwards:
    // a record with an access element is marked, and an array of such records is marked in turn.
    int kind = vif_KindOf(inBaseType);
    if (kind == va_access_type_decl)
        return true;
    return (kind == va_constrained_array_type_decl || kind == va_unconstrained_array_type_decl ||
            kind == va_record_type_decl) &&
           vifGet_has_access_subelement(inBaseType) == vifEnum::True;
}

} // namespace

// Makes null nodes and nodes without the attribute count as unresolved, so callers can combine
// levels without testing first.
int typedef_Level(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_evaluation_time)
               ? static_cast<int>(vifGet_has_evaluation_time(inNode))
               : vifEnum::Unresolved;
}

// The constraint of a composite or access type itself: it, as type, subtype and declaration.
vifNode typedef_OwnConstraint(int inKind, vifNode inType) {
    // Links type and constraint in both directions. typedef_SetLevel reaches the constraint
    // through the type, so this has to come first. The locally static level is a starting value
    // that the callers may replace.
    vifNode constraint = vif_AllocPermanentNode(inKind);
    vifSet_is_type(constraint, inType);
    vifSet_is_subtype(constraint, inType);
    vifSet_in_enclosing_decl(constraint, inType);
    vifSet_has_evaluation_time(constraint, vifEnum::Locally_Static_Evaluation);
    vifSet_has_constraint(inType, constraint);
    return constraint;
}

// Keeps the type and its constraint at the same level; the type must already have a constraint.
void typedef_SetLevel(vifNode inType, int inLevel) {
    vifSet_has_evaluation_time(inType, inLevel);
    vifSet_has_evaluation_time(vifGet_has_constraint(inType), inLevel);
}

int composite_CheckElementType(vifNode inComposite, vifNode inBaseType, vifNode inConstraint,
                               vifNode inTypeMark) {
    // The position comes from gSubtypeIndication, so the check belongs right after the element's
    // subtype indication. The result is 0 after a message and 1 otherwise; hiding the type is left
    // to the caller.
    uint32_t position = gSubtypeIndication.typeMarkPosition;
    int kind = vif_KindOf(inBaseType);
    if (kind == va_file_type_decl) {
        msg_Report(SEVERITY_ERROR, position,
                   "%s is a file subtype: elements of file types are not allowed in a composite "
                   "type",
                   typedef_TypeMarkName(inTypeMark).c_str());
        return 0;
    }
    // An unconstrained base type is accepted if the subtype supplies the indexes: "string(1 to 4)"
    // passes, plain "string" does not.
    if (kind == va_unconstrained_array_type_decl &&
        vif_KindOf(sem_EffectiveConstraint(inConstraint)) != va_index_constraint) {
        msg_Report(SEVERITY_ERROR, position,
                   "Subtype %s is unconstrained: elements of a composite type must be constrained",
                   typedef_TypeMarkName(inTypeMark).c_str());
        return 0;
    }
    // The mark is set but not cleared here, so one access element is enough and later elements
    // cannot undo it. The caller must have initialised it to false.
    if (typedef_HasAccessPart(inBaseType))
        vifSet_has_access_subelement(inComposite, vifEnum::True);
    return 1;
}

// Starts with ARRAY as the current token and ends on the closing parenthesis, which the caller
// steps over. For "(1 to 3, 0 to 7)" it returns dimension 2, two indicators and constrainedSeen
// set.
IndexDefinitions typedef_ParseIndexDefinitions() {
    IndexDefinitions definitions;
    definitions.indexes = vif_NewList(va_subtype_indicator);
    lex_NextToken();
    sem_Require(TOKEN_LEFT_PAREN);
    for (;;) {
        if (!sem_StartsExpression())
            sem_SyntaxError(kSemExpressionStarts);
        sem_ParseRangeConstraint();
        const PendingRange &index = gPendingRange;
        if (index.error || index.range == kVifNullNode) {
            // A bad index is neither counted nor stored, but the loop goes on, so errors in the
            // later indexes are reported too.
            definitions.error = true;
        } else {
            (index.box ? definitions.unconstrainedSeen : definitions.constrainedSeen) = true;
            definitions.dimension++;
            // The level of the whole index list is built up one index at a time.
            definitions.level =
                isstatic_CombineLevels({definitions.level, typedef_Level(index.range)});
            vifNode indicator = vif_AllocPermanentNode(va_subtype_indicator);
            vifSet_has_constraint(indicator, index.range);
            vif_Append(definitions.indexes, va_subtype_indicator, indicator);
        }
        if (lex_TokenCode != TOKEN_COMMA)
            break;
        lex_NextToken();
    }
    sem_Expect(TOKEN_RIGHT_PAREN);
    return definitions;
}

void typedef_ParseArrayTypeDefinition() {
    AnalysisState &state = gAnalysis;
    IndexDefinitions definitions = typedef_ParseIndexDefinitions();
    int level = definitions.level;
    bool unconstrainedSeen = definitions.unconstrainedSeen;
    bool constrainedSeen = definitions.constrainedSeen;
    bool indexError = definitions.error;
    int32_t dimension = definitions.dimension;
    vifList indexes = definitions.indexes;
    const std::string &name = gTypeDeclaration.name;
    if (unconstrainedSeen && constrainedSeen)
        msg_Report(SEVERITY_ERROR, state.currentPosition,
                   "Illegal definition of array type %s: contains constrained & unconstrained "
                   "index ranges",
                   name.c_str());
    typedecl_WarnUnnecessaryIncomplete();
    // A mixture of both kinds, and a list in which no index was usable, are treated as
    // unconstrained, so that a node can still be built.
    bool unconstrained = unconstrainedSeen || !constrainedSeen;
    vifNode type = vif_AllocPermanentNode(unconstrained ? va_unconstrained_array_type_decl
                                                        : va_constrained_array_type_decl);
    typedecl_BindType(type);
    vifSet_has_dimension(type, dimension);
    vifSet_has_access_subelement(type, vifEnum::False);
    // The indexes hang in different places: on the type itself when it is unconstrained, on its
    // index constraint when it is constrained. Code that reads them must look at the kind first.
    if (unconstrained) {
        typedef_OwnConstraint(va_non_constraint, type);
        if (dimension != 0)
            vifSet_has_index_range_s(type, indexes);
    } else {
        vifNode constraint = typedef_OwnConstraint(va_index_constraint, type);
        vifSet_has_index_range_s(constraint, indexes);
    }
    // The dimension is 0 when no index survived.
    bool erroneous = indexError || dimension == 0;
    if (declare_InStandard())
        typedef_CheckStandardArray(type);
    lex_NextToken();
    sem_Require(TOKEN_OF);
    bool elementOk = typedef_ParseElementSubtype();
    const SubtypeIndicationState &element = gSubtypeIndication;
    // The element subtype is parsed in any case, but its check is skipped after an earlier error,
    // which avoids follow-up messages. On this path the type is left without element subtype and
    // operators.
    if (!elementOk || erroneous ||
        composite_CheckElementType(type, element.baseType, element.constraint, element.typeMark) ==
            0) {
        typedecl_HideType();
        state.lastDeclaration = type;
        return;
    }
    vifNode indicator = vif_AllocPermanentNode(va_subtype_indicator);
    vifSet_has_resolve_func(indicator, element.resolution);
    vifSet_has_constraint(indicator, element.constraint);
    vifSet_has_elem_subtype(type, indicator);
    // The level of the array combines those of its indexes, its element constraint and, if there
    // is one, the resolution function. It is set before the operators are declared.
    level = isstatic_CombineLevels({level, typedef_Level(element.constraint)});
    if (element.resolution != kVifNullNode)
        level = isstatic_CombineLevels({level, typedef_Level(element.resolution)});
    typedef_SetLevel(type, level);
    state.lastDeclaration = type;
    sem_DeclarePredefinedOperators(type);
}

// The type is bound in the outer region first; then a scope is opened under its entry, so that
// element names do not clash with the names around the record. The scope is closed before the
// closing name is checked and the operators are declared.
void typedef_ParseRecordTypeDefinition() {
    AnalysisState &state = gAnalysis;
    vifNode type = vif_AllocPermanentNode(va_record_type_decl);
    typedecl_BindType(type);
    vifList elements = vif_NewList(va_element_decl);
    vifSet_has_element_s(type, elements);
    vifSet_has_access_subelement(type, vifEnum::False);
    typedef_OwnConstraint(va_non_constraint, type);
    SymbolEntry entry = gTypeDeclaration.entry;
    symtab_PushScope(entry);
    state.currentConstruct = type;
    state.currentRegionName = gTypeDeclaration.name;
    bool error = false;
    int level = vifEnum::Locally_Static_Evaluation;
    int32_t number = 0;
    lex_NextToken();
    do {
        sem_Expect(TOKEN_IDENTIFIER);
        // The names of one element list stay hidden while their subtype indication is read, so
        // that in "a : a" the second name does not find the new element. Resetting the top of the
        // list to this value makes them visible again.
        int32_t hiddenTop = gScopes.HiddenEntryList.top;
        std::vector<vifNode> declared;
        for (;;) {
            sem_Expect(TOKEN_IDENTIFIER);
            std::string name = vif_Text(lex_CopyTokenUpper());
            std::string written = vif_Text(lex_CopyTokenText());
            uint32_t position = lex_TokenPosition();
            bool ok = true;
            SymbolEntry elementEntry = declare_EnterName(name, written, position, ok);
            declare_HideUntilEnd(elementEntry);
            vifNode element = vif_AllocPermanentNode(va_element_decl);
            vifSet_has_id(element, elementEntry);
            vifSet_has_def(elementEntry, element);
            vifSet_has_enclosing_scope(element, type);
            vifSet_has_srcpos(element, position);
            // The number runs on over the whole record: "a, b : bit; c : bit" gives 0, 1 and 2.
            vifSet_has_int_32(element, number++);
            declared.push_back(element);
            lex_NextToken();
            if (lex_TokenCode != TOKEN_COMMA)
                break;
            lex_NextToken();
        }
        sem_Require(TOKEN_COLON);
        bool subtypeOk = typedef_ParseElementSubtype();
        gScopes.HiddenEntryList.top = hiddenTop;
        const SubtypeIndicationState &indication = gSubtypeIndication;
        // Elements without a usable subtype keep their names but are not added to the record's
        // list.
        if (!subtypeOk) {
            error = true;
        } else {
            if (composite_CheckElementType(type, indication.baseType, indication.constraint,
                                           indication.typeMark) == 0)
                error = true;
            // The first element takes the parsed constraint itself and the others get copies, so
            // that no two elements share one constraint tree. The resolution function is shared.
            bool first = true;
            for (vifNode element : declared) {
                vifNode constraint = indication.constraint;
                if (!first)
                    vif_CopyTree(indication.constraint, constraint);
                first = false;
                vifSet_has_constraint(element, constraint);
                vifSet_has_resolution(element, indication.resolution);
                vifSet_has_evaluation_time(element, typedef_Level(constraint));
                vif_Append(elements, va_element_decl, element);
            }
            // The level is updated once for each list of names, since all its elements have the
            // same subtype.
            level = isstatic_CombineLevels({level, typedef_Level(indication.constraint)});
            if (indication.resolution != kVifNullNode)
                level = isstatic_CombineLevels({level, typedef_Level(indication.resolution)});
        }
        sem_Require(TOKEN_SEMICOLON);
    } while (lex_TokenCode != TOKEN_END);
    lex_NextToken();
    if (vif_Word(elements, 1) == 0)
        msg_Report(SEVERITY_ERROR, gTypeDeclaration.position,
                   "Record type %s must include at least one element",
                   gTypeDeclaration.name.c_str());
    // Hiding waits until the loop has ended, so that the remaining elements are still parsed and
    // checked.
    if (error)
        typedecl_HideType();
    sem_SetNodePositionHere(type);
    symtab_PopScope();
    typedef_SetLevel(type, level);
    state.lastDeclaration = type;
    sem_Expect(TOKEN_RECORD);
    lex_NextToken();
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        sem_CheckClosingIdentifier("Record");
        lex_NextToken();
    }
    if (declare_InStandard())
        declare_RefuseInStandard(gTypeDeclaration.position);
    sem_DeclareEqualityOperators(type);
}

// The type is bound before its designated subtype is read and hidden again if that subtype turns
// out to be wrong.
void typedef_ParseAccessTypeDefinition() {
    AnalysisState &state = gAnalysis;
    SubtypeIndicationState &indication = gSubtypeIndication;
    typedecl_WarnUnnecessaryIncomplete();
    vifNode type = vif_AllocPermanentNode(va_access_type_decl);
    typedecl_BindType(type);
    declare_CheckAllSpecification(ALL_SPEC_PROCEDURE, "implicit procedure DEALLOCATE");
    typedef_OwnConstraint(va_non_constraint, type);
    lex_NextToken();
    // An access type may designate a type that is still incomplete, as "type link is access cell"
    // needs for a linked list. The flag lives in state shared by all subtype indications, so it is
    // cleared straight after this one.
    indication.incompleteAllowed = true;
    bool ok = typedef_ParseElementSubtype();
    indication.incompleteAllowed = false;
    state.lastDeclaration = type;
    if (declare_InStandard())
        declare_RefuseInStandard(gTypeDeclaration.position);
    if (!ok) {
        typedecl_HideType();
        return;
    }
    vifSet_has_value_type(type, indication.baseType);
    vifSet_has_value_constraint(type, indication.constraint);
    // A designated constraint without a level of its own does not make the access type unresolved;
    // the type then counts as locally static.
    typedef_SetLevel(type, typedef_Level(indication.constraint) == vifEnum::Unresolved
                               ? vifEnum::Locally_Static_Evaluation
                               : typedef_Level(indication.constraint));
    if (vif_KindOf(indication.baseType) == va_file_type_decl) {
        msg_Report(SEVERITY_ERROR, indication.typeMarkPosition,
                   "%s is a file subtype: the designated type of an access type must not be a "
                   "file type",
                   typedef_TypeMarkName(indication.typeMark).c_str());
        typedecl_HideType();
        return;
    }
    sem_DeclarePredefinedOperators(type);
}

// Returns nothing: typedecl_BindType makes the new type the last declaration, and the callers
// fetch it from there.
void filedef_NewFileType() {
    typedecl_WarnUnnecessaryIncomplete();
    vifNode type = vif_AllocPermanentNode(va_file_type_decl);
    typedecl_BindType(type);
    declare_CheckAllSpecification(ALL_SPEC_PROCEDURE, "implicit procedures READ & WRITE");
    typedef_OwnConstraint(va_non_constraint, type);
    vifSet_has_evaluation_time(type, vifEnum::Locally_Static_Evaluation);
}

void filedef_AnalyzeFileTypeMark(vifList inCandidates, vifNode inNode, int inClass) {
    // Fetched before the type mark is analysed, so the file type must still be the last
    // declaration on entry.
    vifNode type = gAnalysis.lastDeclaration;
    filedef_AnalyzeTypeMark(inCandidates, inNode, inClass, true);
    const PendingTypeMark &mark = gPendingTypeMark;
    if (!mark.accepted) {
        typedecl_HideType();
        return;
    }
    vifSet_has_value_type(type, mark.baseType);
    vifSet_has_value_constraint(type, mark.constraint);
    vifSet_in_enclosing_decl(mark.constraint, type);
    typedef_SetLevel(type, typedef_Level(mark.constraint));
    sem_DeclareFileOperations(type, mark.typeMark);
    std::string name = typedef_TypeMarkName(mark.typeMark);
    int kind = vif_KindOf(mark.baseType);
    bool refused = false;
    // Does not leave the function, so more than one reason can be reported for the same type mark;
    // the type is hidden once at the end.
    auto refuse = [&](const char *inText) {
        msg_Report(SEVERITY_ERROR, mark.position, "%s%s", name.c_str(), inText);
        refused = true;
    };
    bool array = kind == va_constrained_array_type_decl || kind == va_unconstrained_array_type_decl;
    // typedef_HasAccessPart is true for an access type as well, so the else keeps such a type from
    // getting both messages.
    if (kind == va_access_type_decl)
        refuse(" is an access subtype: the type mark in a file type definition must not be an "
               "access type");
    else if (typedef_HasAccessPart(mark.baseType))
        refuse(" is a composite subtype having a subelement of type access: such type marks "
               "are not allowed in a file type definition");
    // The kind is tested first because the dimension is an attribute of array types.
    if (array && vifGet_has_dimension(mark.baseType) > 1)
        refuse(" is a multi-dimensional array subtype: only one-dimensional array types are "
               "allowed as type marks in a file type definition");
    if (kind == va_file_type_decl)
        refuse(" is a file subtype: the type mark in a file type definition must not be a file "
               "type");
    if (refused)
        typedecl_HideType();
}

void typedef_ParseFileTypeDefinition() {
    filedef_NewFileType();
    vifNode type = gAnalysis.lastDeclaration;
    lex_NextToken();
    sem_Require(TOKEN_OF);
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    // As with the bounds, a mode goes in and the class of the parsed name comes back, which
    // filedef_AnalyzeFileTypeMark then receives.
    int modeClass = MODE_SUBTYPE_INDICATION;
    sem_ParseName(candidates, node, modeClass);
    filedef_AnalyzeFileTypeMark(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    // Makes the file type the last declaration again after the analysis of the type mark and the
    // declaration of the file operations.
    gAnalysis.lastDeclaration = type;
    if (declare_InStandard())
        declare_RefuseInStandard(gTypeDeclaration.position);
}
