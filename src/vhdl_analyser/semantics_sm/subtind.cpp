// Subtype indications and plain type marks: each name is classified, the resolution function
// chosen among its overloads, and the constraint that applies built; a failure clears the ok
// flag, after which the declaration that reads the result builds no subtype from it.
#include "vhdl_analyser/semantics_sm/subtind.h"

#include <cstdarg>
#include <cstdio>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/implicit.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/natures.h"
#include "vhdl_analyser/semantics_sm/range_rules.h"
#include "vhdl_analyser/semantics_sm/rrange.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Parses a VHDL subtype indication in two phases: names are read and classified first, then bound
// together, because a resolution function can be checked only once the base type is known.
// sem_ParseSubtypeIndication drives this, and the steps hand their results on through
// gSubtypeIndication, whose ok flag and recorded error count decide success. A name's verdict and
// position are fixed straight after it is parsed, before the next name moves the shared position.
// Type marks that allow no constraint take a separate, shorter path through
// filedef_AnalyzeTypeMark.
SubtypeIndicationState gSubtypeIndication;
// Kept apart from gSubtypeIndication, so analysing a plain type mark leaves the result of the last
// subtype indication as it was.
PendingTypeMark gPendingTypeMark;

namespace {

const char *const kSubtindSource = "semantics_sm/subtind";
const char *const kFiledefSource = "semantics_sm/filedef";

// Tokens passed to sem_SyntaxError when no expression starts after RANGE; the 0 ends the list.
const int16_t kSubtindBoundStarts[] = {
    TOKEN_LEFT_PAREN, TOKEN_PLUS,      TOKEN_MINUS,      TOKEN_ABS,        TOKEN_NEW,
    TOKEN_NOT,        TOKEN_NULL,      TOKEN_IDENTIFIER, TOKEN_INTEGER,    TOKEN_FLOAT,
    TOKEN_BASED,      TOKEN_CHARACTER, TOKEN_STRING,     TOKEN_BIT_STRING, 0};

std::string subtind_SimpleName(vifNode inDeclaration) {
    SymbolEntry entry = vif_HasAttribute(inDeclaration, vifAttr_has_id)
                            ? vifGet_has_id(inDeclaration)
                            : kVifNullNode;
    // A declaration without an identifier entry yields an empty name, so messages can be built for
    // a node of any kind.
    if (entry == kVifNullNode)
        return "";
    vifRef written = vifGet_has_real_name(entry);
    return vif_Text(written != 0 ? written : vifGet_has_simple_name(entry));
}

void subtind_Fail(uint32_t inPosition, const char *inFormat, ...) KORVA_PRINTF(2, 3);

void subtind_Fail(uint32_t inPosition, const char *inFormat, ...) {
    char text[1024];
    va_list args;
    va_start(args, inFormat);
    // Text beyond 1023 characters is cut off, as vsnprintf keeps the last byte of the buffer for
    // the terminator.
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    msg_ReportAt(SEVERITY_ERROR, inPosition, text);
    gSubtypeIndication.ok = false;
}

// The type behind a type mark: a subtype's type, else the declaration itself.
vifNode subtind_BaseOfTypeMark(vifNode inTypeMark) {
    // A subtype holds its type in its constraint: for natural this gives integer, while for
    // integer itself the declaration comes back unchanged.
    if (vif_IsMember(va_SUBTYPE_DECL, vif_KindOf(inTypeMark)))
        return vifGet_is_type(vifGet_has_constraint(inTypeMark));
    return inTypeMark;
}

// Type mark and base type of the type-mark name (plain or index-constrained).
void subtind_TakeTypeMark(vifList inCandidates, vifNode inNode) {
    // Expects the name to be classified as a type mark already. A null node means a plain type
    // mark, so the declaration is the first candidate; otherwise the node is an index constraint
    // that already links to both the subtype and its type.
    SubtypeIndicationState &state = gSubtypeIndication;
    if (inNode == kVifNullNode) {
        state.typeMark = vif_FirstElement(inCandidates);
        state.baseType = subtind_BaseOfTypeMark(state.typeMark);
        // An incomplete type is refused unless the access type definition has set
        // incompleteAllowed. The type mark and base type stay filled in even then; only ok records
        // the failure.
        if (vif_KindOf(state.typeMark) == va_incomplete_type_decl && !state.incompleteAllowed)
            subtind_Fail(state.typeMarkPosition,
                         "Illegal use of incomplete type %s: only permitted use is as designated "
                         "type of an access type definition",
                         subtind_SimpleName(state.typeMark).c_str());
        return;
    }
    state.typeMark = vifGet_is_subtype(inNode);
    state.baseType = vifGet_is_type(inNode);
    // Storing the index constraint here tells the binding step that no non_constraint has to be
    // built.
    state.constraint = inNode;
}

// The parameter of a resolution function candidate, or null when it has not exactly one.
vifNode subtind_SingleParameter(vifNode inFunction) {
    vifList parameters = vifGet_has_param_s(inFunction);
    // Words 1 and 2 of a list are its first and last link cells, so equal non-zero values mean
    // exactly one element. An empty list fails on the zero test.
    if (parameters == kVifEmptyList || vif_Word(parameters, 1) == 0 ||
        vif_Word(parameters, 1) != vif_Word(parameters, 2))
        return kVifNullNode;
    return vif_FirstElement(parameters);
}

vifNode subtind_TypeOf(vifNode inConstraint) {
    return inConstraint != kVifNullNode ? vifGet_is_type(inConstraint) : kVifNullNode;
}

bool subtind_IsArrayType(vifNode inType) {
    int kind = vif_KindOf(inType);
    return kind == va_unconstrained_array_type_decl || kind == va_constrained_array_type_decl;
}

vifNode subtind_ElementBaseType(vifNode inArray) {
    vifNode element = vifGet_has_elem_subtype(inArray);
    // An array without an element subtype yields null, which then compares unequal to a real base
    // type.
    return element != kVifNullNode ? subtind_TypeOf(vifGet_has_constraint(element)) : kVifNullNode;
}

// Whether the parameter is a one-dimensional unconstrained array of the base type's elements.
bool subtind_QualifyingParameter(vifNode inParameter, vifNode inBaseType) {
    vifNode constraint = vifGet_has_constraint(inParameter);
    vifNode type = subtind_TypeOf(constraint);
    // The type alone is not enough: a parameter declared as bit_vector(0 to 3) still has the
    // unconstrained bit_vector as its type. Its effective constraint gives it away, since it is
    // not a non_constraint.
    return vif_KindOf(type) == va_unconstrained_array_type_decl &&
           vifGet_has_dimension(type) == 1 &&
           vif_KindOf(sem_EffectiveConstraint(constraint)) == va_non_constraint &&
           subtind_ElementBaseType(type) == inBaseType;
}

// A silent filter for overloads. It leaves out parameter class and purity, so a function that
// fails just those is still chosen and gets a precise message afterwards.
bool subtind_Qualifies(vifNode inCandidate, vifNode inBaseType) {
    if (vif_KindOf(inCandidate) != va_func_decl)
        return false;
    vifNode parameter = subtind_SingleParameter(inCandidate);
    return parameter != kVifNullNode &&
           subtind_TypeOf(vifGet_has_constraint(inCandidate)) == inBaseType &&
           subtind_QualifyingParameter(parameter, inBaseType);
}

// The class and purity of a chosen resolution function.
void subtind_CheckClassAndPurity(vifNode inFunction, const std::string &inName) {
    // The two checks are independent, so one function can draw both messages. Neither withdraws
    // the function; the cleared ok flag makes the binding fail later.
    const SubtypeIndicationState &state = gSubtypeIndication;
    vifNode parameter = subtind_SingleParameter(inFunction);
    if (parameter != kVifNullNode && vifGet_has_class(parameter) != vifEnum::Constant_Object)
        subtind_Fail(state.functionPosition,
                     "%s is not a valid resolution function: its parameter must be of class "
                     "CONSTANT",
                     inName.c_str());
    if (vifGet_has_pureness(inFunction) == vifEnum::Impure)
        subtind_Fail(state.functionPosition,
                     "%s is not a valid resolution function: it must be a pure function",
                     inName.c_str());
}

// The one candidate of the function name: the checks in their order; null after a failure.
vifNode subtind_CheckSingleFunction(vifNode inCandidate) {
    // Needs state.baseType, so the type mark must have been taken before. Unlike the overload
    // filter, this names what is wrong with the candidate, and some failures let the later checks
    // run so that several faults are reported at once.
    SubtypeIndicationState &state = gSubtypeIndication;
    if (inCandidate == kVifNullNode) {
        state.ok = false;
        return kVifNullNode;
    }
    std::string name = subtind_SimpleName(inCandidate);
    if (!vif_IsMember(va_FUNC_DEF, vif_KindOf(inCandidate))) {
        subtind_Fail(state.functionPosition,
                     "Illegal subtype indication: %s is neither a function name nor a type mark",
                     name.c_str());
        return kVifNullNode;
    }
    // A function without a result constraint has no type to compare, so the indication fails here
    // without a message.
    if (vifGet_has_constraint(inCandidate) == kVifNullNode) {
        state.ok = false;
        return kVifNullNode;
    }
    if (vif_KindOf(inCandidate) != va_func_decl) {
        subtind_Fail(state.functionPosition, "%s is not a valid resolution function", name.c_str());
        return kVifNullNode;
    }
    vifNode parameter = subtind_SingleParameter(inCandidate);
    if (parameter == kVifNullNode) {
        subtind_Fail(state.functionPosition,
                     "%s is not a valid resolution function: it must have a single input "
                     "parameter",
                     name.c_str());
        return kVifNullNode;
    }
    // A wrong result type does not end the checks: the parameter is still examined, and the
    // cleared ok flag keeps the indication from succeeding.
    if (subtind_TypeOf(vifGet_has_constraint(inCandidate)) != state.baseType) {
        msg_Report(SEVERITY_ERROR, state.functionPosition,
                   "%s is not a valid resolution function: its returned type must be type %s",
                   name.c_str(), subtind_SimpleName(state.baseType).c_str());
        state.ok = false;
    }
    subtind_CheckClassAndPurity(inCandidate, name);
    vifNode constraint = vifGet_has_constraint(parameter);
    vifNode parameterType = subtind_TypeOf(constraint);
    if (vif_KindOf(parameterType) != va_unconstrained_array_type_decl ||
        vifGet_has_dimension(parameterType) != 1 ||
        vif_KindOf(sem_EffectiveConstraint(constraint)) != va_non_constraint)
        subtind_Fail(state.functionPosition,
                     "%s is not a valid resolution function: its parameter must be a "
                     "one-dimensional unconstrained array",
                     name.c_str());
    // The element type is compared only when the parameter is an array, constrained or not. A
    // scalar parameter therefore gets just the message above and not a second one about elements
    // it does not have.
    if (subtind_IsArrayType(parameterType) &&
        subtind_ElementBaseType(parameterType) != state.baseType) {
        msg_Report(SEVERITY_ERROR, state.functionPosition,
                   "%s is not a valid resolution function: the element type of its array "
                   "parameter must be type %s",
                   name.c_str(), subtind_SimpleName(state.baseType).c_str());
        state.ok = false;
        return kVifNullNode;
    }
    return inCandidate;
}

// Among overloads: the one that qualifies.
vifNode subtind_ChooseFunction(vifList inCandidates, const std::string &inWritten) {
    // Exactly one qualifying overload is chosen. With two or more the candidates are listed as
    // ambiguous, and with none the name as written is reported; both cases return null with ok
    // cleared.
    SubtypeIndicationState &state = gSubtypeIndication;
    vifList qualifying = kVifEmptyList;
    int count = 0;
    vif_ForEachElement(inCandidates, [&](vifNode inCandidate) {
        if (subtind_Qualifies(inCandidate, state.baseType)) {
            vif_AppendVolatile(qualifying, va_VHDL_ITEM, inCandidate);
            count++;
        }
    });
    vifNode chosen = kVifNullNode;
    if (count == 1) {
        chosen = vif_FirstElement(qualifying);
        subtind_CheckClassAndPurity(chosen, subtind_SimpleName(chosen));
    } else if (count > 1) {
        messages_ListCandidates(CANDIDATES_RESOLUTION_FUNCTION, qualifying, state.functionPosition);
        state.ok = false;
    } else {
        msg_Report(SEVERITY_ERROR, state.functionPosition,
                   "No function %s is a valid resolution function for type %s", inWritten.c_str(),
                   subtind_SimpleName(state.typeMark).c_str());
        state.ok = false;
    }
    // The list is released only now, because both the choice of its first element and the
    // ambiguity message read it.
    vif_FreeVolatileList(qualifying);
    return chosen;
}

// The first name as written, for messages about the function.
std::string gSubtindFunctionText;

// Reads one name of the indication in subtype-indication mode.
void subtind_ParseName(vifList &outList, vifNode &outNode, int &outClass) {
    // The caller owns the new list and must give it back with sem_FreeScratchList.
    outList = sem_NewScratchList();
    outNode = kVifNullNode;
    // This argument works both ways: it carries the parsing mode in and the class of the name out.
    outClass = MODE_SUBTYPE_INDICATION;
    sem_ParseName(outList, outNode, outClass);
}

} // namespace

