// What a module's mElaborate and mInitialize do for its items: signals registered under their
// hierarchical names, drivers created, values and processes started, in their order.
#include <gtest/gtest.h>

#include <string>

#include "generator_fixture.h"

namespace {

class Elaboration : public GeneratorTest {
protected:
    // The elaboration and initialisation text of the module "top"; false when a pass stopped.
    bool generate(const std::string &inSource, int inIp = 0) {
        mContext->mIp = static_cast<int16_t>(inIp);
        V2K_Module *module = prepare(inSource);
        if (module == nullptr)
            return false;
        return run([&] {
            module->computeTimingControl();
            mElaboration = written([&] { module->emitElaborate(*mContext); });
            mInitialization = written([&] { module->emitInitialize(*mContext); });
        });
    }

    std::string mElaboration;
    std::string mInitialization;
};

TEST_F(Elaboration, DeclaredSignalsAreRegisteredAndDriven) {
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
    for (const char *line : lines)
        EXPECT_TRUE(has(mElaboration, line)) << line << "\n--- in ---\n" << mElaboration;
    // The supply has no driver.
    EXPECT_FALSE(has(mElaboration, "mS7.mInstantiateDriver")) << mElaboration;

    ASSERT_TRUE(generate(source, 1)) << mErrors;
    EXPECT_TRUE(has(mElaboration, "mS2.mInstantiate(this, \"S2\", Z3AV_Net, 1);\n"))
        << mElaboration;
}

TEST_F(Elaboration, InitialisationResetsSignalsThenStartsProcessesThenInstances) {
    ASSERT_TRUE(generate("module sub;\nendmodule\n"
                         "module top(a, q);\n  input a;\n  output q;\n  reg q;\n"
                         "  reg [7:0] r = 8'h5a;\n  wire w = a;\n"
                         "  initial r = 1;\n  always @(a) r = 2;\n  sub u();\nendmodule\n"))
        << mErrors;
    const std::string &text = mInitialization;
    size_t port = text.find("if (!(mPoF_S1 & PORT_FLAG_MAPPED))\n{\nmPoS1.mInitialize();\n}\n"
                            "if (mPoF_S1 & PORT_FLAG_EXPRESSION) {\n"
                            "mPoS1.mAssign(vdtInteger(mPoE_S1));\n}\n");
    size_t reg = text.find("mV4.mInitialize();\nmV4.mBlockingAssign(vdtLogicVector<vdtLogic>("
                           "\"01011010\"));\n");
    size_t outputReg = text.find("mS2.mInitialize();\nok = ok && mPrC_S2();\n");
    size_t net = text.find("mS6.mInitialize();\nok = ok && mPr5();\n");
    size_t initial = text.find("ok = ok && mPr7();\n");
    size_t always = text.find("mStatePr");
    size_t instance = text.find("if (mIm");
    for (size_t found : {port, reg, outputReg, net, initial, always, instance})
        ASSERT_NE(found, std::string::npos) << text;
    EXPECT_LT(port, reg);
    EXPECT_LT(net, initial);
    EXPECT_LT(initial, always);
    EXPECT_LT(always, instance);
    // The initial process never waits: no state to reset.
    EXPECT_EQ(text.find("mState"), always) << text;
}

} // namespace
