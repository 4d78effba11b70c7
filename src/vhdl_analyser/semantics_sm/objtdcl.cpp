// Object declarations. A declaration whose subtype indication failed, or a constant without
// value outside a package declaration, hides its names instead of building nodes, so that later
// references report them unknown once.
#include "vhdl_analyser/semantics_sm/objtdcl.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/checktyp.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/design_unit.h"
#include "vhdl_analyser/semantics_sm/discspe.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/filedecl.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subpdcl.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

// Declares constants, variables, signals, shared variables, generics, ports and parameters with
// one common routine. sem_ParseObjectDecl reads the identifiers and builds a node for each before
// the subtype is known, then collects mode, signal kind and default, and finally
// objtdcl_AnalyzeObjectDecl checks these and completes the nodes. gPendingObject carries what was
// read between the steps, gSubtypeIndication holds the parsed subtype, the identifier list stack
// holds the nodes, and gAnalysis.objectClass selects the rules. The order is fixed: the reset
// comes before the first name, and mode and class defaults are filled in before the later checks
// read them.
PendingObjectDeclaration gPendingObject;

namespace {

const char *const kObjtdclSource = "semantics_sm/objtdcl";

// The closing 0 ends the list and is not a token; sem_TokenIn receives no length, so it has to
// stay last.
const int16_t kObjtdclModes[] = {TOKEN_IN, TOKEN_OUT, TOKEN_INOUT, TOKEN_BUFFER, TOKEN_LINKAGE, 0};

// Visits the nodes of the current declaration in source order. The index counts from 0 at the
// stack's base, so it also selects the matching element of gPendingObject.deferred. An empty list
// has top equal to base - 1 and gives no visits.
template <typename F> void objtdcl_ForEachObject(F inAction) {
    const ReferenceStack &objects = gScopes.IdentifierListStack;
    for (int32_t i = objects.base; i <= objects.top; i++)
        inAction(static_cast<vifNode>(objects.items[static_cast<size_t>(i)]),
                 static_cast<size_t>(i - objects.base));
}

int objtdcl_NodeKind(int inClass) {
    switch (inClass) {
    case OBJECT_CONSTANT:
        return va_constant_decl;
    case OBJECT_VARIABLE:
        return va_variable_decl;
    case OBJECT_SIGNAL:
        return va_signal_decl;
    case OBJECT_SHARED_VARIABLE:
        return va_shared_variable_decl;
    case OBJECT_GENERIC:
        return va_generic_param_decl;
    case OBJECT_PORT:
        return va_port_decl;
    case OBJECT_PARAMETER:
        return va_subp_param_decl;
    default:
        // A class without a node kind is reported, and a constant node kind is returned all the
        // same so that the caller can still allocate a node.
        sem_RuleNotImplemented(kObjtdclSource, __LINE__);
        return va_constant_decl;
    }
}

// A constant of the package that still waits for its value, completed by this declaration.
vifNode objtdcl_DeferredConstant(SymbolEntry inEntry) {
    const AnalysisState &state = gAnalysis;
    // Only a constant declared in a package body can complete an earlier one; the same name found
    // in another kind of unit goes through the ordinary entry path and its duplicate handling.
    if (state.unitKind != UNIT_PACKAGE_BODY || state.objectClass != OBJECT_CONSTANT)
        return kVifNullNode;
    vifNode declaration = declare_Definition(inEntry);
    // The earlier declaration must be a constant, have no value expression yet and belong directly
    // to a package declaration. Once objtdcl_Complete has stored a value expression there, a
    // second full declaration of the name no longer matches and is treated like any other reuse of
    // a name.
    if (vif_KindOf(declaration) != va_constant_decl ||
        vifGet_has_value_exp(declaration) != kVifNullNode ||
        vif_KindOf(vifGet_has_enclosing_scope(declaration)) != va_package_decl)
        return kVifNullNode;
    return declaration;
}

void objtdcl_HideAll() {
    objtdcl_ForEachObject(
        [](vifNode inObject, size_t) { declare_HideName(vifGet_has_id(inObject)); });
}

// The type checks of a constant, signal or variable; "no type" names the class word.
void objtdcl_CheckType(vifNode inType, const std::string &inName, const char *inClassWord,
                       bool inAccessAllowed) {
    // Errors about the type are placed at the type mark, not at the object names, because one type
    // mark serves the whole identifier list.
    uint32_t position = gSubtypeIndication.typeMarkPosition;
    int kind = vif_KindOf(inType);
    // A null type and a nature are both refused here. Every failing test returns, so one
    // declaration gets at most one message from this routine, and the caller goes on to build the
    // objects anyway.
    if (inType == kVifNullNode || vif_IsMember(va_NATURE_DECL, kind)) {
        msg_Report(SEVERITY_ERROR, position, "%s is not a legal type for a %s", inName.c_str(),
                   inClassWord);
        return;
    }
    if (kind == va_access_type_decl && !inAccessAllowed) {
        msg_Report(SEVERITY_ERROR, position,
                   "%s is an access type: such a type is legal for variables only", inName.c_str());
        return;
    }
    // An access type may be buried in a record or array, so the subelements are searched as well;
    // the type itself was already dealt with by the test before.
    if (!inAccessAllowed && kind != va_access_type_decl && sem_HasAccessSubelement(inType)) {
        msg_Report(SEVERITY_ERROR, position,
                   "%s is a composite type with access subelements: legal for variable objects "
                   "only",
                   inName.c_str());
        return;
    }
    if (kind == va_file_type_decl)
        msg_Report(SEVERITY_ERROR, position,
                   "%s is a file type: such a type is legal for file objects only", inName.c_str());
}

bool objtdcl_Unconstrained(vifNode inType, vifNode inConstraint) {
    // An unconstrained array type is acceptable once the subtype supplies index ranges. For
    // example, BIT_VECTOR alone gives true, while BIT_VECTOR(7 downto 0) carries an index
    // constraint and gives false. The effective constraint is examined, so ranges that come from a
    // named subtype count too.
    return vif_KindOf(inType) == va_unconstrained_array_type_decl &&
           vif_KindOf(sem_EffectiveConstraint(inConstraint)) != va_index_constraint;
}

// The full declaration of a deferred constant gives it its value.
void objtdcl_Complete(vifNode inConstant, vifNode inDeferred) {
    AnalysisState &state = gAnalysis;
    state.deferredConstantCount--;
    // Links the two declarations and copies the value to the deferred one, so that references
    // already bound to the package's constant find it. The expression, evaluation time and static
    // value must therefore be set on the full declaration before this routine is called.
    vifSet_has_deferred_decl(inConstant, inDeferred);
    vifSet_has_value_exp(inDeferred, vifGet_has_value_exp(inConstant));
    vifSet_has_evaluation_time(inDeferred, vifGet_has_evaluation_time(inConstant));
    vifSet_has_value(inDeferred, vifGet_has_value(inConstant));
    // Conformance is judged by the identity of the type mark node: both declarations must name the
    // same subtype. The value has been copied by then, so a mismatch is reported but does not
    // leave the deferred constant without its value.
    vifNode deferredMark = vifGet_is_subtype(vifGet_has_constraint(inDeferred));
    if (deferredMark == gSubtypeIndication.typeMark)
        return;
    std::string name = vif_Text(vifGet_has_simple_name(vifGet_has_id(inDeferred)));
    // The group ties the two messages together, one at the full declaration and one at the
    // deferred one.
    msg_BeginGroup();
    msg_ReportAtNode(SEVERITY_ERROR, inConstant,
                     "Subtypes of deferred and full declarations of constant %s do not conform",
                     name.c_str());
    msg_SemanticError(inDeferred,
                      "Subtypes of deferred and full declarations of constant %s do not conform",
                      name.c_str());
    msg_EndGroup();
}

// The mode and class of a subprogram parameter, completed from the defaults of its kind.
void objtdcl_CheckParameterMode() {
    PendingObjectDeclaration &pending = gPendingObject;
    // Both names are references into gPendingObject, so the defaults assigned below are what the
    // later checks and the finished parameter nodes see.
    int &mode = pending.mode;
    int &objectClass = pending.classKeyword;
    bool procedure = subpdcl_SpecifiesProcedure();
    if (objectClass == vifEnum::Quantity_Object || objectClass == vifEnum::Terminal_Object)
        msg_Report(SEVERITY_ERROR, pending.classPosition,
                   "Quantities and terminals are not allowed as parameter for subprogram calls");
    // This has to run before an absent mode becomes IN. Otherwise a file parameter written
    // correctly without a mode would look as if it had one and be reported.
    if (objectClass == vifEnum::File_Object && gAnalysis.languageIs93) {
        if (mode != vifEnum::Default_Mode)
            msg_Report(SEVERITY_ERROR, pending.modePosition,
                       "Mode indication is illegal for parameters of class file");
        mode = vifEnum::Inout_Mode;
    }
    if (mode == vifEnum::Default_Mode)
        mode = vifEnum::In_Mode;
    if (procedure) {
        if (mode == vifEnum::Buffer_Mode || mode == vifEnum::Linkage_Mode)
            msg_Report(SEVERITY_ERROR, pending.modePosition,
                       "Only modes IN, OUT or INOUT are allowed for procedure parameters");
        // The class of a procedure parameter follows from its mode when none was written: "x :
        // integer" has mode IN and becomes a constant, while "x : out integer" becomes a variable.
        // A constant class that was written out is checked against the mode instead.
        if (objectClass == vifEnum::Default_Object)
            objectClass =
                mode == vifEnum::In_Mode ? vifEnum::Constant_Object : vifEnum::Variable_Object;
        else if (objectClass == vifEnum::Constant_Object && mode != vifEnum::In_Mode)
            msg_Report(SEVERITY_ERROR, pending.modePosition,
                       "Only mode IN is allowed for subprogram constant parameters");
        return;
    }
    // From here on the subprogram is a function. File parameters are exempt because VHDL'93 files
    // were given mode INOUT above.
    if (mode != vifEnum::In_Mode && objectClass != vifEnum::File_Object)
        msg_Report(SEVERITY_ERROR, pending.modePosition,
                   "Only mode IN is allowed for function parameters");
    if (objectClass == vifEnum::Default_Object)
        objectClass = vifEnum::Constant_Object;
    else if (objectClass == vifEnum::Variable_Object)
        msg_Report(SEVERITY_ERROR, pending.classPosition,
                   "The object class of function parameters must be CONSTANT or SIGNAL");
}

// Generics are constants of mode in, ports signals; no mode means in for both.
void objtdcl_CheckUnitInterfaceMode() {
    PendingObjectDeclaration &pending = gPendingObject;
    bool generic = gAnalysis.objectClass == OBJECT_GENERIC;
    if (pending.mode == vifEnum::Default_Mode)
        pending.mode = vifEnum::In_Mode;
    if (generic && pending.mode != vifEnum::In_Mode)
        msg_Report(SEVERITY_ERROR, pending.modePosition,
                   "Only mode IN is allowed for generic parameters");
    int implied = generic ? vifEnum::Constant_Object : vifEnum::Signal_Object;
    // A missing class takes the implied one, constant for a generic and signal for a port. A
    // written class must equal the implied one, except that a port may also be a quantity, and
    // then only with mode in or out.
    if (pending.classKeyword == vifEnum::Default_Object) {
        pending.classKeyword = implied;
    } else if (!generic && pending.classKeyword == vifEnum::Quantity_Object) {
        if (pending.mode != vifEnum::In_Mode && pending.mode != vifEnum::Out_Mode)
            msg_Report(SEVERITY_ERROR, pending.classPosition,
                       "Interface quantities can be only of mode 'in' or 'out' ");
    } else if (pending.classKeyword != implied)
        msg_Report(SEVERITY_ERROR, pending.classPosition,
                   generic ? "The object class of generic parameters must be CONSTANT"
                           : "The object class of ports must be SIGNAL");
}

// Interface objects other than variable parameters may not hold access values.
bool objtdcl_RefuseAccess(vifNode inType, const std::string &inName) {
    // Returns true once it has reported an error, which tells the caller to stop so that the same
    // type is not reported again by its own tests.
    uint32_t position = gSubtypeIndication.typeMarkPosition;
    if (vif_KindOf(inType) == va_access_type_decl) {
        msg_Report(SEVERITY_ERROR, position,
                   "%s is an access type: legal for parameters of class variable only",
                   inName.c_str());
        return true;
    }
    if (sem_HasAccessSubelement(inType)) {
        msg_Report(SEVERITY_ERROR, position,
                   "%s is a composite type with access subelements: legal for variable objects "
                   "only",
                   inName.c_str());
        return true;
    }
    return false;
}

bool objtdcl_DynamicDefault() {
    const PendingObjectDeclaration &pending = gPendingObject;
    // Evaluation times are compared by rank, so this relies on the order of the enumerators:
    // whatever ranks above globally static counts as dynamic. A default whose analysis failed has
    // a null value and gives false, which avoids a follow-up error on an expression already found
    // wrong.
    return pending.hasDefault && pending.defaultValue != kVifNullNode &&
           vifGet_has_evaluation_time(pending.defaultValue) > vifEnum::Globally_Static_Evaluation;
}

// The default and type checks of a generic or a port.
void objtdcl_CheckUnitInterface(vifNode inType, const std::string &inName) {
    const PendingObjectDeclaration &pending = gPendingObject;
    bool port = gAnalysis.objectClass == OBJECT_PORT;
    // The checks on the default are independent of those on the type, so a port can receive a
    // message for each.
    if (objtdcl_DynamicDefault())
        msg_Report(SEVERITY_ERROR, pending.defaultPosition, "Expression must be static");
    if (port && pending.hasDefault && pending.mode == vifEnum::Linkage_Mode)
        msg_Report(SEVERITY_ERROR, pending.defaultPosition,
                   "Default expression not allowed for ports of mode LINKAGE");
    // Access types are refused first. The remaining tests form one chain, so at most one message
    // about the type follows.
    if (objtdcl_RefuseAccess(inType, inName))
        return;
    uint32_t position = gSubtypeIndication.typeMarkPosition;
    if (vif_KindOf(inType) == va_file_type_decl)
        msg_Report(SEVERITY_ERROR, position,
                   "%s is a file type: legal for parameters of class variable only",
                   inName.c_str());
    else if (inType == kVifNullNode || vif_IsMember(va_NATURE_DECL, vif_KindOf(inType)))
        msg_Report(SEVERITY_ERROR, position, "%s is not a legal type for a %s", inName.c_str(),
                   port ? "port" : "generic");
}

// The default and type checks of a subprogram parameter.
void objtdcl_CheckParameter(vifNode inType, const std::string &inName) {
    const AnalysisState &state = gAnalysis;
    const PendingObjectDeclaration &pending = gPendingObject;
    uint32_t position = gSubtypeIndication.typeMarkPosition;
    int objectClass = pending.classKeyword;
    // The rules on defaults need an analyzed expression; a default that failed its own analysis is
    // skipped here.
    if (pending.hasDefault && pending.defaultValue != kVifNullNode) {
        if (objtdcl_DynamicDefault())
            msg_Report(SEVERITY_ERROR, pending.defaultPosition, "Expression must be static");
        // In VHDL'93 a default depends on the class: a signal parameter may not have one, and a
        // variable parameter may have one only with mode IN.
        if (state.languageIs93 && objectClass == vifEnum::Signal_Object)
            msg_Report(SEVERITY_ERROR, pending.defaultPosition,
                       "Default expression not allowed for signal parameters");
        if (state.languageIs93 && objectClass == vifEnum::Variable_Object &&
            pending.mode != vifEnum::In_Mode)
            msg_Report(SEVERITY_ERROR, pending.defaultPosition,
                       "Default expression not allowed for variable parameters of mode other "
                       "than IN");
    }
    int kind = vif_KindOf(inType);
    // Variable parameters skip this block because they may hold access values, such as a pointer
    // passed to a procedure. Constant, signal and file parameters may not.
    if (objectClass != vifEnum::Variable_Object) {
        if (objtdcl_RefuseAccess(inType, inName))
            return;
        // A file parameter written without class keyword is a variable under VHDL'87, as
        // file objects are.
        if (!state.languageIs93 && kind == va_file_type_decl && !pending.classWritten) {
            // The write goes to the shared declaration because the class is stored in the
            // parameter nodes only later, in objtdcl_AnalyzeObjectDecl. The local copy of the
            // class is not used again after this point.
            gPendingObject.classKeyword = vifEnum::Variable_Object;
            return;
        }
        if (!state.languageIs93 && kind == va_file_type_decl) {
            msg_Report(SEVERITY_ERROR, position,
                       "%s is a file type: legal for parameters of class variable only",
                       inName.c_str());
            return;
        }
    }
    if (!state.languageIs93)
        return;
    // In VHDL'93 class file and a file type must occur together. "file f : integer" fails the
    // first test, and a variable parameter of a file type fails the second.
    if (objectClass == vifEnum::File_Object && kind != va_file_type_decl)
        msg_Report(SEVERITY_ERROR, position,
                   "%s is not a file type: illegal for parameters of class file", inName.c_str());
    else if (objectClass != vifEnum::File_Object && kind == va_file_type_decl)
        msg_Report(SEVERITY_ERROR, position,
                   "%s is a file type: legal for parameters of class file only", inName.c_str());
}

// A generic or a port joins the list of the unit, component or block that declares it.
void objtdcl_AppendUnitInterface(vifNode inObject, vifNode inDefault) {
    const AnalysisState &state = gAnalysis;
    const PendingObjectDeclaration &pending = gPendingObject;
    vifSet_has_class(inObject, pending.classKeyword);
    vifSet_has_mode(inObject, pending.mode);
    vifSet_has_default(inObject, inDefault);
    // The owner is the construct being analyzed. Its interface list is fetched, extended and
    // stored back, so the interface objects stay in declaration order.
    vifNode owner = state.currentConstruct;
    if (state.objectClass == OBJECT_GENERIC) {
        // A generic is globally static because its value is fixed at elaboration. A port's value
        // changes during simulation, so it is marked dynamic below.
        vifSet_has_evaluation_time(inObject, vifEnum::Globally_Static_Evaluation);
        vifList generics = vifGet_has_generic_s(owner);
        vif_Append(generics, va_generic_param_decl, inObject);
        vifSet_has_generic_s(owner, generics);
        return;
    }
    vifSet_has_guarded_kind(inObject, pending.signalKind);
    vifSet_has_resolution(inObject, gSubtypeIndication.resolution);
    vifSet_has_evaluation_time(inObject, vifEnum::Dynamic_Evaluation);
    vifList ports = vifGet_has_port_s(owner);
    vif_Append(ports, va_port_decl, inObject);
    vifSet_has_port_s(owner, ports);
}

} // namespace

