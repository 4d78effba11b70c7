// The checks of the Verilog-AMS items: natures and disciplines (which complete each
// discipline's attribute tables and make its table of access functions), connect modules and
// connect rules, discipline, ground and branch declarations, the analog block and what it may
// hold, and the analog expressions and events.
#include <cstring>

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/checks.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Natures derive from natures: a chain longer than this one loops.
constexpr int kMaxNatureChain = 256;

// Answers the check's own result: 0 when the report counted as an error, 1 when it did not, so a
// message can be given and the check still passes. Callers that gather several faults write
// ams_Error(...) && result in that order; with the operands swapped, a result already 0 would
// short-circuit and the message would be lost.
int ams_Error(int inNumber, const V2K_Object *inAt, const char *inFirst = nullptr,
              const char *inSecond = nullptr) {
    return V2K_CheckReport(V2K_SEVERITY_ERROR, inNumber, inAt, inFirst, inSecond) ? 0 : 1;
}

// Accepts null, so attribute values can be handed in straight from a table lookup.
bool ams_IsIdentifier(const V2K_Object *inValue) {
    return inValue != nullptr && inValue->kind() == V2K_ID;
}

// Answers -1 both for a node that is not a literal and for a literal node without a value, so
// comparing the answer with a value kind needs no null test first.
int ams_ValueKind(const V2K_Object *inValue) {
    if (inValue == nullptr || inValue->kind() != V2K_VALUE)
        return -1;
    V2K_ConstValue *value = static_cast<const V2K_Value *>(inValue)->value();
    return value != nullptr ? value->valueKind() : -1;
}

// A literal must itself be real: an abstol of 1 is refused while 1.0 passes.
bool ams_IsRealConstant(V2K_Object *inValue) {
    if (ams_ValueKind(inValue) == V2K_VALUE_REAL)
        return true;
    // Literals are shut out here because the first test has already judged them; any other node
    // passes when it reports itself real and is a constant expression.
    return inValue != nullptr && inValue->kind() != V2K_VALUE && inValue->isReal() &&
           V2K_IsConstantExpression(inValue, nullptr, 0);
}

// The binding of the identifier as one of the class at the library level: an identifier read
// before the item of that name was declared is bound to it now.
V2K_Binding *ams_Resolve(V2K_Object *ioId, int inClass, V2K_SymbolTable *inLibrary) {
    // The answer may be of another class than the one asked for, or null, so callers test
    // bindingClass() on what they get. A null library turns the search off and gives the present
    // binding back.
    V2K_Binding *binding = V2K_BindingOf(ioId);
    // Hierarchical names are left alone, as are nodes other than V2K_ID, because the cast that
    // rebinds further down holds for V2K_ID alone.
    if (binding == nullptr || binding->bindingClass() == inClass || binding->isHierarchical() ||
        inLibrary == nullptr || ioId->kind() != V2K_ID)
        return binding;
    // The search starts at the outermost table, whatever scope the caller passed, since natures
    // and disciplines are declared at library level.
    const V2K_HashMap &bindings = inLibrary->outermost()->bindings();
    // One name can have several entries of different classes, so the walk goes on through the
    // equal ones until the class fits.
    for (V2K_HashEntry *entry = bindings.find(binding->name()); entry != nullptr;
         entry = bindings.nextEqual(entry)) {
        auto *candidate = static_cast<V2K_Binding *>(entry->mValue);
        if (candidate->bindingClass() == inClass) {
            // The identifier itself is changed, so later readers of the node see the right binding
            // without searching again.
            static_cast<V2K_Id *>(ioId)->setBinding(candidate);
            return candidate;
        }
    }
    return binding;
}

// Null for a missing binding, a binding without declaration, or a declaration of another kind; the
// walk in ams_Complete ends on that null.
V2K_Nature *ams_NatureOf(const V2K_Binding *inBinding) {
    V2K_Object *declaration = inBinding != nullptr ? inBinding->getDeclaration() : nullptr;
    return declaration != nullptr && declaration->kind() == V2K_NATURE
               ? static_cast<V2K_Nature *>(declaration)
               : nullptr;
}

// The value must not be null. The copy map lives for this one clone, so nothing is shared between
// two copies of the same value.
V2K_Object *ams_Copy(const V2K_Object *inValue) {
    V2K_CopyMap map(V2K_IdentityEqual, V2K_IdentityHash, 1);
    return inValue->clone(&map);
}

// Adds a copy of each attribute the table lacks; the table's own stay.
void ams_AddMissing(V2K_AttributeTable &ioTable, const char *inName, const V2K_Object *inValue) {
    // An entry already present wins. Both the precedence of near attributes over far ones and the
    // harmless repetition of a pass rest on this test.
    if (inValue == nullptr || ioTable.find(inName) != nullptr)
        return;
    // The table deletes what it owns, so it gets a copy; entering the nature's own node would
    // leave two tables owning one value.
    V2K_Object *copy = ams_Copy(inValue);
    // A refused add leaves the value with the caller, which must then free the copy here.
    if (!ioTable.add(inName, copy))
        delete copy;
}

// Completes the potential or flow table from the nature's chain: the nature's attributes, its
// parent's, and through a discipline's potential or flow that discipline's overrides and
// nature.
void ams_Complete(V2K_AttributeTable &ioTable, V2K_Binding *inNature) {
    // Works from the nearest nature outwards, and since ams_AddMissing never overwrites, the
    // nearest value stays. If the nature sets abstol to 1e-6 and its parent has abstol 1e-3 and
    // units "V", the table gets 1e-6 and "V". An override already in the table beats both.
    V2K_Nature *nature = ams_NatureOf(inNature);
    // The depth limit ends the walk when natures derive from each other in a circle; by then each
    // name is in the table, so the extra rounds add nothing.
    for (int depth = 0; nature != nullptr && depth < kMaxNatureChain; depth++) {
        for (size_t i = 0; i < nature->getAttributeCount(); i++)
            ams_AddMissing(ioTable, nature->getAttributeName(i), nature->getAttributeValue(i));
        // A nature may derive from a discipline's potential or flow instead of from a nature. That
        // discipline's table then comes before its nature, so its overrides take precedence.
        // Whether the table has been completed yet makes no difference, because the walk goes on
        // into the same nature afterwards.
        if (V2K_Discipline *discipline = nature->getParentDiscipline()) {
            bool potential = nature->getParentAccess() == V2K_KW_POTENTIAL;
            V2K_AttributeTable &overrides =
                potential ? discipline->potentialAttributes() : discipline->flowAttributes();
            for (size_t i = 0; i < overrides.count(); i++)
                ams_AddMissing(ioTable, overrides.nameAt(i), overrides.valueAt(i));
            nature = ams_NatureOf(potential ? discipline->getPotentialNature()
                                            : discipline->getFlowNature());
        } else {
            // A base nature has no parent, so this gives null and the loop ends.
            nature = ams_NatureOf(V2K_BindingOf(nature->child(1)));
        }
    }
}

// Declares the access function that the table's "access" attribute names in the discipline's
// own table, and binds the attribute's identifier to it.
void ams_DeclareAccess(V2K_Discipline *inDiscipline, V2K_AttributeTable &inTable) {
    // The discipline's symbol table must be set before this call. The identifier found here is the
    // discipline's own copy, so binding it leaves the nature's identifier as it was.
    V2K_Object *access = inTable.find("access");
    const char *name = ams_IsIdentifier(access) ? V2K_NameOf(access) : nullptr;
    if (name == nullptr)
        return;
    V2K_Binding *binding = inDiscipline->getSymbolTable()->declare(BC_ACCESS_FUNCTION, name, 0);
    // The declaration is the discipline, not the nature, so a reader of the access function's
    // binding gets straight to the discipline that it belongs to.
    binding->setDeclaration(inDiscipline);
    static_cast<V2K_Id *>(access)->setBinding(binding);
}

