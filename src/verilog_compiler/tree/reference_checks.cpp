// The checks of references: identifiers and selects used as operands, the realness of
// expressions, calls against their callees, case items, disable targets, and the resolution of
// dotted names.
#include "verilog_compiler/tree/reference_checks.h"

#include <cstring>
#include <vector>

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/checks.h"
#include "verilog_compiler/tree/instance_binding.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/tree.h"
#include "verilog_compiler/tree/values.h"

namespace {

// What the identifier steps leave to their caller.
enum references_Step {
    // An error was reported.
    STEP_FAILED,
    // Nothing more to check (an unbound or dotted name).
    STEP_DONE,
    // The name is classified: its selects and uses remain to be checked.
    STEP_CONTINUE,
};

// Hands back what V2K_CheckReport returns. The checks treat a nonzero result as a failure and zero
// as leave to go on, so they end in the negated call: a report that counts becomes the 0 that
// means failure, and one that does not count becomes 1.
int references_Error(int inNumber, const V2K_Object *inAt, const char *inName = nullptr) {
    return V2K_CheckReport(V2K_SEVERITY_ERROR, inNumber, inAt, inName);
}

// Drops the result of the report, so a warning cannot change what a check returns.
void references_Warning(int inNumber, const V2K_Object *inAt, const char *inName = nullptr) {
    V2K_CheckReport(V2K_SEVERITY_WARNING, inNumber, inAt, inName);
}

// A null select is given kind -1, which matches none of the three range kinds, so callers may pass
// an empty slot without testing it first.
bool references_IsPartSelect(const V2K_Object *inSelect) {
    int kind = inSelect != nullptr ? inSelect->kind() : -1;
    return kind == V2K_RANGE || kind == V2K_ADDCOLON_RANGE || kind == V2K_SUBCOLON_RANGE;
}

// The name of a named port of a module header, which is no use of the port.
bool references_IsPortName(const V2K_Object *inId) {
    // The test compares nodes, not names: only child 0 of the named port is exempt. The same name
    // written inside the port's expression is another node and still counts as a use.
    const V2K_Object *parent = inId->getParent();
    return parent != nullptr && parent->kind() == V2K_NAMED_PORT &&
           static_cast<const V2K_Node *>(parent)->childOrNull(0) == inId;
}

bool references_IsSubprogramDeclaration(const V2K_Object *inDeclaration) {
    int kind = inDeclaration != nullptr ? inDeclaration->kind() : -1;
    return kind == V2K_TASK_DECL || kind == V2K_FUNCTION_DECL || kind == V2K_ANALOG_FUNC_DECL;
}

// The classified binding of the name in the tables enclosing the table, library level excluded.
V2K_Binding *references_Enclosing(V2K_SymbolTable *inTable, const char *inName) {
    // The search starts at the parent, so a binding held by the given table itself is not
    // considered. A hit that is unresolved too counts as not found, because binding to it would
    // leave the name as unclassified as before.
    V2K_SymbolTable *parent = inTable != nullptr ? inTable->getParent() : nullptr;
    V2K_Binding *found = parent != nullptr ? parent->lookupInUnit(BC_UNRESOLVED, inName) : nullptr;
    return found != nullptr && found->bindingClass() != BC_UNRESOLVED ? found : nullptr;
}

// Steps shared by identifiers and selects: a dotted name is resolved and passes; a name still
// unresolved is sought outward (re-bound when found, else undeclared); a function name stands
// only in its calls and its own body, a genvar only in generate code.
references_Step references_Identifier(V2K_Id *ioId, V2K_SymbolTable *inTable) {
    V2K_Binding *binding = ioId->getBinding();
    // Callers turn STEP_DONE into 1 and STEP_FAILED into 0, so a name without a binding passes.
    // Only STEP_CONTINUE promises them a classified, undotted binding to work on.
    if (binding == nullptr)
        return STEP_DONE;
    // This must come before the class is looked at, since a dotted name gets its class only from
    // the resolution. The result of the call is 0 in every case and is therefore ignored, and a
    // path that is not found passes here without a message.
    if (binding->isHierarchical()) {
        V2K_ResolveHierarchicalReference(ioId);
        return STEP_DONE;
    }
    if (binding->bindingClass() == BC_UNRESOLVED) {
        V2K_Binding *found = references_Enclosing(inTable, binding->name());
        if (found == nullptr)
            return references_Error(V2K_CHK_UNDECLARED, ioId, binding->name()) ? STEP_FAILED
                                                                               : STEP_DONE;
        // Both the identifier and the local pointer move to the binding found. The switch below
        // reads the class through the local one, and the callers fetch the binding from the
        // identifier again.
        ioId->setBinding(found);
        binding = found;
    }
    switch (binding->bindingClass()) {
    case BC_FUNCTION:
        if (ioId->findAncestor(V2K_FUNCTION_CALL) == nullptr &&
            ioId->findAncestor(V2K_FUNCTION_DECL) == nullptr &&
            references_Error(V2K_CHK_ARGUMENT_COUNT, ioId, binding->name()))
            return STEP_FAILED;
        break;
    case BC_GENVAR: {
        if (ioId->findAncestor(V2K_GENERATE) != nullptr)
            break;
        // Outside a generate construct a genvar is accepted in one more place: within a for loop
        // that itself lies in an analog block. The block is sought outward from the loop, so a
        // loop that merely encloses an analog block does not qualify.
        V2K_Object *loop = ioId->findAncestor(V2K_FOR);
        if (loop != nullptr && loop->findAncestor(V2K_ANALOG_BLOCK) != nullptr)
            break;
        if (references_Error(V2K_CHK_GENVAR_OUTSIDE_GENERATE, ioId, binding->name()))
            return STEP_FAILED;
        break;
    }
    default:
        break;
    }
    return STEP_CONTINUE;
}

// A memory named without selects: only as an array item, an element of an expression list, and
// in a system function call only as the file argument places of $fread, $readmemb and $readmemh.
int references_CheckMemoryUse(V2K_Id *inId, V2K_Binding *inBinding) {
    V2K_Object *parent = inId->getParent();
    int parentKind = parent != nullptr ? parent->kind() : -1;
    if (parentKind == V2K_ARRAY_ID)
        return 1;
    if (parentKind == V2K_EXPR_LIST) {
        V2K_Object *owner = parent->getParent();
        // Lists that belong to anything but a system function call accept a whole memory, for
        // example the arguments of a task call. Only the system functions go on to the test by
        // name and place.
        if (owner == nullptr || owner->kind() != V2K_SYS_FUNCTION_CALL)
            return 1;
        auto *list = static_cast<V2K_Node *>(parent);
        size_t position = 0;
        // The place is found by comparing nodes, so a memory named twice in one list is judged for
        // each occurrence. With $readmemh("f", mem) the memory is at position 1 and passes; at
        // position 0 of the same call it would reach the error.
        while (position < list->childCount() && list->child(position) != inId)
            position++;
        const char *name = static_cast<V2K_CallBase *>(owner)->getCalledName();
        if (name != nullptr &&
            ((position == 0 && strcmp(name, "$fread") == 0) ||
             (position == 1 && (strcmp(name, "$readmemb") == 0 || strcmp(name, "$readmemh") == 0))))
            return 1;
    }
    return references_Error(V2K_CHK_ILLEGAL_MEMORY_USE, inId, inBinding->name()) ? 0 : 1;
}

// A missing expression counts as constant, so an absent bound does not lead to a message about a
// range that is not static.
bool references_IsConstant(V2K_Object *inExpression) {
    return inExpression == nullptr || V2K_IsConstantExpression(inExpression, nullptr, 1);
}

// A select of a vector: a part select's bounds and an indexed part select's width are constant.
int references_CheckVectorSelect(V2K_Object *inSelect) {
    auto *range = V2K_AsNode(inSelect);
    if (!references_IsPartSelect(inSelect) || range == nullptr)
        return 1;
    // For [a:b] both bounds are tested, for the indexed forms only child 1, the width. So v[i+:8]
    // passes with a variable i, while v[i:0] is reported. A plain index has already returned 1
    // above.
    bool constant = inSelect->kind() == V2K_RANGE ? references_IsConstant(range->childOrNull(0)) &&
                                                        references_IsConstant(range->childOrNull(1))
                                                  : references_IsConstant(range->childOrNull(1));
    return constant || !references_Error(V2K_CHK_NON_STATIC_RANGE, inSelect);
}

// A name that takes a select without a range of its own.
bool references_SelectableWithoutRange(const V2K_Binding *inBinding) {
    int bindingClass = inBinding->bindingClass();
    int type = inBinding->typeCode();
    return bindingClass == BC_PARAMETER || bindingClass == BC_LOCALPARAM ||
           bindingClass == BC_BRANCH || type == V2K_TYPE_INTEGER || type == V2K_TYPE_TIME;
}

// The selects against the declaration: a memory takes one index per dimension and then a bit or
// part select of its word; anything else a single select.
int references_CheckSelectShape(V2K_Select *inSelect, V2K_Binding *inBinding) {
    const char *name = inBinding->name();
    size_t count = inSelect->getSelectCount();
    auto *dimensions = V2K_AsNode(V2K_ArrayDimensionsOf(inBinding));
    V2K_Object *range = inBinding->getRange();
    if (dimensions != nullptr && dimensions->childCount() > 0) {
        // With two dimensions, m[1] has too few selects, m[1][0] names a word, m[1][0][3] selects
        // within that word, and a fourth select is one too many.
        size_t depth = dimensions->childCount();
        if (count < depth)
            return !references_Error(V2K_CHK_FEWER_INDICES, inSelect, name);
        if (count > depth + 1)
            return !references_Error(V2K_CHK_MORE_INDICES, inSelect, name);
        // Only the select at position depth, the one after all indices, may be a part select. The
        // count test above guarantees that the first depth selects exist.
        for (size_t i = 0; i < depth; i++)
            if (references_IsPartSelect(inSelect->getSelect(i)))
                return !references_Error(V2K_CHK_MEMORY_PART_SELECT, inSelect, name);
        if (count == depth + 1) {
            if (range != nullptr)
                return references_CheckVectorSelect(inSelect->getSelect(depth));
            // A word without a range has no bits to select from unless it is an integer. This is
            // only a warning, so the select still passes.
            if (inBinding->typeCode() != V2K_TYPE_INTEGER)
                references_Warning(V2K_CHK_SELECT_ON_SCALAR, inSelect, name);
        }
        return 1;
    }
    // Without dimensions there is no word to index first, so a second select has nothing to apply
    // to, whatever the range of the vector.
    if (count > 1)
        return !references_Error(V2K_CHK_NOT_A_MEMORY, inSelect, name);
    if (range != nullptr)
        return references_CheckVectorSelect(inSelect->getSelect(0));
    if (!references_SelectableWithoutRange(inBinding))
        references_Warning(V2K_CHK_SELECT_ON_SCALAR, inSelect, name);
    return 1;
}

int references_CheckSelectOperands(V2K_Select *inSelect, V2K_SymbolTable *inTable) {
    references_Step step = references_Identifier(inSelect, inTable);
    if (step != STEP_CONTINUE)
        return step == STEP_DONE;
    V2K_Binding *binding = inSelect->getBinding();
    // A binding may be classified and still have no declaration. It is reported before the shape
    // check, which measures the selects against what was declared.
    if (binding->getDeclaration() == nullptr)
        return !references_Error(V2K_CHK_UNDECLARED, inSelect, binding->name());
    if (!references_CheckSelectShape(inSelect, binding))
        return 0;
    int result = 1;
    // The loop does not stop at the first failure, so every bad index gets its own message.
    // Indices are checked under kRegionIndices, not under the region of the expression around
    // them.
    for (size_t i = 0; i < inSelect->getSelectCount(); i++)
        if (V2K_Object *select = inSelect->getSelect(i))
            if (!select->checkOperands(inTable, kRegionIndices))
                result = 0;
    return result;
}

// The value a parameter's declaration gives it.
V2K_Object *references_ParameterValue(const V2K_Binding *inBinding) {
    V2K_Object *declaration = inBinding->getDeclaration();
    if (declaration == nullptr || !declaration->isDeclaration())
        return nullptr;
    auto *items = V2K_AsNode(static_cast<V2K_Declaration *>(declaration)->getItems());
    // The item is matched by binding, and its child 1 is the value. For parameter A = 1, B = 2.5
    // the search for B passes over the first item and gives 2.5. A declaration without a matching
    // item gives null, which the caller reads as not real.
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item != nullptr && item->isNode() &&
            V2K_BindingOf(static_cast<V2K_Node *>(item)->childOrNull(0)) == inBinding)
            return static_cast<V2K_Node *>(item)->childOrNull(1);
    }
    return nullptr;
}

