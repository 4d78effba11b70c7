// The association rules of formals: texts, modes, unassociated and unconnected formals.
#include "vhdl_analyser/semantics_sm/lstasso1.h"

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Decides whether an actual may be associated with a generic, port or subprogram parameter, and
// whether a formal may be left without one. lstasso1_CheckActual sends OPEN to the rule for
// formals without actual and other actuals to the check for the formal's kind. The port, signal
// and variable checks first look for an object of the wanted class and otherwise go through
// lstasso1_CheckActualClass, which may put a conversion node in place of a call or type
// conversion. Modes are then compared in lstasso1_CheckModes. Callers must go on with the returned
// node, because it may differ from the one they passed.
const char *const kSource = "semantics_sm/lstasso1";

// A plain flag with no nesting count: one call with false turns the mode checks on again, however
// many calls with true came before it.
bool gModeChecksSuspended = false;

// The simple name of a declaration's symbol entry, or an empty text.
std::string lstasso1_NameOf(vifNode inDeclaration) {
    // The attribute is tested before it is read because not every node kind carries has_id. A
    // declaration without a name gives an empty text, so a message can still be built.
    if (inDeclaration == kVifNullNode || !vif_HasAttribute(inDeclaration, vifAttr_has_id))
        return std::string();
    SymbolEntry entry = vifGet_has_id(inDeclaration);
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : std::string();
}

const char *lstasso1_ModeWord(int inMode) {
    switch (inMode) {
    case vifEnum::In_Mode:
        return "IN";
    case vifEnum::Inout_Mode:
        return "INOUT";
    case vifEnum::Buffer_Mode:
        return "BUFFER";
    case vifEnum::Out_Mode:
        return "OUT";
    default:
        return "LINKAGE";
    }
}

bool lstasso1_IsUnconstrainedArray(vifNode inFormal) {
    // A formal without a constraint counts as constrained. The kind is tested on what
    // sem_EffectiveConstraint returns, not on the constraint node stored at the formal.
    vifNode constraint = vifGet_has_constraint(inFormal);
    return constraint != kVifNullNode &&
           vif_KindOf(sem_EffectiveConstraint(constraint)) == va_non_constraint;
}

bool lstasso1_HasDefault(vifNode inFormal) {
    return vif_HasAttribute(inFormal, vifAttr_has_default) &&
           vifGet_has_default(inFormal) != kVifNullNode;
}

// Why a formal may not be left without actual.
enum T_LeftReason { LEFT_ALLOWED, LEFT_NO_DEFAULT, LEFT_UNCONSTRAINED };

// An input port or any other formal needs a default; another port must be constrained.
T_LeftReason lstasso1_LeftWithoutActual(vifNode inFormal) {
    // The default is tested before the constraint, so the first failing rule gives the reason. An
    // IN port without default gives LEFT_NO_DEFAULT even when its array type is unconstrained. An
    // OUT port of such a type skips the default rule and gives LEFT_UNCONSTRAINED. A generic with
    // a default is allowed whatever its type.
    int kind = vif_KindOf(inFormal);
    if (kind != va_port_decl && kind != va_generic_param_decl && kind != va_subp_param_decl) {
        sem_RuleNotImplemented(kSource, __LINE__);
        return LEFT_ALLOWED;
    }
    bool isPort = kind == va_port_decl;
    // The test on isPort comes first, so the mode is read for ports only; generics and subprogram
    // parameters need a default in any mode.
    if ((!isPort || vifGet_has_mode(inFormal) == vifEnum::In_Mode) &&
        !lstasso1_HasDefault(inFormal))
        return LEFT_NO_DEFAULT;
    if (isPort && lstasso1_IsUnconstrainedArray(inFormal))
        return LEFT_UNCONSTRAINED;
    return LEFT_ALLOWED;
}

// A formal left without actual: the error at the position and its follow-up line at the formal,
// in one message group.
void lstasso1_ReportLeftFormal(vifNode inFormal, uint32_t inPosition, const std::string &inText,
                               const std::string &inFollowUp) {
    // Both lines belong to one group, so each begin needs its end. The finished texts go through
    // "%s" because a VHDL extended identifier may hold a percent sign, which would otherwise be
    // read as a format.
    msg_BeginGroup();
    msg_Report(SEVERITY_ERROR, inPosition, "%s", inText.c_str());
    msg_SemanticError(inFormal, "%s", inFollowUp.c_str());
    msg_EndGroup();
}

