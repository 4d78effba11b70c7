// Sparse matrix structure: creation and destruction, element storage, index mapping, element
// lookup and insertion, clearing and fill-in stripping.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "sparse/internal.h"

// Every block the matrix allocates starts with this link, so destruction walks one list.
struct T_SparseBlock {
    T_SparseBlock *mNext;
};

// Fill-in blocks are also chained in allocation order: stripping rewinds to the first one and
// stripped fill-ins are reused before a new block is allocated.
struct T_SparseFillinBlock {
    // Points into the same allocation, just behind this node, so it is never freed separately.
    T_SparseElement *mElements;
    int32_t mCount;
    T_SparseFillinBlock *mNext;
};

namespace {

// Small matrices are allocated as if they had 6 rows. The first blocks then hold 6 * 6 = 36
// elements and 4 * 6 = 24 fill-ins, and later blocks 31 each.
constexpr int32_t kMinimumAllocatedSize = 6;
constexpr int32_t kElementsPerRow = 6;
constexpr int32_t kFillinsPerRow = 4;
constexpr int32_t kElementsPerExtraBlock = 31;
constexpr double kDefaultRelThreshold = 0.001;

void *allocateBlock(T_SparseMatrix *ioMatrix, size_t inBytes) {
    // The payload starts a whole element past the link, so it keeps the element alignment.
    constexpr size_t kHeader = sizeof(T_SparseElement);
    static_assert(kHeader >= sizeof(T_SparseBlock));
    // Zeroed memory matters beyond the values: a new fill-in block relies on it for its null
    // mNext, which ends the chain.
    auto *block = static_cast<T_SparseBlock *>(calloc(1, kHeader + inBytes));
    if (block == nullptr) {
        ioMatrix->mError = kSparseNoMemory;
        return nullptr;
    }
    block->mNext = ioMatrix->mBlocks;
    ioMatrix->mBlocks = block;
    return reinterpret_cast<char *>(block) + kHeader;
}

// Replaces the current block outright. It runs at creation and when no elements are left, so no
// unused ones are dropped.
bool addElementBlock(T_SparseMatrix *ioMatrix, int32_t inCount) {
    auto *elements = static_cast<T_SparseElement *>(
        allocateBlock(ioMatrix, static_cast<size_t>(inCount) * sizeof(T_SparseElement)));
    if (elements == nullptr)
        return false;
    ioMatrix->mNextElement = elements;
    ioMatrix->mElementsLeft = inCount;
    return true;
}

T_SparseFillinBlock *addFillinBlock(T_SparseMatrix *ioMatrix, int32_t inCount) {
    auto *node = static_cast<T_SparseFillinBlock *>(
        allocateBlock(ioMatrix, sizeof(T_SparseElement) +
                                    static_cast<size_t>(inCount) * sizeof(T_SparseElement)));
    if (node == nullptr)
        return nullptr;
    // The node occupies the first element-sized slot of the payload, and the elements begin at the
    // next one; the allocation above therefore asks for one element more than inCount.
    node->mElements = reinterpret_cast<T_SparseElement *>(node) + 1;
    node->mCount = inCount;
    // Appends behind the current block. Apart from creation, this is reached only when the current
    // block has no successor, so no link is overwritten.
    if (ioMatrix->mFillinBlock == nullptr)
        ioMatrix->mFirstFillinBlock = node;
    else
        ioMatrix->mFillinBlock->mNext = node;
    ioMatrix->mFillinBlock = node;
    ioMatrix->mFillinsLeft = inCount;
    return node;
}

// Hands out elements in sequence from the current block. Single elements are not given back; their
// memory goes with the whole matrix.
T_SparseElement *takeElement(T_SparseMatrix *ioMatrix) {
    if (ioMatrix->mElementsLeft == 0 && !addElementBlock(ioMatrix, kElementsPerExtraBlock))
        return nullptr;
    ioMatrix->mElementsLeft--;
    return ioMatrix->mNextElement++;
}

T_SparseElement *takeFillin(T_SparseMatrix *ioMatrix) {
    T_SparseFillinBlock *block = ioMatrix->mFillinBlock;
    if (ioMatrix->mFillinsLeft == 0) {
        // A successor exists here only after stripping has rewound the chain, so its fill-ins are
        // used again before memory is requested.
        if (block->mNext != nullptr) {
            block = ioMatrix->mFillinBlock = block->mNext;
            ioMatrix->mFillinsLeft = block->mCount;
        } else if ((block = addFillinBlock(ioMatrix, kElementsPerExtraBlock)) == nullptr) {
            return nullptr;
        }
    }
    // The index counts up as the remainder counts down: in a block of 24 with 24 left it is 0,
    // then with 23 left it is 1.
    return &block->mElements[block->mCount - ioMatrix->mFillinsLeft--];
}

void checkValid(const T_SparseMatrix *inMatrix) {
    SPARSE_ASSERT(inMatrix != nullptr && inMatrix->mCheckWord == kSparseCheckWord);
}

// Also serves a matrix whose creation failed halfway: vectors not yet allocated are null, which
// free accepts.
void freeVectors(T_SparseMatrix *ioMatrix) {
    free(ioMatrix->mExtToIntColMap);
    free(ioMatrix->mExtToIntRowMap);
    free(ioMatrix->mIntToExtColMap);
    free(ioMatrix->mIntToExtRowMap);
    free(ioMatrix->mMarkowitzRow);
    free(ioMatrix->mMarkowitzCol);
    free(ioMatrix->mMarkowitzProd);
    free(ioMatrix->mRealDirect);
    free(ioMatrix->mComplexDirect);
    free(ioMatrix->mWork);
    free(ioMatrix->mPositions);
    free(ioMatrix->mActiveInCol);
    free(ioMatrix->mScatter);
    free(ioMatrix->mScratch);
    free(ioMatrix->mDiag);
    free(ioMatrix->mFirstInCol);
    free(ioMatrix->mFirstInRow);
    T_SparsePlan &plan = ioMatrix->mPlan;
    free(plan.mColStart);
    free(plan.mDiagPos);
    free(plan.mRow);
    free(plan.mPivots);
    free(plan.mValues);
    free(plan.mRowStart);
    free(plan.mUpperCol);
    free(plan.mUpperPos);
    free(plan.mSlots);
    free(plan.mElementAt);
}

void freeMatrix(T_SparseMatrix *ioMatrix) {
    freeVectors(ioMatrix);
    while (ioMatrix->mBlocks != nullptr) {
        // The link lies inside the block being freed, so it has to be read first.
        T_SparseBlock *next = ioMatrix->mBlocks->mNext;
        free(ioMatrix->mBlocks);
        ioMatrix->mBlocks = next;
    }
    ioMatrix->mCheckWord = 0;
    free(ioMatrix);
}

// Gives external indexes their internal index on first use; false when the maps cannot grow.
bool mapIndexes(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol) {
    int32_t largest = std::max(inRow, inCol);
    if (largest > ioMatrix->mAllocatedExtSize) {
        int32_t oldSize = ioMatrix->mAllocatedExtSize;
        // Grows by half or to the index asked for, whichever is larger: from 6, index 7 gives 9
        // and index 20 gives 20.
        int32_t newSize = std::max(largest, static_cast<int32_t>(1.5 * oldSize));
        size_t bytes = (static_cast<size_t>(newSize) + 1) * sizeof(int32_t);
        for (int32_t **map : {&ioMatrix->mExtToIntRowMap, &ioMatrix->mExtToIntColMap}) {
            auto *grown = static_cast<int32_t *>(realloc(*map, bytes));
            if (grown == nullptr) {
                ioMatrix->mError = kSparseNoMemory;
                return false;
            }
            // The new tail is marked as unassigned. The recorded size changes only after both maps
            // have grown, so a retry after a failure fills the same tail again, where no index has
            // been assigned yet.
            std::fill(grown + oldSize + 1, grown + newSize + 1, -1);
            *map = grown;
        }
        ioMatrix->mAllocatedExtSize = newSize;
    }
    ioMatrix->mExtSize = std::max(ioMatrix->mExtSize, largest);
    // Internal numbers are dealt out in order of first use, and a row and column with the same
    // external number get the same one, so an external diagonal starts as an internal diagonal. If
    // the first request is (7, 3), 7 becomes 1 and 3 becomes 2, and the element lands at internal
    // (1, 2).
    auto assign = [ioMatrix](int32_t inExternal) {
        int32_t internal = ++ioMatrix->mCurrentSize;
        // More distinct external numbers than the matrix has rows end the program here, before the
        // maps are written past their size.
        SPARSE_ASSERT(internal <= ioMatrix->mSize);
        ioMatrix->mExtToIntRowMap[inExternal] = ioMatrix->mExtToIntColMap[inExternal] = internal;
        ioMatrix->mIntToExtRowMap[internal] = ioMatrix->mIntToExtColMap[internal] = inExternal;
    };
    if (ioMatrix->mExtToIntRowMap[inRow] == -1)
        assign(inRow);
    // Tested after the row was assigned, so equal row and column numbers use up only one internal
    // index.
    if (ioMatrix->mExtToIntColMap[inCol] == -1)
        assign(inCol);
    return true;
}

T_SparseElement *lookup(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol, bool inCreate) {
    checkValid(ioMatrix);
    SPARSE_ASSERT(inRow >= 0 && inCol >= 0);
    // Row or column 0 stands for ground. All such requests share one element outside every list,
    // so callers can add to it without a special case and the factorization never sees it.
    if (inRow == 0 || inCol == 0)
        return &ioMatrix->mGround;
    // Runs for plain searches too, so even looking for an absent element gives new external
    // numbers their internal index.
    if (!mapIndexes(ioMatrix, inRow, inCol))
        return nullptr;
    int32_t row = ioMatrix->mExtToIntRowMap[inRow];
    int32_t col = ioMatrix->mExtToIntColMap[inCol];
    T_SparseElement *diagonal = ioMatrix->mDiag[col];
    if (row == col && diagonal != nullptr)
        return diagonal;
    // Below an existing diagonal the scan starts there.
    T_SparseElement **link =
        row > col && diagonal != nullptr ? &diagonal->mNextInCol : &ioMatrix->mFirstInCol[col];
    // Keeps the address of the pointer rather than the element, so on a miss the link is exactly
    // where a new element goes to keep rows ascending.
    while (*link != nullptr && (*link)->mRow < row)
        link = &(*link)->mNextInCol;
    if (*link != nullptr && (*link)->mRow == row)
        return *link;
    if (!inCreate)
        return nullptr;
    // Without row lists this address is passed on but not used; with them, the scan finds the
    // place that keeps columns ascending.
    T_SparseElement **rowLink = &ioMatrix->mFirstInRow[row];
    if (ioMatrix->mRowsLinked)
        while (*rowLink != nullptr && (*rowLink)->mCol < col)
            rowLink = &(*rowLink)->mNextInRow;
    return sparse_InsertElement(ioMatrix, row, col, link, rowLink, false);
}

// Unlinks every element whose row is 0 from one list.
void unlinkMarked(T_SparseElement **ioHead, T_SparseElement *T_SparseElement::*inNext) {
    // After a removal the link stays put, because the element now behind it may be marked as well.
    // Taking the next pointer as a member pointer lets one loop serve both column and row lists.
    for (T_SparseElement **link = ioHead; *link != nullptr;) {
        if ((*link)->mRow == 0)
            *link = (*link)->*inNext;
        else
            link = &((*link)->*inNext);
    }
}

} // namespace