void sem_ParseObjectDecl() {
    // Starts with the current token at the first identifier. This call empties the identifier list
    // and resets the pending state, so it must come before the first name is entered.
    objtdcl_CheckAllSpecification();
    // The name is taken from the current token, so it must be entered before the scanner advances;
    // the loop below keeps the same order for each further name.
    objtdcl_EnterObjects();
    lex_NextToken();
    while (lex_TokenCode == TOKEN_COMMA) {
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        objtdcl_EnterObjects();
        lex_NextToken();
    }
    sem_Require(TOKEN_COLON);
    // Called whether or not a mode follows. It notes where a mode would stand and resets it to the
    // default, so an omitted mode can be told from a written one.
    sem_MarkModePosition();
    if (sem_TokenIn(kObjtdclModes))
        sem_ParseMode();
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    // Must run after the mode is known and before the signal kind and default are checked, since
    // it fills in the implied mode and class that those checks compare.
    objtdcl_CheckMode();
    sem_ParseSubtypeIndication();
    PendingObjectDeclaration &pending = gPendingObject;
    if (lex_TokenCode == TOKEN_BUS || lex_TokenCode == TOKEN_REGISTER) {
        // Despite its name, this call only records the position of BUS or REGISTER for later
        // messages. It must come before the token is consumed.
        objtdcl_ClearPending();
        pending.signalKind = lex_TokenCode == TOKEN_BUS ? vifEnum::Bus : vifEnum::Register;
        lex_NextToken();
    }
    if (lex_TokenCode == TOKEN_ASSIGN) {
        lex_NextToken();
        if (!sem_StartsExpression())
            sem_SyntaxError(kSemExpressionStarts);
        AnalysisState &state = gAnalysis;
        sem_SetInterfaceContext();
        pending.defaultPosition = lex_TokenPosition();
        // Remembers whether the subtype indication succeeded, because analyzing the default can
        // change the same flag. Restoring it afterwards means that a wrong default does not hide
        // the declared names; only a failed subtype does that.
        bool indicationOk = state.nameAnalysisOk;
        vifList candidates = sem_NewScratchList();
        vifNode node = kVifNullNode;
        int modeClass = MODE_EXPRESSION;
        sem_ParseExpression(candidates, node, modeClass);
        // The expression is parsed in every case so that the scanner moves past it, but it is
        // analyzed only when there are objects to declare and a valid subtype to check it against.
        // hasDefault therefore means that a default was written and analyzed, while defaultValue
        // can still be null after an error.
        if (state.objectClass != OBJECT_NONE && indicationOk) {
            pending.hasDefault = true;
            pending.defaultValue = sem_AnalyzeExpressionOfType(candidates, node, modeClass,
                                                               gSubtypeIndication.constraint);
        }
        sem_FreeScratchList(candidates);
        state.interfaceContext = false;
        state.nameAnalysisOk = indicationOk;
    }
    if (pending.signalKind != vifEnum::Unguarded)
        objtdcl_CheckSignalKind();
    objtdcl_AnalyzeObjectDecl();
}

