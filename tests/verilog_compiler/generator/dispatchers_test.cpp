// The dispatcher table of a module (which signals wake which processes, on which event and
// edge) and the dispatcher functions written from it.
#include <gtest/gtest.h>

#include <string>

#include "generator_fixture.h"
#include "verilog_compiler/generator/dispatchers.h"
#include "verilog_compiler/tree/kinds.h"

namespace {

// Reduces the dispatcher table to text so that whole tables can be compared. extract() analyses a
// source, computes its timing control and fills mContext->mDispatchers; table() prints those
// records, and writtenBy() captures what a writer function makes of them. Both read the state that
// extract() leaves in mContext, so a successful extract() has to come first. Tests that go through
// several sources share one context and empty the table before each source.
class Dispatchers : public GeneratorTest {
protected:
    // Extracts the table of the module "top"; false when the extraction stopped the build.
    bool extract(const std::string &inSource) {
        V2K_Module *module = prepare(inSource);
        if (module == nullptr)
            return false;
        // The written functions are qualified with this name, and it can only be read here because
        // prepare() is what names the objects.
        mContext->mClassName = module->getNameBinding()->getGeneratedName();
        // run() turns an exception from either pass into false and leaves the message in mErrors.
        return run([&] {
            module->computeTimingControl();
            module->extractDispatchers(*mContext);
        });
    }

    // The table as "signal: process event edge branch, ..." per record, kinds by name.
    std::string table() {
        std::string text;
        for (const VERILOG_DispatcherRecord &record : mContext->mDispatchers) {
            // The signal is printed by its source name, so expected tables do not depend on
            // generated numbers.
            text += std::string(record.mSignal->name()) + ":";
            // A comma follows each item, the last one too, so a line ends in ",\n"; a table
            // without records prints as the empty string.
            for (const VERILOG_SensitivityItem &item : record.mItems)
                text += std::string(" ") + V2K_KindName(item.mProcess->kind()) + " " +
                        V2K_KindName(item.mEvent->kind()) + " " + std::to_string(item.mEdge) + " " +
                        std::to_string(item.mBranch) + ",";
            text += "\n";
        }
        return text;
    }

