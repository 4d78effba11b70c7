/*
 * Walks the column lists first and collects their elements in a set, which then serves as the
 * reference for the element count and the row lists. The first mismatch ends the walk with a
 * failure message. The row lists are compared once the matrix has linked them; before that, sound
 * columns are enough.
 */
#include "lists_check.h"

#include <set>

::testing::AssertionResult listsConsistent(const T_SparseMatrix *inMatrix) {
    std::set<const T_SparseElement *> inColumns;
    for (int32_t col = 1; col <= inMatrix->mSize; col++) {
        const T_SparseElement *diagonal = nullptr;
        int32_t previous = 0;
        for (const T_SparseElement *e = inMatrix->mFirstInCol[col]; e != nullptr;
             e = e->mNextInCol) {
            // Rows must rise strictly from 1, which rules out duplicates and also ends the walk on
            // a list that loops back.
            if (e->mRow <= previous || e->mCol != col)
                return ::testing::AssertionFailure()
                       << "column " << col << " unsorted or wrong column field at row " << e->mRow;
            previous = e->mRow;
            if (e->mRow == col)
                diagonal = e;
            inColumns.insert(e);
        }
        if (inMatrix->mDiag[col] != diagonal)
            return ::testing::AssertionFailure() << "diagonal pointer of " << col << " is stale";
    }
    if (static_cast<int32_t>(inColumns.size()) != inMatrix->mElements)
        return ::testing::AssertionFailure() << inColumns.size() << " elements in the columns, "
                                             << inMatrix->mElements << " counted";
    if (!inMatrix->mRowsLinked)
        return ::testing::AssertionSuccess();
    size_t inRows = 0;
    for (int32_t row = 1; row <= inMatrix->mSize; row++) {
        int32_t previous = 0;
        for (const T_SparseElement *e = inMatrix->mFirstInRow[row]; e != nullptr;
             e = e->mNextInRow, inRows++) {
            if (e->mCol <= previous || e->mRow != row || inColumns.count(e) == 0)
                return ::testing::AssertionFailure()
                       << "row " << row << " unsorted or foreign element at column " << e->mCol;
            previous = e->mCol;
        }
    }
    // Each row element was found in the columns and none can repeat, so equal counts mean both
    // hold the same elements.
    if (inRows != inColumns.size())
        return ::testing::AssertionFailure() << "row lists hold " << inRows << " elements";
    return ::testing::AssertionSuccess();
}
