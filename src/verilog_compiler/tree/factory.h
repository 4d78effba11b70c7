// The node factory: the one place where tree objects are made. The parser, the library code,
// the constructors that need helper nodes and the deep copy all create through the factory the
// session holds, so that a different factory replaces every creation at once. Each creator
// takes the node's members in the class's construction order; every node passed in becomes a
// child of the new node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "verilog_compiler/tree/ams.h"
#include "verilog_compiler/tree/declarations.h"
#include "verilog_compiler/tree/expressions.h"
#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/module_items.h"
#include "verilog_compiler/tree/modules.h"
#include "verilog_compiler/tree/statements.h"

// Forward declarations are enough here because the two types appear in this header as pointers
// alone. A derived factory that narrows the return type of createAllocator needs the full
// definition of its own allocator class, since a covariant return type must be complete and derive
// from V2K_Allocator.
class V2K_Allocator;
class V2K_ConstValue;

// A derived factory replaces a creator by overriding it with the same parameter list. Several
// names are overloaded, such as createId, createRange and createSelect, and overriding one
// overload hides its siblings for calls made through the derived type. Calls through
// V2K_NodeFactory & still see the whole set. Mark overrides with the override keyword, or a slip
// in a long parameter list adds a new function that the tree code does not call.
class V2K_NodeFactory {
public:
    // Has to be declared because the deleted copy constructor below stops the compiler from
    // supplying a default constructor.
    V2K_NodeFactory() = default;
    // Virtual so that a derived factory can be destroyed through a pointer to this base.
    virtual ~V2K_NodeFactory() = default;
    // Copying is deleted so that a derived factory cannot be sliced into a plain V2K_NodeFactory,
    // which would quietly bring the base creators back. Declaring the copy operations also leaves
    // the class without implicit moves, so a factory has to be passed by reference or pointer.
    V2K_NodeFactory(const V2K_NodeFactory &) = delete;
    V2K_NodeFactory &operator=(const V2K_NodeFactory &) = delete;

