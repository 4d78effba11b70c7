// Word matching and case conversion for command words, options and library names.
#include "vhdl_analyser/session/text.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// The C locale, made once; the thread's own locale is put back after each use.
locale_t text_CLocale() {
    // The static is initialised on the first call only, and the object is shared by later calls
    // and not freed.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

} // namespace

// Only ASCII a to z change, so the result does not depend on the locale and other bytes are copied
// as they are.
std::string text_UpcaseCopy(const char *inText) {
    std::string result;
    for (const char *scan = inText; *scan != '\0'; scan++)
        result += *scan >= 'a' && *scan <= 'z' ? static_cast<char>(*scan - 'a' + 'A') : *scan;
    return result;
}

// Outside quotes a blank, a control character or the terminator ends the word; inside quotes
// blanks are kept, so work."a b" x gives WORK."a b".
std::string text_UpcaseUnquoted(const char *inText) {
    std::string result;
    char quote = '\0';
    // The cast keeps bytes above 127 from turning negative where char is signed, which would end
    // the word early.
    for (const char *scan = inText; static_cast<unsigned char>(*scan) >= '!' || quote != '\0';
         scan++) {
        char c = *scan;
        // A quote left open ends at the line end or the terminator, so the scan cannot run past
        // the text.
        if (c == '\0' || c == '\n')
            break;
        if (quote != '\0') {
            if (c == quote) {
                // A doubled quote does not close the part: the first is appended here and the
                // second below, so both stay in the result.
                if (scan[1] == quote)
                    result += *scan++;
                else
                    quote = '\0';
            }
        } else if (c == '"' || c == '%' || c == '\'' || c == '\\') {
            quote = c;
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        result += c;
    }
    return result;
}

double text_ReadReal(const char *inText, const char **outEnd) {
    char *end = nullptr;
    double value = strtod_l(inText, &end, text_CLocale());
    if (outEnd != nullptr)
        *outEnd = end;
    return value;
}

// snprintf takes no locale argument, so the thread's locale is switched around the call; 1.5 gives
// 1.500000e+00 with a point even where the process uses a comma.
std::string text_RealImage(double inValue) {
    char image[64];
    locale_t previous = uselocale(text_CLocale());
    snprintf(image, sizeof image, "%e", inValue);
    uselocale(previous);
    return image;
}

// Subtracting one flips the lowest set bit and the zeros below it: 8 & 7 is 0, but 6 & 5 is 4.
// Zero passes too.
bool text_HasAtMostOneBit(uint32_t inWord) {
    return (inWord & (inWord - 1)) == 0;
}

const char *text_SkipLexeme(const char *inStart, const char *inEnd) {
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char *p = inStart;
    if (p >= inEnd)
        return p;
    char first = *p++;
    if (isLetter(first)) {
        while (p < inEnd && (isLetter(*p) || isDigit(*p) || *p == '_'))
            p++;
    } else if (isDigit(first)) {
        // strchr also finds the terminator of its set, hence the separate test for a null
        // character.
        while (p < inEnd && (isDigit(*p) || (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F') ||
                             (*p != '\0' && strchr("#.:_", *p) != nullptr)))
            p++;
    } else if (first == '"' || first == '%' || first == '\\') {
        // A doubled closing character stands for itself inside the lexeme.
        while (p < inEnd) {
            if (*p++ != first)
                continue;
            if (p >= inEnd || *p != first)
                break;
            p++;
        }
    } else if (first == '-' && p < inEnd && *p == '-') {
        while (p < inEnd && *p != '\n')
            p++;
    } else if (first == '\'') {
        p = inStart + 3 < inEnd ? inStart + 3 : inEnd;
    }
    return p;
}

// The exact pass runs first so that a name which begins another one can still be chosen: with LIB
// and LIBRARY in the table, LIB gives 0, while LI fits both and gives -3.
int lib_MatchName(const char *inWord, const char *const *inTable) {
    size_t length = 0;
    while (static_cast<unsigned char>(inWord[length]) > ' ')
        length++;
    for (int i = 0; inTable[i] != nullptr && inTable[i][0] != '\0'; i++)
        if (strlen(inTable[i]) == length && strncmp(inTable[i], inWord, length) == 0)
            return i;
    int found = -1;
    int matches = 0;
    for (int i = 0; inTable[i] != nullptr; i++)
        if (strncmp(inTable[i], inWord, length) == 0) {
            found = i;
            matches++;
        }
    return matches > 1 ? -1 - matches : found;
}
