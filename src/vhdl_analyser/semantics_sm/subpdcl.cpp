// Function specifications and bodies. The specification has a region of its own, named "_S",
// a counter, "$" and the designator, which holds its parameters; at its end the designator is
// entered in the declaring region under its parameter and result profile.
#include "vhdl_analyser/semantics_sm/subpdcl.h"

#include <cctype>
#include <string>
#include <vector>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/design_unit.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/implicit.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/natures.h"
#include "vhdl_analyser/semantics_sm/objtdcl.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/quantities.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/seqstm.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Analyses subprogram specifications and bodies, procedures as well as functions, around one
// shared record, gSpec. A Begin rule resets the record, opens the region and allocates the
// declaration node; the interface list and the result type then supply the parameters and the
// collected profile. sem_EndSubprogramSpec builds the profile, classifies the specification
// against earlier declarations of its designator and acts on the resulting state. If the current
// token is then 'is', the region stays open for sem_ParseSubprogramBody; otherwise it is closed at
// once. Nested subprograms reuse gSpec, so the body rule saves and restores it.
const char *const kSubpdclSource = "semantics_sm/subpdcl3";

// Classification states of a specification against the declarations of its designator.
enum SpecState {
    // Classification assigns one of the other values on every path, so this one reaches
    // subpdcl_AnalyzeSubprogramSpec only by mistake and ends in its default case.
    SPEC_UNCLASSIFIED = 0,
    SPEC_NEW_NAME = 1,
    SPEC_NEW_OVERLOAD = 2,
    // The order of the values matters: those up to this one stand for a declaration that enters
    // the table as new, which is tested with a single comparison.
    SPEC_HIDES_IMPLICIT = 3,
    SPEC_BODY_OF_DECLARATION = 4,
    SPEC_BODY_NOT_CONFORMING = 5,
    SPEC_CONFLICT = 6,
};

// The specification being analysed.
struct SubprogramSpec {
    // The region and scope depth in force before the specification opens its own region. The
    // designator is entered here, not among the parameters.
    SymbolEntry declaringRegion = kVifNullNode;
    int32_t declaringScope = 0;
    // The form used for lookup and comparison. The spelling as written is kept beside it and
    // becomes the real name of the table entries.
    std::string designator;
    std::string written;
    uint32_t position = 0;
    int operatorCode = -1;
    int kind = 0;
    vifNode node = kVifNullNode;
    SymbolEntry region = kVifNullNode;
    vifList collected = kVifEmptyList; // parameter types, null, result type
    int state = SPEC_UNCLASSIFIED;
    SymbolEntry name = kVifNullNode;     // E
    SymbolEntry overload = kVifNullNode; // O
    // Set only when an entry with the same profile was found; it stays null for a new name or a
    // new overload.
    vifNode earlier = kVifNullNode;      // D
    uint32_t resultPosition = 0;
};

// One record serves all specifications, so the start of a nested one overwrites it.
SubprogramSpec gSpec;

// The tokens that may open an interface declaration, ended by 0.
const int16_t kSubpdclInterfaceStarts[] = {
    TOKEN_CONSTANT, TOKEN_FILE,     TOKEN_SIGNAL,     TOKEN_VARIABLE,
    TOKEN_TERMINAL, TOKEN_QUANTITY, TOKEN_IDENTIFIER, 0};

// A null entry gives an empty string, so the result can be compared or printed without a test.
const char *subpdcl_Name(SymbolEntry inEntry) {
    return inEntry != kVifNullNode ? vif_Text(vifGet_has_simple_name(inEntry)) : "";
}

vifList subpdcl_Parameters(vifNode inSubprogram) {
    return vifGet_has_param_s(inSubprogram);
}

bool subpdcl_IsImplicit(vifNode inDeclaration) {
    int kind = vif_KindOf(inDeclaration);
    return kind == va_implicit_func_decl || kind == va_implicit_operator_decl ||
           kind == va_implicit_proc_decl;
}

// The parameter counts operator symbols need.
void subpdcl_CheckOperatorArity() {
    const SubprogramSpec &spec = gSpec;
    // An ordinary designator may have any number of parameters; the limits below hold for operator
    // symbols alone.
    if (spec.kind != va_operator_decl)
        return;
    std::vector<vifNode> parameters;
    vif_ForEachElement(subpdcl_Parameters(spec.node),
                       [&](vifNode inParameter) { parameters.push_back(inParameter); });
    size_t count = parameters.size();
    // With more than two parameters the message points at the third, the first that no operator
    // can take. Otherwise it points at the designator: "abs" with two parameters is reported
    // there, since the count is 2.
    uint32_t position = count > 2 ? vifGet_has_srcpos(parameters[2]) : spec.position;
    const char *name = spec.designator.c_str();
    int code = spec.operatorCode;
    if (code == vifEnum::Built_In_Abs || code == vifEnum::Built_In_Not) {
        if (count != 1)
            msg_Report(SEVERITY_ERROR, position,
                       "Overloaded operator %s must have exactly 1 parameter", name);
    } else if (code == vifEnum::Minus || code == vifEnum::Plus) {
        if (count != 1 && count != 2)
            msg_Report(SEVERITY_ERROR, position,
                       "Overloaded operator %s may have only 1 or 2 parameters", name);
    } else if (count != 2) {
        msg_Report(SEVERITY_ERROR, position,
                   "Overloaded operator %s must have exactly 2 parameters", name);
    }
}