// The last part of an override's target (potential.abstol gives abstol), and its first.
const char *ams_PathPart(const V2K_Object *inTarget, size_t inIndex) {
    // Only a path of exactly two parts answers a name. For potential.abstol, index 0 gives
    // "potential" and index 1 gives "abstol"; a plain name or a path of three parts gives null for
    // either index.
    V2K_Binding *binding = V2K_BindingOf(inTarget);
    if (binding == nullptr || !binding->isHierarchical())
        return nullptr;
    auto *path = static_cast<V2K_HierarchicalBinding *>(binding);
    return path->partCount() == 2 ? V2K_NameOf(path->part(inIndex)) : nullptr;
}

// A terminal of a branch: a declared name (with constant selects) that is not a variable.
int ams_CheckTerminal(V2K_Object *inTerminal, V2K_Binding **outBinding) {
    *outBinding = nullptr;
    // A branch may leave out its second terminal, so null passes and the binding stays null.
    if (inTerminal == nullptr)
        return 1;
    V2K_Binding *binding = V2K_BindingOf(inTerminal);
    // On this return the binding is still null, which keeps the caller from comparing an
    // undeclared terminal with the other one.
    if (binding == nullptr || binding->bindingClass() == BC_UNRESOLVED)
        return ams_Error(V2K_CHK_UNDECLARED, inTerminal,
                         binding != nullptr ? binding->name() : V2K_NameOf(inTerminal));
    int result = 1;
    if (inTerminal->kind() == V2K_SELECT) {
        auto *select = static_cast<V2K_Select *>(inTerminal);
        // The loop does not stop at a bad select, so several non-constant indices each get a
        // report.
        for (size_t i = 0; i < select->getSelectCount(); i++)
            if (!V2K_IsConstantExpression(select->getSelect(i), nullptr, 0))
                result = ams_Error(V2K_CHK_NON_STATIC_RANGE, inTerminal);
    }
    // The test relies on the order of the type codes: those up to V2K_TYPE_TRIREG may be
    // terminals, those above it may not.
    if (V2K_BindingTypeCode(binding) > V2K_TYPE_TRIREG)
        result = ams_Error(V2K_CHK_REGISTER_TERMINAL, inTerminal, binding->name());
    *outBinding = binding;
    return result;
}

// The names that input and output declarations give, by direction.
void ams_CountPorts(V2K_Object *inDeclaration, int *ioInputs, int *ioOutputs) {
    // Null and other kinds of node add nothing, so the caller can pass body items unsorted. One
    // declaration can give several ports: input a, b adds 2 to the inputs.
    int kind = inDeclaration != nullptr ? inDeclaration->kind() : -1;
    if (kind != V2K_INPUT_DECL && kind != V2K_OUTPUT_DECL)
        return;
    auto *names = V2K_AsNode(static_cast<V2K_Declaration *>(inDeclaration)->getItems());
    int count = names != nullptr ? static_cast<int>(names->childCount()) : 0;
    *(kind == V2K_INPUT_DECL ? ioInputs : ioOutputs) += count;
}

// The statements an analog block may not hold, and the message for each.
struct ams_Refusal {
    // The node kind that is refused, and below it the message number reported for it.
    int mKind;
    int mMessage;
};

// ams_Walk searches this table before its switch, so a kind listed here never reaches a case
// there. An event control statement is absent on purpose of the rules below: it is allowed unless
// it stands under a changing condition.
constexpr ams_Refusal kRefusedInAnalog[] = {
    {V2K_EVENT_DECL, V2K_CHK_ANALOG_DECLARATION},
    {V2K_NBASSIGN, V2K_CHK_ANALOG_NONBLOCKING},
    {V2K_PROC_ASSIGN, V2K_CHK_ANALOG_PROCEDURAL_ASSIGN},
    {V2K_DEASSIGN, V2K_CHK_ANALOG_DEASSIGN},
    {V2K_FORCE, V2K_CHK_ANALOG_FORCE},
    {V2K_RELEASE, V2K_CHK_ANALOG_RELEASE},
    {V2K_FORK, V2K_CHK_ANALOG_FORK},
    {V2K_TASK_CALL, V2K_CHK_ANALOG_TASK_CALL},
    {V2K_DISABLE, V2K_CHK_ANALOG_DISABLE},
    {V2K_WAIT, V2K_CHK_ANALOG_WAIT},
    {V2K_EVENT_TRIGGER, V2K_CHK_ANALOG_EVENT_TRIGGER},
    {V2K_EVENT_CONTROL_EXPR, V2K_CHK_ANALOG_EVENT_CONTROL},
    {V2K_DELAY_CONTROL_EXPR, V2K_CHK_ANALOG_DELAY},
    {V2K_DELAY_CONTROL_STMT, V2K_CHK_ANALOG_DELAY},
};

// Declared ahead because the walk and its two helpers call each other.
int ams_Walk(V2K_Object *inNode, V2K_SymbolTable *inTable, int inRegion, int inConditional);

// Stops at the first child that fails, so later siblings are not walked and give no messages.
int ams_WalkChildren(V2K_Node *inNode, V2K_SymbolTable *inTable, int inRegion, int inConditional) {
    for (size_t i = 0; i < inNode->childCount(); i++)
        if (!ams_Walk(inNode->child(i), inTable, inRegion, inConditional))
            return 0;
    return 1;
}

// Child 0 is the selector and child 2 the items; in an item, child 0 holds the labels and child 1
// the statement.
int ams_WalkCase(V2K_Node *inCase, V2K_SymbolTable *inTable, int inRegion, int inConditional) {
    auto *items = V2K_AsNode(inCase->child(2));
    bool isStatic = V2K_IsStaticExpression(inCase->child(0)) != 0;
    // All labels are looked at before a statement is walked, because one changing label makes the
    // choice of every branch uncertain. With a parameter as selector and the labels 0 and x, where
    // x is a variable, both branches count as conditional.
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        auto *item = V2K_AsNode(items->child(i));
        // An item without labels leaves the answer unchanged.
        auto *labels = item != nullptr ? V2K_AsNode(item->child(0)) : nullptr;
        for (size_t j = 0; labels != nullptr && j < labels->childCount(); j++)
            isStatic = isStatic && V2K_IsStaticExpression(labels->child(j));
    }
    // A static case keeps the state it was entered with rather than clearing it, so a static case
    // inside a changing if is still conditional.
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++)
        if (auto *item = V2K_AsNode(items->child(i)))
            if (!ams_Walk(item->child(1), inTable, inRegion, isStatic ? inConditional : 1))
                return 0;
    return 1;
}

