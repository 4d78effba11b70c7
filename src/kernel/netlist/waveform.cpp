// .WAVEFORM blocks. Each line gives a time (absolute, or relative to the previous line's with
// a leading '+') and assignments "targets = value"; a scalar value sets signals, a binary,
// hexadecimal or decimal value sets the bits of buses name[a:b]. Every assignment becomes an
// edge of the signal's stimulus record, which the logic kernel plays during a transient.
#include "kernel/netlist/waveform.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/runmode.h"
#include "kernel/core/text.h"
#include "kernel/logic/clock.h"
#include "kernel/netlist/linereader.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

// Turns waveform text into edges on stimulus records. waveform_ReadBlock reads raw lines and hands
// each to waveform_ReadLine, or to readLoop, which stores a group and feeds its lines back through
// waveform_ReadLine once per pass. A line is normalised, split into words and cut into
// assignments, which assign sends to stimulate directly for a scalar or through vectorDigits and
// assignBus for a bus. The current time passes by reference through all of this, so lines must be
// handled in file order. The first error stops the block, but edges already appended remain.
constexpr int32_t kWaveformLineBufferSize = 1024;
constexpr size_t kMaxLoopLines = 200;
// Equal to the number of digits binary32 produces, so a hexadecimal or decimal value has a digit
// for every bit of the widest bus.
constexpr int32_t kMaxBusLength = 32;
constexpr int32_t kWaveformReasonSize = 1024;

// Edges made so far: tells a LOOP whether one pass of its lines stimulates anything.
uint64_t sEdgesMade = 0;

// Ignores case, so "hex " works as well as "HEX ".
bool waveformBeginsWith(const char *inText, const char *inPrefix) {
    return strncasecmp(inText, inPrefix, strlen(inPrefix)) == 0;
}

// The prefix that the radix word BIN, DEC or HEX (followed by a blank) at the text stands for,
// 0 for none.
char radixPrefix(const char *inText) {
    if (waveformBeginsWith(inText, "BIN "))
        return '%';
    if (waveformBeginsWith(inText, "DEC "))
        return '#';
    if (waveformBeginsWith(inText, "HEX "))
        return '$';
    return 0;
}

// Commas and semicolons become blanks, '=' stands apart, and a radix word becomes the prefix
// of the word after it.
std::string normalised(const char *inLine, int32_t &outEquals) {
    // For example "+5n D[3:0]=HEX A;CLK=1" becomes "+5n D[3:0] = $A CLK = 1" with outEquals 2.
    // Spacing out '=' makes it a word of its own, which waveform_ReadLine looks for.
    std::string text;
    outEquals = 0;
    for (const char *p = inLine; *p != '\0';) {
        if (*p == ',' || *p == ';') {
            text += ' ';
            p++;
        } else if (*p == '=') {
            text += " = ";
            outEquals++;
            // A radix word counts only at the start or after a blank in the output, so a name that
            // merely ends in those letters is left alone. The blank added after '=' lets "=HEX 1F"
            // match too.
            p++;
        } else if (char prefix = text.empty() || text.back() == ' ' ? radixPrefix(p) : 0) {
            text += prefix;
            // Skips the three letters and their blank, then any further blanks, so that the prefix
            // touches its digits and the splitter sees one word.
            p += 4;
            p += strspn(p, " ");
        } else {
            text += *p++;
        }
    }
    return text;
}

// Narrows what is accepted to the four characters 0, 1, X and Z before the general parser is
// asked.
bool scalarValue(char inLevel, s_Z3AVValue &outValue) {
    const char level[] = {inLevel, '\0'};
    return strchr("01XZ", inLevel) != nullptr && clock_ParseValue(level, &outValue);
}

