/*
 * Converts the stored results of one analysis kind into ICD, DAT or SPICE3 files and keeps the
 * option flags that select them. The option functions set flags and resampling modes in gCircuit,
 * and output_ExportResultFormats later runs one exporter for each requested format. An exporter
 * fills a T_Export and passes it to runExport, where WAVES_ReadFile streams the master file
 * through onHeader, onPoint and onEnd. These callbacks share that T_Export, so the header must
 * come first: it sizes the buffers the points use. Failure is a return of 0 with text in the
 * caller's buffer, and it stops the formats that follow.
 */
#include "kernel/results/export.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/results/masterfile.h"
#include "korva/plugin.h"
#include "waves/spice_raw.h"
#include "waves/waves.h"

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr int32_t kErrorBox = 0x10;

// A result file beside the circuit; false when no circuit is loaded.
bool circuitFileName(const char *inSuffix, std::string &outPath) {
    char path[KORVA_PATH_SIZE];
    // Zero means success here, the reverse of the export functions. On failure outPath stays
    // untouched, and openTarget relies on that to choose the name in its message.
    if (file_BuildCircuitFileName(path, inSuffix) != 0)
        return false;
    outPath = path;
    return true;
}

// kIcd and kDat differ only in their headers, as both send their points through the ICD body
// writer. kSpice3 serves the .spi3 and the .raw file alike.
enum class T_Format { kIcd, kIcdDecibels, kDat, kSpice3 };

// What the callbacks of one export share.
struct T_Export {
    // Borrowed from the T_ResultFile in runExport, which closes it through closeTarget; the
    // callbacks must not close it.
    FILE *mTarget = nullptr;
    T_Format mFormat = T_Format::kIcd;
    int32_t mKind = 0;
    int32_t mDigits = 3;
    const char *mMessage = nullptr; // the buffer text of an allocation failure in the header

    // Resampling on a fixed grid.
    bool mResample = false;
    // A grid time is computed as start + index * step and not by repeated addition, so rounding
    // errors do not build up over a long run.
    double mGridStart = 0.0, mGridStep = 0.0, mGridEnd = 0.0;
    int64_t mGridIndex = 0;
    // False until the current run has delivered a point, since a grid row needs two points to
    // interpolate between.
    bool mHavePrevious = false;
    double mPreviousX = 0.0;
    // Both are sized in onHeader. mRow holds one value per signal, or two in the decibel format.
    std::vector<double> mPrevious, mRow;

    // Decibels and unwrapped phases.
    std::vector<double> mPreviousReal, mPreviousImaginary;
    // Whole turns of 360 degrees added to each signal's phase so far; may be negative.
    std::vector<int32_t> mTurns;
    bool mFirstPoint = true;

    // SPICE3 plots, one per run.
    T_WavesSpiDescription mDescription{};
    bool mBinary = false;
    // Owns the text that mNamePointers points into. The names are copied because writeSpice3
    // writes further headers long after onHeader has returned; changing this vector afterwards
    // would leave the pointers dangling.
    std::vector<std::string> mNames;
    std::vector<const char *> mNamePointers;
    // Row counts at which a new run begins, compared with mRowsWritten for equality. They must
    // rise strictly: with 100 listed twice the second entry would never match, and no later run
    // would get its own plot.
    std::vector<int32_t> mRunStarts;
    size_t mNextRun = 0;
    int32_t mRowsWritten = 0;
};

// Returns the callbacks' failure value, so a handler can report and leave in one statement.
int16_t exportOutOfMemory(const char *inText, char *outError, int32_t inErrorSize) {
    snprintf(outError, inErrorSize, "%s", inText);
    return 0;
}

