// The generic walk over the tree and the console tree debugger.
#include "verilog_compiler/tree/traversal.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/tree.h"
#include "verilog_compiler/tree/writer.h"

namespace {

// Walks the selects of every component of the hierarchical names filed in the scope's table.
int traversal_HierarchicalSelects(V2K_Object *inObject, V2K_Visitor &ioVisitor) {
    // Index expressions inside a hierarchical name hang on its binding and not on a child of the
    // node, so the plain descent over children would miss them. An object without a scope or a
    // table has nothing to walk and counts as a completed walk.
    V2K_Scope *scope = inObject->getScope();
    V2K_SymbolTable *table = scope != nullptr ? scope->getSymbolTable() : nullptr;
    if (table == nullptr)
        return 1;
    V2K_HashSetIterator iterator(const_cast<V2K_HashMap &>(table->bindings()));
    void *value = nullptr;
    for (; iterator.current(nullptr, &value); iterator.advance()) {
        auto *binding = static_cast<V2K_Binding *>(value);
        if (binding == nullptr || !binding->isHierarchical())
            continue;
        auto *hierarchical = static_cast<V2K_HierarchicalBinding *>(binding);
        for (size_t p = 0; p < hierarchical->partCount(); ++p) {
            V2K_Object *part = hierarchical->part(p);
            // For a name such as top.u[2].q the part u carries a select, and its index expression
            // 2 is what gets walked. The part itself is not shown to the visitor.
            if (part == nullptr || part->kind() != V2K_SELECT)
                continue;
            auto *select = static_cast<V2K_Select *>(part);
            for (size_t s = 0; s < select->getSelectCount(); ++s)
                if (V2K_TraverseTree(select->getSelect(s), ioVisitor) == 0)
                    return 0;
        }
    }
    return 1;
}

// Passes a STOP on as 0, so that the caller can leave its own loops at once.
int traversal_SideList(const V2K_SideList &inList, V2K_Visitor &ioVisitor) {
    for (size_t i = 0; i < inList.count(); ++i)
        if (V2K_TraverseTree(inList.at(i), ioVisitor) == 0)
            return 0;
    return 1;
}

// The node's members outside its children: parameter value ranges, the delay and strength of a
// continuous assignment, a declaration's attributes, a library's side lists.
int traversal_NodeExtras(V2K_Node *inNode, V2K_Visitor &ioVisitor) {
    switch (inNode->kind()) {
    case V2K_PARAM_DECL_INIT: {
        // The constraint list itself is not visited; its entries are walked one by one.
        auto *constraints = V2K_AsNode(static_cast<V2K_ParamDeclInit *>(inNode)->getConstraints());
        if (constraints != nullptr)
            for (size_t i = 0; i < constraints->childCount(); ++i)
                if (V2K_TraverseTree(constraints->child(i), ioVisitor) == 0)
                    return 0;
        break;
    }
    case V2K_CONT_ASSIGN: {
        auto *assignment = static_cast<V2K_ContAssign *>(inNode);
        // Either may be null, which V2K_TraverseTree answers with 1, so an assignment without
        // delay or strength needs no test here.
        if (V2K_TraverseTree(assignment->getDelay(), ioVisitor) == 0 ||
            V2K_TraverseTree(assignment->getStrength(), ioVisitor) == 0)
            return 0;
        break;
    }
    case V2K_LIB: {
        auto *library = static_cast<V2K_Lib *>(inNode);
        if (traversal_SideList(library->natures(), ioVisitor) == 0 ||
            traversal_SideList(library->disciplines(), ioVisitor) == 0 ||
            traversal_SideList(library->connectRules(), ioVisitor) == 0)
            return 0;
        // A library leaves here and does not reach the attribute step below, which the other kinds
        // come to through their break.
        return 1;
    }
    default:
        break;
    }
    if (inNode->isDeclaration() && V2K_TraverseTree(inNode->getAttributes(), ioVisitor) == 0)
        return 0;
    return 1;
}

// The one-line description of an object in the debugger's listings.
void traversal_Describe(V2K_Object *inObject, FILE *outOutput) {
    int kind = inObject->kind();
    V2K_OutputFile sink(outOutput, false);
    switch (kind) {
    case V2K_KEYWORD:
        fputs("V2K_KEYWORD: ", outOutput);
        // A code of 70 or more gets the label alone, without a keyword text.
        if (V2K_KeywordCodeOf(inObject) < 70)
            V2K_WriteKeywordCode(sink, V2K_KeywordCodeOf(inObject));
        return;
    case V2K_NAME:
        fputs("V2K_NAME: ", outOutput);
        inObject->write(sink, 0);
        return;
    case V2K_ID:
        fputs("V2K_ID: ", outOutput);
        inObject->write(sink, 0);
        return;
    case V2K_VALUE:
        fputs("V2K_VALUE ", outOutput);
        inObject->write(sink, 0);
        return;
    case V2K_SCOPE:
        fputs("<V2K_SCOPE> internal node", outOutput);
        return;
    // These kinds print no description, so in a listing they are recognised by the index and the
    // address alone.
    case V2K_PROTECTED:
    case V2K_TABLE_EDGE:
    case V2K_TABLE_SYMBOL:
    case V2K_GENERATE_BLOCK_INT:
        return;
    default:
        // The range test keeps V2K_KindName from being asked for a number outside 1 to 175; such a
        // kind prints nothing.
        if (kind >= 1 && kind <= 175)
            fputs(V2K_KindName(kind), outOutput);
        return;
    }
}

void traversal_PrintHeading(V2K_Object *inObject, FILE *outOutput) {
    fputs("Node is ", outOutput);
    traversal_Describe(inObject, outOutput);
    fprintf(outOutput, "\n%s==>%d\n", inObject->fileName(), static_cast<int>(inObject->line()));
}

// The printed index is the one the user types to enter that object. The address is printed for an
// empty slot too.
void traversal_PrintEntry(size_t inIndex, V2K_Object *inEntry, FILE *outOutput) {
    fprintf(outOutput, "    %-15d : ", static_cast<int>(inIndex));
    if (inEntry == nullptr)
        fputs("(null)", outOutput);
    else
        traversal_Describe(inEntry, outOutput);
    fprintf(outOutput, "  %p\n", static_cast<void *>(inEntry));
}

// OTHER covers any word that is neither a command letter nor a whole number; the debugger then
// simply lists the object again.
enum class traversal_Command { QUIT, PREVIOUS, DECOMPILE, INDEX, OTHER };

// Prompts and reads one word; the end of the input quits.
traversal_Command traversal_ReadCommand(FILE *inInput, FILE *outOutput, long &outIndex) {
    fputs("node to debug, 'p' previous node, 'q' quit, 'd' decompile:", outOutput);
    fflush(outOutput);
    // The width of 1000 in the format leaves the last byte for the terminating zero. A longer word
    // is read in pieces, each taken as a command of its own.
    char word[1001] = {};
    // Treating the end of the input as quit is what ends the prompt loop of V2K_DebugObject when
    // no more commands can arrive.
    if (fscanf(inInput, "%1000s", word) != 1)
        return traversal_Command::QUIT;
    if (strcasecmp(word, "q") == 0)
        return traversal_Command::QUIT;
    if (strcasecmp(word, "p") == 0)
        return traversal_Command::PREVIOUS;
    if (strcasecmp(word, "d") == 0)
        return traversal_Command::DECOMPILE;
    char *end = nullptr;
    outIndex = strtol(word, &end, 10);
    // The entire word has to be a number: "12" is an index, "12x" is not. "-1" passes as an index
    // here and is turned down by the range test of the caller.
    return end != word && *end == '\0' ? traversal_Command::INDEX : traversal_Command::OTHER;
}

} // namespace

