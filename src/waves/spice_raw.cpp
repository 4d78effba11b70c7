/*
 * Walks a raw file line by line, collects the header of a plot in members and, at its Values or
 * Binary line, passes the points to the sink as rows. T_RawReader::read drives this: readVariables
 * takes the names, beginValues announces them to the sink for the first plot and compares them for
 * later ones, and readPoints consumes the points from the same stream. The loop then goes on with
 * the next header. The bits in mSeen enforce the order of the header lines. The plot-name
 * functions map between names and analysis kinds.
 */
#include "waves/spice_raw.h"

#include <cctype>
#include <cstring>
#include <new>
#include <strings.h>

#include "waves/master_format.h"

namespace {

struct T_PlotName {
    const char *mKey; // looked for in the plot name, without regard to case
    int32_t mKind;
};

// In this order: "transient" wins over "ac", "power-up" over "op".
constexpr T_PlotName kPlotKinds[] = {
    {"transient", 5}, {"power-up", 2}, {"math", 7}, {"op", 5},   {"dc", 3},
    {"d.c.", 3},      {"transfer", 3}, {"ac", 4},   {"a.c.", 4}, {"noise", 6},
};

// Written plot names, by analysis kind.
constexpr const char *kPlotNames[] = {"transient", "transient", "power-up", "dc transfer",
                                      "acan",      "transient", "noise",    "math"};

// Lines holding one of these are passed over without the note that reports an unknown line.
const char *kIgnoredKeys[] = {"Title:",
                              "title:",
                              "Date:",
                              "date:",
                              "Command:",
                              "command:",
                              "Option:",
                              "option:",
                              "Dimensions:",
                              "dimensions:",
                              "Temperature",
                              "temperature",
                              "Input deck file name",
                              "Sweepvar",
                              "sweepvar",
                              "Sweepmode",
                              "sweepmode",
                              "Source",
                              "source",
                              "Version",
                              "version"};

bool hasKey(const char *inLine, const char *inCapitalised, const char *inLower) {
    return strstr(inLine, inCapitalised) != nullptr || strstr(inLine, inLower) != nullptr;
}

bool containsNoCase(const char *inText, const char *inKey) {
    size_t length = strlen(inKey);
    for (const char *p = inText; *p != '\0'; p++)
        if (strncasecmp(p, inKey, length) == 0)
            return true;
    return false;
}

// Serves a single read of one file. It neither opens nor closes the stream, and the path and the
// sink must outlive it.
class T_RawReader {
public:
    T_RawReader(FILE *ioStream, const char *inPath, T_WaveSink &ioSink)
        : mStream(ioStream), mPath(inPath), mSink(ioSink) {}

    int16_t read(int32_t *outKind);

private:
    FILE *mStream;
    const char *mPath;
    T_WaveSink &mSink;

    // The header lines of the plot being read: each once, the counts before the names.
    enum : int32_t { kCount = 1, kPoints = 2, kNames = 4 };
    // Cleared after each plot, which forces the next one to state its counts and names again.
    int32_t mSeen = 0;
    int32_t mVariables = 0;
    // 0 means that the number is not known and the points run to the end of the file.
    long mPoints = 0;
    // A plot without a Flags line counts as complex.
    int16_t mComplex = 1;
    int32_t mPlotKind = 5;
    std::vector<std::string> mNames;

    // The file.
    int32_t mPlots = 0;
    int16_t mFileComplex = 0;
    // Taken from the first plot; later plots must match it exactly, order and case included.
    std::vector<std::string> mFileNames;

