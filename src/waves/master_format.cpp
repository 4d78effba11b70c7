/*
 * Encodes and decodes the signal table and the rows of doubles one number at a time, so the result
 * does not depend on the byte order of the host. Numbers pass through readUnsigned and
 * writeUnsigned as plain integers, doubles by their bit pattern. The read side holds every length
 * against the bytes left in the stream before it uses it, so the stream must be seekable. A writer
 * emits the count, then the entries, then the rows; a reader follows the same order and reuses the
 * swapped flag of the names for the rows.
 */
#include "waves/master_format.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr int32_t kEntryFixedBytes = 6; // index and name length

// Bytes of a little-endian field, or of a byte-reversed one when swapped.
void decode(const unsigned char *inBytes, int inWidth, int16_t inSwapped, unsigned char *outValue) {
    for (int i = 0; i < inWidth; i++)
        outValue[i] = inSwapped ? inBytes[inWidth - 1 - i] : inBytes[i];
}

// Builds the value from the highest byte down: the bytes 34 12 give 0x1234, or 0x3412 when
// swapped. *ioOk is cleared on a short read and never set, so a caller can make several reads and
// test it once.
uint64_t readUnsigned(FILE *ioStream, int inWidth, int16_t inSwapped, int16_t *ioOk) {
    unsigned char bytes[8];
    if (fread(bytes, 1, inWidth, ioStream) != static_cast<size_t>(inWidth)) {
        *ioOk = 0;
        return 0;
    }
    unsigned char ordered[8];
    decode(bytes, inWidth, inSwapped, ordered);
    uint64_t value = 0;
    for (int i = inWidth - 1; i >= 0; i--)
        value = (value << 8) | ordered[i];
    return value;
}

// Keeps only the low inWidth bytes; higher bits are lost without an error, so callers limit the
// value first.
int16_t writeUnsigned(FILE *ioStream, uint64_t inValue, int inWidth) {
    unsigned char bytes[8];
    for (int i = 0; i < inWidth; i++)
        bytes[i] = static_cast<unsigned char>(inValue >> (8 * i));
    return fwrite(bytes, 1, inWidth, ioStream) == static_cast<size_t>(inWidth) ? 1 : 0;
}

