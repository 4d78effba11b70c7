/*
 * Tests how a sparse matrix stores its elements: index mapping, lookup, the ground element,
 * clearing, fill-in removal and sums of term sizes per row. A typical run links elements with
 * sparse_GetElement, writes values through the returned pointers, factors, and clears before
 * loading again, because clearing keeps the elements but zeroes them. The checks read the matrix
 * fields directly, so they depend on the internal numbering as well as on the solutions.
 */
#include <gtest/gtest.h>

#include "circuits.h"
#include "lists_check.h"
#include "sparse/sparse.h"

namespace {

// Small matrices get room for six: size 3 allocates 6, while size 40 allocates exactly 40. The
// error starts at -1 to show that a refusal writes it.
TEST(SparseMatrix, CreationRefusesSizesBelowOneAndKeepsRoomForSix) {
    for (int32_t size : {0, -1, -100}) {
        int32_t error = -1;
        EXPECT_EQ(sparse_Create(size, 1, &error), nullptr) << size;
        EXPECT_EQ(error, kSparseBadCall) << size;
    }
    MatrixPtr matrix = createMatrix(3);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->mSize, 3);
    EXPECT_EQ(matrix->mAllocatedSize, 6);
    EXPECT_EQ(matrix->mRelThreshold, 0.001);
    EXPECT_EQ(matrix->mAbsThreshold, 0.0);
    EXPECT_EQ(matrix->mNeedsOrdering, 1);
    EXPECT_EQ(createMatrix(40)->mAllocatedSize, 40);
}

// Rows and columns share the internal numbers, handed out row before column. Element (3, 1) makes
// external 3 internal 1 and external 1 internal 2; external 2 stays at -1 until (2, 2) is linked
// and then becomes 3.
TEST(SparseMatrix, InternalIndexesFollowFirstUse) {
    MatrixPtr matrix = createMatrix(3);
    sparse_GetElement(matrix.get(), 3, 1);
    EXPECT_EQ(matrix->mExtToIntRowMap[3], 1);
    EXPECT_EQ(matrix->mExtToIntColMap[3], 1);
    EXPECT_EQ(matrix->mExtToIntRowMap[1], 2);
    EXPECT_EQ(matrix->mIntToExtColMap[2], 1);
    EXPECT_EQ(matrix->mExtToIntRowMap[2], -1);
    sparse_GetElement(matrix.get(), 2, 2);
    EXPECT_EQ(matrix->mExtToIntRowMap[2], 3);
    EXPECT_EQ(matrix->mCurrentSize, 3);
}

TEST(SparseMatrix, LookupsReturnOneElementPerPosition) {
    MatrixPtr matrix = createMatrix(4);
    T_SparseElement *a = sparse_GetElement(matrix.get(), 2, 3);
    T_SparseElement *diagonal = sparse_GetElement(matrix.get(), 3, 3);
    T_SparseElement *below = sparse_GetElement(matrix.get(), 4, 3);
    T_SparseElement *between = sparse_GetElement(matrix.get(), 1, 3);
    EXPECT_EQ(sparse_GetElement(matrix.get(), 2, 3), a);
    EXPECT_EQ(sparse_GetElement(matrix.get(), 3, 3), diagonal);
    EXPECT_EQ(sparse_FindElement(matrix.get(), 4, 3), below);
    EXPECT_EQ(sparse_FindElement(matrix.get(), 1, 3), between);
    int32_t elements = matrix->mElements;
    EXPECT_EQ(sparse_FindElement(matrix.get(), 4, 4), nullptr);
    EXPECT_EQ(sparse_FindElement(matrix.get(), 1, 2), nullptr);
    EXPECT_EQ(matrix->mElements, elements);
    EXPECT_EQ(elements, 4);
    EXPECT_TRUE(listsConsistent(matrix.get()));
}

TEST(SparseMatrix, GroundIsADummyThatClearingZeroes) {
    MatrixPtr matrix = createMatrix(1);
    for (auto [row, col] : {std::pair{0, 1}, {1, 0}, {0, 0}})
        EXPECT_EQ(sparse_GetElement(matrix.get(), row, col), &matrix->mGround);
    EXPECT_EQ(sparse_FindElement(matrix.get(), 0, 1), &matrix->mGround);
    T_SparseElement *diagonal = sparse_GetElement(matrix.get(), 1, 1);
    diagonal->mReal = 4.0;
    // Values stamped into ground must not reach the solution: 4 x = 2 still gives 0.5, and entry 0
    // of the solution keeps its 77.
    matrix->mGround.mReal = 1e30;
    matrix->mGround.mImag = 3.0;
    EXPECT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 0.0, 1), kSparseOk);
    double rhs[2] = {123.0, 2.0};
    double x[2] = {77.0, 0.0};
    sparse_Solve(matrix.get(), rhs, x, nullptr, nullptr);
    EXPECT_EQ(x[1], 0.5);
    EXPECT_EQ(x[0], 77.0);
    sparse_Clear(matrix.get());
    EXPECT_EQ(matrix->mGround.mReal, 0.0);
    EXPECT_EQ(matrix->mGround.mImag, 0.0);
}

