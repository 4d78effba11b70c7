// The initialisers of the module constructor for its declared objects: port objects over the
// signals the port switches stored, signals built from their net type, signedness and bounds,
// parameters from the statics an instantiating unit fills, specify parameters, genvars and
// events. Every initialiser begins with a comma so that it can follow the base initialiser.
#include <cstdio>
#include <string>

#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Turns one declaration of the syntax tree into the text of C++ member initialisers, written piece
// by piece through PrintfContext. V2K_Declaration::emitConstructor picks a writer by declaration
// kind; the writers walk the declared items, look up each item's binding for its generated name
// and skip items that have none. Signals pass through constructor_Member to
// VERILOG_WriteSignalArguments, which nests the argument lists of arrays, and bounds end in
// VERILOG_WriteBound. Nothing is buffered, so text already written stays in the output when a
// later item is rejected.
const char *constructor_NetTypeName(int inTypeCode) {
    static const char *const kNames[] = {"Z3AV_NETTYPE_WIRE",    "NONE",
                                         "Z3AV_NETTYPE_WIRE",    "Z3AV_NETTYPE_WIRE",
                                         "Z3AV_NETTYPE_WAND",    "Z3AV_NETTYPE_TRI",
                                         "Z3AV_NETTYPE_TRI1",    "Z3AV_NETTYPE_SUPPLY0",
                                         "Z3AV_NETTYPE_TRIAND",  "Z3AV_NETTYPE_TRI0",
                                         "Z3AV_NETTYPE_SUPPLY1", "Z3AV_NETTYPE_WOR",
                                         "Z3AV_NETTYPE_TRIOR",   "Z3AV_NETTYPE_WREAL",
                                         "Z3AV_NETTYPE_TRIREG",  "Z3AV_NETTYPE_REG",
                                         "Z3AV_NETTYPE_VAR",     "Z3AV_NETTYPE_VAR",
                                         "Z3AV_NETTYPE_VAR",     "Z3AV_NETTYPE_VAR"};
    return inTypeCode >= 0 && inTypeCode <= 19 ? kNames[inTypeCode] : "NONE";
}

// Logic codes carry the signed flag among their arguments.
bool constructor_IsLogic(int inTypeCode) {
    // Code 1 and the codes from 16 up are left out, so their argument lists carry bounds without a
    // signed flag.
    return inTypeCode == 0 || (inTypeCode >= 2 && inTypeCode <= 15);
}

// Writes the two bounds in source order, so a range [7:0] becomes "7L, 0L". The range itself must
// not be null, because it is dereferenced at once; a missing child is left to VERILOG_WriteBound
// to reject.
void constructor_Bounds(VERILOG_GenerationContext &ioContext, V2K_Object *inRange) {
    auto *range = static_cast<V2K_Node *>(inRange);
    VERILOG_WriteBound(ioContext, range->childOrNull(0));
    PrintfContext(ioContext, ", ");
    VERILOG_WriteBound(ioContext, range->childOrNull(1));
}

// Each port gets four initialisers, all fed from statics of the generated class. For class Top and
// a port a without a range the first is ", mPoa(*(cTop::smPoa))". The mPoF_, mPoT_ and mPoE_
// members that follow take their statics as they are, without the dereference.
void constructor_Ports(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioPorts) {
    const char *cls = ioContext.mClassName;
    V2K_Object *range = ioPorts.getRange();
    V2K_Node *items = V2K_AsNode(ioPorts.getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        // An array item holds its identifier as child 0, so that child is resolved instead of the
        // item.
        V2K_Binding *binding = item != nullptr ? V2K_TargetBinding(item->kind() == V2K_ARRAY_ID
                                                                       ? V2K_AsNode(item)->child(0)
                                                                       : item)
                                               : nullptr;
        if (binding == nullptr)
            continue;
        const char *name = binding->getGeneratedName();
        // A ranged port puts its own bounds ahead of the dereferenced static: [7:0] on port a of
        // class Top gives ", mPoa(7L, 0L, *(cTop::smPoa), false)".
        if (range != nullptr) {
            PrintfContext(ioContext, ", mPo%s(", name);
            constructor_Bounds(ioContext, range);
            PrintfContext(ioContext, ", *(c%s::smPo%s), false)", cls, name);
        } else {
            PrintfContext(ioContext, ", mPo%s(*(c%s::smPo%s))", name, cls, name);
        }
        PrintfContext(ioContext, ", mPoF_%s(c%s::smPoF_%s)", name, cls, name);
        PrintfContext(ioContext, ", mPoT_%s(c%s::smPoT_%s)", name, cls, name);
        PrintfContext(ioContext, ", mPoE_%s(c%s::smPoE_%s)\n", name, cls, name);
    }
}

