// The node factory: every kind is made through its creator, answers its kind, class predicates
// and child count, and deletes its children last to first.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "support/captured.h"
#include "tree_fixture.h"

namespace {

// A name that records the order in which leaves go (its copies are plain names).
std::vector<int> sDeleted;

class Probe : public V2K_Name {
public:
    // All probes carry the same text, so the number is what identifies one in sDeleted.
    explicit Probe(int inNumber) : V2K_Name("probe"), mNumber(inNumber) {}
    // The record is made in the destructor, so it notes when an object really goes, whoever
    // deletes it and through whichever base pointer. The entries pile up in a file-wide vector,
    // which a test must clear before it relies on the contents.
    ~Probe() override { sDeleted.push_back(mNumber); }
    int mNumber;
};

// Hands out numbered probes to one creator call and remembers how many it gave. A fresh one is
// used for each case, so the numbers restart at 0 and the total can be compared with the deletions
// recorded.
class Probes {
public:
    // The caller gets a raw pointer and with it the duty to delete; in the cases below that duty
    // passes on to the object being made.
    V2K_Object *operator()() { return new Probe(mNext++); }
    // Numbering starts at 0, so the next number is also the count: after handing out 0, 1 and 2
    // this returns 3.
    int made() const { return mNext; }

private:
    // Next number to give out.
    int mNext = 0;
};

// One bit for each class predicate, so that all eight answers of an object fit into one number and
// are compared in a single check.
constexpr unsigned NODE = 1u << 0;
constexpr unsigned FIXED = 1u << 1;
constexpr unsigned ARRAY = 1u << 2;
constexpr unsigned LIST = 1u << 3;
constexpr unsigned DECLARATION = 1u << 4;
constexpr unsigned UNARY = 1u << 5;
constexpr unsigned BINARY = 1u << 6;
constexpr unsigned SUBPROGRAM = 1u << 7;

// Asks all eight questions, so a case fails on a wrong yes as well as on a wrong no. A failed
// comparison prints plain numbers: a fixed node is 1 + 2 = 3, a list 1 + 4 + 8 = 13, a unary
// operator 1 + 2 + 32 = 35, a binary one 1 + 2 + 64 = 67.
unsigned predicates(const V2K_Object &inObject) {
    return (inObject.isNode() ? NODE : 0) | (inObject.isFixedNode() ? FIXED : 0) |
           (inObject.isArrayNode() ? ARRAY : 0) | (inObject.isList() ? LIST : 0) |
           (inObject.isDeclaration() ? DECLARATION : 0) | (inObject.isUnaryOperator() ? UNARY : 0) |
           (inObject.isBinaryOperator() ? BINARY : 0) | (inObject.isSubprogram() ? SUBPROGRAM : 0);
}

// The probes of the subtree in the order its deletion must meet them: children last to first,
// each subtree before the node above it.
void expectedOrder(const V2K_Object *inObject, std::vector<int> &ioOrder) {
    // Slots may be empty, as when a creator was passed a null pointer; they add nothing to the
    // order.
    if (inObject == nullptr)
        return;
    // This test has to look at the C++ type and come first: by kind a probe is a plain name, and
    // the later branches would drop it as a leaf.
    if (auto *probe = dynamic_cast<const Probe *>(inObject)) {
        ioOrder.push_back(probe->mNumber);
        return;
    }
    // A select owns objects but answers no to isNode(), as its row in the case table says. Without
    // a branch of its own it would fall to the leaf return below and its probes would be missing
    // from the expected order.
    if (inObject->kind() == V2K_SELECT) {
        auto *select = static_cast<const V2K_Select *>(inObject);
        // The index is compared before it is lowered, so the body sees count - 1 down to 0, and an
        // unsigned count of 0 runs no pass instead of wrapping round. With two selects the body
        // sees 1, then 0.
        for (size_t i = select->getSelectCount(); i-- > 0;)
            expectedOrder(select->getSelect(i), ioOrder);
        return;
    }
    // The remaining leaves hold no probes that can be reached as children, and the cast below is
    // valid for nodes alone.
    if (!inObject->isNode())
        return;
    auto *node = static_cast<const V2K_Node *>(inObject);
    // The same backward walk as for selects. The recursion finishes the whole subtree of the last
    // child before it turns to the one before it.
    for (size_t i = node->childCount(); i-- > 0;)
        expectedOrder(node->child(i), ioOrder);
}

using F = V2K_NodeFactory;
using P = Probes;

// One row of the table: how to make an object and what it must answer afterwards. Both the
// deletion test and the copy test run over the same rows.
struct Case {
    // The kind the made object must report; it also supplies the name shown in failure messages.
    int mKind;
    // Expected childCount(), compared for nodes alone. It counts slots, which need not equal the
    // number of probes passed: an input declaration takes three probes and has two children.
    size_t mChildren;
    // Expected result of predicates(), as a combination of the bits above.
    unsigned mPredicates;
    // Makes one object with the given factory, drawing its children from the given probes. It is
    // run after allCreators() has returned, so it must not refer to that function's locals.
    std::function<V2K_Object *(F &, P &)> mMake;
};

// The usual combinations. The bits are not exclusive: a list is also an array node and a
// declaration is an array node too. The class decides and not the word in the kind, so
// V2K_CONNECT_SPEC_ITEM_LIST is expected as a plain array node, while V2K_ROOT and V2K_CONCAT are
// expected as lists.
constexpr unsigned kFixed = NODE | FIXED;
constexpr unsigned kArray = NODE | ARRAY;
constexpr unsigned kList = NODE | ARRAY | LIST;
constexpr unsigned kDeclaration = NODE | ARRAY | DECLARATION;

// Builds the line array for a protected node. It is made on the heap and handed over with the
// call, as nothing in the test deletes it afterwards.
V2K_PtrArray *protectedLines() {
    auto *lines = new V2K_PtrArray(2);
    // The array takes pointers that are not const while text() gives a const one, hence the cast;
    // the characters themselves must not be written to.
    lines->append(const_cast<char *>(V2K_InternedString("secret").text()));
    return lines;
}

// Builds the full table in four steps: the rows written out, the lists, the unary operators and
// the binary operators. A new kind needs a row here, or an entry in the set of kinds without a
// class, before the completeness check of the first test passes.
std::vector<Case> allCreators() {
    // Where several p() calls stand in one argument list, C++ leaves their order open, so probe 0
    // need not be the first argument. That is why no row states numbers, and the expected order is
    // read from the finished object by expectedOrder().
    std::vector<Case> cases = {
        {V2K_KEYWORD, 0, 0, [](F &f, P &) { return f.createKeyword(V2K_KW_WIRE); }},
        {V2K_NAME, 0, 0, [](F &f, P &) { return f.createName("n"); }},
        {V2K_ID, 0, 0, [](F &f, P &) { return f.createId("a"); }},
        {V2K_VALUE, 0, 0, [](F &f, P &) { return f.createValue(new V2K_IntegerValue(3)); }},
        {V2K_SCOPE, 0, 0, [](F &f, P &) { return f.createScope(new V2K_SymbolTable(SK_MODULE)); }},
        {V2K_SELECT, 0, 0,
         [](F &f, P &p) {
             // The array is a local that dies when the lambda returns, so the select has to take
             // the two objects out of it and cannot keep the array itself.
             V2K_PtrArray selects(2);
             selects.append(p());
             selects.append(p());
             return f.createSelect("a", &selects);
         }},
        {V2K_TABLE_EDGE, 0, 0, [](F &f, P &) { return f.createTableEdge('0', '1'); }},
        {V2K_TABLE_SYMBOL, 0, 0, [](F &f, P &) { return f.createTableSymbol('x'); }},
        {V2K_ROOT, 0, kList, [](F &f, P &) { return f.createRoot(); }},
        {V2K_PROTECTED, 0, NODE, [](F &f, P &) { return f.createProtected(protectedLines()); }},
        {V2K_LIB, 0, kList, [](F &f, P &) { return f.createLibrary("lib"); }},
        {V2K_MODULE, 6, kArray,
         [](F &f, P &p) { return f.createModule(p(), p(), p(), p(), p(), p()); }},
        {V2K_MACROMODULE, 6, kArray,
         [](F &f, P &p) { return f.createMacromodule(p(), p(), p(), p(), p(), p()); }},
        {V2K_CONNECT_MODULE, 6, kArray,
         [](F &f, P &p) { return f.createConnectModule(p(), p(), p(), p(), p()); }},
        {V2K_PRIMITIVE_DECL, 6, kArray,
         [](F &f, P &p) { return f.createPrimitiveDecl(p(), p(), p(), p(), p(), p()); }},
        {V2K_TABLE, 2, kFixed, [](F &f, P &p) { return f.createTable(p(), p()); }},
        {V2K_COMBINATIONAL_ENTRY, 2, kFixed,
         [](F &f, P &p) { return f.createCombinationalEntry(p(), p()); }},
        {V2K_SEQUENTIAL_ENTRY, 3, kFixed,
         [](F &f, P &p) { return f.createSequentialEntry(p(), p(), p()); }},
        {V2K_PORT, 1, kFixed, [](F &f, P &p) { return f.createPort(p()); }},
        {V2K_NAMED_PORT, 2, kFixed, [](F &f, P &p) { return f.createNamedPort(p(), p()); }},
        {V2K_INPUT_DECL, 2, kDeclaration,
         [](F &f, P &p) { return f.createInputDecl(V2K_TYPE_WIRE, 1, p(), p(), p()); }},
        {V2K_OUTPUT_DECL, 2, kDeclaration,
         [](F &f, P &p) { return f.createOutputDecl(V2K_TYPE_REG, 0, p(), p(), p()); }},
        {V2K_INOUT_DECL, 2, kDeclaration,
         [](F &f, P &p) { return f.createInoutDecl(0, 0, p(), p(), p()); }},
        {V2K_DECL, 5, kDeclaration,
         [](F &f, P &p) {
             // Six probes go in while the node has five child slots, so at least one is not a
             // direct child. The deletion count still covers that one.
             return f.createDecl(V2K_TYPE_WIRE, p(), p(), 0, p(), p(), p(), p());
         }},
        {V2K_SPECPARAM_DECL, 2, kDeclaration,
         [](F &f, P &p) { return f.createSpecparamDecl(p(), p()); }},
        {V2K_PARAM_DECL, 2, kDeclaration,
         [](F &f, P &p) { return f.createParamDecl(0, 1, p(), p()); }},
        {V2K_LOCALPARAM_DECL, 2, kDeclaration,
         [](F &f, P &p) { return f.createLocalparamDecl(0, 0, p(), p()); }},
        {V2K_GENVAR_DECL, 1, kDeclaration, [](F &f, P &p) { return f.createGenvarDecl(p()); }},
        {V2K_EVENT_DECL, 1, kDeclaration, [](F &f, P &p) { return f.createEventDecl(p()); }},
        {V2K_NET_DISCIPLINE_DECL, 3, kDeclaration,
         [](F &f, P &p) { return f.createNetDisciplineDecl(p(), p(), p()); }},
        {V2K_GROUND_DECL, 2, kDeclaration,
         [](F &f, P &p) { return f.createGroundDecl(p(), p()); }},
        {V2K_WREAL_DECL, 1, kDeclaration, [](F &f, P &p) { return f.createWrealDecl(p()); }},
        {V2K_ARRAY_ID, 2, kFixed, [](F &f, P &p) { return f.createArrayId(p(), p()); }},
        {V2K_TASK_DECL, 7, NODE | ARRAY | SUBPROGRAM,
         [](F &f, P &p) { return f.createTaskDecl(1, p(), p(), p(), p(), p(), p()); }},
        {V2K_FUNCTION_DECL, 10, NODE | ARRAY | SUBPROGRAM,
         [](F &f, P &p) {
             // Seven probes for ten slots: at least three slots hold something other than a probe
             // passed here, or nothing. expectedOrder() copes with both.
             return f.createFunctionDecl(1, V2K_TYPE_INTEGER, 1, p(), p(), p(), p(), p(), p(),
                                         p());
         }},
        {V2K_ANALOG_FUNC_DECL, 10, NODE | ARRAY | SUBPROGRAM,
         [](F &f, P &p) {
             // Takes four probes yet must show the same ten slots as an ordinary function
             // declaration.
             return f.createAnalogFuncDecl(V2K_TYPE_REAL, p(), p(), p(), p());
         }},
        {V2K_RANGE, 2, kFixed, [](F &f, P &p) { return f.createRange(p(), p()); }},
        {V2K_ADDCOLON_RANGE, 2, kFixed, [](F &f, P &p) { return f.createAddcolonRange(p(), p()); }},
        {V2K_SUBCOLON_RANGE, 2, kFixed, [](F &f, P &p) { return f.createSubcolonRange(p(), p()); }},
        {V2K_CONCAT, 0, kList, [](F &f, P &) { return f.createConcat(); }},
        {V2K_MULT_CONCAT, 2, kFixed, [](F &f, P &p) { return f.createMultConcat(p(), p()); }},
        {V2K_MINTYPEMAX_EXPR, 3, kFixed,
         [](F &f, P &p) { return f.createMintypemaxExpr(p(), p(), p()); }},
        {V2K_QUESTION_COLON, 4, kFixed,
         [](F &f, P &p) { return f.createQuestionColon(p(), p(), p(), p()); }},
        {V2K_NBASSIGN, 3, kFixed, [](F &f, P &p) { return f.createNbassign(p(), p()); }},
        {V2K_ASSIGN, 3, kFixed, [](F &f, P &p) { return f.createAssign(p(), p()); }},
        {V2K_CONT_ASSIGN, 5, kFixed,
         [](F &f, P &p) { return f.createContAssign(p(), p(), p(), p()); }},
        {V2K_PROC_ASSIGN, 3, kFixed, [](F &f, P &p) { return f.createProcAssign(p(), p()); }},
        {V2K_DEASSIGN, 2, kFixed, [](F &f, P &p) { return f.createDeassign(p()); }},
        {V2K_FORCE, 3, kFixed, [](F &f, P &p) { return f.createForce(p(), p()); }},
        {V2K_RELEASE, 2, kFixed, [](F &f, P &p) { return f.createRelease(p()); }},
        {V2K_ALWAYS, 2, kFixed, [](F &f, P &p) { return f.createAlways(p(), p()); }},
        {V2K_INITIAL, 2, kFixed, [](F &f, P &p) { return f.createInitial(p()); }},
        {V2K_FORK, 5, kArray, [](F &f, P &p) { return f.createFork(p(), p(), p(), p(), p()); }},
        {V2K_SEQ_BLOCK, 5, kArray,
         [](F &f, P &p) { return f.createSeqBlock(p(), p(), p(), p(), p()); }},
        {V2K_IF, 5, kFixed, [](F &f, P &p) { return f.createIf(p(), p(), p(), p(), p()); }},
        {V2K_CASE, 3, kFixed, [](F &f, P &p) { return f.createCase(p(), p(), p()); }},
        {V2K_CASEX, 3, kFixed, [](F &f, P &p) { return f.createCasex(p(), p(), p()); }},
        {V2K_CASEZ, 3, kFixed, [](F &f, P &p) { return f.createCasez(p(), p(), p()); }},
        {V2K_CASE_ITEM, 2, kFixed, [](F &f, P &p) { return f.createCaseItem(p(), p()); }},
        {V2K_TASK_CALL, 3, kArray, [](F &f, P &p) { return f.createTaskCall(p(), p(), p()); }},
        {V2K_FUNCTION_CALL, 3, kArray,
         [](F &f, P &p) { return f.createFunctionCall(p(), p(), p()); }},
        {V2K_SYS_FUNCTION_CALL, 3, kArray,
         [](F &f, P &p) { return f.createSysFunctionCall(p(), p(), p()); }},
        {V2K_SYS_TASK_CALL, 4, kArray,
         [](F &f, P &p) { return f.createSysTaskCall(p(), p(), p()); }},
        {V2K_PLA_SYS_TASK_CALL, 3, kArray,
         [](F &f, P &p) { return f.createPlaSysTaskCall(p(), p()); }},
        {V2K_SYSTEM_TIMING_CHECK, 2, kFixed,
         [](F &f, P &p) { return f.createSystemTimingCheck(p(), p()); }},
        {V2K_FOR, 5, kFixed, [](F &f, P &p) { return f.createFor(p(), p(), p(), p()); }},
        {V2K_WHILE, 3, kFixed, [](F &f, P &p) { return f.createWhile(p(), p()); }},
        {V2K_FOREVER, 2, kFixed, [](F &f, P &p) { return f.createForever(p()); }},
        {V2K_REPEAT, 3, kFixed, [](F &f, P &p) { return f.createRepeat(p(), p()); }},
        {V2K_DISABLE, 2, kFixed, [](F &f, P &p) { return f.createDisable(p()); }},
        {V2K_WAIT, 3, kFixed, [](F &f, P &p) { return f.createWait(p(), p()); }},
        {V2K_REPEAT_CONTROL, 2, kFixed, [](F &f, P &p) { return f.createRepeatControl(p(), p()); }},
        {V2K_REPEAT_CONTROL_EXPR, 2, kFixed,
         [](F &f, P &p) { return f.createRepeatControlExpr(p(), p()); }},
        {V2K_DEFPARAM, 2, kFixed, [](F &f, P &p) { return f.createDefparam(p()); }},
        {V2K_EVENT_TRIGGER, 2, kFixed, [](F &f, P &p) { return f.createEventTrigger(p()); }},
        {V2K_EVENT_CONTROL, 1, kFixed, [](F &f, P &p) { return f.createEventControl(p()); }},
        {V2K_EVENT_CONTROL_EXPR, 2, kFixed,
         [](F &f, P &p) { return f.createEventControlExpr(p(), p()); }},
        {V2K_EVENT_CONTROL_STMT, 3, kFixed,
         [](F &f, P &p) { return f.createEventControlStmt(p(), p()); }},
        {V2K_EVENT_EXPR, 2, kFixed, [](F &f, P &p) { return f.createEventExpr(p(), p()); }},
        {V2K_DELAY, 3, kFixed, [](F &f, P &p) { return f.createDelay(p(), p(), p()); }},
        {V2K_DELAY_CONTROL, 1, kFixed, [](F &f, P &p) { return f.createDelayControl(p()); }},
        {V2K_DELAY_CONTROL_EXPR, 2, kFixed,
         [](F &f, P &p) { return f.createDelayControlExpr(p(), p()); }},
        {V2K_DELAY_CONTROL_STMT, 3, kFixed,
         [](F &f, P &p) { return f.createDelayControlStmt(p(), p()); }},
        {V2K_ATTR_INSTANCE, 1, kFixed, [](F &f, P &p) { return f.createAttrInstance(p()); }},
        {V2K_ATTR_SPEC, 1, kFixed, [](F &f, P &p) { return f.createAttrSpec(p(), p()); }},
        {V2K_CHARGE_STRENGHT, 1, kFixed, [](F &f, P &p) { return f.createChargeStrenght(p()); }},
        {V2K_DRIVE_STRENGTH, 2, kFixed, [](F &f, P &p) { return f.createDriveStrength(p(), p()); }},
        {V2K_SPECIFY_BLOCK, 2, kFixed, [](F &f, P &p) { return f.createSpecifyBlock(p()); }},
        {V2K_PULSESTYLE_DECL, 2, kFixed,
         [](F &f, P &p) { return f.createPulsestyleDecl(p(), p()); }},
        {V2K_SHOWCANCELLED_DECL, 2, kFixed,
         [](F &f, P &p) { return f.createShowcancelledDecl(p(), p()); }},
        {V2K_PATH_DECL, 2, kFixed, [](F &f, P &p) { return f.createPathDecl(p(), p()); }},
        {V2K_EDGE_SENSITIVE_PATH_DECL, 2, kFixed,
         [](F &f, P &p) { return f.createEdgeSensitivePathDecl(p(), p()); }},
        {V2K_STATE_DEPEND_PATH_DECL, 3, kFixed,
         [](F &f, P &p) { return f.createStateDependPathDecl(p(), p(), p()); }},
        {V2K_PATH_DESC, 5, kFixed,
         [](F &f, P &p) { return f.createPathDesc(p(), p(), p(), p(), p()); }},
        {V2K_EDGE_PATH_DESC, 4, kFixed,
         [](F &f, P &p) { return f.createEdgePathDesc(p(), p(), p(), p()); }},
        {V2K_PATH_DELAY, 12, kArray,
         [](F &f, P &p) {
             // This creator takes a plain array and a length. The probes are drawn in a loop, so
             // here value i does hold probe i.
             V2K_Object *values[12];
             for (V2K_Object *&value : values)
                 value = p();
             return f.createPathDelay(values, 12);
         }},
        {V2K_SPECIFY_TERM_DESC, 3, kArray,
         [](F &f, P &p) { return f.createSpecifyTermDesc(p(), p(), p()); }},
        {V2K_TIMING_CHECK_EVENT, 3, kFixed,
         [](F &f, P &p) { return f.createTimingCheckEvent(p(), p(), p()); }},
        {V2K_TIMING_CHECK_COND, 1, kFixed, [](F &f, P &p) { return f.createTimingCheckCond(p()); }},
        {V2K_EDGE_CONTROL_SPEC, 1, kFixed, [](F &f, P &p) { return f.createEdgeControlSpec(p()); }},
        {V2K_GENERATE, 1, kArray, [](F &f, P &p) { return f.createGenerate(p()); }},
        {V2K_GENERATE_IF, 5, kArray,
         [](F &f, P &p) { return f.createGenerateIf(p(), p(), p(), p(), p()); }},
        {V2K_GENERATE_CASE, 3, kArray,
         [](F &f, P &p) { return f.createGenerateCase(p(), p(), p()); }},
        {V2K_GENERATE_FOR, 4, kArray,
         [](F &f, P &p) { return f.createGenerateFor(p(), p(), p(), p()); }},
        {V2K_GENERATE_BLOCK, 3, kArray,
         [](F &f, P &p) { return f.createGenerateBlock(p(), p(), p()); }},
        {V2K_GENERATE_BLOCK_INT, 3, kArray,
         [](F &f, P &p) { return f.createGenerateBlockInt(p(), p(), p()); }},
        {V2K_NAMED_PARAM_ASSIGN, 3, kFixed,
         [](F &f, P &p) { return f.createNamedParamAssign(p(), p(), p()); }},
        {V2K_POS_PARAM_ASSIGN, 2, kFixed,
         [](F &f, P &p) { return f.createPosParamAssign(p(), p()); }},
        {V2K_NAMED_PORT_CONN, 3, kFixed,
         [](F &f, P &p) { return f.createNamedPortConn(p(), p(), p()); }},
        {V2K_POS_PORT_CONN, 2, kFixed, [](F &f, P &p) { return f.createPosPortConn(p(), p()); }},
        {V2K_INSTANTIATION, 5, kFixed,
         [](F &f, P &p) {
             // The null argument stands among real ones to show that the creator accepts a missing
             // object in that position.
             return f.createInstantiation("sub", p(), p(), p(), nullptr, p(), p());
         }},
        {V2K_GATE_INSTANTIATION, 5, kFixed,
         [](F &f, P &p) {
             return f.createGateInstantiation(V2K_KW_AND, p(), p(), p(), nullptr, p(), p());
         }},
        {V2K_CONT_ASSIGN_INT, 4, kFixed,
         [](F &f, P &p) { return f.createContAssignInt(p(), p(), p()); }},
        {V2K_GATE_INSTANTIATION_INT, 5, kFixed,
         [](F &f, P &p) { return f.createGateInstantiationInt(p(), p(), p(), p(), p()); }},
        {V2K_INSTANTIATION_INT, 5, kFixed,
         [](F &f, P &p) { return f.createInstantiationInt("sub", p(), p(), p(), p()); }},
        {V2K_INSTANCE_INT, 2, kFixed,
         [](F &f, P &p) { return f.createInstanceInt(nullptr, p(), p()); }},
        {V2K_ANALOG_BLOCK, 1, kFixed, [](F &f, P &p) { return f.createAnalogBlock(p()); }},
        {V2K_PARAM_DECL_INIT, 3, kFixed,
         [](F &f, P &p) { return f.createParamDeclInit(p(), p(), p()); }},
        {V2K_FROM_RANGE, 2, kFixed,
         [](F &f, P &p) { return f.createFromRange(p(), p(), 1, 0); }},
        {V2K_EXCLUDE_RANGE, 2, kFixed,
         [](F &f, P &p) { return f.createExcludeRange(p(), p(), 0, 1); }},
        {V2K_NATURE, 2, kFixed, [](F &f, P &p) { return f.createNature(p(), p()); }},
        {V2K_DISCIPLINE, 4, kFixed,
         [](F &f, P &p) { return f.createDiscipline(p(), p(), p(), V2K_KW_NONE, p()); }},
        {V2K_NATURE_BINDING_INT, 2, kFixed,
         [](F &f, P &p) { return f.createNatureBindingInt(p(), p()); }},
        {V2K_DOMAIN_BINDING_INT, 1, kFixed,
         [](F &f, P &p) { return f.createDomainBindingInt(p()); }},
        {V2K_BRANCH_DECL, 3, kFixed, [](F &f, P &p) { return f.createBranchDecl(p(), p(), p()); }},
        {V2K_BRANCH_DECL_INT, 0, kFixed,
         [](F &f, P &p) {
             // The items travel in a heap array that passes to the node. They are not children, so
             // the row expects a child count of 0 and the expected order is empty, but the item's
             // three probes must still be deleted with the node.
             auto *items = new V2K_PtrArray(2);
             items->append(f.createBranchDeclItemInt(p(), p(), p()));
             return f.createBranchDeclInt(items);
         }},
        {V2K_BRANCH_DECL_ITEM_INT, 3, kFixed,
         [](F &f, P &p) { return f.createBranchDeclItemInt(p(), p(), p()); }},
        {V2K_BRANCH_CONTRIBUTION, 3, kFixed,
         [](F &f, P &p) { return f.createBranchContribution(p(), p()); }},
        {V2K_INDIRECT_ASSIGN, 3, kFixed,
         [](F &f, P &p) { return f.createIndirectAssign(p(), p()); }},
        {V2K_MATH_FUNC_CALL, 1, kFixed, [](F &f, P &p) { return f.createMathFuncCall(84, p()); }},
        {V2K_ACCESS_FUNC_CALL, 3, kFixed,
         [](F &f, P &p) { return f.createAccessFuncCall(p(), p(), p()); }},
        {V2K_PORT_ACCESS_OP, 2, kFixed | UNARY, [](F &f, P &p) { return f.createPortAccessOp(p()); }},
        {V2K_ANALYSIS_FUNC_CALL, 1, kFixed,
         [](F &f, P &p) { return f.createAnalysisFuncCall(99, p()); }},
        {V2K_ANALOG_OP, 1, kFixed, [](F &f, P &p) { return f.createAnalogOp(104, p()); }},
        {V2K_DRIVER_ACCESS_FUNC, 1, kFixed,
         [](F &f, P &p) { return f.createDriverAccessFunc(119, p()); }},
        {V2K_CONNECT_SPEC, 2, kFixed, [](F &f, P &p) { return f.createConnectSpec(p(), p()); }},
        {V2K_CONNECT_SPEC_ITEM_LIST, 0, kArray,
         [](F &f, P &) { return f.createConnectSpecItemList(); }},
        {V2K_CONNECT_INSERTION, 5, kFixed,
         [](F &f, P &p) { return f.createConnectInsertion(p(), p(), p(), 0, p(), 1, p()); }},
        {V2K_CONNECT_RESOLUTION, 2, kFixed,
         [](F &f, P &p) { return f.createConnectResolution(p(), p()); }},
        {V2K_ANALOG_EVENT_EXPR, 2, kFixed,
         [](F &f, P &p) { return f.createAnalogEventExpr(p(), p()); }},
    };
    // The lists, made empty and filled by appending.
    const std::vector<std::pair<int, std::function<V2K_ArrayNode *(F &)>>> lists = {
        {V2K_PORT_LIST, [](F &f) { return f.createPortList(); }},
        {V2K_PORT_DEF_LIST, [](F &f) { return f.createPortDefList(); }},
        {V2K_DECL_LIST, [](F &f) { return f.createDeclList(); }},
        {V2K_ID_LIST, [](F &f) { return f.createIdList(); }},
        {V2K_ASSIGN_LIST, [](F &f) { return f.createAssignList(); }},
        {V2K_MODULE_ITEM_LIST, [](F &f) { return f.createModuleItemList(); }},
        {V2K_EXPR_LIST, [](F &f) { return f.createExprList(); }},
        {V2K_PARAM_DECL_LIST, [](F &f) { return f.createParamDeclList(); }},
        {V2K_TASK_FUNCTION_DECL_LIST, [](F &f) { return f.createTaskFunctionDeclList(); }},
        {V2K_INDEX_RANGE_LIST, [](F &f) { return f.createIndexRangeList(); }},
        {V2K_RANGE_LIST, [](F &f) { return f.createRangeList(); }},
        {V2K_STMT_LIST, [](F &f) { return f.createStmtList(); }},
        {V2K_GENERATE_ITEM_LIST, [](F &f) { return f.createGenerateItemList(); }},
        {V2K_NAMED_PARAM_ASSIGN_LIST, [](F &f) { return f.createNamedParamAssignList(); }},
        {V2K_POS_PARAM_ASSIGN_LIST, [](F &f) { return f.createPosParamAssignList(); }},
        {V2K_NAMED_PORT_CONN_LIST, [](F &f) { return f.createNamedPortConnList(); }},
        {V2K_POS_PORT_CONN_LIST, [](F &f) { return f.createPosPortConnList(); }},
        {V2K_INSTANCE_LIST_INT, [](F &f) { return f.createInstanceListInt(); }},
        {V2K_SYM_EDGE_LIST, [](F &f) { return f.createSymEdgeList(); }},
        {V2K_CASE_ITEM_LIST, [](F &f) { return f.createCaseItemList(); }},
        {V2K_SPECIFY_ITEM_LIST, [](F &f) { return f.createSpecifyItemList(); }},
        {V2K_PATH_LIST, [](F &f) { return f.createPathList(); }},
        {V2K_EDGE_PATH_LIST, [](F &f) { return f.createEdgePathList(); }},
        {V2K_EVENT_EXPR_LIST, [](F &f) { return f.createEventExprList(); }},
        {V2K_ATTR_SPEC_LIST, [](F &f) { return f.createAttrSpecList(); }},
    };
    // Turns each pair into a row that fills its list with three probes. All of these kinds share
    // the same child count and predicates, so they need nothing but a kind and a creator.
    for (const auto &entry : lists) {
        // Copied out of the pair so that the lambda can hold it by value. The vector of pairs is
        // gone by the time a test runs the row, and a captured reference would dangle.
        std::function<V2K_ArrayNode *(F &)> make = entry.second;
        cases.push_back({entry.first, 3, kList, [make](F &f, P &p) {
                             V2K_ArrayNode *list = make(f);
                             for (int i = 0; i < 3; i++)
                                 list->append(p());
                             // Appending in a loop fixes the numbering: the slots hold probes 0, 1
                             // and 2, so deletion has to record 2, 1, 0.
                             return list;
                         }});
    }
    // Relies on the unary kinds being consecutive from V2K_UNARY_ADD to V2K_UNARY_BITXOR. A kind
    // added between them gets a row by itself, but needs a case in the switch as well.
    for (int kind = V2K_UNARY_ADD; kind <= V2K_UNARY_BITXOR; kind++)
        cases.push_back({kind, 2, kFixed | UNARY, [kind](F &f, P &p) -> V2K_Object * {
                             // Separate statements give the two probes a fixed order, the operand
                             // 0 and the attributes 1, unlike two calls inside one argument list.
                             V2K_Object *operand = p();
                             V2K_Object *attributes = p();
                             switch (kind) {
                             case V2K_UNARY_ADD:
                                 return f.createUnaryAdd(operand, attributes);
                             case V2K_UNARY_SUB:
                                 return f.createUnarySub(operand, attributes);
                             case V2K_UNARY_LOGNOT:
                                 return f.createUnaryLognot(operand, attributes);
                             case V2K_UNARY_BITNOT:
                                 return f.createUnaryBitnot(operand, attributes);
                             case V2K_UNARY_BITAND:
                                 return f.createUnaryBitand(operand, attributes);
                             case V2K_UNARY_BITOR:
                                 return f.createUnaryBitor(operand, attributes);
                             case V2K_UNARY_BITNAND:
                                 return f.createUnaryBitnand(operand, attributes);
                             case V2K_UNARY_BITNOR:
                                 return f.createUnaryBitnor(operand, attributes);
                             case V2K_UNARY_BITXNOR:
                                 return f.createUnaryBitxnor(operand, attributes);
                             // Meant for V2K_UNARY_BITXOR, the one kind of the range without a
                             // case. Another kind landing here would be made as a bitxor, and the
                             // kind check of the first test would then report it.
                             default:
                                 return f.createUnaryBitxor(operand, attributes);
                             }
                         }});
    using Binary = V2K_BinaryOp *(F::*)(V2K_Object *, V2K_Object *, V2K_Object *);
    // Indexed by kind, so the entries must stand in the order of the enumeration from V2K_ADD to
    // V2K_ARSHIFT, one for each kind and with no gaps. Index 0 serves V2K_ADD, and index 1 serves
    // the kind after it with createSub. Two entries swapped would show up as a wrong kind().
    const Binary binary[] = {
        &F::createAdd,          &F::createSub,
        &F::createMul,          &F::createDiv,
        &F::createMod,          &F::createExp,
        &F::createLogequality,  &F::createLoginequality,
        &F::createCaseequality, &F::createCaseinequality,
        &F::createLogand,       &F::createLogor,
        &F::createBitxnor,      &F::createBitxor,
        &F::createBitand,       &F::createBitor,
        &F::createLt,           &F::createGt,
        &F::createLeq,          &F::createGeq,
        &F::createLshift,       &F::createAlshift,
        &F::createRshift,       &F::createArshift,
    };
    for (int kind = V2K_ADD; kind <= V2K_ARSHIFT; kind++) {
        // The member pointer is copied here for the lambda, because the table is a local of this
        // function. The index is not checked, so the table has to be as long as the range of
        // kinds.
        Binary create = binary[kind - V2K_ADD];
        cases.push_back({kind, 3, kFixed | BINARY,
                         [create](F &f, P &p) { return (f.*create)(p(), p(), p()); }});
    }
    return cases;
}

// Takes the session, the factory and the id() helper from the shared tree fixture; it adds no
// state of its own.
class Factory : public TreeTest {};

// For each row the order of steps matters: clear the record, make the object, question it, work
// out the expected order, delete, compare. At the end the kinds that were made are held against
// the whole enumeration.
TEST_F(Factory, EveryKindIsMadeAnswersItselfAndDeletesItsChildrenLastToFirst) {
    std::set<int> made;
    for (const Case &test : allCreators()) {
        const char *name = V2K_KindName(test.mKind);
        Probes probes;
        // Cleared before the object is made, not just before it is deleted, so that a probe the
        // creator drops at once is counted too. Entries left from an earlier case would be mixed
        // up with this one, since the numbers repeat.
        sDeleted.clear();
        V2K_Object *object = test.mMake(factory(), probes);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->kind(), test.mKind) << name;
        EXPECT_EQ(predicates(*object), test.mPredicates) << name;
        // Leaves have no childCount(), and the cast would be wrong for them; the 0 in their rows
        // is therefore not compared.
        if (object->isNode()) {
            EXPECT_EQ(static_cast<V2K_Node *>(object)->childCount(), test.mChildren) << name;
        }
        // A new object stands alone until somebody puts it into a tree.
        EXPECT_EQ(object->getParent(), nullptr) << name;
        std::vector<int> expected;
        // Has to be worked out before the delete, as it walks the living tree.
        expectedOrder(object, expected);
        delete object;
        // Every probe goes, and those among the children go last to first.
        EXPECT_EQ(static_cast<int>(sDeleted.size()), probes.made()) << name;
        // Keeps the deletions that belong to children and drops the rest, whose moment is left
        // open. If the expected order is 1, 0, then records of 2, 1, 0 and of 1, 2, 0 both reduce
        // to 1, 0 and pass.
        std::vector<int> children;
        for (int number : sDeleted)
            if (std::find(expected.begin(), expected.end(), number) != expected.end())
                children.push_back(number);
        EXPECT_EQ(children, expected) << name;
        made.insert(test.mKind);
    }
    // Every kind that has a class: the markers and five named kinds have none.
    const std::set<int> classless = {
        V2K_NAME_BEGIN,
        V2K_ID_BEGIN,
        V2K_VALUE_BEGIN,
        V2K_SCOPE_BEGIN,
        V2K_NODE_BEGIN,
        V2K_ARRAY_BEGIN,
        V2K_ARRAY_END,
        V2K_INTERNAL_NODE,
        V2K_LAST_NODE,
        V2K_DRIVE_DELAY,
        V2K_TASK_FUNCTION_STMT_LIST,
        V2K_INDEX,
        V2K_CLK_IF,
        V2K_ELAB_RESULT,
    };
    // The two sides must differ, so a kind has to be in exactly one of the sets. It fails when it
    // is in neither, as a new kind without a row would be, and also when it is in both, as a
    // listed kind that has since gained a creator would be.
    for (int kind = 0; kind <= V2K_LAST_NODE; kind++)
        EXPECT_NE(made.count(kind) == 1, classless.count(kind) == 1) << V2K_KindName(kind);
}

