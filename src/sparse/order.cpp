// Markowitz ordering: the staged pivot search (singletons, diagonal, whole sub-matrix) under
// relative and absolute thresholds, row and column exchanges, and the right-looking elimination
// that creates the fill-ins. Also the pre-ordering that puts the unit pairs of voltage sources
// and inductor branches on the diagonal.
//
// While a matrix is being ordered its lists are kept in a cheaper shape: every column holds its
// rows above the current step first, then the others in any order, found from the column's
// active link; rows are in any order. An exchange then only relabels the elements of the two
// lines. Where the pivot search depends on list order (the neighbours of a diagonal, the order
// in which the whole sub-matrix is visited and in which fill-ins are created) the order is
// recovered from the indexes, so the pivots are those of sorted lists. When the ordering ends
// every list is sorted again.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "sparse/internal.h"

namespace {

constexpr int32_t kLargestShort = 32767;
constexpr int32_t kLargestProduct = INT32_MAX;
constexpr int32_t kTiesMultiplier = 5;

int32_t markowitzProduct(int32_t inRowCount, int32_t inColCount) {
    if ((inRowCount > kLargestShort && inColCount != 0) ||
        (inColCount > kLargestShort && inRowCount != 0)) {
        double product = static_cast<double>(inRowCount) * inColCount;
        return product >= kLargestProduct ? kLargestProduct : static_cast<int32_t>(product);
    }
    return inRowCount * inColCount;
}

void recomputeProduct(T_SparseMatrix *ioMatrix, int32_t inIndex) {
    ioMatrix->mMarkowitzProd[inIndex] =
        markowitzProduct(ioMatrix->mMarkowitzRow[inIndex], ioMatrix->mMarkowitzCol[inIndex]);
}

// Keeps the singleton count right when a product changes between zero and non-zero.
void adjustSingletons(T_SparseMatrix *ioMatrix, int32_t inOldProduct, int32_t inNewProduct) {
    if ((inOldProduct == 0) != (inNewProduct == 0))
        ioMatrix->mSingletons += inOldProduct == 0 ? -1 : 1;
}

template <typename T> bool allocateMissing(T *&ioVector, int32_t inCount) {
    if (ioVector == nullptr)
        ioVector = static_cast<T *>(calloc(static_cast<size_t>(inCount), sizeof(T)));
    return ioVector != nullptr;
}

bool allocateOrderingVectors(T_SparseMatrix *ioMatrix) {
    if (ioMatrix->mWorkAllocated)
        return true;
    int32_t n = ioMatrix->mAllocatedSize + 1;
    bool done =
        allocateMissing(ioMatrix->mMarkowitzRow, n) &&
        allocateMissing(ioMatrix->mMarkowitzCol, n) &&
        allocateMissing(ioMatrix->mMarkowitzProd, n + 1) &&
        allocateMissing(ioMatrix->mRealDirect, n) && allocateMissing(ioMatrix->mComplexDirect, n) &&
        allocateMissing(ioMatrix->mPositions, n) && allocateMissing(ioMatrix->mActiveInCol, n) &&
        allocateMissing(ioMatrix->mScatter, n) && allocateMissing(ioMatrix->mScratch, 2 * n);
    if (done && ioMatrix->mWork == nullptr)
        ioMatrix->mWork = malloc(static_cast<size_t>(n) * sizeof(T_SparseComplex));
    if (!done || ioMatrix->mWork == nullptr) {
        ioMatrix->mError = kSparseNoMemory;
        return false;
    }
    ioMatrix->mWorkAllocated = 1;
    return true;
}

void recordSingular(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol, int32_t inError) {
    ioMatrix->mError = inError;
    ioMatrix->mSingularRow = ioMatrix->mIntToExtRowMap[inRow];
    ioMatrix->mSingularCol = ioMatrix->mIntToExtColMap[inCol];
}

T_SparseElement *firstActiveInCol(const T_SparseMatrix *inMatrix, int32_t inCol) {
    return *inMatrix->mActiveInCol[inCol];
}

// The row's elements at or right of the step, other than the one in column inSkip; each is
// passed to inVisit until it returns true. The element it stopped at, or null.
template <typename F>
T_SparseElement *findInActiveRow(const T_SparseMatrix *inMatrix, int32_t inRow, int32_t inStep,
                                 int32_t inSkip, F inVisit) {
    for (T_SparseElement *e = inMatrix->mFirstInRow[inRow]; e != nullptr; e = e->mNextInRow)
        if (e->mCol >= inStep && e->mCol != inSkip && inVisit(e))
            return e;
    return nullptr;
}

T_SparseElement *anyActiveInRow(const T_SparseMatrix *inMatrix, int32_t inRow, int32_t inStep,
                                int32_t inSkip) {
    return findInActiveRow(inMatrix, inRow, inStep, inSkip, [](T_SparseElement *) { return true; });
}

T_SparseElement *anyActiveInCol(const T_SparseMatrix *inMatrix, int32_t inCol, int32_t inSkip) {
    for (T_SparseElement *e = firstActiveInCol(inMatrix, inCol); e != nullptr; e = e->mNextInCol)
        if (e->mRow != inSkip)
            return e;
    return nullptr;
}

// For an index at or after the step.
T_SparseElement *findDiagonal(const T_SparseMatrix *inMatrix, int32_t inIndex) {
    for (T_SparseElement *e = firstActiveInCol(inMatrix, inIndex); e != nullptr; e = e->mNextInCol)
        if (e->mRow == inIndex)
            return e;
    return nullptr;
}

// Largest magnitude in the element's column, among rows from the step on, the element's excluded.
double offPivotMaximum(const T_SparseMatrix *inMatrix, const T_SparseElement *inElement) {
    double largest = 0.0;
    for (T_SparseElement *e = firstActiveInCol(inMatrix, inElement->mCol); e != nullptr;
         e = e->mNextInCol)
        if (e != inElement)
            largest = std::max(largest, sparse_ElementMagnitude(e));
    return largest;
}

bool acceptable(const T_SparseMatrix *inMatrix, const T_SparseElement *inElement) {
    double magnitude = sparse_ElementMagnitude(inElement);
    return magnitude > inMatrix->mAbsThreshold &&
           magnitude > inMatrix->mRelThreshold * offPivotMaximum(inMatrix, inElement);
}

void startActiveLinks(T_SparseMatrix *ioMatrix) {
    for (int32_t i = 1; i <= ioMatrix->mSize; i++)
        ioMatrix->mActiveInCol[i] = &ioMatrix->mFirstInCol[i];
}

// Markowitz counts of the sub-matrix from the step on; a non-zero right-hand side counts as an
// element of its row.
void countMarkowitz(T_SparseMatrix *ioMatrix, const double *inRhs, const double *inImagRhs,
                    int32_t inStep) {
    ioMatrix->mSingletons = 0;
    for (int32_t i = inStep; i <= ioMatrix->mSize; i++) {
        int32_t rowCount = -1;
        findInActiveRow(ioMatrix, i, inStep, 0, [&rowCount](T_SparseElement *) {
            rowCount++;
            return false;
        });
        int32_t external = ioMatrix->mIntToExtRowMap[i];
        if ((inRhs != nullptr && inRhs[external] != 0.0) ||
            (inImagRhs != nullptr && inImagRhs[external] != 0.0))
            rowCount++;
        int32_t colCount = -1;
        for (T_SparseElement *e = firstActiveInCol(ioMatrix, i); e != nullptr; e = e->mNextInCol)
            colCount++;
        ioMatrix->mMarkowitzRow[i] = rowCount;
        ioMatrix->mMarkowitzCol[i] = colCount;
        recomputeProduct(ioMatrix, i);
        if (ioMatrix->mMarkowitzProd[i] == 0)
            ioMatrix->mSingletons++;
    }
}

// A row or a column with one element left in the sub-matrix gives a pivot without fill. A zero
// product means a count of 0: the line's one element is the candidate.
T_SparseElement *searchSingletons(T_SparseMatrix *ioMatrix, int32_t inStep) {
    int32_t *product = ioMatrix->mMarkowitzProd;
    int32_t last = ioMatrix->mSize + 1; // stands for the step itself, which is tried first
    product[last] = product[inStep];
    int32_t tries = ioMatrix->mSingletons--;
    int32_t position = last;
    for (; tries > 0; tries--, position--) {
        while (position >= inStep && product[position] != 0)
            position--;
        if (position < inStep)
            break;
        int32_t i = position == last ? inStep : position;
        T_SparseElement *diagonal = ioMatrix->mDiag[i];
        if (diagonal != nullptr) {
            if (acceptable(ioMatrix, diagonal))
                return diagonal;
            continue;
        }
        if (ioMatrix->mMarkowitzCol[i] == 0) {
            T_SparseElement *e = firstActiveInCol(ioMatrix, i);
            if (e == nullptr)
                break;
            if (acceptable(ioMatrix, e))
                return e;
            if (ioMatrix->mMarkowitzRow[i] != 0)
                continue;
        }
        T_SparseElement *e = anyActiveInRow(ioMatrix, i, inStep, 0);
        if (e == nullptr)
            break;
        if (acceptable(ioMatrix, e))
            return e;
    }
    ioMatrix->mSingletons++;
    return nullptr;
}

// A diagonal whose product is 1 has one neighbour in its row and one in its column; these are
// "next to the diagonal" when they lie right of and below it, and otherwise, when neither does,
// wherever they lie.
bool diagonalDominatesItsPair(const T_SparseMatrix *inMatrix, const T_SparseElement *inDiagonal,
                              int32_t inStep) {
    int32_t i = inDiagonal->mRow;
    T_SparseElement *inRow = anyActiveInRow(inMatrix, i, inStep, i);
    T_SparseElement *inCol = anyActiveInCol(inMatrix, i, i);
    T_SparseElement *nextInRow = inRow != nullptr && inRow->mCol > i ? inRow : nullptr;
    T_SparseElement *nextInCol = inCol != nullptr && inCol->mRow > i ? inCol : nullptr;
    if (nextInRow != nullptr || nextInCol != nullptr) {
        inRow = nextInRow;
        inCol = nextInCol;
    }
    return inRow != nullptr && inCol != nullptr && inRow->mCol == inCol->mRow &&
           sparse_ElementMagnitude(inDiagonal) >=
               std::max(sparse_ElementMagnitude(inRow), sparse_ElementMagnitude(inCol));
}

// Takes the diagonal with the smallest product; a diagonal with exactly one symmetric pair of
// smaller neighbours is taken at once.
T_SparseElement *searchDiagonalQuickly(T_SparseMatrix *ioMatrix, int32_t inStep) {
    int32_t *product = ioMatrix->mMarkowitzProd;
    int32_t last = ioMatrix->mSize + 1;
    product[last] = product[inStep];
    int32_t minimum = kLargestProduct;
    T_SparseElement *choice = nullptr;
    for (int32_t position = last; position >= inStep; position--) {
        if (product[position] >= minimum)
            continue;
        int32_t i = position == last ? inStep : position;
        T_SparseElement *diagonal = ioMatrix->mDiag[i];
        if (diagonal == nullptr || sparse_ElementMagnitude(diagonal) <= ioMatrix->mAbsThreshold)
            continue;
        if (product[position] == 1 && diagonalDominatesItsPair(ioMatrix, diagonal, inStep))
            return diagonal;
        choice = diagonal;
        minimum = product[position];
    }
    if (choice != nullptr && sparse_ElementMagnitude(choice) <=
                                 ioMatrix->mRelThreshold * offPivotMaximum(ioMatrix, choice))
        return nullptr;
    return choice;
}

// Candidate bookkeeping shared by the careful searches: the smallest product wins, a tie goes
// to the better conditioned candidate, and too many ties end the search.
struct T_PivotChoice {
    T_SparseElement *mElement = nullptr;
    int32_t mMinimum = kLargestProduct;
    int32_t mTies = 0;
    double mRatio = 0.0;

