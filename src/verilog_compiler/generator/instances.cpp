// Module instances in a unit: the handle and callback table of the instantiated unit's object,
// a signal of its own for every connection that is a part select or a concatenation, the
// elaboration under the instance's hierarchical name through the unit's callbacks (strength,
// delays, parameter values and port connections first), and the forwarding of initialisation
// and of the analog link and load calls to it.
#include <string>
#include <vector>

#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// False covers both a V2K_AsNode result of null and a list without children, so a caller can tell
// a real list from an empty one in a single test.
bool instance_HasEntries(V2K_Object *inList) {
    V2K_Node *list = V2K_AsNode(inList);
    return list != nullptr && list->childCount() > 0;
}

// The generated name of the instance.
const char *instance_Name(const V2K_Instantiation &inInstance) {
    V2K_Binding *binding = inInstance.getInstanceBinding();
    // The generated name goes straight into "%s" arguments throughout these functions, so a
    // missing binding must stop here. VERILOG_Fail has to leave the function, because the return
    // below dereferences the binding.
    if (binding == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(&inInstance, "internal error during generation\n");
    return binding->getGeneratedName();
}

// The name the instance is hashed under in the hierarchy.
const char *instance_HierName(const VERILOG_GenerationContext &inContext,
                              const V2K_Instantiation &inInstance) {
    // With mIp set the source name gives way to the generated one. Elaboration and the link and
    // load messages all ask here, so the hashed name and the reported name stay equal.
    return inContext.mIp ? instance_Name(inInstance) : inInstance.getInstanceName();
}

// A concatenation of one element stands for the element.
V2K_Object *instance_Unwrapped(V2K_Object *inExpression) {
    // Nested wrappers peel off one by one, so {{a}} ends as a. An empty element makes the result
    // null, which instance_EachConnection treats as unconnected. A replication has a kind of its
    // own and is left as it stands.
    while (inExpression != nullptr && inExpression->kind() == V2K_CONCAT &&
           static_cast<V2K_Node *>(inExpression)->childCount() == 1)
        inExpression = static_cast<V2K_Node *>(inExpression)->child(0);
    return inExpression;
}

// Calls the function with the position and expression of every connected port; a named port
// without expression and an empty position are skipped.
template <class Each>
void instance_EachConnection(const V2K_Instantiation &inInstance, Each inEach) {
    auto *list = static_cast<V2K_ConnectionList *>(V2K_AsNode(inInstance.getConnections()));
    // The index handed on is the place in the source list, gaps included: with (a, , c) the
    // function is called with 0 and 2. Positional port names are derived from this index, so it
    // must not become a running count of connected ports.
    for (size_t i = 0; list != nullptr && i < list->childCount(); i++) {
        if (list->child(i) == nullptr)
            continue;
        // Unwrapping in this one place makes declaration, construction and elaboration agree on
        // the kind of each connection. Otherwise {a} could get a signal in one pass and be treated
        // as the plain a in another.
        if (V2K_Object *expression = instance_Unwrapped(list->getActual(i)))
            inEach(i, expression);
    }
}

// The single range select of a part-select connection; null for a bit select.
V2K_Object *instance_PartSelect(V2K_Select *inSelect) {
    // One select is required: both a select with none and one with several, such as a[1][2], stop
    // the build.
    if (inSelect->getSelectCount() != 1)
        VERILOG_Fail<VERILOG_InternalError>(inSelect, "internal error\n");
    V2K_Object *select = inSelect->getSelect(0);
    // A null select takes the value -1 and so lands in the default branch, where it counts as a
    // bit select rather than being dereferenced.
    switch (select != nullptr ? select->kind() : -1) {
    case V2K_RANGE:
        return select;
    case V2K_ADDCOLON_RANGE:
    case V2K_SUBCOLON_RANGE:
        VERILOG_Fail<VERILOG_Unsupported>(
            inSelect, "such part selection on module instantiation are not yet supported\n");
    default:
        // Null tells the callers that no signal is needed for this connection: they declare and
        // construct nothing, and elaboration takes the address of the indexed element instead.
        return nullptr;
    }
}

// The signal type of the bits a part select connects.
void instance_WriteSelectType(VERILOG_GenerationContext &ioContext, V2K_Select *inSelect,
                              V2K_Object *inRange) {
    // The type code and array dimensions come from the object being selected, but the range is
    // that of the select. The declaration and the constructor both use this function, so the
    // member and the temporary it is built from have the same type.
    V2K_Binding *binding = V2K_TargetBinding(inSelect);
    VERILOG_WriteDeclaredType(ioContext, V2K_BindingTypeCode(binding), inRange,
                              V2K_ArrayDimensionsOf(binding), true);
}

// The member of the connected object, its port object for a port.
void instance_WriteMember(VERILOG_GenerationContext &ioContext, V2K_Object *inName) {
    // The flag is saved and put back, not cleared, because emitElaborate already has it set around
    // the whole pass over the connections while the constructor pass does not.
    unsigned char ports = ioContext.mPortObjects;
    ioContext.mPortObjects = 1;
    // Selects are passed here as well as identifiers. For a bit select the caller adds the index
    // in brackets itself after this reference.
    static_cast<V2K_Id *>(inName)->writeReference(ioContext);
    ioContext.mPortObjects = ports;
}

// A concatenation connection's signal over its parts, nested pairwise to the right: at top
// level the member's initialiser. False for anything but a concatenation.
bool instance_WriteConcatConnection(VERILOG_GenerationContext &ioContext, V2K_Object *inNode,
                                    bool inTopLevel) {
    // This test comes before the one for a plain concatenation, so a replication stops the build
    // instead of being reported to the caller as "not a concatenation".
    if (inNode->kind() == V2K_MULT_CONCAT)
        VERILOG_Fail<VERILOG_Unsupported>(inNode,
                                          "multi-concat not yet supported on instantiation\n");
    // Nothing has been written at this point, so emitConstructor can pass identifiers and
    // constants through here and ignore the result.
    if (inNode->kind() != V2K_CONCAT)
        return false;
    auto *concat = static_cast<V2K_Node *>(inNode);
    size_t count = concat->childCount();
    // An element is needed to open the initialiser: with none the loop would not run and no member
    // initialiser would appear at all.
    if (count == 0)
        VERILOG_Fail<VERILOG_Semantic>(inNode, "concatenation without any element\n");
    // Counts the parentheses left open, to be closed together after the last element. At top level
    // {a, b, c} opens one for the member and one before b, giving ", mX(a,
    // vprSignalLogicVector<vdtLogic>(b, c))".
    size_t opened = 0;
    for (size_t i = 0; i < count; i++) {
        V2K_Object *element = concat->child(i);
        // The first element at top level opens the member itself and no extra pair; later ones
        // open a pair unless they are last. A nested concatenation of one element opens nothing,
        // so {a, {b}} writes b directly as the second part.
        if (i == 0 && inTopLevel) {
            PrintfContext(ioContext, ", m%s(", inNode->getGeneratedName());
            opened++;
        } else if (i + 1 < count) {
            PrintfContext(ioContext, "vprSignalLogicVector<vdtLogic>(");
            opened++;
        }
        // An empty element becomes -1 and is refused in the default branch. The refusing cases
        // have no break, so they rely on VERILOG_Fail not returning.
        switch (element != nullptr ? element->kind() : -1) {
        case V2K_ID:
            instance_WriteMember(ioContext, element);
            break;
        case V2K_SELECT: {
            // Both context fields are needed for this one expression. mPortObjects goes back to
            // its previous value and mSignalForm to 0, so that elements written afterwards are not
            // affected.
            unsigned char ports = ioContext.mPortObjects;
            ioContext.mPortObjects = 1;
            ioContext.mSignalForm = 1;
            element->emitExpression(ioContext);
            ioContext.mSignalForm = 0;
            ioContext.mPortObjects = ports;
            break;
        }
        case V2K_CONCAT:
            // The nested call closes its own parentheses, so the count here covers this level
            // alone: {a, {b, c}, d} nests as (a, ((b, c), d)). Its result needs no test, as the
            // kind is already known.
            instance_WriteConcatConnection(ioContext, element, false);
            break;
        case V2K_VALUE:
            VERILOG_Fail<VERILOG_Unsupported>(
                inNode, "constant value in concatenation are not yet supported\n");
        case V2K_MULT_CONCAT:
            VERILOG_Fail<VERILOG_Unsupported>(
                inNode, "multiconcat on instantiation are not yet supported\n");
        default:
            VERILOG_Fail<VERILOG_Unsupported>(
                inNode, "such statement not yet supported on instantiation\n");
        }
        // The separator stands between an element and whatever follows, be it a plain last element
        // or a newly opened pair.
        if (i + 1 < count)
            PrintfContext(ioContext, ", ");
    }
    for (size_t i = 0; i < opened; i++)
        PrintfContext(ioContext, ")");
    if (inTopLevel)
        PrintfContext(ioContext, "\n");
    return true;
}

// The run-time type of a parameter value of the domain, and the kind word SetGeneric reads.
struct instance_ValueKind {
    const char *mType;
    const char *mWord;
};

// On false the output is left untouched, so the caller must test the result before reading either
// word.
bool instance_ParameterKind(int inDomain, instance_ValueKind *outKind) {
    // The table is indexed by the domain number that V2K_GetExpressionType returns, so the rows
    // must keep the numeric order of those domains. Index 3, for example, gives a vdtReal passed
    // with the word REAL.
    static const instance_ValueKind kKinds[] = {{"vdtLogicVector<vdtLogic>", "ASCIISTR"},
                                                {"vdtLogicVector<vdtLogic>", "BASEDNUM"},
                                                {"vdtLogicVector<vdtLogic>", "INTEGER"},
                                                {"vdtReal", "REAL"},
                                                {"vdtReal", "MINTYPMAX"}};
    if (inDomain < 0 || inDomain > 4)
        return false;
    *outKind = kKinds[inDomain];
    return true;
}

// The parameter values of the instance: a named one by its name, a positional one by its
// position; a value the front end keeps as an assignment stands for its right side.
template <class Each>
void instance_EachParameter(const V2K_Instantiation &inInstance, Each inEach) {
    V2K_Object *parameters = inInstance.getParameterAssignments();
    // The same child of the instantiation may hold a delay instead, which instance_Delays picks
    // up. The kind test keeps the two apart and must come before the cast to a list.
    if (parameters == nullptr || (parameters->kind() != V2K_POS_PARAM_ASSIGN_LIST &&
                                  parameters->kind() != V2K_NAMED_PARAM_ASSIGN_LIST))
        return;
    auto *list = static_cast<V2K_ConnectionList *>(parameters);
    bool named = parameters->kind() == V2K_NAMED_PARAM_ASSIGN_LIST;
    // As with ports, the index is the place in the list and skipped values leave gaps. With values
    // at places 0 and 2 the function sees just those two numbers, which keeps positional names in
    // step with the unit.
    for (size_t i = 0; i < list->childCount(); i++) {
        V2K_Object *value = list->getActual(i);
        // Child 1 is the right side of such an assignment. When it is missing the value becomes
        // null and the test below drops the parameter.
        if (value != nullptr &&
            (value->kind() == V2K_ASSIGN || value->kind() == V2K_PARAM_DECL_INIT))
            value = static_cast<V2K_Node *>(value)->childOrNull(1);
        if (value != nullptr)
            inEach(i, named ? list->getFormalName(i) : nullptr, value);
    }
}

V2K_Node *instance_Delays(const V2K_Instantiation &inInstance) {
    V2K_Object *delays = inInstance.getParameterAssignments();
    // Shares its child with the parameter list, so an instance yields either delays or parameter
    // values from it, not both. Null means there is no delay node.
    return delays != nullptr && delays->kind() == V2K_DELAY ? static_cast<V2K_Node *>(delays)
                                                            : nullptr;
}

bool instance_OfPrimitive(const V2K_Instantiation &inInstance) {
    V2K_Object *unit = inInstance.getModule();
    // A unit that was not resolved counts as a module, so its values are treated as parameters and
    // not as delays.
    return unit != nullptr && unit->kind() == V2K_PRIMITIVE_DECL;
}

// The delays handed to the instantiated unit by position (null where none is given): an
// instance of a user-defined primitive writes its two delays as a module's parameter values.
std::vector<V2K_Object *> instance_DelayValues(const V2K_Instantiation &inInstance) {
    std::vector<V2K_Object *> values;
    // Null children are copied as they are, since the place in this vector becomes the number in
    // the DELAY name.
    if (V2K_Node *delays = instance_Delays(inInstance))
        for (size_t j = 0; j < delays->childCount(); j++)
            values.push_back(delays->child(j));
    // For a module the delay node is all there is to collect; its parameter values are written
    // later by emitElaborate. What follows concerns primitives alone.
    if (!instance_OfPrimitive(inInstance))
        return values;
    instance_EachParameter(inInstance, [&](size_t, const char *inName, V2K_Object *inValue) {
        if (inName != nullptr)
            VERILOG_Fail<VERILOG_Semantic>(inValue,
                                           "a user-defined primitive takes no parameter values\n");
        values.push_back(inValue);
    });
    size_t given = 0;
    // Just the entries with a value count towards the limit, so a null followed by one delay
    // counts as one given delay.
    for (V2K_Object *value : values)
        given += value != nullptr ? 1 : 0;
    if (given > 2)
        VERILOG_Fail<VERILOG_Semantic>(&inInstance,
                                       "a user-defined primitive takes at most two delays\n");
    return values;
}

V2K_Object *instance_Strength(const V2K_Instantiation &inInstance) {
    // The strength is looked for in the first child, and the kind is checked because that place
    // can be empty or hold something else.
    V2K_Object *strength = inInstance.childOrNull(0);
    return strength != nullptr && strength->kind() == V2K_DRIVE_STRENGTH ? strength : nullptr;
}

// The value kind word of a port connection.
const char *instance_PortKind(V2K_Object *inExpression) {
    // The words must match those that the text from switches_SetPort compares with: a port with a
    // range expects BASEDNUM_VECTOR and one without a range BASEDNUM_SCALAR.
    switch (V2K_GetExpressionType(inExpression)) {
    case V2K_DOMAIN_STRING:
        return "ASCIISTR";
    case V2K_DOMAIN_VECTOR:
        // A width below 2 is reported as scalar, anything wider as vector: an 8-bit net gives
        // BASEDNUM_VECTOR.
        return VERILOG_TextWidth(inExpression) < 2 ? "BASEDNUM_SCALAR" : "BASEDNUM_VECTOR";
    case V2K_DOMAIN_INTEGER:
        return "INTEGER";
    case V2K_DOMAIN_REAL:
        return "REAL";
    case V2K_DOMAIN_MINTYPMAX:
        return "MINTYPMAX";
    case V2K_DOMAIN_LIST:
        return "ARRAY_VAL";
    default:
        return "NONSTATIC";
    }
}

// Writes one mSetPort call in pieces: language, hierarchy name, port name, kind word, actual name,
// object, long, double, flags and mode. The common part comes first and the switch at the end
// completes the list, so each case must supply the last six arguments and the closing parenthesis.
void instance_ElaboratePort(VERILOG_GenerationContext &ioContext,
                            const V2K_Instantiation &inInstance, size_t inPosition,
                            V2K_Object *inExpression) {
    const char *name = instance_Name(inInstance);
    int kind = inExpression->kind();
    if (kind == V2K_SELECT) {
        // The signal for the part was built in the constructor. Its mIndex is copied here, in the
        // elaboration text, and ahead of the mSetPort call that hands over its address.
        if (instance_PartSelect(static_cast<V2K_Select *>(inExpression)) != nullptr) {
            PrintfContext(ioContext, "m%s.mIndex = ", inExpression->getGeneratedName());
            instance_WriteMember(ioContext, inExpression);
            PrintfContext(ioContext, ".mIndex;\n");
        }
    } else if (kind == V2K_CONCAT || kind == V2K_MULT_CONCAT) {
        // The signal over the concatenation is instantiated before its address is passed on, so
        // the unit receives an object that the kernel has already been given.
        PrintfContext(ioContext, "m%s.mInstantiate(this, \"\", Z3AV_Net, true, -1);\n",
                      inExpression->getGeneratedName());
    }
    // The chain on ok means that after a first failure no further mSetPort is called. The
    // preparatory statements written above are outside the chain and still run.
    PrintfContext(ioContext,
                  "ok = ok && (m%s_cb->mSetPort != NULL) && m%s_cb->mSetPort(LANG_VERILOG, "
                  "theHashName, ",
                  name, name);
    V2K_Object *connections = inInstance.getConnections();
    // A named connection carries the port's name in the source. A positional one asks the unit at
    // run time, whose numbering starts at 1: position 0 becomes mGetPortName(1).
    if (connections->kind() == V2K_NAMED_PORT_CONN_LIST)
        PrintfContext(
            ioContext, "\"%s\"",
            VERILOG_EscapeText(
                static_cast<V2K_ConnectionList *>(connections)->getFormalName(inPosition), true));
    else
        PrintfContext(ioContext, "m%s_cb->mGetPortName(%ld)", name,
                      static_cast<long>(inPosition + 1));
    PrintfContext(ioContext, ", \"%s\"", instance_PortKind(inExpression));
    switch (kind) {
    case V2K_ID: {
        V2K_Binding *binding = V2K_TargetBinding(inExpression);
        PrintfContext(ioContext, ", ");
        // A net of a discipline passes NULL in place of an actual name and is bound through the
        // pointer that follows; other identifiers pass their mName.
        if (binding != nullptr && binding->bindingClass() == BC_DISCIPLINE) {
            PrintfContext(ioContext, "NULL");
        } else {
            instance_WriteMember(ioContext, inExpression);
            PrintfContext(ioContext, ".mName");
        }
        PrintfContext(ioContext, ", &");
        instance_WriteMember(ioContext, inExpression);
        PrintfContext(ioContext, ", 0, 0.0, PORT_FLAG_NONE, 1);\n");
        return;
    }
    case V2K_SELECT: {
        PrintfContext(ioContext, ", NULL, &");
        auto *select = static_cast<V2K_Select *>(inExpression);
        // The test repeats the one made at declaration, so the member named here exists exactly
        // for the selects that have a range.
        if (instance_PartSelect(select) != nullptr) {
            PrintfContext(ioContext, "m%s", select->getGeneratedName());
        } else {
            // The address of the indexed element is taken in the generated text, so indexing a
            // signal has to yield an object that lives on and not a temporary value.
            instance_WriteMember(ioContext, inExpression);
            PrintfContext(ioContext, "[");
            ioContext.printScalar(select->getSelect(0), 2);
            PrintfContext(ioContext, "]");
        }
        PrintfContext(ioContext, ", 0, 0.0, PORT_FLAG_NONE, 1);\n");
        return;
    }
    case V2K_CONCAT:
    case V2K_MULT_CONCAT:
        PrintfContext(ioContext, ", NULL, &m%s, 0, 0.0, PORT_FLAG_NONE, 1);\n",
                      inExpression->getGeneratedName());
        return;
    case V2K_VALUE:
    case V2K_MINTYPEMAX_EXPR:
        // A constant has no object behind it, so both the name and the pointer are NULL and
        // PORT_FLAG_EXPRESSION marks the call. A min:typ:max value travels in the double with a
        // zero long; other constants travel in the long with 0.0 as the double.
        PrintfContext(ioContext, ", NULL, NULL, ");
        if (V2K_GetExpressionType(inExpression) == V2K_DOMAIN_MINTYPMAX) {
            PrintfContext(ioContext, "0, ");
            inExpression->emitExpression(ioContext);
            PrintfContext(ioContext, ", PORT_FLAG_EXPRESSION, 1);\n");
        } else {
            ioContext.printScalar(inExpression, 2);
            PrintfContext(ioContext, ", 0.0, PORT_FLAG_EXPRESSION, 1);\n");
        }
        return;
    default:
        VERILOG_Fail<VERILOG_Unsupported>(
            inExpression, "expressions other than nets, selects, concatenations and constants "
                          "on instance ports are not yet supported\n");
    }
}

} // namespace

