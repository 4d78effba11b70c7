// Comparison of the signals of two result files, with per-signal tolerances.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

#include "waves/waves_internal.h"

namespace {

// Keeps a whole file in memory, signal by signal.
class T_DataSink : public T_WaveSink {
public:
    std::vector<std::string> mNames;
    int16_t mComplex = 0;
    std::vector<double> mX;
    // Indexed by signal, then by point. mImaginary has no columns for real data.
    std::vector<std::vector<double>> mReal, mImaginary;
    // Empty as long as the file was read in full.
    std::string mFailure;

    // Must come before the first row: it creates the columns that row() appends to.
    int16_t header(const std::vector<std::string> &inNames, int16_t inComplex) override {
        mNames = inNames;
        mComplex = inComplex;
        mReal.assign(inNames.size(), {});
        mImaginary.assign(inComplex ? inNames.size() : 0, {});
        return 1;
    }
    int16_t row(double inX, const double *inReal, const double *inImaginary) override {
        mX.push_back(inX);
        for (size_t s = 0; s < mNames.size(); s++) {
            mReal[s].push_back(inReal[s]);
            if (mComplex)
                mImaginary[s].push_back(inImaginary[s]);
        }
        return 1;
    }
    // A truncated file counts as a failure here, although its parser reports success:
    // WAVES_CompareReadData refuses the file when this text is set.
    void note(T_WaveNote inKind, const std::string &inText) override {
        if (inKind != T_WaveNote::kInformation)
            mFailure = inText;
    }
};

// Copies a signal-major table into one malloc'ed block.
double *flatten(const std::vector<std::vector<double>> &inTable, size_t inPoints) {
    // Signal s starts at s * inPoints, so with 100 points signal 2 starts at element 200. Every
    // column must hold inPoints values. At least one double is allocated, so that null means a
    // lack of memory and not an empty table. The caller frees the block.
    auto block = static_cast<double *>(
        malloc(std::max<size_t>(1, inTable.size() * inPoints) * sizeof(double)));
    for (size_t s = 0; block != nullptr && s < inTable.size(); s++)
        memcpy(block + s * inPoints, inTable[s].data(), inPoints * sizeof(double));
    return block;
}

// A view of one signal in a data set it does not own. The point index is not checked.
struct T_Signal {
    const T_WavesCompareData *mData;
    int32_t mIndex;
    double real(int32_t inPoint) const {
        return mData->mReal[static_cast<size_t>(mIndex) * mData->mPointCount + inPoint];
    }
    // Real data reads as having an imaginary part of zero, so real and complex files go through
    // the same arithmetic.
    double imaginary(int32_t inPoint) const {
        return mData->mImaginary == nullptr
                   ? 0.0
                   : mData->mImaginary[static_cast<size_t>(mIndex) * mData->mPointCount + inPoint];
    }
};

// Row ranges [first, end) of the runs of a file: a run starts where x decreases.
std::vector<std::pair<int32_t, int32_t>> runsOf(const T_WavesCompareData *inData) {
    std::vector<std::pair<int32_t, int32_t>> runs;
    int32_t first = 0;
    // The loop goes one past the last point to close the last run; the end test stands first so
    // that mX is not read there. The abscissas 0 1 2 0 1 give [0, 3) and [3, 5). Equal neighbours
    // stay in one run, and an empty data set has no runs.
    for (int32_t p = 1; p <= inData->mPointCount; p++) {
        if (p == inData->mPointCount || inData->mX[p] < inData->mX[p - 1]) {
            runs.emplace_back(first, p);
            first = p;
        }
    }
    return runs;
}

bool sameAbscissas(const T_WavesCompareData *inA, const T_WavesCompareData *inB) {
    if (inA->mPointCount != inB->mPointCount)
        return false;
    for (int32_t p = 0; p < inA->mPointCount; p++) {
        // The allowance is relative to the larger magnitude: near 1e-3 the two may differ by about
        // 1e-15. Two zeros are equal, while zero and any other number are not.
        double scale = std::max(std::fabs(inA->mX[p]), std::fabs(inB->mX[p]));
        if (std::fabs(inA->mX[p] - inB->mX[p]) > 1e-12 * scale)
            return false;
    }
    return true;
}

// Gathers the points of one signal into a result the caller has zeroed. finish() must follow the
// last point, since it alone sets the status.
class T_Comparison {
public:
    T_Comparison(double inAbsolute, double inRelative, T_WavesCompareResult &ioResult)
        : mAbsolute(inAbsolute), mRelative(inRelative), mResult(ioResult) {}

