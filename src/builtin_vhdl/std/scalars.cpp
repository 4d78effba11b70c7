// The scalar types of package STD.STANDARD: 'IMAGE, 'VALUE and 'VAL, the printed values of the
// value classes, and the hooks through which the logic kernel sets, reads and prints signals.
#include <ctype.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "builtin_vhdl/std/hooks.h"
#include "korva/hash.h"
#include "std_standard.hpp"

namespace STD {

namespace {

// An enumeration type: its name, its literals' images in position order and the image its
// IMAGE gives for a value without a literal. The messages of some types say "cannot convert"
// and quote a VALUE's text, those of the others "unable to convert".
struct T_Enumeration {
    const char *mName;
    const char *const *mImages;
    // Literals are found by position, so the array must hold at least mCount images:
    // enumerationImage checks a value against mCount alone before it indexes.
    int32_t mCount;
    // Handed out as it stands, so it has to outlive every caller; the tables below use string
    // literals for this.
    const char *mImageDefault;
    bool mCannot;
};

// The index in each array is the position that values of the type carry, so the order must not
// change: "ERROR" stands at index 2 of kSeverityImages, and enumerationValue returns that 2 for
// the text "error".
const char *const kBooleanImages[] = {"FALSE", "TRUE"};
const char *const kBitImages[] = {"0", "1"};
const char *const kSeverityImages[] = {"NOTE", "WARNING", "ERROR", "FAILURE"};
const char *const kOpenKindImages[] = {"READ_MODE", "WRITE_MODE", "APPEND_MODE"};
const char *const kOpenStatusImages[] = {"OPEN_OK", "STATUS_ERROR", "NAME_ERROR", "MODE_ERROR"};
const char *const kDomainImages[] = {"QUIESCENT_DOMAIN", "TIME_DOMAIN", "FREQUENCY_DOMAIN"};

// The count repeats the length of the image array by hand and has to change together with it.
const T_Enumeration kBoolean = {"STD.STANDARD.BOOLEAN", kBooleanImages, 2, "FALSE", false};
const T_Enumeration kBit = {"STD.STANDARD.BIT", kBitImages, 2, "0", false};
const T_Enumeration kSeverity = {"STD.STANDARD.SEVERITY_LEVEL", kSeverityImages, 4, "NOTE", true};
const T_Enumeration kOpenKind = {"STD.STANDARD.FILE_OPEN_KIND", kOpenKindImages, 3, "READ_MODE",
                                 true};
const T_Enumeration kOpenStatus = {"STD.STANDARD.FILE_OPEN_STATUS", kOpenStatusImages, 4, "OPEN_OK",
                                   true};
// The default image is no literal of the type, so feeding it back to STANDARD_DOMAIN_TYPE_VALUE
// matches nothing, warns and gives 0.
const T_Enumeration kDomain = {"STD.STANDARD.DOMAIN_TYPE", kDomainImages, 3, "#IND", false};

// The names of the characters: control characters by their names, 128 to 159 as C128 to
// C159, every other code the character itself (ISO 8859-1).
const char *characterImage(long inCode) {
    // Indexed directly by codes 0 to 31, so the 32 entries must stay complete and in code order.
    static const char *const kControls[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                            "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                            "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                            "CAN", "EM",  "SUB", "ESC", "FSP", "GSP", "RSP", "USP"};
    // Filled on first use and kept for the life of the process, so a returned pointer stays valid.
    // Five characters hold the longest name, such as "C130" with its terminator.
    static char names[256][5];
    // There is no range check here: the caller must pass 0 to 255, as STANDARD_CHARACTER_IMAGE
    // does, or the lookups below leave their arrays.
    if (inCode < 32)
        return kControls[inCode];
    if (inCode == 127)
        return "DEL";
    char *name = names[inCode];
    // An empty name means the code has not been asked for yet. Static storage starts as zeros, so
    // storing one character for code 65 already leaves the terminated text "A".
    if (name[0] == '\0') {
        if (inCode >= 128 && inCode < 160)
            snprintf(name, sizeof names[0], "C%ld", inCode);
        else
            name[0] = static_cast<char>(inCode);
    }
    return name;
}

const char *enumerationImage(const T_Enumeration &inType, long inValue) {
    // Both bounds are tested because the value arrives as a signed long; a negative one would
    // otherwise index before the array.
    if (inValue >= 0 && inValue < inType.mCount)
        return inType.mImages[inValue];
    KORVA_VHDL_Warning("%s: IMAGE %s %ld\n", inType.mName,
                       inType.mCannot ? "cannot convert" : "unable to convert", inValue);
    return inType.mImageDefault;
}

long enumerationValue(const T_Enumeration &inType, const char *inString) {
    // A null text is treated as an empty one. It matches no literal, so it ends in the warning and
    // position 0, and neither strcasecmp nor the message ever sees a null pointer.
    if (inString == nullptr)
        inString = "";
    // Letter case is ignored but the whole text must match: "true" gives 1 for BOOLEAN, while "
    // true" with its leading blank gives the warning and 0.
    for (int32_t position = 0; position < inType.mCount; position++)
        if (strcasecmp(inString, inType.mImages[position]) == 0)
            return position;
    KORVA_VHDL_Warning(inType.mCannot ? "%s: VALUE cannot convert '%s'\n"
                                      : "%s: VALUE unable to convert %s\n",
                       inType.mName, inString);
    return 0;
}

// Brings a position into inLow to inHigh without a report. With bounds 0 and 3, a position of 7
// becomes 3 and -2 becomes 0.
long clampPosition(long inPosition, long inLow, long inHigh) {
    return inPosition < inLow ? inLow : inPosition > inHigh ? inHigh : inPosition;
}

// The text of the femtosecond count of a TIME value, right-aligned in 20 characters before the
// blanks are skipped.
const char *timeText(double inValue, char (&outBuffer)[400]) {
    // The largest double has 309 digits before the point, so 400 characters hold every value with
    // its sign. No decimals are printed: 1500.0 becomes 16 blanks and "1500".
    snprintf(outBuffer, sizeof outBuffer, "%20.0f", inValue);
    // The result points into the caller's buffer and is usable only as long as that buffer is.
    return outBuffer + strspn(outBuffer, " ");
}

// An image interned in the image table.
KORVA_PRINTF(1, 2) const char *internImage(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    const char *image = nullptr;
    if (STD_ImageHashTable != nullptr) {
        va_list table;
        // Formatting uses up an argument list. The table works on a copy, so that the fallback
        // below can still format the same arguments if the table gives no image.
        va_copy(table, args);
        image = KORVA_vHashString(static_cast<T_HashTable *>(STD_ImageHashTable), nullptr, inFormat,
                                  table);
        va_end(table);
    }
    if (image == nullptr) {
        // Without the table (before elaboration, or a text too long for it) the image lives in
        // one of a few buffers taken in turn, upper-cased as the table would store it.
        static char buffers[8][400];
        // The counter picks the buffers in turn, so an image from here holds through the next
        // seven fallback calls and is overwritten by the eighth. Code that keeps an image longer
        // must copy it.
        static unsigned next = 0;
        char *buffer = buffers[next++ % 8];
        vsnprintf(buffer, sizeof buffers[0], inFormat, args);
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char above 127 can have.
        for (char *c = buffer; *c != '\0'; c++)
            *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
        image = buffer;
    }
    va_end(args);
    return image;
}

// One character and its terminator.
unsigned long printCharacter(char inCharacter, char *outString, unsigned long inSize) {
    // A character that does not fit with its terminator is not written at all, and the count of 0
    // tells the caller so. Otherwise the result is 1, as the terminator is not counted.
    if (outString == nullptr || inSize < 2)
        return 0;
    outString[0] = inCharacter;
    outString[1] = '\0';
    return 1;
}

// The set-value hook: long kinds take an ENUM or INT value, the real ones a REAL value (an
// integral one is converted); INTEGER also rounds a REAL value.
template <class C> int16_t assignHook(T_Z3AVHandle inSignal, const T_Z3AVValue &inValue) {
    // The handle carries no type, so the cast is right only if the hook is installed for signals
    // of exactly class C; the macro below makes one set of hooks for each class.
    auto *object = static_cast<C *>(inSignal);
    if (object == nullptr)
        return 0;
    switch (inValue.mZ3AVType) {
    case Z3AV_ENUM:
    case Z3AV_INT:
        return object->Assign(inValue._Z3AV_INT);
    case Z3AV_REAL:
        // Decided at compile time. For a type with long values that does not round, the REAL
        // branch is left out entirely, and such a value falls through to the error message instead
        // of being cut to an integer.
        if constexpr (!std::is_same<typename C::Result, long>::value || C::TypeTraits::kRounds)
            return object->Assign(inValue._Z3AV_REAL);
        break;
    default:
        break;
    }
    KORVA_VHDL_Error("%s: unable to assign a value of kind %d\n", C::TypeTraits::kName,
                     inValue.mZ3AVType);
    return 0;
}

// The counterpart of assignHook: inKind both labels the result and selects the member that is
// filled. A null signal or result pointer gives 0 and leaves the result untouched.
template <class C>
int16_t getValueHook(T_Z3AVHandle inSignal, T_Z3AVValue *outValue, int16_t inKind) {
    const auto *object = static_cast<const C *>(inSignal);
    if (object == nullptr || outValue == nullptr)
        return 0;
    outValue->mZ3AVType = inKind;
    // The kinds other than REAL share the 32-bit integer member, so a reader must look at
    // mZ3AVType before choosing which member to read.
    if (inKind == Z3AV_REAL)
        outValue->_Z3AV_REAL = static_cast<double>(object->GetValue());
    else
        outValue->_Z3AV_INT = static_cast<int32_t>(object->GetValue());
    return 1;
}

} // namespace

// Only reports and sets the status; it neither corrects the value nor stops the caller, which goes
// on after the call.
void STANDARD_ReportRange(const char *inType, long inValue, int inLeft, int inRight) {
    KORVA_VHDL_Error("%s: value %ld out of range [%d, %d]\n", inType, inValue, inLeft, inRight);
    KORVA_VHDL_SetStatus(3);
}

// Rounds halves away from zero: 0.5 is added with the sign of the value and the cast then cuts the
// fraction, so 2.5 becomes 3.0 and gives 3, and -2.5 gives -3.
int32_t STANDARD_INTEGER_Round(double inValue) {
    const double rounded = inValue > 0.0 ? inValue + 0.5 : inValue - 0.5;
    // The limits lie one beyond the int32_t range because the cast cuts toward zero: 2147483647.4
    // becomes 2147483647.9 and still fits. The test must come before the cast, which is undefined
    // for a value that does not fit.
    if (rounded > -2147483649.0 && rounded < 2147483648.0)
        return static_cast<int32_t>(rounded);
    KORVA_VHDL_Error("STD.STANDARD.INTEGER: value %.17g out of range [%d, %d]\n", inValue,
                     INT32_MIN, INT32_MAX);
    KORVA_VHDL_SetStatus(3);
    // A value that is neither above nor below zero can get here only as a NaN, which fails every
    // comparison; it gives 0.
    return inValue > 0.0 ? INT32_MAX : inValue < 0.0 ? INT32_MIN : 0;
}

// Reports whatever it is given, without testing the range itself, so it is meant for results
// already found to lie outside. The sign alone selects the limit: 3000000000 gives INT32_MAX.
int32_t STANDARD_INTEGER_Clamp(long long inValue) {
    KORVA_VHDL_Error("STD.STANDARD.INTEGER: value %lld out of range [%d, %d]\n", inValue, INT32_MIN,
                     INT32_MAX);
    KORVA_VHDL_SetStatus(3);
    return inValue > 0 ? INT32_MAX : INT32_MIN;
}

// The text comes from the IMAGE function, so printing a value without a literal also warns and
// shows the default image. The other enumerations that print through their IMAGE behave alike.
unsigned long STANDARD_BOOLEAN_Traits::Print(int32_t inValue, char *outString,
                                             unsigned long inSize) {
    return printText(STANDARD_BOOLEAN_IMAGE(inValue), outString, inSize);
}
// Does not go through the image table: every value but 0 prints as "1", with no warning.
unsigned long STANDARD_BIT_Traits::Print(int32_t inValue, char *outString, unsigned long inSize) {
    return printCharacter(inValue == 0 ? '0' : '1', outString, inSize);
}
// Writes the character itself and not its name, so code 10 puts out a line feed where
// STANDARD_CHARACTER_IMAGE gives "LF".
unsigned long STANDARD_CHARACTER_Traits::Print(int32_t inValue, char *outString,
                                               unsigned long inSize) {
    return printCharacter(static_cast<char>(inValue), outString, inSize);
}
unsigned long STANDARD_SEVERITY_LEVEL_Traits::Print(int32_t inValue, char *outString,
                                                    unsigned long inSize) {
    return printText(STANDARD_SEVERITY_LEVEL_IMAGE(inValue), outString, inSize);
}
unsigned long STANDARD_FILE_OPEN_KIND_Traits::Print(int32_t inValue, char *outString,
                                                    unsigned long inSize) {
    return printText(STANDARD_FILE_OPEN_KIND_IMAGE(inValue), outString, inSize);
}
unsigned long STANDARD_FILE_OPEN_STATUS_Traits::Print(int32_t inValue, char *outString,
                                                      unsigned long inSize) {
    return printText(STANDARD_FILE_OPEN_STATUS_IMAGE(inValue), outString, inSize);
}
unsigned long STANDARD_DOMAIN_TYPE_Traits::Print(int32_t inValue, char *outString,
                                                 unsigned long inSize) {
    return printText(STANDARD_DOMAIN_TYPE_IMAGE(inValue), outString, inSize);
}
// An INTEGER needs 12 characters with its sign and terminator, a REAL up to 30.
unsigned long STANDARD_INTEGER_Traits::Print(int32_t inValue, char *outString,
                                             unsigned long inSize) {
    // The longest number, -2147483648, has 11 characters. Since shorter buffers go to printPlus,
    // snprintf cannot be cut off below, and its result is the length really written.
    if (outString == nullptr || inSize <= 12)
        return printPlus(outString, inSize);
    return static_cast<unsigned long>(
        snprintf(outString, inSize, "%ld", static_cast<long>(inValue)));
}
unsigned long STANDARD_REAL_Traits::Print(double inValue, char *outString, unsigned long inSize) {
    // As for INTEGER, the size test keeps the snprintf result equal to the characters stored; %g
    // writes at most 13 characters for a finite value, as in -1.23457e+308.
    if (outString == nullptr || inSize <= 30)
        return printPlus(outString, inSize);
    return static_cast<unsigned long>(snprintf(outString, inSize, "%g", inValue));
}
// The image of the value, printed without being interned.
unsigned long STANDARD_TIME_Traits::Print(double inValue, char *outString, unsigned long inSize) {
    // A local buffer is enough because printText is done with the text before the function
    // returns. Skipping the table keeps a printed waveform from adding an entry for every time
    // value.
    char buffer[400];
    return printText(timeText(inValue, buffer), outString, inSize);
}

const char *STANDARD_BOOLEAN_IMAGE(long inValue) {
    return enumerationImage(kBoolean, inValue);
}
const char *STANDARD_BIT_IMAGE(long inValue) {
    return enumerationImage(kBit, inValue);
}
// Codes 0 to 255 pass; anything else warns and gives the same image as code 0.
const char *STANDARD_CHARACTER_IMAGE(long inValue) {
    if (inValue >= 0 && inValue <= 255)
        return characterImage(inValue);
    KORVA_VHDL_Warning("STD.STANDARD.CHARACTER: IMAGE unable to convert %ld\n", inValue);
    return "NUL";
}
const char *STANDARD_SEVERITY_LEVEL_IMAGE(long inValue) {
    return enumerationImage(kSeverity, inValue);
}
const char *STANDARD_INTEGER_IMAGE(long inValue) {
    return internImage("%ld", inValue);
}
// The subtype bound is not checked here: a value of -3 gives the image "-3".
const char *STANDARD_NATURAL_IMAGE(long inValue) {
    return internImage("%ld", inValue);
}
const char *STANDARD_POSITIVE_IMAGE(long inValue) {
    return internImage("%ld", inValue);
}
// Six significant digits are kept, so 3.14159265 gives "3.14159" and the image does not always
// read back as the same value.
const char *STANDARD_REAL_IMAGE(double inValue) {
    return internImage("%g", inValue);
}
const char *STANDARD_TIME_IMAGE(double inValue) {
    char buffer[400];
    // The text lies in the local buffer and must be interned before the return. It is passed as an
    // argument to "%s" and never as the format itself.
    return internImage("%s", timeText(inValue, buffer));
}
const char *STANDARD_DELAY_LENGTH_IMAGE(double inValue) {
    return STANDARD_TIME_IMAGE(inValue);
}
const char *STANDARD_FILE_OPEN_KIND_IMAGE(long inValue) {
    return enumerationImage(kOpenKind, inValue);
}
const char *STANDARD_FILE_OPEN_STATUS_IMAGE(long inValue) {
    return enumerationImage(kOpenStatus, inValue);
}
const char *STANDARD_DOMAIN_TYPE_IMAGE(long inValue) {
    return enumerationImage(kDomain, inValue);
}

long STANDARD_BOOLEAN_VALUE(const char *inString) {
    return enumerationValue(kBoolean, inString);
}
// The code of the first character; further characters are reported and ignored.
long STANDARD_CHARACTER_VALUE(const char *inString) {
    if (inString == nullptr || inString[0] == '\0')
        return 0;
    if (inString[1] != '\0')
        KORVA_VHDL_Error("STD.STANDARD.CHARACTER: VALUE(%s) ignoring extra characters\n", inString);
    // The cast keeps codes above 127 positive where plain char is signed, so the result matches
    // the positions 128 to 255 that STANDARD_CHARACTER_IMAGE takes.
    return static_cast<unsigned char>(inString[0]);
}
long STANDARD_SEVERITY_LEVEL_VALUE(const char *inString) {
    return enumerationValue(kSeverity, inString);
}
// Reading stops at the first character that is no digit, without a message: " 12ab" gives 12, and
// a text without a leading number gives 0, as a null pointer does.
long STANDARD_INTEGER_VALUE(const char *inString) {
    return inString != nullptr ? atol(inString) : 0;
}
long STANDARD_NATURAL_VALUE(const char *inString) {
    return STANDARD_INTEGER_VALUE(inString);
}
long STANDARD_POSITIVE_VALUE(const char *inString) {
    return STANDARD_INTEGER_VALUE(inString);
}
double STANDARD_REAL_VALUE(const char *inString) {
    return inString != nullptr ? atof(inString) : 0.0;
}
// Expects the plain count that STANDARD_TIME_IMAGE writes: "1500" gives 1500.0.
double STANDARD_TIME_VALUE(const char *inString) {
    return STANDARD_REAL_VALUE(inString);
}
double STANDARD_DELAY_LENGTH_VALUE(const char *inString) {
    return STANDARD_REAL_VALUE(inString);
}
long STANDARD_FILE_OPEN_KIND_VALUE(const char *inString) {
    return enumerationValue(kOpenKind, inString);
}
long STANDARD_FILE_OPEN_STATUS_VALUE(const char *inString) {
    return enumerationValue(kOpenStatus, inString);
}
long STANDARD_DOMAIN_TYPE_VALUE(const char *inString) {
    return enumerationValue(kDomain, inString);
}

long STANDARD_BOOLEAN_VAL(long inPosition) {
    return inPosition;
}
// The upper bounds of the clamping VAL functions are the last positions of the types and must
// follow the image arrays: two images here mean positions 0 and 1, so 5 gives 1.
long STANDARD_BIT_VAL(long inPosition) {
    return clampPosition(inPosition, 0, 1);
}
long STANDARD_CHARACTER_VAL(long inPosition) {
    return clampPosition(inPosition, 0, 255);
}
long STANDARD_SEVERITY_LEVEL_VAL(long inPosition) {
    return clampPosition(inPosition, 0, 3);
}
long STANDARD_INTEGER_VAL(long inPosition) {
    return inPosition;
}
long STANDARD_NATURAL_VAL(long inPosition) {
    return inPosition < 0 ? 0 : inPosition;
}
long STANDARD_POSITIVE_VAL(long inPosition) {
    return inPosition < 1 ? 1 : inPosition;
}
// Limited to the range of a 32-bit integer although the value is a double: 3e9 gives 2147483647.0.
// Values inside the range keep their fraction.
double STANDARD_TIME_VAL(double inPosition) {
    return inPosition < -2147483648.0  ? -2147483648.0
           : inPosition > 2147483647.0 ? 2147483647.0
                                       : inPosition;
}
long STANDARD_FILE_OPEN_KIND_VAL(long inPosition) {
    return clampPosition(inPosition, 0, 2);
}
long STANDARD_FILE_OPEN_STATUS_VAL(long inPosition) {
    return clampPosition(inPosition, 0, 3);
}
long STANDARD_DOMAIN_TYPE_VAL(long inPosition) {
    return inPosition;
}

// Gives each type three plain functions with the signatures the kernel calls, each forwarding to
// the template for its class. KIND matters only for reading; assignHook decides by the kind stored
// in the incoming value.
#define STANDARD_DEFINE_HOOKS(TYPE, KIND)                                                          \
    int16_t TYPE##_Assign(T_Z3AVHandle inSignal, T_Z3AVValue inValue) {                            \
        return assignHook<TYPE>(inSignal, inValue);                                                \
    }                                                                                              \
    int16_t TYPE##_GetValue(T_Z3AVHandle inSignal, T_Z3AVValue *outValue) {                        \
        return getValueHook<TYPE>(inSignal, outValue, KIND);                                       \
    }                                                                                              \
    int16_t TYPE##_GetStringValue(T_Z3AVHandle inSignal, char *outString, int32_t inSize) {        \
        return PrintSignal<TYPE>(inSignal, outString, inSize);                                     \
    }