// Answers 0 to stop the analog check and 1 to go on. inConditional becomes 1 below a statement
// whose running depends on values that change during the simulation, and nothing further down sets
// it back to 0.
int ams_Walk(V2K_Object *inNode, V2K_SymbolTable *inTable, int inRegion, int inConditional) {
    V2K_Node *node = V2K_AsNode(inNode);
    // Null children and nodes without children hold no statements, so they pass; this is what lets
    // an if without an else branch be walked plainly.
    if (node == nullptr)
        return 1;
    for (const ams_Refusal &refusal : kRefusedInAnalog)
        if (node->kind() == refusal.mKind)
            return ams_Error(refusal.mMessage, node);
    switch (node->kind()) {
    // A local declaration in an analog block may be of integer or real type; any other type is
    // reported.
    case V2K_DECL: {
        int type = static_cast<V2K_Declaration *>(node)->typeCode();
        if (type == V2K_TYPE_INTEGER || type == V2K_TYPE_REAL)
            return 1;
        return ams_Error(V2K_CHK_ANALOG_DECLARATION, node);
    }
    case V2K_PARAM_DECL:
        return 1;
    // The target is not walked, only the value, where a refused delay or event control would be
    // found.
    case V2K_ASSIGN:
        return ams_Walk(static_cast<V2K_Assign *>(node)->getRight(), inTable, inRegion,
                        inConditional);
    case V2K_EVENT_CONTROL_STMT:
        // An event under a condition that changes during the simulation is reported, and the
        // walk goes on.
        if (inConditional)
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ANALOG_STATEMENT_HERE, node);
        // The body runs when the event occurs, so it counts as conditional: an event control
        // nested directly in another one is reported.
        return ams_Walk(node->child(1), inTable, inRegion, 1);
    // A static condition passes the present state on. With a parameter P, if (P > 1) keeps an
    // event control legal at the top level, while if (x > 1) on a variable x makes it an error.
    case V2K_IF: {
        int conditional = V2K_IsStaticExpression(node->child(0)) ? inConditional : 1;
        return ams_Walk(node->child(2), inTable, inRegion, conditional) &&
               ams_Walk(node->child(4), inTable, inRegion, conditional);
    }
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        return ams_WalkCase(node, inTable, inRegion, inConditional);
    // Nodes below the block are checked against its own table when it has one, so that its local
    // names are found; otherwise the enclosing table stays in use.
    case V2K_SEQ_BLOCK: {
        // The declarations of a named block, then its statements.
        V2K_SymbolTable *table = static_cast<V2K_BlockBase *>(node)->getSymbolTable();
        return ams_WalkChildren(node, table != nullptr ? table : inTable, inRegion, inConditional);
    }
    // A genvar loop with static bounds runs the same way each time, so its body keeps the present
    // state; another for loop makes the body conditional.
    case V2K_FOR: {
        int conditional = static_cast<V2K_For *>(node)->isStaticGenvarLoop() ? inConditional : 1;
        return ams_Walk(node->child(3), inTable, inRegion, conditional);
    }
    // These loops make the body conditional without a look at the controlling expression, so even
    // repeat (3) with a literal count does so.
    case V2K_WHILE:
    case V2K_REPEAT:
        return ams_Walk(node->child(1), inTable, inRegion, 1);
    case V2K_FOREVER:
        return ams_Walk(node->child(0), inTable, inRegion, 1);
    case V2K_BRANCH_CONTRIBUTION:
    case V2K_INDIRECT_ASSIGN: {
        // Only the target's access call goes through checkAccessContext, which records its nets as
        // assigned from analog code; access calls read in the value leave no such mark.
        auto *assignment = static_cast<V2K_Assign *>(node);
        if (V2K_Object *target = assignment->getLeft())
            target->checkAccessContext();
        return ams_Walk(assignment->getLeft(), inTable, inRegion, inConditional) &&
               ams_Walk(assignment->getRight(), inTable, inRegion, inConditional);
    }
    case V2K_ANALOG_OP: {
        // The arguments get an ordinary check with the analog flag 0 instead of a walk, so the
        // refusal table is not applied to them, and a failure ends the walk.
        auto *arguments = V2K_AsNode(static_cast<V2K_AnalogOp *>(node)->getArguments());
        for (size_t i = 0; arguments != nullptr && i < arguments->childCount(); i++)
            if (V2K_Object *argument = arguments->child(i))
                if (!argument->check(inTable, inRegion, 0))
                    return 0;
        return 1;
    }
    default:
        return ams_WalkChildren(node, inTable, inRegion, inConditional);
    }
}

// A null or empty list is static, so a call without arguments counts as static when judged by its
// list.
bool ams_ListIsStatic(V2K_Object *inList) {
    auto *list = V2K_AsNode(inList);
    for (size_t i = 0; list != nullptr && i < list->childCount(); i++)
        if (!V2K_IsStaticExpression(list->child(i)))
            return false;
    return true;
}

// Serves both ends of a genvar loop: i = 0 and i = i + 1 both pass when i is a genvar, since a
// genvar is itself a static operand.
bool ams_IsStaticGenvar(V2K_Object *inAssignment) {
    if (inAssignment == nullptr || inAssignment->kind() != V2K_ASSIGN)
        return false;
    auto *assignment = static_cast<V2K_Assign *>(inAssignment);
    V2K_Binding *target = V2K_BindingOf(assignment->getLeft());
    return target != nullptr && target->bindingClass() == BC_GENVAR &&
           V2K_IsStaticExpression(assignment->getRight());
}

} // namespace

// The five names with rules of their own are compared exactly, case included; any other attribute
// needs just a constant expression. The discipline's check runs this on an override before it
// enters the override in a table.
int V2K_CheckAttributeValue(const char *inAttribute, V2K_Object *inValue) {
    if (strcmp(inAttribute, "access") == 0)
        return ams_IsIdentifier(inValue) ? 1 : ams_Error(V2K_CHK_ACCESS_VALUE, inValue);
    if (strcmp(inAttribute, "abstol") == 0)
        return ams_IsRealConstant(inValue) ? 1 : ams_Error(V2K_CHK_ABSTOL_VALUE, inValue);
    if (strcmp(inAttribute, "units") == 0)
        return ams_ValueKind(inValue) == V2K_VALUE_STRING ? 1
                                                          : ams_Error(V2K_CHK_UNITS_VALUE, inValue);
    if (strcmp(inAttribute, "idt_nature") == 0)
        return ams_IsIdentifier(inValue) ? 1 : ams_Error(V2K_CHK_IDT_NATURE_VALUE, inValue);
    if (strcmp(inAttribute, "ddt_nature") == 0)
        return ams_IsIdentifier(inValue) ? 1 : ams_Error(V2K_CHK_DDT_NATURE_VALUE, inValue);
    if (V2K_IsConstantExpression(inValue, nullptr, 0))
        return 1;
    return ams_Error(V2K_CHK_NON_CONSTANT_NATURE_ATTRIBUTE, inValue, inAttribute);
}

// Registers the nature and then judges a base nature completely. A derived nature is judged in
// checkOperands, where its parent can be looked up.
int V2K_Nature::check(V2K_SymbolTable *, int, int) {
    // ams_Resolve searches by this class and ams_NatureOf follows this declaration, so both must
    // be set before the operand checks run.
    if (V2K_Binding *binding = V2K_BindingOf(child(0))) {
        binding->setBindingClass(BC_NATURE);
        binding->setDeclaration(this);
    }
    // A derived nature takes access and units from its parent, so the demand that the attributes
    // be present holds for base natures alone.
    if (child(1) != nullptr)
        return 1;
    const char *name = getName();
    int result = 1;
    V2K_Object *access = findOwnAttribute("access");
    if (access == nullptr)
        result = ams_Error(V2K_CHK_NO_ACCESS, this, name);
    else if (!ams_IsIdentifier(access))
        result = ams_Error(V2K_CHK_ACCESS_VALUE, this);
    V2K_Object *abstol = findOwnAttribute("abstol");
    // The report comes before the old result in each of these lines, so one pass over a nature
    // names all its missing or wrong attributes.
    if (abstol == nullptr)
        result = ams_Error(V2K_CHK_NO_ABSTOL, this, name) && result;
    else if (!ams_IsRealConstant(abstol))
        result = ams_Error(V2K_CHK_ABSTOL_VALUE, this) && result;
    V2K_Object *units = findOwnAttribute("units");
    if (units == nullptr)
        result = ams_Error(V2K_CHK_NO_UNITS, this, name) && result;
    else if (ams_ValueKind(units) != V2K_VALUE_STRING)
        result = ams_Error(V2K_CHK_UNITS_VALUE, this) && result;
    // These two attributes are optional; the first letter, i or d, picks the message. Whether the
    // name is really a nature is tested in checkOperands.
    for (const char *integral : {"idt_nature", "ddt_nature"}) {
        V2K_Object *value = findOwnAttribute(integral);
        if (value != nullptr && !ams_IsIdentifier(value))
            result =
                ams_Error(integral[0] == 'i' ? V2K_CHK_IDT_NATURE_VALUE : V2K_CHK_DDT_NATURE_VALUE,
                          this) &&
                result;
    }
    for (size_t i = 0; i < getAttributeCount(); i++) {
        const char *attribute = getAttributeName(i);
        // These three hold identifiers and have had their own test above, so the constant rule is
        // not applied to them.
        if (strcmp(attribute, "access") == 0 || strcmp(attribute, "idt_nature") == 0 ||
            strcmp(attribute, "ddt_nature") == 0)
            continue;
        if (!V2K_IsConstantExpression(getAttributeValue(i), nullptr, 0))
            result = ams_Error(V2K_CHK_NON_CONSTANT_NATURE_ATTRIBUTE, this, attribute) && result;
    }
    return result;
}

