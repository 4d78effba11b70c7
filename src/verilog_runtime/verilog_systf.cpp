// The bases of tasks, functions and blocks, and the system tasks: channel output, files, memory
// files, the messages of $stop and $finish, and reals as bit patterns.
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>

#include "korva/messages.h"
#include "runtime.h"
#include "verilog_dt_signal.hpp"

vprTask::~vprTask() = default;
vprFunction::~vprFunction() = default;
vprBlock::~vprBlock() = default;
vprJoinBranch::~vprJoinBranch() = default;

namespace {

// Bit 0 of a multichannel descriptor: the standard output.
constexpr int32_t kStandardOutputBit = 1;

// A negative descriptor has its top bit set and does not count as a set of channels, so -1 is not
// taken for standard output although its bit 0 is set.
bool sSelectsStandardOutput(int32_t inDescriptor) {
    return inDescriptor >= 0 && (inDescriptor & kStandardOutputBit) != 0;
}

// Passing a null pointer to a %s conversion is undefined, so missing names are printed as empty
// text.
const char *sText(const char *inText) {
    return inText != nullptr ? inText : "";
}

} // namespace

// Formats the text once, then writes it to standard output and to the remaining channels
// separately. Empty text writes nothing and leaves the descriptor unchecked.
void vbtSystTF::smDisplay(long inDescriptor, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, inFormat, copy);
    va_end(copy);
    // A formatting error gives a negative length and is treated as empty text, which returns
    // below.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, inFormat, args);
    va_end(args);
    if (text.empty())
        return;
    int32_t descriptor = static_cast<int32_t>(inDescriptor);
    if (sSelectsStandardOutput(descriptor)) {
        // The text is already formatted, so it goes through "%s" to keep its percent signs from
        // being read again.
        Z3AV_McdPrintf(Z3AV_MCD_STDOUT, "%s", text.c_str());
        // Descriptor 5 leaves 4 for the call below; descriptor 1 leaves 0 and is finished.
        descriptor &= ~kStandardOutputBit;
        if (descriptor == 0)
            return;
    }
    // The message shows the descriptor as the caller gave it, with bit 0 still in it.
    if (Z3AV_McdPrintf(descriptor, "%s", text.c_str()) == 0)
        vlogrt::fail("$fdisplay: unable to write data with channel descriptor '0x%x'\n",
                     static_cast<unsigned>(inDescriptor));
}

long vbtSystTF::smFopen(const char *inName) {
    int32_t descriptor = Z3AV_McdOpen(inName);
    if (descriptor == -1)
        vlogrt::fail("$fopen: unable to open file '%s'\n", sText(inName));
    return descriptor;
}

// Standard output is masked off and left open, so closing descriptor 1 does nothing and closing 5
// closes only channel 4.
void vbtSystTF::smFclose(long inDescriptor) {
    int32_t descriptor = static_cast<int32_t>(inDescriptor);
    if (sSelectsStandardOutput(descriptor)) {
        descriptor &= ~kStandardOutputBit;
        if (descriptor == 0)
            return;
    }
    if (Z3AV_McdClose(descriptor) == 0)
        vlogrt::fail("$fclose: unable to close file with descriptor '0x%x'\n",
                     static_cast<unsigned>(inDescriptor));
}

// Only prints the message; the stop or finish itself is not done here. Level 0 is silent, 1 and 2
// print the same text, and other levels are reported as errors.
void vbtSystTF::smStopFinish(long inLine, vprModule *inModule, const char *inTask, double inTime,
                             long inLevel) {
    const char *file = sText(inModule != nullptr ? inModule->mFileName : nullptr);
    const char *instance = sText(inModule != nullptr ? inModule->mInstanceName : nullptr);
    switch (inLevel) {
    case 0:
        return;
    case 1:
    case 2:
        KORVA_VERILOG_Message("** %s(%ld):\n", file, inLine);
        // The time comes in seconds: 2.5e-9 is printed as 2.500000 ns.
        KORVA_VERILOG_Message("%s: %s: time = %.6f ns\n", instance, sText(inTask), inTime * 1e9);
        return;
    default:
        KORVA_VERILOG_Error("** %s(%ld):\n", file, inLine);
        KORVA_VERILOG_Error("%s: %s, only 0, 1 or 2 are allowed\n", instance, sText(inTask));
        return;
    }
}