// A mismatch between a body's parameter and its declaration's: reported at both.
void subpdcl_Mismatch(vifNode inNew, vifNode inOld, const char *inText) {
    // Both messages form one group. The changed state does not stop the analysis:
    // subpdcl_AnalyzeSubprogramSpec still opens the body and links it to the declaration, so the
    // declaration is not reported as lacking a body as well.
    msg_BeginGroup();
    msg_ReportAtNode(SEVERITY_ERROR, inNew, "%s %s do not conform", inText,
                     gSpec.designator.c_str());
    msg_SemanticError(inOld, "%s %s do not conform", inText, gSpec.designator.c_str());
    msg_EndGroup();
    gSpec.state = SPEC_BODY_NOT_CONFORMING;
}

bool subpdcl_DefaultsConform(vifNode inNew, vifNode inOld) {
    // Two absent defaults conform, as both nodes are null; a default on one side alone is a
    // mismatch.
    if (inNew == kVifNullNode || inOld == kVifNullNode)
        return inNew == inOld;
    // Locally static defaults are compared by value rather than by the form of the expression.
    if (vifGet_has_evaluation_time(inNew) == vifEnum::Locally_Static_Evaluation &&
        vifGet_has_evaluation_time(inOld) == vifEnum::Locally_Static_Evaluation)
        return sem_SameStaticValue(inNew, inOld) != 0;
    if (vif_KindOf(inNew) == va_general_used_object && vif_KindOf(inOld) == va_general_used_object)
        return std::string(subpdcl_Name(vifGet_has_id(vifGet_has_obj_def(inNew)))) ==
               subpdcl_Name(vifGet_has_id(vifGet_has_obj_def(inOld)));
    return true;
}

// A declaration without a constraint gives null, so two such declarations compare as equal.
vifNode subpdcl_SubtypeOf(vifNode inDeclaration) {
    vifNode constraint = vifGet_has_constraint(inDeclaration);
    return constraint != kVifNullNode ? vifGet_is_subtype(constraint) : kVifNullNode;
}

// A body against its earlier declaration, parameter by parameter, then the result.
void subpdcl_CheckConformance(vifNode inEarlier) {
    SubprogramSpec &spec = gSpec;
    // The body is taken to conform until subpdcl_Mismatch says otherwise; nothing sets the state
    // back after that.
    spec.state = SPEC_BODY_OF_DECLARATION;
    std::vector<vifNode> olds;
    vif_ForEachElement(subpdcl_Parameters(inEarlier),
                       [&](vifNode inParameter) { olds.push_back(inParameter); });
    size_t index = 0;
    vif_ForEachElement(subpdcl_Parameters(spec.node), [&](vifNode inNew) {
        // Parameters are paired by position, and this guard keeps the index inside the earlier
        // list.
        if (index >= olds.size())
            return;
        vifNode old = olds[index++];
        // The chain stops at the first difference, so a parameter gives at most one pair of
        // messages.
        if (std::string(subpdcl_Name(vifGet_has_id(inNew))) != subpdcl_Name(vifGet_has_id(old)))
            subpdcl_Mismatch(inNew, old,
                             "Parameter name mismatch: declaration and body of subprogram");
        else if (subpdcl_SubtypeOf(inNew) != subpdcl_SubtypeOf(old))
            subpdcl_Mismatch(inNew, old,
                             "Parameter subtype mismatch: declaration and body of subprogram");
        else if (vifGet_has_mode(inNew) != vifGet_has_mode(old))
            subpdcl_Mismatch(inNew, old,
                             "Parameter mode mismatch: declaration and body of subprogram");
        else if (vifGet_has_class(inNew) != vifGet_has_class(old))
            subpdcl_Mismatch(inNew, old,
                             "Parameter class mismatch: declaration and body of subprogram");
        else if (vifGet_has_guarded_kind(inNew) != vifGet_has_guarded_kind(old))
            subpdcl_Mismatch(inNew, old,
                             "Parameter guarded kind mismatch: declaration and body of subprogram");
        else if (!subpdcl_DefaultsConform(vifGet_has_default(inNew), vifGet_has_default(old)))
            subpdcl_Mismatch(inNew, old,
                             "Default value mismatch: declaration and body of function");
        // The link is made after a mismatch too, so a paired parameter of the body leads back to
        // its declaration either way.
        vifSet_has_spec_param_decl(inNew, old);
    });
    // The profile holds base types, so it cannot tell subtypes apart. A declaration that returns
    // NATURAL and a body that returns INTEGER have the same profile, and the difference shows only
    // in this comparison of the subtype nodes. Procedures have no result to compare.
    if (spec.kind != va_proc_decl && subpdcl_SubtypeOf(spec.node) != subpdcl_SubtypeOf(inEarlier))
        subpdcl_Mismatch(spec.node, inEarlier,
                         "Result subtype mismatch: declaration and body of function");
}

