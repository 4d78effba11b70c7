// The structure and operand passes over libraries, design units, item lists, subprograms, named
// blocks and statement containers: the defaults every other node inherits, duplicate units,
// port lists against port declarations, the declaration of subprogram names, and the rules of
// function bodies.
#include <cstdio>

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/checks.h"
#include "verilog_compiler/tree/instance_binding.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Checks the children from the first one given, advancing past items that a child's check
// inserts before itself (implicit declarations); every child is checked even after a failure.
int checks_Children(V2K_Node *inNode, size_t inFirst, V2K_SymbolTable *inTable, int inRegion,
                    int inAnalog) {
    // The count is read afresh on each round because a child's check may add items to this very
    // node.
    int result = 1;
    for (size_t i = inFirst; i < inNode->childCount(); i++) {
        V2K_Object *child = inNode->child(i);
        if (child == nullptr)
            continue;
        size_t before = inNode->childCount();
        if (!child->check(inTable, inRegion, inAnalog))
            result = 0;
        // With 5 items, a child at index 2 that inserts 2 declarations before itself makes the
        // count 7, so i becomes 4, where that child now sits, and the loop goes on at 5. Without
        // the step the same child would be checked again, and insert again.
        i += inNode->childCount() - before;
    }
    return result;
}

// A failing child does not stop the loop, so one run reports the problems of its siblings too.
int checks_ChildOperands(V2K_Node *inNode, V2K_SymbolTable *inTable, int inRegion) {
    int result = 1;
    for (size_t i = 0; i < inNode->childCount(); i++)
        if (V2K_Object *child = inNode->child(i); child != nullptr)
            if (!child->checkOperands(inTable, inRegion))
                result = 0;
    return result;
}

// The declaration's line as decimal text, for message 58.
struct checks_LineText {
    // The text lives in the struct, which must outlive the call that prints it. Sixteen bytes hold
    // any 32-bit number: the longest, -2147483648, needs 11 characters and the terminator.
    explicit checks_LineText(const V2K_Object *inDeclaration) {
        snprintf(text, sizeof text, "%d", static_cast<int>(inDeclaration->line()));
    }
    char text[16];
};

// The function, task or analog function's name, for the messages of its body.
const char *checks_SubprogramName(const V2K_SubprogramDecl *inDeclaration) {
    const char *name = inDeclaration->getName();
    // A subprogram without a name still gives the messages a printable text.
    return name != nullptr ? name : "";
}

// Counts the port declarations of a subprogram by direction, from its header and its body.
struct checks_PortCount {
    int inputs = 0;
    int outputs = 0;
    void add(const V2K_Object *inDeclaration) {
        if (inDeclaration == nullptr)
            return;
        // Ports from a header may come wrapped in a V2K_PORT, whose expression is then the
        // declaration; those in a body come bare.
        if (inDeclaration->kind() == V2K_PORT)
            inDeclaration = static_cast<const V2K_Port *>(inDeclaration)->getExpression();
        if (!V2K_IsPortDeclaration(inDeclaration))
            return;
        // A port declaration that is not an input counts as an output, so an inout in a function
        // is refused by the same test as an output.
        if (inDeclaration->kind() == V2K_INPUT_DECL)
            inputs++;
        else
            outputs++;
    }
};

// Steps shared by tasks, functions and analog functions: not inside a generate loop, and no
// port declaration in the body when the header declares the ports. Counts the ports.
int checks_SubprogramHeader(V2K_SubprogramDecl *inDeclaration, checks_PortCount &ioCount) {
    // Findings here return at once, before any port is counted.
    if (inDeclaration->findAncestor(V2K_GENERATE_FOR) != nullptr) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_SUBPROGRAM_IN_GENERATE_FOR, inDeclaration);
        return 0;
    }
    auto *ports = V2K_AsNode(inDeclaration->getPorts());
    // An empty port list counts as no header ports, so the body may then declare them.
    bool headerPorts = ports != nullptr && ports->childCount() > 0;
    for (size_t i = 0; ports != nullptr && i < ports->childCount(); i++)
        ioCount.add(ports->child(i));
    int result = 1;
    auto *declarations = V2K_AsNode(inDeclaration->getDeclarations());
    for (size_t i = 0; declarations != nullptr && i < declarations->childCount(); i++) {
        V2K_Object *item = declarations->child(i);
        if (!V2K_IsPortDeclaration(item))
            continue;
        ioCount.add(item);
        // The declaration is counted even when it is refused. The result falls only if the message
        // really came out as an error, which is what V2K_CheckReport answers.
        if (headerPorts &&
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_MULTIPLE_PORT_DECLARATION, item))
            result = 0;
    }
    return result;
}