void sparse_Panic(const char *inFile, int32_t inLine) {
    // Flushing standard output first keeps earlier output ahead of the message; abort need not
    // write out buffered text.
    fflush(stdout);
    fprintf(stderr, "sparse: panic in file `%s' at line %d.\n", inFile, inLine);
    fflush(stderr);
    abort();
}

T_SparseMatrix *sparse_Create(int32_t inSize, int32_t inComplexCapable, int32_t *outError) {
    // Every matrix can hold complex values: the imaginary part is part of each element.
    (void)inComplexCapable;
    *outError = kSparseOk;
    if (inSize <= 0) {
        *outError = kSparseBadCall;
        return nullptr;
    }
    auto *matrix = static_cast<T_SparseMatrix *>(calloc(1, sizeof(T_SparseMatrix)));
    if (matrix == nullptr) {
        *outError = kSparseNoMemory;
        return nullptr;
    }
    int32_t allocated = std::max(inSize, kMinimumAllocatedSize);
    matrix->mRelThreshold = kDefaultRelThreshold;
    matrix->mCheckWord = kSparseCheckWord;
    matrix->mNeedsOrdering = 1;
    matrix->mSize = matrix->mExtSize = inSize;
    matrix->mAllocatedSize = matrix->mAllocatedExtSize = allocated;

    // Entry 0 is kept besides the 1-based ones, so internal index i can be used directly.
    size_t pointers = static_cast<size_t>(allocated) + 1;
    for (T_SparseElement ***line : {&matrix->mDiag, &matrix->mFirstInCol, &matrix->mFirstInRow})
        *line = static_cast<T_SparseElement **>(calloc(pointers, sizeof(**line)));
    int32_t **maps[] = {&matrix->mIntToExtRowMap, &matrix->mIntToExtColMap,
                        &matrix->mExtToIntRowMap, &matrix->mExtToIntColMap};
    bool allocatedAll = matrix->mDiag != nullptr && matrix->mFirstInCol != nullptr &&
                        matrix->mFirstInRow != nullptr;
    // The loop goes on after a failure so that every map pointer is set; the outcome is tested
    // once, after it.
    for (int32_t **map : maps) {
        *map = static_cast<int32_t *>(malloc(pointers * sizeof(int32_t)));
        allocatedAll = allocatedAll && *map != nullptr;
    }
    if (allocatedAll) {
        // Internal indexes begin as their own external number, so the maps are usable even for
        // rows no element has named yet. In the other direction -1 means unassigned, and 0 maps to
        // itself for ground.
        for (int32_t i = 0; i <= allocated; i++) {
            matrix->mIntToExtRowMap[i] = matrix->mIntToExtColMap[i] = i;
            matrix->mExtToIntRowMap[i] = matrix->mExtToIntColMap[i] = i == 0 ? 0 : -1;
        }
        allocatedAll = addElementBlock(matrix, kElementsPerRow * allocated) &&
                       addFillinBlock(matrix, kFillinsPerRow * allocated) != nullptr;
    }
    if (!allocatedAll) {
        // Releases whatever was allocated so far, so the caller gets either a complete matrix or
        // null with an error.
        freeMatrix(matrix);
        *outError = kSparseNoMemory;
        return nullptr;
    }
    return matrix;
}

