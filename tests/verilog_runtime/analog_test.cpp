// Quantities, equations and the crossing detector of Verilog-AMS modules: the lists an equation
// keeps, the residual and matrix entries it loads, and when a crossing becomes an event.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "korva/devices.h"
#include "mixcomp.hpp"

namespace {

// A load record over a small solution vector, with the row's cells owned by the test.
struct AnalogRow {
    // mVt and mCells are indexed by the number of the unknown, mResidual by the number of the row.
    // mCells holds one matrix row, so a fixture serves one equation.
    std::vector<double> mVt;
    std::vector<double> mResidual;
    std::vector<double> mCells;
    TRANS_PARAM_BIM mBim{};

    // mVt is declared first and therefore initialised first; the other vectors take their size
    // from it because inVt is empty after the move. mBim points into these vectors, so a copied
    // row would still load into the buffers of the original.
    explicit AnalogRow(std::vector<double> inVt)
        : mVt(std::move(inVt)), mResidual(mVt.size(), 0.0), mCells(mVt.size(), 0.0) {
        mBim.vt = mVt.data();
        mBim.ires = mResidual.data();
        mBim.mLoadMatrix = 1;
    }
    // Points the equation's cells at this row's, as a matrix link would.
    void mLink(vdtEquation &ioEq) {
        // The pointer list must be allocated before it is filled. It is indexed by the unknown's
        // number, not by the position in the quantity list, so two entries for one unknown share a
        // cell.
        ioEq.mAllocMxPtrList();
        for (long i = 0; i < ioEq.mQtyCount; i++) {
            long column = ioEq.mQtyList[i].mQty->mIndex;
            ioEq.mMxPtrList[column] = &mCells[static_cast<size_t>(column)];
        }
    }
};

// The tolerance is held by pointer, so the double passed in must outlive the quantity.
vdtNature quantity(long inIndex, double *inTolerance) {
    vdtNature q;
    q.mIndex = inIndex;
    q.mQtyAbsTol = inTolerance;
    return q;
}

double gTolerance = 1.0e-6;

// The quantity of the contribution 2x.
vdtNature *gX = nullptr;

// The callback receives no quantity, so it reads x through gX. A test has to point gX at its own
// live quantity before it loads an equation.
void twiceX(vprModule *, vdtReal &outValue) {
    outValue.mValue = 2.0 * gX->mValue;
}

TEST(AnalogEquation, QuantityListKeepsOrderGrowsAndListsSignTwoOnce) {
    std::vector<vdtNature> qs;
    for (long i = 0; i < 6; i++)
        qs.push_back(quantity(i * 3, &gTolerance));
    vdtEquation eq;
    // The addresses are taken after the vector is complete; a later push_back could move the
    // elements and leave the equation with dangling pointers.
    for (auto &q : qs)
        eq.mAddQty(&q, 0);
    EXPECT_EQ(eq.mQtyCount, 6);
    EXPECT_EQ(eq.mQtyCapacity, 10);
    // The six quantities have the indices 0, 3, 6, 9, 12 and 15, so the largest index is 15
    // although the count is 6.
    EXPECT_EQ(eq.mMaxIndex, 15);
    for (long i = 0; i < 6; i++)
        EXPECT_EQ(eq.mQtyList[i].mQty, &qs[static_cast<size_t>(i)]);

    const struct {
        short mSign;
        // Sign 2 lists a quantity once however often it is added, here twice; signs 0 and 1 give
        // two entries.
        long mCount;
    } cases[] = {{2, 1}, {0, 2}, {1, 2}};
    for (const auto &c : cases) {
        vdtEquation again;
        again.mAddQty(&qs[1], c.mSign);
        again.mAddQty(&qs[1], c.mSign);
        EXPECT_EQ(again.mQtyCount, c.mCount) << "sign " << c.mSign;
    }
}

TEST(AnalogEquation, NumericalContributionLoadsItsDerivativeAndResidual) {
    double tolerance = 1.0e-6;
    vdtNature x = quantity(1, &tolerance);
    gX = &x;
    AnalogRow row({0.0, 1.0});
    vdtEquation eq;
    eq.mRow = 0;
    eq.mAddQty(&x, 0);
    row.mLink(eq);
    EXPECT_EQ(eq.mMxBim(&row.mBim, twiceX), 1);
    // With x = 1 the contribution 2x is 2 and enters the row negated: the residual is -2 and the
    // cell is its derivative, -2. The derivative comes from evaluating again with x slightly
    // shifted, so the cell is compared within a margin.
    EXPECT_NEAR(row.mCells[1], -2.0, 1.0e-6);
    EXPECT_DOUBLE_EQ(row.mResidual[0], -2.0);
    EXPECT_DOUBLE_EQ(x.mValue, 1.0) << "the perturbed value is restored";
    // Without a contribution function the load answers 0.
    EXPECT_EQ(eq.mMxBim(&row.mBim, nullptr), 0);
}

TEST(AnalogEquation, LoadWithoutTheMatrixWritesTheResidualOnly) {
    vdtNature x = quantity(1, &gTolerance);
    vdtNature y = quantity(2, &gTolerance);
    gX = &y;
    // The residual must be the same in both passes: x is linear and adds 0.25, and the
    // contribution takes off 2 * 1.0, which gives -1.75.
    for (int16_t matrix : {1, 0}) {
        AnalogRow row({0.0, 0.25, 1.0});
        row.mBim.mLoadMatrix = matrix;
        vdtEquation eq;
        eq.mRow = 0;
        eq.mAddQty(&x, 1);
        eq.mAddQty(&y, 0);
        row.mLink(eq);
        // The factored matrix of a load that keeps it holds values that are not the row's.
        row.mCells[1] = 3.0;
        eq.mMxBim(&row.mBim, twiceX);
        EXPECT_DOUBLE_EQ(row.mResidual[0], 0.25 - 2.0) << "matrix " << matrix;
        // The linear entry adds 1 to what the cell already holds, so 3 becomes 4. With the matrix
        // switched off the 3 has to survive untouched.
        EXPECT_DOUBLE_EQ(row.mCells[1], matrix ? 4.0 : 3.0);
        EXPECT_NEAR(row.mCells[2], matrix ? -2.0 : 0.0, 1.0e-6);
    }
}

TEST(AnalogEquation, LinearStampsAddAndSubtractByTheSign) {
    vdtNature n = quantity(0, &gTolerance);
    vdtNature linear = quantity(1, &gTolerance);
    vdtNature numeric = quantity(2, &gTolerance);
    const std::vector<double> vt = {0.5, 2.0, 7.0};

    AnalogRow root(vt);
    vdtRootEq rootEq;
    rootEq.mRow = 0;
    rootEq.mAddQty(&n, 1);
    root.mLink(rootEq);
    EXPECT_TRUE(rootEq.mMxBim(&root.mBim, &n));
    EXPECT_DOUBLE_EQ(root.mResidual[0], 0.5);
    EXPECT_DOUBLE_EQ(root.mCells[0], 1.0);

    // The contribution row adds its own quantity n and then goes through the list, where sign 0
    // adds and signs 1 and 2 subtract. The sum is 0.5 - 0.5 - 2 + 7 = 5.
    AnalogRow contrib(vt);
    vdtContribEq contribEq;
    contribEq.mRow = 1;
    contribEq.mAddQty(&n, 2);
    contribEq.mAddQty(&linear, 1);
    contribEq.mAddQty(&numeric, 0);
    contrib.mLink(contribEq);
    contribEq.mMxBim(&contrib.mBim, &n);
    // n, then -n, -linear and +numeric.
    EXPECT_DOUBLE_EQ(contrib.mResidual[1], 0.5 - 0.5 - 2.0 + 7.0);
    // The +1 of n itself and the -1 of its entry with sign 2 meet in one cell and cancel, which
    // shows that stamps accumulate and do not overwrite.
    EXPECT_DOUBLE_EQ(contrib.mCells[0], 0.0);
    EXPECT_DOUBLE_EQ(contrib.mCells[1], -1.0);
    EXPECT_DOUBLE_EQ(contrib.mCells[2], 1.0);

    // Here the signs work the other way round from the contribution row: sign 1 adds and sign 0
    // subtracts, so the residual is 2 - 7 = -5.
    AnalogRow across(vt);
    vdtAcrossEq acrossEq;
    acrossEq.mRow = 2;
    acrossEq.mAddQty(&linear, 1);
    acrossEq.mAddQty(&numeric, 0);
    across.mLink(acrossEq);
    acrossEq.mMxBim(&across.mBim);
    EXPECT_DOUBLE_EQ(across.mResidual[2], 2.0 - 7.0);
    EXPECT_DOUBLE_EQ(across.mCells[1], 1.0);
    EXPECT_DOUBLE_EQ(across.mCells[2], -1.0);
}

// The rows of ddt(2x) and idt(2x) with the operator's quantity q (unknown 0) and x (unknown 1):
// q - ((2x - 2x_react) / h' - q_last) and q - (q_react + h' (2x + 2x_last)), the last terms
// only under the trapezoidal rule, and q - 0 or q - ic outside the time domain.
TEST(AnalogOperators, DerivativeAndIntegralRowsFollowTheIntegrationMethod) {
    enum { DDT, IDT };
    const struct {
        int mKind;
        int16_t mTimeDomain;
        int16_t mMethod;
        bool mAssert;
        double mResidual;
        double mCellX;
    } cases[] = {
        {DDT, 1, METHOD_TRAP, false, 0.5 - ((6.0 - 2.0) / 0.5 - 0.1), -4.0},
        {DDT, 1, METHOD_BACKWARD_EULER, false, 0.5 - (6.0 - 2.0) / 0.5, -4.0},
        {DDT, 0, METHOD_TRAP, false, 0.5, 0.0},
        {IDT, 1, METHOD_TRAP, false, 0.5 - (0.25 + 0.5 * (6.0 + 4.0)), -1.0},
        {IDT, 1, METHOD_BACKWARD_EULER, false, 0.5 - (0.25 + 0.5 * 6.0), -1.0},
        {IDT, 0, METHOD_TRAP, false, 0.5 - 0.7, 0.0},
        {IDT, 1, METHOD_TRAP, true, 0.5 - 0.7, 0.0},
    };
    for (const auto &c : cases) {
        vdtNature q = quantity(0, &gTolerance);
        vdtNature x = quantity(1, &gTolerance);
        gX = &x;
        AnalogRow row({0.5, 3.0});
        std::vector<double> react = {0.25, 1.0};
        std::vector<double> last = {0.1, 2.0};
        row.mBim.vt_react = react.data();
        row.mBim.vtm1 = last.data();
        row.mBim.h_prime = 0.5;
        row.mBim.mTimeDomain = c.mTimeDomain;
        row.mBim.method = c.mMethod;
        vdtDdtEq<vdtNature> ddt;
        vdtIdtEq<vdtNature> idt;
        // Both operators are built, but the list, the link and the load go to the chosen one. The
        // cast gives the two branches of the conditional a common type.
        vdtEquation &eq = c.mKind == DDT ? static_cast<vdtEquation &>(ddt) : idt;
        ddt.mQty = &q;
        idt.mQty = &q;
        eq.mRow = 0;
        eq.mAddQty(&q, 1);
        eq.mAddQty(&x, 0);
        row.mLink(eq);
        short done = c.mKind == DDT ? ddt.mDdtBim(&row.mBim, twiceX)
                                    : idt.mIdtBim(&row.mBim, twiceX, 0.7, vdtInteger(c.mAssert));
        EXPECT_EQ(done, 1);
        std::string label = std::string(c.mKind == DDT ? "ddt" : "idt") + " method " +
                            std::to_string(c.mMethod) + " time " + std::to_string(c.mTimeDomain);
        EXPECT_NEAR(row.mResidual[0], c.mResidual, 1.0e-9) << label;
        EXPECT_DOUBLE_EQ(row.mCells[0], 1.0) << label;
        EXPECT_NEAR(row.mCells[1], c.mCellX, 1.0e-6) << label;
        // The contribution is also needed at earlier values of x, 1.0 and 2.0, so x must be set
        // back to the 3.0 of the current solution afterwards.
        EXPECT_DOUBLE_EQ(x.mValue, 3.0) << label << ": the load's solution is read again";
    }
}

// A small-signal load writes the complex matrix only: ddt(2x) is j w 2x, idt(2x) is 2x / (j w).
TEST(AnalogOperators, FrequencyDomainRowsWriteTheMatrixOnly) {
    for (bool derivative : {true, false}) {
        vdtNature q = quantity(0, &gTolerance);
        vdtNature x = quantity(1, &gTolerance);
        gX = &x;
        std::vector<double> vt = {0.5, 3.0};
        std::vector<double> residual = {0.25, 0.0};
        // Each column has a pair of doubles, the real part and then the imaginary part. AnalogRow
        // has one double per column, so the pointers are set by hand here.
        double cells[2][2] = {};
        TRANS_PARAM_BIM bim{};
        bim.vt = vt.data();
        bim.ires = residual.data();
        bim.mAnalysis = ANALYSIS_AC;
        bim.omega = 4.0;
        vdtDdtEq<vdtNature> ddt;
        vdtIdtEq<vdtNature> idt;
        vdtEquation &eq = derivative ? static_cast<vdtEquation &>(ddt) : idt;
        ddt.mQty = &q;
        idt.mQty = &q;
        eq.mRow = 0;
        eq.mAddQty(&q, 1);
        eq.mAddQty(&x, 0);
        eq.mAllocMxPtrList();
        eq.mMxPtrList[0] = cells[0];
        eq.mMxPtrList[1] = cells[1];
        EXPECT_EQ(derivative ? ddt.mDdtBim(&bim, twiceX) : idt.mIdtBim(&bim, twiceX, 0.7), 1);
        EXPECT_DOUBLE_EQ(residual[0], 0.25) << "the excitation stays";
        EXPECT_DOUBLE_EQ(cells[0][0], 1.0);
        EXPECT_NEAR(cells[1][0], 0.0, 1.0e-12);
        // The contribution is negated as in the time domain: -(j * 4 * 2) has the imaginary part
        // -8, and -(2 / (j * 4)) equals +j 0.5.
        EXPECT_NEAR(cells[1][1], derivative ? -2.0 * 4.0 : 2.0 / 4.0, 1.0e-6);
    }
}

// A net's current law sums the flows that leave it less those that enter it, each branch once.
TEST(AnalogNets, FlowsOfANetAreListedOncePerUnknown) {
    vdtDiscipline net;
    net.mKcl.mRow = 0;
    vdtNature leaving = quantity(1, &gTolerance);
    vdtNature entering = quantity(2, &gTolerance);
    // This is a separate object with the same index as leaving. The net recognises the branch by
    // its unknown, so the count stays at 2 and the flow of 2.0 is not summed twice.
    vdtNature sameBranch = quantity(1, &gTolerance);
    vdtAddContribQty(&net, &leaving, 1);
    vdtAddContribQty(&net, &entering, 0);
    vdtAddContribQty(&net, &sameBranch, 1);
    EXPECT_EQ(net.mKcl.mQtyCount, 2);
    AnalogRow row({0.0, 2.0, 0.5});
    row.mLink(net.mKcl);
    EXPECT_EQ(net.mMxBim(&row.mBim), 1);
    EXPECT_DOUBLE_EQ(row.mResidual[0], 2.0 - 0.5);
    EXPECT_DOUBLE_EQ(row.mCells[1], 1.0);
    EXPECT_DOUBLE_EQ(row.mCells[2], -1.0);
}

// The flow into a port is what leaves its net through the module's branches less what enters
// it; an equation that reads it lists those flows once, at its first link.
TEST(AnalogNets, ThePortFlowIsTheFlowsThatLeaveLessThoseThatEnter) {
    vdtDiscipline port;
    vdtNature leaving = quantity(1, &gTolerance);
    vdtNature entering = quantity(2, &gTolerance);
    leaving.mValue = 2.0;
    entering.mValue = 0.5;
    vdtAddContribQty(&port, &leaving, 1);
    vdtAddContribQty(&port, &entering, 0);
    EXPECT_DOUBLE_EQ(vdtPortFlow(port).mValue, 1.5);
    vdtEquation reader;
    // The reader already lists leaving, so the link has just entering to add, with sign 0. The
    // second pass shows that linking again adds nothing.
    reader.mAddQty(&leaving, 0);
    reader.mAddPortFlow(&port);
    // No row: the link fails after listing the flows.
    for (int link = 0; link < 2; link++) {
        EXPECT_EQ(reader.mMxLink(), 0);
        ASSERT_EQ(reader.mQtyCount, 2);
        EXPECT_EQ(reader.mQtyList[1].mQty, &entering);
        EXPECT_EQ(reader.mQtyList[1].mSign, 0);
    }
}

TEST(AnalogArrays, ElementsAreReachedByTheirDeclaredIndex) {
    const struct {
        long mLeft;
        long mRight;
    } ranges[] = {{0, 3}, {3, 0}, {-2, 1}};
    for (const auto &r : ranges) {
        vdtNatureArray<vdtNature> array(r.mLeft, r.mRight);
        long low = std::min(r.mLeft, r.mRight);
        long high = std::max(r.mLeft, r.mRight);
        EXPECT_EQ(array.mSize(), high - low + 1);
        // The array is filled completely before it is read back, so two indices that fell on the
        // same element would show as a wrong value.
        for (long i = low; i <= high; i++)
            array[i].mValue = static_cast<double>(i);
        for (long i = low; i <= high; i++)
            EXPECT_DOUBLE_EQ(array[i].mValue, static_cast<double>(i)) << r.mLeft << r.mRight;
        // The indices next to both ends must throw. For the range -2 to 1 these are -3 and 2.
        EXPECT_THROW(array[low - 1], vdtError);
        EXPECT_THROW(array[high + 1], vdtError);
    }
    // The elements of a nested array take the prototype's range.
    vdtEquationArray<vdtEquationArray<vdtEquation>> nested(0, 1,
                                                           vdtEquationArray<vdtEquation>(5, 7));
    // Index 7 in the range 5 to 7 is the third element, at offset 7 - 5 = 2.
    EXPECT_EQ(&nested[1][7], &nested[1].mElements[2]);
    EXPECT_THROW(nested[0][4], vdtError);
}

TEST(AnalogCross, CrossingWithinTolerancesIsAcceptedElseTheStepIsReduced) {
    const struct {
        double mExprTol;
        double mTo;
        double mStep;
        bool mAccepted;
        int16_t mReduction;
    } cases[] = {
        {1.0, 0.2, 0.5, true, 0},
        {0.1, 0.2, 0.5, false, 1},
        {1.0, 0.2, 2.0, false, 1},
        {1.0, -0.1, 0.5, false, 0}, // no change of side
    };
    for (const auto &c : cases) {
        vbtCross cross(0L, 1.0, c.mExprTol);
        cross.mInitialize(-0.5);
        // The request is a global flag that mControl sets, so it is cleared before each case to
        // keep one result from leaking into the next.
        KORVA_NeedReduction = 0;
        EXPECT_EQ(cross.mControl(c.mTo, c.mStep), c.mAccepted) << c.mExprTol << " " << c.mTo;
        EXPECT_EQ(KORVA_NeedReduction, c.mReduction);
        EXPECT_EQ(cross.mRising, c.mAccepted);
    }
    KORVA_NeedReduction = 0;
    vbtCross positive;
    positive.mInitialize(0.3);
    EXPECT_FALSE(positive.mControl(0.1, 0.5));
    // The value 0.1 was still on the positive side; -0.1 is the first one across, and the crossing
    // counts as falling.
    EXPECT_TRUE(positive.mControl(-0.1, 0.5));
    EXPECT_FALSE(positive.mRising);
}

int16_t countWake(void *inCount) {
    ++*static_cast<int *>(inCount);
    return 1;
}

TEST(AnalogCross, DispatchRunsTheWaitingProcessesAndBreaksOnlyInItsDirection) {
    int wakes = 0;
    // The entry lives on the stack and is shared by both detectors, so wakes counts the calls from
    // the two dispatches together.
    T_Z3AVDispatcher waiting = {&wakes, countWake, nullptr, 1, nullptr};

    vbtCross falling(-1L);
    falling.mDispatchers = &waiting;
    // mRising is set by hand in place of a run of mControl. A rising crossing on a detector for
    // falling ones still wakes the waiting process but sets no break.
    falling.mRising = true;
    EXPECT_EQ(falling.mDispatch(), 1);
    EXPECT_FALSE(falling.mBreak);
    EXPECT_EQ(wakes, 1);

    vbtCross rising(1L);
    rising.mDispatchers = &waiting;
    rising.mRising = true;
    rising.mDispatch();
    EXPECT_TRUE(rising.mBreak);
    // The break is also visible outside the detector, through the global query.
    EXPECT_NE(Z3AV_GetAnalogBreak(), 0);
    EXPECT_EQ(wakes, 2);
}

TEST(AnalogNames, LongNamesAreCutToTheirBuffer) {
    std::string longName(400, 'n');
    vdtBranch branch;
    branch.mSetName(longName.c_str());
    // Of the 400 characters 255 are kept, and the result still ends properly, since it is read as
    // a C string.
    EXPECT_EQ(std::string(branch.mGetName()), longName.substr(0, 255));
    vdtDiscipline net;
    EXPECT_EQ(net.mNodeData[1], -1);
    net.mSetName("a");
    vdtDiscipline copy;
    copy = net;
    EXPECT_STREQ(copy.mGetName(), "a");
}

} // namespace