// The two tests are independent: a function with no input and one output gets both messages, one
// with an input and an output only the second.
int checks_FunctionPorts(V2K_SubprogramDecl *inDeclaration, const checks_PortCount &inCount) {
    int result = 1;
    const char *name = checks_SubprogramName(inDeclaration);
    if (inCount.inputs == 0 &&
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_FUNCTION_WITHOUT_INPUT, inDeclaration, name))
        result = 0;
    if (inCount.outputs > 0 &&
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_FUNCTION_WITH_OUTPUT, inDeclaration, name))
        result = 0;
    return result;
}

// A function body enables no task and waits on no event.
int checks_FunctionBody(V2K_Object *inStatement) {
    // Empty statements pass. The first forbidden statement ends the whole descent, so a body
    // yields at most one message from here.
    if (inStatement == nullptr)
        return 1;
    switch (inStatement->kind()) {
    case V2K_TASK_CALL:
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_TASK_IN_FUNCTION, inStatement);
        return 0;
    case V2K_EVENT_CONTROL_EXPR:
    case V2K_EVENT_CONTROL_STMT:
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_EVENT_CONTROL_IN_FUNCTION, inStatement);
        return 0;
    default:
        break;
    }
    // A leaf gives a null node, and the loop condition then ends the recursion.
    V2K_Node *node = V2K_AsNode(inStatement);
    for (size_t i = 0; node != nullptr && i < node->childCount(); i++)
        if (!checks_FunctionBody(node->child(i)))
            return 0;
    return 1;
}

// An analog function's body: no named block, task, event control, contribution or analog
// operator, and no analysis function but "analysis".
int checks_AnalogFunctionBody(V2K_Object *inStatement, const char *inName) {
    V2K_Node *node = V2K_AsNode(inStatement);
    if (node == nullptr)
        return 1;
    int result = 1;
    switch (node->kind()) {
    case V2K_SEQ_BLOCK:
        // Child 0 is the block's name, so an unnamed block falls through to the ordinary descent
        // below.
        if (node->childOrNull(0) != nullptr) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ANALOG_NAMED_BLOCK, node, inName);
            result = 0;
            // The block has failed already, so the answers of its statements are dropped; they are
            // still walked to report what else is wrong inside.
            for (size_t i = 0; i < node->childCount(); i++)
                checks_AnalogFunctionBody(node->child(i), inName);
            return result;
        }
        break;
    case V2K_TASK_CALL:
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ANALOG_TASK_CALL, node);
        return 0;
    case V2K_EVENT_CONTROL_EXPR:
    case V2K_EVENT_CONTROL_STMT:
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_EVENT_CONTROL_IN_FUNCTION, node);
        return 0;
    case V2K_BRANCH_CONTRIBUTION:
    case V2K_INDIRECT_ASSIGN:
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ANALOG_FUNCTION_CONTRIBUTION, node, inName);
        return 0;
    case V2K_ANALYSIS_FUNC_CALL: {
        // A call of "analysis" itself leaves the switch, and its arguments are then examined like
        // any other children.
        if (static_cast<V2K_AnalysisFuncCall *>(node)->functionCode() != V2K_KW_ANALYSIS) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ANALOG_FUNCTION_ANALYSIS, node, inName);
            return 0;
        }
        break;
    }
    case V2K_ANALOG_OP:
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ANALOG_FUNCTION_OPERATOR, node, inName);
        return 0;
    default:
        break;
    }
    // Outside a named block the first failing child ends the descent, and the statements after it
    // are not examined.
    for (size_t i = 0; i < node->childCount(); i++)
        if (!checks_AnalogFunctionBody(node->child(i), inName))
            return 0;
    return 1;
}