// Whether the name denotes an object of the class (2 signal or port, 3 variable).
bool lstasso1_NamesObjectOfClass(int inClass, vifNode inName) {
    // Every class other than Signal_Object is tested as a variable, so callers may pass only these
    // two classes.
    return inClass == vifEnum::Signal_Object ? sem_DenotedSignal(inName) != kVifNullNode
                                             : sem_DenotedVariable(inName) != kVifNullNode;
}

// The actual of a call's single association, or null when it has none or several.
vifNode lstasso1_SingleActual(vifNode inCall) {
    // The count goes on after the first association so that a second one is noticed. For f(a, b)
    // the actual found is a, but the count ends at 2 and the result is null.
    int count = 0;
    vifNode actual = kVifNullNode;
    vif_ForEachElement(vifGet_has_assoc_s(inCall), [&](vifNode inAssociation) {
        if (count++ == 0)
            actual = vifGet_has_actual(inAssociation);
    });
    return count == 1 ? actual : kVifNullNode;
}

// True for the two nodes that lstasso1_CheckActualClass builds, not for the plain call or type
// conversion they replace. The callers use it to tell a successful replacement from an actual
// returned after an error.
bool lstasso1_IsConversionNode(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    return kind == va_conversion_function_on_assoc || kind == va_type_conversion_on_assoc;
}

// A conversion on an actual lets the formal be read through it only: a formal that is written
// cannot take one, nor can OPEN be converted.
void lstasso1_CheckConvertedActual(vifNode inFormal, vifNode inConverted, const char *inWhat,
                                   uint32_t inPosition) {
    // The two tests are independent, so an OUT formal with a converted OPEN gets both errors.
    // INOUT and LINKAGE pass here; lstasso2_CheckPairTypes checks the types of their conversions.
    // Nothing is returned, and the caller keeps the conversion node even after an error.
    int mode = vifGet_has_mode(inFormal);
    if (mode == vifEnum::Buffer_Mode || mode == vifEnum::Out_Mode)
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Illegal %s on actual: formal %s should be of mode IN, INOUT or LINKAGE", inWhat,
                   lstasso1_InterfaceText(inFormal).c_str());
    if (vif_KindOf(inConverted) == va_unconnected)
        msg_Report(SEVERITY_ERROR, inPosition, "Illegal %s on actual OPEN", inWhat);
}

// The object inside a conversion node, or the actual itself.
vifNode lstasso1_ConvertedName(vifNode inActual) {
    return lstasso1_IsConversionNode(inActual) ? vifGet_has_converted_exp(inActual) : inActual;
}

// The mode check against the interface object the name reaches, when it reaches one.
void lstasso1_CheckModesOfName(vifNode inFormal, vifNode inName, uint32_t inPosition) {
    // An actual that reaches no interface object, such as a signal declared in the architecture,
    // has no mode to compare and passes. While gAnalysis.readingFormalPart is set the comparison
    // is also left out, in addition to the flag tested in lstasso1_CheckModes.
    vifNode object = sem_DenotedInterfaceObject(inName);
    if (object != kVifNullNode && !gAnalysis.readingFormalPart)
        lstasso1_CheckModes(inFormal, object, inPosition);
}

bool lstasso1_IsStaticExpression(vifNode inActual) {
    // A node without an evaluation time counts as not static, so a generic's actual of such a kind
    // is reported and a port's actual goes on to the signal rules.
    if (!vif_HasAttribute(inActual, vifAttr_has_evaluation_time))
        return false;
    int level = vifGet_has_evaluation_time(inActual);
    return level == vifEnum::Locally_Static_Evaluation ||
           level == vifEnum::Globally_Static_Evaluation;
}