// Allocates what the point callbacks need and writes the header of the chosen format. Running out
// of memory becomes an ordinary failure with the format's message, so the exception does not
// travel through WAVES_ReadFile.
int16_t onHeader(int32_t inCount, const char *const *inNames, int32_t, int16_t, void *ioUser,
                 char *outError, int32_t inErrorSize) {
    auto *target = static_cast<T_Export *>(ioUser);
    try {
        target->mPrevious.assign(inCount, 0.0);
        target->mRow.assign(inCount, 0.0);
        switch (target->mFormat) {
        case T_Format::kIcd:
            return WAVES_WriteICDHeader(target->mTarget, inNames, inCount, outError, inErrorSize);
        case T_Format::kDat: {
            // exportDat lets only kinds 3, 5 and 6 get here, which gives XYDC, TIME and FREQ.
            const char *abscissa = target->mKind == 3   ? "XYDC"
                                   : target->mKind == 5 ? "TIME"
                                   : target->mKind == 4 || target->mKind == 6 || target->mKind == 8
                                       ? "FREQ"
                                       : "XXXX";
            return WAVES_WriteDATHeader(target->mTarget, inNames, inCount, target->mDigits,
                                        abscissa, outError, inErrorSize);
        }
        case T_Format::kIcdDecibels: {
            std::vector<std::string> names;
            for (int32_t i = 0; i < inCount; i++) {
                const char *name = inNames[i];
                // Each signal becomes a magnitude and a phase column: "V(out)" gives "VDB(out)"
                // and "VP(out)", while a plain "gain" gives "DB(gain)" and "P(gain)". Skipping two
                // characters drops the "V(" but keeps the closing parenthesis, so none is added
                // here.
                if ((name[0] == 'V' || name[0] == 'I') && name[1] == '(') {
                    names.push_back(std::string(1, name[0]) + "DB(" + (name + 2));
                    names.push_back(std::string(1, name[0]) + "P(" + (name + 2));
                } else {
                    names.push_back(std::string("DB(") + name + ")");
                    names.push_back(std::string("P(") + name + ")");
                }
            }
            // The pointers are collected only once the list is complete, because a growing vector
            // moves its strings and would invalidate them.
            std::vector<const char *> pointers;
            for (const std::string &name : names)
                pointers.push_back(name.c_str());
            target->mPreviousReal.assign(inCount, 0.0);
            target->mPreviousImaginary.assign(inCount, 0.0);
            target->mTurns.assign(inCount, 0);
            // Replaces the size set above: writeDecibels fills two values per signal.
            target->mRow.assign(2 * static_cast<size_t>(inCount), 0.0);
            return WAVES_WriteICDHeader(target->mTarget, pointers.data(), 2 * inCount, outError,
                                        inErrorSize);
        }
        case T_Format::kSpice3:
            target->mNames.assign(inNames, inNames + inCount);
            for (const std::string &name : target->mNames)
                target->mNamePointers.push_back(name.c_str());
            return WAVES_WriteSpiHeader(target->mTarget, target->mNamePointers.data(), inCount,
                                        &target->mDescription, outError, inErrorSize);
        }
    } catch (const std::bad_alloc &) {
        return exportOutOfMemory(target->mMessage, outError, inErrorSize);
    }
    return 0;
}