    // True when the search should stop at once.
    bool offer(T_SparseElement *inElement, int32_t inProduct, double inRatio) {
        if (inProduct < mMinimum) {
            mElement = inElement;
            mMinimum = inProduct;
            mTies = 0;
            mRatio = inRatio;
            return false;
        }
        mTies++;
        if (inRatio < mRatio) {
            mElement = inElement;
            mRatio = inRatio;
        }
        return mTies >= static_cast<int64_t>(kTiesMultiplier) * mMinimum;
    }
};

T_SparseElement *searchDiagonalCarefully(T_SparseMatrix *ioMatrix, int32_t inStep) {
    int32_t *product = ioMatrix->mMarkowitzProd;
    int32_t last = ioMatrix->mSize + 1;
    product[last] = product[inStep];
    T_PivotChoice choice;
    for (int32_t position = last; position > inStep; position--) {
        if (product[position] > choice.mMinimum)
            continue;
        int32_t i = position == last ? inStep : position;
        T_SparseElement *diagonal = ioMatrix->mDiag[i];
        if (diagonal == nullptr)
            continue;
        double magnitude = sparse_ElementMagnitude(diagonal);
        if (magnitude <= ioMatrix->mAbsThreshold)
            continue;
        double largest = offPivotMaximum(ioMatrix, diagonal);
        if (magnitude <= ioMatrix->mRelThreshold * largest)
            continue;
        if (choice.offer(diagonal, product[position], largest / magnitude))
            break;
    }
    return choice.mElement;
}

// Visits the columns from the step on, each from its top row down.
T_SparseElement *searchWholeMatrix(T_SparseMatrix *ioMatrix, int32_t inStep) {
    T_PivotChoice choice;
    T_SparseElement *largestElement = nullptr;
    double largestMagnitude = 0.0;
    T_SparseElement **column = ioMatrix->mScratch;
    for (int32_t col = inStep; col <= ioMatrix->mSize; col++) {
        int32_t count = 0;
        double columnLargest = 0.0;
        for (T_SparseElement *e = firstActiveInCol(ioMatrix, col); e != nullptr;
             e = e->mNextInCol) {
            column[count++] = e;
            columnLargest = std::max(columnLargest, sparse_ElementMagnitude(e));
        }
        if (columnLargest == 0.0)
            continue;
        std::sort(column, column + count,
                  [](const T_SparseElement *inA, const T_SparseElement *inB) {
                      return inA->mRow < inB->mRow;
                  });
        for (int32_t n = 0; n < count; n++) {
            T_SparseElement *e = column[n];
            double magnitude = sparse_ElementMagnitude(e);
            if (magnitude > largestMagnitude) {
                largestElement = e;
                largestMagnitude = magnitude;
            }
            int32_t product =
                markowitzProduct(ioMatrix->mMarkowitzRow[e->mRow], ioMatrix->mMarkowitzCol[col]);
            if (product <= choice.mMinimum && magnitude > ioMatrix->mRelThreshold * columnLargest &&
                magnitude > ioMatrix->mAbsThreshold &&
                choice.offer(e, product, columnLargest / magnitude))
                return choice.mElement;
        }
    }
    if (choice.mElement != nullptr)
        return choice.mElement;
    if (largestMagnitude != 0.0) {
        ioMatrix->mError = kSparseSmallPivot;
        return largestElement;
    }
    ioMatrix->mError = kSparseSingular;
    return nullptr;
}

T_SparseElement *searchForPivot(T_SparseMatrix *ioMatrix, int32_t inStep, bool inDiagPivoting) {
    if (ioMatrix->mSingletons > 0) {
        if (T_SparseElement *pivot = searchSingletons(ioMatrix, inStep))
            return pivot;
    }
    if (inDiagPivoting) {
        if (inStep == ioMatrix->mSize)
            return ioMatrix->mDiag[inStep];
        if (T_SparseElement *pivot = searchDiagonalQuickly(ioMatrix, inStep))
            return pivot;
        if (T_SparseElement *pivot = searchDiagonalCarefully(ioMatrix, inStep))
            return pivot;
    }
    return searchWholeMatrix(ioMatrix, inStep);
}

void swapMapEntries(int32_t *ioIntToExt, int32_t *ioExtToInt, int32_t inA, int32_t inB) {
    std::swap(ioIntToExt[inA], ioIntToExt[inB]);
    ioExtToInt[ioIntToExt[inA]] = inA;
    ioExtToInt[ioIntToExt[inB]] = inB;
}

void exchangeRows(T_SparseMatrix *ioMatrix, int32_t inA, int32_t inB) {
    for (T_SparseElement *e = ioMatrix->mFirstInRow[inA]; e != nullptr; e = e->mNextInRow)
        e->mRow = inB;
    for (T_SparseElement *e = ioMatrix->mFirstInRow[inB]; e != nullptr; e = e->mNextInRow)
        e->mRow = inA;
    std::swap(ioMatrix->mFirstInRow[inA], ioMatrix->mFirstInRow[inB]);
    std::swap(ioMatrix->mMarkowitzRow[inA], ioMatrix->mMarkowitzRow[inB]);
    swapMapEntries(ioMatrix->mIntToExtRowMap, ioMatrix->mExtToIntRowMap, inA, inB);
}

// Also used by the pre-ordering, before any ordering vector exists. An active link that was the
// head of its column becomes the head of the column's new place.
void exchangeCols(T_SparseMatrix *ioMatrix, int32_t inA, int32_t inB) {
    T_SparseElement **heads = ioMatrix->mFirstInCol;
    for (T_SparseElement *e = heads[inA]; e != nullptr; e = e->mNextInCol)
        e->mCol = inB;
    for (T_SparseElement *e = heads[inB]; e != nullptr; e = e->mNextInCol)
        e->mCol = inA;
    std::swap(heads[inA], heads[inB]);
    if (T_SparseElement ***active = ioMatrix->mActiveInCol) {
        T_SparseElement **activeA = active[inA] == &heads[inA] ? &heads[inB] : active[inA];
        T_SparseElement **activeB = active[inB] == &heads[inB] ? &heads[inA] : active[inB];
        active[inA] = activeB;
        active[inB] = activeA;
    }
    if (ioMatrix->mMarkowitzCol != nullptr)
        std::swap(ioMatrix->mMarkowitzCol[inA], ioMatrix->mMarkowitzCol[inB]);
    swapMapEntries(ioMatrix->mIntToExtColMap, ioMatrix->mExtToIntColMap, inA, inB);
}

void movePivot(T_SparseMatrix *ioMatrix, T_SparseElement *inPivot, int32_t inStep) {
    int32_t row = inPivot->mRow;
    int32_t col = inPivot->mCol;
    int32_t *product = ioMatrix->mMarkowitzProd;
    if (row == inStep && col == inStep)
        return;
    if (row == col) {
        exchangeRows(ioMatrix, inStep, row);
        exchangeCols(ioMatrix, inStep, row);
        std::swap(product[inStep], product[row]);
        std::swap(ioMatrix->mDiag[inStep], ioMatrix->mDiag[row]);
        return;
    }
    int32_t oldStepProduct = product[inStep];
    if (row != inStep) {
        int32_t old = product[row];
        exchangeRows(ioMatrix, inStep, row);
        recomputeProduct(ioMatrix, row);
        adjustSingletons(ioMatrix, old, product[row]);
    }
    if (col != inStep) {
        int32_t old = product[col];
        exchangeCols(ioMatrix, inStep, col);
        recomputeProduct(ioMatrix, col);
        adjustSingletons(ioMatrix, old, product[col]);
        ioMatrix->mDiag[col] = findDiagonal(ioMatrix, col);
    }
    if (row != inStep)
        ioMatrix->mDiag[row] = findDiagonal(ioMatrix, row);
    ioMatrix->mDiag[inStep] = findDiagonal(ioMatrix, inStep);
    recomputeProduct(ioMatrix, inStep);
    adjustSingletons(ioMatrix, oldStepProduct, product[inStep]);
}

// A fill-in, linked into its column at ioColLink and at the head of its row, enters the
// Markowitz counts of its row and column.
T_SparseElement *createFillin(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol,
                              T_SparseElement **ioColLink) {
    T_SparseElement *fillin = sparse_InsertElement(ioMatrix, inRow, inCol, ioColLink,
                                                   &ioMatrix->mFirstInRow[inRow], true);
    if (fillin == nullptr)
        return nullptr;
    int32_t *rowCount = ioMatrix->mMarkowitzRow;
    int32_t *colCount = ioMatrix->mMarkowitzCol;
    rowCount[inRow]++;
    recomputeProduct(ioMatrix, inRow);
    if (rowCount[inRow] == 1 && colCount[inRow] != 0)
        ioMatrix->mSingletons--;
    colCount[inCol]++;
    recomputeProduct(ioMatrix, inCol);
    if (colCount[inCol] == 1 && rowCount[inCol] != 0)
        ioMatrix->mSingletons--;
    return fillin;
}

// The elements below and right of a pivot on the diagonal, each sorted by index.
struct T_PivotLines {
    T_SparseElement **mBelow;
    int32_t mBelowCount;
    T_SparseElement **mRight;
    int32_t mRightCount;
};

T_PivotLines pivotLines(T_SparseMatrix *ioMatrix, T_SparseElement *inPivot) {
    int32_t step = inPivot->mRow;
    T_PivotLines lines{ioMatrix->mScratch, 0, ioMatrix->mScratch + ioMatrix->mAllocatedSize + 1, 0};
    for (T_SparseElement *e = firstActiveInCol(ioMatrix, step); e != nullptr; e = e->mNextInCol)
        if (e != inPivot)
            lines.mBelow[lines.mBelowCount++] = e;
    findInActiveRow(ioMatrix, step, step + 1, 0, [&lines](T_SparseElement *inElement) {
        lines.mRight[lines.mRightCount++] = inElement;
        return false;
    });
    std::sort(lines.mBelow, lines.mBelow + lines.mBelowCount,
              [](const T_SparseElement *inA, const T_SparseElement *inB) {
                  return inA->mRow < inB->mRow;
              });
    std::sort(lines.mRight, lines.mRight + lines.mRightCount,
              [](const T_SparseElement *inA, const T_SparseElement *inB) {
                  return inA->mCol < inB->mCol;
              });
    return lines;
}

// One step of right-looking elimination at a pivot already on the diagonal. Each column right
// of the pivot is scattered by row once, so the updates find their elements without searching;
// its element in the pivot row moves to the front of its rows from the step on, and the
// column's active link passes it.
template <typename V>
void eliminate(T_SparseMatrix *ioMatrix, T_SparseElement *ioPivot, const T_PivotLines &inLines) {
    V pivot = sparse_Value<V>(ioPivot);
    if (sparse_IsZero(pivot)) {
        recordSingular(ioMatrix, ioPivot->mRow, ioPivot->mCol, kSparseSingular);
        return;
    }
    V reciprocal = sparse_Reciprocal(pivot);
    sparse_SetValue(ioPivot, reciprocal);
    T_SparseElement **scatter = ioMatrix->mScatter;
    for (int32_t u = 0; u < inLines.mRightCount; u++) {
        T_SparseElement *upper = inLines.mRight[u];
        int32_t col = upper->mCol;
        V factor = sparse_Value<V>(upper) * reciprocal;
        sparse_SetValue(upper, factor);

        T_SparseElement **active = ioMatrix->mActiveInCol[col];
        T_SparseElement **upperLink = nullptr;
        for (T_SparseElement **link = active; *link != nullptr; link = &(*link)->mNextInCol) {
            scatter[(*link)->mRow] = *link;
            if (*link == upper)
                upperLink = link;
        }
        *upperLink = upper->mNextInCol;
        upper->mNextInCol = *active;
        *active = upper;
        ioMatrix->mActiveInCol[col] = &upper->mNextInCol;

        for (int32_t l = 0; l < inLines.mBelowCount; l++) {
            T_SparseElement *lower = inLines.mBelow[l];
            int32_t row = lower->mRow;
            // An entry left from another column is recognised by its place.
            T_SparseElement *target = scatter[row];
            if (target == nullptr || target->mRow != row || target->mCol != col) {
                target = createFillin(ioMatrix, row, col, ioMatrix->mActiveInCol[col]);
                if (target == nullptr)
                    return;
            }
            sparse_SetValue(target, sparse_Value<V>(target) - factor * sparse_Value<V>(lower));
        }
    }
}

T_PivotLines eliminateAt(T_SparseMatrix *ioMatrix, T_SparseElement *ioPivot) {
    T_PivotLines lines = pivotLines(ioMatrix, ioPivot);
    if (ioMatrix->mComplex)
        eliminate<T_SparseComplex>(ioMatrix, ioPivot, lines);
    else
        eliminate<double>(ioMatrix, ioPivot, lines);
    return lines;
}

void updateMarkowitz(T_SparseMatrix *ioMatrix, const T_PivotLines &inLines) {
    int32_t *rowCount = ioMatrix->mMarkowitzRow;
    int32_t *colCount = ioMatrix->mMarkowitzCol;
    for (int32_t l = 0; l < inLines.mBelowCount; l++) {
        int32_t row = inLines.mBelow[l]->mRow;
        rowCount[row]--;
        recomputeProduct(ioMatrix, row);
        if (rowCount[row] == 0)
            ioMatrix->mSingletons++;
    }
    for (int32_t u = 0; u < inLines.mRightCount; u++) {
        int32_t col = inLines.mRight[u]->mCol;
        colCount[col]--;
        recomputeProduct(ioMatrix, col);
        if (colCount[col] == 0 && rowCount[col] != 0)
            ioMatrix->mSingletons++;
    }
}

// Every column gets its elements in row order, then the row lists are built again from the
// columns.
void sortLists(T_SparseMatrix *ioMatrix) {
    int32_t size = ioMatrix->mSize;
    T_SparseElement ***tails = ioMatrix->mActiveInCol;
    for (int32_t col = 1; col <= size; col++)
        tails[col] = &ioMatrix->mFirstInCol[col];
    for (int32_t row = 1; row <= size; row++) {
        for (T_SparseElement *e = ioMatrix->mFirstInRow[row]; e != nullptr; e = e->mNextInRow) {
            *tails[e->mCol] = e;
            tails[e->mCol] = &e->mNextInCol;
        }
    }
    for (int32_t i = 1; i <= size; i++) {
        *tails[i] = nullptr;
        ioMatrix->mFirstInRow[i] = nullptr;
    }
    sparse_BuildRowLists(ioMatrix);
}

// Orders and eliminates from the first step that needs it; the result code.
int32_t orderAndEliminate(T_SparseMatrix *ioMatrix, const double *inRhs, const double *inImagRhs,
                          bool inDiagPivoting) {
    int32_t size = ioMatrix->mSize;
    int32_t step = 1;
    startActiveLinks(ioMatrix);
    if (!ioMatrix->mNeedsOrdering) {
        // Keep the previous order as long as its pivots pass the relative threshold.
        for (; step <= size; step++) {
            T_SparseElement *pivot = ioMatrix->mDiag[step];
            if (pivot == nullptr || !(offPivotMaximum(ioMatrix, pivot) * ioMatrix->mRelThreshold <
                                      sparse_ElementMagnitude(pivot)))
                break;
            eliminateAt(ioMatrix, pivot);
            if (ioMatrix->mError >= kSparseZeroDiagonal)
                return ioMatrix->mError;
        }
        if (step > size)
            return ioMatrix->mError;
    }

    countMarkowitz(ioMatrix, inRhs, inImagRhs, step);
    for (; step <= size; step++) {
        // A quantity's rescue cancels this step's failure, not an earlier small pivot.
        int32_t errorBefore = ioMatrix->mError;
        T_SparseElement *pivot = searchForPivot(ioMatrix, step, inDiagPivoting);
        bool quantity = sparse_IsQuantityUnknown(ioMatrix->mIntToExtRowMap[step]);
        if (pivot == nullptr) {
            if (!quantity) {
                recordSingular(ioMatrix, step, step, kSparseSingular);
                return kSparseSingular;
            }
            pivot = ioMatrix->mDiag[step];
            if (pivot == nullptr) {
                pivot = createFillin(ioMatrix, step, step, ioMatrix->mActiveInCol[step]);
                if (pivot == nullptr)
                    return kSparseNoMemory;
            }
            pivot->mReal = ioMatrix->mAbsThreshold;
            ioMatrix->mError = errorBefore;
        } else if (sparse_ElementMagnitude(pivot) == 0.0 && quantity) {
            pivot->mReal = ioMatrix->mAbsThreshold;
            ioMatrix->mError = errorBefore;
        }
        movePivot(ioMatrix, pivot, step);
        T_PivotLines lines = eliminateAt(ioMatrix, pivot);
        if (ioMatrix->mError >= kSparseZeroDiagonal)
            return ioMatrix->mError;
        updateMarkowitz(ioMatrix, lines);
    }
    return ioMatrix->mError;
}

// Twins of a column without a diagonal: unit elements (i, col) whose transposed position
// (col, i) holds a unit element too. Counts up to two and gives the first pair.
int32_t countTwins(const T_SparseMatrix *inMatrix, int32_t inCol, T_SparseElement **outTwin,
                   T_SparseElement **outMirror) {
    int32_t twins = 0;
    for (T_SparseElement *e = inMatrix->mFirstInCol[inCol]; e != nullptr && twins < 2;
         e = e->mNextInCol) {
        if (std::fabs(e->mReal) != 1.0)
            continue;
        T_SparseElement *m = inMatrix->mFirstInCol[e->mRow];
        while (m != nullptr && m->mRow < inCol)
            m = m->mNextInCol;
        if (m != nullptr && m->mRow == inCol && std::fabs(m->mReal) == 1.0 && twins++ == 0) {
            *outTwin = e;
            *outMirror = m;
        }
    }
    return twins;
}

// Exchanging the two columns puts both unit elements on the diagonal.
void swapTwins(T_SparseMatrix *ioMatrix, int32_t inCol, T_SparseElement *inTwin,
               T_SparseElement *inMirror) {
    int32_t other = inTwin->mRow;
    exchangeCols(ioMatrix, inCol, other);
    ioMatrix->mDiag[other] = inTwin;
    ioMatrix->mDiag[inCol] = inMirror;
}

} // namespace

