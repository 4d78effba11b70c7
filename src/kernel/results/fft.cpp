// The transforms work in place on caller-owned arrays and cache nothing between calls: the
// mixed-radix transform permutes its input into digit-reversed order (one byte of marks per
// element) and then combines the sub-transforms one factor at a time, decimating in time.
#include "kernel/results/fft.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/core/number.h"
#include "kernel/results/traces.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The sine of 60 degrees, sqrt(3) / 2, used by the three-point butterfly.
constexpr double kSin60 = 0.8660254037844386;
// Negative because the forward transform turns clockwise; the minus signs where the radix 5 case
// derives s1 and s2 make both sines positive again (about 0.951 and 0.588).
constexpr double kFifthTurn = -1.2566370614359172; // -2 pi / 5
// This bound also sizes the stack arrays of combine, so a factor that factorize accepts always
// fits them.
constexpr int32_t kLargestFactor = 99;
// An int32_t has at most 31 prime factors.
constexpr int32_t kMaxFactors = 32;
constexpr int32_t kFirstCapacity = 1024;

// The factors of n in the order they are used: 2s, 3s, 5s, then the odd numbers from 7 up; -1
// when a factor of 100 or more remains.
int32_t factorize(int32_t inCount, int32_t outFactors[kMaxFactors]) {
    // The count must be at least 1: 0 is divisible by 2 without end. Both callers check this
    // before the call.
    int32_t count = 0;
    int32_t rest = inCount;
    for (int32_t factor : {2, 3, 5})
        while (rest % factor == 0) {
            outFactors[count++] = factor;
            rest /= factor;
        }
    // Composite candidates such as 9 or 15 never divide here, because their primes were already
    // taken out, so every stored factor is prime. For example, 84 gives 2, 2, 3, 7.
    for (int32_t factor = 7; factor <= kLargestFactor && rest != 1; factor += 2)
        while (rest % factor == 0) {
            outFactors[count++] = factor;
            rest /= factor;
        }
    // A count of 1 yields zero factors, which is valid and leaves the data as it is. 202 leaves
    // 101 after the 2 and gives -1, with outFactors partly filled.
    return rest == 1 ? count : -1;
}

// The digit-reversed permutation: the element at position sum(q_s P_s) comes from index
// sum(q_s Q_s), P_s the product of the factors before s and Q_s of those after it.
struct T_Digits {
    const int32_t *mFactors;
    int32_t mCount;
    int32_t mBackWeights[kMaxFactors];

    // Peels off the digits of the position, first factor first, and weights them in the opposite
    // order. With factors 2, 3 the back weights are 3, 1, so positions 0 to 5 read from 0, 3, 1,
    // 4, 2, 5.
    int32_t source(int32_t inPosition) const {
        int32_t index = 0;
        for (int32_t s = 0; s < mCount; s++) {
            index += inPosition % mFactors[s] * mBackWeights[s];
            inPosition /= mFactors[s];
        }
        return index;
    }
};

// Follows each cycle of the permutation, so only one element has to be held aside at a time. False
// means that the marks could not be allocated, and then no element has moved.
bool permute(double *ioReal, double *ioImag, int32_t inCount, const int32_t *inFactors,
             int32_t inFactorCount) {
    T_Digits digits = {inFactors, inFactorCount, {}};
    int32_t weight = 1;
    for (int32_t s = inFactorCount - 1; s >= 0; s--) {
        digits.mBackWeights[s] = weight;
        weight *= inFactors[s];
    }
    auto *visited = static_cast<unsigned char *>(calloc(static_cast<size_t>(inCount), 1));
    if (visited == nullptr)
        return false;
    // The first and last positions are skipped because they map to themselves: their digits are
    // all zero or all at their maximum.
    for (int32_t k = 1; k < inCount - 1; k++) {
        if (visited[k])
            continue;
        double real = ioReal[k];
        double imag = ioImag[k];
        int32_t j = k;
        for (;;) {
            visited[j] = 1;
            int32_t from = digits.source(j);
            // The cycle closes when the source is its starting point, whose element was
            // overwritten first; the saved copy goes into j instead. For six points the cycle runs
            // 1, 3, 4, 2.
            if (from == k)
                break;
            ioReal[j] = ioReal[from];
            ioImag[j] = ioImag[from];
            j = from;
        }
        ioReal[j] = real;
        ioImag[j] = imag;
    }
    free(visited);
    return true;
}

struct T_Complex {
    double re;
    double im;
};