    void point(double inX, double inRefReal, double inRefImaginary, double inReal,
               double inImaginary) {
        // The distance in the complex plane, which for real data is the plain absolute difference.
        // With an absolute tolerance of 0.01, a relative one of 0.001 and a reference of 5, the
        // deviation may reach 0.015.
        double deviation = std::hypot(inReal - inRefReal, inImaginary - inRefImaginary);
        double allowed = mAbsolute + mRelative * std::hypot(inRefReal, inRefImaginary);
        // The first point is taken even when its deviation is 0, so that mAtX names a point that
        // was compared.
        if (!mCompared || deviation > mResult.mMaxDeviation) {
            mResult.mMaxDeviation = deviation;
            mResult.mAtX = inX;
        }
        mCompared = true;
        // Written as a negation so that a deviation that is not a number counts as outside.
        if (!(deviation <= allowed))
            mResult.mOutside++;
    }

    void finish() {
        // The empty case is tested first; with nothing outside it would otherwise pass.
        mResult.mStatus = !mCompared             ? WAVES_COMPARE_NO_POINTS
                          : mResult.mOutside > 0 ? WAVES_COMPARE_FAILED
                                                 : WAVES_COMPARE_PASSED;
    }

private:
    double mAbsolute;
    double mRelative;
    T_WavesCompareResult &mResult;
    bool mCompared = false;
};

// Feeds every reference point that has a counterpart to ioComparison. On equal abscissas points
// pair up by index; otherwise the compared signal is interpolated linearly at the reference
// abscissas, run by run.
void compareSignal(const T_Signal &inReference, const T_Signal &inCompared,
                   T_Comparison &ioComparison) {
    const T_WavesCompareData *ref = inReference.mData;
    const T_WavesCompareData *cmp = inCompared.mData;
    if (sameAbscissas(ref, cmp)) {
        for (int32_t p = 0; p < ref->mPointCount; p++)
            ioComparison.point(ref->mX[p], inReference.real(p), inReference.imaginary(p),
                               inCompared.real(p), inCompared.imaginary(p));
        return;
    }
    auto refRuns = runsOf(ref);
    auto cmpRuns = runsOf(cmp);
    // Runs pair up by their order in the files; surplus runs of either file are left out.
    for (size_t run = 0; run < refRuns.size() && run < cmpRuns.size(); run++) {
        auto [first, end] = cmpRuns[run];
        // Abscissas do not decrease within a run, so this position only moves forward and one pass
        // over the compared run is enough.
        int32_t at = first;
        for (int32_t p = refRuns[run].first; p < refRuns[run].second; p++) {
            double x = ref->mX[p];
            // There is no extrapolation: reference points outside the compared run are skipped. If
            // that leaves none, the signal ends as WAVES_COMPARE_NO_POINTS.
            if (x < cmp->mX[first] || x > cmp->mX[end - 1])
                continue;
            // Stops at the last point before x, or at the first of the run. Where the compared
            // signal steps at x, with two points there, the value before the step is used, unless
            // the run begins with that step.
            while (at + 1 < end && cmp->mX[at + 1] < x)
                at++;
            // In a run of one point both neighbours are the same; the span is then 0 and t stays
            // 0.
            int32_t next = at + 1 < end ? at + 1 : at;
            double span = cmp->mX[next] - cmp->mX[at];
            // Between the points (1, 10) and (3, 20), x = 2.5 gives t = 0.75 and a value of 17.5.
            double t = span > 0.0 ? (x - cmp->mX[at]) / span : 0.0;
            if (t > 1.0)
                t = 1.0;
            double real = inCompared.real(at) + t * (inCompared.real(next) - inCompared.real(at));
            double imaginary = inCompared.imaginary(at) +
                               t * (inCompared.imaginary(next) - inCompared.imaginary(at));
            ioComparison.point(x, inReference.real(p), inReference.imaginary(p), real, imaginary);
        }
    }
}

} // namespace

