/*
 * Converts waveform files of four formats into result files on disk. Three of them go through
 * convert, which opens both files and hands them to a reader that feeds a T_MasterWriter, first
 * the header and then the rows. CSDF input takes another route: WAVES_ReadCsdfFile gets the path
 * and calls back csdfHeader and csdfPoint, which share a T_CsdfConversion. The output is created
 * or emptied before any input is parsed, so its content counts only when the result is nonzero.
 */
#include "kernel/results/convert.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/report.h"
#include "kernel/core/text.h"
#include "korva/messages.h"
#include "waves/icd_format.h"
#include "waves/master_format.h"
#include "waves/spice_raw.h"
#include "waves/waves.h"

namespace {

// Writes what a parser reads as a master file; entry indexes count from inFirstIndex.
class T_MasterWriter : public T_WaveSink {
public:
    T_MasterWriter(FILE *ioOutput, int32_t inFirstIndex, bool inShowNotes)
        : mOutput(ioOutput), mFirstIndex(inFirstIndex), mShowNotes(inShowNotes) {}

    // Has to come before the first row, because mCount set here tells row how many values to
    // write.
    int16_t header(const std::vector<std::string> &inNames, int16_t) override {
        mCount = static_cast<int32_t>(inNames.size());
        if (!master_WriteCount(mOutput, mCount))
            return 0;
        for (int32_t i = 0; i < mCount; i++)
            if (!master_WriteEntry(mOutput, mFirstIndex + i, inNames[i].c_str()))
                return 0;
        return 1;
    }
    // Values are not interleaved: the abscissa comes first, then all real parts, then all
    // imaginary parts. Two complex signals thus take 1 + 2 + 2 = 5 doubles.
    int16_t row(double inX, const double *inReal, const double *inImaginary) override {
        return master_WriteDoubles(mOutput, &inX, 1) &&
               master_WriteDoubles(mOutput, inReal, mCount) &&
               (inImaginary == nullptr || master_WriteDoubles(mOutput, inImaginary, mCount));
    }
    void note(T_WaveNote, const std::string &inText) override {
        if (mShowNotes)
            KORVA_MessageBox(0, "%s", inText.c_str());
    }

private:
    FILE *mOutput;
    int32_t mFirstIndex;
    bool mShowNotes;
    int32_t mCount = 0;
};

FILE *openOrTell(const char *inPath, const char *inMode) {
    FILE *stream = fopen(inPath, inMode);
    if (stream == nullptr)
        viewer_ErrorDialog(inPath, VIEWER_TEXT_FILE_OPEN);
    return stream;
}

// Opens both files and runs the conversion on them.
template <typename F>
int16_t convert(const char *inPath, const char *inInputMode, const char *inOutputPath,
                F inConversion) {
    FILE *input = openOrTell(inPath, inInputMode);
    if (input == nullptr)
        return 0;
    FILE *output = openOrTell(inOutputPath, "wb");
    if (output == nullptr) {
        fclose(input);
        return 0;
    }
    int16_t result = inConversion(input, output);
    fclose(input);
    // Buffered data may reach the disk only on closing, so a full disk can show up here after a
    // conversion that seemed to succeed.
    if (fclose(output) != 0)
        result = 0;
    return result;
}

// Column text: a line of column names, the abscissa first, then rows of numbers up to an empty
// line or the end of the file.
int16_t convertColumns(FILE *ioInput, FILE *ioOutput) {
    std::string line;
    bool read;
    while ((read = wave_ReadLine(ioInput, line)) && wave_IsBlank(line)) {
    }
    if (!read)
        return 0;
    // Signal names keep the case they are written in.
    T_NetlistWord *words = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int16_t split = netlist_SplitLineExpandBuses(line.c_str(), 1, &words, &capacity, &count);
    std::vector<std::string> names;
    // Word 0 names the abscissa and is left out, so the writer's entries start at 1 with the first
    // signal.
    for (int32_t i = 1; split && i < count; i++)
        names.emplace_back(words[i]);
    // The names were copied into strings above, so the word array can go before either return.
    free(words);
    if (!split || count == 0)
        return 0;
    T_MasterWriter writer(ioOutput, 1, false);
    if (!writer.header(names, 0))
        return 0;
    std::vector<double> row;
    bool started = false;
    while (wave_ReadLine(ioInput, line)) {
        // Empty lines between the names and the first numbers are skipped; after that an empty
        // line ends the data and the rest of the file is ignored.
        if (wave_IsBlank(line)) {
            if (!started)
                continue;
            break;
        }
        started = true;
        const char *at = line.c_str();
        double value;
        int used;
        // %n stores the characters consumed and is not counted in the return value, so 1 means
        // that a number was read.
        while (sscanf(at, "%le%n", &value, &used) == 1) {
            row.push_back(value);
            at += used;
            // A row is complete by its count of numbers, not at the line end. With two signals it
            // takes three, so "0 1 2 1 3 4" on one line gives two rows, and a row may also run
            // over several lines.
            if (row.size() == names.size() + 1) {
                if (!writer.row(row[0], row.data() + 1, nullptr))
                    return 0;
                row.clear();
            }
        }
        // Scanning stopped at something that is not a number, which fails the whole conversion.
        if (!wave_IsBlank(at))
            return 0;
    }
    // Numbers left over here mean that the last row was cut short.
    return row.empty() ? 1 : 0;
}

struct T_CsdfConversion {
    FILE *mOutput;
    int16_t mComplex;
};

// Records whether the data is complex, which csdfPoint needs to pick the body layout matching this
// header.
int16_t csdfHeader(int32_t inCount, const char *const *inNames, int32_t, int16_t inDataType,
                   void *ioUser, char *outError, int32_t inErrorSize) {
    auto *conversion = static_cast<T_CsdfConversion *>(ioUser);
    conversion->mComplex = inDataType == 1;
    return conversion->mComplex ? WAVES_WriteComplexHeader(conversion->mOutput, inNames, inCount,
                                                           outError, inErrorSize)
                                : WAVES_WriteRealHeader(conversion->mOutput, inNames, inCount,
                                                        outError, inErrorSize);
}

int16_t csdfPoint(int32_t inCount, int32_t, double inX, const double *inValues,
                  const double *inImaginary, void *ioUser, char *outError, int32_t inErrorSize) {
    auto *conversion = static_cast<T_CsdfConversion *>(ioUser);
    return conversion->mComplex
               ? WAVES_WriteComplexBody(conversion->mOutput, inCount, inX, inValues, inImaginary,
                                        outError, inErrorSize)
               : WAVES_WriteRealBody(conversion->mOutput, inCount, inX, inValues, outError,
                                     inErrorSize);
}

// Nothing is left to write at the end; the caller closes the output.
int16_t csdfEnd(int32_t, int32_t, void *, char *, int32_t) {
    return 1;
}

} // namespace