bool references_IsRealType(int inType) {
    return inType == V2K_TYPE_REAL || inType == V2K_TYPE_REALTIME;
}

// Null counts as not real, so the operators can ask about an operand that is missing.
bool references_IsReal(const V2K_Object *inObject) {
    return inObject != nullptr && inObject->isReal();
}

// The unary operators that take a real operand.
bool references_UnaryTakesReal(int inKind) {
    return inKind == V2K_UNARY_ADD || inKind == V2K_UNARY_SUB || inKind == V2K_UNARY_LOGNOT ||
           inKind == V2K_PORT_ACCESS_OP;
}

// The binary operators that take no real operand.
bool references_BinaryRefusesReal(int inKind) {
    switch (inKind) {
    case V2K_MOD:
    case V2K_CASEEQUALITY:
    case V2K_CASEINEQUALITY:
    case V2K_BITXNOR:
    case V2K_BITXOR:
    case V2K_BITAND:
    case V2K_BITOR:
    case V2K_LSHIFT:
    case V2K_ALSHIFT:
    case V2K_RSHIFT:
    case V2K_ARSHIFT:
        return true;
    default:
        return false;
    }
}

// An argument that may receive a value: an identifier, a select, or a concatenation of them.
bool references_IsAssignable(const V2K_Object *inArgument) {
    int kind = inArgument != nullptr ? inArgument->kind() : -1;
    if (kind == V2K_ID || kind == V2K_SELECT)
        return true;
    if (kind != V2K_CONCAT)
        return false;
    auto *concat = static_cast<const V2K_Node *>(inArgument);
    // Nested concatenations are followed: {a, {b, c[0]}} is assignable, while {a, b + c} is
    // refused because of its second element.
    for (size_t i = 0; i < concat->childCount(); i++)
        if (!references_IsAssignable(concat->child(i)))
            return false;
    return true;
}

