// The READ and WRITE procedures of STD.TEXTIO on lines: READ takes a value's text from the front
// of a LINE, WRITE appends one, justified in a field, at its end. Both replace the line's STRING
// by a new one.
#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>

#include "builtin_vhdl/std/line_buffer.h"

namespace STD {

namespace {

// The text of a line being read, as a C string with its length.
struct T_LineText {
    char *mText;
    size_t mLength;
    size_t mConsumed;

    const char *Rest() const { return mText + mConsumed; }
    void SkipSpace() {
        while (mConsumed < mLength && isspace(static_cast<unsigned char>(mText[mConsumed])))
            mConsumed++;
    }
};

// The frame of every READ with GOOD: a null L gives VALUE the type's left value (inNull) and
// GOOD FALSE; otherwise inParse reads from the text and says whether it could. A success leaves
// L holding what was not consumed; a failure leaves L as it was.
template <typename N, typename P>
void readLine(const TEXTIO_LINE &L, STANDARD_BOOLEAN &GOOD, bool inSkipSpace, N inNull, P inParse) {
    if (L == nullptr) {
        inNull();
        GOOD = 0L;
        return;
    }
    T_LineText line = {STANDARD_STRING_to_string(*L), static_cast<size_t>(L->LENGTH()), 0};
    if (line.mText == nullptr) {
        GOOD = 0L;
        return;
    }
    if (inSkipSpace)
        line.SkipSpace();
    const bool good = inParse(line);
    GOOD = good ? 1L : 0L;
    if (good) {
        L.DEALLOCATE();
        L = textio_NewString(line.Rest(), line.mLength - line.mConsumed);
    }
    STANDARD_STRING_delete(line.mText);
}

// A number as C reads it; what does not fit the result is no number.
bool readInteger(T_LineText &ioLine, long &outValue) {
    char *end = nullptr;
    errno = 0;
    const long value = strtol(ioLine.Rest(), &end, 10);
    if (end == ioLine.Rest() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    ioLine.mConsumed += static_cast<size_t>(end - ioLine.Rest());
    outValue = value;
    return true;
}

bool readReal(T_LineText &ioLine, double &outValue) {
    char *end = nullptr;
    const double value = strtod(ioLine.Rest(), &end);
    if (end == ioLine.Rest())
        return false;
    ioLine.mConsumed += static_cast<size_t>(end - ioLine.Rest());
    outValue = value;
    return true;
}

// The next character as a bit: '0' or '1'.
bool takeBit(T_LineText &ioLine, long &outBit) {
    const char digit = ioLine.mConsumed < ioLine.mLength ? *ioLine.Rest() : '\0';
    if (digit != '0' && digit != '1')
        return false;
    outBit = digit - '0';
    ioLine.mConsumed++;
    return true;
}

// The code of the next character, whatever it is.
bool takeCharacter(T_LineText &ioLine, long &outCode) {
    if (ioLine.mConsumed == ioLine.mLength)
        return false;
    outCode = static_cast<unsigned char>(*ioLine.Rest());
    ioLine.mConsumed++;
    return true;
}

// An array's elements from the left, each taken from the text; the elements assigned before a
// failure keep their new values.
template <class A>
bool takeElements(T_LineText &ioLine, const A &VALUE, bool (*inTake)(T_LineText &, long &)) {
    for (int64_t p = 0, n = VALUE.LENGTH(); p < n; p++) {
        long element;
        if (!inTake(ioLine, element))
            return false;
        if (VALUE.mArray != nullptr)
            VALUE.mArray[p] = element;
    }
    return true;
}

// The parse of a scalar VALUE: what inTake takes from the text, assigned on success.
template <class V, typename T> auto into(V &VALUE, bool (*inTake)(T_LineText &, T &)) {
    return [&VALUE, inTake](T_LineText &ioLine) {
        T value;
        if (!inTake(ioLine, value))
            return false;
        VALUE = value;
        return true;
    };
}

// The units of TIME in femtoseconds, in the order READ tries their names (without case), and
// the decimals that WRITE prints a count of them with.
struct T_TimeUnit {
    const char *mName;
    double mFemtoseconds;
    int mDecimals;
};
const T_TimeUnit kTimeUnits[] = {
    {"fs", STANDARD_TIME_FS(1.0), 0},    {"ps", STANDARD_TIME_PS(1.0), 3},
    {"ns", STANDARD_TIME_NS(1.0), 6},    {"us", STANDARD_TIME_US(1.0), 9},
    {"ms", STANDARD_TIME_MS(1.0), 12},   {"sec", STANDARD_TIME_SEC(1.0), 15},
    {"min", STANDARD_TIME_MIN(1.0), 18}, {"hr", STANDARD_TIME_HR(1.0), 21},
};

// Reports a READ without GOOD that failed, with the line's text (status 3).
void reportRead(const TEXTIO_LINE &L, const char *inWhat) {
    char *text = L != nullptr ? STANDARD_STRING_to_string(*L) : nullptr;
    if (L == nullptr)
        KORVA_VHDL_Error("STD.TEXTIO.READ: unable to read %s value from NULL line\n", inWhat);
    else
        KORVA_VHDL_Error("STD.TEXTIO.READ: unable to read %s value from line '%s'\n", inWhat,
                         text != nullptr ? text : "");
    STANDARD_STRING_delete(text);
    KORVA_VHDL_SetStatus(3);
}

// Reads with the GOOD form and reports its failure.
template <typename V>
void readOrReport(const TEXTIO_LINE &L, V &VALUE, const char *inWhat,
                  void (*inRead)(const TEXTIO_LINE &, V &, STANDARD_BOOLEAN &)) {
    STANDARD_BOOLEAN good;
    inRead(L, VALUE, good);
    if (!good)
        reportRead(L, inWhat);
}

// A value's text, in a buffer of its own length.
class T_ValueText {
public:
    T_ValueText() : mText(mShort), mLength(0) {}
    ~T_ValueText() {
        if (mText != mShort)
            delete[] mText;
    }
    T_ValueText(const T_ValueText &) = delete;
    T_ValueText &operator=(const T_ValueText &) = delete;

    // False when the text cannot be made (out of memory).
    KORVA_PRINTF(2, 3) bool Format(const char *inFormat, ...) {
        va_list args;
        va_start(args, inFormat);
        va_list again;
        va_copy(again, args);
        const int length = vsnprintf(mShort, sizeof mShort, inFormat, args);
        va_end(args);
        bool made = length >= 0;
        if (made && static_cast<size_t>(length) >= sizeof mShort) {
            mText = new (std::nothrow) char[static_cast<size_t>(length) + 1];
            made = mText != nullptr;
            if (made)
                vsnprintf(mText, static_cast<size_t>(length) + 1, inFormat, again);
            else
                mText = mShort;
        }
        va_end(again);
        mLength = made ? static_cast<size_t>(length) : 0;
        return made;
    }
    char *Text() { return mText; }
    size_t Length() const { return mLength; }

private:
    char mShort[64];
    char *mText;
    size_t mLength;
};

void reportNoMemory(const char *inWhat) {
    KORVA_VHDL_Error("STD.TEXTIO.WRITE: unable to allocate memory to write %s\n", inWhat);
    KORVA_VHDL_SetStatus(3);
}

// The frame of every WRITE: L's text followed by inText justified in at least FIELD characters
// (JUSTIFIED 1 is LEFT) becomes L's new STRING, built in the shared line buffer.
void writeLine(const TEXTIO_LINE &L, const char *inText, size_t inLength, long JUSTIFIED,
               long FIELD, const char *inWhat) {
    const size_t position = L != nullptr ? static_cast<size_t>(L->LENGTH()) : 0;
    const size_t field =
        FIELD > 0 && static_cast<size_t>(FIELD) > inLength ? static_cast<size_t>(FIELD) : inLength;
    const size_t size = position + field + 1;
    if (textio_Buffer.mSize < size) {
        textio_FreeBuffer();
        textio_Buffer.mText = new (std::nothrow) char[size];
        if (textio_Buffer.mText == nullptr) {
            reportNoMemory(inWhat);
            return;
        }
        textio_Buffer.mSize = size;
    }
    char *text = textio_Buffer.mText;
    for (size_t p = 0; p < position; p++)
        text[p] = L->mArray != nullptr ? static_cast<char>(static_cast<long>(L->mArray[p])) : ' ';
    const size_t blanks = field - inLength;
    char *value = text + position + (JUSTIFIED == 1 ? 0 : blanks);
    memset(text + position + (JUSTIFIED == 1 ? inLength : 0), ' ', blanks);
    memcpy(value, inText, inLength);
    text[position + field] = '\0';
    L.DEALLOCATE();
    L = textio_NewString(text, position + field);
}

// The characters of a STRING or the digits of a BIT_VECTOR, left to right.
template <class A, typename C>
void writeCharacters(const TEXTIO_LINE &L, const A &VALUE, long JUSTIFIED, long FIELD,
                     const char *inWhat, C inCharacter) {
    const size_t length = static_cast<size_t>(VALUE.LENGTH());
    char *text = new (std::nothrow) char[length + 1];
    if (text == nullptr) {
        reportNoMemory(inWhat);
        return;
    }
    for (size_t p = 0; p < length; p++)
        text[p] = VALUE.mArray != nullptr ? inCharacter(static_cast<long>(VALUE.mArray[p])) : ' ';
    writeLine(L, text, length, JUSTIFIED, FIELD, inWhat);
    delete[] text;
}

} // namespace

void TEXTIO_READ_LINE_BIT_BOOLEAN(const TEXTIO_LINE &L, STANDARD_BIT &VALUE,
                                  STANDARD_BOOLEAN &GOOD) {
    readLine(
        L, GOOD, true, [&] { VALUE = 0L; }, into(VALUE, takeBit));
}

// Elements assigned before a character that is no digit keep their new values.
void TEXTIO_READ_LINE_BIT_VECTOR_BOOLEAN(const TEXTIO_LINE &L, const STANDARD_BIT_VECTOR &VALUE,
                                         STANDARD_BOOLEAN &GOOD) {
    readLine(
        L, GOOD, true, [&] { VALUE = 0L; },
        [&](T_LineText &ioLine) { return takeElements(ioLine, VALUE, takeBit); });
}

// Only the start of the text counts: "trueX" is TRUE and leaves "X".
void TEXTIO_READ_LINE_BOOLEAN_BOOLEAN(const TEXTIO_LINE &L, STANDARD_BOOLEAN &VALUE,
                                      STANDARD_BOOLEAN &GOOD) {
    readLine(
        L, GOOD, true, [&] { VALUE = 0L; },
        [&](T_LineText &ioLine) {
            if (strncasecmp(ioLine.Rest(), "TRUE", 4) == 0) {
                VALUE = 1L;
                ioLine.mConsumed += 4;
                return true;
            }
            if (strncasecmp(ioLine.Rest(), "FALSE", 5) == 0) {
                VALUE = 0L;
                ioLine.mConsumed += 5;
                return true;
            }
            return false;
        });
}

// Any character, white space included.
void TEXTIO_READ_LINE_CHARACTER_BOOLEAN(const TEXTIO_LINE &L, STANDARD_CHARACTER &VALUE,
                                        STANDARD_BOOLEAN &GOOD) {
    readLine(
        L, GOOD, false, [&] { VALUE = 0L; }, into(VALUE, takeCharacter));
}

void TEXTIO_READ_LINE_INTEGER_BOOLEAN(const TEXTIO_LINE &L, STANDARD_INTEGER &VALUE,
                                      STANDARD_BOOLEAN &GOOD) {
    readLine(
        L, GOOD, true, [&] { VALUE = static_cast<long>(INT32_MIN); }, into(VALUE, readInteger));
}

void TEXTIO_READ_LINE_REAL_BOOLEAN(const TEXTIO_LINE &L, STANDARD_REAL &VALUE,
                                   STANDARD_BOOLEAN &GOOD) {
    readLine(
        L, GOOD, true, [&] { VALUE = -DBL_MAX; }, into(VALUE, readReal));
}

// Leading white space is skipped, then LENGTH characters are taken as they come.
void TEXTIO_READ_LINE_STRING_BOOLEAN(const TEXTIO_LINE &L, const STANDARD_STRING &VALUE,
                                     STANDARD_BOOLEAN &GOOD) {
    readLine(
        L, GOOD, true, [&] { VALUE = 0L; },
        [&](T_LineText &ioLine) { return takeElements(ioLine, VALUE, takeCharacter); });
}

// A number, optional white space and a unit name; what follows the name is left unread.
void TEXTIO_READ_LINE_TIME_BOOLEAN(const TEXTIO_LINE &L, STANDARD_TIME &VALUE,
                                   STANDARD_BOOLEAN &GOOD) {
    readLine(
        L, GOOD, true, [&] { VALUE = -2147483648.0; },
        [&](T_LineText &ioLine) {
            double count;
            if (!readReal(ioLine, count))
                return false;
            ioLine.SkipSpace();
            for (const T_TimeUnit &unit : kTimeUnits) {
                const size_t length = strlen(unit.mName);
                if (strncasecmp(ioLine.Rest(), unit.mName, length) == 0) {
                    VALUE = count * unit.mFemtoseconds;
                    ioLine.mConsumed += length;
                    return true;
                }
            }
            return false;
        });
}

void TEXTIO_READ_LINE_BIT(const TEXTIO_LINE &L, STANDARD_BIT &VALUE) {
    readOrReport(L, VALUE, "BIT", TEXTIO_READ_LINE_BIT_BOOLEAN);
}
void TEXTIO_READ_LINE_BIT_VECTOR(const TEXTIO_LINE &L, const STANDARD_BIT_VECTOR &VALUE) {
    STANDARD_BOOLEAN good;
    TEXTIO_READ_LINE_BIT_VECTOR_BOOLEAN(L, VALUE, good);
    if (good)
        return;
    char what[64];
    snprintf(what, sizeof what, "BIT_VECTOR[%ld, %ld]", static_cast<long>(VALUE.LEFT()),
             static_cast<long>(VALUE.RIGHT()));
    reportRead(L, what);
}
void TEXTIO_READ_LINE_BOOLEAN(const TEXTIO_LINE &L, STANDARD_BOOLEAN &VALUE) {
    readOrReport(L, VALUE, "BOOLEAN", TEXTIO_READ_LINE_BOOLEAN_BOOLEAN);
}
void TEXTIO_READ_LINE_CHARACTER(const TEXTIO_LINE &L, STANDARD_CHARACTER &VALUE) {
    readOrReport(L, VALUE, "CHARACTER", TEXTIO_READ_LINE_CHARACTER_BOOLEAN);
}
void TEXTIO_READ_LINE_INTEGER(const TEXTIO_LINE &L, STANDARD_INTEGER &VALUE) {
    readOrReport(L, VALUE, "INTEGER", TEXTIO_READ_LINE_INTEGER_BOOLEAN);
}
void TEXTIO_READ_LINE_REAL(const TEXTIO_LINE &L, STANDARD_REAL &VALUE) {
    readOrReport(L, VALUE, "REAL", TEXTIO_READ_LINE_REAL_BOOLEAN);
}
void TEXTIO_READ_LINE_STRING(const TEXTIO_LINE &L, const STANDARD_STRING &VALUE) {
    readOrReport(L, VALUE, "STRING", TEXTIO_READ_LINE_STRING_BOOLEAN);
}
void TEXTIO_READ_LINE_TIME(const TEXTIO_LINE &L, STANDARD_TIME &VALUE) {
    readOrReport(L, VALUE, "TIME", TEXTIO_READ_LINE_TIME_BOOLEAN);
}

void TEXTIO_WRITE_LINE_BIT_SIDE_WIDTH(const TEXTIO_LINE &L, long VALUE, long JUSTIFIED,
                                      long FIELD) {
    writeLine(L, VALUE != 0 ? "1" : "0", 1, JUSTIFIED, FIELD, "BIT");
}

void TEXTIO_WRITE_LINE_BIT_VECTOR_SIDE_WIDTH(const TEXTIO_LINE &L, const STANDARD_BIT_VECTOR &VALUE,
                                             long JUSTIFIED, long FIELD) {
    writeCharacters(L, VALUE, JUSTIFIED, FIELD, "BIT_VECTOR",
                    [](long inBit) { return inBit != 0 ? '1' : '0'; });
}

void TEXTIO_WRITE_LINE_BOOLEAN_SIDE_WIDTH(const TEXTIO_LINE &L, long VALUE, long JUSTIFIED,
                                          long FIELD) {
    const char *image = STANDARD_BOOLEAN_IMAGE(VALUE);
    writeLine(L, image, strlen(image), JUSTIFIED, FIELD, "BOOLEAN");
}

void TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(const TEXTIO_LINE &L, long VALUE, long JUSTIFIED,
                                            long FIELD) {
    const char character = static_cast<char>(VALUE);
    writeLine(L, &character, 1, JUSTIFIED, FIELD, "CHARACTER");
}

void TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(const TEXTIO_LINE &L, long VALUE, long JUSTIFIED,
                                          long FIELD) {
    char text[32];
    const int length = snprintf(text, sizeof text, "%ld", VALUE);
    writeLine(L, text, static_cast<size_t>(length), JUSTIFIED, FIELD, "INTEGER");
}

// Any magnitude and any count of decimals: the text is as long as it needs to be.
void TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(const TEXTIO_LINE &L, double VALUE, long JUSTIFIED,
                                               long FIELD, long DIGITS) {
    T_ValueText text;
    const bool made =
        DIGITS > 0
            ? text.Format("%.*f", DIGITS > INT32_MAX ? INT32_MAX : static_cast<int>(DIGITS), VALUE)
            : text.Format("%e", VALUE);
    if (!made) {
        reportNoMemory("REAL");
        return;
    }
    writeLine(L, text.Text(), text.Length(), JUSTIFIED, FIELD, "REAL");
}

void TEXTIO_WRITE_LINE_STRING_SIDE_WIDTH(const TEXTIO_LINE &L, const STANDARD_STRING &VALUE,
                                         long JUSTIFIED, long FIELD) {
    writeCharacters(L, VALUE, JUSTIFIED, FIELD, "STRING",
                    [](long inCode) { return static_cast<char>(inCode); });
}

// The count of units without trailing zeros (and without a point left bare), then the unit.
void TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(const TEXTIO_LINE &L, double VALUE, long JUSTIFIED,
                                            long FIELD, double UNIT) {
    const T_TimeUnit *unit = nullptr;
    for (const T_TimeUnit &candidate : kTimeUnits)
        if (candidate.mFemtoseconds == UNIT)
            unit = &candidate;
    if (unit == nullptr) {
        KORVA_VHDL_Error("STD.TEXTIO.WRITE: specified unit '%g' doesn't match with predefined "
                         "TIME units\n",
                         UNIT);
        KORVA_VHDL_SetStatus(3);
        return;
    }
    T_ValueText text;
    if (!text.Format("%.*f", unit->mDecimals, VALUE / UNIT)) {
        reportNoMemory("TIME");
        return;
    }
    size_t length = text.Length();
    if (memchr(text.Text(), '.', length) != nullptr) {
        while (text.Text()[length - 1] == '0')
            length--;
        if (text.Text()[length - 1] == '.')
            length--;
    }
    T_ValueText timed;
    if (!timed.Format("%.*s %s", static_cast<int>(length), text.Text(), unit->mName)) {
        reportNoMemory("TIME");
        return;
    }
    writeLine(L, timed.Text(), timed.Length(), JUSTIFIED, FIELD, "TIME");
}

} // namespace STD