bool VERILOG_WriteConcatConnection(VERILOG_GenerationContext &ioContext, V2K_Object *inNode,
                                   bool inTopLevel) {
    // The worker sits in the unnamed namespace and cannot be named from another source file; this
    // function gives it external linkage.
    return instance_WriteConcatConnection(ioContext, inNode, inTopLevel);
}

void VERILOG_DeclarePartSelectConnection(VERILOG_GenerationContext &ioContext,
                                         V2K_Select *inSelect) {
    // A bit select writes nothing, and the constructor counterpart skips it by the same test. The
    // two must stay in step, or a member would be initialised without being declared.
    if (V2K_Object *part = instance_PartSelect(inSelect)) {
        instance_WriteSelectType(ioContext, inSelect, part);
        PrintfContext(ioContext, " m%s;\n", inSelect->getGeneratedName());
    }
}

void VERILOG_ConstructPartSelectConnection(VERILOG_GenerationContext &ioContext,
                                           V2K_Select *inSelect) {
    V2K_Node *part = V2K_AsNode(instance_PartSelect(inSelect));
    if (part == nullptr)
        return;
    // Both bounds are written into the constructor call, so a range lacking one is reported with
    // its source position and ends the generation.
    if (part->childOrNull(0) == nullptr || part->childOrNull(1) == nullptr) {
        VERILOG_ReportError("%s(%d): internal error in %s:%d\n", inSelect->fileName(),
                            inSelect->line(), "verilog_constructor", __LINE__);
        throw VERILOG_InternalError();
    }
    // The member is initialised from a temporary of its own type: a part such as bus[7:4] gives ",
    // mX(type(7,4, bus, true))" with the bounds and the member as their writers spell them. The
    // leading comma assumes an initialiser list that has already begun.
    PrintfContext(ioContext, ", m%s(", inSelect->getGeneratedName());
    instance_WriteSelectType(ioContext, inSelect, part);
    PrintfContext(ioContext, "(");
    VERILOG_WriteBound(ioContext, part->childOrNull(0));
    PrintfContext(ioContext, ",");
    VERILOG_WriteBound(ioContext, part->childOrNull(1));
    PrintfContext(ioContext, ", ");
    instance_WriteMember(ioContext, inSelect);
    PrintfContext(ioContext, ", true))\n");
}

