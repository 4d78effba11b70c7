#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declaration_fixture.h"
#include "vhdl_analyser/semantics_sm/symtab.h"

namespace {

const std::string kNatures = "package p is\n"
                             "  nature electrical is real across real through ground reference;\n"
                             "  nature thermal is real across real through cold reference;\n"
                             "  terminal a, b : electrical;\n"
                             "  terminal h : thermal;\n"
                             "  signal s : bit;\n";

class QuantityTest : public DeclarationTest {
protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        ASSERT_EQ(standard("kams", {"-k", "ams"}).mResult, 1);
    }
    // The declarations after the natures, in package P; whether it is stored and the messages.
    T_TavikRun analyse(const std::string &inDeclarations) {
        return work("kams", kNatures + inDeclarations + "end p;\n", {"-k", "ams"});
    }
};

TEST_F(QuantityTest, QuantityDeclarationsAreStoredOrRefused) {
    struct T_Case {
        const char *mDeclarations;
        bool mStored;
        const char *mMessage;
    };
    const T_Case cases[] = {
        {"  quantity q : real;\n"
         "  quantity q1, q2 : real_vector(0 to 1) := (others => 1.0);\n"
         "  quantity n : real noise 1.0e-9;\n"
         "  quantity sp : real spectrum 1.0, 0.0;\n"
         "  quantity tq : real tolerance \"tight\" := 2.0;\n"
         "  quantity v across i through a to b;\n"
         "  quantity v1 tolerance \"x\" := 1.0 across i1 tolerance \"y\" := 0.5 through a;\n"
         "  quantity i2, i3 through b;\n"
         "  quantity v2 across a to ground;\n",
         true, nullptr},
        // An array terminal to a scalar terminal of its element nature gives array quantities.
        {"  nature bundle is array (0 to 1) of electrical;\n"
         "  terminal w : bundle;\n"
         "  quantity bv across bi through w to a;\n"
         "  quantity bw : real := bv(1);\n",
         true, nullptr},
        {"  nature bundle is array (0 to 1) of electrical;\n"
         "  terminal w : bundle;\n"
         "  quantity bv across w to h;\n",
         false,
         "Incorrect termninal aspect : if the 'plus' or 'minus' termninal is a terminal of "
         "composite nature and the other of a scalar nature"},
        {"  quantity q : real_vector;\n", false,
         "Subtype STD.STANDARD.REAL_VECTOR is unconstrained: quantities must be constrained"},
        {"  quantity q : integer;\n", false,
         "Incorrect nature type: STD.STANDARD.INTEGER should be a floating_point type or a "
         "composite of floating_point types"},
        {"  quantity v across a to h;\n", false,
         "Incorrect termninal aspect : if both 'plus' and 'minus' terminals are of a scalar "
         "nature then they must be of the same nature"},
        {"  quantity v across s;\n", false,
         "Illegal terminal aspect : S does not refer to a terminal declaration"},
        {"  quantity v across nowhere;\n", false, "Name NOWHERE is unknown"},
        // Quantities of a refused declaration cannot be named afterwards.
        {"  quantity v across a to h;\n  quantity w : real := v;\n", false, "Name V is unknown"},
        {"  quantity q : real := 'a';\n", false, nullptr},
        {"  quantity q : real tolerance 3;\n", false, nullptr},
        {"  quantity a : real;\n", false, "Identifier A already declared in declarative region"},
        // A terminal aspect alone declares nothing, but its terminals must agree.
        {"  quantity a to b;\n  quantity a;\n", true, nullptr},
        {"  quantity a to h;\n", false,
         "Incorrect termninal aspect : if both 'plus' and 'minus' terminals are of a scalar "
         "nature then they must be of the same nature"},
        {"  quantity s to a;\n", false,
         "Illegal terminal aspect : S does not refer to a terminal declaration"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mDeclarations);
        T_TavikRun result = analyse(c.mDeclarations);
        EXPECT_EQ(result.mResult, c.mStored ? 1 : 0) << result.mOut << result.mErr;
        if (c.mMessage != nullptr) {
            std::string messages = result.mOut + result.mErr;
            EXPECT_TRUE(contains(messages, c.mMessage)) << messages;
        }
    }
}

