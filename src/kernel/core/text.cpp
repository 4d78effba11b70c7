// Text utilities of the netlist passes: separators padded or blanked, case changes, and the
// word splitter with its bus expansion.
#include "kernel/core/text.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "korva/messages.h"

namespace {

constexpr int32_t kWordGrowth = 64;
// One character of the slot is kept for the terminator.
constexpr int kMaxWordLength = kNetlistWordSize - 1;
// Buses expand a line to at most this many words: NAME[0:2000000000] would take the memory.
constexpr int64_t kMaxExpandedWords = 16384;
// The too-long message shows the start of the word.
constexpr int kShownWordLength = 254;

// Both stay null until text_SetWildcardMatcher is called, and the two wrappers then answer 0.
T_WildcardCompile sCompileWildcard = nullptr;
T_WildcardMatch sMatchWildcard = nullptr;

bool isWhite(char inChar) {
    return inChar == ' ' || inChar == '\t' || inChar == '\r' || inChar == '\n';
}

// Narrower than isWhite: line ends do not count as blanks here.
bool textIsBlank(char inChar) {
    return inChar == ' ' || inChar == '\t';
}

// Makes room for slot inIndex with zeroed slots, doubling the array when it is full: a wide bus
// grown a few slots at a time would copy the whole array at every step.
bool ensureSlot(T_NetlistWord **ioWords, int32_t *ioCapacity, int32_t inIndex, const char *inLine) {
    if (*ioWords != nullptr && inIndex < *ioCapacity)
        return true;
    // The first allocation has 64 slots and later ones double, to 128, 256 and so on. The loop
    // below covers an index beyond even the doubled size.
    int32_t capacity = *ioWords == nullptr ? kWordGrowth : *ioCapacity * 2;
    while (inIndex >= capacity)
        capacity += kWordGrowth;
    auto *words = static_cast<T_NetlistWord *>(
        realloc(*ioWords, static_cast<size_t>(capacity) * sizeof(T_NetlistWord)));
    // The old array is still valid and still belongs to the caller, who frees it.
    if (words == nullptr) {
        KORVA_Error("unable to allocate word array for parsing (out of memory)");
        KORVA_Message("%s\n", inLine);
        return false;
    }
    // With a null array the caller's capacity is disregarded, so every new slot gets zeroed.
    int32_t old = *ioWords == nullptr ? 0 : *ioCapacity;
    memset(words + old, 0, static_cast<size_t>(capacity - old) * sizeof(T_NetlistWord));
    *ioWords = words;
    *ioCapacity = capacity;
    // The array may have moved, so callers must fetch their slot pointers again through *ioWords.
    return true;
}

void reportTooLong(const char *inWord, const char *inLine) {
    KORVA_Error("word \"%.*s\" too long (exceeds %d character internal parser limit)\n",
                kShownWordLength, inWord, kNetlistWordSize);
    KORVA_Message("%s\n", inLine);
}

// Replaces the bus word in slot *ioIndex by its elements; *ioIndex ends on the last one.
bool expandBus(T_NetlistWord **ioWords, int32_t *ioCapacity, int32_t *ioIndex, const char *inLine) {
    char *word = (*ioWords)[*ioIndex];
    // The last bracket decides, so A[1][3:0] expands with A[1] as its base. A word without a colon
    // after that bracket stays as it is.
    char *open = strrchr(word, '[');
    if (open == nullptr || strchr(open, ':') == nullptr)
        return true;
    int first = 0;
    int last = 0;
    if (sscanf(open, "[%d:%d]", &first, &last) != 2) {
        KORVA_Error("incorrect node name '%s'\n%s\n", word, inLine);
        return false;
    }
    // The base is copied out because the loop overwrites the slot it came from and may move the
    // whole array.
    char base[kNetlistWordSize];
    snprintf(base, sizeof base, "%.*s", static_cast<int>(open - word), word);
    // The order follows the text: D[3:0] gives D[3], D[2], D[1], D[0].
    int step = first <= last ? 1 : -1;
    int32_t index = *ioIndex;
    // The sum is the slot of the last element, so as the first word [0:16383] still fits and
    // [0:16384] does not. The distance is taken in 64 bits because the difference of two ints can
    // overflow.
    if (index + std::abs(static_cast<int64_t>(last) - first) >= kMaxExpandedWords) {
        KORVA_Error("bus '%s' too wide (a line expands to at most %d words)\n%s\n", word,
                    static_cast<int>(kMaxExpandedWords), inLine);
        return false;
    }
    for (int bit = first;; bit += step) {
        if (!ensureSlot(ioWords, ioCapacity, index, inLine))
            return false;
        // snprintf returns the length the full name needs, so more than 255 means it was cut.
        if (snprintf((*ioWords)[index], kNetlistWordSize, "%s[%d]", base, bit) > kMaxWordLength) {
            reportTooLong((*ioWords)[index], inLine);
            return false;
        }
        // The test comes after the element is written, so NAME[2:2] gives one word.
        if (bit == last)
            break;
        index++;
    }
    *ioIndex = index;
    return true;
}

// Both public splitters and text_SplitWords run through here. Words are built character by
// character in slot index, and each finished word may be expanded in place before the next slot is
// taken. With expansion, "A B[1:0] C" gives A, B[1], B[0] and C, a count of 4.
int16_t splitLine(const char *inLine, int16_t inKeepCase, bool inExpandBuses,
                  T_NetlistWord **ioWords, int32_t *ioCapacity, int32_t *outCount) {
    *outCount = 0;
    if (!ensureSlot(ioWords, ioCapacity, 0, inLine))
        return 0;
    // The caller may reuse the array for many lines, so words left from the previous one are
    // emptied.
    for (int32_t i = 0; i < *ioCapacity; i++)
        (*ioWords)[i][0] = '\0';
    if (strncasecmp(inLine, "`line ", 6) == 0)
        return 1;

    const char *p = inLine;
    // With leading white space gone, white space met in the loop always ends a word.
    while (isWhite(*p))
        p++;
    int32_t index = 0;
    int length = 0;
    while (*p != '\0') {
        if (isWhite(*p)) {
            while (isWhite(*p))
                p++;
            // Trailing white space must not open another slot. The length stays above zero, so the
            // last word is still expanded and counted after the loop.
            if (*p == '\0')
                break;
            // Expansion moves index to the last element, so the increment below reaches a free
            // slot.
            if (inExpandBuses && !expandBus(ioWords, ioCapacity, &index, inLine))
                return 0;
            index++;
            length = 0;
            if (!ensureSlot(ioWords, ioCapacity, index, inLine))
                return 0;
            continue;
        }
        // The slot is looked up for each character because ensureSlot may have moved the array.
        char *word = (*ioWords)[index];
        // A word of 255 characters passes; one more character makes the line fail.
        if (length == kMaxWordLength) {
            word[length] = '\0';
            reportTooLong(word, inLine);
            return 0;
        }
        // toupper is defined only for unsigned char values and EOF, so a negative char must be
        // converted first.
        auto c = static_cast<unsigned char>(*p++);
        word[length++] = static_cast<char>(inKeepCase ? c : toupper(c));
        word[length] = '\0';
    }
    // The last word has no following word to trigger its expansion, so it is done here. A blank
    // line leaves the length at zero and gives a count of 0.
    if (length > 0 && inExpandBuses && !expandBus(ioWords, ioCapacity, &index, inLine))
        return 0;
    *outCount = length > 0 ? index + 1 : index;
    return 1;
}

} // namespace

