/*
 * Keeps a byte stream in either a heap buffer or a stdio file, with mInMemory telling every
 * operation which one to use. A stream must go through stream_Init first, because stream_Open
 * reads its fields to decide whether earlier data exists. Memory writes go through writeToMemory,
 * which grows the buffer and, when that fails, moves the data to a temporary file; later calls
 * then take the file branch. Closing keeps the data for a later open, while destroying drops both
 * buffer and file.
 */
#include "kernel/core/stream.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"

// A replacement must keep the contract of realloc: the old block survives a failure, because
// spillToFile still reads it, and the result can be passed to free.
void *(*gStreamRealloc)(void *, size_t) = realloc;

namespace {

// Also the size of the first buffer, so capacities are multiples of 100000.
constexpr int32_t kGrowthStep = 100000;
// Three characters and the terminator fill mMode exactly.
constexpr size_t kMaxModeLength = 3;

// A closed memory stream still has its buffer, so the null position is what marks it closed.
bool isClosedMemory(const T_KernelStream *inStream) {
    return inStream->mInMemory && inStream->mPosition == nullptr;
}

// Drops the temporary file and its name.
void forgetTemporaryFile(T_KernelStream *ioStream) {
    if (ioStream->mPath == nullptr)
        return;
    // The name is needed until unlink is done. Setting it to null afterwards makes a second call
    // harmless and lets makeTemporaryFile create a new file.
    unlink(ioStream->mPath);
    free(ioStream->mPath);
    ioStream->mPath = nullptr;
}

bool makeTemporaryFile(T_KernelStream *ioStream) {
    // A stream that already has a file keeps it, which is how a reopened stream finds its data
    // again.
    if (ioStream->mPath != nullptr)
        return true;
    std::string path;
    if (!platform_CreateTempFile(platform_GetTempDir(), "t_", "", path))
        return false;
    ioStream->mPath = strdup(path.c_str());
    // Without a stored name nothing could delete the file later, so it goes at once.
    if (ioStream->mPath == nullptr)
        unlink(path.c_str());
    return ioStream->mPath != nullptr;
}

bool allocateBuffer(T_KernelStream *ioStream) {
    ioStream->mData = static_cast<char *>(calloc(1, kGrowthStep));
    if (ioStream->mData == nullptr)
        return false;
    ioStream->mCapacity = kGrowthStep;
    ioStream->mPosition = ioStream->mData;
    // Position and end both at the start mean an empty stream.
    ioStream->mEndOfData = ioStream->mData;
    return true;
}

// Grows the buffer by whole steps until it holds the bytes; false when it cannot.
bool grow(T_KernelStream *ioStream, size_t inNeeded) {
    size_t capacity = static_cast<size_t>(ioStream->mCapacity);
    // A buffer of 100000 that must hold 250000 bytes grows to 300000.
    while (capacity < inNeeded)
        capacity += kGrowthStep;
    // mCapacity is a 32-bit field, so the largest buffer is 2147400000 bytes.
    if (capacity > INT32_MAX)
        return false;
    char *data = static_cast<char *>(gStreamRealloc(ioStream->mData, capacity));
    // No field has changed yet, so the stream still describes the old buffer and can be spilled.
    if (data == nullptr)
        return false;
    // Fresh bytes must be zero because a seek may skip over them before a write, leaving a gap
    // that is read back.
    memset(data + ioStream->mCapacity, 0, capacity - static_cast<size_t>(ioStream->mCapacity));
    // Position and end are carried over as offsets from the old start, so mData is replaced only
    // after both.
    ioStream->mPosition = data + (ioStream->mPosition - ioStream->mData);
    ioStream->mEndOfData = data + (ioStream->mEndOfData - ioStream->mData);
    ioStream->mData = data;
    ioStream->mCapacity = static_cast<int32_t>(capacity);
    return true;
}

// Moves the data of a memory stream into its temporary file, keeping the position. Opened for
// update whatever the mode, so the data can be written now and read back later.
bool spillToFile(T_KernelStream *ioStream) {
    if (!makeTemporaryFile(ioStream))
        return false;
    FILE *file = fopen(ioStream->mPath, "w+b");
    // Only the bytes up to the end of data are written, not the whole capacity. An empty stream
    // gives 0, which fwrite also returns.
    auto held = static_cast<size_t>(ioStream->mEndOfData - ioStream->mData);
    if (file == nullptr || fwrite(ioStream->mData, 1, held, file) != held ||
        file_SetPositionWrap(file, ioStream->mPosition - ioStream->mData) != 0) {
        if (file != nullptr)
            fclose(file);
        // On failure the buffer and its pointers are untouched, so the stream goes on in memory
        // with its data intact.
        forgetTemporaryFile(ioStream);
        return false;
    }
    // The buffer is released only once the file holds the data and stands at the same position.
    free(ioStream->mData);
    ioStream->mData = nullptr;
    ioStream->mPosition = nullptr;
    ioStream->mEndOfData = nullptr;
    ioStream->mCapacity = 0;
    ioStream->mInMemory = 0;
    ioStream->mFile = file;
    return true;
}

size_t writeToMemory(const void *inData, size_t inItemSize, size_t inCount,
                     T_KernelStream *ioStream) {
    // The product of size and count would wrap around, so the write is refused before it is
    // computed.
    if (inItemSize != 0 && inCount > SIZE_MAX / inItemSize)
        return 0;
    size_t bytes = inItemSize * inCount;
    auto offset = static_cast<size_t>(ioStream->mPosition - ioStream->mData);
    // At offset 99990 a write of 20 bytes needs 100010, so a buffer of 100000 grows to 200000
    // first.
    if (offset + bytes > static_cast<size_t>(ioStream->mCapacity) &&
        !grow(ioStream, offset + bytes)) {
        if (!spillToFile(ioStream))
            return 0;
        // The spill has set the file to the old position, so these items land where they would
        // have gone in memory.
        return fwrite(inData, inItemSize, inCount, ioStream->mFile);
    }
    if (bytes > 0)
        memcpy(ioStream->mPosition, inData, bytes);
    ioStream->mPosition += bytes;
    // Overwriting earlier bytes leaves the end alone; only a write that passes it extends the
    // data.
    if (ioStream->mPosition > ioStream->mEndOfData)
        ioStream->mEndOfData = ioStream->mPosition;
    return inCount;
}

} // namespace