// A port's actual: a static expression for an input port, else a signal, terminal or quantity
// (possibly converted) with a static name.
vifNode lstasso1_CheckPortActual(vifNode inFormal, vifNode inActual, uint32_t inPosition) {
    // This must come before the search for a signal, because a static expression such as '0' names
    // no object and would be reported as one of the wrong class. Under VHDL'87 the expression is
    // an error, but it is returned all the same so that analysis can go on.
    if (vifGet_has_mode(inFormal) == vifEnum::In_Mode && lstasso1_IsStaticExpression(inActual)) {
        if (!gAnalysis.languageIs93)
            msg_Report(SEVERITY_ERROR, inPosition,
                       "[Legal in VHDL'93] Expression as actual of port map is illegal in VHDL'87");
        return inActual;
    }
    vifNode result = inActual;
    // Only an actual that names none of the three classes directly needs the class check. That
    // check either builds a conversion node or has already reported an error, so any other result
    // returns at once and the actual is not reported twice.
    if (sem_DenotedSignal(inActual) == kVifNullNode &&
        sem_DenotedTerminal(inActual) == kVifNullNode &&
        sem_DenotedQuantity(inActual) == kVifNullNode) {
        result = lstasso1_CheckActualClass(vifEnum::Signal_Object, inFormal, inActual);
        if (!lstasso1_IsConversionNode(result))
            return result;
    }
    // From here the rules apply to the object inside a conversion: for conv(s) the static name and
    // the mode are tested on s, while the conversion node itself is returned.
    vifNode name = lstasso1_ConvertedName(result);
    if (!isstatic_IsStaticPrefix(name)) {
        msg_Report(SEVERITY_ERROR, inPosition, "Actual signal must have a static name");
        return result;
    }
    // Terminals have no direction, so the mode comparison is left to signals and quantities.
    if (sem_DenotedTerminal(name) == kVifNullNode)
        lstasso1_CheckModesOfName(inFormal, name, inPosition);
    return result;
}

// A subprogram parameter's actual, by the parameter's class.
vifNode lstasso1_CheckParameterActual(vifNode inFormal, vifNode inActual, uint32_t inPosition) {
    switch (vifGet_has_class(inFormal)) {
    case vifEnum::Constant_Object: {
        // A constant parameter takes any expression, so no class is demanded. The reference check
        // runs only when the actual names an object, and the mode check passes when it reaches no
        // interface object.
        vifNode object = sem_DenotedObjectOfName(inActual);
        if (object != kVifNullNode)
            sem_CheckObjectReference(object, inPosition);
        lstasso1_CheckModesOfName(inFormal, inActual, inPosition);
        return inActual;
    }
    case vifEnum::Signal_Object: {
        vifNode signal = sem_DenotedSignal(inActual);
        if (signal == kVifNullNode) {
            // A conversion is never accepted for a signal parameter, yet the class check still
            // runs: it reports an unsuitable actual in its own words. When it succeeds in building
            // a conversion node, the error follows here, so the path ends with an error either
            // way.
            vifNode result = lstasso1_CheckActualClass(vifEnum::Signal_Object, inFormal, inActual);
            if (lstasso1_IsConversionNode(result))
                msg_Report(SEVERITY_ERROR, inPosition,
                           "Type conversion is not allowed when formal is a subprogram signal "
                           "parameter");
            return result;
        }
        sem_CheckObjectReference(signal, inPosition);
        if (!isstatic_IsStaticPrefix(inActual))
            msg_Report(SEVERITY_ERROR, inPosition, "Actual signal must have a static name");
        lstasso1_CheckModesOfName(inFormal, inActual, inPosition);
        return inActual;
    }
    case vifEnum::Variable_Object: {
        vifNode result = inActual;
        // VHDL'87 counts files among the variables, so there a file is taken as it is. Under
        // VHDL'93 the same file goes to the class check and is reported as not being a variable.
        if (sem_DenotedVariable(inActual) == kVifNullNode &&
            (gAnalysis.languageIs93 || sem_DenotedFile(inActual) == kVifNullNode)) {
            result = lstasso1_CheckActualClass(vifEnum::Variable_Object, inFormal, inActual);
            if (!lstasso1_IsConversionNode(result))
                return result;
        }
        vifNode name = lstasso1_ConvertedName(result);
        lstasso1_CheckModesOfName(inFormal, name, inPosition);
        // The object is looked up again on the inner name, since the actual may be a conversion
        // around the variable. A file accepted under VHDL'87 gives null here and skips the
        // reference check.
        vifNode variable = sem_DenotedVariable(name);
        if (variable != kVifNullNode)
            sem_CheckObjectReference(variable, inPosition);
        return result;
    }
    case vifEnum::Quantity_Object:
    case vifEnum::Terminal_Object:
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Quantities and terminals are not allowed as parameter for subprogram calls");
        return inActual;
    case vifEnum::File_Object: {
        vifNode file = sem_DenotedFile(inActual);
        // An actual that is no file leaves this branch before the mode and reference checks,
        // whether it was reported or accepted as a variable.
        if (file == kVifNullNode) {
            // The extended '87 language takes a variable for a file.
            if (gAnalysis.languageIs93 || !gAnalysis.languageExtended ||
                sem_DenotedVariable(inActual) == kVifNullNode)
                msg_Report(SEVERITY_ERROR, inPosition, "Actual must be a file");
            return inActual;
        }
        lstasso1_CheckModesOfName(inFormal, inActual, inPosition);
        sem_CheckObjectReference(file, inPosition);
        return inActual;
    }
    default:
        sem_RuleNotImplemented(kSource, __LINE__);
        return inActual;
    }
}

} // namespace

