/*
 * Reads text through one T_QuassoText, whose file and line count advance together, and takes words
 * and numbers out of the lines. QuassoReadLine is the base that QuassoReadFile,
 * QuassoReadStatementLine and QuassoFindSection build on, so its length limit and error messages
 * hold for them too. The word functions work on strings and shorten the line as they go, while the
 * number readers take an offset and change nothing. Output runs the other way: QuassoCreateOutput
 * opens a stream in memory, the caller prints to it, and QuassoCommitOutput or QuassoDiscardOutput
 * ends it and frees the buffer.
 */
#include "tools/quasso/text.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "tools/quasso/report.h"

namespace {

// Line ends do not count as blanks here, so a blank line stripped of its leading blanks still
// begins with its line end, which QuassoIsEmptyOrComment looks for.
bool textIsBlank(char inChar) {
    return inChar == ' ' || inChar == '\t';
}

// Blanks, line ends and a NUL end a word in every mode; inStop only adds characters to these.
bool textEndsWord(char inChar, T_QuassoWordStop inStop) {
    if (inChar == ' ' || inChar == '\t' || inChar == '\n' || inChar == '\r' || inChar == '\0')
        return true;
    switch (inStop) {
    case WORD_BEFORE_BRACE:
        return inChar == '{' || inChar == '}';
    case WORD_BEFORE_ASSIGNMENT:
        return inChar == '=';
    case WORD_BEFORE_SIGN:
        return inChar == '+' || inChar == '-';
    case WORD_NAME:
        return inChar == '=' || inChar == '{' || inChar == '}';
    case WORD_PLAIN:
        break;
    }
    return false;
}

// Multiplier of a suffix's first letter; 0 for a letter that is none.
double textScale(char inLetter) {
    // Only capitals match, so text in lower case must be upper-cased before it is read. A and V
    // are plain units with factor 1. M means milli, which is why QuassoReadValue tests for MEG and
    // MIL before it comes here.
    switch (inLetter) {
    case 'T':
        return 1e12;
    case 'G':
        return 1e9;
    case 'K':
        return 1e3;
    case 'A':
    case 'V':
        return 1.0;
    case 'M':
        return 1e-3;
    case 'U':
        return 1e-6;
    case 'N':
        return 1e-9;
    case 'P':
        return 1e-12;
    case 'F':
        return 1e-15;
    default:
        return 0.0;
    }
}

// Gives the index after the run of digits, or inAt itself when no digit stands there; callers
// compare the two to learn whether there were digits.
size_t textDigits(const std::string &inText, size_t inAt) {
    while (inAt < inText.size() && inText[inAt] >= '0' && inText[inAt] <= '9')
        inAt++;
    return inAt;
}

// True when the file holds exactly these bytes.
bool textHolds(const std::string &inPath, const char *inData, size_t inSize) {
    struct stat status;
    // Comparing the sizes first spares reading a file that cannot be equal.
    if (stat(inPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<size_t>(status.st_size) != inSize)
        return false;
    FILE *stream = fopen(inPath.c_str(), "rb");
    if (stream == nullptr)
        return false;
    char block[4096];
    size_t at = 0;
    size_t length;
    // The size test comes before memcmp so that a file that has grown since stat cannot make it
    // read past the end of inData.
    while ((length = fread(block, 1, sizeof block, stream)) > 0 && at + length <= inSize &&
           memcmp(block, inData + at, length) == 0)
        at += length;
    // A length of 0 shows that the loop ended at the end of the file and not at a block that
    // differed or was too much.
    bool same = at == inSize && length == 0 && ferror(stream) == 0;
    fclose(stream);
    return same;
}

bool textReplace(const T_QuassoOutput &inOutput) {
    T_FileReplacement replacement;
    if (!platform_BeginReplacement(inOutput.mPath.c_str(), replacement))
        return false;
    fwrite(inOutput.mBuffer, 1, inOutput.mSize, replacement.mFile);
    return platform_CommitReplacement(replacement);
}

} // namespace

bool QuassoOpenText(const std::string &inPath, T_QuassoText &outText) {
    const char *refusal = nullptr;
    int descriptor = platform_OpenTextFile(inPath.c_str(), &refusal);
    if (descriptor < 0)
        return false;
    FILE *file = fdopen(descriptor, "r");
    if (file == nullptr) {
        // Without a stream nothing else owns the descriptor, so it is closed here; after success
        // the fclose in QuassoCloseText closes it. outText is changed only on success.
        close(descriptor);
        return false;
    }
    outText.mFile = file;
    outText.mName = inPath;
    outText.mLine = 0;
    return true;
}

// The pointer is cleared so that a second call does nothing.
void QuassoCloseText(T_QuassoText &ioText) {
    if (ioText.mFile != nullptr)
        fclose(ioText.mFile);
    ioText.mFile = nullptr;
}

// The file must be open. rewind also clears the end-of-file and error marks, so a text read to its
// end can be read again.
void QuassoRewind(T_QuassoText &ioText) {
    rewind(ioText.mFile);
    ioText.mLine = 0;
}

T_QuassoFileRead
QuassoReadFile(const std::string &inPath,
               const std::function<bool(T_QuassoText &ioText, const std::string &inLine)> &inLine) {
    T_QuassoText text;
    if (!QuassoOpenText(inPath, text))
        return FILE_MISSING;
    std::string line;
    T_QuassoRead read;
    bool handled = true;
    // handled is tested first, so no further line is read once inLine has refused one. Lines that
    // inLine reads itself move the same text on, and the loop continues after them.
    while (handled && (read = QuassoReadLine(text, line)) == READ_LINE) {
        QuassoStripLeading(line);
        handled = inLine(text, line);
    }
    long lines = text.mLine;
    QuassoCloseText(text);
    if (!handled || read == READ_FAILED)
        return FILE_FAILED;
    // Only a file without a single byte counts as empty; one that holds just a line end has one
    // line and gives FILE_READ.
    return lines == 0 ? FILE_EMPTY : FILE_READ;
}

T_QuassoRead QuassoReadLine(T_QuassoText &ioText, std::string &outLine) {
    outLine.clear();
    int character;
    while ((character = getc(ioText.mFile)) != EOF) {
        outLine += static_cast<char>(character);
        if (character == '\n')
            break;
    }
    // This must come before the test for an empty line, or a read error at the start of a line
    // would pass for the end of the file.
    if (ferror(ioText.mFile)) {
        QuassoError("unable to read file '%s'", ioText.mName.c_str());
        return READ_FAILED;
    }
    // A blank line still holds its line end here, so an empty string can only mean the end of the
    // file.
    if (outLine.empty())
        return READ_END;
    ioText.mLine++;
    bool ended = outLine.back() == '\n';
    if (ended)
        outLine.pop_back();
    if (!outLine.empty() && outLine.back() == '\r')
        outLine.pop_back();
    // The length is measured without the line end: 1,022 characters pass and 1,023 fail, whether
    // or not a line end followed. The line is already counted, so the message gives its own
    // number.
    if (outLine.size() + 1 >= static_cast<size_t>(kQuassoLineSize)) {
        QuassoError("line too long (maximum is %d)", kQuassoLineSize);
        QuassoWhereText(ioText.mLine, ioText.mName, outLine.substr(0, kQuassoLineSize - 1));
        return READ_FAILED;
    }
    // A last line without a line end is returned without one; callers must not rely on finding it.
    if (ended)
        outLine += '\n';
    return READ_LINE;
}

T_QuassoRead QuassoReadStatementLine(T_QuassoText &ioText, std::string &outRaw,
                                     std::string &outStripped) {
    // Skipped lines are counted as well, so after success mLine is the number of the line
    // returned.
    while (true) {
        T_QuassoRead read = QuassoReadLine(ioText, outRaw);
        if (read != READ_LINE)
            return read;
        outStripped = outRaw;
        QuassoStripLeading(outStripped);
        if (!QuassoIsEmptyOrComment(outStripped))
            return READ_LINE;
    }
}

// The stop character stays in the line and the caller has to remove it: "A=1" with
// WORD_BEFORE_ASSIGNMENT gives "A" and leaves "=1", and a second call gives an empty word and
// takes nothing. An empty word therefore means either the end of the line or a stop character
// next.
std::string QuassoReadWord(std::string &ioLine, T_QuassoWordStop inStop) {
    size_t start = 0;
    while (start < ioLine.size() && textIsBlank(ioLine[start]))
        start++;
    size_t end = start;
    while (end < ioLine.size() && !textEndsWord(ioLine[end], inStop))
        end++;
    std::string word = ioLine.substr(start, end - start);
    ioLine.erase(0, end);
    return word;
}

void QuassoPeekWords(const std::string &inLine, std::string &outFirst, std::string &outSecond) {
    std::string rest = inLine;
    outFirst = QuassoReadWord(rest);
    outSecond = QuassoReadWord(rest);
}

std::string QuassoFirstWordUpper(const std::string &inLine) {
    std::string rest = inLine;
    std::string word = QuassoReadWord(rest);
    QuassoUpper(word);
    return word;
}

void QuassoStripLeading(std::string &ioText) {
    size_t start = 0;
    while (start < ioText.size() && textIsBlank(ioText[start]))
        start++;
    ioText.erase(0, start);
}

void QuassoTrim(std::string &ioText) {
    QuassoStripLeading(ioText);
    QuassoStripTrailing(ioText);
    // QuassoStripTrailing puts a line end back when there was one, so it is taken off here: "  a
    // \n" becomes "a \n", then "a\n", then "a".
    if (!ioText.empty() && ioText.back() == '\n')
        ioText.pop_back();
}

void QuassoStripTrailing(std::string &ioText) {
    // Noted before the loop, which removes the line end along with the blanks: "a \r\n" becomes
    // "a\n".
    bool ended = !ioText.empty() && ioText.back() == '\n';
    while (!ioText.empty() &&
           (textIsBlank(ioText.back()) || ioText.back() == '\n' || ioText.back() == '\r'))
        ioText.pop_back();
    if (ended)
        ioText += '\n';
}

// Changes only the letters a to z, whatever the locale; other bytes stay as they are.
void QuassoUpper(std::string &ioText) {
    for (char &character : ioText) {
        if (character >= 'a' && character <= 'z')
            character = static_cast<char>(character - 'a' + 'A');
    }
}

// Replaces every comma in the text, so it suits only text in which no comma separates items: "1,5"
// becomes "1.5".
void QuassoDecimalComma(std::string &ioText) {
    for (char &character : ioText) {
        if (character == ',')
            character = '.';
    }
}

// Expects leading blanks to be gone already; " ;" would not be taken for a comment.
bool QuassoIsEmptyOrComment(const std::string &inStripped) {
    return inStripped.empty() || inStripped[0] == '\n' || inStripped[0] == ';' ||
           inStripped[0] == '*';
}

bool QuassoReadValue(const std::string &inText, size_t inOffset, double &outValue) {
    size_t start = inOffset;
    while (start < inText.size() && textIsBlank(inText[start]))
        start++;
    size_t at = start;
    if (at < inText.size() && (inText[at] == '+' || inText[at] == '-'))
        at++;
    size_t integerEnd = textDigits(inText, at);
    size_t end = integerEnd;
    if (end < inText.size() && inText[end] == '.')
        end = textDigits(inText, end + 1);
    // A lone sign or point is no number.
    if (integerEnd == at && end <= integerEnd + 1)
        return false;
    // An E without digits after it is no exponent and is left to the suffix, where it is refused:
    // "2E3" is 2000, but "2E" gives false.
    if (end < inText.size() && (inText[end] == 'E' || inText[end] == 'e')) {
        size_t exponent = end + 1;
        if (exponent < inText.size() && (inText[exponent] == '+' || inText[exponent] == '-'))
            exponent++;
        size_t exponentEnd = textDigits(inText, exponent);
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    // strtod gets only the characters checked above, so it cannot accept forms such as hexadecimal
    // numbers or "inf".
    double value = strtod(inText.substr(start, end - start).c_str(), nullptr);
    size_t suffixEnd = end;
    while (suffixEnd < inText.size() && !textEndsWord(inText[suffixEnd], WORD_PLAIN))
        suffixEnd++;
    std::string suffix = inText.substr(end, suffixEnd - end);
    // These three must match the whole suffix; otherwise the first letter alone decides, so "10PF"
    // is 10e-12. DB turns decibels into a ratio: "-20DB" is 10 to the power -1, or 0.1.
    if (suffix == "MEG") {
        value *= 1e6;
    } else if (suffix == "MIL") {
        value *= 25.4e-6;
    } else if (suffix == "DB") {
        value = pow(10.0, value * 0.05);
    } else if (!suffix.empty()) {
        double scale = textScale(suffix[0]);
        if (scale == 0.0)
            return false;
        value *= scale;
    }
    // Catches overflow from strtod, the scaling or pow. outValue is set only on success.
    if (!std::isfinite(value))
        return false;
    outValue = value;
    return true;
}

bool QuassoReadWholeInteger(const std::string &inWord, long &outValue) {
    // The search for other characters rejects words such as "12A", which QuassoReadInteger alone
    // would read as 12. When the number is out of range, outValue may already have been
    // overwritten.
    size_t digits = !inWord.empty() && (inWord[0] == '+' || inWord[0] == '-') ? 1 : 0;
    return digits < inWord.size() &&
           inWord.find_first_not_of("0123456789", digits) == std::string::npos &&
           QuassoReadInteger(inWord, 0, outValue) && outValue >= INT32_MIN && outValue <= INT32_MAX;
}

bool QuassoReadInteger(const std::string &inText, size_t inOffset, long &outValue) {
    if (inOffset >= inText.size())
        return false;
    const char *start = inText.c_str() + inOffset;
    while (textIsBlank(*start))
        start++;
    // strtol returns 0 when it finds no digits, so a digit is required here after the optional
    // sign. Text after the digits is ignored.
    const char *digits = start + (*start == '+' || *start == '-' ? 1 : 0);
    if (*digits < '0' || *digits > '9')
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    long value = strtol(start, nullptr, 10);
    if (errno == ERANGE)
        return false;
    outValue = value;
    return true;
}

long QuassoFindSection(const char *inHeader, T_QuassoText &ioText) {
    QuassoRewind(ioText);
    std::string line;
    T_QuassoRead read;
    while ((read = QuassoReadLine(ioText, line)) == READ_LINE) {
        QuassoStripLeading(line);
        // A line of blanks without a line end is empty by now; line[0] is then the terminating NUL
        // and the line is skipped.
        if (line[0] != '.')
            continue;
        std::string word = QuassoReadWord(line);
        // inHeader must include its point, and case does not matter. On a match the next read
        // gives the first line after the header.
        if (strcasecmp(word.c_str(), inHeader) == 0)
            return ioText.mLine;
    }
    // After READ_FAILED the message has already been given by QuassoReadLine.
    if (read == READ_END)
        QuassoError("no %s in designer file '%s'", inHeader, ioText.mName.c_str());
    return 0;
}

bool QuassoCreateOutput(const std::string &inPath, T_QuassoOutput &outOutput) {
    outOutput.mPath = inPath;
    outOutput.mBuffer = nullptr;
    outOutput.mSize = 0;
    // The stream keeps the addresses of mBuffer and mSize and fills them in when flushed or
    // closed, so outOutput must not be moved or copied while the stream is open.
    outOutput.mFile = open_memstream(&outOutput.mBuffer, &outOutput.mSize);
    return outOutput.mFile != nullptr;
}

bool QuassoCommitOutput(T_QuassoOutput &ioOutput) {
    // Closing comes first because mBuffer and mSize are only final after it; if it fails, the
    // target is not touched.
    bool done = fclose(ioOutput.mFile) == 0;
    ioOutput.mFile = nullptr;
    // An unchanged file keeps its time too: the simulator then keeps what it derived from an
    // unchanged netlist when a series is run again.
    done = done &&
           (textHolds(ioOutput.mPath, ioOutput.mBuffer, ioOutput.mSize) || textReplace(ioOutput));
    // Saved because free may change errno before the message uses it.
    int error = errno;
    free(ioOutput.mBuffer);
    ioOutput.mBuffer = nullptr;
    if (!done)
        QuassoError("unable to write file '%s' (%s)", ioOutput.mPath.c_str(), strerror(error));
    return done;
}

void QuassoDiscardOutput(T_QuassoOutput &ioOutput) {
    // After a commit mFile is null, so a later call leaves the committed file in place.
    if (ioOutput.mFile == nullptr)
        return;
    fclose(ioOutput.mFile);
    ioOutput.mFile = nullptr;
    free(ioOutput.mBuffer);
    ioOutput.mBuffer = nullptr;
    unlink(ioOutput.mPath.c_str());
}