void sparse_Destroy(T_SparseMatrix *ioMatrix) {
    checkValid(ioMatrix);
    freeMatrix(ioMatrix);
}

// Only the flag changes; imaginary parts remain in the elements until sparse_Clear, which compares
// with the previous mode to remove them.
void sparse_SetReal(T_SparseMatrix *ioMatrix) {
    checkValid(ioMatrix);
    ioMatrix->mComplex = 0;
}

void sparse_SetComplex(T_SparseMatrix *ioMatrix) {
    checkValid(ioMatrix);
    ioMatrix->mComplex = 1;
}

void sparse_Clear(T_SparseMatrix *ioMatrix) {
    checkValid(ioMatrix);
    // Imaginary parts need clearing once more after a switch from complex to real, since element
    // magnitudes add both parts. The first clear in real mode still sees the previous complex flag
    // and zeroes them; the next one skips them.
    bool both = ioMatrix->mComplex || ioMatrix->mPreviousComplex;
    auto zero = [both](T_SparseElement *ioElement) {
        ioElement->mReal = 0.0;
        if (both)
            ioElement->mImag = 0.0;
    };
    // The plan holds the same elements in memory order: no pointer chasing.
    const T_SparsePlan &plan = ioMatrix->mPlan;
    // Only a valid plan lists exactly the current elements; after an insertion or a strip the
    // column lists must be walked.
    if (plan.mValid) {
        for (int32_t n = 0; n < plan.mCount; n++)
            zero(plan.mSlots[n].mElement);
    } else {
        for (int32_t col = ioMatrix->mSize; col >= 1; col--)
            for (T_SparseElement *e = ioMatrix->mFirstInCol[col]; e != nullptr; e = e->mNextInCol)
                zero(e);
    }
    ioMatrix->mGround.mReal = ioMatrix->mGround.mImag = 0.0;
    ioMatrix->mError = kSparseOk;
    // Allows factoring again with new values. The structure, its order and the plan are kept, so a
    // repeated solve with the same pattern needs no new ordering.
    ioMatrix->mFactored = 0;
    ioMatrix->mSingularRow = ioMatrix->mSingularCol = 0;
    ioMatrix->mPreviousComplex = ioMatrix->mComplex;
}

