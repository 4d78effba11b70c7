// The universal integer register and its operations: each computes the exact result in 128 bits
// and saturates it at the 64-bit bounds, so that every result in range is exact (MostNegative
// times or divided by 1 included) and every one out of range is the bound of its sign.
#include "vhdl_analyser/semantics_sm/arith.h"

#include <cctype>
#include <cmath>

#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Computes static integer arithmetic through one shared register, gArith. The integer operations
// widen their operands, and arith_Store alone sets the register's fields, so the flags and the
// value agree. The operations do not return the number: a caller reads gArith, or has
// arith_ResultNode or arith_RegisterNode turn it into a value node. The next operation overwrites
// the register, so a result must be taken before another one runs. The other functions convert
// between plain numbers and value nodes and write a physical value as text.
ArithResult gArith;

namespace {

using ExactInteger = __int128;

// Leaves an exact result in the register: saturated with overflow outside the 64-bit range.
void arith_Store(ExactInteger inExact) {
    // Range is tested on the 128-bit value, because nothing would show the overflow after the cast
    // to 64 bits. Callers use this to force an overflow: they pass the bound plus or minus 1.
    gArith.overflow = inExact < kWideMostNegative || inExact > kWideMostPositive;
    if (inExact < kWideMostNegative)
        gArith.accumulator = kWideMostNegative;
    else if (inExact > kWideMostPositive)
        gArith.accumulator = kWideMostPositive;
    else
        gArith.accumulator = static_cast<WideInteger>(inExact);
    // 2147483648 is one past the 32-bit range: fits becomes false and narrow 0, while accumulator
    // still holds the number.
    gArith.fits = !gArith.overflow && gArith.accumulator >= std::numeric_limits<int32_t>::min() &&
                  gArith.accumulator <= std::numeric_limits<int32_t>::max();
    gArith.narrow = gArith.fits ? static_cast<int32_t>(gArith.accumulator) : 0;
}

// The value of a digit character in the base, or -1.
int arith_DigitValue(char inCharacter, int inBase) {
    // 'F' gives 15, which base 16 accepts and base 10 turns into -1. A terminating NUL also gives
    // -1, which is what ends the digit loop of arith_ParseDigits.
    int value = -1;
    if (inCharacter >= '0' && inCharacter <= '9')
        value = inCharacter - '0';
    else if (std::toupper(static_cast<unsigned char>(inCharacter)) >= 'A' &&
             std::toupper(static_cast<unsigned char>(inCharacter)) <= 'F')
        value = std::toupper(static_cast<unsigned char>(inCharacter)) - 'A' + 10;
    return value < inBase ? value : -1;
}

bool arith_IsBlank(char inCharacter) {
    return inCharacter == ' ' || inCharacter == '\t';
}

} // namespace

void arith_AddInt64Int64(WideInteger inLeft, WideInteger inRight) {
    arith_Store(ExactInteger(inLeft) + inRight);
}

void arith_SubtractInt64Int64(WideInteger inLeft, WideInteger inRight) {
    arith_Store(ExactInteger(inLeft) - inRight);
}

void arith_MultiplyInt64Int64(WideInteger inLeft, WideInteger inRight) {
    // The largest product, MostNegative squared, is 2^126 and still fits the signed 128-bit type.
    arith_Store(ExactInteger(inLeft) * inRight);
}

void arith_DivideInt64Int64(WideInteger inLeft, WideInteger inRight) {
    // Tested first because dividing by zero is undefined in C++.
    if (inRight == 0) {
        arith_Store(inLeft < 0 ? ExactInteger(kWideMostNegative) - 1
                               : ExactInteger(kWideMostPositive) + 1);
        return;
    }
    // MostNegative divided by -1 is 2^63, which 64 bits cannot hold; in 128 bits it is exact, and
    // arith_Store saturates it. -7 divided by 2 gives -3.
    arith_Store(ExactInteger(inLeft) / inRight);
}

void arith_NegateInt64(WideInteger inValue) {
    arith_Store(-ExactInteger(inValue));
}

void arith_RealToInteger(double inValue) {
    // 2^63: the first double beyond the range on the positive side; -2^63 itself is in range.
    constexpr double kLimit = 9223372036854775808.0;
    // NaN compares false with everything, so without its own test it would reach the cast below,
    // which is undefined for it. It counts as a positive overflow.
    if (std::isnan(inValue) || inValue >= kLimit) {
        arith_Store(ExactInteger(kWideMostPositive) + 1);
    } else if (inValue < -kLimit) {
        arith_Store(ExactInteger(kWideMostNegative) - 1);
    } else {
        double rounded = std::round(inValue); // halves away from zero
        arith_Store(rounded >= kLimit ? ExactInteger(kWideMostPositive) + 1
                                      : ExactInteger(static_cast<WideInteger>(rounded)));
    }
}

// The text must end in a NUL: the three scanning loops have no other limit.
const char *arith_ParseDigits(const char *inText, int inBase) {
    const char *p = inText;
    while (arith_IsBlank(*p))
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Blanks are passed over only before the first nonzero digit: "0 12" reads 12, but "1 2" reads
    // 1 and returns a pointer to the blank.
    while (*p == '0' || arith_IsBlank(*p))
        p++;
    ExactInteger magnitude = 0;
    bool overflow = false;
    for (int digit; (digit = arith_DigitValue(*p, inBase)) >= 0; p++) {
        // Once over the bound the magnitude no longer grows, so even base 16 cannot overflow 128
        // bits. The loop goes on only to move p past the remaining digits.
        if (!overflow) {
            magnitude = magnitude * inBase + digit;
            overflow = magnitude > kWideMostPositive;
        }
    }
    if (overflow)
        arith_Store(negative ? ExactInteger(kWideMostNegative) - 1
                             : ExactInteger(kWideMostPositive) + 1);
    else
        arith_Store(negative ? -magnitude : magnitude);
    return p;
}

