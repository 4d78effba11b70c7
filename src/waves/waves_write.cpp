// Writers of the master, ICD, DAT and SPICE3 formats.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "waves/master_format.h"
#include "waves/waves_internal.h"

namespace {

// Writes signal names and points to a stream that the caller opens and closes, as binary master
// rows, ICD or DAT text columns, or SPICE3 plots. Each function returns 1, or 0 with a reason in
// the error buffer. Master, ICD and DAT output keeps no state between calls, so the caller must
// pass the same signal count to the header and to each body. A SPICE3 plot needs
// WAVES_WriteSpiHeader, then one body call per point, then WAVES_WriteSpiEnd; the
// T_WavesSpiDescription carries the variable count, the points so far and the place of the points
// field between them.
constexpr int kPointsFieldWidth = 12;

int32_t clampDigits(int32_t inDigits) {
    // Out-of-range requests are adjusted, not refused: 0 gives 1 digit and 20 gives 12.
    return inDigits < 1 ? 1 : (inDigits > 12 ? 12 : inDigits);
}

// Width of a number written with the given digits after the point ("-1.234e-05").
int32_t numberWidth(int32_t inDigits) {
    // The 8 covers sign, leading digit, point and an exponent of up to five characters. With 3
    // digits the width is 11, which just fits "-1.234e-105".
    return clampDigits(inDigits) + 8;
}

// Reports errno, so it must directly follow the failed write. It returns 0 so that callers can
// return its result.
int16_t writeFailed(char *outError, int32_t inErrorSize) {
    waves_SetError(outError, inErrorSize, "unable to write (%s)", strerror(errno));
    return 0;
}

// Also clears the error text, so a public function calls it before anything that may set a reason.
int16_t checkStream(FILE *ioStream, char *outError, int32_t inErrorSize) {
    waves_ClearError(outError, inErrorSize);
    if (ioStream != nullptr)
        return 1;
    waves_SetError(outError, inErrorSize, "no output stream");
    return 0;
}

int16_t writeMasterHeader(FILE *ioStream, const char *const *inNames, int32_t inCount,
                          char *outError, int32_t inErrorSize) {
    if (!checkStream(ioStream, outError, inErrorSize))
        return 0;
    if (inCount < 0 || inCount > kMasterMaxSignals) {
        waves_SetError(outError, inErrorSize,
                       "%d signals are too many for a master trace file (at most %d)", inCount,
                       kMasterMaxSignals);
        return 0;
    }
    // All names are checked before the first byte goes out, so an invalid one leaves the stream
    // untouched.
    for (int32_t i = 0; i < inCount; i++) {
        if (!master_IsValidName(inNames[i])) {
            waves_SetError(outError, inErrorSize, "invalid signal name '%s'", inNames[i]);
            return 0;
        }
    }
    if (!master_WriteCount(ioStream, inCount))
        return writeFailed(outError, inErrorSize);
    for (int32_t i = 0; i < inCount; i++)
        if (!master_WriteEntry(ioStream, i, inNames[i]))
            return writeFailed(outError, inErrorSize);
    return 1;
}

// The variable type that SPICE3 readers expect for a name.
const char *spiceType(const char *inName, bool inAbscissa) {
    // An abscissa must match exactly, in lower case; "Time" becomes "notype".
    if (inAbscissa)
        return strcmp(inName, "time") == 0        ? "time"
               : strcmp(inName, "frequency") == 0 ? "frequency"
                                                  : "notype";
    const char *open = strchr(inName, '(');
    if ((inName[0] == 'I' || inName[0] == 'i') && open != nullptr && open - inName <= 3)
        return "current";
    if ((inName[0] == 'V' || inName[0] == 'v') && open == inName + 1)
        return "voltage";
    return "notype";
}

int16_t checkPlot(int32_t inCount, const T_WavesSpiDescription *inDescription, char *outError,
                  int32_t inErrorSize) {
    // mVariables counts the abscissa as well, so a plot of 3 signals holds 4. WAVES_WriteSpiEnd
    // sets it to 0, which makes this check refuse further points until a new header is written.
    if (inDescription == nullptr || inDescription->mVariables != inCount + 1) {
        waves_SetError(outError, inErrorSize, "point of %d signals outside a plot of %d", inCount,
                       inDescription == nullptr ? 0 : inDescription->mVariables - 1);
        return 0;
    }
    return 1;
}

} // namespace

