// The port and parameter entry points of a module's unit. The kernel names an instance's
// parameter values and port connections before the instance exists, so the unit keeps them in
// statics of its class; Elaborate builds the missing port objects and binds the ports once the
// instance is made. And the destructor, which frees the port objects the unit made itself.
#include <string>
#include <vector>

#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/unit_frame.h"
#include "verilog_compiler/tree/tree.h"

namespace {

struct switches_Port {
    V2K_Object *mItem;
    // Not null in a collected entry, since switches_Ports leaves out names without a binding. Its
    // name() is the source name that callers pass in.
    V2K_Binding *mBinding;
    // Null for a port without a range. All names of one declaration share it, so in "input [7:0]
    // a, b" both entries point to the same node.
    V2K_Object *mRange;
    // The generated name, used as the ending of the class members: smPo, smPoF_, smPoT_, smPoA_
    // and smPoE_ for the statics and mPo for the instance.
    const char *mName;
};

struct switches_Parameter {
    // Its right side is the default value that switches_DefaultValue writes out.
    V2K_Assign *mAssignment;
    V2K_Binding *mBinding;
    const char *mName;
    // The run-time value class.
    const char *mType;
    // Chooses in SetGeneric between a vdtLogicVector made from the long argument and a vdtReal
    // made from the double.
    bool mVector;
    // The value kind of an untyped parameter's default; -1 for a typed parameter.
    int mUntypedKind;
};

// The declared ports of the module's items in item order; an item that is not an identifier
// or array identifier stops the build.
std::vector<switches_Port> switches_Ports(V2K_Node *inItems) {
    // The order is that of the declarations, which can differ from the module's port list. That
    // does no harm, as SetPort finds ports by name and positions are resolved by GetPortName from
    // the list itself.
    std::vector<switches_Port> ports;
    for (size_t i = 0; i < inItems->childCount(); i++) {
        V2K_Object *item = inItems->child(i);
        if (item == nullptr || (item->kind() != V2K_INPUT_DECL && item->kind() != V2K_OUTPUT_DECL &&
                                item->kind() != V2K_INOUT_DECL))
            continue;
        auto *declaration = static_cast<V2K_Declaration *>(item);
        V2K_Node *names = V2K_AsNode(declaration->getItems());
        // A declaration without a name list makes the condition false at once and contributes no
        // ports.
        for (size_t j = 0; names != nullptr && j < names->childCount(); j++) {
            V2K_Object *name = names->child(j);
            if (name == nullptr)
                continue;
            V2K_Binding *binding = nullptr;
            if (name->kind() == V2K_ID)
                binding = static_cast<V2K_Id *>(name)->getBinding();
            else if (name->kind() == V2K_ARRAY_ID)
                binding = static_cast<V2K_ArrayId *>(name)->getBinding();
            else {
                V2K_ReportInternal(name);
                VERILOG_Fail<VERILOG_BadNodeType>(item, "bad node type\n");
            }
            // A name without a binding has no generated name to build members from, so it gets no
            // entry.
            if (binding != nullptr)
                ports.push_back(
                    {name, binding, declaration->getRange(), binding->getGeneratedName()});
        }
    }
    return ports;
}

// The parameters of the module's items in item order, checked as every pass checks them.
std::vector<switches_Parameter> switches_Parameters(V2K_Node *inItems) {
    std::vector<switches_Parameter> parameters;
    for (size_t i = 0; i < inItems->childCount(); i++) {
        V2K_Object *item = inItems->child(i);
        if (item == nullptr || item->kind() != V2K_PARAM_DECL)
            continue;
        auto *declaration = static_cast<V2K_Declaration *>(item);
        // A parameter without a binding is left out, so it gets neither a position in
        // GetGenericName nor a branch in SetGeneric.
        VERILOG_EachParameter(*declaration, [&](V2K_Assign &ioAssignment, V2K_Binding *binding) {
            if (binding == nullptr)
                return;
            V2K_Assign *assignment = &ioAssignment;
            const char *type = VERILOG_ParameterValueType(*assignment, binding->typeCode());
            int untyped = -1;
            // The default's kind stands in for the missing type. SetGeneric checks the incoming
            // kind word just for entries where this is not -1.
            if (binding->typeCode() == V2K_TYPE_ABSENT || binding->typeCode() == V2K_TYPE_NONE)
                untyped = VERILOG_DefaultValueKind(*assignment);
            // The fourth letter of the type name tells the two classes apart: 'L' in
            // vdtLogicVector against 'R' in vdtReal. A new value class would have to respect this
            // test.
            parameters.push_back(
                {assignment, binding, binding->getGeneratedName(), type, type[3] == 'L', untyped});
        });
    }
    return parameters;
}

// The parameter's default value as a run-time value: a constant as its literal text.
void switches_DefaultValue(VERILOG_GenerationContext &ioContext, const switches_Parameter &inP) {
    // The static is overwritten without a delete, so the text around it must have made sure that
    // the old pointer is NULL or no longer this unit's to free.
    PrintfContext(ioContext, "c%s::sm%s = new %s(", ioContext.mClassName, inP.mName, inP.mType);
    inP.mAssignment->getRight()->emitExpression(ioContext);
    PrintfContext(ioContext, ");\n");
}

void switches_ElaborationError(VERILOG_GenerationContext &ioContext, const char *inWhat) {
    // The doubled percent sign survives generation and is filled at run time from inHierName, so
    // this text fits just inside functions with such an argument, as SetGeneric and SetPort have.
    PrintfContext(ioContext,
                  "KORVA_VERILOG_Error(\"unable to elaborate instance '%%s' of %s '%s'\\n\", "
                  "inHierName);\n",
                  inWhat, VERILOG_EscapeText(ioContext.mModuleName, true));
}

const char *switches_KindName(int inKind) {
    switch (inKind) {
    case V2K_VALUE_STRING:
        return "ASCIISTR";
    case V2K_VALUE_BASED:
        return "BASEDNUM";
    case V2K_VALUE_INTEGER:
        return "INTEGER";
    case V2K_VALUE_REAL:
        return "REAL";
    default:
        return "MINTYPMAX";
    }
}

void switches_GetGenericName(VERILOG_GenerationContext &ioContext,
                             const std::vector<switches_Parameter> &inParameters) {
    PrintfContext(ioContext, "const char *%s_GetGenericName(short inIndex)\n{\n",
                  ioContext.mUnitName.c_str());
    // Without parameters the switch is left out and the function consists of the final return
    // NULL.
    if (!inParameters.empty()) {
        PrintfContext(ioContext, "switch (inIndex) {\n");
        // Positions start at 0 and follow the collected order, which is what a positional value's
        // index in the instance text refers to.
        long index = 0;
        for (const switches_Parameter &p : inParameters)
            PrintfContext(ioContext, "case %ld: return \"%s\";\n", index++,
                          VERILOG_EscapeText(p.mBinding->name(), true));
        PrintfContext(ioContext, "default:break;\n}\n");
    }
    PrintfContext(ioContext, "return NULL;\n}\n");
}

void switches_GetPortName(VERILOG_GenerationContext &ioContext, V2K_DesignUnit &inModule) {
    PrintfContext(ioContext, "const char *%s_GetPortName(short inIndex)\n{\n",
                  ioContext.mUnitName.c_str());
    V2K_Node *ports = V2K_AsNode(inModule.getPortList());
    // The cases are collected first, so the switch is written when there is at least one of them.
    std::string cases;
    for (size_t i = 0; ports != nullptr && i < ports->childCount(); i++) {
        V2K_Object *port = ports->child(i);
        // A gap in the list still uses up its number: in (a, , c) the names are returned for 1 and
        // 3, and 2 gives NULL.
        if (port == nullptr)
            continue;
        if (port->kind() == V2K_NAMED_PORT)
            VERILOG_Fail<VERILOG_Unsupported>(
                &inModule, "named port declaration not yet supported in module declaration\n");
        // A V2K_PORT node wraps its expression as the first child; in the other form the list
        // entry is the expression. A wrapper without an expression is skipped like a gap.
        V2K_Object *expression = port->kind() == V2K_PORT ? V2K_AsNode(port)->childOrNull(0) : port;
        if (expression == nullptr)
            continue;
        // A port of the list must be one plain name, because callers look ports up by a single
        // name. A concatenation or select in the module header stops the build.
        if (expression->kind() != V2K_ID)
            VERILOG_Fail<VERILOG_Unsupported>(
                &inModule, "only simple identifier is supported as port declaration\n");
        // Numbering starts at 1, matching the instance text, which asks for its position plus one.
        cases += "case " + std::to_string(i + 1) + ": return \"" +
                 VERILOG_EscapeText(static_cast<V2K_Id *>(expression)->getName(), true) + "\";\n";
    }
    if (!cases.empty())
        PrintfContext(ioContext, "switch (inIndex) {\n%sdefault:break;\n}\n", cases.c_str());
    PrintfContext(ioContext, "return NULL;\n}\n");
}

void switches_InitStaticGenericPort(VERILOG_GenerationContext &ioContext,
                                    const std::vector<switches_Port> &inPorts,
                                    const std::vector<switches_Parameter> &inParameters) {
    const char *unit = ioContext.mUnitName.c_str();
    const char *cls = ioContext.mClassName;
    // The first generic sets its mode bit and goes on to fill in defaults; later ones return
    // early. A first port after generics sets its own bit and returns, so the values set so far
    // survive. A first port without generics also fills in the defaults, and a generic after a
    // port is an error. A reset goes on to the clean-up below.
    PrintfContext(ioContext,
                  "static short %s_InitStaticGenericPort(short inMode)\n{\n"
                  "if ((inMode == MODE_GENERIC) && (c%s::smPortGenericMode & MODE_PORT)) {\n"
                  "KORVA_VERILOG_Error(\"unable to set generic after setting port\\n\");\n"
                  "return false;\n}\n"
                  "if (inMode & c%s::smPortGenericMode) return true;\nswitch (inMode) {\n"
                  "case MODE_GENERIC:\nif (c%s::smPortGenericMode & MODE_PORT) {\n"
                  "KORVA_VERILOG_Error(\"unable to set generic after setting port\\n\");\n"
                  "return false;\n}\nc%s::smPortGenericMode |= MODE_GENERIC;\nbreak;\n"
                  "case MODE_PORT:\nc%s::smPortGenericMode |= MODE_PORT;\n"
                  "if (c%s::smPortGenericMode & MODE_GENERIC) {\nreturn true;\n}\nbreak;\n"
                  "case MODE_RESET:\nc%s::smPortGenericMode = MODE_RESET;\nbreak;\n}\n",
                  unit, cls, cls, cls, cls, cls, cls, cls);
    for (const switches_Port &port : inPorts) {
        const char *n = port.mName;
        // The port statics are cleared, not freed: the objects they point to belong to the
        // connecting unit or to the instance that was built with them.
        PrintfContext(ioContext,
                      "c%s::smPo%s = NULL;\nc%s::smPoF_%s = PORT_FLAG_NONE;\n"
                      "c%s::smPoT_%s = 0x00;\nc%s::smPoA_%s = NULL;\n",
                      cls, n, cls, n, cls, n, cls, n);
    }
    // On a reset three cases meet: a default has no flags and is deleted, a value made from a
    // number is mapped and owned and is deleted, and a value passed in by pointer is mapped alone
    // and is just forgotten. In the other modes a fresh default is created.
    for (const switches_Parameter &p : inParameters) {
        const char *n = p.mName;
        // A reset drops the unit's own values; a value another unit passed belongs to that
        // unit, which deletes it, so only the pointer is cleared.
        PrintfContext(ioContext,
                      "if (c%s::smPortGenericMode == MODE_RESET) {\n"
                      "if (((!(c%s::smPaF_%s & GENERIC_FLAG_MAPPED)) || (c%s::smPaF_%s & "
                      "GENERIC_FLAG_OWNED)) && (c%s::sm%s != NULL)) {\n"
                      "delete c%s::sm%s;\n}\nc%s::sm%s = NULL;\n} else {\n",
                      cls, cls, n, cls, n, cls, n, cls, n, cls, n);
        switches_DefaultValue(ioContext, p);
        PrintfContext(ioContext, "}\n");
    }
    // The flags are cleared last because the reset text above reads them to decide what to delete.
    for (const switches_Parameter &p : inParameters)
        PrintfContext(ioContext, "c%s::smPaF_%s = GENERIC_FLAG_NONE;\n", cls, p.mName);
    PrintfContext(ioContext, "return true;\n}\n");
}

void switches_SetGeneric(VERILOG_GenerationContext &ioContext,
                         const std::vector<switches_Parameter> &inParameters) {
    const char *unit = ioContext.mUnitName.c_str();
    const char *cls = ioContext.mClassName;
    const char *module = VERILOG_EscapeText(ioContext.mModuleName, true);
    // The body is wrapped in a try block, so an exception turns into a reported failure and does
    // not cross the callback into the kernel. A refused mode change returns 0 before any name is
    // looked at.
    PrintfContext(ioContext,
                  "short %s_SetGeneric(const char *inHierName, const char *inName, const char "
                  "*inType, int32_t inLong, double inDouble, void *inVoid)\n{\ntry {\n"
                  "if (!%s_InitStaticGenericPort(MODE_GENERIC)) return 0;\n",
                  unit, unit);
    for (const switches_Parameter &p : inParameters) {
        const char *n = p.mName;
        // Names are compared without regard to case. A parameter that is already mapped is
        // refused, so a second value for the same name in one elaboration returns false.
        PrintfContext(ioContext,
                      "if ((inName != NULL) && (stricmp(\"%s\", inName) == 0)) {\n"
                      "if (c%s::smPaF_%s & GENERIC_FLAG_MAPPED) {\nreturn false;\n}\n",
                      VERILOG_EscapeText(p.mBinding->name(), true), cls, n);
        // A parameter with a declared type skips this check of the kind word altogether.
        if (p.mUntypedKind >= 0) {
            // A netlist passes every value as REAL: an integral one also sets a vector.
            switch (p.mUntypedKind) {
            case V2K_VALUE_REAL:
                PrintfContext(ioContext,
                              "if ((inType == NULL) || (stricmp(\"REAL\", inType) != 0)) {\n");
                break;
            case V2K_VALUE_MINTYPMAX:
                PrintfContext(ioContext,
                              "if ((inType == NULL) || (stricmp(\"MINTYPMAX\", inType) != 0)) {\n");
                break;
            // For an integral default a REAL is accepted when the double equals the long passed
            // with it: 8.0 with 8 goes through, 2.5 with 2 does not. A missing kind word and
            // MINTYPMAX are refused.
            default:
                PrintfContext(ioContext,
                              "if ((inType == NULL) || (stricmp(\"MINTYPMAX\", inType) == 0) || "
                              "((stricmp(\"REAL\", inType) == 0) && (inDouble != (double)inLong))) "
                              "{\n");
                break;
            }
            // Each case above has opened an if block; the messages, the return and the closing
            // brace written here are common to all of them.
            switches_ElaborationError(ioContext, "module");
            PrintfContext(ioContext,
                          "KORVA_VERILOG_Message(\"  type mismatch for the parameter '%%s' in "
                          "module/instance declaration\\n\", inName);\n"
                          "KORVA_VERILOG_Message(\"  instance type = %%s , module type = %s.\\n\", "
                          "(inType != NULL) ? inType : \"\");\nreturn false;\n}\n",
                          switches_KindName(p.mUntypedKind));
        }
        // A mapped value was turned away above, so what is deleted here is the default that
        // InitStaticGenericPort created for this unit.
        PrintfContext(ioContext,
                      "if (c%s::sm%s != NULL) {\ndelete c%s::sm%s;\nc%s::sm%s = NULL;\n}\n", cls, n,
                      cls, n, cls, n);
        // Without a pointer the value is built from the number passed in. With one the pointer
        // itself is kept, not a copy, and the cast trusts the caller to have passed an object of
        // this class.
        if (p.mVector)
            PrintfContext(
                ioContext,
                "c%s::sm%s = (inVoid == NULL) ? (new vdtLogicVector<vdtLogic>((long)inLong)) "
                ": (static_cast<vdtLogicVector<vdtLogic>*>(inVoid));\n",
                cls, n);
        else
            PrintfContext(ioContext,
                          "c%s::sm%s = (inVoid == NULL) ? (new vdtReal(inDouble)) : "
                          "(static_cast<vdtReal*>(inVoid));\n",
                          cls, n);
        // A value made here from a netlist's number is the unit's own, which it deletes.
        PrintfContext(ioContext,
                      "c%s::smPaF_%s |= (inVoid == NULL) ? (GENERIC_FLAG_MAPPED | "
                      "GENERIC_FLAG_OWNED) : GENERIC_FLAG_MAPPED;\nreturn true;\n}\n",
                      cls, n);
    }
    // Every branch for a parameter returns, so this text is reached when no name matched, and also
    // for each call when the module has no parameters.
    switches_ElaborationError(ioContext, "module");
    PrintfContext(ioContext,
                  "KORVA_VERILOG_Message(\"  '%%s' is not a parameter of module '%s'\\n\", "
                  "inName);\nreturn false;\n} catch (...) {\n"
                  "return vbtReportException(\"%s\", \"SetGeneric\");\n}\n}\n",
                  module, unit);
}

std::string switches_SignalType(VERILOG_GenerationContext &ioContext, const switches_Port &inPort) {
    // The casts in SetPort and the objects made in NewUnmappedPort both take their type from here,
    // so they refer to the same class.
    return VERILOG_PortType(ioContext, inPort.mBinding, inPort.mRange);
}

// A port of a discipline: a net of the analog solver, bound by the name of its netlist node.
bool switches_IsAnalog(const switches_Port &inPort) {
    return inPort.mBinding->link() != nullptr;
}

void switches_SetPort(VERILOG_GenerationContext &ioContext,
                      const std::vector<switches_Port> &inPorts) {
    const char *unit = ioContext.mUnitName.c_str();
    const char *cls = ioContext.mClassName;
    // A caller of another language that passes no flag is marked foreign and is then bound by
    // name. Flags already given, such as those for an open port or an expression, are kept.
    PrintfContext(ioContext,
                  "short %s_SetPort(short inLang, const char *inHierName, const char *inName, "
                  "const char *inType, const char *inActualName, void *inValue, int32_t inLong, "
                  "double inDouble, short inFlags, short inMode)\n{\ntry {\n"
                  "if ((inLang != LANG_VERILOG) && (inFlags == PORT_FLAG_NONE)) {\n"
                  "inFlags = PORT_FLAG_FOREIGN;\n}\n"
                  "if (!%s_InitStaticGenericPort(MODE_PORT)) return 0;\n",
                  unit, unit);
    for (const switches_Port &port : inPorts) {
        const char *n = port.mName;
        // Analog ports take a shorter path, without the checks of kind word and size that follow
        // for the others.
        if (switches_IsAnalog(port)) {
            PrintfContext(ioContext,
                          "if ((inName != NULL) && (stricmp(\"%s\", inName) == 0)) {\n"
                          "c%s::smPoF_%s = inFlags;\nc%s::smPoA_%s = inActualName;\n"
                          "c%s::smPoT_%s = inLang;\n",
                          VERILOG_EscapeText(port.mBinding->name(), true), cls, n, cls, n, cls, n);
            // A foreign analog port keeps just the node's name and its pointer stays NULL, so the
            // net is made later. Otherwise the object passed in is used directly.
            PrintfContext(ioContext,
                          "if (!(inFlags & PORT_FLAG_FOREIGN)) {\n"
                          "c%s::smPo%s = static_cast<%s* >(inValue);\n}\n"
                          "return true;\n}\n",
                          cls, n, switches_SignalType(ioContext, port).c_str());
            continue;
        }
        // The switch compares the whole flag value, and a plain Verilog connection matches no case
        // and falls to the checks below. A foreign port asks for an existing signal by name. If
        // there is none, the call still succeeds and the object is made later by NewUnmappedPort.
        PrintfContext(ioContext,
                      "if ((inName != NULL) && (stricmp(\"%s\", inName) == 0)) {\n"
                      "c%s::smPoF_%s = inFlags;\nswitch (c%s::smPoF_%s) {\n"
                      "case PORT_FLAG_FOREIGN:\nc%s::smPoA_%s = inActualName;\n"
                      "c%s::smPoT_%s = inLang;\n"
                      "if (Z3AV_GetSignalHandle(c%s::smPoA_%s,(void **)(&(c%s::smPo%s)), "
                      "LANG_VERILOG)) {\nc%s::smPoF_%s |= PORT_FLAG_MAPPED;\n}\nreturn true;\n"
                      "case PORT_FLAG_OPEN:\nreturn true;\ncase PORT_FLAG_EXPRESSION:\n",
                      VERILOG_EscapeText(port.mBinding->name(), true), cls, n, cls, n, cls, n, cls,
                      n, cls, n, cls, n, cls, n);
        // A constant can drive an input but cannot receive a value, so for any other direction the
        // generated branch reports a mode mismatch and fails.
        if (port.mBinding->direction() != V2K_DIR_INPUT) {
            switches_ElaborationError(ioContext, "module");
            PrintfContext(ioContext,
                          "KORVA_VERILOG_Message(\"  mode mismatch for the port '%%s' in "
                          "module/instance declaration\\n\", inName);\n"
                          "KORVA_VERILOG_Message(\"  instance mode not equal to module mode = "
                          "?mode?.\\n\");\nreturn false;\n");
        } else {
            // Just the number is stored. The signal pointer stays NULL, so NewUnmappedPort will
            // create a signal for this port.
            PrintfContext(ioContext, "c%s::smPoE_%s = inLong;\nreturn true;\n", cls, n);
        }
        PrintfContext(ioContext, "}\n");
        // The expected word depends on whether the port has a range, not on its width, and must be
        // one of those instance_PortKind writes.
        const char *kind = port.mRange != nullptr ? "BASEDNUM_VECTOR" : "BASEDNUM_SCALAR";
        PrintfContext(ioContext, "if ((inType == NULL) || (stricmp(\"%s\", inType) != 0)) {\n",
                      kind);
        switches_ElaborationError(ioContext, "module");
        PrintfContext(ioContext,
                      "KORVA_VERILOG_Message(\"  type mismatch for the port '%%s' in "
                      "module/instance declaration\\n\", inName);\n"
                      "KORVA_VERILOG_Message(\"  instance type = %%s , module type = %s.\\n\", "
                      "(inType != NULL) ? inType : \"\");\nreturn false;\n}\n",
                      kind);
        std::string type = switches_SignalType(ioContext, port);
        // The pointer arrives as void, so nothing but the kind word checked before supports this
        // cast.
        PrintfContext(ioContext, "c%s::smPo%s = static_cast<%s* >(inValue);\n", cls, n,
                      type.c_str());
        // The length is the distance of the bounds plus one in either direction: [7:0] gives 8 and
        // [0:3] gives 4. The generated test is skipped for a NULL object, and a scalar port gets
        // no such test.
        if (port.mRange != nullptr) {
            auto *range = static_cast<V2K_Node *>(port.mRange);
            PrintfContext(ioContext, "if (c%s::smPo%s != NULL) {\nshort theLength = abs(", cls, n);
            VERILOG_WriteBound(ioContext, range->childOrNull(0));
            PrintfContext(ioContext, " - ");
            VERILOG_WriteBound(ioContext, range->childOrNull(1));
            PrintfContext(ioContext, ") + 1;\nif (c%s::smPo%s->LENGTH() != theLength) {\n", cls, n);
            switches_ElaborationError(ioContext, "component");
            PrintfContext(
                ioContext,
                "KORVA_VERILOG_Message(\"  size mismatch for the port '%%s' in "
                "module/instance declaration\\n\", inName);\n"
                "KORVA_VERILOG_Message(\"  instance size = %%ld , module size = "
                "%%d.\\n\", (long)c%s::smPo%s->LENGTH(), theLength);\nreturn false;\n}\n}\n",
                cls, n);
        }
        PrintfContext(ioContext, "return true;\n}\n");
    }
    PrintfContext(ioContext,
                  "return true;\n} catch (...) {\nreturn vbtReportException(\"%s\", \"SetPort\");\n"
                  "}\n}\n",
                  unit);
}

void switches_Unmapped(VERILOG_GenerationContext &ioContext,
                       const std::vector<switches_Port> &inPorts,
                       const std::vector<switches_Parameter> &inParameters) {
    const char *unit = ioContext.mUnitName.c_str();
    const char *cls = ioContext.mClassName;
    // Lets ports that are connected to the same foreign name share one object. The search runs
    // over all ports and returns the first match, which can be the asking port itself with its
    // pointer still NULL.
    PrintfContext(ioContext, "static T_Z3AVHandle %s_GetUnmappedPort(const char *inName)\n{\n",
                  unit);
    // Ports without an actual name are not foreign ones.
    for (const switches_Port &port : inPorts)
        PrintfContext(ioContext,
                      "if ((c%s::smPoA_%s != NULL) && (strcmp(c%s::smPoA_%s, inName) == 0)) {\n"
                      "return (T_Z3AVHandle)(c%s::smPo%s);\n}\n",
                      cls, port.mName, cls, port.mName, cls, port.mName);
    PrintfContext(ioContext, "return NULL;\n}\n");
    PrintfContext(ioContext, "static short %s_NewUnmappedPort()\n{\n", unit);
    for (const switches_Port &port : inPorts) {
        const char *n = port.mName;
        std::string type = switches_SignalType(ioContext, port);
        // With p and q both on node n, p finds itself with NULL and gets a new object; q then
        // finds p's object and is marked mapped. A missing mapped flag thus means that the unit
        // made the object itself, which the instantiation and the destructor rely on.
        PrintfContext(ioContext,
                      "if (!(c%s::smPoF_%s & PORT_FLAG_MAPPED)) {\n"
                      "if (c%s::smPoF_%s & PORT_FLAG_FOREIGN) {\n"
                      "c%s::smPo%s = (%s*)%s_GetUnmappedPort(c%s::smPoA_%s);\n}\n"
                      "if (c%s::smPo%s != NULL) {\nc%s::smPoF_%s |= PORT_FLAG_MAPPED;\n} else {\n"
                      "c%s::smPo%s = new %s",
                      cls, n, cls, n, cls, n, type.c_str(), unit, cls, n, cls, n, cls, n, cls, n,
                      type.c_str());
        // An analog net is built without arguments; the other signals need type, sign and range
        // for their construction.
        if (switches_IsAnalog(port))
            PrintfContext(ioContext, "()");
        else
            VERILOG_WriteSignalArguments(ioContext, port.mBinding->typeCode(),
                                         port.mBinding->isSigned(), port.mRange, nullptr, true);
        PrintfContext(ioContext, ";\n}\n}\n");
    }
    for (const switches_Parameter &p : inParameters) {
        // Covers parameters whose static is still NULL, for instance when neither a generic nor a
        // port was set since the last reset. Values already present are left as they are.
        PrintfContext(ioContext, "if (c%s::sm%s == NULL) {\n", cls, p.mName);
        switches_DefaultValue(ioContext, p);
        PrintfContext(ioContext, "}\n");
    }
    PrintfContext(ioContext, "return true;\n}\n");
    // The default values above had to be written in static form. The function that follows works
    // on the members of a finished instance, so the flag is taken back here.
    ioContext.mStaticAccess = 0;
    // The cast to void keeps the variable used when the module has no ports and the loop below
    // writes nothing.
    PrintfContext(ioContext,
                  "static short %s_InstantiateUnmappedPort(T_Z3AVHandle inInstance)\n{\n"
                  "if (inInstance == NULL) return 0;\n"
                  "c%s *theInstance = static_cast<c%s*>(inInstance);\n(void)theInstance;\n",
                  unit, cls, cls);
    for (const switches_Port &port : inPorts) {
        const char *n = port.mName;
        // With mIp set the kernel knows the port by its generated name, as it does the instance in
        // instance_HierName.
        const char *kernelName =
            ioContext.mIp ? n : VERILOG_EscapeText(port.mBinding->name(), true);
        // For an analog port a failed mInstantiate ends the function with false. The open case
        // uses the source name whatever mIp says.
        if (switches_IsAnalog(port)) {
            // A foreign actual is the netlist node; an open port is a net of the instance.
            PrintfContext(ioContext,
                          "if (!(c%s::smPoF_%s & PORT_FLAG_MAPPED)) {\n"
                          "if (c%s::smPoF_%s & PORT_FLAG_FOREIGN) {\n"
                          "if (!theInstance->mPo%s.mInstantiate(theInstance, c%s::smPoA_%s, "
                          "Z3AV_PortForeign, 0)) return false;\n} else {\n"
                          "if (!theInstance->mPo%s.mInstantiate(theInstance, \"%s\", Z3AV_Port, "
                          "0)) return false;\n}\n}\n",
                          cls, n, cls, n, n, cls, n, n,
                          VERILOG_EscapeText(port.mBinding->name(), true));
            continue;
        }
        // Mapped ports are passed over, since their signal comes from elsewhere or is shared with
        // an earlier port. For the rest the name is that of the foreign actual or the port's own.
        PrintfContext(
            ioContext,
            "if (!(c%s::smPoF_%s & PORT_FLAG_MAPPED)) {\n"
            "if (c%s::smPoF_%s & PORT_FLAG_FOREIGN) {\n"
            "theInstance->mPo%s.mInstantiate(theInstance, c%s::smPoA_%s, "
            "Z3AV_PortForeign, %d);\n} else {\n"
            "theInstance->mPo%s.mInstantiate(theInstance, \"%s\", Z3AV_Port, %d);\n}\n}\n",
            cls, n, cls, n, n, cls, n, ioContext.mIp, n, kernelName, ioContext.mIp);
    }
    PrintfContext(ioContext, "return true;\n}\n");
}

V2K_Node *switches_Items(V2K_Module &inModule) {
    V2K_Node *items = V2K_AsNode(inModule.getItems());
    // An empty list is fine and gives a unit without ports or parameters; a null one means the
    // tree is not usable and stops the build.
    if (items == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(&inModule, "cannot evaluate the module item list\n");
    return items;
}

V2K_Node *switches_Declarations(V2K_PrimitiveDecl &inPrimitive) {
    V2K_Node *declarations = V2K_AsNode(inPrimitive.getDeclarations());
    if (declarations == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(&inPrimitive, "cannot evaluate the declaration list\n");
    return declarations;
}

// An unconnected port's signal is the unit's own: a scalar port refers to it, a vector port is
// a view over it.
void switches_Destructor(VERILOG_GenerationContext &ioContext,
                         const std::vector<switches_Port> &inPorts) {
    const char *cls = ioContext.mClassName;
    // The closing brace is left to the callers, so that more text can be added to the destructor's
    // body after the ports.
    PrintfContext(ioContext, "c%s::~c%s() {\n\n", cls, cls);
    // The test reads the flag stored in the instance, not the static, which by then may describe
    // another instance. A port that shares an earlier port's object is marked mapped, so that
    // object is deleted once.
    for (const switches_Port &port : inPorts)
        PrintfContext(ioContext,
                      port.mRange == nullptr
                          ? "if (!(mPoF_%s & PORT_FLAG_MAPPED)) {\ndelete (&(mPo%s));\n}\n"
                          : "if (!(mPoF_%s & PORT_FLAG_MAPPED)) {\ndelete mPo%s.mOwner;\n}\n",
                      port.mName, port.mName);
}

} // namespace

void V2K_Module::emitNameSwitches(VERILOG_GenerationContext &ioContext) {
    V2K_Node *items = switches_Items(*this);
    std::vector<switches_Port> ports = switches_Ports(items);
    std::vector<switches_Parameter> parameters = switches_Parameters(items);
    // Must be set before the default values are written; switches_Unmapped clears it again, which
    // is why that call comes last.
    ioContext.mStaticAccess = 1;
    switches_GetGenericName(ioContext, parameters);
    switches_GetPortName(ioContext, *this);
    // SetGeneric and SetPort call this static function, so its definition has to come before
    // theirs in the generated C++.
    switches_InitStaticGenericPort(ioContext, ports, parameters);
    switches_SetGeneric(ioContext, parameters);
    switches_SetPort(ioContext, ports);
    switches_Unmapped(ioContext, ports, parameters);
}

void V2K_Module::emitDestructor(VERILOG_GenerationContext &ioContext) {
    V2K_Node *items = switches_Items(*this);
    switches_Destructor(ioContext, switches_Ports(items));
    // The list is not needed here. The call is made for the checks that go with collecting the
    // parameters.
    switches_Parameters(items);
    PrintfContext(ioContext, "}\n");
}

// A primitive's strength and delays reach it through the run time's UdpSetGeneric, under the
// names its GetGenericName gives; it has ports only.
void V2K_PrimitiveDecl::emitNameSwitches(VERILOG_GenerationContext &ioContext) {
    std::vector<switches_Port> ports = switches_Ports(switches_Declarations(*this));
    // The names are fixed text and numbered from 0, with the strength after the two delays.
    PrintfContext(ioContext,
                  "const char *%s_GetGenericName(short inIndex)\n{\nswitch (inIndex) {\n"
                  "case 0: return \"FIRST_DELAY\";\ncase 1: return \"SECOND_DELAY\";\n"
                  "case 2: return \"STRENGTH\";\ndefault:break;\n}\nreturn NULL;\n}\n",
                  ioContext.mUnitName.c_str());
    ioContext.mStaticAccess = 1;
    switches_GetPortName(ioContext, *this);
    // With an empty parameter list the function handles ports alone, and no SetGeneric is written
    // for a primitive in this pass.
    switches_InitStaticGenericPort(ioContext, ports, {});
    switches_SetPort(ioContext, ports);
    switches_Unmapped(ioContext, ports, {});
}

void V2K_PrimitiveDecl::emitDestructor(VERILOG_GenerationContext &ioContext) {
    // The ports come from the primitive's declarations, the same list that emitNameSwitches uses,
    // so each port made there has its counterpart here.
    switches_Destructor(ioContext, switches_Ports(switches_Declarations(*this)));
    PrintfContext(ioContext, "}\n");
}
