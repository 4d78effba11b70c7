/*
 * Checks how X lines of a netlist turn sub-circuit definitions into devices, nets and parameters,
 * and which lines are refused with which message. A test joins definitions and instance lines into
 * one text, gives it to loadNetlist or expectRefused, and reads the outcome from the global
 * gCircuit, the devices recorded in sCreated or the messages. Because that state outlives a load,
 * a test that calls loadNetlist after an earlier load first calls TearDown and SetUp.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/common/device_fixture.h"
#include "kernel/core/circuit.h"
#include "kernel/devices/families.h"

namespace {

class Instances : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The resistor lines in these tests name no model, so the default models are added before
        // a netlist is loaded.
        addModel(DEVICE_R, "default");
        addModel(DEVICE_C, "default");
    }

    // Looks a parameter up by instance scope and name. A failed lookup marks the test as failed
    // but does not stop it, so the message carries scope and name to tell the calls apart.
    static double parameter(const char *inScope, const char *inName) {
        double value = 0.0;
        int32_t index = param_GetIndex(&gCircuit.mParams, inScope, inName, 0);
        EXPECT_EQ(param_GetValue(&gCircuit.mParams, index, &value), 1) << inScope << " " << inName;
        return value;
    }
};

// H defaults to an expression over W, so an instance that gives only W=2 must end with H=4, while
// a line without either would get 1 and 2.
constexpr const char *kDivider = ".SUBCKT DIV IN OUT PARAMS: W=1 H='W*2'\n"
                                 "R1 IN OUT {W}\n"
                                 "R2 OUT 0 {H}\n"
                                 ".ENDS\n";

TEST_F(Instances, NamedPositionalAndParamsFormsGiveTheSameInstance) {
    for (const char *line : {"X1 A B DIV PARAMS: W = 2\n", "X1 A B DIV W=2\n",
                             "X1 A B DIV PARAMS: W=2, H=4\n", "X1 A B \\ 2 4 DIV\n"}) {
        SCOPED_TRACE(line);
        // Each form needs an empty circuit, since all four create the same X1. The pair runs in
        // this order because the framework has already called SetUp once and will call TearDown
        // after the last round.
        TearDown();
        SetUp();
        std::string messages;
        ASSERT_TRUE(loadNetlist(std::string(kDivider) + line, &messages)) << messages;
        EXPECT_EQ(messages, "");
        EXPECT_EQ(parameter("X1", "W"), 2.0);
        // A default may use the values the line gave.
        EXPECT_EQ(parameter("X1", "H"), 4.0);
        const Created *r2 = created("R2.X1");
        ASSERT_NE(r2, nullptr);
        EXPECT_EQ(r2->mValues, "H#7");
        // Instance 0 is the first resistor, R1 of the body. Its formal nets IN and OUT must have
        // been replaced by the nets A and B of the X line.
        const T_TwoNodeInstance *r1 =
            reinterpret_cast<T_TwoNodeInstance *>(resistor_GetInstance(0));
        EXPECT_STREQ(nametable_GetRecord(&gCircuit.mAnalogNodes, r1->mNode1)->mName, "A");
        EXPECT_STREQ(nametable_GetRecord(&gCircuit.mAnalogNodes, r1->mNode2)->mName, "B");
    }
}

TEST_F(Instances, NestedInstancesSeeTheirParentsNets) {
    std::string messages;
    ASSERT_TRUE(loadNetlist(".SUBCKT LEAF P Q\nR1 P Q 1K\nR2 Q INNER 1K\n.ENDS\n"
                            ".SUBCKT MID A B\nX1 A MIDNET LEAF\nR1 MIDNET B 1K\n.ENDS\n"
                            "X5 IN 0 MID\n",
                            &messages))
        << messages;
    // Device keys put the device first and then the instances from the outside in, so R1.X5.X1 is
    // R1 of X1 inside X5. Net names put the path first, as in X5.X1.INNER.
    auto nets = [](const char *inKey) {
        T_DeviceInstance *instance = resistor_GetInstance(device_GetIndex(nullptr, inKey));
        auto *two = reinterpret_cast<T_TwoNodeInstance *>(instance);
        return std::string(nametable_GetRecord(&gCircuit.mAnalogNodes, two->mNode1)->mName) + " " +
               nametable_GetRecord(&gCircuit.mAnalogNodes, two->mNode2)->mName;
    };
    EXPECT_EQ(nets("R1.X5.X1"), "IN X5.MIDNET");
    // Q of LEAF is bound to MIDNET, which is local to MID and so belongs to X5. INNER is no
    // connection of LEAF and gets the full path of the inner instance.
    EXPECT_EQ(nets("R2.X5.X1"), "X5.MIDNET X5.X1.INNER");
    EXPECT_EQ(nets("R1.X5"), "X5.MIDNET 0");
    // The nested instance was finished before its parent's own devices were elaborated.
    ASSERT_EQ(sCreated.size(), 3u);
    EXPECT_EQ(sCreated.back().mKey, "R1.X5");
}

// Each line is appended to kDivider, which has two connections and two parameters. That makes one
// net too few in 'X1 A DIV' and one value too many in '1 2 3'. The unfinished expression '1/' is
// reported as a warning, yet the netlist is still refused.
TEST_F(Instances, RefusedInstanceLines) {
    struct Case {
        const char *mLine;
        const char *mError;
    } cases[] = {
        {"X1 A B DIV W =\n", "ERROR: X1: bad format in parameter assignment of model 'DIV'\n"},
        {"X1 A B NOWHERE\n", "ERROR: X1: unresolved sub-circuit 'NOWHERE' (no sub-circuit "
                             "definition found)\nX1 A B NOWHERE\n"},
        {"X1 A DIV\n", "ERROR: instance 'X1' does not match with '.SUBCKT DIV' definition (not "
                       "the same number of connections)\nX1 A DIV\n"},
        {"X1 A B DIV W='1/'\n", "WARNING: X1: unable to evaluate parameter 'W' value"},
        {"X1 A B \\ 1 2 3 DIV\n", "ERROR: X1: mismatch with definition of sub-circuit 'DIV' "
                                  "(too many parameters)\n"},
    };
    for (const Case &c : cases)
        expectRefused(std::string(kDivider) + c.mLine, c.mError);
}

TEST_F(Instances, ParametersWithoutDefaultsMustAllBeGiven) {
    // The backslash parts connections from parameters, in the definition as on the instance line.
    // A named list is reported by the missing name, a positional one by the expected count.
    const std::string definition = ".SUBCKT BARE A \\ W H\nR1 A 0 {W+H}\n.ENDS\n";
    expectRefused(definition + "X1 N BARE PARAMS: W=1\n",
                  "ERROR: X1: mismatch with sub-circuit 'BARE' definition (expected value for "
                  "parameter 'H')\n");
    expectRefused(definition + "X1 N \\ 1 BARE\n",
                  "ERROR: X1: mismatch with sub-circuit 'BARE' definition (expected 2 "
                  "parameters)\n");
    TearDown();
    SetUp();
    std::string messages;
    EXPECT_TRUE(loadNetlist(definition + "X1 N \\ 1 2 BARE\n", &messages)) << messages;
    // Positional values follow the order of declaration, so 1 goes to W and 2 to H.
    EXPECT_EQ(parameter("X1", "H"), 2.0);
}

TEST_F(Instances, UndeclaredParametersAreIgnoredExceptM) {
    std::string messages;
    ASSERT_TRUE(loadNetlist(std::string(kDivider) + "X1 A B DIV Q=5 M=2\n", &messages));
    EXPECT_EQ(messages, "WARNING: X1: ignored undeclared parameter 'Q' for sub-circuit 'DIV'\n"
                        "X1 A B DIV Q = 5 M = 2\n");
    // Q leaves no entry behind, whereas M is stored in the scope of X1 and reaches the devices of
    // the body as their multiplicity.
    EXPECT_EQ(param_GetIndex(&gCircuit.mParams, "X1", "Q", 0), -1);
    EXPECT_EQ(parameter("X1", "M"), 2.0);
    EXPECT_EQ(created("R1.X1")->mMultiplicity, 2.0);
}

// The error names the instance path at which the repetition is met and then the chain of
// definitions. X9 opens PING, XA opens PONG, and XB asks for PING again, which gives PING -> PONG
// -> PING.
TEST_F(Instances, SubcircuitsThatInstantiateThemselvesAreRefused) {
    struct Case {
        const char *mNetlist;
        const char *mError;
    } cases[] = {
        {".SUBCKT LOOP A\nX1 A LOOP\n.ENDS\nX9 N LOOP\n",
         "ERROR: X9.X1: sub-circuit 'LOOP' instantiates itself (LOOP -> LOOP)\nX1 A LOOP\n"},
        {".SUBCKT PING A\nXA A PONG\n.ENDS\n.SUBCKT PONG A\nXB A PING\n.ENDS\nX9 N PING\n",
         "ERROR: X9.XA.XB: sub-circuit 'PING' instantiates itself (PING -> PONG -> PING)\n"},
    };
    for (const Case &c : cases)
        expectRefused(c.mNetlist, c.mError);
    // The same definition used twice in sequence is no recursion.
    TearDown();
    SetUp();
    std::string messages;
    EXPECT_TRUE(loadNetlist(std::string(kDivider) +
                                ".SUBCKT TWO A\nX1 A M DIV\nX2 M C DIV\n.ENDS\nX9 N TWO\n",
                            &messages))
        << messages;
    // TWO holds two DIV instances of two resistors each.
    EXPECT_EQ(resistor_GetCount(), 4);
}

TEST_F(Instances, DirectivesInsideABodyAreIgnoredAtEveryInstance) {
    std::string messages;
    ASSERT_TRUE(
        loadNetlist(".SUBCKT S A\n.TRAN 1N 10N\nR1 A 0 1K\n.ENDS\nX1 N S\nX2 M S\n", &messages));
    EXPECT_EQ(messages, "WARNING: ignored directive in sub-circuit X1\n.TRAN 1N 10N\n"
                        "WARNING: ignored directive in sub-circuit X2\n.TRAN 1N 10N\n");
}

} // namespace
