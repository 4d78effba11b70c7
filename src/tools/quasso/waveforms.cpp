/*
 * Fills the one global signal table from a simulation result file. QuassoReadResultFile empties
 * the table, then passes the library three callbacks and a shared T_ReadContext. The header
 * callback matches the requested names with file columns and sets up a column, a value vector and,
 * for complex data, a derived state for each signal found; the point callback then appends one
 * abscissa and one value per found signal. These lists stay parallel, so one index serves them
 * all. Phases and group delays depend on the point before, so points must arrive in file order. A
 * failed read leaves the table empty.
 */
#include "tools/quasso/waveforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "tools/quasso/report.h"
#include "waves/waves.h"

T_QuassoWaves gQuassoWaves;

namespace {

// The size of the buffers that the library writes its reasons into.
constexpr int32_t kWavesErrorSize = 2048;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Below this power the dB value is held at -300 dB.
constexpr double kPowerFloor = 1e-30;
// Both parts below this: no phase.
constexpr double kPhaseZero = 1e-15;

// What the reading callbacks share.
struct T_ReadContext {
    const std::vector<std::string> *mRequested;
    T_QuassoWaves *mWaves;
    bool mComplex = false;
    // The file column of each found signal, parallel to mNames and mValues. Two entries may hold
    // the same column, as when VDB(OUT) and VP(OUT) both read V(OUT).
    std::vector<int32_t> mColumns;
    // Filled for complex data only, one entry per column entry: signals that share a column still
    // need their own history.
    std::vector<T_QuassoDerivedState> mStates;
};

// The first file signal of that name without regard to case, not yet taken when asked; -1.
int32_t readFind(int32_t inCount, const char *const *inNames, const std::string &inName,
                 const std::vector<bool> *inTaken) {
    for (int32_t i = 0; i < inCount; i++) {
        if ((inTaken == nullptr || !(*inTaken)[static_cast<size_t>(i)]) &&
            strcasecmp(inNames[i], inName.c_str()) == 0)
            return i;
    }
    return -1;
}

// Returns 1 even when some or all requested names are missing: they get a warning and no slot, so
// an index into the table is not an index into the request.
int16_t readHeader(int32_t inCount, const char *const *inNames, int32_t inPointCount,
                   int16_t inDataType, void *ioUser, char *outError, int32_t inErrorSize) {
    auto *context = static_cast<T_ReadContext *>(ioUser);
    T_QuassoWaves &waves = *context->mWaves;
    const std::vector<std::string> &requested = *context->mRequested;
    context->mComplex = inDataType != 0;
    try {
        // Marks the columns matched by their exact name, so that a name requested twice takes the
        // next column of that name instead of the same one again.
        std::vector<bool> taken(static_cast<size_t>(inCount), false);
        for (const std::string &name : requested) {
            int32_t column = readFind(inCount, inNames, name, &taken);
            std::string alternative;
            T_QuassoDerived kind = DERIVED_MAGNITUDE;
            if (context->mComplex)
                QuassoDecodeSignalName(name, alternative, kind);
            if (column >= 0) {
                taken[static_cast<size_t>(column)] = true;
            } else if (context->mComplex && !alternative.empty()) {
                // One complex signal serves all its derived forms: VDB(OUT) and VP(OUT) both
                // come from V(OUT).
                column = readFind(inCount, inNames, alternative, nullptr);
            }
            if (column < 0) {
                if (context->mComplex)
                    QuassoWarning(" Cannot find either '%s' nor '%s' in the input file.",
                                  name.c_str(), alternative.c_str());
                else
                    QuassoWarning(" Cannot find '%s'  in the input file.", name.c_str());
                continue;
            }
            context->mColumns.push_back(column);
            waves.mNames.push_back(name);
            waves.mValues.emplace_back();
            if (context->mComplex) {
                T_QuassoDerivedState state;
                state.mKind = kind;
                context->mStates.push_back(state);
            }
        }
        // The count only saves reallocations. A negative one must not reach the cast, which would
        // turn it into a huge size.
        if (inPointCount > 0) {
            waves.mX.reserve(static_cast<size_t>(inPointCount));
            for (std::vector<double> &values : waves.mValues)
                values.reserve(static_cast<size_t>(inPointCount));
        }
    } catch (const std::bad_alloc &) {
        // Running out of memory becomes a message and a zero return, so that the exception does
        // not unwind through the library's reader.
        snprintf(outError, static_cast<size_t>(inErrorSize), " Not enough memery");
        return 0;
    }
    if (waves.mNames.size() < requested.size())
        QuassoWarning(" the number of signals missing from the trace file: %ld",
                      static_cast<long>(requested.size() - waves.mNames.size()));
    return 1;
}

int16_t readPoint(int32_t, int32_t, double inX, const double *inValues, const double *inImaginary,
                  void *ioUser, char *outError, int32_t inErrorSize) {
    auto *context = static_cast<T_ReadContext *>(ioUser);
    T_QuassoWaves &waves = *context->mWaves;
    try {
        waves.mX.push_back(inX);
        for (size_t s = 0; s < context->mColumns.size(); s++) {
            auto column = static_cast<size_t>(context->mColumns[s]);
            // Without an imaginary part the stored value is used as it is, and the derived state
            // does not move on.
            double value = context->mComplex && inImaginary != nullptr
                               ? QuassoDerivedValue(context->mStates[s], inX, inValues[column],
                                                    inImaginary[column])
                               : inValues[column];
            waves.mValues[s].push_back(value);
        }
    } catch (const std::bad_alloc &) {
        snprintf(outError, static_cast<size_t>(inErrorSize), "Error: not enough memory.");
        return 0;
    }
    return 1;
}

int16_t readEnd(int32_t, int32_t, void *, char *, int32_t) {
    return 1;
}

using T_Reader = int16_t (*)(const char *, WAVES_HeaderCallback, WAVES_PointCallback,
                             WAVES_EndCallback, void *, char *, int32_t);

// A master file is counted from its size: the rows are read once, not twice.
bool readMaster(const std::string &inPath, T_ReadContext &ioContext, char *outError) {
    T_WavesFile *file = WAVES_OpenFile(inPath.c_str(), outError, kWavesErrorSize);
    if (file == nullptr) {
        QuassoError("%s", outError);
        return false;
    }
    // Counting comes before reading so that a file without points fails here. Zero comes with no
    // reason from the library, so one is written; for a negative count the library's own text is
    // reported.
    int32_t points = WAVES_GetNbOfPointsFromBinary(file, outError, kWavesErrorSize);
    if (points <= 0) {
        if (points == 0)
            snprintf(outError, kWavesErrorSize, "no points in file '%s'", inPath.c_str());
        QuassoError("%s", outError);
        WAVES_CloseFile(file);
        return false;
    }
    int16_t read = WAVES_ReadStream(file, readHeader, readPoint, readEnd, &ioContext, outError,
                                    kWavesErrorSize);
    // The result is held until the file is closed, so success and failure release it alike.
    WAVES_CloseFile(file);
    if (!read)
        QuassoWarning("%s", outError);
    return read != 0;
}

bool readText(const std::string &inPath, T_Reader inReader, T_ReadContext &ioContext,
              char *outError) {
    if (WAVES_GetNbOfPoints(inPath.c_str(), nullptr, outError, kWavesErrorSize) == 0) {
        QuassoError("%s", outError);
        return false;
    }
    if (!inReader(inPath.c_str(), readHeader, readPoint, readEnd, &ioContext, outError,
                  kWavesErrorSize)) {
        QuassoWarning("%s", outError);
        return false;
    }
    return true;
}

// The name's second letter as a derived kind, for the one- and two-letter prefixes.
T_QuassoDerived decodeLetter(char inLetter) {
    // Only these upper-case letters select a form. Any other character, M and V included, gives
    // the magnitude.
    switch (inLetter) {
    case 'R':
        return DERIVED_REAL;
    case 'I':
        return DERIVED_IMAGINARY;
    case 'P':
        return DERIVED_PHASE;
    case 'Y':
        return DERIVED_GROUP_DELAY;
    default:
        return DERIVED_MAGNITUDE;
    }
}

double derivedPhase(T_QuassoDerivedState &ioState, double inX, double inReal, double inImaginary) {
    double base;
    // Two parts this small are rounding noise, whose ratio would give an arbitrary angle.
    if (std::fabs(inReal) < kPhaseZero && std::fabs(inImaginary) < kPhaseZero) {
        base = 0.0;
    } else if (inReal != 0.0) {
        // atan covers only -90 to 90 degrees, so a negative real part needs half a turn more. For
        // -1+1i it gives -45, corrected to 135; for -1-1i it gives 45, corrected to -135.
        base = atan(inImaginary / inReal) * kDegreesPerRadian;
        if (inReal < 0.0)
            base += inImaginary >= 0.0 ? 180.0 : -180.0;
    } else {
        base = inImaginary > 0.0 ? 90.0 : -90.0;
    }
    // Turning through 180 degrees with the real part negative keeps the phase going on.
    if (ioState.mFirst || inX < ioState.mX) {
        ioState.mWraps = 0;
    } else if (inReal < 0.0 && ioState.mReal < 0.0) {
        if (ioState.mImaginary >= 0.0 && inImaginary < 0.0)
            ioState.mWraps++;
        else if (ioState.mImaginary < 0.0 && inImaginary >= 0.0)
            ioState.mWraps--;
    }
    return base + 360.0 * ioState.mWraps;
}

} // namespace

