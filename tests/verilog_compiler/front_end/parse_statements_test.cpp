// The grammar of statements, timing controls, expressions, names and literals: operator
// precedence, the nodes of statements and controls, blocks and their declarations, references
// bound through the scopes, dotted names and based numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse_fixture.h"

namespace {

using Statements = ParseTest;

// The statement of the module's last initial construct, without the unnamed block that wraps
// a single statement.
std::string initialBody(const T_Parse &inParse) {
    // items reads the first module of the work library, so the result belongs to that module
    // whatever its name. With no items, or when the last one is not an initial construct, the text
    // "no initial" comes back and the caller's comparison fails with it printed, instead of a cast
    // going wrong.
    std::vector<V2K_Object *> found = items(inParse);
    if (found.empty() || found.back()->kind() != V2K_INITIAL)
        return "no initial";
    // Child 0 of an initial construct is a block even when the source has a single statement after
    // the keyword.
    auto *block = static_cast<V2K_BlockBase *>(static_cast<V2K_Node *>(found.back())->child(0));
    auto *list = static_cast<V2K_Node *>(block->getStatements());
    // A block's name shows as its child 0, so null there means unnamed. The block is dropped only
    // when it also is sequential and holds exactly one statement. Thus "initial a = 1;" gives
    // "ASSIGN(a, 1)", while a fork, a named block or an empty list is shown whole.
    bool wrapper = block->kind() == V2K_SEQ_BLOCK && block->child(0) == nullptr;
    return wrapper && list->childCount() == 1 ? shape(list->child(0)) : shape(block);
}

// Every name the expressions below use is declared: the checks refuse undeclared operands.
const std::string kOperands = "module m; reg x, a, b, d, e, s, i, j, k;\n"
                              "  reg [3:0] c;\n  reg [7:0] n;\n  reg [7:0] m [0:3];\n";

// Puts each expression on the right of a blocking assignment and compares the tree as text, where
// the nesting of the parentheses is the grouping. Power groups from the left like the other binary
// operators: "2 ** 3 ** 2" is (2 ** 3) ** 2, or 64, and not 2 ** 9. The conditional operator
// groups from the right.
TEST_F(Statements, OperatorsGroupByTheirPrecedence) {
    struct T_Case {
        const char *mExpression;
        const char *mTree;
    };
    // A unary minus binds tighter than power, as "-a ** 2" shows. A call without arguments has no
    // EXPR_LIST in its shape, and a string appears without its quotes. The functions f and g are
    // not among the declared operands, yet their case expects success too.
    const T_Case cases[] = {
        {"2 ** 3 ** 2", "EXP(EXP(2, 3), 2)"},
        {"a * b ** c", "MUL(a, EXP(b, c))"},
        {"a ** b * c", "MUL(EXP(a, b), c)"},
        {"a / b % c * d", "MUL(MOD(DIV(a, b), c), d)"},
        {"a + b * c - d", "SUB(ADD(a, MUL(b, c)), d)"},
        {"a << b + c", "LSHIFT(a, ADD(b, c))"},
        {"a < b == c >= d", "LOGEQUALITY(LT(a, b), GEQ(c, d))"},
        {"a & b ^ c | d ~^ e", "BITOR(BITXOR(BITAND(a, b), c), BITXNOR(d, e))"},
        {"a || b && c | d", "LOGOR(a, LOGAND(b, BITOR(c, d)))"},
        {"c ? a : b ? d : e", "QUESTION_COLON(c, a, QUESTION_COLON(b, d, e))"},
        {"a + b ? c : d", "QUESTION_COLON(ADD(a, b), c, d)"},
        {"-a ** 2", "EXP(UNARY_SUB(a), 2)"},
        {"-(-a) + ~&b", "ADD(UNARY_SUB(UNARY_SUB(a)), UNARY_BITNAND(b))"},
        {"a : b : c", "MINTYPEMAX_EXPR(a, b, c)"},
        {"{a, {2{b}}, c[3:0]}", "CONCAT(a, MULT_CONCAT(2, CONCAT(b)), c[RANGE(3, 0)])"},
        {"f() + g(a, b) + $time + $random(s)",
         "ADD(ADD(ADD(FUNCTION_CALL(f), FUNCTION_CALL(g, EXPR_LIST(a, b))), "
         "SYS_FUNCTION_CALL($time)), SYS_FUNCTION_CALL($random, EXPR_LIST(s)))"},
        {"a + (* x = 1 *) b", "ADD(a, ATTR_INSTANCE(ATTR_SPEC_LIST(ATTR_SPEC(ASSIGN(x, 1)))), b)"},
        {"m[i][j+:2] & n[k-:4]", "BITAND(m[i][ADDCOLON_RANGE(j, 2)], n[SUBCOLON_RANGE(k, 4)])"},
        {"$realtime(1 ns)", "SYS_FUNCTION_CALL($realtime, EXPR_LIST(1ns))"},
        {"\"text\" == 8'shF0", "LOGEQUALITY(text, 8'shF0)"},
    };
    for (const T_Case &item : cases) {
        // Each case analyses another module m in the same session, and initialBody looks at the
        // library's child 0. The comparison therefore holds only if the m of the latest run stands
        // first there.
        T_Parse result =
            parse(kOperands + "  initial x = " + std::string(item.mExpression) + ";\nendmodule\n");
        // A refused expression ends the whole test here, since its tree would say nothing about
        // precedence; a wrong tree is only recorded below and the remaining cases still run.
        ASSERT_EQ(result.mResult, 1) << item.mExpression << result.mErr;
        EXPECT_EQ(initialBody(result), std::string("ASSIGN(x, ") + item.mTree + ")")
            << item.mExpression;
    }
}

// Checks the grouping by value instead of by shape: 2 * (3 ** 2) is 18, whereas (2 * 3) ** 2 would
// be 36.
TEST_F(Statements, PowerBindsTighterThanTimes) {
    T_Parse result = parse("module m;\n  parameter p = 2 * 3 ** 2;\nendmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    auto *declaration = static_cast<V2K_Declaration *>(items(result)[0]);
    // The path runs from the parameter declaration to its assignment list, then to the first
    // assignment. Its child 0 is the parameter and its child 1 the expression.
    auto *assignment =
        static_cast<V2K_Node *>(static_cast<V2K_Node *>(declaration->getItems())->child(0));
    int isSigned = 0;
    // The width pass goes over the expression before it is evaluated. The sign is returned through
    // isSigned, which this test does not look at.
    computeExprWidth(assignment->child(1), &isSigned, V2K_SIZE_OWN);
    // The caller owns the value and deletes it at the end; the null check must come before it is
    // read.
    V2K_ConstValue *value = assignment->child(1)->evaluateConstant(0);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->intValue(), 18);
    delete value;
}

// Each statement becomes the body of the initial construct, so initialBody gives its node
// directly. A statement governed by a delay, an event, a condition, a case item or a loop is held
// in an unnamed SEQ_BLOCK of its own, and a bare semicolon gives one with an empty STMT_LIST.
TEST_F(Statements, StatementsAndTimingControls) {
    struct T_Case {
        const char *mStatement;
        const char *mTree;
    };
    // In event controls kw1 is posedge, kw2 negedge and kw4 the star, and "or" and a comma build
    // the same list. The star is written in five spacings because "(*" and "*)" also delimit
    // attributes; all five must give one tree. The else belongs to the inner if. A default item
    // has no EXPR_LIST. The empty argument of $display cannot be seen here, because shape leaves
    // null children out.
    const T_Case cases[] = {
        {"a <= #2 b;", "NBASSIGN(a, DELAY_CONTROL_EXPR(DELAY_CONTROL(2), b))"},
        {"a = @(posedge c or negedge d, e) b;",
         "ASSIGN(a, EVENT_CONTROL_EXPR(EVENT_CONTROL(EVENT_EXPR_LIST(EVENT_EXPR(kw1, c), "
         "EVENT_EXPR(kw2, d), EVENT_EXPR(e))), b))"},
        {"a = repeat (3) @c b;",
         "ASSIGN(a, REPEAT_CONTROL_EXPR(REPEAT_CONTROL(3, EVENT_CONTROL(EVENT_EXPR_LIST(c))), "
         "b))"},
        {"#(1:2:3) a = 1;", "DELAY_CONTROL_STMT(DELAY_CONTROL(MINTYPEMAX_EXPR(1, 2, 3)), "
                            "SEQ_BLOCK(STMT_LIST(ASSIGN(a, 1))))"},
        {"#d;", "DELAY_CONTROL_STMT(DELAY_CONTROL(d), SEQ_BLOCK(STMT_LIST()))"},
        {"@(*) a = b;", "EVENT_CONTROL_STMT(EVENT_CONTROL(EVENT_EXPR_LIST(EVENT_EXPR(kw4))), "
                        "SEQ_BLOCK(STMT_LIST(ASSIGN(a, b))))"},
        {"@ ( * ) a = b;", "EVENT_CONTROL_STMT(EVENT_CONTROL(EVENT_EXPR_LIST(EVENT_EXPR(kw4))), "
                           "SEQ_BLOCK(STMT_LIST(ASSIGN(a, b))))"},
        {"@(* ) a = b;", "EVENT_CONTROL_STMT(EVENT_CONTROL(EVENT_EXPR_LIST(EVENT_EXPR(kw4))), "
                         "SEQ_BLOCK(STMT_LIST(ASSIGN(a, b))))"},
        {"@( *) a = b;", "EVENT_CONTROL_STMT(EVENT_CONTROL(EVENT_EXPR_LIST(EVENT_EXPR(kw4))), "
                         "SEQ_BLOCK(STMT_LIST(ASSIGN(a, b))))"},
        {"@* a = b;", "EVENT_CONTROL_STMT(EVENT_CONTROL(EVENT_EXPR_LIST(EVENT_EXPR(kw4))), "
                      "SEQ_BLOCK(STMT_LIST(ASSIGN(a, b))))"},
        {"if (a) if (b) c = 1; else c = 2;",
         "IF(a, SEQ_BLOCK(STMT_LIST(IF(b, SEQ_BLOCK(STMT_LIST(ASSIGN(c, 1))), "
         "SEQ_BLOCK(STMT_LIST(ASSIGN(c, 2)))))))"},
        {"casez (s) 2'b1?: a = 1; 0, 1: ; default a = 0; endcase",
         "CASEZ(s, CASE_ITEM_LIST(CASE_ITEM(EXPR_LIST(2'b1?), SEQ_BLOCK(STMT_LIST(ASSIGN(a, 1)))), "
         "CASE_ITEM(EXPR_LIST(0, 1), SEQ_BLOCK(STMT_LIST())), "
         "CASE_ITEM(SEQ_BLOCK(STMT_LIST(ASSIGN(a, 0))))))"},
        {"for (i = 0; i < 4; i <= i + 1) ;",
         "FOR(ASSIGN(i, 0), LT(i, 4), NBASSIGN(i, ADD(i, 1)), SEQ_BLOCK(STMT_LIST()))"},
        {"while (a) forever wait (b) ;",
         "WHILE(a, SEQ_BLOCK(STMT_LIST(FOREVER(SEQ_BLOCK(STMT_LIST(WAIT(b, "
         "SEQ_BLOCK(STMT_LIST()))))))))"},
        {"-> e;", "EVENT_TRIGGER(e)"},
        {"disable b;", "DISABLE(b)"},
        {"assign a = 1;", "PROC_ASSIGN(a, 1)"},
        {"deassign a;", "DEASSIGN(a)"},
        {"force {a, b} = 2;", "FORCE(CONCAT(a, b), 2)"},
        {"release a;", "RELEASE(a)"},
        {"t;", "TASK_CALL(t)"},
        {"t();", "TASK_CALL(t)"},
        {"t(a, 1);", "TASK_CALL(t, EXPR_LIST(a, 1))"},
        {"$display(\"%d\", , a);", "SYS_TASK_CALL($display, EXPR_LIST(%d, a))"},
        {"$stop;", "SYS_TASK_CALL($stop)"},
        {"$async$and$array(mem, {a, b}, {c, d});",
         "PLA_SYS_TASK_CALL($async$and$array, EXPR_LIST(mem, CONCAT(a, b), CONCAT(c, d)))"},
        {"(* full *) fork a = 1; b = 2; join",
         "FORK(ATTR_INSTANCE(ATTR_SPEC_LIST(ATTR_SPEC(full))), "
         "STMT_LIST(ASSIGN(a, 1), ASSIGN(b, 2)))"},
    };
    for (const T_Case &item : cases) {
        // The declarations cover the operands of the table, with mem for the array argument of the
        // PLA task. The task t stays undeclared, and its calls are still expected to pass.
        T_Parse result = parse("module m; reg a, b, c, d, e, i, s, x;\n  reg [1:0] mem [0:1];\n"
                               "  initial " +
                               std::string(item.mStatement) + "\nendmodule\n");
        ASSERT_EQ(result.mResult, 1) << item.mStatement << result.mErr;
        EXPECT_EQ(initialBody(result), item.mTree) << item.mStatement;
    }
}

// A declaration that follows a statement is an error, but it is still kept, so both the messages
// and the tree are compared.
TEST_F(Statements, NamedBlocksSortTheirItems) {
    T_Parse result = parse("module m;\n  initial begin : b\n    integer i;\n    x = 1;\n"
                           "    integer j;\n    parameter p = 1, q = 2;\n  end\nendmodule\n");
    EXPECT_EQ(result.mResult, 0);
    EXPECT_EQ(result.mErr,
              error("top.v", 5, "Illegal syntax with 'declaration inside block'.") +
                  error("top.v", 6, "Illegal syntax with 'declaration inside block'.") +
                  error("top.v", 6, "Illegal syntax with 'declaration inside block'."));
    // The block's declarations are gathered ahead of its statements: j, p and q come before the
    // assignment to x although they are written after it.
    EXPECT_EQ(initialBody(result),
              "SEQ_BLOCK(b, DECL_LIST(DECL(ID_LIST(i)), DECL(ID_LIST(j)), "
              "PARAM_DECL(ASSIGN_LIST(ASSIGN(p, 1))), PARAM_DECL(ASSIGN_LIST(ASSIGN(q, 2)))), "
              "STMT_LIST(ASSIGN(x, 1)))");
    T_Parse fork = parse("module m;\n  initial fork : f\n    x = 1;\n    reg r;\n  join\n"
                         "endmodule\n");
    // Position 0 requires this message to be the first thing on the error stream; whatever follows
    // it is left open.
    EXPECT_EQ(fork.mErr.find(error("top.v", 4, "Illegal syntax with 'declaration inside fork'.")),
              0u)
        << fork.mErr;
}

// Follows one name to each outcome: r is found in the enclosing module, s in the block itself, and
// u nowhere.
TEST_F(Statements, ReferencesBindThroughTheScopes) {
    T_Parse result = parse("module m;\n  reg r;\n  initial begin : b\n    reg s;\n"
                           "    r = s + u;\n  end\nendmodule\n");
    // u, known nowhere, is bound where it is used; the checks then refuse it.
    EXPECT_EQ(result.mResult, 0);
    EXPECT_EQ(result.mErr, error("top.v", 5, "Undeclared identifier u."));
    auto *module = static_cast<V2K_Module *>(unit(result, "m"));
    V2K_SymbolTable *moduleTable = module->getSymbolTable();
    // Item 0 is the declaration of r and item 1 the initial construct, whose child 0 is the named
    // block.
    auto *block = static_cast<V2K_SeqBlock *>(static_cast<V2K_Node *>(items(result)[1])->child(0));
    auto *assignment =
        static_cast<V2K_Node *>(static_cast<V2K_Node *>(block->getStatements())->child(0));
    // The only statement is "r = s + u", so child 1 of the assignment is the sum, with s on its
    // left and u on its right.
    auto *sum = static_cast<V2K_BinaryOp *>(assignment->child(1));
    // r is the module's, s the block's.
    EXPECT_EQ(V2K_BindingOf(assignment->child(0))->scopeTable(), moduleTable);
    EXPECT_EQ(V2K_BindingOf(sum->getLeft())->scopeTable(), block->getSymbolTable());
    V2K_Binding *u = V2K_BindingOf(sum->getRight());
    ASSERT_NE(u, nullptr);
    // A name that no scope knows gets its binding in the innermost scope around the use, here the
    // block's table and not the module's.
    EXPECT_EQ(u->scopeTable(), block->getSymbolTable());
    EXPECT_EQ(u->bindingClass(), BC_UNRESOLVED);
    // A reference is a use of its binding.
    V2K_PtrArray uses(2);
    // The array receives the nodes that refer to u. The one entry must be the very node in the
    // sum, compared by address.
    u->collectReferences(uses);
    ASSERT_EQ(uses.count(), 1u);
    EXPECT_EQ(uses.at(0), sum->getRight());
    // The block's name is declared in the module.
    EXPECT_EQ(block->getNameBinding()->scopeTable(), moduleTable);
    EXPECT_EQ(block->getNameBinding()->getDeclaration(), block);
}

TEST_F(Statements, DottedNames) {
    // The wire top is declared only so that the first part of the path has something to bind to.
    T_Parse result =
        parse("module m; reg x;\n  wire top;\n  initial x = top.u1[0].y[3];\nendmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    // The two selects are spaced differently because they come from different writers: "[ 0 ]" is
    // part of the path and is written by its binding, while "[3]" is the select around the path
    // and is written by shape.
    EXPECT_EQ(initialBody(result), "ASSIGN(x, top.u1[ 0 ].y[3])");
    std::vector<V2K_Object *> found = items(result);
    auto *block = static_cast<V2K_Node *>(static_cast<V2K_Node *>(found[2])->child(0));
    auto *assignment = static_cast<V2K_Node *>(
        static_cast<V2K_Node *>(static_cast<V2K_BlockBase *>(block)->getStatements())->child(0));
    auto *path = static_cast<V2K_HierarchicalBinding *>(V2K_BindingOf(assignment->child(1)));
    ASSERT_TRUE(path->isHierarchical());
    // The binding of a path has a name of its own, which is not the dotted text.
    EXPECT_STREQ(path->name(), "hier 0");
    // The parts are top, u1[0] and y. The final [3] is not a part, as it selects from the path as
    // a whole.
    ASSERT_EQ(path->partCount(), 3u);
    // The first part is bound when a scope knows it; the inner part keeps its select.
    auto *wires = static_cast<V2K_Node *>(static_cast<V2K_Declaration *>(found[1])->getItems());
    EXPECT_EQ(V2K_BindingOf(path->part(0)), V2K_BindingOf(wires->child(0)));
    EXPECT_EQ(shape(path->part(1)), "u1[0]");
    EXPECT_EQ(shape(path->part(2)), "y");
    EXPECT_EQ(path->useLine(), 3);

    T_Parse ranged = parse("module m;\n  initial x = top.u1[1:0].y;\nendmodule\n");
    EXPECT_EQ(ranged.mResult, 0);
    // A range is refused on an inner part of a path, where the single index u1[0] above was
    // accepted. Only the start of the message is compared.
    EXPECT_NE(ranged.mErr.find("ERROR: " + mDir / "top.v" + "(2): Illegal index in '"),
              std::string::npos)
        << ranged.mErr;
    // A part select followed by another select fails the parse without a message.
    T_Parse twice = parse("module m;\n  initial x = y[1:0][1];\nendmodule\n");
    // With no message printed, the result is the only sign of the failure.
    EXPECT_EQ(twice.mResult, 0);
    EXPECT_EQ(twice.mErr, "");
}

TEST_F(Statements, BasedNumbers) {
    T_Parse good = parse("module m; reg x;\n  initial x = 8'hFZ + 'b1 + 4'sd9 + 'o7;\nendmodule\n");
    ASSERT_EQ(good.mResult, 1) << good.mErr;
    // A literal is shown as it was written, with its base and sign letters, and without a size
    // when none was given.
    EXPECT_EQ(initialBody(good), "ASSIGN(x, ADD(ADD(ADD(8'hFZ, 'b1), 4'sd9), 'o7))");
    // Bad digits are reported at once; the parse goes on without the literal.
    T_Parse bad = parse("module m;\n  initial x = 4'b012 + 1;\n  wire w\nendmodule\n");
    EXPECT_EQ(bad.mResult, 0);
    EXPECT_EQ(bad.mErr, error("top.v", 2, "Illegal syntax with '012'.") +
                            error("top.v", 4, "Illegal syntax with 'endmodule'."));
    // Each literal has a digit outside its base: 9 in octal, a in decimal, 2 in binary and G in
    // hexadecimal.
    for (const char *literal : {"8'o9", "8'd1a", "4'b2", "8'hG"}) {
        T_Parse result =
            parse("module m;\n  initial x = " + std::string(literal) + ";\nendmodule\n");
        EXPECT_EQ(result.mResult, 0) << literal;
    }
}

} // namespace
