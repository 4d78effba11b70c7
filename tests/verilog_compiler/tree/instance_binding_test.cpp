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
    int result;
    const char *message; // expected in the output, or null for a clean run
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
        std::string printed = result.mOut + result.mErr;
        if (c.message != nullptr)
            EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        else
            EXPECT_EQ(printed.find("top.v("), std::string::npos) << printed;
        V2K_Instantiation *made = topInstantiation(result);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getModule() == unit(result, "sub"), c.bound);
        EXPECT_STREQ(made->getTypeName(), "sub");
    }
}

TEST_F(InstanceBinding, NamedConnectionsAndParametersNameTheUnitsDeclarations) {
    T_Parse result =
        parse(std::string(kSub) +
              "module top;\n  wire a, y;\n  sub #(.B(4)) u (.y(y), .a(a));\nendmodule\n");
    ASSERT_EQ(result.mResult, 1);
    V2K_Instantiation *made = topInstantiation(result);
    ASSERT_NE(made, nullptr);
    auto *connections = static_cast<V2K_ConnectionList *>(made->getConnections());
    V2K_Binding *port = V2K_BindingOf(connections->getBoundNameId(0));
    ASSERT_NE(port, nullptr);
    EXPECT_STREQ(port->name(), "y");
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
    EXPECT_EQ((result.mOut + result.mErr).find("top.v("), std::string::npos);
    V2K_Instantiation *made = topInstantiation(result);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getModuleBinding(), nullptr);
    EXPECT_STREQ(made->getTypeName(), "other");
}

TEST_F(InstanceBinding, AReplacedUnitIsLeftAsABlackBox) {
    T_Parse result = parse(std::string(kSub) +
                           "module top;\n  wire a, y;\n  sub u (.a(a), .y(y));\nendmodule\n");
    ASSERT_EQ(result.mResult, 1);
    V2K_Instantiation *made = topInstantiation(result);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->bindTo(nullptr, true));
    EXPECT_EQ(made->getModuleBinding(), nullptr);
    EXPECT_STREQ(made->getTypeName(), "sub");
    auto *connections = static_cast<V2K_ConnectionList *>(made->getConnections());
    EXPECT_EQ(connections->getBoundNameId(0), nullptr);
    EXPECT_TRUE(made->bindTo(unit(result, "sub"), true));
    EXPECT_NE(connections->getBoundNameId(0), nullptr);
}

} // namespace
