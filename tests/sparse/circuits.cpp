/*
 * Builds random circuit equations as lists of stamps, puts them into the sparse matrix and
 * measures how good its solutions are. A system is drawn from a seed, linkSystem fetches one
 * element for each stamp, and loadSystem adds the values through those elements, so new values can
 * be loaded without another search. solveWith runs the sparse solver; relativeResidual and
 * denseSolve judge the result from the stamps alone, without the sparse code. Rows and columns
 * count from 1, and index 0 stands for ground, which is left out of the equations.
 */
#include "circuits.h"

#include <algorithm>
#include <cmath>

namespace {

// A conductance of 2 between nodes 1 and 3 adds 2 at (1,1) and (3,3) and -2 at (1,3) and (3,1).
// With ground as one end, just the entry on the other node's diagonal counts.
void addConductance(TestSystem &ioSystem, int32_t inA, int32_t inB, Complex inValue) {
    ioSystem.mStamps.push_back({inA, inA, inValue});
    ioSystem.mStamps.push_back({inB, inB, inValue});
    ioSystem.mStamps.push_back({inA, inB, -inValue});
    ioSystem.mStamps.push_back({inB, inA, -inValue});
}

} // namespace

MatrixPtr createMatrix(int32_t inSize) {
    int32_t error = 0;
    return MatrixPtr(sparse_Create(inSize, 1, &error));
}

// The same shape and seed give the same system again. Source s is tied to node s, so there must be
// no more sources than nodes.
TestSystem randomCircuit(const CircuitShape &inShape, uint32_t inSeed) {
    std::mt19937 random(inSeed);
    std::uniform_int_distribution<int32_t> node(1, inShape.mNodes);
    std::uniform_real_distribution<double> conductance(0.1, 10.0);
    TestSystem system;
    // Each source brings one more unknown, its branch current, with a row and column after those
    // of the nodes.
    system.mSize = inShape.mNodes + inShape.mSources;
    auto admittance = [&]() {
        return Complex(conductance(random), inShape.mComplex ? conductance(random) : 0.0);
    };
    // Ties each node to ground with a small value, 0.001 to 0.1 in its real part, so that no part
    // of the circuit floats when the random branches leave it unconnected.
    for (int32_t i = 1; i <= inShape.mNodes; i++)
        addConductance(system, i, 0, admittance() * 0.01);
    // Draws with equal ends are skipped, so there may be fewer than three branches for each node.
    // Two branches between the same nodes simply add up.
    for (int32_t i = 0; i < 3 * inShape.mNodes; i++) {
        int32_t a = node(random), b = node(random);
        if (a != b)
            addConductance(system, a, b, admittance());
    }
    // Source s drives node s against a lower node or ground: a tree, so never a loop.
    for (int32_t s = 1; s <= inShape.mSources; s++) {
        // With 5 nodes, source 2 uses row and column 7.
        int32_t branch = inShape.mNodes + s;
        // For source 1 the range holds ground alone; source 3 may pick ground, node 1 or node 2.
        int32_t other = std::uniform_int_distribution<int32_t>(0, s - 1)(random);
        system.mStamps.push_back({s, branch, 1.0});
        system.mStamps.push_back({branch, s, 1.0});
        system.mStamps.push_back({other, branch, -1.0});
        system.mStamps.push_back({branch, other, -1.0});
    }
    // A coupling is a single entry without its mirror image, so the matrix is no longer symmetric.
    for (int32_t i = 0; i < inShape.mCouplings; i++)
        system.mStamps.push_back({node(random), node(random), admittance() * 0.3});
    return system;
}

// Places and order of the stamps don't change, so elements linked earlier still fit. Each stamp
// gets its own factor, so the four entries of one conductance no longer match each other
// afterwards.
void redrawValues(TestSystem &ioSystem, uint32_t inSeed) {
    std::mt19937 random(inSeed);
    std::uniform_real_distribution<double> scale(0.5, 2.0);
    // Unit entries belong to sources and stay units; everything else is rescaled.
    for (Stamp &stamp : ioSystem.mStamps)
        if (std::abs(stamp.mValue) != 1.0)
            stamp.mValue *= scale(random);
}