// Creates the element with value 0 if it is absent and returns null when memory runs out. Element
// blocks are not resized, so the element stays at its address while the matrix lives.
T_SparseElement *sparse_GetElement(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol) {
    return lookup(ioMatrix, inRow, inCol, true);
}

T_SparseElement *sparse_FindElement(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol) {
    return lookup(ioMatrix, inRow, inCol, false);
}

// Does no searching: both links must already be the places that keep the lists sorted.
T_SparseElement *sparse_InsertElement(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol,
                                      T_SparseElement **ioColLink, T_SparseElement **ioRowLink,
                                      bool inFillin) {
    T_SparseElement *element = inFillin ? takeFillin(ioMatrix) : takeElement(ioMatrix);
    if (element == nullptr)
        return nullptr;
    if (inFillin)
        ioMatrix->mFillins++;
    else if (ioMatrix->mRowsLinked)
        ioMatrix->mNeedsOrdering = 1;
    ioMatrix->mPlan.mValid = 0;
    // Fill-ins reused after stripping still hold their old values, so zeroed blocks alone are not
    // enough.
    element->mReal = element->mImag = 0.0;
    element->mRow = inRow;
    element->mCol = inCol;
    if (inRow == inCol)
        ioMatrix->mDiag[inRow] = element;
    element->mNextInCol = *ioColLink;
    *ioColLink = element;
    element->mNextInRow = nullptr;
    if (ioMatrix->mRowsLinked) {
        element->mNextInRow = *ioRowLink;
        *ioRowLink = element;
    }
    ioMatrix->mElements++;
    return element;
}