// Writes one complete signal initialiser. A reg q with type code 15, unsigned and ranged [7:0],
// comes out as ",mq(Z3AV_NETTYPE_REG, 0, 7L, 0L)". Null dimensions mean a plain signal rather than
// an array.
void constructor_Member(VERILOG_GenerationContext &ioContext, V2K_Binding &inBinding,
                        V2K_Declaration &inDecl, V2K_Object *inDimensions) {
    PrintfContext(ioContext, ",m%s", inBinding.getGeneratedName());
    VERILOG_WriteSignalArguments(ioContext, inDecl.typeCode(), inDecl.isSignedDeclaration(),
                                 inDecl.getRange(), inDimensions, true);
    PrintfContext(ioContext, "\n");
}

// Handles three item shapes: a plain name, a name with dimensions and a name with an initial
// assignment. Names that are also ports are passed over, except a plain name bound as an output of
// reg type, which needs a signal of its own besides the port object.
void constructor_Nets(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioDecl) {
    V2K_Object *range = ioDecl.getRange();
    int type = ioDecl.typeCode();
    V2K_Node *items = V2K_AsNode(ioDecl.getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr)
            continue;
        switch (item->kind()) {
        case V2K_ID: {
            V2K_Binding *binding = V2K_TargetBinding(item);
            // A name can appear in more than one declaration while its binding points to just one.
            // Writing only for that one keeps a member from being initialised twice, which C++
            // rejects.
            if (binding == nullptr || binding->getDeclaration() != &ioDecl)
                break;
            if (binding->direction() == V2K_DIR_OUTPUT && binding->typeCode() == V2K_TYPE_REG) {
                // The mDr_mPo member gets an initialiser only when there are bounds to pass;
                // without a range it is left to default construction.
                if (range != nullptr) {
                    PrintfContext(ioContext, ",mDr_mPo%s(", binding->getGeneratedName());
                    constructor_Bounds(ioContext, range);
                    PrintfContext(ioContext, ")\n");
                }
                constructor_Member(ioContext, *binding, ioDecl, nullptr);
            } else if (binding->direction() == V2K_DIR_NONE) {
                constructor_Member(ioContext, *binding, ioDecl, nullptr);
            }
            break;
        }
        case V2K_ARRAY_ID: {
            V2K_Binding *binding = static_cast<V2K_ArrayId *>(item)->getBinding();
            if (binding != nullptr && binding->direction() == V2K_DIR_NONE)
                constructor_Member(ioContext, *binding, ioDecl, V2K_AsNode(item)->childOrNull(1));
            break;
        }
        case V2K_ASSIGN: {
            auto *assignment = static_cast<V2K_Assign *>(item);
            V2K_Binding *binding = V2K_TargetBinding(assignment->getLeft());
            if (binding == nullptr || binding->direction() != V2K_DIR_NONE)
                break;
            // By the name table, this selects the net types from code 2 to 14 other than the two
            // supplies and wreal. Such a net with a range also has an mDr_ member, named after
            // both the assignment and the net, that needs the same bounds; a scalar net gets no
            // initialiser for it.
            if (type >= 2 && type <= 14 && type != 7 && type != 10 && type != 13 &&
                range != nullptr) {
                PrintfContext(ioContext, ",mDr_%s_m%s(", assignment->getGeneratedName(),
                              binding->getGeneratedName());
                constructor_Bounds(ioContext, range);
                PrintfContext(ioContext, ")\n");
            }
            constructor_Member(ioContext, *binding, ioDecl, nullptr);
            break;
        }
        default:
            // Any other item kind is an inconsistency in the tree, so it is reported and then
            // raised as a bad node type instead of being skipped.
            V2K_ReportInternal(item);
            VERILOG_Fail<VERILOG_BadNodeType>(&ioDecl, "bad node type\n");
        }
    }
}