// The arguments against the callee's ports: their number, and assignable arguments where the
// port gives a value back.
int references_CheckArguments(V2K_CallBase *inCall, V2K_Object *inCallee, const char *inName) {
    if (!references_IsSubprogramDeclaration(inCallee))
        return !references_Error(V2K_CHK_ILLEGAL_CALL, inCall);
    std::vector<V2K_SubprogramPort> ports;
    V2K_SubprogramPorts(static_cast<V2K_SubprogramDecl *>(inCallee), ports);
    auto *arguments = V2K_AsNode(inCall->getArguments());
    size_t count = arguments != nullptr ? arguments->childCount() : 0;
    if (count == 0 && ports.empty())
        return 1;
    // Returning here is needed as well as reporting: the loop below pairs arguments and ports by
    // the same index and relies on equal lengths.
    if (count != ports.size())
        return !references_Error(V2K_CHK_ARGUMENT_COUNT, inCall, inName);
    int result = 1;
    for (size_t i = 0; i < count; i++) {
        V2K_Object *argument = arguments->child(i);
        // Everything that is not an input gives a value back, so f(x + 1) fails for an output port
        // and passes for an input. The message is placed at the argument, or at the call when the
        // slot is empty.
        if (ports[i].declarationKind != V2K_INPUT_DECL && !references_IsAssignable(argument) &&
            references_Error(V2K_CHK_NOT_ASSIGNABLE, argument != nullptr ? argument : inCall))
            result = 0;
    }
    return result;
}