// Runs after the natures and disciplines have been registered by their check, so a name used ahead
// of its declaration can be bound here.
int V2K_Nature::checkOperands(V2K_SymbolTable *inTable, int) {
    int result = 1;
    for (const char *integral : {"idt_nature", "ddt_nature"}) {
        V2K_Object *value = findOwnAttribute(integral);
        if (value == nullptr)
            continue;
        // The answer can still be a binding of another class, hence the class test that follows.
        V2K_Binding *nature = ams_Resolve(value, BC_NATURE, inTable);
        if (nature != nullptr && nature->bindingClass() == BC_NATURE)
            continue;
        // A bad ddt_nature ends the check at once. A bad idt_nature is only noted, so that
        // ddt_nature, which comes second, is still examined.
        if (integral[0] == 'd')
            return ams_Error(V2K_CHK_DDT_NATURE_VALUE, this);
        result = ams_Error(V2K_CHK_IDT_NATURE_VALUE, this);
    }
    // A base nature is finished here; a derived one goes on only when its integral attributes were
    // good.
    if (!result || child(1) == nullptr)
        return result;
    const char *name = getName();
    // The access function and the units belong to the parent and may not be set again. The
    // tolerance may: a derived nature can give an abstol of its own, provided it is a real
    // constant.
    if (findOwnAttribute("access") != nullptr)
        result = ams_Error(V2K_CHK_DERIVED_NATURE, this, name);
    if (findOwnAttribute("units") != nullptr)
        result = ams_Error(V2K_CHK_DERIVED_NATURE, this, name) && result;
    if (V2K_Object *abstol = findOwnAttribute("abstol");
        abstol != nullptr && !ams_IsRealConstant(abstol))
        result = ams_Error(V2K_CHK_ABSTOL_VALUE, this) && result;
    V2K_Binding *parent = V2K_BindingOf(child(1));
    bool legal = false;
    // A dotted parent must have the form of a discipline name followed by potential or flow, two
    // parts in all. Resolving the first part also rebinds it when the discipline was declared
    // later than this nature.
    if (parent != nullptr && parent->isHierarchical()) {
        auto *path = static_cast<V2K_HierarchicalBinding *>(parent);
        V2K_Binding *discipline =
            path->partCount() == 2 ? ams_Resolve(path->part(0), BC_DISCIPLINE, inTable) : nullptr;
        legal = discipline != nullptr && discipline->bindingClass() == BC_DISCIPLINE &&
                getParentAccess() != V2K_KW_NONE;
    } else {
        // The resolved binding replaces the earlier one, so the message below names what the
        // lookup ended with.
        parent = ams_Resolve(child(1), BC_NATURE, inTable);
        legal = parent != nullptr && parent->bindingClass() == BC_NATURE;
    }
    if (!legal) {
        // The parent is written out through a sink because it may be a dotted path, for which a
        // single name would not do. An empty sink may give null text, so "" stands in.
        V2K_StringSink text;
        if (parent != nullptr)
            parent->write(text);
        return ams_Error(V2K_CHK_NATURE_PARENT, this, text.text() != nullptr ? text.text() : "",
                         name);
    }
    return result;
}

// Registers the discipline, tests its natures and turns the overrides into table entries. The
// natures' own attributes are added later, in checkOperands.
int V2K_Discipline::check(V2K_SymbolTable *, int, int) {
    if (V2K_Binding *binding = V2K_BindingOf(child(0))) {
        binding->setBindingClass(BC_DISCIPLINE);
        binding->setDeclaration(this);
    }
    const char *name = getName();
    V2K_Binding *potential = getPotentialNature();
    V2K_Binding *flow = getFlowNature();
    // An undeclared nature ends the check before the overrides are read. A name declared as
    // something else passes here and is caught by the class tests below.
    for (V2K_Binding *nature : {potential, flow})
        if (nature != nullptr && nature->getDeclaration() == nullptr)
            return ams_Error(V2K_CHK_NOT_A_NATURE, this, nature->name(), name);
    int result = 1;
    // A flow nature needs a potential nature beside it, whereas a potential nature may stand
    // alone.
    if (flow != nullptr && potential == nullptr)
        result = ams_Error(V2K_CHK_FLOW_ALONE, this, name);
    // The natures are compared by name, so two different natures with equal attribute values are
    // accepted.
    if (potential != nullptr && flow != nullptr && strcmp(potential->name(), flow->name()) == 0)
        result = ams_Error(V2K_CHK_SAME_NATURES, this, potential->name(), name) && result;
    if (potential != nullptr && potential->bindingClass() != BC_NATURE)
        result = ams_Error(V2K_CHK_POTENTIAL_NATURE, this, name) && result;
    if (flow != nullptr && flow->bindingClass() != BC_NATURE)
        result = ams_Error(V2K_CHK_FLOW_NATURE, this, name) && result;
    auto *overrides = V2K_AsNode(getOverrides());
    // Each override becomes one entry: potential.abstol = 1e-6 puts a copy of 1e-6 under "abstol"
    // in the potential table.
    for (size_t i = 0; overrides != nullptr && i < overrides->childCount(); i++) {
        auto *assignment = static_cast<V2K_Assign *>(overrides->child(i));
        const char *access = ams_PathPart(assignment->getLeft(), 0);
        const char *attribute = ams_PathPart(assignment->getLeft(), 1);
        if (access == nullptr || attribute == nullptr) {
            V2K_ReportInternal(assignment);
            continue;
        }
        // The access function and the units come from the nature alone. Such an override is
        // reported and kept out of the tables, and the following ones are still read.
        if (strcmp(attribute, "access") == 0 || strcmp(attribute, "units") == 0) {
            result = ams_Error(V2K_CHK_FIXED_ATTRIBUTE, assignment, attribute, name) && result;
            continue;
        }
        // A bad value stops the check at once; the overrides before it have already been entered.
        if (!V2K_CheckAttributeValue(attribute, assignment->getRight()))
            return 0;
        // A first part other than "potential" selects the flow table.
        V2K_AttributeTable &table =
            strcmp(access, "potential") == 0 ? potentialAttributes() : flowAttributes();
        // The syntax tree keeps its own value. When one attribute is overridden twice the first
        // entry stays, and a repeated pass adds nothing.
        ams_AddMissing(table, attribute, assignment->getRight());
    }
    return result;
}

