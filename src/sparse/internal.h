// What the files of the sparse package share and nobody else uses.
#pragma once

#include <cmath>

#include "sparse/sparse.h"

// A call against the package's calling order is a programming error: report it and end.
[[noreturn]] void sparse_Panic(const char *inFile, int32_t inLine);
#define SPARSE_ASSERT(condition)                                                                   \
    do {                                                                                           \
        if (!(condition))                                                                          \
            sparse_Panic(__FILE_NAME__, __LINE__);                                                 \
    } while (0)

// Valid matrix, no fatal error, not factored: what ordering and factoring need.
#define SPARSE_ASSERT_FACTORABLE(matrix)                                                           \
    SPARSE_ASSERT((matrix) != nullptr && (matrix)->mCheckWord == kSparseCheckWord &&               \
                  (matrix)->mError <= kSparseSmallPivot && !(matrix)->mFactored)

// Complex values without the library's special cases for infinities, which cost a call per
// product.
struct T_SparseComplex {
    double mRe;
    double mIm;
};

inline T_SparseComplex operator*(T_SparseComplex inA, T_SparseComplex inB) {
    return {inA.mRe * inB.mRe - inA.mIm * inB.mIm, inA.mRe * inB.mIm + inA.mIm * inB.mRe};
}
inline T_SparseComplex operator-(T_SparseComplex inA, T_SparseComplex inB) {
    return {inA.mRe - inB.mRe, inA.mIm - inB.mIm};
}

inline double sparse_Magnitude(double inValue) {
    return std::fabs(inValue);
}
inline double sparse_Magnitude(T_SparseComplex inValue) {
    return std::fabs(inValue.mRe) + std::fabs(inValue.mIm);
}
inline bool sparse_IsZero(double inValue) {
    return inValue == 0.0;
}
inline bool sparse_IsZero(T_SparseComplex inValue) {
    return inValue.mRe == 0.0 && inValue.mIm == 0.0;
}
inline double sparse_Reciprocal(double inValue) {
    return 1.0 / inValue;
}
// Scaled form: the quotient never overflows where the value itself does not.
inline T_SparseComplex sparse_Reciprocal(T_SparseComplex inValue) {
    if (std::fabs(inValue.mRe) > std::fabs(inValue.mIm)) {
        double t = inValue.mIm / inValue.mRe;
        double d = inValue.mRe + t * inValue.mIm;
        return {1.0 / d, -t / d};
    }
    double t = inValue.mRe / inValue.mIm;
    double d = inValue.mIm + t * inValue.mRe;
    return {t / d, -1.0 / d};
}

// An element's value as the factorization's number type.
template <typename V> V sparse_Value(const T_SparseElement *inElement);
template <> inline double sparse_Value<double>(const T_SparseElement *inElement) {
    return inElement->mReal;
}
template <> inline T_SparseComplex sparse_Value<T_SparseComplex>(const T_SparseElement *inElement) {
    return {inElement->mReal, inElement->mImag};
}
inline void sparse_SetValue(T_SparseElement *ioElement, double inValue) {
    ioElement->mReal = inValue;
}
inline void sparse_SetValue(T_SparseElement *ioElement, T_SparseComplex inValue) {
    ioElement->mReal = inValue.mRe;
    ioElement->mImag = inValue.mIm;
}

inline double sparse_ElementMagnitude(const T_SparseElement *inElement) {
    return std::fabs(inElement->mReal) + std::fabs(inElement->mImag);
}

// Links a new element or fill-in at internal (row, column) into its column at ioColLink and,
// once row lists exist, into its row at ioRowLink. Null and error 4 when memory runs out.
T_SparseElement *sparse_InsertElement(T_SparseMatrix *ioMatrix, int32_t inRow, int32_t inCol,
                                      T_SparseElement **ioColLink, T_SparseElement **ioRowLink,
                                      bool inFillin);
void sparse_BuildRowLists(T_SparseMatrix *ioMatrix);
// Builds the contiguous copy of the ordered structure and loads the factor values from the
// elements; false when memory runs out.
bool sparse_BuildPlan(T_SparseMatrix *ioMatrix);
// Whether the plan still describes the matrix element for element (an ordering that came back
// to the same order): its values then only need loading.
bool sparse_PlanStillFits(const T_SparseMatrix *inMatrix);
// Reloads the plan's values from the elements, as complex pairs or doubles.
void sparse_LoadPlanValues(T_SparseMatrix *ioMatrix, bool inComplex);