// Finds the designator by name alone when the profile is empty, or the one overload with that
// profile when it is not. In the outermost region of a secondary unit the primary unit is searched
// first, so that a body there meets the declaration it completes; the region itself is the
// fallback.
SymbolEntry subpdcl_Find(SymbolEntry inRegion, vifList inProfile) {
    const AnalysisState &state = gAnalysis;
    const SubprogramSpec &spec = gSpec;
    SymbolEntry found = kVifNullNode;
    bool primaryFirst = state.isSecondaryUnit && inRegion == state.unitEntry &&
                        state.primaryUnitEntry != kVifNullNode;
    if (inProfile == kVifEmptyList) {
        if (primaryFirst)
            found = symtab_Find(state.primaryUnitEntry, spec.designator.c_str());
        return found != kVifNullNode ? found : symtab_Find(inRegion, spec.designator.c_str());
    }
    if (primaryFirst)
        found = symtab_FindOverloaded(state.primaryUnitEntry, spec.designator.c_str(), inProfile);
    return found != kVifNullNode
               ? found
               : symtab_FindOverloaded(inRegion, spec.designator.c_str(), inProfile);
}

void subpdcl_ClassifyDeclaration(vifList inProfile) {
    SubprogramSpec &spec = gSpec;
    AnalysisState &state = gAnalysis;
    subpdcl_CheckOperatorArity();
    // The specification has been read to its end, so the current token tells a body, which goes on
    // with 'is', from a plain declaration.
    state.subprogramHasBody = lex_TokenCode == TOKEN_IS;
    // sem_EndSubprogramBody takes this one off again. While the count is above zero, the rules
    // here do not set inDeclarationContext back to true.
    if (state.subprogramHasBody)
        gAnalysis.openBodies++;
    spec.name = subpdcl_Find(spec.declaringRegion, kVifEmptyList);
    std::string region = sem_RegionText(spec.declaringRegion);
    if (spec.name == kVifNullNode) {
        spec.state = SPEC_NEW_NAME;
        return;
    }
    // An entry without a single definition stands for a set of overloads, listed in has_def_s. The
    // profile then decides whether this specification joins the set or meets a member of it.
    if (vifGet_has_def(spec.name) == kVifNullNode) {
        spec.overload = subpdcl_Find(spec.declaringRegion, inProfile);
        if (spec.overload == kVifNullNode) {
            spec.state = SPEC_NEW_OVERLOAD;
            return;
        }
        vifNode earlier = vifGet_has_def(spec.overload);
        spec.earlier = earlier;
        // An explicit declaration replaces an implicit one without a message: a user's "=" with
        // the profile of the predefined operator simply takes its place.
        if (subpdcl_IsImplicit(earlier)) {
            spec.state = SPEC_HIDES_IMPLICIT;
        } else if (vif_KindOf(earlier) == spec.kind && state.subprogramHasBody &&
                   vifGet_has_body_decl(earlier) == kVifNullNode) {
            // Reached only by a body whose earlier declaration has the same node kind and no body
            // yet. A second body, or a repeated declaration with the same profile, goes to the
            // homograph report instead.
            subpdcl_CheckConformance(earlier);
        } else {
            msg_BeginGroup();
            msg_Report(SEVERITY_ERROR, spec.position,
                       "Homograph declaration of subprogram %s in declarative region of %s",
                       spec.designator.c_str(), region.c_str());
            // An enumeration literal overloads like a function without parameters, so it can be
            // the earlier homograph. Its message names the type it belongs to instead of the
            // region.
            if (vif_IsMember(va_ENUMERATION_LITERAL, vif_KindOf(earlier)))
                msg_SemanticError(
                    earlier, "Homograph declaration of enumeration literal %s in type %s",
                    spec.designator.c_str(),
                    subpdcl_Name(vifGet_has_id(vifGet_is_type(vifGet_has_constraint(earlier)))));
            else
                msg_SemanticError(earlier,
                                  "Homograph declaration of subprogram %s in declarative region "
                                  "of %s",
                                  spec.designator.c_str(), region.c_str());
            msg_EndGroup();
            spec.state = SPEC_CONFLICT;
        }
        return;
    }
    vifNode conflict = kVifNullNode;
    // The name already has a single definition. A nonzero result lets the subprogram start a set
    // of overloads under the same entry; with 0 it is a redeclaration, reported together with the
    // conflicting node.
    if (sem_FindHomograph(spec.name, conflict) != 0) {
        // For this state subpdcl_AnalyzeSubprogramSpec appends to has_def_s, so the list has to
        // start out empty.
        vifSet_has_def_s(spec.name, kVifEmptyList);
        spec.state = SPEC_NEW_OVERLOAD;
        return;
    }
    declare_ReportRedeclaration(spec.designator.c_str(), conflict, spec.position,
                                spec.declaringRegion);
    spec.state = SPEC_CONFLICT;
}

// The body of the declaration opens: it becomes the current construct.
vifNode subpdcl1_BeginSubprogramBody(vifNode inDeclaration) {
    AnalysisState &state = gAnalysis;
    const SubprogramSpec &spec = gSpec;
    // Operators get a function body too; procedures are the only other case.
    int kind = spec.kind == va_proc_decl ? va_proc_body : va_func_body;
    vifNode body = vif_AllocPermanentNode(kind);
    // Taken from the specification node, because the current construct is still the specification
    // and not the construct that declares it.
    vifSet_has_enclosing_scope(body, vifGet_has_enclosing_scope(spec.node));
    vifSet_has_name(body, inDeclaration);
    vifSet_has_srcpos(body, spec.position);
    // Marks the declaration as completed. Both the search for missing bodies and the test that
    // refuses a second body read this attribute.
    vifSet_has_body_decl(inDeclaration, body);
    vif_Append(state.currentDeclarationList, va_ITEM, body);
    state.currentConstruct = body;
    state.lastDeclaration = body;
    return body;
}