// Appends the edge to the stimulus record of the named signal.
bool stimulate(const std::string &inName, const s_Z3AVValue &inValue, double inTime, bool inBusBit,
               const char *inLine) {
    // A signal must already exist in the logic kernel; a negative index means it does not, and the
    // line fails.
    int32_t signal = clock_GetStimulusSignal(inName.c_str());
    if (signal < 0) {
        KORVA_Error(".WAVEFORM: unable to get signal '%s' (signal not instantiated)\n%s\n",
                    inName.c_str(), inLine);
        return false;
    }
    T_Clock *record = clock_GetStimulusRecord(signal);
    if (record == nullptr || record->mDriver == nullptr ||
        !clock_AppendEdge(record, inValue, inTime)) {
        // inBusBit changes only the wording of the error.
        if (inBusBit)
            KORVA_Error(".WAVEFORM: unable to create clock edges (out of memory)\n%s\n", inLine);
        else
            KORVA_Error(".WAVEFORM: unable to create edges (out of memory)\n%s\n", inLine);
        return false;
    }
    // Counted only after the edge is really appended, since readLoop compares this number before
    // and after a pass.
    sEdgesMade++;
    return true;
}

// The 32 binary digits of a number, the most significant first.
std::string binary32(uint32_t inValue) {
    std::string digits;
    for (int32_t bit = 31; bit >= 0; bit--)
        digits += (inValue >> bit) & 1 ? '1' : '0';
    return digits;
}

// The digits of a vector value; outExactLength when they must match the bus width.
bool vectorDigits(const std::string &inValue, const char *inLine, std::string &outDigits,
                  bool &outExactLength) {
    // The value must not be empty, because its first character is read as the radix; assign passes
    // only values of two or more characters.
    outExactLength = false;
    const char radix = inValue[0];
    const std::string digits = inValue.substr(1);
    // A lone Z or X after any radix fills all 32 digits, so it fits a bus of any permitted width.
    // This is also the only way to give a bus Z, as the binary digits below allow just 0, 1 and X.
    if (strchr("%$#", radix) != nullptr && (digits == "Z" || digits == "X")) {
        outDigits.assign(kMaxBusLength, digits[0]);
        return true;
    }
    char *end = nullptr;
    errno = 0;
    switch (radix) {
    case '%':
        for (size_t i = 0; i < digits.size(); i++) {
            if (strchr("01X", digits[i]) == nullptr) {
                KORVA_Error(".WAVEFORM: invalid binary value (bit %d of %s)\n%s\n",
                            static_cast<int32_t>(i), inValue.c_str(), inLine);
                return false;
            }
        }
        outDigits = digits;
        // Binary text is taken as written and must have one digit per bus bit, while the numeric
        // forms are cut to the width.
        outExactLength = true;
        return true;
    case '$': {
        unsigned long long value = strtoull(digits.c_str(), &end, 16);
        // strtoull would accept a sign and wrap a negative number, so signs are refused here.
        // errno was cleared before the switch because ERANGE is only set, never reset, by the
        // conversion.
        if (digits.empty() || *end != '\0' || errno == ERANGE || digits[0] == '-' ||
            digits[0] == '+') {
            KORVA_Error(".WAVEFORM: invalid hexadecimal value (%s)\n%s\n", inValue.c_str(), inLine);
            return false;
        }
        outDigits = binary32(static_cast<uint32_t>(value));
        return true;
    }
    case '#': {
        long long value = strtoll(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0' || errno == ERANGE) {
            KORVA_Error(".WAVEFORM: invalid decimal value (%s)\n%s\n", inValue.c_str(), inLine);
            return false;
        }
        // A negative value is written in two's complement.
        outDigits = binary32(static_cast<uint32_t>(value));
        return true;
    }
    default:
        KORVA_Error(
            ".WAVEFORM: BIN, DEC or HEX keyword expected to specify vectored value...\n%s\n",
            inLine);
        return false;
    }
}