// The rows of the grid up to x, interpolated between the previous point and this one.
int16_t writeResampled(T_Export *ioTarget, int32_t inCount, double inX, const double *inValues,
                       char *outError, int32_t inErrorSize) {
    // Only a falling x marks a new run; a repeated x continues the current one.
    if (ioTarget->mHavePrevious && inX < ioTarget->mPreviousX) {
        // A new run of a series starts the grid again.
        ioTarget->mHavePrevious = false;
        ioTarget->mGridIndex = 0;
    }
    if (ioTarget->mHavePrevious) {
        // Grid times are products that can land an ulp past a point that ends on them.
        double slack = 1e-9 * ioTarget->mGridStep;
        // Writes as many grid rows as fit up to this point: none when the points lie closer than
        // the step, several when they lie further apart. The slack matters at the end of a run:
        // with start 0 and step 0.1, grid time 3 is 0.30000000000000004, which would miss a last
        // point at 0.3 and lose the final row.
        for (;;) {
            double t = ioTarget->mGridStart + ioTarget->mGridIndex * ioTarget->mGridStep;
            if (t > inX + slack || t > ioTarget->mGridEnd + slack)
                break;
            // With 10 at x = 2, 20 at x = 4 and a grid time of 2.5, the span is 2, the weight 0.25
            // and the result 12.5. A repeated x has no span, so the weight of 1 takes the new
            // values and avoids dividing by zero.
            double span = inX - ioTarget->mPreviousX;
            double weight = span > 0.0 ? (t - ioTarget->mPreviousX) / span : 1.0;
            for (int32_t i = 0; i < inCount; i++)
                ioTarget->mRow[i] =
                    ioTarget->mPrevious[i] + weight * (inValues[i] - ioTarget->mPrevious[i]);
            if (!WAVES_WriteICDBody(ioTarget->mTarget, inCount, t, ioTarget->mRow.data(),
                                    ioTarget->mDigits, outError, inErrorSize))
                return 0;
            // The index survives between calls, so the next point continues with the first grid
            // time not yet written.
            ioTarget->mGridIndex++;
        }
    }
    // The first point of a run is only stored. If it lies on the grid start, its row is written
    // when the second point arrives, with weight 0 and so with its own values.
    ioTarget->mHavePrevious = true;
    ioTarget->mPreviousX = inX;
    std::copy(inValues, inValues + inCount, ioTarget->mPrevious.begin());
    return 1;
}

// Expects the buffers onHeader prepared for this format and fills them with magnitude at 2i and
// phase at 2i + 1, the order of the header's names.
int16_t writeDecibels(T_Export *ioTarget, int32_t inCount, double inX, const double *inReal,
                      const double *inImaginary, char *outError, int32_t inErrorSize) {
    for (int32_t i = 0; i < inCount; i++) {
        double re = inReal[i];
        double im = inImaginary != nullptr ? inImaginary[i] : 0.0;
        // Ten times the logarithm of the squared magnitude equals 20 log10 of the magnitude and
        // saves a square root: 3 + 4i gives 25 and about 13.98 dB. The floor of 1e-30 turns a zero
        // signal into -300 dB where the logarithm would be minus infinity.
        ioTarget->mRow[2 * i] = 10.0 * log10(std::max(re * re + im * im, 1e-30));
        ioTarget->mRow[2 * i + 1] = output_UnwrappedPhase(
            re, im, ioTarget->mPreviousReal[i], ioTarget->mPreviousImaginary[i],
            ioTarget->mFirstPoint, &ioTarget->mTurns[i]);
        // Stored only after the phase is computed, which needs the old values to detect a
        // crossing.
        ioTarget->mPreviousReal[i] = re;
        ioTarget->mPreviousImaginary[i] = im;
    }
    // Cleared after the loop, so that every signal in the first row is treated as having no
    // predecessor.
    ioTarget->mFirstPoint = false;
    return WAVES_WriteICDBody(ioTarget->mTarget, 2 * inCount, inX, ioTarget->mRow.data(),
                              ioTarget->mDigits, outError, inErrorSize);
}

int16_t writeSpice3(T_Export *ioTarget, int32_t inCount, double inX, const double *inReal,
                    const double *inImaginary, char *outError, int32_t inErrorSize) {
    T_WavesSpiDescription *description = &ioTarget->mDescription;
    // The series driver's run boundaries end one plot and start the next.
    if (ioTarget->mNextRun < ioTarget->mRunStarts.size() &&
        ioTarget->mRowsWritten == ioTarget->mRunStarts[ioTarget->mNextRun]) {
        // A run start of 100 matches once 100 rows are written, so the next row opens the new
        // plot. Advancing the index first makes the next boundary the one to wait for.
        ioTarget->mNextRun++;
        // The old plot must be ended before the new header is written. The last plot has no
        // boundary after it and is ended by onEnd.
        if (!WAVES_WriteSpiEnd(ioTarget->mTarget, description, outError, inErrorSize) ||
            !WAVES_WriteSpiHeader(ioTarget->mTarget, ioTarget->mNamePointers.data(), inCount,
                                  description, outError, inErrorSize))
            return 0;
    }
    // Counted after the boundary test, so during the test the counter holds the rows already
    // written.
    ioTarget->mRowsWritten++;
    return ioTarget->mBinary
               ? WAVES_WriteSpiBinaryBody(ioTarget->mTarget, inCount, inX, inReal, inImaginary,
                                          description, outError, inErrorSize)
               : WAVES_WriteSpiAsciiBody(ioTarget->mTarget, inCount, inX, inReal, inImaginary,
                                         ioTarget->mDigits, description, outError, inErrorSize);
}

