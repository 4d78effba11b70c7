// Numbers as the kernel reads and writes them: decimal text in the C locale whatever locale a
// host has set, scale suffixes, and rounding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korva/numbers.h"
#include "korva/plugin.h"

// 2 pi, one value for every analysis and transform.
constexpr double kTwoPi = 6.283185307179586;

// Reads a decimal number after optional white space: an optional sign, digits with an optional
// point, an optional exponent. Infinity, NaN and hexadecimal forms are not numbers here. False
// when no number starts the text; otherwise the value and, when asked, the end of the number.
bool number_ReadDecimal(const char *inText, double *outValue, const char **outEnd);
// snprintf in the C locale.
int number_Format(char *outBuffer, size_t inSize, const char *inFormat, ...) KORVA_PRINTF(3, 4);

// The value as KORVA_ConvertE3toK writes it with the kernel's digits, or with more (up to 15)
// when those would not read back as the value, so that a directive line the kernel writes
// reloads to the setting it came from (64 characters). A reader that scales what it reads
// (.EPS reads a percentage) gives its factor: the text is of the value divided by it.
char *number_FormatExact(double inValue, char *outBuffer, double inReadFactor = 1.0);
// The same for printf's %g with its precision: more digits only when needed.
void number_FormatExactG(char *outBuffer, size_t inSize, int inPrecision, double inValue);

// Half away from zero: x + 0.5 for x > 0, x - 0.5 otherwise, then cut toward zero. Values
// beyond the 64-bit range give its limits, NaN gives 0.
int64_t math_RoundToLong(double inValue);

// Reads a value as written on a line into the record (its name stays null): a number with an
// optional scale word, a .PARAM name or a formula, optionally between ticks.
int16_t paramvalue_ParseText(const char *inScope, T_ParamValue *outValue, const char *inText,
                             char *outError, int32_t inErrorSize);
