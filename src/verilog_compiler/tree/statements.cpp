// Statements: the wrapping of bodies in blocks, and the names of blocks.
#include "verilog_compiler/tree/statements.h"

#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/factory.h"

namespace {

// Builds procedural statement nodes so that later passes meet bodies in one shape, and keeps block
// names tied to their bindings. Statement constructors pass their bodies through V2K_WrapBody,
// apart from the few kinds of body they store unchanged. A block claims its name's binding while
// it is constructed and gives it up in its destructor; the binding's declaration pointer and the
// block's names-its-binding flag together record which block owns the name.
bool statements_IsKind(const V2K_Object *inObject, int inKind) {
    return inObject != nullptr && inObject->kind() == inKind;
}

// The line of the condition when there is one, else the statement's own.
int32_t statements_LineOf(const V2K_Object *inCondition, const V2K_Object *inStatement) {
    return inCondition != nullptr ? inCondition->line() : inStatement->line();
}

} // namespace

// An existing sequential block, named or not, comes back as the same object, so wrapping twice
// adds nothing. A null body yields a block with an empty list, never null.
V2K_Object *V2K_WrapBody(V2K_Object *inBody, int32_t inLine) {
    if (statements_IsKind(inBody, V2K_SEQ_BLOCK))
        return inBody;
    V2K_NodeFactory &factory = V2K_Factory();
    V2K_StmtList *list = factory.createStmtList();
    if (inBody != nullptr) {
        list->append(inBody);
        list->setLine(inBody->line());
    } else {
        list->setLine(inLine);
    }
    V2K_SeqBlock *block = factory.createSeqBlock(nullptr, nullptr, nullptr, list, nullptr);
    block->copyLocation(list);
    return block;
}

V2K_Always::V2K_Always(V2K_Object *inAttributes, V2K_Object *inBody) {
    // Only a body directly under a timing control stays bare; its own constructor has already
    // wrapped the statement below it.
    bool keep = statements_IsKind(inBody, V2K_EVENT_CONTROL_STMT) ||
                statements_IsKind(inBody, V2K_DELAY_CONTROL_STMT);
    setMembers({inAttributes, keep ? inBody : V2K_WrapBody(inBody, line())});
}

V2K_Initial::V2K_Initial(V2K_Object *inBody) {
    setMembers({V2K_WrapBody(inBody, line())});
}

void V2K_NameBlock(V2K_ScopeNode *inBlock) {
    V2K_Binding *binding = inBlock->getOperandBinding();
    if (binding == nullptr)
        return;
    if (binding->getDeclaration() == nullptr)
        binding->setDeclaration(inBlock);
    // With two blocks on one binding, the first becomes the declaration and the second gets false
    // here, so destroying the second leaves the first's claim alone.
    inBlock->setNamesItsBinding(binding->getDeclaration() == inBlock);
    // Only an unresolved name changes class; one already used for something else keeps its class.
    if (binding->bindingClass() == BC_UNRESOLVED)
        binding->setBindingClass(BC_NAMED_BLOCK);
}

void V2K_UnnameBlock(V2K_ScopeNode *inBlock) {
    if (!inBlock->namesItsBinding())
        return;
    V2K_Binding *binding = inBlock->getOperandBinding();
    if (binding != nullptr && binding->getDeclaration() == inBlock)
        binding->setDeclaration(nullptr);
}

void V2K_DetachBlockName(V2K_Node *inBlock) {
    // The flag set by V2K_NameBlock is not cleared here, which is why V2K_UnnameBlock also tests
    // for a null binding.
    if (V2K_Object *name = inBlock->childOrNull(0); V2K_BindingOf(name) != nullptr)
        static_cast<V2K_Id *>(name)->setBinding(nullptr);
}

V2K_BlockBase::V2K_BlockBase(V2K_Object *inName, V2K_Object *inAttributes,
                             V2K_Object *inDeclarations, V2K_Object *inStatements,
                             V2K_Object *inScope)
    : V2K_ScopeNode(5) {
    // Null items are appended too, so that the child indexes stay fixed, with the scope at 4.
    for (V2K_Object *item : {inName, inAttributes, inDeclarations, inStatements, inScope})
        append(item);
    // Must follow the appends, since the binding is found through the name child.
    V2K_NameBlock(this);
}

V2K_BlockBase::~V2K_BlockBase() {
    V2K_UnnameBlock(this);
}

void V2K_BlockBase::detachNameBinding() {
    V2K_DetachBlockName(this);
}

V2K_If::V2K_If(V2K_Object *inCondition, V2K_Object *inAttributes, V2K_Object *inThen,
               V2K_Object *inReserved, V2K_Object *inElse) {
    // A missing then branch becomes an empty block, but a missing else stays null, so the two
    // remain distinguishable.
    setMembers({inCondition, inAttributes,
                V2K_WrapBody(inThen, statements_LineOf(inCondition, this)), inReserved,
                inElse != nullptr ? V2K_WrapBody(inElse, line()) : nullptr});
}

V2K_CaseItem::V2K_CaseItem(V2K_Object *inLabels, V2K_Object *inBody) {
    bool keep = statements_IsKind(inBody, V2K_GENERATE_ITEM_LIST) ||
                statements_IsKind(inBody, V2K_GENERATE_BLOCK) ||
                statements_IsKind(inBody, V2K_GENERATE_BLOCK_INT);
    setMembers({inLabels, keep ? inBody : V2K_WrapBody(inBody, statements_LineOf(inLabels, this))});
}

V2K_For::V2K_For(V2K_Object *inInitial, V2K_Object *inCondition, V2K_Object *inStep,
                 V2K_Object *inBody) {
    setMembers({inInitial, inCondition, inStep, V2K_WrapBody(inBody, line())});
}

V2K_While::V2K_While(V2K_Object *inCondition, V2K_Object *inBody)
    : V2K_LoopStatement(inCondition, nullptr) {
    // The body is set here because line() may be called only once the base is constructed.
    setChild(V2K_WrapBody(inBody, line()), 1);
}

V2K_Repeat::V2K_Repeat(V2K_Object *inCount, V2K_Object *inBody)
    : V2K_LoopStatement(inCount, nullptr) {
    // Unlike in V2K_Always, a delay-controlled body is wrapped.
    setChild(statements_IsKind(inBody, V2K_EVENT_CONTROL_STMT) ? inBody
                                                               : V2K_WrapBody(inBody, line()),
             1);
}

V2K_Wait::V2K_Wait(V2K_Object *inCondition, V2K_Object *inBody)
    : V2K_LoopStatement(inCondition, nullptr) {
    setChild(V2K_WrapBody(inBody, line()), 1);
}

V2K_Forever::V2K_Forever(V2K_Object *inBody) {
    setMembers({V2K_WrapBody(inBody, line())});
}

template <int K>
V2K_ControlStatement<K>::V2K_ControlStatement(V2K_Object *inControl, V2K_Object *inStatement) {
    setMembers({inControl, V2K_WrapBody(inStatement, line())});
}

// The constructor template is defined in this source file, so each kind used elsewhere needs an
// instantiation here to link.
template class V2K_ControlStatement<V2K_EVENT_CONTROL_STMT>;
template class V2K_ControlStatement<V2K_DELAY_CONTROL_STMT>;
