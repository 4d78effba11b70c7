// Generate constructs, tasks and functions, and the named scopes they open.
#include "verilog_compiler/front_end/parser.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/tree.h"

// Builds the tree nodes for generate constructs, tasks and functions, and closes the scopes that
// belong to them. The functions that close a scope first wrap the current mScope in a scope node
// and only then call closeScope, so the matching scope must still be open and innermost when they
// run. For a task or function, openSubprogram binds the name and opens the scope, and the binding
// it returns must be handed to closeTask or closeFunction. Item lists start as null and are
// created when the first item arrives.
V2K_ArrayNode *V2K_Parser::addGenerateItem(V2K_ArrayNode *ioList, V2K_Object *inItem) const {
    if (ioList == nullptr)
        ioList = newList(V2K_GENERATE_ITEM_LIST);
    V2K_AppendModuleItem(ioList, inItem);
    return ioList;
}

// Gives a branch a scoped block of its own, whether it was written as a block or as a single item.
// The scope of the branch must be open on entry and is closed on return.
V2K_Object *V2K_Parser::closeGenerateBranch(V2K_Object *inItem) {
    V2K_Object *branch = inItem;
    if (inItem != nullptr && inItem->kind() != V2K_GENERATE_BLOCK) {
        // An item that splits into several (an "assign" of two assignments) gets a block.
        V2K_ArrayNode *items = newList(V2K_GENERATE_ITEM_LIST);
        V2K_AppendModuleItem(items, inItem);
        // One resulting item is taken out so that the temporary list can be deleted without it.
        // With two or more, the list itself becomes the content of an unnamed block and must not
        // be deleted.
        if (items->childCount() == 1) {
            branch = items->takeChild(0);
            delete items;
        } else {
            branch = located(mFactory.createGenerateBlock(nullptr, items, nullptr));
        }
    }
    V2K_ArrayNode *wrapper = newList(V2K_GENERATE_ITEM_LIST, branch);
    // The scope node is made from mScope, so this has to come before closeScope changes the
    // current scope.
    V2K_Object *block =
        located(mFactory.createGenerateBlockInt(nullptr, wrapper, mFactory.createScope(mScope)));
    closeScope();
    return block;
}

// The node takes the place of its keyword, because by the time the branches are complete the
// parser has moved on to a later line.
V2K_Object *V2K_Parser::generateIf(const V2K_SemanticValue &inKeyword, V2K_Object *inCondition,
                                   V2K_Object *inThen, V2K_Object *inElse) const {
    V2K_Object *node = mFactory.createGenerateIf(inCondition, nullptr, inThen, nullptr, inElse);
    setLocation(node, inKeyword.file, inKeyword.line);
    return node;
}

V2K_Object *V2K_Parser::generateCase(const V2K_SemanticValue &inKeyword, V2K_Object *inExpression,
                                     V2K_ArrayNode *inItems) const {
    V2K_Object *node = mFactory.createGenerateCase(inExpression, nullptr, inItems);
    setLocation(node, inKeyword.file, inKeyword.line);
    return node;
}

V2K_Object *V2K_Parser::generateBlock(const V2K_SemanticValue &inKeyword,
                                      V2K_ArrayNode *inItems) const {
    // An empty block gets an empty list rather than null. The last argument stays null because
    // this form opens no scope, unlike closeNamedGenerateBlock.
    V2K_Object *node = mFactory.createGenerateBlock(
        nullptr, inItems != nullptr ? inItems : newList(V2K_GENERATE_ITEM_LIST), nullptr);
    setLocation(node, inKeyword.file, inKeyword.line);
    return node;
}

V2K_Object *V2K_Parser::closeNamedGenerateBlock(const V2K_SemanticValue &inKeyword,
                                                V2K_Binding *inName, V2K_ArrayNode *inItems) {
    V2K_Object *node = mFactory.createGenerateBlock(
        mFactory.createId(inName), inItems != nullptr ? inItems : newList(V2K_GENERATE_ITEM_LIST),
        mFactory.createScope(mScope));
    setLocation(node, inKeyword.file, inKeyword.line);
    closeScope();
    return node;
}

V2K_Binding *V2K_Parser::openSubprogram(const char *inName, int inScopeKind) {
    // The name is bound before the scope opens, so it belongs to the surrounding scope. After
    // openScope the same lookup would put it inside the task or function itself.
    V2K_Binding *binding = localBinding(inName);
    V2K_NoteBindingUse(binding, currentLine());
    openScope(inScopeKind);
    return binding;
}

V2K_Object *V2K_Parser::closeTask(const V2K_SemanticValue &inKeyword, int inAutomatic,
                                  V2K_Binding *inName, V2K_Object *inPorts, V2K_ArrayNode *inItems,
                                  V2K_Object *inBody) {
    V2K_Object *node =
        mFactory.createTaskDecl(inAutomatic, mFactory.createId(inName), inPorts, nullptr, inItems,
                                inBody, mFactory.createScope(mScope));
    setLocation(node, inKeyword.file, inKeyword.line);
    // The binding points to this node only if the name could be claimed. Otherwise its declaration
    // is left as it was, but the node is still returned and the scope still closed.
    if (claimName(inName, inName->name(), currentLine()))
        inName->setDeclaration(node);
    closeScope();
    return node;
}

V2K_Object *V2K_Parser::closeFunction(const V2K_SemanticValue &inKeyword, int inAutomatic,
                                      const V2K_TypeSpec &inType, V2K_Binding *inName,
                                      V2K_Object *inPorts, V2K_ArrayNode *inItems,
                                      V2K_Object *inBody) {
    V2K_Object *node = mFactory.createFunctionDecl(
        inAutomatic, inType.mTypeCode, inType.mSigned, inType.mRange, mFactory.createId(inName),
        inPorts, nullptr, inItems, inBody, mFactory.createScope(mScope));
    setLocation(node, inKeyword.file, inKeyword.line);
    // As in closeTask, a refused claim leaves the binding's declaration alone and does not stop
    // the function node from being returned.
    if (claimName(inName, inName->name(), currentLine()))
        inName->setDeclaration(node);
    closeScope();
    return node;
}