// Needed before the first WAVES_CompareReadData on a structure, because that call begins by
// freeing the pointers it finds.
void WAVES_CompareInitializeData(T_WavesCompareData *outData) {
    if (outData != nullptr)
        memset(outData, 0, sizeof *outData);
}

void WAVES_CompareDeleteDataMember(T_WavesCompareData *ioData) {
    if (ioData == nullptr)
        return;
    for (int32_t i = 0; ioData->mNames != nullptr && i < ioData->mSignalCount; i++)
        free(ioData->mNames[i]);
    free(ioData->mNames);
    free(ioData->mX);
    free(ioData->mReal);
    free(ioData->mImaginary);
    // Clearing the pointers makes a second call harmless and the structure ready for another read.
    WAVES_CompareInitializeData(ioData);
}

// Collects the file in a T_DataSink and then copies it into malloc'ed C arrays, which the caller
// releases with WAVES_CompareDeleteDataMember. After a failure the structure is empty, and the two
// output counts are written only on success.
int16_t WAVES_CompareReadData(const char *inPath, T_WavesCompareData *ioData,
                              int32_t *outSignalCount, int32_t *outPointCount, char *outError,
                              int32_t inErrorSize) {
    if (ioData == nullptr) {
        waves_SetError(outError, inErrorSize, "no data set to read '%s' into", inPath);
        return 0;
    }
    WAVES_CompareDeleteDataMember(ioData);
    try {
        T_DataSink data;
        if (!waves_ReadAny(inPath, data, outError, inErrorSize) || !data.mFailure.empty()) {
            // The message of the parser is more exact, so it replaces the one set by
            // waves_ReadAny.
            if (!data.mFailure.empty())
                waves_SetError(outError, inErrorSize, "%s", data.mFailure.c_str());
            return 0;
        }
        size_t points = data.mX.size();
        // Set before the names are copied, so that the cleanup in the catch block frees those
        // already made. calloc leaves the others null, which free accepts.
        ioData->mSignalCount = static_cast<int32_t>(data.mNames.size());
        ioData->mNames = static_cast<char **>(calloc(data.mNames.size() + 1, sizeof(char *)));
        ioData->mX = static_cast<double *>(malloc(std::max<size_t>(1, points) * sizeof(double)));
        ioData->mReal = flatten(data.mReal, points);
        ioData->mImaginary = data.mComplex ? flatten(data.mImaginary, points) : nullptr;
        bool allocated = ioData->mNames != nullptr && ioData->mX != nullptr &&
                         ioData->mReal != nullptr && (!data.mComplex || ioData->mImaginary);
        for (size_t s = 0; allocated && s < data.mNames.size(); s++) {
            ioData->mNames[s] = strdup(data.mNames[s].c_str());
            allocated = ioData->mNames[s] != nullptr;
        }
        // Joins the path of a failed vector allocation, so that one handler cleans up for both.
        if (!allocated)
            throw std::bad_alloc();
        if (points > 0)
            memcpy(ioData->mX, data.mX.data(), points * sizeof(double));
        ioData->mPointCount = static_cast<int32_t>(points);
        ioData->mDataType = data.mComplex;
    } catch (const std::bad_alloc &) {
        WAVES_CompareDeleteDataMember(ioData);
        waves_SetError(outError, inErrorSize, "not enough memory to read file '%s'", inPath);
        return 0;
    }
    if (outSignalCount != nullptr)
        *outSignalCount = ioData->mSignalCount;
    if (outPointCount != nullptr)
        *outPointCount = ioData->mPointCount;
    return 1;
}

