// The default node factory: every creator runs the class's constructor on storage from the
// tree's allocator.
#include "verilog_compiler/tree/factory.h"

#include <iterator>

#include "verilog_compiler/front_end/pool_allocator.h"
#include "verilog_compiler/front_end/session.h"

namespace {

using T_UnaryCreator = V2K_UnaryOp *(V2K_NodeFactory::*)(V2K_Object *, V2K_Object *);
using T_BinaryCreator = V2K_BinaryOp *(V2K_NodeFactory::*)(V2K_Object *, V2K_Object *,
                                                           V2K_Object *);

// The creators by kind, from V2K_UNARY_ADD on.
constexpr T_UnaryCreator kUnaryCreators[] = {
    &V2K_NodeFactory::createUnaryAdd,     &V2K_NodeFactory::createUnarySub,
    &V2K_NodeFactory::createUnaryLognot,  &V2K_NodeFactory::createUnaryBitnot,
    &V2K_NodeFactory::createUnaryBitand,  &V2K_NodeFactory::createUnaryBitor,
    &V2K_NodeFactory::createUnaryBitnand, &V2K_NodeFactory::createUnaryBitnor,
    &V2K_NodeFactory::createUnaryBitxnor, &V2K_NodeFactory::createUnaryBitxor,
};
// Checks the number of entries, not their order. With ten creators, V2K_UNARY_BITXOR must equal
// V2K_UNARY_ADD + 9. All entries have the same type, so two swapped rows still compile and would
// silently build the wrong node. Note that xnor sits at index 8, before xor at index 9; a new kind
// needs its row at the same position as its enumerator.
static_assert(V2K_UNARY_BITXOR - V2K_UNARY_ADD + 1 == std::size(kUnaryCreators));

// The creators by kind, from V2K_ADD on.
constexpr T_BinaryCreator kBinaryCreators[] = {
    &V2K_NodeFactory::createAdd,          &V2K_NodeFactory::createSub,
    &V2K_NodeFactory::createMul,          &V2K_NodeFactory::createDiv,
    &V2K_NodeFactory::createMod,          &V2K_NodeFactory::createExp,
    &V2K_NodeFactory::createLogequality,  &V2K_NodeFactory::createLoginequality,
    &V2K_NodeFactory::createCaseequality, &V2K_NodeFactory::createCaseinequality,
    &V2K_NodeFactory::createLogand,       &V2K_NodeFactory::createLogor,
    &V2K_NodeFactory::createBitxnor,      &V2K_NodeFactory::createBitxor,
    &V2K_NodeFactory::createBitand,       &V2K_NodeFactory::createBitor,
    &V2K_NodeFactory::createLt,           &V2K_NodeFactory::createGt,
    &V2K_NodeFactory::createLeq,          &V2K_NodeFactory::createGeq,
    &V2K_NodeFactory::createLshift,       &V2K_NodeFactory::createAlshift,
    &V2K_NodeFactory::createRshift,       &V2K_NodeFactory::createArshift,
};
// The 24 entries cover V2K_ADD up to V2K_ARSHIFT, which must therefore be V2K_ADD + 23. As with
// the unary table, an enumerator added inside this span without a matching row stops the build,
// but a row in the wrong place does not.
static_assert(V2K_ARSHIFT - V2K_ADD + 1 == std::size(kBinaryCreators));

} // namespace

// Looks the session up again on each call, so the result can change when the current session or
// its factory changes. Callers that keep the reference go on using the factory they were first
// given. The result is a reference to an existing object, so the caller does not take ownership.
V2K_NodeFactory &V2K_Factory() {
    // A function-local static is constructed once, on the first call, and then lives until the
    // program ends. That makes the fallback usable during start-up of other static objects and
    // when no session exists.
    static V2K_NodeFactory sDefault;
    V2K_Session *session = V2K_GetSession();
    // The session test has to come first: && stops at a null session, so factory() is not called
    // through a null pointer. A session without a factory of its own falls back to sDefault in the
    // same way as having no session.
    return session != nullptr && session->factory() != nullptr ? *session->factory() : sDefault;
}

// Picks the node class from what the source supplied. With neither strength nor delay the plain
// node is built and the two extra operands are not passed on. For `assign #5 a = b`, inStrength is
// null and inDelay is not, so the strength and delay class is built.
V2K_ContAssign *V2K_NodeFactory::createContAssign(V2K_Object *inStrength, V2K_Object *inDelay,
                                                  V2K_Object *inLeft, V2K_Object *inRight) {
    // Both pointers must be null to take the short form; using || here would drop a delay that
    // comes without a strength, or a strength without a delay.
    if (inStrength == nullptr && inDelay == nullptr)
        return new V2K_ContAssign(inLeft, inRight);
    // One of the two may still be null at this point, and it is handed to the constructor as it
    // is. The return type is V2K_ContAssign, so callers that need the strength or delay have to
    // find out which class they hold.
    return new V2K_ContAssignStrengthDelay(inStrength, inDelay, inLeft, inRight);
}

// Two nodes come out of one call: name and value are first joined in an assignment node, and the
// attribute wraps that. For `(* depth = 4 *)` the attribute's operand is the assignment `depth =
// 4`, not the name. The one-argument overload passes the bare name instead, so code that reads an
// attribute has to handle both shapes.
V2K_AttrSpec *V2K_NodeFactory::createAttrSpec(V2K_Object *inName, V2K_Object *inValue) {
    // The assignment comes from this object's own createAssign rather than a direct new, which
    // keeps both creators on one path: a change to how createAssign builds its node reaches
    // attributes too.
    return new V2K_AttrSpec(createAssign(inName, inValue));
}

V2K_Keyword *V2K_NodeFactory::createKeyword(int inCode) {
    return new V2K_Keyword(inCode);
}

// Builds a V2K_Name, a different class from the V2K_Id that createId makes from the same kind of
// text. The two have the same parameter type, so choosing the wrong creator shows up as a
// different node class, not as a compile error at the argument.
V2K_Name *V2K_NodeFactory::createName(const char *inText) {
    return new V2K_Name(inText);
}

// Makes an identifier from its text, for use where no binding is at hand. The overload below takes
// a binding instead. A bare nullptr argument matches both equally well and does not compile, so a
// null has to carry its type.
V2K_Id *V2K_NodeFactory::createId(const char *inName) {
    return new V2K_Id(inName);
}

V2K_Id *V2K_NodeFactory::createId(V2K_Binding *inBinding) {
    return new V2K_Id(inBinding);
}

// Wraps a constant in a tree node, so a literal can stand wherever a V2K_Object operand is
// expected, for example as either side of createAdd.
V2K_Value *V2K_NodeFactory::createValue(V2K_ConstValue *inValue) {
    return new V2K_Value(inValue);
}

// Wraps a symbol table in a tree node. Creators such as createModule, createTaskDecl and
// createSeqBlock take their scope as a V2K_Object, so a table has to be wrapped in a node before
// it can be passed to them.
V2K_Scope *V2K_NodeFactory::createScope(V2K_SymbolTable *inTable) {
    return new V2K_Scope(inTable);
}

// Returns the base type V2K_UnaryOp although a V2K_UnaryAdd is built. The signature has to match
// T_UnaryCreator exactly, because a pointer to a member with a more specific return type does not
// convert and kUnaryCreators would no longer compile. The same holds for the other unary creators.
V2K_UnaryOp *V2K_NodeFactory::createUnaryAdd(V2K_Object *inOperand, V2K_Object *inAttributes) {
    return new V2K_UnaryAdd(inOperand, inAttributes);
}

V2K_UnaryOp *V2K_NodeFactory::createUnarySub(V2K_Object *inOperand, V2K_Object *inAttributes) {
    return new V2K_UnarySub(inOperand, inAttributes);
}

// Logical `!` yields one truth value for the whole operand, while createUnaryBitnot below stands
// for `~`, which inverts each bit. For the two-bit value 2'b10, `!` gives 0 and `~` gives 2'b01,
// so the two kinds are not interchangeable.
V2K_UnaryOp *V2K_NodeFactory::createUnaryLognot(V2K_Object *inOperand, V2K_Object *inAttributes) {
    return new V2K_UnaryLognot(inOperand, inAttributes);
}

