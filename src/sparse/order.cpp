// Markowitz ordering: the staged pivot search (singletons, diagonal, whole sub-matrix) under
// relative and absolute thresholds, row and column exchanges, and the right-looking elimination
// that creates the fill-ins. Also the pre-ordering that puts the unit pairs of voltage sources
// and inductor branches on the diagonal.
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
        ioVector = static_cast<T *>(malloc(static_cast<size_t>(inCount) * sizeof(T)));
    return ioVector != nullptr;
}

bool allocateOrderingVectors(T_SparseMatrix *ioMatrix) {
    if (ioMatrix->mWorkAllocated)
        return true;
    int32_t n = ioMatrix->mAllocatedSize + 1;
    bool done = allocateMissing(ioMatrix->mMarkowitzRow, n) &&
                allocateMissing(ioMatrix->mMarkowitzCol, n) &&
                allocateMissing(ioMatrix->mMarkowitzProd, n + 1) &&
                allocateMissing(ioMatrix->mRealDirect, n) &&
                allocateMissing(ioMatrix->mComplexDirect, n) &&
                allocateMissing(ioMatrix->mPositions, n);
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

T_SparseElement *firstInColFrom(const T_SparseMatrix *inMatrix, int32_t inCol, int32_t inStep) {
    T_SparseElement *e = inMatrix->mFirstInCol[inCol];
    while (e != nullptr && e->mRow < inStep)
        e = e->mNextInCol;
    return e;
}

T_SparseElement *firstInRowFrom(const T_SparseMatrix *inMatrix, int32_t inRow, int32_t inStep) {
    T_SparseElement *e = inMatrix->mFirstInRow[inRow];
    while (e != nullptr && e->mCol < inStep)
        e = e->mNextInRow;
    return e;
}

T_SparseElement *findDiagonal(const T_SparseMatrix *inMatrix, int32_t inIndex) {
    for (T_SparseElement *e = inMatrix->mFirstInCol[inIndex]; e != nullptr && e->mRow <= inIndex;
         e = e->mNextInCol)
        if (e->mRow == inIndex)
            return e;
    return nullptr;
}

// Largest magnitude in the element's column, among rows from the step on, the element's excluded.
double offPivotMaximum(const T_SparseMatrix *inMatrix, const T_SparseElement *inElement,
                       int32_t inStep) {
    double largest = 0.0;
    for (T_SparseElement *e = firstInColFrom(inMatrix, inElement->mCol, inStep); e != nullptr;
         e = e->mNextInCol)
        if (e != inElement)
            largest = std::max(largest, sparse_ElementMagnitude(e));
    return largest;
}

bool acceptable(const T_SparseMatrix *inMatrix, const T_SparseElement *inElement, int32_t inStep) {
    double magnitude = sparse_ElementMagnitude(inElement);
    return magnitude > inMatrix->mAbsThreshold &&
           magnitude > inMatrix->mRelThreshold * offPivotMaximum(inMatrix, inElement, inStep);
}

// Markowitz counts of the sub-matrix from the step on; a non-zero right-hand side counts as an
// element of its row.
void countMarkowitz(T_SparseMatrix *ioMatrix, const double *inRhs, const double *inImagRhs,
                    int32_t inStep) {
    ioMatrix->mSingletons = 0;
    for (int32_t i = inStep; i <= ioMatrix->mSize; i++) {
        int32_t rowCount = -1;
        for (T_SparseElement *e = firstInRowFrom(ioMatrix, i, inStep); e != nullptr;
             e = e->mNextInRow)
            rowCount++;
        int32_t external = ioMatrix->mIntToExtRowMap[i];
        if ((inRhs != nullptr && inRhs[external] != 0.0) ||
            (inImagRhs != nullptr && inImagRhs[external] != 0.0))
            rowCount++;
        int32_t colCount = -1;
        for (T_SparseElement *e = firstInColFrom(ioMatrix, i, inStep); e != nullptr;
             e = e->mNextInCol)
            colCount++;
        ioMatrix->mMarkowitzRow[i] = rowCount;
        ioMatrix->mMarkowitzCol[i] = colCount;
        recomputeProduct(ioMatrix, i);
        if (ioMatrix->mMarkowitzProd[i] == 0)
            ioMatrix->mSingletons++;
    }
}

// A row or a column with one element left in the sub-matrix gives a pivot without fill.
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
            if (acceptable(ioMatrix, diagonal, inStep))
                return diagonal;
            continue;
        }
        if (ioMatrix->mMarkowitzCol[i] == 0) {
            T_SparseElement *e = firstInColFrom(ioMatrix, i, inStep);
            if (e == nullptr)
                break;
            if (acceptable(ioMatrix, e, inStep))
                return e;
            if (ioMatrix->mMarkowitzRow[i] != 0)
                continue;
        }
        T_SparseElement *e = firstInRowFrom(ioMatrix, i, inStep);
        if (e == nullptr)
            break;
        if (acceptable(ioMatrix, e, inStep))
            return e;
    }
    ioMatrix->mSingletons++;
    return nullptr;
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
        if (product[position] == 1) {
            T_SparseElement *inRow = diagonal->mNextInRow;
            T_SparseElement *inCol = diagonal->mNextInCol;
            if (inRow == nullptr && inCol == nullptr) {
                inRow = firstInRowFrom(ioMatrix, i, inStep);
                while (inRow != nullptr && inRow->mCol == i)
                    inRow = inRow->mNextInRow;
                inCol = firstInColFrom(ioMatrix, i, inStep);
                while (inCol != nullptr && inCol->mRow == i)
                    inCol = inCol->mNextInCol;
            }
            if (inRow != nullptr && inCol != nullptr && inRow->mCol == inCol->mRow &&
                sparse_ElementMagnitude(diagonal) >=
                    std::max(sparse_ElementMagnitude(inRow), sparse_ElementMagnitude(inCol)))
                return diagonal;
        }
        choice = diagonal;
        minimum = product[position];
    }
    if (choice != nullptr &&
        sparse_ElementMagnitude(choice) <=
            ioMatrix->mRelThreshold * offPivotMaximum(ioMatrix, choice, inStep))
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
        double largest = offPivotMaximum(ioMatrix, diagonal, inStep);
        if (magnitude <= ioMatrix->mRelThreshold * largest)
            continue;
        if (choice.offer(diagonal, product[position], largest / magnitude))
            break;
    }
    return choice.mElement;
}