double arith_Int64ToReal(WideInteger inValue) {
    return static_cast<double>(inValue);
}

std::string arith_Int64Image(WideInteger inValue) {
    return std::to_string(inValue);
}

vifNode arith_RegisterNode() {
    return gArith.fits ? sem_NewIntegerValue(gArith.narrow) : sem_NewInt64Value(gArith.accumulator);
}

vifNode arith_IntegerValueNode(WideInteger inValue) {
    // Makes the same choice as arith_RegisterNode but leaves gArith alone, so a result waiting
    // there survives.
    return inValue >= std::numeric_limits<int32_t>::min() &&
                   inValue <= std::numeric_limits<int32_t>::max()
               ? sem_NewIntegerValue(static_cast<int32_t>(inValue))
               : sem_NewInt64Value(inValue);
}

// A node comes back even after an overflow, holding the saturated bound.
vifNode arith_ResultNode(uint32_t inPosition) {
    bool overflow = gArith.overflow;
    vifNode node = arith_RegisterNode();
    if (overflow)
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Overflow: value is out of the 64-bit range used for type _UNIVERSAL_INTEGER");
    return node;
}

vifNode sem_NewIntegerValue(int32_t inValue) {
    vifNode node = vif_AllocPermanentNode(va_int_32_value);
    vifSet_has_int_32(node, inValue);
    return node;
}

vifNode sem_NewInt64Value(WideInteger inValue) {
    vifNode node = vif_AllocPermanentNode(va_int_64_value);
    vifSet_has_int_64(node, vif_NewInt64(inValue));
    return node;
}

vifNode sem_NewRealValue(double inValue) {
    vifNode node = vif_AllocPermanentNode(va_real_value);
    vifSet_has_double(node, vif_NewDouble(inValue));
    return node;
}

vifNode sem_IntegerValueFromReal(double inValue) {
    // Replaces whatever the register held; gArith.overflow still tells the caller whether the real
    // was out of range.
    arith_RealToInteger(inValue);
    return arith_RegisterNode();
}

// On false outInteger is left untouched, so callers set a default first.
bool arith_IntegerOfValue(vifNode inValue, WideInteger &outInteger) {
    int kind = vif_KindOf(inValue);
    if (kind == va_int_32_value)
        outInteger = vifGet_has_int_32(inValue);
    else if (kind == va_int_64_value)
        outInteger = vif_ReadInt64(vifGet_has_int_64(inValue));
    else
        return false;
    return true;
}

bool sem_StaticValueIsNegative(vifNode inValue) {
    WideInteger value = 0;
    return arith_IntegerOfValue(inValue, value) && value < 0;
}

std::string sem_PhysicalValueImage(vifNode inValue, vifNode inUnit) {
    WideInteger value = 0, multiple = 1;
    // A va_physical_value wraps its integer node, so it is opened first. If no integer is found,
    // value stays 0.
    arith_IntegerOfValue(
        vif_KindOf(inValue) == va_physical_value ? vifGet_has_value(inValue) : inValue, value);
    vifNode unitValue = inUnit != kVifNullNode ? vifGet_has_value(inUnit) : kVifNullNode;
    if (vif_KindOf(unitValue) == va_physical_value)
        arith_IntegerOfValue(vifGet_has_value(unitValue), multiple);
    // Keeps the divisions below from dividing by zero; such a unit counts as 1.
    if (multiple <= 0)
        multiple = 1;
    // Magnitudes, so that a negative value shows its sign once.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
    uint64_t unit = static_cast<uint64_t>(multiple);
    // For 1500 in a unit of 1000, whole is 1 and rest 500; the loop adds the digit 5, rest becomes
    // 0, and the image is 1.5.
    uint64_t whole = magnitude / unit;
    uint64_t rest = magnitude % unit;
    std::string fraction;
    while (rest != 0 && fraction.size() < 7) {
        // rest < unit <= 2^63, so ten times it fits 128 bits.
        unsigned __int128 scaled = static_cast<unsigned __int128>(rest) * 10;
        fraction += static_cast<char>('0' + static_cast<int>(scaled / unit));
        rest = static_cast<uint64_t>(scaled % unit);
    }
    // Seven digits mean that the last one is there only for rounding: 2 in a unit of 3 gives
    // 6666666 and becomes 0.666667.
    if (fraction.size() == 7) {
        // The seventh digit rounds the sixth: up from 6, down to 5.
        bool up = fraction.back() >= '6';
        fraction.pop_back();
        // Rounding up carries through nines: 1999999999 in a unit of 1000000000 has only nines in
        // its fraction, so all are dropped and whole becomes 2.
        if (up) {
            while (!fraction.empty() && fraction.back() == '9')
                fraction.pop_back();
            if (fraction.empty())
                whole++;
            else
                fraction.back()++;
        } else {
            while (!fraction.empty() && fraction.back() == '0')
                fraction.pop_back();
        }
    }
    // The sign depends on the rounded digits, so a tiny negative value that rounds to nothing
    // prints 0 and not -0.
    std::string image = value < 0 && (whole != 0 || !fraction.empty()) ? "-" : "";
    image += std::to_string(whole);
    if (!fraction.empty())
        image += "." + fraction;
    if (inUnit != kVifNullNode && vifGet_has_id(inUnit) != kVifNullNode)
        image += std::string(" ") + vif_Text(vifGet_has_simple_name(vifGet_has_id(inUnit)));
    return image;
}
