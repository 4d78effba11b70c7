// Factoring with an existing order and solving. Both run over the plan, a contiguous copy of
// the ordered structure: columns of positions with their rows, the upper part also by rows.
// The factorization is left-looking, one column at a time; each column is updated either in a
// dense scatter vector (direct) or in place through its positions (indirect), and its factors
// are written back into the elements.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "sparse/internal.h"

namespace {

// Reallocates through a temporary, so a failure leaves ioVector pointing at its old block, which
// the matrix still owns and frees later. A null ioVector makes this a first allocation. New
// entries are not initialised.
template <typename T> bool growVector(T *&ioVector, int32_t inCount) {
    auto *grown = static_cast<T *>(realloc(ioVector, static_cast<size_t>(inCount) * sizeof(T)));
    if (grown == nullptr)
        return false;
    ioVector = grown;
    return true;
}

// Room for complex values, which real ones use in part.
bool growValues(void *&ioVector, int32_t inCount) {
    // Each entry has the size of a complex pair whichever number type is in use, so switching a
    // matrix between real and complex never needs a larger buffer. In real mode the doubles lie
    // packed at its start.
    void *grown = realloc(ioVector, static_cast<size_t>(inCount) * sizeof(T_SparseComplex));
    if (grown == nullptr)
        return false;
    ioVector = grown;
    return true;
}

// Makes room for inCount elements. Vectors with one entry per row or column are allocated only
// once, by mAllocatedSize; those with one entry per element grow on demand.
bool reservePlan(T_SparseMatrix *ioMatrix, int32_t inCount) {
    T_SparsePlan &plan = ioMatrix->mPlan;
    // Indexes run from 1 and the start vectors need one closing entry, hence two extra. With an
    // allocated size of 6 there are 8 entries, 0 to 7, and entry 7 closes column 6.
    int32_t lines = ioMatrix->mAllocatedSize + 2;
    if (plan.mColStart == nullptr &&
        !(growVector(plan.mColStart, lines) && growVector(plan.mDiagPos, lines) &&
          growVector(plan.mRowStart, lines) && growValues(plan.mPivots, lines)))
        return false;
    if (inCount <= plan.mCapacity)
        return true;
    // Growing by at least half keeps repeated small increases from reallocating each time: with a
    // capacity of 100, a request for 101 gives 150 and a request for 200 gives 200.
    int32_t capacity = std::max(inCount, plan.mCapacity + plan.mCapacity / 2);
    if (!(growVector(plan.mRow, capacity) && growVector(plan.mUpperCol, capacity) &&
          growVector(plan.mUpperPos, capacity) && growVector(plan.mSlots, capacity) &&
          growVector(plan.mElementAt, capacity) && growValues(plan.mValues, capacity)))
        return false;
    // The capacity changes only after every vector has grown. If one fails, the old figure still
    // holds for all of them, since the vectors already enlarged are merely longer than stated.
    plan.mCapacity = capacity;
    return true;
}

// Picks direct or indirect updating for each column, separately for real and complex arithmetic,
// from the structure alone. The plan must be built first, because the counts come from its
// positions.
void chooseUpdateModes(T_SparseMatrix *ioMatrix) {
    int32_t mode = ioMatrix->mUpdateMode;
    SPARSE_ASSERT(mode >= kSparseModeAutomatic && mode <= kSparseModeAutomaticToo);
    const T_SparsePlan &plan = ioMatrix->mPlan;
    for (int32_t k = 1; k <= ioMatrix->mSize; k++) {
        // A fixed mode overrides the estimate for both number types, so no operations are counted.
        if (mode == kSparseModeDirect || mode == kSparseModeIndirect) {
            ioMatrix->mRealDirect[k] = ioMatrix->mComplexDirect[k] = mode == kSparseModeDirect;
            continue;
        }
        // Operation counts: the column's elements, its upper part, and the updates it receives.
        int32_t elements = plan.mColStart[k + 1] - plan.mColStart[k];
        int32_t upper = plan.mDiagPos[k] - plan.mColStart[k];
        int32_t updates = 0;
        for (int32_t p = plan.mColStart[k]; p < plan.mDiagPos[k]; p++) {
            int32_t j = plan.mRow[p];
            // Column j contributes one update for each of its elements below the diagonal. With
            // start 10, diagonal at 12 and the next start at 16, that is 16 - 12 - 1 = 3.
            updates += plan.mColStart[j + 1] - plan.mDiagPos[j] - 1;
        }
        // Scattering pays off once the updates outweigh copying the column out and back. For 5
        // elements, 2 of them upper, the real limit is 15 - 4 = 11: 10 updates give 12 and choose
        // direct, 8 give 10 and choose indirect. The complex limit for the same column is 35 - 8 =
        // 27, so both cases stay indirect.
        ioMatrix->mRealDirect[k] = upper + updates > 3 * elements - 2 * upper;
        ioMatrix->mComplexDirect[k] = upper + updates > 7 * elements - 4 * upper;
    }
    ioMatrix->mModesChosen = 1;
}

// Follows the slots, which are sorted by element address, and drops each value at the position its
// slot carries. Reading elements in memory order makes the writes into the plan jump instead.
template <typename V> void loadValues(T_SparsePlan &ioPlan) {
    V *values = static_cast<V *>(ioPlan.mValues);
    for (int32_t n = 0; n < ioPlan.mCount; n++)
        values[ioPlan.mSlots[n].mPosition] = sparse_Value<V>(ioPlan.mSlots[n].mElement);
}

// The reciprocal pivots again in a dense vector, as the factorization leaves them.
template <typename V> void loadPivots(T_SparsePlan &ioPlan, int32_t inSize) {
    const V *values = static_cast<const V *>(ioPlan.mValues);
    V *pivots = static_cast<V *>(ioPlan.mPivots);
    for (int32_t k = 1; k <= inSize; k++)
        pivots[k] = values[ioPlan.mDiagPos[k]];
}

// The reverse of loadValues, along the same slots. For doubles only the real part of an element is
// written; its imaginary part stays as it was.
template <typename V> void storeValues(const T_SparsePlan &inPlan) {
    const V *values = static_cast<const V *>(inPlan.mValues);
    for (int32_t n = 0; n < inPlan.mCount; n++)
        sparse_SetValue(inPlan.mSlots[n].mElement, values[inPlan.mSlots[n].mPosition]);
}

// Computes L with its pivots and a U with unit diagonal. For rows (4, 2) and (2, 5), column 1 has
// pivot 4, kept as 0.25. In column 2 the upper factor is 2 * 0.25 = 0.5, the diagonal becomes 5 -
// 0.5 * 2 = 4, and 0.25 is stored. The plan must already contain all fill-ins, because an update
// to a row the column lacks has no place to go.
template <typename V> int32_t factorColumns(T_SparseMatrix *ioMatrix, const int32_t *inDirect) {
    T_SparsePlan &plan = ioMatrix->mPlan;
    const int32_t *colStart = plan.mColStart;
    const int32_t *diagPos = plan.mDiagPos;
    const int32_t *rows = plan.mRow;
    V *values = static_cast<V *>(plan.mValues);
    V *pivots = static_cast<V *>(plan.mPivots);
    V *work = static_cast<V *>(ioMatrix->mWork);
    int32_t *positions = ioMatrix->mPositions;
    // The values come in and the factors go out in one pass each over the elements.
    loadValues<V>(plan);
    plan.mValuesComplex = ioMatrix->mComplex;

    for (int32_t k = 1; k <= ioMatrix->mSize; k++) {
        int32_t begin = colStart[k];
        int32_t diagonal = diagPos[k];
        int32_t end = colStart[k + 1];
        V pivot;
        if (inDirect[k]) {
            // The work vector is not cleared between columns. Every row of this column is
            // overwritten here, and only those rows are read back.
            for (int32_t p = begin; p < end; p++)
                work[rows[p]] = values[p];
            // Rows must ascend: when row j is reached, the updates from all earlier columns have
            // been applied to it, so work[j] is final and can be scaled by the reciprocal pivot.
            for (int32_t p = begin; p < diagonal; p++) {
                int32_t j = rows[p];
                V factor = work[j] * pivots[j];
                values[p] = factor;
                for (int32_t q = diagPos[j] + 1; q < colStart[j + 1]; q++)
                    work[rows[q]] = work[rows[q]] - factor * values[q];
            }
            for (int32_t p = diagonal + 1; p < end; p++)
                values[p] = work[rows[p]];
            pivot = work[k];
        } else {
            // Maps each row of the column to its position in the values. Entries for other rows
            // are left over from earlier columns, so the lookup below is valid only because the
            // structure holds every row an update can reach.
            for (int32_t p = begin; p < end; p++)
                positions[rows[p]] = p;
            for (int32_t p = begin; p < diagonal; p++) {
                int32_t j = rows[p];
                V factor = values[p] * pivots[j];
                values[p] = factor;
                for (int32_t q = diagPos[j] + 1; q < colStart[j + 1]; q++) {
                    V &target = values[positions[rows[q]]];
                    target = target - factor * values[q];
                }
            }
            pivot = values[diagonal];
        }
        // A failed factorization leaves the elements with the values they were loaded with.
        if (sparse_Magnitude(pivot) <= ioMatrix->mAbsThreshold) {
            ioMatrix->mError = sparse_IsZero(pivot) ? kSparseZeroDiagonal : kSparseSmallPivot;
            // The failing step is reported in the caller's external numbering. Since mFactored
            // stays 0, a solve is refused after this return.
            ioMatrix->mSingularRow = ioMatrix->mIntToExtRowMap[k];
            ioMatrix->mSingularCol = ioMatrix->mIntToExtColMap[k];
            return ioMatrix->mError;
        }
        // The reciprocal goes to two places: the values, from which it reaches the diagonal
        // element, and the dense pivots, which later columns and the solves read.
        values[diagonal] = pivots[k] = sparse_Reciprocal(pivot);
    }
    storeValues<V>(plan);
    ioMatrix->mFactored = 1;
    ioMatrix->mError = kSparseOk;
    return kSparseOk;
}

// The real overloads ignore the imaginary vectors, so a real solve never touches those arguments.
inline void loadEntry(double &outValue, const double *inReal, const double *, int32_t inIndex) {
    outValue = inReal[inIndex];
}
inline void loadEntry(T_SparseComplex &outValue, const double *inReal, const double *inImag,
                      int32_t inIndex) {
    outValue = {inReal[inIndex], inImag[inIndex]};
}
inline void storeEntry(double inValue, double *outReal, double *, int32_t inIndex) {
    outReal[inIndex] = inValue;
}
inline void storeEntry(T_SparseComplex inValue, double *outReal, double *outImag, int32_t inIndex) {
    outReal[inIndex] = inValue.mRe;
    outImag[inIndex] = inValue.mIm;
}

// L y = b, then U x = y (U has a unit diagonal; L holds the pivots as reciprocals).
template <typename V> void substitute(const T_SparsePlan &inPlan, int32_t inSize, V *ioWork) {
    const V *values = static_cast<const V *>(inPlan.mValues);
    const V *pivots = static_cast<const V *>(inPlan.mPivots);
    for (int32_t i = 1; i <= inSize; i++) {
        V t = ioWork[i];
        // A zero entry changes nothing further down, so its column is skipped. This saves most for
        // right-hand sides that begin with zeros.
        if (sparse_IsZero(t))
            continue;
        t = t * pivots[i];
        ioWork[i] = t;
        for (int32_t q = inPlan.mDiagPos[i] + 1; q < inPlan.mColStart[i + 1]; q++)
            ioWork[inPlan.mRow[q]] = ioWork[inPlan.mRow[q]] - t * values[q];
    }
    // Runs by rows, through the positions in mUpperPos, because the upper values themselves are
    // stored by column. With the factors of rows (4, 2) and (2, 5) and b = (6, 7), the forward
    // pass gives 1.5 and (7 - 1.5 * 2) * 0.25 = 1; here x1 = 1.5 - 0.5 * 1 = 1.
    for (int32_t i = inSize; i >= 1; i--) {
        V t = ioWork[i];
        for (int32_t q = inPlan.mRowStart[i]; q < inPlan.mRowStart[i + 1]; q++)
            t = t - values[inPlan.mUpperPos[q]] * ioWork[inPlan.mUpperCol[q]];
        ioWork[i] = t;
    }
}

// U' y = b, then L' x = y: plain transpose, not conjugated.
template <typename V>
void substituteTransposed(const T_SparsePlan &inPlan, int32_t inSize, V *ioWork) {
    const V *values = static_cast<const V *>(inPlan.mValues);
    const V *pivots = static_cast<const V *>(inPlan.mPivots);
    for (int32_t i = 1; i <= inSize; i++) {
        V t = ioWork[i];
        if (sparse_IsZero(t))
            continue;
        for (int32_t q = inPlan.mRowStart[i]; q < inPlan.mRowStart[i + 1]; q++)
            ioWork[inPlan.mUpperCol[q]] =
                ioWork[inPlan.mUpperCol[q]] - values[inPlan.mUpperPos[q]] * t;
    }
    for (int32_t i = inSize; i >= 1; i--) {
        V t = ioWork[i];
        for (int32_t q = inPlan.mDiagPos[i] + 1; q < inPlan.mColStart[i + 1]; q++)
            t = t - ioWork[inPlan.mRow[q]] * values[q];
        // The pivot belongs to L, so in the transposed solve it is applied in this second pass,
        // after the known terms have been subtracted.
        ioWork[i] = t * pivots[i];
    }
}

template <typename V>
void solve(T_SparseMatrix *ioMatrix, bool inTransposed, const double *inRhs, double *outSolution,
           const double *inImagRhs, double *outImagSolution) {
    // One buffer serves both number types, so its contents must match V before they are read. If
    // the mode was switched after factoring, the elements still hold the factors and a reload is
    // enough.
    if (ioMatrix->mPlan.mValuesComplex != ioMatrix->mComplex)
        sparse_LoadPlanValues(ioMatrix, ioMatrix->mComplex);
    V *work = static_cast<V *>(ioMatrix->mWork);
    int32_t size = ioMatrix->mSize;
    // The right-hand side is indexed by equation and the solution by unknown. Transposing
    // exchanges the two roles, and so the row and column maps.
    const int32_t *from = inTransposed ? ioMatrix->mIntToExtColMap : ioMatrix->mIntToExtRowMap;
    const int32_t *to = inTransposed ? ioMatrix->mIntToExtRowMap : ioMatrix->mIntToExtColMap;
    // The whole right-hand side is copied into the work vector before any result is written, so
    // the solution may overwrite the right-hand side array.
    for (int32_t i = 1; i <= size; i++)
        loadEntry(work[i], inRhs, inImagRhs, from[i]);
    if (inTransposed)
        substituteTransposed(ioMatrix->mPlan, size, work);
    else
        substitute(ioMatrix->mPlan, size, work);
    for (int32_t i = 1; i <= size; i++)
        storeEntry(work[i], outSolution, outImagSolution, to[i]);
}

void solveEither(T_SparseMatrix *ioMatrix, bool inTransposed, const double *inRhs,
                 double *outSolution, const double *inImagRhs, double *outImagSolution) {
    SPARSE_ASSERT(ioMatrix != nullptr && ioMatrix->mCheckWord == kSparseCheckWord &&
                  ioMatrix->mError <= kSparseSmallPivot && ioMatrix->mFactored &&
                  !ioMatrix->mNeedsOrdering);
    if (ioMatrix->mComplex)
        solve<T_SparseComplex>(ioMatrix, inTransposed, inRhs, outSolution, inImagRhs,
                               outImagSolution);
    else
        solve<double>(ioMatrix, inTransposed, inRhs, outSolution, inImagRhs, outImagSolution);
}

} // namespace