// An override may change an attribute but not invent one: potential.foo is reported unless foo is
// found in the nature or along its parents. Without a nature there is no chain to look in, so each
// entry is reported.
int V2K_Discipline::checkOverrides(V2K_AttributeTable &inAttributes, V2K_Binding *inNature) {
    V2K_Nature *nature = ams_NatureOf(inNature);
    int result = 1;
    for (size_t i = 0; i < inAttributes.count(); i++) {
        const char *attribute = inAttributes.nameAt(i);
        if (nature == nullptr || nature->findAttribute(attribute) == nullptr)
            result = ams_Error(V2K_CHK_NEW_ATTRIBUTE, this, attribute, getName()) && result;
    }
    return result;
}

int V2K_Discipline::checkOperands(V2K_SymbolTable *inTable, int) {
    // The tables are made once; a later pass finds them filled.
    if (getSymbolTable() != nullptr)
        return 1;
    V2K_Binding *potential = getPotentialNature();
    V2K_Binding *flow = getFlowNature();
    // The overrides are compared before the nature's attributes are copied in, while the entries
    // to test are still the overrides themselves.
    if (potential != nullptr && !checkOverrides(potentialAttributes(), potential))
        return 0;
    if (flow != nullptr && !checkOverrides(flowAttributes(), flow))
        return 0;
    // The copies fill the gaps around the overrides. A null nature adds nothing, so the flow table
    // may stay empty.
    ams_Complete(potentialAttributes(), potential);
    ams_Complete(flowAttributes(), flow);
    // Without a potential nature no symbol table is made, so the test at the top does not stop a
    // later pass; that pass finds its attributes present and adds none.
    if (potential == nullptr || inTable == nullptr)
        return 1;
    // The table has to be in place before ams_DeclareAccess, which declares into it, and the
    // attributes have to be complete, because "access" comes from the nature's chain.
    setSymbolTable(inTable->createChild(SK_DISCIPLINE));
    ams_DeclareAccess(this, potentialAttributes());
    if (flow != nullptr)
        ams_DeclareAccess(this, flowAttributes());
    return 1;
}

// Adds the rules for a connect module to the ordinary module check: exactly two ports, and not
// both of them inputs or both outputs.
int V2K_ConnectModule::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    V2K_Binding *binding = getNameBinding();
    if (binding != nullptr) {
        // Set before the body is checked; connect rules look the module up under this class.
        binding->setBindingClass(BC_CONNECTMODULE);
        binding->setDeclaration(this);
    }
    int result = 1;
    // Ports may come as a plain list or as definitions, and the definitions serve when there is no
    // list.
    auto *ports = V2K_AsNode(getPortList());
    if (ports == nullptr)
        ports = V2K_AsNode(getPortDefList());
    if (ports == nullptr || ports->childCount() != 2)
        result = ams_Error(V2K_CHK_CONNECTMODULE_PORTS, this, getName());
    // The module check runs even after a wrong port count, so faults inside the body are reported
    // too.
    if (!V2K_Module::check(inTable, inRegion, inAnalog))
        result = 0;
    int inputs = 0;
    int outputs = 0;
    // Answers true when the count is settled. One input and one output give a sum of 2 and end the
    // loop without a message; input a, b brings the inputs to 2 and reports.
    auto count = [&](V2K_Object *inDeclaration) {
        ams_CountPorts(inDeclaration, &inputs, &outputs);
        if (inputs == 2) {
            result = ams_Error(V2K_CHK_CONNECTMODULE_INPUTS, this, getName()) && result;
            return true;
        }
        if (outputs == 2) {
            result = ams_Error(V2K_CHK_CONNECTMODULE_OUTPUTS, this, getName()) && result;
            return true;
        }
        return inputs + outputs == 2;
    };
    auto *definitions = V2K_AsNode(getPortDefList());
    // Directions are read from the port definitions when there are some, otherwise from the
    // declarations among the body items.
    bool header = definitions != nullptr && definitions->childCount() > 0;
    auto *items = V2K_AsNode(header ? getPortDefList() : getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        // In the header a port node wraps its declaration, which has to be taken out before its
        // kind can be tested.
        if (header && item != nullptr && item->kind() == V2K_PORT)
            item = static_cast<V2K_Port *>(item)->getExpression();
        if (count(item))
            break;
    }
    return result;
}

// Checks the rules in their written order. A fault in a resolution rule is gathered and the next
// rule is read, while a fault in an insertion rule ends the check, because its later tests depend
// on the earlier ones.
int V2K_ConnectSpec::check(V2K_SymbolTable *inTable, int, int) {
    V2K_Binding *own = V2K_BindingOf(child(0));
    if (own != nullptr) {
        own->setBindingClass(BC_CONNECTRULES);
        own->setDeclaration(this);
    }
    const char *name = own != nullptr ? own->name() : "";
    auto *rules = V2K_AsNode(child(1));
    int result = 1;
    for (size_t i = 0; rules != nullptr && i < rules->childCount(); i++) {
        V2K_Object *rule = rules->child(i);
        if (rule != nullptr && rule->kind() == V2K_CONNECT_RESOLUTION) {
            auto *resolution = static_cast<V2K_Node *>(rule);
            auto *list = V2K_AsNode(resolution->child(0));
            // The loop makes one step more than the list has entries, and that step takes the
            // resolved discipline. With two disciplines listed, j = 0 and 1 read the list and j =
            // 2 reads the result.
            for (size_t j = 0; list != nullptr && j <= list->childCount(); j++) {
                V2K_Object *discipline =
                    j < list->childCount() ? list->child(j) : resolution->child(1);
                V2K_Binding *binding = ams_Resolve(discipline, BC_DISCIPLINE, inTable);
                if (binding == nullptr || binding->bindingClass() != BC_DISCIPLINE)
                    result =
                        ams_Error(V2K_CHK_NOT_A_DISCIPLINE, rule, V2K_NameOf(discipline), name) &&
                        result;
            }
            continue;
        }
        if (rule == nullptr || rule->kind() != V2K_CONNECT_INSERTION) {
            V2K_ReportInternal(rule);
            continue;
        }
        auto *insertion = static_cast<V2K_ConnectInsertion *>(rule);
        const char *module = V2K_NameOf(insertion->child(0));
        V2K_Binding *target = inTable != nullptr && module != nullptr
                                  ? inTable->lookup(BC_CONNECTMODULE, module)
                                  : nullptr;
        // The name must lead to a connect module; an ordinary module or an unknown name is
        // refused.
        if (target == nullptr || target->bindingClass() != BC_CONNECTMODULE)
            return ams_Error(V2K_CHK_UNDEFINED_CONNECTMODULE, rule, module, name);
        // A rule without a keyword answers merged here, so leaving it out is legal.
        int split = insertion->getSplitCode();
        if (split != V2K_KW_SPLIT && split != V2K_KW_MERGED)
            return ams_Error(V2K_CHK_CONNECT_MODE, rule);
        // Each counter goes up at most once for each of the two disciplines, so a value of 2 means
        // that both sides are alike.
        int discrete = 0;
        int continuous = 0;
        int inputs = 0;
        int outputs = 0;
        for (int j = 0; j < 2; j++) {
            V2K_Object *discipline = insertion->getDiscipline(j);
            // A missing discipline adds to no counter, so a rule that leaves one out cannot fail
            // the pair tests.
            if (discipline == nullptr)
                continue;
            V2K_Binding *binding = ams_Resolve(discipline, BC_DISCIPLINE, inTable);
            V2K_Object *declaration = binding != nullptr ? binding->getDeclaration() : nullptr;
            // The declaration is needed as well as the class, since the domain is read from the
            // discipline node next.
            if (binding == nullptr || binding->bindingClass() != BC_DISCIPLINE ||
                declaration == nullptr || declaration->kind() != V2K_DISCIPLINE)
                return ams_Error(V2K_CHK_NOT_A_DISCIPLINE, rule, V2K_NameOf(discipline), name);
            // getDomain also answers continuous for a discipline with a potential nature and no
            // domain of its own, so an undeclared domain can still make the pair alike.
            int domain = static_cast<V2K_Discipline *>(declaration)->getDomain();
            discrete += domain == V2K_KW_DISCRETE ? 1 : 0;
            continuous += domain == V2K_KW_CONTINUOUS ? 1 : 0;
            inputs += insertion->getDirection(j) == V2K_DIR_INPUT ? 1 : 0;
            outputs += insertion->getDirection(j) == V2K_DIR_OUTPUT ? 1 : 0;
        }
        // A connect module joins unlike sides. One discrete and one continuous discipline give 1
        // and 1 and pass; two discrete ones give 2 and are refused. Directions follow the same
        // pattern, and a side without a direction counts as neither.
        if (discrete == 2)
            return ams_Error(V2K_CHK_CONNECT_DISCRETE, rule, name);
        if (continuous == 2)
            return ams_Error(V2K_CHK_CONNECT_CONTINUOUS, rule, name);
        if (inputs == 2)
            return ams_Error(V2K_CHK_CONNECT_INPUTS, rule, name);
        if (outputs == 2)
            return ams_Error(V2K_CHK_CONNECT_OUTPUTS, rule, name);
    }
    return result;
}