int V2K_TraverseTree(V2K_Object *inObject, V2K_Visitor &ioVisitor) {
    // An empty slot counts as walked, so callers pass children and optional members without
    // testing them.
    if (inObject == nullptr)
        return 1;
    // The visitor sees the object before anything below it. STOP returns 0 through every level of
    // the recursion, while SKIP returns 1, so the walk goes on with the next sibling.
    int answer = ioVisitor.visit(inObject);
    if (answer == V2K_Visitor::STOP)
        return 0;
    if (answer == V2K_Visitor::SKIP)
        return 1;
    // The order below an object is fixed: selects of hierarchical names in its scope, then the
    // children, then the members held outside the children.
    if (traversal_HierarchicalSelects(inObject, ioVisitor) == 0)
        return 0;
    if (V2K_Node *node = V2K_AsNode(inObject)) {
        for (size_t i = 0; i < node->childCount(); ++i)
            if (V2K_TraverseTree(node->child(i), ioVisitor) == 0)
                return 0;
        return traversal_NodeExtras(node, ioVisitor);
    }
    // Reached when the object is not a node, since the node branch above returns. An identifier
    // with selects keeps its index expressions outside any child list, so they are walked
    // separately.
    if (inObject->kind() == V2K_SELECT) {
        auto *select = static_cast<V2K_Select *>(inObject);
        for (size_t i = 0; i < select->getSelectCount(); ++i)
            if (V2K_TraverseTree(select->getSelect(i), ioVisitor) == 0)
                return 0;
    }
    return 1;
}