void objtdcl_CheckAllSpecification() {
    const AnalysisState &state = gAnalysis;
    // A tolerance left from an earlier declaration must not attach itself to this one.
    gSubtypeIndication.tolerance = kVifNullNode;
    switch (state.objectClass) {
    case OBJECT_CONSTANT:
        declare_CheckAllSpecification(ALL_SPEC_CONSTANT, "constant");
        break;
    case OBJECT_VARIABLE:
    case OBJECT_SHARED_VARIABLE:
        declare_CheckAllSpecification(ALL_SPEC_VARIABLE, "variable");
        break;
    case OBJECT_SIGNAL:
        declare_CheckAllSpecification(ALL_SPEC_SIGNAL, "signal");
        break;
    default:
        // The other classes need no check here. This comparison depends on the order of the object
        // class enumerators: only a class ranked above OBJECT_SHARED_VARIABLE is reported as
        // unsupported.
        if (state.objectClass > OBJECT_SHARED_VARIABLE)
            sem_RuleNotImplemented(kObjtdclSource, __LINE__);
        break;
    }
    // Empties the list by placing top just below base. Elements under base are left untouched.
    gScopes.IdentifierListStack.top = gScopes.IdentifierListStack.base - 1;
    // The interface prefix read the class keyword before the declaration started.
    PendingObjectDeclaration prefix = gPendingObject;
    // Resetting the whole structure also empties the deferred list, whose indexes must start again
    // at 0 for this declaration. The three class fields are then put back from the copy.
    gPendingObject = PendingObjectDeclaration();
    gPendingObject.classKeyword = prefix.classKeyword;
    gPendingObject.classWritten = prefix.classWritten;
    gPendingObject.classPosition = prefix.classPosition;
}

