// Enciphered library files (".tkc" sub-circuits, ".ldm" models). The file holds the magic
// "KORVAENC", then three little-endian 32-bit words (key, length of the plain text, FNV-1a
// hash of the plain text), then the plain text combined with the key's stream. The plain text
// is only ever held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr char kCipherMagic[] = "KORVAENC";
constexpr size_t kCipherMagicSize = sizeof kCipherMagic - 1;
constexpr size_t kCipherHeaderSize = kCipherMagicSize + 12;

// Combines the data with the key's stream; applying it twice gives the data back.
void cipher_Apply(uint32_t inKey, char *ioData, size_t inSize);
uint32_t cipher_Hash(const char *inData, size_t inSize);

// The plain text of an open enciphered file as a stream of its own, null when the file is not
// a well-formed enciphered file or memory is exhausted. The text's buffer comes back in
// outPlain: free it after closing the stream.
FILE *cipher_OpenPlainText(FILE *ioFile, char **outPlain);
