// The structure checks of declarations, assignment targets, assignments and defparam: declared
// names get their class, direction and type, redeclarations are reported, targets must be
// assignable in their region, and undeclared continuous-assignment targets become implicit
// nets. Also the test of constant expressions the checks use throughout.
#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/checks.h"
#include "verilog_compiler/tree/reference_checks.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Assignment contexts of a binding: none yet, digital code, analog code.

// Type codes above this one are variables.
constexpr int kLastNetType = V2K_TYPE_TRIREG;

// A null table answers false. checkLValue asks this of the table a target was declared in, to let
// the formals of a function or task be assigned although they are inputs or have no variable type.
bool declarations_IsSubprogramTable(const V2K_SymbolTable *inTable) {
    return inTable != nullptr && (inTable->kind() == SK_FUNCTION || inTable->kind() == SK_TASK);
}

// Declaration::check looks for a constant default value on names of these kinds alone.
bool declarations_IsParameterKind(int inKind) {
    return inKind == V2K_PARAM_DECL || inKind == V2K_LOCALPARAM_DECL ||
           inKind == V2K_SPECPARAM_DECL;
}

// The class and direction a declaration kind gives its names; false for the kinds whose rules
// are elsewhere.
bool declarations_ClassOf(int inKind, int *outClass, int *outDirection) {
    *outDirection = V2K_DIR_NONE;
    // On false outClass is left unwritten, so a caller must test the result before it reads the
    // class. The direction has been set to V2K_DIR_NONE by then in either case.
    switch (inKind) {
    case V2K_INPUT_DECL:
        *outDirection = V2K_DIR_INPUT;
        *outClass = BC_PORT;
        return true;
    case V2K_OUTPUT_DECL:
        *outDirection = V2K_DIR_OUTPUT;
        *outClass = BC_PORT;
        return true;
    case V2K_INOUT_DECL:
        *outDirection = V2K_DIR_INOUT;
        *outClass = BC_PORT;
        return true;
    case V2K_DECL:
    case V2K_EVENT_DECL:
    case V2K_WREAL_DECL:
        *outClass = BC_OBJECT;
        return true;
    case V2K_SPECPARAM_DECL:
        *outClass = BC_SPECPARAM;
        return true;
    case V2K_PARAM_DECL:
        *outClass = BC_PARAMETER;
        return true;
    case V2K_LOCALPARAM_DECL:
        *outClass = BC_LOCALPARAM;
        return true;
    case V2K_GENVAR_DECL:
        *outClass = BC_GENVAR;
        return true;
    default:
        return false;
    }
}

// The class a name declared again may take: the earlier class merged with the new one, or -1
// for a redeclaration. A port's net or variable declaration, in either order, keeps the port.
int declarations_MergeClass(int inEarlier, int inNew, bool inImplicit) {
    // The order of the tests matters: a name that so far was only used takes whatever class comes,
    // and an implicit net keeps its class without counting as declared before.
    if (inEarlier == BC_UNRESOLVED)
        return inNew;
    if (inImplicit)
        return inEarlier;
    // An output declaration followed by a V2K_DECL of the same name gives BC_PORT, and so does the
    // reverse order. Two ports, or two objects, match neither pair and fall through to -1.
    if ((inEarlier == BC_PORT && inNew == BC_OBJECT) ||
        (inEarlier == BC_OBJECT && inNew == BC_PORT))
        return BC_PORT;
    return -1;
}

// Every dimension of an array identifier must be constant (2).
int declarations_CheckDimensions(V2K_Object *inArrayId) {
    // Child 1 holds the dimensions. An identifier without them passes with 1.
    auto *dimensions = V2K_AsNode(static_cast<V2K_ArrayId *>(inArrayId)->child(1));
    int result = 1;
    // The loop does not stop at the first bad dimension, so each one gets its report. Only a
    // report that returns true makes the result 0.
    for (size_t i = 0; dimensions != nullptr && i < dimensions->childCount(); i++)
        if (!V2K_IsConstantExpression(dimensions->child(i), nullptr, 1) &&
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_NON_STATIC_RANGE, inArrayId))
            result = 0;
    return result;
}

// The selects found in a target, through concatenations.
bool declarations_HasSelect(const V2K_Object *inTarget) {
    if (inTarget == nullptr)
        return false;
    if (inTarget->kind() == V2K_SELECT)
        return true;
    // A concatenation is the one kind searched further, so a select nested in an inner
    // concatenation is found as well, while one inside some other kind of node is not.
    if (inTarget->kind() != V2K_CONCAT)
        return false;
    auto *concat = static_cast<const V2K_Node *>(inTarget);
    for (size_t i = 0; i < concat->childCount(); i++)
        if (declarations_HasSelect(concat->child(i)))
            return true;
    return false;
}

// The assignments of a defparam: its list's items, or the one assignment.
template <class F> void declarations_ForDefparamItems(V2K_Node *inDefparam, F inVisit) {
    // A defparam with no child visits nothing. List elements are handed on even when null, so the
    // visitor has to test for that itself.
    V2K_Object *items = inDefparam->childOrNull(0);
    if (items != nullptr && items->isList()) {
        auto *list = static_cast<V2K_Node *>(items);
        for (size_t i = 0; i < list->childCount(); i++)
            inVisit(list->child(i));
    } else if (items != nullptr) {
        inVisit(items);
    }
}