void objtdcl_EnterObjects() {
    AnalysisState &state = gAnalysis;
    // Without an object class there is nothing to declare, so the identifiers are merely passed
    // over and the list stays empty.
    if (state.objectClass == OBJECT_NONE)
        return;
    // The upper-case form is used for lookup, since VHDL basic identifiers ignore case; the
    // spelling from the source is kept separately as the real name.
    std::string name = vif_Text(lex_CopyTokenUpper());
    std::string written = vif_Text(lex_CopyTokenText());
    uint32_t position = lex_TokenPosition();
    SymbolEntry found = declare_Find(name.c_str());
    vifNode deferred = found != kVifNullNode ? objtdcl_DeferredConstant(found) : kVifNullNode;
    SymbolEntry entry = kVifNullNode;
    if (found == kVifNullNode) {
        entry = symtab_Enter(state.currentRegion, name.c_str());
        vifSet_has_real_name(entry, vif_NewString(written.c_str()));
        // The new name stays hidden until its declaration is complete, so in "constant n : integer
        // := n" the n on the right does not refer to the object being declared.
        declare_HideUntilEnd(entry);
    } else if (deferred != kVifNullNode) {
        // The table's entry keeps naming the deferred constant; the full declaration has an
        // entry of its own outside the table.
        entry = declare_CopyEntry(found);
    } else {
        bool ok = true;
        entry = declare_EnterName(name, written, position, ok);
    }
    vifNode object = vif_AllocPermanentNode(objtdcl_NodeKind(state.objectClass));
    vifSet_has_enclosing_scope(object, state.currentConstruct);
    vifSet_has_id(object, entry);
    vifSet_has_srcpos(object, position);
    vifSet_has_def(entry, object);
    symtab_PushReference(gScopes.IdentifierListStack, object);
    // One element is pushed for each object, null when it completes nothing, to keep this list
    // parallel to the identifier list. If a package body declares "A, B" and only B was deferred,
    // the list holds null and then B's deferred node.
    gPendingObject.deferred.push_back(deferred);
    state.lastDeclaration = object;
}

