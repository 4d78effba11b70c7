// Circuit-shaped test systems for the sparse package: random modified-nodal stamps, a dense
// reference solver and residuals. The benchmark uses them too.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "sparse/sparse.h"

using Complex = std::complex<double>;

struct MatrixDeleter {
    void operator()(T_SparseMatrix *inMatrix) const { sparse_Destroy(inMatrix); }
};
using MatrixPtr = std::unique_ptr<T_SparseMatrix, MatrixDeleter>;

// A complex-capable matrix of the size, null when creation fails.
MatrixPtr createMatrix(int32_t inSize);

struct Stamp {
    int32_t mRow; // external indexes; 0 is ground
    int32_t mCol;
    Complex mValue;
};

struct CircuitShape {
    int32_t mNodes;
    int32_t mSources;   // voltage sources: a branch unknown each, a +-1 pair, no diagonal
    int32_t mCouplings; // one-sided transconductances: unsymmetric fill
    bool mComplex;
};

struct TestSystem {
    int32_t mSize = 0; // unknowns 1..mSize
    std::vector<Stamp> mStamps;
};

// Random conductances between nodes and to ground, sources tied in a tree (never a loop of
// sources), and couplings; complex systems add capacitive admittances.
TestSystem randomCircuit(const CircuitShape &inShape, uint32_t inSeed);
// The same structure with fresh random values.
void redrawValues(TestSystem &ioSystem, uint32_t inSeed);

std::vector<Complex> randomVector(int32_t inSize, bool inComplex, uint32_t inSeed);

// Links every stamp; the element pointers are kept in stamp order.
std::vector<T_SparseElement *> linkSystem(T_SparseMatrix *ioMatrix, const TestSystem &inSystem);
// Clears the matrix and adds every stamp through its pointer, as devices do.
void loadSystem(T_SparseMatrix *ioMatrix, const TestSystem &inSystem,
                const std::vector<T_SparseElement *> &inElements, bool inComplex);

// Solves through the package with vectors indexed by external index (entry 0 unused).
std::vector<Complex> solveWith(T_SparseMatrix *ioMatrix, const std::vector<Complex> &inRhs,
                               bool inTransposed);

// ||A x - b|| / (||A|| ||x|| + ||b||), infinity norms, A or its plain transpose.
double relativeResidual(const TestSystem &inSystem, const std::vector<Complex> &inX,
                        const std::vector<Complex> &inB, bool inTransposed);

// Gaussian elimination with partial pivoting on the dense matrix.
std::vector<Complex> denseSolve(const TestSystem &inSystem, const std::vector<Complex> &inB);