bool references_IsSystemCall(int inKind) {
    return inKind == V2K_SYS_TASK_CALL || inKind == V2K_SYS_FUNCTION_CALL ||
           inKind == V2K_PLA_SYS_TASK_CALL;
}

int references_CheckCallArguments(V2K_CallBase *inCall, V2K_SymbolTable *inTable) {
    auto *arguments = V2K_AsNode(inCall->getArguments());
    bool system = references_IsSystemCall(inCall->kind());
    int result = 1;
    for (size_t i = 0; arguments != nullptr && i < arguments->childCount(); i++) {
        V2K_Object *argument = arguments->child(i);
        if (argument == nullptr)
            continue;
        V2K_Binding *binding = V2K_BindingOf(argument);
        // A system task may name what the unit cannot classify (a module, a scope elsewhere):
        // such a plain name is bound when found and otherwise left to the run time.
        if (system && argument->kind() == V2K_ID && binding != nullptr &&
            binding->bindingClass() == BC_UNRESOLVED) {
            V2K_Binding *found = inTable != nullptr
                                     ? inTable->lookupInUnit(BC_UNRESOLVED, binding->name())
                                     : nullptr;
            if (found != nullptr && found != binding && found->bindingClass() != BC_UNRESOLVED)
                static_cast<V2K_Id *>(argument)->setBinding(found);
            continue;
        }
        // The arguments get a fixed pair of regions instead of the caller's. A failure is
        // remembered and the loop goes on, so later arguments are still checked and re-bound.
        if (!argument->checkOperands(inTable, REGION_MODULE | REGION_PROCEDURAL))
            result = 0;
    }
    return result;
}