// Resampling applies only to the plain ICD and DAT formats, the two that reach the default branch;
// decibel and SPICE3 points are written at their own x.
int16_t onPoint(int32_t inCount, int32_t, double inX, const double *inValues,
                const double *inImaginary, void *ioUser, char *outError, int32_t inErrorSize) {
    auto *target = static_cast<T_Export *>(ioUser);
    switch (target->mFormat) {
    case T_Format::kIcdDecibels:
        return writeDecibels(target, inCount, inX, inValues, inImaginary, outError, inErrorSize);
    case T_Format::kSpice3:
        return writeSpice3(target, inCount, inX, inValues, inImaginary, outError, inErrorSize);
    default:
        if (target->mResample)
            return writeResampled(target, inCount, inX, inValues, outError, inErrorSize);
        return WAVES_WriteICDBody(target->mTarget, inCount, inX, inValues, target->mDigits,
                                  outError, inErrorSize);
    }
}

// Only SPICE3 plots have an ending to write; the other formats just report success.
int16_t onEnd(int32_t, int32_t, void *ioUser, char *outError, int32_t inErrorSize) {
    auto *target = static_cast<T_Export *>(ioUser);
    if (target->mFormat == T_Format::kSpice3)
        return WAVES_WriteSpiEnd(target->mTarget, &target->mDescription, outError, inErrorSize);
    return 1;
}

// Opens a target beside the circuit as a result file; null with the message when it cannot be
// opened.
FILE *openTarget(const char *inSuffix, bool inBinary, T_ResultFile &outFile, char *outMessage,
                 int32_t inMessageSize) {
    std::string path;
    FILE *stream = circuitFileName(inSuffix, path)
                       ? result_OpenFile(outFile, path.c_str(), false, inBinary)
                       : nullptr;
    // With no file name built, the message falls back to the bare suffix.
    if (stream == nullptr)
        snprintf(outMessage, inMessageSize, "unable to open %s to write\n",
                 path.empty() ? inSuffix : path.c_str());
    return stream;
}

// Closes a target checked; a failure after a complete copy gives the message.
int16_t closeTarget(T_ResultFile &ioFile, int16_t inCopied, char *outMessage,
                    int32_t inMessageSize) {
    // Copied before the close, because the message below needs the path after result_CloseFile has
    // worked on the structure.
    std::string path = ioFile.mPath;
    // The close runs whether or not the copy succeeded. After a failed copy its own result is
    // ignored, so the earlier message in the buffer, which names the first cause, is not
    // overwritten.
    if (result_CloseFile(ioFile, !inCopied) || !inCopied)
        return inCopied;
    snprintf(outMessage, inMessageSize, "unable to write %s\n", path.c_str());
    return 0;
}

// Opens the target, streams the master file of the kind into it, closes it.
int16_t runExport(T_Export &ioTarget, const char *inSuffix, bool inBinary, char *outMessage,
                  int32_t inMessageSize) {
    T_ResultFile target;
    ioTarget.mTarget = openTarget(inSuffix, inBinary, target, outMessage, inMessageSize);
    if (ioTarget.mTarget == nullptr)
        return 0;
    std::string source;
    circuitFileName(master_GetExtension(ioTarget.mKind), source);
    // The reader calls the three callbacks before it returns, so they can use this function's
    // locals and the caller's T_Export.
    int16_t result = WAVES_ReadFile(source.c_str(), onHeader, onPoint, onEnd, &ioTarget, outMessage,
                                    inMessageSize);
    return closeTarget(target, result, outMessage, inMessageSize);
}

