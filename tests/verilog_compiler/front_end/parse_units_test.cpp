// The grammar of design units, ports, parameters, declarations, module items, instantiations,
// generate constructs, tasks and functions: the nodes each construct gives, the items that
// grouping constructs split into, and the errors of names taken twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse_fixture.h"

namespace {

using Units = ParseTest;

// Gives one string per item in source order, so comparing the vector also checks how many items
// there are and where each one stands.
std::vector<std::string> shapes(const std::vector<V2K_Object *> &inItems) {
    std::vector<std::string> found;
    for (V2K_Object *item : inItems)
        found.push_back(shape(item));
    return found;
}

TEST_F(Units, PortListsOfAModuleHeader) {
    struct T_Case {
        const char *mHeader;
        const char *mPorts;
    };
    // An empty position keeps its place as PORT(): 'a, , b' gives three ports, not two. Where the
    // header declares its ports, names without a new direction stay in the same port, so 'input a,
    // b' is one PORT with two names. The words reg, wire, signed and integer leave no trace in the
    // shapes, so these rows don't check them.
    const T_Case cases[] = {
        {"module m; endmodule", "PORT_LIST()"},
        {"module m (); endmodule", "PORT_LIST()"},
        {"module m (a, , b); input a, b; endmodule", "PORT_LIST(PORT(a), PORT(), PORT(b))"},
        {"module m (a[3:0], {b, c[1]}, .d(e)); input [3:0] a; input b, e; input [1:0] c; "
         "endmodule",
         "PORT_LIST(PORT(a[RANGE(3, 0)]), PORT(CONCAT(b, c[1])), NAMED_PORT(d, e))"},
        {"module m (input a, b, output reg [3:0] q = 0); endmodule",
         "PORT_DEF_LIST(PORT(INPUT_DECL(ID_LIST(a, b))), "
         "PORT(OUTPUT_DECL(RANGE(3, 0), ID_LIST(ASSIGN(q, 0)))))"},
        {"module m (input wire signed [7:0] a, inout integer i); endmodule",
         "PORT_DEF_LIST(PORT(INPUT_DECL(RANGE(7, 0), ID_LIST(a))), "
         "PORT(INOUT_DECL(ID_LIST(i))))"},
    };
    for (const T_Case &item : cases) {
        T_Parse result = parse(item.mHeader);
        ASSERT_EQ(result.mResult, 1) << item.mHeader << result.mErr;
        auto *module = static_cast<V2K_Module *>(unit(result, "m"));
        EXPECT_EQ(shape(module->getPortList() != nullptr ? module->getPortList()
                                                         : module->getPortDefList()),
                  item.mPorts)
            << item.mHeader;
    }
}

TEST_F(Units, ParameterPortsTakeTheTypeOfTheOneBefore) {
    T_Parse result =
        parse("module m #(parameter integer a = 1, b = 2, parameter [3:0] c = 3, d = 4)"
              " (); endmodule");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    auto *module = static_cast<V2K_Module *>(unit(result, "m"));
    // The range that d takes over from c shows in the shape, but the integer that b takes over
    // from a does not: PARAM_DECL prints the same with and without a type word, hence the type
    // code check on child 1 below.
    EXPECT_EQ(shape(module->getParameters()),
              "PARAM_DECL_LIST(PARAM_DECL(ASSIGN_LIST(ASSIGN(a, 1))), "
              "PARAM_DECL(ASSIGN_LIST(ASSIGN(b, 2))), "
              "PARAM_DECL(RANGE(3, 0), ASSIGN_LIST(ASSIGN(c, 3))), "
              "PARAM_DECL(RANGE(3, 0), ASSIGN_LIST(ASSIGN(d, 4))))");
    auto *list = static_cast<V2K_Node *>(module->getParameters());
    EXPECT_EQ(static_cast<V2K_Declaration *>(list->child(1))->typeCode(), V2K_TYPE_INTEGER);
}

// Assignments, gates, module instances and parameters written as one comma list come out as
// separate items, while a net or port declaration stays one item with its names in an ID_LIST. The
// indexes used below depend on this: 'wire c, d, o, r, x, y' takes one place, the two gates after
// 'and' take two.
TEST_F(Units, GroupingConstructsSplitIntoOneItemEach) {
    T_Parse result = parse("module m (a, b);\n"
                           "  input a, b; wire c, d, o, r, x, y;\n"
                           "  assign (strong0, weak1) #1 a = b, c = d;\n"
                           "  and g1 (o, a, b), g2 (r, c, d);\n"
                           "  sub #(1, 2) u1 (x), u2 (y);\n"
                           "  parameter p = 1, q = 2;\n"
                           "  sub u ();\n"
                           "  (* keep *) wire w1, w2 = 1, w3 [0:3];\n"
                           "endmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    std::vector<V2K_Object *> found = items(result);
    EXPECT_EQ(shapes(found),
              (std::vector<std::string>{
                  "INPUT_DECL(ID_LIST(a, b))",
                  "DECL(ID_LIST(c, d, o, r, x, y))",
                  "CONT_ASSIGN(a, b, DRIVE_STRENGTH(kw28, kw33), DELAY(1))",
                  "CONT_ASSIGN(c, d, DRIVE_STRENGTH(kw28, kw33), DELAY(1))",
                  "GATE_INSTANTIATION(POS_PORT_CONN_LIST(o, a, b))",
                  "GATE_INSTANTIATION(POS_PORT_CONN_LIST(r, c, d))",
                  "INSTANTIATION(POS_PORT_CONN_LIST(x), POS_PARAM_ASSIGN_LIST(1, 2))",
                  "INSTANTIATION(POS_PORT_CONN_LIST(y), POS_PARAM_ASSIGN_LIST(1, 2))",
                  "PARAM_DECL(ASSIGN_LIST(ASSIGN(p, 1)))",
                  "PARAM_DECL(ASSIGN_LIST(ASSIGN(q, 2)))",
                  "INSTANTIATION(POS_PORT_CONN_LIST())",
                  "DECL(ID_LIST(w1, ASSIGN(w2, 1), ARRAY_ID(w3, RANGE_LIST(RANGE(0, 3)))))",
              }));
    // A failed EXPECT lets the test run on, so the count is asserted before found[2] to found[11]
    // are read.
    ASSERT_EQ(found.size(), 12u);
    // Each item has its own copy of what the construct shared.
    auto *first = static_cast<V2K_ContAssign *>(found[2]);
    auto *second = static_cast<V2K_ContAssign *>(found[3]);
    // Equal shapes can't tell a copy from one node hanging under two parents: both items print
    // DELAY(1) either way. Only comparing the pointers shows that the two assignments hold
    // separate nodes.
    EXPECT_NE(first->getDelay(), second->getDelay());
    EXPECT_NE(first->getStrength(), second->getStrength());
    EXPECT_EQ(first->line(), 3);
    auto *u1 = static_cast<V2K_Instantiation *>(found[6]);
    auto *u2 = static_cast<V2K_Instantiation *>(found[7]);
    EXPECT_NE(u1->getParameterAssignments(), u2->getParameterAssignments());
    EXPECT_STREQ(u1->getInstanceName(), "u1");
    EXPECT_STREQ(u2->getModuleNameText(), "sub");
    // The shape prints only the connections, so the gate's code and name are read separately. g2
    // is the second in its list and must still carry the code of the 'and' written before g1.
    EXPECT_EQ(static_cast<V2K_GateInstantiation *>(found[5])->gateCode(), 44);
    EXPECT_STREQ(static_cast<V2K_GateInstantiation *>(found[5])->getInstanceName(), "g2");
    EXPECT_NE(found[11]->getAttributes(), nullptr);
    // The array's binding knows its place in the list.
    auto *w3 = static_cast<V2K_Node *>(static_cast<V2K_Declaration *>(found[11])->getItems());
    // w1, w2 and w3 are children 0, 1 and 2 of the ID_LIST, so the binding's index must equal the
    // child position used here.
    auto *array = static_cast<V2K_ArrayId *>(w3->child(2));
    EXPECT_EQ(static_cast<V2K_IndexedBinding *>(array->getBinding())->index(), 2);
}

TEST_F(Units, DeclarationsGiveTheirTypeCodes) {
    T_Parse result = parse("module m;\n"
                           "  wire a; tri1 b; supply0 c; trireg (small) d; reg signed [1:0] e;\n"
                           "  integer f; real g; realtime h; time i; event j; genvar k;\n"
                           "  wire vectored [3:0] #(1, 2, 3) l;\n"
                           "endmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    // Every item is cast to V2K_Declaration, event and genvar included, so this source must hold
    // nothing but declarations: an instance or an assignment in it would make the static_cast
    // invalid.
    std::vector<int> codes;
    for (V2K_Object *item : items(result))
        codes.push_back(static_cast<V2K_Declaration *>(item)->typeCode());
    // Read along the source: a is 3, b 6, c 7, d 14, e 15, f to i 16 to 19, j and k 0, l 3. An
    // event and a genvar share the code 0, so it can't tell them apart; their shapes, EVENT_DECL
    // and GENVAR_DECL, do.
    EXPECT_EQ(codes, (std::vector<int>{3, 6, 7, 14, 15, 16, 17, 18, 19, 0, 0, 3}));
    std::vector<V2K_Object *> found = items(result);
    EXPECT_EQ(shape(found[3]), "DECL(CHARGE_STRENGHT(kw25), ID_LIST(d))");
    EXPECT_TRUE(static_cast<V2K_Declaration *>(found[4])->isSignedDeclaration());
    EXPECT_EQ(shape(found[9]), "EVENT_DECL(ID_LIST(j))");
    EXPECT_EQ(shape(found[10]), "GENVAR_DECL(ID_LIST(k))");
    EXPECT_EQ(shape(found[11]), "DECL(kw6, RANGE(3, 0), DELAY(1, 2, 3), ID_LIST(l))");
}

TEST_F(Units, NamesTakenTwiceAreErrors) {
    struct T_Case {
        const char *mText;
        int mLine;
        const char *mName;
    };
    // The second block of a name outlives the name's binding when the tree goes (the sanitizer
    // build checks it).
    const T_Case cases[] = {
        {"module m; endmodule\n\nmodule m; endmodule\n", 3, "m"},
        {"module m;\n  task t; ; endtask\n  task t; ; endtask\nendmodule\n", 3, "t"},
        {"module m;\n  initial begin : b end\n  initial begin : b end\nendmodule\n", 3, "b"},
        {"module m;\n  generate begin : g end\n  begin : g end endgenerate\nendmodule\n", 3, "g"},
        {"module m (.a(x), .a(y)); endmodule\n", 1, "a"},
    };
    for (const T_Case &item : cases) {
        T_Parse result = parse(item.mText);
        EXPECT_EQ(result.mResult, 0) << item.mText;
        // Position 0 means the duplicate must be the first thing reported. The text after it isn't
        // pinned, so further messages don't fail the test.
        EXPECT_EQ(result.mErr.find(error("top.v", item.mLine,
                                         std::string("Illegal syntax with '") + item.mName + "'.")),
                  0u)
            << item.mText << result.mErr;
    }
    // The second module is in the library all the same, its name bound to the first.
    T_Parse twice = parse("module m; endmodule\nmodule m; wire w; endmodule\n");
    ASSERT_EQ(twice.mLibrary->childCount(), 2u);
    auto *first = static_cast<V2K_Module *>(twice.mLibrary->child(0));
    auto *second = static_cast<V2K_Module *>(twice.mLibrary->child(1));
    // Going from the second module to its binding and on to the declaration ends at the first
    // module, so code that holds a module must not expect its name binding to lead back to the
    // same node.
    EXPECT_EQ(second->getNameBinding()->getDeclaration(), first);
}

TEST_F(Units, SyntaxTheGrammarRefuses) {
    struct T_Case {
        const char *mText;
        const char *mToken;
    };
    // A body needs at least a statement, so the first two rows fail at the end keyword. Empty task
    // parentheses are refused at ')', a second attribute list at its opening '(*', and a generate
    // loop refuses a bare declaration as its body, which puts the error of the last row on 'wire'.
    const T_Case cases[] = {
        {"module m; task t; endtask endmodule", "endtask"},
        {"module m; function f; input a; endfunction endmodule", "endfunction"},
        {"module m; task t(); ; endtask endmodule", ")"},
        {"module m; (* a *) (* b *) wire w; endmodule", "(*"},
        {"module m; output wire w = 1; endmodule", "="},
        {"module m; function f(output o); ; endfunction endmodule", "output"},
        {"module m; generate parameter p = 1; endgenerate endmodule", "parameter"},
        {"module m; generate for (i = 0; i < 2; i = i + 1) wire w; endgenerate endmodule", "wire"},
    };
    for (const T_Case &item : cases) {
        T_Parse result = parse(item.mText);
        EXPECT_EQ(result.mResult, 0) << item.mText;
        EXPECT_NE(result.mErr.find(std::string("Illegal syntax with '") + item.mToken + "'."),
                  std::string::npos)
            << item.mText << result.mErr;
    }
    // The counterpart of the first row: adding only ';', an empty statement, makes the same task
    // acceptable.
    T_Parse accepted = parse("module m; task t; ; endtask endmodule");
    EXPECT_EQ(accepted.mResult, 1) << accepted.mErr;
}

TEST_F(Units, ATimescaleAfterUnitsWithoutOneIsWarnedOnce) {
    T_Parse result = parse(
        "module a; endmodule\nmodule b; endmodule\n`timescale 1ns/1ps\nmodule c; endmodule\n");
    EXPECT_EQ(result.mResult, 1);
    EXPECT_EQ(result.mErr, "WARNING: " + mDir / "top.v" +
                               "(4): Module/macromodule 'c' has `timescale but previous "
                               "module(s) do not.\n");
    EXPECT_STREQ(static_cast<V2K_Module *>(unit(result, "c"))->timescale(), "1ns/1ps");
    EXPECT_EQ(static_cast<V2K_Module *>(unit(result, "a"))->timescale(), nullptr);
}

TEST_F(Units, DirectivesInForceAreStampedOnTheUnit) {
    // '`endcelldefine' stands inside module a, after its header. a keeps the flag all the same and
    // b, which starts later, goes without it, so what counts is the state at the head of the unit.
    T_Parse result = parse("`celldefine\n`default_nettype tri\n`delay_mode_unit\nmodule a;\n"
                           "`endcelldefine\nendmodule\nmodule b; endmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    auto *a = static_cast<V2K_Module *>(unit(result, "a"));
    auto *b = static_cast<V2K_Module *>(unit(result, "b"));
    EXPECT_TRUE(a->moduleFlags() & V2K_Module::kCelldefine);
    EXPECT_FALSE(b->moduleFlags() & V2K_Module::kCelldefine);
    EXPECT_EQ(a->getUnitWord(), 5);
    EXPECT_EQ(a->delayMode(), V2K_Module::DELAY_UNIT);
    EXPECT_EQ(a->line(), 4);
}

TEST_F(Units, GenerateConstructs) {
    T_Parse result = parse("module m;\n"
                           "  parameter integer p = 1;\n"
                           "  genvar i;\n"
                           "  generate\n"
                           "    if (p) begin : named\n"
                           "      for (i = 0; i < 2; i = i + 1) begin : l wire w; end\n"
                           "    end else assign a = p, c = a;\n"
                           "    case (p) 0, 1: ; default wire x; endcase\n"
                           "  endgenerate\n"
                           "endmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    std::vector<V2K_Object *> found = items(result);
    ASSERT_EQ(found.size(), 3u);
    // The branches of if and case sit in GENERATE_BLOCK_INT, and a written begin/end adds a
    // GENERATE_BLOCK inside it. The else branch has no begin but also gets an unnamed block around
    // its two assignments, while the single 'wire x' of the default doesn't. The null item of '0,
    // 1: ;' becomes an empty list.
    EXPECT_EQ(shape(found[2]),
              "GENERATE(GENERATE_ITEM_LIST("
              "GENERATE_IF(p, "
              "GENERATE_BLOCK_INT(GENERATE_ITEM_LIST(GENERATE_BLOCK(named, GENERATE_ITEM_LIST("
              "GENERATE_FOR(ASSIGN(i, 0), LT(i, 2), ASSIGN(i, ADD(i, 1)), "
              "GENERATE_BLOCK(l, GENERATE_ITEM_LIST(DECL(ID_LIST(w))))))))), "
              // The undeclared targets become implicit nets before their assignments.
              "GENERATE_BLOCK_INT(GENERATE_ITEM_LIST(GENERATE_BLOCK(GENERATE_ITEM_LIST("
              "DECL(ID_LIST(a)), CONT_ASSIGN(a, p), DECL(ID_LIST(c)), CONT_ASSIGN(c, a)))))), "
              "GENERATE_CASE(p, CASE_ITEM_LIST("
              "CASE_ITEM(EXPR_LIST(0, 1), GENERATE_BLOCK_INT(GENERATE_ITEM_LIST())), "
              "CASE_ITEM(GENERATE_BLOCK_INT(GENERATE_ITEM_LIST(DECL(ID_LIST(x)))))))))");
    // The loop's genvar is the module's: the parameter's declaration context had ended.
    auto *items = static_cast<V2K_Node *>(static_cast<V2K_Generate *>(found[2])->child(0));
    // Child numbers can't be counted off from the printed shape. GENERATE_IF prints its first
    // branch second, yet that branch is child(2), and GENERATE_BLOCK_INT prints only its list,
    // which is child(1).
    auto *branch = static_cast<V2K_Node *>(static_cast<V2K_Node *>(items->child(0))->child(2));
    auto *named = static_cast<V2K_Node *>(
        static_cast<V2K_Node *>(static_cast<V2K_Node *>(branch)->child(1))->child(0));
    auto *loop = static_cast<V2K_Node *>(static_cast<V2K_Node *>(named->child(1))->child(0));
    V2K_Binding *genvar = V2K_BindingOf(static_cast<V2K_Node *>(loop->child(0))->child(0));
    auto *declaration = static_cast<V2K_Declaration *>(found[1]);
    // The bindings are compared as pointers: a second binding that is also called i would print
    // the same shape but fail here.
    EXPECT_EQ(genvar, V2K_BindingOf(static_cast<V2K_Node *>(declaration->getItems())->child(0)));
}

TEST_F(Units, TasksAndFunctions) {
    T_Parse result = parse("module m;\n"
                           "  task automatic t (input a, b, output [1:0] c);\n"
                           "    reg r;\n"
                           "    c = a + b;\n"
                           "  endtask\n"
                           "  function signed [3:0] f (input [3:0] x);\n"
                           "    integer k;\n"
                           "    f = x;\n"
                           "  endfunction\n"
                           "  function real g;\n"
                           "    input y;\n"
                           "    g = y;\n"
                           "  endfunction\n"
                           "endmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    std::vector<V2K_Object *> found = items(result);
    ASSERT_EQ(found.size(), 3u);
    // 'r' goes into the task's own declaration list, apart from the ports. The body has one
    // statement and no begin, yet it comes wrapped in a SEQ_BLOCK with a STMT_LIST.
    EXPECT_EQ(shape(found[0]), "TASK_DECL(kw0, t, PORT_DEF_LIST(PORT(INPUT_DECL(ID_LIST(a, b))), "
                               "PORT(OUTPUT_DECL(RANGE(1, 0), ID_LIST(c)))), "
                               "TASK_FUNCTION_DECL_LIST(DECL(ID_LIST(r))), "
                               "SEQ_BLOCK(STMT_LIST(ASSIGN(c, ADD(a, b)))))");
    EXPECT_EQ(found[0]->line(), 2);
    auto *f = static_cast<V2K_FunctionDecl *>(found[1]);
    EXPECT_TRUE(f->hasSignedKeyword());
    EXPECT_EQ(shape(f->getRange()), "RANGE(3, 0)");
    EXPECT_EQ(f->getNameBinding()->getDeclaration(), f);
    auto *g = static_cast<V2K_FunctionDecl *>(found[2]);
    EXPECT_EQ(g->declaredTypeCode(), V2K_TYPE_REAL);
    // 'input y' is written in the body, so there is no port list at all: the result is null and
    // not an empty list.
    EXPECT_EQ(g->getPorts(), nullptr);
    // Names inside a subprogram are its own.
    EXPECT_EQ(V2K_BindingOf(static_cast<V2K_Node *>(
                                static_cast<V2K_Declaration *>(
                                    static_cast<V2K_Node *>(f->getDeclarations())->child(0))
                                    ->getItems())
                                ->child(0))
                  ->scopeTable(),
              f->getSymbolTable());
}

} // namespace