// An entry outside the table that names the declaration under the profile of the entry.
SymbolEntry subpdcl_OwnEntry(SymbolEntry inEntry, vifNode inDeclaration) {
    SymbolEntry own = declare_CopyEntry(inEntry);
    vifSet_has_def(own, inDeclaration);
    vifSet_has_id(inDeclaration, own);
    return own;
}

// Enters the declaration as its state demands, then closes the region or opens the body. It must
// follow subpdcl_ClassifyDeclaration, which sets the state, the entries and the subprogramHasBody
// flag used here.
void subpdcl_AnalyzeSubprogramSpec(vifList inProfile) {
    AnalysisState &state = gAnalysis;
    SubprogramSpec &spec = gSpec;
    vifNode declaration = spec.node;
    // Without a parenthesis after the designator sem_BeginParameterList was not called, so the
    // empty list is made here and later walks find a list in both cases.
    if (vifGet_has_param_s(declaration) == kVifEmptyList)
        vifSet_has_param_s(declaration, vif_NewList(va_subp_param_decl));
    // Reached through the saved depth, since the top scope is now that of the specification
    // itself.
    Scope &declaring = gScopes.scopes[static_cast<size_t>(spec.declaringScope)];
    switch (spec.state) {
    case SPEC_NEW_NAME:
        // A new name needs two entries: the plain one made here and, after falling through, the
        // one that carries the profile.
        spec.name = symtab_Enter(spec.declaringRegion, spec.designator.c_str());
        vifSet_has_real_name(spec.name, vif_NewString(spec.written.c_str()));
        [[fallthrough]];
    case SPEC_NEW_OVERLOAD: {
        vifList definitions = vifGet_has_def_s(spec.name);
        vif_Append(definitions, va_ITEM, declaration);
        vifSet_has_def_s(spec.name, definitions);
        spec.overload =
            symtab_EnterOverloaded(spec.declaringRegion, spec.designator.c_str(), inProfile);
        vifSet_has_real_name(spec.overload, vif_NewString(spec.written.c_str()));
        vifSet_has_def(spec.overload, declaration);
        vifSet_has_id(declaration, spec.overload);
        break;
    }
    case SPEC_HIDES_IMPLICIT: {
        vifList definitions = vifGet_has_def_s(spec.name);
        // The implicit declaration is replaced in place, so the list of overloads keeps its length
        // and order. Word 1 of a cell leads to the next cell and word 3 holds the element.
        for (vifRef cell = definitions != kVifEmptyList ? vif_Word(definitions, 1) : 0; cell != 0;
             cell = vif_Word(cell, 1))
            if (vif_Word(cell, 3) == spec.earlier)
                vif_Word(cell, 3) = declaration;
        // The table entry itself now denotes the explicit declaration, so a lookup by profile no
        // longer yields the implicit one.
        vifSet_has_def(spec.overload, declaration);
        subpdcl_OwnEntry(spec.overload, declaration);
        break;
    }
    case SPEC_BODY_OF_DECLARATION:
    case SPEC_BODY_NOT_CONFORMING:
        // The table entry goes on denoting the earlier declaration. The specification of the body
        // gets a copy as its id, so neither node takes the entry from the other.
        subpdcl_OwnEntry(spec.overload, declaration);
        break;
    case SPEC_CONFLICT:
        // The overload is null when the clash was with a name that cannot be overloaded; the
        // declaration is then left without an id.
        if (spec.overload != kVifNullNode)
            vifSet_has_id(declaration, spec.overload);
        break;
    default:
        sem_RuleNotImplemented(kSubpdclSource, __LINE__);
        return;
    }
    bool fresh = spec.state <= SPEC_HIDES_IMPLICIT;
    // Counts a declaration that still waits for its body; the body that completes it takes one off
    // below. Conflicts and specifications that open their own body are not counted.
    if (fresh && !state.subprogramHasBody) {
        declaring.openSubprogramBodies++;
        // Subprograms declared at depth 1 of a unit that is not secondary are also listed on the
        // library unit. sem_ReportMissingPrimaryBodies walks that list later.
        if (!state.isSecondaryUnit && spec.declaringScope == 1) {
            vifNode unit = state.libraryUnitNode;
            vifList subprograms = vifGet_has_subprogram_decl_s(unit);
            vif_Append(subprograms, va_ITEM, declaration);
            vifSet_has_subprogram_decl_s(unit, subprograms);
        }
    }
    // A declaration alone is finished here. The implicit declaration list is taken from the
    // construct that is current after the scope is popped, so the pop has to come first.
    if (!state.subprogramHasBody) {
        symtab_PopScope();
        vifNode construct = state.currentConstruct;
        state.currentImplicitDeclarationList =
            vif_HasAttribute(construct, vifAttr_has_implicit_decl_s)
                ? vifGet_has_implicit_decl_s(construct)
                : kVifEmptyList;
        if (gAnalysis.openBodies == 0)
            state.inDeclarationContext = true;
        return;
    }
    // The specification's own scope is still the top one and serves the body as well. It records
    // its region for functions and operators, not for procedures.
    if (spec.kind != va_proc_decl)
        gScopes.scopes[static_cast<size_t>(gScopes.depth)].enclosingSubprogram = spec.region;
    vifNode body = kVifNullNode;
    // A body that completes a declaration is reached from two nodes: the earlier declaration,
    // linked in subpdcl1_BeginSubprogramBody, and its own specification, linked here. In the other
    // states the specification serves as the declaration of its own body.
    if (spec.state == SPEC_BODY_OF_DECLARATION || spec.state == SPEC_BODY_NOT_CONFORMING) {
        declaring.openSubprogramBodies--;
        body = subpdcl1_BeginSubprogramBody(spec.earlier);
        vifSet_has_body_decl(declaration, body);
    } else {
        subpdcl1_BeginSubprogramBody(declaration);
    }
    // The body starts with an empty list, so its implicit declarations do not join those of the
    // declaring construct.
    state.currentImplicitDeclarationList = kVifEmptyList;
}

