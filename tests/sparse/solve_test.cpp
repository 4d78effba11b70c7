/*
 * Drives the sparse solver through load, factor and solve on random systems and judges the answers
 * by their residual, by a dense solver or by exact equality with another route to the same
 * solution. A system is linked into its matrix once, and the element pointers that linkSystem
 * returns serve each later loadSystem, so new values go into the existing structure. Each
 * factorization is preceded by a fresh load, and each solve uses the factors left by the last
 * factorization. Solution and right-hand-side vectors are compared from index 1 to mSize.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "circuits.h"
#include "lists_check.h"
#include "sparse/sparse.h"

namespace {

// One row of the table: the system's shape and the options it is ordered with. The row's name
// appears in the trace of a failure.
struct SolveCase {
    const char *mName;
    CircuitShape mShape;
    bool mPreorder;
    // Passed on unchanged as the last argument of sparse_OrderAndFactor, at the first ordering and
    // at both later ones.
    int32_t mDiagPivoting;
};

// The three rows of shape {60, 12, 40, false} differ only in the preorder and pivoting options, so
// a failure in just one of them points to that option rather than to the shape.
const SolveCase kCases[] = {
    {"small real", {8, 2, 4, false}, true, 1},
    {"real with sources", {60, 12, 40, false}, true, 1},
    {"sources left off the diagonal", {60, 12, 40, false}, false, 1},
    {"no diagonal pivoting", {60, 12, 40, false}, true, 0},
    {"complex", {40, 6, 30, true}, true, 1},
    {"complex, no diagonal pivoting", {40, 6, 30, true}, false, 0},
    {"larger real", {300, 30, 200, false}, true, 1},
    {"larger complex", {200, 20, 100, true}, true, 1},
};

// About 4500 times the rounding unit of a double (2.2e-16): room for rounding to build up over a
// solve, but far too little to hide a wrong factor.
constexpr double kResidualLimit = 1e-12;

// Solves with the factors as they stand, plain and transposed, for one random right-hand side. It
// uses EXPECT, so a failure in one direction still lets the other be checked.
void expectSolves(T_SparseMatrix *ioMatrix, const TestSystem &inSystem, bool inComplex,
                  uint32_t inSeed, const char *inWhen) {
    std::vector<Complex> b = randomVector(inSystem.mSize, inComplex, inSeed);
    for (bool transposed : {false, true})
        EXPECT_LT(relativeResidual(inSystem, solveWith(ioMatrix, b, transposed), b, transposed),
                  kResidualLimit)
            << inWhen << (transposed ? ", transposed" : "");
}

// Each of the 48 systems (8 shapes, 6 seeds) is factored seven times: ordered once, refactored
// twice, then twice ordered again and refactored. Both directions are solved after each.
TEST(SparseSolve, CircuitShapedSystemsAfterOrderingAndAfterRefactoring) {
    for (const SolveCase &c : kCases) {
        for (uint32_t seed = 1; seed <= 6; seed++) {
            SCOPED_TRACE(testing::Message() << c.mName << ", seed " << seed);
            bool complex = c.mShape.mComplex;
            TestSystem system = randomCircuit(c.mShape, seed);
            MatrixPtr matrix = createMatrix(system.mSize);
            std::vector<T_SparseElement *> elements = linkSystem(matrix.get(), system);
            loadSystem(matrix.get(), system, elements, complex);
            // Runs once per matrix, after the first load and before the first ordering; the later
            // rounds do not repeat it.
            if (c.mPreorder)
                sparse_PreorderMNA(matrix.get());
            // ASSERT and not EXPECT: without valid factors the solves below would mean nothing. A
            // failure ends the whole test, including the remaining shapes and seeds.
            ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-13,
                                            c.mDiagPivoting),
                      kSparseOk);
            EXPECT_TRUE(listsConsistent(matrix.get()));
            expectSolves(matrix.get(), system, complex, seed, "after ordering");

            for (uint32_t round = 1; round <= 2; round++) {
                // Seed 1 draws with 101 and 102 here, then 104, 113 and 114 below, so no two draws
                // of a system share a seed.
                redrawValues(system, seed * 100 + round);
                loadSystem(matrix.get(), system, elements, complex);
                ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
                expectSolves(matrix.get(), system, complex, seed + round, "after refactoring");
            }

            // Ordered again from scratch: the same values come back to the same order, whose
            // plan serves on; new values may choose another.
            for (uint32_t round = 3; round <= 4; round++) {
                // Round 3 orders with the values drawn in round 2, which the system still holds;
                // only round 4 draws new ones first.
                if (round == 4)
                    redrawValues(system, seed * 100 + round);
                // Takes out the elements that factoring added, so that ordering starts from the
                // linked structure. The pointers in elements stay usable, as the load that follows
                // shows.
                sparse_StripFillins(matrix.get());
                loadSystem(matrix.get(), system, elements, complex);
                ASSERT_EQ(sparse_OrderAndFactor(matrix.get(), nullptr, nullptr, 0.001, 1e-13,
                                                c.mDiagPivoting),
                          kSparseOk);
                expectSolves(matrix.get(), system, complex, seed + round, "after ordering again");
                redrawValues(system, seed * 100 + round + 10);
                loadSystem(matrix.get(), system, elements, complex);
                ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
                expectSolves(matrix.get(), system, complex, seed + round,
                             "after refactoring a renewed order");
            }
        }
    }
}

TEST(SparseSolve, DiagonallyDominantSystemsMatchADenseSolver) {
    for (bool complex : {false, true}) {
        for (uint32_t seed = 1; seed <= 5; seed++) {
            SCOPED_TRACE(testing::Message() << (complex ? "complex" : "real") << ", seed " << seed);
            TestSystem system = randomCircuit({50, 0, 0, complex}, seed);
            MatrixPtr matrix = createMatrix(system.mSize);
            std::vector<T_SparseElement *> elements = linkSystem(matrix.get(), system);
            loadSystem(matrix.get(), system, elements, complex);
            // No sparse_OrderAndFactor comes first here: sparse_Factor has to cope with a matrix
            // that was never ordered.
            ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
            std::vector<Complex> b = randomVector(system.mSize, complex, seed);
            std::vector<Complex> x = solveWith(matrix.get(), b, false);
            std::vector<Complex> reference = denseSolve(system, b);
            double error = 0.0, norm = 0.0;
            for (int32_t i = 1; i <= system.mSize; i++) {
                error = std::max(error, std::abs(x[i] - reference[i]));
                norm = std::max(norm, std::abs(reference[i]));
            }
            // The largest deviation is measured against the largest reference entry, not entry by
            // entry: with a largest entry of 4 each may be off by almost 4e-10. An all-zero
            // reference gives 0/0, a NaN, which fails the check.
            EXPECT_LT(error / norm, 1e-10);
        }
    }
}

// Direct and indirect column updates do the same arithmetic in the same order.
TEST(SparseSolve, UpdateModesGiveIdenticalFactors) {
    for (bool complex : {false, true}) {
        TestSystem system = randomCircuit({120, 10, 80, complex}, 11);
        std::vector<Complex> b = randomVector(system.mSize, complex, 5);
        std::vector<std::vector<Complex>> solutions;
        for (int32_t mode : {kSparseModeDirect, kSparseModeIndirect, kSparseModeAutomatic,
                             kSparseModeAutomaticToo}) {
            MatrixPtr matrix = createMatrix(system.mSize);
            // Set on the fresh matrix, so that both factorizations below run under the mode.
            matrix->mUpdateMode = mode;
            std::vector<T_SparseElement *> elements = linkSystem(matrix.get(), system);
            loadSystem(matrix.get(), system, elements, complex);
            sparse_PreorderMNA(matrix.get());
            ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
            // The same values are loaded and factored a second time, so the solution compared
            // comes from a refactoring and not from the first factorization.
            loadSystem(matrix.get(), system, elements, complex);
            ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
            solutions.push_back(solveWith(matrix.get(), b, false));
        }
        // Exact equality without a tolerance, since the same operations in the same order round
        // alike. A change that only reorders the arithmetic of one mode fails here.
        for (size_t m = 1; m < solutions.size(); m++)
            EXPECT_EQ(solutions[m], solutions[0]) << "mode " << m;
    }
}

TEST(SparseSolve, RightHandSideMayBeTheSolutionVector) {
    for (bool complex : {false, true}) {
        TestSystem system = randomCircuit({40, 5, 20, complex}, 3);
        MatrixPtr matrix = createMatrix(system.mSize);
        std::vector<T_SparseElement *> elements = linkSystem(matrix.get(), system);
        loadSystem(matrix.get(), system, elements, complex);
        sparse_PreorderMNA(matrix.get());
        ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
        std::vector<Complex> b = randomVector(system.mSize, complex, 9);
        for (bool transposed : {false, true}) {
            std::vector<Complex> separate = solveWith(matrix.get(), b, transposed);
            // Filled anew for each direction, because the solve in place overwrites them.
            std::vector<double> re(b.size()), im(b.size());
            for (size_t i = 0; i < b.size(); i++) {
                re[i] = b[i].real();
                im[i] = b[i].imag();
            }
            // Each array is both right-hand side and solution, so the solver must have read an
            // entry before it overwrites it.
            if (transposed)
                sparse_SolveTransposed(matrix.get(), re.data(), re.data(), im.data(), im.data());
            else
                sparse_Solve(matrix.get(), re.data(), re.data(), im.data(), im.data());
            // For a real matrix only the real parts are compared with the separate solve; what im
            // holds afterwards is left out.
            for (int32_t i = 1; i <= system.mSize; i++)
                EXPECT_EQ(Complex(re[i], complex ? im[i] : 0.0), separate[i]) << i;
        }
    }
}

// A real factorization solved after switching the matrix to complex acts on both parts.
TEST(SparseSolve, RealFactorsSolveAComplexRightHandSide) {
    TestSystem system = randomCircuit({30, 3, 10, false}, 4);
    MatrixPtr matrix = createMatrix(system.mSize);
    std::vector<T_SparseElement *> elements = linkSystem(matrix.get(), system);
    loadSystem(matrix.get(), system, elements, false);
    ASSERT_EQ(sparse_Factor(matrix.get()), kSparseOk);
    // Has to come after the factorization, so that the factors are real while the solve is
    // complex.
    sparse_SetComplex(matrix.get());
    std::vector<Complex> b = randomVector(system.mSize, true, 2);
    EXPECT_LT(relativeResidual(system, solveWith(matrix.get(), b, false), b, false),
              kResidualLimit);
}

} // namespace
