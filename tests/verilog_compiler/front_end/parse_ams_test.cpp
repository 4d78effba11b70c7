// The grammar of the Verilog-AMS constructs: natures and disciplines filed beside the units,
// connect rules and connect modules, the module items, contributions and indirect assignments,
// analog calls and events, parameter value ranges, and what the grammar refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse_fixture.h"

namespace {

// Parses Verilog-AMS sources and compares the resulting trees with strings, in which shape()
// writes a node as its kind followed by its children in parentheses. Each test switches the
// session to AMS mode through parseAms() before the text is read, then looks at the module items,
// or at the natures, disciplines and connect rules the library keeps in lists of their own. What
// shape() leaves out, such as directions, domains and value ranges, is asked of the nodes
// directly.
class Ams : public ParseTest {
protected:
    T_Parse parseAms(const std::string &inText) {
        mSession->setAmsMode(true);
        return parse(inText);
    }
};

const std::string kNatures = "nature Voltage\n"
                             "  units = \"V\";\n"
                             "  access = V;\n"
                             "  abstol = 1e-6;\n"
                             "endnature\n"
                             "nature Current\n"
                             "  units = \"A\"; access = I; abstol = 1e-12;\n"
                             "endnature\n"
                             "discipline electrical\n"
                             "  potential Voltage;\n"
                             "  flow Current;\n"
                             "enddiscipline\n";

// The module items of the module named, as shapes.
std::vector<std::string> itemShapes(const T_Parse &inParse, const char *inModule) {
    std::vector<std::string> found;
    // A module that was not filed gives an empty list, so the caller's comparison fails with a
    // readable difference instead of a null access.
    auto *module = static_cast<V2K_Module *>(unit(inParse, inModule));
    if (module == nullptr)
        return found;
    auto *list = static_cast<V2K_Node *>(module->getItems());
    for (size_t i = 0; i < list->childCount(); i++)
        found.push_back(shape(list->child(i)));
    return found;
}

TEST_F(Ams, NaturesAndDisciplinesAreFiledBesideTheUnits) {
    T_Parse result = parseAms(kNatures + "nature Flux : electrical.flow abstol = 1e-3;\n"
                                         "endnature\n"
                                         "discipline magnetic\n"
                                         "  potential Voltage; flow Flux; domain continuous;\n"
                                         "  flow.abstol = 1e-9;\n"
                                         "enddiscipline\n"
                                         "discipline logic domain discrete; enddiscipline\n");
    expectMessage(result, nullptr);
    const V2K_SideList &natures = result.mLibrary->natures();
    // Voltage and Current come from the common text, Flux is the third, and the order is that of
    // the source. The assertion guards the indexing below.
    ASSERT_EQ(natures.count(), 3u);
    auto *voltage = static_cast<V2K_Nature *>(natures.at(0));
    EXPECT_EQ(shape(voltage), "NATURE(Voltage)");
    EXPECT_EQ(voltage->getAttributeCount(), 3u);
    EXPECT_EQ(shape(voltage->findOwnAttribute("units")), "V");
    // The access name and the units string both print as V, since shape() writes a string without
    // its quotes.
    EXPECT_EQ(shape(voltage->findOwnAttribute("access")), "V");
    EXPECT_EQ(voltage->line(), 1);
    auto *flux = static_cast<V2K_Nature *>(natures.at(2));
    // Written back, the keywords of the path stay keywords.
    char *text = flux->writeToString(nullptr, 0);
    EXPECT_NE(std::string(text).find("nature Flux : electrical.flow\n"), std::string::npos) << text;
    V2K_Free(text);
    // Flux is derived from the flow of electrical but gives abstol itself, so its own 1e-3 is
    // found. Real numbers print with six decimals.
    EXPECT_EQ(shape(flux->findOwnAttribute("abstol")), "0.001000");

    const V2K_SideList &disciplines = result.mLibrary->disciplines();
    ASSERT_EQ(disciplines.count(), 3u);
    auto *electrical = static_cast<V2K_Discipline *>(disciplines.at(0));
    EXPECT_EQ(shape(electrical), "DISCIPLINE(electrical, Voltage, Current)");
    // A discipline without a domain statement reports that none was declared; no default is filled
    // in here.
    EXPECT_EQ(electrical->getDeclaredDomain(), V2K_KW_NONE);
    // The potential is written as a plain name; its class shows that the name was resolved to the
    // nature declared earlier.
    EXPECT_EQ(electrical->getPotentialNature()->bindingClass(), BC_NATURE);
    auto *magnetic = static_cast<V2K_Discipline *>(disciplines.at(1));
    // The override 1e-9 is too small for six decimals and prints as 0.000000. The keywords flow
    // and abstol appear as escaped names in the tree.
    EXPECT_EQ(shape(magnetic),
              "DISCIPLINE(magnetic, Voltage, Flux, ASSIGN_LIST(ASSIGN(\\flow .\\abstol , "
              "0.000000)))");
    EXPECT_EQ(magnetic->getDeclaredDomain(), V2K_KW_CONTINUOUS);
    text = magnetic->writeToString(nullptr, 0);
    // In the written source the same path comes out without the escapes, as flow.abstol, so it can
    // be read again.
    EXPECT_NE(std::string(text).find("    flow.abstol = "), std::string::npos) << text;
    V2K_Free(text);
    EXPECT_EQ(static_cast<V2K_Discipline *>(disciplines.at(2))->getDeclaredDomain(),
              V2K_KW_DISCRETE);
}

TEST_F(Ams, ADeclaredDisciplineNamesNets) {
    T_Parse result = parseAms(kNatures + "module m (a, b);\n"
                                         "  inout a, b;\n"
                                         "  electrical a, b, bus[3:0];\n"
                                         "  electrical [1:0] pair;\n"
                                         "  ground g;\n"
                                         "  wreal w, v;\n"
                                         "  branch (a, b) br1, br2, (bus[1]) br3;\n"
                                         "endmodule\n");
    // A branch statement is split into one item for each branch: br1 and br2 repeat the terminals
    // a and b, while br3 has the single terminal bus[1]. A range before the names belongs to the
    // whole declaration, a range after a name, as in bus[3:0], only to that name.
    EXPECT_EQ(itemShapes(result, "m"),
              (std::vector<std::string>{
                  "INOUT_DECL(ID_LIST(a, b))",
                  "NET_DISCIPLINE_DECL(electrical, ID_LIST(a, b, ARRAY_ID(bus, RANGE_LIST(RANGE(3, "
                  "0)))))",
                  "NET_DISCIPLINE_DECL(electrical, RANGE(1, 0), ID_LIST(pair))",
                  "GROUND_DECL(ID_LIST(g))",
                  "WREAL_DECL(ID_LIST(w, v))",
                  "BRANCH_DECL(a, b, br1)",
                  "BRANCH_DECL(a, b, br2)",
                  "BRANCH_DECL(bus[1], br3)",
              }));
    // The discipline's nets are the ports declared before.
    std::vector<V2K_Object *> found = items(result);
    auto *ports = static_cast<V2K_Node *>(static_cast<V2K_Declaration *>(found[0])->getItems());
    // The names are child 2 even though this item prints only two parts: child 1 is the place of
    // the range, which is absent here and left out by shape().
    auto *nets = static_cast<V2K_Node *>(static_cast<V2K_Node *>(found[1])->child(2));
    // Both lists name the same nets, so the two mentions of a must lead to one object and not to a
    // second declaration.
    EXPECT_EQ(V2K_BindingOf(ports->child(0)), V2K_BindingOf(nets->child(0)));
}

TEST_F(Ams, WrealNetsAndPorts) {
    T_Parse result = parseAms("module m (output wreal o, input wreal i);\n"
                              "  wreal w = 1.5, v;\n"
                              "  assign o = i + w;\n"
                              "endmodule\n");
    // The rest follows pointers into the tree, so a failed parse has to stop the test here.
    ASSERT_EQ(result.mResult, 1) << result.mErr;
    auto *module = static_cast<V2K_Module *>(unit(result, "m"));
    auto *ports = static_cast<V2K_Node *>(module->getPortDefList());
    for (size_t i = 0; i < ports->childCount(); i++) {
        // A port declared in the header has its whole declaration as expression, and the net type
        // is read from there. Both directions are covered, output and input.
        auto *declaration = static_cast<V2K_Declaration *>(
            static_cast<V2K_Port *>(ports->child(i))->getExpression());
        EXPECT_EQ(declaration->typeCode(), V2K_TYPE_WREAL) << i;
    }
    // Ports of the header are not module items, so the first item is the wreal net. A value given
    // in the declaration stays with its name as an ASSIGN inside the list.
    EXPECT_EQ(shape(items(result)[0]), "WREAL_DECL(ID_LIST(ASSIGN(w, 1.500000), v))");
}

TEST_F(Ams, AnalogStatementsAndCalls) {
    T_Parse result =
        parseAms(kNatures + "module m (a, b);\n"
                            "  inout a, b; electrical a, b;\n"
                            "  parameter real r = 1 from [0:inf), g = 2 exclude 0;\n"
                            "  parameter integer n = 2 from (-inf:3] exclude (1:2);\n"
                            "  analog begin\n"
                            "    I(a, b) <+ V(a, b) / r;\n"
                            "    V(b) : V(a) == 0;\n"
                            "    I(b) <+ laplace_nd(V(a), {1}, {}) + abs(ddt(V(a), ));\n"
                            "    @(initial_step or cross(V(a) - 0.5, +1)) ;\n"
                            "    I(<a>) <+ white_noise(1);\n"
                            "  end\n"
                            "  analog function integer f; input x; real x;\n"
                            "    f = x;\n"
                            "  endfunction\n"
                            "endmodule\n");
    expectMessage(result, nullptr);
    std::vector<std::string> found = itemShapes(result, "m");
    // Two declarations, three parameters, the analog block and the function. The statement with r
    // and g counts twice because each parameter gets an item of its own; g is therefore item 3 and
    // n item 4.
    ASSERT_EQ(found.size(), 7u);
    EXPECT_EQ(found[2], "PARAM_DECL(ASSIGN_LIST(PARAM_DECL_INIT(r, 1)))");
    std::vector<V2K_Object *> nodes = items(result);
    // The shape of a parameter shows only name and value, so the ranges are fetched from the first
    // entry of its list.
    auto constraints = [&](size_t inItem) {
        auto *list =
            static_cast<V2K_Node *>(static_cast<V2K_Declaration *>(nodes[inItem])->getItems());
        return shape(static_cast<V2K_ParamDeclInit *>(list->child(0))->getConstraints());
    };
    // kw78 is the keyword inf. The brackets are not part of the shape: "[0:inf)" prints just its
    // two bounds.
    EXPECT_EQ(constraints(2), "RANGE_LIST(FROM_RANGE(0, kw78))");
    // A single excluded value is stored as a range whose bounds are equal.
    EXPECT_EQ(constraints(3), "RANGE_LIST(EXCLUDE_RANGE(0, 0))");
    // The minus before inf stays an operator on the keyword, and several constraints on one
    // parameter keep their order.
    EXPECT_EQ(constraints(4), "RANGE_LIST(FROM_RANGE(UNARY_SUB(kw78), 3), EXCLUDE_RANGE(1, 2))");
    // The target of a contribution is an ACCESS_FUNC_CALL holding its terminals directly, whereas
    // V(a, b) on the right is an ordinary FUNCTION_CALL with an EXPR_LIST. Analog operators and
    // mathematical functions print their kind, not their name: laplace_nd and ddt are both
    // ANALOG_OP. The empty argument after the comma in ddt(V(a), ) does not show, "{}" is a CONCAT
    // without children, and the lone semicolon after the event becomes an empty block.
    EXPECT_EQ(
        found[5],
        "ANALOG_BLOCK(SEQ_BLOCK(STMT_LIST("
        "BRANCH_CONTRIBUTION(ACCESS_FUNC_CALL(I, a, b), DIV(FUNCTION_CALL(V, EXPR_LIST(a, b)), "
        "r)), "
        "INDIRECT_ASSIGN(ACCESS_FUNC_CALL(V, b), LOGEQUALITY(ACCESS_FUNC_CALL(V, a), 0)), "
        "BRANCH_CONTRIBUTION(ACCESS_FUNC_CALL(I, b), ADD(ANALOG_OP(EXPR_LIST(FUNCTION_CALL(V, "
        "EXPR_LIST(a)), CONCAT(1), CONCAT())), MATH_FUNC_CALL(EXPR_LIST("
        "ANALOG_OP(EXPR_LIST(FUNCTION_CALL(V, EXPR_LIST(a)))))))), "
        "EVENT_CONTROL_STMT(EVENT_CONTROL(EVENT_EXPR_LIST(ANALOG_EVENT_EXPR(kw123), "
        "ANALOG_EVENT_EXPR(kw122, EXPR_LIST(SUB(FUNCTION_CALL(V, EXPR_LIST(a)), 0.500000), "
        "UNARY_ADD(1))))), SEQ_BLOCK(STMT_LIST())), "
        "BRANCH_CONTRIBUTION(ACCESS_FUNC_CALL(I, PORT_ACCESS_OP(a)), "
        "ANALYSIS_FUNC_CALL(EXPR_LIST(1))))))");
    // kw21 is the return type integer. The direction and the type of x are separate declarations,
    // so x appears in both.
    EXPECT_EQ(found[6], "ANALOG_FUNC_DECL(kw21, f, TASK_FUNCTION_DECL_LIST(INPUT_DECL(ID_LIST(x)), "
                        "DECL(ID_LIST(x))), SEQ_BLOCK(STMT_LIST(ASSIGN(f, x))))");
}

TEST_F(Ams, ConnectRulesAndConnectModules) {
    T_Parse result = parseAms(kNatures + "discipline logic domain discrete; enddiscipline\n"
                                         "connectmodule c2e (input d, output a);\n"
                                         "  parameter v = 1;\n"
                                         "  net_resolution(a, 1);\n"
                                         "endmodule\n"
                                         "connectrules rules;\n"
                                         "  connect c2e split #(.v(2)) input logic, output "
                                         "electrical;\n"
                                         "  connect c2e;\n"
                                         "  connect logic, electrical resolveto electrical;\n"
                                         "endconnectrules\n");
    expectMessage(result, nullptr);
    V2K_Node *module = unit(result, "c2e");
    ASSERT_NE(module, nullptr);
    // A connect module is found by name among the units like any other module; only its kind tells
    // it apart.
    EXPECT_EQ(module->kind(), V2K_CONNECT_MODULE);
    // Called as a module item outside any analog block, net_resolution becomes an item of its own
    // and stands after the parameter.
    EXPECT_EQ(itemShapes(result, "c2e").back(), "DRIVER_ACCESS_FUNC(EXPR_LIST(a, 1))");
    ASSERT_EQ(result.mLibrary->connectRules().count(), 1u);
    auto *rules = static_cast<V2K_Node *>(result.mLibrary->connectRules().at(0));
    // One child for each connect statement. kw130 is the keyword split; a part that was not
    // written, such as the mode or parameters of the second statement, is left out of the shape.
    EXPECT_EQ(shape(rules),
              "CONNECT_SPEC(rules, CONNECT_SPEC_ITEM_LIST("
              "CONNECT_INSERTION(c2e, kw130, NAMED_PARAM_ASSIGN_LIST(NAMED_PARAM_ASSIGN(v, 2)), "
              "logic, electrical), CONNECT_INSERTION(c2e), "
              "CONNECT_RESOLUTION(ID_LIST(logic, electrical), electrical)))");
    // Child 0 is the name of the rules, child 1 the list of statements.
    auto *items = static_cast<V2K_Node *>(rules->child(1));
    auto *split = static_cast<V2K_ConnectInsertion *>(items->child(0));
    // The directions are kept beside the disciplines, input for logic and output for electrical,
    // and are not printed in the shape.
    EXPECT_EQ(split->getDirection(0), V2K_DIR_INPUT);
    EXPECT_EQ(split->getDirection(1), V2K_DIR_OUTPUT);
    auto *bare = static_cast<V2K_ConnectInsertion *>(items->child(1));
    // Without disciplines there are no directions, and both places say so instead of holding a
    // default.
    EXPECT_EQ(bare->getDirection(0), V2K_DIR_NONE);
    EXPECT_EQ(bare->getDirection(1), V2K_DIR_NONE);
}

TEST_F(Ams, SyntaxTheGrammarRefuses) {
    // mToken is what the syntax message quotes, either a token of the source or the name of a
    // construct; null selects the message about an attribute given twice.
    struct T_Case {
        const char *mText;
        int mLine;
        const char *mToken;
    };
    const T_Case cases[] = {
        {"discipline electrical; potential Voltage; enddiscipline\n", 1, ";"},
        {"nature N; abstol = 1; endnature\n", 1, ";"},
        {"nature N\nendnature\n", 2, "endnature"},
        {"nature N\n  abstol = 1e-6*2;\nendnature\n", 2, "*"},
        {"nature N\n  abstol = 1;\n  abstol = 2;\nendnature\n", 1, nullptr},
        {"discipline d\n  domain discrete;\n  domain continuous;\nenddiscipline\n", 1,
         "Discipline "},
        {"module m;\n  analog\n    I() <+ 1;\nendmodule\n", 3, "Branch Contribution"},
        {"module m;\n  analog\n    V(a) : V() == 0;\nendmodule\n", 3, "Indirect branch assignment"},
    };
    for (const T_Case &item : cases) {
        T_Parse result = parseAms(item.mText);
        EXPECT_EQ(result.mResult, 0) << item.mText;
        std::string message = item.mToken != nullptr
                                  ? std::string("Illegal syntax with '") + item.mToken + "'."
                                  : std::string("Attribute 'abstol' redeclared in nature "
                                                "declaration.");
        // The message is searched for, not compared as a whole, because one mistake may lead to
        // further messages.
        EXPECT_NE(result.mErr.find(error("top.v", item.mLine, message)), std::string::npos)
            << item.mText << result.mErr;
    }
    // Two domains: no discipline is filed.
    T_Parse twice = parseAms("discipline d domain discrete; domain discrete; enddiscipline\n");
    // The whole discipline is dropped, unlike a nature with a repeated attribute, which is filed
    // all the same.
    EXPECT_EQ(twice.mLibrary->disciplines().count(), 0u);
    // The first value of an attribute given twice stays.
    T_Parse attribute = parseAms("nature N abstol = 1; abstol = 2; endnature\n");
    // Guards the access to the first nature below.
    ASSERT_EQ(attribute.mLibrary->natures().count(), 1u);
    EXPECT_EQ(shape(static_cast<V2K_Nature *>(attribute.mLibrary->natures().at(0))
                        ->findOwnAttribute("abstol")),
              "1");
}

TEST_F(Ams, AValueRangeOutsideVerilogAmsIsReportedAndKept) {
    // The Verilog-AMS words stay reserved for the session once they were.
    parseAms("module k; endmodule\n");
    mSession->setAmsMode(false);
    T_Parse result = parse("module m;\n  parameter real p = 1 from [0:1];\nendmodule\n");
    // The message quotes the construct, "Parameter", and not the word at which the range starts.
    EXPECT_NE(result.mErr.find(error("top.v", 2, "Illegal syntax with 'Parameter'.")),
              std::string::npos)
        << result.mErr;
    // The parameter survives the error with its value; the shape does not show the range.
    EXPECT_EQ(itemShapes(result, "m"),
              (std::vector<std::string>{"PARAM_DECL(ASSIGN_LIST(PARAM_DECL_INIT(p, 1)))"}));
}

} // namespace
