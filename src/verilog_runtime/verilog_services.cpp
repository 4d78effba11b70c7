// The process-wide services of the run time: rounding, time scales and $timeformat, the string
// buffers, the display string table and the life cycle of a run.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <string>
#include <utility>

#include "korva/analyses.h"
#include "korva/hash.h"
#include "korva/messages.h"
#include "runtime.h"
#include "verilog_delays.hpp"

namespace {

// The value times ten to the power given: exact powers up to 10^22, and a division rather than
// an inexact negative power, so that 2500 ps scale to exactly 2.5 ns.
double sScaleByTen(double inValue, long inExponent) {
    // The index is the size of the exponent, so the table needs one entry for each power from 0 to
    // 22; larger exponents go to pow, whose result may be rounded.
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    long magnitude = labs(inExponent);
    double power = magnitude <= 22 ? powers[magnitude] : pow(10.0, static_cast<double>(magnitude));
    return inExponent >= 0 ? inValue * power : inValue / power;
}

long sIndex(double inIndex) {
    return lround(inIndex);
}

// A growable text buffer; capacities double from 2 as the run time's buffers always did.
struct T_TextBuffer {
    char *mText = nullptr;
    // The size the first reserve starts from, not memory held: nothing is allocated while mText is
    // null.
    size_t mCapacity = 2;
    size_t mLength = 0;

    // Makes room for a text of inLength characters and its terminator, keeping the text already
    // there. Length 2 ends at capacity 4, and length 3 at 8, since the loop goes on until the
    // capacity exceeds the length by two or more.
    void reserve(size_t inLength) {
        size_t capacity = mCapacity;
        while (inLength >= capacity - 1)
            capacity *= 2;
        // An unchanged capacity is no reason to return while mText is still null: the first text,
        // even an empty one, needs its block.
        if (mText != nullptr && capacity == mCapacity)
            return;
        // The result goes to a local first, so that mText still owns the old block if realloc
        // fails and the throw below is taken.
        char *text = static_cast<char *>(realloc(mText, capacity));
        if (text == nullptr)
            throw vdtError("unable to allocate memory");
        // A fresh block is terminated so that it reads as an empty string before anything is
        // formatted into it.
        if (mText == nullptr)
            text[0] = '\0';
        mText = text;
        mCapacity = capacity;
    }
    __attribute__((format(printf, 2, 0))) void format(const char *inFormat, va_list inArgs) {
        va_list copy;
        // The measuring pass uses up an argument list, so it gets a copy and inArgs stays usable
        // for the pass that writes.
        va_copy(copy, inArgs);
        int length = vsnprintf(nullptr, 0, inFormat, copy);
        va_end(copy);
        if (length < 0)
            throw vdtError("unable to allocate memory");
        reserve(static_cast<size_t>(length));
        vsnprintf(mText, mCapacity, inFormat, inArgs);
        mLength = static_cast<size_t>(length);
    }
    // Resetting to the default state lets the buffer be used again: the next reserve sees a null
    // mText and allocates.
    void release() {
        free(mText);
        *this = T_TextBuffer();
    }
};

// The write buffer and the scratch buffer formatting goes through first, so that arguments
// that point into the write buffer (an error text) stay intact while it is written.
T_TextBuffer sWriteBuffer;
T_TextBuffer sScratchBuffer;

// Formats into the write buffer from its start.
__attribute__((format(printf, 1, 0))) void sWrite(const char *inFormat, va_list inArgs) {
    sScratchBuffer.format(inFormat, inArgs);
    // Only pointers and sizes change hands. The former text stays intact in the scratch buffer
    // until the next write or append formats over it.
    std::swap(sWriteBuffer, sScratchBuffer);
}

// Made by vbtInitialize and freed by vbtFinalize; null at other times, which vbtHashDisp checks.
T_HashTable *sDisplayTable = nullptr;
// Display texts the kernel's table cannot hold (too long, or no table yet), kept as long.
std::deque<std::string> sKeptTexts;

int32_t sElaborationStamp = 0;
int32_t sInitializationStamp = 0;

} // namespace