TEST_F(QuantityTest, FreeAndSourceQuantitiesOwnTheirTrees) {
    ASSERT_EQ(analyse("  quantity q : real;\n"
                      "  quantity q1, q2 : real_vector(0 to 1) := (others => 1.0);\n"
                      "  quantity n : real noise 1.0e-9;\n"
                      "  quantity sp : real tolerance \"t\" spectrum 1.0, 0.0;\n")
                  .mResult,
              1);
    vifNode q = declared("Q");
    ASSERT_EQ(vif_KindOf(q), va_free_quantity_decl);
    EXPECT_EQ(vifGet_has_evaluation_time(q), vifEnum::Dynamic_Evaluation);
    // Without a default a quantity takes its subtype's.
    EXPECT_EQ(vif_KindOf(vifGet_has_value_exp(q)), va_simple_attribute_ref);

    vifNode q1 = declared("Q1");
    vifNode q2 = declared("Q2");
    ASSERT_EQ(vif_KindOf(q2), va_free_quantity_decl);
    EXPECT_NE(vifGet_has_constraint(q1), vifGet_has_constraint(q2));
    EXPECT_NE(vifGet_has_value_exp(q1), vifGet_has_value_exp(q2));
    EXPECT_NE(vifGet_has_value_exp(q2), kVifNullNode);

    vifNode n = declared("N");
    ASSERT_EQ(vif_KindOf(n), va_noise_source_quantity_decl);
    EXPECT_NE(vifGet_has_power_exp(n), kVifNullNode);
    vifNode sp = declared("SP");
    ASSERT_EQ(vif_KindOf(sp), va_spectrum_source_quantity_decl);
    EXPECT_NE(vifGet_has_magnitude_exp(sp), kVifNullNode);
    EXPECT_NE(vifGet_has_phase_exp(sp), kVifNullNode);
    EXPECT_EQ(vif_KindOf(vifGet_has_tolerance(sp)), va_tolerance);
}

TEST_F(QuantityTest, BranchQuantitiesTakeTheirTerminalsAndTolerances) {
    ASSERT_EQ(analyse("  quantity v across i through a to b;\n"
                      "  quantity v1 tolerance \"x\" := 1.0 across i1 tolerance \"y\" through a;\n")
                  .mResult,
              1);
    vifNode v = declared("V");
    vifNode i = declared("I");
    ASSERT_EQ(vif_KindOf(v), va_across_quantity_decl);
    ASSERT_EQ(vif_KindOf(i), va_through_quantity_decl);
    for (vifNode quantity : {v, i}) {
        EXPECT_NE(vifGet_has_plus_terminal(quantity), kVifNullNode);
        EXPECT_NE(vifGet_has_minus_terminal(quantity), kVifNullNode);
        EXPECT_EQ(vifGet_has_value_exp(quantity), kVifNullNode);
        EXPECT_EQ(vifGet_has_evaluation_time(quantity), vifEnum::Dynamic_Evaluation);
    }

    // Without a minus terminal the nature's reference terminal stands for it.
    vifNode v1 = declared("V1");
    vifNode i1 = declared("I1");
    vifNode minus = vifGet_has_minus_terminal(v1);
    ASSERT_EQ(vif_KindOf(minus), va_general_used_object);
    EXPECT_EQ(vifGet_has_obj_def(minus), declared("GROUND"));
    EXPECT_NE(vifGet_has_value_exp(v1), kVifNullNode);
    // Each aspect keeps its own tolerance.
    vifNode across = vifGet_has_tolerance(v1);
    vifNode through = vifGet_has_tolerance(i1);
    ASSERT_EQ(vif_KindOf(across), va_tolerance);
    ASSERT_EQ(vif_KindOf(through), va_tolerance);
    EXPECT_NE(across, through);
}