// The name of the object's design unit, for messages.
const char *declarations_UnitName(const V2K_Object *inObject) {
    // The walk starts at the object itself, so a design unit yields its own name. With no unit
    // above, the result is an empty string and never null, which keeps it usable as a message
    // argument.
    for (const V2K_Object *up = inObject; up != nullptr; up = up->getParent())
        if (V2K_IsDesignUnit(up))
            return static_cast<const V2K_DesignUnit *>(up)->getName();
    return "";
}

// True when the object lies inside the node.
bool declarations_IsInside(const V2K_Object *inObject, const V2K_Object *inNode) {
    // The object counts as inside itself, and a null object is inside nothing. A parameter binding
    // without a declaration is therefore treated as lying outside a generate block.
    for (const V2K_Object *up = inObject; up != nullptr; up = up->getParent())
        if (up == inNode)
            return true;
    return false;
}

// Tests the elements from inFirst on and stops at the first that is not constant. An empty rest is
// constant, but a null element is not, because V2K_IsConstantExpression answers 0 for null.
int declarations_ListIsConstant(const V2K_Node *inList, V2K_PtrArray *ioCollector, int inFirst,
                                int inSpecparams) {
    for (size_t i = static_cast<size_t>(inFirst); i < inList->childCount(); i++)
        if (!V2K_IsConstantExpression(inList->child(i), ioCollector, inSpecparams))
            return 0;
    return 1;
}

// Compares addresses, not names, so two bindings with the same name in different scopes stay
// separate entries.
bool declarations_Contains(const V2K_PtrArray &inArray, const void *inElement) {
    for (size_t i = 0; i < inArray.count(); i++)
        if (inArray.at(i) == inElement)
            return true;
    return false;
}

// The ports, nets and variables that plain identifiers of the subtree name, once each.
void declarations_CollectNamedObjects(const V2K_Object *inObject, V2K_PtrArray &ioBindings,
                                      V2K_PtrArray &ioCalled) {
    if (inObject == nullptr)
        return;
    int kind = inObject->kind();
    if (kind == V2K_ID || kind == V2K_SELECT) {
        V2K_Binding *binding = static_cast<const V2K_Id *>(inObject)->getBinding();
        // Parameters, genvars and functions fail the class test and hierarchical names are left
        // out, so neither kind shows up as a global variable later.
        if (binding != nullptr && !binding->isHierarchical() &&
            (binding->bindingClass() == BC_PORT || binding->bindingClass() == BC_OBJECT) &&
            !declarations_Contains(ioBindings, binding))
            ioBindings.append(binding);
        // The index expressions can name variables too: for a[i] both a and i are collected.
        if (kind == V2K_SELECT) {
            auto *select = static_cast<const V2K_Select *>(inObject);
            for (size_t i = 0; i < select->getSelectCount(); i++)
                declarations_CollectNamedObjects(select->getSelect(i), ioBindings, ioCalled);
        }
        return;
    }
    // Called subprograms go into a list of their own and their bodies are not entered here;
    // V2K_FindGlobalVariables walks them in turn. The code then runs on to the children, so names
    // used in the arguments are still collected.
    if (kind == V2K_FUNCTION_CALL || kind == V2K_TASK_CALL) {
        V2K_Object *callee = static_cast<const V2K_CallBase *>(inObject)->getCalledDeclaration();
        if (callee != nullptr && callee->isSubprogram() && !declarations_Contains(ioCalled, callee))
            ioCalled.append(callee);
    }
    if (!inObject->isNode())
        return;
    auto *node = static_cast<const V2K_Node *>(inObject);
    for (size_t i = 0; i < node->childCount(); i++)
        declarations_CollectNamedObjects(node->child(i), ioBindings, ioCalled);
}

// True when the table is met going out from the start table.
bool declarations_TableOnChain(const V2K_SymbolTable *inTable, V2K_SymbolTable *inChainStart) {
    // The start table itself counts as met, so a name declared directly in inTable gives true at
    // once.
    for (V2K_SymbolTable *table = inChainStart; table != nullptr; table = table->getParent())
        if (table == inTable)
            return true;
    return false;
}

} // namespace

// Reads the default net type that the enclosing unit keeps in its unit word. The kinds are tried
// in the listed order, and an object under none of them gives V2K_TYPE_ABSENT, which the callers
// turn into a wire.
int V2K_DefaultNetTypeOf(const V2K_Object *inObject) {
    for (int kind : {V2K_MODULE, V2K_MACROMODULE, V2K_PRIMITIVE_DECL, V2K_CONNECT_MODULE})
        if (V2K_Object *unit = inObject->findAncestor(kind))
            return static_cast<V2K_DesignUnit *>(unit)->getUnitWord();
    return V2K_TYPE_ABSENT;
}