// z_k = sum over q of y_q exp(-2 pi i q k / p), for p = 2, 3, 5 and any other odd p.
void butterfly(const T_Complex *inY, T_Complex *outZ, int32_t inRadix, const T_Complex *inRoots) {
    // outZ must not overlap inY, since outputs are written while inputs are still needed. Only the
    // general case reads inRoots.
    switch (inRadix) {
    case 2:
        outZ[0] = {inY[0].re + inY[1].re, inY[0].im + inY[1].im};
        outZ[1] = {inY[0].re - inY[1].re, inY[0].im - inY[1].im};
        return;
    case 3: {
        T_Complex sum = {inY[1].re + inY[2].re, inY[1].im + inY[2].im};
        // The two nontrivial cube roots of unity share the real part -1/2 and have opposite
        // imaginary parts, so outputs 1 and 2 differ only in the sign of turn.
        T_Complex middle = {inY[0].re - 0.5 * sum.re, inY[0].im - 0.5 * sum.im};
        // -i sin(60) (y1 - y2)
        T_Complex turn = {kSin60 * (inY[1].im - inY[2].im), -kSin60 * (inY[1].re - inY[2].re)};
        outZ[0] = {inY[0].re + sum.re, inY[0].im + sum.im};
        outZ[1] = {middle.re + turn.re, middle.im + turn.im};
        outZ[2] = {middle.re - turn.re, middle.im - turn.im};
        return;
    }
    case 5: {
        static const double c1 = cos(kFifthTurn), s1 = -sin(kFifthTurn);
        static const double c2 = cos(2.0 * kFifthTurn), s2 = -sin(2.0 * kFifthTurn);
        // Inputs q and 5 - q meet equal cosines and opposite sines, so their sums feed the even
        // parts and their differences the odd parts.
        T_Complex a1 = {inY[1].re + inY[4].re, inY[1].im + inY[4].im};
        T_Complex b1 = {inY[1].re - inY[4].re, inY[1].im - inY[4].im};
        T_Complex a2 = {inY[2].re + inY[3].re, inY[2].im + inY[3].im};
        T_Complex b2 = {inY[2].re - inY[3].re, inY[2].im - inY[3].im};
        T_Complex even1 = {inY[0].re + c1 * a1.re + c2 * a2.re,
                           inY[0].im + c1 * a1.im + c2 * a2.im};
        // Output 2 doubles the angles: input 1 takes c2, and input 2 lands on four fifths of a
        // turn, where the cosine is c1 again and the sine is -s1.
        T_Complex even2 = {inY[0].re + c2 * a1.re + c1 * a2.re,
                           inY[0].im + c2 * a1.im + c1 * a2.im};
        // -i (s1 b1 + s2 b2) and -i (s2 b1 - s1 b2)
        T_Complex odd1 = {s1 * b1.im + s2 * b2.im, -(s1 * b1.re + s2 * b2.re)};
        T_Complex odd2 = {s2 * b1.im - s1 * b2.im, -(s2 * b1.re - s1 * b2.re)};
        outZ[0] = {inY[0].re + a1.re + a2.re, inY[0].im + a1.im + a2.im};
        outZ[1] = {even1.re + odd1.re, even1.im + odd1.im};
        outZ[4] = {even1.re - odd1.re, even1.im - odd1.im};
        outZ[2] = {even2.re + odd2.re, even2.im + odd2.im};
        outZ[3] = {even2.re - odd2.re, even2.im - odd2.im};
        return;
    }
    default:
        for (int32_t k = 0; k < inRadix; k++) {
            T_Complex z = {0.0, 0.0};
            for (int32_t q = 0; q < inRadix; q++) {
                // The roots repeat after inRadix steps, so the exponent is reduced to index the
                // table: for radix 7, q = 3 and k = 5 use root 15 % 7 = 1.
                const T_Complex &w = inRoots[q * k % inRadix];
                z.re += inY[q].re * w.re - inY[q].im * w.im;
                z.im += inY[q].re * w.im + inY[q].im * w.re;
            }
            outZ[k] = z;
        }
    }
}

