// Fuzz target: enciphered library files (".tkc", ".ldm") through the deciphering reader, then
// their plain text through the line reader as the library reader takes it. The first byte
// says whether the rest is a file as found (damaged headers, lengths, hashes) or a plain text
// to encipher first, so that the lines of well-formed files are reached too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/core/report.h"
#include "kernel/netlist/cipher.h"
#include "kernel/netlist/linereader.h"
#include "korva/messages.h"

// The reader's messages have no kernel to go to here.
void KORVA_Message(const char *, ...) {}
void KORVA_Error(const char *, ...) {}
void viewer_ErrorDialog(const char *, int32_t) {}

namespace {

void putWord(std::vector<uint8_t> &ioFile, uint32_t inWord) {
    for (int shift = 0; shift < 32; shift += 8)
        ioFile.push_back(static_cast<uint8_t>(inWord >> shift));
}

// The plain text enciphered with a key taken from its first bytes, as the encipherer writes it.
std::vector<uint8_t> encipher(const uint8_t *inPlain, size_t inSize) {
    uint32_t key = 0;
    memcpy(&key, inPlain, inSize < sizeof key ? inSize : sizeof key);
    std::vector<char> text(inPlain, inPlain + inSize);
    std::vector<uint8_t> file(kCipherMagic, kCipherMagic + kCipherMagicSize);
    putWord(file, key);
    putWord(file, static_cast<uint32_t>(text.size()));
    putWord(file, cipher_Hash(text.data(), text.size()));
    cipher_Apply(key, text.data(), text.size());
    file.insert(file.end(), text.begin(), text.end());
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    if (inSize < 2)
        return 0;
    std::vector<uint8_t> file = inData[0] & 1 ? encipher(inData + 1, inSize - 1)
                                              : std::vector<uint8_t>(inData + 1, inData + inSize);
    FILE *stream = fmemopen(file.data(), file.size(), "rb");
    if (stream == nullptr)
        return 0;
    char *plain = nullptr;
    FILE *text = cipher_OpenPlainText(stream, &plain);
    fclose(stream);
    if (text == nullptr)
        return 0;
    T_LineOrigin origin;
    netlist_BeginOrigin(&origin, "fuzz.tkc");
    char *line = nullptr;
    int32_t capacity = 0;
    while (netlist_ReadLine(text, &line, &capacity, 0, 0, -1, -1, &origin) == NETLIST_LINE_READ)
        ;
    free(line);
    fclose(text);
    free(plain);
    return 0;
}