// Fills one result per reference signal, so outResults needs room for inReference->mSignalCount
// entries. Signals found only in the compared set are not reported. A return of 1 means that the
// comparison ran, not that the signals agree.
int16_t WAVES_CompareAllSignals(const T_WavesCompareData *inReference,
                                const T_WavesCompareData *inCompared,
                                WAVES_ToleranceCallback inTolerance, double inRelativeTolerance,
                                void *ioUser, T_WavesCompareResult *outResults, char *outError,
                                int32_t inErrorSize) {
    waves_ClearError(outError, inErrorSize);
    if (inReference == nullptr || inCompared == nullptr || outResults == nullptr ||
        inReference->mNames == nullptr || inCompared->mNames == nullptr) {
        waves_SetError(outError, inErrorSize, "nothing to compare: a data set was not read");
        return 0;
    }
    for (int32_t s = 0; s < inReference->mSignalCount; s++) {
        T_WavesCompareResult &result = outResults[s];
        memset(&result, 0, sizeof result);
        // Borrowed from the reference set: the results must not be used after that set is deleted
        // or read again.
        result.mName = inReference->mNames[s];
        // Stands unless a match is found, in which case finish() replaces it.
        result.mStatus = WAVES_COMPARE_MISSING;
        int32_t match = -1;
        // The first name equal without regard to case is taken.
        for (int32_t c = 0; c < inCompared->mSignalCount && match < 0; c++)
            if (strcasecmp(inCompared->mNames[c], result.mName) == 0)
                match = c;
        if (match < 0)
            continue;
        // The callback supplies the absolute tolerance of each signal; without one it is 0 and
        // only the relative part counts. The signs of both are dropped below.
        double absolute = inTolerance != nullptr ? inTolerance(result.mName, ioUser) : 0.0;
        T_Comparison comparison(std::fabs(absolute), std::fabs(inRelativeTolerance), result);
        compareSignal({inReference, s}, {inCompared, match}, comparison);
        comparison.finish();
    }
    return 1;
}

// Prints one line per result and a summary. inPointCount is only printed, and inSignalCount must
// not exceed the number of results.
void WAVES_AnalyseCompareResults(int32_t inSignalCount, int32_t inPointCount,
                                 const T_WavesCompareResult *inResults, FILE *ioReport) {
    if (ioReport == nullptr || inResults == nullptr)
        return;
    int32_t passed = 0;
    for (int32_t s = 0; s < inSignalCount; s++) {
        const T_WavesCompareResult &result = inResults[s];
        const char *name = result.mName != nullptr ? result.mName : "?";
        switch (result.mStatus) {
        case WAVES_COMPARE_PASSED:
            passed++;
            fprintf(ioReport, "  %-30s passed: largest deviation %.6e at %.6e\n", name,
                    result.mMaxDeviation, result.mAtX);
            break;
        case WAVES_COMPARE_FAILED:
            fprintf(ioReport,
                    "  %-30s FAILED: largest deviation %.6e at %.6e, %d point(s) outside the "
                    "tolerance\n",
                    name, result.mMaxDeviation, result.mAtX, result.mOutside);
            break;
        case WAVES_COMPARE_NO_POINTS:
            fprintf(ioReport, "  %-30s not compared: no common abscissa range\n", name);
            break;
        // Covers WAVES_COMPARE_MISSING and any status not listed above.
        default:
            fprintf(ioReport, "  %-30s not compared: missing in the compared file\n", name);
            break;
        }
    }
    // The total includes the signals that were not compared, so a missing signal lowers the share
    // that passed.
    fprintf(ioReport, "Signals within the tolerance: %d of %d (%d reference points)\n", passed,
            inSignalCount, inPointCount);
}
