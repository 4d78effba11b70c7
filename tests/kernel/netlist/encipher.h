// The enciphering tool of the tests: writes a library file in the kernel's enciphered form.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/netlist/cipher.h"
#include "support/scratch.h"

// The cipher works in place on a copy, as the size and hash in the header are taken from the plain
// text.
inline std::string encipheredText(const std::string &inPlain, uint32_t inKey) {
    std::string data = inPlain;
    cipher_Apply(inKey, data.data(), data.size());
    std::string file(kCipherMagic, kCipherMagicSize);
    // The magic is followed by key, plain size and plain hash, unenciphered, four bytes each with
    // the lowest byte first: 0x5EC12E7 is stored as E7 12 EC 05.
    for (uint32_t word : {inKey, static_cast<uint32_t>(inPlain.size()),
                          cipher_Hash(inPlain.data(), inPlain.size())})
        for (int shift = 0; shift < 32; shift += 8)
            file += static_cast<char>((word >> shift) & 0xff);
    return file + data;
}

inline void writeEnciphered(const std::string &inPath, const std::string &inPlain,
                            uint32_t inKey = 0x5EC12E7u) {
    writeFile(inPath, encipheredText(inPlain, inKey));
}