int16_t waveform_ConvertIcdText(const char *inPath, const char *inOutputPath) {
    return convert(inPath, "r", inOutputPath, [inPath](FILE *ioInput, FILE *ioOutput) {
        T_MasterWriter writer(ioOutput, 0, false);
        return icd_Read(ioInput, inPath, writer);
    });
}

int16_t waveform_ConvertColumnText(const char *inPath, const char *inOutputPath) {
    return convert(inPath, "r", inOutputPath, convertColumns);
}

// The kind is preset before the files are opened, so the caller finds a value there even when
// opening fails.
int16_t waveform_ConvertSpiceRaw(const char *inPath, const char *inOutputPath, int32_t *outKind) {
    *outKind = 5;
    return convert(inPath, "rb", inOutputPath, [inPath, outKind](FILE *ioInput, FILE *ioOutput) {
        T_MasterWriter writer(ioOutput, 0, true);
        return spiceraw_Read(ioInput, inPath, writer, outKind);
    });
}

// When the output cannot be opened the user gets a dialog and outMessage stays untouched; it is
// handed only to the CSDF reader.
int16_t waveform_ConvertCsdfFile(const char *inPath, const char *inOutputPath, char *outMessage,
                                 int32_t inMessageSize) {
    FILE *output = openOrTell(inOutputPath, "wb");
    if (output == nullptr)
        return 0;
    T_CsdfConversion conversion{output, 0};
    int16_t result = WAVES_ReadCsdfFile(inPath, csdfHeader, csdfPoint, csdfEnd, &conversion,
                                        outMessage, inMessageSize);
    if (fclose(output) != 0)
        result = 0;
    return result;
}
