// Sparse matrix package: a general sparse LU solver with Markowitz pivoting over real or complex
// values, for the circuit's modified-nodal matrix. Devices take a pointer to every element they
// stamp once, at link time, and add into it on every load; so an element never moves in memory
// and is never freed before the whole matrix is destroyed.
//
// Index spaces: external indexes are the kernel's unknowns (0 is ground, which maps to the
// dummy element mGround); internal indexes 1..size are positions in the factored matrix. An
// external index gets the next free internal index the first time it is used as a row or a
// column, for both its row and its column, until pivoting exchanges rows or columns.
//
// Calling order: create, link every element (sparse_GetElement), then per load: clear, add
// values through the element pointers, factor (or order and factor), solve as often as needed;
// strip fill-ins when a fresh ordering is wanted; destroy when the circuit is closed. Calls out
// of that order are programming errors: the package reports them and ends the process.
#pragma once

#include <cstdint>

// Result codes: the matrix's mError and the result of ordering and factoring. Codes from
// kSparseZeroDiagonal up are fatal until sparse_Clear.
constexpr int32_t kSparseOk = 0;
constexpr int32_t kSparseSmallPivot = 1; // a pivot was not above the absolute threshold
constexpr int32_t kSparseZeroDiagonal = 2;
constexpr int32_t kSparseSingular = 3;
constexpr int32_t kSparseNoMemory = 4;
constexpr int32_t kSparseBadCall = 5; // size not positive at creation

constexpr uint32_t kSparseCheckWord = 0x772773;

// Column update modes of sparse_Factor (T_SparseMatrix::mUpdateMode).
constexpr int32_t kSparseModeAutomatic = 0;
constexpr int32_t kSparseModeDirect = 1;
constexpr int32_t kSparseModeIndirect = 2;
constexpr int32_t kSparseModeAutomaticToo = 3;

// One non-zero. The values come first: devices write through the element's address.
// After factorization a diagonal element holds the reciprocal of its pivot, an element right
// of the diagonal the upper factor scaled by the reciprocal pivot of its row, an element below
// the diagonal the lower factor.
struct T_SparseElement {
    double mReal;
    double mImag; // kept 0 while the matrix is real
    int32_t mRow; // current internal row; 0 marks a fill-in while fill-ins are stripped
    int32_t mCol; // current internal column
    T_SparseElement *mNextInRow; // columns ascending
    T_SparseElement *mNextInCol; // rows ascending
};

struct T_SparseBlock;
struct T_SparseFillinBlock;

// One element of the plan: the plan keeps them in the order of their addresses, so that passes
// over every element run through memory in order.
struct T_SparsePlanSlot {
    T_SparseElement *mElement;
    int32_t mPosition; // where its value lies in the columns
};

// Contiguous copy of the factored structure, column by column, built by each completed
// ordering: refactoring and solving run over these arrays instead of chasing the element lists.
// The elements stay the matrix's values: the factorization writes every factor back into them.
struct T_SparsePlan {
    int32_t mValid;         // always while the matrix needs no ordering
    int32_t mValuesComplex; // whether mValues and mPivots hold complex pairs
    int32_t mCount;         // positions: elements in the matrix
    int32_t mCapacity;
    int32_t *mColStart; // by internal column, size + 2 entries: first position of the column
    int32_t *mDiagPos;  // by internal column: position of its diagonal element
    void *mPivots;      // by internal column: reciprocal pivot, also at the diagonal's position
    int32_t *mRow;      // by position: internal row
    void *mValues;      // by position: double, or complex pair, factor values
    int32_t *mRowStart; // by internal row, size + 2 entries: first upper entry of the row
    int32_t *mUpperCol; // by upper entry, rows then columns ascending: internal column
    int32_t *mUpperPos; // by upper entry: its position
    T_SparsePlanSlot *mSlots;
    T_SparseElement **mElementAt; // by position: its element, to recognise an unchanged structure
};