// An instance array is bound by the instance generator; an instance that has one stops the build
// as not yet supported.
void V2K_Instantiation::declare(VERILOG_GenerationContext &ioContext) {
    V2K_Object *range = getRange();
    // An empty list is accepted as no range at all. A range with entries, or one that is not a
    // list, makes this an instance array.
    if (instance_HasEntries(range) || (range != nullptr && !range->isList()))
        VERILOG_NotSupported(range);
    instance_EachConnection(*this, [&](size_t, V2K_Object *inExpression) {
        switch (inExpression->kind()) {
        case V2K_SELECT:
            VERILOG_DeclarePartSelectConnection(ioContext, static_cast<V2K_Select *>(inExpression));
            break;
        case V2K_CONCAT:
        case V2K_MULT_CONCAT:
            // The member has the same type as the nested pairs that emitConstructor writes for its
            // parts, whatever the parts themselves are.
            PrintfContext(ioContext, "vprSignalLogicVector<vdtLogic> m%s;\n",
                          inExpression->getGeneratedName());
            break;
        default:
            break;
        }
    });
    const char *name = instance_Name(*this);
    // The handle is filled by mElaborate, which gets its address, and the table pointer by
    // Z3AV_GetModelCallbacks.
    PrintfContext(ioContext, "T_Z3AVHandle m%s;\nT_Z3AVModelCallbacks *m%s_cb;\n", name, name);
}

