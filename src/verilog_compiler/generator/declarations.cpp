// The members of a module's class for its declared objects: ports with the statics the port
// switches fill before the instance exists, nets and variables as signals, parameters with the
// statics through which an instantiating unit overrides them, specify parameters, genvars and
// events; and the type printer that the constructor pass shares, so that every member is built
// with the arguments its type takes.
#include "verilog_compiler/generator/declarations.h"

#include <cstring>
#include <string>

#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/evaluation.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// The innermost element class, the template that wraps one dimension in value form, and the suffix
// that completes "vprSignal" for the innermost dimension in signal form. The pointers refer to
// string literals, so nobody frees them.
struct declarations_TypeNames {
    const char *mElement;
    const char *mValueVector;
    const char *mSignalVector;
};

// The default branch depends on the order of the type codes: an unlisted code up to V2K_TYPE_TIME
// is treated as logic, and an unlisted code above it gets T_NONE. A type code added to the
// enumeration falls on one side or the other unless it gets a case here.
declarations_TypeNames declarations_NamesOf(int inTypeCode) {
    switch (inTypeCode) {
    case V2K_TYPE_INTEGER:
    case V2K_TYPE_TIME:
        return {"vdtInteger", "vdtScalarArray", "ArithVector"};
    case V2K_TYPE_REAL:
    case V2K_TYPE_REALTIME:
        return {"vdtReal", "vdtScalarArray", "ArithVector"};
    case V2K_TYPE_NONE:
        return {"T_NONE", "vdtScalarArray", "ArithVector"};
    default:
        if (inTypeCode > V2K_TYPE_TIME)
            return {"T_NONE", "vdtScalarArray", "ArithVector"};
        return {"vdtLogic", "vdtLogicVector", "LogicVector"};
    }
}

// Used for message text only. Every code without a case yields "time", so both callers first check
// that the code lies between V2K_TYPE_INTEGER and V2K_TYPE_TIME.
const char *declarations_VariableKeyword(int inTypeCode) {
    switch (inTypeCode) {
    case V2K_TYPE_INTEGER:
        return "integer";
    case V2K_TYPE_REAL:
        return "real";
    case V2K_TYPE_REALTIME:
        return "realtime";
    default:
        return "time";
    }
}

// Without a node list there are no dimensions, hence zero. The result is the raw child count, so a
// null child would be counted too.
size_t declarations_Count(V2K_Object *inList) {
    const V2K_Node *list = V2K_AsNode(inList);
    return list != nullptr ? list->childCount() : 0;
}

void declarations_Repeat(VERILOG_GenerationContext &ioContext, const char *inText, size_t inTimes) {
    for (size_t i = 0; i < inTimes; i++)
        PrintfContext(ioContext, "%s", inText);
}

// The type text as the type printer writes it.
std::string declarations_TypeText(VERILOG_GenerationContext &ioContext, int inTypeCode,
                                  V2K_Object *inRange, V2K_Object *inDimensions, bool inSignal) {
    std::string text;
    // The previous target is kept rather than assumed null, so a capture started by a caller
    // continues after this one.
    std::string *saved = ioContext.mCapture;
    ioContext.mCapture = &text;
    try {
        VERILOG_WriteDeclaredType(ioContext, inTypeCode, inRange, inDimensions, inSignal);
    } catch (...) {
        ioContext.mCapture = saved;
        throw;
    }
    ioContext.mCapture = saved;
    return text;
}

// The binding a declared item names: an identifier's, an array identifier's or the left side
// of an initialising assignment; null for any other item.
V2K_Binding *declarations_BindingOf(V2K_Object *inItem) {
    switch (inItem->kind()) {
    case V2K_ID:
        return static_cast<V2K_Id *>(inItem)->getBinding();
    case V2K_ARRAY_ID:
        return static_cast<V2K_ArrayId *>(inItem)->getBinding();
    // An initialising assignment also ends here with null, which is why declarations_Nets passes
    // the left side of the assignment and not the assignment itself.
    default:
        return nullptr;
    }
}