void sem_ResetNameCheck() {
    gSubtypeIndication.ok = true;
    // The count must be taken before the first name is parsed, so that errors reported while
    // parsing names or bounds count against this indication.
    gSubtypeIndication.errorsBefore = gMessages.mErrorCount;
    gAnalysis.nameAnalysisOk = true;
}

bool subtind_NameCheckOk() {
    // Some messages here are sent without clearing ok, so the error count is compared as well.
    // With errorsBefore at 3 and the count now at 4, the answer is false even if ok is still set.
    bool ok = gSubtypeIndication.ok && gMessages.mErrorCount == gSubtypeIndication.errorsBefore;
    gAnalysis.nameAnalysisOk = ok;
    return ok;
}

vifNode subtind_NewNonConstraint(vifNode inTypeMark, vifNode inBaseType) {
    vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
    if (vif_KindOf(inTypeMark) != va_incomplete_type_decl)
        vifSet_has_evaluation_time(constraint, vifGet_has_evaluation_time(inTypeMark));
    // The two links differ for a subtype: for natural, is_type is integer and is_subtype is
    // natural. The base type is taken as given, so the caller must pass the one that belongs to
    // the type mark.
    vifSet_is_type(constraint, inBaseType);
    vifSet_is_subtype(constraint, inTypeMark);
    return constraint;
}