// A default item is recognised by its missing label, child 0. V2K_Case::checkOperands builds the
// item it adds in the same form, so a second pass over the tree finds it and does not add another.
bool references_IsDefaultItem(const V2K_Object *inItem) {
    return inItem != nullptr && inItem->kind() == V2K_CASE_ITEM &&
           static_cast<const V2K_Node *>(inItem)->childOrNull(0) == nullptr;
}

// A named block, task or function of the name, from the table outward below the library.
V2K_Binding *references_DisableTarget(V2K_SymbolTable *inTable, const char *inName) {
    // The loop ends at the table that has no parent, which is the library level, without searching
    // it. A local hit of another class does not end the search: a net named like an outer block
    // does not hide that block from a disable.
    for (V2K_SymbolTable *table = inTable; table != nullptr && table->getParent() != nullptr;
         table = table->getParent()) {
        V2K_Binding *found = table->findLocal(BC_UNRESOLVED, inName);
        int bindingClass = found != nullptr ? found->bindingClass() : -1;
        if (bindingClass == BC_NAMED_BLOCK || bindingClass == BC_TASK ||
            bindingClass == BC_FUNCTION)
            return found;
    }
    return nullptr;
}

} // namespace

int V2K_CheckSelectRanges(const V2K_PtrArray *inSelects) {
    // The bound is written i + 1 < count because count - 1 would wrap around for an empty list. It
    // leaves out the last select, so m[1][3:0] passes and m[3:0][1] fails.
    for (size_t i = 0; inSelects != nullptr && i + 1 < inSelects->count(); i++) {
        if (references_IsPartSelect(static_cast<const V2K_Object *>(inSelects->at(i)))) {
            if (V2K_Session *session = V2K_GetSession())
                session->setParseOk(false);
            return 0;
        }
    }
    return 1;
}

int V2K_ResolveHierarchicalReference(V2K_Id *ioId) {
    // The cast is valid only for a dotted name, so callers must test isHierarchical() first, as
    // those in this file do.
    auto *path = static_cast<V2K_HierarchicalBinding *>(ioId->getBinding());
    V2K_SymbolTable *owner = path->scopeTable();
    if (owner == nullptr || path->partCount() == 0)
        return 0;
    std::vector<V2K_Binding *> found(path->partCount(), nullptr);
    const char *first = V2K_NameOf(path->part(0));
    // Only the first part is sought outward. In a.b.c the name a may come from an enclosing scope,
    // but b must be local to the scope of a, and c local to the scope of b.
    found[0] = first != nullptr ? owner->lookupAny(BC_UNRESOLVED, first) : nullptr;
    for (size_t i = 1; i < found.size(); i++) {
        V2K_Binding *current = found[i - 1];
        if (current == nullptr)
            return 0;
        V2K_Object *declaration = current->getDeclaration();
        switch (current->bindingClass()) {
        case BC_TASK:
        case BC_FUNCTION:
        case BC_ANALOG_FUNCTION:
            // Variables of an automatic subprogram exist only while a call runs, so no path may
            // lead through one. The last part is never tested here, so a path may still end at
            // such a subprogram.
            if (declaration != nullptr && declaration->isSubprogram() &&
                static_cast<V2K_SubprogramDecl *>(declaration)->isAutomatic())
                return 0;
            break;
        default:
            break;
        }
        V2K_SymbolTable *scope = V2K_ScopeOfBinding(current);
        const char *name = V2K_NameOf(path->part(i));
        if (scope == nullptr || name == nullptr)
            return 0;
        found[i] = scope->findLocal(BC_UNRESOLVED, name);
    }
    if (found.back() == nullptr)
        return 0;
    // Nothing is written until every part has been found, so a path that fails halfway leaves all
    // its parts bound as they were.
    for (size_t i = 0; i < found.size(); i++) {
        auto *part = static_cast<V2K_Id *>(path->part(i));
        if (V2K_BindingOf(part) != found[i])
            part->setBinding(found[i]);
    }
    V2K_Binding *last = found.back();
    path->setBindingClass(last->bindingClass());
    path->setTypeCode(last->typeCode());
    path->setDirection(last->direction());
    path->setSigned(last->isSigned());
    return 0;
}