// Child 1 of an array identifier holds its dimensions. A plain identifier has none, and the type
// printer counts null as zero dimensions.
V2K_Object *declarations_DimensionsOf(V2K_Object *inItem) {
    return inItem->kind() == V2K_ARRAY_ID ? static_cast<V2K_Node *>(inItem)->childOrNull(1)
                                          : nullptr;
}

[[noreturn]] void declarations_BadItem(const V2K_Object *inItem, const V2K_Object *inDeclaration) {
    V2K_ReportInternal(inItem);
    VERILOG_Fail<VERILOG_BadNodeType>(inDeclaration, "bad node type\n");
}

void declarations_Ports(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioPorts) {
    static const char *const kMessages[] = {
        "unexpected overload type specification on input port declaration\n",
        "unexpected overload type specification on output port declaration\n",
        "unexpected overload type specification on inout port declaration\n"};
    // The direction indexes kMessages directly, so the direction codes must stay 0, 1 and 2 in the
    // order input, output, inout.
    int direction = ioPorts.getDirection();
    V2K_Node *items = V2K_AsNode(ioPorts.getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr)
            continue;
        if (item->kind() != V2K_ID && item->kind() != V2K_ARRAY_ID)
            declarations_BadItem(item, &ioPorts);
        V2K_Binding *binding = declarations_BindingOf(item);
        if (binding == nullptr)
            continue;
        int type = binding->typeCode();
        // An untyped or wire port is accepted in each direction, reg only on an output: an output
        // whose binding is typed reg passes, an input with the same type stops the build.
        bool accepted = type == V2K_TYPE_ABSENT || type == V2K_TYPE_WIRE ||
                        (direction == V2K_DIR_OUTPUT && type == V2K_TYPE_REG);
        if (!accepted && type >= 1 && type <= 19)
            VERILOG_Fail<VERILOG_Unsupported>(&ioPorts, kMessages[direction]);
        // The name comes from the item's binding but the range from the declaration, so all names
        // of one port declaration share one vector range.
        VERILOG_WritePortMembers(ioContext, binding->getGeneratedName(), binding,
                                 ioPorts.getRange(), direction);
    }
}

// Only prints, with the node's file and line in front; generation goes on as if the construct had
// not been written.
void declarations_Warn(const V2K_Object *inNode, const char *inText) {
    VERILOG_ReportWarning("%s(%d): %s", inNode->fileName(), inNode->line(), inText);
}

