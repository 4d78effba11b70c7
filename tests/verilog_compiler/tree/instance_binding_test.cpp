// Instantiations bound to the units they name: parameter and port matching, black boxes, and
// what may drive an output port.
#include <gtest/gtest.h>

#include <string>

#include "../front_end/parse_fixture.h"

namespace {

using InstanceBinding = ParseTest;

const char kSub[] = "module sub #(parameter A = 1, parameter B = 2) (input a, output y);\n"
                    "  assign y = a;\n"
                    "endmodule\n";
const char kPlainSub[] = "module sub (a, y);\n"
                         "  input a; output y;\n"
                         "  parameter A = 1;\n"
                         "  localparam L = 2;\n"
                         "endmodule\n";

struct BindingCase {
    const char *unit;
    const char *instantiation;
    // Expected mResult. It is not tied to the presence of a message: the rows for the unknown
    // parameter Z and for the twice connected port a print a message and still give 1.
    int result;
    const char *message; // expected in the output, or null for a clean run
    // Whether the instantiation must end up bound to sub, independent of result. The unbound rows
    // are those that pass more parameter values or connections than sub declares; `.nope(y)` as
    // the second of two connections fails the parse yet stays bound.
    bool bound;
};

TEST_F(InstanceBinding, ParametersAndPortsAreMatchedToTheUnit) {
    const BindingCase cases[] = {
        {kSub, "sub #(.A(3), .B(4)) u (.a(a), .y(y));", 1, nullptr, true},
        {kSub, "sub #(3) u (a, {y});", 1, nullptr, true},
        {kSub, "sub u (a);", 1, nullptr, true},
        {kSub, "sub #(1, 2, 3) u (a, y);", 0,
         "top.v(6): Instance parameter count mismatch for module sub.", false},
        {kSub, "sub #(.Z(3)) u (a, y);", 1,
         "top.v(6): Parameter 'Z' doesnot exist for module 'sub'.", true},
        {kSub, "sub u (.a(a), .y(y), .nope(a));", 0,
         "top.v(6): Port 'nope' doesnot exist for module 'sub'.", false},
        {kSub, "sub u (.a(a), .nope(y));", 0,
         "top.v(6): Port 'nope' doesnot exist for module 'sub'.", true},
        {kSub, "sub u (.a(a), .a(y), .y(y));", 1,
         "top.v(6): Port a connected more than once in module sub instance.", false},
        {kSub, "sub u (a, y, a);", 0,
         "top.v(6): Number of terminal greater than number of ports for module 'sub'.", false},
        // Only parameter declarations count, so the localparam cannot be overridden.
        {kPlainSub, "sub #(1) u (a, y);", 1, nullptr, true},
        {kPlainSub, "sub #(1, 2) u (a, y);", 0,
         "top.v(8): Instance parameter count mismatch for module sub.", false},
        {kPlainSub, "sub u (.a(a), .y(y));", 1, nullptr, true},
    };
    for (const BindingCase &c : cases) {
        SCOPED_TRACE(c.instantiation);
        T_Parse result = parse(std::string(c.unit) + "module top;\n  wire a, y;\n  " +
                               c.instantiation + "\nendmodule\n");
        EXPECT_EQ(result.mResult, c.result);
        expectMessage(result, c.message);
        V2K_Instantiation *made = topInstantiation(result);
        // Rows with result 0 must also leave an instantiation in the tree. A null here ends the
        // whole test, so later rows would not run.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getModule() == unit(result, "sub"), c.bound);
        // The type name is kept by the instantiation itself, so it reads "sub" in the unbound rows
        // too.
        EXPECT_STREQ(made->getTypeName(), "sub");
    }
}

// The connections are written in the reverse of the port order, and B is assigned without A, so a
// match by position would give other names than a match by name.
TEST_F(InstanceBinding, NamedConnectionsAndParametersNameTheUnitsDeclarations) {
    T_Parse result =
        parse(std::string(kSub) +
              "module top;\n  wire a, y;\n  sub #(.B(4)) u (.y(y), .a(a));\nendmodule\n");
    ASSERT_EQ(result.mResult, 1);
    V2K_Instantiation *made = topInstantiation(result);
    ASSERT_NE(made, nullptr);
    auto *connections = static_cast<V2K_ConnectionList *>(made->getConnections());
    // The index counts connections as written, so 0 is `.y(y)` although y is the second port of
    // sub.
    V2K_Binding *port = V2K_BindingOf(connections->getBoundNameId(0));
    ASSERT_NE(port, nullptr);
    EXPECT_STREQ(port->name(), "y");
    // Module top declares a y as well, so the name alone would not tell the two apart. The table
    // shows that the formal name refers to the port inside sub and not to the wire outside.
    EXPECT_EQ(port->scopeTable(), static_cast<V2K_Module *>(unit(result, "sub"))->getSymbolTable());
    auto *parameters = static_cast<V2K_ConnectionList *>(made->getParameterAssignments());
    V2K_Binding *parameter = V2K_BindingOf(parameters->getNameIdAt(0));
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->scopeTable(),
              static_cast<V2K_Module *>(unit(result, "sub"))->getSymbolTable());
}

