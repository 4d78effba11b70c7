// Numbers with scale suffixes. Text is read and written in the C locale so that a host that
// sets a locale with a decimal comma changes nothing, and only decimal mantissas are numbers:
// "INFO" is a word, not infinity.
#include "kernel/core/number.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/params.h"
#include "kernel/core/text.h"

namespace {

// A 64-character buffer holds every text written with at most this many digits.
constexpr int16_t kMaxDigits = 40;
// Size that KORVA_ConvertE3toK and number_FormatExact assume for the caller's buffer, as they take
// no size. At 40 digits the longest exponent form is 48 characters: sign, digit, point, 40
// decimals and "E+308".
constexpr int kE3toKSize = 64;
// Digits a number written for the kernel to read back may take.
constexpr int16_t kExactDigits = 15;
// Indexed by (exponent + 18) / 3, so the order is fixed: -18 gives "a", 0 gives the empty entry, 3
// gives "K" and 12 gives "T". Mega is "MEG" because the readers ignore case and take M as milli.
constexpr const char *kE3Suffixes[] = {"a", "f", "p", "n", "u", "m", "", "K", "MEG", "G", "T"};

// Kinds of T_ParamValue and the analysis kinds formulas are parsed and evaluated for.
constexpr uint32_t kKindReal = 1;
constexpr uint32_t kKindParam = 4;
constexpr uint32_t kKindStaticFormula = 7;
constexpr int kAnalysisAny = 0;
constexpr int kAnalysisParam = 5;

locale_t cLocale() {
    // Created on the first call and kept for the life of the process, so callers must not free it.
    static locale_t sLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return sLocale;
}

int16_t kernelDigits() {
    return gCircuit.mOptions.mDigits;
}

// A .PARAM name, in the scope first and then globally.
bool lookUpParameter(const char *inScope, const char *inName, double *outValue) {
    int32_t index = param_GetIndex(&gCircuit.mParams, inScope, inName, 1);
    return index >= 0 && param_GetValue(&gCircuit.mParams, index, outValue);
}

// Parses the formula for one analysis kind and evaluates it for another, with x = 0.
bool evaluateFormula(const char *inScope, const char *inText, int inParseKind, int inEvaluateKind,
                     double *outValue, char *outError, int32_t inErrorSize) {
    Formula *formula = formula_Parse(inParseKind, inScope, inText, nullptr, outError, inErrorSize);
    if (formula == nullptr)
        return false;
    bool evaluated =
        formula_Evaluate(formula, inEvaluateKind, 0.0, outValue, outError, inErrorSize) != 0;
    // The outcome is held in a variable so that the formula is deleted after a failed evaluation
    // too.
    formula_Delete(formula);
    return evaluated;
}

// Factor of the word that follows a number: "HZ", "MIL", "DB" (flagged, not a factor) and
// "MEG" also at the start of a longer word; A followed by more is atto; else the first letter.
// -1 when the word names no scale.
double suffixFactor(const std::string &inWord, bool *outDecibel) {
    *outDecibel = false;
    const char *word = inWord.c_str();
    // Whole words are tested before the first letter because that letter alone would mislead: H
    // names no scale, and MEG or MIL would be read as milli.
    if (strcasecmp(word, "DB") == 0) {
        *outDecibel = true;
        return 1.0;
    }
    if (strcasecmp(word, "HZ") == 0)
        return KORVA_ConvertUnit('W');
    if (strncasecmp(word, "MEG", 3) == 0)
        return KORVA_ConvertUnit('X');
    if (strcasecmp(word, "MIL") == 0)
        return KORVA_ConvertUnit('Y');
    // A lone A is a unit with factor 1, so "5A" is 5 while "5AF" is 5e-18.
    if (toupper(static_cast<unsigned char>(word[0])) == 'A' && word[1] != '\0')
        return KORVA_ConvertUnit('Z');
    return KORVA_ConvertUnit(word[0]);
}

double scaled(double inNumber, double inFactor, bool inDecibel) {
    // Decibels are converted as an amplitude ratio: 40DB gives 10^(40/20) = 100.
    return inDecibel ? pow(10.0, inNumber / 20.0) : inNumber * inFactor;
}

const char *skipBlanks(const char *inText) {
    // The cast matters because isspace is undefined for negative char values other than EOF.
    while (isspace(static_cast<unsigned char>(*inText)))
        inText++;
    return inText;
}

// The next word (a run of characters other than white space) after optional white space.
bool readWord(const char **ioText, std::string &outWord) {
    const char *start = skipBlanks(*ioText);
    const char *end = start;
    while (*end != '\0' && !isspace(static_cast<unsigned char>(*end)))
        end++;
    *ioText = end;
    outWord.assign(start, end);
    // False means that only white space was left. paramvalue_ParseText relies on this to find out
    // whether a second word follows.
    return end != start;
}

} // namespace