// Break statements in a subprogram body name the package's quantities; a signal is refused.
TEST_F(QuantityTest, BreakStatementsOfSubprogramBodies) {
    const std::string body = "package body p is\n"
                             "  procedure kick is\n"
                             "  begin\n"
                             "    break for q1 use q2 => 1.0, q1 => 0.0 when q1 > 0.5;\n"
                             "    break;\n"
                             "  end procedure kick;\n"
                             "end package body p;\n";
    T_TavikRun stored =
        work("kams", kNatures + "  quantity q1, q2 : real;\n  procedure kick;\nend p;\n" + body,
             {"-k", "ams"});
    EXPECT_EQ(stored.mResult, 1) << stored.mOut << stored.mErr;
    T_TavikRun refused = work("kams",
                              kNatures + "  quantity q1, q2 : real;\n  procedure kick;\nend p;\n" +
                                  replaced(body, "break;", "break s => 1.0;"),
                              {"-k", "ams"});
    EXPECT_EQ(refused.mResult, 0);
    EXPECT_TRUE(contains(refused.mOut + refused.mErr,
                         "Illegal name : S should refer to a quantity declaration"))
        << refused.mOut << refused.mErr;
}

// Terminals and quantities as ports of an entity after package P; generics and parameters
// cannot be either.
TEST_F(QuantityTest, InterfaceTerminalsAndQuantities) {
    const std::string unit = kNatures + "end p;\nuse work.p.all;\n";
    struct T_Case {
        const char *mEntity;
        const char *mMessage;
    };
    const T_Case cases[] = {
        {"entity e is port (terminal t1, t2 : electrical; quantity qi : in real;\n"
         "  quantity qo : out real_vector(1 to 2); quantity qd : real := 1.0); end;\n",
         nullptr},
        {"entity e is port (quantity q : inout real); end;\n",
         "Interface quantities can be only of mode 'in' or 'out' "},
        {"entity e is port (quantity q : in integer); end;\n",
         "Incorrect nature type: STD.STANDARD.INTEGER should be a floating_point type"},
        {"entity e is generic (terminal g : electrical); end;\n",
         "The object class of generic parameters must be CONSTANT"},
        {"entity e is generic (quantity g : real); end;\n",
         "The object class of generic parameters must be CONSTANT"},
        {"entity e is end;\narchitecture a of e is\n"
         "  procedure pr (quantity x : real) is begin end;\nbegin end;\n",
         "Quantities and terminals are not allowed as parameter for subprogram calls"},
        {"entity e is end;\narchitecture a of e is\n"
         "  procedure pr (terminal x : electrical) is begin end;\nbegin end;\n",
         "Quantities and terminals are not allowed as parameter for subprogram calls"},
        {"entity e is port (terminal t : nowhere); end;\n", "Name NOWHERE is unknown"},
        {"entity e is port (terminal : electrical); end;\n", "Syntax error"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mEntity);
        T_TavikRun result = work("kams", unit + c.mEntity, {"-k", "ams"});
        std::string messages = result.mOut + result.mErr;
        EXPECT_EQ(result.mResult, c.mMessage == nullptr ? 1 : 0) << messages;
        if (c.mMessage != nullptr) {
            EXPECT_TRUE(contains(messages, c.mMessage)) << messages;
        }
    }

    ASSERT_EQ(work("kams", unit + cases[0].mEntity, {"-k", "ams"}).mResult, 1);
    vifNode root = load("E");
    ASSERT_NE(root, kVifNullNode);
    std::vector<vifNode> ports;
    vif_ForEachElement(vifGet_has_port_s(vifGet_has_unit(root)),
                       [&](vifNode inPort) { ports.push_back(inPort); });
    ASSERT_EQ(ports.size(), 5U);
    for (size_t i = 0; i < 2; i++) {
        EXPECT_EQ(vifGet_has_class(ports[i]), vifEnum::Terminal_Object);
        EXPECT_EQ(vif_KindOf(vifGet_is_type(vifGet_has_constraint(ports[i]))),
                  va_scalar_nature_decl);
    }
    // Each terminal owns its subnature indication.
    EXPECT_NE(vifGet_has_constraint(ports[0]), vifGet_has_constraint(ports[1]));
    EXPECT_EQ(vifGet_has_class(ports[2]), vifEnum::Quantity_Object);
    EXPECT_EQ(vifGet_has_mode(ports[2]), vifEnum::In_Mode);
    EXPECT_EQ(vifGet_has_mode(ports[3]), vifEnum::Out_Mode);
    EXPECT_EQ(vifGet_has_mode(ports[4]), vifEnum::In_Mode);
    EXPECT_NE(vifGet_has_default(ports[4]), kVifNullNode);
}