// A block's name is redeclared when its binding denotes something else or another block.
int checks_BlockName(V2K_ScopeNode *inBlock) {
    V2K_Binding *binding = inBlock->getNameBinding();
    if (binding == nullptr)
        return 1;
    int bindingClass = binding->bindingClass();
    V2K_Object *declaration = binding->getDeclaration();
    // A declaration that is this very block is no conflict, so checking the same block a second
    // time does not report it against itself.
    bool other = declaration != nullptr && declaration != inBlock;
    if ((bindingClass == BC_UNRESOLVED || bindingClass == BC_NAMED_BLOCK) && !other)
        return 1;
    // The answer follows the reported severity: if the message does not come out as an error, the
    // block still passes.
    int result = V2K_ReportRedeclaration(V2K_SEVERITY_ERROR, binding, inBlock) ? 0 : 1;
    // The binding belongs to the earlier declaration, so this block lets go of it and does not
    // share it.
    if (other)
        inBlock->detachNameBinding();
    return result;
}

// A named block's name, then its items in its own scope (the enclosing one without).
int checks_Block(V2K_ScopeNode *inBlock, bool inNamed, V2K_SymbolTable *inTable, int inRegion,
                 int inAnalog) {
    // The name has its own test, so the items start at child 1. A failure over the name does not
    // keep the items from being checked.
    int result = inNamed ? checks_BlockName(inBlock) : 1;
    V2K_SymbolTable *own = inBlock->getSymbolTable();
    if (!checks_Children(inBlock, 1, own != nullptr ? own : inTable, inRegion, inAnalog))
        result = 0;
    return result;
}

// Chooses the table as checks_Block does, so that both passes resolve names from the same scope.
// The walk here begins at child 0.
int checks_BlockOperands(V2K_ScopeNode *inBlock, V2K_SymbolTable *inTable, int inRegion) {
    V2K_SymbolTable *own = inBlock->getSymbolTable();
    return checks_ChildOperands(inBlock, own != nullptr ? own : inTable, inRegion);
}

// Units, natures, disciplines and connect rules share one name space per library.
int checks_EnterSideNames(V2K_HashMap &ioNames, const V2K_SideList &inItems, int inMessage) {
    // The map arrives already holding the library's design units and whatever earlier calls
    // entered, so a nature named like a module collides just as two natures of one name do. On a
    // collision the first holder keeps the entry.
    int result = 1;
    for (size_t i = 0; i < inItems.count(); i++) {
        V2K_Object *item = inItems.at(i);
        const char *name = item != nullptr ? V2K_NameOf(V2K_AsNode(item)->childOrNull(0)) : nullptr;
        if (name == nullptr)
            continue;
        // The map compares keys by address. Interning gives equal names the same text pointer,
        // without which two spellings in different buffers would not be seen as duplicates.
        V2K_InternedString key(name);
        if (!ioNames.insertUnique(key.text(), item) &&
            V2K_CheckReport(V2K_SEVERITY_ERROR, inMessage, item, name))
            result = 0;
    }
    return result;
}

// Each item of the side list with check, then (after all of them passed) with checkOperands.
int checks_SideItems(const V2K_SideList &inItems, V2K_SymbolTable *inTable, int inRegion,
                     bool inOperands) {
    // The first failing item ends the list, so a later step never runs over a list with a failed
    // member.
    for (size_t i = 0; i < inItems.count(); i++) {
        V2K_Object *item = inItems.at(i);
        if (item == nullptr)
            continue;
        // The analog argument is the constant 1 for side items, whatever the caller of the
        // library's check passed.
        if (!(inOperands ? item->checkOperands(inTable, inRegion)
                         : item->check(inTable, inRegion, 1)))
            return 0;
    }
    return 1;
}

} // namespace

int V2K_CheckReport(int inSeverity, int inNumber, const V2K_Object *inAt, const char *inFirst,
                    const char *inSecond, const char *inThird) {
    // Without a catalogue nothing can be printed, but a problem raised as an error still counts as
    // one.
    V2K_MessageCatalogue *messages = V2K_GetMessages();
    if (messages == nullptr)
        return inSeverity == V2K_SEVERITY_ERROR ? 1 : 0;
    inAt = V2K_LocatedObject(inAt);
    const char *file = inAt != nullptr ? inAt->fileName() : V2K_NO_FILE_INFO;
    int line = inAt != nullptr ? static_cast<int>(inAt->line()) : -1;
    // The catalogue has the last word on severity. Callers use the answer to decide whether the
    // check fails, so a message that it does not rate as an error leaves their result at 1.
    return messages->report(inSeverity, inNumber, file, line, inFirst, inSecond, inThird) ==
                   V2K_SEVERITY_ERROR
               ? 1
               : 0;
}