// Scans the number by hand and gives strtod_l just the part that was accepted, since strtod_l by
// itself would also take infinity, NaN and hexadecimal. Both outputs stay untouched when the
// result is false.
bool number_ReadDecimal(const char *inText, double *outValue, const char **outEnd) {
    const char *start = skipBlanks(inText);
    const char *p = start;
    if (*p == '+' || *p == '-')
        p++;
    const char *mantissa = p;
    while (isdigit(static_cast<unsigned char>(*p)))
        p++;
    // One digit on either side of the point is enough: "5." and ".5" are numbers, "." is not.
    bool digits = p != mantissa;
    if (*p == '.') {
        p++;
        const char *fraction = p;
        while (isdigit(static_cast<unsigned char>(*p)))
            p++;
        digits = digits || p != fraction;
    }
    if (!digits)
        return false;
    // The exponent is taken only when a digit follows it. In "2EV" the number ends before the E,
    // which is left for the caller as the start of a word.
    if (*p == 'e' || *p == 'E') {
        const char *exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            exponent++;
        if (isdigit(static_cast<unsigned char>(*exponent))) {
            p = exponent;
            while (isdigit(static_cast<unsigned char>(*p)))
                p++;
        }
    }
    // The copy ends where the scan did: from "0x10" it holds "0", where the full text would be
    // read as 16.
    std::string number(start, p);
    *outValue = strtod_l(number.c_str(), nullptr, cLocale());
    if (outEnd != nullptr)
        *outEnd = p;
    return true;
}

int number_Format(char *outBuffer, size_t inSize, const char *inFormat, ...) {
    // vsnprintf takes no locale argument, so the locale is switched around it. uselocale affects
    // the calling thread alone, and the previous locale must be put back before returning.
    locale_t previous = uselocale(cLocale());
    va_list args;
    va_start(args, inFormat);
    int length = vsnprintf(outBuffer, inSize, inFormat, args);
    va_end(args);
    uselocale(previous);
    return length;
}

