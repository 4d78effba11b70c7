// The format is told by the first bytes: "ICD_BLOCK" or "FREQ" (any case) begin the text forms;
// anything else is tried as binary in our byte order, then byte-swapped. Every count and length
// read from a file is checked against what the file can still hold before it is used.
#include "models/noise/spectrum_file.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

constexpr int32_t kNameSize = 1024; // longest signal name
constexpr int32_t kFreqTableNames = 10;
constexpr size_t kMagicSize = 9;

void report(const T_SpectrumFile &inFile, const char *inWhat) {
    KORVA_Error("instance %s: %s the file '%s'\n", inFile.mInstance, inWhat, inFile.mName);
}

// A relative name is taken from the netlist's folder; a name that does not exist as written
// may exist in another case.
std::string resolve(const char *inFile) {
    std::string path = platform_NormalizeSeparators(inFile);
    char circuit[KORVA_PATH_SIZE] = "";
    if (!path.empty() && !platform_IsSeparator(path[0]) && KORVA_GetCircuitPath(circuit) == 0 &&
        circuit[0] != '\0')
        path = platform_JoinPath(platform_ParentDir(circuit), path);
    std::string found;
    return platform_FindFileIgnoringCase(path.c_str(), found) ? found : path;
}

// A name of a text header matches the signal; the last match wins.
void matchName(const char *inName, const char *inSignal, int32_t inPosition, int32_t &ioIndex) {
    if (strcasecmp(inName, inSignal) == 0)
        ioIndex = inPosition;
}

// A whitespace-separated word of at most kNameSize characters; false at the end of the file or
// for a longer word.
bool readWord(FILE *ioFile, char (&outWord)[kNameSize + 1]) {
    if (fscanf(ioFile, "%1024s", outWord) != 1)
        return false;
    int next = fgetc(ioFile);
    if (next != EOF && !isspace(next))
        return false;
    return true;
}

off_t fileSize(FILE *ioFile) {
    if (fseeko(ioFile, 0, SEEK_END) != 0)
        return -1;
    off_t size = ftello(ioFile);
    rewind(ioFile);
    return size;
}

// "ICD_BLOCK", the count, the names.
bool readIcdHeader(T_SpectrumFile &ioFile, const char *inSignal, off_t inSize) {
    char word[kNameSize + 1];
    long count = 0;
    if (!readWord(ioFile.mFile, word) || fscanf(ioFile.mFile, "%ld", &count) != 1)
        return false;
    // Every name takes at least two bytes of the file.
    if (count < 1 || count > inSize / 2)
        return false;
    ioFile.mCount = static_cast<int32_t>(count);
    for (int32_t i = 0; i < ioFile.mCount; i++) {
        if (!readWord(ioFile.mFile, word))
            return false;
        matchName(word, inSignal, i, ioFile.mIndex);
    }
    return true;
}

// "FREQ" and up to ten names, to the end of the first line; names past the tenth are skipped
// with the rest of the line, so that the records still begin on the next one.
bool readFreqHeader(T_SpectrumFile &ioFile, const char *inSignal) {
    char word[kNameSize + 1];
    int32_t length = 0;
    bool first = true;
    ioFile.mCount = 0;
    for (;;) {
        int next = fgetc(ioFile.mFile);
        bool end = next == '\n' || next == EOF;
        if (!end && next != ' ' && next != '\t' && next != '\r') {
            if (length == kNameSize)
                return false;
            word[length++] = static_cast<char>(next);
            continue;
        }
        if (length > 0) {
            word[length] = '\0';
            length = 0;
            if (!first && ioFile.mCount < kFreqTableNames)
                matchName(word, inSignal, ioFile.mCount++, ioFile.mIndex);
            first = false;
        }
        if (end)
            break;
    }
    return ioFile.mCount > 0;
}

template <typename T> T swapped(T inValue) {
    T result;
    auto *from = reinterpret_cast<const unsigned char *>(&inValue);
    auto *to = reinterpret_cast<unsigned char *>(&result);
    for (size_t i = 0; i < sizeof(T); i++)
        to[i] = from[sizeof(T) - 1 - i];
    return result;
}

template <typename T> bool readBinary(FILE *ioFile, bool inSwap, T &outValue) {
    if (fread(&outValue, sizeof outValue, 1, ioFile) != 1)
        return false;
    if (inSwap)
        outValue = swapped(outValue);
    return true;
}

// The count (16-bit), then per signal a word, the name length (32-bit, with its final zero
// byte) and the name.
bool readBinaryHeader(T_SpectrumFile &ioFile, const char *inSignal, off_t inSize, bool inSwap) {
    rewind(ioFile.mFile);
    uint16_t count = 0;
    if (!readBinary(ioFile.mFile, inSwap, count) || count == 0)
        return false;
    off_t rest = inSize - 2;
    if (rest < static_cast<off_t>(count) * 6)
        return false;
    ioFile.mCount = count;
    ioFile.mIndex = -1;
    char name[kNameSize];
    for (int32_t i = 0; i < count; i++) {
        uint16_t unused = 0;
        uint32_t length = 0;
        if (!readBinary(ioFile.mFile, inSwap, unused) || !readBinary(ioFile.mFile, inSwap, length))
            return false;
        rest -= 6;
        if (length < 2 || length > static_cast<uint32_t>(kNameSize) ||
            rest < static_cast<off_t>(length) + static_cast<off_t>(count - 1 - i) * 6)
            return false;
        if (fread(name, 1, length, ioFile.mFile) != length)
            return false;
        rest -= length;
        for (uint32_t k = 0; k + 1 < length; k++) {
            auto byte = static_cast<unsigned char>(name[k]);
            if (byte <= 32 || byte == 127)
                return false;
        }
        if (name[length - 1] != '\0')
            return false;
        matchName(name, inSignal, i, ioFile.mIndex);
    }
    ioFile.mFormat = inSwap ? SPECTRUM_BINARY_SWAPPED : SPECTRUM_BINARY;
    return true;
}