void V2K_Instantiation::emitConstructor(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    // Starting from NULL matters: the initialise, finalize and analog texts test the handle to
    // find out whether elaboration got as far as creating the unit's object.
    PrintfContext(ioContext, ",m%s(NULL),m%s_cb(NULL)\n", name, name);
    instance_EachConnection(*this, [&](size_t, V2K_Object *inExpression) {
        if (inExpression->kind() != V2K_SELECT) {
            // Identifiers and constants come through here too and write nothing, because the call
            // returns false for them before any output.
            instance_WriteConcatConnection(ioContext, inExpression, true);
            return;
        }
        VERILOG_ConstructPartSelectConnection(ioContext, static_cast<V2K_Select *>(inExpression));
    });
}

void V2K_Instantiation::emitElaborate(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    // This text is held while further names are escaped below, and one call uses several such
    // results at once, so VERILOG_EscapeText must keep earlier results valid.
    const char *module = VERILOG_EscapeText(getTypeName(), true);
    // All calls written for this instance use theHashName, and the next instance overwrites it.
    // The text of one instance must therefore stay together.
    PrintfContext(ioContext,
                  "theHashName = Z3AV_HashNamedEntity(Z3AV_MODULE_DECL, mInstanceName, \"%s\");\n",
                  VERILOG_EscapeText(instance_HierName(ioContext, *this), true));
    // The unit is catalogued under the library of the module that instantiates it.
    PrintfContext(ioContext,
                  "if (!Z3AV_GetModelCallbacks(Z3AV_FindModel(\"%s\", \"%s\", \"\"), &m%s_cb)) {\n"
                  "KORVA_VERILOG_Error(\"unable to find model '%s' of instance '%%s'\\n\", "
                  "theHashName);\nreturn false;\n}\n",
                  VERILOG_EscapeText(ioContext.mLibraryName), VERILOG_EscapeText(getTypeName()),
                  name, module);
    // The lookup above returns from the generated function on failure. The heap values are created
    // from here on, after that return, so it has nothing of this instance to delete.
    V2K_Object *strength = instance_Strength(*this);
    if (strength != nullptr) {
        PrintfContext(ioContext, "vdtStrength *the%s_Strength = new vdtStrength(", name);
        strength->emitExpression(ioContext);
        PrintfContext(ioContext,
                      ");\nm%s_cb->mSetGeneric(theHashName, \"STRENGTH\", NULL, 0, 0.0, "
                      "the%s_Strength);\n",
                      name, name);
    }
    std::vector<V2K_Object *> delays = instance_DelayValues(*this);
    // The index is used in both the variable and the generic name, so a second delay stays DELAY1
    // even when the first entry is null and skipped.
    for (size_t j = 0; j < delays.size(); j++) {
        if (delays[j] == nullptr)
            continue;
        PrintfContext(ioContext, "vbtMTM *the%s_Delay%ld = new vbtMTM(", name,
                      static_cast<long>(j));
        ioContext.printSeconds(delays[j]);
        PrintfContext(ioContext,
                      ");\nm%s_cb->mSetGeneric(theHashName, \"DELAY%ld\", NULL, 0, 0.0, "
                      "the%s_Delay%ld);\n",
                      name, static_cast<long>(j), name, static_cast<long>(j));
    }
    // Keeps the indexes for which a variable was really written. The lambda skips some values, and
    // the clean-up text may name just the variables that exist.
    std::vector<long> parameters;
    instance_EachParameter(*this, [&](size_t inIndex, const char *inName, V2K_Object *inValue) {
        instance_ValueKind kind;
        // A primitive's values have already been written as delays through instance_DelayValues
        // and must not be passed a second time.
        if (instance_OfPrimitive(*this))
            return;
        if (!instance_ParameterKind(V2K_GetExpressionType(inValue), &kind))
            return;
        auto j = static_cast<long>(inIndex);
        parameters.push_back(j);
        // The unit's SetGeneric keeps the pointer itself and does not mark it as owned, so the
        // object remains this caller's and has to live until mElaborate has returned.
        PrintfContext(ioContext, "%s* the%s_Param%ld = new %s(", kind.mType, name, j, kind.mType);
        inValue->emitExpression(ioContext);
        PrintfContext(ioContext,
                      ");\nok = ok && (m%s_cb->mSetGeneric != NULL) && "
                      "m%s_cb->mSetGeneric(theHashName, ",
                      name, name);
        // Parameter numbering starts at 0 in GetGenericName, unlike port numbering, so the index
        // is passed on unchanged.
        if (inName != nullptr)
            PrintfContext(ioContext, "\"%s\"", VERILOG_EscapeText(inName, true));
        else
            PrintfContext(ioContext, "m%s_cb->mGetGenericName(%ld)", name, j);
        PrintfContext(ioContext, ", \"%s\", 0, 0.0, the%s_Param%ld);\n", kind.mWord, name, j);
    });
    // Parameters have to be finished before this point: once a port is set, the unit's
    // InitStaticGenericPort refuses any further generic. The flag stays on for the whole pass
    // because indexes and constants are written directly, outside instance_WriteMember.
    ioContext.mPortObjects = 1;
    instance_EachConnection(*this, [&](size_t inPosition, V2K_Object *inExpression) {
        instance_ElaboratePort(ioContext, *this, inPosition, inExpression);
    });
    ioContext.mPortObjects = 0;
    // An earlier failure leaves ok false and skips the call, so the handle stays NULL and the
    // initialise text reports the instance.
    PrintfContext(ioContext,
                  "ok = ok && (m%s_cb->mElaborate != NULL) && (m%s_cb->mElaborate(&(m%s), "
                  "theHashName, inStamp));\n",
                  name, name, name);
    // The values are deleted after mElaborate and outside the ok chain, so they are released
    // whether or not elaboration succeeded.
    if (strength != nullptr)
        PrintfContext(ioContext,
                      "if (the%s_Strength != NULL) {\ndelete the%s_Strength;\n"
                      "the%s_Strength = NULL;\n}\n",
                      name, name, name);
    for (size_t j = 0; j < delays.size(); j++)
        if (delays[j] != nullptr)
            PrintfContext(ioContext,
                          "if (the%s_Delay%ld != NULL) {\ndelete the%s_Delay%ld;\n"
                          "the%s_Delay%ld = NULL;\n}\n",
                          name, static_cast<long>(j), name, static_cast<long>(j), name,
                          static_cast<long>(j));
    // Deletes just the recorded variables; the unit was lent these pointers and leaves them alone
    // on a reset.
    for (long j : parameters)
        PrintfContext(ioContext, "delete the%s_Param%ld;\nthe%s_Param%ld = NULL;\n", name, j, name,
                      j);
}

