/*
 * Checks that misuse of the sparse package ends the process with a panic message instead of a
 * return code. Each death check runs its statement in a child process, so the matrix in the test
 * keeps its state and several checks can use it in turn. The ordinary calls between them move the
 * matrix from unordered to factored to cleared.
 */
#include <gtest/gtest.h>

#include "circuits.h"
#include "sparse/sparse.h"

namespace {

constexpr const char *kPanic = "sparse: panic in file `[a-z_]+\\.cpp' at line [0-9]+\\.";

// A 2x2 matrix ready to be ordered.
MatrixPtr filled() {
    MatrixPtr matrix = createMatrix(2);
    sparse_GetElement(matrix.get(), 1, 1)->mReal = 2.0;
    sparse_GetElement(matrix.get(), 2, 2)->mReal = 3.0;
    sparse_GetElement(matrix.get(), 1, 2)->mReal = 1.0;
    return matrix;
}

TEST(SparsePanicDeathTest, InvalidMatrixOrIndexes) {
    // The threadsafe style starts the test binary anew for the child and runs this test up to the
    // death statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(sparse_Clear(nullptr), kPanic);
    // A zeroed structure that never went through sparse_Create must be refused, not just a null
    // pointer.
    T_SparseMatrix stale{};
    EXPECT_DEATH(sparse_StripFillins(&stale), kPanic);
    EXPECT_DEATH(sparse_Factor(&stale), kPanic);
    MatrixPtr matrix = createMatrix(2);
    EXPECT_DEATH(sparse_GetElement(matrix.get(), -1, 1), kPanic);
    EXPECT_DEATH(sparse_FindElement(matrix.get(), 1, -2), kPanic);
    // Three distinct unknowns in a matrix of size 2.
    sparse_GetElement(matrix.get(), 1, 2);
    EXPECT_DEATH(sparse_GetElement(matrix.get(), 3, 3), kPanic);
}

TEST(SparsePanicDeathTest, CallsOutOfOrder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    double b[3] = {0.0, 1.0, 1.0};
    double x[3] = {};
    MatrixPtr matrix = filled();
    EXPECT_DEATH(sparse_Solve(matrix.get(), b, x, nullptr, nullptr), kPanic);
    EXPECT_DEATH(sparse_SolveTransposed(matrix.get(), b, x, nullptr, nullptr), kPanic);

    // From here the elements hold factors. Ordering or factoring again would take those for matrix
    // values, so a clear and a new load must come first.
    ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
    EXPECT_DEATH(sparse_Factor(matrix.get()), kPanic);
    EXPECT_DEATH(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 0.0, 1), kPanic);
    EXPECT_DEATH(sparse_PreorderMNA(matrix.get()), kPanic);

    // A new element after the factorization: the order is no longer valid for solving.
    sparse_GetElement(matrix.get(), 2, 1);
    EXPECT_DEATH(sparse_Solve(matrix.get(), b, x, nullptr, nullptr), kPanic);
}

TEST(SparsePanicDeathTest, FailedFactorizationsMustBeClearedFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    double b[3] = {0.0, 1.0, 1.0};
    double x[3] = {};
    MatrixPtr singular = createMatrix(1);
    sparse_GetElement(singular.get(), 1, 1);
    ASSERT_EQ(sparse_Factor(singular.get()), kSparseSingular);
    EXPECT_DEATH(sparse_Factor(singular.get()), kPanic);
    sparse_Clear(singular.get());
    sparse_FindElement(singular.get(), 1, 1)->mReal = 1.0;
    EXPECT_EQ(sparse_Factor(singular.get()), kSparseOk);

    // A small pivot leaves the matrix unfactored: nothing to solve with.
    MatrixPtr matrix = filled();
    ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-3, 1), kSparseOk);
    // The order survives the clear, so the next call factors in that order. Its pivot of 1e-4 lies
    // under the absolute threshold of 1e-3 given to the ordering.
    sparse_Clear(matrix.get());
    sparse_FindElement(matrix.get(), 1, 1)->mReal = 1e-4;
    sparse_FindElement(matrix.get(), 2, 2)->mReal = 1.0;
    ASSERT_EQ(sparse_Factor(matrix.get()), kSparseSmallPivot);
    EXPECT_DEATH(sparse_Solve(matrix.get(), b, x, nullptr, nullptr), kPanic);
}

TEST(SparsePanicDeathTest, UnknownUpdateMode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MatrixPtr matrix = filled();
    matrix->mUpdateMode = 7;
    ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk); // the ordering does not read the mode
    // Clearing keeps the order, so the second call takes the path that reads the mode.
    sparse_Clear(matrix.get());
    EXPECT_DEATH(sparse_Factor(matrix.get()), kPanic);
}

} // namespace