T_SparseElement *searchWholeMatrix(T_SparseMatrix *ioMatrix, int32_t inStep) {
    T_PivotChoice choice;
    T_SparseElement *largestElement = nullptr;
    double largestMagnitude = 0.0;
    for (int32_t col = inStep; col <= ioMatrix->mSize; col++) {
        T_SparseElement *first = firstInColFrom(ioMatrix, col, inStep);
        double columnLargest = 0.0;
        for (T_SparseElement *e = first; e != nullptr; e = e->mNextInCol)
            columnLargest = std::max(columnLargest, sparse_ElementMagnitude(e));
        if (columnLargest == 0.0)
            continue;
        for (T_SparseElement *e = first; e != nullptr; e = e->mNextInCol) {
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

// Moves the elements x (at index a of its crossing line) and y (at index b) of one line, either
// may be null, to each other's index, keeping the line sorted. a < b.
template <T_SparseElement *T_SparseElement::*kNext, int32_t T_SparseElement::*kIndex>
void exchangeInLine(T_SparseElement **ioHead, int32_t inA, int32_t inB, T_SparseElement *inX,
                    T_SparseElement *inY) {
    T_SparseElement **atA = ioHead;
    while (*atA != nullptr && (*atA)->*kIndex < inA)
        atA = &((*atA)->*kNext);
    if (inX != nullptr && inY != nullptr) {
        T_SparseElement **atY = &(inX->*kNext);
        while (*atY != inY)
            atY = &((*atY)->*kNext);
        T_SparseElement *afterY = inY->*kNext;
        if (atY == &(inX->*kNext)) {
            inY->*kNext = inX;
        } else {
            inY->*kNext = inX->*kNext;
            *atY = inX;
        }
        inX->*kNext = afterY;
        *atA = inY;
        inX->*kIndex = inB;
        inY->*kIndex = inA;
    } else if (inX != nullptr) {
        *atA = inX->*kNext;
        T_SparseElement **atB = atA;
        while (*atB != nullptr && (*atB)->*kIndex < inB)
            atB = &((*atB)->*kNext);
        inX->*kNext = *atB;
        *atB = inX;
        inX->*kIndex = inB;
    } else {
        T_SparseElement **atY = atA;
        while (*atY != inY)
            atY = &((*atY)->*kNext);
        *atY = inY->*kNext;
        inY->*kNext = *atA;
        *atA = inY;
        inY->*kIndex = inA;
    }
}

// Exchanges lines a < b (two rows, or two columns): each crossing line that holds an element of
// either is re-sorted, then the two lists change heads. kAlong and kAlongIndex walk the lines,
// kAcross and kAcrossIndex the crossing lines.
template <T_SparseElement *T_SparseElement::*kAlong, int32_t T_SparseElement::*kAlongIndex,
          T_SparseElement *T_SparseElement::*kAcross, int32_t T_SparseElement::*kAcrossIndex>
void exchangeLines(T_SparseElement **ioHeads, T_SparseElement **ioCrossingHeads, int32_t inA,
                   int32_t inB) {
    T_SparseElement *inLineA = ioHeads[inA];
    T_SparseElement *inLineB = ioHeads[inB];
    while (inLineA != nullptr || inLineB != nullptr) {
        T_SparseElement *x = nullptr;
        T_SparseElement *y = nullptr;
        if (inLineB == nullptr ||
            (inLineA != nullptr && inLineA->*kAlongIndex <= inLineB->*kAlongIndex)) {
            x = inLineA;
            inLineA = inLineA->*kAlong;
        }
        if (inLineB != nullptr && (x == nullptr || inLineB->*kAlongIndex == x->*kAlongIndex)) {
            y = inLineB;
            inLineB = inLineB->*kAlong;
        }
        int32_t crossing = x != nullptr ? x->*kAlongIndex : y->*kAlongIndex;
        exchangeInLine<kAcross, kAcrossIndex>(&ioCrossingHeads[crossing], inA, inB, x, y);
    }
    std::swap(ioHeads[inA], ioHeads[inB]);
}

void swapMapEntries(int32_t *ioIntToExt, int32_t *ioExtToInt, int32_t inA, int32_t inB) {
    std::swap(ioIntToExt[inA], ioIntToExt[inB]);
    ioExtToInt[ioIntToExt[inA]] = inA;
    ioExtToInt[ioIntToExt[inB]] = inB;
}

void exchangeRows(T_SparseMatrix *ioMatrix, int32_t inA, int32_t inB) {
    if (inA > inB)
        std::swap(inA, inB);
    exchangeLines<&T_SparseElement::mNextInRow, &T_SparseElement::mCol,
                  &T_SparseElement::mNextInCol, &T_SparseElement::mRow>(
        ioMatrix->mFirstInRow, ioMatrix->mFirstInCol, inA, inB);
    std::swap(ioMatrix->mMarkowitzRow[inA], ioMatrix->mMarkowitzRow[inB]);
    swapMapEntries(ioMatrix->mIntToExtRowMap, ioMatrix->mExtToIntRowMap, inA, inB);
}

// Before the row lists exist (pre-ordering) only the column lists and column fields change.
void exchangeCols(T_SparseMatrix *ioMatrix, int32_t inA, int32_t inB) {
    if (inA > inB)
        std::swap(inA, inB);
    if (ioMatrix->mRowsLinked) {
        exchangeLines<&T_SparseElement::mNextInCol, &T_SparseElement::mRow,
                      &T_SparseElement::mNextInRow, &T_SparseElement::mCol>(
            ioMatrix->mFirstInCol, ioMatrix->mFirstInRow, inA, inB);
    } else {
        for (T_SparseElement *e = ioMatrix->mFirstInCol[inA]; e != nullptr; e = e->mNextInCol)
            e->mCol = inB;
        for (T_SparseElement *e = ioMatrix->mFirstInCol[inB]; e != nullptr; e = e->mNextInCol)
            e->mCol = inA;
        std::swap(ioMatrix->mFirstInCol[inA], ioMatrix->mFirstInCol[inB]);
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

// A fill-in enters the Markowitz counts of its row and column.
T_SparseElement *createFillin(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol,
                              T_SparseElement *inAbove) {
    T_SparseElement *fillin = sparse_InsertElement(ioMatrix, inRow, inCol, inAbove, true);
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

// One step of right-looking elimination at a pivot already on the diagonal.
template <typename V> void eliminate(T_SparseMatrix *ioMatrix, T_SparseElement *ioPivot) {
    V pivot = sparse_Value<V>(ioPivot);
    if (sparse_IsZero(pivot)) {
        recordSingular(ioMatrix, ioPivot->mRow, ioPivot->mCol, kSparseSingular);
        return;
    }
    V reciprocal = sparse_Reciprocal(pivot);
    sparse_SetValue(ioPivot, reciprocal);
    for (T_SparseElement *upper = ioPivot->mNextInRow; upper != nullptr;
         upper = upper->mNextInRow) {
        V factor = sparse_Value<V>(upper) * reciprocal;
        sparse_SetValue(upper, factor);
        T_SparseElement *above = upper;
        for (T_SparseElement *lower = ioPivot->mNextInCol; lower != nullptr;
             lower = lower->mNextInCol) {
            int32_t row = lower->mRow;
            while (above->mNextInCol != nullptr && above->mNextInCol->mRow < row)
                above = above->mNextInCol;
            T_SparseElement *target = above->mNextInCol;
            if (target == nullptr || target->mRow != row) {
                target = createFillin(ioMatrix, row, upper->mCol, above);
                if (target == nullptr)
                    return;
            }
            sparse_SetValue(target, sparse_Value<V>(target) - factor * sparse_Value<V>(lower));
            above = target;
        }
    }
}

void eliminateAt(T_SparseMatrix *ioMatrix, T_SparseElement *ioPivot) {
    if (ioMatrix->mComplex)
        eliminate<T_SparseComplex>(ioMatrix, ioPivot);
    else
        eliminate<double>(ioMatrix, ioPivot);
}

void updateMarkowitz(T_SparseMatrix *ioMatrix, const T_SparseElement *inPivot) {
    int32_t *rowCount = ioMatrix->mMarkowitzRow;
    int32_t *colCount = ioMatrix->mMarkowitzCol;
    for (T_SparseElement *e = inPivot->mNextInCol; e != nullptr; e = e->mNextInCol) {
        int32_t row = e->mRow;
        rowCount[row]--;
        recomputeProduct(ioMatrix, row);
        if (rowCount[row] == 0)
            ioMatrix->mSingletons++;
    }
    for (T_SparseElement *e = inPivot->mNextInRow; e != nullptr; e = e->mNextInRow) {
        int32_t col = e->mCol;
        colCount[col]--;
        recomputeProduct(ioMatrix, col);
        if (colCount[col] == 0 && rowCount[col] != 0)
            ioMatrix->mSingletons++;
    }
}

int32_t finishOrdering(T_SparseMatrix *ioMatrix) {
    ioMatrix->mNeedsOrdering = 0;
    if (!sparse_BuildPlan(ioMatrix)) {
        ioMatrix->mError = kSparseNoMemory;
        return kSparseNoMemory;
    }
    ioMatrix->mFactored = 1;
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
    ioMatrix->mPlan.mValid = 0;
    if (!ioMatrix->mRowsLinked)
        sparse_BuildRowLists(ioMatrix);
    if (!allocateOrderingVectors(ioMatrix))
        return kSparseNoMemory;

    int32_t size = ioMatrix->mSize;
    int32_t step = 1;
    if (!ioMatrix->mNeedsOrdering) {
        // Keep the previous order as long as its pivots pass the relative threshold.
        for (; step <= size; step++) {
            T_SparseElement *pivot = ioMatrix->mDiag[step];
            if (pivot == nullptr)
                break;
            double largest = 0.0;
            for (T_SparseElement *e = pivot->mNextInCol; e != nullptr; e = e->mNextInCol)
                largest = std::max(largest, sparse_ElementMagnitude(e));
            if (!(largest * ioMatrix->mRelThreshold < sparse_ElementMagnitude(pivot)))
                break;
            eliminateAt(ioMatrix, pivot);
            if (ioMatrix->mError >= kSparseZeroDiagonal)
                return ioMatrix->mError;
        }
        if (step > size)
            return finishOrdering(ioMatrix);
    }

    countMarkowitz(ioMatrix, inRhs, inImagRhs, step);
    for (; step <= size; step++) {
        // A quantity's rescue cancels this step's failure, not an earlier small pivot.
        int32_t errorBefore = ioMatrix->mError;
        T_SparseElement *pivot = searchForPivot(ioMatrix, step, inDiagPivoting != 0);
        bool quantity = sparse_IsQuantityUnknown(ioMatrix->mIntToExtRowMap[step]);
        if (pivot == nullptr) {
            if (!quantity) {
                recordSingular(ioMatrix, step, step, kSparseSingular);
                return kSparseSingular;
            }
            pivot = ioMatrix->mDiag[step];
            if (pivot == nullptr) {
                T_SparseElement *above = nullptr;
                for (T_SparseElement *e = ioMatrix->mFirstInCol[step];
                     e != nullptr && e->mRow < step; e = e->mNextInCol)
                    above = e;
                pivot = createFillin(ioMatrix, step, step, above);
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
        eliminateAt(ioMatrix, pivot);
        if (ioMatrix->mError >= kSparseZeroDiagonal)
            return ioMatrix->mError;
        updateMarkowitz(ioMatrix, pivot);
    }
    return finishOrdering(ioMatrix);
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
