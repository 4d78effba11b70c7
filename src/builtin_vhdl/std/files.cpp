// VHDL file objects: FILE_OPEN, FILE_CLOSE and ENDFILE of every file type, the console names
// "STD_INPUT" and "STD_OUTPUT", the checks before a READ or WRITE, and the binary records of
// the generated file types.
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "std_standard.hpp"

namespace STD {

namespace {

const long kReadMode = 0;
const long kWriteMode = 1;
const long kAppendMode = 2;
const long kOpenOk = 0;
const long kNameError = 2;
const long kModeError = 3;

long refuseOpen(const char *inTypeName, const char *inName, long inKind) {
    KORVA_VHDL_Error("%s: OPEN unable to open '%s' in %s mode\n", inTypeName, inName,
                     STANDARD_FILE_OPEN_KIND_IMAGE(inKind));
    KORVA_VHDL_SetStatus(3);
    return kModeError;
}

// A name freed as STANDARD_STRING_delete frees it; NULL for none or when out of memory.
char *copyName(const char *inName) {
    if (inName == nullptr)
        return nullptr;
    const size_t size = strlen(inName) + 1;
    char *copy = new (std::nothrow) char[size];
    if (copy != nullptr)
        memcpy(copy, inName, size);
    return copy;
}

} // namespace

const char *const STANDARD_FILE::mStdInputName = "STD_INPUT";
const char *const STANDARD_FILE::mStdOutputName = "STD_OUTPUT";

STANDARD_FILE::STANDARD_FILE()
    : mTypeName("STD.STANDARD.FILE"), mReadMode("rb"), mWriteMode("wb"), mAppendMode("ab"),
      mName(nullptr), mOpenKind(kReadMode), mIsStdInput(false), mIsStdOutput(false), mFile(nullptr),
      mOwnsStream(true) {}

STANDARD_FILE::STANDARD_FILE(const STANDARD_STRING &inName, long inOpenKind, const char *inTypeName,
                             const char *inReadMode, const char *inWriteMode,
                             const char *inAppendMode)
    : mTypeName(inTypeName), mReadMode(inReadMode), mWriteMode(inWriteMode),
      mAppendMode(inAppendMode), mName(nullptr), mOpenKind(kReadMode), mIsStdInput(false),
      mIsStdOutput(false), mFile(nullptr), mOwnsStream(true) {
    (void)OPEN(inName, inOpenKind);
}

STANDARD_FILE::STANDARD_FILE(const STANDARD_FILE &inX) : STANDARD_FILE() {
    *this = inX;
}

// The copy keeps a name of its own, so that either object may free its name.
STANDARD_FILE &STANDARD_FILE::operator=(const STANDARD_FILE &inX) {
    if (&inX == this)
        return *this;
    CLOSE();
    mTypeName = inX.mTypeName;
    mReadMode = inX.mReadMode;
    mWriteMode = inX.mWriteMode;
    mAppendMode = inX.mAppendMode;
    mName = copyName(inX.mName);
    mOpenKind = inX.mOpenKind;
    mIsStdInput = inX.mIsStdInput;
    mIsStdOutput = inX.mIsStdOutput;
    mFile = mName != nullptr ? inX.mFile : nullptr;
    mOwnsStream = false;
    return *this;
}

STANDARD_FILE::~STANDARD_FILE() {
    CLOSE();
}

long STANDARD_FILE::OPEN(const STANDARD_STRING &inName, long inOpenKind) const {
    CLOSE();
    mName = STANDARD_STRING_to_string(inName);
    if (mName == nullptr) {
        KORVA_VHDL_Error("%s: OPEN unable to allocate memory\n", mTypeName);
        KORVA_VHDL_SetStatus(3);
        return kNameError;
    }
    mOpenKind = inOpenKind;
    if (strcmp(mName, mStdInputName) == 0) {
        // The console cannot be read: the object is marked and every READLINE is refused.
        mIsStdInput = true;
        return inOpenKind != kReadMode ? refuseOpen(mTypeName, mName, inOpenKind) : kNameError;
    }
    if (strcmp(mName, mStdOutputName) == 0) {
        // Lines written to the console go to the message output; there is no stream.
        mIsStdOutput = true;
        return inOpenKind != kWriteMode ? refuseOpen(mTypeName, mName, inOpenKind) : kOpenOk;
    }
    const char *mode = inOpenKind == kReadMode     ? mReadMode
                       : inOpenKind == kWriteMode  ? mWriteMode
                       : inOpenKind == kAppendMode ? mAppendMode
                                                   : nullptr;
    if (mode == nullptr) {
        KORVA_VHDL_Error("%s: OPEN unable to open '%s' in unexpected mode\n", mTypeName, mName);
        KORVA_VHDL_SetStatus(3);
        return kModeError;
    }
    mFile = fopen(mName, mode);
    if (mFile == nullptr) {
        static const char *const kModes[] = {"READ", "WRITE", "APPEND"};
        KORVA_VHDL_Error("%s: OPEN unable to open '%s' in %s mode\n", mTypeName, mName,
                         kModes[inOpenKind]);
        KORVA_VHDL_SetStatus(3);
        return kModeError;
    }
    return kOpenOk;
}

void STANDARD_FILE::CLOSE() const {
    if (mFile != nullptr && mOwnsStream)
        fclose(mFile);
    mFile = nullptr;
    mOwnsStream = true;
    STANDARD_STRING_delete(mName);
    mIsStdInput = false;
    mIsStdOutput = false;
}

// A file open for writing is never read ahead: reading would mark its stream as failed.
bool STANDARD_FILE::ENDFILE() const {
    if (mIsStdInput || mIsStdOutput || mFile == nullptr || mOpenKind != kReadMode || feof(mFile))
        return true;
    const int next = fgetc(mFile);
    if (next == EOF)
        return true;
    ungetc(next, mFile);
    return false;
}

bool STANDARD_FILE::Refuse(const char *inFormat, ...) const {
    va_list args;
    va_start(args, inFormat);
    KORVA_VHDL_vError(inFormat, args);
    va_end(args);
    KORVA_VHDL_SetStatus(3);
    return false;
}

bool STANDARD_FILE::OkForRead() const {
    if (mName == nullptr)
        return Refuse("%s: READLINE unable to read from unknown file\n", mTypeName);
    if (mOpenKind != kReadMode)
        return Refuse("%s: READLINE unable to read from '%s' opened in %s\n", mTypeName, mName,
                      STANDARD_FILE_OPEN_KIND_IMAGE(mOpenKind));
    if (!mIsStdInput && mFile == nullptr)
        return Refuse("%s: READLINE unable to read from '%s' (file not open)\n", mTypeName, mName);
    if (mIsStdInput)
        return Refuse("%s: READLINE unable to read from '%s' (not supported)\n", mTypeName, mName);
    return true;
}

bool STANDARD_FILE::OkForWrite() const {
    if (mName == nullptr)
        return Refuse("%s: WRITELINE unable to write to unknown file\n", mTypeName);
    if (mOpenKind != kWriteMode && mOpenKind != kAppendMode)
        return Refuse("%s: WRITELINE unable to write to '%s' opened in READ mode\n", mTypeName,
                      mName);
    if (!mIsStdOutput && mFile == nullptr)
        return Refuse("%s: WRITELINE unable to write to '%s' (file not open)\n", mTypeName, mName);
    return true;
}

// A record cut short by the end of the file counts as no record.
bool STANDARD_FILE::ReadBytes(unsigned char *outBytes, size_t inCount) const {
    if (!OkForRead())
        return false;
    const size_t read = fread(outBytes, 1, inCount, mFile);
    if (ferror(mFile)) {
        KORVA_VHDL_Error("%s: READ unable to read from '%s' (%s)\n", mTypeName, mName,
                         strerror(errno));
        KORVA_VHDL_SetStatus(3);
        clearerr(mFile);
        return false;
    }
    return read == inCount;
}

// The console has no stream for binary records.
bool STANDARD_FILE::WriteBytes(const unsigned char *inBytes, size_t inCount) const {
    if (!OkForWrite())
        return false;
    if (mFile == nullptr || fwrite(inBytes, 1, inCount, mFile) != inCount) {
        KORVA_VHDL_Error("%s: WRITE unable to write to '%s'\n", mTypeName, mName);
        KORVA_VHDL_SetStatus(3);
        return false;
    }
    return true;
}

} // namespace STD
