// Statements, blocks, timing controls, operators and literals as the grammar's actions build
// them.
#include <cstdio>
#include <cstring>

#include "verilog_compiler/front_end/lexer.h"
#include "verilog_compiler/front_end/parser.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/tree.h"

// Checks based digits and builds the nodes for statements, blocks, timing controls, operators and
// literals. A node takes its place either from the keyword that began the construct or from the
// parser's current line, and long constructs use the keyword. Timing controls pass through in two
// steps: delayControl or eventControl returns a semantic value with node and place, which
// controlStatement or controlled then wraps around a statement or expression. A named block needs
// openNamedBlock before its contents and closeNamedBlock after them, with the same binding given
// to both.
bool V2K_IsValidBasedDigits(const char *inDigits, int inRadix) {
    if (inDigits == nullptr || *inDigits == '\0')
        return false;
    for (const char *c = inDigits; *c != '\0'; c++) {
        // These characters pass for each radix, decimal included. The loop condition keeps the
        // terminator away from strchr, which would otherwise find it and accept it.
        if (strchr("01xXzZ?", *c) != nullptr)
            continue;
        // A digit passes if the radix is large enough: "17" is valid for radix 8, while "12" fails
        // for radix 2 at the 2.
        if (*c >= '2' && *c <= '7' && inRadix >= 8)
            continue;
        if ((*c == '8' || *c == '9') && inRadix >= 10)
            continue;
        // Letters from a to f need radix 16 exactly. Whatever reaches the end of the loop body, an
        // underscore for example, makes the whole text invalid.
        if (((*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F')) && inRadix == 16)
            continue;
        return false;
    }
    return true;
}

V2K_Object *V2K_Parser::statement(V2K_Object *inAttributes, V2K_Object *inBody) const {
    // Without a body there is nothing to carry the attributes, so they are deleted here instead of
    // being lost.
    if (inBody == nullptr) {
        delete inAttributes;
        return nullptr;
    }
    return attach(inBody, inAttributes);
}

// V2K_NBASSIGN gives a nonblocking assignment; any other kind gives a blocking one. The line comes
// from the caller, since the right side may end on a later line.
V2K_Object *V2K_Parser::assignment(int inKind, int32_t inLine, V2K_Object *inLeft,
                                   V2K_Object *inRight) const {
    if (inKind == V2K_NBASSIGN)
        return locatedAt(mFactory.createNbassign(inLeft, inRight), inLine);
    return locatedAt(mFactory.createAssign(inLeft, inRight), inLine);
}

V2K_Object *V2K_Parser::ifStatement(const V2K_SemanticValue &inKeyword, V2K_Object *inCondition,
                                    V2K_Object *inThen, V2K_Object *inElse) const {
    V2K_Object *node = nullptr;
    if (inElse == nullptr && inCondition != nullptr) {
        // An "if" without "else" takes the mark of its condition.
        bool mark = mSession.setDefaultMark(inCondition->isMarked());
        // setDefaultMark returns the previous value. The node is created while the condition's
        // mark is the default, and the old value is put back at once so that later nodes do not
        // take this mark.
        node = mFactory.createIf(inCondition, nullptr, inThen, nullptr, nullptr);
        mSession.setDefaultMark(mark);
    } else {
        node = mFactory.createIf(inCondition, nullptr, inThen, nullptr, inElse);
    }
    setLocation(node, inKeyword.file, inKeyword.line);
    return node;
}

V2K_Object *V2K_Parser::caseStatement(const V2K_SemanticValue &inKeyword, V2K_Object *inExpression,
                                      V2K_ArrayNode *inItems) const {
    V2K_Object *node = nullptr;
    if (inKeyword.code == V2K_CASEX)
        node = mFactory.createCasex(inExpression, nullptr, inItems);
    else if (inKeyword.code == V2K_CASEZ)
        node = mFactory.createCasez(inExpression, nullptr, inItems);
    else
        node = mFactory.createCase(inExpression, nullptr, inItems);
    setLocation(node, inKeyword.file, inKeyword.line);
    return node;
}

// An unnamed block opens no scope, so its name, declarations and scope are all null. Named blocks
// go through closeNamedBlock.
V2K_Object *V2K_Parser::block(const V2K_SemanticValue &inKeyword,
                              V2K_ArrayNode *inStatements) const {
    V2K_Object *node =
        inKeyword.code == V2K_FORK
            ? static_cast<V2K_Object *>(
                  mFactory.createFork(nullptr, nullptr, nullptr, inStatements, nullptr))
            : mFactory.createSeqBlock(nullptr, nullptr, nullptr, inStatements, nullptr);
    setLocation(node, inKeyword.file, inKeyword.line);
    return node;
}

V2K_Binding *V2K_Parser::openNamedBlock(const char *inName) {
    // The name belongs to the scope around the block and must not name an earlier block.
    beginDeclaration();
    V2K_Binding *binding = declaringBinding(inName);
    endDeclaration();
    // The result is not needed here: the scope opens even if the name is refused, so
    // closeNamedBlock has a scope to close in either case.
    claimName(binding, inName, currentLine());
    openScope(SK_NAMED_BLOCK);
    return binding;
}

// Takes over inItems, which must not be null, and deletes it after its children have been moved
// into the two lists. The block's scope must still be the current one.
V2K_Object *V2K_Parser::closeNamedBlock(const V2K_SemanticValue &inKeyword, V2K_Binding *inName,
                                        V2K_ArrayNode *inItems) {
    // Declarations and statements apart, each in source order; a declaration after a
    // statement is an error but is kept.
    V2K_ArrayNode *declarations = newList(V2K_DECL_LIST);
    V2K_ArrayNode *statements = newList(V2K_STMT_LIST);
    bool fork = inKeyword.code == V2K_FORK;
    for (size_t i = 0; i < inItems->childCount(); i++) {
        // The index advances after each takeChild, so the loop depends on takeChild leaving the
        // later children in their positions.
        V2K_Object *item = inItems->takeChild(i);
        if (!item->isDeclaration()) {
            statements->append(item);
            continue;
        }
        // With "reg a; x = 1; reg b;" the error falls on b, because a statement has already been
        // stored. The declarations still end up as a and b, and the parse is marked as failed.
        if (statements->childCount() > 0) {
            mSession.reportAtCurrentFile(V2K_SEVERITY_ERROR, V2K_MSG_ILLEGAL_SYNTAX, item->line(),
                                         fork ? "declaration inside fork"
                                              : "declaration inside block");
            mSession.setParseOk(false);
        }
        declarations->append(item);
    }
    delete inItems;
    V2K_Object *name = mFactory.createId(inName);
    // Has to be read before closeScope, while mScope is still the scope of this block.
    V2K_Object *scope = mFactory.createScope(mScope);
    V2K_Object *node =
        fork ? static_cast<V2K_Object *>(
                   mFactory.createFork(name, nullptr, declarations, statements, scope))
             : mFactory.createSeqBlock(name, nullptr, declarations, statements, scope);
    setLocation(node, inKeyword.file, inKeyword.line);
    closeScope();
    return node;
}

V2K_Object *V2K_Parser::taskEnable(V2K_Object *inName, V2K_Object *inArguments) const {
    return located(mFactory.createTaskCall(inName, nullptr, inArguments));
}

// Takes ownership of inName and frees it once the name node exists, so it must be heap text that
// V2K_Free can release. Any kind other than V2K_SYS_TASK_CALL becomes a function call, whose
// factory takes the arguments in a different position.
V2K_Object *V2K_Parser::systemCall(int inKind, char *inName, V2K_Object *inArguments) const {
    V2K_Object *name = mFactory.createName(inName);
    V2K_Free(inName);
    V2K_Object *call =
        inKind == V2K_SYS_TASK_CALL
            ? static_cast<V2K_Object *>(mFactory.createSysTaskCall(name, nullptr, inArguments))
            : mFactory.createSysFunctionCall(name, inArguments, nullptr);
    // A call takes the place of its arguments.
    if (inArguments != nullptr)
        setLocation(call, inArguments->fileIndex(), inArguments->line());
    else
        located(call);
    return call;
}

// The unit counts only together with a number. When inNumber is null, inUnit is ignored and the
// call has no arguments.
V2K_Object *V2K_Parser::realtimeCall(const char *inNumber, const char *inUnit) const {
    V2K_ArrayNode *arguments = nullptr;
    if (inNumber != nullptr) {
        // "$realtime(1 ns)": the argument is the text "1ns".
        V2K_InternedString text(inNumber, inUnit);
        arguments = newList(V2K_EXPR_LIST, mFactory.createValue(new V2K_StringValue(text.text())));
    }
    V2K_Object *call =
        mFactory.createSysFunctionCall(mFactory.createName("$realtime"), arguments, nullptr);
    return arguments != nullptr ? locatedAt(call, arguments->line()) : located(call);
}

// Frees inName just as systemCall does, but the call is placed at the current line and not at its
// arguments.
V2K_Object *V2K_Parser::plaTaskEnable(char *inName, V2K_Object *inArguments) const {
    V2K_Object *name = mFactory.createName(inName);
    V2K_Free(inName);
    return located(mFactory.createPlaSysTaskCall(name, inArguments));
}

// The value carries the line along with the node, so controlStatement can later place the whole
// statement where its control began.
V2K_SemanticValue V2K_Parser::delayControl(V2K_Object *inValue) const {
    V2K_SemanticValue value = keywordAt(currentLine());
    value.node = located(mFactory.createDelayControl(inValue));
    return value;
}

V2K_SemanticValue V2K_Parser::eventControl(V2K_Object *inEvents) const {
    V2K_SemanticValue value = keywordAt(currentLine());
    value.node = located(mFactory.createEventControl(inEvents));
    return value;
}

V2K_Object *V2K_Parser::eventList(V2K_Object *inEvent) const {
    return newList(V2K_EVENT_EXPR_LIST, inEvent);
}

// Builds the list for "@*": a single event whose first operand is the star keyword and whose
// expression is null.
V2K_Object *V2K_Parser::implicitEventList() const {
    return eventList(located(mFactory.createEventExpr(keyword(V2K_KW_STAR), nullptr)));
}

V2K_Object *V2K_Parser::controlStatement(int inKind, const V2K_SemanticValue &inControl,
                                         V2K_Object *inStatement) const {
    V2K_Object *node = inKind == V2K_DELAY_CONTROL_STMT
                           ? static_cast<V2K_Object *>(
                                 mFactory.createDelayControlStmt(inControl.node, inStatement))
                           : mFactory.createEventControlStmt(inControl.node, inStatement);
    // The place comes from the control, because the controlled statement may already have moved
    // the parser many lines further.
    setLocation(node, inControl.file, inControl.line);
    return node;
}

V2K_Object *V2K_Parser::controlled(const V2K_SemanticValue &inControl,
                                   V2K_Object *inExpression) const {
    // The code must have been set to one of the control expression kinds before this call.
    // Whatever is neither delay nor event is built as a repeat control.
    switch (inControl.code) {
    case V2K_DELAY_CONTROL_EXPR:
        return located(mFactory.createDelayControlExpr(inControl.node, inExpression));
    case V2K_EVENT_CONTROL_EXPR:
        return located(mFactory.createEventControlExpr(inControl.node, inExpression));
    default:
        return located(mFactory.createRepeatControlExpr(inControl.node, inExpression));
    }
}

V2K_Object *V2K_Parser::unary(int inKind, V2K_Object *inAttributes, V2K_Object *inOperand) const {
    return located(mFactory.createUnaryOperator(inKind, inOperand, inAttributes));
}

// Attributes are written between the operator and the right operand, but the factory expects them
// last.
V2K_Object *V2K_Parser::binary(int inKind, V2K_Object *inLeft, V2K_Object *inAttributes,
                               V2K_Object *inRight) const {
    return located(mFactory.createBinaryOperator(inKind, inLeft, inRight, inAttributes));
}

V2K_Object *V2K_Parser::integerValue(const char *inText) const {
    return mFactory.createValue(new V2K_IntegerValue(inText));
}

V2K_Object *V2K_Parser::realValue(const char *inText) const {
    return mFactory.createValue(new V2K_RealValue(inText));
}

// Frees inText, so callers must pass a heap copy they no longer need. integerValue and realValue
// leave their text alone.
V2K_Object *V2K_Parser::stringValue(char *inText) const {
    V2K_Object *value = mFactory.createValue(new V2K_StringValue(inText));
    V2K_Free(inText);
    return value;
}

V2K_Object *V2K_Parser::basedValue(const char *inSize, const char *inBase, int inRadix,
                                   const char *inDigits) {
    // Bad digits are reported at once; the literal is left out and the parse goes on.
    if (!V2K_IsValidBasedDigits(inDigits, inRadix)) {
        // The message quotes the lexer's current text. Callers must be ready for the null result.
        reportSyntax(V2K_LexText(), currentLine());
        return nullptr;
    }
    const char *size = inSize != nullptr ? inSize : "";
    // The extra 1 is for the terminator: size "8", base "'h" and digits "ff" need 1 + 2 + 2 + 1 =
    // 6 bytes and give "8'hff". An unsized literal counts as an empty size.
    size_t length = strlen(size) + strlen(inBase) + strlen(inDigits) + 1;
    char buffer[256];
    // Up to 256 bytes fit in the stack buffer; longer literals go to the heap. Comparing the
    // pointer with the buffer afterwards tells which one has to be freed.
    char *text = length <= sizeof buffer ? buffer : static_cast<char *>(V2K_Malloc(length));
    snprintf(text, length, "%s%s%s", size, inBase, inDigits);
    V2K_Object *value = mFactory.createValue(new V2K_BasedValue(text));
    if (text != buffer)
        V2K_Free(text);
    return value;
}

// Uses up inItems: the list is deleted as soon as the node has been built from it.
V2K_Object *V2K_Parser::concatenation(V2K_ArrayNode *inItems) const {
    V2K_Object *node = located(mFactory.createConcat(inItems));
    delete inItems;
    return node;
}

V2K_Object *V2K_Parser::multipleConcatenation(V2K_Object *inCount, V2K_ArrayNode *inItems) const {
    // The line must be read before inItems is deleted. Both the inner concatenation and the node
    // with the repeat count are placed there, so they agree even if the text spans several lines.
    int32_t line = inItems->line();
    V2K_Object *concatenation = locatedAt(mFactory.createConcat(inItems), line);
    delete inItems;
    return locatedAt(mFactory.createMultConcat(inCount, concatenation), line);
}