// ---- Failure reporting and display texts ----

namespace vlogrt {

void internalError(const char *inWhat) {
    KORVA_VERILOG_Error("Internal error in the Verilog run time: %s\n", inWhat);
}

// Builds the message in the write buffer, replacing what was there, and ends in a throw, so code
// after a call to it does not run.
void fail(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    sWrite(inFormat, args);
    va_end(args);
    throw vdtError(sWriteBuffer.mText);
}

// Tries the kernel's table first and falls back to the list here. The text goes through "%s" so
// that percent signs in it are not read as conversions.
const char *keepText(const std::string &inText) {
    const char *kept = vbtHashDisp("%s", inText.c_str());
    if (kept != nullptr)
        return kept;
    // Adding at the end of a deque does not move the strings already in it, so pointers returned
    // earlier stay valid until vbtFinalize clears the list.
    sKeptTexts.push_back(inText);
    return sKeptTexts.back().c_str();
}

} // namespace vlogrt

// ---- Rounding and time ----

double RoundReal(double inValue) {
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. A NaN fails both comparisons and
    // comes out as 0.
    if (inValue > 0.0)
        return floor(inValue + 0.5);
    if (inValue < 0.0)
        return ceil(inValue - 0.5);
    return 0.0;
}

// Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2; a NaN gives 0 here too.
double TruncReal(double inValue) {
    if (inValue > 0.0)
        return floor(inValue);
    if (inValue < 0.0)
        return ceil(inValue);
    return 0.0;
}

// Rounds to whole ticks of the precision before going to seconds. With unit 9 and precision 12,
// 1.2346 becomes 1234.6, then 1235 ticks, then 1.235e-9 s.
double vbtScaleToSec(double inValue, double inUnit, double inPrecision) {
    double ticks = RoundReal(sScaleByTen(inValue, sIndex(inPrecision) - sIndex(inUnit)));
    return sScaleByTen(ticks, -sIndex(inPrecision));
}

// The way back, with the same rounding: 1.2346e-9 s at unit 9 and precision 12 gives 1235 ticks
// and so 1.235.
double vbtScaleFromSec(double inSeconds, double inUnit, double inPrecision) {
    double ticks = RoundReal(sScaleByTen(inSeconds, sIndex(inPrecision)));
    return sScaleByTen(ticks, sIndex(inUnit) - sIndex(inPrecision));
}

int16_t vbtTimeScale::smDefaultUnit = 15;
int16_t vbtTimeScale::smDefaultPrecision = 15;
// Entry n is the name of 10 to the power -n seconds, so index 9 is 1ns; a larger index is a finer
// unit, and differences of indices are powers of ten.
const char *const vbtTimeScale::smTimeUnitStringTable[16] = {
    "1s",   "100ms", "10ms",  "1ms",  "100us", "10us",  "1us",  "100ns",
    "10ns", "1ns",   "100ps", "10ps", "1ps",   "100fs", "10fs", "1fs"};

// Whole values are not rounded to the precision: 5 at unit 9 gives 5000 for unit 12 and 0.005 for
// unit 6.
double vbtTimeScale::mScaleTo(long inValue, int16_t inUnit) const {
    return sScaleByTen(static_cast<double>(inValue), inUnit - mUnit);
}

double vbtTimeScale::mScaleFrom(long inValue, int16_t inUnit) const {
    return sScaleByTen(static_cast<double>(inValue), mUnit - inUnit);
}

// Real values are first rounded to ticks of this scale's precision: 1.2346 at unit 9 and precision
// 12 is 1235 ticks, which is 1235000 in unit 15.
double vbtTimeScale::mScaleTo(double inValue, int16_t inUnit) const {
    double ticks = RoundReal(sScaleByTen(inValue, mPrecision - mUnit));
    return sScaleByTen(ticks, inUnit - mPrecision);
}

