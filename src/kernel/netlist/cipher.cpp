/*
 * Turns an enciphered library file into a readable stream held in memory. cipher_OpenPlainText
 * checks the header, reads the body, runs cipher_Apply over it in place and compares cipher_Hash
 * of the result with the header's third word, so a wrong key or a damaged body gives null. The
 * stream reads straight from the malloc'ed buffer, which must outlive it.
 */
#include "kernel/netlist/cipher.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kStreamMix = 0x9E3779B9u;
constexpr uint32_t kHashBasis = 2166136261u;
constexpr uint32_t kHashPrime = 16777619u;
// Files larger than this are not taken for libraries.
constexpr uint32_t kMaximumLength = 256u * 1024u * 1024u;

// Assembles the word byte by byte, so the result does not depend on the host's byte order: 01 02
// 00 00 gives 513.
uint32_t cipherReadWord(const unsigned char *inBytes) {
    return static_cast<uint32_t>(inBytes[0]) | static_cast<uint32_t>(inBytes[1]) << 8 |
           static_cast<uint32_t>(inBytes[2]) << 16 | static_cast<uint32_t>(inBytes[3]) << 24;
}

} // namespace

void cipher_Apply(uint32_t inKey, char *ioData, size_t inSize) {
    // A xorshift generator; a zero state would stay zero.
    uint32_t state = inKey ^ kStreamMix;
    if (state == 0)
        state = kStreamMix;
    for (size_t i = 0; i < inSize; i++) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        ioData[i] = static_cast<char>(static_cast<unsigned char>(ioData[i]) ^ (state >> 24));
    }
}

uint32_t cipher_Hash(const char *inData, size_t inSize) {
    uint32_t hash = kHashBasis;
    for (size_t i = 0; i < inSize; i++) {
        hash ^= static_cast<unsigned char>(inData[i]);
        hash *= kHashPrime;
    }
    return hash;
}

FILE *cipher_OpenPlainText(FILE *ioFile, char **outPlain) {
    *outPlain = nullptr;
    unsigned char header[kCipherHeaderSize];
    if (fread(header, 1, sizeof header, ioFile) != sizeof header ||
        memcmp(header, kCipherMagic, kCipherMagicSize) != 0)
        return nullptr;
    uint32_t key = cipherReadWord(header + kCipherMagicSize);
    uint32_t length = cipherReadWord(header + kCipherMagicSize + 4);
    uint32_t hash = cipherReadWord(header + kCipherMagicSize + 8);
    if (length == 0 || length > kMaximumLength)
        return nullptr;
    char *plain = static_cast<char *>(malloc(length));
    if (plain == nullptr)
        return nullptr;
    // The length must be exactly what follows the header.
    bool whole = fread(plain, 1, length, ioFile) == length && fgetc(ioFile) == EOF;
    if (whole)
        cipher_Apply(key, plain, length);
    FILE *stream =
        whole && cipher_Hash(plain, length) == hash ? fmemopen(plain, length, "r") : nullptr;
    // One exit for a short body, trailing bytes, a hash mismatch and a failed fmemopen. The buffer
    // is freed here because outPlain is still null.
    if (stream == nullptr) {
        free(plain);
        return nullptr;
    }
    *outPlain = plain;
    return stream;
}