namespace {

// The classification of a name of a subtype indication: the first one may also be a resolution
// function, the second must be the type mark.
int subtind_Classify(vifList inCandidates, vifNode &ioNode, int inClass, bool inFirst) {
    SubtypeIndicationState &state = gSubtypeIndication;
    // This is the position of the name parsed last, so classification has to run before another
    // name is read.
    uint32_t position = gAnalysis.expressionPosition;
    switch (inClass) {
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        // No message is given here; the binding step clears ok when it meets this verdict.
        return SUBTYPE_NAME_ILLEGAL;
    case NAME_DECLARATION: {
        vifNode declaration = vif_FirstElement(inCandidates);
        if (vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(declaration))) {
            // Clearing the node marks the name as a plain type mark, which makes the binding step
            // take the declaration from the candidates.
            ioNode = kVifNullNode;
            state.typeMarkPosition = position;
            return SUBTYPE_NAME_TYPE_MARK;
        }
        if (inFirst)
            subtind_Fail(position,
                         "Illegal subtype indication: %s is neither a function name nor a type "
                         "mark",
                         subtind_SimpleName(declaration).c_str());
        else
            subtind_Fail(position, "Illegal subtype indication: %s is not a type mark",
                         subtind_SimpleName(declaration).c_str());
        return SUBTYPE_NAME_ILLEGAL;
    }
    case NAME_OVERLOADED:
    case NAME_SIGNATURE:
        // Overloaded names are function names as far as this rule goes: acceptable in first place,
        // never as the type mark. A signature is refused even in first place.
        if (!inFirst) {
            subtind_Fail(position, "Illegal subtype indication: %s is not a type mark",
                         subtind_SimpleName(vif_FirstElement(inCandidates)).c_str());
            return SUBTYPE_NAME_ILLEGAL;
        }
        if (inClass == NAME_SIGNATURE) {
            subtind_Fail(position, "Signature is not allowed at this place");
            return SUBTYPE_NAME_ILLEGAL;
        }
        state.functionPosition = position;
        return SUBTYPE_NAME_FUNCTION;
    case NAME_EXPRESSION:
    case NAME_LABEL:
        subtind_Fail(position, "Illegal subtype indication");
        return SUBTYPE_NAME_ILLEGAL;
    case NAME_RANGE:
        // A first name of this class must carry an index constraint, as bit_vector(7 downto 0)
        // does. Any other range in first place names no type, hence the message about the missing
        // type mark.
        if (!inFirst || vif_KindOf(ioNode) == va_index_constraint) {
            state.typeMarkPosition = position;
            return SUBTYPE_NAME_TYPE_MARK;
        }
        subtind_Fail(position, "Illegal subtype indication: type mark is missing");
        return SUBTYPE_NAME_ILLEGAL;
    default:
        sem_RuleNotImplemented(kSubtindSource, __LINE__);
        return SUBTYPE_NAME_ILLEGAL;
    }
}

} // namespace