// An empty file in place of a table the kind does not have.
int16_t createEmpty(const char *inSuffix, char *outMessage, int32_t inMessageSize) {
    T_ResultFile file;
    // The stream itself is not needed, since opening the file is enough to create it; closeTarget
    // then treats it as a complete copy.
    if (openTarget(inSuffix, false, file, outMessage, inMessageSize) == nullptr)
        return 0;
    return closeTarget(file, 1, outMessage, inMessageSize);
}

// Sets up transient resampling for a mode and the format's own step and grid end.
void setResampling(T_Export &ioTarget, int32_t inMode, double inOwnStep, double inEnd) {
    // Only kind 5 is resampled; for other kinds, or with kResampleNone, the points keep their
    // stored x values.
    if (ioTarget.mKind != 5 || inMode == kResampleNone)
        return;
    double step = inMode == kResampleOwnStep ? inOwnStep : gCircuit.mTransient.mDisplayStep;
    // A step that does not advance would never leave the first grid time.
    if (!(step > 0.0))
        return;
    // Only a positive step gets here: the negated comparison also turns away NaN. Without this
    // flag the points are exported as stored.
    ioTarget.mResample = true;
    ioTarget.mGridStart = gCircuit.mTransient.mDisplayStart;
    ioTarget.mGridStep = step;
    ioTarget.mGridEnd = inEnd;
}

int16_t exportIcd(int32_t inKind, int32_t inDigits, char *outMessage, int32_t inMessageSize) {
    static const char *const kSuffixes[] = {"dc.icd", "ac.icd", "tr.icd", "nz.icd"};
    // A kind without an ICD table counts as success, so the remaining formats still run. The check
    // also guards the suffix lookup, where kind 5 takes entry 2, "tr.icd".
    if (inKind < 3 || inKind > 6)
        return 1;
    T_Export target;
    target.mKind = inKind;
    target.mDigits = inDigits;
    // Kind 4 is written as decibels and phase, which doubles its columns.
    target.mFormat = inKind == 4 ? T_Format::kIcdDecibels : T_Format::kIcd;
    target.mMessage = "not enough memory to create ICD header\n";
    setResampling(target, gCircuit.mOptions.mIcdMode, gCircuit.mOptions.mIcdStep,
                  gCircuit.mTransient.mDuration);
    return runExport(target, kSuffixes[inKind - 3], false, outMessage, inMessageSize);
}

int16_t exportDat(int32_t inKind, int32_t inDigits, char *outMessage, int32_t inMessageSize) {
    // Other kinds still produce a .dat file, but an empty one, and the master file is not read for
    // them.
    if (inKind != 3 && inKind != 5 && inKind != 6)
        return createEmpty(".dat", outMessage, inMessageSize);
    T_Export target;
    target.mKind = inKind;
    target.mDigits = inDigits;
    target.mFormat = T_Format::kDat;
    target.mMessage = "not enough memory to create DAT header\n";
    setResampling(target, gCircuit.mOptions.mDatMode, gCircuit.mOptions.mDatStep,
                  gCircuit.mTransient.mRunDuration);
    return runExport(target, ".dat", false, outMessage, inMessageSize);
}