// Constructs that are ignored are warned about once per declaration, before the loop. Each item
// then gets a signal and a dispatcher slot, preceded by a driver handle and a process method where
// the item is a reg output or an initialised net.
void declarations_Nets(VERILOG_GenerationContext &ioContext, V2K_Decl &ioDecl) {
    if (V2K_Object *strength = ioDecl.getDeclStrength())
        declarations_Warn(strength,
                          "strength specification in declaration not yet supported (ignored)\n");
    if (ioDecl.getVectorCode() == V2K_KW_VECTORED)
        declarations_Warn(&ioDecl,
                          "'vectored' keyword in declaration not yet supported (ignored)\n");
    else if (ioDecl.getVectorCode() == V2K_KW_SCALARED)
        declarations_Warn(&ioDecl,
                          "'scalared' keyword in declaration not yet supported (ignored)\n");
    if (V2K_Object *delay = ioDecl.getDeclDelay())
        declarations_Warn(delay,
                          "delay specification in declaration not yet supported (ignored)\n");
    FILE *h = ioContext.mHppFile;
    int type = ioDecl.typeCode();
    V2K_Object *range = ioDecl.getRange();
    // VERILOG_WriteDeclaredType refuses the same combination, but it has no node to report
    // against. Checking here ties the message to the declaration and stops before a member of it
    // has been printed.
    if (type >= V2K_TYPE_INTEGER && type <= V2K_TYPE_TIME && range != nullptr) {
        std::string text = std::string("vector range not allowed in '") +
                           declarations_VariableKeyword(type) + "' declaration\n";
        VERILOG_Fail<VERILOG_Semantic>(&ioDecl, text.c_str());
    }
    // A vector gets an array of driver handles, a scalar a single one. The trailing space belongs
    // to the text because the formats below put the member name straight after it.
    const char *handle = range != nullptr ? "vdtBaseArray<T_Z3AVHandle> " : "T_Z3AVHandle ";
    V2K_Node *items = V2K_AsNode(ioDecl.getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr)
            continue;
        V2K_Binding *binding = nullptr;
        V2K_Object *dimensions = nullptr;
        switch (item->kind()) {
        case V2K_ID:
            binding = declarations_BindingOf(item);
            // A name may be declared twice, once as a port and once as a net or variable. Only the
            // declaration its binding points to writes the signal; otherwise the class would get
            // the same member twice.
            if (binding == nullptr || binding->getDeclaration() != &ioDecl)
                continue;
            if (binding->direction() == V2K_DIR_INPUT || binding->direction() == V2K_DIR_INOUT) {
                if (binding->typeCode() != V2K_TYPE_WIRE)
                    VERILOG_Fail<VERILOG_Unsupported>(&ioDecl,
                                                      "unexpected overload type specification on "
                                                      "input/inout port declaration\n");
            } else if (binding->direction() == V2K_DIR_OUTPUT) {
                // With the generated name q and no range this prints "T_Z3AVHandle mDr_mPoq;" and
                // "short mPrC_q();". An output typed wire gets neither, only the signal written
                // after the switch.
                if (binding->typeCode() == V2K_TYPE_REG) {
                    fprintf(h, "%smDr_mPo%s;\n", handle, binding->getGeneratedName());
                    fprintf(h, "short mPrC_%s();\n", binding->getGeneratedName());
                } else if (binding->typeCode() != V2K_TYPE_WIRE) {
                    VERILOG_Fail<VERILOG_Unsupported>(
                        &ioDecl, "unexpected overload type specification on output port "
                                 "declaration\n");
                }
            }
            break;
        case V2K_ARRAY_ID:
            binding = declarations_BindingOf(item);
            dimensions = declarations_DimensionsOf(item);
            if (binding == nullptr)
                continue;
            break;
        case V2K_ASSIGN: {
            auto *assignment = static_cast<V2K_Assign *>(item);
            V2K_Object *left = assignment->getLeft();
            // Only a plain identifier can be initialised. Any other left side is reported and its
            // item skipped, while the remaining items are still written.
            if (left == nullptr || left->kind() != V2K_ID) {
                V2K_ReportInternal(left != nullptr ? left : item);
                continue;
            }
            binding = declarations_BindingOf(left);
            if (binding == nullptr)
                continue;
            if (binding->direction() != V2K_DIR_NONE)
                VERILOG_Fail<VERILOG_Unsupported>(item,
                                                  "initialization of port is not yet supported\n");
            // The driver's name joins both generated names: for an assignment A1 to a net w it is
            // mDr_A1_mw, and the process method is mA1. For a type that fails this test the
            // initialiser adds nothing here and only the signal is declared.
            if (VERILOG_IsNetWithDriver(type)) {
                fprintf(h, "%smDr_%s_m%s;\n", handle, assignment->getGeneratedName(),
                        binding->getGeneratedName());
                fprintf(h, "short m%s();\n", assignment->getGeneratedName());
            }
            break;
        }
        default:
            declarations_BadItem(item, &ioDecl);
        }
        // Built per item because the dimensions belong to the item while type and range belong to
        // the declaration: in "reg [7:0] a, b [0:3];" the two names need different types.
        std::string signal = declarations_TypeText(ioContext, type, range, dimensions, true);
        fprintf(h, "%s m%s;\nT_Z3AVDispatcher *m%s_DiS;\n", signal.c_str(),
                binding->getGeneratedName(), binding->getGeneratedName());
    }
}

} // namespace

V2K_Assign *VERILOG_ParameterItem(V2K_Object *inItem, const V2K_Object *inDeclaration) {
    if (inItem->kind() == V2K_PARAM_DECL_INIT)
        VERILOG_Fail<VERILOG_Unsupported>(inItem, "Parameter declaration with permissible/exlude "
                                                  "range value is not yet supported\n");
    if (inItem->kind() != V2K_ASSIGN)
        V2K_ReportInternal(inItem);
    auto *assignment = static_cast<V2K_Assign *>(inItem);
    V2K_Object *left = assignment->getLeft();
    // An array identifier is accepted on the left as well as a plain one. The node reported is the
    // left side when there is one, otherwise the item.
    if (left == nullptr || (left->kind() != V2K_ID && left->kind() != V2K_ARRAY_ID))
        declarations_BadItem(left != nullptr ? left : inItem, inDeclaration);
    return assignment;
}