// Compares the attribute definitions themselves, not their names, so a user attribute that happens
// to have the same name does not count.
bool subpdcl_HasForeignAttribute(vifNode inDeclaration) {
    vifNode foreign = gAnalysis.foreignAttribute;
    bool marked = false;
    if (foreign == kVifNullNode || !vif_HasAttribute(inDeclaration, vifAttr_has_user_att_s))
        return false;
    vif_ForEachElement(vifGet_has_user_att_s(inDeclaration), [&](vifNode inSpecification) {
        marked = marked || vifGet_has_attribute_def(inSpecification) == foreign;
    });
    return marked;
}

bool subpdcl_WithoutBody(vifNode inDeclaration) {
    int kind = vif_KindOf(inDeclaration);
    // Implicit declarations have node kinds of their own and so never lack a body. Under the 93
    // rules the foreign attribute takes the place of a body.
    return (kind == va_func_decl || kind == va_operator_decl || kind == va_proc_decl) &&
           vifGet_has_body_decl(inDeclaration) == kVifNullNode &&
           !(gAnalysis.languageIs93 && subpdcl_HasForeignAttribute(inDeclaration));
}

} // namespace

// Starts on the designator and stops after the result type mark, on the token that tells a
// declaration from a body.
void sem_ParseFunctionSpec() {
    // Must run before the scanner moves on, because it takes the text and position of the
    // designator from the current token.
    sem_BeginFunctionDesignator();
    lex_NextToken();
    if (lex_TokenCode == TOKEN_LEFT_PAREN) {
        sem_BeginParameterList();
        sem_ParseInterfaceList();
    }
    sem_Require(TOKEN_RETURN);
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    // Kept now, since messages about the result type are issued after sem_ParseName has moved past
    // it.
    sem_MarkResultTypePosition();
    // The list belongs to this rule: funcdcl_AnalyzeReturnType reads it, and it is freed before
    // the specification is closed.
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_SUBTYPE_INDICATION;
    sem_ParseName(candidates, node, modeClass);
    funcdcl_AnalyzeReturnType(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    sem_EndSubprogramSpec();
}

void sem_ParseProcedureSpec() {
    sem_BeginProcedureSpec();
    lex_NextToken();
    if (lex_TokenCode == TOKEN_LEFT_PAREN) {
        sem_BeginProcedureParameters();
        // A turn begins by stepping over the '(' or the ';', and an interface declaration must
        // follow. A ';' right before the ')' is therefore a syntax error.
        do {
            lex_NextToken();
            if (!sem_TokenIn(kSubpdclInterfaceStarts))
                sem_SyntaxError(kSubpdclInterfaceStarts);
            sem_ParseInterfaceDeclaration();
        } while (lex_TokenCode == TOKEN_SEMICOLON);
        sem_Require(TOKEN_RIGHT_PAREN);
    }
    sem_EndSubprogramSpec();
}

void sem_BeginProcedureSpec() {
    AnalysisState &state = gAnalysis;
    declare_CheckAllSpecification(ALL_SPEC_PROCEDURE, "procedure");
    SubprogramSpec &spec = gSpec;
    // A new record clears the state, entries and collected types of the specification before it.
    spec = SubprogramSpec();
    spec.written = vif_Text(lex_CopyTokenText());
    spec.designator = vif_Text(lex_CopyTokenUpper());
    spec.position = lex_TokenPosition();
    state.nameBeingDeclared = spec.designator;
    // A string is an operator symbol, which cannot name a procedure. With the flag false,
    // sem_EndSubprogramSpec classifies nothing and enters no designator.
    state.subprogramSpecValid = lex_TokenCode != TOKEN_STRING;
    if (!state.subprogramSpecValid)
        msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
                   "%s is illegal: procedure name cannot be a const char *literal",
                   spec.designator.c_str());
    // An invalid specification still opens its region, so that its parameters are read there
    // and vanish with it.
    sem_BeginSubprogramSpec(va_proc_decl);
}

void sem_BeginProcedureParameters() {
    sem_BeginParameterList();
}

void sem_BeginFunctionDesignator() {
    AnalysisState &state = gAnalysis;
    declare_CheckAllSpecification(ALL_SPEC_FUNCTION, "function");
    // Read at the start but applied at the end, because the node that takes it is allocated in
    // sem_BeginSubprogramSpec.
    bool impure = state.impureFunction;
    SubprogramSpec &spec = gSpec;
    spec = SubprogramSpec();
    spec.written = vif_Text(lex_CopyTokenText());
    spec.designator = vif_Text(lex_CopyTokenUpper());
    spec.position = lex_TokenPosition();
    state.subprogramSpecValid = true;
    int kind = va_func_decl;
    if (lex_TokenCode == TOKEN_STRING) {
        int report = 1;
        // The report value goes in as 1; if it comes back as 0, the specification is invalid and
        // will not be entered. The operator code is picked up after this check.
        sem_CheckOperatorSymbol(spec.designator, report);
        state.subprogramSpecValid = report != 0;
        spec.operatorCode = sem_CurrentOperator;
        kind = va_operator_decl;
        state.noOperatorFunctionDeclared = false;
    }
    state.nameBeingDeclared = spec.designator;
    sem_BeginSubprogramSpec(kind);
    if (vif_HasAttribute(spec.node, vifAttr_has_pureness))
        vifSet_has_pureness(spec.node, impure ? vifEnum::Impure : vifEnum::Pure);
}

