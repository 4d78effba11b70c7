// The members of a module's gates, delays and timing checks, and the gate instances and timing
// checks the generator refuses.
#include <gtest/gtest.h>

#include <string>

#include "generator_fixture.h"

namespace {

// Checks the member declarations and constructor initialisers generated for gates, delays and
// timing checks. generate() puts the given items into a fixed module, picks out the gates and the
// delays of continuous assignments, and collects their two kinds of text in mMembers and
// mInitialisers. The tests search these strings for fragments, or mErrors when an item should be
// refused. Timing checks take another path: the last test builds their nodes through the factory
// and compares the captured declaration or message directly.
class StructureMembers : public GeneratorTest {
protected:
    // The members and initialisers of the gates and delayed assignments among the items of a
    // module; false when one stopped the build (its messages in mErrors).
    bool generate(const std::string &inItems) {
        // These go with the 1ns/1ps of the source below; the delay test relies on them when it
        // expects #5 as 5e-09 seconds.
        mContext->mTimeUnit = 9;
        mContext->mTimePrecision = 12;
        V2K_Module *module =
            prepare("`timescale 1ns/1ps\nmodule top;\n  wire o, o1, o2, a, b, c, i;\n"
                    "  wire [3:0] y4, a4, b4;\n  reg [7:0] r;\n  " +
                    inItems + "endmodule\n");
        if (module == nullptr)
            return false;
        // The loop appends to both strings, so text from an earlier call in the same test has to
        // go first.
        mMembers.clear();
        mInitialisers.clear();
        return run([&] {
            auto *items = static_cast<V2K_Node *>(module->getItems());
            for (size_t i = 0; i < items->childCount(); i++) {
                V2K_Object *item = items->child(i);
                // A child may be null; -1 then matches neither kind and the item is skipped.
                int kind = item != nullptr ? item->kind() : -1;
                V2K_Object *part = item;
                if (kind == V2K_CONT_ASSIGN)
                    part = static_cast<V2K_ContAssign *>(item)->getDelay();
                else if (kind != V2K_GATE_INSTANTIATION)
                    part = nullptr;
                // Null here stands for an empty child, an item of another kind, or a continuous
                // assignment without a delay.
                if (part == nullptr)
                    continue;
                mMembers += written([&] { part->declare(*mContext); });
                mInitialisers += written([&] { part->emitConstructor(*mContext); });
            }
        });
    }