// Objects made by the checks may have no line of their own, so the nearest ancestor with a
// positive line gives the place. At the top the climb stops and that object is returned even
// without a line.
const V2K_Object *V2K_LocatedObject(const V2K_Object *inObject) {
    while (inObject != nullptr && inObject->line() <= 0 && inObject->getParent() != nullptr)
        inObject = inObject->getParent();
    return inObject;
}

int V2K_ReportRedeclaration(int inSeverity, const V2K_Binding *inBinding, const V2K_Object *inAt) {
    const V2K_Object *earlier = inBinding->getDeclaration();
    if (earlier == nullptr)
        return V2K_CheckReport(inSeverity, V2K_CHK_REDECLARED, inAt, inBinding->name());
    // Must stay a named local: the message takes a pointer into it.
    checks_LineText line(earlier);
    return V2K_CheckReport(inSeverity, V2K_CHK_REDECLARED_AT, inAt, inBinding->name(), line.text,
                           earlier->fileName());
}

// A plain node opens no scope, so its children get the table, region and analog flag unchanged.
int V2K_Node::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    return checks_Children(this, 0, inTable, inRegion, inAnalog);
}

int V2K_Node::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    return checks_ChildOperands(this, inTable, inRegion);
}

// Runs in steps that depend on each other: duplicate units are reported or replaced, side names
// join the same name space, natures and disciplines pass both checks, then come the units and last
// the connect rules. The table passed in is ignored in favour of the library's own.
int V2K_Lib::check(V2K_SymbolTable *, int inRegion, int inAnalog) {
    V2K_SymbolTable *table = getSymbolTable();
    V2K_HashMap names(V2K_IdentityEqual, V2K_IdentityHash, 1);
    int result = 1;
    V2K_Session *session = V2K_GetSession();
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *unit = child(i);
        if (!V2K_IsDesignUnit(unit))
            continue;
        V2K_Binding *binding = static_cast<V2K_DesignUnit *>(unit)->getNameBinding();
        // A unit without a binding cannot be compared by name. It is reported as an internal
        // problem and passed over, without failing the library at this point.
        if (binding == nullptr) {
            V2K_ReportInternal(unit);
            continue;
        }
        V2K_InternedString key(binding->name());
        V2K_HashEntry *entry = names.find(key.text());
        if (entry == nullptr) {
            names.insertUnique(key.text(), unit);
            continue;
        }
        // Unless the session asks for replacement, a second unit of a name is an error, and the
        // map keeps the first one.
        if (session == nullptr || !session->replaceDuplicates()) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_DUPLICATE_MODULE, unit, binding->name());
            result = 0;
            continue;
        }
        // The later unit replaces the earlier one: its instantiations follow it.
        auto *earlier = static_cast<V2K_DesignUnit *>(const_cast<void *>(entry->mValue));
        V2K_Binding *earlierBinding = earlier->getNameBinding();
        // A binding that already denotes something other than the earlier unit is left as it is.
        if (earlierBinding != nullptr && earlierBinding->getDeclaration() == earlier)
            earlierBinding->setDeclaration(unit);
        // The references are gathered into a list of their own before any is rebound, so the loop
        // below works on a fixed set of users.
        V2K_PtrArray users(4);
        if (earlierBinding != nullptr)
            earlierBinding->collectReferences(users);
        for (size_t u = 0; u < users.count(); u++) {
            auto *user = static_cast<V2K_Object *>(users.at(u));
            // A user that cannot be bound to the new unit fails the library, but the remaining
            // users are still moved over, since the earlier unit is about to go.
            if (user->kind() == V2K_INSTANTIATION &&
                !static_cast<V2K_Instantiation *>(user)->bindTo(unit, true))
                result = 0;
        }
        // The map has to name the new unit before the earlier one is released. A third unit of the
        // same name then replaces the second.
        entry->mValue = unit;
        size_t before = childCount();
        V2K_ReleaseDesign(earlier);
        // Releasing an earlier unit shifts the later ones down. With 4 units and i = 2, one
        // release lowers the count to 3 and i to 1, so the next round is at 2, which holds the
        // unit formerly at 3. Without this step that unit would be skipped.
        i -= before - childCount();
    }
    if (!checks_EnterSideNames(names, natures(), V2K_CHK_NATURE_REDECLARED))
        result = 0;
    if (!checks_EnterSideNames(names, disciplines(), V2K_CHK_DISCIPLINE_REDECLARED))
        result = 0;
    if (!checks_EnterSideNames(names, connectRules(), V2K_CHK_CONNECTRULES_REDECLARED))
        result = 0;
    // The three side lists have been entered by now, so their duplicates are reported together.
    // Nothing deeper is checked while names are ambiguous.
    if (!result)
        return 0;
    // Natures go first because disciplines name them, and both lists pass the structure check
    // before either has its operands checked. The || chain stops at the first list that fails.
    if (!checks_SideItems(natures(), table, inRegion, false) ||
        !checks_SideItems(disciplines(), table, inRegion, false) ||
        !checks_SideItems(natures(), table, inRegion, true) ||
        !checks_SideItems(disciplines(), table, inRegion, true))
        return 0;
    for (size_t i = 0; i < childCount(); i++) {
        auto *unit = static_cast<V2K_ScopeNode *>(child(i));
        // Units marked by a successful checkOperands of an earlier run are not checked again. A
        // failing unit does not stop the others.
        if (unit != nullptr && !unit->isChecked() && !unit->check(table, inRegion, inAnalog))
            result = 0;
    }
    // Connect rules refer to connect modules, so they wait until the units have been checked. They
    // are checked even when a unit failed.
    if (!checks_SideItems(connectRules(), table, inRegion, false) ||
        !checks_SideItems(connectRules(), table, inRegion, true))
        return 0;
    return result;
}