void VERILOG_EachParameter(V2K_Declaration &ioDecl,
                           const std::function<void(V2K_Assign &, V2K_Binding *)> &inEach) {
    V2K_Node *items = V2K_AsNode(ioDecl.getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        if (items->child(i) == nullptr)
            continue;
        // Each item is checked just before it is handed over, so when a later item is refused the
        // callback has already run for the earlier ones.
        V2K_Assign *assignment = VERILOG_ParameterItem(items->child(i), &ioDecl);
        inEach(*assignment, V2K_TargetBinding(assignment->getLeft()));
    }
}

namespace {

// The owned constant value of the assignment's right side; a right side without one stops
// the build.
V2K_ConstValue *declarations_Evaluate(V2K_Assign &inAssignment) {
    V2K_Object *right = inAssignment.getRight();
    V2K_ConstValue *value = nullptr;
    if (right != nullptr) {
        int isSigned = 0;
        // Sizing runs before evaluation, and both its result and the signedness are dropped: the
        // call is there for what it does to the expression itself.
        computeExprWidth(right, &isSigned, V2K_SIZE_OWN);
        V2K_EvalContext context;
        value = V2K_EvaluateNode(right, context, 1);
    }
    // Reached both when there is no right side at all and when evaluation gives no value.
    if (value == nullptr) {
        // Some expression nodes keep no line: the nearest enclosing node that has one.
        const V2K_Object *where = right != nullptr ? right : &inAssignment;
        // The climb ends at the first ancestor with a positive line, or at the root, which is then
        // used even if it has no line.
        while (where->line() <= 0 && where->getParent() != nullptr)
            where = where->getParent();
        VERILOG_Fail<VERILOG_InternalError>(where, "cannot evaluate right-hand-side expression\n");
    }
    return value;
}

// Called from the default branches of the kind switches. Being noreturn, it lets those switches
// end without a type to return or assign.
[[noreturn]] void declarations_ValueKindError(const V2K_Object *inNode, int inKind) {
    const char *text = inKind == V2K_VALUE_LIST ? "cannot evaluate right-hand-side expression "
                                                  "(ARRAY_VAL)\n"
                       : inKind == V2K_VALUE_NONSTATIC
                           ? "cannot evaluate right-hand-side expression (NONSTATIC)\n"
                           : "cannot evaluate right-hand-side expression (unknown type)\n";
    VERILOG_Fail<VERILOG_InternalError>(inNode, text);
}

void declarations_Parameters(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioDecl) {
    if (ioDecl.isSignedDeclaration())
        declarations_Warn(&ioDecl, "Verilog-2001 'signed' specifier not yet supported in "
                                   "parameter declaration (ignored)\n");
    // An implied range is one the source did not spell out, so it gives no warning.
    if (ioDecl.getRange() != nullptr && !ioDecl.hasImpliedRange())
        declarations_Warn(&ioDecl, "Verilog-2001 'range' not yet supported in parameter "
                                   "declaration (ignored)\n");
    FILE *h = ioContext.mHppFile;
    FILE *c = ioContext.mCppFile;
    const char *cls = ioContext.mClassName;
    VERILOG_EachParameter(ioDecl, [&](V2K_Assign &ioAssignment, V2K_Binding *binding) {
        if (binding == nullptr)
            return;
        V2K_Object *item = &ioAssignment;
        // Computed before the scope is looked at: for an untyped parameter this evaluates the
        // default, so a default without a usable value stops the build whatever the scope.
        const char *type = VERILOG_ParameterValueType(ioAssignment, binding->typeCode());
        const char *name = binding->getGeneratedName();
        switch (VERILOG_ScopeOfDeclaration(&ioDecl)) {
        // Each module parameter has a flag and a value in the instance, and a static flag and a
        // static pointer for the override. The statics start as GENERIC_FLAG_NONE and NULL,
        // meaning no override. Their definitions go to the implementation file because a static
        // member declared in the class still needs one definition outside it.
        case VERILOG_SCOPE_MODULE:
            fprintf(h, "short mPaF_%s;\nstatic short smPaF_%s;\n", name, name);
            fprintf(c, "short c%s::smPaF_%s = GENERIC_FLAG_NONE;\n", cls, name);
            fprintf(h, "%s m%s;\nstatic %s *sm%s;\n", type, name, type, name);
            fprintf(c, "%s *c%s::sm%s = NULL;\n", type, cls, name);
            break;
        // A task's or function's parameter gets the value member only, with no flag and no statics
        // for an override.
        case VERILOG_SCOPE_SUBPROGRAM:
            fprintf(h, "%s m%s;\n", type, name);
            break;
        default:
            VERILOG_ReportUnsupportedItem(item->fileName(), item->line(), item);
            break;
        }
    });
}

void declarations_SpecifyParameters(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioDecl) {
    if (ioDecl.getRange() != nullptr && !ioDecl.hasImpliedRange())
        declarations_Warn(&ioDecl, "Verilog-2001 'range' in specparam declaration not yet "
                                   "supported (ignored)\n");
    VERILOG_EachParameter(ioDecl, [&](V2K_Assign &ioAssignment, V2K_Binding *binding) {
        V2K_Object *item = &ioAssignment;
        // Evaluated even if the name has no binding, so a bad right side stops the build although
        // no member would be printed.
        V2K_ConstValue *value = declarations_Evaluate(ioAssignment);
        int kind = value->valueKind();
        int width = 0;
        // The width is the length of the bit text: 1'b1 gives 1 and becomes vdtLogic, 4'b1010
        // gives 4 and becomes a logic vector. A null text leaves 0, which also selects the vector.
        // The text is a separate allocation, released with V2K_Free.
        if (kind == V2K_VALUE_BASED) {
            int isSigned = 0;
            char *bits = value->bits(&isSigned);
            width = bits != nullptr ? static_cast<int>(strlen(bits)) : 0;
            V2K_Free(bits);
        }
        // Kind and width are already copied, and the switch below can throw, so deleting the value
        // first keeps it from leaking.
        delete value;
        const char *type = nullptr;
        switch (kind) {
        case V2K_VALUE_STRING:
            VERILOG_Fail<VERILOG_InternalError>(
                item, "cannot evaluate right-hand-side expression (ASCIISTR)\n");
        case V2K_VALUE_BASED:
            type = width == 1 ? "vdtLogic" : "vdtLogicVector<vdtLogic>";
            break;
        // The member takes the exact kind of the value, unlike a module parameter, for which
        // VERILOG_ParameterValueType turns an integer default into a logic vector.
        case V2K_VALUE_INTEGER:
            type = "vdtInteger";
            break;
        case V2K_VALUE_REAL:
            type = "vdtReal";
            break;
        // A min:typ:max value is refused here, although an untyped module parameter accepts one as
        // vdtReal.
        case V2K_VALUE_MINTYPMAX:
            VERILOG_Fail<VERILOG_InternalError>(
                item, "cannot evaluate right-hand-side expression (MINTYPMAX)\n");
        default:
            declarations_ValueKindError(item, kind);
        }
        if (binding != nullptr)
            fprintf(ioContext.mHppFile, "%s m%s;\n", type, binding->getGeneratedName());
    });
}

// Calls the function on the binding of every declared name, an array identifier standing for
// its identifier.
template <class Each> void declarations_EachName(V2K_Declaration &ioDecl, Each inEach) {
    V2K_Node *items = V2K_AsNode(ioDecl.getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++)
        if (V2K_Object *item = items->child(i))
            if (V2K_Binding *binding = declarations_BindingOf(item))
                inEach(binding);
}

} // namespace

