// Module instances in the class of the module that instantiates them: the members of their
// part-select and concatenation connections, their initialisers, and the elaboration that passes
// parameter values and ports to the instantiated unit.
#include <gtest/gtest.h>

#include <string>

#include "generator_fixture.h"

namespace {

// Collects what an instantiation writes in three separate strings, so a test can look for a
// fragment in the member, constructor or elaboration text alone. Each test joins kSubmodule with a
// module "top" and passes both to generate, which puts each instance through the three emitting
// passes in turn. The tests then search for fragments and print the whole text when one is
// missing.
class Instances : public GeneratorTest {
protected:
    // The texts of the instances of the module "top": header members, constructor initialisers
    // and elaboration. False when a pass stopped the build; its messages are in mErrors.
    bool generate(const std::string &inSource) {
        V2K_Module *module = prepare(inSource);
        if (module == nullptr)
            return false;
        // Emptied only once prepare has delivered a module. After a null module the strings still
        // hold the text of the call before.
        mHeader.clear();
        mConstructor.clear();
        mElaboration.clear();
        return run([&] {
            auto *items = static_cast<V2K_Node *>(module->getItems());
            for (size_t i = 0; i < items->childCount(); i++) {
                V2K_Object *item = items->child(i);
                // Null children and other items are passed over, so the members of x, p or y never
                // appear in mHeader. Names such as mV1 are seen only where an instance refers to
                // them.
                if (item == nullptr || item->kind() != V2K_INSTANTIATION)
                    continue;
                mHeader += written([&] { item->declare(*mContext); });
                mConstructor += written([&] { item->emitConstructor(*mContext); });
                mElaboration += written([&] { item->emitElaborate(*mContext); });
            }
        });
    }

    std::string mHeader;
    std::string mConstructor;
    std::string mElaboration;
};

// The order matters to the tests: a to e are ports 1 to 5, while W and R are parameters 0 and 1.
const char kSubmodule[] =
    "module m(a, b, c, d, e);\n  input [3:0] a;\n  input [2:0] b;\n"
    "  input c, d;\n  output e;\n  parameter W = 4;\n  parameter real R = 1.0;\n"
    "endmodule\n";

TEST_F(Instances, ConnectionsGetMembersAndReachTheSubmodulesPorts) {
    // Each connection takes another path: a part select, a concatenation, an empty one, a constant
    // and a whole net. The names follow from the declarations: x is mV1, p, q and r are mV2 to
    // mV4, and y is mS5.
    ASSERT_TRUE(generate(std::string(kSubmodule) +
                         "module top;\n  reg [7:0] x;\n  reg p, q, r;\n  wire y;\n"
                         "  m u1(.a(x[3:0]), .b({p, q, r}), .c(), .d(1'b1), .e(y));\nendmodule\n"))
        << mErrors;
    // The number after each prefix is left out, so these checks hold whatever the counter gives
    // the helper members.
    const char *header[] = {"vprSignalLogicVector<vdtLogic> mSl",
                            "vprSignalLogicVector<vdtLogic> mCc", "T_Z3AVHandle mIm",
                            "T_Z3AVModelCallbacks *mIm"};
    for (const char *part : header)
        EXPECT_NE(mHeader.find(part), std::string::npos) << part << "\n" << mHeader;
    // The bounds come from x[3:0]. The three-part concatenation below is built from nested pairs,
    // p with the pair of q and r.
    EXPECT_NE(mConstructor.find("(vprSignalLogicVector<vdtLogic>(3L,0L, mV"), std::string::npos)
        << mConstructor;
    EXPECT_NE(mConstructor.find("(mV2, vprSignalLogicVector<vdtLogic>(mV3, mV4))\n"),
              std::string::npos)
        << mConstructor;
    // The signal handed over depends on the connection. The part select and the concatenation pass
    // the address of their helper member, and y passes its own name and address. The constant 1'b1
    // has no signal, so both are NULL and the value 1L travels with PORT_FLAG_EXPRESSION.
    const char *elaboration[] = {
        "mSl7.mIndex = mV1.mIndex;\n",
        "mSetPort(LANG_VERILOG, theHashName, \"a\", \"BASEDNUM_VECTOR\", NULL, &mSl",
        ".mInstantiate(this, \"\", Z3AV_Net, true, -1);\n",
        "mSetPort(LANG_VERILOG, theHashName, \"b\", \"BASEDNUM_VECTOR\", NULL, &mCc",
        "mSetPort(LANG_VERILOG, theHashName, \"d\", \"BASEDNUM_SCALAR\", NULL, NULL, 1L, 0.0, "
        "PORT_FLAG_EXPRESSION, 1);\n",
        "mSetPort(LANG_VERILOG, theHashName, \"e\", \"BASEDNUM_SCALAR\", mS5.mName, &mS5, 0, "
        "0.0, PORT_FLAG_NONE, 1);\n",
        "unable to find model 'm' of instance '%s'\\n\", theHashName);\nreturn false;\n",
    };
    for (const char *part : elaboration)
        EXPECT_NE(mElaboration.find(part), std::string::npos) << part << "\n" << mElaboration;
    // The unconnected port writes nothing.
    EXPECT_EQ(mElaboration.find("\"c\""), std::string::npos) << mElaboration;
}

TEST_F(Instances, ParameterValuesReachTheSubmoduleByNameOrPosition) {
    ASSERT_TRUE(generate(std::string(kSubmodule) +
                         "module top;\n  wire y;\n"
                         "  m #(.W(8)) u1(.e(y));\n  m #(5, 2.5) u2(, , , , y);\nendmodule\n"))
        << mErrors;
    // A named value quotes its parameter, while a positional one asks the submodule for the name
    // at its index: 5 goes to index 0 and 2.5 to index 1. The four empty places before y still
    // count, which makes it port 5.
    const char *parts[] = {
        "vdtLogicVector<vdtLogic>* theIm",
        "mSetGeneric(theHashName, \"W\", \"INTEGER\", 0, 0.0, theIm",
        "mSetGeneric(theHashName, mIm",
        "_cb->mGetGenericName(0), \"INTEGER\", 0, 0.0, theIm",
        "vdtReal* theIm",
        "_cb->mGetGenericName(1), \"REAL\", 0, 0.0, theIm",
        "_cb->mGetPortName(5), \"BASEDNUM_SCALAR\"",
    };
    for (const char *part : parts)
        EXPECT_NE(mElaboration.find(part), std::string::npos) << part << "\n" << mElaboration;
}

TEST_F(Instances, AnIndexedPartSelectConnectionStopsTheBuild) {
    // The base i is a variable, so the selected bits are not known when the code is written. The
    // instance leaves its other ports out, so a is the only connection that can stop the build.
    EXPECT_FALSE(generate(std::string(kSubmodule) + "module top;\n  reg [7:0] x;\n  integer i;\n"
                                                    "  m u1(.a(x[i+:4]));\nendmodule\n"));
    EXPECT_NE(mErrors.find("such part selection on module instantiation are not yet supported"),
              std::string::npos)
        << mErrors;
}

} // namespace
