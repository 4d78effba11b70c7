// The Verilog writer for expressions, attributes, strengths, timing controls, statements and
// generate constructs.
#include <cstring>

#include "verilog_compiler/tree/tree.h"
#include "verilog_compiler/tree/writer.h"

namespace {

// Null means that the kind is not a unary operator, and writer_Expression uses that as its test.
// It then casts the object to V2K_UnaryOp, so only kinds of that class may be listed here.
const char *writer_UnaryText(int inKind) {
    switch (inKind) {
    case V2K_UNARY_ADD:
        return "+ ";
    case V2K_UNARY_SUB:
        return "- ";
    case V2K_UNARY_LOGNOT:
        return "! ";
    case V2K_UNARY_BITNOT:
        return "~ ";
    case V2K_UNARY_BITAND:
        return "& ";
    case V2K_UNARY_BITOR:
        return "| ";
    case V2K_UNARY_BITNAND:
        return "~& ";
    case V2K_UNARY_BITNOR:
        return "~| ";
    case V2K_UNARY_BITXNOR:
        return "~^ ";
    case V2K_UNARY_BITXOR:
        return "^ ";
    default:
        return nullptr;
    }
}

// The texts of the binary operators, one blank on each side.
const char *writer_BinaryText(int inKind) {
    // Null again means not a binary operator. A kind listed here is cast to V2K_BinaryOp by
    // writer_Expression, so no other class may be added.
    switch (inKind) {
    case V2K_ADD:
        return " + ";
    case V2K_SUB:
        return " - ";
    case V2K_MUL:
        return " * ";
    case V2K_DIV:
        return " / ";
    case V2K_MOD:
        return " % ";
    case V2K_EXP:
        return " ** ";
    case V2K_LOGEQUALITY:
        return " == ";
    case V2K_LOGINEQUALITY:
        return " != ";
    case V2K_CASEEQUALITY:
        return " === ";
    case V2K_CASEINEQUALITY:
        return " !== ";
    case V2K_LOGAND:
        return " && ";
    case V2K_LOGOR:
        return " || ";
    // Verilog also accepts `^~` for the same operator. This spelling is the one written.
    case V2K_BITXNOR:
        return " ~^ ";
    case V2K_BITXOR:
        return " ^ ";
    case V2K_BITAND:
        return " & ";
    case V2K_BITOR:
        return " | ";
    case V2K_LT:
        return " < ";
    case V2K_GT:
        return " > ";
    // The nonblocking assignment uses the same characters. The two stay apart because comparisons
    // are written in parentheses: `a <= (b <= c);`.
    case V2K_LEQ:
        return " <= ";
    case V2K_GEQ:
        return " >= ";
    case V2K_LSHIFT:
        return " << ";
    case V2K_ALSHIFT:
        return " <<< ";
    case V2K_RSHIFT:
        return " >> ";
    case V2K_ARSHIFT:
        return " >>> ";
    default:
        return nullptr;
    }
}

// A body at the statement's level when it is a begin-end block, one level deeper otherwise.
void writer_Body(V2K_TextSink &ioSink, V2K_Object *inBody, int inLevel) {
    if (inBody == nullptr)
        return;
    // The body writes its own indentation from the level it is given. Under an `if` at level 1, a
    // begin-end block starts at level 1 and a single assignment at level 2. A fork block counts as
    // an ordinary statement here and goes deeper.
    inBody->write(ioSink, inBody->kind() == V2K_SEQ_BLOCK ? inLevel : inLevel + 1);
}

// Writes just `target = value` for the header of a for loop. writer_Assignment cannot serve there,
// because it adds attributes and indentation and ends with a semicolon and line break. A null
// assignment leaves its place in the header empty.
void writer_AssignmentParts(V2K_TextSink &ioSink, V2K_Object *inAssignment) {
    if (inAssignment == nullptr)
        return;
    auto *assignment = static_cast<V2K_AssignmentBase *>(inAssignment);
    V2K_WriteObject(ioSink, assignment->getLeft());
    ioSink.printf(" = ");
    V2K_WriteObject(ioSink, assignment->getRight());
}

// Attribute prefix and indentation of a statement.
void writer_Head(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    V2K_WriteAttributePrefix(ioSink, inObject);
    V2K_WriteIndent(ioSink, inLevel);
}

// Closes a statement begun with writer_Head. The location comment goes before the semicolon, so
// both stay on the statement's line.
void writer_End(V2K_TextSink &ioSink, V2K_Object *inObject) {
    V2K_WriteLocationComment(ioSink, inObject);
    ioSink.printf(";\n");
}

// Writes begin-end and fork-join blocks, which differ only in their keywords and in where the
// attributes stand. Any kind other than V2K_FORK is taken as a begin-end block.
void writer_Block(V2K_TextSink &ioSink, V2K_BlockBase *inBlock, int inLevel) {
    bool isFork = inBlock->kind() == V2K_FORK;
    if (isFork) {
        writer_Head(ioSink, inBlock, inLevel);
    } else {
        // The order is the reverse of writer_Head: a begin block is indented first and its
        // attributes follow on the same line.
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteAttributePrefix(ioSink, inBlock);
    }
    ioSink.printf(isFork ? "fork " : "begin ");
    // The name is optional and brings its colon with it, giving `begin : name`.
    if (inBlock->getChild0() != nullptr) {
        ioSink.printf(": ");
        V2K_WriteBoundName(ioSink, inBlock->getChild0());
    }
    V2K_WriteLocationComment(ioSink, inBlock);
    ioSink.printf("\n");
    // Declarations must come before the statements, since Verilog accepts them only at the start
    // of a block.
    V2K_WriteObject(ioSink, inBlock->getDeclarations(), inLevel + 1);
    V2K_WriteObject(ioSink, inBlock->getStatements(), inLevel + 1);
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf(isFork ? "join\n" : "end\n");
}

// Shared by system function and system task calls. It writes name and arguments only. Indentation
// and the end of a statement are left to the caller, because a function call stands inside an
// expression.
void writer_SystemCall(V2K_TextSink &ioSink, V2K_CallBase *inCall) {
    V2K_WriteObject(ioSink, inCall->getChild0());
    V2K_Node *arguments = V2K_AsNode(inCall->getArguments());
    // Without an argument list the name stands alone, as in `$time`. A list that is present but
    // empty still gets its parentheses.
    if (arguments == nullptr)
        return;
    ioSink.printf("(");
    const char *name = inCall->getCalledName();
    // This one call does not write its argument through the normal path. Only the text of the
    // first argument is printed, with a blank on each side, and further arguments are not looked
    // at. The name has to match exactly.
    if (name != nullptr && strcmp(name, "$realtime") == 0) {
        // The count is checked before the child is fetched, so an empty list leads to a null value
        // and the report below.
        V2K_Object *first = arguments->childCount() > 0 ? arguments->child(0) : nullptr;
        auto *value = first != nullptr && first->kind() == V2K_VALUE
                          ? static_cast<V2K_Value *>(first)->value()
                          : nullptr;
        if (value != nullptr && value->text() != nullptr)
            ioSink.printf(" %s ", value->text());
        else
            V2K_ReportInternal(inCall);
    } else {
        arguments->write(ioSink, 0);
    }
    ioSink.printf(")");
}

// Writes operators first, by way of the two text tables, and the other expression kinds in the
// switch. False means nothing was written, and the caller may go on to the next writer.
bool writer_Expression(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    int kind = inObject->kind();
    if (const char *text = writer_UnaryText(kind)) {
        auto *unary = static_cast<V2K_UnaryOp *>(inObject);
        // Each unary and binary operation gets its own parentheses, so the tree's structure
        // survives without any look at precedence. A sum of a and the product of b and c is
        // written as `(a + (b * c))`.
        ioSink.printf("(%s", text);
        // Attributes stand between operator and operand, where the Verilog grammar takes them.
        V2K_WriteObject(ioSink, unary->getAttributes());
        V2K_WriteObject(ioSink, unary->getOperand());
        ioSink.printf(")");
        return true;
    }
    if (const char *format = writer_BinaryText(kind)) {
        auto *binary = static_cast<V2K_BinaryOp *>(inObject);
        ioSink.printf("(");
        V2K_WriteObject(ioSink, binary->getLeft());
        // The text must be passed as an argument and not as the format itself, because the modulus
        // text holds a percent sign that printf would read as a conversion.
        ioSink.printf("%s", format);
        V2K_WriteObject(ioSink, binary->getAttributes());
        V2K_WriteObject(ioSink, binary->getRight());
        ioSink.printf(")");
        return true;
    }
    V2K_Node *node = static_cast<V2K_Node *>(inObject);
    switch (kind) {
    case V2K_QUESTION_COLON:
        ioSink.printf("(");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(" ? ");
        // The attributes of a conditional belong after the question mark and before the first
        // alternative.
        V2K_WriteObject(ioSink, node->getAttributes());
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf(" : ");
        V2K_WriteObject(ioSink, node->getChild2());
        ioSink.printf(")");
        return true;
    case V2K_MINTYPEMAX_EXPR:
        ioSink.printf("(");
        V2K_WriteObject(ioSink, node->getChild0());
        // Child 1 decides between one value and three: `(5)` or `(4 : 5 : 6)`. When it is present,
        // child 2 is written without a test of its own, so the two belong together.
        if (node->getChild1() != nullptr) {
            ioSink.printf(" : ");
            V2K_WriteObject(ioSink, node->getChild1());
            ioSink.printf(" : ");
            V2K_WriteObject(ioSink, node->getChild2());
        }
        ioSink.printf(")");
        return true;
    case V2K_CONCAT:
        ioSink.printf("{");
        V2K_WriteSeparated(ioSink, node, ", ", false);
        ioSink.printf("}");
        return true;
    // Only the outer braces are written here. The inner pair comes from child 1 when that is a
    // V2K_CONCAT, so a count of 4 and the parts a and b give `{4{a, b}}`.
    case V2K_MULT_CONCAT:
        ioSink.printf("{");
        V2K_WriteObject(ioSink, node->getChild0());
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf("}");
        return true;
    // Child 0 is the starting index and child 1 the width, as in `[i+:8]`. Only the sign differs
    // between the two kinds.
    case V2K_ADDCOLON_RANGE:
    case V2K_SUBCOLON_RANGE:
        ioSink.printf("[");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(kind == V2K_ADDCOLON_RANGE ? "+:" : "-:");
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf("]");
        return true;
    // Passes true to keep empty places, unlike the concatenation above: in an argument list such
    // as `$display(a, , b)` the gap counts.
    case V2K_EXPR_LIST:
        V2K_WriteSeparated(ioSink, node, ", ", true);
        return true;
    case V2K_FUNCTION_CALL: {
        auto *call = static_cast<V2K_FunctionCall *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteBoundName(ioSink, call->getChild0());
        V2K_WriteObject(ioSink, call->getAttributes());
        // The parentheses depend on the list being there. The blank after the closing one
        // separates the call from what follows.
        if (call->getArguments() != nullptr) {
            ioSink.printf("(");
            V2K_WriteObject(ioSink, call->getArguments());
            ioSink.printf(") ");
        }
        return true;
    }
    case V2K_SYS_FUNCTION_CALL:
        V2K_WriteIndent(ioSink, inLevel);
        writer_SystemCall(ioSink, static_cast<V2K_CallBase *>(inObject));
        return true;
    case V2K_ATTR_INSTANCE: {
        // The `(* *)` syntax came with Verilog-2001, so for Verilog-95 output the attribute is
        // turned into a block comment. The setting is read once and used for both ends, so the
        // opening and closing marks match.
        bool comment = V2K_WriteVerilog95();
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf(comment ? "/* " : "(* ");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(comment ? " */ " : " *) ");
        return true;
    }
    case V2K_ATTR_SPEC_LIST:
        V2K_WriteSeparated(ioSink, node, ", ", false);
        return true;
    case V2K_ATTR_SPEC: {
        V2K_WriteIndent(ioSink, inLevel);
        V2K_Object *attribute = node->getChild0();
        // An attribute with a value is held as an assignment. It is taken apart here because the
        // statement writer would end it with a semicolon and line break inside the attribute. An
        // attribute without a value is just its name.
        bool isAssignment = attribute != nullptr && attribute->kind() == V2K_ASSIGN;
        V2K_WriteBoundName(ioSink, isAssignment
                                       ? static_cast<V2K_AssignmentBase *>(attribute)->getLeft()
                                       : attribute);
        if (isAssignment) {
            ioSink.printf("= ");
            V2K_WriteObject(ioSink, static_cast<V2K_AssignmentBase *>(attribute)->getRight());
        }
        return true;
    }
    case V2K_CHARGE_STRENGHT:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("( ");
        V2K_WriteKeywordCode(ioSink, V2K_KeywordCodeOf(node->getChild0()));
        ioSink.printf(" )");
        return true;
    case V2K_DRIVE_STRENGTH: {
        auto *strength = static_cast<V2K_DriveStrength *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("(");
        V2K_WriteKeywordCode(ioSink, strength->getStrength0());
        // The comma is written only if both strengths are given, as in `(strong0, pull1)`. With
        // one of them missing, no comma may be left beside the other.
        if (strength->getStrength0() != V2K_KW_NONE && strength->getStrength1() != V2K_KW_NONE)
            ioSink.printf(", ");
        V2K_WriteKeywordCode(ioSink, strength->getStrength1());
        ioSink.printf(")");
        return true;
    }
    // The values share one pair of parentheses: rise, fall and turn-off come out as `# (1, 2, 3)`.
    case V2K_DELAY:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("# (");
        V2K_WriteSeparated(ioSink, node, ", ", false);
        ioSink.printf(")");
        return true;
    default:
        return false;
    }
}

// Writes delay, event and repeat controls, both alone and joined to an expression or statement.
// The kinds ending in _EXPR stay on the line of their assignment, while those ending in _STMT
// break the line after the control.
bool writer_TimingControl(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    V2K_Node *node = static_cast<V2K_Node *>(inObject);
    switch (inObject->kind()) {
    case V2K_DELAY_CONTROL:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("# (");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(")");
        return true;
    case V2K_EVENT_CONTROL:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("@ (");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(")");
        return true;
    // Child 0 is the count and child 1 the control that is repeated, as in `repeat (3) @ (posedge
    // clk)`.
    case V2K_REPEAT_CONTROL:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("repeat (");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(") ");
        V2K_WriteObject(ioSink, node->getChild1());
        return true;
    // A control inside an assignment, as in `a = # (5) b;`. Child 0 is the control and child 1 the
    // value, and no line end is written because the assignment goes on.
    case V2K_DELAY_CONTROL_EXPR:
    case V2K_EVENT_CONTROL_EXPR:
    case V2K_REPEAT_CONTROL_EXPR:
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteObject(ioSink, node->getChild0());
        V2K_WriteObject(ioSink, node->getChild1());
        return true;
    case V2K_EVENT_EXPR:
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteKeywordCode(ioSink, V2K_KeywordCodeOf(node->getChild0()));
        V2K_WriteObject(ioSink, node->getChild1());
        return true;
    // The word `or` is valid in both Verilog-95 and Verilog-2001, while the comma form exists only
    // in the later one.
    case V2K_EVENT_EXPR_LIST:
        V2K_WriteSeparated(ioSink, node, " or ", false);
        return true;
    case V2K_DELAY_CONTROL_STMT:
        writer_Head(ioSink, node, inLevel);
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf("\n");
        // The delayed statement stays at the level of its delay. The event branch below puts its
        // statement one level deeper.
        V2K_WriteObject(ioSink, node->getChild1(), inLevel);
        return true;
    case V2K_EVENT_CONTROL_STMT:
        writer_Head(ioSink, node, inLevel);
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf("\n");
        V2K_WriteObject(ioSink, node->getChild1(), inLevel + 1);
        return true;
    case V2K_EVENT_TRIGGER:
        writer_Head(ioSink, node, inLevel);
        if (V2K_Binding *binding = V2K_BindingOf(node->getChild0())) {
            ioSink.printf("-> ");
            binding->write(ioSink);
            writer_End(ioSink, node);
        }
        return true;
    default:
        return false;
    }
}

// Common form of all assignment statements: head, keyword, target, operator, value. The caller
// chooses keyword and operator, and inLocation decides whether a location comment goes before the
// semicolon.
void writer_Assignment(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel,
                       const char *inKeyword, const char *inOperator, bool inLocation) {
    auto *assignment = static_cast<V2K_AssignmentBase *>(inObject);
    writer_Head(ioSink, inObject, inLevel);
    ioSink.printf("%s", inKeyword);
    // Only a continuous assignment has a strength and a delay, and they stand between `assign` and
    // the target. A procedural assign uses the same keyword but is not a V2K_ContAssign, so the
    // cast needs this test.
    if (inObject->kind() == V2K_CONT_ASSIGN) {
        auto *continuous = static_cast<V2K_ContAssign *>(inObject);
        V2K_WriteObject(ioSink, continuous->getStrength());
        V2K_WriteObject(ioSink, continuous->getDelay());
    }
    V2K_WriteObject(ioSink, assignment->getLeft());
    ioSink.printf("%s", inOperator);
    V2K_WriteObject(ioSink, assignment->getRight());
    if (inLocation)
        V2K_WriteLocationComment(ioSink, inObject);
    ioSink.printf(";\n");
}

// For `deassign` and `release`, which name a target but take no value. Child 0 is that target.
void writer_Target(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel, const char *inKeyword) {
    writer_Head(ioSink, inObject, inLevel);
    ioSink.printf("%s", inKeyword);
    V2K_WriteObject(ioSink, static_cast<V2K_Node *>(inObject)->getChild0());
    writer_End(ioSink, inObject);
}

// Writes the procedural statements, the always and initial constructs, and the item lists. Each
// statement ends its own line, which lets the lists be written without separators.
bool writer_Statement(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    V2K_Node *node = static_cast<V2K_Node *>(inObject);
    switch (inObject->kind()) {
    case V2K_ASSIGN:
        writer_Assignment(ioSink, inObject, inLevel, "", " = ", false);
        return true;
    // Differs from the blocking form only in the operator. Both pass an empty keyword and ask for
    // no location comment.
    case V2K_NBASSIGN:
        writer_Assignment(ioSink, inObject, inLevel, "", " <= ", false);
        return true;
    case V2K_CONT_ASSIGN:
    case V2K_PROC_ASSIGN:
        writer_Assignment(ioSink, inObject, inLevel, "assign ", " = ", true);
        return true;
    case V2K_FORCE:
        writer_Assignment(ioSink, inObject, inLevel, "force ", " = ", true);
        return true;
    case V2K_DEASSIGN:
        writer_Target(ioSink, inObject, inLevel, "deassign ");
        return true;
    case V2K_RELEASE:
        writer_Target(ioSink, inObject, inLevel, "release ");
        return true;
    case V2K_ALWAYS: {
        V2K_Object *body = node->getChild1();
        writer_Head(ioSink, node, inLevel);
        ioSink.printf("always ");
        // An event control directly under `always` is taken apart, so that both stand on one line,
        // as in `always @ (posedge clk)`, with the statement one level deeper. Handed over as a
        // whole, it would start on a line of its own.
        if (body != nullptr && body->kind() == V2K_EVENT_CONTROL_STMT) {
            V2K_WriteObject(ioSink, static_cast<V2K_Node *>(body)->getChild0());
            ioSink.printf("\n");
            V2K_WriteObject(ioSink, static_cast<V2K_Node *>(body)->getChild1(), inLevel + 1);
        } else if (body != nullptr) {
            // Any other body, such as a delay or a block, starts on the next line, one level
            // deeper.
            ioSink.printf("\n");
            V2K_WriteObject(ioSink, body, inLevel + 1);
        }
        return true;
    }
    case V2K_INITIAL:
        writer_Head(ioSink, node, inLevel);
        ioSink.printf("initial\n");
        V2K_WriteObject(ioSink, node->getChild0(), inLevel + 1);
        return true;
    case V2K_SEQ_BLOCK:
    case V2K_FORK:
        writer_Block(ioSink, static_cast<V2K_BlockBase *>(inObject), inLevel);
        return true;
    case V2K_STMT_LIST:
    case V2K_TASK_FUNCTION_STMT_LIST:
    case V2K_CASE_ITEM_LIST:
    case V2K_SPECIFY_ITEM_LIST:
    case V2K_GENERATE_ITEM_LIST:
        // The lists add no indentation of their own: their children are written at the level of
        // the list.
        for (size_t i = 0; i < node->childCount(); ++i)
            V2K_WriteObject(ioSink, node->child(i), inLevel);
        return true;
    case V2K_TASK_CALL: {
        auto *call = static_cast<V2K_TaskCall *>(inObject);
        writer_Head(ioSink, call, inLevel);
        V2K_WriteBoundName(ioSink, call->getChild0());
        // A task without arguments is written without parentheses, as Verilog-95 and Verilog-2001
        // ask for: `reset_all;`.
        if (call->getArguments() != nullptr) {
            ioSink.printf(" (");
            V2K_WriteObject(ioSink, call->getArguments());
            ioSink.printf(")");
        }
        writer_End(ioSink, call);
        return true;
    }
    case V2K_SYS_TASK_CALL:
        writer_Head(ioSink, node, inLevel);
        writer_SystemCall(ioSink, static_cast<V2K_CallBase *>(inObject));
        writer_End(ioSink, node);
        return true;
    case V2K_DISABLE:
        writer_Head(ioSink, node, inLevel);
        ioSink.printf("disable ");
        if (V2K_Binding *binding = V2K_BindingOf(node->getChild0()))
            binding->write(ioSink);
        writer_End(ioSink, node);
        return true;
    case V2K_DEFPARAM: {
        V2K_Node *list = V2K_AsNode(node->getChild0());
        writer_Head(ioSink, node, inLevel);
        ioSink.printf("defparam ");
        // Two or more assignments start on a new line, one level deeper than the keyword. A single
        // one stays on the line of `defparam`.
        if (list != nullptr && list->childCount() >= 2) {
            ioSink.printf("\n");
            V2K_WriteIndent(ioSink, inLevel + 1);
            list->write(ioSink, inLevel + 1);
        } else {
            V2K_WriteObject(ioSink, list);
        }
        writer_End(ioSink, node);
        return true;
    }
    case V2K_IF:
        writer_Head(ioSink, node, inLevel);
        ioSink.printf("if(");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(")");
        V2K_WriteLocationComment(ioSink, node);
        ioSink.printf("\n");
        // Child 0 is the condition, child 2 the statement for true and child 4 the one for false.
        // writer_Body keeps a begin block level with `if` and `else` and puts any other statement
        // one level deeper. That includes a nested `if`, so a chain of else-ifs moves right step
        // by step.
        writer_Body(ioSink, node->getChild2(), inLevel);
        if (node->getChild4() != nullptr) {
            V2K_WriteIndent(ioSink, inLevel);
            ioSink.printf("else\n");
            writer_Body(ioSink, node->getChild4(), inLevel);
        }
        return true;
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        V2K_WriteCaseHead(ioSink, node, inLevel);
        return true;
    case V2K_CASE_ITEM:
        V2K_WriteIndent(ioSink, inLevel);
        // An item without expressions is the default item.
        if (node->getChild0() != nullptr)
            V2K_WriteObject(ioSink, node->getChild0());
        else
            ioSink.printf("default");
        ioSink.printf(" :\n");
        // An item without a statement holds the null statement.
        if (node->getChild1() == nullptr) {
            // The null statement goes one level deeper than the label, where a real statement
            // would stand.
            V2K_WriteIndent(ioSink, inLevel + 1);
            ioSink.printf(";\n");
        }
        V2K_WriteObject(ioSink, node->getChild1(), inLevel + 1);
        return true;
    case V2K_FOR:
        writer_Head(ioSink, node, inLevel);
        ioSink.printf("for (");
        // Initial assignment, condition and step come from children 0, 1 and 2. A loop over eight
        // values gives `for (i = 0; (i < 8); i = (i + 1))`. The inner parentheses come from the
        // expression writer.
        writer_AssignmentParts(ioSink, node->getChild0());
        ioSink.printf("; ");
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf("; ");
        writer_AssignmentParts(ioSink, node->getChild2());
        ioSink.printf(")\n");
        writer_Body(ioSink, node->getChild3(), inLevel);
        return true;
    // The three share one shape, a condition or count in child 0 and the body in child 1, and
    // differ only in the keyword.
    case V2K_WHILE:
    case V2K_REPEAT:
    case V2K_WAIT:
        writer_Head(ioSink, node, inLevel);
        ioSink.printf(inObject->kind() == V2K_WHILE    ? "while ("
                      : inObject->kind() == V2K_REPEAT ? "repeat ("
                                                       : "wait (");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(")\n");
        writer_Body(ioSink, node->getChild1(), inLevel);
        return true;
    case V2K_FOREVER:
        writer_Head(ioSink, node, inLevel);
        ioSink.printf("forever\n");
        writer_Body(ioSink, node->getChild0(), inLevel);
        return true;
    default:
        return false;
    }
}

// Writes the generate constructs. Kinds such as V2K_GENERATE_IF are separate from the procedural
// ones and keep their children in the same places, but the body levels follow different rules.
bool writer_Generate(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    V2K_Node *node = static_cast<V2K_Node *>(inObject);
    switch (inObject->kind()) {
    case V2K_GENERATE:
        writer_Head(ioSink, node, inLevel);
        ioSink.printf("generate\n");
        V2K_WriteObject(ioSink, node->getChild0(), inLevel + 1);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("endgenerate\n");
        return true;
    case V2K_GENERATE_IF:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("if(");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(")");
        V2K_WriteLocationComment(ioSink, node);
        ioSink.printf("\n");
        // Both branches go one level deeper whatever their kind. writer_Body is not used here,
        // because it knows only the procedural begin-end block.
        V2K_WriteObject(ioSink, node->getChild2(), inLevel + 1);
        if (node->getChild4() != nullptr) {
            V2K_WriteIndent(ioSink, inLevel);
            ioSink.printf("else\n");
            V2K_WriteObject(ioSink, node->getChild4(), inLevel + 1);
        }
        return true;
    case V2K_GENERATE_CASE:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("case (");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(")");
        V2K_WriteLocationComment(ioSink, node);
        ioSink.printf("\n");
        // The items stand at the level of the `case` keyword, as in the procedural form written by
        // V2K_WriteCaseHead.
        V2K_WriteObject(ioSink, node->getChild2(), inLevel);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("endcase\n");
        return true;
    case V2K_GENERATE_FOR:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("for (");
        writer_AssignmentParts(ioSink, node->getChild0());
        ioSink.printf("; ");
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf("; ");
        writer_AssignmentParts(ioSink, node->getChild2());
        ioSink.printf(")\n");
        // The body is written at the loop's own level, so the `begin` of a generate block lines up
        // with `for`.
        V2K_WriteObject(ioSink, node->getChild3(), inLevel);
        return true;
    case V2K_GENERATE_BLOCK:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("begin ");
        // The block name is optional and brings its colon. Verilog uses the name to address what
        // the block holds.
        if (node->getChild0() != nullptr) {
            ioSink.printf(": ");
            V2K_WriteBoundName(ioSink, node->getChild0());
        }
        ioSink.printf("\n");
        V2K_WriteObject(ioSink, node->getChild1(), inLevel + 1);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("end\n");
        return true;
    case V2K_GENERATE_BLOCK_INT: {
        // Around no item at all, the null item keeps the construct's syntax.
        V2K_Node *items = V2K_AsNode(node->getChild1());
        // The flag starts as true, so a missing list, a list without children and a list of null
        // children all count as empty. Two null children give a single `;`, while one real item
        // among them suppresses it.
        bool empty = true;
        for (size_t i = 0; items != nullptr && i < items->childCount(); ++i)
            empty = empty && items->child(i) == nullptr;
        if (empty) {
            V2K_WriteIndent(ioSink, inLevel);
            ioSink.printf(";\n");
        }
        // No begin and end are written for this kind, so its items look like direct children of
        // the construct around them and keep its level.
        V2K_WriteObject(ioSink, items, inLevel);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Writes the entire statement up to `endcase`, not just its head. Any kind other than V2K_CASEX
// and V2K_CASEZ is written as a plain `case`. It is placed outside the unnamed namespace so that
// other files can call it too.
void V2K_WriteCaseHead(V2K_TextSink &ioSink, V2K_Object *inCase, int inLevel) {
    V2K_Node *node = static_cast<V2K_Node *>(inCase);
    writer_Head(ioSink, node, inLevel);
    ioSink.printf(inCase->kind() == V2K_CASEX   ? "casex ("
                  : inCase->kind() == V2K_CASEZ ? "casez ("
                                                : "case (");
    V2K_WriteObject(ioSink, node->getChild0());
    ioSink.printf(")");
    V2K_WriteLocationComment(ioSink, node);
    ioSink.printf("\n");
    // The item list is written at the level of `case`, and each item then puts its statement one
    // level deeper.
    V2K_WriteObject(ioSink, node->getChild2(), inLevel);
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("endcase\n");
}

// Tries expressions, timing controls, statements and generate constructs in that order and stops
// at the first writer that returns true. Each one must return false before writing anything for a
// kind it does not handle, or the output would hold stray text. False from here means that none of
// the four knew the kind.
bool V2K_WriteStatementOrExpression(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    return writer_Expression(ioSink, inObject, inLevel) ||
           writer_TimingControl(ioSink, inObject, inLevel) ||
           writer_Statement(ioSink, inObject, inLevel) ||
           writer_Generate(ioSink, inObject, inLevel);
}