// For a name that already has a class but no type, such as a port declared by direction only. No
// declaration node is made. The implicit mark lets a later explicit declaration set the type
// without a redeclaration warning.
void V2K_TypeImplicitNet(V2K_Binding *ioBinding, int inNetType) {
    ioBinding->setTypeCode(
        inNetType == V2K_TYPE_ABSENT || inNetType == V2K_TYPE_NONE ? V2K_TYPE_WIRE : inNetType);
    ioBinding->setImplicit(true);
}

// Makes a real declaration for an undeclared name and puts it in front of the statement that uses
// it. The caller must sort out V2K_TYPE_NONE beforehand, since only V2K_TYPE_ABSENT is replaced by
// a wire here.
void V2K_DeclareImplicitNet(V2K_Binding *ioBinding, int inNetType, V2K_Object *inStatement,
                            const V2K_Object *inLocation) {
    if (inStatement == nullptr) {
        V2K_ReportInternal(inLocation);
        return;
    }
    V2K_Session *session = V2K_GetSession();
    if (session == nullptr)
        return;
    V2K_NodeFactory &factory = *session->factory();
    int type = inNetType == V2K_TYPE_ABSENT ? V2K_TYPE_WIRE : inNetType;
    V2K_IdList *names = factory.createIdList();
    names->append(factory.createId(ioBinding));
    V2K_Decl *declaration =
        factory.createDecl(type, nullptr, nullptr, 0, nullptr, nullptr, nullptr, names);
    // The new node has no source text of its own, so it borrows the position of the use; messages
    // about it then point there.
    declaration->copyLocation(V2K_LocatedObject(inLocation));
    // The binding is changed only after the insertion has worked. On failure the tree has not
    // taken the declaration, so it is deleted here, and the binding stays unresolved, which makes
    // checkLValue report the name as undeclared.
    if (!inStatement->insertBefore(declaration)) {
        V2K_ReportInternal(inStatement);
        delete declaration;
        return;
    }
    ioBinding->setBindingClass(BC_OBJECT);
    ioBinding->setTypeCode(type);
    ioBinding->setImplicit(true);
    // A declaration the binding already has is kept.
    if (ioBinding->getDeclaration() == nullptr)
        ioBinding->setDeclaration(declaration);
}