int16_t exportSpice3(int32_t inKind, int32_t inDigits, char *outMessage, int32_t inMessageSize) {
    // Only a kind's own master file is this analysis's result.
    if (master_GetExtension(inKind) == nullptr)
        return 1;
    int32_t flags = gCircuit.mOptions.mExportFormats;
    // One call writes one file. When both SPI3 and RAW are requested, SPI3 decides the suffix and
    // which of the two binary flags is read.
    bool spi3 = (flags & kExportSpi3) != 0;
    T_Export target;
    target.mKind = inKind;
    target.mDigits = inDigits;
    target.mFormat = T_Format::kSpice3;
    target.mMessage = "unable to allocate names array\n";
    target.mBinary = (flags & (spi3 ? kExportSpi3Binary : kExportRawBinary)) != 0;
    // Copied into the export, so writeSpice3 can split the rows of a series into one plot per run.
    target.mRunStarts = master_GetRunStarts(inKind);
    target.mDescription.mTitle = "";
    target.mDescription.mDate = "";
    target.mDescription.mPlotName = spiceraw_PlotName(inKind);
    target.mDescription.mAbscissa = inKind == 2 || inKind == 5   ? "time"
                                    : inKind == 4 || inKind == 6 ? "frequency"
                                    : inKind == 3                ? "sweep"
                                                                 : "x";
    // Only kind 4 is declared complex. The binary bit must agree with mBinary, which selects the
    // body writer and how the file is opened.
    target.mDescription.mFlags = WAVES_SPI_PLOT |
                                 (inKind == 4 ? WAVES_SPI_COMPLEX : WAVES_SPI_REAL) |
                                 (target.mBinary ? WAVES_SPI_BINARY : 0);
    return runExport(target, spi3 ? ".spi3" : ".raw", target.mBinary, outMessage, inMessageSize);
}

} // namespace

// The arctangent covers only -90 to 90 degrees, so the left half plane is shifted by 180 in the
// direction of the imaginary part: -1 + i gives -45 + 180 = 135, and -1 - i gives 45 - 180 = -135.
// When both parts are below 1e-15 in size the angle would be noise, and 0 is returned.
double output_PhaseDegrees(double inReal, double inImaginary) {
    if (std::fabs(inReal) < 1e-15 && std::fabs(inImaginary) < 1e-15)
        return 0.0;
    // Handled apart because the quotient below would divide by zero.
    if (inReal == 0.0)
        return inImaginary > 0.0 ? 90.0 : -90.0;
    double phase = atan(inImaginary / inReal) * kRadiansToDegrees;
    // An imaginary part of exactly 0 counts as the upper side and gives 180. output_UnwrappedPhase
    // draws the line at the same place; the two tests must stay alike or a turn would be
    // miscounted.
    if (inReal < 0.0)
        phase += inImaginary >= 0.0 ? 180.0 : -180.0;
    return phase;
}

double output_UnwrappedPhase(double inReal, double inImaginary, double inPreviousReal,
                             double inPreviousImaginary, bool inFirst, int32_t *ioTurns) {
    // Crossing the negative real axis turns the phase on past 180 degrees.
    if (!inFirst && inPreviousReal < 0.0 && inReal < 0.0) {
        if (inPreviousImaginary >= 0.0 && inImaginary < 0.0)
            (*ioTurns)++;
        else if (inPreviousImaginary < 0.0 && inImaginary >= 0.0)
            (*ioTurns)--;
    }
    return output_PhaseDegrees(inReal, inImaginary) + 360.0 * *ioTurns;
}

// Sets the binary flag but no format flag, so nothing is exported until an option asks for it. The
// formats' own steps need no reset: they matter only in own-step mode, and the option that selects
// this mode also stores the step.
void output_ResetExportSettings() {
    gCircuit.mOptions.mExportFormats = kExportSpi3Binary;
    gCircuit.mOptions.mIcdMode = kResampleDisplayStep;
    gCircuit.mOptions.mDatMode = kResampleDisplayStep;
}