bool readHeader(T_SpectrumFile &ioFile, const char *inPath, const char *inSignal) {
    char magic[kMagicSize + 1] = "";
    if (fread(magic, 1, kMagicSize, ioFile.mFile) != kMagicSize) {
        report(ioFile, "unable to read");
        return false;
    }
    for (char &c : magic)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (magic[0] != 'I')
        magic[4] = '\0';
    off_t size = fileSize(ioFile.mFile);
    bool icd = strcmp(magic, "ICD_BLOCK") == 0;
    if (icd || strcmp(magic, "FREQ") == 0) {
        fclose(ioFile.mFile);
        ioFile.mFile = fopen(inPath, "r");
        if (ioFile.mFile == nullptr) {
            report(ioFile, "unable to open");
            return false;
        }
        ioFile.mFormat = icd ? SPECTRUM_ICD_BLOCK : SPECTRUM_FREQ_TABLE;
        if (!(icd ? readIcdHeader(ioFile, inSignal, size) : readFreqHeader(ioFile, inSignal))) {
            report(ioFile, "reading");
            return false;
        }
        return true;
    }
    if (size < 0 || (!readBinaryHeader(ioFile, inSignal, size, false) &&
                     !readBinaryHeader(ioFile, inSignal, size, true))) {
        report(ioFile, "reading");
        return false;
    }
    return true;
}

} // namespace

bool spectrum_Open(const char *inInstance, const char *inFile, const char *inSignal,
                   bool inLogFrequency, T_SpectrumFile &outFile) {
    outFile = {nullptr, 0, -1, 0, 0, inInstance, inFile, inLogFrequency};
    std::string path = resolve(inFile);
    outFile.mFile = fopen(path.c_str(), "rb");
    if (outFile.mFile == nullptr) {
        report(outFile, "unable to open");
        return false;
    }
    if (!readHeader(outFile, path.c_str(), inSignal)) {
        spectrum_Close(outFile);
        return false;
    }
    if (outFile.mIndex < 0) {
        KORVA_Error("instance %s: unable to find the signal '%s'\n", inInstance, inSignal);
        spectrum_Close(outFile);
        return false;
    }
    outFile.mDataStart = ftello(outFile.mFile);
    return true;
}

void spectrum_Close(T_SpectrumFile &ioFile) {
    if (ioFile.mFile != nullptr)
        fclose(ioFile.mFile);
    ioFile.mFile = nullptr;
}

int32_t spectrum_ReadRecord(T_SpectrumFile &ioFile, double *outValue, double *outFrequency) {
    bool text = ioFile.mFormat == SPECTRUM_ICD_BLOCK || ioFile.mFormat == SPECTRUM_FREQ_TABLE;
    bool swap = ioFile.mFormat == SPECTRUM_BINARY_SWAPPED;
    for (int32_t i = 0; i <= ioFile.mCount; i++) {
        double number = 0.0;
        bool read = text ? fscanf(ioFile.mFile, "%le", &number) == 1
                         : readBinary(ioFile.mFile, swap, number);
        if (!read)
            return i;
        if (i == 0)
            *outFrequency = number;
        else if (i == ioFile.mIndex + 1)
            *outValue = number;
    }
    return ioFile.mCount + 1;
}

bool spectrum_ValueAt(T_SpectrumFile &ioFile, double inFrequency, double *outValue) {
    *outValue = 0.0;
    if (fseeko(ioFile.mFile, ioFile.mDataStart, SEEK_SET) != 0)
        return false;
    const int32_t whole = ioFile.mCount + 1;
    double fLow = 0.0, yLow = 0.0, fHigh = 0.0, yHigh = 0.0;
    if (spectrum_ReadRecord(ioFile, &yLow, &fLow) != whole)
        return false;
    // A first record at DC is skipped.
    if (fLow <= 0.0 && spectrum_ReadRecord(ioFile, &yLow, &fLow) != whole)
        return false;
    if (spectrum_ReadRecord(ioFile, &yHigh, &fHigh) != whole)
        return false;
    if (fHigh <= fLow) {
        KORVA_Error("instance %s: the frequency axis decreases\n", ioFile.mInstance);
        return false;
    }
    while (fHigh < inFrequency) {
        fLow = fHigh;
        yLow = yHigh;
        if (spectrum_ReadRecord(ioFile, &yHigh, &fHigh) != whole || fHigh <= fLow)
            return false;
    }
    if (fLow > inFrequency)
        return false;
    if (!ioFile.mLogFrequency) {
        *outValue = yLow + (yHigh - yLow) * (inFrequency - fLow) / (fHigh - fLow);
        return true;
    }
    if (fLow <= 0.0) {
        KORVA_Error("instance %s: negative of nul frequency not allowed with log scale\n",
                    ioFile.mInstance);
        return false;
    }
    *outValue = yLow + log(inFrequency / fLow) * (yHigh - yLow) / log(fHigh / fLow);
    return true;
}