// Works in two passes over the items: the first declares the names in their bindings, the second
// tests array dimensions and parameter values. An item that fails is skipped and the rest still
// run, so one bad name does not hide errors in others.
int V2K_Declaration::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    int bindingClass = 0;
    int direction = V2K_DIR_NONE;
    // Kinds without a class here get the general walk over their children.
    if (!declarations_ClassOf(kind(), &bindingClass, &direction))
        return V2K_Node::check(inTable, inRegion, inAnalog);
    int type = typeCode();
    // Integer and real count as signed even when the declaration does not say so.
    bool isSigned = isSignedDeclaration() || type == V2K_TYPE_INTEGER || type == V2K_TYPE_REAL;
    bool isParameter = declarations_IsParameterKind(kind());
    bool isSpecparam = kind() == V2K_SPECPARAM_DECL;
    int result = 1;
    auto *items = V2K_AsNode(getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr)
            continue;
        V2K_Object *name = item;
        V2K_Object *value = nullptr;
        // With an initializer the name is the left side and the value the right side; otherwise
        // the item itself is the name and value stays null.
        if (item->kind() == V2K_ASSIGN || item->kind() == V2K_PARAM_DECL_INIT) {
            name = static_cast<V2K_Assign *>(item)->getLeft();
            value = static_cast<V2K_Assign *>(item)->getRight();
            int nameKind = name != nullptr ? name->kind() : -1;
            if (nameKind != V2K_ID && nameKind != V2K_ARRAY_ID) {
                V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ILLEGAL_TARGET,
                                name != nullptr ? name : item);
                result = 0;
                continue;
            }
            // An array name may have an initializer only in a V2K_PARAM_DECL that states a type
            // and gives a concatenation or a replicated one. The first broken condition picks the
            // message, and the last one points at the value rather than at the name.
            if (nameKind == V2K_ARRAY_ID) {
                const char *text = V2K_NameOf(static_cast<V2K_ArrayId *>(name)->child(0));
                int message = -1;
                V2K_Object *at = name;
                if (kind() != V2K_PARAM_DECL) {
                    message = V2K_CHK_ILLEGAL_DECLARATION;
                } else if (type == V2K_TYPE_ABSENT) {
                    message = V2K_CHK_PARAMETER_ARRAY_TYPE;
                } else if (value == nullptr ||
                           (value->kind() != V2K_CONCAT && value->kind() != V2K_MULT_CONCAT)) {
                    message = V2K_CHK_ILLEGAL_PARAMETER;
                    at = value != nullptr ? value : item;
                }
                if (message >= 0) {
                    V2K_CheckReport(V2K_SEVERITY_ERROR, message, at, text);
                    result = 0;
                    continue;
                }
            }
            // Only a V2K_ASSIGN value is checked here, not that of a V2K_PARAM_DECL_INIT. When it
            // fails the name is left undeclared by this item.
            if (item->kind() == V2K_ASSIGN && value != nullptr &&
                !value->check(inTable, inRegion, inAnalog)) {
                result = 0;
                continue;
            }
        } else if (item->kind() != V2K_ID && item->kind() != V2K_ARRAY_ID) {
            // An item of another kind means a malformed tree, so it is reported as an internal
            // error and does not make the result 0.
            V2K_ReportInternal(item);
            continue;
        }
        V2K_Binding *binding = name->kind() == V2K_ARRAY_ID
                                   ? static_cast<V2K_ArrayId *>(name)->getBinding()
                                   : V2K_BindingOf(name);
        if (binding == nullptr) {
            V2K_ReportInternal(name);
            continue;
        }
        // A hierarchical name refers to something in another scope and cannot be introduced by a
        // declaration.
        if (binding->isHierarchical()) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ILLEGAL_SYNTAX, item, binding->name());
            result = 0;
            continue;
        }
        // A unit checked again meets its own declarations: nothing is declared twice then.
        if (binding->getDeclaration() == this)
            continue;
        binding->setSigned(isSigned);

        // The value test is left out only when the binding already has both a declaration and a
        // range. A missing default is just a warning and leaves the result alone. Specparam values
        // may use other specparams, while parameter values may not.
        if (isParameter &&
            (binding->getDeclaration() == nullptr || binding->getRange() == nullptr)) {
            if (value == nullptr) {
                V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_NO_DEFAULT_VALUE, item,
                                binding->name());
            } else if (!V2K_IsConstantExpression(value, nullptr, isSpecparam ? 1 : 0)) {
                V2K_CheckReport(V2K_SEVERITY_ERROR,
                                isSpecparam ? V2K_CHK_NON_CONSTANT_SPECPARAM
                                            : V2K_CHK_NON_CONSTANT_PARAMETER,
                                item, binding->name());
                result = 0;
            }
        }

        // The merge has to see the earlier class, so it comes before setBindingClass. On -1 the
        // item is dropped, and the binding keeps its earlier class, type, direction and
        // declaration.
        int merged =
            declarations_MergeClass(binding->bindingClass(), bindingClass, binding->isImplicit());
        if (merged < 0) {
            V2K_ReportRedeclaration(V2K_SEVERITY_ERROR, binding, item);
            result = 0;
            continue;
        }
        binding->setBindingClass(merged);

        // An output declared without a type and then given one passes silently. If a type was
        // already set explicitly there is a warning, and the later type wins.
        if (type != V2K_TYPE_ABSENT) {
            if (binding->typeCode() != V2K_TYPE_ABSENT && !binding->isImplicit())
                V2K_ReportRedeclaration(V2K_SEVERITY_WARNING, binding, item);
            binding->setTypeCode(type);
        }
        // Unlike the type, the first direction stays: a second one never replaces it and is
        // reported as an error unless the binding is implicit.
        if (direction != V2K_DIR_NONE) {
            if (binding->direction() == V2K_DIR_NONE)
                binding->setDirection(direction);
            else if (!binding->isImplicit() &&
                     V2K_ReportRedeclaration(V2K_SEVERITY_ERROR, binding, item))
                result = 0;
        }
        // Tested after type and direction have been stored, so an input that is also a variable is
        // noticed whichever of its two declarations comes first. It is a warning and does not
        // change the result.
        if (inTable != nullptr &&
            (inTable->kind() == SK_MODULE || inTable->kind() == SK_MACROMODULE) &&
            (binding->direction() == V2K_DIR_INPUT || binding->direction() == V2K_DIR_INOUT) &&
            binding->typeCode() > kLastNetType)
            V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_REGISTER_INPUT, this);
        // Set last, because the test for a unit checked again relies on it: only a name that got
        // through all steps above is skipped next time.
        binding->setDeclaration(this);
    }

    // The range belongs to the whole declaration, so it is tested once and not per name. The final
    // 1 lets it use specparams.
    if (V2K_Object *range = getRange();
        range != nullptr && !V2K_IsConstantExpression(range, nullptr, 1) &&
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_NON_STATIC_RANGE, range))
        result = 0;
    // This pass also reaches items the first one left by continue, among them names already
    // declared by this same declaration.
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item != nullptr && (item->kind() == V2K_ASSIGN || item->kind() == V2K_PARAM_DECL_INIT))
            item = static_cast<V2K_Assign *>(item)->getLeft();
        if (item != nullptr && item->kind() == V2K_ARRAY_ID && !declarations_CheckDimensions(item))
            result = 0;
        // The item is the name by now, so its parent is the initializer. A value that is not
        // constant makes the result 0 here without a message.
        if (item != nullptr && item->getParent()->kind() == V2K_PARAM_DECL_INIT &&
            !V2K_IsConstantExpression(static_cast<V2K_Assign *>(item->getParent())->getRight(),
                                      nullptr, 0))
            result = 0;
    }
    return result;
}