// Bytes from the current position to the end of the stream, -1 when unknown.
long remainingBytes(FILE *ioStream) {
    long here = ftell(ioStream);
    if (here < 0 || fseek(ioStream, 0, SEEK_END) != 0)
        return -1;
    long end = ftell(ioStream);
    // The position must be put back, since the caller goes on reading from it.
    if (fseek(ioStream, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}

int16_t isNameCharacter(unsigned char inCharacter) {
    return inCharacter >= 33 && inCharacter <= 126 ? 1 : 0;
}

} // namespace

int16_t master_IsValidName(const char *inName) {
    if (inName == nullptr)
        return 0;
    size_t length = strlen(inName);
    // The limits count the NUL, hence the + 1: a name of 1 character gives 2, one of 1023 gives
    // 1024.
    if (length + 1 < kMasterMinNameLength || length + 1 > kMasterMaxNameLength)
        return 0;
    for (size_t i = 0; i < length; i++)
        if (!isNameCharacter(static_cast<unsigned char>(inName[i])))
            return 0;
    return 1;
}

int16_t master_WriteCount(FILE *ioStream, int32_t inCount) {
    if (inCount < 0 || inCount > kMasterMaxSignals)
        return 0;
    return writeUnsigned(ioStream, static_cast<uint64_t>(inCount), 2);
}

int16_t master_WriteEntry(FILE *ioStream, int32_t inIndex, const char *inName) {
    // The index may saturate because master_ReadNames skips it and numbers the signals by their
    // order.
    uint64_t index = inIndex < 0 ? 0 : (inIndex > 65535 ? 65535 : inIndex);
    // Counting the NUL makes the fwrite below store it too. The name is not checked here.
    uint64_t length = strlen(inName) + 1;
    if (!writeUnsigned(ioStream, index, 2) || !writeUnsigned(ioStream, length, 4))
        return 0;
    return fwrite(inName, 1, length, ioStream) == length ? 1 : 0;
}

int16_t master_WriteDoubles(FILE *ioStream, const double *inValues, int32_t inCount) {
    for (int32_t i = 0; i < inCount; i++) {
        uint64_t bits;
        memcpy(&bits, &inValues[i], sizeof bits);
        if (!writeUnsigned(ioStream, bits, 8))
            return 0;
    }
    return 1;
}

int16_t master_ReadNames(FILE *ioStream, int16_t inSwapped, std::vector<std::string> &outNames) {
    outNames.clear();
    int16_t ok = 1;
    auto count = static_cast<int32_t>(readUnsigned(ioStream, 2, inSwapped, &ok));
    long rest = remainingBytes(ioStream);
    // Each entry takes at least its fixed bytes, which exposes most wrong byte orders early: a
    // count of 3 read in the wrong order is 768 and would need 4608 more bytes.
    if (!ok || rest < 0 || rest < static_cast<long>(count) * kEntryFixedBytes)
        return 0;
    std::string name;
    for (int32_t entry = 0; entry < count; entry++) {
        readUnsigned(ioStream, 2, inSwapped, &ok);
        auto length = static_cast<int32_t>(readUnsigned(ioStream, 4, inSwapped, &ok));
        rest -= kEntryFixedBytes;
        int32_t toCome = count - entry - 1;
        // What is left must hold this name and the fixed part of the entries to come: a length of
        // 5 with 2 entries to come needs 5 + 12 = 17 bytes. The test stands before the resize, so
        // a wild length allocates nothing.
        if (!ok || length < kMasterMinNameLength || length > kMasterMaxNameLength ||
            rest < static_cast<long>(length) + static_cast<long>(toCome) * kEntryFixedBytes)
            return 0;
        name.resize(length);
        if (fread(name.data(), 1, length, ioStream) != static_cast<size_t>(length))
            return 0;
        rest -= length;
        if (name[length - 1] != '\0')
            return 0;
        // Only the final NUL is dropped; one inside the name fails the character test below.
        name.pop_back();
        for (char character : name)
            if (!isNameCharacter(static_cast<unsigned char>(character)))
                return 0;
        outNames.push_back(name);
    }
    return 1;
}

int16_t master_ReadNamesAnyOrder(FILE *ioStream, std::vector<std::string> &outNames,
                                 int16_t *outSwapped) {
    long start = ftell(ioStream);
    if (start < 0)
        return 0;
    for (int16_t swapped = 0; swapped <= 1; swapped++) {
        // A failed attempt leaves the position anywhere in the header, so each one starts from the
        // saved position.
        if (fseek(ioStream, start, SEEK_SET) != 0)
            return 0;
        if (master_ReadNames(ioStream, swapped, outNames)) {
            *outSwapped = swapped;
            return 1;
        }
    }
    fseek(ioStream, start, SEEK_SET);
    outNames.clear();
    return 0;
}

int16_t master_ReadHeader(FILE *ioStream, const char *inWanted, int32_t *outCount,
                          int32_t *outPosition, int16_t inSwapped) {
    std::vector<std::string> names;
    if (!master_ReadNames(ioStream, inSwapped, names))
        return 0;
    *outCount = static_cast<int32_t>(names.size());
    *outPosition = -1;
    for (size_t i = 0; inWanted != nullptr && i < names.size(); i++) {
        if (strcasecmp(names[i].c_str(), inWanted) == 0) {
            *outPosition = static_cast<int32_t>(i);
            break;
        }
    }
    return 1;
}

int32_t master_ReadDoubles(FILE *ioStream, int32_t inCount, int16_t inSwapped, double *outBuffer) {
    int16_t ok = 1;
    for (int32_t i = 0; i < inCount; i++) {
        uint64_t bits = readUnsigned(ioStream, 8, inSwapped, &ok);
        // A short read ends the row: the i values before it are already in outBuffer.
        if (!ok)
            return i;
        memcpy(&outBuffer[i], &bits, sizeof bits);
    }
    return inCount;
}