int16_t WAVES_WriteRealHeader(FILE *ioStream, const char *const *inNames, int32_t inCount,
                              char *outError, int32_t inErrorSize) {
    return writeMasterHeader(ioStream, inNames, inCount, outError, inErrorSize);
}

// The header is the same as for real data and holds no complex flag. Readers here go by the ".amf"
// extension, so the caller has to name the file accordingly.
int16_t WAVES_WriteComplexHeader(FILE *ioStream, const char *const *inNames, int32_t inCount,
                                 char *outError, int32_t inErrorSize) {
    return writeMasterHeader(ioStream, inNames, inCount, outError, inErrorSize);
}

int16_t WAVES_WriteRealBody(FILE *ioStream, int32_t inCount, double inX, const double *inValues,
                            char *outError, int32_t inErrorSize) {
    if (!checkStream(ioStream, outError, inErrorSize))
        return 0;
    if (!master_WriteDoubles(ioStream, &inX, 1) ||
        !master_WriteDoubles(ioStream, inValues, inCount))
        return writeFailed(outError, inErrorSize);
    return 1;
}

int16_t WAVES_WriteComplexBody(FILE *ioStream, int32_t inCount, double inX, const double *inReal,
                               const double *inImaginary, char *outError, int32_t inErrorSize) {
    // Writes the abscissa and the real parts and checks the stream; the imaginary parts then
    // follow as one block. Two signals give x, r1, r2, i1, i2, the order that waves_ReadMasterRows
    // expects.
    if (!WAVES_WriteRealBody(ioStream, inCount, inX, inReal, outError, inErrorSize))
        return 0;
    if (!master_WriteDoubles(ioStream, inImaginary, inCount))
        return writeFailed(outError, inErrorSize);
    return 1;
}

int16_t WAVES_WriteICDHeader(FILE *ioStream, const char *const *inNames, int32_t inCount,
                             char *outError, int32_t inErrorSize) {
    if (!checkStream(ioStream, outError, inErrorSize))
        return 0;
    fprintf(ioStream, "ICD_block\n%d\n", inCount);
    for (int32_t i = 0; i < inCount; i++)
        fprintf(ioStream, "%s\n", inNames[i]);
    // The stream's error flag stays set once a write fails, so one test at the end covers all the
    // prints above.
    return ferror(ioStream) ? writeFailed(outError, inErrorSize) : 1;
}

int16_t WAVES_WriteICDBody(FILE *ioStream, int32_t inCount, double inX, const double *inValues,
                           int32_t inDigits, char *outError, int32_t inErrorSize) {
    if (!checkStream(ioStream, outError, inErrorSize))
        return 0;
    // Width and digits come from the same clamped value, so the columns stay aligned for any
    // inDigits.
    int32_t width = numberWidth(inDigits);
    int32_t digits = clampDigits(inDigits);
    fprintf(ioStream, "%*.*e ", width, digits, inX);
    for (int32_t i = 0; i < inCount; i++)
        fprintf(ioStream, "%*.*e ", width, digits, inValues[i]);
    fputc('\n', ioStream);
    return ferror(ioStream) ? writeFailed(outError, inErrorSize) : 1;
}