    std::string mMembers;
    std::string mInitialisers;
};

TEST_F(StructureMembers, GatesTakeTheClassOfTheirKindAndTerminalCount) {
    // One output and two inputs take the plain class, while a third input on "and" or a second
    // output on "buf" takes the _N class. The range [3:0] selects the array class, and the bit
    // r[1] passes as a scalar terminal.
    ASSERT_TRUE(generate("and g1 (o, a, b);\n  and g2 (o, a, b, c);\n  buf b1 (o1, o2, i);\n"
                         "  nand n [3:0] (y4, a4, b4);\n  not (o, r[1]);\n"))
        << mErrors;
    // The " mIg" after each class name matters: without it "T_GATE_and" would also be found inside
    // "T_GATE_and_N".
    for (const char *member : {"T_GATE_and mIg", "T_GATE_and_N mIg", "T_GATE_buf_N mIg",
                               "T_GATE_ARRAY_nand mIg", "T_GATE_not mIg"})
        EXPECT_TRUE(has(mMembers, member)) << member << "\n" << mMembers;
    // The bounds of the range [3:0] reach the gate array through its initialiser.
    EXPECT_TRUE(has(mInitialisers, "(3L, 0L)\n")) << mInitialisers;
}

TEST_F(StructureMembers, GatesTheGeneratorCannotBuildStopItAtTheirLine) {
    const struct {
        const char *mItems;
        const char *mMessage;
    } cases[] = {
        {"and g3 (o, a);\n", "top.v(6): less than 3 terminals on and gate"},
        {"tran t (a, b);\n", "top.v(6): bidirectional switches are not yet supported"},
        {"and g4 (o, a4, b);\n", "top.v(6): only scalar terminals expected here"},
        {"nand n [2:0] (o, a4, b4);\n", "top.v(6): terminal of 4 bits on an array of 3 gates"},
        {"bufif0 b2 (o, a, b, c);\n", "top.v(6): bufif0 gate expects 3 terminals"},
        {"pullup p (o, a);\n", "top.v(6): pullup gate expect only 1 terminal"},
        {"and g5 (o, a, 1'b1);\n", "top.v(6): constant terminal are not yet supported"},
    };
    // generate() is also false when the module can't be prepared, so only the message shows that
    // the gate itself was refused. In the array case a4 and b4 have 4 bits for 3 gates, while the
    // scalar o draws no complaint.
    for (const auto &entry : cases) {
        EXPECT_FALSE(generate(entry.mItems)) << entry.mItems;
        EXPECT_TRUE(has(mErrors, entry.mMessage)) << entry.mItems << mErrors;
    }
}

TEST_F(StructureMembers, DelaysAreRoundedToThePrecisionInSeconds) {
    ASSERT_TRUE(generate("assign #5 o = a;\n  assign #(1, 2) o1 = b;\n")) << mErrors;
    // The number of values picks the class: #5 gives vbtDelays_1 and #(1, 2) gives vbtDelays_2.
    EXPECT_TRUE(has(mMembers, "vbtDelays_1 mDelay_")) << mMembers;
    EXPECT_TRUE(has(mMembers, "vbtDelays_2 mDelay_")) << mMembers;
    // Five units of 1 ns make 5e-09 s. The delays in this test are whole nanoseconds, so rounding
    // to 1 ps leaves them unchanged.
    EXPECT_TRUE(has(mInitialisers, "(vbtMTM(5.000000000000000e-09))\n")) << mInitialisers;
    EXPECT_TRUE(
        has(mInitialisers, "(vbtMTM(1.000000000000000e-09), vbtMTM(2.000000000000000e-09))\n"))
        << mInitialisers;
}

// The analysis does not read specify blocks yet: the checks are built as it would build them.
TEST_F(StructureMembers, TimingChecksDeclareTheirObjectAndEventFunctions) {
    V2K_NodeFactory &factory = V2K_Factory();
    auto edgeEvent = [&](int inEdge, const char *inSignal) {
        return factory.createTimingCheckEvent(inEdge != 0 ? factory.createKeyword(inEdge) : nullptr,
                                              factory.createId(inSignal), nullptr);
    };
    // The check's declaration text, or the message that refused it.
    auto declared = [&](const char *inName, std::initializer_list<V2K_Object *> inArguments) {
        V2K_ExprList *arguments = factory.createExprList();
        for (V2K_Object *argument : inArguments)
            arguments->append(argument);
        V2K_SystemTimingCheck *check =
            factory.createSystemTimingCheck(factory.createName(inName), arguments);
        // The name is set by hand because no naming pass runs over this node; the expected mIt1
        // and smEval1It1 are built from it.
        check->setGeneratedName("It1");
        std::string text;
        // The context writes into a local string, so the pointer has to be reset before the lambda
        // returns.
        mContext->mCapture = &text;
        testing::internal::CaptureStderr();
        try {
            check->declare(*mContext);
        } catch (const VERILOG_Exception &) {
        }
        // The exception is swallowed above so that both paths get here, end the stderr capture,
        // reset the context and delete the check.
        std::string errors = testing::internal::GetCapturedStderr();
        mContext->mCapture = nullptr;
        delete check;
        // Joining both texts lets an exact comparison also prove that an accepted check printed no
        // message.
        return text + errors;
    };
    // $width waits on its reference twice; $setup evaluates only its edge event.
    EXPECT_EQ(declared("$width", {edgeEvent(V2K_KW_POSEDGE, "clk"), factory.createId("t")}),
              "vprTchkWidth mIt1;\nstatic bool smEval0It1(vprModule *);\nbool mEval0It1(void);\n"
              "static bool smEval1It1(vprModule *);\nbool mEval1It1(void);\n");
    // The plain "d" has no edge and gets no function, so only number 1 is expected; an extra
    // smEval0It1 would break the equality.
    EXPECT_EQ(declared("$setup", {factory.createId("d"), edgeEvent(V2K_KW_POSEDGE, "clk"),
                                  factory.createId("t")}),
              "vprTchkSetup mIt1;\nstatic bool smEval1It1(vprModule *);\nbool mEval1It1(void);\n");
    const struct {
        const char *mName;
        size_t mArguments;
        bool mEdge;
        const char *mMessage;
    } refused[] = {
        {"$width", 2, false, "'$width' expects edge specification on reference"},
        {"$nochange", 4, false, "'$nochange' expects posedge or negedge specification"},
        {"$period", 4, true, "unexpected number of argument"},
        {"$removal", 2, true, "unsupported syntax (verilog 2001)"},
    };
    for (const auto &entry : refused) {
        // The list has four entries in each case, with null in place of the arguments beyond
        // mArguments. For "$width" with 2 that is c, t, null, null.
        std::string text =
            declared(entry.mName,
                     {entry.mEdge ? static_cast<V2K_Object *>(edgeEvent(V2K_KW_POSEDGE, "c"))
                                  : factory.createId("c"),
                      factory.createId("t"), entry.mArguments > 2 ? factory.createId("u") : nullptr,
                      entry.mArguments > 3 ? factory.createId("v") : nullptr});
        // Declarations written before the refusal may precede the message, so it is searched for
        // rather than compared.
        EXPECT_TRUE(has(text, entry.mMessage)) << entry.mName << text;
    }
}

} // namespace