// Lays the columns out one after another in list order. The lists must ascend by row, because the
// positions before the diagonal are taken as the upper part everywhere else.
bool sparse_BuildPlan(T_SparseMatrix *ioMatrix) {
    int32_t size = ioMatrix->mSize;
    if (!reservePlan(ioMatrix, ioMatrix->mElements))
        return false;
    T_SparsePlan &plan = ioMatrix->mPlan;
    int32_t position = 0;
    for (int32_t k = 1; k <= size; k++) {
        plan.mColStart[k] = position;
        plan.mDiagPos[k] = -1;
        for (T_SparseElement *e = ioMatrix->mFirstInCol[k]; e != nullptr; e = e->mNextInCol) {
            if (e->mRow == k)
                plan.mDiagPos[k] = position;
            plan.mRow[position] = e->mRow;
            // The slots get sorted by address later, so each carries its position; mElementAt
            // keeps the column order.
            plan.mSlots[position] = {e, position};
            plan.mElementAt[position] = e;
            position++;
        }
        // Every step of a completed ordering left its pivot on the diagonal.
        SPARSE_ASSERT(plan.mDiagPos[k] >= 0);
    }
    plan.mColStart[size + 1] = position;
    plan.mCount = position;

    // The upper part again, row by row: a counting sort of the upper positions by row.
    std::fill(plan.mRowStart, plan.mRowStart + size + 2, 0);
    // Counts are stored one row ahead so that the running sum turns them into starts. With 3 rows
    // holding 2, 1 and 0 upper elements, entries 2 to 4 become 2, 1, 0 and then 2, 3, 3: row 1
    // takes 0 to 1, row 2 takes 2, row 3 is empty.
    for (int32_t k = 1; k <= size; k++)
        for (int32_t p = plan.mColStart[k]; p < plan.mDiagPos[k]; p++)
            plan.mRowStart[plan.mRow[p] + 1]++;
    plan.mRowStart[1] = 0;
    for (int32_t i = 1; i <= size; i++)
        plan.mRowStart[i + 1] += plan.mRowStart[i];
    // Borrows mPositions as the write cursor of each row. The factorization fills in the entries
    // it needs for each column, so nothing is lost.
    int32_t *next = ioMatrix->mPositions;
    std::copy(plan.mRowStart, plan.mRowStart + size + 1, next);
    for (int32_t k = 1; k <= size; k++) {
        for (int32_t p = plan.mColStart[k]; p < plan.mDiagPos[k]; p++) {
            int32_t q = next[plan.mRow[p]]++;
            plan.mUpperCol[q] = k;
            plan.mUpperPos[q] = p;
        }
    }
    // Uses std::less because the elements come from separate blocks, and the plain operator does
    // not guarantee an order between unrelated pointers.
    std::sort(plan.mSlots, plan.mSlots + position,
              [](const T_SparsePlanSlot &inA, const T_SparsePlanSlot &inB) {
                  return std::less<const T_SparseElement *>()(inA.mElement, inB.mElement);
              });
    sparse_LoadPlanValues(ioMatrix, ioMatrix->mComplex);
    plan.mValid = 1;
    // The update modes follow the new structure.
    ioMatrix->mModesChosen = 0;
    return true;
}