// Opens the region and makes the new node the current construct. The caller must already have
// filled in the designator, its spelling, its position and, for an operator, the operator code.
void sem_BeginSubprogramSpec(int inKind) {
    AnalysisState &state = gAnalysis;
    SubprogramSpec &spec = gSpec;
    spec.kind = inKind;
    spec.declaringRegion = state.currentRegion;
    spec.declaringScope = gScopes.depth;
    vifNode declaring = state.currentConstruct;
    // The counter keeps the regions of overloads apart. With the counter at 3, two functions
    // written F get the regions "_S3$F" and "_S4$F".
    std::string name = "_S" + std::to_string(state.nextSubprogramRegion++) + "$" + spec.written;
    spec.region = symtab_Enter(state.currentRegion, name.c_str());
    symtab_PushScope(spec.region);
    vifNode node = vif_AllocPermanentNode(inKind);
    spec.node = node;
    vif_Append(state.currentDeclarationList, va_ITEM, node);
    vifSet_has_def(spec.region, node);
    vifSet_has_subp_prefix(node, spec.region);
    vifSet_has_enclosing_scope(node, declaring);
    vifSet_has_srcpos(node, spec.position);
    // The result of NOW changes with simulation time, so in package STANDARD it is marked dynamic.
    // A function called NOW elsewhere is treated like other functions.
    bool now = state.analysingStandard && spec.designator == "NOW";
    vifSet_has_evaluation_time(node, inKind == va_proc_decl ? vifEnum::Not_Applicable
                                     : now                  ? vifEnum::Dynamic_Evaluation
                                                            : vifEnum::Globally_Static_Evaluation);
    if (inKind == va_operator_decl)
        vifSet_has_operator(node, spec.operatorCode);
    state.currentConstruct = node;
    state.lastDeclaration = node;
    state.inDeclarationContext = false;
}

// Called only when a parenthesis follows the designator. It also sets the object class, which the
// interface rules keep for the whole list.
void sem_BeginParameterList() {
    vifSet_has_param_s(gSpec.node, vif_NewList(va_subp_param_decl));
    gAnalysis.objectClass = OBJECT_PARAMETER;
}

void sem_ParseInterfaceList() {
    do {
        lex_NextToken();
        if (!sem_TokenIn(kSubpdclInterfaceStarts))
            sem_SyntaxError(kSubpdclInterfaceStarts);
        sem_ParseInterfaceDeclaration();
    } while (lex_TokenCode == TOKEN_SEMICOLON);
    sem_Require(TOKEN_RIGHT_PAREN);
}

void sem_ParseInterfaceDeclaration() {
    AnalysisState &state = gAnalysis;
    static const int16_t identifier[] = {TOKEN_IDENTIFIER, 0};
    // Starts from the class that holds when no keyword is written. The position is that of the
    // keyword or, without one, of the first identifier, and classWritten tells the two cases
    // apart.
    gPendingObject.classKeyword = vifEnum::Default_Object;
    gPendingObject.classPosition = lex_TokenPosition();
    gPendingObject.classWritten = lex_TokenCode != TOKEN_IDENTIFIER;
    switch (lex_TokenCode) {
    case TOKEN_CONSTANT:
        gPendingObject.classKeyword = vifEnum::Constant_Object;
        break;
    case TOKEN_SIGNAL:
        gPendingObject.classKeyword = vifEnum::Signal_Object;
        break;
    case TOKEN_VARIABLE:
        gPendingObject.classKeyword = vifEnum::Variable_Object;
        break;
    case TOKEN_FILE:
        gPendingObject.classKeyword = vifEnum::File_Object;
        sem_Require93();
        break;
    case TOKEN_TERMINAL:
        gPendingObject.classKeyword = vifEnum::Terminal_Object;
        lex_NextToken();
        if (!sem_TokenIn(identifier))
            sem_SyntaxError(identifier);
        sem_ParseInterfaceTerminal();
        // A terminal has a nature and not a subtype, so it has a rule of its own and skips the
        // object declaration below.
        return;
    case TOKEN_QUANTITY:
        gPendingObject.classKeyword = vifEnum::Quantity_Object;
        break;
    default:
        break;
    }
    // Steps over the class keyword. A declaration without one already stands on its identifier.
    if (lex_TokenCode != TOKEN_IDENTIFIER)
        lex_NextToken();
    if (!sem_TokenIn(identifier))
        sem_SyntaxError(identifier);
    // Kept across the object rule, so that the next declaration of the list is read with the same
    // class whatever that rule leaves behind.
    int objectClass = state.objectClass;
    bool quantity = gPendingObject.classKeyword == vifEnum::Quantity_Object;
    sem_ParseObjectDecl();
    // The check needs a resolved subtype, so it is left out when name analysis failed or gave no
    // constraint.
    if (quantity && state.nameAnalysisOk && gSubtypeIndication.constraint != kVifNullNode)
        sem_CheckQuantityNatureType(gSubtypeIndication);
    state.objectClass = objectClass;
}