vdtLogicVector<vdtLogic> vbtSystTF::smRealToBits(double inValue) {
    uint64_t bits = 0;
    // Copying the bytes keeps the bit pattern, where a cast would convert the number: 1.0 gives
    // 0x3ff0000000000000, not 1.
    memcpy(&bits, &inValue, sizeof bits);
    vdtLogicVector<vdtLogic> pattern = vdtLogicVector<vdtLogic>::smSized(64, false);
    pattern.mWords[0] = {bits, 0};
    return pattern;
}

// The inverse of smRealToBits: the 64 bits are taken as a double's pattern, not as an integer to
// convert.
vdtReal vbtSystTF::smBitsToReal(int64_t inBits) {
    double value = 0.0;
    memcpy(&value, &inBits, sizeof value);
    return vdtReal(value);
}

namespace {

// The words of a memory file, read one after another with the line each stands on.
class sMemoryFile {
public:
    // The text is moved in, but only the pointer to the name is stored, so the name must outlive
    // the object.
    sMemoryFile(const char *inName, std::string inText, bool inHex)
        : mName(inName), mText(std::move(inText)), mHex(inHex) {}

    // The next word or @address token, false at the end of the text.
    bool mNext(std::string &outToken) {
        mSkipBlanksAndComments();
        if (mAt >= mText.size())
            return false;
        // Taken after blanks and comments are skipped, so that messages name the line of the token
        // itself and not that of the one before.
        mTokenLine = mLine;
        size_t start = mAt;
        // A word ends at a blank or where a comment starts, so "12//x" gives "12". The skip above
        // stops at neither, so a token has at least one character and callers may read token[0].
        while (mAt < mText.size() && !isspace(static_cast<unsigned char>(mText[mAt])) &&
               !(mText[mAt] == '/' && mAt + 1 < mText.size() &&
                 (mText[mAt + 1] == '/' || mText[mAt + 1] == '*')))
            mAt++;
        outToken = mText.substr(start, mAt - start);
        return true;
    }

    // The bits of a word, most significant first; an empty text for a bad word.
    std::string mBits(const std::string &inWord) const {
        std::string bits;
        for (char c : inWord) {
            char lower = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            // Underscores only separate digits. A word made of nothing else yields no bits and so
            // counts as bad.
            if (lower == '_')
                continue;
            if (lower == 'x' || lower == 'z' || lower == '?') {
                // One hexadecimal digit stands for four bits, so an x there becomes "xxxx"; a
                // question mark is another way to write z.
                bits.append(mHex ? 4 : 1, lower == '?' ? 'z' : lower);
                continue;
            }
            // Gives -1 for a character that is no digit in the chosen base, such as 2 in a binary
            // file.
            int digit = mHex
                            ? (isxdigit(static_cast<unsigned char>(lower))
                                   ? (isdigit(static_cast<unsigned char>(lower)) ? lower - '0'
                                                                                 : lower - 'a' + 10)
                                   : -1)
                            : (lower == '0' || lower == '1' ? lower - '0' : -1);
            if (digit < 0)
                return std::string();
            // Highest bit first: hexadecimal a is 10 and appends 1010. A binary digit takes a
            // single pass.
            for (int bit = mHex ? 3 : 0; bit >= 0; bit--)
                bits += (digit >> bit) & 1 ? '1' : '0';
        }
        return bits;
    }

