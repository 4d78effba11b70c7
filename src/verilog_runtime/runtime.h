// What the run time's own files share: failure reporting, the display texts, and the packed
// planes of logic vectors.
#ifndef VLOGRT_RUNTIME_H
#define VLOGRT_RUNTIME_H

#include <stdint.h>

#include <new>
#include <string>

#include "verilog_dt_templates.hpp"

namespace vlogrt {

// A caller broke a precondition: reported on the Verilog error channel, never fatal.
void internalError(const char *inWhat);

// Formats the text into the write buffer and throws it as a vdtError.
[[noreturn]] void fail(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));

// The text interned until vbtFinalize: in the display string table, or kept by the run time
// when the table is missing or cannot hold it.
const char *keepText(const std::string &inText);

// A block of elements' words or strengths; exhausted memory is the run time's error.
template <class T> T *allocate(uint64_t inCount) {
    T *block = new (std::nothrow) T[inCount]();
    if (block == nullptr)
        fail("unable to allocate %ld pointer array elements", static_cast<long>(inCount));
    return block;
}

// A copy of the vector's value at the width: its least significant elements, and above them
// copies of its most significant element when inSignExtend is set, else 0s. Strengths come
// along when the vector has any.
vdtLogicVector<vdtLogic> fitted(const vdtLogicVector<vdtLogic> &inVector, uint32_t inWidth,
                                bool inSignExtend);

// Writes the width's elements of the packed words at a position of other packed words.
void placeWords(vdtLogicWord *ioWords, uint32_t inAt, const vdtLogicWord *inWords,
                uint32_t inWidth);
// The elements inFrom to inFrom + inCount - 1 of packed words of a width, as packed words.
void extractWords(const vdtLogicWord *inWords, uint32_t inWidth, uint32_t inFrom, uint32_t inCount,
                  vdtLogicWord *outWords);
// The packed words of a width fitted to another into other words: the least significant
// elements, and above them copies of the most significant one when inSignExtend is set, else 0.
void fitWords(const vdtLogicWord *inWords, uint32_t inWidth, vdtLogicWord *outWords,
              uint32_t inFittedWidth, bool inSignExtend);
// Sets the elements from inFrom up to (not including) inTo to one value.
void fillRange(vdtLogicWord *ioWords, uint32_t inFrom, uint32_t inTo, eLogVal inValue);

// The low bits (32 or 64) of a whole number held in a double, as two's complement does; 0 for
// one that is not finite.
uint64_t lowBitsOfWhole(double inWhole, int inBits);

// The number a kernel value carries: an INT or REAL value, 1 or 0 for a LOG code or STRENGTH
// level (1 only for the logic 1); 0 for another kind, an internal error of the class named.
double numberOf(const s_Z3AVValue &inValue, const char *inClass);

// The text of a value for the kernel's value hooks: written when the buffer has more room than
// the value's longest text needs, else "+" (nothing at all below two characters); gives the
// count of characters written.
unsigned long valueText(char *outText, unsigned long inSize, unsigned long inRoom,
                        const char *inText);

// The text %v shows for a strength (St0, HiZ, 65X...).
std::string strengthText(const vdtStrength &inStrength);

// ---- Packed planes: (a, b) = (0, 0) 0, (1, 0) 1, (0, 1) Z, (1, 1) X ----

constexpr uint64_t kPlaneA[4] = {0, 1, 1, 0}; // by eLogVal: 0, 1, X, Z
constexpr uint64_t kPlaneB[4] = {0, 0, 1, 1};
constexpr eLogVal kValueOfPlanes[4] = {eLog0, eLog1, eLogZ, eLogX}; // by a | b << 1

// The strength pair a value has when nothing else was said.
inline vdtStrength canonicalStrength(eLogVal inValue) {
    static const vdtStrength pairs[4] = {{Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_STRONG0},
                                         {Z3AV_STRENGTH_STRONG1, Z3AV_STRENGTH_STRONG1},
                                         {Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_STRONG1},
                                         {Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_HIZ1}};
    return pairs[inValue];
}

inline uint32_t wordsFor(uint64_t inWidth) {
    return static_cast<uint32_t>((inWidth + 63) / 64);
}

// The bits of the last word that belong to a vector of the width.
inline uint64_t topMask(uint32_t inWidth) {
    uint32_t rest = inWidth % 64;
    return rest != 0 ? ~0ULL >> (64 - rest) : ~0ULL;
}

inline eLogVal bitAt(const vdtLogicWord *inWords, uint32_t inPosition) {
    const vdtLogicWord &word = inWords[inPosition / 64];
    uint32_t shift = inPosition % 64;
    return kValueOfPlanes[((word.mA >> shift) & 1) | (((word.mB >> shift) & 1) << 1)];
}

inline void setBitAt(vdtLogicWord *ioWords, uint32_t inPosition, eLogVal inValue) {
    vdtLogicWord &word = ioWords[inPosition / 64];
    uint64_t bit = 1ULL << (inPosition % 64);
    word.mA = (word.mA & ~bit) | (kPlaneA[inValue] ? bit : 0);
    word.mB = (word.mB & ~bit) | (kPlaneB[inValue] ? bit : 0);
}

// The elements of a view of at most 64 elements, read from its owner as one word.
vdtLogicWord viewWord(const vdtLogicVector<vdtLogic> &inView);

// The elements of a vector of at most 64 of them as one word.
inline vdtLogicWord smallWord(const vdtLogicVector<vdtLogic> &inVector) {
    return inVector.mSource == nullptr ? inVector.mWords[0] : viewWord(inVector);
}

// One word of elements of a width fitted to another of at most 64, as fitWords does.
inline vdtLogicWord fitWord(vdtLogicWord inWord, uint32_t inWidth, uint32_t inFittedWidth,
                            bool inSignExtend) {
    if (inFittedWidth == 0)
        return {0, 0};
    if (inWidth < inFittedWidth) {
        if (inWidth == 0)
            return {0, 0};
        uint64_t above = topMask(inFittedWidth) & ~topMask(inWidth);
        if (inSignExtend && ((inWord.mA >> (inWidth - 1)) & 1))
            inWord.mA |= above;
        if (inSignExtend && ((inWord.mB >> (inWidth - 1)) & 1))
            inWord.mB |= above;
    }
    return {inWord.mA & topMask(inFittedWidth), inWord.mB & topMask(inFittedWidth)};
}

// Makes the target an exact copy of the source, range included (assignment keeps the target's
// range).
inline void replaceWith(vdtLogicVector<vdtLogic> &ioTarget,
                        const vdtLogicVector<vdtLogic> &inSource) {
    ioTarget.~vdtLogicVector<vdtLogic>();
    new (&ioTarget) vdtLogicVector<vdtLogic>(inSource);
}

// Starts a run: non-blocking updates still pending are dropped with the kernel's events, and
// what driver slots recorded is forgotten with the kernel's driver values.
void startRun();
// The number of the present run, which startRun changes.
int32_t runNumber();

// Widest vector the run time makes: its words must stay addressable by 32-bit positions.
constexpr uint64_t kMaxWidth = 1ULL << 31;

} // namespace vlogrt

#endif