// Converts to this scale's unit first and rounds there to its precision, so 1234600 of unit 15
// comes back as 1.235 at unit 9 and precision 12.
double vbtTimeScale::mScaleFrom(double inValue, int16_t inUnit) const {
    double units = sScaleByTen(inValue, mUnit - inUnit);
    return sScaleByTen(RoundReal(sScaleByTen(units, mPrecision - mUnit)), mUnit - mPrecision);
}

void vbtTimeScale::mPrint(const char *inName) const {
    auto text = [](int16_t inIndex) {
        return inIndex >= 0 && inIndex < 16 ? smTimeUnitStringTable[inIndex] : "?";
    };
    KORVA_Message("Time scale of (%s) is %s / %s\n", inName, text(mUnit), text(mPrecision));
}

// Kept as a positive index like those of vbtTimeScale, although $timeformat takes it as a negative
// number.
int32_t vbtTimeFormat::smUnit = 15;
int32_t vbtTimeFormat::smPrecision = 0;
int32_t vbtTimeFormat::smMinFieldWidth = 20;
char vbtTimeFormat::smSuffix[21] = "";

// Checks and stores the arguments one by one. As fail throws, those ahead of a rejected argument
// have already taken effect.
void vbtTimeFormat::smSet(long inUnit, long inPrecision, const char *inSuffix,
                          long inMinFieldWidth) {
    if (inUnit < -15 || inUnit > 0)
        vlogrt::fail("$timeformat: unit number (%ld) must be in the range -15 to 0 inclusive",
                     inUnit);
    smUnit = static_cast<int32_t>(-inUnit);
    if (inPrecision < 0 || inPrecision > 15)
        vlogrt::fail("$timeformat: precision number (%ld) must be in the range 0 to 15 inclusive",
                     inPrecision);
    smPrecision = static_cast<int32_t>(inPrecision);
    if (inMinFieldWidth < 0 || inMinFieldWidth > 50)
        vlogrt::fail("$timeformat: field width (%ld) must be in the range 0 to 50 inclusive",
                     inMinFieldWidth);
    smMinFieldWidth = static_cast<int32_t>(inMinFieldWidth);
    if (inSuffix == nullptr)
        inSuffix = " ";
    if (strlen(inSuffix) > 20)
        vlogrt::fail("$timeformat: suffix string exceeds 20 characters");
    strcpy(smSuffix, inSuffix);
}

namespace {

// The number right-aligned so that it and the suffix fill the minimum field width.
const char *sTimeText(const std::string &inNumber) {
    size_t suffix = strlen(vbtTimeFormat::smSuffix);
    size_t width = static_cast<size_t>(vbtTimeFormat::smMinFieldWidth);
    std::string text;
    // The sum is compared before anything is subtracted, since the sizes are unsigned and would
    // wrap. Width 20 with "2.500" and " ns" gives 12 blanks.
    if (inNumber.size() + suffix < width)
        text.assign(width - suffix - inNumber.size(), ' ');
    text += inNumber;
    text += vbtTimeFormat::smSuffix;
    return vlogrt::keepText(text);
}

} // namespace

const char *vbtTimeFormat::smGetStr(int64_t inTime, int16_t inUnit) {
    // Exact decimal arithmetic: the digits below the precision are dropped, as simulators do
    // for integer times.
    long shift = smUnit - inUnit;
    // Negating as an unsigned number also covers the smallest int64_t, whose magnitude does not
    // fit the signed type.
    uint64_t magnitude = inTime < 0 ? 0 - static_cast<uint64_t>(inTime) : inTime;
    std::string digits = std::to_string(magnitude);
    std::string whole;
    std::string fraction;
    // The display unit is as fine as the time's unit or finer, so zeros are appended: 25 at unit 9
    // shown in unit 12 is "25000".
    if (shift >= 0) {
        whole = magnitude == 0 ? digits : digits + std::string(static_cast<size_t>(shift), '0');
    } else {
        // The last count digits form the fraction: 2500 at unit 12 shown in unit 9 splits into "2"
        // and "500", while 25 gives "0" and "025".
        size_t count = static_cast<size_t>(-shift);
        if (digits.size() <= count) {
            whole = "0";
            fraction = std::string(count - digits.size(), '0') + digits;
        } else {
            whole = digits.substr(0, digits.size() - count);
            fraction = digits.substr(digits.size() - count);
        }
    }
    // Cuts surplus digits or pads with zeros, whichever the precision asks for.
    fraction.resize(static_cast<size_t>(smPrecision), '0');
    std::string number = (inTime < 0 ? "-" : "") + whole;
    if (smPrecision > 0)
        number += "." + fraction;
    return sTimeText(number);
}