int16_t WAVES_WriteDATHeader(FILE *ioStream, const char *const *inNames, int32_t inCount,
                             int32_t inDigits, const char *inAbscissa, char *outError,
                             int32_t inErrorSize) {
    if (!checkStream(ioStream, outError, inErrorSize))
        return 0;
    // Each name heads its column of WAVES_WriteICDBody numbers.
    int32_t width = numberWidth(inDigits);
    // Pass the same inDigits as to WAVES_WriteICDBody, or names and numbers will not line up. The
    // width is a minimum: a longer name is printed whole and pushes the following ones to the
    // right.
    fprintf(ioStream, "%-*s ", width, inAbscissa != nullptr ? inAbscissa : "XXXX");
    for (int32_t i = 0; i < inCount; i++)
        fprintf(ioStream, "%-*s ", width, inNames[i]);
    fputs("\n\n", ioStream);
    return ferror(ioStream) ? writeFailed(outError, inErrorSize) : 1;
}

int16_t WAVES_WriteSpiHeader(FILE *ioStream, const char *const *inNames, int32_t inCount,
                             T_WavesSpiDescription *ioDescription, char *outError,
                             int32_t inErrorSize) {
    if (!checkStream(ioStream, outError, inErrorSize))
        return 0;
    // Only the plot name is required; title, date and abscissa have defaults below.
    if (ioDescription == nullptr || ioDescription->mPlotName == nullptr) {
        waves_SetError(outError, inErrorSize, "no plot description");
        return 0;
    }
    const char *title = ioDescription->mTitle;
    char date[64] = "";
    if (ioDescription->mDate != nullptr && ioDescription->mDate[0] != '\0') {
        // A given date is cut to 63 characters to fit the buffer; a null or empty one is replaced
        // by the current local time.
        snprintf(date, sizeof date, "%s", ioDescription->mDate);
    } else {
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y", &local);
    }
    const char *abscissa = ioDescription->mAbscissa != nullptr ? ioDescription->mAbscissa : "time";
    bool complex = (ioDescription->mFlags & WAVES_SPI_COMPLEX) != 0;
    fprintf(ioStream, "Title: %s\nDate: %s\nPlotname: %s\nFlags: %s\nNo. Variables: %d\n",
            title != nullptr && title[0] != '\0' ? title : "Korva", date, ioDescription->mPlotName,
            complex ? "complex" : "real", inCount + 1);
    fputs("No. Points: ", ioStream);
    // The number of points is not known yet, so its position is kept for WAVES_WriteSpiEnd to fill
    // in. This needs a stream that can seek; on a pipe ftell fails and the header is refused.
    ioDescription->mPointsField = ftell(ioStream);
    if (ioDescription->mPointsField < 0) {
        waves_SetError(outError, inErrorSize, "the SPICE3 output must be a file");
        return 0;
    }
    // The 0 is padded with spaces to 12 characters, which leaves room for the largest int32_t (10
    // digits) without moving what follows. The abscissa is variable 0, so the signals are numbered
    // from 1.
    fprintf(ioStream, "%-*d\nVariables:\n\t0\t%s\t%s\n", kPointsFieldWidth, 0, abscissa,
            spiceType(abscissa, true));
    for (int32_t i = 0; i < inCount; i++)
        fprintf(ioStream, "\t%d\t%s\t%s\n", i + 1, inNames[i], spiceType(inNames[i], false));
    fputs((ioDescription->mFlags & WAVES_SPI_BINARY) != 0 ? "Binary:\n" : "Values:\n", ioStream);
    // From here the plot counts as open: the body functions accept points of inCount signals,
    // numbered from 0.
    ioDescription->mVariables = inCount + 1;
    ioDescription->mPoints = 0;
    return ferror(ioStream) ? writeFailed(outError, inErrorSize) : 1;
}