// Goes through the columns backwards and puts each element at the head of its row, so every row
// list ends up ascending by column: for columns 1 and 3, 3 goes in first and 1 ahead of it. The
// row heads must be empty beforehand, or elements would be linked twice.
void sparse_BuildRowLists(T_SparseMatrix *ioMatrix) {
    for (int32_t col = ioMatrix->mSize; col >= 1; col--) {
        for (T_SparseElement *e = ioMatrix->mFirstInCol[col]; e != nullptr; e = e->mNextInCol) {
            e->mCol = col;
            e->mNextInRow = ioMatrix->mFirstInRow[e->mRow];
            ioMatrix->mFirstInRow[e->mRow] = e;
        }
    }
    ioMatrix->mRowsLinked = 1;
}

// Sums |a| * |x| over each row, from real parts only, into external row numbers. Entries 3 and -4
// with x = (2, -1) give 3 * 2 + 4 * 1 = 10. A factored matrix returns 0 and leaves outSums alone,
// because its elements hold factors instead of the original values.
int32_t sparse_RowMagnitudes(const T_SparseMatrix *inMatrix, const double *inX, double *outSums) {
    checkValid(inMatrix);
    if (inMatrix->mFactored)
        return 0;
    // Clears up to the largest external number, which can exceed the matrix size when numbering
    // has gaps.
    for (int32_t i = 0; i <= inMatrix->mExtSize; i++)
        outSums[i] = 0.0;
    const T_SparsePlan &plan = inMatrix->mPlan;
    for (int32_t col = 1; col <= inMatrix->mSize; col++) {
        double x = std::fabs(inX[inMatrix->mIntToExtColMap[col]]);
        if (plan.mValid) {
            // The plan lists the column's elements in one array: no chasing of the list.
            for (int32_t p = plan.mColStart[col]; p < plan.mColStart[col + 1]; p++)
                outSums[inMatrix->mIntToExtRowMap[plan.mRow[p]]] +=
                    std::fabs(plan.mElementAt[p]->mReal) * x;
            continue;
        }
        for (const T_SparseElement *e = inMatrix->mFirstInCol[col]; e != nullptr; e = e->mNextInCol)
            outSums[inMatrix->mIntToExtRowMap[e->mRow]] += std::fabs(e->mReal) * x;
    }
    return 1;
}