// The copy has the source's kind and shape all the way down, in new objects.
void expectSameShape(const V2K_Object *inSource, const V2K_Object *inCopy, const char *inName) {
    // The fatal check keeps a null copy from being dereferenced below. Such checks need a function
    // that returns void, and they leave this call only, not the test.
    ASSERT_NE(inCopy, nullptr) << inName;
    // A copy that handed back the source would be deleted twice by the caller.
    EXPECT_NE(inSource, inCopy) << inName;
    EXPECT_EQ(inCopy->kind(), inSource->kind()) << inName;
    EXPECT_EQ(predicates(*inCopy), predicates(*inSource)) << inName;
    // The mark belongs to what is copied and is not simply set anew.
    EXPECT_EQ(inCopy->isMarked(), inSource->isMarked()) << inName;
    // For leaves the checks above are all there is. This includes a select, which is no node, so
    // its select items are not compared here.
    if (!inSource->isNode())
        return;
    auto *source = static_cast<const V2K_Node *>(inSource);
    auto *copy = static_cast<const V2K_Node *>(inCopy);
    // Fatal, because the loop below uses the source's positions to index the copy.
    ASSERT_EQ(copy->childCount(), source->childCount()) << inName;
    // The implicit generate block keeps no location.
    if (source->kind() != V2K_GENERATE_BLOCK_INT) {
        EXPECT_EQ(copy->line(), source->line()) << inName;
    }
    for (size_t i = 0; i < source->childCount(); i++) {
        // An if's fourth member, a system function call's attributes and the members the
        // parser leaves empty are not copied.
        int kind = source->kind();
        // Positions count from 0. An if made from five probes therefore has copies in slots 0, 1,
        // 2 and 4 and nothing in slot 3, and a generate if has copies in 0, 2 and 4.
        bool dropped = (kind == V2K_IF && i == 3) || (kind == V2K_SYS_FUNCTION_CALL && i == 2) ||
                       ((kind == V2K_SYS_TASK_CALL || kind == V2K_GENERATE_CASE) && i == 1) ||
                       (kind == V2K_GENERATE_IF && (i == 1 || i == 3));
        // The empty slot is demanded and not just tolerated: if a copy began to keep one of these
        // members, the test would fail until the condition above is changed.
        if (source->child(i) == nullptr || dropped) {
            EXPECT_EQ(copy->child(i), nullptr) << inName << " child " << i;
            continue;
        }
        // Recursion covers nested nodes, and the parent check after it makes sure the new child
        // hangs on the copy and not on the source.
        expectSameShape(source->child(i), copy->child(i), inName);
        EXPECT_EQ(copy->child(i)->getParent(), copy) << inName;
    }
}