    // May be declared noreturn because vlogrt::fail ends in a throw.
    [[noreturn]] void mFail(const char *inTask, const char *inWhat,
                            const std::string &inToken) const {
        vlogrt::fail("%s: %s(%ld): %s '%s'", inTask, mName, mTokenLine, inWhat, inToken.c_str());
    }

private:
    void mSkipBlanksAndComments() {
        while (mAt < mText.size()) {
            char c = mText[mAt];
            // Tested ahead of isspace, which accepts a newline too and would leave the line
            // uncounted.
            if (c == '\n') {
                mLine++;
                mAt++;
            } else if (isspace(static_cast<unsigned char>(c))) {
                mAt++;
            } else if (c == '/' && mAt + 1 < mText.size() && mText[mAt + 1] == '/') {
                // Stops in front of the newline, so that the next pass of the outer loop counts
                // it.
                while (mAt < mText.size() && mText[mAt] != '\n')
                    mAt++;
            } else if (c == '/' && mAt + 1 < mText.size() && mText[mAt + 1] == '*') {
                mAt += 2;
                while (mAt < mText.size() &&
                       !(mText[mAt] == '*' && mAt + 1 < mText.size() && mText[mAt + 1] == '/')) {
                    if (mText[mAt] == '\n')
                        mLine++;
                    mAt++;
                }
                // A comment left open runs to the end of the text, and mNext then reports that no
                // word is left.
                mAt = mAt < mText.size() ? mAt + 2 : mAt;
            } else {
                return;
            }
        }
    }

    const char *mName;
    std::string mText;
    bool mHex;
    // Index of the next character not yet read; mLine is the line it stands on.
    size_t mAt = 0;
    long mLine = 1;

public:
    long mTokenLine = 1;
};

} // namespace

// Reads the whole file, checks the range and then hands each word to inStore as it is parsed. When
// a later token fails, the words before it are already stored.
void vbtReadMem(const char *inSourceFile, long inSourceLine, const char *inFile, long inStart,
                long inEnd, long inLow, long inHigh, bool inHex, vbtStoreWord inStore,
                void *ioMemory) {
    const char *task = inHex ? "$readmemh" : "$readmemb";
    const char *name = sText(inFile);
    FILE *file = fopen(name, "rb");
    if (file == nullptr)
        vlogrt::fail("%s(%ld): %s: unable to open file '%s'", sText(inSourceFile), inSourceLine,
                     task, name);
    std::string text;
    char buffer[4096];
    for (size_t count; (count = fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, count);
    // The text is complete by now, and closing here comes before the checks below that throw.
    fclose(file);
    if (inStart < inLow || inStart > inHigh || inEnd < inLow || inEnd > inHigh)
        vlogrt::fail("%s(%ld): %s: address range %ld to %ld outside the memory's %ld to %ld",
                     sText(inSourceFile), inSourceLine, task, inStart, inEnd, inLow, inHigh);
    long step = inStart <= inEnd ? 1 : -1;
    // The lower and upper bound whichever way the range runs: 7 down to 0 gives step -1, first 0,
    // last 7 and a start at address 7.
    long first = step > 0 ? inStart : inEnd;
    long last = step > 0 ? inEnd : inStart;
    long address = inStart;
    sMemoryFile words(name, std::move(text), inHex);
    for (std::string token; words.mNext(token);) {
        if (token[0] == '@') {
            char *end = nullptr;
            // Addresses are hexadecimal for both tasks, so @1f is 31. A lone @ leaves end null,
            // and a character strtol cannot use leaves end short of the terminator; both count as
            // bad.
            long target = token.size() > 1 ? strtol(token.c_str() + 1, &end, 16) : 0;
            if (end == nullptr || *end != '\0')
                words.mFail(task, "bad address", token);
            if (target < first || target > last)
                words.mFail(task, "address outside the range read", token);
            address = target;
            continue;
        }
        std::string bits = words.mBits(token);
        if (bits.empty())
            words.mFail(task, "bad word", token);
        // Checked only once a further word arrives, because the address normally steps just past
        // the range after the last one. An @address in between can bring it back. Surplus words
        // end the reading with a warning; too few go unreported.
        if (address < first || address > last) {
            KORVA_VERILOG_Warning("%s: %s(%ld): more words than the addresses %ld to %ld\n", task,
                                  name, words.mTokenLine, inStart, inEnd);
            return;
        }
        inStore(ioMemory, address, vdtLogicVector<vdtLogic>(bits.c_str()));
        address += step;
    }
}