void sparse_WhereSingular(T_SparseMatrix *inMatrix, int32_t *outRow, int32_t *outCol) {
    checkValid(inMatrix);
    // A pivot that is merely small does not count as singular here, so both outputs are 0 for it.
    bool singular = inMatrix->mError == kSparseZeroDiagonal || inMatrix->mError == kSparseSingular;
    *outRow = singular ? inMatrix->mSingularRow : 0;
    *outCol = singular ? inMatrix->mSingularCol : 0;
}

void sparse_StripFillins(T_SparseMatrix *ioMatrix) {
    checkValid(ioMatrix);
    // Without fill-ins the order and the plan stay valid, so a second strip in a row costs
    // nothing.
    if (ioMatrix->mFillins == 0)
        return;
    ioMatrix->mNeedsOrdering = 1;
    ioMatrix->mPlan.mValid = 0;
    ioMatrix->mElements -= ioMatrix->mFillins;
    ioMatrix->mFillins = 0;
    // Rewinds to the first block, so the next fill-ins overwrite the stripped ones from index 0
    // on.
    ioMatrix->mFillinBlock = ioMatrix->mFirstFillinBlock;
    ioMatrix->mFillinsLeft = ioMatrix->mFirstFillinBlock->mCount;

    // Marks whole blocks, including entries never handed out, which are in no list anyway. Linked
    // elements have rows from 1 up, so 0 is free to serve as the mark.
    for (T_SparseFillinBlock *block = ioMatrix->mFirstFillinBlock; block != nullptr;
         block = block->mNext)
        for (int32_t i = 0; i < block->mCount; i++)
            block->mElements[i].mRow = 0;
    for (int32_t i = 1; i <= ioMatrix->mSize; i++) {
        // A diagonal can itself be a fill-in. Its shortcut must go too, because lookup returns it
        // without consulting the column list.
        if (ioMatrix->mDiag[i] != nullptr && ioMatrix->mDiag[i]->mRow == 0)
            ioMatrix->mDiag[i] = nullptr;
        unlinkMarked(&ioMatrix->mFirstInCol[i], &T_SparseElement::mNextInCol);
        unlinkMarked(&ioMatrix->mFirstInRow[i], &T_SparseElement::mNextInRow);
    }
}