bool readIndex(const char *&ioCursor, int32_t &outIndex) {
    char *end = nullptr;
    errno = 0;
    long value = strtol(ioCursor, &end, 10);
    // The range test matters where long is wider than 32 bits. The cursor and the index change
    // only on success.
    if (end == ioCursor || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    outIndex = static_cast<int32_t>(value);
    ioCursor = end;
    return true;
}

// Reads a bus target name[a:b].
bool readBus(const std::string &inTarget, const char *inLine, std::string &outName,
             int32_t &outFirst, int32_t &outLast) {
    if (inTarget.find(':') == std::string::npos) {
        KORVA_Error(".WAVEFORM: missing ':' separator in bus specification (%s)\n%s\n",
                    inTarget.c_str(), inLine);
        return false;
    }
    size_t open = inTarget.find('[');
    // Without a '[' the cursor stays at the start of the text, and the first test of the chain
    // below then fails before it is used.
    const char *cursor = inTarget.c_str() + (open == std::string::npos ? 0 : open + 1);
    // The order of the tests is the grammar: each one moves the cursor for the next. The ']' must
    // end the word, and open > 0 demands a name before the bracket.
    bool read = open != std::string::npos && open > 0 && readIndex(cursor, outFirst) &&
                *cursor++ == ':' && readIndex(cursor, outLast) && strcmp(cursor, "]") == 0;
    if (!read) {
        KORVA_Error(".WAVEFORM: invalid bus specification (%s)\n%s\n", inTarget.c_str(), inLine);
        return false;
    }
    outName = inTarget.substr(0, open);
    // Equal indices are refused, so a bus here has at least two bits; a single bit is written as a
    // scalar target.
    if (outFirst == outLast) {
        KORVA_Error(".WAVEFORM: invalid bus indexing (%s)\n%s\n", inTarget.c_str(), inLine);
        return false;
    }
    // Subtracts in 64 bits because two extreme indices would overflow an int. [31:0] differs by 31
    // and passes, [32:0] is refused. This also makes the plain int subtraction in assignBus safe
    // from overflow.
    if (std::abs(static_cast<int64_t>(outFirst) - outLast) >= kMaxBusLength) {
        KORVA_Error(".WAVEFORM: maximum bus length is %d (%s)\n%s\n", kMaxBusLength,
                    inTarget.c_str(), inLine);
        return false;
    }
    return true;
}

bool assignBus(const std::string &inTarget, const std::string &inDigits, bool inExactLength,
               double inTime, const char *inLine) {
    std::string name;
    int32_t first = 0;
    int32_t last = 0;
    if (!readBus(inTarget, inLine, name, first, last))
        return false;
    const int32_t width = std::abs(first - last) + 1;
    if (inExactLength ? static_cast<int32_t>(inDigits.size()) != width
                      : static_cast<int32_t>(inDigits.size()) < width) {
        KORVA_Error(".WAVEFORM: invalid binary string length (%s)\n%s\n", inTarget.c_str(), inLine);
        return false;
    }
    // Keeps the lowest digits. #-3 ends in ...11111101, so a 4-bit bus receives 1101.
    const std::string bits = inDigits.substr(inDigits.size() - static_cast<size_t>(width));
    const int32_t step = first < last ? 1 : -1;
    for (int32_t k = 0; k < width; k++) {
        s_Z3AVValue value{};
        if (!scalarValue(bits[static_cast<size_t>(k)], value)) {
            KORVA_Error(".WAVEFORM: invalid logic level specification (%c)\n%s\n",
                        bits[static_cast<size_t>(k)], inLine);
            return false;
        }
        // The leftmost digit goes to the first index written, whichever way the bus runs: 1101 on
        // D[3:0] sets D[3] to 1 and D[1] to 0, but on D[0:3] it sets D[2] to 0.
        std::string bit = name + "[" + std::to_string(first + k * step) + "]";
        if (!stimulate(bit, value, inTime, true, inLine))
            return false;
    }
    return true;
}

// One assignment: the value to every target.
bool assign(const std::vector<std::string> &inTargets, const std::string &inValue, double inTime,
            const char *inLine) {
    // Length alone chooses the path: one character is a scalar level for plain names, anything
    // longer must carry a radix prefix and needs bus targets.
    if (inValue.size() == 1) {
        s_Z3AVValue value{};
        if (!scalarValue(inValue[0], value)) {
            KORVA_Error(".WAVEFORM: invalid logic level specification (%s)\n%s\n", inValue.c_str(),
                        inLine);
            return false;
        }
        for (const std::string &target : inTargets)
            if (!stimulate(target, value, inTime, false, inLine))
                return false;
        return true;
    }
    if (inValue.empty()) {
        KORVA_Error(".WAVEFORM: invalid logic level specification (%s)\n%s\n", "", inLine);
        return false;
    }
    std::string digits;
    bool exactLength = false;
    if (!vectorDigits(inValue, inLine, digits, exactLength))
        return false;
    for (const std::string &target : inTargets)
        if (!assignBus(target, digits, exactLength, inTime, inLine))
            return false;
    return true;
}

// Reads a LOOP group (the line names the count) up to ENDLOOP and parses it count times.
bool readLoop(FILE *ioFile, int16_t inDollar, char *&ioLine, int32_t &ioCapacity, double &ioTime) {
    // The caller has checked that the line starts with the four letters of LOOP. Only blanks may
    // follow the count.
    const char *cursor = ioLine + 4;
    cursor += strspn(cursor, " ");
    char *end = nullptr;
    errno = 0;
    long count = strtol(cursor, &end, 10);
    if (end == cursor || errno == ERANGE || end[strspn(end, " ")] != '\0') {
        KORVA_Error(".WAVEFORM ... LOOP: missing loop length\n%s\n", ioLine);
        return false;
    }
    std::vector<std::string> group;
    int16_t read;
    // Lines are copied into the group because the next read reuses the buffer. The group is read
    // completely before any pass runs, so a count of zero or less still consumes its lines.
    while ((read = netlist_ReadRawLine(ioFile, &ioLine, &ioCapacity, 0, inDollar)) ==
               NETLIST_RAW_READ &&
           strcasecmp(ioLine, "ENDLOOP") != 0) {
        // Absolute times would put every pass at the same place. The test also rejects blank lines
        // and a nested LOOP, since neither starts with '+'.
        if (ioLine[0] != '+') {
            KORVA_Error(".WAVEFORM ... LOOP: missing relative notation (+) mandatory inside "
                        "loops\n%s\n",
                        ioLine);
            return false;
        }
        // Tested before the line is added, so 200 lines are accepted and the next one is refused.
        if (group.size() == kMaxLoopLines) {
            KORVA_Error(".WAVEFORM ... LOOP: loop length is too large (maximum is %d lines)\n%s\n",
                        static_cast<int32_t>(kMaxLoopLines), ioLine);
            return false;
        }
        group.emplace_back(ioLine);
    }
    if (read == NETLIST_RAW_NO_MEMORY) {
        KORVA_Error(".WAVEFORM ... LOOP: unable to store definition (out of memory)\n%s\n", "");
        return false;
    }
    // A pass that makes no edge only moves the time, and one that leaves the time where it was
    // makes the same edges again: neither is worth repeating, however large the count.
    for (long i = 0; i < count && !group.empty(); i++) {
        const double passStart = ioTime;
        const uint64_t edgesBefore = sEdgesMade;
        for (const std::string &line : group)
            if (!waveform_ReadLine(line.c_str(), &ioTime))
                return false;
        if (ioTime == passStart)
            break;
        if (sEdgesMade == edgesBefore) {
            // Adds the remaining passes in one step: with a count of 1000, a first pass that moves
            // the time by 10n is followed by 999 * 10n. Lines after the loop then start from the
            // same time, apart from rounding.
            ioTime += static_cast<double>(count - i - 1) * (ioTime - passStart);
            break;
        }
    }
    return true;
}

} // namespace