void sem_MarkModePosition() {
    gPendingObject.modePosition = lex_TokenPosition();
    gPendingObject.mode = vifEnum::Default_Mode;
}

void objtdcl_CheckMode() {
    const PendingObjectDeclaration &pending = gPendingObject;
    switch (gAnalysis.objectClass) {
    case OBJECT_NONE:
        break;
    case OBJECT_CONSTANT:
    case OBJECT_VARIABLE:
    case OBJECT_SIGNAL:
    case OBJECT_SHARED_VARIABLE:
        if (pending.mode != vifEnum::Default_Mode)
            msg_Report(SEVERITY_ERROR, pending.modePosition,
                       "Mode indication is illegal in such an object declaration");
        break;
    case OBJECT_PARAMETER:
        objtdcl_CheckParameterMode();
        break;
    case OBJECT_GENERIC:
    case OBJECT_PORT:
        objtdcl_CheckUnitInterfaceMode();
        break;
    default:
        sem_RuleNotImplemented(kObjtdclSource, __LINE__);
        break;
    }
}

void objtdcl_ClearPending() {
    gPendingObject.kindPosition = lex_TokenPosition();
}

void objtdcl_CheckSignalKind() {
    const AnalysisState &state = gAnalysis;
    const PendingObjectDeclaration &pending = gPendingObject;
    bool signalParameter =
        state.objectClass == OBJECT_PARAMETER && pending.classKeyword == vifEnum::Signal_Object;
    bool port = state.objectClass == OBJECT_PORT;
    // Ports and signal parameters differ by kind and language version. A port may be BUS but not
    // REGISTER, and so may a signal parameter under VHDL'87; under VHDL'93 a signal parameter may
    // have neither.
    if (signalParameter && state.languageIs93) {
        msg_Report(SEVERITY_ERROR, pending.kindPosition,
                   "REGISTER or BUS kinds are not allowed for subprogram signal parameters");
    } else if ((signalParameter || port) && pending.signalKind == vifEnum::Register) {
        msg_Report(SEVERITY_ERROR, pending.kindPosition,
                   "REGISTER kind is not allowed for ports or subprogram signal parameters");
        return;
    } else if (!signalParameter && !port && state.objectClass != OBJECT_SIGNAL) {
        msg_Report(SEVERITY_ERROR, pending.kindPosition,
                   "Guard indication is only allowed for objects of class SIGNAL");
        return;
    }
    const SubtypeIndicationState &indication = gSubtypeIndication;
    if (!state.nameAnalysisOk)
        return;
    // A guarded signal can have several drivers that switch off, so it needs a resolution
    // function, given either in the indication itself or by the subtype it names.
    if (indication.resolution == kVifNullNode && !sem_IsResolvedType(indication.typeMark))
        msg_Report(SEVERITY_ERROR, pending.kindPosition,
                   "Guarded signals must be resolved: %s is not a resolved subtype",
                   msg_ExpandedName(indication.typeMark).c_str());
    // A disconnection specification for all guarded signals of a subtype covers those declared
    // before it, so a further guarded signal of that subtype may not follow.
    if (sem_IsDisconnectedTypeMark(indication.typeMark))
        msg_Report(SEVERITY_ERROR, pending.kindPosition,
                   "Illegal guarded signal declaration: following disconnection specification on "
                   "all guarded signals of subtype %s",
                   msg_ExpandedName(indication.typeMark).c_str());
}