// Tests one name or select as the target of an assignment. inStatement and inImplicit matter only
// for continuous assignments, where an undeclared name may become a net. The steps run in order:
// binding, context, implicit net, class, type against region, then the indices of a select.
int V2K_Id::checkLValue(V2K_SymbolTable *inTable, int inRegion, V2K_Object *inStatement, int,
                        int inImplicit, int inAnalog) {
    V2K_Binding *binding = getBinding();
    int result = 1;
    if (kind() == V2K_SELECT) {
        if ((inRegion & (REGION_MODULE | REGION_BLOCK | REGION_ANALOG)) == 0) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_SELECT_ON_TARGET, this);
            return 0;
        }
        // A selected undeclared name never becomes an implicit net.
        if (binding == nullptr || binding->bindingClass() != BC_PORT)
            inImplicit = 0;
    }
    if (binding == nullptr) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UNDECLARED, this, getName());
        return 0;
    }
    // A hierarchical target is accepted as it is: no context is recorded and neither its class,
    // its type nor its indices are tested here.
    if (binding->isHierarchical())
        return 1;
    // The binding remembers the context of its latest assignment only, so each change of side
    // warns. Digital, analog, digital gives two warnings, one at the second assignment and one at
    // the third.
    if (inAnalog) {
        if (binding->assignmentState() == V2K_ASSIGNED_DIGITAL)
            V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_MIXED_CONTEXT, this, binding->name());
        binding->setAssignmentState(V2K_ASSIGNED_ANALOG);
    } else {
        if (binding->assignmentState() == V2K_ASSIGNED_ANALOG)
            V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_MIXED_CONTEXT, this, binding->name());
        binding->setAssignmentState(V2K_ASSIGNED_DIGITAL);
    }
    // An unresolved name gets a declared net, unless the unit's default is V2K_TYPE_NONE; then it
    // stays unresolved and is reported below. A name with a class but no type is merely typed, and
    // becomes a wire even under that default.
    if (inImplicit) {
        int netType = V2K_DefaultNetTypeOf(this);
        if (binding->bindingClass() == BC_UNRESOLVED) {
            if (netType != V2K_TYPE_NONE)
                V2K_DeclareImplicitNet(binding, netType, inStatement, this);
        } else if (binding->typeCode() == V2K_TYPE_ABSENT) {
            V2K_TypeImplicitNet(binding, netType);
        }
    }
    // The class is read after the implicit step, so a net declared a moment ago passes as
    // BC_OBJECT.
    switch (binding->bindingClass()) {
    // A function name is accepted as a target without the type tests below.
    case BC_FUNCTION:
    case BC_ANALOG_FUNCTION:
        return 1;
    // A genvar may be assigned only where the region has the genvar or the analog bit, and it
    // still goes through the type tests after the switch.
    case BC_GENVAR:
        if ((inRegion & (REGION_GENVAR | REGION_ANALOG)) == 0) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_GENVAR_ASSIGNED, this, binding->name());
            return 0;
        }
        break;
    case BC_PORT:
    case BC_OBJECT:
        break;
    case BC_UNRESOLVED:
        // An undeclared name has no type to hold against the region.
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UNDECLARED, this, binding->name());
        return 0;
    // Parameters, specparams and other classes land here. The tests below still run, so further
    // errors on the same target are reported too.
    default:
        if (V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ILLEGAL_TARGET_OBJECT, this))
            result = 0;
        break;
    }
    // The formals of a function or task are ordinary storage inside it, so an input there may be
    // assigned without the warning.
    bool ownTable = declarations_IsSubprogramTable(binding->scopeTable());
    if (binding->bindingClass() == BC_PORT && binding->direction() == V2K_DIR_INPUT && !ownTable)
        V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_INPUT_ASSIGNED, this, binding->name());
    int type = binding->typeCode();
    // A region can have several bits, and the first match decides: analog, then continuous, then
    // procedural. The analog case takes integer, real or untyped targets.
    if ((inRegion & REGION_ANALOG) != 0) {
        if (type != V2K_TYPE_ABSENT && type != V2K_TYPE_INTEGER && type != V2K_TYPE_REAL &&
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ANALOG_TARGET_TYPE, this))
            result = 0;
    } else if ((inRegion & REGION_CONTINUOUS) != 0) {
        // Continuous and procedural assignments have opposite rules: a type above kLastNetType is
        // an error in the first and required in the second.
        if (type > kLastNetType &&
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_REGISTER_IN_REGION, this, binding->name()))
            result = 0;
    } else if ((inRegion & REGION_PROCEDURAL) != 0) {
        // Parameters count as assignable only to avoid a second message, since the switch above
        // has already reported them.
        bool assignable = type > kLastNetType || ownTable ||
                          binding->bindingClass() == BC_PARAMETER ||
                          binding->bindingClass() == BC_LOCALPARAM;
        if (!assignable &&
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_NET_IN_REGION, this, binding->name()))
            result = 0;
    }
    if (kind() == V2K_SELECT) {
        auto *select = static_cast<V2K_Select *>(this);
        // Each index is an expression that is read, not assigned, so it goes through check and not
        // checkLValue.
        for (size_t i = 0; i < select->getSelectCount(); i++)
            if (V2K_Object *index = select->getSelect(i))
                if (!index->check(inTable, inRegion, 0))
                    result = 0;
        // For targets checked with exactly kRegionItems, as continuous assignments are, the
        // selected part must be fixed. One report per target is enough, hence the break.
        for (size_t i = 0; inRegion == kRegionItems && i < select->getSelectCount(); i++)
            if (!V2K_IsConstantExpression(select->getSelect(i), nullptr, 1)) {
                V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_NON_CONSTANT_TARGET_SELECT, this);
                result = 0;
                break;
            }
    }
    return result;
}