int64_t math_RoundToLong(double inValue) {
    // Converting NaN or an out-of-range double to an integer is undefined, so these cases are
    // settled before the cast.
    if (std::isnan(inValue))
        return 0;
    double rounded = inValue > 0 ? inValue + 0.5 : inValue - 0.5;
    // This constant rounds to 2^63 as a double, one more than INT64_MAX, so >= is needed to catch
    // the first value that does not fit.
    if (rounded >= 9223372036854775807.0)
        return INT64_MAX;
    if (rounded <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(rounded);
}

// Besides real suffixes this takes the one-letter codes that suffixFactor passes for whole words:
// W for HZ, X for MEG, Y for MIL and Z for atto. A letter without a scale gives -1, so callers
// test for a factor of at least 0.
double KORVA_ConvertUnit(char inLetter) {
    switch (toupper(static_cast<unsigned char>(inLetter))) {
    case '%':
        return 0.01;
    case 'A':
    case 'S':
    case 'V':
    case 'W':
    case '_':
        return 1.0;
    case 'F':
        return 1e-15;
    case 'G':
        return 1e9;
    case 'K':
        return 1e3;
    case 'M':
        return 1e-3;
    case 'N':
        return 1e-9;
    case 'P':
        return 1e-12;
    case 'T':
        return 1e12;
    case 'U':
        return 1e-6;
    case 'X':
        return 1e6;
    // One mil, a thousandth of an inch, in metres.
    case 'Y':
        return 2.54e-5;
    case 'Z':
        return 1e-18;
    default:
        return -1.0;
    }
}

// Tries a number with its suffix, then a parameter name, then a formula. Text that starts as a
// number and is not followed by an operator is settled in the first step: a bad suffix is an error
// there and is not retried as a formula.
int16_t KORVA_ExtractValue(const char *inScope, const char *inText, double *outValue,
                           char *outError, int32_t inErrorSize) {
    if (outError != nullptr && inErrorSize > 0)
        outError[0] = '\0';
    if (inText == nullptr) {
        text_Format(outError, inErrorSize, "numeric value expected in empty string ");
        return 0;
    }
    double number = 0.0;
    const char *end = nullptr;
    // A number directly followed by an operator starts a formula (2*W).
    if (number_ReadDecimal(inText, &number, &end) &&
        (*end == '\0' || strchr("+-*/", *end) == nullptr)) {
        // The end of the text needs its own test in the condition above, because strchr also finds
        // the terminating null of the operator list.
        if (*end == '\0') {
            *outValue = number;
            return 1;
        }
        // Only the first three characters after the number count: 4.7KOHM is 4700.
        std::string word(end, strnlen(end, 3));
        bool decibel = false;
        // The suffix must touch the number here. In "4.7 K" the word starts with a blank, which
        // names no scale, whereas paramvalue_ParseText accepts that text.
        double factor = suffixFactor(word, &decibel);
        if (factor >= 0) {
            *outValue = scaled(number, factor, decibel);
            return 1;
        }
        text_Format(outError, inErrorSize,
                    "invalid postfix in numeric value \"%s\" (valid postfixes are: "
                    "F,N,U,M,K,MEG,T)",
                    inText);
        return 0;
    }
    if (lookUpParameter(inScope, inText, outValue))
        return 1;
    std::string formula = inText;
    if (formula[0] == '\'') {
        // The size test catches a lone tick, which would otherwise count as both the opening and
        // the closing one.
        if (formula.size() < 2 || formula.back() != '\'') {
            text_Format(outError, inErrorSize, "numeric value expected in string \"%s\"", inText);
            return 0;
        }
        formula = formula.substr(1, formula.size() - 2);
    }
    if (evaluateFormula(inScope, formula.c_str(), kAnalysisAny, kAnalysisAny, outValue, outError,
                        inErrorSize))
        return 1;
    // The buffer was cleared on entry, so text in it now is the formula code's own message and is
    // kept; the general message fills in when there is none.
    if (outError != nullptr && inErrorSize > 0 && outError[0] == '\0')
        text_Format(outError, inErrorSize, "numeric value expected in string \"%s\"", inText);
    return 0;
}

int16_t KORVA_ExtractIntegerValue(const char *inScope, const char *inText, int32_t *outValue,
                                  char *outError, int32_t inErrorSize) {
    double value = 0.0;
    if (!KORVA_ExtractValue(inScope, inText, &value, outError, inErrorSize))
        return 0;
    // Rounds half away from zero, then limits to 32 bits: 1.5 gives 2 and 3G gives 2147483647. A
    // failed read leaves the output unchanged.
    int64_t rounded = math_RoundToLong(value);
    *outValue = static_cast<int32_t>(rounded < INT32_MIN   ? INT32_MIN
                                     : rounded > INT32_MAX ? INT32_MAX
                                                           : rounded);
    return 1;
}

int16_t paramvalue_ParseText(const char *inScope, T_ParamValue *outValue, const char *inText,
                             char *outError, int32_t inErrorSize) {
    if (outError != nullptr && inErrorSize > 0)
        outError[0] = '\0';
    outValue->mName = nullptr;
    double number = 0.0;
    const char *rest = nullptr;
    std::string word;
    std::string extra;
    // A number, optionally followed by one word after optional blanks.
    bool isNumber = number_ReadDecimal(inText, &number, &rest);
    // Two or more words after the number make the text a parameter name or formula candidate
    // instead: "10 K" stays a number, "10 + W" does not.
    if (isNumber) {
        readWord(&rest, word);
        isNumber = !readWord(&rest, extra);
    }
    if (isNumber) {
        // Interned in the netlist words so that the record does not depend on the caller's buffer.
        const char *text = KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", inText);
        bool decibel = false;
        // An empty word must not reach suffixFactor, which would return -1 for it.
        double factor = word.empty() ? 1.0 : suffixFactor(word, &decibel);
        if (factor >= 0) {
            outValue->mKind = kKindReal;
            outValue->mText = text;
            outValue->mValue = scaled(number, factor, decibel);
            return 1;
        }
        // Text such as "2*W" arrives here: the number is 2, the word is "*W", and '*' names no
        // scale, so the whole text is evaluated as a formula.
        if (!evaluateFormula(inScope, inText, kAnalysisParam, kAnalysisAny, &outValue->mValue,
                             outError, inErrorSize))
            return 0;
        outValue->mKind = kKindStaticFormula;
        outValue->mText = text;
        return 1;
    }
    double parameter = 0.0;
    if (lookUpParameter(inScope, inText, &parameter)) {
        // The text keeps the parameter's name, while the value is the one it has now.
        outValue->mKind = kKindParam;
        outValue->mText = KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", inText);
        outValue->mValue = parameter;
        return 1;
    }
    std::string formula = inText;
    // A formula between ticks is parsed and evaluated as a parameter expression.
    int kind = kAnalysisAny;
    if (!formula.empty() && formula[0] == '\'') {
        if (formula.size() < 2 || formula.back() != '\'') {
            text_Format(outError, inErrorSize, "missing closing tick in formula %s", inText);
            return 0;
        }
        formula = formula.substr(1, formula.size() - 2);
        kind = kAnalysisParam;
    }
    if (!evaluateFormula(inScope, formula.c_str(), kind, kind, &outValue->mValue, outError,
                         inErrorSize))
        return 0;
    outValue->mKind = kKindStaticFormula;
    // The stored text is without its ticks, since they were cut off before evaluation.
    outValue->mText = KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", formula.c_str());
    return 1;
}

char *KORVA_ConvertE3toK(double inValue, char *outBuffer, int16_t inDigits) {
    int16_t digits = inDigits < 0 ? kernelDigits() : inDigits;
    // This cap is what keeps the output within kE3toKSize for any requested digit count.
    if (digits > kMaxDigits)
        digits = kMaxDigits;
    char text[kE3toKSize];
    // Writing the exponent form first means the scale is chosen after rounding: 999.9996 with 3
    // digits becomes 1.000E+03 and so "1K", not "1000".
    number_Format(text, sizeof text, "%.*E", digits, inValue);
    const char *exponentMark = strchr(text, 'E');
    int exponent = exponentMark != nullptr ? atoi(exponentMark + 1) : 0;
    // Infinity and NaN are printed without an E and are copied as they are, as are values whose
    // exponent lies outside the range handled with suffixes.
    if (exponentMark == nullptr || exponent < -18 || exponent > 13) {
        strcpy(outBuffer, text);
        return outBuffer;
    }
    double mantissa = 0.0;
    number_ReadDecimal(std::string(text, static_cast<size_t>(exponentMark - text)).c_str(),
                       &mantissa, nullptr);
    // Adding 18 keeps the operand from going negative in the remainder and the division. For
    // 4.7E+04, 22 % 3 = 1 turns the mantissa into 47 and 22 / 3 = 7 selects "K", giving "47K".
    int shift = (exponent + 18) % 3;
    mantissa *= shift == 1 ? 10.0 : shift == 2 ? 100.0 : 1.0;
    number_Format(outBuffer, kE3toKSize, "%.*f", digits, mantissa);
    // Zeros are cut only after a point; with 0 digits the text may be "100", whose zeros count.
    // The point also stops the loop.
    if (strchr(outBuffer, '.') != nullptr) {
        size_t length = strlen(outBuffer);
        while (outBuffer[length - 1] == '0')
            outBuffer[--length] = '\0';
        if (outBuffer[length - 1] == '.')
            outBuffer[--length] = '\0';
    }
    if (exponent != 0)
        strcat(outBuffer, kE3Suffixes[(exponent + 18) / 3]);
    return outBuffer;
}

// More lenient than KORVA_ExtractValue: blanks may precede the word, and a word without a known
// scale leaves the number as it is. A always means atto here, so "10A" gives 1e-17, where
// KORVA_ExtractValue gives 10. A null output pointer just tests the text.
int16_t KORVA_ConvertKtoE3(const char *inText, double *outValue) {
    double number = 0.0;
    const char *rest = nullptr;
    if (inText == nullptr || !number_ReadDecimal(inText, &number, &rest))
        return 0;
    std::string word;
    readWord(&rest, word);
    double factor = 1.0;
    switch (toupper(static_cast<unsigned char>(word.empty() ? '\0' : word[0]))) {
    case 'A':
        factor = 1e-18;
        break;
    case 'F':
        factor = 1e-15;
        break;
    case 'G':
        factor = 1e9;
        break;
    case 'K':
        factor = 1e3;
        break;
    case 'M':
        // Tested on the first three letters, so that longer words starting with MEG are mega as
        // well.
        factor = strncasecmp(word.c_str(), "MEG", 3) == 0 ? 1e6 : 1e-3;
        break;
    case 'N':
        factor = 1e-9;
        break;
    case 'P':
        factor = 1e-12;
        break;
    case 'T':
        factor = 1e12;
        break;
    case 'U':
        factor = 1e-6;
        break;
    default:
        break;
    }
    if (outValue != nullptr)
        *outValue = number * factor;
    return 1;
}

char *number_FormatExact(double inValue, char *outBuffer, double inReadFactor) {
    // With a read factor of 0.01, the value 0.05 is written as "5", and the checks below multiply
    // what they read by 0.01 again.
    double written = inValue / inReadFactor;
    for (int16_t digits = kernelDigits(); digits <= kExactDigits; digits++) {
        KORVA_ConvertE3toK(written, outBuffer, digits);
        double back = 0.0;
        // KORVA_ExtractValue is the judge, so a suffix it reads differently is rejected: 1e-18 is
        // first written as "1a", which reads back as 1, and ends up in plain notation.
        if (KORVA_ExtractValue(nullptr, outBuffer, &back, nullptr, 0) &&
            back * inReadFactor == inValue)
            return outBuffer;
    }
    // A value no scale suffix reaches exactly (1e-5 is not 10 times 1e-6) in plain notation.
    for (int precision = 1; precision <= 17; precision++) {
        // Starts at one digit to find the shortest text that reads back. 17 significant digits
        // identify any finite double, so more would add nothing.
        number_Format(outBuffer, kE3toKSize, "%.*g", precision, written);
        double back = 0.0;
        if (number_ReadDecimal(outBuffer, &back, nullptr) && back * inReadFactor == inValue)
            break;
    }
    return outBuffer;
}

void number_FormatExactG(char *outBuffer, size_t inSize, int inPrecision, double inValue) {
    // For 1234567.5 with precision 6, the texts of 6 and 7 digits read back as other values and
    // the one of 8 digits is kept.
    for (int precision = inPrecision; precision <= kExactDigits; precision++) {
        number_Format(outBuffer, inSize, "%.*g", precision, inValue);
        double back = 0.0;
        if (number_ReadDecimal(outBuffer, &back, nullptr) && back == inValue)
            return;
    }
    // Reached when 15 digits are not enough, or at once when the requested precision is above 15.
    number_Format(outBuffer, inSize, "%.17g", inValue);
}