int16_t waveform_ReadLine(const char *inLine, double *ioTime) {
    int32_t equals = 0;
    std::string text = normalised(inLine, equals);
    // Normalising does not fail on a line without '=', so the count is what rejects it, before the
    // words are split.
    if (equals == 0) {
        KORVA_Error(".WAVEFORM: missing equal sign (=)\n%s\n", inLine);
        return 0;
    }
    std::vector<std::string> words;
    if (!text_SplitWords(text, false, 0, words))
        return 0;
    // The splitter drops what it takes for a position marker: there may be no time left.
    if (words.empty()) {
        KORVA_Error(".WAVEFORM: missing stimulus time\n%s\n", inLine);
        return 0;
    }
    // The '+' is skipped before the number is parsed. For a relative line the caller's *ioTime
    // must hold the previous line's time; it is updated before the assignments are handled, so it
    // stays moved if one of them fails.
    const bool relative = words[0][0] == '+';
    double value = 0.0;
    char reason[kWaveformReasonSize] = "";
    if (!KORVA_ExtractValue(nullptr, words[0].c_str() + (relative ? 1 : 0), &value, reason,
                            kWaveformReasonSize)) {
        if (relative)
            KORVA_Error(".WAVEFORM: relative time specification is incorrect (%s)\n%s\n", reason,
                        inLine);
        else
            KORVA_Error(".WAVEFORM: stimulus time specification is incorrect (%s)\n%s\n", reason,
                        inLine);
        return 0;
    }
    *ioTime = relative ? *ioTime + value : value;
    std::vector<size_t> assignments;
    for (size_t i = 1; i < words.size(); i++)
        if (words[i] == "=")
            assignments.push_back(i);
    // From the last assignment to the first; the targets of one run back to the value of the
    // one before it, or to the time.
    for (size_t j = assignments.size(); j-- > 0;) {
        const size_t equal = assignments[j];
        // For "5n A B = 1 C = 0" the equal signs are words 3 and 6. The last run starts at 3 + 2 =
        // 5 and gives C the value 0; the first starts at 1, after the time, and gives A and B the
        // value 1.
        const size_t first = j == 0 ? 1 : assignments[j - 1] + 2;
        std::vector<std::string> targets;
        for (size_t k = first; k < equal; k++)
            targets.push_back(words[k]);
        // A line that ends in '=' yields an empty value, which assign reports as an invalid level.
        const std::string value = equal + 1 < words.size() ? words[equal + 1] : std::string();
        if (!assign(targets, value, *ioTime, inLine))
            return 0;
    }
    return 1;
}