    int16_t fail(const std::string &inText) {
        mSink.note(T_WaveNote::kFailure, inText);
        return 0;
    }
    int16_t invalidHeader(const char *inDetail) {
        return fail(wave_Format("Invalid header in file '%s'%s", mPath, inDetail));
    }
    int16_t readVariables(const char *inRest);
    int16_t beginValues();
    // 1 when the plot was read, 0 on failure, -1 when the file ended inside a point.
    int16_t readPoints(bool inAscii);
};

// Leaves mVariables - 1 names in mNames, because the abscissa is counted but its name is not kept.
// With a count of 4 the lines read here must carry the indices 1, 2 and 3.
int16_t T_RawReader::readVariables(const char *inRest) {
    std::string line;
    // The abscissa comes first, on the same line or on the next.
    if (wave_IsBlank(inRest) && !wave_ReadLine(mStream, line))
        return invalidHeader(" (unable to read var definition)");
    mNames.clear();
    for (int32_t expected = 1; expected < mVariables; expected++) {
        if (!wave_ReadLine(mStream, line))
            return invalidHeader(" (unable to read var definition)");
        // As long as the whole line plus a NUL, so %s has room for whatever word the line holds.
        std::vector<char> name(line.size() + 1);
        short index;
        if (sscanf(line.c_str(), "%hd %s", &index, name.data()) < 2)
            return invalidHeader(" (unable to read var index and name)");
        if (index != expected)
            return fail(wave_Format("Invalid header in file '%s' (invalid var index %d, "
                                    "expected %d)",
                                    mPath, static_cast<int>(index), expected));
        mNames.emplace_back(name.data());
    }
    return 1;
}

int16_t T_RawReader::beginValues() {
    // Complex data is small signal whatever the plot name said.
    if (mComplex)
        mPlotKind = 4;
    if (mPlots == 0) {
        mFileNames = mNames;
        mFileComplex = mComplex;
        if (!mSink.header(mNames, mComplex))
            return 0;
    } else if (mNames != mFileNames || mComplex != mFileComplex) {
        return fail(wave_Format("Plot %d of file '%s' has other variables than the first",
                                mPlots + 1, mPath));
    }
    mPlots++;
    return 1;
}

// Reads a point as one flat array and splits it for the sink, which wants real and imaginary parts
// apart. For two complex variables the array holds x real, x imaginary, value real, value
// imaginary.
int16_t T_RawReader::readPoints(bool inAscii) {
    int32_t width = mComplex ? 2 : 1;
    std::vector<double> point(static_cast<size_t>(mVariables) * width);
    std::vector<double> real(mVariables), imaginary(mVariables);
    // With a count of 0 the loop has no end of its own: it runs until a read fails, which returns
    // -1, or until the sink refuses a row.
    for (long p = 0; mPoints == 0 || p < mPoints; p++) {
        if (inAscii) {
            // The point number only has to be there; its value is not used.
            long number;
            if (fscanf(mStream, " %ld", &number) != 1)
                return -1;
            for (int32_t v = 0; v < mVariables; v++) {
                int got = mComplex ? fscanf(mStream, " %le,%le", &point[2 * v], &point[2 * v + 1])
                                   : fscanf(mStream, " %le", &point[v]);
                // fscanf returns the number of values converted, so a complex value without its
                // second part ends the read here.
                if (got != width)
                    return -1;
            }
        } else if (master_ReadDoubles(mStream, static_cast<int32_t>(point.size()), 0,
                                      point.data()) != static_cast<int32_t>(point.size())) {
            // The abscissa is stored like any other variable, so a binary point of 3 complex
            // variables is 6 doubles, or 48 bytes.
            return -1;
        }
        for (int32_t v = 0; v < mVariables; v++) {
            real[v] = point[v * width];
            imaginary[v] = mComplex ? point[v * width + 1] : 0.0;
        }
        // Element 0 is the abscissa, of which only the real part is used; the signals start at
        // element 1.
        if (!mSink.row(real[0], real.data() + 1, mComplex ? imaginary.data() + 1 : nullptr))
            return 0;
    }
    return 1;
}

int16_t T_RawReader::read(int32_t *outKind) {
    std::string line;
    while (wave_ReadLine(mStream, line)) {
        const char *text = line.c_str();
        // Tested first because hasKey finds a key anywhere in the line: a title that contains
        // "Flags:" must not be taken for a flags line.
        if (hasKey(text, "Title:", "title:") || hasKey(text, "Date:", "date:")) {
            continue;
        } else if (hasKey(text, "Plotname:", "plotname:")) {
            // The key that matched contains a colon, so strchr finds one.
            mPlotKind = spiceraw_KindOfPlotName(strchr(text, ':') + 1);
        } else if (hasKey(text, "Flags:", "flags:")) {
            if (strstr(text, "real") != nullptr)
                mComplex = 0;
            // Tested second, so "complex" wins on a line that holds both words.
            if (strstr(text, "complex") != nullptr)
                mComplex = 1;
        } else if (hasKey(text, "No. Variables:", "no. variables:")) {
            // Refuses a second count, and a count that comes after the names were read with an
            // earlier one.
            if (mSeen & (kCount | kNames))
                return invalidHeader("");
            mSeen |= kCount;
            // Skips everything up to the first digit; without one, sscanf gets an empty text and
            // the line is refused.
            const char *digit = text + strcspn(text, "0123456789");
            short count;
            if (sscanf(digit, "%hd", &count) != 1 || count < 1)
                return fail(wave_Format("Unknown number of variables in file '%s'", mPath));
            mVariables = count;
        } else if (hasKey(text, "No. Points:", "no. points:")) {
            if (mSeen & (kPoints | kNames))
                return invalidHeader("");
            mSeen |= kPoints;
            if (sscanf(strchr(text, ':') + 1, "%ld", &mPoints) != 1 || mPoints < 0)
                return fail(wave_Format("Unknown number of points in file '%s'", mPath));
        } else if (hasKey(text, "Variables:", "variables:")) {
            // Equality demands both counts and also that no names were read yet for this plot.
            if (mSeen != (kCount | kPoints))
                return invalidHeader("");
            mSeen |= kNames;
            if (!readVariables(strchr(text, ':') + 1))
                return 0;
        } else if (hasKey(text, "Values:", "values:") || hasKey(text, "Binary:", "binary:")) {
            // Every plot declares its own variables: the rows are read by its count.
            if (mSeen != (kCount | kPoints | kNames))
                return invalidHeader("");
            if (!beginValues())
                return 0;
            *outKind = mPlotKind;
            // The first letter of the line decides between text and binary points.
            int16_t status = readPoints(text[0] == 'v' || text[0] == 'V');
            if (status < 0) {
                mSink.note(T_WaveNote::kTruncated, wave_Format("File '%s' is truncated", mPath));
                // Still a success: the complete rows before the cut have reached the sink.
                return 1;
            }
            if (status == 0)
                return 0;
            // Back to the defaults for the next plot. The counts and names need no reset, since
            // mSeen makes the next header supply them. The line end that fscanf leaves after the
            // last text point comes back as a blank line and is skipped.
            mSeen = 0;
            mComplex = 1;
            mPlotKind = 5;
        } else if (!wave_IsBlank(line)) {
            bool ignored = false;
            for (const char *key : kIgnoredKeys)
                ignored = ignored || strstr(text, key) != nullptr;
            if (!ignored)
                mSink.note(T_WaveNote::kInformation,
                           wave_Format("Unknown line in file '%s': %s", mPath, text));
        }
    }
    // Reaching the end is fine once one plot was read, even if further header lines followed it.
    return mPlots > 0 ? 1 : invalidHeader("");
}

} // namespace

// The order of the table decides, not the position in the text: "AC transfer" gives 3, because
// "transfer" stands before "ac".
int32_t spiceraw_KindOfPlotName(const char *inPlotName) {
    for (const T_PlotName &entry : kPlotKinds)
        if (containsNoCase(inPlotName, entry.mKey))
            return entry.mKind;
    return 5;
}

// A kind outside the table is written as transient.
const char *spiceraw_PlotName(int32_t inKind) {
    if (inKind < 0 || inKind >= static_cast<int32_t>(std::size(kPlotNames)))
        return kPlotNames[5];
    return kPlotNames[inKind];
}

int16_t spiceraw_Read(FILE *ioStream, const char *inPath, T_WaveSink &ioSink, int32_t *outKind) {
    *outKind = 5;
    // Turns a failed allocation, also one inside the sink, into a note and a 0.
    try {
        T_RawReader reader(ioStream, inPath, ioSink);
        return reader.read(outKind);
    } catch (const std::bad_alloc &) {
        ioSink.note(T_WaveNote::kFailure, "Not enough memory");
        return 0;
    }
}