int subtind_AnalyzeResolvedSubtype(vifList inCandidates, vifNode &ioNode, int inClass) {
    return subtind_Classify(inCandidates, ioNode, inClass, true);
}

int subtind_AnalyzeTypeMark(vifList inCandidates, vifNode &ioNode, int inClass) {
    return subtind_Classify(inCandidates, ioNode, inClass, false);
}

vifNode subtind_BindSubtypeIndication(bool inFunctionGiven, vifList inFunctionCandidates,
                                      vifNode inFunctionNode, int inFunctionVerdict,
                                      vifList inTypeCandidates, vifNode inTypeNode,
                                      int inTypeVerdict, bool inConstraintFollows) {
    // Returns the type mark, or null after a failure. When a range constraint follows,
    // state.constraint is left null for the caller to fill.
    SubtypeIndicationState &state = gSubtypeIndication;
    state.resolution = kVifNullNode;
    state.constraint = kVifNullNode;
    if (!inFunctionGiven) {
        if (inTypeVerdict == SUBTYPE_NAME_ILLEGAL) {
            state.ok = false;
            return kVifNullNode;
        }
        // A lone function name, such as resolved with nothing after it, lacks its type mark.
        if (inTypeVerdict == SUBTYPE_NAME_FUNCTION) {
            subtind_Fail(state.functionPosition,
                         "Illegal subtype indication: type mark is missing");
            return kVifNullNode;
        }
        subtind_TakeTypeMark(inTypeCandidates, inTypeNode);
    } else {
        if (inFunctionVerdict == SUBTYPE_NAME_ILLEGAL) {
            state.ok = false;
            return kVifNullNode;
        }
        // Two type marks in a row, as in integer natural, end here.
        if (inFunctionVerdict == SUBTYPE_NAME_TYPE_MARK) {
            subtind_Fail(state.typeMarkPosition,
                         "Illegal subtype indication: only one type mark is allowed");
            return kVifNullNode;
        }
        if (inTypeVerdict == SUBTYPE_NAME_ILLEGAL) {
            state.ok = false;
            return kVifNullNode;
        }
        // The type mark must be taken before the function is examined, because the function checks
        // compare against state.baseType.
        subtind_TakeTypeMark(inTypeCandidates, inTypeNode);
        if (inTypeNode == kVifNullNode) {
            int kind = vif_KindOf(state.baseType);
            // This error does not stop the binding and leaves ok set; the comparison of error
            // counts at the end of the rule picks it up.
            if (kind == va_access_type_decl || kind == va_file_type_decl)
                msg_Report(SEVERITY_ERROR, state.typeMarkPosition,
                           kind == va_access_type_decl
                               ? "%s denotes an access type: the subtype indication cannot "
                                 "contain a resolution function"
                               : "%s denotes a file type: the subtype indication cannot contain "
                                 "a resolution function",
                           subtind_SimpleName(state.typeMark).c_str());
        }
        // A single candidate gets the detailed checks with a message for each fault, while several
        // are filtered for the one that fits.
        bool single = vif_Word(inFunctionCandidates, 1) != 0 &&
                      vif_Word(inFunctionCandidates, 1) == vif_Word(inFunctionCandidates, 2);
        vifNode chosen = single
                             ? subtind_CheckSingleFunction(vif_FirstElement(inFunctionCandidates))
                             : subtind_ChooseFunction(inFunctionCandidates, gSubtindFunctionText);
        if (chosen == kVifNullNode && single)
            return kVifNullNode;
        state.resolution = chosen;
        (void)inFunctionNode;
    }
    // Catches the failures that did not return at once: an incomplete type mark, a function of the
    // wrong class or purity, or no unique overload.
    if (!state.ok)
        return kVifNullNode;
    // No non_constraint is built when an index constraint is already stored or the caller is about
    // to parse a range.
    if (inConstraintFollows || state.constraint != kVifNullNode)
        return state.typeMark;
    state.constraint = subtind_NewNonConstraint(state.typeMark, state.baseType);
    return state.typeMark;
}