int16_t WAVES_WriteSpiAsciiBody(FILE *ioStream, int32_t inCount, double inX, const double *inReal,
                                const double *inImaginary, int32_t inDigits,
                                T_WavesSpiDescription *ioDescription, char *outError,
                                int32_t inErrorSize) {
    if (!checkStream(ioStream, outError, inErrorSize) ||
        !checkPlot(inCount, ioDescription, outError, inErrorSize))
        return 0;
    int32_t digits = clampDigits(inDigits);
    bool complex = (ioDescription->mFlags & WAVES_SPI_COMPLEX) != 0;
    fprintf(ioStream, "%d", ioDescription->mPoints);
    // Index -1 stands for the abscissa, which has an imaginary part of 0 in a complex plot. With 3
    // digits, x = 1 and one real signal of 2.5, point 0 is "0", a tab and "1.000e+00", then on the
    // next line a tab and "2.500e+00", then an empty line. inImaginary is read only for complex
    // plots.
    for (int32_t i = -1; i < inCount; i++) {
        double real = i < 0 ? inX : inReal[i];
        if (complex)
            fprintf(ioStream, "\t%.*e,%.*e\n", digits, real, digits, i < 0 ? 0.0 : inImaginary[i]);
        else
            fprintf(ioStream, "\t%.*e\n", digits, real);
    }
    fputc('\n', ioStream);
    ioDescription->mPoints++;
    return ferror(ioStream) ? writeFailed(outError, inErrorSize) : 1;
}

int16_t WAVES_WriteSpiBinaryBody(FILE *ioStream, int32_t inCount, double inX, const double *inReal,
                                 const double *inImaginary, T_WavesSpiDescription *ioDescription,
                                 char *outError, int32_t inErrorSize) {
    if (!checkStream(ioStream, outError, inErrorSize) ||
        !checkPlot(inCount, ioDescription, outError, inErrorSize))
        return 0;
    bool complex = (ioDescription->mFlags & WAVES_SPI_COMPLEX) != 0;
    std::vector<double> point;
    point.reserve(static_cast<size_t>(inCount + 1) * 2);
    // Each value is followed by its own imaginary part, unlike master rows, which keep the two in
    // separate blocks. Two complex signals give x, 0, r1, i1, r2, i2: 6 doubles, the size reserved
    // above.
    for (int32_t i = -1; i < inCount; i++) {
        point.push_back(i < 0 ? inX : inReal[i]);
        if (complex)
            point.push_back(i < 0 ? 0.0 : inImaginary[i]);
    }
    if (!master_WriteDoubles(ioStream, point.data(), static_cast<int32_t>(point.size())))
        return writeFailed(outError, inErrorSize);
    // Counted only after the write succeeded, so a failed point does not enter the total that
    // WAVES_WriteSpiEnd writes.
    ioDescription->mPoints++;
    return 1;
}

int16_t WAVES_WriteSpiEnd(FILE *ioStream, T_WavesSpiDescription *ioDescription, char *outError,
                          int32_t inErrorSize) {
    if (!checkStream(ioStream, outError, inErrorSize))
        return 0;
    if (ioDescription == nullptr || ioDescription->mVariables == 0) {
        waves_SetError(outError, inErrorSize, "no plot to end");
        return 0;
    }
    // The present position is kept so that the stream can return to it after the count is filled
    // in, and later output goes behind the plot instead of over it.
    long end = ftell(ioStream);
    if (end < 0 || fseek(ioStream, ioDescription->mPointsField, SEEK_SET) != 0)
        return writeFailed(outError, inErrorSize);
    // Uses the same width as the placeholder, so exactly those 12 characters are replaced: 250
    // points become "250" and nine spaces.
    fprintf(ioStream, "%-*d", kPointsFieldWidth, ioDescription->mPoints);
    // Flushing brings out write errors that buffering has hidden so far, while they can still be
    // reported.
    if (fseek(ioStream, end, SEEK_SET) != 0 || fflush(ioStream) != 0)
        return writeFailed(outError, inErrorSize);
    // Marks the plot as ended, so a second call gets "no plot to end".
    ioDescription->mVariables = 0;
    return 1;
}