void V2K_Instantiation::emitInitialize(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    // The message is passed as an argument to "%s", so a percent sign in the type name is not read
    // as a format. A missing object sets ok to 0; with an object, mInitialize is called while ok
    // still holds.
    PrintfContext(ioContext,
                  "if (m%s != NULL) {\nok = ok && (m%s_cb->mInitialize != NULL) && "
                  "(m%s_cb->mInitialize(m%s, inStamp, inVt));\n} else {\n"
                  "KORVA_VERILOG_Error(\"%%s\", \"unable to initialize component '%s'\\n\");\n"
                  "ok = 0;\n}\n",
                  name, name, name, name, VERILOG_EscapeText(getTypeName()));
}

// The kernel finalizes the top level only: each instance ends the instances it elaborated, which
// their units then delete.
void V2K_Instantiation::emitFinalize(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    // The call stands before ok in the expression, so an instance is finalized even after another
    // one failed. Clearing the handle makes a second pass over the same text do nothing. A unit
    // without mFinalize is passed over and is not an error.
    PrintfContext(ioContext,
                  "if (m%s != NULL && m%s_cb != NULL && m%s_cb->mFinalize != NULL) {\n"
                  "ok = m%s_cb->mFinalize(m%s) && ok;\nm%s = NULL;\n}\n",
                  name, name, name, name, name, name);
}