int subtind_CheckRangeConstraint() {
    SubtypeIndicationState &state = gSubtypeIndication;
    // A range constraint needs a scalar base type: enumeration, floating, integer or physical.
    switch (vif_KindOf(state.baseType)) {
    case va_enum_type_decl:
    case va_floating_type_decl:
    case va_integer_type_decl:
    case va_physical_type_decl:
        return 1;
    default:
        break;
    }
    msg_Report(SEVERITY_ERROR, 0,
               "Illegal range constraint in subtype indication: %s is not a scalar type",
               subtind_SimpleName(state.typeMark).c_str());
    // The non_constraint takes the place of the refused range, so state.constraint is not null
    // when the caller goes on to parse the bounds.
    state.constraint = subtind_NewNonConstraint(state.typeMark, state.baseType);
    rrange_SetRangeType(state.typeMark);
    return 0;
}

void sem_ParseSubtypeIndication() {
    SubtypeIndicationState &state = gSubtypeIndication;
    sem_ResetNameCheck();
    state.tolerance = kVifNullNode;
    // Results of the previous indication are cleared, but incompleteAllowed is not: it is an input
    // set by the access type definition.
    state.typeMark = state.baseType = state.constraint = state.resolution = kVifNullNode;
    vifList first = kVifEmptyList;
    vifNode firstNode = kVifNullNode;
    int firstClass = NAME_ERROR;
    // The text is copied before parsing moves the scanner past the name; the message for overloads
    // that do not qualify needs it.
    gSubtindFunctionText = vif_Text(lex_CopyTokenText());
    subtind_ParseName(first, firstNode, firstClass);
    int firstVerdict = subtind_AnalyzeResolvedSubtype(first, firstNode, firstClass);
    bool function = false;
    vifList second = kVifEmptyList;
    vifNode secondNode = kVifNullNode;
    int secondVerdict = SUBTYPE_NAME_ILLEGAL;
    // Another name directly after the first makes the first one the resolution function, as in
    // resolved bit.
    if (lex_TokenCode == TOKEN_IDENTIFIER || lex_TokenCode == TOKEN_STRING) {
        function = true;
        int secondClass = NAME_ERROR;
        subtind_ParseName(second, secondNode, secondClass);
        secondVerdict = subtind_AnalyzeTypeMark(second, secondNode, secondClass);
    }
    // Binding waits until it is known whether RANGE follows. With one name, that name is passed as
    // the type mark; with two, the first is passed as the function.
    auto bind = [&](bool inConstraintFollows) {
        return function
                   ? subtind_BindSubtypeIndication(true, first, firstNode, firstVerdict, second,
                                                   secondNode, secondVerdict, inConstraintFollows)
                   : subtind_BindSubtypeIndication(false, kVifEmptyList, kVifNullNode,
                                                   SUBTYPE_NAME_ILLEGAL, first, firstNode,
                                                   firstVerdict, inConstraintFollows);
    };
    if (lex_TokenCode != TOKEN_RANGE) {
        bind(false);
    } else {
        // Binding comes before the bounds are parsed, so that they can be analysed against the
        // type mark.
        vifNode typeMark = bind(true);
        bool checks = typeMark != kVifNullNode && state.ok && state.constraint == kVifNullNode;
        if (checks)
            checks = subtind_CheckRangeConstraint() != 0;
        // The bounds are consumed even after a failure, so parsing continues behind the
        // constraint.
        lex_NextToken();
        if (!sem_StartsExpression())
            sem_SyntaxError(kSubtindBoundStarts);
        // RANGE_ERROR tells the bounds rule that there is no usable scalar type mark to go with
        // the bounds.
        int result = checks ? RANGE_TYPE_MARK : RANGE_ERROR;
        vifNode range = sem_ParseRangeBounds(typeMark, result);
        if (checks && range != kVifNullNode) {
            // Only a range that was both permitted and built becomes the constraint. If the bounds
            // yield nothing, a non_constraint is stored and ok is cleared, so a known type mark
            // always ends up with some constraint.
            state.constraint = range;
        } else if (typeMark != kVifNullNode && state.constraint == kVifNullNode) {
            state.constraint = subtind_NewNonConstraint(state.typeMark, state.baseType);
            state.ok = false;
        }
    }
    if (lex_TokenCode == TOKEN_TOLERANCE)
        sem_ParseToleranceAspect();
    sem_FreeScratchList(first);
    // Without a second name this is still the empty list it was initialised with.
    sem_FreeScratchList(second);
    // Runs last so that errors from the bounds and the tolerance aspect are counted; the outcome
    // goes to gAnalysis.nameAnalysisOk.
    subtind_NameCheckOk();
}