void V2K_SubprogramPorts(const V2K_SubprogramDecl *inSubprogram,
                         std::vector<V2K_SubprogramPort> &ioPorts) {
    // The caller's vector may already hold entries. The header counts as having ports only when
    // the vector has grown past this size.
    size_t before = ioPorts.size();
    for (V2K_Object *list : {inSubprogram->getPorts(), inSubprogram->getDeclarations()}) {
        auto *node = V2K_AsNode(list);
        for (size_t i = 0; node != nullptr && i < node->childCount(); i++) {
            V2K_Object *declaration = node->child(i);
            // An entry of the list may wrap its declaration in a V2K_PORT. It is unwrapped first
            // so that both forms reach the same test.
            if (declaration != nullptr && declaration->kind() == V2K_PORT)
                declaration = static_cast<V2K_Port *>(declaration)->getExpression();
            if (!V2K_IsPortDeclaration(declaration))
                continue;
            auto *items = V2K_AsNode(static_cast<V2K_Declaration *>(declaration)->getItems());
            // One declaration can name several ports: input a, b adds two entries of the same
            // kind, in the order written. Argument i of a call is later compared with entry i.
            for (size_t j = 0; items != nullptr && j < items->childCount(); j++)
                ioPorts.push_back({declaration->kind(), V2K_BindingOf(items->child(j))});
        }
        // The body declares ports only when the header has none.
        if (ioPorts.size() > before)
            return;
    }
}

int V2K_Id::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    V2K_Binding *binding = getBinding();
    // A name not yet declared is left to the operand pass: a later continuous assignment may
    // still declare it as an implicit net.
    if (binding != nullptr && !binding->isHierarchical()) {
        // The name in a named port of the header is the definition of that port and is let
        // through. Any other use of a binding of this class is an error.
        if (binding->bindingClass() == BC_NAMED_PORT && !references_IsPortName(this) &&
            references_Error(V2K_CHK_PORT_REFERENCE, this, binding->name()))
            return 0;
        if (binding->bindingClass() > BC_UNRESOLVED)
            V2K_ReportInternal(this);
    }
    if (kind() != V2K_SELECT)
        return 1;
    auto *select = static_cast<V2K_Select *>(this);
    int result = 1;
    // Each index gets the check its own kind of node defines, with the region and analog flag of
    // the whole select, and one failure does not keep the rest from being checked.
    for (size_t i = 0; i < select->getSelectCount(); i++)
        if (V2K_Object *index = select->getSelect(i))
            if (!index->check(inTable, inRegion, inAnalog))
                result = 0;
    return result;
}

int V2K_Id::checkOperands(V2K_SymbolTable *inTable, int) {
    if (kind() == V2K_SELECT)
        return references_CheckSelectOperands(static_cast<V2K_Select *>(this), inTable);
    references_Step step = references_Identifier(this, inTable);
    if (step != STEP_CONTINUE)
        return step == STEP_DONE;
    V2K_Binding *binding = getBinding();
    auto *dimensions = V2K_AsNode(V2K_ArrayDimensionsOf(binding));
    // Reaching this point with dimensions means that the whole memory is named without a select,
    // which is legal in a few places only.
    if (dimensions != nullptr && dimensions->childCount() > 0)
        return references_CheckMemoryUse(this, binding);
    return 1;
}

// The type code decides first. Only the parameter classes fall back on their value, so parameter P
// = 2.5 is real without a declared type, while a net or variable without a real type is not.
bool V2K_Id::isReal() const {
    V2K_Binding *binding = getBinding();
    if (binding == nullptr)
        return false;
    if (references_IsRealType(binding->typeCode()))
        return true;
    int bindingClass = binding->bindingClass();
    if (bindingClass != BC_PARAMETER && bindingClass != BC_LOCALPARAM &&
        bindingClass != BC_SPECPARAM)
        return false;
    return references_IsReal(references_ParameterValue(binding));
}

bool V2K_Value::isReal() const {
    return mValue != nullptr && mValue->valueKind() == V2K_VALUE_REAL;
}