// Passes the whole context on to each element, so in a continuous assignment any undeclared name
// inside the braces can become a net of its own. All elements are visited even after a failure.
int V2K_Concat::checkLValue(V2K_SymbolTable *inTable, int inRegion, V2K_Object *inStatement,
                            int inReserved, int inImplicit, int inAnalog) {
    int result = 1;
    for (size_t i = 0; i < childCount(); i++)
        if (V2K_Object *element = child(i))
            if (!element->checkLValue(inTable, inRegion, inStatement, inReserved,
                                      inImplicit != 0 ? 1 : 0, inAnalog))
                result = 0;
    return result;
}

// The target is tested as procedural whatever region the caller passes, while the value keeps the
// caller's region. No implicit net can arise, because the statement is null and the implicit flag
// is 0.
int V2K_Nbassign::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    int result = 1;
    if (V2K_Object *target = getLeft())
        result = target->checkLValue(inTable, kRegionProcedural, nullptr, 0, 0, inAnalog);
    if (V2K_Object *value = getRight();
        value != nullptr && !value->check(inTable, inRegion, inAnalog))
        result = 0;
    return result;
}

// The kind decides the region the target is held against: the caller's for plain assignments and
// parameter initializers, a fixed one for continuous and procedural continuous assignments. The
// value is always checked in the caller's region.
int V2K_Assign::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    V2K_Object *target = getLeft();
    int result = 1;
    switch (kind()) {
    case V2K_ASSIGN:
    case V2K_PARAM_DECL_INIT:
        if (target != nullptr)
            result = target->checkLValue(inTable, inRegion, nullptr, 0, 0, inAnalog);
        break;
    // The statement passes itself along because an implicit net is inserted in front of it. This
    // is the one case that allows implicit nets, and its target is treated as digital.
    case V2K_CONT_ASSIGN:
        if (target != nullptr)
            result = target->checkLValue(inTable, kRegionItems, this, 1, 1, 0);
        break;
    case V2K_PROC_ASSIGN:
        if (target != nullptr)
            result = target->checkLValue(inTable, REGION_PROCEDURAL, nullptr, 0, 0, inAnalog);
        break;
    // The target of a force is not tested here, only its value.
    case V2K_FORCE:
        break;
    default:
        return V2K_Node::check(inTable, inRegion, inAnalog);
    }
    // The value comes after the target, so a net the target has just brought into being is already
    // declared when the value names it.
    if (V2K_Object *value = getRight();
        value != nullptr && !value->check(inTable, inRegion, inAnalog))
        result = 0;
    return result;
}

// After the general operand check, a procedural continuous assignment is refused if its target
// contains a select anywhere in its concatenations: {a, b[0]} fails as a whole, with one report on
// the statement.
int V2K_Assign::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    int result = V2K_Node::checkOperands(inTable, inRegion);
    if (kind() == V2K_PROC_ASSIGN && declarations_HasSelect(getLeft())) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_SELECT_IN_FORCE, this);
        result = 0;
    }
    return result;
}

// Handles the statements whose first child names a target. Deassign and release use plain check,
// so they leave no mark of an analog or digital assignment on the binding. The name in a disable
// is left to V2K_CheckTargetStatementOperands.
int V2K_CheckTargetStatement(V2K_Node *inStatement, V2K_SymbolTable *inTable, int inRegion,
                             int inAnalog) {
    V2K_Object *target = inStatement->childOrNull(0);
    switch (inStatement->kind()) {
    case V2K_DEASSIGN:
    case V2K_RELEASE:
        return target == nullptr || target->check(inTable, inRegion, inAnalog);
    case V2K_DISABLE:
        return 1;
    case V2K_DEFPARAM:
        break;
    default:
        // The qualified call runs the base class's walk directly, without virtual dispatch to an
        // override.
        return inStatement->V2K_Node::check(inTable, inRegion, inAnalog);
    }
    int result = 1;
    // A return in the visitor ends only the current item; the following assignments are still
    // checked.
    declarations_ForDefparamItems(inStatement, [&](V2K_Object *inItem) {
        if (inItem == nullptr || inItem->kind() != V2K_ASSIGN) {
            V2K_ReportInternal(inItem != nullptr ? inItem : inStatement);
            return;
        }
        auto *assignment = static_cast<V2K_Assign *>(inItem);
        V2K_Object *name = assignment->getLeft();
        V2K_Object *value = assignment->getRight();
        if (name != nullptr && name->kind() == V2K_CONCAT) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ILLEGAL_SYNTAX, name, "{");
            result = 0;
            return;
        }
        if (value != nullptr && !V2K_IsConstantExpression(value, nullptr, 1) &&
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ONLY_CONSTANT, value))
            result = 0;
        // Local parameters are refused along with nets and variables, as only BC_PARAMETER passes.
        // A hierarchical name is not judged by its class here.
        V2K_Binding *binding = V2K_BindingOf(name);
        if (binding != nullptr && !binding->isHierarchical() &&
            binding->bindingClass() != BC_PARAMETER &&
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_NOT_A_PARAMETER, name, binding->name()))
            result = 0;
    });
    return result;
}