vifNode lstasso1_ActualObject(vifNode inActual) {
    // Works down through conversions until a name is reached. For integer(f(s)) the type
    // conversion leads to the call, its single actual leads to s, and the declaration of s is
    // returned. Indexed, selected and slice names come back as the name node, not as a
    // declaration, so callers must be ready for both. A call with two actuals gives null.
    switch (vif_KindOf(inActual)) {
    case va_general_used_object:
        return vifGet_has_obj_def(inActual);
    case va_indexed:
    case va_selected_element:
    case va_slice:
        return inActual;
    case va_func_call: {
        vifNode converted = lstasso1_SingleActual(inActual);
        return converted != kVifNullNode ? lstasso1_ActualObject(converted) : kVifNullNode;
    }
    case va_type_conversion:
        return lstasso1_ActualObject(vifGet_has_converted_exp(inActual));
    default:
        return kVifNullNode;
    }
}

vifNode lstasso1_CheckActual(vifNode inFormal, vifNode inActual) {
    uint32_t position = msg_NodePosition(inActual);
    // OPEN is handled before the formal's kind is looked at, because one rule serves generics,
    // ports and parameters alike. The rule reports its own errors, so its result is not needed
    // here.
    if (vif_KindOf(inActual) == va_unconnected) {
        lstasso1_CheckOpenElement(inFormal, position, true);
        return inActual;
    }
    switch (vif_KindOf(inFormal)) {
    case va_generic_param_decl:
        if (!lstasso1_IsStaticExpression(inActual))
            msg_Report(SEVERITY_ERROR, position, "Expression must be static");
        return inActual;
    case va_port_decl:
        return lstasso1_CheckPortActual(inFormal, inActual, position);
    case va_subp_param_decl:
        return lstasso1_CheckParameterActual(inFormal, inActual, position);
    default:
        sem_RuleNotImplemented(kSource, __LINE__);
        return inActual;
    }
}

vifNode lstasso1_CheckActualClass(int inClass, vifNode inFormal, vifNode inActual) {
    const char *classWord = inClass == vifEnum::Signal_Object ? "signal or port" : "variable";
    uint32_t position = msg_NodePosition(inActual);
    // The callers come here only when the actual does not itself name an object of the class. That
    // is why a kind that is no conversion goes straight to an error in the default branch.
    switch (vif_KindOf(inActual)) {
    case va_func_call: {
        vifNode converted = lstasso1_SingleActual(inActual);
        // OPEN is let through as the converted operand so that lstasso1_CheckConvertedActual can
        // report it with the more exact message about OPEN.
        if (converted == kVifNullNode || (vif_KindOf(converted) != va_unconnected &&
                                          !lstasso1_NamesObjectOfClass(inClass, converted))) {
            msg_Report(SEVERITY_ERROR, position,
                       "Illegal conversion function: expecting single parameter of class %s",
                       classWord);
            return inActual;
        }
        // The call node is left unchanged; the new node takes over its function name, constraint
        // and single actual. It is returned even when the check after it reports an error.
        vifNode node = vif_AllocPermanentNode(va_conversion_function_on_assoc);
        vifSet_has_convert_func_name(node, vifGet_has_func_name(inActual));
        vifSet_has_constraint(node, vifGet_has_constraint(inActual));
        vifSet_has_converted_exp(node, converted);
        lstasso1_CheckConvertedActual(inFormal, converted, "conversion function", position);
        return node;
    }
    case va_type_conversion: {
        // The language is tested before the operand, so a type conversion under VHDL'87 gives this
        // error alone.
        if (!gAnalysis.languageIs93) {
            msg_Report(SEVERITY_ERROR, position,
                       "[Legal in VHDL'93] Actual type conversion with type mark is illegal in "
                       "VHDL'87");
            return inActual;
        }
        vifNode converted = vifGet_has_converted_exp(inActual);
        if (vif_KindOf(converted) != va_unconnected &&
            !lstasso1_NamesObjectOfClass(inClass, converted)) {
            msg_Report(SEVERITY_ERROR, position,
                       "Illegal type conversion: converted object should be a %s", classWord);
            return inActual;
        }
        vifNode node = vif_AllocPermanentNode(va_type_conversion_on_assoc);
        vifSet_has_constraint(node, vifGet_has_constraint(inActual));
        vifSet_has_converted_exp(node, converted);
        lstasso1_CheckConvertedActual(inFormal, converted, "type conversion", position);
        return node;
    }
    default:
        // An IN port under VHDL'93 also accepts a static expression, so its message has to offer
        // that choice; all other formals get the wording with the class only.
        if (gAnalysis.languageIs93 && vif_KindOf(inFormal) == va_port_decl &&
            vifGet_has_mode(inFormal) == vifEnum::In_Mode)
            msg_Report(SEVERITY_ERROR, position,
                       "Actual must be a signal (or port) or a globally static expression");
        else
            msg_Report(SEVERITY_ERROR, position,
                       "Actual must be a %s (or a type conversion on a %s)", classWord, classWord);
        return inActual;
    }
}

