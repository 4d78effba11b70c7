#include "kernel/results/textdump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/file.h"
#include "kernel/core/session.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "korva/messages.h"
#include "platform/files.h"

namespace {

using T_DumpSamples = std::vector<std::pair<double, double>>;

constexpr int32_t kDumpMaxDigits = 13;
constexpr int kDumpStarLine = 79;

// Numbers in "% .dE " for d decimals (at most 13); every column is as wide as 0.0 written so,
// its trailing blank included.
struct T_DumpFormat {
    int mDigits;
    int mWidth;
};

T_DumpFormat dumpFormat(int32_t inDigits) {
    const int digits = std::clamp(inDigits, 0, kDumpMaxDigits);
    return {digits, snprintf(nullptr, 0, "% .*E ", digits, 0.0)};
}

void dumpNumber(FILE *ioFile, const T_DumpFormat &inFormat, double inValue) {
    fprintf(ioFile, "% .*E ", inFormat.mDigits, inValue);
}

const char *dumpAbscissaName(int32_t inKind) {
    switch (inKind) {
    case 2:
    case 5:
        return "TIME";
    case 3:
        return "XYDC";
    case 6:
    case 8:
        return "FREQ";
    default:
        return "XXXX";
    }
}

std::vector<ViewerTrace *> dumpSelectTraces(int32_t inKind, int16_t inGraph) {
    std::vector<ViewerTrace *> traces;
    if (inKind <= 0 || inKind >= kTraceResultKinds)
        return traces;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr; trace = trace->mNext)
        if (trace->mOutput != nullptr && (trace->mFlags & TRACE_HIDDEN) == 0 &&
            (inGraph < 0 || trace->mGraph == inGraph))
            traces.push_back(trace);
    return traces;
}

// All (x, value) samples of an analog trace; false when its stream cannot be opened.
bool dumpReadSamples(ViewerTrace *ioTrace, T_DumpSamples &outSamples) {
    outSamples.clear();
    int16_t wasOpen = 0;
    if (!viewer_OpenSamplesForReading(ioTrace, &wasOpen))
        return false;
    double sample[2];
    while (stream_Read(sample, sizeof sample[0], 2, &ioTrace->mSamples) == 2)
        outSamples.emplace_back(sample[0], sample[1]);
    viewer_RestoreSamples(ioTrace, wasOpen);
    return true;
}

// Calls back at every grid time that lies between two samples of a run, with the value
// interpolated there; a sample below its predecessor starts a new run and the grid afresh.
// k·step rounds off (3 · 1e-9 exceeds 3e-9), so a grid time within a billionth of a step of a
// sample or of the stop counts as reaching it.
void dumpWalkGrid(const T_DumpSamples &inSamples, double inStep, double inStart, double inStop,
                  const std::function<void(double, double)> &inVisit) {
    const double first = std::trunc(inStart / inStep) + (inStart > 0.0 ? 1.0 : 0.0);
    const double slack = inStep * 1e-9;
    double k = first;
    for (size_t i = 1; i < inSamples.size(); i++) {
        const auto [x0, y0] = inSamples[i - 1];
        const auto [x1, y1] = inSamples[i];
        if (x1 < x0) {
            k = first;
            continue;
        }
        for (double t = k * inStep; t <= x1 + slack && t <= inStop + slack; t = ++k * inStep)
            if (t >= x0 - slack)
                inVisit(t, x1 > x0 ? y0 + (y1 - y0) * (t - x0) / (x1 - x0) : y1);
    }
}

void dumpWriteHeader(FILE *ioFile, const T_DumpFormat &inFormat, const char *inAbscissa,
                     const std::vector<ViewerTrace *> &inTraces) {
    auto field = [&](const char *inName) {
        if (static_cast<int>(strlen(inName)) >= inFormat.mWidth)
            fprintf(ioFile, "%s ", inName);
        else
            fprintf(ioFile, "%-*s", inFormat.mWidth, inName);
    };
    field(inAbscissa);
    for (const ViewerTrace *trace : inTraces)
        field(trace->mName);
    fputs("\n\n\n", ioFile);
}