// Runs the same rows as the deletion test, but compares source and copy. The record in sDeleted
// grows here without being read, and the other test clears it for each case, so the tests can run
// in either order.
TEST_F(Factory, EveryKindCopiesToItsOwnKindAndShape) {
    // The grouping kinds the parser expands copy to nothing.
    const std::set<int> none = {V2K_CONT_ASSIGN_INT,      V2K_GATE_INSTANTIATION_INT,
                                V2K_INSTANTIATION_INT,    V2K_NATURE_BINDING_INT,
                                V2K_DOMAIN_BINDING_INT,   V2K_BRANCH_DECL_INT,
                                V2K_BRANCH_DECL_ITEM_INT, V2K_INSTANCE_LIST_INT};
    for (const Case &test : allCreators()) {
        const char *name = V2K_KindName(test.mKind);
        Probes probes;
        V2K_Object *object = test.mMake(factory(), probes);
        // Gives each kind a line of its own, for example 45 for kind 5, so a copy that took its
        // line from anywhere else would show.
        object->setFileAndLine("shape.v", 40 + test.mKind);
        V2K_Object *copy = nullptr;
        // Declarations of names that are no identifiers are reported.
        captured([&] { copy = object->deepCopy(); });
        if (none.count(test.mKind) == 1)
            EXPECT_EQ(copy, nullptr) << name;
        else
            expectSameShape(object, copy, name);
        // For the grouping kinds the copy is null, and deleting null does nothing. Otherwise
        // source and copy are separate trees and both have to be deleted.
        delete copy;
        delete object;
    }
}