void objtdcl_AnalyzeObjectDecl() {
    AnalysisState &state = gAnalysis;
    PendingObjectDeclaration &pending = gPendingObject;
    const SubtypeIndicationState &indication = gSubtypeIndication;
    int objectClass = state.objectClass;
    if (objectClass == OBJECT_NONE)
        return;
    // Without a usable subtype the nodes cannot be completed. They were already entered by name,
    // so the names are hidden, and the temporary hiding of this declaration is ended before
    // leaving.
    if (!state.nameAnalysisOk || indication.constraint == kVifNullNode) {
        objtdcl_HideAll();
        sem_ResetHiddenEntries();
        return;
    }
    vifNode type = indication.baseType;
    std::string name = msg_ExpandedName(indication.typeMark);
    switch (objectClass) {
    case OBJECT_CONSTANT:
        objtdcl_CheckType(type, name, "constant", false);
        // Only a package declaration may leave out the value. A default that was written but
        // failed analysis still has hasDefault set, so it does not cause this message as well.
        if (!pending.hasDefault && state.unitKind != UNIT_PACKAGE) {
            msg_Report(SEVERITY_ERROR, state.currentPosition,
                       "Missing expression: a deferred constant is only allowed in a package "
                       "declaration");
            objtdcl_HideAll();
            sem_ResetHiddenEntries();
            return;
        }
        break;
    case OBJECT_PARAMETER:
        objtdcl_CheckParameter(type, name);
        break;
    case OBJECT_GENERIC:
    case OBJECT_PORT:
        objtdcl_CheckUnitInterface(type, name);
        break;
    case OBJECT_SIGNAL:
        // An unconstrained signal gets only this message. Constants are not tested this way,
        // because they can take their bounds from their value.
        if (objtdcl_Unconstrained(type, indication.constraint))
            msg_Report(SEVERITY_ERROR, indication.typeMarkPosition,
                       "Subtype %s is unconstrained: variables and signals must be constrained",
                       name.c_str());
        else
            objtdcl_CheckType(type, name, "signal", false);
        break;
    default:
        // Variables and shared variables arrive here. Access types pass without a message, since a
        // variable is the one object that may hold them.
        if (objtdcl_Unconstrained(type, indication.constraint))
            msg_Report(SEVERITY_ERROR, indication.typeMarkPosition,
                       "Subtype %s is unconstrained: variables and signals must be constrained",
                       name.c_str());
        else if (vif_KindOf(type) == va_file_type_decl)
            msg_Report(SEVERITY_ERROR, indication.typeMarkPosition,
                       "%s is a file type: such a type is legal for file objects only",
                       name.c_str());
        else if (type == kVifNullNode || vif_IsMember(va_NATURE_DECL, vif_KindOf(type)))
            msg_Report(SEVERITY_ERROR, indication.typeMarkPosition,
                       "%s is not a legal type for a %s", name.c_str(), "variable");
        break;
    }
    vifNode constraint = indication.constraint;
    vifNode value = pending.hasDefault ? pending.defaultValue : kVifNullNode;
    bool implicitDefault = objectClass == OBJECT_SIGNAL || objectClass == OBJECT_VARIABLE ||
                           objectClass == OBJECT_SHARED_VARIABLE;
    // Signals and variables without a written default get the one the language defines, so
    // "variable v : boolean" starts as false. A written default that failed keeps its null value
    // and is not replaced.
    if (implicitDefault && !pending.hasDefault)
        value = sem_DefaultValueOfSubtype(constraint);
    objtdcl_ForEachObject([&](vifNode inObject, size_t inIndex) {
        // The first object takes the original trees and each later one gets copies, so that no two
        // objects share constraint or value nodes. In "signal a, b : bit := '0'", a holds the
        // parsed literal and b a copy of it.
        if (inIndex != 0) {
            vif_CopyTree(indication.constraint, constraint);
            if (value != kVifNullNode)
                vif_CopyTree(value, value);
        }
        vifSet_has_constraint(inObject, constraint);
        if (objectClass == OBJECT_PARAMETER) {
            vifSet_has_class(inObject, pending.classKeyword);
            vifSet_has_mode(inObject, pending.mode);
            vifSet_has_guarded_kind(inObject, pending.signalKind);
            vifSet_has_default(inObject, value);
            vifSet_has_evaluation_time(inObject, vifEnum::Dynamic_Evaluation);
            vifNode subprogram = state.currentConstruct;
            vifList parameters = vifGet_has_param_s(subprogram);
            vif_Append(parameters, va_subp_param_decl, inObject);
            vifSet_has_param_s(subprogram, parameters);
            subpdcl_CollectParameterType(type);
            // Parameters, like generics and ports below, belong to the interface list of their
            // owner and must not reach the append to the declaration list at the end.
            return;
        }
        if (objectClass == OBJECT_GENERIC || objectClass == OBJECT_PORT) {
            objtdcl_AppendUnitInterface(inObject, value);
            return;
        }
        vifSet_has_value_exp(inObject, value);
        if (objectClass == OBJECT_CONSTANT) {
            // A constant without a value gets this far only in a package declaration. It is listed
            // as deferred in the package and counts as globally static although its value is
            // supplied later, in the body.
            if (!pending.hasDefault) {
                vifNode package = state.libraryUnitNode;
                vifList deferred = vifGet_has_deferred_constant_s(package);
                vif_Append(deferred, va_constant_decl, inObject);
                vifSet_has_deferred_constant_s(package, deferred);
                vifSet_has_evaluation_time(inObject, vifEnum::Globally_Static_Evaluation);
            } else if (value != kVifNullNode) {
                // A constant is as static as its value. Only a locally static one has its value
                // stored now.
                int level = vifGet_has_evaluation_time(value);
                vifSet_has_evaluation_time(inObject, level);
                if (level == vifEnum::Locally_Static_Evaluation)
                    vifSet_has_value(inObject, sem_StaticValueOf(value));
                // A constant of an unconstrained array type takes its bounds from its value.
                // "constant c : bit_vector := "1010"" gets a copy of the literal's constraint and
                // so has four elements.
                if (vif_KindOf(type) == va_unconstrained_array_type_decl &&
                    vif_KindOf(constraint) == va_non_constraint) {
                    vifNode own = kVifNullNode;
                    vif_CopyTree(vifGet_has_constraint(value), own);
                    vifSet_has_constraint(inObject, own);
                }
            } else {
                vifSet_has_evaluation_time(inObject, vifEnum::Dynamic_Evaluation);
            }
            // Comes last in this branch because objtdcl_Complete copies the value, evaluation time
            // and static value that were set just above.
            if (pending.deferred[inIndex] != kVifNullNode)
                objtdcl_Complete(inObject, pending.deferred[inIndex]);
        } else {
            vifSet_has_evaluation_time(inObject, vifEnum::Dynamic_Evaluation);
        }
        if (objectClass == OBJECT_SIGNAL) {
            vifSet_has_guarded_kind(inObject, pending.signalKind);
            vifSet_has_resolution(inObject, indication.resolution);
            std::string simple = vif_Text(vifGet_has_simple_name(vifGet_has_id(inObject)));
            // A signal declared as GUARD in an architecture serves as the guard of the enclosing
            // construct, but only if it is boolean; with another type the construct's guard is set
            // to null. The comparison uses the upper-case simple name.
            if (state.unitKind == UNIT_ARCHITECTURE && simple == "GUARD")
                vifSet_has_guard(state.currentConstruct,
                                 type == state.booleanType ? inObject : kVifNullNode);
        }
        vif_Append(state.currentDeclarationList, va_ITEM, inObject);
    });
    // Interface names stay hidden until their list ends.
    if (objectClass != OBJECT_PARAMETER && objectClass != OBJECT_GENERIC &&
        objectClass != OBJECT_PORT)
        sem_ResetHiddenEntries();
}

