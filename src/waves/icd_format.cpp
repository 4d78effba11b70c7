/*
 * Reads waveform text made of blocks, each a block word, a signal count, one name per line and
 * then rows of numbers, and passes it to a T_WaveSink. icd_IsIcdText tests the first line and
 * rewinds, so icd_Read can start from the same place. The first block's names go to the sink once;
 * later blocks must repeat them and merely continue the rows.
 */
#include "waves/icd_format.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char *kBlockWord = "ICD_BLOCK";

// The next blank-separated word, "" at the end of the file.
std::string readWord(FILE *ioStream) {
    int character;
    do {
        character = fgetc(ioStream);
    } while (character != EOF && isspace(character));
    std::string word;
    while (character != EOF && !isspace(character)) {
        word += static_cast<char>(character);
        character = fgetc(ioStream);
    }
    // The line end stays, so that a block line can be read to its end.
    if (character != EOF)
        ungetc(character, ioStream);
    return word;
}

// The count line and the name lines that follow a block line.
int16_t readBlockHeader(FILE *ioStream, std::vector<std::string> &outNames) {
    std::string line;
    wave_ReadLine(ioStream, line);
    short count;
    // A count of 0 is accepted and gives an empty name list.
    if (sscanf(line.c_str(), "%hd", &count) != 1 || count < 0)
        return 0;
    outNames.clear();
    for (short i = 0; i < count; i++) {
        bool read = wave_ReadLine(ioStream, line);
        // As large as the whole line with its terminator, so the unbounded %s cannot overrun it.
        // Only the first word of the line becomes the name.
        std::vector<char> word(line.size() + 1);
        if (!read || sscanf(line.c_str(), "%s", word.data()) != 1)
            return 0;
        outNames.emplace_back(word.data());
    }
    return 1;
}

// The order must agree as well, because the values of a row are matched to names by position.
int16_t sameNames(const std::vector<std::string> &inA, const std::vector<std::string> &inB) {
    if (inA.size() != inB.size())
        return 0;
    for (size_t i = 0; i < inA.size(); i++)
        if (strcasecmp(inA[i].c_str(), inB[i].c_str()) != 0)
            return 0;
    return 1;
}

} // namespace

int16_t icd_ParseNumber(const char *inText, double *outValue) {
    char *rest;
    double value = strtod(inText, &rest);
    if (rest == inText)
        return 0;
    // Tested before the single letters, or "10meg" would be read as 10 milli. What follows a
    // suffix is ignored, so "5pF" is 5e-12, and an unknown letter leaves the number unscaled.
    if (strncasecmp(rest, "meg", 3) == 0) {
        value *= 1e6;
    } else {
        switch (tolower(static_cast<unsigned char>(*rest))) {
        case 'a':
            value *= 1e-18;
            break;
        case 'f':
            value *= 1e-15;
            break;
        case 'p':
            value *= 1e-12;
            break;
        case 'n':
            value *= 1e-9;
            break;
        case 'u':
            value *= 1e-6;
            break;
        case 'm':
            value *= 1e-3;
            break;
        case 'k':
            value *= 1e3;
            break;
        case 'g':
            value *= 1e9;
            break;
        case 't':
            value *= 1e12;
            break;
        default:
            break;
        }
    }
    *outValue = value;
    return 1;
}

int16_t icd_IsIcdText(FILE *ioStream) {
    // Needs a seekable stream, as the position is put back after the look at the line.
    long start = ftell(ioStream);
    std::string line;
    wave_ReadLine(ioStream, line);
    fseek(ioStream, start, SEEK_SET);
    return strcasecmp(line.c_str(), kBlockWord) == 0 ? 1 : 0;
}

int16_t icd_Read(FILE *ioStream, const char *inPath, T_WaveSink &ioSink) {
    std::string line;
    wave_ReadLine(ioStream, line);
    std::vector<std::string> names;
    if (strcasecmp(line.c_str(), kBlockWord) != 0 || !readBlockHeader(ioStream, names)) {
        ioSink.note(T_WaveNote::kFailure, wave_Format("Invalid ICD header in file '%s'", inPath));
        return 0;
    }
    if (!ioSink.header(names, 0))
        return 0;
    // Element 0 is the x value and the signals follow, so 3 names make rows of 4 numbers. Words
    // are read across line ends, so a row may span lines.
    std::vector<double> row(names.size() + 1);
    int32_t rowNumber = 0;
    for (;;) {
        std::string word = readWord(ioStream);
        // The end of the file is a success only here, between rows; inside a row it is a missing
        // number.
        if (word.empty())
            return 1;
        if (strcasecmp(word.c_str(), kBlockWord) == 0) {
            std::vector<std::string> blockNames;
            // readWord left the line end in the stream. Without this read, readBlockHeader would
            // take the rest of the block line for the count line.
            wave_ReadLine(ioStream, line);
            if (!readBlockHeader(ioStream, blockNames) || !sameNames(names, blockNames)) {
                ioSink.note(T_WaveNote::kFailure,
                            wave_Format("ICD block with other signals in file '%s'", inPath));
                return 0;
            }
            continue;
        }
        rowNumber++;
        for (size_t i = 0; i < row.size(); i++) {
            // The first number is the word already read to check for a block line.
            if (i > 0)
                word = readWord(ioStream);
            if (word.empty() || !icd_ParseNumber(word.c_str(), &row[i])) {
                ioSink.note(T_WaveNote::kFailure,
                            wave_Format("Missing or unreadable number in row %d of file '%s'",
                                        rowNumber, inPath));
                return 0;
            }
        }
        if (!ioSink.row(row[0], row.data() + 1, nullptr))
            return 0;
    }
}