void text_Format(char *outBuffer, int32_t inSize, const char *inFormat, ...) {
    if (outBuffer == nullptr || inSize <= 0)
        return;
    va_list args;
    va_start(args, inFormat);
    // Text that does not fit is cut, and the result is still terminated.
    vsnprintf(outBuffer, static_cast<size_t>(inSize), inFormat, args);
    va_end(args);
}

// Separators between single quotes are left alone: with "=" as separator, a=b becomes a = b while
// 'a=b' is unchanged. The destination must be a separate buffer with room for three times the
// source length plus the terminator.
void KORVA_str_add_space_around(char *outDestination, const char *inSource,
                                const char *inSeparators) {
    bool quoted = false;
    char *out = outDestination;
    for (const char *p = inSource; *p != '\0'; p++) {
        if (*p == '\'' && !quoted) {
            quoted = true;
            *out++ = *p;
            continue;
        }
        // The closing quote already counts as outside, so it is padded if it is itself a
        // separator; the opening quote never is.
        if (*p == '\'')
            quoted = false;
        if (!quoted && strchr(inSeparators, *p) != nullptr) {
            *out++ = ' ';
            *out++ = *p;
            *out++ = ' ';
        } else {
            *out++ = *p;
        }
    }
    *out = '\0';
}

// The length does not change, so the text is edited in place.
void KORVA_str_replace_with_space(char *ioText, const char *inCharacters) {
    for (char *p = ioText; *p != '\0'; p++)
        if (strchr(inCharacters, *p) != nullptr)
            *p = ' ';
}

