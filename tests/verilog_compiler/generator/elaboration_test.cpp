// What a module's mElaborate and mInitialize do for its items: signals registered under their
// hierarchical names, drivers created, values and processes started, in their order.
#include <gtest/gtest.h>

#include <string>

#include "generator_fixture.h"

namespace {

// Runs the elaboration and initialisation passes of a module and looks for fragments in the C++
// text they emit. generate() prepares the module, computes its timing control and captures the two
// texts into mElaboration and mInitialization, which the tests search or compare by position. The
// numbers in expected names such as mS5 come from a counter that prepare() restarts, so adding or
// moving a declaration in a test source can shift the names after it. The test of timing check
// events bypasses generate() and emits the specify block directly.
class Elaboration : public GeneratorTest {
protected:
    // The elaboration and initialisation text of the module "top"; false when a pass stopped.
    bool generate(const std::string &inSource, int inIp = 0) {
        // Set before any pass runs, as it changes the names under which signals are registered.
        mContext->mIp = static_cast<int16_t>(inIp);
        V2K_Module *module = prepare(inSource);
        if (module == nullptr)
            return false;
        return run([&] {
            module->computeTimingControl();
            // If a pass throws, the assignment does not take place and the string keeps its
            // earlier value, so the texts are only meaningful after generate() returned true.
            // run() also resets the capture, which written() leaves set when it is left by an
            // exception.
            mElaboration = written([&] { module->emitElaborate(*mContext); });
            mInitialization = written([&] { module->emitInitialize(*mContext); });
        });
    }