void VERILOG_WriteDeclaredType(VERILOG_GenerationContext &ioContext, int inTypeCode,
                               V2K_Object *inRange, V2K_Object *inDimensions, bool inSignal) {
    // No source node is passed in, so these two errors carry no file or line. They are reported
    // and thrown directly instead of through VERILOG_Fail.
    if (inTypeCode == V2K_TYPE_WREAL) {
        VERILOG_ReportError("'wreal' type not allowed in parameter declaration\n");
        throw VERILOG_BadNodeType();
    }
    if (inTypeCode >= V2K_TYPE_INTEGER && inTypeCode <= V2K_TYPE_TIME && inRange != nullptr) {
        VERILOG_ReportError("vector range not allowed in '%s' declaration\n",
                            declarations_VariableKeyword(inTypeCode));
        throw VERILOG_Semantic();
    }
    // The vector range counts as one more dimension: "reg [7:0] m [0:3]" has one array dimension
    // and a range, so 2 is passed.
    VERILOG_WriteTypeOfDimensions(ioContext, inTypeCode,
                                  declarations_Count(inDimensions) + (inRange != nullptr ? 1 : 0),
                                  inSignal);
}

void VERILOG_WriteTypeOfDimensions(VERILOG_GenerationContext &ioContext, int inTypeCode,
                                   size_t inDimensions, bool inSignal) {
    declarations_TypeNames names = declarations_NamesOf(inTypeCode);
    // The value form repeats one template for every level. Two dimensions of logic print
    // "vdtLogicVector<vdtLogicVector<vdtLogic > >". The space before each closing bracket keeps
    // ">>" from being read as a shift by compilers older than C++11.
    if (!inSignal) {
        for (size_t i = 0; i < inDimensions; i++)
            PrintfContext(ioContext, "%s<", names.mValueVector);
        PrintfContext(ioContext, "%s", names.mElement);
        declarations_Repeat(ioContext, " >", inDimensions);
        return;
    }
    // Must return before the subtractions below: the count is unsigned, and 0 - 1 would wrap to a
    // huge repeat count.
    if (inDimensions == 0) {
        PrintfContext(ioContext, "vprSignal<%s>", names.mElement);
        return;
    }
    // In the signal form only the innermost dimension is a vector and the outer ones are arrays of
    // signals. Two dimensions of logic print "vprSignalArray<vprSignalLogicVector<vdtLogic> >",
    // and one dimension of integer prints "vprSignalArithVector<vdtInteger>".
    declarations_Repeat(ioContext, "vprSignalArray<", inDimensions - 1);
    PrintfContext(ioContext, "vprSignal%s<%s>", names.mSignalVector, names.mElement);
    declarations_Repeat(ioContext, " >", inDimensions - 1);
}