TEST_F(InstanceBinding, AnInstantiationOfAnUnknownModuleStaysUnboundWithoutAMessage) {
    T_Parse result = parse("module top;\n  wire a;\n  other o (a, 1'b1);\nendmodule\n");
    EXPECT_EQ(result.mResult, 1);
    // Messages about the source begin with the file name and an opening parenthesis, so the
    // absence of that prefix in both streams means that nothing was reported.
    EXPECT_EQ((result.mOut + result.mErr).find("top.v("), std::string::npos);
    V2K_Instantiation *made = topInstantiation(result);
    ASSERT_NE(made, nullptr);
    // The name "other" is still available from the instantiation when there is no binding, so
    // callers must test the binding and not the type name.
    EXPECT_EQ(made->getModuleBinding(), nullptr);
    EXPECT_STREQ(made->getTypeName(), "other");
}

TEST_F(InstanceBinding, AReplacedUnitIsLeftAsABlackBox) {
    T_Parse result = parse(std::string(kSub) +
                           "module top;\n  wire a, y;\n  sub u (.a(a), .y(y));\nendmodule\n");
    ASSERT_EQ(result.mResult, 1);
    V2K_Instantiation *made = topInstantiation(result);
    ASSERT_NE(made, nullptr);
    // Binding to null returns false and drops the module binding, while the type name stays so
    // that the instance can still be written out or bound again.
    EXPECT_FALSE(made->bindTo(nullptr, true));
    EXPECT_EQ(made->getModuleBinding(), nullptr);
    EXPECT_STREQ(made->getTypeName(), "sub");
    auto *connections = static_cast<V2K_ConnectionList *>(made->getConnections());
    // The formal names must lose their bindings together with the module, or they would go on
    // pointing into the table of the replaced unit.
    EXPECT_EQ(connections->getBoundNameId(0), nullptr);
    // Binding again to the same unit restores the formal names as well, which shows that unbinding
    // kept the written names needed for the matching.
    EXPECT_TRUE(made->bindTo(unit(result, "sub"), true));
    EXPECT_NE(connections->getBoundNameId(0), nullptr);
}