// Compares the parameter assignments of each insertion rule with the parameters that its connect
// module declares. Resolution rules have none and are passed over.
int V2K_ConnectSpec::checkOperands(V2K_SymbolTable *inTable, int) {
    auto *rules = V2K_AsNode(child(1));
    int result = 1;
    for (size_t i = 0; rules != nullptr && i < rules->childCount(); i++) {
        V2K_Object *rule = rules->child(i);
        if (rule == nullptr || rule->kind() != V2K_CONNECT_INSERTION)
            continue;
        auto *insertion = static_cast<V2K_ConnectInsertion *>(rule);
        V2K_Object *moduleId = insertion->child(0);
        const char *moduleName = V2K_NameOf(moduleId);
        V2K_Binding *target = inTable != nullptr && moduleName != nullptr
                                  ? inTable->lookup(BC_CONNECTMODULE, moduleName)
                                  : nullptr;
        V2K_Object *unit = target != nullptr ? target->getDeclaration() : nullptr;
        // check() reports an unknown connect module, so here the rule is skipped without a second
        // message.
        if (unit == nullptr || unit->kind() != V2K_CONNECT_MODULE)
            continue;
        // The identifier is bound only where it has no binding yet, so one given earlier is kept.
        if (moduleId->kind() == V2K_ID && V2K_BindingOf(moduleId) == nullptr)
            static_cast<V2K_Id *>(moduleId)->setBinding(target);
        // The connect module's parameters, by name.
        V2K_PtrArray parameters(4);
        auto *module = static_cast<V2K_ConnectModule *>(unit);
        auto *declarations = V2K_AsNode(module->getParameters());
        // Parameters in the module header take precedence; without them the parameter declarations
        // among the body items are used.
        if (declarations == nullptr || declarations->childCount() == 0)
            declarations = V2K_AsNode(module->getItems());
        for (size_t j = 0; declarations != nullptr && j < declarations->childCount(); j++) {
            V2K_Object *declaration = declarations->child(j);
            if (declaration == nullptr || declaration->kind() != V2K_PARAM_DECL)
                continue;
            auto *items = V2K_AsNode(static_cast<V2K_Declaration *>(declaration)->getItems());
            for (size_t k = 0; items != nullptr && k < items->childCount(); k++) {
                V2K_Object *name = items->child(k);
                // The name may be wrapped twice. For a declaration with a default the left side is
                // taken first, and if that is an array the identifier inside it; taking the array
                // first would miss an array that has a default.
                if (name != nullptr &&
                    (name->kind() == V2K_ASSIGN || name->kind() == V2K_PARAM_DECL_INIT))
                    name = static_cast<V2K_Assign *>(name)->getLeft();
                if (name != nullptr && name->kind() == V2K_ARRAY_ID)
                    name = static_cast<V2K_ArrayId *>(name)->child(0);
                if (V2K_Binding *binding = V2K_BindingOf(name))
                    parameters.append(binding);
            }
        }
        auto *overrides = V2K_AsNode(insertion->child(2));
        if (overrides == nullptr)
            continue;
        // Three assignments for a module with two parameters give one message for the count, and
        // their names are then not looked at.
        if (overrides->childCount() > parameters.count()) {
            result = ams_Error(V2K_CHK_CONNECT_PARAMETER_COUNT, rule, moduleName) && result;
            continue;
        }
        // Assignments by position need no more than the count test; the rest applies to names.
        if (overrides->kind() != V2K_NAMED_PARAM_ASSIGN_LIST)
            continue;
        for (size_t j = 0; j < overrides->childCount(); j++) {
            auto *assignment = V2K_AsNode(overrides->child(j));
            V2K_Object *nameId = assignment != nullptr ? assignment->child(0) : nullptr;
            const char *name = V2K_NameOf(nameId);
            V2K_Binding *parameter = nullptr;
            for (size_t k = 0; name != nullptr && k < parameters.count(); k++) {
                auto *candidate = static_cast<V2K_Binding *>(parameters.at(k));
                if (strcmp(candidate->name(), name) == 0)
                    parameter = candidate;
            }
            // An unknown name is reported and the following assignments are still examined, so one
            // pass shows all the wrong names.
            if (parameter == nullptr) {
                result = ams_Error(V2K_CHK_CONNECT_PARAMETER, rule, name != nullptr ? name : "",
                                   moduleName) &&
                         result;
                continue;
            }
            // Ties the name in the rule to the connect module's parameter, unless it has a binding
            // already.
            if (nameId->kind() == V2K_ID && V2K_BindingOf(nameId) == nullptr)
                static_cast<V2K_Id *>(nameId)->setBinding(parameter);
        }
    }
    return result;
}

// Gives the listed nets their discipline. Names that had no declaration before become wires
// declared by this node.
int V2K_NetDisciplineDecl::check(V2K_SymbolTable *, int, int) {
    // With a null library this only reads the present binding; the name is not searched again.
    V2K_Binding *discipline = ams_Resolve(child(0), BC_DISCIPLINE, nullptr);
    V2K_Object *declaration = discipline != nullptr ? discipline->getDeclaration() : nullptr;
    if (discipline == nullptr || discipline->bindingClass() != BC_DISCIPLINE ||
        declaration == nullptr || declaration->kind() != V2K_DISCIPLINE)
        return ams_Error(V2K_CHK_DISCIPLINE_ENTITY, this, getDisciplineName());
    bool continuous = static_cast<V2K_Discipline *>(declaration)->getDomain() == V2K_KW_CONTINUOUS;
    int result = 1;
    if (V2K_Object *range = getRange();
        range != nullptr && !V2K_IsConstantExpression(range, nullptr, 0))
        result = ams_Error(V2K_CHK_NON_STATIC_RANGE, range);
    auto *items = V2K_AsNode(getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr)
            continue;
        // A discipline declaration may not give its nets a value. The item is reported and gets
        // neither a type nor a discipline.
        if (item->kind() == V2K_ASSIGN) {
            result = ams_Error(V2K_CHK_DISCIPLINE_ASSIGNMENT, item) && result;
            continue;
        }
        V2K_Binding *binding = nullptr;
        if (item->kind() == V2K_ARRAY_ID) {
            auto *dimensions = V2K_AsNode(static_cast<V2K_ArrayId *>(item)->child(1));
            for (size_t j = 0; dimensions != nullptr && j < dimensions->childCount(); j++)
                if (!V2K_IsConstantExpression(dimensions->child(j), nullptr, 0))
                    result = ams_Error(V2K_CHK_NON_STATIC_RANGE, item) && result;
            binding = static_cast<V2K_ArrayId *>(item)->getBinding();
        } else {
            binding = V2K_BindingOf(item);
        }
        // A hierarchical name refers to an object declared elsewhere, so this declaration does not
        // change it.
        if (binding == nullptr || binding->isHierarchical())
            continue;
        // A continuous discipline fits nets but not variables; a type code above V2K_TYPE_TRIREG
        // is refused before the binding is altered.
        if (continuous && binding->typeCode() > V2K_TYPE_TRIREG) {
            result = ams_Error(V2K_CHK_CONTINUOUS_REG, item) && result;
            continue;
        }
        if (binding->typeCode() == V2K_TYPE_ABSENT)
            binding->setTypeCode(V2K_TYPE_WIRE);
        // A port or net declared before keeps its declaration: its range and direction.
        if (binding->getDeclaration() == nullptr)
            binding->setDeclaration(this);
        // Terminals of a branch are refused while their binding is unresolved, so this step is
        // what makes a net declared by discipline alone usable there.
        if (binding->bindingClass() == BC_UNRESOLVED)
            binding->setBindingClass(BC_OBJECT);
        // The link carries the net's discipline. One already set is kept, so a second discipline
        // declaration does not replace the first.
        if (binding->link() == nullptr)
            binding->setLink(discipline);
    }
    return result;
}