void VERILOG_WritePortMembers(VERILOG_GenerationContext &ioContext, const char *inName,
                              V2K_Binding *inBinding, V2K_Object *inRange, int inDirection) {
    (void)inDirection;
    FILE *h = ioContext.mHppFile;
    FILE *c = ioContext.mCppFile;
    const char *cls = ioContext.mClassName;
    // Worked out before anything is printed, because it throws for an unsupported port and would
    // otherwise leave half a set of members. The string must outlive every use of t, which points
    // into it.
    std::string type = VERILOG_PortType(ioContext, inBinding, inRange);
    const char *t = type.c_str();
    fprintf(c, "%s* c%s::smPo%s = NULL;\n", t, cls, inName);
    fprintf(c, "short c%s::smPoF_%s = PORT_FLAG_NONE;\n", cls, inName);
    fprintf(c, "short c%s::smPoT_%s = 0x00;\n", cls, inName);
    // Has no initialiser of its own; as a static object it starts at zero.
    fprintf(c, "long  c%s::smPoE_%s;\n", cls, inName);
    fprintf(c, "const char* c%s::smPoA_%s = NULL;\n", cls, inName);
    fprintf(h, "static %s* smPo%s;\nstatic short smPoF_%s;\nstatic short smPoT_%s;\n", t, inName,
            inName, inName);
    fprintf(h, "static long  smPoE_%s;\nstatic const char *smPoA_%s;\n", inName, inName);
    // A reference member has to be bound in the constructor's initialiser list, so this choice and
    // the constructor pass must agree on testing the range. Both formats take the same two
    // arguments.
    fprintf(h, inRange != nullptr ? "%s mPo%s;\n" : "%s &mPo%s;\n", t, inName);
    fprintf(h, "short mPoF_%s;\nshort mPoT_%s;\nlong mPoE_%s;\nT_Z3AVDispatcher *mPo%s_DiS;\n",
            inName, inName, inName, inName);
}

