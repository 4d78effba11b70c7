// Kernel streams: byte streams with the interface of a C file whose data lives in a growing
// memory buffer or in a temporary file. The owner chooses memory or file when it first opens
// the stream; a memory stream that cannot grow moves its data to a temporary file by itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct T_KernelStream {
    int16_t mInMemory; // 1: data in the memory buffer, 0: in the temporary file
    char *mPath;       // the temporary file, null until one is made
    FILE *mFile;       // the open temporary file, null when closed
    char mMode[4];     // mode of the last open
    int32_t mCapacity;
    char *mData;      // zero-filled at creation
    char *mPosition;  // null while a memory stream is closed
    char *mEndOfData; // one past the highest byte written
};

// Growth of memory buffers; tests replace it to make memory run out.
extern void *(*gStreamRealloc)(void *, size_t);

// Clears every field except the mode.
T_KernelStream *stream_Init(T_KernelStream *ioStream);
// Modes "r..." and "a..." reopen the data, "w..." starts afresh; at most 3 characters.
int16_t stream_Open(T_KernelStream *ioStream, const char *inMode, int16_t inInMemory);
// Memory: the data stays; file: the file is closed and stays on disk.
void stream_Close(T_KernelStream *ioStream);
// Closes and frees the buffer or deletes the temporary file.
void stream_Destroy(T_KernelStream *ioStream);
int16_t stream_IsOpen(const T_KernelStream *inStream);
int16_t stream_IsEof(const T_KernelStream *inStream);
size_t stream_Read(void *outBuffer, size_t inItemSize, size_t inCount, T_KernelStream *ioStream);
size_t stream_Write(const void *inData, size_t inItemSize, size_t inCount,
                    T_KernelStream *ioStream);
void stream_Rewind(T_KernelStream *ioStream);
// Origin 0 start, 1 current position, 2 end: 0 when done, -1 otherwise.
int16_t stream_Seek(T_KernelStream *ioStream, int64_t inOffset, int32_t inOrigin);
// -1 for a null or closed stream.
int64_t stream_Tell(const T_KernelStream *inStream);
// setvbuf of a file stream: 0 when done.
int32_t stream_SetBuffer(T_KernelStream *ioStream, char *inBuffer, int32_t inMode, size_t inSize);

// File positions as 64-bit numbers: 0 when done.
int32_t file_GetPositionWrap(FILE *inFile, int64_t *outPosition);
int32_t file_SetPositionWrap(FILE *ioFile, int64_t inPosition);