int V2K_Lib::checkOperands(V2K_SymbolTable *, int inRegion) {
    V2K_SymbolTable *table = getSymbolTable();
    int result = 1;
    for (size_t i = 0; i < childCount(); i++) {
        auto *unit = static_cast<V2K_ScopeNode *>(child(i));
        if (unit == nullptr || unit->isChecked())
            continue;
        if (!unit->checkOperands(table, inRegion))
            result = 0;
        else if (result)
            unit->setChecked(true);
    }
    return result;
}

int V2K_Module::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    V2K_SymbolTable *own = getSymbolTable();
    int result = 1;
    // The names the port list gives, which the port declarations among the items must use.
    V2K_PtrArray portBindings(4);
    // The port list is resolved before any item, because the port declarations further down are
    // compared with the names gathered here.
    if (auto *ports = V2K_AsNode(getPortList())) {
        for (size_t i = 0; i < ports->childCount(); i++) {
            V2K_Node *port = V2K_AsNode(ports->child(i));
            if (port == nullptr)
                continue;
            V2K_Object *expression = port->kind() == V2K_PORT
                                         ? static_cast<V2K_Port *>(port)->getExpression()
                                         : static_cast<V2K_NamedPort *>(port)->getExpression();
            if (!V2K_CollectPortBindings(expression, portBindings, inTable, inRegion))
                result = 0;
        }
    }
    V2K_HashMap portNames(V2K_IdentityEqual, V2K_IdentityHash, 1);
    for (size_t i = 0; i < portBindings.count(); i++) {
        auto *binding = static_cast<V2K_Binding *>(portBindings.at(i));
        // A port has to be a name of the module itself, so a hierarchical name in the list is a
        // syntax error.
        if (binding->isHierarchical() && V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ILLEGAL_SYNTAX,
                                                         getPortList(), binding->name()))
            result = 0;
        V2K_InternedString key(binding->name());
        // Serves as a set of names. A name listed twice, as one net on two ports, is entered once
        // and causes no complaint.
        portNames.insertUnique(key.text(), binding);
    }
    // The header: name, parameter port list, ports, attributes.
    for (size_t i = 0; i < 4 && i < childCount(); i++)
        if (V2K_Object *header = child(i); header != nullptr)
            if (!header->check(own, kRegionItems, inAnalog))
                result = 0;

    auto *definitions = V2K_AsNode(getPortDefList());
    // Decides between the two styles: with declarations in the header, a port declaration among
    // the items is a repetition; without them it must use names from the port list.
    bool headerDeclaresPorts = definitions != nullptr && definitions->childCount() > 0;
    auto *parameters = V2K_AsNode(getParameters());
    // Needed for the parameter rule below: once the header has a parameter port list, Verilog
    // treats parameters declared in the body as local.
    bool headerParameters = parameters != nullptr && parameters->childCount() > 0;
    bool analogBlock = false;
    auto checkItem = [&](V2K_Object *inItem) {
        if (V2K_IsPortDeclaration(inItem)) {
            if (headerDeclaresPorts) {
                if (V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_MULTIPLE_PORT_DECLARATION, inItem))
                    result = 0;
            } else if (auto *declared =
                           V2K_AsNode(static_cast<V2K_Declaration *>(inItem)->getItems())) {
                // For a module m(a) with "input a, b;" the loop finds a in the set and reports b.
                for (size_t j = 0; j < declared->childCount(); j++) {
                    V2K_Object *name = declared->child(j);
                    // The declared name may be wrapped: an array identifier has it as child 0, and
                    // a declaration with an initial value, such as "output reg q = 0", has it on
                    // the left of the assignment.
                    if (name != nullptr && name->kind() == V2K_ARRAY_ID)
                        name = static_cast<V2K_ArrayId *>(name)->child(0);
                    else if (name != nullptr && name->kind() == V2K_ASSIGN)
                        name = static_cast<V2K_Assign *>(name)->getLeft();
                    const char *text = V2K_NameOf(name);
                    V2K_InternedString key(text != nullptr ? text : "");
                    if (text != nullptr && portNames.find(key.text()) == nullptr &&
                        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_NOT_IN_PORT_LIST, inItem, text))
                        result = 0;
                }
            }
        } else if (inItem->kind() == V2K_PARAM_DECL && headerParameters) {
            // Just a warning, so the module's result is not touched.
            V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_PARAMETER_AS_LOCALPARAM, inItem);
        } else if (inItem->kind() == V2K_ANALOG_BLOCK) {
            // The flag survives from item to item: the first analog block sets it and each later
            // one is reported.
            if (analogBlock &&
                V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_SECOND_ANALOG_BLOCK, inItem, getName()))
                result = 0;
            analogBlock = true;
        }
        // The item is checked even when it was reported above, so that its own contents are
        // examined too.
        if (!inItem->check(own, kRegionItems, inAnalog))
            result = 0;
    };
    // The declarations first: a name may be used before the line that declares it, as the
    // simulators allow, and a declared name never becomes an implicit net.
    V2K_Node *items = V2K_AsNode(getItems());
    // This pass takes the declarations and the next one the rest, so between them each item
    // present is checked once.
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++)
        if (V2K_Object *item = items->child(i); item != nullptr && item->isDeclaration())
            checkItem(item);
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr || item->isDeclaration())
            continue;
        // The implicit declarations an item makes go in before it.
        size_t before = items->childCount();
        checkItem(item);
        // Moves past declarations inserted by the item, as checks_Children does; otherwise the
        // index would point at the same item or one before it and check it twice.
        i += items->childCount() - before;
    }
    return result;
}

