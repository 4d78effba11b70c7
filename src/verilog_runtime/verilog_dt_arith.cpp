// The element-wise operators of vectors of integers and reals.
#include "runtime.h"
#include "verilog_dt_real.hpp"

namespace {

// Throws unless both vectors have storage and the same length. Two vectors without storage are
// turned away too, even though their lengths agree, so the operators can read elements without a
// null check of their own.
template <class T> void sCheckLengths(const vdtArithVector<T> &inA, const vdtArithVector<T> &inB) {
    if (inA.LENGTH() != inB.LENGTH() || inA.mArray == nullptr || inB.mArray == nullptr)
        throw vdtError("Illegal arithmetic operation on vectors with different size");
}

// A vector indexed 0 to length - 1 of the operation on the elements of each position.
template <class T, class F>
vdtArithVector<T> sElementwise(const vdtArithVector<T> &inA, F inOperation) {
    // The operands' own index range is not carried over, since elements are matched by position
    // and not by index.
    vdtArithVector<T> result(0, inA.LENGTH() - 1);
    for (int32_t position = 0; position < inA.LENGTH(); position++)
        result.mElement(position) = inOperation(position);
    return result;
}

} // namespace

template <class T>
vdtArithVector<T> operator+(const vdtArithVector<T> &inA, const vdtArithVector<T> &inB) {
    sCheckLengths(inA, inB);
    return sElementwise(inA, [&](int32_t inAt) { return inA.mElement(inAt) + inB.mElement(inAt); });
}

template <class T>
vdtArithVector<T> operator-(const vdtArithVector<T> &inA, const vdtArithVector<T> &inB) {
    sCheckLengths(inA, inB);
    return sElementwise(inA, [&](int32_t inAt) { return inA.mElement(inAt) - inB.mElement(inAt); });
}

template <class T> vdtArithVector<T> operator-(const vdtArithVector<T> &inA) {
    // A vector without storage negates to a default-constructed one, where the operators of two
    // vectors throw.
    if (inA.mArray == nullptr)
        return vdtArithVector<T>();
    return sElementwise(inA, [&](int32_t inAt) { return -inA.mElement(inAt); });
}

// The product of two vectors is the scalar sum of the products at each position: (1, 2, 3) * (4,
// 5, 6) adds 4, 10 and 18 to give 32.
template <class T> T operator*(const vdtArithVector<T> &inA, const vdtArithVector<T> &inB) {
    sCheckLengths(inA, inB);
    T sum;
    for (int32_t position = 0; position < inA.LENGTH(); position++)
        sum = sum + inA.mElement(position) * inB.mElement(position);
    return sum;
}

// The templates are defined in a source file, so other sources can link only to the instantiations
// made here. A further element type needs its own line below.
#define VLOGRT_ARITH_OPERATORS(T)                                                                  \
    template VLOGRT_EXPORT vdtArithVector<T> operator+(const vdtArithVector<T> &,                  \
                                                       const vdtArithVector<T> &);                 \
    template VLOGRT_EXPORT vdtArithVector<T> operator-(const vdtArithVector<T> &,                  \
                                                       const vdtArithVector<T> &);                 \
    template VLOGRT_EXPORT vdtArithVector<T> operator-(const vdtArithVector<T> &);                 \
    template VLOGRT_EXPORT T operator*(const vdtArithVector<T> &, const vdtArithVector<T> &);
VLOGRT_ARITH_OPERATORS(vdtInteger)
VLOGRT_ARITH_OPERATORS(vdtReal)