// A sign keeps the realness of its operand. Other unary operators give a result that is not real
// even where they accept a real operand, as !1.5 does.
bool V2K_UnaryOp::isReal() const {
    return (kind() == V2K_UNARY_ADD || kind() == V2K_UNARY_SUB) && references_IsReal(getOperand());
}

// One real side is enough, so 1 + 2.5 is real. Kinds not listed are not real whatever their
// operands are, so a comparison of two reals counts as an ordinary value in the expression around
// it.
bool V2K_BinaryOp::isReal() const {
    switch (kind()) {
    case V2K_ADD:
    case V2K_SUB:
    case V2K_MUL:
    case V2K_DIV:
    case V2K_EXP:
        return references_IsReal(getLeft()) || references_IsReal(getRight());
    default:
        return false;
    }
}

bool V2K_FunctionCall::isReal() const {
    V2K_Binding *binding = getNameBinding();
    return binding != nullptr && references_IsRealType(binding->typeCode());
}

bool V2K_SysFunctionCall::isReal() const {
    const char *name = getCalledName();
    return name != nullptr && (strcmp(name, "$realtime") == 0 || strcmp(name, "$itor") == 0 ||
                               strcmp(name, "$bitstoreal") == 0);
}

// A real operand gives only a warning here. The result is that of the general node check, which
// runs in either case.
int V2K_UnaryOp::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    if (!references_UnaryTakesReal(kind()) && references_IsReal(getOperand()))
        references_Warning(V2K_CHK_REAL_OPERAND, this);
    return V2K_Node::checkOperands(inTable, inRegion);
}

int V2K_BinaryOp::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    if (references_BinaryRefusesReal(kind()) &&
        (references_IsReal(getLeft()) || references_IsReal(getRight())))
        references_Warning(V2K_CHK_REAL_OPERAND, this);
    return V2K_Node::checkOperands(inTable, inRegion);
}

int V2K_Concat::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *element = child(i);
        if (element == nullptr || element->kind() != V2K_VALUE)
            continue;
        V2K_ConstValue *value = static_cast<V2K_Value *>(element)->value();
        if (value == nullptr || value->valueKind() != V2K_VALUE_BASED)
            continue;
        // The size is the text before the quote: absent or not plain decimal, it is unsized.
        const char *text = value->text();
        const char *quote = text != nullptr ? strchr(text, '\'') : nullptr;
        // In 8'hff the quote stands at offset 1 and the text before it is a digit, so the value is
        // sized. In 'hff the quote is the first character and it is not. Values of other kinds,
        // such as a plain 5, were skipped above.
        bool sized = quote != nullptr && quote != text;
        for (const char *digit = text; sized && digit != quote; digit++)
            sized = *digit >= '0' && *digit <= '9';
        if (!sized) {
            references_Warning(V2K_CHK_UNSIZED_IN_CONCAT, this);
            // One warning for each concatenation is enough, so the search stops at the first
            // unsized element.
            break;
        }
    }
    return V2K_Node::check(inTable, inRegion, inAnalog);
}

int V2K_Concat::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    // All elements are tested for realness before any operand check runs. The second loop returns
    // at the first failure, so in a single loop a real element after a bad one would get no
    // warning.
    for (size_t i = 0; i < childCount(); i++)
        if (references_IsReal(child(i)))
            references_Warning(V2K_CHK_REAL_OPERAND, this);
    for (size_t i = 0; i < childCount(); i++)
        if (V2K_Object *element = child(i); element != nullptr)
            if (!element->checkOperands(inTable, inRegion))
                return 0;
    return 1;
}

int V2K_CallBase::checkOperands(V2K_SymbolTable *inTable, int) {
    V2K_Binding *callee = getNameBinding();
    if (callee != nullptr && callee->isHierarchical()) {
        // The callee's name is child 0 of the call. A dotted callee passes at once, so its
        // arguments are not compared with any ports.
        V2K_ResolveHierarchicalReference(static_cast<V2K_Id *>(childOrNull(0)));
        return 1;
    }
    if (callee != nullptr && callee->bindingClass() == BC_UNRESOLVED && inTable != nullptr) {
        // The callee may be declared after the call, so an unresolved name is sought again now.
        // Only tasks and functions are accepted. With any other hit the call keeps its old
        // binding, and getCalledDeclaration() below decides what is checked.
        V2K_Binding *found = inTable->lookup(BC_UNRESOLVED, callee->name());
        int foundClass = found != nullptr ? found->bindingClass() : -1;
        if (foundClass == BC_TASK || foundClass == BC_FUNCTION ||
            foundClass == BC_ANALOG_FUNCTION) {
            rebindCallee(found);
            callee = found;
        }
    }
    const char *name = getCalledName();
    if (kind() == V2K_FUNCTION_CALL && callee != nullptr && callee->bindingClass() == BC_TASK)
        return !references_Error(V2K_CHK_NOT_A_FUNCTION, this, name);
    if (kind() == V2K_TASK_CALL && findAncestor(V2K_FUNCTION_DECL) != nullptr)
        return !references_Error(V2K_CHK_TASK_IN_FUNCTION, this);
    // Without a declaration there are no ports to compare with, and only the arguments themselves
    // are checked. A mismatch ends the check here, before the operands of the arguments are
    // visited.
    if (V2K_Object *declaration = getCalledDeclaration())
        if (!references_CheckArguments(this, declaration, name))
            return 0;
    return references_CheckCallArguments(this, inTable);
}