int V2K_Module::checkOperands(V2K_SymbolTable *, int inRegion) {
    // The operands are resolved from the module's own scope, so the table handed in is not used.
    return checks_ChildOperands(this, getSymbolTable(), inRegion);
}

int V2K_CheckPortOperands(V2K_Object *inPort, V2K_Object *inExpression) {
    V2K_PtrArray bindings(4);
    // Collects the names of the port expression again, this time without a table to resolve them
    // in; what counts is the state their bindings have reached.
    V2K_CollectPortBindings(inExpression, bindings);
    int result = 1;
    for (size_t i = 0; i < bindings.count(); i++) {
        auto *binding = static_cast<V2K_Binding *>(bindings.at(i));
        // A binding still unresolved in this pass was never declared. It gets that message alone,
        // since the direction is asked only of a classified name.
        if (binding->bindingClass() == BC_UNRESOLVED) {
            if (V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UNDECLARED, inPort, binding->name()))
                result = 0;
        } else if (binding->direction() == V2K_DIR_NONE &&
                   V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_NO_DIRECTION, inPort,
                                   binding->name())) {
            result = 0;
        }
    }
    return result;
}

// Safe to repeat for the same declaration: the first run classifies the binding and a later one
// finds itself as the declaration and answers 1.
int V2K_SubprogramDecl::declare() {
    V2K_Binding *binding = getNameBinding();
    if (binding == nullptr) {
        V2K_ReportInternal(this);
        return 0;
    }
    if (binding->bindingClass() != BC_UNRESOLVED) {
        // Declared by an earlier run of the pending declarations.
        if (binding->getDeclaration() == this)
            return 1;
        // A classified name that belongs to something else fails here whatever severity the
        // message ends up with.
        V2K_ReportRedeclaration(V2K_SEVERITY_ERROR, binding, this);
        return 0;
    }
    switch (kind()) {
    case V2K_TASK_DECL:
        binding->setBindingClass(BC_TASK);
        break;
    case V2K_FUNCTION_DECL:
    case V2K_ANALOG_FUNC_DECL: {
        auto *function = static_cast<V2K_FunctionDecl *>(this);
        // A function also leaves its result type and sign in the binding; a task has no result and
        // sets the class alone.
        binding->setBindingClass(kind() == V2K_FUNCTION_DECL ? BC_FUNCTION : BC_ANALOG_FUNCTION);
        binding->setTypeCode(function->declaredTypeCode());
        binding->setSigned(function->hasSignedKeyword());
        break;
    }
    default:
        V2K_ReportInternal(this);
        return 0;
    }
    // Set after the kind has been accepted, so an unexpected kind leaves the binding unresolved
    // and without this declaration.
    binding->setDeclaration(this);
    return 1;
}