std::string lstasso1_InterfaceText(vifNode inFormal) {
    vifNode object =
        vif_KindOf(inFormal) == va_general_used_object ? vifGet_has_obj_def(inFormal) : inFormal;
    // Whatever is neither a generic nor a port is called a parameter. A port named clk gives "port
    // clk".
    const char *kind = vif_KindOf(object) == va_generic_param_decl ? "generic "
                       : vif_KindOf(object) == va_port_decl        ? "port "
                                                                   : "parameter ";
    return kind + lstasso1_NameOf(object);
}

std::string lstasso1_RegionText(vifNode inRegion) {
    switch (vif_KindOf(inRegion)) {
    case va_func_decl:
    case va_implicit_func_decl:
        return "function " + lstasso1_NameOf(inRegion);
    case va_proc_decl:
    case va_implicit_proc_decl:
        return "procedure " + lstasso1_NameOf(inRegion);
    case va_component_decl:
        return "component " + lstasso1_NameOf(inRegion);
    case va_entity_decl:
        return "entity " + lstasso1_NameOf(inRegion);
    // A block has its name on the label, not on the statement node, so the label is passed on.
    case va_block_stm:
        return "block " + lstasso1_NameOf(vifGet_has_label(inRegion));
    default:
        sem_RuleNotImplemented(kSource, __LINE__);
        return std::string();
    }
}

void lstasso1_SuspendModeChecks(bool inSuspended) {
    gModeChecksSuspended = inSuspended;
}

void lstasso1_CheckModes(vifNode inFormal, vifNode inActualObject, uint32_t inPosition) {
    // Tested first, so nothing is read or reported while a formal part is still being resolved.
    if (gModeChecksSuspended)
        return;
    int formalMode = vifGet_has_mode(inFormal);
    int actualMode = vifGet_has_mode(inActualObject);
    // Port to port is the strict case: INOUT and BUFFER formals need an actual port of the same
    // mode. In other pairings they take any mode but LINKAGE. A BUFFER port therefore passes for
    // an INOUT parameter, but for an INOUT port it is reported with INOUT as the expected mode.
    bool bothPorts =
        vif_KindOf(inFormal) == va_port_decl && vif_KindOf(inActualObject) == va_port_decl;
    bool anyButLinkage = !bothPorts && actualMode != vifEnum::Linkage_Mode;
    const char *expected = nullptr;
    switch (formalMode) {
    case vifEnum::In_Mode:
        if (actualMode == vifEnum::In_Mode || actualMode == vifEnum::Inout_Mode ||
            actualMode == vifEnum::Buffer_Mode)
            return;
        expected = "IN, INOUT or BUFFER";
        break;
    case vifEnum::Inout_Mode:
    case vifEnum::Buffer_Mode:
        if (actualMode == formalMode || anyButLinkage)
            return;
        expected = bothPorts ? lstasso1_ModeWord(formalMode) : "IN, INOUT, OUT or BUFFER";
        break;
    // A BUFFER actual passes for an OUT formal unless both are ports, and the expected text
    // follows the same split.
    case vifEnum::Out_Mode:
        if (actualMode == vifEnum::Out_Mode || actualMode == vifEnum::Inout_Mode ||
            (!bothPorts && actualMode == vifEnum::Buffer_Mode))
            return;
        expected = bothPorts ? "OUT or INOUT" : "OUT, INOUT or BUFFER";
        break;
    case vifEnum::Linkage_Mode:
        return;
    default:
        sem_RuleNotImplemented(kSource, __LINE__);
        return;
    }
    // Each text is owned, so the formal's and the actual's names both show.
    std::string formal = lstasso1_InterfaceText(inFormal);
    // A generic given to a formal that is not of mode IN is called just "parameter", without its
    // name: for an OUT parameter the message reads "actual parameter must be of mode OUT, INOUT or
    // BUFFER".
    std::string actual = formalMode != vifEnum::In_Mode && !bothPorts &&
                                 vif_KindOf(inActualObject) == va_generic_param_decl
                             ? std::string("parameter")
                             : lstasso1_InterfaceText(inActualObject);
    msg_Report(SEVERITY_ERROR, inPosition, "Formal %s is of mode %s: actual %s must be of mode %s",
               formal.c_str(), lstasso1_ModeWord(formalMode), actual.c_str(), expected);
}