void dumpWriteRows(FILE *ioFile, const T_DumpFormat &inFormat, const std::vector<double> &inX,
                   const std::vector<std::vector<double>> &inValues) {
    for (size_t row = 0; row < inX.size(); row++) {
        dumpNumber(ioFile, inFormat, inX[row]);
        for (double value : inValues[row])
            dumpNumber(ioFile, inFormat, value);
        fputc('\n', ioFile);
    }
}

// A source file after its banner; false when it cannot be read.
bool dumpAppendFile(FILE *ioFile, const char *inPath, const char *inGap) {
    FILE *source = fopen(inPath, "rb");
    if (source == nullptr) {
        KORVA_Error("unable to open the file '%s'\n", inPath);
        return false;
    }
    const std::string stars(kDumpStarLine, '*');
    fprintf(ioFile, "\n\n%s\n* %s\n%s\n%s", stars.c_str(), inPath, stars.c_str(), inGap);
    char buffer[8192];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, source)) > 0)
        fwrite(buffer, 1, count, ioFile);
    bool read = ferror(source) == 0;
    fclose(source);
    if (!read)
        KORVA_Error("unable to open the file '%s'\n", inPath);
    return read;
}

// The dump file, written beside its path and renamed over it when complete.
class T_DumpFile {
public:
    explicit T_DumpFile(const char *inPath) : mPath(inPath) {
        mOpen = platform_BeginReplacement(inPath, mReplacement);
        if (!mOpen)
            KORVA_Error("unable to write file '%s'\n", inPath);
    }
    ~T_DumpFile() {
        if (mOpen)
            platform_AbandonReplacement(mReplacement);
    }
    T_DumpFile(const T_DumpFile &) = delete;
    T_DumpFile &operator=(const T_DumpFile &) = delete;

    bool isOpen() const { return mOpen; }
    FILE *file() const { return mReplacement.mFile; }

    // No trace to write: nothing stays at the path.
    int16_t discard() {
        platform_AbandonReplacement(mReplacement);
        mOpen = false;
        remove(mPath);
        return 0;
    }

    // The source files, then the file renamed into place.
    int16_t finish(int16_t inAppendCircuit, int16_t inAppendPattern) {
        bool written = true;
        if (inAppendCircuit && gSession.mLoaded)
            written = dumpAppendFile(file(), gSession.mNetlist, "\n\n");
        if (written && inAppendPattern && gSession.mLoaded && gSession.mSeparatePattern &&
            file_Exists(gSession.mPattern))
            written = dumpAppendFile(file(), gSession.mPattern, "\n");
        if (!written || ferror(file()) != 0) {
            if (written)
                KORVA_Error("unable to write file '%s'\n", mPath);
            return 0;
        }
        mOpen = false;
        if (platform_CommitReplacement(mReplacement))
            return 1;
        KORVA_Error("unable to write file '%s'\n", mPath);
        return 0;
    }

private:
    const char *mPath;
    T_FileReplacement mReplacement;
    bool mOpen;
};

bool dumpCheckStep(double inStep) {
    if (inStep > 0.0 && std::isfinite(inStep))
        return true;
    KORVA_Error("text dump step must be positive, not %g\n", inStep);
    return false;
}

// The (x, value) pairs a table takes from a trace's samples.
using T_DumpWalk =
    std::function<void(const T_DumpSamples &, const std::function<void(double, double)> &)>;