// Compares identity, not values: the same elements, in the same columns, with the same rows.
// Diagonal positions and the row-wise upper part follow from these, so they need no check of their
// own.
bool sparse_PlanStillFits(const T_SparseMatrix *inMatrix) {
    const T_SparsePlan &plan = inMatrix->mPlan;
    if (plan.mCount == 0 || plan.mElementAt == nullptr)
        return false;
    int32_t position = 0;
    for (int32_t k = 1; k <= inMatrix->mSize; k++) {
        if (plan.mColStart[k] != position)
            return false;
        for (const T_SparseElement *e = inMatrix->mFirstInCol[k]; e != nullptr;
             e = e->mNextInCol, position++)
            if (position >= plan.mCount || plan.mElementAt[position] != e ||
                plan.mRow[position] != e->mRow)
                return false;
    }
    // Catches a matrix with fewer elements than the plan, which passes all the comparisons above.
    return position == plan.mCount;
}

void sparse_LoadPlanValues(T_SparseMatrix *ioMatrix, bool inComplex) {
    if (inComplex) {
        loadValues<T_SparseComplex>(ioMatrix->mPlan);
        loadPivots<T_SparseComplex>(ioMatrix->mPlan, ioMatrix->mSize);
    } else {
        loadValues<double>(ioMatrix->mPlan);
        loadPivots<double>(ioMatrix->mPlan, ioMatrix->mSize);
    }
    ioMatrix->mPlan.mValuesComplex = inComplex;
}