    std::string writtenBy(void (*inWriter)(VERILOG_GenerationContext &)) {
        return written([&] { inWriter(*mContext); });
    }
};

TEST_F(Dispatchers, EachSignalGetsOneRecordOfTheProcessesThatWaitOnIt) {
    const struct {
        // Pasted into the body of the module below, after its declarations.
        const char *mItems;
        // The third field is the edge: posedge prints 1, negedge 2, a wait or an assignment 3, and
        // a plain @(a) 132. The fourth is the branch: -1 outside a fork, and 0 for the first fork
        // branch.
        const char *mTable;
    } cases[] = {
        // Two processes on one signal: one record, two items in walk order.
        {"always @(posedge a) x = 1;\n  always @(a) y = 0;\n",
         "a: V2K_ALWAYS V2K_EVENT_CONTROL 1 -1, V2K_ALWAYS V2K_EVENT_CONTROL 132 -1,\n"},
        // One signal twice in one event control: one item.
        {"always @(a or a) x = 1;\n", "a: V2K_ALWAYS V2K_EVENT_CONTROL 132 -1,\n"},
        // A part select records its signal once; a bit select also its index.
        {"always @(v[3:0] or v[1:0]) x = 1;\n", "v: V2K_ALWAYS V2K_EVENT_CONTROL 132 -1,\n"},
        {"always @(v[i]) x = 1;\n",
         "v: V2K_ALWAYS V2K_EVENT_CONTROL 132 -1,\ni: V2K_ALWAYS V2K_EVENT_CONTROL 132 -1,\n"},
        // A continuous assignment waits on every signal of its value.
        {"assign w = a & v[0];\n",
         "a: V2K_CONT_ASSIGN V2K_CONT_ASSIGN 3 -1,\nv: V2K_CONT_ASSIGN V2K_CONT_ASSIGN 3 -1,\n"},
        // A wait after an edge control waits on any change.
        {"always @(posedge a) wait (i) x = 1;\n",
         "a: V2K_ALWAYS V2K_EVENT_CONTROL 1 -1,\ni: V2K_ALWAYS V2K_WAIT 3 -1,\n"},
        // A fork branch that can suspend is its own process.
        {"initial fork @(a) x = 1; y = 0; join\n", "a: V2K_FORK V2K_EVENT_CONTROL 132 0,\n"},
        {"always @(posedge a) x <= @(negedge i) 1;\n",
         "a: V2K_ALWAYS V2K_EVENT_CONTROL 1 -1,\ni: V2K_NBASSIGN V2K_EVENT_CONTROL 2 -1,\n"},
        // Plain nets and instances record nothing; a net declaration assignment its value.
        {"wire p;\n  wire q = a;\n", "a: V2K_ASSIGN V2K_ASSIGN 3 -1,\n"},
        {"", ""},
    };
    for (const auto &entry : cases) {
        // The cases share one context, so the table and the current edge are put back to a known
        // start; no case then depends on what the one before it left there.
        mContext->mDispatchers.clear();
        mContext->mDispEdge = V2K_KW_ANY_CHANGE;
        // The output o is deliberately not a reg: an output reg records itself, which would add a
        // line to each expected table.
        std::string source = std::string("module top(o);\n  output o;\n  reg a, x, y;\n"
                                         "  reg [3:0] v;\n  integer i;\n  wire w;\n  ") +
                             entry.mItems + "endmodule\n";
        ASSERT_TRUE(extract(source)) << entry.mItems << mErrors;
        EXPECT_EQ(table(), entry.mTable) << entry.mItems;
        // An extraction can succeed and still print, so silence is checked separately.
        EXPECT_EQ(mErrors, "") << entry.mItems;
    }
}

TEST_F(Dispatchers, AnOutputRegCopiesItselfToItsPort) {
    ASSERT_TRUE(extract("module top(q);\n  output q;\n  reg q;\nendmodule\n")) << mErrors;
    // The identifier stands as both process and event of its own record, since no statement of the
    // source does the copying.
    EXPECT_EQ(table(), "q: V2K_ID V2K_ID 3 -1,\n");
    // Read from the record, so the check holds whatever number the naming pass gave q.
    const char *name = mContext->mDispatchers[0].mSignal->getGeneratedName();
    EXPECT_NE(writtenBy(VERILOG_WriteDispatchers).find(std::string("mPrC_") + name + "();\n"),
              std::string::npos);
}

// Covers the three writers on one table: the definitions, the declarations and the instantiation
// code must agree on the same generated names.
TEST_F(Dispatchers, WaitsOfOneProcessShareOneTestAndContinuousAssignmentsAlwaysRun) {
    ASSERT_TRUE(extract("module top;\n  reg clk, d, q;\n  wire y;\n"
                        "  always begin @(posedge clk) q = d; @(clk) q = 0; end\n"
                        "  assign y = clk;\nendmodule\n"))
        << mErrors;
    // Only clk is waited on. The always block reads d without waiting for it, so d gets no record.
    ASSERT_EQ(mContext->mDispatchers.size(), 1u);
    const VERILOG_DispatcherRecord &clk = mContext->mDispatchers[0];
    // Items 0 and 1 are the two event controls of the always block and item 2 is the assignment,
    // in source order.
    ASSERT_EQ(clk.mItems.size(), 3u);
    std::string cls = mContext->mClassName;
    std::string signal = std::string("m") + clk.mSignal->getGeneratedName();
    // Items 0 and 1 belong to the same process, so its function name is taken once, while each
    // event control has a name of its own for its flag.
    std::string process = VERILOG_DispatchedFunctionName(clk.mItems[0].mProcess);
    std::string assignment = VERILOG_DispatchedFunctionName(clk.mItems[2].mProcess);
    std::string first = clk.mItems[0].mEvent->getGeneratedName();
    std::string second = clk.mItems[1].mEvent->getGeneratedName();
    // The two waits are joined by || in one test, so the process is called once even if both hold.
    // The posedge wait needs its flag and the edge, the any-change wait only its flag, and the
    // assignment has no condition of its own. Because of the "ok && " in front, a call that
    // returns 0 keeps the later ones from running, but the dispatch list loop is still reached.
    EXPECT_EQ(writtenBy(VERILOG_WriteDispatchers),
              "short c" + cls + "::s" + signal + "_DiP(c" + cls + " *inInstance)\n{\n" +
                  "return inInstance->" + signal + "_DiP();\n}\n" + "short c" + cls +
                  "::" + signal + "_DiP()\n{\nshort ok = 1;\n" + "if ((mPrF_" + first + " && " +
                  signal + ".mEdge(vpiPosedge)) || (mPrF_" + second + ")) { ok = ok && m" +
                  process + "(); }\n" + "ok = ok && m" + assignment + "();\n" +
                  "Z3AV_DispatchListLoop(" + signal + "_DiS);\nreturn ok;\n}\n" + "void c" + cls +
                  "::mCreateDispatchers()\n{\n" + signal + "_DiS = NULL;\n}\n" + "void c" + cls +
                  "::mDeleteDispatchers()\n{\nZ3AV_DispatchListDelete(" + signal +
                  "_DiS);\nmCreateDispatchers();\n}\n");
    EXPECT_EQ(writtenBy(VERILOG_DeclareDispatchers),
              "static short s" + signal + "_DiP(c" + cls + " *inInstance);\nshort " + signal +
                  "_DiP();\nvoid mCreateDispatchers(void);\nvoid mDeleteDispatchers(void);\n");
    // The static function is registered, with the instance passed beside it, and it forwards to
    // the member function. The error text uses the source name clk, while the code uses the
    // generated one.
    EXPECT_EQ(writtenBy(VERILOG_InstantiateDispatchers),
              "if (!Z3AV_InstantiateProcess(" + signal + ".mIndex, this, (T_Z3AVCbHandle)s" +
                  signal +
                  "_DiP))\n{\nKORVA_VERILOG_Error(\"unable to instantiate dispatcher "
                  "of signal 'clk'\\n\");\nreturn false;\n}\n");
}

TEST_F(Dispatchers, ConstructsWithoutADispatcherStopTheBuild) {
    const struct {
        // An indexed part select in an event control, and a memory word read by a continuous
        // assignment.
        const char *mItems;
        const char *mMessage;
    } cases[] = {
        {"always @(v[i+:2]) x = 1;\n", "such part selection are not yet supported"},
        {"assign w = m[1];\n", "not yet supported"},
    };
    for (const auto &entry : cases) {
        mContext->mDispatchers.clear();
        std::string source = std::string("module top;\n  reg x;\n  reg [3:0] v;\n"
                                         "  reg m [0:3];\n  integer i;\n  wire w;\n  ") +
                             entry.mItems + "endmodule\n";
        // prepare() separately expects the source to parse, so a syntax error in a case would be
        // reported there and not pass as the refusal meant here.
        EXPECT_FALSE(extract(source)) << entry.mItems;
        // Only a part of the message is matched, which leaves its position prefix out of the
        // comparison.
        EXPECT_NE(mErrors.find(entry.mMessage), std::string::npos) << entry.mItems << mErrors;
    }
}

} // namespace