// Here printf rounds the last digit, so 2560.0 ps shown in ns with one decimal gives 2.6 where the
// integer version gives 2.5.
const char *vbtTimeFormat::smGetStr(double inTime, int16_t inUnit) {
    // The largest double has 309 digits before the point; with a sign, the point and the 15
    // decimals smSet allows, the text still fits.
    char number[400];
    snprintf(number, sizeof number, "%.*f", static_cast<int>(smPrecision),
             sScaleByTen(inTime, smUnit - inUnit));
    return sTimeText(number);
}

// ---- String buffers and the display string table ----

void WriteStrBuf(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    sWrite(inFormat, args);
    va_end(args);
}

void CatStrBuf(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    sScratchBuffer.format(inFormat, args);
    va_end(args);
    // Growing may move the block, so it comes after the formatting, whose arguments may point into
    // it.
    sWriteBuffer.reserve(sWriteBuffer.mLength + sScratchBuffer.mLength);
    // The extra byte carries the terminator along.
    memcpy(sWriteBuffer.mText + sWriteBuffer.mLength, sScratchBuffer.mText,
           sScratchBuffer.mLength + 1);
    sWriteBuffer.mLength += sScratchBuffer.mLength;
}

// Null until something has been written. The pointer should not be kept across later writes or
// appends, which swap, move or overwrite the buffer.
char *GetStrBuf() {
    return sWriteBuffer.mText;
}

unsigned long GetSizeStrBuf() {
    return sWriteBuffer.mLength;
}

// A null result tells keepText to hold the text itself, as happens before the table exists.
const char *vbtHashDisp(const char *inFormat, ...) {
    if (sDisplayTable == nullptr)
        return nullptr;
    va_list args;
    va_start(args, inFormat);
    const char *text = KORVA_vHashString(sDisplayTable, nullptr, inFormat, args);
    va_end(args);
    return text;
}

// ---- Life cycle ----

int16_t vbtElaborate(long inStamp) {
    sElaborationStamp = static_cast<int32_t>(inStamp);
    return 1;
}

int16_t vbtInitialize(long inStamp) {
    // The first unit of a run does the work; a table freed since is made again.
    if (inStamp == sInitializationStamp && sDisplayTable != nullptr)
        return 1;
    sInitializationStamp = static_cast<int32_t>(inStamp);
    vlogrt::startRun();
    // A new stamp with the table still there keeps it, along with the texts it holds.
    if (sDisplayTable == nullptr)
        sDisplayTable = KORVA_HashTableAlloc(1, 10240, 1, -1);
    if (sDisplayTable == nullptr) {
        KORVA_VERILOG_Error("Internal error: Unable to create Verilog-AMS hash string for "
                            "display\n");
        return 0;
    }
    int32_t selector = 0;
    // The selector counts only when the call returns 0; otherwise smIsMinTypMax keeps its value.
    if (KORVA_GetMinTypMaxDelaySelector(&selector) == 0)
        vbtMTM::smIsMinTypMax = static_cast<int16_t>(selector);
    return 1;
}

// Ends the life of the pointers handed out by keepText, vbtHashDisp and GetStrBuf. The table
// pointer must become null, or a later vbtInitialize with the same stamp would return early.
int16_t vbtFinalize() {
    vlogrt::startRun();
    KORVA_HashTableFree(sDisplayTable);
    sDisplayTable = nullptr;
    sKeptTexts.clear();
    sWriteBuffer.release();
    sScratchBuffer.release();
    return 1;
}