// Combines the sub-transforms of length P into transforms of length P p.
void combine(double *ioReal, double *ioImag, int32_t inCount, int32_t inRadix, int32_t inDone) {
    int32_t length = inDone * inRadix;
    T_Complex roots[kLargestFactor];
    for (int32_t j = 0; j < inRadix; j++)
        roots[j] = {cos(-kTwoPi * j / inRadix), sin(-kTwoPi * j / inRadix)};
    T_Complex twiddles[kLargestFactor];
    T_Complex y[kLargestFactor];
    T_Complex z[kLargestFactor];
    // The twiddles depend on j but not on the block, so with j outermost they are computed once
    // and serve every block.
    for (int32_t j = 0; j < inDone; j++) {
        for (int32_t q = 0; q < inRadix; q++) {
            // Sub-transform q is turned by q * j steps of the new length. With inDone 2 and radix
            // 3, j = 1 and q = 2 give two sixths of a turn.
            double angle = -kTwoPi * static_cast<double>(static_cast<int64_t>(q) * j % length) /
                           static_cast<double>(length);
            twiddles[q] = {cos(angle), sin(angle)};
        }
        for (int32_t block = 0; block < inCount; block += length) {
            for (int32_t q = 0; q < inRadix; q++) {
                int32_t at = block + j + q * inDone;
                const T_Complex &w = twiddles[q];
                y[q] = {ioReal[at] * w.re - ioImag[at] * w.im,
                        ioReal[at] * w.im + ioImag[at] * w.re};
            }
            // All inRadix inputs were copied to y beforehand, so the results can go back to the
            // same places.
            butterfly(y, z, inRadix, roots);
            for (int32_t k = 0; k < inRadix; k++) {
                ioReal[block + j + k * inDone] = z[k].re;
                ioImag[block + j + k * inDone] = z[k].im;
            }
        }
    }
}

// Every (abscissa, value) pair of the trace's stream, in two growing arrays; false with
// nothing allocated when the stream cannot be read or an array cannot grow.
bool readPairs(ViewerTrace *ioTrace, double *&outX, double *&outY, int32_t &outCount) {
    outX = nullptr;
    outY = nullptr;
    outCount = 0;
    T_KernelStream *stream = &ioTrace->mSamples;
    if (!stream_Open(stream, "rb", stream->mInMemory))
        return false;
    // Starting from zero makes the first pair trigger the allocation; an empty stream therefore
    // returns true with null arrays and a count of 0.
    int32_t capacity = 0;
    double pair[2];
    // Any result other than two whole doubles ends the loop, so an unpaired abscissa at the end is
    // dropped.
    while (stream_Read(pair, sizeof pair[0], 2, stream) == 2) {
        if (outCount == capacity) {
            bool grown = capacity <= INT32_MAX / 2;
            capacity = capacity == 0 ? kFirstCapacity : 2 * capacity;
            auto *x =
                grown ? static_cast<double *>(realloc(outX, sizeof(double) * capacity)) : nullptr;
            // Each new pointer is stored at once because a successful realloc has already released
            // the old block; the cleanup below then frees the current blocks, even if only x has
            // grown.
            if (x != nullptr)
                outX = x;
            auto *y = x != nullptr ? static_cast<double *>(realloc(outY, sizeof(double) * capacity))
                                   : nullptr;
            if (y != nullptr)
                outY = y;
            if (y == nullptr) {
                stream_Close(stream);
                free(outX);
                free(outY);
                outX = outY = nullptr;
                outCount = 0;
                return false;
            }
        }
        outX[outCount] = pair[0];
        outY[outCount] = pair[1];
        outCount++;
    }
    stream_Close(stream);
    return true;
}

} // namespace

// inCount must be a power of two, and the input must not overlap the outputs, as the reordering
// copies from scattered indices. The result is not scaled.
void fft_Radix2(const double *inReal, double *outReal, double *outImag, int32_t inCount) {
    // Rounding keeps a logarithm that falls slightly short of a whole number from losing a stage.
    auto stages = static_cast<int32_t>(lround(log2(static_cast<double>(inCount))));
    for (int32_t i = 0; i < inCount; i++) {
        // Mirrors the low bits of i: with 8 points, index 3 (011) reads from 6 (110).
        int32_t reversed = 0;
        for (int32_t bit = 0; bit < stages; bit++)
            reversed |= ((i >> bit) & 1) << (stages - 1 - bit);
        outReal[i] = inReal[reversed];
        outImag[i] = 0.0;
    }
    for (int32_t half = 1; half < inCount; half *= 2) {
        // The twiddle advances by repeated multiplication with this rotation, so each stage needs
        // just one cosine and one sine.
        double rotationRe = cos(kPi / half);
        double rotationIm = -sin(kPi / half);
        double wRe = 1.0;
        double wIm = 0.0;
        for (int32_t j = 0; j < half; j++) {
            for (int32_t p = j; p < inCount; p += 2 * half) {
                double tRe = wRe * outReal[p + half] - wIm * outImag[p + half];
                double tIm = wRe * outImag[p + half] + wIm * outReal[p + half];
                outReal[p + half] = outReal[p] - tRe;
                outImag[p + half] = outImag[p] - tIm;
                outReal[p] += tRe;
                outImag[p] += tIm;
            }
            // The new real part waits in next because the imaginary part still needs the old one.
            double next = wRe * rotationRe - wIm * rotationIm;
            wIm = wRe * rotationIm + wIm * rotationRe;
            wRe = next;
        }
    }
}