// The select array decides the class of the result: with none or an empty one the reference is a
// plain identifier, with items it is a select. Callers must check kind() before they cast to
// V2K_Reference.
TEST_F(Factory, ReferencesAreIdentifiersUntilTheyCarrySelects) {
    V2K_Object *plain = factory().createReference("a", nullptr);
    EXPECT_EQ(plain->kind(), V2K_ID);
    // The number is room to start with and not a count of items, so this array is empty, and it
    // must be treated like a null pointer.
    V2K_PtrArray empty(1);
    V2K_Object *alsoPlain = factory().createReference("a", &empty);
    EXPECT_EQ(alsoPlain->kind(), V2K_ID);
    V2K_PtrArray selects(2);
    selects.append(id("i"));
    selects.append(id("j"));
    // The cast is valid because items were passed. The objects move into the reference in the
    // order they were appended, i at index 0 and j at index 1, with their parent set to it.
    auto *selected = static_cast<V2K_Reference *>(factory().createReference("a", &selects));
    EXPECT_EQ(selected->kind(), V2K_SELECT);
    ASSERT_EQ(selected->getSelectCount(), 2u);
    EXPECT_EQ(selected->getSelect(1)->getParent(), selected);
    EXPECT_STREQ(V2K_NameOf(selected->getSelect(0)), "i");
    delete plain;
    delete alsoPlain;
    // Deleting the reference also deletes i and j; the local array is left with nothing to free
    // for them.
    delete selected;
}

