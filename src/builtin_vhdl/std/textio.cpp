// Package STD.TEXTIO as a compiled unit: the access type LINE, the enumeration SIDE, the subtype
// WIDTH, the file type TEXT with READLINE and WRITELINE, the text files INPUT and OUTPUT, and the
// package entry points.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <new>

#include "builtin_vhdl/std/hooks.h"
#include "builtin_vhdl/std/line_buffer.h"
#include "builtin_vhdl/std/release.h"

// Scratch space shared by the reads of all TEXT files. mSize is the capacity and not the length of
// a line, and the text carries no terminator. It keeps its size from line to line until
// textio_FreeBuffer.
T_TextioBuffer textio_Buffer = {nullptr, 0};

namespace {

// The positions of READ_MODE and WRITE_MODE in FILE_OPEN_KIND, used when the two standard files
// are opened.
const long kReadMode = 0;
const long kWriteMode = 1;
const size_t kBufferStep = 1024;

// Makes the line buffer 1024 characters larger, keeping its text; false when out of memory
// (the buffer stays as it was).
bool growBuffer() {
    // The new block is obtained before the old one is touched, so a failure loses nothing.
    // Capacities run 0, 1024, 2048 and so on.
    char *larger = new (std::nothrow) char[textio_Buffer.mSize + kBufferStep];
    if (larger == nullptr)
        return false;
    if (textio_Buffer.mText != nullptr)
        memcpy(larger, textio_Buffer.mText, textio_Buffer.mSize);
    delete[] textio_Buffer.mText;
    textio_Buffer.mText = larger;
    textio_Buffer.mSize += kBufferStep;
    return true;
}

} // namespace

// Leaves a null text and size 0, the state in which the next READ allocates anew, so it may be
// called repeatedly.
void textio_FreeBuffer() {
    delete[] textio_Buffer.mText;
    textio_Buffer = {nullptr, 0};
}

// Builds a string with bounds 1 to inLength, so "abc" gets 1 to 3 and an empty text the null range
// 1 to 0. The caller owns the result, which is null when memory ran out.
STD::STANDARD_STRING *textio_NewString(const char *inText, size_t inLength) {
    auto *string = new (std::nothrow) STD::STANDARD_STRING(1L, static_cast<long>(inLength), true);
    if (string == nullptr)
        return nullptr;
    // The object can exist without its characters, so the array needs its own test. For an empty
    // string a null array is no failure.
    if (inLength > 0 && string->mArray == nullptr) {
        delete string;
        return nullptr;
    }
    for (size_t p = 0; p < inLength; p++)
        string->mArray[p] = inText[p];
    return string;
}