int V2K_DebugObject(V2K_Object *inObject, FILE *inInput, FILE *outOutput) {
    if (inObject == nullptr)
        return 0;
    traversal_PrintHeading(inObject, outOutput);
    // An identifier with selects lists its selects, a node its children; other leaves return.
    auto *select = inObject->kind() == V2K_SELECT ? static_cast<V2K_Select *>(inObject) : nullptr;
    V2K_Node *node = V2K_AsNode(inObject);
    // A leaf has nothing to choose from: its heading is printed and 0 returns to the level above
    // without a prompt.
    if (select == nullptr && node == nullptr)
        return 0;
    size_t count = select != nullptr ? select->getSelectCount() : node->childCount();
    // Lets the listing and the index command treat selects and children alike; the index must be
    // below count.
    auto entry = [&](size_t inIndex) {
        return select != nullptr ? select->getSelect(inIndex) : node->child(inIndex);
    };
    for (;;) {
        if (select != nullptr) {
            fprintf(outOutput, "    %-15s : %s\n", "name", select->getName());
            fprintf(outOutput, "    %-15s\n", "With indices");
        }
        for (size_t i = 0; i < count; ++i)
            traversal_PrintEntry(i, entry(i), outOutput);
        long index = -1;
        switch (traversal_ReadCommand(inInput, outOutput, index)) {
        case traversal_Command::QUIT:
            return 1;
        case traversal_Command::PREVIOUS:
            return 0;
        case traversal_Command::DECOMPILE: {
            V2K_OutputFile sink(outOutput, false);
            inObject->write(sink, 0);
            // Pushes the written text out before the next prompt appears.
            fflush(outOutput);
            break;
        }
        case traversal_Command::INDEX:
            // The sign is tested before the cast, because -1 turned into a size_t would be a huge
            // index. A nested level that answers 1 ends this level as well, so one quit leaves
            // them all; an answer of 0 stays here.
            if (index >= 0 && static_cast<size_t>(index) < count &&
                V2K_DebugObject(entry(static_cast<size_t>(index)), inInput, outOutput) == 1)
                return 1;
            break;
        case traversal_Command::OTHER:
            break;
        }
        // The nested levels and the writer have printed in between, so the heading tells the user
        // again which object the next list belongs to.
        traversal_PrintHeading(inObject, outOutput);
    }
}

int V2K_Object::debug(FILE *inInput, FILE *outOutput) {
    return V2K_DebugObject(this, inInput, outOutput);
}