// Works in place and unscaled. Both error returns come before any element is changed.
int16_t fft_Forward(double *ioReal, double *ioImag, int32_t inCount) {
    int32_t factors[kMaxFactors];
    int32_t count = inCount >= 1 ? factorize(inCount, factors) : -1;
    if (count < 0)
        return FFT_BAD_SIZE;
    if (!permute(ioReal, ioImag, inCount, factors, count))
        return FFT_NO_MEMORY;
    // The factors must be combined in the same order that permute used. For 12 the finished length
    // grows 1, 2, 4, 12.
    int32_t done = 1;
    for (int32_t s = 0; s < count; s++) {
        combine(ioReal, ioImag, inCount, factors[s], done);
        done *= factors[s];
    }
    return FFT_DONE;
}

// Exchanging the real and imaginary parts around a forward transform gives the inverse.
int16_t fft_Inverse(double *ioReal, double *ioImag, int32_t inCount) {
    // Because the transform is in place, swapping the arguments exchanges the parts on input and
    // output alike. Nothing divides by inCount, so a forward and inverse pair returns the data
    // multiplied by inCount.
    return fft_Forward(ioImag, ioReal, inCount);
}

// Returns the subtracted mean so that the caller can restore the offset; an empty array gives 0.
double fft_RemoveMean(double *ioValues, int32_t inCount) {
    if (inCount < 1)
        return 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < inCount; i++)
        sum += ioValues[i];
    double mean = sum / inCount;
    for (int32_t i = 0; i < inCount; i++)
        ioValues[i] -= mean;
    return mean;
}

int16_t fft_IsAcceptableSize(int32_t inCount) {
    if (inCount < 1)
        return 0;
    int32_t factors[kMaxFactors];
    return factorize(inCount, factors) >= 0 ? 1 : 0;
}

// The neighbours exclude inCount itself even when it is acceptable, which the return value tells.
// For 101 they are 100 and 102, with a return of 0; below bottoms out at 1.
int16_t fft_NearestAcceptableSizes(int32_t inCount, int32_t *outBelow, int32_t *outAbove) {
    int32_t below = 1;
    for (int32_t n = inCount - 1; n >= 2; n--)
        if (fft_IsAcceptableSize(n)) {
            below = n;
            break;
        }
    int32_t above = inCount < 1 ? 1 : inCount;
    // The pre-increment in the condition does the stepping, and the limit test before it prevents
    // overflow.
    while (above < INT32_MAX && !fft_IsAcceptableSize(++above)) {
    }
    *outBelow = below;
    *outAbove = above;
    return fft_IsAcceptableSize(inCount);
}

// The caller owns the returned array, also stored in outValues, and releases it with free. Null
// comes back for an unreadable stream, an unusable step or an empty trace; outStep and outWindow
// may be null.
double *fft_ReadTraceSamples(ViewerTrace *ioTrace, double **outValues, int32_t *outCount,
                             double *outStep, int32_t *outWindow) {
    double *x = nullptr;
    double *y = nullptr;
    int32_t count = 0;
    *outValues = nullptr;
    *outCount = 0;
    if (!readPairs(ioTrace, x, y, count))
        return nullptr;
    // The last interval stands for the whole trace, so the samples are taken as evenly spaced; a
    // single sample gets a step of 1.
    double step = count >= 2 ? fabs(x[count - 1] - x[count - 2]) : 1.0;
    free(x);
    // Written as a negation so that a NaN step is refused along with a zero one.
    if (!(step > 0.0)) {
        free(y);
        return nullptr;
    }
    if (outStep != nullptr)
        *outStep = step;
    if (outWindow != nullptr)
        *outWindow = fft_WindowOfName(ioTrace->mName);
    *outValues = y;
    *outCount = count;
    return y;
}

// The counterpart that keeps the abscissas and frees the values, with the same ownership but no
// check of the step.
double *fft_ReadTraceAbscissas(ViewerTrace *ioTrace, double **outValues, int32_t *outCount) {
    double *x = nullptr;
    double *y = nullptr;
    int32_t count = 0;
    *outValues = nullptr;
    *outCount = 0;
    if (!readPairs(ioTrace, x, y, count))
        return nullptr;
    free(y);
    *outValues = x;
    *outCount = count;
    return x;
}
