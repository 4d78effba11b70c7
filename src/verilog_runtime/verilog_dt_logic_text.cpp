// The texts of logic vectors as $display prints them in its %b, %o, %d, %h, %v and %s forms.
#include <string.h>

#include <algorithm>
#include <string>

#include "runtime.h"

using V = vdtLogicVector<vdtLogic>;

namespace {

// One digit of a group of elements (up to four of them for a number): its number when all are
// known; x or z when all are X or all Z; else X when one is X, Z when one is Z.
char sDigit(const vdtLogicWord *inWords, uint32_t inFrom, uint32_t inCount) {
    unsigned number = 0;
    uint32_t unknownX = 0;
    uint32_t unknownZ = 0;
    for (uint32_t i = 0; i < inCount; i++) {
        eLogVal value = vlogrt::bitAt(inWords, inFrom + i);
        if (value == eLog1 && i < 4)
            number |= 1u << i;
        unknownX += value == eLogX;
        unknownZ += value == eLogZ;
    }
    if (unknownX == inCount)
        return 'x';
    if (unknownZ == inCount)
        return 'z';
    if (unknownX > 0)
        return 'X';
    if (unknownZ > 0)
        return 'Z';
    return "0123456789abcdef"[number];
}

// Digits of groups of the bits given, the most significant (maybe partial) group first.
std::string sGroupedDigits(const vdtLogicWord *inWords, uint32_t inWidth, uint32_t inBits) {
    std::string text;
    uint32_t groups = (inWidth + inBits - 1) / inBits;
    for (uint32_t group = groups; group-- > 0;) {
        uint32_t from = group * inBits;
        text += sDigit(inWords, from, std::min(inBits, inWidth - from));
    }
    return text;
}

// Decimal digits of the unsigned number in the a planes.
std::string sDecimal(V inValue) {
    const uint64_t chunk = 10000000000000000000ULL; // 10^19
    std::string text;
    uint32_t count = inValue.mWordCount();
    for (;;) {
        unsigned __int128 rest = 0;
        bool zero = true;
        for (uint32_t k = count; k-- > 0;) {
            rest = (rest << 64) | inValue.mWords[k].mA;
            inValue.mWords[k].mA = static_cast<uint64_t>(rest / chunk);
            rest %= chunk;
            zero = zero && inValue.mWords[k].mA == 0;
        }
        std::string digits = std::to_string(static_cast<uint64_t>(rest));
        if (zero) {
            text.insert(0, digits);
            return text;
        }
        text.insert(0, std::string(19 - digits.size(), '0') + digits);
    }
}

// Digits of 2^n - 1 (0 for n = 0): floor(n log10 2) + 1 in 64-bit fixed point.
uint32_t sDigitsOfAllOnes(uint32_t inBits) {
    if (inBits == 0)
        return 0;
    const unsigned __int128 log10of2 = 0x4D104D427DE7FBCCULL; // log10(2) * 2^64
    return static_cast<uint32_t>((log10of2 * inBits) >> 64) + 1;
}

// %d: the field holds the widest value of the vector's width and signedness.
std::string sDecimalText(const V &inVector, const vdtLogicWord *inWords, bool inPadded) {
    uint32_t width = inVector.mWidth;
    uint32_t field =
        inVector.mSigned && width > 0 ? 1 + sDigitsOfAllOnes(width - 1) : sDigitsOfAllOnes(width);
    std::string text;
    if (inVector.mHasUnknown()) {
        text = std::string(1, sDigit(inWords, 0, width));
    } else {
        V value = vlogrt::fitted(inVector, width, false);
        bool negative = inVector.mSigned && width > 0 && vlogrt::bitAt(inWords, width - 1) == eLog1;
        if (negative) {
            value = -value;
            value.mSigned = false;
        }
        text = (negative ? "-" : "") + sDecimal(value);
    }
    if (inPadded && text.size() < field)
        text.insert(0, field - text.size(), ' ');
    return text;
}

// %s: eight elements a character from the least significant end, X and Z read as 0, NUL as a
// blank; the unpadded form leaves out leading NULs.
std::string sCharacters(const vdtLogicWord *inWords, uint32_t inWidth, bool inPadded) {
    std::string text;
    for (uint32_t byte = (inWidth + 7) / 8; byte-- > 0;) {
        unsigned code = 0;
        for (uint32_t i = 0; i < 8 && 8 * byte + i < inWidth; i++)
            code |= (vlogrt::bitAt(inWords, 8 * byte + i) == eLog1 ? 1u : 0u) << i;
        if (code == 0 && !inPadded && text.empty())
            continue;
        text += code == 0 ? ' ' : static_cast<char>(code);
    }
    return text;
}

void sDropLeadingZeros(std::string &ioText) {
    size_t first = ioText.find_first_not_of('0');
    ioText.erase(0, std::min(first, ioText.size() - 1));
}

} // namespace

const char *V::mGetStr(int16_t inFormat, bool inPadded) const {
    V scratch;
    const vdtLogicWord *words = mReadWords(scratch);
    std::string text;
    switch (inFormat) {
    case Z3AV_BIN_STR:
        text = sGroupedDigits(words, mWidth, 1);
        break;
    case Z3AV_OCT_STR:
        text = sGroupedDigits(words, mWidth, 3);
        break;
    case Z3AV_HEX_STR:
        text = sGroupedDigits(words, mWidth, 4);
        break;
    case Z3AV_DEC_STR:
        return vlogrt::keepText(sDecimalText(*this, words, inPadded));
    case Z3AV_STRENGTH_STR:
        for (uint32_t position = mWidth; position-- > 0;) {
            text += vlogrt::strengthText(mGetElement(position).mStrength);
            if (position > 0)
                text += '_';
        }
        return vlogrt::keepText(text);
    case Z3AV_STR:
        return vlogrt::keepText(sCharacters(words, mWidth, inPadded));
    default:
        throw vdtError("unable to get string value (invalid type format)");
    }
    if (!inPadded && !text.empty())
        sDropLeadingZeros(text);
    return vlogrt::keepText(text);
}