std::string VERILOG_PortType(VERILOG_GenerationContext &ioContext, V2K_Binding *inBinding,
                             V2K_Object *inRange) {
    // A binding without a link is an ordinary digital port and takes the signal form of its type
    // code. One with a link must resolve to a discipline that has a potential class.
    if (inBinding->link() == nullptr)
        return declarations_TypeText(ioContext, inBinding->typeCode(), inRange, nullptr, true);
    // A port of a discipline is a net of the analog solver, of the discipline's class.
    V2K_Discipline *discipline = VERILOG_DisciplineOf(inBinding);
    if (discipline == nullptr || VERILOG_PotentialClass(discipline) == nullptr)
        VERILOG_Fail<VERILOG_Unsupported>(
            inBinding->getDeclaration(),
            "ports of a discipline without a potential nature are not yet supported\n");
    if (inRange != nullptr || inBinding->getDimensions() != nullptr)
        VERILOG_Fail<VERILOG_Unsupported>(inBinding->getDeclaration(),
                                          "vectors and arrays of analog nets are not yet "
                                          "supported\n");
    return discipline->getGeneratedName();
}

VERILOG_Scope VERILOG_ScopeOfDeclaration(const V2K_Object *inDeclaration) {
    // The owner is two steps up: declaration, item list, then the module, task or function. A
    // missing step or another kind of owner gives VERILOG_SCOPE_OTHER.
    const V2K_Object *list = inDeclaration->getParent();
    const V2K_Object *owner = list != nullptr ? list->getParent() : nullptr;
    if (owner == nullptr)
        return VERILOG_SCOPE_OTHER;
    switch (owner->kind()) {
    case V2K_MODULE:
    case V2K_CONNECT_MODULE:
        return VERILOG_SCOPE_MODULE;
    case V2K_TASK_DECL:
    case V2K_FUNCTION_DECL:
        return VERILOG_SCOPE_SUBPROGRAM;
    default:
        return VERILOG_SCOPE_OTHER;
    }
}

// Evaluates the default afresh on each call and frees the value, so nothing is cached and the
// caller owns nothing.
int VERILOG_DefaultValueKind(V2K_Assign &inAssignment) {
    V2K_ConstValue *value = declarations_Evaluate(inAssignment);
    int kind = value->valueKind();
    delete value;
    return kind;
}

const char *VERILOG_ParameterValueType(V2K_Assign &inAssignment, int inTypeCode) {
    switch (inTypeCode) {
    case V2K_TYPE_ABSENT:
    case V2K_TYPE_NONE: {
        // Only an untyped parameter looks at its default: W = 8 is an integer and gives the logic
        // vector, D = 1.5 gives vdtReal. With a declared type the default is not evaluated here.
        int kind = VERILOG_DefaultValueKind(inAssignment);
        switch (kind) {
        case V2K_VALUE_STRING:
        case V2K_VALUE_BASED:
        case V2K_VALUE_INTEGER:
            return "vdtLogicVector<vdtLogic>";
        case V2K_VALUE_REAL:
        case V2K_VALUE_MINTYPMAX:
            return "vdtReal";
        default:
            // Must not return, or control would fall through into the V2K_TYPE_REG case. The right
            // side is not null here, since evaluation has already failed for a missing one.
            declarations_ValueKindError(inAssignment.getRight(), kind);
        }
    }
    case V2K_TYPE_REG:
    case V2K_TYPE_INTEGER:
    case V2K_TYPE_TIME:
        return "vdtLogicVector<vdtLogic>";
    case V2K_TYPE_REAL:
    case V2K_TYPE_REALTIME:
        return "vdtReal";
    case V2K_TYPE_WREAL:
        VERILOG_Fail<VERILOG_BadNodeType>(&inAssignment,
                                          "'wreal' type not allowed in parameter declaration\n");
    default:
        VERILOG_Fail<VERILOG_BadNodeType>(&inAssignment,
                                          "not allowed wire type for parameter declaration\n");
    }
}