int32_t sparse_OrderAndFactor(T_SparseMatrix *ioMatrix, const double *inRhs,
                              const double *inImagRhs, double inRelThreshold, double inAbsThreshold,
                              int32_t inDiagPivoting) {
    SPARSE_ASSERT_FACTORABLE(ioMatrix);
    ioMatrix->mError = kSparseOk;
    if (inRelThreshold > 0.0 && inRelThreshold <= 1.0)
        ioMatrix->mRelThreshold = inRelThreshold;
    if (inAbsThreshold >= 0.0)
        ioMatrix->mAbsThreshold = inAbsThreshold;
    if (!ioMatrix->mRowsLinked)
        sparse_BuildRowLists(ioMatrix);
    if (!allocateOrderingVectors(ioMatrix))
        return kSparseNoMemory;
    ioMatrix->mPlan.mValid = 0;
    int32_t result = orderAndEliminate(ioMatrix, inRhs, inImagRhs, inDiagPivoting != 0);
    sortLists(ioMatrix);
    // A failed ordering may have exchanged rows without creating the fill-ins of the new order:
    // the next factorization orders again. A completed one is refactored through its plan.
    if (result < kSparseZeroDiagonal) {
        if (sparse_PlanStillFits(ioMatrix)) {
            sparse_LoadPlanValues(ioMatrix, ioMatrix->mComplex);
            ioMatrix->mPlan.mValid = 1;
        } else if (!sparse_BuildPlan(ioMatrix)) {
            result = ioMatrix->mError = kSparseNoMemory;
        }
    }
    ioMatrix->mNeedsOrdering = result >= kSparseZeroDiagonal;
    if (result >= kSparseZeroDiagonal)
        return result;
    ioMatrix->mFactored = 1;
    return ioMatrix->mError;
}

void sparse_PreorderMNA(T_SparseMatrix *ioMatrix) {
    SPARSE_ASSERT_FACTORABLE(ioMatrix);
    if (ioMatrix->mRowsLinked)
        return;
    int32_t start = 1;
    bool anotherPass;
    do {
        anotherPass = false;
        bool swapped = false;
        for (int32_t col = start; col <= ioMatrix->mSize; col++) {
            if (ioMatrix->mDiag[col] != nullptr)
                continue;
            T_SparseElement *twin = nullptr;
            T_SparseElement *mirror = nullptr;
            int32_t twins = countTwins(ioMatrix, col, &twin, &mirror);
            if (twins == 1) {
                swapTwins(ioMatrix, col, twin, mirror);
                swapped = true;
            } else if (twins > 1 && !anotherPass) {
                start = col;
                anotherPass = true;
            }
        }
        if (anotherPass && !swapped) {
            T_SparseElement *twin = nullptr;
            T_SparseElement *mirror = nullptr;
            countTwins(ioMatrix, start, &twin, &mirror);
            swapTwins(ioMatrix, start, twin, mirror);
        }
    } while (anotherPass);
}