// Generics, ports and parameters are the classes declared in interface lists. The flag does not
// follow objectClass by itself, so it has to be set again after the class changes.
void sem_SetInterfaceContext() {
    int objectClass = gAnalysis.objectClass;
    gAnalysis.interfaceContext = objectClass == OBJECT_GENERIC || objectClass == OBJECT_PORT ||
                                 objectClass == OBJECT_PARAMETER;
}

void sem_MarkResultTypePosition() {
    gSpec.resultPosition = lex_TokenPosition();
}

void funcdcl_AnalyzeReturnType(vifList inCandidates, vifNode inNode, int inClass) {
    SubprogramSpec &spec = gSpec;
    // An invalid specification is not entered, so it needs neither a result type nor a profile.
    if (!gAnalysis.subprogramSpecValid)
        return;
    // The null separates the parameter types from the result. A function with parameters of types
    // INTEGER and BIT that returns BOOLEAN collects INTEGER, BIT, null, BOOLEAN. The null is added
    // before the name is judged, so an illegal result leaves it as the last element.
    vif_AppendVolatile(spec.collected, va_symbol_entry_in_table, kVifNullNode);
    uint32_t position = spec.resultPosition;
    vifNode typeMark = kVifNullNode;
    switch (inClass) {
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return;
    case NAME_DECLARATION: {
        vifNode declaration = vif_FirstElement(inCandidates);
        int kind = vif_KindOf(declaration);
        if (kind == va_incomplete_type_decl)
            msg_Report(SEVERITY_ERROR, position,
                       "Illegal use of incomplete type %s: only permitted use is as designated "
                       "type of an access type definition",
                       msg_ExpandedName(declaration).c_str());
        else if (!vif_IsMember(va_TYPE_MARK_DECL, kind))
            msg_Report(SEVERITY_ERROR, position,
                       "Illegal function result subtype: %s is not a type mark",
                       msg_ExpandedName(declaration).c_str());
        else
            typeMark = declaration;
        break;
    }
    case NAME_OVERLOADED:
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal function result subtype: %s is not a type mark",
                   msg_ExpandedName(vif_FirstElement(inCandidates)).c_str());
        return;
    case NAME_RANGE:
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal function result subtype: no constraint is allowed after type mark");
        // After the message the type mark is still taken from the range, so the function keeps a
        // result type and its calls can be analysed.
        typeMark = vifGet_is_subtype(inNode);
        break;
    case NAME_EXPRESSION:
    case NAME_PROCEDURE_CALL:
    case NAME_LABEL:
        msg_Report(SEVERITY_ERROR, position, "Illegal function result subtype");
        return;
    default:
        sem_RuleNotImplemented("semantics_sm/funcdcl", __LINE__);
        return;
    }
    if (typeMark == kVifNullNode)
        return;
    // The node keeps the subtype as written, while the profile gets its base type. Two functions
    // that differ only in the subtype of their result, with the same base type, are therefore
    // homographs.
    vifNode base = sem_BaseTypeOf(typeMark);
    vifSet_has_constraint(spec.node, subtind_NewNonConstraint(typeMark, base));
    vif_AppendVolatile(spec.collected, va_symbol_entry_in_table, vifGet_has_id(base));
}

void sem_EndSubprogramSpec() {
    AnalysisState &state = gAnalysis;
    SubprogramSpec &spec = gSpec;
    if (state.subprogramSpecValid) {
        // The profile names the declaring region first.
        SymbolEntry region = state.currentRegion;
        state.currentRegion = spec.declaringRegion;
        vifList profile = sem_BuildProfile(spec.collected);
        state.currentRegion = region;
        subpdcl_ClassifyDeclaration(profile);
        subpdcl_AnalyzeSubprogramSpec(profile);
    } else {
        // Nothing is classified or entered, but the region opened for the specification still has
        // to close. If a body follows, it stays open until sem_EndSubprogramBody.
        state.subprogramHasBody = lex_TokenCode == TOKEN_IS;
        if (!state.subprogramHasBody)
            symtab_PopScope();
    }
    // The profile has been built by now, so the collected types can go; this holds for invalid
    // specifications too.
    vif_FreeVolatileList(spec.collected);
    sem_ResetHiddenEntries();
    state.nameBeingDeclared.clear();
}

bool subpdcl_SpecifiesProcedure() {
    return gSpec.kind == va_proc_decl;
}

// Adds one element per call, null if there is no base type. The calls must come in parameter order
// and before the result type is analysed, which puts the separator after them.
void subpdcl_CollectParameterType(vifNode inBaseType) {
    vif_AppendVolatile(gSpec.collected, va_symbol_entry_in_table,
                       inBaseType != kVifNullNode ? vifGet_has_id(inBaseType) : kVifNullNode);
}

