// Text sinks: where the compiler's writers print, a C stream or a growing string.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "verilog_compiler/front_end/allocation.h"
#include "verilog_compiler/front_end/console.h"

class V2K_TextSink : public V2K_Allocated {
public:
    virtual ~V2K_TextSink() = default;
    // The number of characters formatted.
    int printf(const char *inFormat, ...) VERILOG_PRINTF(2, 3);
    VERILOG_PRINTF(2, 0) virtual int vprintf(const char *inFormat, va_list inArguments) = 0;
};

class V2K_OutputFile : public V2K_TextSink {
public:
    // The sink closes the stream at its end only when it owns it.
    V2K_OutputFile(FILE *inStream, bool inOwnsStream)
        : mOwnsStream(inOwnsStream), mStream(inStream) {}
    ~V2K_OutputFile() override;
    V2K_OutputFile(const V2K_OutputFile &) = delete;
    V2K_OutputFile &operator=(const V2K_OutputFile &) = delete;

    VERILOG_PRINTF(2, 0) int vprintf(const char *inFormat, va_list inArguments) override;

private:
    bool mOwnsStream;
    FILE *mStream;
};

// Appends everything printed to one string; nothing bounds the length of one print.
class V2K_StringSink : public V2K_TextSink {
public:
    V2K_StringSink() = default;
    ~V2K_StringSink() override;
    V2K_StringSink(const V2K_StringSink &) = delete;
    V2K_StringSink &operator=(const V2K_StringSink &) = delete;

    VERILOG_PRINTF(2, 0) int vprintf(const char *inFormat, va_list inArguments) override;
    // The text so far, or null before the first print.
    const char *text() const { return mText; }
    size_t capacity() const { return mCapacity; }

private:
    char *mText = nullptr;
    size_t mLength = 0;
    size_t mCapacity = 0;
};
