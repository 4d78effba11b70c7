// Generated identifiers: every named object of a unit gets its prefix and the unit's running
// counter, in the order the naming pass reaches it; and the paths built from them.
#include <gtest/gtest.h>

#include <string>

#include "../front_end/parse_fixture.h"
#include "verilog_compiler/generator/generation.h"

namespace {

// Runs the parser and the naming pass only, then reads the generated names straight from the tree.
// The method name restarts the counter and names one unit, keeping the parse result in mParse so
// that a test can reach the unit's items afterwards. Tests of references capture the written text
// through mCapture, and the test that expects naming to fail calls assignNames itself.
class Names : public ParseTest {
protected:
    Names() : mContext(".") {}

    // Analyses the source and names the unit as the module build does.
    V2K_Node *name(const std::string &inSource, const char *inUnit) {
        mParse = parse(inSource);
        EXPECT_EQ(mParse.mResult, 1) << mParse.mOut << mParse.mErr;
        V2K_Node *module = unit(mParse, inUnit);
        EXPECT_NE(module, nullptr);
        // Without this restart a second unit would go on counting from the first, and its module
        // would not be M0.
        mContext.mNameCounter = 0;
        module->assignNames(mContext);
        return module;
    }

    // Gives the name of the first object in a declaration only. The item must be a declaration, as
    // the casts are not checked.
    static const char *declaredName(V2K_Object *inItem) {
        auto *list = static_cast<V2K_Node *>(static_cast<V2K_Declaration *>(inItem)->getItems());
        return list->child(0)->getGeneratedName();
    }

    T_Parse mParse;
    VERILOG_GenerationContext mContext;
};

TEST_F(Names, DeclarationsAndProcessesAreNumberedInTheirOrder) {
    const char source[] =
        "module top(clk);\n  input clk;\n  reg q;\n  always @(posedge clk) q = 1;\n"
        "endmodule\n"
        "module next;\n  reg r;\nendmodule\n";
    V2K_Node *top = name(source, "top");
    // A module carries its generated name on its name binding, whereas a process, checked below,
    // has it on the node itself.
    EXPECT_STREQ(static_cast<V2K_Module *>(top)->getNameBinding()->getGeneratedName(), "M0");
    std::vector<V2K_Object *> found = items(mParse);
    // Fatal on purpose, since the lines below index the vector. The counter runs through the kinds
    // together: M0, then clk as S1, q as V2 and the always block as Pr3.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_STREQ(declaredName(found[0]), "S1");
    EXPECT_STREQ(declaredName(found[1]), "V2");
    EXPECT_STREQ(found[2]->getGeneratedName(), "Pr3");
    // Numbering restarts with every unit.
    V2K_Node *next = unit(mParse, "next");
    mContext.mNameCounter = 0;
    next->assignNames(mContext);
    EXPECT_STREQ(static_cast<V2K_Module *>(next)->getNameBinding()->getGeneratedName(), "M0");
}

TEST_F(Names, ConcatenationsOfTwoOrMoreGetAName) {
    const char source[] = "module top;\n  reg [1:0] x; reg a, b;\n"
                          "  initial begin x = {a}; x = {a, b}; end\nendmodule\n";
    name(source, "top");
    // The initial block is the last item, after the two reg declarations. Its child 0 is the begin
    // block, and child 3 of that holds the statements.
    auto *initial = static_cast<V2K_Node *>(items(mParse).back());
    auto *statements =
        static_cast<V2K_Node *>(static_cast<V2K_Node *>(initial->child(0))->child(3));
    // The second member of an assignment is its right side, here the concatenation.
    auto *single = static_cast<V2K_Node *>(statements->child(0))->secondMember();
    auto *pair = static_cast<V2K_Node *>(statements->child(1))->secondMember();
    EXPECT_EQ(single->getGeneratedName(), nullptr);
    ASSERT_NE(pair->getGeneratedName(), nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the number open.
    EXPECT_EQ(std::string(pair->getGeneratedName()).rfind("Cc", 0), 0u);
}

TEST_F(Names, ADisableStopsTheBuild) {
    // The fixture's name method is not used, because the exception has to come out of assignNames
    // inside EXPECT_THROW, with the capture already started.
    mParse = parse("module top;\n  initial begin : b\n    disable b;\n  end\nendmodule\n");
    ASSERT_EQ(mParse.mResult, 1) << mParse.mOut << mParse.mErr;
    testing::internal::CaptureStderr();
    EXPECT_THROW(unit(mParse, "top")->assignNames(mContext), VERILOG_Unsupported);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: " + (mDir / "top.v") + "(3): 'disable' statement not yet supported\n");
}

TEST_F(Names, ReferencesReachTheirObject) {
    name("module top;\n  reg q;\n  initial q = 1;\nendmodule\n", "top");
    auto *declaration = static_cast<V2K_Declaration *>(items(mParse)[0]);
    auto *q = static_cast<V2K_Id *>(static_cast<V2K_Node *>(declaration->getItems())->child(0));
    // The semantic checks give a declared name its declaration.
    q->getBinding()->setDeclaration(declaration);
    std::string text;
    mContext.mCapture = &text;
    q->writeReference(mContext);
    EXPECT_EQ(text, "mV1");
    // The context goes on appending to this string, so it is emptied before the second reference
    // is written.
    text.clear();
    // The same object is now reached through the class: mV1 becomes the static member smV1 of cM0,
    // a pointer that has to be dereferenced.
    mContext.mStaticAccess = 1;
    q->writeReference(mContext);
    EXPECT_EQ(text, "*(cM0::smV1)");
}

TEST_F(Names, AReferenceToANameWithoutDeclarationStopsTheBuild) {
    name("module top;\n  reg q;\nendmodule\n", "top");
    auto *declaration = static_cast<V2K_Declaration *>(items(mParse)[0]);
    auto *q = static_cast<V2K_Id *>(static_cast<V2K_Node *>(declaration->getItems())->child(0));
    // Takes the declaration away by hand, since a name declared in the source would have one. The
    // message still has a line, 2, where q itself stands.
    q->getBinding()->setDeclaration(nullptr);
    std::string text;
    mContext.mCapture = &text;
    testing::internal::CaptureStderr();
    EXPECT_THROW(q->writeReference(mContext), VERILOG_Semantic);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: " + (mDir / "top.v") + "(2): identifier 'q' not yet declared\n");
}

} // namespace