int V2K_CheckTargetStatementOperands(V2K_Node *inStatement, V2K_SymbolTable *inTable,
                                     int inRegion) {
    if (inStatement->kind() == V2K_DISABLE)
        return V2K_CheckDisableOperands(inStatement, inTable, inRegion);
    if (inStatement->kind() != V2K_DEFPARAM)
        return inStatement->V2K_Node::checkOperands(inTable, inRegion);
    // Looked up once for the statement. A null result turns off the rules at the end of the
    // visitor, which apply only inside a generate.
    V2K_Object *generate = inStatement->findAncestor(V2K_GENERATE);
    int result = 1;
    declarations_ForDefparamItems(inStatement, [&](V2K_Object *inItem) {
        if (inItem == nullptr || inItem->kind() != V2K_ASSIGN)
            return;
        auto *assignment = static_cast<V2K_Assign *>(inItem);
        V2K_Object *name = assignment->getLeft();
        V2K_Object *value = assignment->getRight();
        V2K_Binding *binding = V2K_BindingOf(name);
        // A selected parameter needs a concatenation as its value. Its indices must be constant
        // without specparams; one that is not makes the result 0 without a message here.
        if (name != nullptr && name->kind() == V2K_SELECT) {
            if (value == nullptr ||
                (value->kind() != V2K_CONCAT && value->kind() != V2K_MULT_CONCAT)) {
                V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ILLEGAL_DEFPARAM, name,
                                V2K_NameOf(name), declarations_UnitName(inStatement));
                result = 0;
            }
            auto *select = static_cast<V2K_Select *>(name);
            for (size_t i = 0; i < select->getSelectCount(); i++)
                if (!V2K_IsConstantExpression(select->getSelect(i), nullptr, 0))
                    result = 0;
        }
        // For a hierarchical name the visitor ends here, before the operands of the value and the
        // generate rules.
        if (binding != nullptr && binding->isHierarchical())
            return;
        if (value != nullptr && !value->checkOperands(inTable, inRegion))
            result = 0;
        if (generate == nullptr || name == nullptr)
            return;
        if (binding == nullptr || binding->bindingClass() == BC_UNRESOLVED) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UNDECLARED, name, V2K_NameOf(name));
            result = 0;
        } else if (binding->bindingClass() != BC_PARAMETER) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_NOT_A_PARAMETER, name, binding->name());
            result = 0;
        } else if (!declarations_IsInside(binding->getDeclaration(), generate)) {
            // Inside a generate, a defparam may only set a parameter whose declaration lies in
            // that same generate.
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_DEFPARAM_OUTSIDE_GENERATE, name,
                            binding->name());
            result = 0;
        }
    });
    return result;
}