// The kind has to suit the class: Z3AV_REAL for the two types with real values, an integer kind
// for the rest. Since assignHook takes ENUM and INT alike, a value read through GetValue can be
// assigned back under either kind.
STANDARD_DEFINE_HOOKS(STANDARD_BOOLEAN, Z3AV_ENUM)
STANDARD_DEFINE_HOOKS(STANDARD_BIT, Z3AV_ENUM)
STANDARD_DEFINE_HOOKS(STANDARD_CHARACTER, Z3AV_ENUM)
STANDARD_DEFINE_HOOKS(STANDARD_SEVERITY_LEVEL, Z3AV_ENUM)
STANDARD_DEFINE_HOOKS(STANDARD_INTEGER, Z3AV_INT)
STANDARD_DEFINE_HOOKS(STANDARD_REAL, Z3AV_REAL)
STANDARD_DEFINE_HOOKS(STANDARD_TIME, Z3AV_REAL)
STANDARD_DEFINE_HOOKS(STANDARD_FILE_OPEN_KIND, Z3AV_INT)
STANDARD_DEFINE_HOOKS(STANDARD_FILE_OPEN_STATUS, Z3AV_INT)
STANDARD_DEFINE_HOOKS(STANDARD_DOMAIN_TYPE, Z3AV_ENUM)
#undef STANDARD_DEFINE_HOOKS

} // namespace STD