int16_t waveform_ReadBlock(FILE *ioFile, int16_t inDollar) {
    if (!gBatchMode)
        KORVA_SetMessageInPromptBar("Loading patterns...");
    int32_t capacity = kWaveformLineBufferSize;
    // Allocated with malloc because the reader receives the addresses of both buffer and capacity
    // and may change them; the free after the loop releases whichever buffer is current.
    char *line = static_cast<char *>(malloc(static_cast<size_t>(capacity)));
    double time = 0.0;
    int16_t result = 1;
    for (;;) {
        // Preset to the out-of-memory code so that a failed malloc and a failed read share one
        // error branch.
        int16_t read = NETLIST_RAW_NO_MEMORY;
        if (line != nullptr)
            read = netlist_ReadRawLine(ioFile, &line, &capacity, 0, inDollar);
        if (read == NETLIST_RAW_NO_MEMORY) {
            KORVA_Error(".WAVEFORM: unable to create line (out of memory)\n%s\n", "");
            result = 0;
            break;
        }
        // The end code is tested first, so the buffer is searched only after a read that delivered
        // a line. FINISH anywhere in the line closes the block, and both endings count as success.
        if (read == NETLIST_RAW_END || strstr(line, "FINISH") != nullptr)
            break;
        if (line[0] == '\0')
            continue;
        // Blank lines never reach this point. Both readers advance the same time, so a relative
        // line after a loop continues from where the loop ended.
        bool done = strncmp(line, "LOOP", 4) == 0 ? readLoop(ioFile, inDollar, line, capacity, time)
                                                  : waveform_ReadLine(line, &time);
        if (!done) {
            result = 0;
            break;
        }
    }
    free(line);
    return result;
}