// Step limit specifications of an architecture after package P and entity E with port PQ.
class StepLimitTest : public QuantityTest {
protected:
    T_TavikRun limits(const std::string &inDeclarations) {
        return work("kams",
                    kNatures +
                        "end p;\nuse work.p.all;\n"
                        "entity e is port (quantity pq : in real);\n"
                        "  quantity eq : real;\nend;\n"
                        "architecture a of e is\n"
                        "  quantity q, r : real;\n"
                        "  quantity v : real_vector(1 to 4);\n"
                        "  quantity d : real_vector(4 downto 1);\n"
                        "  signal s : real;\n" +
                        inDeclarations + "begin\nend;\n",
                    {"-k", "ams"});
    }
    // A declaration of the architecture, loaded.
    vifNode item(const char *inName) {
        if (mArchitecture == kVifNullNode)
            mArchitecture = vifGet_has_unit(load("A/E"));
        vifNode found = kVifNullNode;
        vif_ForEachElement(vifGet_has_decl_s(mArchitecture), [&](vifNode inItem) {
            if (vif_HasAttribute(inItem, vifAttr_has_id) && vifGet_has_id(inItem) != kVifNullNode &&
                std::string(vif_Text(vifGet_has_simple_name(vifGet_has_id(inItem)))) == inName)
                found = inItem;
        });
        return found;
    }
    // The keys of a quantity's step limits, in their order.
    std::vector<int32_t> keys(vifNode inQuantity) {
        std::vector<int32_t> found;
        vifNode specs = vifGet_has_step_limit_specs(inQuantity);
        if (vif_KindOf(specs) != va_quantity_spec_agg)
            return found;
        vif_ForEachElement(vifGet_has_qty_spec_s(specs), [&](vifNode inAssociation) {
            found.push_back(vifGet_has_int_32(vifGet_is_associated_to(inAssociation)));
        });
        return found;
    }
    vifNode mArchitecture = kVifNullNode;
};

TEST_F(StepLimitTest, SpecificationsAreStoredOrRefused) {
    struct T_Case {
        const char *mDeclarations;
        const char *mMessage;
    };
    const T_Case cases[] = {
        {"  limit q : real with 1.0e-3;\n  limit others : real with 2.0;\n"
         "  limit v(1) : real with 1.0;\n  limit v(3 to 4) : real_vector with 1.0;\n"
         "  limit others : real_vector with 1.0;\n",
         nullptr},
        {"  limit q : real with 1.0;\n  limit q, r : real with 2.0;\n",
         "A step limit specification is already associated with the quantity Q"},
        {"  limit v(1) : real with 1.0;\n  limit v : real_vector with 2.0;\n",
         "A step limit specification is already associated with the quantity V"},
        {"  limit v : real_vector with 1.0;\n  limit v(1) : real with 2.0;\n",
         "A step limit specification is already associated with the quantity V"},
        {"  limit v(2 to 3) : real_vector with 1.0;\n  limit v(3) : real with 2.0;\n",
         "A step limit specification is already associated with the quantity V"},
        {"  limit q : real with 1.0;\n  limit all : real with 2.0;\n",
         "A step limit specification is already associated with the quantity Q"},
        {"  limit s : real with 1.0;\n", "Expecting quantity name in step limit specification"},
        {"  limit q : real_vector with 1.0;\n",
         "Type mark STD.STANDARD.REAL of signal is not the same as specified type mark "
         "STD.STANDARD.REAL_VECTOR"},
        {"  limit eq : real with 1.0;\n",
         "Step limit specification of a quantity must be in the declarative part where this "
         "quantity is declared"},
        {"  limit q : real with s;\n", "Expression must be static"},
        {"  limit q : real with 1;\n", nullptr},
        {"  limit q : real with true;\n", "[Error]"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mDeclarations);
        T_TavikRun result = limits(c.mDeclarations);
        std::string messages = result.mOut + result.mErr;
        bool integerLiteral = std::string(c.mDeclarations).find("with 1;") != std::string::npos;
        EXPECT_EQ(result.mResult, c.mMessage == nullptr && !integerLiteral ? 1 : 0) << messages;
        if (c.mMessage != nullptr) {
            EXPECT_TRUE(contains(messages, c.mMessage)) << messages;
        }
    }
}