// Marks the listed nets as ground and, like a discipline declaration, supplies a declaration and a
// class where a net has none. Type and discipline are left untouched.
int V2K_GroundDecl::check(V2K_SymbolTable *, int, int) {
    int result = 1;
    if (V2K_Object *range = getRange();
        range != nullptr && !V2K_IsConstantExpression(range, nullptr, 0))
        result = ams_Error(V2K_CHK_NON_STATIC_RANGE, range);
    auto *items = V2K_AsNode(getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        V2K_Binding *binding = item != nullptr && item->kind() == V2K_ARRAY_ID
                                   ? static_cast<V2K_ArrayId *>(item)->getBinding()
                                   : V2K_BindingOf(item);
        if (binding == nullptr || binding->isHierarchical())
            continue;
        binding->setGround(true);
        if (binding->getDeclaration() == nullptr)
            binding->setDeclaration(this);
        if (binding->bindingClass() == BC_UNRESOLVED)
            binding->setBindingClass(BC_OBJECT);
    }
    return result;
}

// Checks the terminals, then the dimensions of the name, and registers the branch last.
int V2K_BranchDecl::check(V2K_SymbolTable *, int, int) {
    V2K_Binding *first = nullptr;
    V2K_Binding *second = nullptr;
    int result = ams_CheckTerminal(child(0), &first);
    // The call stands before result, so the second terminal is checked even when the first has
    // failed.
    result = ams_CheckTerminal(child(1), &second) && result;
    V2K_Object *name = child(2);
    V2K_Binding *branch = nullptr;
    if (name != nullptr && name->kind() == V2K_ARRAY_ID) {
        auto *dimensions = V2K_AsNode(static_cast<V2K_ArrayId *>(name)->child(1));
        for (size_t j = 0; dimensions != nullptr && j < dimensions->childCount(); j++)
            if (!V2K_IsConstantExpression(dimensions->child(j), nullptr, 0))
                result = ams_Error(V2K_CHK_NON_STATIC_RANGE, name) && result;
        branch = static_cast<V2K_ArrayId *>(name)->getBinding();
    } else {
        branch = V2K_BindingOf(name);
    }
    if (branch != nullptr) {
        branch->setBindingClass(BC_BRANCH);
        // A declaration equal to this node means a repeated pass and is accepted; a different one
        // means that the name is taken, and the earlier declaration stays.
        if (branch->getDeclaration() != nullptr && branch->getDeclaration() != this)
            result = ams_Error(V2K_CHK_REDECLARED, this, branch->name()) && result;
        else
            branch->setDeclaration(this);
    }
    // The bindings are equal for two selects of one bus, so branch (a[0], a[1]) has to be let
    // through; the indices are not compared. With a plain name on either side, as in (a, a) or (a,
    // a[1]), it is an error. A missing second terminal has no binding and never matches.
    if (first != nullptr && first == second &&
        (child(0)->kind() != V2K_SELECT || child(1)->kind() != V2K_SELECT))
        return ams_Error(V2K_CHK_BRANCH_TERMINAL, this, first->name(),
                         branch != nullptr ? branch->name() : "");
    return result;
}

// Two passes over the same statement: the ordinary check with the analog flag set, then the walk
// that refuses what an analog block may not hold.
int V2K_AnalogBlock::check(V2K_SymbolTable *inTable, int inRegion, int) {
    V2K_Object *statement = child(0);
    if (statement == nullptr)
        return 1;
    int result = statement->check(inTable, REGION_ANALOG, 1);
    // The walk stands first so that it also runs after a failed check. It starts with the
    // conditional state 0, since nothing encloses the block's statement.
    return V2K_CheckAnalogStatement(statement, inTable, inRegion, 0) && result;
}

int V2K_CheckAnalogStatement(V2K_Object *inStatement, V2K_SymbolTable *inTable, int inRegion,
                             int inConditional) {
    return ams_Walk(inStatement, inTable, inRegion, inConditional);
}

// Static means that the value cannot change during the simulation. The answer decides whether if,
// case and for make their bodies conditional. A null expression is static, so optional operands do
// not count against the whole.
int V2K_IsStaticExpression(V2K_Object *inExpression) {
    V2K_Node *node = V2K_AsNode(inExpression);
    if (inExpression == nullptr)
        return 1;
    switch (inExpression->kind()) {
    case V2K_VALUE:
        return 1;
    // Parameters, local parameters and genvars are static; a variable, a net or an unbound name is
    // not.
    case V2K_ID: {
        V2K_Binding *binding = V2K_BindingOf(inExpression);
        int bindingClass = binding != nullptr ? binding->bindingClass() : -1;
        return bindingClass == BC_PARAMETER || bindingClass == BC_LOCALPARAM ||
               bindingClass == BC_GENVAR;
    }
    // Both the object and its indices must be static: with a parameter P and a genvar i, P[i]
    // passes, while P[x] with a variable x does not.
    case V2K_SELECT: {
        auto *select = static_cast<V2K_Select *>(inExpression);
        V2K_Binding *binding = V2K_BindingOf(inExpression);
        int bindingClass = binding != nullptr ? binding->bindingClass() : -1;
        if (bindingClass != BC_PARAMETER && bindingClass != BC_LOCALPARAM &&
            bindingClass != BC_GENVAR)
            return 0;
        for (size_t i = 0; i < select->getSelectCount(); i++)
            if (!V2K_IsStaticExpression(select->getSelect(i)))
                return 0;
        return 1;
    }
    // A call is judged by its arguments alone, not by what the function does.
    case V2K_FUNCTION_CALL:
    case V2K_SYS_FUNCTION_CALL:
        return ams_ListIsStatic(static_cast<V2K_CallBase *>(inExpression)->getArguments());
    case V2K_MATH_FUNC_CALL:
        return ams_ListIsStatic(static_cast<V2K_AnalogCallBase *>(inExpression)->getArguments());
    // Among the functions of this kind only analysis is static.
    case V2K_ANALYSIS_FUNC_CALL:
        return static_cast<V2K_AnalysisFuncCall *>(inExpression)->functionCode() == V2K_KW_ANALYSIS;
    default:
        break;
    }
    int kind = inExpression->kind();
    // Lists the operators whose result depends on nothing but their operands. The unary ones are
    // tested as a range of kinds, so V2K_UNARY_ADD to V2K_UNARY_BITXOR must stay contiguous.
    bool operation = inExpression->isBinaryOperator() ||
                     (kind >= V2K_UNARY_ADD && kind <= V2K_UNARY_BITXOR) || kind == V2K_RANGE ||
                     kind == V2K_ADDCOLON_RANGE || kind == V2K_SUBCOLON_RANGE ||
                     kind == V2K_MULT_CONCAT || kind == V2K_CONCAT || kind == V2K_EXPR_LIST ||
                     kind == V2K_MINTYPEMAX_EXPR || kind == V2K_QUESTION_COLON;
    // Any kind not named so far is taken as changing, which errs towards reporting.
    if (!operation || node == nullptr)
        return 0;
    for (size_t i = 0; i < node->childCount(); i++) {
        V2K_Object *operand = node->child(i);
        // Attribute instances are annotations, not operands, and are passed over. P + 1 with a
        // parameter P is static; P + x with a variable x fails on its second operand.
        if (operand != nullptr && operand->kind() != V2K_ATTR_INSTANCE &&
            !V2K_IsStaticExpression(operand))
            return 0;
    }
    return 1;
}