// Builds the initial value that VHDL gives an object without one, calling itself for array
// elements and record elements. A null constraint, or a type with no case here such as a file
// type, gives the null node.
vifNode sem_DefaultValueOfSubtype(vifNode inConstraint) {
    vifNode type = inConstraint != kVifNullNode ? vifGet_is_type(inConstraint) : kVifNullNode;
    switch (vif_KindOf(type)) {
    case va_access_type_decl: {
        vifNode null = vif_AllocPermanentNode(va_null_literal);
        vifSet_has_constraint(null, inConstraint);
        vifSet_has_evaluation_time(null, vifEnum::Dynamic_Evaluation);
        return null;
    }
    case va_constrained_array_type_decl:
    case va_unconstrained_array_type_decl: {
        vifNode element = vifGet_has_elem_subtype(type);
        // The element default is built once, because every element of the array starts with the
        // same value and "others" can stand for all of them.
        vifNode value = element != kVifNullNode
                            ? sem_DefaultValueOfSubtype(vifGet_has_constraint(element))
                            : kVifNullNode;
        int highest = value != kVifNullNode ? static_cast<int>(vifGet_has_evaluation_time(value))
                                            : vifEnum::Locally_Static_Evaluation;
        vifNode arrayType = kVifNullNode;
        bool fromIndexConstraint = false;
        std::vector<vifNode> ranges;
        vif_ForEachElement(
            sem_ArrayIndexConstraint(inConstraint, arrayType, fromIndexConstraint),
            [&](vifNode inIndicator) { ranges.push_back(vifGet_has_constraint(inIndicator)); });
        int32_t dimension = 0;
        // Works from the last dimension to the first, wrapping the value so far in another
        // aggregate each time. For an array (1 to 2, 1 to 3) of bit, the first pass builds (others
        // => '0') with dimension number 1, and the second builds (others => (others => '0')) with
        // number 2.
        for (size_t r = ranges.size(); r-- > 0;) {
            vifNode range = ranges[r];
            // An index given by a subtype name has no range of its own, so the range is taken from
            // the constraint of that subtype.
            if (vif_KindOf(range) == va_non_constraint)
                range = vifGet_has_constraint(vifGet_is_subtype(range));
            highest = isstatic_CombineLevels(
                {highest, static_cast<int>(vifGet_has_evaluation_time(range))});
            bool first = r == 0;
            vifNode aggregate =
                vif_AllocPermanentNode(first ? va_named_array_agg : va_named_sub_agg);
            vifNode others = vif_AllocPermanentNode(va_others_agg_assoc);
            vifSet_has_associated_exp(others, value);
            vifList associations = vif_NewList(va_ASSOCIATIONS);
            vif_Append(associations, va_ASSOCIATIONS, others);
            vifSet_has_assoc_s(aggregate, associations);
            vifSet_has_dimension(aggregate, ++dimension);
            vifSet_has_evaluation_time(
                aggregate, isstatic_CombineLevels({vifEnum::Globally_Static_Evaluation,
                                                   vifEnum::Globally_Static_Evaluation, highest}));
            // Only the outermost aggregate has the array's type and gets its constraint, as a
            // copy; the inner ones are merely parts of it.
            if (first) {
                vifNode copy = kVifNullNode;
                vif_CopyTree(inConstraint, copy);
                vifSet_has_constraint(aggregate, copy);
            }
            value = aggregate;
        }
        return value;
    }
    case va_enum_type_decl:
    case va_integer_type_decl:
    case va_floating_type_decl:
    case va_physical_type_decl:
        return sem_DefaultScalarValue(inConstraint);
    case va_record_type_decl: {
        vifNode aggregate = vif_AllocPermanentNode(va_record_agg);
        vifSet_has_constraint(aggregate, inConstraint);
        vifSet_has_evaluation_time(
            aggregate,
            isstatic_CombineLevels({vifEnum::Globally_Static_Evaluation,
                                    vifEnum::Globally_Static_Evaluation,
                                    static_cast<int>(vifGet_has_evaluation_time(inConstraint))}));
        vifList associations = vif_NewList(va_ASSOCIATIONS);
        // The associations are positional, so they must follow the order in which the record type
        // declares its elements.
        vif_ForEachElement(vifGet_has_element_s(type), [&](vifNode inElement) {
            vifNode association = vif_AllocPermanentNode(va_positional_agg_assoc);
            vifSet_has_associated_exp(association,
                                      sem_DefaultValueOfSubtype(vifGet_has_constraint(inElement)));
            vif_Append(associations, va_ASSOCIATIONS, association);
        });
        vifSet_has_assoc_s(aggregate, associations);
        return aggregate;
    }
    default:
        return kVifNullNode;
    }
}