int lstasso1_CheckUnassociated(vifNode inFormal, uint32_t inPosition, bool inReport) {
    // The reason is worked out once and serves both uses: without reporting, the caller only
    // learns 1 or 0, which lets lstasso2 weigh overloaded candidates without messages; with
    // reporting, the reason picks the text.
    T_LeftReason reason = lstasso1_LeftWithoutActual(inFormal);
    if (reason == LEFT_ALLOWED || !inReport)
        return reason == LEFT_ALLOWED;
    std::string formal = "Formal " + lstasso1_InterfaceText(inFormal);
    if (reason == LEFT_UNCONSTRAINED)
        lstasso1_ReportLeftFormal(inFormal, inPosition,
                                  formal + " has not been associated and is unconstrained",
                                  formal + " is unconstrained: it cannot be unassociated...");
    else if (vifGet_has_class(inFormal) == vifEnum::Terminal_Object)
        // The message says "port" itself: the bare name, not the interface text.
        lstasso1_ReportLeftFormal(inFormal, inPosition,
                                  "Terminal port " + lstasso1_NameOf(inFormal) +
                                      " has not been associated",
                                  "The terminal declared at this line must be associated");
    else
        lstasso1_ReportLeftFormal(inFormal, inPosition,
                                  formal + " has not been associated and has no default value",
                                  formal + " has no default value: it cannot be unassociated...");
    return 0;
}

int lstasso1_CheckOpenElement(vifNode inFormal, uint32_t inPosition, bool inReport) {
    // Uses the same reason as lstasso1_CheckUnassociated, so leaving a formal out and giving it
    // OPEN are allowed in the same cases; only the wording differs.
    T_LeftReason reason = lstasso1_LeftWithoutActual(inFormal);
    if (reason == LEFT_ALLOWED || !inReport)
        return reason == LEFT_ALLOWED;
    std::string name = lstasso1_InterfaceText(inFormal);
    if (reason == LEFT_UNCONSTRAINED)
        lstasso1_ReportLeftFormal(
            inFormal, inPosition,
            "Illegal unconnected element: formal " + name + " is unconstrained",
            "Formal " + name + " is unconstrained: it cannot be unconnected...");
    else
        lstasso1_ReportLeftFormal(
            inFormal, inPosition,
            "Illegal unconnected element: formal " + name + " has no default value",
            "Formal " + name + " has no default value: it cannot be unconnected...");
    return 0;
}

int sem_CheckAllFormalsAssociated(vifList inFormals, vifList inAssociations, uint32_t inPosition,
                                  bool inReport) {
    // Each formal is compared with all associations, and the loop does not stop at the first
    // failure, so every formal wrongly left out gets its own message. With an empty association
    // list every formal must be one that can stay unassociated.
    int passed = 1;
    vif_ForEachElement(inFormals, [&](vifNode inFormal) {
        bool named = false;
        vif_ForEachElement(inAssociations, [&](vifNode inAssociation) {
            named =
                named || sem_InterfaceObjectOfFormal(vifGet_has_formal(inAssociation)) == inFormal;
        });
        if (!named && lstasso1_CheckUnassociated(inFormal, inPosition, inReport) == 0)
            passed = 0;
    });
    return passed;
}