// Returns nonzero for a constant expression. The collector changes the meaning of ports and
// objects: without one they make the expression not constant, with one they are accepted and
// appended. For P + a, where P is a parameter and a is a net, the answer is 0 without a collector,
// and 1 with a in the list otherwise. Repeated uses are appended again.
int V2K_IsConstantExpression(V2K_Object *inExpression, V2K_PtrArray *ioCollector,
                             int inSpecparams) {
    if (inExpression == nullptr)
        return 0;
    if (inExpression->isUnaryOperator())
        return V2K_IsConstantExpression(static_cast<V2K_UnaryOp *>(inExpression)->getOperand(),
                                        ioCollector, inSpecparams);
    if (inExpression->isBinaryOperator()) {
        auto *binary = static_cast<V2K_BinaryOp *>(inExpression);
        // The right side is skipped when the left is not constant, so after a 0 the collector may
        // hold only part of the names.
        return V2K_IsConstantExpression(binary->getLeft(), ioCollector, inSpecparams) &&
               V2K_IsConstantExpression(binary->getRight(), ioCollector, inSpecparams);
    }
    auto *node = V2K_AsNode(inExpression);
    switch (inExpression->kind()) {
    case V2K_VALUE:
        return 1;
    case V2K_EXPR_LIST:
    case V2K_CONCAT:
    case V2K_MINTYPEMAX_EXPR:
    case V2K_MULT_CONCAT:
    case V2K_RANGE:
    case V2K_FROM_RANGE:
    case V2K_EXCLUDE_RANGE:
    case V2K_ADDCOLON_RANGE:
    case V2K_SUBCOLON_RANGE:
        // A missing element is tolerated in most of these lists, but in a range or a replication
        // it makes the expression not constant.
        for (size_t i = 0; i < node->childCount(); i++) {
            V2K_Object *element = node->child(i);
            if ((element != nullptr || inExpression->kind() == V2K_RANGE ||
                 inExpression->kind() == V2K_MULT_CONCAT) &&
                !V2K_IsConstantExpression(element, ioCollector, inSpecparams))
                return 0;
        }
        return 1;
    // Both branches must be constant as well as the condition, whichever branch the condition
    // would choose. A missing operand means a broken tree.
    case V2K_QUESTION_COLON:
        for (size_t i = 0; i < 3; i++) {
            if (node->child(i) == nullptr) {
                V2K_ReportInternal(inExpression);
                return 0;
            }
            if (!V2K_IsConstantExpression(node->child(i), ioCollector, inSpecparams))
                return 0;
        }
        return 1;
    case V2K_SELECT: {
        auto *select = static_cast<V2K_Select *>(inExpression);
        for (size_t i = 0; i < select->getSelectCount(); i++)
            if (!V2K_IsConstantExpression(select->getSelect(i), ioCollector, inSpecparams))
                return 0;
        // With constant indices, the selected name is judged like a plain one: P[2] is constant if
        // P is a parameter.
        [[fallthrough]];
    }
    case V2K_ID: {
        V2K_Binding *binding = static_cast<V2K_Id *>(inExpression)->getBinding();
        // A name without a binding becomes -1 and ends in the default case as not constant.
        switch (binding != nullptr ? binding->bindingClass() : -1) {
        case BC_PARAMETER:
        case BC_LOCALPARAM:
        case BC_GENVAR:
            return 1;
        case BC_SPECPARAM:
            return inSpecparams;
        case BC_PORT:
        case BC_OBJECT:
            if (ioCollector == nullptr)
                return 0;
            ioCollector->append(binding);
            return 1;
        default:
            return 0;
        }
    }
    // Asks without reporting, so the caller can issue its own message. The arguments of such a
    // call may use specparams whatever inSpecparams says.
    case V2K_TASK_CALL:
    case V2K_FUNCTION_CALL:
        return V2K_IsConstantCall(inExpression, ioCollector, 0);
    case V2K_MATH_FUNC_CALL: {
        auto *arguments = V2K_AsNode(static_cast<V2K_MathFuncCall *>(inExpression)->getArguments());
        return arguments == nullptr ||
               declarations_ListIsConstant(arguments, ioCollector, 0, inSpecparams);
    }
    default:
        return 0;
    }
}

// A call is constant when its arguments are, and when the called subprogram, with those it calls
// in turn, uses no variables from outside. inCall must be a V2K_CallBase, because it is cast
// without a test.
int V2K_IsConstantCall(V2K_Object *inCall, V2K_PtrArray *ioCollector, int inReport) {
    auto *call = static_cast<V2K_CallBase *>(inCall);
    if (auto *arguments = V2K_AsNode(call->getArguments()))
        if (!declarations_ListIsConstant(arguments, ioCollector, 0, 1))
            return 0;
    V2K_Object *callee = call->getCalledDeclaration();
    V2K_PtrArray globals(2);
    if (callee != nullptr && callee->isSubprogram())
        V2K_FindGlobalVariables(callee, globals);
    if (callee != nullptr && callee->isSubprogram() && globals.count() == 0)
        return 1;
    // Also reached when the call has no known subprogram declaration, which gives the same message
    // as the use of outside variables.
    if (inReport) {
        V2K_StringSink name;
        if (V2K_Binding *binding = call->getNameBinding())
            binding->write(name);
        else if (const char *text = call->getCalledName())
            name.printf("%s", text);
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_GLOBAL_VARIABLES, inCall, name.text());
    }
    return 0;
}

void V2K_FindGlobalVariables(V2K_Object *inSubprogram, V2K_PtrArray &ioGlobals) {
    V2K_PtrArray subprograms(2);
    subprograms.append(inSubprogram);
    // The list grows while it is walked, since the collector appends each subprogram called, so
    // count() must be read anew every round. Entries are unique, which ends recursion: f calling g
    // calling f gives the list f, g and stops after two rounds.
    for (size_t s = 0; s < subprograms.count(); s++) {
        auto *subprogram = static_cast<V2K_SubprogramDecl *>(subprograms.at(s));
        // Locality is judged against the subprogram being walked, not the one the search began
        // with, so a callee's own variables are not taken for globals.
        V2K_SymbolTable *own = subprogram->getSymbolTable();
        V2K_PtrArray named(4);
        declarations_CollectNamedObjects(subprogram->getBody(), named, subprograms);
        for (size_t i = 0; i < named.count(); i++) {
            auto *binding = static_cast<V2K_Binding *>(named.at(i));
            // Local means either that the name is found in the subprogram's own table, or that
            // going out from the binding's scope meets that table, as for a variable of a nested
            // block. Without a table, everything named counts as global.
            bool local =
                own != nullptr && (own->findLocal(BC_UNRESOLVED, binding->name()) != nullptr ||
                                   declarations_TableOnChain(own, binding->scopeTable()));
            if (!local && !declarations_Contains(ioGlobals, binding))
                ioGlobals.append(binding);
        }
    }
}
