// Generate constructs and specify blocks.
#include "verilog_compiler/tree/module_items.h"

#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/statements.h"

// Empty children take a place too, so a fixed index such as the 1 read by getSingleItem holds
// whether or not the children before it are present.
V2K_GenerateBase::V2K_GenerateBase(std::initializer_list<V2K_Object *> inChildren)
    : V2K_ArrayNode(inChildren.size()) {
    for (V2K_Object *item : inChildren)
        append(item);
}

V2K_Object *V2K_GenerateBase::getSingleItem(const V2K_Node *inNode) {
    V2K_Object *body = inNode->childOrNull(1);
    if (body == nullptr || body->kind() != V2K_GENERATE_BLOCK_INT)
        return body;
    auto *items = static_cast<V2K_Node *>(static_cast<V2K_GenerateBlock *>(body)->getItems());
    if (items == nullptr)
        return nullptr;
    // An empty list is reported as well; childOrNull then gives null.
    if (items->childCount() != 1)
        V2K_ReportInternal(body);
    return items->childOrNull(0);
}

void V2K_Generate::setAttributes(V2K_Object *inAttributes) {
    replaceOwned(mAttributes, inAttributes);
}

V2K_GenerateBlock::V2K_GenerateBlock(V2K_Object *inName, V2K_Object *inItems, V2K_Object *inScope)
    : V2K_ScopeNode(3) {
    for (V2K_Object *item : {inName, inItems, inScope})
        append(item);
    // Naming comes last, when name, items and scope already stand at children 0, 1 and 2.
    V2K_NameBlock(this);
}

V2K_GenerateBlock::~V2K_GenerateBlock() {
    // The base destructors have not run yet, so the node still has its children here.
    V2K_UnnameBlock(this);
}

void V2K_GenerateBlock::detachNameBinding() {
    V2K_DetachBlockName(this);
}

int V2K_StateDependPathDecl::getKeywordCode() const {
    if (child(0) == nullptr)
        V2K_ReportInternal(this);
    return V2K_KeywordCodeOf(child(0));
}

V2K_PathDelay::V2K_PathDelay(V2K_Object *const *inValues, size_t inCount) : V2K_ArrayNode(kValues) {
    // Runs to kValues, not to inCount: with inCount 3, places 0 to 2 take the values and 3 to 11
    // stay empty. A null inValues leaves all twelve empty.
    for (size_t i = 0; i < kValues; i++)
        append(i < inCount && inValues != nullptr ? inValues[i] : nullptr);
}

V2K_SpecifyTermDesc::V2K_SpecifyTermDesc(V2K_Object *inTerminal, V2K_Object *inPolarity,
                                         V2K_Object *inData)
    : V2K_ArrayNode(3) {
    for (V2K_Object *item : {inTerminal, inPolarity, inData})
        append(item);
}