void sem_ParseSubprogramBody() {
    AnalysisState &state = gAnalysis;
    // sem_EndSubprogramSpec left the region open and the body as the current construct; this rule
    // relies on both.
    vifNode body = state.currentConstruct;
    // The subprograms declared in the body have specifications of their own.
    SubprogramSpec own = gSpec;
    bool ownValid = state.subprogramSpecValid;
    if (sem_TokenIn(kDeclSubprogramItemStarts)) {
        sem_OpenSubprogramDeclarations();
        sem_ParseSubprogramDeclarativePart();
    }
    // If G is declared inside F, the record describes G at this point, and the closing 'end F'
    // would be compared with G. The valid flag is restored for the same reason.
    gSpec = own;
    state.subprogramSpecValid = ownValid;
    sem_Require(TOKEN_BEGIN);
    state.inDeclarativePart = false;
    // Cleared only after the nested subprograms have been read, so that a return statement in one
    // of them does not count for this body.
    sem_ClearReturnSeen();
    // A body without statements gets an empty list rather than none.
    if (sem_TokenIn(kSeqStatementStarts))
        sem_ParseSequenceOfStatements(body);
    else
        vifSet_has_stm_s(body, vif_NewList(va_SEQUENTIAL_STM));
    // sem_EndSubprogramBody takes the body from the current construct, so it is set back before
    // the closing part is read.
    state.currentConstruct = body;
    sem_Require(TOKEN_END);
    // Both the closing keyword and the closing designator are optional, and they are checked
    // separately.
    if (lex_TokenCode == TOKEN_FUNCTION || lex_TokenCode == TOKEN_PROCEDURE) {
        sem_CheckClosingSubprogramKind(gSpec.kind != va_proc_decl);
        lex_NextToken();
    }
    if (lex_TokenCode == TOKEN_IDENTIFIER || lex_TokenCode == TOKEN_STRING) {
        sem_CheckSubprogramEndLabel();
        lex_NextToken();
    }
    sem_EndSubprogramBody();
    // The finished body is itself an item of a declarative part, and the analysis goes on there.
    state.inDeclarativePart = true;
}

void sem_ClearReturnSeen() {
    gAnalysis.returnSeen = false;
}

void sem_CheckSubprogramEndLabel() {
    const SubprogramSpec &spec = gSpec;
    // With an invalid specification there is no proper designator to compare with, so a label
    // gives no further message.
    if (!gAnalysis.subprogramSpecValid)
        return;
    std::string closing = vif_Text(lex_CopyTokenUpper());
    // Operator symbols name their operator in any case.
    for (char &c : closing)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (closing == spec.designator)
        return;
    msg_BeginGroup();
    msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
               "Subprogram end label does not match subprogram name : %s & %s", closing.c_str(),
               spec.designator.c_str());
    msg_SemanticError(spec.node, "Subprogram end label does not match subprogram name : %s & %s",
                      closing.c_str(), spec.designator.c_str());
    msg_EndGroup();
}

void sem_EndSubprogramBody() {
    AnalysisState &state = gAnalysis;
    vifNode body = state.currentConstruct;
    sem_SetNodePositionHere(body);
    // A procedure may end without a return. For a function the flag tells only that some return
    // was seen, not that all paths reach one.
    if (vif_KindOf(body) == va_func_body && !state.returnSeen)
        msg_Report(SEVERITY_WARNING, state.currentPosition,
                   "Missing return statement in function body");
    // The current construct is read before the pop to get the body, and again after it to find the
    // construct whose implicit declaration list is put back.
    symtab_PopScope();
    vifNode construct = state.currentConstruct;
    state.currentImplicitDeclarationList = vif_HasAttribute(construct, vifAttr_has_implicit_decl_s)
                                               ? vifGet_has_implicit_decl_s(construct)
                                               : kVifEmptyList;
    if (gAnalysis.openBodies > 0)
        gAnalysis.openBodies--;
    // For a body within a body the count goes from 2 to 1 and the flag stays as it is; it is set
    // when the outer body ends.
    if (gAnalysis.openBodies == 0)
        state.inDeclarationContext = true;
}

// Meant for the end of a declarative part, while its region and declaration list are still
// current; earlier, a body could still follow.
void sem_ReportMissingBodies() {
    std::string region = sem_RegionText(gAnalysis.currentRegion);
    vif_ForEachElement(gAnalysis.currentDeclarationList, [&](vifNode inDeclaration) {
        // A declaration without an id was not entered, because its specification was invalid or
        // its name was taken, and that has its own message.
        if (!subpdcl_WithoutBody(inDeclaration) || vifGet_has_id(inDeclaration) == kVifNullNode)
            return;
        const char *name = subpdcl_Name(vifGet_has_id(inDeclaration));
        msg_BeginGroup();
        msg_ReportAtNode(SEVERITY_ERROR, inDeclaration,
                         "Subprogram %s declared in %s does not have body", name, region.c_str());
        msg_SemanticError(inDeclaration, "Subprogram %s declared in %s does not have body", name,
                          region.c_str());
        msg_EndGroup();
    });
}

// Serves the subprograms that a primary unit declares and leaves to its secondary unit. Bodies
// found there are recorded on these same declaration nodes, so the check belongs after the
// secondary unit has been read, and primaryUnitNode must be set.
void sem_ReportMissingPrimaryBodies() {
    vifNode primary = gAnalysis.primaryUnitNode;
    const char *unit = subpdcl_Name(vifGet_has_id(primary));
    vif_ForEachElement(vifGet_has_subprogram_decl_s(primary), [&](vifNode inDeclaration) {
        if (subpdcl_WithoutBody(inDeclaration))
            msg_ReportAtNode(SEVERITY_ERROR, inDeclaration,
                             "Subprogram %s declared in %s does not have body",
                             subpdcl_Name(vifGet_has_id(inDeclaration)), unit);
    });
}
