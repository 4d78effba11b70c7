// The checks of the Verilog-AMS items: natures, disciplines and their attribute tables, connect
// modules and rules, discipline, ground and branch declarations, and what an analog block may
// hold. Each source is analysed as top.v in Verilog-AMS mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_cases.h"

namespace {

// Feeds small Verilog-AMS sources to the parser and compares the result code and the message with
// what each case expects. Three tests are tables: at() puts the shared natures and disciplines in
// front of a case's source and turns its relative line into a line of the whole text, then a loop
// parses the entries one by one. The other two tests parse a single source and read the tree and
// the bindings that come out of it. Line numbers and discipline positions in the expectations
// depend on the shared text, so a change there reaches all of these tests.
class AmsChecks : public CheckCases {
protected:
    // gtest calls this override in place of the base's SetUp, so the base has to be called by
    // hand. The mode is set here because it must be on before a test body calls parse().
    void SetUp() override {
        CheckCases::SetUp();
        mSession->setAmsMode(true);
    }
};

// Ten lines of text: three for Voltage, two each for Current, Flux and electrical, one for logic.
// Adding or removing a line means changing kFirstLine and the -10 offset in the first table.
// Voltage names Flux before Flux is declared, which the empty case of that table expects to be
// accepted. The discipline electrical writes no domain, while logic is discrete and has no
// natures; several cases rest on that difference.
const std::string kElectrical = "nature Voltage units = \"V\"; access = V; abstol = 1e-6;\n"
                                "  idt_nature = Flux;\nendnature\n"
                                "nature Current units = \"A\"; access = I; abstol = 1e-12;\n"
                                "endnature\n"
                                "nature Flux units = \"Wb\"; access = Phi; abstol = 1e-9;\n"
                                "endnature\n"
                                "discipline electrical potential Voltage; flow Current;\n"
                                "enddiscipline\n"
                                "discipline logic domain discrete; enddiscipline\n";
// The line the sources below start at, after the natures and disciplines.
constexpr int kFirstLine = 11;

// The cases' sources with the natures and disciplines before them.
struct AmsCase {
    std::string source;
    // Compared with the parser's mResult. A 1 does not imply silence: some cases expect 1 together
    // with a message, because the analysis goes on after it.
    int result;
    // The whole expected text with its "top.v(line): " prefix, or empty when the case names no
    // message.
    std::string message;
};

// inLine counts from 0 at the first line of inSource, not of the combined text. With inLine 1 the
// message starts with "top.v(12): ", since 11 + 1 = 12. When inText is empty the line is ignored
// and the message stays empty.
AmsCase at(const std::string &inSource, int inResult, int inLine, const std::string &inText) {
    return {kElectrical + inSource, inResult,
            inText.empty() ? "" : "top.v(" + std::to_string(kFirstLine + inLine) + "): " + inText};
}

// A base nature needs units, access and abstol with values of the right kind, while a derived one
// takes access and units from its parent and may not change them. A discipline may override an
// attribute only if its nature's chain of parents has it, and never units.
TEST_F(AmsChecks, NaturesAndDisciplines) {
    const AmsCase cases[] = {
        at("", 1, 0, ""),
        at("nature B units = \"x\"; abstol = 1.0; endnature\n", 0, 0,
           "access function is missing in 'B' base nature declaration."),
        at("nature B units = \"x\"; access = B; endnature\n", 0, 0,
           "abstol is missing in 'B' base nature declaration."),
        at("nature B access = B; abstol = 1.0; endnature\n", 0, 0,
           "units is missing in 'B' base nature declaration."),
        at("nature B units = 1; access = B; abstol = 1.0; endnature\n", 0, 0,
           "Right hand side of units should be a string."),
        at("nature B units = \"x\"; access = B; abstol = \"1\"; endnature\n", 0, 0,
           "Right hand side of abstol should be a real value."),
        at("module m; wire w; endmodule\n"
           "nature B units = \"x\"; access = B; abstol = 1.0; extra = w; endnature\n",
           0, 1, "The value of the attribute 'extra' should be constant."),
        at("nature B units = \"x\"; access = B; abstol = 1.0; ddt_nature = Nothing; endnature\n", 0,
           0, "Right hand side of ddt_nature should be a nature identifier."),
        at("nature D : Voltage\n  units = \"mV\";\nendnature\n", 0, 0,
           "Derived nature 'D' can not change 'access'/'units' attribute."),
        at("nature D : Voltage abstol = 1e-3; endnature\n"
           "nature E : electrical.flow abstol = 1e-3; endnature\n",
           1, 0, ""),
        at("nature D : logic.flow abstol = 1e-3; endnature\n", 1, 0, ""),
        at("nature D : nowhere abstol = 1e-3; endnature\n", 0, 0,
           "Illegal parent 'nowhere' for nature 'D'."),
        at("discipline d potential Missing; enddiscipline\n", 0, 0,
           "Identifier 'Missing' used in discipline 'd' is not a nature identifier."),
        at("discipline d flow Current; enddiscipline\n", 0, 0,
           "flow can not be specified alone in discipline 'd'."),
        at("discipline d potential Voltage; flow Voltage; enddiscipline\n", 0, 0,
           "potential and flow nature name 'Voltage' can not be the same in discipline 'd'."),
        at("discipline d potential Voltage;\n  potential.units = \"mV\";\nenddiscipline\n", 0, 1,
           "Attribure 'units' can not be overridden in discipline 'd' declaration."),
        // The tolerance is on Voltage's chain, not on that of a nature without one.
        at("discipline d potential Voltage; potential.abstol = 1e-3; enddiscipline\n", 1, 0, ""),
        at("nature N units = \"x\"; access = N; abstol = 1.0; endnature\n"
           "nature M : N abstol = 2.0; endnature\n"
           "discipline d potential M; potential.foo = 1.0; enddiscipline\n",
           0, 2, "New attribute 'foo' can not be declared in discipline declaration 'd'."),
        at("module Voltage; endmodule\n", 0, -10, "Multiple declaration of nature 'Voltage'."),
    };
    for (const AmsCase &c : cases) {
        // All entries fail at the same source lines of this loop, so the trace adds the parsed
        // text to a failure to show which entry it was.
        SCOPED_TRACE(c.source);
        T_Parse result = parse(c.source);
        EXPECT_EQ(result.mResult, c.result);
        // The empty string stands for no message and is passed on as a null pointer.
        expectMessage(result, c.message.empty() ? nullptr : c.message.c_str());
    }
}

TEST_F(AmsChecks, DisciplinesCompleteTheirAttributesFromTheirNatures) {
    // Fine inherits units, access and idt_nature from Voltage and replaces abstol. The discipline
    // then overrides idt_nature, so Flux gives way to Current, and overrides abstol twice. The
    // value 1e-12 reads 0.000000 with six decimals, whereas the later override 1.0 would read
    // 1.000000.
    T_Parse result = parse(kElectrical + "nature Fine : Voltage abstol = 1e-9; endnature\n"
                                         "discipline fine potential Fine; flow Current;\n"
                                         "  potential.idt_nature = Current;\n"
                                         "  potential.abstol = 1e-12; potential.abstol = 1.0;\n"
                                         "enddiscipline\n");
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    // Index 2 follows electrical at 0 and logic at 1 from the shared text. The cast is unchecked,
    // so a new discipline in front of this one would make the test read the wrong object.
    auto *fine = static_cast<V2K_Discipline *>(result.mLibrary->disciplines().at(2));
    // An override wins over the nature, a derived nature over its parent, the first override
    // over a later one.
    EXPECT_EQ(shape(fine->findPotentialAttribute("abstol")), "0.000000");
    EXPECT_STREQ(V2K_NameOf(fine->findPotentialAttribute("idt_nature")), "Current");
    // Neither the discipline nor Fine writes units, so the value comes from Voltage, two steps
    // away.
    EXPECT_EQ(shape(fine->findPotentialAttribute("units")), "V");
    EXPECT_EQ(shape(fine->findFlowAttribute("units")), "A");
    // The access functions are declared in the discipline's own table.
    V2K_Binding *access = fine->getPotentialAccess();
    // An assertion rather than an expectation, because the next lines dereference the pointer.
    ASSERT_NE(access, nullptr);
    EXPECT_STREQ(access->name(), "V");
    EXPECT_EQ(access->bindingClass(), BC_ACCESS_FUNCTION);
    EXPECT_EQ(access->getDeclaration(), fine);
    ASSERT_NE(fine->getFlowAccess(), nullptr);
    EXPECT_STREQ(fine->getFlowAccess()->name(), "I");
}

// A connect module needs two ports, one input and one output, and a connect rule has to join
// disciplines that differ in both domain and direction. An ordinary module such as cm does not
// count as a connect module, even with fitting ports.
TEST_F(AmsChecks, ConnectModulesAndRules) {
    // Takes four lines, offsets 0 to 3. A rule placed after it starts at offset 4 and its connect
    // statement is at offset 5, which gives top.v(16) in the messages.
    const std::string module = "connectmodule c2e (input d, output a);\n"
                               "  parameter v = 1;\n  net_resolution(a, v);\nendmodule\n";
    // The rule from electrical to electrical is refused as continuous on both sides although
    // electrical states no domain, so a discipline with natures and no domain counts as
    // continuous. Wrong port counts and directions are reported at the connectmodule line, even
    // where the directions are declared in the body.
    const AmsCase cases[] = {
        at(module + "connectrules r;\n  connect c2e #(.v(2)) input logic, output electrical;\n"
                    "  connect logic, electrical resolveto electrical;\nendconnectrules\n",
           1, 0, ""),
        at("module cm(a, b); input a; output b; endmodule\n"
           "connectrules r;\n  connect cm input electrical, output logic;\nendconnectrules\n",
           0, 2, "Undefined connectmodule 'cm' in connectrule 'r'."),
        at(module + "connectrules r;\n  connect c2e input electrical, output electrical;\n"
                    "endconnectrules\n",
           0, 5, "connectrule 'r' contains disciplines, each having continuous domain."),
        at(module + "connectrules r;\n  connect c2e input logic, input electrical;\n"
                    "endconnectrules\n",
           0, 5, "connectrule 'r' contains disciplines, each having input direction."),
        at(module + "connectrules r;\n  connect c2e input logic, output Voltage;\n"
                    "endconnectrules\n",
           0, 5, "'Voltage' is not a discipline in connectrule 'r'."),
        at(module + "connectrules r;\n  connect c2e #(.w(2)) input logic, output electrical;\n"
                    "endconnectrules\n",
           0, 5, "Parameter 'w' doesnot exist for connectmodule 'c2e'."),
        at("connectmodule c (input a, output b, input c);\nendmodule\n", 0, 0,
           "connectmodule 'c' should have 2 ports."),
        at("connectmodule c (input a, input b);\nendmodule\n", 0, 0,
           "connectmodule 'c' can not have 2 input ports."),
        at("connectmodule c (a, b);\n  output a, b;\nendmodule\n", 0, 0,
           "connectmodule 'c' can not have 2 output ports."),
        at("connectmodule c (input a, output b);\n  driver_update(b, 1);\nendmodule\n", 0, 1,
           "Illegal argument count for driver access function."),
        at("module m (a);\n  output a;\n  wire x;\n  assign a = driver_update(x);\nendmodule\n", 0,
           3, "Driver access functions can only be called from connect modules."),
    };
    for (const AmsCase &c : cases) {
        SCOPED_TRACE(c.source);
        T_Parse result = parse(c.source);
        EXPECT_EQ(result.mResult, c.result);
        expectMessage(result, c.message.empty() ? nullptr : c.message.c_str());
    }
}

TEST_F(AmsChecks, DeclarationsAndAnalogStatements) {
    // Three lines, so the first item handed to body() is at offset 3, or top.v(14). Both ports are
    // electrical, which lets the cases use V(a) and I(a) without further declarations.
    const std::string header = "module m (a, b);\n  inout a, b;\n  electrical a, b;\n";
    auto body = [&](const std::string &inItems) { return header + inItems + "endmodule\n"; };
    // Some cases differ from an accepted one in a single point. The event under "if (r > 1)"
    // passes because r is a parameter, but under "if (V(a) > 0)" the condition changes during
    // simulation and the event is reported. A reg may take logic, which is discrete, but not
    // electrical. Where two items conflict, the later one is reported: the second analog block at
    // offset 4, and the digital assignment to x at offset 5.
    const AmsCase cases[] = {
        at(body("  parameter real r = 1k from (0:inf);\n"
                "  branch (a, b) br;\n  real x;\n  ground g;\n  electrical g;\n"
                "  analog begin\n"
                "    @(initial_step) x = 0;\n"
                "    @(cross(V(a) - 0.5, +1)) x = x + 1;\n"
                "    I(br) <+ V(br) / r + ddt(V(a));\n"
                "    I(a) <+ laplace_nd(V(a), {1}, {1, 1e-3});\n"
                "    if (r > 1) @(timer(1)) x = 2;\n"
                "    V(b) : V(a) == 0;\n"
                "  end\n"),
           1, 0, ""),
        at(body("  analog I(a) <+ 1;\n  analog I(b) <+ 1;\n"), 0, 4,
           "Module 'm' can only have one analog block."),
        at(body("  real x;\n  analog x <= 1;\n"), 0, 4,
           "analog block can not have non-blocking assignments."),
        at(body("  initial I(a) <+ 1;\n"), 0, 3,
           "Branch contribution/indirect branch assign statement is only allowed within analog "
           "block."),
        at(body("  branch (a, a) br;\n"), 0, 3, "Illegal branch terminal 'a' for branch 'br'."),
        at(body("  branch (a, c) br;\n"), 0, 3, "Undeclared identifier c."),
        at(body("  reg r;\n  branch (a, r) br;\n"), 0, 4,
           "Resigter type object 'r' can not be used as branch terminal."),
        at(body("  reg r;\n  analog I(a) <+ 1;\n  initial @(initial_step) r = 1;\n"), 0, 5,
           "initial_step/final_step event can not be used in digital context."),
        at(body("  analog begin : blk\n    integer i;\n    event e;\n  end\n"), 0, 5,
           "analog block can only contain integer, real and parameter declaration"),
        at(body("  real x;\n  analog #1 x = 1;\n"), 0, 4,
           "analog block  can not contain delay control statements."),
        // Reported, but the analysis goes on.
        at(body("  real x;\n  analog if (V(a) > 0) @(cross(V(a))) x = 1;\n"), 1, 4,
           "Analog statement is not allowed here."),
        at(body("  analog I(a + b) <+ 1;\n"), 0, 3,
           "Illegal argument for access function call 'I'."),
        at(body("  analog V(b) : laplace_nd(V(a), {1}, {1}) == 0;\n"), 0, 3,
           "Illegal analog operator used at the left hand side of equality in indirect branch "
           "assignment."),
        at("module m;\n  reg r;\n  logic r;\nendmodule\n", 1, 0, ""),
        at("module m;\n  reg r;\n  electrical r;\nendmodule\n", 0, 2,
           "A reg can not be characterized by continuous discipline."),
        // A net driven from both sides is warned, and the analysis goes on.
        at(body("  real x;\n  analog x = V(a);\n  initial x = 1;\n"), 1, 5,
           "Variable 'x' can not be assigned from both analog and digital context."),
    };
    for (const AmsCase &c : cases) {
        SCOPED_TRACE(c.source);
        T_Parse result = parse(c.source);
        EXPECT_EQ(result.mResult, c.result);
        // An empty message asks for silence only when the result is 1. A failing case without a
        // text would be checked by its result alone, unlike in the other two tables.
        if (!c.message.empty())
            expectMessage(result, c.message.c_str());
        else if (c.result == 1)
            expectMessage(result, nullptr);
    }
}

// The ground statement names g again after its declaration, so its effect has to show on the
// binding that the first declaration's list refers to, and n beside it must stay unmarked.
TEST_F(AmsChecks, NetsTakeTheirDisciplineAndGround) {
    T_Parse result = parse(kElectrical + "module m;\n  electrical n, g;\n  ground g;\n"
                                         "endmodule\n");
    // Stops here on a failed parse, since the unchecked casts below rely on the module's first
    // item being the electrical declaration.
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    auto *declaration = static_cast<V2K_Declaration *>(items(result)[0]);
    auto *names = static_cast<V2K_Node *>(declaration->getItems());
    V2K_Binding *n = V2K_BindingOf(names->child(0));
    V2K_Binding *g = V2K_BindingOf(names->child(1));
    ASSERT_NE(n->link(), nullptr);
    EXPECT_STREQ(n->link()->name(), "electrical");
    // No net type is written in the source; a name declared by its discipline alone becomes a
    // wire.
    EXPECT_EQ(n->typeCode(), V2K_TYPE_WIRE);
    EXPECT_FALSE(n->isGround());
    EXPECT_TRUE(g->isGround());
}

} // namespace