// A table: the pairs of the last trace with the most of them give the rows, the k-th pair of
// every trace fills its column of row k; rows a trace does not reach keep 0.
int16_t dumpTable(int32_t inKind, int16_t inGraph, int32_t inDigits, const char *inAbscissa,
                  const T_DumpWalk &inWalk, int16_t inAppendCircuit, int16_t inAppendPattern,
                  const char *inPath) {
    T_DumpFile dump(inPath);
    if (!dump.isOpen())
        return 0;
    const std::vector<ViewerTrace *> traces = dumpSelectTraces(inKind, inGraph);
    std::vector<T_DumpSamples> samples(traces.size());
    for (size_t t = 0; t < traces.size(); t++)
        if (!dumpReadSamples(traces[t], samples[t]))
            return dump.discard();
    if (traces.empty())
        return dump.discard();
    const T_DumpFormat format = dumpFormat(inDigits);
    dumpWriteHeader(dump.file(), format, inAbscissa, traces);
    // The rows are those of the last trace with the most of them: a shorter last trace (a
    // window whose traces have x values of their own) would cut the longer ones short.
    size_t longest = traces.size() - 1;
    size_t most = 0;
    for (size_t t = 0; t < traces.size(); t++) {
        size_t count = 0;
        inWalk(samples[t], [&](double, double) { count++; });
        if (count >= most) {
            most = count;
            longest = t;
        }
    }
    std::vector<double> rowX;
    inWalk(samples[longest], [&](double inX, double) { rowX.push_back(inX); });
    std::vector<std::vector<double>> values(rowX.size(), std::vector<double>(traces.size()));
    for (size_t t = 0; t < traces.size(); t++) {
        size_t row = 0;
        inWalk(samples[t], [&](double, double inValue) {
            if (row < values.size())
                values[row++][t] = inValue;
        });
    }
    dumpWriteRows(dump.file(), format, rowX, values);
    return dump.finish(inAppendCircuit, inAppendPattern);
}

// The PWL source's node: the text between the first "(" and the following ")" of the name,
// the whole name when there is no "(" or nothing after it.
std::string dumpPwlNode(const char *inName) {
    const char *open = strchr(inName, '(');
    if (open == nullptr || open[1] == '\0')
        return inName;
    const char *close = strchr(open + 1, ')');
    return close != nullptr ? std::string(open + 1, close) : std::string(open + 1);
}

} // namespace

int16_t trace_ExportTable(void *, int32_t inKind, int16_t inGraph, double inStep, int32_t inDigits,
                          double inStart, double inStop, int16_t inAppendCircuit,
                          int16_t inAppendPattern, const char *inPath) {
    if (!dumpCheckStep(inStep))
        return 0;
    return dumpTable(
        inKind, inGraph, inDigits, dumpAbscissaName(inKind),
        [&](const T_DumpSamples &inSamples, const std::function<void(double, double)> &inVisit) {
            dumpWalkGrid(inSamples, inStep, inStart, inStop, inVisit);
        },
        inAppendCircuit, inAppendPattern, inPath);
}

int16_t trace_ExportPwlSources(void *, int32_t inKind, int16_t inGraph, double inStep,
                               int32_t inDigits, double inStart, double inStop,
                               int16_t inAppendCircuit, int16_t inAppendPattern,
                               const char *inPath) {
    if (!dumpCheckStep(inStep))
        return 0;
    T_DumpFile dump(inPath);
    if (!dump.isOpen())
        return 0;
    const T_DumpFormat format = dumpFormat(inDigits);
    FILE *file = dump.file();
    T_DumpSamples samples;
    for (ViewerTrace *trace : dumpSelectTraces(inKind, inGraph)) {
        if (!dumpReadSamples(trace, samples))
            return 0;
        const std::string node = dumpPwlNode(trace->mName);
        fprintf(file,
                "\n\n*------------------------------\nV$%s  %s  0  PWL\n"
                "*------------------------------\n",
                node.c_str(), node.c_str());
        dumpWalkGrid(samples, inStep, inStart, inStop, [&](double inX, double inValue) {
            fputs("+ ", file);
            dumpNumber(file, format, inX);
            dumpNumber(file, format, inValue);
            fputc('\n', file);
        });
    }
    return dump.finish(inAppendCircuit, inAppendPattern);
}

int16_t trace_ExportPointTable(void *, int32_t inKind, int16_t inGraph, int32_t inDigits,
                               double inStart, double inStop, int16_t inAppendCircuit,
                               int16_t inAppendPattern, const char *inPath) {
    return dumpTable(
        inKind, inGraph, inDigits, "FREQ",
        [&](const T_DumpSamples &inSamples, const std::function<void(double, double)> &inVisit) {
            for (const auto &[x, y] : inSamples)
                if (x >= inStart && x <= inStop)
                    inVisit(x, y);
        },
        inAppendCircuit, inAppendPattern, inPath);
}
