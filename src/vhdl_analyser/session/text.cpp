// Word matching and case conversion for command words, options and library names.
#include "vhdl_analyser/session/text.h"

#include <cstring>

std::string text_UpcaseCopy(const char *inText) {
    std::string result;
    for (const char *scan = inText; *scan != '\0'; scan++)
        result += *scan >= 'a' && *scan <= 'z' ? static_cast<char>(*scan - 'a' + 'A') : *scan;
    return result;
}

std::string text_UpcaseUnquoted(const char *inText) {
    std::string result;
    char quote = '\0';
    for (const char *scan = inText; static_cast<unsigned char>(*scan) >= '!' || quote != '\0';
         scan++) {
        char c = *scan;
        if (c == '\0' || c == '\n')
            break;
        if (quote != '\0') {
            if (c == quote) {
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

bool text_HasAtMostOneBit(uint32_t inWord) {
    return (inWord & (inWord - 1)) == 0;
}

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