// Chooses the writer by node kind. Members are printed straight into the header, and statics into
// the implementation file, so a failure part way leaves what was already printed.
void V2K_Declaration::declare(VERILOG_GenerationContext &ioContext) {
    switch (kind()) {
    case V2K_INPUT_DECL:
    case V2K_OUTPUT_DECL:
    case V2K_INOUT_DECL:
        declarations_Ports(ioContext, *this);
        break;
    case V2K_DECL:
        declarations_Nets(ioContext, static_cast<V2K_Decl &>(*this));
        break;
    case V2K_PARAM_DECL:
        declarations_Parameters(ioContext, *this);
        break;
    case V2K_LOCALPARAM_DECL:
        // No member is written, so generated code cannot refer to the name.
        // VERILOG_CheckDeclarationUsable stops the build when such a name is used.
        declarations_Warn(this, "Verilog-2001 'localparam' declaration not yet supported "
                                "(ignored)\n");
        break;
    case V2K_SPECPARAM_DECL:
        declarations_SpecifyParameters(ioContext, *this);
        break;
    case V2K_GENVAR_DECL:
        // A genvar becomes an integer signal without the dispatcher slot that nets and events get.
        declarations_EachName(*this, [&](V2K_Binding *inBinding) {
            fprintf(ioContext.mHppFile, "vprSignal<vdtInteger> m%s;\n",
                    inBinding->getGeneratedName());
        });
        break;
    case V2K_EVENT_DECL:
        // The warnings come in a pass of their own. An event with a range is still declared below,
        // as one scalar event.
        if (V2K_Node *items = V2K_AsNode(getItems()))
            for (size_t i = 0; i < items->childCount(); i++)
                if (items->child(i) != nullptr && items->child(i)->kind() == V2K_ARRAY_ID)
                    declarations_Warn(items->child(i), "range specification in event "
                                                       "declaration not yet supported (ignored)\n");
        declarations_EachName(*this, [&](V2K_Binding *inBinding) {
            fprintf(ioContext.mHppFile, "vprSignal<vdtEvent> m%s;\nT_Z3AVDispatcher *m%s_DiS;\n",
                    inBinding->getGeneratedName(), inBinding->getGeneratedName());
        });
        break;
    default:
        VERILOG_NotSupported(this);
    }
}

void VERILOG_CheckDeclarationUsable(const V2K_Object *inDeclaration) {
    if (inDeclaration == nullptr)
        return;
    // Tested before the climb, so a local parameter is refused in whatever scope it was declared.
    if (inDeclaration->kind() == V2K_LOCALPARAM_DECL)
        VERILOG_Fail<VERILOG_Unsupported>(
            inDeclaration, "Verilog-2001 'localparam' declaration not yet supported\n");
    const V2K_Object *list = inDeclaration->getParent();
    // A declaration written inside a port sits one level deeper, so the port node is stepped over
    // to reach the list.
    if (list != nullptr && list->kind() == V2K_PORT)
        list = list->getParent();
    const V2K_Object *module = list != nullptr ? list->getParent() : nullptr;
    if (module == nullptr || (module->kind() != V2K_MODULE && module->kind() != V2K_CONNECT_MODULE))
        return;
    auto *unit = static_cast<const V2K_Module *>(module);
    // Compares node identity: a declaration in the module body has a different list as parent and
    // passes. The list cannot be null here, since the module was reached through it, so a module
    // lacking one of these lists never matches by accident.
    if (list == unit->getParameters())
        VERILOG_Fail<VERILOG_Unsupported>(module,
                                          "Verilog-2001 parameter declaration not yet supported\n");
    if (list == unit->getPortDefList())
        VERILOG_Fail<VERILOG_Unsupported>(module,
                                          "Verilog-2001 port declaration not yet supported\n");
}

bool VERILOG_IsNetWithDriver(int inTypeCode) {
    // A range test on the order of the type codes: a code inserted between the two bounds counts
    // as driven unless it is excluded here. Two exclusions are bare numbers and must be changed by
    // hand if the codes are renumbered.
    return inTypeCode >= V2K_TYPE_UNTYPED_NET && inTypeCode <= V2K_TYPE_TRIREG && inTypeCode != 7 &&
           inTypeCode != 10 && inTypeCode != V2K_TYPE_WREAL;
}