TEST(SparseMatrix, ExternalMapsGrowForLargeIndexes) {
    // The maps cover external indexes up to 250 although the matrix has three unknowns; 100 and
    // 250 take internal numbers 1 and 2, and the skipped 249 stays unmapped.
    MatrixPtr matrix = createMatrix(3);
    T_SparseElement *far = sparse_GetElement(matrix.get(), 100, 250);
    ASSERT_NE(far, nullptr);
    EXPECT_GE(matrix->mAllocatedExtSize, 250);
    EXPECT_EQ(matrix->mExtSize, 250);
    EXPECT_EQ(matrix->mExtToIntRowMap[100], 1);
    EXPECT_EQ(matrix->mExtToIntColMap[250], 2);
    EXPECT_EQ(matrix->mExtToIntRowMap[249], -1);
    EXPECT_EQ(sparse_FindElement(matrix.get(), 100, 250), far);
}

TEST(SparseMatrix, ClearingZeroesImaginaryPartsOnlyAroundComplexUse) {
    MatrixPtr matrix = createMatrix(2);
    T_SparseElement *e = sparse_GetElement(matrix.get(), 1, 2);
    // Stores an imaginary part, clears, and returns what is left of it: 5 when the clear skipped
    // imaginary parts, 0 when it wiped them.
    auto clearWith = [&](double inImag) {
        e->mReal = 1.0;
        e->mImag = inImag;
        sparse_Clear(matrix.get());
        EXPECT_EQ(e->mReal, 0.0);
        return e->mImag;
    };
    EXPECT_EQ(clearWith(5.0), 5.0); // real from the start
    sparse_SetComplex(matrix.get());
    EXPECT_EQ(clearWith(5.0), 0.0);
    // Going back to real leaves old imaginary parts behind, so one more clear has to wipe them
    // before clears skip them again.
    sparse_SetReal(matrix.get());
    EXPECT_EQ(clearWith(5.0), 0.0); // the first clear after complex use
    EXPECT_EQ(clearWith(5.0), 5.0);
}

// Without the pre-ordering, source branches have no diagonal and get diagonal fill-ins.
TEST(SparseMatrix, StrippingRemovesFillinsAndReusesTheirStorage) {
    for (bool preorder : {true, false}) {
        SCOPED_TRACE(preorder);
        TestSystem system = randomCircuit({30, 4, 10, false}, 7);
        MatrixPtr matrix = createMatrix(system.mSize);
        std::vector<T_SparseElement *> elements = linkSystem(matrix.get(), system);
        // Counted before the ordering, so without fill-ins. The matrix is asked instead of the
        // stamp list because stamps at one position share an element.
        int32_t linked = matrix->mElements;
        loadSystem(matrix.get(), system, elements, false);
        if (preorder)
            sparse_PreorderMNA(matrix.get());
        ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 0.0, 1), kSparseOk);
        int32_t fillins = matrix->mFillins;
        ASSERT_GT(fillins, 0);
        EXPECT_EQ(matrix->mElements, linked + fillins);

        sparse_StripFillins(matrix.get());
        EXPECT_EQ(matrix->mFillins, 0);
        EXPECT_EQ(matrix->mElements, linked);
        EXPECT_EQ(matrix->mNeedsOrdering, 1);
        EXPECT_TRUE(listsConsistent(matrix.get()));
        // The pointers handed out at linking must still lead to the elements at their external
        // positions, or later loads would add to the wrong ones.
        for (size_t i = 0; i < elements.size(); i++) {
            const Stamp &s = system.mStamps[i];
            EXPECT_EQ(sparse_FindElement(matrix.get(), s.mRow, s.mCol), elements[i]);
        }

        // The same order again needs the same fill-ins, all taken from the existing blocks.
        loadSystem(matrix.get(), system, elements, false);
        // Stripping marked the order as due again, so this call orders by itself before it
        // factors.
        ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
        EXPECT_EQ(matrix->mFillins, fillins);
        EXPECT_TRUE(listsConsistent(matrix.get()));
        EXPECT_EQ(matrix->mFillinBlock, matrix->mFirstFillinBlock);
        std::vector<Complex> b = randomVector(system.mSize, false, 3);
        EXPECT_LT(relativeResidual(system, solveWith(matrix.get(), b, false), b, false), 1e-12);
    }
}