int32_t sparse_Factor(T_SparseMatrix *ioMatrix) {
    SPARSE_ASSERT_FACTORABLE(ioMatrix);
    if (ioMatrix->mNeedsOrdering)
        return sparse_OrderAndFactor(ioMatrix, nullptr, nullptr, 0.001, ioMatrix->mAbsThreshold, 1);
    // Modes are chosen once per structure and kept while only values change; building a plan
    // clears the flag.
    if (!ioMatrix->mModesChosen)
        chooseUpdateModes(ioMatrix);
    if (ioMatrix->mComplex)
        return sparse_FactorComplex(ioMatrix);
    return factorColumns<double>(ioMatrix, ioMatrix->mRealDirect);
}

// Checks nothing itself: the ordering, the plan and mComplexDirect must already be in place, as
// sparse_Factor ensures before calling it.
int32_t sparse_FactorComplex(T_SparseMatrix *ioMatrix) {
    return factorColumns<T_SparseComplex>(ioMatrix, ioMatrix->mComplexDirect);
}

void sparse_Solve(T_SparseMatrix *ioMatrix, const double *inRhs, double *outSolution,
                  const double *inImagRhs, double *outImagSolution) {
    solveEither(ioMatrix, false, inRhs, outSolution, inImagRhs, outImagSolution);
}

void sparse_SolveTransposed(T_SparseMatrix *ioMatrix, const double *inRhs, double *outSolution,
                            const double *inImagRhs, double *outImagSolution) {
    solveEither(ioMatrix, true, inRhs, outSolution, inImagRhs, outImagSolution);
}