TEST_F(StepLimitTest, PartsOfAQuantityKeepTheOrderOfItsIndexRange) {
    ASSERT_EQ(limits("  limit v(3), v(1) : real with 1.0;\n"
                     "  limit d(1), d(3), d(2) : real with 2.0;\n"
                     "  limit q : real with 3.0;\n"
                     "  limit others : real with 4.0;\n")
                  .mResult,
              1);
    EXPECT_EQ(keys(item("V")), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(keys(item("D")), (std::vector<int32_t>{3, 2, 1}));
    vifNode q = item("Q");
    vifNode r = item("R");
    ASSERT_EQ(vif_KindOf(vifGet_has_step_limit_specs(q)), va_quantity_step_limit_spec);
    ASSERT_EQ(vif_KindOf(vifGet_has_step_limit_specs(r)), va_quantity_step_limit_spec);
    // Q keeps its own specification; others reached R only.
    EXPECT_NE(vifGet_has_step_limit_spec(vifGet_has_step_limit_specs(q)),
              vifGet_has_step_limit_spec(vifGet_has_step_limit_specs(r)));
}

// The attributes of quantities and terminals, in package P with quantity Q, signal R of REAL and
// constant vector NUM.
TEST_F(QuantityTest, AttributesOfQuantitiesAndTerminals) {
    const std::string head = "  quantity q : real;\n  signal r : real;\n"
                             "  constant num : real_vector := (1.0, 2.0);\n";
    struct T_Case {
        const char *mDeclarations;
        const char *mMessage;
    };
    const T_Case cases[] = {
        {"  quantity z1 : real := q'dot + q'integ + q'delayed + q'delayed(1.0e-3);\n"
         "  quantity z2 : real := a'reference + a'contribution;\n"
         "  subtype volts is real tolerance \"v\";\n"
         "  constant t : string := q'tolerance & a'tolerance & volts'tolerance;\n"
         "  quantity z3 : real := q'zoh(1.0e-3) + q'zoh(1.0e-3, 0.5) + q'ltf(num, num);\n"
         "  quantity z4 : real := q'ztf(num, num, 1.0e-3) + q'slew + q'slew(2.0) + r'ramp;\n"
         "  quantity z5 : real := r'ramp(1.0e-9) + r'slew(1.0, -1.0);\n"
         "  signal ab : boolean := q'above(1.0);\n"
         "  signal d : boolean := s'last_event > 1.0 ns;\n"
         "  nature grid is array (1 to 10, 19 downto 0) of electrical;\n"
         "  terminal g : grid;\n"
         "  constant bounds : integer := grid'left(1) + grid'right(2) + g'length(2);\n"
         "  quantity z6 : real := s'last_event;\n",
         nullptr},
        {"  quantity z : real := r'dot;\n",
         "Illegal prefix of predefined attribute 'DOT: prefix must be a quantity object"},
        {"  quantity z : real := a'integ;\n",
         "Illegal prefix of predefined attribute 'INTEG: prefix must be a quantity object"},
        {"  quantity z : real := q'reference;\n",
         "Illegal prefix of predefined attribute 'REFERENCE: prefix must be a terminal"},
        {"  quantity z : real := q'ramp;\n",
         "Illegal prefix of predefined attribute 'RAMP: prefix must be a signal"},
        {"  quantity z : real := q'zoh;\n",
         "Expecting parameter: ZOH is a predefined attribute of kind function"},
        {"  quantity z : real := q'ztf(num, num);\n",
         "Expecting parameter: ZTF is a predefined attribute of kind function"},
        {"  quantity z : real := q'zoh(r);\n", "Expression must be static"},
        {"  quantity z : real := q'ltf(1.0, 2.0);\n", "[Error]"},
        {"  signal z : boolean := q'above(true);\n", "[Error]"},
        {"  quantity v : real_vector(0 to 1);\n  signal z : boolean := v'above(1.0);\n",
         "Prefix of the 'ABOVE predefined attribute must be of a scalar type"},
        {"  constant t : string := r'tolerance;\n",
         "Illegal prefix of predefined attribute 'TOLERANCE: prefix must be a quantity, a "
         "terminal or a floating-point subtype"},
        {"  constant t : string := integer'tolerance;\n",
         "Illegal prefix of predefined attribute 'TOLERANCE"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mDeclarations);
        T_TavikRun result = analyse(head + c.mDeclarations);
        std::string messages = result.mOut + result.mErr;
        EXPECT_EQ(result.mResult, c.mMessage == nullptr ? 1 : 0) << messages;
        if (c.mMessage != nullptr) {
            EXPECT_TRUE(contains(messages, c.mMessage)) << messages;
        }
    }

    ASSERT_EQ(analyse(head + "  quantity z : real := q'slew(2.0);\n"
                             "  quantity w : real := a'reference;\n"
                             "  quantity l : real := s'last_event;\n")
                  .mResult,
              1);
    // 'SLEW(2.0) falls at -2.0.
    vifNode slew = vifGet_has_value_exp(declared("Z"));
    ASSERT_EQ(vif_KindOf(slew), va_assoc_attribute_ref);
    std::vector<vifNode> parameters;
    vif_ForEachElement(vifGet_has_index_exp_s(slew),
                       [&](vifNode inParameter) { parameters.push_back(inParameter); });
    ASSERT_EQ(parameters.size(), 2U);
    ASSERT_EQ(vif_KindOf(parameters[1]), va_unary_operation);
    EXPECT_NE(vifGet_has_func_name(parameters[1]), kVifNullNode);
    EXPECT_EQ(vif_ReadDouble(vifGet_has_double(vifGet_has_value(parameters[1]))), -2.0);
    // A'REFERENCE is of the across type of A's nature.
    vifNode reference = vifGet_has_value_exp(declared("W"));
    ASSERT_EQ(vif_KindOf(reference), va_simple_attribute_ref);
    EXPECT_EQ(vifGet_is_type(vifGet_has_constraint(reference)),
              vifGet_is_type(vifGet_has_constraint(declared("Q"))));
    // In VHDL-AMS S'LAST_EVENT reads as REAL where REAL is expected.
    vifNode lastEvent = vifGet_has_value_exp(declared("L"));
    ASSERT_EQ(vif_KindOf(lastEvent), va_simple_attribute_ref);
}

// An architecture of every kind of simultaneous statement and concurrent break is stored; the
// refusals name the statement.
TEST_F(QuantityTest, SimultaneousStatementsOfAnArchitecture) {
    const std::string unit = kNatures + "end p;\nuse work.p.all;\n"
                                        "entity e is port (signal t : in bit); end;\n"
                                        "architecture arch of e is\n"
                                        "  quantity v across i through a to b;\n"
                                        "  quantity q : real;\n"
                                        "begin\n";
    struct T_Case {
        const char *mStatements;
        const char *mMessage;
    };
    const T_Case cases[] = {
        {"  v == i * 1.0e3;\n"
         "  if q > 0.0 use q == v; elsif q < -1.0 use null; else q == 0.0; end use;\n"
         "  case t use when '0' => q'dot == 1.0; when others => null; end case;\n"
         "  procedural is variable x : real; begin x := v * 2.0; end procedural;\n"
         "  break on t;\n"
         "  break q => 0.0 when t = '1';\n",
         nullptr},
        {"  if q > 0.0 use t <= '1'; end use;\n",
         "Illegal statement : a simultaneous statement is expected here"},
        {"  break t => 0.0;\n", "Illegal name : T should refer to a quantity declaration"},
        {"  break on q;\n", "Q is not a signal"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mStatements);
        T_TavikRun result = work("kams", unit + c.mStatements + "end;\n", {"-k", "ams"});
        std::string messages = result.mOut + result.mErr;
        EXPECT_EQ(result.mResult, c.mMessage == nullptr ? 1 : 0) << messages;
        if (c.mMessage != nullptr) {
            EXPECT_TRUE(contains(messages, c.mMessage)) << messages;
        }
    }
}

} // namespace