struct T_SparseMatrix {
    double mAbsThreshold;
    int32_t mAllocatedSize;
    int32_t mAllocatedExtSize;
    int32_t mComplex;
    int32_t mCurrentSize; // internal indexes handed out so far
    T_SparseElement **mDiag;
    int32_t *mComplexDirect; // by internal column: factor with a dense scatter vector
    int32_t *mRealDirect;
    int32_t mElements; // fill-ins included
    int32_t mError;
    int32_t mExtSize; // largest external index seen
    int32_t *mExtToIntColMap;
    int32_t *mExtToIntRowMap;
    int32_t mFactored;
    int32_t mFillins; // created since the last strip
    T_SparseElement **mFirstInCol;
    T_SparseElement **mFirstInRow;
    uint32_t mCheckWord;
    void *mWork;            // 2 * (size + 1) doubles: scatter vector of factoring and solving
    int32_t mWorkAllocated; // Markowitz vectors, mode flags and work vectors exist
    int32_t *mIntToExtColMap;
    int32_t *mIntToExtRowMap;
    int32_t *mMarkowitzRow;
    int32_t *mMarkowitzCol;
    int32_t *mMarkowitzProd; // size + 2 entries: the last serves the searches
    int32_t mNeedsOrdering;
    int32_t mModesChosen;
    int32_t mPreviousComplex;
    double mRelThreshold;
    int32_t mRowsLinked;
    int32_t mSingularCol;
    int32_t mSingularRow;
    int32_t mSingletons;
    int32_t mSize;
    T_SparseElement mGround; // row or column 0: written freely, never part of a list
    int32_t mUpdateMode;     // kSparseMode*, read once by the first sparse_Factor
    int32_t *mPositions;     // by internal row: position in the column of an indirect update
    // Ordering: by internal column, the link that holds the first element at or below the
    // current step (the column's rows above it come first); by internal row, the element of the
    // column being eliminated into; and room for the pivot's row and column.
    T_SparseElement ***mActiveInCol;
    T_SparseElement **mScatter;
    T_SparseElement **mScratch; // 2 * (size + 1)

    // Storage: elements and fill-ins are carved from blocks; every block is on mBlocks.
    T_SparseBlock *mBlocks;
    T_SparseElement *mNextElement;
    int32_t mElementsLeft;
    T_SparseFillinBlock *mFirstFillinBlock;
    T_SparseFillinBlock *mFillinBlock; // the one fill-ins are taken from
    int32_t mFillinsLeft;

    T_SparsePlan mPlan;
};

// Structure and building.
T_SparseMatrix *sparse_Create(int32_t inSize, int32_t inComplexCapable, int32_t *outError);
void sparse_Destroy(T_SparseMatrix *ioMatrix);
void sparse_SetReal(T_SparseMatrix *ioMatrix);
void sparse_SetComplex(T_SparseMatrix *ioMatrix);
void sparse_Clear(T_SparseMatrix *ioMatrix);
T_SparseElement *sparse_GetElement(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol);
T_SparseElement *sparse_FindElement(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol);
void sparse_WhereSingular(T_SparseMatrix *inMatrix, int32_t *outRow, int32_t *outCol);
void sparse_StripFillins(T_SparseMatrix *ioMatrix);
// Per external row i, the sum over the row of |a_ij * x_j| of the loaded matrix: the size of
// the terms that a residual of the row adds up, which bounds the rounding it can carry. The
// vectors have an entry per external index; 0 without touching them once the matrix is factored
// (its elements then hold factors).
int32_t sparse_RowMagnitudes(const T_SparseMatrix *inMatrix, const double *inX, double *outSums);

// Factorization and solution. Vectors are indexed by external index; entry 0 is neither read
// nor written.
int32_t sparse_OrderAndFactor(T_SparseMatrix *ioMatrix, const double *inRhs,
                              const double *inImagRhs, double inRelThreshold, double inAbsThreshold,
                              int32_t inDiagPivoting);
int32_t sparse_Factor(T_SparseMatrix *ioMatrix);
int32_t sparse_FactorComplex(T_SparseMatrix *ioMatrix); // complex pass of sparse_Factor
void sparse_PreorderMNA(T_SparseMatrix *ioMatrix);
void sparse_Solve(T_SparseMatrix *ioMatrix, const double *inRhs, double *outSolution,
                  const double *inImagRhs, double *outImagSolution);
void sparse_SolveTransposed(T_SparseMatrix *ioMatrix, const double *inRhs, double *outSolution,
                            const double *inImagRhs, double *outImagSolution);

// Whether an external index is an analog quantity unknown: a zero or missing pivot on its row
// is replaced by the absolute threshold instead of making the matrix singular.
bool sparse_IsQuantityUnknown(int32_t inExternalIndex);
// Replaces the quantity test (tests give their own); null restores the circuit's.
void sparse_SetQuantityTest(bool (*inTest)(int32_t inExternalIndex));
// The circuit's test, which the solver registers at start-up; until then no unknown is one.
void sparse_SetCircuitQuantityTest(bool (*inTest)(int32_t inExternalIndex));