std::vector<Complex> randomVector(int32_t inSize, bool inComplex, uint32_t inSeed) {
    std::mt19937 random(inSeed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    // The extra entry at index 0 stays zero and lets the vector be indexed by row number.
    std::vector<Complex> vector(inSize + 1);
    for (int32_t i = 1; i <= inSize; i++)
        vector[i] = Complex(value(random), inComplex ? value(random) : 0.0);
    return vector;
}

// Element i belongs to stamp i, and loadSystem relies on that order. Stamps at the same place ask
// for their element again.
std::vector<T_SparseElement *> linkSystem(T_SparseMatrix *ioMatrix, const TestSystem &inSystem) {
    std::vector<T_SparseElement *> elements;
    for (const Stamp &stamp : inSystem.mStamps)
        elements.push_back(sparse_GetElement(ioMatrix, stamp.mRow, stamp.mCol));
    return elements;
}

void loadSystem(T_SparseMatrix *ioMatrix, const TestSystem &inSystem,
                const std::vector<T_SparseElement *> &inElements, bool inComplex) {
    // Old values must go first, because the loop below adds to what the elements hold.
    sparse_Clear(ioMatrix);
    if (inComplex)
        sparse_SetComplex(ioMatrix);
    else
        sparse_SetReal(ioMatrix);
    for (size_t i = 0; i < inSystem.mStamps.size(); i++) {
        // Adding is needed since several stamps may share one place. Stamps in row or column 0 are
        // written too, so their elements must exist as well. For a real matrix the imaginary parts
        // are dropped.
        inElements[i]->mReal += inSystem.mStamps[i].mValue.real();
        if (inComplex)
            inElements[i]->mImag += inSystem.mStamps[i].mValue.imag();
    }
}

std::vector<Complex> solveWith(T_SparseMatrix *ioMatrix, const std::vector<Complex> &inRhs,
                               bool inTransposed) {
    // Counts the unused entry 0, so the rows run from 1 to n - 1 here and in the functions below.
    size_t n = inRhs.size();
    std::vector<double> re(n), im(n), xRe(n), xIm(n);
    for (size_t i = 1; i < n; i++) {
        re[i] = inRhs[i].real();
        im[i] = inRhs[i].imag();
    }
    if (inTransposed)
        sparse_SolveTransposed(ioMatrix, re.data(), xRe.data(), im.data(), xIm.data());
    else
        sparse_Solve(ioMatrix, re.data(), xRe.data(), im.data(), xIm.data());
    std::vector<Complex> x(n);
    for (size_t i = 1; i < n; i++)
        x[i] = Complex(xRe[i], ioMatrix->mComplex ? xIm[i] : 0.0);
    return x;
}

// Divides the largest error in a row of Ax - b by the size of the numbers that went into it, so
// one limit suits large and small systems. For the single equation with A = 2, x = 3 and b = 4 the
// error is 2 and the result 2 / (2 * 3 + 4) = 0.2.
double relativeResidual(const TestSystem &inSystem, const std::vector<Complex> &inX,
                        const std::vector<Complex> &inB, bool inTransposed) {
    size_t n = inB.size();
    std::vector<Complex> ax(n);
    std::vector<double> rowNorm(n);
    for (const Stamp &stamp : inSystem.mStamps) {
        // Swapping row and column of each stamp multiplies by the transposed matrix without
        // building it.
        int32_t row = inTransposed ? stamp.mCol : stamp.mRow;
        int32_t col = inTransposed ? stamp.mRow : stamp.mCol;
        if (row == 0 || col == 0)
            continue;
        ax[row] += stamp.mValue * inX[col];
    }
    // Row sums of |A| from the summed entries, not from the separate stamps.
    std::vector<std::vector<Complex>> dense(n, std::vector<Complex>(n));
    // Stamps of 2 and -1.5 at one place count as 0.5, not as 3.5; the larger norm would make the
    // residual look smaller than it is.
    for (const Stamp &stamp : inSystem.mStamps)
        if (stamp.mRow != 0 && stamp.mCol != 0)
            dense[stamp.mRow][stamp.mCol] += stamp.mValue;
    double normA = 0.0, normX = 0.0, normB = 0.0, normR = 0.0;
    for (size_t i = 1; i < n; i++) {
        double sum = 0.0;
        for (size_t j = 1; j < n; j++)
            sum += std::abs(inTransposed ? dense[j][i] : dense[i][j]);
        normA = std::max(normA, sum);
        normX = std::max(normX, std::abs(inX[i]));
        normB = std::max(normB, std::abs(inB[i]));
        normR = std::max(normR, std::abs(ax[i] - inB[i]));
    }
    return normR / (normA * normX + normB);
}

// Gaussian elimination on a full matrix, meant for small systems because the work grows with the
// cube of the size. The matrix must not be singular, as the pivots are divisors.
std::vector<Complex> denseSolve(const TestSystem &inSystem, const std::vector<Complex> &inB) {
    size_t n = inB.size();
    std::vector<std::vector<Complex>> a(n, std::vector<Complex>(n));
    for (const Stamp &stamp : inSystem.mStamps)
        if (stamp.mRow != 0 && stamp.mCol != 0)
            a[stamp.mRow][stamp.mCol] += stamp.mValue;
    std::vector<Complex> b = inB;
    for (size_t k = 1; k < n; k++) {
        // Takes the largest entry left in the column as pivot. This avoids the zeros on the
        // diagonal of the source rows and keeps each factor's size at or below 1.
        size_t pivot = k;
        for (size_t i = k + 1; i < n; i++)
            if (std::abs(a[i][k]) > std::abs(a[pivot][k]))
                pivot = i;
        std::swap(a[k], a[pivot]);
        std::swap(b[k], b[pivot]);
        for (size_t i = k + 1; i < n; i++) {
            // Must be computed before the inner loop, whose first step overwrites a[i][k].
            Complex factor = a[i][k] / a[k][k];
            for (size_t j = k; j < n; j++)
                a[i][j] -= factor * a[k][j];
            b[i] -= factor * b[k];
        }
    }
    std::vector<Complex> x(n);
    // Works upwards from the last row, where one unknown is left, so the x[j] used below are
    // already known. k is unsigned, and the loop ends as it reaches the unused index 0.
    for (size_t k = n - 1; k >= 1; k--) {
        Complex sum = b[k];
        for (size_t j = k + 1; j < n; j++)
            sum -= a[k][j] * x[j];
        x[k] = sum / a[k][k];
    }
    return x;
}