// Nothing is released here, so a stream that holds a buffer or a file must go through
// stream_Destroy first.
T_KernelStream *stream_Init(T_KernelStream *ioStream) {
    ioStream->mInMemory = 0;
    ioStream->mPath = nullptr;
    ioStream->mFile = nullptr;
    ioStream->mCapacity = 0;
    ioStream->mData = nullptr;
    ioStream->mPosition = nullptr;
    ioStream->mEndOfData = nullptr;
    return ioStream;
}

int16_t stream_Open(T_KernelStream *ioStream, const char *inMode, int16_t inInMemory) {
    if (inMode == nullptr || strlen(inMode) > kMaxModeLength)
        return 0;
    char kind = inMode[0];
    // Reading and appending keep the buffer or file, while "w" discards both. Another first
    // letter, or an empty mode, is refused before the stream is touched.
    if (kind == 'a' || kind == 'r')
        stream_Close(ioStream);
    else if (kind == 'w')
        stream_Destroy(ioStream);
    else
        return 0;
    // The caller's choice counts only while the stream has neither buffer nor file. Reopening
    // existing data ignores it, so a stream that spilled stays a file.
    if (ioStream->mData == nullptr && ioStream->mPath == nullptr)
        ioStream->mInMemory = inInMemory ? 1 : 0;

    if (ioStream->mInMemory) {
        // Reading or appending a stream that was never written opens it empty.
        if (ioStream->mData == nullptr && !allocateBuffer(ioStream))
            return 0;
        ioStream->mPosition = kind == 'a' ? ioStream->mEndOfData : ioStream->mData;
    } else {
        // The file exists before fopen, so mode "r" also works on a stream that was never written.
        if (!makeTemporaryFile(ioStream))
            return 0;
        ioStream->mFile = fopen(ioStream->mPath, inMode);
        if (ioStream->mFile == nullptr) {
            forgetTemporaryFile(ioStream);
            return 0;
        }
    }
    strcpy(ioStream->mMode, inMode);
    return 1;
}

void stream_Close(T_KernelStream *ioStream) {
    if (ioStream->mInMemory) {
        // The end of data is kept, so a later open with "a" knows where to continue.
        ioStream->mPosition = nullptr;
    } else if (ioStream->mFile != nullptr) {
        fclose(ioStream->mFile);
        ioStream->mFile = nullptr;
    }
}

void stream_Destroy(T_KernelStream *ioStream) {
    // Closing comes first so that the file is no longer open when its name is unlinked. The
    // cleared fields leave the stream ready for another stream_Open.
    stream_Close(ioStream);
    free(ioStream->mData);
    ioStream->mData = nullptr;
    ioStream->mPosition = nullptr;
    ioStream->mEndOfData = nullptr;
    ioStream->mCapacity = 0;
    forgetTemporaryFile(ioStream);
}

int16_t stream_IsOpen(const T_KernelStream *inStream) {
    return inStream != nullptr && (inStream->mData != nullptr || inStream->mFile != nullptr);
}