// Returns 1 when the item was an export option and has been applied, 0 when it is not one, in
// which case the options are unchanged. An item is either a named DAT or ICD with a value, or a
// bare word from the table.
int16_t output_ReadExportOption(const T_ParamValue *inItem) {
    T_Options &options = gCircuit.mOptions;
    if (inItem == nullptr)
        return 0;
    if (inItem->mName != nullptr) {
        bool dat = strcasecmp(inItem->mName, "DAT") == 0;
        if (!dat && strcasecmp(inItem->mName, "ICD") != 0)
            return 0;
        // Naming a format also requests it, so a separate bare word is not needed.
        options.mExportFormats |= dat ? kExportDat : kExportIcd;
        // The reference lets the branches below serve both formats.
        int32_t &mode = dat ? options.mDatMode : options.mIcdMode;
        const char *value = inItem->mText != nullptr ? inItem->mText : "";
        if (strcasecmp(value, "TIMESTEP") == 0) {
            mode = kResampleNone;
        } else if (strcasecmp(value, "PRINTSTEP") == 0) {
            mode = kResampleDisplayStep;
        } else {
            // Any other value is taken as a step, read from the number and not the text. If it is
            // not positive, setResampling leaves the points as they are.
            mode = kResampleOwnStep;
            (dat ? options.mDatStep : options.mIcdStep) = inItem->mValue;
        }
        return 1;
    }
    const char *word = inItem->mText != nullptr ? inItem->mText : "";
    static const struct {
        const char *mWord;
        int32_t mSet;
        int32_t mClear;
    } kWords[] = {
        {"DAT", kExportDat, 0},
        {"ICD", kExportIcd, 0},
        {"SPI3BIN", kExportSpi3 | kExportSpi3Binary, 0},
        {"SPI3ASC", kExportSpi3, kExportSpi3Binary},
        {"RAWBIN", kExportRaw | kExportRawBinary, 0},
        {"RAWASC", kExportRaw, kExportRawBinary},
    };
    for (const auto &entry : kWords) {
        if (strcasecmp(word, entry.mWord) == 0) {
            // Setting bits alone could not undo an earlier binary request. SPI3ASC after SPI3BIN
            // keeps the SPI3 flag and drops its binary flag, so the last word decides the
            // encoding.
            options.mExportFormats = (options.mExportFormats | entry.mSet) & ~entry.mClear;
            return 1;
        }
    }
    return 0;
}

// Has the same effect as the bare word ICD: the format is requested and the resampling mode stays
// as it is.
void output_RequestIcdFile() {
    gCircuit.mOptions.mExportFormats |= kExportIcd;
    KORVA_TypedWarning(WARNING_DIRECTIVE, ".CREATEICDFILE directive is obsolete and will be "
                                          "removed in a future release (use .OPTIONS ICD "
                                          "instead)\n");
}

int16_t output_ExportResultFormats(int32_t inKind, int32_t inDigits, char *outMessage,
                                   int32_t inMessageSize) {
    // Emptied first, so a caller never reads an uninitialised buffer if nothing writes a message.
    if (outMessage != nullptr && inMessageSize > 0)
        outMessage[0] = '\0';
    int32_t flags = gCircuit.mOptions.mExportFormats;
    if ((flags & kExportIcd) != 0 && !exportIcd(inKind, inDigits, outMessage, inMessageSize))
        return 0;
    if ((flags & kExportDat) != 0 && !exportDat(inKind, inDigits, outMessage, inMessageSize))
        return 0;
    // Tested together because exportSpice3 settles which of the two is written; two calls would
    // write the same file twice.
    if ((flags & (kExportSpi3 | kExportRaw)) != 0 &&
        !exportSpice3(inKind, inDigits, outMessage, inMessageSize))
        return 0;
    return 1;
}

// The variant that reports to the user: a failure is shown in a message box as well as returned.
int16_t output_ExportAfterAnalysis(int32_t inKind, int32_t inDigits) {
    char message[WAVES_ERROR_SIZE];
    if (output_ExportResultFormats(inKind, inDigits, message, sizeof message))
        return 1;
    // The text goes through "%s" because it can contain a file path, where a percent sign would
    // otherwise be read as a format.
    KORVA_MessageBox(kErrorBox, "%s", message);
    return 0;
}