void V2K_Instantiation::emitAmsLink(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    // This text works on theOk and ioExpRow, not on ok, so the enclosing generated function must
    // provide them. The message names the instance by its hierarchy name, where the one for
    // initialisation gives the unit's type.
    PrintfContext(ioContext,
                  "if (m%s != NULL) {\ntheOk = theOk && (m%s_cb->mAmsLink != NULL) && "
                  "(m%s_cb->mAmsLink(m%s, inStamp, ioExpRow));\n} else {\n"
                  "KORVA_VERILOG_Error(\"%%s\", \"unable to link AMS matrix for component "
                  "'%s'\\n\");\ntheOk = 0;\n}\n",
                  name, name, name, name, VERILOG_EscapeText(instance_HierName(ioContext, *this)));
}

void V2K_Instantiation::emitAmsBim(VERILOG_GenerationContext &ioContext) {
    const char *name = instance_Name(*this);
    // The same pattern as the link text with inBim as an extra argument; an instance without an
    // object is reported and makes theOk false.
    PrintfContext(ioContext,
                  "if (m%s != NULL) {\ntheOk = theOk && (m%s_cb->mAmsBim != NULL) && "
                  "(m%s_cb->mAmsBim(m%s, inStamp, inBim, ioExpRow));\n} else {\n"
                  "KORVA_VERILOG_Error(\"%%s\", \"unable to build AMS matrix for component "
                  "'%s'\\n\");\ntheOk = 0;\n}\n",
                  name, name, name, name, VERILOG_EscapeText(instance_HierName(ioContext, *this)));
}
