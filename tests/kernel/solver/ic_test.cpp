/*
 * Checks how .IC and .NODESET entries become a list of forced values, and how loading turns that
 * list into matrix and residual contributions. The directive tests fill a parameter list with
 * add(), hand it to parse() and then inspect the entries or the returned messages. The load test
 * skips the parser and writes its entries directly, pointing them at local cells so that each
 * stamp can be read back. The fixture adds its nodes before it allocates the solver vectors, which
 * the tests index by the unknowns those nodes received.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/paramvalue.h"
#include "kernel/netlist/directives.h"
#include "kernel/solver/ic.h"
#include "kernel/solver/solver_circuit.h"

namespace {

class InitialConditions : public SolverCircuit {
protected:
    void SetUp() override {
        SolverCircuit::SetUp();
        mA = addSpiceNode("A");
        mB = addSpiceNode("B");
        allocateVectors();
        mValues = paramarray_New();
    }

    void TearDown() override {
        paramarray_Free(mValues);
        SolverCircuit::TearDown();
    }

    // The text and the number are stored independently, so a test can pair any text with any
    // value; the caller must keep them consistent where that matters.
    void add(const char *inName, uint32_t inKind, const char *inText, double inValue) {
        T_ParamValue *value = paramvalue_New();
        value->mKind = inKind;
        value->mName = inName;
        value->mText = inText;
        value->mValue = inValue;
        ASSERT_EQ(paramarray_Append(mValues, value), 1);
    }

    // Replaces only the parameter list. Forced values that an earlier parse created stay, which
    // lets one test collect entries from two directives.
    void clear() {
        paramarray_Free(mValues);
        mValues = paramarray_New();
    }

    // Expects the parser to return 1 even when it skips an entry, so problems show only in the
    // returned text, which joins both output streams.
    std::string parse(const char *inKeyword, int16_t inInitialOnly) {
        auto [out, errors] = captured(
            [&] { EXPECT_EQ(ic_ParseDirective(nullptr, inKeyword, inInitialOnly, mValues), 1); });
        return out + errors;
    }

    int32_t mA = -1;
    int32_t mB = -1;
    T_ParamValueArray *mValues = nullptr;
};

// A node may be written as V(A) or plainly as B, and both directives append to the same list. B
// therefore appears twice, and only its .NODESET entry carries IC_INITIAL_ONLY.
TEST_F(InitialConditions, EntriesForceNodesThroughTheirConductance) {
    add("V(A)", PARAM_REAL, "1.5", 1.5);
    add("B", PARAM_REAL, "-2", -2.0);
    EXPECT_EQ(parse(".IC", 0), "");
    clear();
    add("V(B)", PARAM_REAL, "3", 3.0);
    EXPECT_EQ(parse(".NODESET", 1), "");

    ASSERT_EQ(ic_GetCount(), 3);
    struct Expected {
        int32_t mUnknown;
        uint32_t mFlags;
        double mValue;
    };
    const Expected expected[] = {{mA, 0, 1.5}, {mB, 0, -2.0}, {mB, IC_INITIAL_ONLY, 3.0}};
    for (int32_t i = 0; i < 3; i++) {
        const T_ForcedValue *entry = ic_GetEntry(i);
        EXPECT_EQ(entry->mUnknown, expected[i].mUnknown);
        EXPECT_EQ(entry->mFlags, expected[i].mFlags);
        EXPECT_EQ(entry->mValue, expected[i].mValue);
        EXPECT_EQ(entry->mConductance, 500.0);
    }
}

// The V(A) case names a valid node but has a text kind, so it can fail only on its value. The
// others carry a real value and fail on the name.
TEST_F(InitialConditions, ItemsThatNameNothingAreSkippedWithAWarning) {
    struct Case {
        const char *mName;
        uint32_t mKind;
        const char *mWarning;
    };
    const Case cases[] = {
        {"V(NOWHERE)", PARAM_REAL, "V(NOWHERE) is not a valid node for .IC directive\n"},
        {"NOWHERE", PARAM_REAL, "NOWHERE is not a valid node for .IC directive\n"},
        {"I(L1)", PARAM_REAL, "I(L1) is not a valid device for .IC directive\n"},
        {"V(A)", PARAM_TEXT, "unexpected .IC directive parameter 'V(A)=X' ignored (bad value)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mName);
        clear();
        add(c.mName, c.mKind, "X", 1.0);
        EXPECT_NE(parse(".IC", 0).find(c.mWarning), std::string::npos);
        EXPECT_EQ(ic_GetCount(), 0);
    }
    // An empty list is a syntax error of its own and must print the usage line.
    clear();
    std::string syntax = parse(".IC", 0);
    EXPECT_NE(syntax.find("unexpected .IC directive syntax\n"), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("    .IC {V(<node>)|I(<device>)|<node> [=] <value>|<param>|<formula>}+"),
              std::string::npos);
}

TEST_F(InitialConditions, LoadsStampOnlyWhereTheyApply) {
    double cellA = 0.0;
    double cellB = 0.0;
    T_ForcedValue *ic = ic_NewEntry();
    *ic = {mA, 0, 2.0, 500.0, &cellA};
    T_ForcedValue *nodeset = ic_NewEntry();
    *nodeset = {mB, IC_INITIAL_ONLY, 1.0, 500.0, &cellB};
    // Shares cellA with the active entry, so a disabled entry that stamped anyway would raise the
    // cell from 500 to 1000.
    T_ForcedValue *disabled = ic_NewEntry();
    *disabled = {mA, IC_DISABLED, 9.0, 500.0, &cellA};

    struct Case {
        int32_t mAnalysis;
        int16_t mColdStart;
        double mRamp;
        bool mNodeSet;
        bool mIc;
        double mScale;
    };
    // The node set applies only to the cold-started operating point. The initial condition also
    // holds in warm operating points, DC and power-up, and neither applies in a transient.
    const Case cases[] = {
        {ANALYSIS_OP, 1, 1.0, true, true, 1.0},         {ANALYSIS_OP, 0, 1.0, false, true, 1.0},
        {ANALYSIS_DC, 0, 1.0, false, true, 1.0},        {ANALYSIS_TRAN, 1, 1.0, false, false, 1.0},
        {ANALYSIS_POWERUP, 0, 0.25, false, true, 0.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mAnalysis * 10 + c.mColdStart);
        // Loading adds to these values, so cells and residuals start from zero in each case.
        cellA = cellB = 0.0;
        gSolver.vt[mA] = 0.5;
        gSolver.vt[mB] = 0.25;
        gSolver.ires[mA] = gSolver.ires[mB] = 0.0;
        TRANS_PARAM_BIM bim = {};
        bim.mAnalysis = c.mAnalysis;
        bim.mColdStart = c.mColdStart;
        bim.mPowerupRamp = c.mRamp;
        bim.mLoadMatrix = 1;
        bim.ires = gSolver.ires;
        bim.vt = gSolver.vt;
        ic_Load(&bim);
        EXPECT_EQ(cellA, c.mIc ? 500.0 : 0.0);
        // The residual is (vt - scale * target) * conductance. At full scale that is (0.5 - 2.0) *
        // 500 = -750. In power-up the target shrinks to 0.25 * 2.0 = 0.5, which equals vt, so the
        // current is 0 while the conductance is still stamped.
        EXPECT_DOUBLE_EQ(gSolver.ires[mA], c.mIc ? (0.5 - c.mScale * 2.0) * 500.0 : 0.0);
        EXPECT_EQ(cellB, c.mNodeSet ? 500.0 : 0.0);
        EXPECT_DOUBLE_EQ(gSolver.ires[mB], c.mNodeSet ? (0.25 - 1.0) * 500.0 : 0.0);
    }
}

} // namespace