    // Takes a code, not text. Other creators receive the resulting node as an inKeyword or inEdge
    // argument, while those with an inTypeCode or inCode parameter want the bare int.
    virtual V2K_Keyword *createKeyword(int inCode);
    virtual V2K_Name *createName(const char *inText);
    // Makes an identifier from its text, while the overload below starts from a binding. Both
    // parameters are pointers, so a literal nullptr is ambiguous between the two and has to be
    // cast to the type that is meant.
    virtual V2K_Id *createId(const char *inName);
    virtual V2K_Id *createId(V2K_Binding *inBinding);
    virtual V2K_Value *createValue(V2K_ConstValue *inValue);
    // Turns a symbol table into a node, so that a scope can be handed to the module, block, task
    // and function creators, which take it as a V2K_Object in their last parameter, inScope.
    virtual V2K_Scope *createScope(V2K_SymbolTable *inTable);
    // The ten unary creators share one return type, so the static type does not tell which
    // operator a node stands for; the choice of creator does. The attributes come after the
    // operand.
    virtual V2K_UnaryOp *createUnaryAdd(V2K_Object *inOperand, V2K_Object *inAttributes);
    virtual V2K_UnaryOp *createUnarySub(V2K_Object *inOperand, V2K_Object *inAttributes);
    virtual V2K_UnaryOp *createUnaryLognot(V2K_Object *inOperand, V2K_Object *inAttributes);
    virtual V2K_UnaryOp *createUnaryBitnot(V2K_Object *inOperand, V2K_Object *inAttributes);
    virtual V2K_UnaryOp *createUnaryBitand(V2K_Object *inOperand, V2K_Object *inAttributes);
    virtual V2K_UnaryOp *createUnaryBitor(V2K_Object *inOperand, V2K_Object *inAttributes);
    virtual V2K_UnaryOp *createUnaryBitnand(V2K_Object *inOperand, V2K_Object *inAttributes);
    virtual V2K_UnaryOp *createUnaryBitnor(V2K_Object *inOperand, V2K_Object *inAttributes);
    virtual V2K_UnaryOp *createUnaryBitxnor(V2K_Object *inOperand, V2K_Object *inAttributes);
    virtual V2K_UnaryOp *createUnaryBitxor(V2K_Object *inOperand, V2K_Object *inAttributes);
    // The binary creators, from here to createArshift, take left, right and then attributes. All
    // three are V2K_Object pointers, so swapped operands compile without a warning: a - b has to
    // be createSub(a, b, attributes), and the reverse order yields b - a.
    virtual V2K_BinaryOp *createAdd(V2K_Object *inLeft, V2K_Object *inRight,
                                    V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createSub(V2K_Object *inLeft, V2K_Object *inRight,
                                    V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createMul(V2K_Object *inLeft, V2K_Object *inRight,
                                    V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createDiv(V2K_Object *inLeft, V2K_Object *inRight,
                                    V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createMod(V2K_Object *inLeft, V2K_Object *inRight,
                                    V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createExp(V2K_Object *inLeft, V2K_Object *inRight,
                                    V2K_Object *inAttributes);
    // Verilog keeps == apart from ===: with an x or z bit in an operand the first can give x,
    // while the second compares such bits literally and gives 0 or 1. The two pairs therefore have
    // their own creators and must not be folded into one.
    virtual V2K_BinaryOp *createLogequality(V2K_Object *inLeft, V2K_Object *inRight,
                                            V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createLoginequality(V2K_Object *inLeft, V2K_Object *inRight,
                                              V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createCaseequality(V2K_Object *inLeft, V2K_Object *inRight,
                                             V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createCaseinequality(V2K_Object *inLeft, V2K_Object *inRight,
                                               V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createLogand(V2K_Object *inLeft, V2K_Object *inRight,
                                       V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createLogor(V2K_Object *inLeft, V2K_Object *inRight,
                                      V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createBitxnor(V2K_Object *inLeft, V2K_Object *inRight,
                                        V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createBitxor(V2K_Object *inLeft, V2K_Object *inRight,
                                       V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createBitand(V2K_Object *inLeft, V2K_Object *inRight,
                                       V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createBitor(V2K_Object *inLeft, V2K_Object *inRight,
                                      V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createLt(V2K_Object *inLeft, V2K_Object *inRight,
                                   V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createGt(V2K_Object *inLeft, V2K_Object *inRight,
                                   V2K_Object *inAttributes);
    // Verilog writes less-or-equal and the nonblocking assignment with the same token, <=. The
    // caller has to decide from the context: in an expression it calls this creator, and for a
    // statement such as q <= d it calls createNbassign, whose result is not a V2K_BinaryOp.
    virtual V2K_BinaryOp *createLeq(V2K_Object *inLeft, V2K_Object *inRight,
                                    V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createGeq(V2K_Object *inLeft, V2K_Object *inRight,
                                    V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createLshift(V2K_Object *inLeft, V2K_Object *inRight,
                                       V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createAlshift(V2K_Object *inLeft, V2K_Object *inRight,
                                        V2K_Object *inAttributes);
    // The two right shifts differ for signed values. Shifting the signed 8-bit value 10000000
    // right by 2 gives 00100000 with >> and 11100000 with >>>, so the caller must keep the two
    // tokens apart.
    virtual V2K_BinaryOp *createRshift(V2K_Object *inLeft, V2K_Object *inRight,
                                       V2K_Object *inAttributes);
    virtual V2K_BinaryOp *createArshift(V2K_Object *inLeft, V2K_Object *inRight,
                                        V2K_Object *inAttributes);
    // The unary operator of kind V2K_UNARY_ADD to V2K_UNARY_BITXOR, and the binary operator of
    // kind V2K_ADD to V2K_ARSHIFT, through the creator of that kind.
    V2K_UnaryOp *createUnaryOperator(int inKind, V2K_Object *inOperand, V2K_Object *inAttributes);
    // Not virtual, unlike the creators it forwards to. A derived factory changes an operator by
    // overriding that operator's own creator, and calls by kind then pick up the change as well. A
    // new binary kind needs both a creator and a place in this dispatch.
    V2K_BinaryOp *createBinaryOperator(int inKind, V2K_Object *inLeft, V2K_Object *inRight,
                                       V2K_Object *inAttributes);
    // The overloads differ in whether the caller supplies the scope. Passing it needs a V2K_Scope,
    // not just any V2K_Object as in the module creators.
    virtual V2K_Lib *createLibrary(const char *inName);
    virtual V2K_Lib *createLibrary(const char *inName, V2K_Scope *inScope);
    // Returns the same static type as createLibrary, so code that holds a V2K_Lib cannot tell from
    // its type which of the creators made it.
    virtual V2K_Lib *createLibraryOnDemand(const char *inName);
    virtual V2K_Protected *createProtected(V2K_PtrArray *inLines);
    // Has the same six parameters and the same return type as createModule. The choice between the
    // two creators is what records the macromodule keyword, so a caller that picks the wrong one
    // gets no compile error.
    virtual V2K_Module *createMacromodule(V2K_Object *inName, V2K_Object *inParameters,
                                          V2K_Object *inPorts, V2K_Object *inAttributes,
                                          V2K_Object *inItems, V2K_Object *inScope);
    virtual V2K_Module *createModule(V2K_Object *inName, V2K_Object *inParameters,
                                     V2K_Object *inPorts, V2K_Object *inAttributes,
                                     V2K_Object *inItems, V2K_Object *inScope);
    // The ports come second here, where createModule has its parameters, because a Verilog
    // primitive has no parameter list. The arguments are untyped V2K_Object pointers, so a call
    // copied from createModule has to be reordered by hand.
    virtual V2K_PrimitiveDecl *createPrimitiveDecl(V2K_Object *inName, V2K_Object *inPorts,
                                                   V2K_Object *inAttributes,
                                                   V2K_Object *inDeclarations, V2K_Object *inTable,
                                                   V2K_Object *inScope);
    // The initial statement goes before the entries, in source order. Verilog allows one in
    // sequential primitives; their rows come from createSequentialEntry, and those of
    // combinational primitives from createCombinationalEntry.
    virtual V2K_Table *createTable(V2K_Object *inInitial, V2K_Object *inEntries);
    // The list creators without parameters take no items, so the caller makes the list first and
    // adds the items afterwards. Lists with similar content still have separate types, as with
    // V2K_PortList and V2K_PortDefList, and one cannot stand in for the other.
    virtual V2K_PortList *createPortList();
    virtual V2K_PortDefList *createPortDefList();
    virtual V2K_Port *createPort(V2K_Object *inExpression);
    // For a port written .name(expression), where the outer name differs from what it connects to
    // inside the module. A port without an outer name goes through createPort.
    virtual V2K_NamedPort *createNamedPort(V2K_Object *inName, V2K_Object *inExpression);
    virtual V2K_DeclList *createDeclList();
    virtual V2K_IdList *createIdList();
    virtual V2K_AssignList *createAssignList();
    virtual V2K_ModuleItemList *createModuleItemList();
    virtual V2K_ExprList *createExprList();
    virtual V2K_ParamDeclList *createParamDeclList();
    virtual V2K_TaskFunctionDeclList *createTaskFunctionDeclList();
    virtual V2K_IndexRangeList *createIndexRangeList();
    virtual V2K_RangeList *createRangeList();
    // The array is passed as non-const, so a caller should not count on its contents being
    // unchanged after the call. The overload without a parameter starts a concatenation with no
    // items given.
    virtual V2K_Concat *createConcat(V2K_ArrayNode *ioItems);
    virtual V2K_Concat *createConcat();
    virtual V2K_StmtList *createStmtList();
    virtual V2K_Generate *createGenerate(V2K_Object *inItems);
    // The items are the third argument, after inSecond. Giving them as the second still compiles,
    // because the parameters all have the same type.
    virtual V2K_GenerateCase *createGenerateCase(V2K_Object *inExpression, V2K_Object *inSecond,
                                                 V2K_Object *inItems);
    // The else branch is the fifth argument, not the fourth: the then branch and the else branch
    // are separated by inFourth. createIf is laid out in the same way, with a slot between its two
    // branches.
    virtual V2K_GenerateIf *createGenerateIf(V2K_Object *inCondition, V2K_Object *inSecond,
                                             V2K_Object *inThen, V2K_Object *inFourth,
                                             V2K_Object *inElse);
    virtual V2K_GenerateFor *createGenerateFor(V2K_Object *inInitial, V2K_Object *inCondition,
                                               V2K_Object *inStep, V2K_Object *inItem);
    virtual V2K_GenerateBlock *createGenerateBlock(V2K_Object *inName, V2K_Object *inItems,
                                                   V2K_Object *inScope);
    virtual V2K_GenerateItemList *createGenerateItemList();
    virtual V2K_NamedParamAssignList *createNamedParamAssignList();
    // Named and positional parameter assignments have separate node and list types, in line with
    // Verilog, which does not let one instantiation mix the two forms. The port connections below
    // are split in the same way.
    virtual V2K_NamedParamAssign *createNamedParamAssign(V2K_Object *inName, V2K_Object *inValue,
                                                         V2K_Object *inAttributes);
    virtual V2K_PosParamAssignList *createPosParamAssignList();
    virtual V2K_PosParamAssign *createPosParamAssign(V2K_Object *inValue, V2K_Object *inAttributes);
    virtual V2K_NamedPortConnList *createNamedPortConnList();
    virtual V2K_NamedPortConn *createNamedPortConn(V2K_Object *inName, V2K_Object *inExpression,
                                                   V2K_Object *inAttributes);
    virtual V2K_PosPortConnList *createPosPortConnList();
    virtual V2K_PosPortConn *createPosPortConn(V2K_Object *inExpression, V2K_Object *inAttributes);
    // Makes one instance of a module known by its text, while the overload below takes a binding.
    // A literal nullptr as the first argument fits both and does not compile. The delay and the
    // strength share one parameter, so a caller cannot pass both separately. The instance is a
    // V2K_Binding, unlike the names given as V2K_Object elsewhere.
    virtual V2K_Instantiation *
    createInstantiation(const char *inModuleName, V2K_Object *inParameters,
                        V2K_Object *inDelayOrStrength, V2K_Object *inAttributes,
                        V2K_Binding *inInstance, V2K_Object *inRange, V2K_Object *inConnections);
    virtual V2K_Instantiation *createInstantiation(V2K_Binding *inModule, V2K_Object *inParameters,
                                                   V2K_Object *inDelayOrStrength,
                                                   V2K_Object *inAttributes,
                                                   V2K_Binding *inInstance, V2K_Object *inRange,
                                                   V2K_Object *inConnections);
    // Carries what differs between the instances of one statement: the binding, the range and the
    // connections, the same three that end createInstantiation. For sub u1(a), u2(b); there are
    // two such nodes, while the module name and the parameters are shared.
    virtual V2K_InstanceInt *createInstanceInt(V2K_Binding *inInstance, V2K_Object *inRange,
                                               V2K_Object *inConnections);
    // The order differs from createInstantiation: the attributes come before strength and delay
    // here, and after them there. The gate is given as an int code, while
    // createGateInstantiationInt takes a keyword node.
    virtual V2K_GateInstantiation *
    createGateInstantiation(int inGateCode, V2K_Object *inAttributes, V2K_Object *inStrength,
                            V2K_Object *inDelay, V2K_Binding *inInstance, V2K_Object *inRange,
                            V2K_Object *inConnections);
    virtual V2K_InstanceListInt *createInstanceListInt();
    // Takes the character as written in the table, so the symbol 0 is passed as '0' and not as the
    // number 0, which would compile too.
    virtual V2K_TableSymbol *createTableSymbol(char inSymbol);
    // The characters follow the order of the transition: the table entry (01) is
    // createTableEdge('0', '1'), and swapping them describes the falling edge (10).
    virtual V2K_TableEdge *createTableEdge(char inFrom, char inTo);
    virtual V2K_SymEdgeList *createSymEdgeList();
    virtual V2K_Root *createRoot();
    // The type code and the signed flag are adjacent ints, so swapping them is not caught by the
    // compiler. The three port direction creators share this parameter list.
    virtual V2K_InputDecl *createInputDecl(int inTypeCode, int inSigned, V2K_Object *inRange,
                                           V2K_Object *inAttributes, V2K_Object *inItems);
    virtual V2K_OutputDecl *createOutputDecl(int inTypeCode, int inSigned, V2K_Object *inRange,
                                             V2K_Object *inAttributes, V2K_Object *inItems);
    virtual V2K_InoutDecl *createInoutDecl(int inTypeCode, int inSigned, V2K_Object *inRange,
                                           V2K_Object *inAttributes, V2K_Object *inItems);
    // The signed flag is the fourth argument here, after strength and keyword, and not the second
    // as in the port declarations. The delay sits between range and attributes.
    virtual V2K_Decl *createDecl(int inTypeCode, V2K_Object *inStrength, V2K_Object *inKeyword,
                                 int inSigned, V2K_Object *inRange, V2K_Object *inDelay,
                                 V2K_Object *inAttributes, V2K_Object *inItems);
    virtual V2K_SpecparamDecl *createSpecparamDecl(V2K_Object *inRange, V2K_Object *inAssignments);
    // Parameters and local parameters take the same arguments but give different node types,
    // because Verilog lets an instantiation override the first and not the second. Neither creator
    // takes attributes.
    virtual V2K_ParamDecl *createParamDecl(int inTypeCode, int inSigned, V2K_Object *inRange,
                                           V2K_Object *inAssignments);
    virtual V2K_LocalparamDecl *createLocalparamDecl(int inTypeCode, int inSigned,
                                                     V2K_Object *inRange,
                                                     V2K_Object *inAssignments);
    virtual V2K_GenvarDecl *createGenvarDecl(V2K_Object *inItems);
    virtual V2K_EventDecl *createEventDecl(V2K_Object *inItems);
    // Holds the dimensions that follow a name, as opposed to the range before it. In reg [7:0] mem
    // [0:255]; the range [7:0] goes to createDecl and applies to the whole item list, while
    // [0:255] belongs to mem alone and goes here.
    virtual V2K_ArrayId *createArrayId(V2K_Object *inId, V2K_Object *inDimensions);
    virtual V2K_TaskDecl *createTaskDecl(int inAutomatic, V2K_Object *inName, V2K_Object *inPorts,
                                         V2K_Object *inAttributes, V2K_Object *inDeclarations,
                                         V2K_Object *inBody, V2K_Object *inScope);
    // Begins with three ints in a row, which the compiler cannot tell apart: automatic, type code,
    // signed. The type code, the signed flag and the range describe the returned value, so they
    // come before the name, as in the source.
    virtual V2K_FunctionDecl *createFunctionDecl(int inAutomatic, int inTypeCode, int inSigned,
                                                 V2K_Object *inRange, V2K_Object *inName,
                                                 V2K_Object *inPorts, V2K_Object *inAttributes,
                                                 V2K_Object *inDeclarations, V2K_Object *inBody,
                                                 V2K_Object *inScope);
    // For bounds already known as numbers: [7:0] is createRange(7, 0). The left bound may be the
    // smaller one, as in [0:7]. Take care with a literal 0 next to a node pointer: createRange(0,
    // node) picks the overload below and passes a null left bound, not the number zero.
    virtual V2K_Range *createRange(int32_t inLeft, int32_t inRight);
    virtual V2K_Range *createRange(V2K_Object *inLeft, V2K_Object *inRight);
    // The second argument is a width, not a bound. On a vector declared [15:0], [8 +: 4] selects
    // bits 11 to 8, and [8 -: 4], made by createSubcolonRange, selects bits 8 to 5. The base may
    // vary at run time, so such a select cannot in general be turned into a createRange pair.
    virtual V2K_AddcolonRange *createAddcolonRange(V2K_Object *inBase, V2K_Object *inWidth);
    virtual V2K_SubcolonRange *createSubcolonRange(V2K_Object *inBase, V2K_Object *inWidth);
    // The array of selects is const, so the creator cannot add to it or empty it through this
    // pointer. createReference takes the same arguments for a different node type, and both have a
    // name and a binding overload, which makes a literal nullptr as the first argument ambiguous.
    virtual V2K_Select *createSelect(const char *inName, const V2K_PtrArray *inSelects);
    virtual V2K_Select *createSelect(V2K_Binding *inBinding, const V2K_PtrArray *inSelects);
    virtual V2K_Reference *createReference(const char *inName, const V2K_PtrArray *inSelects);
    virtual V2K_Reference *createReference(V2K_Binding *inBinding, const V2K_PtrArray *inSelects);
    // The count comes first, as in the source: {4{a}} passes 4 and then the inner concatenation
    // {a}.
    virtual V2K_MultConcat *createMultConcat(V2K_Object *inCount, V2K_Object *inConcat);
    virtual V2K_MintypemaxExpr *createMintypemaxExpr(V2K_Object *inMin, V2K_Object *inTyp,
                                                     V2K_Object *inMax);
    virtual V2K_QuestionColon *createQuestionColon(V2K_Object *inCondition, V2K_Object *inTrue,
                                                   V2K_Object *inFalse, V2K_Object *inAttributes);
    virtual V2K_Nbassign *createNbassign(V2K_Object *inLeft, V2K_Object *inRight);
    virtual V2K_Assign *createAssign(V2K_Object *inLeft, V2K_Object *inRight);
    // Strength and delay come before the two sides, unlike in the other assignment creators. One
    // node holds one assignment, so assign a = b, c = d; needs two; createContAssignInt takes the
    // assignments as a group.
    virtual V2K_ContAssign *createContAssign(V2K_Object *inStrength, V2K_Object *inDelay,
                                             V2K_Object *inLeft, V2K_Object *inRight);
    virtual V2K_ProcAssign *createProcAssign(V2K_Object *inLeft, V2K_Object *inRight);
    // Undoes a procedural assign, as createRelease undoes a force. Both take the target alone,
    // since these statements have no right-hand side.
    virtual V2K_Deassign *createDeassign(V2K_Object *inTarget);
    virtual V2K_Force *createForce(V2K_Object *inLeft, V2K_Object *inRight);
    virtual V2K_Release *createRelease(V2K_Object *inTarget);
    virtual V2K_Always *createAlways(V2K_Object *inAttributes, V2K_Object *inBody);
    virtual V2K_Initial *createInitial(V2K_Object *inBody);
    // The else branch is the fifth argument. For if (a) b; else c; the order is a, attributes, b,
    // inReserved, c, and passing c fourth compiles but puts it in the reserved slot.
    virtual V2K_If *createIf(V2K_Object *inCondition, V2K_Object *inAttributes, V2K_Object *inThen,
                             V2K_Object *inReserved, V2K_Object *inElse);
    // case, casex and casez share one return type and one parameter list, so the creator called is
    // what sets them apart. They differ in which bits count as don't-care: none for case, z for
    // casez, x and z for casex.
    virtual V2K_Case *createCase(V2K_Object *inExpression, V2K_Object *inAttributes,
                                 V2K_Object *inItems);
    virtual V2K_Case *createCasex(V2K_Object *inExpression, V2K_Object *inAttributes,
                                  V2K_Object *inItems);
    virtual V2K_Case *createCasez(V2K_Object *inExpression, V2K_Object *inAttributes,
                                  V2K_Object *inItems);
    virtual V2K_CaseItemList *createCaseItemList();
    virtual V2K_CaseItem *createCaseItem(V2K_Object *inLabels, V2K_Object *inBody);
    // Takes the same arguments as createFork, with the declarations before the statements.
    // Exchanging those two is not caught by the compiler.
    virtual V2K_SeqBlock *createSeqBlock(V2K_Object *inName, V2K_Object *inAttributes,
                                         V2K_Object *inDeclarations, V2K_Object *inStatements,
                                         V2K_Object *inScope);
    virtual V2K_Fork *createFork(V2K_Object *inName, V2K_Object *inAttributes,
                                 V2K_Object *inDeclarations, V2K_Object *inStatements,
                                 V2K_Object *inScope);
    virtual V2K_SpecifyBlock *createSpecifyBlock(V2K_Object *inItems);
    virtual V2K_SpecifyItemList *createSpecifyItemList();
    // Attributes come before the arguments here but after them in createFunctionCall just below.
    // Both are V2K_Object pointers, so a call copied from one to the other has to be reordered.
    virtual V2K_TaskCall *createTaskCall(V2K_Object *inName, V2K_Object *inAttributes,
                                         V2K_Object *inArguments);
    virtual V2K_FunctionCall *createFunctionCall(V2K_Object *inName, V2K_Object *inArguments,
                                                 V2K_Object *inAttributes);
    virtual V2K_PlaSysTaskCall *createPlaSysTaskCall(V2K_Object *inName, V2K_Object *inArguments);
    // The arguments are second here and third in createSysTaskCall, a difference the compiler does
    // not check.
    virtual V2K_SysFunctionCall *createSysFunctionCall(V2K_Object *inName, V2K_Object *inArguments,
                                                       V2K_Object *inThird);
    virtual V2K_SysTaskCall *createSysTaskCall(V2K_Object *inName, V2K_Object *inSecond,
                                               V2K_Object *inArguments);
    virtual V2K_SystemTimingCheck *createSystemTimingCheck(V2K_Object *inName,
                                                           V2K_Object *inArguments);
    virtual V2K_CombinationalEntry *createCombinationalEntry(V2K_Object *inInputs,
                                                             V2K_Object *inOutput);
    virtual V2K_SequentialEntry *createSequentialEntry(V2K_Object *inInputs, V2K_Object *inCurrent,
                                                       V2K_Object *inNext);
    virtual V2K_PulsestyleDecl *createPulsestyleDecl(V2K_Object *inKeyword,
                                                     V2K_Object *inTerminals);
    virtual V2K_ShowcancelledDecl *createShowcancelledDecl(V2K_Object *inKeyword,
                                                           V2K_Object *inTerminals);
    virtual V2K_PathDecl *createPathDecl(V2K_Object *inDescription, V2K_Object *inDelay);
    virtual V2K_EdgeSensitivePathDecl *createEdgeSensitivePathDecl(V2K_Object *inDescription,
                                                                   V2K_Object *inDelay);
    // Wraps a path declaration that is already built, so the caller makes inPath first and then
    // adds the keyword and the condition to it.
    virtual V2K_StateDependPathDecl *
    createStateDependPathDecl(V2K_Object *inKeyword, V2K_Object *inCondition, V2K_Object *inPath);
    virtual V2K_PathList *createPathList();
    virtual V2K_EdgePathList *createEdgePathList();
    virtual V2K_PathDesc *createPathDesc(V2K_Object *inEdge, V2K_Object *inInputs,
                                         V2K_Object *inPolarity, V2K_Object *inConnection,
                                         V2K_Object *inOutputs);
    // Has no polarity, unlike createPathDesc, and its output is a single description. The polarity
    // and the data source of an edge-sensitive path go into createSpecifyTermDesc, for example (q
    // +: d) with q as terminal and d as data.
    virtual V2K_EdgePathDesc *createEdgePathDesc(V2K_Object *inEdge, V2K_Object *inInputs,
                                                 V2K_Object *inConnection, V2K_Object *inOutput);
    // The caller must pass a count that matches the array, as the pointer carries no length.
    // Verilog allows 1, 2, 3, 6 or 12 delay values for a path. The const lets the creator read the
    // entries but not replace them.
    virtual V2K_PathDelay *createPathDelay(V2K_Object *const *inValues, size_t inCount);
    virtual V2K_SpecifyTermDesc *createSpecifyTermDesc(V2K_Object *inTerminal,
                                                       V2K_Object *inPolarity, V2K_Object *inData);
    // The parts follow the source order: posedge clk &&& en gives the edge posedge, the terminal
    // clk and the condition en.
    virtual V2K_TimingCheckEvent *createTimingCheckEvent(V2K_Object *inEdge, V2K_Object *inTerminal,
                                                         V2K_Object *inCondition);
    virtual V2K_TimingCheckCond *createTimingCheckCond(V2K_Object *inExpression);
    virtual V2K_EdgeControlSpec *createEdgeControlSpec(V2K_Object *inDescriptors);
    virtual V2K_For *createFor(V2K_Object *inInitial, V2K_Object *inCondition, V2K_Object *inStep,
                               V2K_Object *inBody);
    virtual V2K_While *createWhile(V2K_Object *inCondition, V2K_Object *inBody);
    virtual V2K_Forever *createForever(V2K_Object *inBody);
    virtual V2K_Repeat *createRepeat(V2K_Object *inCount, V2K_Object *inBody);
    virtual V2K_Disable *createDisable(V2K_Object *inTarget);
    virtual V2K_Wait *createWait(V2K_Object *inCondition, V2K_Object *inBody);
    // Covers the repeat (3) @(posedge clk) part of a = repeat (3) @(posedge clk) b;.
    // createRepeatControlExpr then joins that control with b. There is no statement counterpart as
    // there is for delay and event controls, because Verilog allows this form inside an assignment
    // alone.
    virtual V2K_RepeatControl *createRepeatControl(V2K_Object *inCount, V2K_Object *inControl);
    virtual V2K_RepeatControlExpr *createRepeatControlExpr(V2K_Object *inControl,
                                                           V2K_Object *inExpression);
    virtual V2K_Delay *createDelay(V2K_Object *inRise, V2K_Object *inFall, V2K_Object *inTurnOff);
    virtual V2K_DelayControl *createDelayControl(V2K_Object *inValue);
    // For a delay inside an assignment, as in a = #5 b;, where the control is paired with the
    // right-hand side. A delay in front of a statement, as in #5 a = b;, goes through
    // createDelayControlStmt. The event controls are split in the same way.
    virtual V2K_DelayControlExpr *createDelayControlExpr(V2K_Object *inControl,
                                                         V2K_Object *inExpression);
    virtual V2K_DelayControlStmt *createDelayControlStmt(V2K_Object *inControl,
                                                         V2K_Object *inStatement);
    virtual V2K_EventExpr *createEventExpr(V2K_Object *inEdge, V2K_Object *inExpression);
    virtual V2K_EventExprList *createEventExprList();
    virtual V2K_EventControl *createEventControl(V2K_Object *inEvent);
    virtual V2K_EventControlExpr *createEventControlExpr(V2K_Object *inControl,
                                                         V2K_Object *inExpression);
    virtual V2K_EventControlStmt *createEventControlStmt(V2K_Object *inControl,
                                                         V2K_Object *inStatement);
    virtual V2K_Defparam *createDefparam(V2K_Object *inAssignments);
    virtual V2K_EventTrigger *createEventTrigger(V2K_Object *inEvent);
    virtual V2K_AttrInstance *createAttrInstance(V2K_Object *inSpecs);
    virtual V2K_AttrSpecList *createAttrSpecList();
    // For an attribute with a value, while the overload below takes a bare name. In (* keep, depth
    // = 4 *) the entry keep uses the one-argument form and depth the two-argument form; Verilog
    // gives a bare attribute the value 1.
    virtual V2K_AttrSpec *createAttrSpec(V2K_Object *inName, V2K_Object *inValue);
    virtual V2K_AttrSpec *createAttrSpec(V2K_Object *inName);
    virtual V2K_ChargeStrenght *createChargeStrenght(V2K_Object *inKeyword);
    // The strength for 0 comes first. Verilog accepts the source in either order, as in (strong1,
    // pull0), so the caller has to sort the two before the call.
    virtual V2K_DriveStrength *createDriveStrength(V2K_Object *inStrength0,
                                                   V2K_Object *inStrength1);
    // The small-object pool that the session installs behind V2K_Malloc.
    virtual V2K_Allocator *createAllocator();
    virtual V2K_AnalogBlock *createAnalogBlock(V2K_Object *inStatement);
    virtual V2K_ParamDeclInit *createParamDeclInit(V2K_Object *inName, V2K_Object *inValue,
                                                   V2K_Object *inConstraints);
    // The flags say whether an end is excluded, which Verilog-AMS marks by a round bracket. For
    // from (0:10] the low end is open and the high end is not, so the flags are 1 and 0, and 0
    // itself is rejected while 10 is accepted.
    virtual V2K_FromRange *createFromRange(V2K_Object *inLow, V2K_Object *inHigh, int inLowOpen,
                                           int inHighOpen);
    // Excludes one value, so there are no open flags; the overload below excludes a whole range
    // and takes them as createFromRange does.
    virtual V2K_ExcludeRange *createExcludeRange(V2K_Object *inValue);
    virtual V2K_ExcludeRange *createExcludeRange(V2K_Object *inLow, V2K_Object *inHigh,
                                                 int inLowOpen, int inHighOpen);
    virtual V2K_Nature *createNature(V2K_Object *inName, V2K_Object *inParent);
    // The domain is an int here, while createDomainBindingInt holds it as a keyword node, so the
    // caller has to translate it. Potential and flow are separate arguments, whereas
    // createNatureBindingInt carries one nature with the keyword that says which it is.
    virtual V2K_Discipline *createDiscipline(V2K_Object *inName, V2K_Object *inPotential,
                                             V2K_Object *inFlow, int inDomain,
                                             V2K_Object *inOverrides);
    virtual V2K_NetDisciplineDecl *
    createNetDisciplineDecl(V2K_Object *inDiscipline, V2K_Object *inRange, V2K_Object *inItems);
    virtual V2K_GroundDecl *createGroundDecl(V2K_Object *inRange, V2K_Object *inItems);
    virtual V2K_WrealDecl *createWrealDecl(V2K_Object *inItems);
    virtual V2K_BranchDecl *createBranchDecl(V2K_Object *inFirst, V2K_Object *inSecond,
                                             V2K_Object *inNames);
    // For V(p, n) <+ expression; the left side is itself a node, made by createAccessFuncCall from
    // V, p and n, and has to exist before this call.
    virtual V2K_BranchContribution *createBranchContribution(V2K_Object *inAccess,
                                                             V2K_Object *inExpression);
    virtual V2K_IndirectAssign *createIndirectAssign(V2K_Object *inTarget, V2K_Object *inEquation);
    virtual V2K_AccessFuncCall *createAccessFuncCall(V2K_Object *inName, V2K_Object *inFirst,
                                                     V2K_Object *inSecond);
    virtual V2K_PortAccessOp *createPortAccessOp(V2K_Object *inTerminal);
    // This creator and the next three take an int code and the arguments. The codes share one C++
    // type, so the compiler does not notice a code meant for one of these creators being passed to
    // another.
    virtual V2K_AnalysisFuncCall *createAnalysisFuncCall(int inCode, V2K_Object *inArguments);
    virtual V2K_MathFuncCall *createMathFuncCall(int inCode, V2K_Object *inArguments);
    virtual V2K_AnalogOp *createAnalogOp(int inCode, V2K_Object *inArguments);
    virtual V2K_DriverAccessFunc *createDriverAccessFunc(int inCode, V2K_Object *inArguments);
    // Shorter than createFunctionDecl: there is no automatic or signed flag, no range, no port
    // list and no attributes. The type code is followed directly by the name.
    virtual V2K_AnalogFuncDecl *createAnalogFuncDecl(int inTypeCode, V2K_Object *inName,
                                                     V2K_Object *inDeclarations, V2K_Object *inBody,
                                                     V2K_Object *inScope);
    virtual V2K_ConnectModule *createConnectModule(V2K_Object *inName, V2K_Object *inParameters,
                                                   V2K_Object *inPorts, V2K_Object *inItems,
                                                   V2K_Object *inScope);
    virtual V2K_ConnectSpec *createConnectSpec(V2K_Object *inName, V2K_Object *inItems);
    virtual V2K_ConnectSpecItemList *createConnectSpecItemList();
    // A direction comes before the node it belongs to, so the last four arguments form two pairs.
    // Exchanging the sides means moving both members of a pair.
    virtual V2K_ConnectInsertion *
    createConnectInsertion(V2K_Object *inModule, V2K_Object *inKeyword, V2K_Object *inParameters,
                           int inFirstDirection, V2K_Object *inFirst, int inSecondDirection,
                           V2K_Object *inSecond);
    virtual V2K_ConnectResolution *createConnectResolution(V2K_Object *inDisciplines,
                                                           V2K_Object *inResolved);
    virtual V2K_AnalogEventExpr *createAnalogEventExpr(V2K_Object *inKeyword,
                                                       V2K_Object *inArguments);
    // The grouping and intermediate kinds the parser makes and replaces.
    virtual V2K_GenerateBlock *createGenerateBlockInt(V2K_Object *inName, V2K_Object *inItems,
                                                      V2K_Object *inScope);
    virtual V2K_ContAssignInt *createContAssignInt(V2K_Object *inStrength, V2K_Object *inDelay,
                                                   V2K_Object *inAssignments);
    // The strength is last here, after the instances, but comes before the delay in
    // createGateInstantiation. Code that turns one node into the other has to map the arguments by
    // meaning and not by position.
    virtual V2K_GateInstantiationInt *
    createGateInstantiationInt(V2K_Object *inKeyword, V2K_Object *inAttributes, V2K_Object *inDelay,
                               V2K_Object *inInstances, V2K_Object *inStrength);
    // Takes its instances as one node and has no delay parameter. createInstantiation takes a
    // single binding, range and set of connections, so a statement with two instances needs two
    // calls there, with the module name repeated.
    virtual V2K_InstantiationInt *createInstantiationInt(const char *inModuleName,
                                                         V2K_Object *inParameters,
                                                         V2K_Object *inAttributes,
                                                         V2K_Object *inInstances,
                                                         V2K_Object *inStrength);
    virtual V2K_NatureBindingInt *createNatureBindingInt(V2K_Object *inKeyword,
                                                         V2K_Object *inNature);
    virtual V2K_DomainBindingInt *createDomainBindingInt(V2K_Object *inKeyword);
    virtual V2K_BranchDeclInt *createBranchDeclInt(V2K_PtrArray *inItems);
    // The two terminals come before the name. createBranchDecl has the same order but takes the
    // names as a group, as in branch (a, c) res, cap;.
    virtual V2K_BranchDeclItemInt *
    createBranchDeclItemInt(V2K_Object *inFirst, V2K_Object *inSecond, V2K_Object *inName);
};

// The session's factory, or the default one when there is no session.
V2K_NodeFactory &V2K_Factory();