void KORVA_str_replace_with_space_outside_remove_space_inside(char *ioText,
                                                              const char *inSeparators,
                                                              const char *inQuotes) {
    // Any character of inQuotes switches the state, so an opening quote may be closed by a
    // different one. With "," and a single quote, a,'b c' becomes a 'bc'.
    bool quoted = false;
    // Each character read writes at most one, so the output never overtakes the reading position
    // in the shared buffer.
    char *out = ioText;
    for (const char *p = ioText; *p != '\0'; p++) {
        if (inQuotes != nullptr && strchr(inQuotes, *p) != nullptr) {
            quoted = !quoted;
            *out++ = *p;
        } else if (quoted) {
            if (!textIsBlank(*p))
                *out++ = *p;
        } else {
            *out++ = inSeparators != nullptr && strchr(inSeparators, *p) != nullptr ? ' ' : *p;
        }
    }
    *out = '\0';
}

// Works in place and returns the same pointer, so calls can be nested.
char *KORVA_str_to_upper(char *ioText) {
    for (char *p = ioText; *p != '\0'; p++)
        *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    return ioText;
}

char *KORVA_str_to_lower(char *ioText) {
    for (char *p = ioText; *p != '\0'; p++)
        *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    return ioText;
}

int16_t netlist_SplitLine(const char *inLine, int16_t inKeepCase, T_NetlistWord **ioWords,
                          int32_t *ioCapacity, int32_t *outCount) {
    return splitLine(inLine, inKeepCase, false, ioWords, ioCapacity, outCount);
}

int16_t netlist_SplitLineExpandBuses(const char *inLine, int16_t inKeepCase,
                                     T_NetlistWord **ioWords, int32_t *ioCapacity,
                                     int32_t *outCount) {
    return splitLine(inLine, inKeepCase, true, ioWords, ioCapacity, outCount);
}

bool text_SplitWords(const std::string &inLine, bool inExpandBuses, int16_t inKeepCase,
                     std::vector<std::string> &outWords) {
    T_NetlistWord *words = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    // The array starts null and is allocated by the splitter; it is freed below on success and
    // failure alike.
    int16_t done = splitLine(inLine.c_str(), inKeepCase, inExpandBuses, &words, &capacity, &count);
    outWords.clear();
    // After a failure the output list stays empty, even if some words had been split.
    for (int32_t i = 0; done && i < count; i++)
        outWords.emplace_back(words[i]);
    free(words);
    return done;
}

std::string text_Upper(const std::string &inText) {
    std::string text = inText;
    for (char &c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string text_CLiteral(const std::string &inText) {
    std::string literal;
    for (char c : inText) {
        auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            literal += '\\';
            literal += c;
        } else if (u < 0x20 || u == 0x7f) {
            // Room for the backslash, three digits and the terminator. A line feed becomes \012;
            // the fixed three digits keep a digit that follows from joining the escape.
            char octal[5];
            snprintf(octal, sizeof octal, "\\%03o", u);
            literal += octal;
        } else {
            // Bytes above 0x7f pass through unchanged, so UTF-8 names survive.
            literal += c;
        }
    }
    return literal;
}

std::string text_Spaced(const char *inLine, const char *inApart, const char *inBlank) {
    std::string text;
    for (const char *p = inLine; *p != '\0'; p++) {
        // A character in both lists is set apart, not blanked. Quotes have no special meaning
        // here, unlike in KORVA_str_add_space_around.
        if (strchr(inApart, *p) != nullptr) {
            text += ' ';
            text += *p;
            text += ' ';
        } else {
            text += strchr(inBlank, *p) != nullptr ? ' ' : *p;
        }
    }
    return text;
}

// Both functions are replaced together, so a pattern is not compiled by one matcher and tested by
// another.
void text_SetWildcardMatcher(T_WildcardCompile inCompile, T_WildcardMatch inMatch) {
    sCompileWildcard = inCompile;
    sMatchWildcard = inMatch;
}

int16_t text_CompileWildcard(const char *inPattern, int16_t inAnchored, int16_t inCaseSensitive) {
    return sCompileWildcard != nullptr ? sCompileWildcard(inPattern, inAnchored, inCaseSensitive)
                                       : 0;
}

int16_t text_MatchWildcard(const char *inText) {
    return sMatchWildcard != nullptr ? sMatchWildcard(inText) : 0;
}