// Start, condition and step must all be static, as in for (i = 0; i < N; i = i + 1) with a genvar
// i and a parameter N. With an integer as i the loop is not static.
int V2K_For::isStaticGenvarLoop() const {
    return ams_IsStaticGenvar(child(0)) && V2K_IsStaticExpression(child(1)) &&
           ams_IsStaticGenvar(child(2));
}

// Records that the nets of the call are assigned from analog code. ams_Walk calls it for the
// target of a contribution or an indirect assignment.
void V2K_AccessFuncCall::checkAccessContext() {
    for (size_t i = 1; i < 3; i++) {
        V2K_Object *argument = child(i);
        int kind = argument != nullptr ? argument->kind() : -1;
        V2K_Binding *binding =
            kind == V2K_ID || kind == V2K_SELECT ? V2K_BindingOf(argument) : nullptr;
        if (binding == nullptr || binding->isHierarchical())
            continue;
        // The state is read before it is overwritten. A net assigned in digital code gives one
        // warning, and being marked analog afterwards it gives none at the next contribution.
        if (binding->assignmentState() == V2K_ASSIGNED_DIGITAL)
            V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_MIXED_CONTEXT, this, binding->name());
        binding->setAssignmentState(V2K_ASSIGNED_ANALOG);
    }
}

// An access function works on names, so V(a, b) passes while V(a + b) is refused. Either argument
// may be absent.
int V2K_AccessFuncCall::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    const char *name = getAccessTarget();
    for (size_t i = 1; i < 3; i++) {
        V2K_Object *argument = child(i);
        if (argument == nullptr)
            continue;
        int kind = argument->kind();
        if (kind != V2K_ID && kind != V2K_SELECT && kind != V2K_PORT_ACCESS_OP)
            return ams_Error(V2K_CHK_ACCESS_ARGUMENT, this, name != nullptr ? name : "");
        if (!argument->check(inTable, inRegion, inAnalog))
            return 0;
    }
    return 1;
}

int V2K_DriverAccessFunc::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    // Driver access is legal at any depth inside a connect module, hence the search through the
    // ancestors rather than a look at the parent.
    if (findAncestor(V2K_CONNECT_MODULE) == nullptr)
        return ams_Error(V2K_CHK_DRIVER_OUTSIDE, this);
    auto *arguments = V2K_AsNode(getArguments());
    size_t count = arguments != nullptr ? arguments->childCount() : 0;
    bool update = functionCode() == V2K_KW_DRIVER_UPDATE;
    // driver_update takes one argument, the other functions two. A missing list counts as 0 and is
    // refused here, so the code below can use the list without a null test.
    if (count != (update ? 1u : 2u))
        return ams_Error(V2K_CHK_DRIVER_ARGUMENTS, this);
    if (update)
        return arguments->check(inTable, inRegion, inAnalog);
    int result = 1;
    if (V2K_Object *target = arguments->child(0))
        result = target->checkLValue(inTable, kRegionItems, this, 0, 0, 0);
    if (V2K_Object *value = arguments->child(1))
        result = value->check(inTable, inRegion, inAnalog) && result;
    return result;
}

// Shared by contributions and indirect assignments. Both need the analog flag, which the analog
// block sets for its statement; they differ in how the right side is checked.
template <int K>
int V2K_AnalogAssignment<K>::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    if (!inAnalog)
        return ams_Error(V2K_CHK_CONTRIBUTION_OUTSIDE, this);
    V2K_Object *target = getLeft();
    int result = target == nullptr || target->check(inTable, inRegion, inAnalog);
    V2K_Object *value = getRight();
    // A contribution's value is checked as a whole. So is the value of an indirect assignment when
    // it is not an equality; otherwise the two sides of the equation are checked one by one.
    if (K == V2K_BRANCH_CONTRIBUTION || value == nullptr || value->kind() != V2K_LOGEQUALITY)
        return (value == nullptr || value->check(inTable, inRegion, inAnalog)) && result;
    // An indirect assignment solves for an access call, or for the argument of ddt or idt.
    auto *equation = static_cast<V2K_BinaryOp *>(value);
    V2K_Object *left = equation->getLeft();
    if (left != nullptr && left->kind() == V2K_ANALOG_OP) {
        auto *operation = static_cast<V2K_AnalogOp *>(left);
        // Of the analog operators only ddt and idt may stand on the left of the equation. Their
        // arguments are checked directly, and the operator node's own check is not called.
        if (operation->functionCode() != V2K_KW_DDT && operation->functionCode() != V2K_KW_IDT)
            return ams_Error(V2K_CHK_INDIRECT_OPERATOR, left);
        if (V2K_Object *arguments = operation->getArguments())
            result = arguments->check(inTable, inRegion, inAnalog) && result;
    } else if (left != nullptr) {
        result = left->check(inTable, inRegion, inAnalog) && result;
    }
    V2K_Object *right = equation->getRight();
    return (right == nullptr || right->check(inTable, inRegion, inAnalog)) && result;
}

// The body of the template is in this source file, so both forms have to be instantiated here for
// other sources to link against them.
template class V2K_AnalogAssignment<V2K_BRANCH_CONTRIBUTION>;
template class V2K_AnalogAssignment<V2K_INDIRECT_ASSIGN>;

int V2K_AnalogEventExpr::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    int code = getEventCode();
    // initial_step and final_step exist only in analog code; other events pass in either context,
    // subject to their arguments.
    if ((code == V2K_KW_INITIAL_STEP || code == V2K_KW_FINAL_STEP) && !inAnalog)
        return ams_Error(V2K_CHK_STEP_IN_DIGITAL, this);
    V2K_Object *arguments = child(1);
    return arguments == nullptr || arguments->check(inTable, inRegion, inAnalog);
}

// Stops at the first argument that fails; missing arguments are passed over.
int V2K_AnalogOp::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    auto *arguments = V2K_AsNode(getArguments());
    for (size_t i = 0; arguments != nullptr && i < arguments->childCount(); i++) {
        V2K_Object *argument = arguments->child(i);
        if (argument == nullptr)
            continue;
        // An argument in braces is a list of coefficients, not a concatenation of bits. Its
        // elements are checked one at a time, so for {1.0, 2.0} the concatenation's own operand
        // check is not called.
        V2K_Node *list =
            argument->kind() == V2K_CONCAT ? static_cast<V2K_Node *>(argument) : nullptr;
        if (list == nullptr) {
            if (!argument->checkOperands(inTable, inRegion))
                return 0;
            continue;
        }
        for (size_t j = 0; j < list->childCount(); j++)
            if (V2K_Object *coefficient = list->child(j))
                if (!coefficient->checkOperands(inTable, inRegion))
                    return 0;
    }
    return 1;
}