namespace STD {

// Resetting the pointer makes a second call harmless, as deleting null does nothing. The method is
// const so that READ and WRITE can empty a line they receive by const reference.
void TEXTIO_LINE::DEALLOCATE() const {
    delete mValue;
    mValue = nullptr;
}

// Prints the address held by the access value, not the text of the line; a null line gives "0x0".
unsigned long TEXTIO_LINE::GetValue(char *outString, unsigned long inSize) const {
    char text[32];
    snprintf(text, sizeof text, "0x%lx", reinterpret_cast<unsigned long>(mValue));
    return printText(text, outString, inSize);
}

// Takes over the value alone, through the assignment from long below; the event members of the
// right side are not copied.
TEXTIO_SIDE &TEXTIO_SIDE::operator=(const TEXTIO_SIDE &inX) {
    if (&inX != this)
        *this = static_cast<long>(inX.mValue);
    return *this;
}

TEXTIO_SIDE &TEXTIO_SIDE::operator=(long inValue) {
    if (inValue < 0 || inValue > 1)
        STANDARD_ReportRange("STD.TEXTIO.SIDE", inValue, 0, 1);
    mValue = static_cast<int32_t>(inValue);
    return *this;
}

// Returns true only for an event, that is, a changed value. Assigning the same value still updates
// the time of last activity but clears mEvent.
bool TEXTIO_SIDE::Assign(long inValue) {
    const double now = KORVA_ACTIVE_SOLVER_SIMULATION_TIME;
    mTimeLastActive = now;
    if (inValue == mValue) {
        mEvent = 0;
        return false;
    }
    mLastEventTime = now;
    // The old value must be saved before it is overwritten: going from 0 to 1 leaves
    // mLastEventValue 0 and mValue 1.
    mLastEventValue = mValue;
    mValue = static_cast<int32_t>(inValue);
    mEvent = 1;
    return true;
}

unsigned long TEXTIO_SIDE::GetValue(char *outString, unsigned long inSize) const {
    return printText(TEXTIO_SIDE_IMAGE(mValue), outString, inSize);
}

// Position 0 is RIGHT and 1 is LEFT; any other value warns and gives "RIGHT".
const char *TEXTIO_SIDE_IMAGE(long inValue) {
    if (inValue == 1)
        return "LEFT";
    if (inValue != 0)
        KORVA_VHDL_Warning("STD.TEXTIO.SIDE: IMAGE unable to convert %ld\n", inValue);
    return "RIGHT";
}

long TEXTIO_SIDE_VALUE(const char *inString) {
    if (inString != nullptr && strcasecmp(inString, "RIGHT") == 0)
        return 0;
    if (inString != nullptr && strcasecmp(inString, "LEFT") == 0)
        return 1;
    KORVA_VHDL_Warning("STD.TEXTIO.SIDE: VALUE unable to convert '%s'\n",
                       inString != nullptr ? inString : "");
    return 0;
}

long TEXTIO_SIDE_VAL(long inPosition) {
    return inPosition < 0 ? 0 : inPosition > 1 ? 1 : inPosition;
}

// The result is that of Assign, so 0 can mean an unchanged value as well as a null signal or an
// unsuitable kind; only the last of these is reported.
int16_t TEXTIO_SIDE_Assign(T_Z3AVHandle inSignal, T_Z3AVValue inValue) {
    auto *side = static_cast<TEXTIO_SIDE *>(inSignal);
    if (side == nullptr)
        return 0;
    if (inValue.mZ3AVType != Z3AV_INT && inValue.mZ3AVType != Z3AV_ENUM) {
        KORVA_VHDL_Error("STD.TEXTIO.SIDE: unable to assign a value of kind %d\n",
                         inValue.mZ3AVType);
        return 0;
    }
    return side->Assign(inValue._Z3AV_INT);
}

int16_t TEXTIO_SIDE_GetValue(T_Z3AVHandle inSignal, T_Z3AVValue *outValue) {
    const auto *side = static_cast<const TEXTIO_SIDE *>(inSignal);
    if (side == nullptr || outValue == nullptr)
        return 0;
    outValue->mZ3AVType = Z3AV_ENUM;
    outValue->_Z3AV_INT = static_cast<int32_t>(side->GetValue());
    return 1;
}

int16_t TEXTIO_SIDE_GetStringValue(T_Z3AVHandle inSignal, char *outString, int32_t inSize) {
    return PrintSignal<TEXTIO_SIDE>(inSignal, outString, inSize);
}

const char *TEXTIO_WIDTH_IMAGE(long inValue) {
    return STANDARD_NATURAL_IMAGE(inValue);
}
long TEXTIO_WIDTH_VALUE(const char *inString) {
    return STANDARD_NATURAL_VALUE(inString);
}
long TEXTIO_WIDTH_VAL(long inPosition) {
    return inPosition < 0 ? 0 : inPosition;
}

// Both start closed and are opened by STD_TEXTIO_Initialize.
TEXTIO_TEXT TEXTIO_INPUT;
TEXTIO_TEXT TEXTIO_OUTPUT;

TEXTIO_TEXT::TEXTIO_TEXT() : STANDARD_FILE() {}
TEXTIO_TEXT::TEXTIO_TEXT(const STANDARD_STRING &inName, long inOpenKind)
    : STANDARD_FILE(inName, inOpenKind, "STD.TEXTIO.TEXT", "r", "w", "a") {}
TEXTIO_TEXT::TEXTIO_TEXT(const TEXTIO_TEXT &inX) : STANDARD_FILE(inX) {}
TEXTIO_TEXT &TEXTIO_TEXT::operator=(const TEXTIO_TEXT &inX) {
    STANDARD_FILE::operator=(inX);
    return *this;
}
TEXTIO_TEXT::~TEXTIO_TEXT() {}

// The line is read up to its newline into the shared buffer, which grows as the line needs; a
// carriage return before the newline (a file written on Windows) is dropped with it. A read
// error is reported rather than taken for the end of the file.
bool TEXTIO_TEXT::READ(const TEXTIO_LINE &L) const {
    // The old line goes first, so L is null on every early return below.
    L.DEALLOCATE();
    if (!OkForRead())
        return false;
    auto noMemory = [this] {
        KORVA_VHDL_Error("%s: READLINE unable to allocate memory for '%s'\n", mTypeName, mName);
        KORVA_VHDL_SetStatus(3);
        return false;
    };
    if (textio_Buffer.mText == nullptr && !growBuffer())
        return noMemory();
    size_t length = 0;
    // Kept as an int, because EOF could not be told from a valid character once cut to char.
    int character = getc_unlocked(mFile);
    for (; character != EOF && character != '\n'; character = getc_unlocked(mFile)) {
        // Grows only when another character really has to be stored: a line of 1024 characters
        // fits the first buffer, and the 1025th makes it 2048.
        if (length == textio_Buffer.mSize && !growBuffer())
            return noMemory();
        textio_Buffer.mText[length++] = static_cast<char>(character);
    }
    // An error ends the loop with EOF just as the end of the file does, so it has to be tested
    // first. The part of the line already read is dropped.
    if (ferror(mFile)) {
        KORVA_VHDL_Error("%s: READLINE unable to read from '%s' (%s)\n", mTypeName, mName,
                         strerror(errno));
        KORVA_VHDL_SetStatus(3);
        clearerr(mFile);
        return false;
    }
    // The end of the file is no error: the result is true with L null. A last line without a
    // newline is still delivered, and a blank line gives an empty string rather than null.
    if (character == EOF && length == 0)
        return true;
    if (character == '\n' && length > 0 && textio_Buffer.mText[length - 1] == '\r')
        length--;
    L = textio_NewString(textio_Buffer.mText, length);
    return true;
}

// The line is consumed on every path, failures included, so callers must not expect its text
// afterwards. A null line is written as an empty one.
bool TEXTIO_TEXT::WRITE(const TEXTIO_LINE &L) const {
    if (!OkForWrite()) {
        L.DEALLOCATE();
        return false;
    }
    char *text = nullptr;
    size_t length = 0;
    if (L != nullptr) {
        text = STANDARD_STRING_to_string(*L);
        if (text == nullptr) {
            KORVA_VHDL_Error("%s: WRITELINE unable to allocate memory for '%s'\n", mTypeName,
                             mName);
            KORVA_VHDL_SetStatus(3);
            L.DEALLOCATE();
            return false;
        }
        length = static_cast<size_t>(L->LENGTH());
    }
    bool written = true;
    if (mIsStdOutput) {
        KORVA_VHDL_Message("%s\n", text != nullptr ? text : "");
    } else if ((length > 0 && fwrite(text, 1, length, mFile) != length) ||
               putc('\n', mFile) == EOF) {
        KORVA_VHDL_Error("%s: WRITELINE unable to write to '%s'\n", mTypeName, mName);
        KORVA_VHDL_SetStatus(3);
        written = false;
    }
    // Releases the copy made by STANDARD_STRING_to_string; the line itself is separate and freed
    // next.
    STANDARD_STRING_delete(text);
    L.DEALLOCATE();
    return written;
}

} // namespace STD