// Where the value comes from depends on kind and scope: module parameters read class statics,
// while specify parameters and parameters of subprograms are built straight from their right-hand
// expression.
void constructor_Parameters(VERILOG_GenerationContext &ioContext, V2K_Declaration &ioDecl) {
    const char *cls = ioContext.mClassName;
    VERILOG_EachParameter(ioDecl, [&](V2K_Assign &ioAssignment, V2K_Binding *binding) {
        if (binding == nullptr)
            return;
        V2K_Assign *assignment = &ioAssignment;
        V2K_Object *item = assignment;
        const char *name = binding->getGeneratedName();
        bool module = VERILOG_ScopeOfDeclaration(&ioDecl) == VERILOG_SCOPE_MODULE;
        if (ioDecl.kind() == V2K_PARAM_DECL)
            VERILOG_ParameterValueType(*assignment, binding->typeCode());
        // Writes two initialisers for a module parameter. For W in class Top they are ",
        // mPaF_W(cTop::smPaF_W), mW(*(cTop::smW))"; the value is dereferenced, its mPaF_ companion
        // is not.
        if (ioDecl.kind() == V2K_PARAM_DECL && module) {
            PrintfContext(ioContext, ", mPaF_%s(c%s::smPaF_%s), m%s(*(c%s::sm%s))\n", name, cls,
                          name, name, cls, name);
        } else if (ioDecl.kind() == V2K_SPECPARAM_DECL ||
                   VERILOG_ScopeOfDeclaration(&ioDecl) == VERILOG_SCOPE_SUBPROGRAM) {
            // A specify parameter arrives here whatever its scope, since the branch above accepts
            // only V2K_PARAM_DECL.
            PrintfContext(ioContext, ",m%s(", name);
            assignment->getRight()->emitExpression(ioContext);
            PrintfContext(ioContext, ")\n");
        } else {
            VERILOG_ReportUnsupportedItem(item->fileName(), item->line(), item);
        }
    });
}

} // namespace

// A literal bound is written as a long constant, so 7 becomes "7L". Everything else, including a
// value node that holds no constant, is written as an expression converted when the generated code
// runs, in the form "(expr).mToLong()".
void VERILOG_WriteBound(VERILOG_GenerationContext &ioContext, V2K_Object *inBound) {
    if (inBound != nullptr && inBound->kind() == V2K_VALUE) {
        const V2K_ConstValue *value = static_cast<V2K_Value *>(inBound)->value();
        if (value != nullptr) {
            PrintfContext(ioContext, "%dL", static_cast<int>(value->intValue()));
            return;
        }
    }
    // This call must not return, because the bound is dereferenced right after it.
    if (inBound == nullptr)
        VERILOG_NotSupported(nullptr);
    PrintfContext(ioContext, "(");
    inBound->emitExpression(ioContext);
    PrintfContext(ioContext, ").mToLong()");
}