// One kind has two sizes: three slots when both strength and delay are null, five when at least
// one is given. Code that reads children by position has to know which form it has, while the
// named getters work for both.
TEST_F(Factory, AContinuousAssignmentIsShortUnlessItHasAStrengthOrADelay) {
    V2K_ContAssign *shortForm = factory().createContAssign(nullptr, nullptr, id("a"), id("b"));
    EXPECT_EQ(shortForm->childCount(), 3u);
    // The short form has no slots for these two, so the getters must answer null without reaching
    // for them.
    EXPECT_EQ(shortForm->getStrength(), nullptr);
    EXPECT_EQ(shortForm->getDelay(), nullptr);
    V2K_Object *delay = factory().createDelay(id("d"), nullptr, nullptr);
    // A delay alone is enough for the full form. The strength slot then exists but is empty.
    V2K_ContAssign *full = factory().createContAssign(nullptr, delay, id("a"), id("b"));
    EXPECT_EQ(full->kind(), V2K_CONT_ASSIGN);
    EXPECT_EQ(full->childCount(), 5u);
    // The same pointer comes back, so the delay was adopted and not copied. It goes with the
    // assignment and must not be deleted here.
    EXPECT_EQ(full->getDelay(), delay);
    EXPECT_EQ(full->getStrength(), nullptr);
    EXPECT_STREQ(V2K_NameOf(full->getLeft()), "a");
    delete shortForm;
    delete full;
}