int V2K_SubprogramDecl::checkOperands(V2K_SymbolTable *, int inRegion) {
    return checks_ChildOperands(this, getSymbolTable(), inRegion);
}

int V2K_TaskDecl::check(V2K_SymbolTable *, int, int inAnalog) {
    checks_PortCount count;
    // A task has no rule on its port counts; the counter is there because the shared header step
    // fills it.
    if (!checks_SubprogramHeader(this, count))
        return 0;
    // The region is procedural whatever the caller passed, and names are resolved from the task's
    // own scope.
    return checks_Children(this, 0, getSymbolTable(), kRegionProcedural, inAnalog);
}

int V2K_FunctionDecl::check(V2K_SymbolTable *, int, int inAnalog) {
    checks_PortCount count;
    int result = checks_SubprogramHeader(this, count);
    if (!checks_FunctionPorts(this, count))
        result = 0;
    // The body test stands first in the condition so that it runs, and reports, even when the
    // ports have already failed. The children are checked only after header, ports and body have
    // all passed.
    if (!checks_FunctionBody(getBody()) || !result)
        return 0;
    return checks_Children(this, 0, getSymbolTable(), kRegionProcedural, inAnalog);
}

int V2K_AnalogFuncDecl::check(V2K_SymbolTable *, int, int inAnalog) {
    if (findAncestor(V2K_GENERATE_FOR) != nullptr) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_SUBPROGRAM_IN_GENERATE_FOR, this);
        return 0;
    }
    const char *name = checks_SubprogramName(this);
    checks_PortCount count;
    int result = 1;
    auto *ports = V2K_AsNode(getPorts());
    bool headerPorts = ports != nullptr && ports->childCount() > 0;
    auto *declarations = V2K_AsNode(getDeclarations());
    for (size_t i = 0; declarations != nullptr && i < declarations->childCount(); i++) {
        V2K_Object *item = declarations->child(i);
        if (item == nullptr)
            continue;
        if (V2K_IsPortDeclaration(item)) {
            count.add(item);
            // A port declaration is judged here and leaves the loop round, so it never meets the
            // test of permitted types below.
            if (headerPorts &&
                V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_MULTIPLE_PORT_DECLARATION, item))
                result = 0;
            continue;
        }
        // The type code exists for a V2K_DECL alone; -1 stands for the other kinds. Parameters,
        // integers and reals are accepted, while "reg r;" falls through to the message.
        int type = item->kind() == V2K_DECL ? static_cast<V2K_Decl *>(item)->typeCode() : -1;
        if (item->kind() == V2K_PARAM_DECL || type == V2K_TYPE_INTEGER || type == V2K_TYPE_REAL)
            continue;
        if (V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ANALOG_FUNCTION_DECLARATION, item, name))
            result = 0;
    }
    if (!checks_FunctionPorts(this, count))
        result = 0;
    // As in an ordinary function, the body is examined even when the declarations failed, so both
    // sets of messages appear in one run.
    if (!checks_AnalogFunctionBody(getBody(), name) || !result)
        return 0;
    return checks_Children(this, 0, getSymbolTable(), kRegionProcedural, inAnalog);
}