// The default of a scalar is the left bound of its subtype, so "integer range 5 downto 1" starts
// at 5, not at the smallest value. How the bound is expressed depends on the form of the
// constraint and on whether it is locally static.
vifNode sem_DefaultScalarValue(vifNode inConstraint) {
    const AnalysisState &state = gAnalysis;
    int kind = vif_KindOf(inConstraint);
    int level = vifGet_has_evaluation_time(inConstraint);
    auto leftBound = [](vifNode inRange) {
        vifNode copy = kVifNullNode;
        vif_CopyTree(vifGet_has_left_bound(inRange), copy);
        // The copied bound now stands for an implicit value that was not written at that place, so
        // its source position is cleared.
        if (copy != kVifNullNode && vif_HasAttribute(copy, vifAttr_has_srcpos))
            vifSet_has_srcpos(copy, 0);
        return copy;
    };
    auto leftAttribute = [&]() {
        vifList found = kVifEmptyList;
        vifNode left = kVifNullNode;
        // The attribute is used only if the lookup finds exactly one; otherwise the result is
        // null. The node is taken out before the temporary list is freed.
        if (sem_LookupInRegion(state.predefinedAttributeRegion, "LEFT", found) == LOOKUP_SINGLE)
            left = vif_FirstElement(found);
        vif_FreeVolatileList(found);
        return left;
    };
    // A subtype named without a range is given as a reference to its LEFT attribute, for example
    // INTEGER'LEFT. If the subtype is locally static, the value of the bound is stored with the
    // reference too.
    if (kind == va_non_constraint) {
        vifNode reference = vif_AllocPermanentNode(va_simple_attribute_ref);
        vifSet_has_constraint(reference, inConstraint);
        vifSet_has_evaluation_time(reference, level);
        vifNode range = sem_NormalizeRange(sem_EffectiveConstraint(inConstraint));
        if (level == vifEnum::Locally_Static_Evaluation && range != kVifNullNode)
            vifSet_has_value(reference, sem_StaticValueOf(vifGet_has_left_bound(range)));
        vifSet_has_attribute(reference, leftAttribute());
        vifNode subtype = vifGet_is_subtype(inConstraint);
        vifSet_has_attribute_prefix(reference,
                                    sem_NewNamedEntity(subtype, msg_NodePosition(subtype)));
        return reference;
    }
    if (kind == va_index_constraint) {
        vifNode first = vif_FirstElement(vifGet_has_index_range_s(inConstraint));
        return first != kVifNullNode ? sem_DefaultScalarValue(vifGet_has_constraint(first))
                                     : kVifNullNode;
    }
    bool attribute =
        kind == va_range_attribute_constraint || kind == va_reverse_range_attribute_constraint;
    // With a locally static constraint the range can be normalized now and its left bound copied
    // directly. If no range results, the null node is returned.
    if (level == vifEnum::Locally_Static_Evaluation) {
        vifNode range = sem_NormalizeRange(inConstraint);
        return range != kVifNullNode ? leftBound(range) : kVifNullNode;
    }
    if (attribute) {
        vifNode reference = vif_AllocPermanentNode(va_indexed_attribute_ref);
        vifSet_has_attribute(reference, leftAttribute());
        vifNode index = kVifNullNode;
        vif_CopyTree(vifGet_has_index(inConstraint), index);
        vifSet_has_index(reference, index);
        vifSet_has_constraint(reference, inConstraint);
        vifSet_has_evaluation_time(reference, level);
        vifSet_has_attribute_prefix(reference, vifGet_has_attribute_prefix(inConstraint));
        return reference;
    }
    return leftBound(inConstraint);
}