V2K_UnaryOp *V2K_NodeFactory::createUnaryBitnot(V2K_Object *inOperand, V2K_Object *inAttributes) {
    return new V2K_UnaryBitnot(inOperand, inAttributes);
}

// As a unary operator `&` is a reduction: it joins the bits of one operand into a single bit, so
// `&4'b1011` is 0. The two-operand form is createBitand, with its own class and its own kind. The
// unary or, nand, nor, xnor and xor creators are reductions too.
V2K_UnaryOp *V2K_NodeFactory::createUnaryBitand(V2K_Object *inOperand, V2K_Object *inAttributes) {
    return new V2K_UnaryBitand(inOperand, inAttributes);
}

V2K_UnaryOp *V2K_NodeFactory::createUnaryBitor(V2K_Object *inOperand, V2K_Object *inAttributes) {
    return new V2K_UnaryBitor(inOperand, inAttributes);
}

V2K_UnaryOp *V2K_NodeFactory::createUnaryBitnand(V2K_Object *inOperand, V2K_Object *inAttributes) {
    return new V2K_UnaryBitnand(inOperand, inAttributes);
}

V2K_UnaryOp *V2K_NodeFactory::createUnaryBitnor(V2K_Object *inOperand, V2K_Object *inAttributes) {
    return new V2K_UnaryBitnor(inOperand, inAttributes);
}

V2K_UnaryOp *V2K_NodeFactory::createUnaryBitxnor(V2K_Object *inOperand, V2K_Object *inAttributes) {
    return new V2K_UnaryBitxnor(inOperand, inAttributes);
}

V2K_UnaryOp *V2K_NodeFactory::createUnaryBitxor(V2K_Object *inOperand, V2K_Object *inAttributes) {
    return new V2K_UnaryBitxor(inOperand, inAttributes);
}