// Writes the parenthesised constructor arguments of a signal or array. For unsigned code 15 with
// range [7:0] and dimensions [0:3][0:1] the result is "(0L, 3L, T2(0L, 1L, T1(Z3AV_NETTYPE_REG, 0,
// 7L, 0L)))", where T2 and T1 stand for the types VERILOG_WriteTypeOfDimensions names at depths 2
// and 1.
void VERILOG_WriteSignalArguments(VERILOG_GenerationContext &ioContext, int inTypeCode,
                                  bool inSigned, V2K_Object *inRange, V2K_Object *inDimensions,
                                  bool inSignal) {
    const char *netType = constructor_NetTypeName(inTypeCode);
    bool logic = constructor_IsLogic(inTypeCode);
    V2K_Node *dimensions = V2K_AsNode(inDimensions);
    size_t count = dimensions != nullptr ? dimensions->childCount() : 0;
    // Both pieces end in a comma, so bounds must always follow a call to this.
    auto leadingArguments = [&]() {
        if (inSignal)
            PrintfContext(ioContext, "%s, ", netType);
        if (logic)
            PrintfContext(ioContext, "%d, ", inSigned ? 1 : 0);
    };
    if (count == 0) {
        PrintfContext(ioContext, "(");
        if (inSignal)
            PrintfContext(ioContext, "%s", netType);
        // The signed flag is written only together with bounds; a scalar signal gets just its net
        // type, as in "(Z3AV_NETTYPE_REG)".
        if (inRange != nullptr) {
            if (inSignal)
                PrintfContext(ioContext, ", ");
            if (logic)
                PrintfContext(ioContext, "%d, ", inSigned ? 1 : 0);
            constructor_Bounds(ioContext, inRange);
        }
        PrintfContext(ioContext, ")");
        return;
    }
    for (size_t i = 0; i < count; i++) {
        bool last = i + 1 == count;
        PrintfContext(ioContext, "(\n");
        // Without a vector range the last dimension is itself the innermost object, so net type
        // and sign go before its bounds and no prototype follows. With [0:3][0:1] and code 15 this
        // gives "(0L, 3L, T1(Z3AV_NETTYPE_REG, 0, 0L, 1L))".
        if (last && inRange == nullptr)
            leadingArguments();
        constructor_Bounds(ioContext, dimensions->child(i));
        if (last && inRange == nullptr)
            continue;
        PrintfContext(ioContext, ", ");
        // The prototype element: an object of the deeper dimensions, innermost the vector.
        VERILOG_WriteTypeOfDimensions(ioContext, inTypeCode,
                                      count - i - 1 + (inRange != nullptr ? 1 : 0), inSignal);
        if (inRange != nullptr && last) {
            PrintfContext(ioContext, "(");
            leadingArguments();
            constructor_Bounds(ioContext, inRange);
            PrintfContext(ioContext, ")");
        }
    }
    // Closes the one parenthesis each dimension left open; the vector's own pair is already closed
    // inside the loop.
    for (size_t i = 0; i < count; i++)
        PrintfContext(ioContext, ")");
}

// Genvars and events are written here directly because they need no range or type arguments: a
// genvar i gives ", mi(Z3AV_NETTYPE_VAR)" and an event e gives ",me()". Declaration kinds without
// a case are rejected as unsupported.
void V2K_Declaration::emitConstructor(VERILOG_GenerationContext &ioContext) {
    switch (kind()) {
    case V2K_INPUT_DECL:
    case V2K_OUTPUT_DECL:
    case V2K_INOUT_DECL:
        constructor_Ports(ioContext, *this);
        break;
    case V2K_DECL:
        constructor_Nets(ioContext, *this);
        break;
    case V2K_PARAM_DECL:
    case V2K_SPECPARAM_DECL:
        constructor_Parameters(ioContext, *this);
        break;
    case V2K_GENVAR_DECL:
    case V2K_EVENT_DECL: {
        V2K_Node *items = V2K_AsNode(getItems());
        for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
            V2K_Object *item = items->child(i);
            V2K_Binding *binding = item == nullptr ? nullptr
                                   : item->kind() == V2K_ARRAY_ID
                                       ? static_cast<V2K_ArrayId *>(item)->getBinding()
                                       : V2K_TargetBinding(item);
            if (binding == nullptr)
                continue;
            if (kind() == V2K_GENVAR_DECL)
                PrintfContext(ioContext, ", m%s(Z3AV_NETTYPE_VAR)\n", binding->getGeneratedName());
            else
                PrintfContext(ioContext, ",m%s()\n", binding->getGeneratedName());
        }
        break;
    }
    default:
        VERILOG_NotSupported(this);
    }
}