int V2K_BlockBase::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    // Passing true makes the name test run for each such block; one without a name binding passes
    // that test at once.
    return checks_Block(this, true, inTable, inRegion, inAnalog);
}

int V2K_BlockBase::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    return checks_BlockOperands(this, inTable, inRegion);
}

int V2K_GenerateBlock::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    // The block the parser wraps around a generate item has no name, but a scope it must have.
    if (kind() == V2K_GENERATE_BLOCK_INT && getSymbolTable() == nullptr) {
        // Without its scope the items would be declared in the enclosing table, so the block is
        // reported and its contents are left unchecked. The answer 1 keeps this from failing the
        // surrounding check.
        V2K_ReportInternal(this);
        return 1;
    }
    // The name test applies to V2K_GENERATE_BLOCK and is skipped for the parser's wrapper, which
    // has no name to test.
    return checks_Block(this, kind() == V2K_GENERATE_BLOCK, inTable, inRegion, inAnalog);
}

int V2K_GenerateBlock::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    return checks_BlockOperands(this, inTable, inRegion);
}

int V2K_Always::check(V2K_SymbolTable *inTable, int, int) {
    // The statement is child 1, and child 0 is not checked in this pass. An empty body passes. The
    // region turns procedural and the analog flag is dropped, whatever the surroundings.
    V2K_Object *body = child(1);
    return body == nullptr || body->check(inTable, kRegionProcedural, 0);
}

int V2K_Initial::check(V2K_SymbolTable *inTable, int, int) {
    // Here the statement is child 0; otherwise the rules are those of an always block.
    V2K_Object *body = child(0);
    return body == nullptr || body->check(inTable, kRegionProcedural, 0);
}

int V2K_GenerateBase::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    switch (kind()) {
    case V2K_GENERATE:
    // The contents are module items again, so the region is reset and the caller's one is not
    // passed on.
    case V2K_GENERATE_IF:
        return checks_Children(this, 0, inTable, kRegionItems, inAnalog);
    case V2K_GENERATE_FOR: {
        int result = 1;
        // Children 0 and 2 are the start and the step, such as "g = 0" and "g = g + 1". Their
        // region is REGION_GENVAR alone, in place of the caller's, as these two assign the genvar.
        for (size_t i : {0, 2})
            if (V2K_Object *header = child(i); header != nullptr)
                if (!header->check(inTable, REGION_GENVAR, inAnalog))
                    result = 0;
        if (V2K_Object *condition = child(1); condition != nullptr)
            if (!condition->check(inTable, inRegion, inAnalog))
                result = 0;
        // The body comes after the loop header and is checked even when the header failed, so the
        // problems of both are reported.
        if (V2K_Object *body = child(3); body != nullptr)
            if (!body->check(inTable, kRegionItems, inAnalog))
                return 0;
        return result;
    }
    default:
        return checks_Children(this, 0, inTable, inRegion, inAnalog);
    }
}

int V2K_For::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *part = child(i);
        if (part == nullptr)
            continue;
        bool header = i == 0 || i == 2;
        // In analog code the start and the step may assign a genvar, so that flag is added to the
        // caller's region; V2K_GENERATE_FOR replaces the region instead. The condition at 1 and
        // the body keep the region unchanged.
        int region = inAnalog && header ? inRegion | REGION_GENVAR : inRegion;
        // The first failing part ends the check, so a faulty start keeps the body from being
        // examined, unlike in a generate loop.
        if (!part->check(inTable, region, inAnalog))
            return 0;
    }
    return 1;
}