TEST_F(InstanceBinding, InstancesNameThemselvesAndDeclareTheNetsTheyConnect) {
    const struct {
        const char *design;
        int result;
        const char *message; // expected in the output, or null for a clean run
    } cases[] = {
        {"module top;\n  wire u;\n  sub u (a, y);\nendmodule\n", 0,
         "top.v(8): Object 'u', previously declared at line '7'"},
        {"`default_nettype none\nmodule top;\n  wire a;\n  sub u (a, y);\nendmodule\n", 0,
         "top.v(9): Undeclared identifier y."},
        {"module top;\n  wire a, y;\n  sub (a, y);\nendmodule\n", 0,
         "top.v(8): User defined instance must have a name."},
        {"module top;\n  wire a;\n  sub u (a, 1'b0);\nendmodule\n", 0,
         "top.v(8): Variable, select or concat expression is only allowed here."},
        {"module top;\n  wire a;\n  reg r;\n  sub u (a, {r, a});\nendmodule\n", 1,
         "top.v(9): Register variable 'r' not allowed in output or inout port."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.design);
        T_Parse result = parse(std::string(kSub) + "module leaf;\nendmodule\n" + c.design);
        EXPECT_EQ(result.mResult, c.result);
        expectMessage(result, c.message);
    }

    // Undeclared connected names become wires before the instantiation, once each.
    T_Parse result = parse(std::string(kSub) + "module top;\n  sub u (a, y);\n  sub v (a, y);\n"
                                               "endmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    auto *top = static_cast<V2K_Module *>(unit(result, "top"));
    auto *list = static_cast<V2K_Node *>(top->getItems());
    // Two declarations and two instantiations. The second instantiation connects the same a and y
    // and must find the wires made for the first, or the list would have more items.
    ASSERT_EQ(list->childCount(), 4u);
    EXPECT_EQ(shape(list->child(0)), "DECL(ID_LIST(a))");
    EXPECT_EQ(shape(list->child(1)), "DECL(ID_LIST(y))");
    EXPECT_EQ(list->child(0)->line(), 5);
    EXPECT_EQ(list->child(2)->kind(), V2K_INSTANTIATION);
    // Looking up with BC_UNRESOLVED finds a name whose own class is a different one, here
    // BC_INSTANCE.
    V2K_Binding *u = top->getSymbolTable()->findLocal(BC_UNRESOLVED, "u");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->bindingClass(), BC_INSTANCE);
    // The instance name's declaration is the instantiation node in the module's item list, which
    // is how a lookup of u leads back to the tree.
    EXPECT_EQ(u->getDeclaration(), list->child(2));
}

TEST_F(InstanceBinding, TheBindingIsReportedOnRequest) {
    T_Parse result = parse(std::string(kSub) + "module top;\n  wire a, y;\n  sub u (a, y);\n"
                                               "endmodule\n",
                           {"-optimal_multid_convert"});
    EXPECT_EQ(result.mResult, 1);
    EXPECT_NE(result.mOut.find("top.v(1): Binding instance 'u' with module 'sub'"),
              std::string::npos)
        << result.mOut;
}

TEST_F(InstanceBinding, DottedNamesThroughAnInstanceAreSoughtInItsUnit) {
    T_Parse result = parse(std::string(kSub) + "module top;\n  wire a, y;\n  sub u (a, y);\n"
                                               "  wire z = u.y;\nendmodule\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    auto *top = static_cast<V2K_Module *>(unit(result, "top"));
    auto *list = static_cast<V2K_Node *>(top->getItems());
    // The items are the wire declaration, the instantiation and then `wire z`, since a and y are
    // declared and no implied wires are put in front.
    auto *declaration = static_cast<V2K_Declaration *>(list->child(2));
    auto *assignment =
        static_cast<V2K_Assign *>(static_cast<V2K_Node *>(declaration->getItems())->child(0));
    auto *path = static_cast<V2K_HierarchicalBinding *>(V2K_BindingOf(assignment->getRight()));
    // The cast above comes before the kind is known, so this test must pass before part() is
    // called on the path.
    ASSERT_TRUE(path != nullptr && path->isHierarchical());
    auto *sub = static_cast<V2K_Module *>(unit(result, "sub"));
    // Part 0 is the instance and part 1 the name behind the dot. It must be the y of sub, although
    // top has a y of its own.
    EXPECT_EQ(V2K_BindingOf(path->part(1)), sub->getSymbolTable()->findLocal(BC_UNRESOLVED, "y"));

    // A name the unit lacks fails the binding.
    T_Parse missing = parse(std::string(kSub) + "module top;\n  wire a, y;\n  sub u (a, y);\n"
                                                "  wire z = u.nope;\nendmodule\n");
    // Unlike an unknown module, an unknown name inside a known unit makes the parse fail, and the
    // message gives the whole dotted path.
    EXPECT_EQ(missing.mResult, 0);
    EXPECT_NE(missing.mErr.find("top.v(7): Undeclared identifier u.nope."), std::string::npos)
        << missing.mErr;
}

} // namespace
