// Text sinks.
#include "verilog_compiler/front_end/text_sinks.h"

#include <cstring>

// Forwards to the virtual vprintf, so each kind of sink implements formatting just once.
int V2K_TextSink::printf(const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    int count = vprintf(inFormat, arguments);
    va_end(arguments);
    return count;
}

V2K_OutputFile::~V2K_OutputFile() {
    if (mOwnsStream && mStream != nullptr)
        fclose(mStream);
}

int V2K_OutputFile::vprintf(const char *inFormat, va_list inArguments) {
    return vfprintf(mStream, inFormat, inArguments);
}

V2K_StringSink::~V2K_StringSink() {
    V2K_Free(mText);
}

int V2K_StringSink::vprintf(const char *inFormat, va_list inArguments) {
    va_list measure;
    // Formatting uses up a va_list, so the measuring pass runs on a copy and leaves inArguments
    // for the real print.
    va_copy(measure, inArguments);
    int count = vsnprintf(nullptr, 0, inFormat, measure);
    va_end(measure);
    // A formatting error returns before the stored text, its length or its capacity changes.
    if (count < 0)
        return count;
    size_t length = static_cast<size_t>(count);
    if (mText == nullptr) {
        mCapacity = length + 1;
        mText = V2K_AllocZeroed(mCapacity);
    } else if (mCapacity - mLength < length + 1) {
        // Room for the text and as much again, so that a run of prints copies rarely.
        size_t capacity = 2 * mCapacity + length - mLength + 1;
        char *text = V2K_AllocZeroed(capacity);
        memcpy(text, mText, mLength + 1);
        V2K_Free(mText);
        mText = text;
        mCapacity = capacity;
    }
    vsnprintf(mText + mLength, mCapacity - mLength, inFormat, inArguments);
    mLength += length;
    return count;
}
