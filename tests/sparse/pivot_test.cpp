/*
 * Tests pivot choice on small matrices with known values and on random circuits: what happens when
 * a pivot is zero, missing, below a threshold, or rescued because its row is a quantity. Matrices
 * are ordered and factored, then cleared, reloaded and factored again, since an ordering and a
 * refactoring treat a bad pivot differently. Solutions and residuals confirm that the accepted
 * factors are usable. The quantity function is set for the package and not for one matrix, so the
 * fixture installs and removes it around each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "circuits.h"
#include "lists_check.h"
#include "sparse/sparse.h"

namespace {

// Tests name their quantity unknown; the default test knows none.
int32_t sQuantity = 0;
// Receives external indexes. Unknowns start at 1, so the resting value 0 matches none of them.
bool isTestQuantity(int32_t inExternalIndex) {
    return inExternalIndex == sQuantity;
}

class SparsePivot : public ::testing::Test {
protected:
    void SetUp() override { sparse_SetQuantityTest(isTestQuantity); }
    void TearDown() override {
        sparse_SetQuantityTest(nullptr);
        sQuantity = 0;
    }
};

struct Entry {
    int32_t mRow, mCol;
    double mValue;
};

// Links in list order, which also fixes the internal numbering, and assigns rather than adds, so a
// position listed twice keeps its last value.
MatrixPtr matrixOf(int32_t inSize, std::initializer_list<Entry> inEntries) {
    MatrixPtr matrix = createMatrix(inSize);
    for (const Entry &e : inEntries)
        sparse_GetElement(matrix.get(), e.mRow, e.mCol)->mReal = e.mValue;
    return matrix;
}

// Entry 0 is unused on both sides, so n unknowns need n + 1 entries. The matrix must hold factors.
std::vector<double> solveReal(T_SparseMatrix *ioMatrix, std::vector<double> inRhs) {
    std::vector<double> x(inRhs.size());
    sparse_Solve(ioMatrix, inRhs.data(), x.data(), nullptr, nullptr);
    return x;
}

TEST_F(SparsePivot, ZeroOneByOneOnANodeRow) {
    MatrixPtr matrix = matrixOf(1, {{1, 1, 0.0}});
    EXPECT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-13, 1),
              kSparseSingular);
    int32_t row = -1, col = -1;
    sparse_WhereSingular(matrix.get(), &row, &col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);

    // Once ordered, the same zero fails the factorization with the existing order.
    MatrixPtr ordered = matrixOf(1, {{1, 1, 2.0}});
    // The valid 2.0 establishes an order; the clear then leaves a zero pivot for it. The result is
    // kSparseZeroDiagonal here, while the ordering above reported kSparseSingular.
    ASSERT_EQ(sparse_Factor(ordered.get()), kSparseOk);
    sparse_Clear(ordered.get());
    EXPECT_EQ(sparse_Factor(ordered.get()), kSparseZeroDiagonal);
    EXPECT_EQ(ordered->mFactored, 0);
    sparse_WhereSingular(ordered.get(), &row, &col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
}

TEST_F(SparsePivot, ZeroOneByOneOnAQuantityRowTakesTheThreshold) {
    sQuantity = 1;
    MatrixPtr matrix = matrixOf(1, {{1, 1, 0.0}});
    // The quantity row takes the absolute threshold as its pivot, so the system reads 1e-9 x = 2
    // and x is 2e9.
    ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-9, 1), kSparseOk);
    EXPECT_DOUBLE_EQ(solveReal(matrix.get(), {0.0, 2.0})[1], 2.0 / 1e-9);
}

// Row 2 is empty: no pivot exists at the last step.
TEST_F(SparsePivot, MissingPivotIsSingularUnlessTheRowIsAQuantity) {
    for (int32_t quantity : {0, 2}) {
        SCOPED_TRACE(quantity);
        sQuantity = quantity;
        MatrixPtr matrix = matrixOf(2, {{1, 1, 2.0}, {1, 2, 1.0}});
        int32_t result = sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-6, 1);
        if (quantity == 0) {
            EXPECT_EQ(result, kSparseSingular);
            int32_t row = -1, col = -1;
            sparse_WhereSingular(matrix.get(), &row, &col);
            EXPECT_EQ(row, 2);
            EXPECT_EQ(col, 2);
            continue;
        }
        ASSERT_EQ(result, kSparseOk);
        // Position (2, 2) was never linked, yet the rescue needs a pivot there. With 1e-6 as that
        // pivot, x2 = 1e-6 / 1e-6 = 1 and x1 = (3 - 1) / 2 = 1.
        EXPECT_TRUE(listsConsistent(matrix.get()));
        std::vector<double> x = solveReal(matrix.get(), {0.0, 3.0, 1e-6});
        EXPECT_DOUBLE_EQ(x[2], 1.0);
        EXPECT_DOUBLE_EQ(x[1], 1.0);
    }
}

// A small pivot accepted at an earlier step is still reported when a quantity is rescued later.
TEST_F(SparsePivot, QuantityRescueKeepsAnEarlierSmallPivot) {
    sQuantity = 2;
    MatrixPtr matrix = matrixOf(2, {{1, 1, 1e-20}});
    // Linked but left at zero, so step 2 has just the threshold 1e-13 as its pivot. The 1e-20 of
    // step 1 is below that threshold and must still decide the result.
    sparse_GetElement(matrix.get(), 2, 2);
    EXPECT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-13, 0),
              kSparseSmallPivot);
    EXPECT_EQ(matrix->mFactored, 1);
    EXPECT_DOUBLE_EQ(solveReal(matrix.get(), {0.0, 1e-20, 1e-13})[2], 1.0);
}

TEST_F(SparsePivot, SmallPivotFromOrderingIsFactoredFromRefactoringIsNot) {
    MatrixPtr matrix = matrixOf(1, {{1, 1, 1e-20}});
    EXPECT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-13, 0),
              kSparseSmallPivot);
    // An ordering that returns kSparseSmallPivot still leaves factors, here giving 1e-20 / 1e-20 =
    // 1, whereas sparse_Factor returns the same code without them. mFactored tells the two apart.
    EXPECT_EQ(matrix->mFactored, 1);
    EXPECT_DOUBLE_EQ(solveReal(matrix.get(), {0.0, 1e-20})[1], 1.0);
    sparse_Clear(matrix.get());
    sparse_FindElement(matrix.get(), 1, 1)->mReal = 1e-20;
    EXPECT_EQ(sparse_Factor(matrix.get()), kSparseSmallPivot);
    EXPECT_EQ(matrix->mFactored, 0);
}

// The third pivot comes out near 1e-5, under the threshold, after two columns were factored:
// ordering straight away still works on the values that were loaded.
TEST_F(SparsePivot, AFailedRefactorKeepsTheLoadedValues) {
    // In the order 1, 2, 3 the pivots are 2, then 2 - 1/2 = 1.5, then kCorner - 1/1.5 = 1e-5. That
    // fails the threshold 1e-3 used first and passes the 1e-9 used later.
    constexpr double kCorner = 2.0 / 3.0 + 1e-5;
    MatrixPtr matrix = matrixOf(3, {{1, 1, 2.0},
                                    {1, 2, 1.0},
                                    {2, 1, 1.0},
                                    {2, 2, 2.0},
                                    {2, 3, 1.0},
                                    {3, 2, 1.0},
                                    {3, 3, 2.0}});
    ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-3, 1), kSparseOk);
    sparse_Clear(matrix.get());
    for (Entry e : {Entry{1, 1, 2.0},
                    {1, 2, 1.0},
                    {2, 1, 1.0},
                    {2, 2, 2.0},
                    {2, 3, 1.0},
                    {3, 2, 1.0},
                    {3, 3, kCorner}})
        sparse_FindElement(matrix.get(), e.mRow, e.mCol)->mReal = e.mValue;
    ASSERT_EQ(sparse_Factor(matrix.get()), kSparseSmallPivot);
    EXPECT_EQ(sparse_FindElement(matrix.get(), 1, 1)->mReal, 2.0);
    // No clear is needed after this failure. The right-hand side below holds the row sums 3, 4 and
    // 1 + kCorner, so each unknown is 1; the small last pivot magnifies rounding, hence the wider
    // tolerance of 1e-8.
    ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-9, 1), kSparseOk);
    std::vector<double> x = solveReal(matrix.get(), {0.0, 3.0, 4.0, 1.0 + kCorner});
    for (int32_t i = 1; i <= 3; i++)
        EXPECT_NEAR(x[i], 1.0, 1e-8) << i;
}

TEST_F(SparsePivot, FactoringNeedsAPivotAboveTheAbsoluteThreshold) {
    constexpr double kPivmin = 1e-6;
    // The comparison is strict and on the magnitude: 1e-6 and -1e-6 fail, the next double above
    // 1e-6 passes, and an exact zero gets its own code.
    struct Case {
        double mValue;
        int32_t mExpected;
    } cases[] = {{kPivmin, kSparseSmallPivot},
                 {-kPivmin, kSparseSmallPivot},
                 {std::nextafter(kPivmin, 1.0), kSparseOk},
                 {0.0, kSparseZeroDiagonal}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mValue);
        MatrixPtr matrix = matrixOf(2, {{1, 1, 3.0}, {2, 2, 1.0}});
        ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, kPivmin, 1),
                  kSparseOk);
        sparse_Clear(matrix.get());
        sparse_FindElement(matrix.get(), 1, 1)->mReal = 3.0;
        sparse_FindElement(matrix.get(), 2, 2)->mReal = c.mValue;
        EXPECT_EQ(sparse_Factor(matrix.get()), c.mExpected);
        EXPECT_EQ(matrix->mFactored, c.mExpected == kSparseOk);
        int32_t row = -1, col = -1;
        sparse_WhereSingular(matrix.get(), &row, &col);
        // A zero diagonal has a position to report; a small pivot or a success gives 0.
        EXPECT_EQ(row, c.mExpected == kSparseZeroDiagonal ? 2 : 0);
    }
}

// A grounded voltage source: node 1 with a conductance, branch 2 with the unit pair.
TEST_F(SparsePivot, PreorderingPutsUnitPairsOnTheDiagonal) {
    for (double unit : {1.0, -1.0, 0.999}) {
        SCOPED_TRACE(unit);
        MatrixPtr matrix = matrixOf(2, {{1, 1, 1e-3}, {1, 2, unit}, {2, 1, unit}});
        T_SparseElement *upper = sparse_FindElement(matrix.get(), 1, 2);
        T_SparseElement *lower = sparse_FindElement(matrix.get(), 2, 1);
        sparse_PreorderMNA(matrix.get());
        // The value 0.999 is not taken for a unit pair, so the columns stay and mDiag[2] is empty.
        // For a pair, columns 1 and 2 trade places: internal column 1 becomes external 2, and both
        // unit elements land on the diagonal.
        bool twin = std::fabs(unit) == 1.0;
        EXPECT_EQ(matrix->mDiag[1], twin ? upper : sparse_FindElement(matrix.get(), 1, 1));
        EXPECT_EQ(matrix->mDiag[2], twin ? lower : nullptr);
        EXPECT_EQ(matrix->mIntToExtColMap[1], twin ? 2 : 1);
        EXPECT_TRUE(listsConsistent(matrix.get()));
        ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-13, 1),
                  kSparseOk);
        // Row 2 reads unit * x1 = 2 and row 1 reads 1e-3 x1 + unit * x2 = 1. For unit 1 that is x1
        // = 2 and x2 = 0.998.
        std::vector<double> x = solveReal(matrix.get(), {0.0, 1.0, 2.0});
        EXPECT_DOUBLE_EQ(x[1], 2.0 / unit);
        EXPECT_DOUBLE_EQ(x[2], (1.0 - 1e-3 * x[1]) / unit);
    }
}

// A floating source (branch 3) between nodes 1 and 2 has two twins in its branch column, a
// grounded one (branch 4) at node 2 has one; the pre-ordering gives every column a diagonal.
TEST_F(SparsePivot, PreorderingResolvesColumnsWithTwoTwins) {
    TestSystem system;
    system.mSize = 4;
    system.mStamps = {{1, 1, 2.0}, {2, 2, 3.0},  {1, 2, -1.0}, {2, 1, -1.0}, {1, 3, 1.0},
                      {3, 1, 1.0}, {2, 3, -1.0}, {3, 2, -1.0}, {2, 4, 1.0},  {4, 2, 1.0}};
    MatrixPtr matrix = createMatrix(system.mSize);
    std::vector<T_SparseElement *> elements = linkSystem(matrix.get(), system);
    loadSystem(matrix.get(), system, elements, false);
    // Row 4 has its single entry in column 2, so row 3 must take column 1. Had branch 3 paired
    // with node 2, branch 4 would be left without a diagonal.
    sparse_PreorderMNA(matrix.get());
    for (int32_t i = 1; i <= 4; i++)
        EXPECT_NE(matrix->mDiag[i], nullptr) << i;
    EXPECT_TRUE(listsConsistent(matrix.get()));
    ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-13, 1), kSparseOk);
    std::vector<Complex> b = randomVector(4, false, 1);
    EXPECT_LT(relativeResidual(system, solveWith(matrix.get(), b, false), b, false), 1e-14);
}

TEST_F(SparsePivot, ReusedOrderIsKeptWhilePivotsPassAndRedoneWhereOneFails) {
    MatrixPtr matrix = matrixOf(2, {{1, 1, 4.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, 3.0}});
    ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 0.0, 1), kSparseOk);
    int32_t firstRow = matrix->mIntToExtRowMap[1];
    // The clear is required, since a factored matrix refuses to be ordered. It keeps the order, so
    // the call at the end can test the old pivots against the new values.
    auto reload = [&](double inA11) {
        sparse_Clear(matrix.get());
        sparse_FindElement(matrix.get(), 1, 1)->mReal = inA11;
        sparse_FindElement(matrix.get(), 1, 2)->mReal = 1.0;
        sparse_FindElement(matrix.get(), 2, 1)->mReal = 1.0;
        sparse_FindElement(matrix.get(), 2, 2)->mReal = 3.0;
        return sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 0.0, 1);
    };
    ASSERT_EQ(reload(5.0), kSparseOk);
    EXPECT_EQ(matrix->mIntToExtRowMap[1], firstRow);
    // A pivot of 1e-6 under an off-diagonal 1 fails the relative threshold.
    ASSERT_EQ(reload(1e-6), kSparseOk);
    EXPECT_NE(matrix->mIntToExtRowMap[1], firstRow);
    EXPECT_TRUE(listsConsistent(matrix.get()));
    std::vector<double> x = solveReal(matrix.get(), {0.0, 1.0 + 1e-6, 4.0});
    EXPECT_DOUBLE_EQ(x[1], 1.0);
    EXPECT_DOUBLE_EQ(x[2], 1.0);
}

// The failed ordering exchanged rows without creating the fill-ins of its new order.
TEST_F(SparsePivot, AFailedOrderingIsNotReusedByTheNextFactorization) {
    for (uint32_t seed = 1; seed <= 10; seed++) {
        SCOPED_TRACE(seed);
        TestSystem system = randomCircuit({40, 6, 30, false}, seed);
        MatrixPtr matrix = createMatrix(system.mSize);
        std::vector<T_SparseElement *> elements = linkSystem(matrix.get(), system);
        loadSystem(matrix.get(), system, elements, false);
        ASSERT_LE(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 0.0, 0),
                  kSparseSmallPivot);

        // Five nodes cut off: the ordering fails with their block left.
        TestSystem singular = system;
        // Seed 3, for example, zeroes the rows and columns of 3 to 7. The elements stay linked
        // with value zero, so the pointers still fit both systems.
        auto cut = [seed](int32_t inIndex) {
            return inIndex >= static_cast<int32_t>(seed) &&
                   inIndex < static_cast<int32_t>(seed) + 5;
        };
        for (Stamp &stamp : singular.mStamps)
            if (cut(stamp.mRow) || cut(stamp.mCol))
                stamp.mValue = 0.0;
        loadSystem(matrix.get(), singular, elements, false);
        EXPECT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 0.0, 0),
                  kSparseSingular);
        EXPECT_TRUE(listsConsistent(matrix.get()));

        // With the intact values back, sparse_Factor must order anew: eliminating along the
        // exchanged rows without their fill-ins would lose terms, and the residual would show it.
        loadSystem(matrix.get(), system, elements, false);
        ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
        std::vector<Complex> b = randomVector(system.mSize, false, seed);
        EXPECT_LT(relativeResidual(system, solveWith(matrix.get(), b, false), b, false), 1e-12);
    }
}

TEST_F(SparsePivot, ElementAddressesSurviveReorderingAndRefactoring) {
    TestSystem system = randomCircuit({80, 8, 60, false}, 21);
    MatrixPtr matrix = createMatrix(system.mSize);
    std::vector<T_SparseElement *> elements = linkSystem(matrix.get(), system);
    std::vector<Complex> b = randomVector(system.mSize, false, 1);
    // Rounds 0 to 2 order, with the last argument alternating 0, 1, 0 and the fill-ins stripped
    // before round 2. Round 3 factors new values in the order left by round 2. The pointers are
    // taken once, before the loop.
    for (uint32_t round = 0; round < 4; round++) {
        SCOPED_TRACE(round);
        redrawValues(system, round);
        loadSystem(matrix.get(), system, elements, false);
        if (round == 2)
            sparse_StripFillins(matrix.get());
        // A strict relative threshold makes the orderings exchange rows and columns.
        int32_t result =
            round == 3 ? sparse_Factor(matrix.get())
                       : sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.9, 0.0, round % 2);
        ASSERT_LE(result, kSparseSmallPivot);
        EXPECT_LT(relativeResidual(system, solveWith(matrix.get(), b, false), b, false), 1e-12);
        for (size_t i = 0; i < elements.size(); i++) {
            const Stamp &s = system.mStamps[i];
            ASSERT_EQ(sparse_FindElement(matrix.get(), s.mRow, s.mCol), elements[i]) << i;
        }
    }
}

TEST_F(SparsePivot, NonZeroRightHandSideCountsInItsRow) {
    double zero[2] = {0.0, 0.0};
    double one[2] = {0.0, 1.0};
    // A 1x1 matrix has no other element in its row, so the count is 0 unless the right-hand side
    // adds to it. A null vector or a zero entry adds nothing; a nonzero real or imaginary part
    // alone gives 1.
    struct Case {
        const double *mRhs;
        const double *mImagRhs;
        int32_t mRowCount;
    } cases[] = {{nullptr, nullptr, 0},
                 {zero, zero, 0},
                 {one, nullptr, 1},
                 {zero, one, 1},
                 {nullptr, one, 1}};
    for (const Case &c : cases) {
        MatrixPtr matrix = matrixOf(1, {{1, 1, 2.0}});
        ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), c.mRhs, c.mImagRhs, 0.001, 0.0, 1),
                  kSparseOk);
        EXPECT_EQ(matrix->mMarkowitzRow[1], c.mRowCount);
    }
}

} // namespace