int V2K_Case::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    V2K_Object *list = child(2);
    if (list != nullptr && list->isNode() && static_cast<V2K_Node *>(list)->isArrayNode()) {
        auto *items = static_cast<V2K_ArrayNode *>(list);
        V2K_Object *fallback = nullptr;
        for (size_t i = 0; i < items->childCount(); i++) {
            V2K_Object *item = items->child(i);
            if (!references_IsDefaultItem(item))
                continue;
            if (fallback != nullptr)
                return !references_Error(V2K_CHK_SECOND_DEFAULT, item);
            fallback = item;
        }
        // After this step a case whose child 2 is an array node has exactly one default item, and
        // it comes last. A missing one is added with neither label nor statement and takes the
        // location of the case. One written earlier is moved behind the others.
        if (fallback == nullptr) {
            auto *empty = new V2K_CaseItem(nullptr, nullptr);
            empty->copyLocation(this);
            empty->propagateLocation();
            items->append(empty);
        } else if (items->child(items->childCount() - 1) != fallback) {
            // The item must leave its old place before it is appended, or the list would hold the
            // same node twice.
            items->detach(fallback);
            items->append(fallback);
        }
    }
    return V2K_Node::checkOperands(inTable, inRegion);
}

int V2K_CheckDisableOperands(V2K_Node *inDisable, V2K_SymbolTable *inTable, int inRegion) {
    auto *target = static_cast<V2K_Id *>(inDisable->childOrNull(0));
    V2K_Binding *binding = V2K_BindingOf(target);
    if (binding == nullptr || binding->isHierarchical())
        return 1;
    int bindingClass = binding->bindingClass();
    if (bindingClass == BC_NAMED_BLOCK || bindingClass == BC_TASK || bindingClass == BC_FUNCTION)
        return 1;
    // When nothing suitable is found the old binding stays, and the operand check below seeks the
    // name outward once more and reports it as undeclared.
    if (V2K_Binding *found = references_DisableTarget(inTable, binding->name()))
        target->setBinding(found);
    return target->checkOperands(inTable, inRegion);
}

int V2K_AttrInstance::checkOperands(V2K_SymbolTable *, int) {
    auto *list = V2K_AsNode(child(0));
    int result = 1;
    for (size_t i = 0; list != nullptr && i < list->childCount(); i++) {
        V2K_Object *item = list->child(i);
        if (item == nullptr || item->kind() != V2K_ATTR_SPEC)
            continue;
        auto *attribute = static_cast<V2K_AttrSpec *>(item);
        V2K_Object *value = attribute->getAttributeValue();
        // A missing value is accepted, as in an attribute that gives only a name. Every value that
        // is not constant is reported, since the loop goes on after a failure.
        if (value == nullptr || V2K_IsConstantExpression(value, nullptr, 1))
            continue;
        V2K_Binding *name = attribute->getAttributeBinding();
        if (references_Error(V2K_CHK_NON_CONSTANT_ATTRIBUTE, item,
                             name != nullptr ? name->name() : ""))
            result = 0;
    }
    return result;
}

int V2K_InstanceInt::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    // Names still unresolved at this stage are final errors for an instance. If the report does
    // not count, the children are checked all the same.
    if (mBinding != nullptr && mBinding->bindingClass() == BC_UNRESOLVED &&
        references_Error(V2K_CHK_UNDECLARED, this, mBinding->name()))
        return 0;
    return V2K_Node::checkOperands(inTable, inRegion);
}