void QuassoClearWaves() {
    gQuassoWaves = T_QuassoWaves();
}

bool QuassoReadResultFile(const std::string &inPath, T_QuassoFormat inFormat,
                          const std::vector<std::string> &inRequested) {
    QuassoClearWaves();
    T_ReadContext context;
    context.mRequested = &inRequested;
    context.mWaves = &gQuassoWaves;
    char error[kWavesErrorSize] = "";
    bool read = false;
    try {
        // A format outside these cases leaves the result false, so the table ends up empty without
        // a message.
        switch (inFormat) {
        case FORMAT_ICD:
            read = readText(inPath, WAVES_ReadIcdFile, context, error);
            break;
        case FORMAT_SPI3:
            read = readText(inPath, WAVES_ReadSpi3File, context, error);
            break;
        case FORMAT_BINARY:
            read = readMaster(inPath, context, error);
            break;
        }
    } catch (const std::bad_alloc &) {
        QuassoError("Error: not enough memory.");
        read = false;
    }
    if (!read)
        QuassoClearWaves();
    const std::vector<double> &x = gQuassoWaves.mX;
    // Taken from the points really read: equal neighbours still count as sorted, a second sweep
    // that starts lower does not, and an empty table is sorted.
    gQuassoWaves.mSorted = std::is_sorted(x.begin(), x.end());
    return read;
}