// The shared return type V2K_BinaryOp and the three V2K_Object parameters are what T_BinaryCreator
// demands, so the signature of each binary creator can change only together with that alias and
// the whole table. Attributes come last, after both operands.
V2K_BinaryOp *V2K_NodeFactory::createAdd(V2K_Object *inLeft, V2K_Object *inRight,
                                         V2K_Object *inAttributes) {
    return new V2K_Add(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createSub(V2K_Object *inLeft, V2K_Object *inRight,
                                         V2K_Object *inAttributes) {
    return new V2K_Sub(inLeft, inRight, inAttributes);
}

// Sits at index 2 of kBinaryCreators, so createBinaryOperator reaches it for the kind two above
// V2K_ADD.
V2K_BinaryOp *V2K_NodeFactory::createMul(V2K_Object *inLeft, V2K_Object *inRight,
                                         V2K_Object *inAttributes) {
    return new V2K_Mul(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createDiv(V2K_Object *inLeft, V2K_Object *inRight,
                                         V2K_Object *inAttributes) {
    return new V2K_Div(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createMod(V2K_Object *inLeft, V2K_Object *inRight,
                                         V2K_Object *inAttributes) {
    return new V2K_Mod(inLeft, inRight, inAttributes);
}

// The class is V2K_ExpOperator, which breaks the naming pattern of its neighbours; a search for a
// class named after the creator will not find it.
V2K_BinaryOp *V2K_NodeFactory::createExp(V2K_Object *inLeft, V2K_Object *inRight,
                                         V2K_Object *inAttributes) {
    return new V2K_ExpOperator(inLeft, inRight, inAttributes);
}

// Stands for `==`, where an x or z bit in an operand can make the result unknown.
// createCaseequality stands for `===`, which compares x and z as ordinary values and gives 0 or 1.
// Thus `1'bx == 1'bx` is x, but `1'bx === 1'bx` is 1.
V2K_BinaryOp *V2K_NodeFactory::createLogequality(V2K_Object *inLeft, V2K_Object *inRight,
                                                 V2K_Object *inAttributes) {
    return new V2K_Logequality(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createLoginequality(V2K_Object *inLeft, V2K_Object *inRight,
                                                   V2K_Object *inAttributes) {
    return new V2K_Loginequality(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createCaseequality(V2K_Object *inLeft, V2K_Object *inRight,
                                                  V2K_Object *inAttributes) {
    return new V2K_Caseequality(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createCaseinequality(V2K_Object *inLeft, V2K_Object *inRight,
                                                    V2K_Object *inAttributes) {
    return new V2K_Caseinequality(inLeft, inRight, inAttributes);
}

// Logical `&&` treats each operand as one truth value, unlike the bitwise node from createBitand.
// With 2'b10 and 2'b01, `&&` gives 1 while `&` gives 2'b00.
V2K_BinaryOp *V2K_NodeFactory::createLogand(V2K_Object *inLeft, V2K_Object *inRight,
                                            V2K_Object *inAttributes) {
    return new V2K_Logand(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createLogor(V2K_Object *inLeft, V2K_Object *inRight,
                                           V2K_Object *inAttributes) {
    return new V2K_Logor(inLeft, inRight, inAttributes);
}

// Comes before createBitxor in the table, the same order as in the unary table. Keep the pair in
// this order when editing either table, since the entry count would not reveal a swap.
V2K_BinaryOp *V2K_NodeFactory::createBitxnor(V2K_Object *inLeft, V2K_Object *inRight,
                                             V2K_Object *inAttributes) {
    return new V2K_Bitxnor(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createBitxor(V2K_Object *inLeft, V2K_Object *inRight,
                                            V2K_Object *inAttributes) {
    return new V2K_Bitxor(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createBitand(V2K_Object *inLeft, V2K_Object *inRight,
                                            V2K_Object *inAttributes) {
    return new V2K_Bitand(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createBitor(V2K_Object *inLeft, V2K_Object *inRight,
                                           V2K_Object *inAttributes) {
    return new V2K_Bitor(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createLt(V2K_Object *inLeft, V2K_Object *inRight,
                                        V2K_Object *inAttributes) {
    return new V2K_Lt(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createGt(V2K_Object *inLeft, V2K_Object *inRight,
                                        V2K_Object *inAttributes) {
    return new V2K_Gt(inLeft, inRight, inAttributes);
}

// The comparison form of `<=`. The same token between a target and a value in a procedural
// statement is a nonblocking assignment, which createNbassign builds, so the caller has to decide
// from context which of the two it has parsed.
V2K_BinaryOp *V2K_NodeFactory::createLeq(V2K_Object *inLeft, V2K_Object *inRight,
                                         V2K_Object *inAttributes) {
    return new V2K_Leq(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createGeq(V2K_Object *inLeft, V2K_Object *inRight,
                                         V2K_Object *inAttributes) {
    return new V2K_Geq(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createLshift(V2K_Object *inLeft, V2K_Object *inRight,
                                            V2K_Object *inAttributes) {
    return new V2K_Lshift(inLeft, inRight, inAttributes);
}

// `<<<` gives the same bits as `<<`, since both fill with zeros from the right. It still has its
// own class and kind, so the tree records which of the two operators was written.
V2K_BinaryOp *V2K_NodeFactory::createAlshift(V2K_Object *inLeft, V2K_Object *inRight,
                                             V2K_Object *inAttributes) {
    return new V2K_Alshift(inLeft, inRight, inAttributes);
}

V2K_BinaryOp *V2K_NodeFactory::createRshift(V2K_Object *inLeft, V2K_Object *inRight,
                                            V2K_Object *inAttributes) {
    return new V2K_Rshift(inLeft, inRight, inAttributes);
}

// `>>>` fills with the sign bit when the result type is signed, where createRshift's `>>` fills
// with zeros. For the signed value 4'sb1000 shifted by 1, `>>>` gives 1100 and `>>` gives 0100.
// This is the last table entry, index 23, and the one the size check is tied to.
V2K_BinaryOp *V2K_NodeFactory::createArshift(V2K_Object *inLeft, V2K_Object *inRight,
                                             V2K_Object *inAttributes) {
    return new V2K_Arshift(inLeft, inRight, inAttributes);
}

// Builds a library from its name alone and leaves the scope to the constructor; the overload below
// lets the caller supply a V2K_Scope.
V2K_Lib *V2K_NodeFactory::createLibrary(const char *inName) {
    return new V2K_Lib(inName);
}

V2K_Lib *V2K_NodeFactory::createLibrary(const char *inName, V2K_Scope *inScope) {
    return new V2K_Lib(inName, inScope);
}

// Builds a V2K_LibFactory but hands it back as a plain V2K_Lib, so callers can use it like the
// result of createLibrary without knowing that it is of another class.
V2K_Lib *V2K_NodeFactory::createLibraryOnDemand(const char *inName) {
    return new V2K_LibFactory(inName);
}

V2K_Protected *V2K_NodeFactory::createProtected(V2K_PtrArray *inLines) {
    return new V2K_Protected(inLines);
}

// Takes the same six arguments in the same order as createModule and also returns V2K_Module, so a
// parser can choose between the two by keyword and go on with one pointer type. The difference
// survives in the class of the node.
V2K_Module *V2K_NodeFactory::createMacromodule(V2K_Object *inName, V2K_Object *inParameters,
                                               V2K_Object *inPorts, V2K_Object *inAttributes,
                                               V2K_Object *inItems, V2K_Object *inScope) {
    return new V2K_Macromodule(inName, inParameters, inPorts, inAttributes, inItems, inScope);
}

V2K_Module *V2K_NodeFactory::createModule(V2K_Object *inName, V2K_Object *inParameters,
                                          V2K_Object *inPorts, V2K_Object *inAttributes,
                                          V2K_Object *inItems, V2K_Object *inScope) {
    return new V2K_Module(inName, inParameters, inPorts, inAttributes, inItems, inScope);
}

// Differs from createModule in its middle arguments: there is no parameter list, and declarations
// and table take the place of the item list. As every argument is a V2K_Object, the compiler will
// not notice if two of them are exchanged.
V2K_PrimitiveDecl *V2K_NodeFactory::createPrimitiveDecl(V2K_Object *inName, V2K_Object *inPorts,
                                                        V2K_Object *inAttributes,
                                                        V2K_Object *inDeclarations,
                                                        V2K_Object *inTable, V2K_Object *inScope) {
    return new V2K_PrimitiveDecl(inName, inPorts, inAttributes, inDeclarations, inTable, inScope);
}

V2K_Table *V2K_NodeFactory::createTable(V2K_Object *inInitial, V2K_Object *inEntries) {
    return new V2K_Table(inInitial, inEntries);
}

// Like the other list creators without parameters, this gets no items from the call, so the caller
// adds them afterwards. Each list has its own class, which lets later code tell a port list from a
// declaration list by type.
V2K_PortList *V2K_NodeFactory::createPortList() {
    return new V2K_PortList();
}

V2K_PortDefList *V2K_NodeFactory::createPortDefList() {
    return new V2K_PortDefList();
}

V2K_Port *V2K_NodeFactory::createPort(V2K_Object *inExpression) {
    return new V2K_Port(inExpression);
}

// Goes with the `.name(expression)` form of a port, where the outer name and the inner expression
// are separate. createPort takes the expression alone.
V2K_NamedPort *V2K_NodeFactory::createNamedPort(V2K_Object *inName, V2K_Object *inExpression) {
    return new V2K_NamedPort(inName, inExpression);
}

V2K_DeclList *V2K_NodeFactory::createDeclList() {
    return new V2K_DeclList();
}

V2K_IdList *V2K_NodeFactory::createIdList() {
    return new V2K_IdList();
}

V2K_AssignList *V2K_NodeFactory::createAssignList() {
    return new V2K_AssignList();
}

V2K_ModuleItemList *V2K_NodeFactory::createModuleItemList() {
    return new V2K_ModuleItemList();
}

V2K_ExprList *V2K_NodeFactory::createExprList() {
    return new V2K_ExprList();
}

V2K_ParamDeclList *V2K_NodeFactory::createParamDeclList() {
    return new V2K_ParamDeclList();
}

V2K_TaskFunctionDeclList *V2K_NodeFactory::createTaskFunctionDeclList() {
    return new V2K_TaskFunctionDeclList();
}

V2K_IndexRangeList *V2K_NodeFactory::createIndexRangeList() {
    return new V2K_IndexRangeList();
}

V2K_RangeList *V2K_NodeFactory::createRangeList() {
    return new V2K_RangeList();
}

// Starts the concatenation from an existing array node. The pointer is not const, so the
// constructor is able to change ioItems; do not count on the source list being unchanged
// afterwards. Use the overload without arguments to begin with no supplied items.
V2K_Concat *V2K_NodeFactory::createConcat(V2K_ArrayNode *ioItems) {
    return new V2K_Concat(ioItems);
}

V2K_Concat *V2K_NodeFactory::createConcat() {
    return new V2K_Concat();
}

V2K_StmtList *V2K_NodeFactory::createStmtList() {
    return new V2K_StmtList();
}

V2K_Generate *V2K_NodeFactory::createGenerate(V2K_Object *inItems) {
    return new V2K_Generate(inItems);
}

V2K_GenerateCase *V2K_NodeFactory::createGenerateCase(V2K_Object *inExpression,
                                                      V2K_Object *inSecond, V2K_Object *inItems) {
    return new V2K_GenerateCase(inExpression, inSecond, inItems);
}

// Five operands in the order condition, second, then, fourth, else. The then branch is the third
// argument and the else branch the fifth, the same positions as in createIf, so a branch passed as
// second or fourth argument ends up in another slot.
V2K_GenerateIf *V2K_NodeFactory::createGenerateIf(V2K_Object *inCondition, V2K_Object *inSecond,
                                                  V2K_Object *inThen, V2K_Object *inFourth,
                                                  V2K_Object *inElse) {
    return new V2K_GenerateIf(inCondition, inSecond, inThen, inFourth, inElse);
}

// Takes the parts in source order, as createFor does for the procedural loop. For `for (i = 0; i <
// 4; i = i + 1)` they are `i = 0`, `i < 4` and `i = i + 1`, followed by the repeated item.
V2K_GenerateFor *V2K_NodeFactory::createGenerateFor(V2K_Object *inInitial, V2K_Object *inCondition,
                                                    V2K_Object *inStep, V2K_Object *inItem) {
    return new V2K_GenerateFor(inInitial, inCondition, inStep, inItem);
}

V2K_GenerateBlock *V2K_NodeFactory::createGenerateBlock(V2K_Object *inName, V2K_Object *inItems,
                                                        V2K_Object *inScope) {
    return new V2K_GenerateBlock(inName, inItems, inScope);
}

V2K_GenerateItemList *V2K_NodeFactory::createGenerateItemList() {
    return new V2K_GenerateItemList();
}

V2K_NamedParamAssignList *V2K_NodeFactory::createNamedParamAssignList() {
    return new V2K_NamedParamAssignList();
}

// Name, value and attributes for an override written `.WIDTH(8)`. The positional form,
// createPosParamAssign, has no name, so its place in the list is what ties it to a parameter and
// the order of appending matters.
V2K_NamedParamAssign *V2K_NodeFactory::createNamedParamAssign(V2K_Object *inName,
                                                              V2K_Object *inValue,
                                                              V2K_Object *inAttributes) {
    return new V2K_NamedParamAssign(inName, inValue, inAttributes);
}

V2K_PosParamAssignList *V2K_NodeFactory::createPosParamAssignList() {
    return new V2K_PosParamAssignList();
}

V2K_PosParamAssign *V2K_NodeFactory::createPosParamAssign(V2K_Object *inValue,
                                                          V2K_Object *inAttributes) {
    return new V2K_PosParamAssign(inValue, inAttributes);
}

V2K_NamedPortConnList *V2K_NodeFactory::createNamedPortConnList() {
    return new V2K_NamedPortConnList();
}

V2K_NamedPortConn *V2K_NodeFactory::createNamedPortConn(V2K_Object *inName,
                                                        V2K_Object *inExpression,
                                                        V2K_Object *inAttributes) {
    return new V2K_NamedPortConn(inName, inExpression, inAttributes);
}

V2K_PosPortConnList *V2K_NodeFactory::createPosPortConnList() {
    return new V2K_PosPortConnList();
}

// Carries no port name. For `u1(a, b)` the first node belongs to the first port and the second to
// the next, so a connection left empty in the source still needs its place in the list.
V2K_PosPortConn *V2K_NodeFactory::createPosPortConn(V2K_Object *inExpression,
                                                    V2K_Object *inAttributes) {
    return new V2K_PosPortConn(inExpression, inAttributes);
}

// This overload names the module by text, the next one by a binding; the remaining six arguments
// are the same. Delay and strength share a single slot here, unlike in createGateInstantiation,
// which takes them apart. The instance is a binding in both overloads.
V2K_Instantiation *
V2K_NodeFactory::createInstantiation(const char *inModuleName, V2K_Object *inParameters,
                                     V2K_Object *inDelayOrStrength, V2K_Object *inAttributes,
                                     V2K_Binding *inInstance, V2K_Object *inRange,
                                     V2K_Object *inConnections) {
    return new V2K_Instantiation(inModuleName, inParameters, inDelayOrStrength, inAttributes,
                                 inInstance, inRange, inConnections);
}

V2K_Instantiation *
V2K_NodeFactory::createInstantiation(V2K_Binding *inModule, V2K_Object *inParameters,
                                     V2K_Object *inDelayOrStrength, V2K_Object *inAttributes,
                                     V2K_Binding *inInstance, V2K_Object *inRange,
                                     V2K_Object *inConnections) {
    return new V2K_Instantiation(inModule, inParameters, inDelayOrStrength, inAttributes,
                                 inInstance, inRange, inConnections);
}

// Holds the instance, range and connections with which createInstantiation and
// createGateInstantiation end their argument lists. That lets several instances after one module
// name, as in `m u1(a), u2(b);`, each have a node of their own.
V2K_InstanceInt *V2K_NodeFactory::createInstanceInt(V2K_Binding *inInstance, V2K_Object *inRange,
                                                    V2K_Object *inConnections) {
    return new V2K_InstanceInt(inInstance, inRange, inConnections);
}

// The order is attributes, strength, delay. createGateInstantiationInt places delay before the
// instances and strength last, and takes the gate as a keyword node rather than an int code, so a
// call cannot be moved from one to the other by renaming it.
V2K_GateInstantiation *V2K_NodeFactory::createGateInstantiation(
    int inGateCode, V2K_Object *inAttributes, V2K_Object *inStrength, V2K_Object *inDelay,
    V2K_Binding *inInstance, V2K_Object *inRange, V2K_Object *inConnections) {
    return new V2K_GateInstantiation(inGateCode, inAttributes, inStrength, inDelay, inInstance,
                                     inRange, inConnections);
}

V2K_InstanceListInt *V2K_NodeFactory::createInstanceListInt() {
    return new V2K_InstanceListInt();
}

V2K_TableSymbol *V2K_NodeFactory::createTableSymbol(char inSymbol) {
    return new V2K_TableSymbol(inSymbol);
}

// Takes the level before and the level after the change as characters. The table entry `(01)`, a
// rise, is createTableEdge('0', '1'); exchanging the two describes a fall.
V2K_TableEdge *V2K_NodeFactory::createTableEdge(char inFrom, char inTo) {
    return new V2K_TableEdge(inFrom, inTo);
}

V2K_SymEdgeList *V2K_NodeFactory::createSymEdgeList() {
    return new V2K_SymEdgeList();
}

V2K_Root *V2K_NodeFactory::createRoot() {
    return new V2K_Root();
}

// Shares its argument order with createOutputDecl and createInoutDecl. Type code and signedness
// are neighbouring ints, so the compiler accepts them exchanged; check the order at each call.
V2K_InputDecl *V2K_NodeFactory::createInputDecl(int inTypeCode, int inSigned, V2K_Object *inRange,
                                                V2K_Object *inAttributes, V2K_Object *inItems) {
    return new V2K_InputDecl(inTypeCode, inSigned, inRange, inAttributes, inItems);
}

V2K_OutputDecl *V2K_NodeFactory::createOutputDecl(int inTypeCode, int inSigned, V2K_Object *inRange,
                                                  V2K_Object *inAttributes, V2K_Object *inItems) {
    return new V2K_OutputDecl(inTypeCode, inSigned, inRange, inAttributes, inItems);
}

V2K_InoutDecl *V2K_NodeFactory::createInoutDecl(int inTypeCode, int inSigned, V2K_Object *inRange,
                                                V2K_Object *inAttributes, V2K_Object *inItems) {
    return new V2K_InoutDecl(inTypeCode, inSigned, inRange, inAttributes, inItems);
}

// The general declaration has three more operands than the port forms: strength and keyword come
// between type code and signedness, and delay follows the range. A call adapted from
// createInputDecl therefore has to be rearranged, not just extended at the end.
V2K_Decl *V2K_NodeFactory::createDecl(int inTypeCode, V2K_Object *inStrength, V2K_Object *inKeyword,
                                      int inSigned, V2K_Object *inRange, V2K_Object *inDelay,
                                      V2K_Object *inAttributes, V2K_Object *inItems) {
    return new V2K_Decl(inTypeCode, inStrength, inKeyword, inSigned, inRange, inDelay, inAttributes,
                        inItems);
}

V2K_SpecparamDecl *V2K_NodeFactory::createSpecparamDecl(V2K_Object *inRange,
                                                        V2K_Object *inAssignments) {
    return new V2K_SpecparamDecl(inRange, inAssignments);
}

// Takes assignments rather than plain items, since a parameter is declared together with its
// value. createLocalparamDecl has the same signature, so the class of the node is what separates a
// local parameter from one that can be overridden. createSpecparamDecl has no type code or
// signedness.
V2K_ParamDecl *V2K_NodeFactory::createParamDecl(int inTypeCode, int inSigned, V2K_Object *inRange,
                                                V2K_Object *inAssignments) {
    return new V2K_ParamDecl(inTypeCode, inSigned, inRange, inAssignments);
}

V2K_LocalparamDecl *V2K_NodeFactory::createLocalparamDecl(int inTypeCode, int inSigned,
                                                          V2K_Object *inRange,
                                                          V2K_Object *inAssignments) {
    return new V2K_LocalparamDecl(inTypeCode, inSigned, inRange, inAssignments);
}

V2K_GenvarDecl *V2K_NodeFactory::createGenvarDecl(V2K_Object *inItems) {
    return new V2K_GenvarDecl(inItems);
}

V2K_EventDecl *V2K_NodeFactory::createEventDecl(V2K_Object *inItems) {
    return new V2K_EventDecl(inItems);
}

V2K_ArrayId *V2K_NodeFactory::createArrayId(V2K_Object *inId, V2K_Object *inDimensions) {
    return new V2K_ArrayId(inId, inDimensions);
}

V2K_TaskDecl *V2K_NodeFactory::createTaskDecl(int inAutomatic, V2K_Object *inName,
                                              V2K_Object *inPorts, V2K_Object *inAttributes,
                                              V2K_Object *inDeclarations, V2K_Object *inBody,
                                              V2K_Object *inScope) {
    return new V2K_TaskDecl(inAutomatic, inName, inPorts, inAttributes, inDeclarations, inBody,
                            inScope);
}

// Begins with three ints in a row: automatic, type code, signedness. They convert to one another
// without a warning, so their order needs care. From the name on, the operands follow
// createTaskDecl, which has no return type or range and so starts with automatic alone.
V2K_FunctionDecl *V2K_NodeFactory::createFunctionDecl(int inAutomatic, int inTypeCode, int inSigned,
                                                      V2K_Object *inRange, V2K_Object *inName,
                                                      V2K_Object *inPorts, V2K_Object *inAttributes,
                                                      V2K_Object *inDeclarations,
                                                      V2K_Object *inBody, V2K_Object *inScope) {
    return new V2K_FunctionDecl(inAutomatic, inTypeCode, inSigned, inRange, inName, inPorts,
                                inAttributes, inDeclarations, inBody, inScope);
}

// For bounds already known as numbers; the overload below takes expression nodes. createRange(7,
// 0) and even createRange(0, 0) choose this one, because a literal 0 matches an integer better
// than a pointer. To pass two absent expressions to the other overload, use nullptr and not 0.
V2K_Range *V2K_NodeFactory::createRange(int32_t inLeft, int32_t inRight) {
    return new V2K_Range(inLeft, inRight);
}

V2K_Range *V2K_NodeFactory::createRange(V2K_Object *inLeft, V2K_Object *inRight) {
    return new V2K_Range(inLeft, inRight);
}

// The second operand is a width, not a bound. On a vector declared [15:0], `[8 +: 4]` covers bits
// 11 down to 8, so the operands are 8 and 4. createSubcolonRange counts downwards: `[11 -: 4]`
// covers the same bits from the other end.
V2K_AddcolonRange *V2K_NodeFactory::createAddcolonRange(V2K_Object *inBase, V2K_Object *inWidth) {
    return new V2K_AddcolonRange(inBase, inWidth);
}

V2K_SubcolonRange *V2K_NodeFactory::createSubcolonRange(V2K_Object *inBase, V2K_Object *inWidth) {
    return new V2K_SubcolonRange(inBase, inWidth);
}

// Has the same parameter list as createReference but builds another class. Both come in a form
// with the name as text and a form with a binding, and both take the select array as const, so the
// constructor receives it for reading.
V2K_Select *V2K_NodeFactory::createSelect(const char *inName, const V2K_PtrArray *inSelects) {
    return new V2K_Select(inName, inSelects);
}

V2K_Select *V2K_NodeFactory::createSelect(V2K_Binding *inBinding, const V2K_PtrArray *inSelects) {
    return new V2K_Select(inBinding, inSelects);
}

V2K_Reference *V2K_NodeFactory::createReference(const char *inName, const V2K_PtrArray *inSelects) {
    return new V2K_Reference(inName, inSelects);
}

V2K_Reference *V2K_NodeFactory::createReference(V2K_Binding *inBinding,
                                                const V2K_PtrArray *inSelects) {
    return new V2K_Reference(inBinding, inSelects);
}

// The count comes first, as in the source: `{4{a}}` has the count 4 and the concatenation `{a}`.
V2K_MultConcat *V2K_NodeFactory::createMultConcat(V2K_Object *inCount, V2K_Object *inConcat) {
    return new V2K_MultConcat(inCount, inConcat);
}

V2K_MintypemaxExpr *V2K_NodeFactory::createMintypemaxExpr(V2K_Object *inMin, V2K_Object *inTyp,
                                                          V2K_Object *inMax) {
    return new V2K_MintypemaxExpr(inMin, inTyp, inMax);
}

// Operands follow the source order of `c ? t : f`, with attributes last. Exchanging the two
// branches still compiles and inverts the choice.
V2K_QuestionColon *V2K_NodeFactory::createQuestionColon(V2K_Object *inCondition, V2K_Object *inTrue,
                                                        V2K_Object *inFalse,
                                                        V2K_Object *inAttributes) {
    return new V2K_QuestionColon(inCondition, inTrue, inFalse, inAttributes);
}

// Builds the node for `<=` as a statement, kept apart from createAssign's `=` because a
// nonblocking assignment updates its target later in the time step. In `a <= b; b <= a;` the two
// values are exchanged, whereas with `=` both end up equal to b.
V2K_Nbassign *V2K_NodeFactory::createNbassign(V2K_Object *inLeft, V2K_Object *inRight) {
    return new V2K_Nbassign(inLeft, inRight);
}

// Besides direct callers, the two-argument createAttrSpec uses this to join an attribute's name
// and value, so an assignment node can appear below an attribute and not just as a statement.
V2K_Assign *V2K_NodeFactory::createAssign(V2K_Object *inLeft, V2K_Object *inRight) {
    return new V2K_Assign(inLeft, inRight);
}

// The procedural continuous form, `assign q = d` inside a procedural block. It stays in force
// until a createDeassign statement ends it, as createForce is ended by createRelease. The
// module-level `assign` goes through createContAssign instead.
V2K_ProcAssign *V2K_NodeFactory::createProcAssign(V2K_Object *inLeft, V2K_Object *inRight) {
    return new V2K_ProcAssign(inLeft, inRight);
}

V2K_Deassign *V2K_NodeFactory::createDeassign(V2K_Object *inTarget) {
    return new V2K_Deassign(inTarget);
}

V2K_Force *V2K_NodeFactory::createForce(V2K_Object *inLeft, V2K_Object *inRight) {
    return new V2K_Force(inLeft, inRight);
}

V2K_Release *V2K_NodeFactory::createRelease(V2K_Object *inTarget) {
    return new V2K_Release(inTarget);
}

// Attributes come before the body here, while createInitial takes the body alone.
V2K_Always *V2K_NodeFactory::createAlways(V2K_Object *inAttributes, V2K_Object *inBody) {
    return new V2K_Always(inAttributes, inBody);
}

V2K_Initial *V2K_NodeFactory::createInitial(V2K_Object *inBody) {
    return new V2K_Initial(inBody);
}

// The then branch is the third argument and the else branch the fifth, with inReserved between
// them. Leaving out the fourth argument is a compile error, but putting the else branch there is
// not.
V2K_If *V2K_NodeFactory::createIf(V2K_Object *inCondition, V2K_Object *inAttributes,
                                  V2K_Object *inThen, V2K_Object *inReserved, V2K_Object *inElse) {
    return new V2K_If(inCondition, inAttributes, inThen, inReserved, inElse);
}

V2K_Case *V2K_NodeFactory::createCase(V2K_Object *inExpression, V2K_Object *inAttributes,
                                      V2K_Object *inItems) {
    return new V2K_Case(inExpression, inAttributes, inItems);
}

// Returns V2K_Case, as createCase and createCasez do, so the three can share one path in a parser.
// Which matching rule applies is held by the class: casez treats z bits as don't-care, and casex
// treats both x and z that way.
V2K_Case *V2K_NodeFactory::createCasex(V2K_Object *inExpression, V2K_Object *inAttributes,
                                       V2K_Object *inItems) {
    return new V2K_Casex(inExpression, inAttributes, inItems);
}

V2K_Case *V2K_NodeFactory::createCasez(V2K_Object *inExpression, V2K_Object *inAttributes,
                                       V2K_Object *inItems) {
    return new V2K_Casez(inExpression, inAttributes, inItems);
}

V2K_CaseItemList *V2K_NodeFactory::createCaseItemList() {
    return new V2K_CaseItemList();
}

V2K_CaseItem *V2K_NodeFactory::createCaseItem(V2K_Object *inLabels, V2K_Object *inBody) {
    return new V2K_CaseItem(inLabels, inBody);
}

V2K_SeqBlock *V2K_NodeFactory::createSeqBlock(V2K_Object *inName, V2K_Object *inAttributes,
                                              V2K_Object *inDeclarations, V2K_Object *inStatements,
                                              V2K_Object *inScope) {
    return new V2K_SeqBlock(inName, inAttributes, inDeclarations, inStatements, inScope);
}

// Has the same five operands as createSeqBlock. The difference between statements run one after
// the other and statements started together lies in the class of the node alone.
V2K_Fork *V2K_NodeFactory::createFork(V2K_Object *inName, V2K_Object *inAttributes,
                                      V2K_Object *inDeclarations, V2K_Object *inStatements,
                                      V2K_Object *inScope) {
    return new V2K_Fork(inName, inAttributes, inDeclarations, inStatements, inScope);
}

V2K_SpecifyBlock *V2K_NodeFactory::createSpecifyBlock(V2K_Object *inItems) {
    return new V2K_SpecifyBlock(inItems);
}

V2K_SpecifyItemList *V2K_NodeFactory::createSpecifyItemList() {
    return new V2K_SpecifyItemList();
}

// Attributes come second and arguments third, the reverse of createFunctionCall just below. All
// parameters are V2K_Object pointers, so copying the order from one to the other compiles and puts
// the arguments where the attributes belong.
V2K_TaskCall *V2K_NodeFactory::createTaskCall(V2K_Object *inName, V2K_Object *inAttributes,
                                              V2K_Object *inArguments) {
    return new V2K_TaskCall(inName, inAttributes, inArguments);
}

V2K_FunctionCall *V2K_NodeFactory::createFunctionCall(V2K_Object *inName, V2K_Object *inArguments,
                                                      V2K_Object *inAttributes) {
    return new V2K_FunctionCall(inName, inArguments, inAttributes);
}

V2K_PlaSysTaskCall *V2K_NodeFactory::createPlaSysTaskCall(V2K_Object *inName,
                                                          V2K_Object *inArguments) {
    return new V2K_PlaSysTaskCall(inName, inArguments);
}

// Arguments are second here but third in createSysTaskCall, the same turn of order as between
// createFunctionCall and createTaskCall. Check the position when a call is changed from the
// function form to the task form.
V2K_SysFunctionCall *V2K_NodeFactory::createSysFunctionCall(V2K_Object *inName,
                                                            V2K_Object *inArguments,
                                                            V2K_Object *inThird) {
    return new V2K_SysFunctionCall(inName, inArguments, inThird);
}

V2K_SysTaskCall *V2K_NodeFactory::createSysTaskCall(V2K_Object *inName, V2K_Object *inSecond,
                                                    V2K_Object *inArguments) {
    return new V2K_SysTaskCall(inName, inSecond, inArguments);
}

V2K_SystemTimingCheck *V2K_NodeFactory::createSystemTimingCheck(V2K_Object *inName,
                                                                V2K_Object *inArguments) {
    return new V2K_SystemTimingCheck(inName, inArguments);
}

// For table rows with two fields, such as `0 1 : 1`. A row with a state, such as `0 1 : ? : 1`,
// needs createSequentialEntry, which takes the current state before the next one.
V2K_CombinationalEntry *V2K_NodeFactory::createCombinationalEntry(V2K_Object *inInputs,
                                                                  V2K_Object *inOutput) {
    return new V2K_CombinationalEntry(inInputs, inOutput);
}

V2K_SequentialEntry *V2K_NodeFactory::createSequentialEntry(V2K_Object *inInputs,
                                                            V2K_Object *inCurrent,
                                                            V2K_Object *inNext) {
    return new V2K_SequentialEntry(inInputs, inCurrent, inNext);
}

V2K_PulsestyleDecl *V2K_NodeFactory::createPulsestyleDecl(V2K_Object *inKeyword,
                                                          V2K_Object *inTerminals) {
    return new V2K_PulsestyleDecl(inKeyword, inTerminals);
}

V2K_ShowcancelledDecl *V2K_NodeFactory::createShowcancelledDecl(V2K_Object *inKeyword,
                                                                V2K_Object *inTerminals) {
    return new V2K_ShowcancelledDecl(inKeyword, inTerminals);
}

V2K_PathDecl *V2K_NodeFactory::createPathDecl(V2K_Object *inDescription, V2K_Object *inDelay) {
    return new V2K_PathDecl(inDescription, inDelay);
}

V2K_EdgeSensitivePathDecl *V2K_NodeFactory::createEdgeSensitivePathDecl(V2K_Object *inDescription,
                                                                        V2K_Object *inDelay) {
    return new V2K_EdgeSensitivePathDecl(inDescription, inDelay);
}

// Takes a finished path as its last operand, so the path node has to be created first and is then
// wrapped with its condition.
V2K_StateDependPathDecl *V2K_NodeFactory::createStateDependPathDecl(V2K_Object *inKeyword,
                                                                    V2K_Object *inCondition,
                                                                    V2K_Object *inPath) {
    return new V2K_StateDependPathDecl(inKeyword, inCondition, inPath);
}

V2K_PathList *V2K_NodeFactory::createPathList() {
    return new V2K_PathList();
}

V2K_EdgePathList *V2K_NodeFactory::createEdgePathList() {
    return new V2K_EdgePathList();
}

V2K_PathDesc *V2K_NodeFactory::createPathDesc(V2K_Object *inEdge, V2K_Object *inInputs,
                                              V2K_Object *inPolarity, V2K_Object *inConnection,
                                              V2K_Object *inOutputs) {
    return new V2K_PathDesc(inEdge, inInputs, inPolarity, inConnection, inOutputs);
}

// Has no polarity operand, unlike createPathDesc. In `(posedge clk => (q +: d))` the polarity
// belongs to the inner part `q +: d`, for which createSpecifyTermDesc takes terminal, polarity and
// data in that order.
V2K_EdgePathDesc *V2K_NodeFactory::createEdgePathDesc(V2K_Object *inEdge, V2K_Object *inInputs,
                                                      V2K_Object *inConnection,
                                                      V2K_Object *inOutput) {
    return new V2K_EdgePathDesc(inEdge, inInputs, inConnection, inOutput);
}

// Takes a plain array with its length, since a path can have several delay values. inCount must
// not exceed the number of pointers in inValues: for `(2, 3)` it is 2.
V2K_PathDelay *V2K_NodeFactory::createPathDelay(V2K_Object *const *inValues, size_t inCount) {
    return new V2K_PathDelay(inValues, inCount);
}

V2K_SpecifyTermDesc *V2K_NodeFactory::createSpecifyTermDesc(V2K_Object *inTerminal,
                                                            V2K_Object *inPolarity,
                                                            V2K_Object *inData) {
    return new V2K_SpecifyTermDesc(inTerminal, inPolarity, inData);
}

V2K_TimingCheckEvent *V2K_NodeFactory::createTimingCheckEvent(V2K_Object *inEdge,
                                                              V2K_Object *inTerminal,
                                                              V2K_Object *inCondition) {
    return new V2K_TimingCheckEvent(inEdge, inTerminal, inCondition);
}

V2K_TimingCheckCond *V2K_NodeFactory::createTimingCheckCond(V2K_Object *inExpression) {
    return new V2K_TimingCheckCond(inExpression);
}

V2K_EdgeControlSpec *V2K_NodeFactory::createEdgeControlSpec(V2K_Object *inDescriptors) {
    return new V2K_EdgeControlSpec(inDescriptors);
}

// The parts are in source order: initial assignment, condition, step, body. Initial and step are
// both assignments in Verilog, so exchanging them would give a well-formed tree with another
// meaning.
V2K_For *V2K_NodeFactory::createFor(V2K_Object *inInitial, V2K_Object *inCondition,
                                    V2K_Object *inStep, V2K_Object *inBody) {
    return new V2K_For(inInitial, inCondition, inStep, inBody);
}

V2K_While *V2K_NodeFactory::createWhile(V2K_Object *inCondition, V2K_Object *inBody) {
    return new V2K_While(inCondition, inBody);
}

V2K_Forever *V2K_NodeFactory::createForever(V2K_Object *inBody) {
    return new V2K_Forever(inBody);
}

V2K_Repeat *V2K_NodeFactory::createRepeat(V2K_Object *inCount, V2K_Object *inBody) {
    return new V2K_Repeat(inCount, inBody);
}

V2K_Disable *V2K_NodeFactory::createDisable(V2K_Object *inTarget) {
    return new V2K_Disable(inTarget);
}

V2K_Wait *V2K_NodeFactory::createWait(V2K_Object *inCondition, V2K_Object *inBody) {
    return new V2K_Wait(inCondition, inBody);
}

// Built before createRepeatControlExpr, which takes the control as its first operand. For `a =
// repeat (3) @(posedge clk) b` the inner event control comes first, then the count 3 is joined to
// it here, and last the pair is joined to `b`.
V2K_RepeatControl *V2K_NodeFactory::createRepeatControl(V2K_Object *inCount,
                                                        V2K_Object *inControl) {
    return new V2K_RepeatControl(inCount, inControl);
}

V2K_RepeatControlExpr *V2K_NodeFactory::createRepeatControlExpr(V2K_Object *inControl,
                                                                V2K_Object *inExpression) {
    return new V2K_RepeatControlExpr(inControl, inExpression);
}

// Three values in the order of the source, so `#(1, 2, 3)` is rise 1, fall 2 and turn-off 3.
// createDelayControl takes one value and serves procedural delays such as `#5`.
V2K_Delay *V2K_NodeFactory::createDelay(V2K_Object *inRise, V2K_Object *inFall,
                                        V2K_Object *inTurnOff) {
    return new V2K_Delay(inRise, inFall, inTurnOff);
}

V2K_DelayControl *V2K_NodeFactory::createDelayControl(V2K_Object *inValue) {
    return new V2K_DelayControl(inValue);
}

// For a delay inside an assignment, as in `a = #5 b`, where the control is tied to the right-hand
// expression. createDelayControlStmt is for `#5 a = b;`, where it stands before a whole statement.
// The choice matters: the first samples b before waiting, the second after.
V2K_DelayControlExpr *V2K_NodeFactory::createDelayControlExpr(V2K_Object *inControl,
                                                              V2K_Object *inExpression) {
    return new V2K_DelayControlExpr(inControl, inExpression);
}

V2K_DelayControlStmt *V2K_NodeFactory::createDelayControlStmt(V2K_Object *inControl,
                                                              V2K_Object *inStatement) {
    return new V2K_DelayControlStmt(inControl, inStatement);
}

V2K_EventExpr *V2K_NodeFactory::createEventExpr(V2K_Object *inEdge, V2K_Object *inExpression) {
    return new V2K_EventExpr(inEdge, inExpression);
}

V2K_EventExprList *V2K_NodeFactory::createEventExprList() {
    return new V2K_EventExprList();
}

V2K_EventControl *V2K_NodeFactory::createEventControl(V2K_Object *inEvent) {
    return new V2K_EventControl(inEvent);
}

// The event counterpart of createDelayControlExpr: `a = @(posedge clk) b` reads b first and then
// waits. `@(posedge clk) a = b;` waits first and belongs to createEventControlStmt.
V2K_EventControlExpr *V2K_NodeFactory::createEventControlExpr(V2K_Object *inControl,
                                                              V2K_Object *inExpression) {
    return new V2K_EventControlExpr(inControl, inExpression);
}

V2K_EventControlStmt *V2K_NodeFactory::createEventControlStmt(V2K_Object *inControl,
                                                              V2K_Object *inStatement) {
    return new V2K_EventControlStmt(inControl, inStatement);
}

V2K_Defparam *V2K_NodeFactory::createDefparam(V2K_Object *inAssignments) {
    return new V2K_Defparam(inAssignments);
}

V2K_EventTrigger *V2K_NodeFactory::createEventTrigger(V2K_Object *inEvent) {
    return new V2K_EventTrigger(inEvent);
}

V2K_AttrInstance *V2K_NodeFactory::createAttrInstance(V2K_Object *inSpecs) {
    return new V2K_AttrInstance(inSpecs);
}

V2K_AttrSpecList *V2K_NodeFactory::createAttrSpecList() {
    return new V2K_AttrSpecList();
}

// Passes the name straight to the attribute without an assignment node around it, as for `(*
// full_case *)`. Use the two-argument overload when a value is given.
V2K_AttrSpec *V2K_NodeFactory::createAttrSpec(V2K_Object *inName) {
    return new V2K_AttrSpec(inName);
}

V2K_ChargeStrenght *V2K_NodeFactory::createChargeStrenght(V2K_Object *inKeyword) {
    return new V2K_ChargeStrenght(inKeyword);
}

V2K_DriveStrength *V2K_NodeFactory::createDriveStrength(V2K_Object *inStrength0,
                                                        V2K_Object *inStrength1) {
    return new V2K_DriveStrength(inStrength0, inStrength1);
}

// The one creator here that makes no tree node. It returns the standard pool allocator through the
// V2K_Allocator base type, which lets callers work without naming the pool class.
V2K_Allocator *V2K_NodeFactory::createAllocator() {
    return V2K_PoolAllocator::createStandard();
}

V2K_AnalogBlock *V2K_NodeFactory::createAnalogBlock(V2K_Object *inStatement) {
    return new V2K_AnalogBlock(inStatement);
}

V2K_ParamDeclInit *V2K_NodeFactory::createParamDeclInit(V2K_Object *inName, V2K_Object *inValue,
                                                        V2K_Object *inConstraints) {
    return new V2K_ParamDeclInit(inName, inValue, inConstraints);
}

// Bounds come first as a pair, then the two flags, low before high each time. A Verilog-A range
// `[0:10)` includes 0 and excludes 10, so the low flag is 0 and the high flag is 1.
V2K_FromRange *V2K_NodeFactory::createFromRange(V2K_Object *inLow, V2K_Object *inHigh,
                                                int inLowOpen, int inHighOpen) {
    return new V2K_FromRange(inLow, inHigh, inLowOpen, inHighOpen);
}

// For excluding a single value, as in `exclude 5`. The overload with four arguments excludes an
// interval and orders its bounds and flags like createFromRange.
V2K_ExcludeRange *V2K_NodeFactory::createExcludeRange(V2K_Object *inValue) {
    return new V2K_ExcludeRange(inValue);
}

V2K_ExcludeRange *V2K_NodeFactory::createExcludeRange(V2K_Object *inLow, V2K_Object *inHigh,
                                                      int inLowOpen, int inHighOpen) {
    return new V2K_ExcludeRange(inLow, inHigh, inLowOpen, inHighOpen);
}

V2K_Nature *V2K_NodeFactory::createNature(V2K_Object *inName, V2K_Object *inParent) {
    return new V2K_Nature(inName, inParent);
}

// The domain is a plain int between two node operands, so unlike its neighbours it cannot be
// exchanged with one of them unnoticed. Potential comes before flow.
V2K_Discipline *V2K_NodeFactory::createDiscipline(V2K_Object *inName, V2K_Object *inPotential,
                                                  V2K_Object *inFlow, int inDomain,
                                                  V2K_Object *inOverrides) {
    return new V2K_Discipline(inName, inPotential, inFlow, inDomain, inOverrides);
}

V2K_NetDisciplineDecl *V2K_NodeFactory::createNetDisciplineDecl(V2K_Object *inDiscipline,
                                                                V2K_Object *inRange,
                                                                V2K_Object *inItems) {
    return new V2K_NetDisciplineDecl(inDiscipline, inRange, inItems);
}

V2K_GroundDecl *V2K_NodeFactory::createGroundDecl(V2K_Object *inRange, V2K_Object *inItems) {
    return new V2K_GroundDecl(inRange, inItems);
}

V2K_WrealDecl *V2K_NodeFactory::createWrealDecl(V2K_Object *inItems) {
    return new V2K_WrealDecl(inItems);
}

V2K_BranchDecl *V2K_NodeFactory::createBranchDecl(V2K_Object *inFirst, V2K_Object *inSecond,
                                                  V2K_Object *inNames) {
    return new V2K_BranchDecl(inFirst, inSecond, inNames);
}

// Corresponds to `V(a, b) <+ expression`: the access on the left, then the contributed value.
// Contributions to the same branch add up, so this must not be replaced by an assignment node,
// where the last value wins.
V2K_BranchContribution *V2K_NodeFactory::createBranchContribution(V2K_Object *inAccess,
                                                                  V2K_Object *inExpression) {
    return new V2K_BranchContribution(inAccess, inExpression);
}

V2K_IndirectAssign *V2K_NodeFactory::createIndirectAssign(V2K_Object *inTarget,
                                                          V2K_Object *inEquation) {
    return new V2K_IndirectAssign(inTarget, inEquation);
}

// Has room for two operands after the access name, as in `V(a, b)`. The order is significant,
// since V(a, b) is the negative of V(b, a).
V2K_AccessFuncCall *V2K_NodeFactory::createAccessFuncCall(V2K_Object *inName, V2K_Object *inFirst,
                                                          V2K_Object *inSecond) {
    return new V2K_AccessFuncCall(inName, inFirst, inSecond);
}

V2K_PortAccessOp *V2K_NodeFactory::createPortAccessOp(V2K_Object *inTerminal) {
    return new V2K_PortAccessOp(inTerminal);
}

// This creator and the next three take the same pair of an int code and arguments but build
// different classes. A code passed to the wrong one of them still compiles, so choose the creator
// together with the code.
V2K_AnalysisFuncCall *V2K_NodeFactory::createAnalysisFuncCall(int inCode, V2K_Object *inArguments) {
    return new V2K_AnalysisFuncCall(inCode, inArguments);
}

V2K_MathFuncCall *V2K_NodeFactory::createMathFuncCall(int inCode, V2K_Object *inArguments) {
    return new V2K_MathFuncCall(inCode, inArguments);
}

V2K_AnalogOp *V2K_NodeFactory::createAnalogOp(int inCode, V2K_Object *inArguments) {
    return new V2K_AnalogOp(inCode, inArguments);
}

V2K_DriverAccessFunc *V2K_NodeFactory::createDriverAccessFunc(int inCode, V2K_Object *inArguments) {
    return new V2K_DriverAccessFunc(inCode, inArguments);
}

V2K_AnalogFuncDecl *V2K_NodeFactory::createAnalogFuncDecl(int inTypeCode, V2K_Object *inName,
                                                          V2K_Object *inDeclarations,
                                                          V2K_Object *inBody, V2K_Object *inScope) {
    return new V2K_AnalogFuncDecl(inTypeCode, inName, inDeclarations, inBody, inScope);
}

// Five operands against createModule's six: there is no attributes argument between ports and
// items. The return type is V2K_ConnectModule, not V2K_Module as for createMacromodule.
V2K_ConnectModule *V2K_NodeFactory::createConnectModule(V2K_Object *inName,
                                                        V2K_Object *inParameters,
                                                        V2K_Object *inPorts, V2K_Object *inItems,
                                                        V2K_Object *inScope) {
    return new V2K_ConnectModule(inName, inParameters, inPorts, inItems, inScope);
}

V2K_ConnectSpec *V2K_NodeFactory::createConnectSpec(V2K_Object *inName, V2K_Object *inItems) {
    return new V2K_ConnectSpec(inName, inItems);
}

V2K_ConnectSpecItemList *V2K_NodeFactory::createConnectSpecItemList() {
    return new V2K_ConnectSpecItemList();
}

// Each direction int stands directly before the node it goes with, and the first pair precedes the
// second. Moving one pair means moving both of its parts, or a direction will be joined to the
// other node.
V2K_ConnectInsertion *V2K_NodeFactory::createConnectInsertion(
    V2K_Object *inModule, V2K_Object *inKeyword, V2K_Object *inParameters, int inFirstDirection,
    V2K_Object *inFirst, int inSecondDirection, V2K_Object *inSecond) {
    return new V2K_ConnectInsertion(inModule, inKeyword, inParameters, inFirstDirection, inFirst,
                                    inSecondDirection, inSecond);
}

V2K_ConnectResolution *V2K_NodeFactory::createConnectResolution(V2K_Object *inDisciplines,
                                                                V2K_Object *inResolved) {
    return new V2K_ConnectResolution(inDisciplines, inResolved);
}

V2K_AnalogEventExpr *V2K_NodeFactory::createAnalogEventExpr(V2K_Object *inKeyword,
                                                            V2K_Object *inArguments) {
    return new V2K_AnalogEventExpr(inKeyword, inArguments);
}

// Returns the general V2K_GenerateBlock although the node is a V2K_GenerateBlockInt, so it fits
// wherever the result of createGenerateBlock does, with the same three arguments.
V2K_GenerateBlock *V2K_NodeFactory::createGenerateBlockInt(V2K_Object *inName, V2K_Object *inItems,
                                                           V2K_Object *inScope) {
    return new V2K_GenerateBlockInt(inName, inItems, inScope);
}

// Takes a whole list of assignments under one strength and delay, as in `assign #5 a = b, c = d;`.
// createContAssign handles one left and right pair. No class is chosen here: a null strength and a
// null delay lead to the same V2K_ContAssignInt.
V2K_ContAssignInt *V2K_NodeFactory::createContAssignInt(V2K_Object *inStrength, V2K_Object *inDelay,
                                                        V2K_Object *inAssignments) {
    return new V2K_ContAssignInt(inStrength, inDelay, inAssignments);
}

V2K_GateInstantiationInt *V2K_NodeFactory::createGateInstantiationInt(V2K_Object *inKeyword,
                                                                      V2K_Object *inAttributes,
                                                                      V2K_Object *inDelay,
                                                                      V2K_Object *inInstances,
                                                                      V2K_Object *inStrength) {
    return new V2K_GateInstantiationInt(inKeyword, inAttributes, inDelay, inInstances, inStrength);
}

// Instances arrive together in one operand instead of the separate instance, range and connections
// of createInstantiation. Attributes are third here but fourth there, and strength is last, so the
// argument lists do not line up.
V2K_InstantiationInt *V2K_NodeFactory::createInstantiationInt(const char *inModuleName,
                                                              V2K_Object *inParameters,
                                                              V2K_Object *inAttributes,
                                                              V2K_Object *inInstances,
                                                              V2K_Object *inStrength) {
    return new V2K_InstantiationInt(inModuleName, inParameters, inAttributes, inInstances,
                                    inStrength);
}

V2K_NatureBindingInt *V2K_NodeFactory::createNatureBindingInt(V2K_Object *inKeyword,
                                                              V2K_Object *inNature) {
    return new V2K_NatureBindingInt(inKeyword, inNature);
}

V2K_DomainBindingInt *V2K_NodeFactory::createDomainBindingInt(V2K_Object *inKeyword) {
    return new V2K_DomainBindingInt(inKeyword);
}

// Takes a pointer array rather than a tree node, unlike most creators around it.
// createBranchDeclItemInt makes a node from two terminals and one name, while createBranchDecl
// takes the terminals with a names operand.
V2K_BranchDeclInt *V2K_NodeFactory::createBranchDeclInt(V2K_PtrArray *inItems) {
    return new V2K_BranchDeclInt(inItems);
}

V2K_BranchDeclItemInt *V2K_NodeFactory::createBranchDeclItemInt(V2K_Object *inFirst,
                                                                V2K_Object *inSecond,
                                                                V2K_Object *inName) {
    return new V2K_BranchDeclItemInt(inFirst, inSecond, inName);
}

// Lets a caller that holds an operator kind build the node without a switch. inKind must lie
// between V2K_UNARY_ADD and V2K_UNARY_BITXOR, since its distance from the first is used directly
// as the table index: V2K_UNARY_ADD gives 0 and createUnaryAdd, V2K_UNARY_BITXOR gives 9 and
// createUnaryBitxor.
V2K_UnaryOp *V2K_NodeFactory::createUnaryOperator(int inKind, V2K_Object *inOperand,
                                                  V2K_Object *inAttributes) {
    // The ->* call runs the chosen member on this object, so a creator that is virtual and
    // overridden in a derived factory is reached through the table as well.
    return (this->*kUnaryCreators[inKind - V2K_UNARY_ADD])(inOperand, inAttributes);
}

// The binary counterpart, valid for kinds from V2K_ADD to V2K_ARSHIFT. A kind 16 above V2K_ADD
// picks entry 16, createLt. Unary and binary kinds have separate bases and tables, so a unary kind
// must not be passed here even if the operator's symbol is the same, as with `-` or `&`.
V2K_BinaryOp *V2K_NodeFactory::createBinaryOperator(int inKind, V2K_Object *inLeft,
                                                    V2K_Object *inRight, V2K_Object *inAttributes) {
    return (this->*kBinaryCreators[inKind - V2K_ADD])(inLeft, inRight, inAttributes);
}