// The session's default is taken when an object is made, so the test switches it between creations
// to see both values.
TEST_F(Factory, NewObjectsTakeTheSessionsMarkButKeywordsAreMarked) {
    mSession->setDefaultMark(false);
    V2K_Object *keyword = factory().createKeyword(V2K_KW_REG);
    V2K_Object *name = factory().createId("a");
    V2K_Object *node = factory().createExprList();
    // Keywords are marked even while the default is off.
    EXPECT_TRUE(keyword->isMarked());
    EXPECT_FALSE(name->isMarked());
    EXPECT_FALSE(node->isMarked());
    // The call sets the mark yet returns false, so its result must not be read as the new state;
    // the next line checks that.
    EXPECT_FALSE(node->setMark(true));
    EXPECT_TRUE(node->isMarked());
    mSession->setDefaultMark(true);
    V2K_Object *marked = factory().createExprList();
    EXPECT_TRUE(marked->isMarked());
    // None of the four was put into a tree, so each has to be deleted by itself.
    for (V2K_Object *object : {keyword, name, node, marked})
        delete object;
}

// Making a concatenation from a list moves the items and leaves the list itself to the caller.
TEST_F(Factory, AConcatenationTakesTheItemsOfItsList) {
    V2K_ArrayNode *list = factory().createExprList();
    list->append(id("a"));
    list->append(id("b"));
    V2K_Concat *concat = factory().createConcat(list);
    ASSERT_EQ(concat->childCount(), 2u);
    EXPECT_EQ(concat->child(0)->getParent(), concat);
    // The slots are emptied, so deleting the list does not touch the two identifiers, which now
    // belong to the concatenation. If the pointers stayed behind, the two deletes below would free
    // them twice.
    EXPECT_EQ(list->child(0), nullptr);
    EXPECT_EQ(list->child(1), nullptr);
    delete list;
    delete concat;
}

} // namespace