using STD::TEXTIO_INPUT;
using STD::TEXTIO_OUTPUT;

namespace {

// The stamp of the last initialization; a repeated call with the same stamp does nothing.
int32_t sInitialized = 0;

} // namespace

// The caller must provide 1024 characters, the size std_WriteReleaseString assumes.
void GetReleaseString(char *outRelease) {
    std_WriteReleaseString(outRelease);
}

int16_t STD_TEXTIO_Elaborate(int32_t) {
    return 1;
}

// INPUT is marked as the console, which cannot be read; OUTPUT writes to the message output.
void STD_TEXTIO_Initialize(int32_t inStamp) {
    if (inStamp == sInitialized)
        return;
    sInitialized = inStamp;
    TEXTIO_INPUT.OPEN(STD::STANDARD_STRING(STD::STANDARD_FILE::mStdInputName), kReadMode);
    TEXTIO_OUTPUT.OPEN(STD::STANDARD_STRING(STD::STANDARD_FILE::mStdOutputName), kWriteMode);
    textio_FreeBuffer();
}

// The stamp is kept, so opening the files again takes an STD_TEXTIO_Initialize call with a
// different one.
void STD_TEXTIO_Finalize(void) {
    TEXTIO_INPUT.CLOSE();
    TEXTIO_OUTPUT.CLOSE();
    textio_FreeBuffer();
}

// The package has nothing to link, load or check.
int16_t STD_TEXTIO_AmsLink(int32_t, int32_t **) {
    return 1;
}

int16_t STD_TEXTIO_AmsBim(int32_t, TRANS_PARAM_BIM *, int32_t **) {
    return 1;
}

int16_t STD_TEXTIO_AmsConverge(int32_t, int32_t **, double *, unsigned char *, ANALYSISTYPE) {
    return 1;
}