    std::string mElaboration;
    std::string mInitialization;
};

TEST_F(Elaboration, DeclaredSignalsAreRegisteredAndDriven) {
    // Each declaration takes a different route to its driver. q is port and reg in one, so its
    // driver hangs on the port member mPoS1; w is driven by the process of its own declaration
    // assignment; a and b are assigned through a concatenation, so one driver serves the joined
    // vector (mS2, mS3).
    const char source[] = "module top(q);\n  output q;\n  reg q;\n  wire a, b;\n"
                          "  wire w = a & b;\n  supply0 s = 0;\n  reg [3:0] m [0:1];\n"
                          "  event e;\n  wire [1:0] x;\n  assign {a, b} = x;\nendmodule\n";
    ASSERT_TRUE(generate(source)) << mErrors;
    // q is S1, a S2, b S3, w S5 driven by Pr4, s S7, m V8, e E9, x S10, the assignment Pr11.
    const char *lines[] = {
        "mS1.mInstantiate(this, \"q(reg)\", Z3AV_Net, 0);\nmPoS1.mInstantiateDriver(&mDr_mPoS1);\n",
        "mS2.mInstantiate(this, \"a\", Z3AV_Net, 0);\n",
        "mS5.mInstantiate(this, \"w\", Z3AV_Net, 0);\nmS5.mInstantiateDriver(&mDr_Pr4_mS5);\n",
        "mS7.mInstantiate(this, \"s\", Z3AV_Net, 0);\nmV8.mInstantiate(this, \"m\", Z3AV_Net, "
        "0);\n",
        "mE9.mInstantiate(this, \"e\", Z3AV_Net, 0);\n",
        "vprSignalLogicVector<vdtLogic>(mS2, mS3).mInstantiateDriver(&mDr_Pr11);\n",
    };
    // Entries may appear anywhere in the text, but statements within one entry must be adjacent
    // and in that order.
    for (const char *line : lines)
        EXPECT_TRUE(has(mElaboration, line)) << line << "\n--- in ---\n" << mElaboration;
    // The supply has no driver.
    EXPECT_FALSE(has(mElaboration, "mS7.mInstantiateDriver")) << mElaboration;

    // With mIp set to 1, the net a is registered as "S2", its generated name, and the last
    // argument becomes 1. The numbers match the first run because prepare() restarts the counter.
    ASSERT_TRUE(generate(source, 1)) << mErrors;
    EXPECT_TRUE(has(mElaboration, "mS2.mInstantiate(this, \"S2\", Z3AV_Net, 1);\n"))
        << mElaboration;
}

TEST_F(Elaboration, InitialisationResetsSignalsThenStartsProcessesThenInstances) {
    // Holds one of each thing that initialisation treats differently: an input port, an output
    // reg, a reg with an initial value, a net with an assignment, an initial and an always
    // process, and an instance.
    ASSERT_TRUE(generate("module sub;\nendmodule\n"
                         "module top(a, q);\n  input a;\n  output q;\n  reg q;\n"
                         "  reg [7:0] r = 8'h5a;\n  wire w = a;\n"
                         "  initial r = 1;\n  always @(a) r = 2;\n  sub u();\nendmodule\n"))
        << mErrors;
    const std::string &text = mInitialization;
    // An unmapped port initialises itself, and a port connected to an expression takes the value
    // of that expression.
    size_t port = text.find("if (!(mPoF_S1 & PORT_FLAG_MAPPED))\n{\nmPoS1.mInitialize();\n}\n"
                            "if (mPoF_S1 & PORT_FLAG_EXPRESSION) {\n"
                            "mPoS1.mAssign(vdtInteger(mPoE_S1));\n}\n");
    // 8'h5a is written out bit by bit: 5 is 0101 and a is 1010. The reset comes first, or it would
    // wipe out the initial value.
    size_t reg = text.find("mV4.mInitialize();\nmV4.mBlockingAssign(vdtLogicVector<vdtLogic>("
                           "\"01011010\"));\n");
    // After its reset the output reg runs its copy process, so that the port starts with the value
    // of the reg.
    size_t outputReg = text.find("mS2.mInitialize();\nok = ok && mPrC_S2();\n");
    size_t net = text.find("mS6.mInitialize();\nok = ok && mPr5();\n");
    size_t initial = text.find("ok = ok && mPr7();\n");
    // The always process is located by its state member, since it waits and has to remember where
    // it resumes.
    size_t always = text.find("mStatePr");
    size_t instance = text.find("if (mIm");
    // npos is the largest size_t, so a missing fragment on the right of a comparison below would
    // satisfy it; presence is therefore asserted first.
    for (size_t found : {port, reg, outputReg, net, initial, always, instance})
        ASSERT_NE(found, std::string::npos) << text;
    // The comparisons fix port before reg, and net, initial, always and instance in sequence. The
    // output reg only has to be present.
    EXPECT_LT(port, reg);
    EXPECT_LT(net, initial);
    EXPECT_LT(initial, always);
    EXPECT_LT(always, instance);
    // The initial process never waits: no state to reset.
    EXPECT_EQ(text.find("mState"), always) << text;
}

TEST_F(Elaboration, GatesBindTheirTerminalsThenTheirStrengthAndDelays) {
    // These match the `timescale of the source: 9 and 12 are the negated exponents of 1ns and 1ps.
    // A delay of 2 is then emitted as 2e-09 seconds.
    mContext->mTimeUnit = 9;
    mContext->mTimePrecision = 12;
    // g1 has two inputs and is bound in a single call. g2 has three, so mElaborate gets the output
    // and the count 3, and mSetInput adds the inputs one by one. The pullup names strong1 before
    // weak0, yet the strength for 0 is emitted first.
    ASSERT_TRUE(
        generate("`timescale 1ns/1ps\nmodule top(o);\n  output o;\n  wire a, b, c, o1, o2;\n"
                 "  and g1 (o, a, b);\n  and g2 (o1, a, b, c);\n  buf b1 (o1, o2, a);\n"
                 "  bufif1 #(2, 3, 4) t (o2, a, b);\n  pullup (strong1, weak0) p (c);\n"
                 "  nand #(1:2:3) n (o, a, b);\nendmodule\n"))
        << mErrors;
    // o is the port S1 (its port member mPoS1), a S2, b S3, c S4, o1 S5, o2 S6.
    const char *lines[] = {
        ".mElaborate(&mPoS1, &mS2, &mS3);\n",
        ".mElaborate(&mS5, 3);\n",
        ".mSetInput(&mS2);\n",
        ".mSetInput(&mS4);\n",
        ".mElaborate(&mS2, 2);\n",
        ".mElaborate(&mS6, &mS2, &mS3);\n",
        ".mAddDelays(vbtMTM(2.000000000000000e-09), vbtMTM(3.000000000000000e-09), "
        "vbtMTM(4.000000000000000e-09));\n",
        ".mElaborate(&mS4);\n",
        "mIg11.mAddStrength(Z3AV_STRENGTH_WEAK0, Z3AV_STRENGTH_STRONG1);\n",
        "mIg12.mAddDelays( vbtMTM(1.000000000000000e-09,2.000000000000000e-09,"
        "3.000000000000000e-09).mGetDelay());\n",
    };
    for (const char *line : lines)
        EXPECT_TRUE(has(mElaboration, line)) << line << "\n--- in ---\n" << mElaboration;
    // A buffer's outputs are bound last to first.
    EXPECT_LT(mElaboration.find(".mSetOutput(&mS6);"), mElaboration.find(".mSetOutput(&mS5);"))
        << mElaboration;
}

TEST_F(Elaboration, GateRestrictionsStopTheBuildAtTheGate) {
    const struct {
        const char *mItem;
        // The item is the fourth line of the source built below, hence the position top.v(4).
        const char *mMessage;
    } cases[] = {
        {"nmos (strong0, strong1) m (o, a, b);", "top.v(4): strength may not be supplied with MOS "
                                                 "switches"},
        {"pullup #1 p (o);", "top.v(4): delay may not be supplied with pull up/down gates"},
    };
    for (const auto &entry : cases) {
        EXPECT_FALSE(
            generate(std::string("module top;\n  wire o, a, b;\n  wire [1:0] o2, a2, b2;\n  ") +
                     entry.mItem + "\nendmodule\n"))
            << entry.mItem;
        EXPECT_TRUE(has(mErrors, entry.mMessage)) << entry.mItem << "\n" << mErrors;
    }
}

TEST_F(Elaboration, TimingChecksBindTheirEventsLimitsAndNotifier) {
    mContext->mTimeUnit = 9;
    mContext->mTimePrecision = 12;
    // $setup has a plain event d and an edge event. $width names one event, which is emitted as
    // both start and end, and leaves out its last two arguments, so 0.0 and NULL stand in. $period
    // has an edge list, which becomes flags joined by |. The limits are scaled by the time unit,
    // so 10 becomes 1e-08.
    ASSERT_TRUE(generate("`timescale 1ns/1ps\nmodule top;\n  reg d, clk, n;\n  specify\n"
                         "    $setup(d, posedge clk, 2, n);\n    $width(negedge clk, 5);\n"
                         "    $period(edge [01, x1] clk, 10);\n    (d => clk) = 1;\n"
                         "  endspecify\nendmodule\n"))
        << mErrors;
    // d is V1, clk V2, n V3; the checks It4 to It6.
    const char *lines[] = {
        "mIt4.mElaborate(this, 5L, mV1.mName, mV1.mIndex, vpiNoEdge, NULL, mV2.mName, "
        "mV2.mIndex, vpiPosedge, &smEval1It4, 2.000000000000000e-09, &mV3);\n",
        "mIt5.mElaborate(this, 6L, mV2.mName, mV2.mIndex, vpiNegedge, &smEval0It5, mV2.mName, "
        "mV2.mIndex, vpiNegedge, &smEval1It5, 5.000000000000000e-09, 0.0, NULL);\n",
        "mIt6.mElaborate(this, 7L, mV2.mName, mV2.mIndex, (vpiEdge01 | vpiEdgex1), "
        "&smEval0It6, 1.000000000000000e-08, NULL);\n",
    };
    for (const char *line : lines)
        EXPECT_TRUE(has(mElaboration, line)) << line << "\n--- in ---\n" << mElaboration;
}

TEST_F(Elaboration, TimingCheckEventsAreTestedByTheirEdgeAndCondition) {
    V2K_Module *module = prepare("module top;\n  reg d, clk, en;\n  specify\n"
                                 "    $setup(d, posedge clk &&& en, 2);\n"
                                 "    $width(posedge clk, 5);\n    $hold(posedge clk, d, 1);\n"
                                 "  endspecify\nendmodule\n");
    ASSERT_NE(module, nullptr) << mErrors;
    // generate() normally stands between prepare() and the passes; here the class name is given by
    // hand, which makes the emitted class ctop.
    mContext->mClassName = "top";
    auto *items = static_cast<V2K_Node *>(module->getItems());
    std::string text;
    for (size_t i = 0; i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        // Children can be null, and only the specify block is emitted, so the text holds nothing
        // but the checks.
        if (item == nullptr || item->kind() != V2K_SPECIFY_BLOCK)
            continue;
        ASSERT_TRUE(run([&] { text = written([&] { item->emitProcess(*mContext); }); })) << mErrors;
    }
    // d is V1, clk V2, en V3; the checks It4 to It6.
    const char *parts[] = {
        "bool ctop::smEval1It4(vprModule *inModule) {\nif (inModule == NULL ) {\nreturn false;\n}\n"
        "ctop *theModule = static_cast<ctop * > (inModule);\nreturn theModule->mEval1It4();\n}\n",
        "bool ctop::mEval1It4(void) {\nif (mV2.mEdge(vpiPosedge) && (mV3).mToBool()) {\n"
        "return true;\n}\nreturn false;\n}\n",
        // $width ends the pulse on the opposite edge.
        "bool ctop::mEval0It5(void) {\nif (mV2.mEdge(vpiPosedge) ) {\n",
        "bool ctop::mEval1It5(void) {\nif (mV2.mEdge(vpiNegedge) ) {\n",
        "bool ctop::mEval0It6(void) {\nif (mV2.mEdge(vpiPosedge) ) {\n",
    };
    // Each test is a pair: a static function that rejects a null module and casts it, and the
    // member it forwards to, which tests the edge and, after &&&, the condition.
    for (const char *part : parts)
        EXPECT_TRUE(has(text, part)) << part << "\n--- in ---\n" << text;
    // Plain signals need no test.
    EXPECT_FALSE(has(text, "smEval0It4")) << text;
    // Position decides the digit after smEval: the plain d is the first event of $setup, so 0, but
    // the second of $hold, so 1.
    EXPECT_FALSE(has(text, "smEval1It6")) << text;
}

} // namespace
