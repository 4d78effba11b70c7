/*
 * Checks how output names and formulas turn into shared, counted items in the lists of
 * gResultLists, and how the values of those items are read from gRunState. The fixture builds a
 * small circuit; a test then resolves names or creates items, points gRunState at an array of its
 * own where values matter, and compares what comes back. Items are filed by analysis kind, so the
 * same name under another kind is a separate item. Later tests cover the print-all switch, the
 * table of allowed currents and the growth and reset of the graph arrays.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/formula.h"
#include "kernel/core/loaded_circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "korva/plugin.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

constexpr int32_t kTran = ANALYSIS_TRAN;

// Electrical nets IN and OUT (1, 2), a quantity Q (3), and devices of several families.
class Outputs : public LoadedCircuit {
protected:
    // H1 gets the number 1 where the other devices get 0; tests pass that 1 along with DEVICE_H
    // when they ask for its branch or its saved current.
    void SetUp() override {
        LoadedCircuit::SetUp();
        // The node numbers are asserted because the tests use them directly as positions in their
        // solution arrays, with position 0 for ground.
        ASSERT_EQ(node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "IN"), 1);
        ASSERT_EQ(node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "OUT"), 2);
        ASSERT_EQ(node_Create(&gCircuit.mAnalogNodes, NODE_AMS_QUANTITY, "QTY"), 3);
        addDevice("V1", 0);
        addDevice("H1", 1);
        addDevice("L1", 0);
        addDevice("G1", 0);
        addDevice("R1", 0);
        addDevice("Q1", 0);
        addDevice("M1", 0);
        addDevice("X9", 0);
    }

    void TearDown() override {
        // The run state may still point at arrays local to the finished test, so it is cleared
        // before anything else can read through it.
        gRunState = {};
        LoadedCircuit::TearDown();
    }

    // A call counts as a use of the item it finds, so calling this inside an expectation also
    // changes the lists. With inSave 0 the item is requested for showing, with 1 for saving.
    T_OutputItem *resolve(const char *inName, int32_t inAnalysis = kTran, int16_t inSave = 0) {
        return output_ResolveName(&gResultLists, inAnalysis, nullptr, inName, inSave);
    }
};

TEST_F(Outputs, NamesResolveIntoItemsOfTheirKind) {
    struct Case {
        int32_t analysis;
        const char *name;
        int32_t kind; // -1: no item
        const char *text;
        int16_t deviceKind;
    };
    const Case cases[] = {
        {kTran, "V(OUT)", OUTPUT_VOLTAGE, "V(OUT)", 0},
        {kTran, "out", OUTPUT_VOLTAGE, "V(OUT)", 0},
        {kTran, "v(OUT,IN)", OUTPUT_VOLTAGE, "v(OUT,IN)", 0},
        {kTran, "V(OUT,NONE)", -1, nullptr, 0},
        {kTran, "NONE", -1, nullptr, 0},
        {kTran, "QTY", OUTPUT_VOLTAGE, "QTY", 0},
        {kTran, "I(V1)", OUTPUT_CURRENT, "I(V1)", DEVICE_V},
        {kTran, "i(G1)", OUTPUT_CURRENT, "i(G1)", DEVICE_G},
        {kTran, "I(X9)", OUTPUT_CURRENT, "I(X9)", DEVICE_UNKNOWN},
        {kTran, "I(Q1)", -1, nullptr, 0},
        {kTran, "I(NONE)", -1, nullptr, 0},
        {kTran, "IC(Q1)", OUTPUT_IC, "IC(Q1)", DEVICE_Q},
        {kTran, "IE(M1)", OUTPUT_IE, "IE(M1)", DEVICE_M},
        {kTran, "IS(Q1)", OUTPUT_IS, "IS(Q1)", DEVICE_Q},
        {kTran, "IC(M1)", -1, nullptr, 0},
        {kTran, "IR(R1)", OUTPUT_IR, "IR(R1)", DEVICE_R},
        {kTran, "ic(Q1)", -1, nullptr, 0},
        {kTran, "IX(Q1)", -1, nullptr, 0},
        {kTran, "IC(X9)", -1, nullptr, 0},
        {kTran, "IN(M1)", -1, nullptr, 0},
        {kTran, "ONOISE", -1, nullptr, 0},
        {ANALYSIS_NOISE, "db(onoise)", OUTPUT_NAMED, "db(onoise)", 0},
        {ANALYSIS_NOISE, "ISHN", OUTPUT_NAMED, "ISHN", 0},
        {kTran, "VDB(OUT)", -1, nullptr, 0},
    };
    for (const Case &c : cases) {
        T_OutputItem *item = resolve(c.name, c.analysis);
        if (c.kind < 0) {
            EXPECT_EQ(item, nullptr) << c.name;
            continue;
        }
        // Stops the test here, since the checks below dereference the item.
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->mKind, c.kind) << c.name;
        EXPECT_EQ(item->mAnalysis, c.analysis) << c.name;
        EXPECT_STREQ(item->mText, c.text) << c.name;
        // The device fields are compared for current kinds alone; the 0 in the last column of the
        // other cases is a filler.
        if (output_IsCurrentKind(c.kind)) {
            EXPECT_EQ(item->mDeviceKind, c.deviceKind) << c.name;
            // Holds because the devices named in the current cases were added with number 0. A
            // case for H1 would need 1 here.
            EXPECT_EQ(item->mDeviceIndex, 0) << c.name;
        }
    }
}

TEST_F(Outputs, EveryResolutionIsOneMoreUseOfTheSameItem) {
    T_OutputItem *shown = resolve("V(OUT)");
    T_OutputItem *saved = resolve("OUT", kTran, 1);
    EXPECT_EQ(saved, shown);
    // One use to show and one to save make 2, and the request flags of both calls accumulate in
    // the one item.
    EXPECT_EQ(shown->mUseCount, 2);
    EXPECT_EQ(shown->mRequest, OUTPUT_REQUEST_SAVE | OUTPUT_REQUEST_SHOW);
    // Another analysis kind has its own item.
    T_OutputItem *dc = resolve("V(OUT)", ANALYSIS_DC);
    EXPECT_NE(dc, shown);
    EXPECT_EQ(dc->mUseCount, 1);
    EXPECT_EQ(dc->mRequest, OUTPUT_REQUEST_SHOW);
    // A difference to ground is the node itself; noise names are new items every time.
    EXPECT_EQ(resolve("V(OUT,0)"), shown);
    // The text stays that of the first use, although the item has just been found as V(OUT,0).
    EXPECT_STREQ(shown->mText, "V(OUT)");
    EXPECT_NE(resolve("ONOISE", ANALYSIS_NOISE), resolve("ONOISE", ANALYSIS_NOISE));

    EXPECT_EQ(resolve("IC(Q1)"), resolve("IC(Q1)"));
    // Currents of one device are told apart by their kind, so IC and IB of Q1 do not share an
    // item.
    EXPECT_NE(resolve("IC(Q1)"), resolve("IB(Q1)"));
}

TEST_F(Outputs, ReleasingTheLastUseUnlinksTheItem) {
    resolve("V(IN)", kTran, 1);
    T_OutputItem *second = resolve("V(OUT)");
    resolve("V(OUT)", kTran, 1);
    resolve("I(V1)", kTran, 1);
    // Takes back one saved use per item: V(IN) and I(V1) go from 1 to 0 and leave the list, V(OUT)
    // goes from 2 to 1. V(OUT) was created between the other two, so the list has to be relinked
    // on both sides of it.
    output_ReleaseSavedItems(&gResultLists);
    // V(IN) and I(V1) had one saved use each; V(OUT) keeps its other use.
    EXPECT_EQ(gResultLists.mItems[kTran], second);
    EXPECT_EQ(second->mNext, nullptr);
    EXPECT_EQ(second->mUseCount, 1);
    // Drops the remaining use, which must leave an empty list.
    output_ReleaseItem(&gResultLists, second);
    EXPECT_EQ(gResultLists.mItems[kTran], nullptr);
}

TEST_F(Outputs, FormulaAndGenericItemsAreFoundByTheirText) {
    T_OutputItem *formula =
        output_CreateFormulaItem(&gResultLists, kTran, "gain", "V(OUT)/V(IN)", 0);
    ASSERT_NE(formula, nullptr);
    // The match is made on the formula without regard to case. The label "other" plays no part,
    // and the item keeps its first label, gain.
    EXPECT_EQ(output_CreateFormulaItem(&gResultLists, kTran, "other", "v(out)/v(in)", 1), formula);
    EXPECT_EQ(formula->mUseCount, 2);
    EXPECT_STREQ(formula->mText, "gain");
    // The analysis kind belongs to the match too, so the same formula under DC is a new item.
    EXPECT_NE(output_CreateFormulaItem(&gResultLists, ANALYSIS_DC, "gain", "V(OUT)/V(IN)", 0),
              formula);

    T_OutputItem *generic = output_CreateGenericItem(&gResultLists, "wave1");
    ASSERT_NE(generic, nullptr);
    // A generic item takes no analysis from its caller and is filed under kind 10.
    EXPECT_EQ(generic->mAnalysis, 10);
    EXPECT_EQ(output_CreateGenericItem(&gResultLists, "WAVE1"), generic);
    EXPECT_EQ(generic->mRequest, OUTPUT_REQUEST_SHOW);

    T_OutputItem *named = output_CreateNamedItem(&gResultLists, kTran, "trace", 1);
    // Named items are not shared: the same text under the same kind gives a second item.
    EXPECT_NE(output_CreateNamedItem(&gResultLists, kTran, "trace", 1), named);
}

TEST_F(Outputs, RealValuesComeFromTheSolution) {
    // Unknowns: IN, OUT, QTY, then the branches of V1 and H1.
    double solution[] = {0.0, 5.0, 2.0, 7.0, -1e-3, 2e-3, 4e-6};
    gRunState.mSolution = solution;
    gRunState.mUnknownCount = 7;
    struct Case {
        const char *name;
        double value;
    };
    // Voltages are differences of entries: V(IN,OUT) is 5 - 2 = 3 and V(0,OUT) is 0 - 2 = -2.
    // I(V1) reads entry 4 and I(H1) entry 5. The currents of G1, X9 and M1 read 0 here.
    const Case cases[] = {
        {"V(IN)", 5.0},  {"V(IN,OUT)", 3.0}, {"V(0,OUT)", -2.0}, {"QTY", 7.0},    {"I(V1)", -1e-3},
        {"I(H1)", 2e-3}, {"I(G1)", 0.0},     {"I(X9)", 0.0},     {"IE(M1)", 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(output_GetRealValue(resolve(c.name), 1e-9), c.value) << c.name;
    // The four node entries, ground included, come first, so number 1 lands at 4 + 1 = 5. A
    // resistor has no branch entry and gives -1.
    EXPECT_EQ(output_GetBranchUnknown(DEVICE_H, 1), 5);
    EXPECT_EQ(output_GetBranchUnknown(DEVICE_R, 0), -1);
    // Past the end of the vector, and without a solution, a value reads 0.
    gRunState.mUnknownCount = 4;
    // With a count of 4 the valid positions are 0 to 3, and the branch of V1 sits at 4. The array
    // is still longer, so it is the count that limits the read.
    EXPECT_EQ(output_GetRealValue(resolve("I(V1)"), 0.0), 0.0);
    gRunState.mSolution = nullptr;
    EXPECT_EQ(output_GetRealValue(resolve("V(IN)"), 0.0), 0.0);
    EXPECT_EQ(output_GetRealValue(nullptr, 0.0), 0.0);
}

TEST_F(Outputs, FormulaItemsEvaluateForTheirKind) {
    double solution[] = {0.0, 4.0, 1.0};
    gRunState.mSolution = solution;
    gRunState.mUnknownCount = 3;
    char message[1024] = "";
    T_OutputItem *gain = output_CreateFormulaItem(&gResultLists, kTran, "g", "V(OUT)*TIME()", 0);
    // Creating the item stores the formula's text; it has to be parsed into mFormula before a
    // value can be read.
    gain->mFormula =
        formula_Parse(kTran, nullptr, gain->mFormulaText, nullptr, message, sizeof message);
    ASSERT_NE(gain->mFormula, nullptr) << message;
    // The second argument is what TIME() returns, so the result is 1.0 * 3.0 = 3.
    EXPECT_DOUBLE_EQ(output_GetRealValue(gain, 3.0), 3.0);

    // The remainder by zero passes the parser and fails when the formula is evaluated, which is
    // the path under test.
    T_OutputItem *broken = output_CreateFormulaItem(&gResultLists, kTran, "b", "V(IN)%0", 0);
    broken->mFormula =
        formula_Parse(kTran, nullptr, broken->mFormulaText, nullptr, message, sizeof message);
    ASSERT_NE(broken->mFormula, nullptr) << message;
    CaptureStdout();
    CaptureStderr();
    output_GetRealValue(broken, 0.0);
    // Both streams are joined, so the check does not depend on which of them carries the message.
    std::string said = GetCapturedStdout() + GetCapturedStderr();
    EXPECT_NE(said.find("ERROR: "), std::string::npos) << said;
    EXPECT_NE(said.find("       in formula 'V(IN)%0'\n"), std::string::npos) << said;
}

TEST_F(Outputs, SmallSignalValues) {
    double real[] = {0.0, 1.0, 0.25, 0.0};
    double imag[] = {0.0, -1.0, 0.5, 0.0};
    gRunState.mSmallSignalReal = real;
    gRunState.mSmallSignalImag = imag;
    gRunState.mUnknownCount = 4;
    // Starting from -1 shows that the call really writes both parts.
    double re = -1.0;
    double im = -1.0;
    // The difference is taken part by part: 1 - 0.25 = 0.75 and -1 - 0.5 = -1.5.
    EXPECT_EQ(output_GetComplexValue(resolve("V(IN,OUT)", ANALYSIS_AC), 1e3, &re, &im), 1);
    EXPECT_DOUBLE_EQ(re, 0.75);
    EXPECT_DOUBLE_EQ(im, -1.5);

    char message[1024] = "";
    T_OutputItem *formula = output_CreateFormulaItem(&gResultLists, ANALYSIS_AC, "f", "2*3", 0);
    formula->mFormula =
        formula_Parse(ANALYSIS_AC, nullptr, "2*3", nullptr, message, sizeof message);
    EXPECT_EQ(output_GetComplexValue(formula, 1e3, &re, &im), 1);
    EXPECT_DOUBLE_EQ(re, 6.0);
    EXPECT_EQ(im, 0.0);

    // Named items have no value; a device without a stored current has none either.
    T_OutputItem *named = output_CreateNamedItem(&gResultLists, ANALYSIS_AC, "n", 0);
    // The result 0 comes with both parts cleared; re still held 6 from the formula before.
    EXPECT_EQ(output_GetComplexValue(named, 1e3, &re, &im), 0);
    EXPECT_EQ(re, 0.0);
    EXPECT_EQ(im, 0.0);
    EXPECT_EQ(output_GetComplexValue(resolve("I(G1)", ANALYSIS_AC), 1e3, &re, &im), 0);
}

TEST_F(Outputs, WhatPrintAllCovers) {
    struct Case {
        const char *name;
        int16_t covered;
    };
    // Plain node voltages and the currents of V1, H1 and L1 are covered. A difference of two
    // nodes, the currents of G1 and X9, and the current kind IR are not.
    const Case cases[] = {{"V(OUT)", 1}, {"OUT", 1},   {"V(OUT,IN)", 0}, {"I(V1)", 1}, {"I(H1)", 1},
                          {"I(L1)", 1},  {"I(G1)", 0}, {"I(X9)", 0},     {"IR(R1)", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(output_CoveredByPrintAll(resolve(c.name)), c.covered) << c.name;
    // Reads like a node name but is a named item, so coverage follows the kind of the item and not
    // its text.
    T_OutputItem *named = output_CreateNamedItem(&gResultLists, kTran, "OUT", 0);
    EXPECT_EQ(output_CoveredByPrintAll(named), 0);
}

TEST_F(Outputs, SavedNodesAndCurrents) {
    EXPECT_EQ(output_IsNodeSaved(&gResultLists, kTran, 2), 0);
    // A difference involving the node does not count as saving the node itself.
    resolve("V(OUT,IN)");
    EXPECT_EQ(output_IsNodeSaved(&gResultLists, kTran, 2), 0);
    // The request is one to show, and that is enough for the node to count as saved under this
    // kind.
    resolve("OUT");
    EXPECT_EQ(output_IsNodeSaved(&gResultLists, kTran, 2), 1);
    EXPECT_EQ(output_IsNodeSaved(&gResultLists, ANALYSIS_DC, 2), 0);

    EXPECT_EQ(output_IsDeviceCurrentSaved(&gResultLists, kTran, OUTPUT_IC, DEVICE_Q, 0), 0);
    resolve("IC(Q1)");
    EXPECT_EQ(output_IsDeviceCurrentSaved(&gResultLists, kTran, OUTPUT_IC, DEVICE_Q, 0), 1);
    EXPECT_EQ(output_IsDeviceCurrentSaved(&gResultLists, kTran, OUTPUT_IB, DEVICE_Q, 0), 0);

    output_SetPrintAll(&gResultLists, 1);
    EXPECT_EQ(output_GetPrintAll(&gResultLists), 1);
    // No item exists under DC, so the answer comes from the print-all switch alone. Ground stays
    // unsaved even then.
    EXPECT_EQ(output_IsNodeSaved(&gResultLists, ANALYSIS_DC, 1), 1);
    EXPECT_EQ(output_IsNodeSaved(&gResultLists, ANALYSIS_DC, 0), 0);
    EXPECT_EQ(output_IsDeviceCurrentSaved(&gResultLists, ANALYSIS_DC, OUTPUT_CURRENT, DEVICE_H, 1),
              1);
}

TEST_F(Outputs, CapabilityTable) {
    struct Case {
        int32_t row;
        int16_t device;
        int16_t allowed;
    };
    // The rows agree with the resolved names above: OUTPUT_CURRENT refuses DEVICE_Q as I(Q1) gives
    // no item, and OUTPUT_IC refuses DEVICE_M as IC(M1) gives none.
    const Case cases[] = {
        {OUTPUT_CURRENT, DEVICE_C, 1},
        {OUTPUT_CURRENT, DEVICE_Q, 0},
        {OUTPUT_CURRENT, DEVICE_M, 0},
        {OUTPUT_VHDL_SIGNAL, DEVICE_R, 0},
        {OUTPUT_FORMULA, DEVICE_K, 1},
        {OUTPUT_IA, DEVICE_D, 1},
        {OUTPUT_IB, DEVICE_M, 1},
        {OUTPUT_IC, DEVICE_M, 0},
        {OUTPUT_ID, DEVICE_J, 1},
        {OUTPUT_IE, DEVICE_J, 0},
        {OUTPUT_IK, DEVICE_D, 1},
        {OUTPUT_IR, DEVICE_C, 0},
        {OUTPUT_IS, DEVICE_Q, 1},
        {22, DEVICE_C, 1}, // VC
        {33, DEVICE_R, 1},
        {19, DEVICE_Q, 0},
        {OUTPUT_INTERNAL, DEVICE_V, 1},
        {OUTPUT_INTERNAL, DEVICE_UNKNOWN, 0},
        {39, DEVICE_C, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(output_IsAllowed(c.row, c.device), c.allowed) << c.row << " " << c.device;
}

TEST_F(Outputs, GraphArraysGrowByHalves) {
    std::vector<int32_t> capacities;
    // Growth adds half the capacity, rounded down, after a first size of 50: 50 + 25 = 75, 75 + 37
    // = 112, 112 + 56 = 168.
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(results_GrowGraphArray(&gResultLists, kTran), 1);
        capacities.push_back(gResultLists.mGraphCapacity[kTran]);
        // Writing to the last slot touches the far end of the new capacity.
        gResultLists.mGraphs[kTran][capacities.back() - 1].mFlags = 1;
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{50, 75, 112, 168}));
    // Slot 112 is the first one added by the last growth and must start zeroed.
    EXPECT_EQ(gResultLists.mGraphs[kTran][112].mFlags, 0);
    // The number of kinds is one past the last valid index, so the call is refused.
    EXPECT_EQ(results_GrowGraphArray(&gResultLists, kOutputAnalysisKinds), 0);

    output_SetPrintAll(&gResultLists, 1);
    resolve("V(OUT)");
    // The reset must clear the three things set up above: the graph array with its capacity, the
    // items and the print-all switch.
    output_ResetTable(&gResultLists);
    EXPECT_EQ(gResultLists.mGraphs[kTran], nullptr);
    EXPECT_EQ(gResultLists.mGraphCapacity[kTran], 0);
    EXPECT_EQ(gResultLists.mItems[kTran], nullptr);
    EXPECT_EQ(output_GetPrintAll(&gResultLists), 0);
}

} // namespace