void QuassoDecodeSignalName(const std::string &inRequested, std::string &outAlternative,
                            T_QuassoDerived &outKind) {
    // Splits at the first parenthesis, which stays with the argument: VDB(OUT) gives VDB and
    // (OUT), and from these V(OUT) in dB.
    size_t open = inRequested.find('(');
    std::string prefix = inRequested.substr(0, open);
    std::string argument = open == std::string::npos ? "" : inRequested.substr(open);
    // The name without its prefix and its parentheses.
    std::string inner = argument.size() > 1 ? argument.substr(1) : "";
    if (!inner.empty() && inner.back() == ')')
        inner.pop_back();
    outKind = DERIVED_MAGNITUDE;
    // A lone letter is dropped with its parentheses: P(X) asks for the phase of X, and V(OUT) for
    // the magnitude of OUT.
    if (prefix.size() == 1) {
        outKind = decodeLetter(prefix[0]);
        outAlternative = inner;
    } else if (prefix == "DB") {
        outKind = DERIVED_DB;
        outAlternative = inner;
    } else if (prefix.size() == 2) {
        outKind = decodeLetter(prefix[1]);
        // decodeLetter falls back to the magnitude for an unknown letter, so the letter is tested
        // again here: VP(OUT) leads to V(OUT), while VX(OUT) has no alternative.
        bool usable = strchr("MRIPY", prefix[1]) != nullptr;
        outAlternative = usable ? prefix.substr(0, 1) + argument : "";
    } else if (prefix.size() == 3) {
        if (prefix.compare(1, 2, "DB") == 0)
            outKind = DERIVED_DB;
        outAlternative = prefix.substr(0, 1) + argument;
    } else if (prefix.size() == 4 && strchr("BCDEGS", prefix[1]) != nullptr &&
               prefix.compare(2, 2, "DB") == 0) {
        outKind = DERIVED_DB;
        outAlternative = prefix.substr(0, 2) + argument;
    } else {
        outAlternative = prefix.substr(0, 1) + argument;
    }
    // Without a parenthesis there is no prefix to remove, so the alternative is the whole name,
    // whatever the branches above chose.
    if (open == std::string::npos)
        outAlternative = inRequested;
}

double QuassoDerivedValue(T_QuassoDerivedState &ioState, double inX, double inReal,
                          double inImaginary) {
    double value = 0.0;
    double power = inReal * inReal + inImaginary * inImaginary;
    switch (ioState.mKind) {
    case DERIVED_MAGNITUDE:
        value = sqrt(power);
        break;
    case DERIVED_DB:
        // The power is already a square, hence 10 and not 20: for 3+4i it is 25, giving 13.98 dB,
        // the same as 20 log10 of 5. The floor keeps zero away from the logarithm.
        value = 10.0 * log10(power < kPowerFloor ? kPowerFloor : power);
        break;
    case DERIVED_REAL:
        value = inReal;
        break;
    case DERIVED_IMAGINARY:
        value = inImaginary;
        break;
    case DERIVED_PHASE:
    case DERIVED_GROUP_DELAY: {
        bool restart = ioState.mFirst || inX < ioState.mX;
        double phase = derivedPhase(ioState, inX, inReal, inImaginary);
        if (ioState.mKind == DERIVED_PHASE)
            value = phase;
        else if (!restart && inX > ioState.mX)
            value = -(phase - ioState.mPhase) / (360.0 * (inX - ioState.mX));
        ioState.mPhase = phase;
        break;
    }
    }
    // Saved last, because the code above still needs the values of the point before.
    ioState.mX = inX;
    ioState.mReal = inReal;
    ioState.mImaginary = inImaginary;
    ioState.mFirst = false;
    return value;
}