void filedef_AnalyzeTypeMark(vifList inCandidates, vifNode inNode, int inClass,
                             bool inBuildConstraint) {
    PendingTypeMark &pending = gPendingTypeMark;
    // Everything is reset first, so each early return below leaves accepted false and no
    // constraint from an earlier type mark.
    pending = PendingTypeMark();
    pending.position = gAnalysis.expressionPosition;
    auto refuse = [&](const std::string &inText) {
        msg_Report(SEVERITY_ERROR, pending.position, "%s", inText.c_str());
        pending.accepted = false;
    };
    switch (inClass) {
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return;
    case NAME_DECLARATION: {
        vifNode declaration = vif_FirstElement(inCandidates);
        // Recorded before the checks, so a refused declaration can still be found in typeMark,
        // though baseType stays null.
        pending.typeMark = declaration;
        int kind = vif_KindOf(declaration);
        // Tested ahead of the general type mark check so that an incomplete type gets its own
        // message.
        if (kind == va_incomplete_type_decl) {
            refuse("Illegal use of incomplete type " + subtind_SimpleName(declaration) +
                   ": only permitted use is as designated type of an access type definition");
            return;
        }
        if (!vif_IsMember(va_TYPE_MARK_DECL, kind)) {
            refuse("Illegal subtype indication: " + subtind_SimpleName(declaration) +
                   " is not a type mark");
            return;
        }
        pending.accepted = true;
        break;
    }
    case NAME_OVERLOADED:
    case NAME_SIGNATURE:
        pending.typeMark = vif_FirstElement(inCandidates);
        refuse("Illegal subtype indication: " + subtind_SimpleName(pending.typeMark) +
               " is not a type mark");
        return;
    case NAME_RANGE:
        // Even an index constraint that a subtype indication would accept is refused here.
        refuse("Illegal type mark: no constraint is allowed here");
        return;
    case NAME_EXPRESSION:
    case NAME_PROCEDURE_CALL:
    case NAME_LABEL:
        refuse("Illegal subtype indication");
        return;
    default:
        sem_RuleNotImplemented(kFiledefSource, __LINE__);
        return;
    }
    (void)inNode;
    // Reached only by an accepted declaration, since the other cases return. For a subtype this is
    // the type behind it.
    pending.baseType = subtind_BaseOfTypeMark(pending.typeMark);
    if (inBuildConstraint)
        pending.constraint = subtind_NewNonConstraint(pending.typeMark, pending.baseType);
}