TEST(SparseMatrix, StrippingWithoutFillinsKeepsTheOrder) {
    MatrixPtr matrix = createMatrix(2);
    sparse_GetElement(matrix.get(), 1, 1)->mReal = 2.0;
    sparse_GetElement(matrix.get(), 2, 2)->mReal = 3.0;
    ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 0.0, 1), kSparseOk);
    ASSERT_EQ(matrix->mFillins, 0);
    // A diagonal matrix creates no fill-ins, so there is nothing to remove and the order stays
    // valid.
    sparse_StripFillins(matrix.get());
    EXPECT_EQ(matrix->mNeedsOrdering, 0);
}

TEST(SparseMatrix, LinkingAfterOrderingForcesANewOrdering) {
    MatrixPtr matrix = createMatrix(2);
    sparse_GetElement(matrix.get(), 1, 1)->mReal = 2.0;
    sparse_GetElement(matrix.get(), 2, 2)->mReal = 4.0;
    ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 0.0, 1), kSparseOk);
    sparse_Clear(matrix.get());
    T_SparseElement *late = sparse_GetElement(matrix.get(), 1, 2);
    EXPECT_EQ(matrix->mNeedsOrdering, 1);
    EXPECT_TRUE(listsConsistent(matrix.get()));
    // The clear above zeroed the diagonal, so it is loaded again. The system is then 2 x1 + x2 = 3
    // and 4 x2 = 4, solved by ones.
    sparse_FindElement(matrix.get(), 1, 1)->mReal = 2.0;
    sparse_FindElement(matrix.get(), 2, 2)->mReal = 4.0;
    late->mReal = 1.0;
    ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
    double b[3] = {0.0, 3.0, 4.0};
    double x[3] = {};
    sparse_Solve(matrix.get(), b, x, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(x[2], 1.0);
    EXPECT_DOUBLE_EQ(x[1], 1.0);
}

} // namespace

namespace {

// The rows' term sizes follow the external numbering, also after an ordering exchanged rows,
// and are refused once the elements hold factors.
TEST(SparseMatrix, RowMagnitudesSumTheTermsOfEachExternalRow) {
    // Linking (2, 2) first gives external 2 the internal number 1, so sums returned by internal
    // row would come out swapped.
    MatrixPtr matrix = createMatrix(2);
    T_SparseElement *a22 = sparse_GetElement(matrix.get(), 2, 2);
    T_SparseElement *a21 = sparse_GetElement(matrix.get(), 2, 1);
    T_SparseElement *a12 = sparse_GetElement(matrix.get(), 1, 2);
    T_SparseElement *a11 = sparse_GetElement(matrix.get(), 1, 1);
    const double x[] = {0.0, -2.0, 3.0};
    double sums[3] = {-1.0, -1.0, -1.0};
    for (int pass = 0; pass < 2; pass++) {
        sparse_Clear(matrix.get());
        a11->mReal = 1e8;
        a12->mReal = -1e8;
        a21->mReal = -1e-3;
        a22->mReal = 4.0;
        // Absolute terms are added: with x = (-2, 3), row 1 gives |1e8 * -2| + |-1e8 * 3| = 5e8
        // and row 2 gives 0.002 + 12. Old contents of the sums are overwritten, entry 0 with zero.
        ASSERT_EQ(sparse_RowMagnitudes(matrix.get(), x, sums), 1);
        EXPECT_EQ(sums[0], 0.0);
        EXPECT_DOUBLE_EQ(sums[1], 2e8 + 3e8);
        EXPECT_DOUBLE_EQ(sums[2], 2e-3 + 12.0);
        const double rhs[] = {0.0, 1.0, 1.0};
        ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), rhs, nullptr, 0.001, 0.0, 1), kSparseOk);
        // The marker -1 shows that a refused call writes nothing.
        sums[1] = -1.0;
        EXPECT_EQ(sparse_RowMagnitudes(matrix.get(), x, sums), 0);
        EXPECT_EQ(sums[1], -1.0);
    }
}

} // namespace