int16_t stream_IsEof(const T_KernelStream *inStream) {
    // A file reports its end only after a read has run into it, whereas a memory stream reports it
    // as soon as the position reaches the end. An empty memory stream is therefore at its end at
    // once.
    if (!inStream->mInMemory)
        return inStream->mFile == nullptr || feof(inStream->mFile) ? 1 : 0;
    return isClosedMemory(inStream) || inStream->mPosition >= inStream->mEndOfData;
}

size_t stream_Read(void *outBuffer, size_t inItemSize, size_t inCount, T_KernelStream *ioStream) {
    if (!ioStream->mInMemory)
        return ioStream->mFile != nullptr ? fread(outBuffer, inItemSize, inCount, ioStream->mFile)
                                          : 0;
    // An item size of zero must be stopped here, before the division below.
    if (isClosedMemory(ioStream) || inItemSize == 0 || ioStream->mPosition >= ioStream->mEndOfData)
        return 0;
    // Only whole items are delivered: with 10 bytes left and items of 4, two are copied and the
    // last 2 bytes stay unread.
    size_t left = static_cast<size_t>(ioStream->mEndOfData - ioStream->mPosition) / inItemSize;
    size_t count = left < inCount ? left : inCount;
    memcpy(outBuffer, ioStream->mPosition, count * inItemSize);
    ioStream->mPosition += count * inItemSize;
    return count;
}

size_t stream_Write(const void *inData, size_t inItemSize, size_t inCount,
                    T_KernelStream *ioStream) {
    if (!ioStream->mInMemory)
        return ioStream->mFile != nullptr ? fwrite(inData, inItemSize, inCount, ioStream->mFile)
                                          : 0;
    // writeToMemory computes offsets from the position, so it must not be called with a null one.
    if (isClosedMemory(ioStream))
        return 0;
    return writeToMemory(inData, inItemSize, inCount, ioStream);
}

void stream_Rewind(T_KernelStream *ioStream) {
    if (!ioStream->mInMemory) {
        if (ioStream->mFile != nullptr)
            rewind(ioStream->mFile);
    } else if (!isClosedMemory(ioStream)) {
        ioStream->mPosition = ioStream->mData;
    }
}

int16_t stream_Seek(T_KernelStream *ioStream, int64_t inOffset, int32_t inOrigin) {
    if (ioStream == nullptr || inOrigin < 0 || inOrigin > 2)
        return -1;
    if (!ioStream->mInMemory) {
        FILE *file = ioStream->mFile;
        if (file == nullptr)
            return -1;
        if (inOrigin == 2)
            return fseeko(file, static_cast<off_t>(inOffset), SEEK_END) == 0 ? 0 : -1;
        int64_t base = 0;
        // For origin 1 the offset is made absolute: at position 100, an offset of -30 seeks to 70.
        // For origin 0 the base stays 0.
        if (inOrigin == 1 && file_GetPositionWrap(file, &base) != 0)
            return -1;
        return file_SetPositionWrap(file, base + inOffset) == 0 ? 0 : -1;
    }
    if (isClosedMemory(ioStream))
        return -1;
    const char *base = inOrigin == 0   ? ioStream->mData
                       : inOrigin == 1 ? ioStream->mPosition
                                       : ioStream->mEndOfData;
    // The position stays inside the buffer.
    int64_t target = (base - ioStream->mData) + inOffset;
    // The limit is the capacity, not the end of data. With 10 bytes written, a seek to 50
    // succeeds; reading there gives nothing, and writing there leaves zeros between.
    if (target < 0 || target > ioStream->mCapacity)
        return -1;
    ioStream->mPosition = ioStream->mData + target;
    return 0;
}

int64_t stream_Tell(const T_KernelStream *inStream) {
    if (inStream == nullptr)
        return -1;
    if (inStream->mInMemory)
        return isClosedMemory(inStream) ? -1 : inStream->mPosition - inStream->mData;
    int64_t position = 0;
    if (inStream->mFile == nullptr || file_GetPositionWrap(inStream->mFile, &position) != 0)
        return -1;
    return position;
}

int32_t stream_SetBuffer(T_KernelStream *ioStream, char *inBuffer, int32_t inMode, size_t inSize) {
    if (ioStream->mInMemory || ioStream->mFile == nullptr)
        return -1;
    // The C library expects setvbuf before any other operation on the file, so call this right
    // after stream_Open. A caller's buffer must outlive the open file.
    return setvbuf(ioStream->mFile, inBuffer, inMode, inSize) == 0 ? 0 : -1;
}

int32_t file_GetPositionWrap(FILE *inFile, int64_t *outPosition) {
    off_t position = ftello(inFile);
    // On failure the output is left unwritten.
    if (position < 0)
        return -1;
    *outPosition = position;
    return 0;
}

int32_t file_SetPositionWrap(FILE *ioFile, int64_t inPosition) {
    return fseeko(ioFile, static_cast<off_t>(inPosition), SEEK_SET) == 0 ? 0 : -1;
}
