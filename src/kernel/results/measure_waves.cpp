// Measurement waveforms after a multi-run: one trace per measurement over the run parameter,
// read from the per-run table into the generic result window, or after Monte Carlo runs a
// histogram and a cumulative-probability trace per measurement.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/core/ui.h"
#include "kernel/results/annotations.h"
#include "kernel/results/captions.h"
#include "kernel/results/fft.h"
#include "kernel/results/measure.h"
#include "kernel/results/output.h"
#include "kernel/results/traceextract.h"
#include "korva/messages.h"
#include "platform/windowing.h"

namespace {

// Turns the table of a multi-run into traces of one viewer window, as plain values or as
// statistics. measure_ComputeRunWaveforms picks the measurement names of one analysis and hands
// them, with the table path, to one of two builders. The histogram builder runs the plain
// extraction first and then finds those traces again by name, so the two share the trace list in
// gResultLists.
constexpr int32_t kMeasureGenericKind = 10;

void clearGenericWindow() {
    cosmetic_DeleteMatching(kMeasureGenericKind, nullptr, -1);
    // Counting down from the last graph keeps the indices still to be visited valid even if a
    // deletion renumbers the graphs above it. With no graphs the count starts at -1 and the loop
    // does not run.
    for (int16_t graph = static_cast<int16_t>(viewer_GetGraphCount(kMeasureGenericKind) - 1);
         graph >= 0; graph--)
        viewer_DeleteGraph(kMeasureGenericKind, graph);
}

// A trace of the generic window in a graph of its own, its stream open for writing; null when
// it cannot be made (an open failure has shown the memory dialog and set the flag).
ViewerTrace *newTrace(const std::string &inName, bool &outStreamFailed) {
    int16_t graph = viewer_NewGraph(kMeasureGenericKind, 1);
    if (graph < 0)
        return nullptr;
    ViewerTrace *trace = trace_Allocate(kMeasureGenericKind, graph, inName.c_str(), TRACE_ANALOG);
    if (trace != nullptr)
        trace->mOutput = output_CreateGenericItem(&gResultLists, inName.c_str());
    int16_t inMemory = (gResultLists.mFlags & OUTPUT_STREAMS_IN_MEMORY) != 0;
    if (trace != nullptr && !stream_Open(&trace->mSamples, "wb+", inMemory)) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        outStreamFailed = true;
        viewer_FreeTrace(kMeasureGenericKind, trace);
        trace = nullptr;
    }
    // A trace that was not allocated or whose stream did not open arrives here as null, so these
    // failures and a failed append share the removal of the new graph.
    if (trace == nullptr || !viewer_AppendTrace(kMeasureGenericKind, trace)) {
        viewer_FreeTrace(kMeasureGenericKind, trace);
        viewer_DeleteGraph(kMeasureGenericKind, graph);
        return nullptr;
    }
    return trace;
}

ViewerTrace *findTrace(const std::string &inName) {
    for (ViewerTrace *trace = gResultLists.mTraces[kMeasureGenericKind]; trace != nullptr;
         trace = trace->mNext)
        if (trace->mName != nullptr && inName == trace->mName)
            return trace;
    return nullptr;
}

// A statistics trace of (x, y) points; false when its stream failed.
bool writeStatistics(const std::string &inName, const std::vector<double> &inPoints, double inMean,
                     double inDeviation) {
    bool failed = false;
    ViewerTrace *trace = newTrace(inName, failed);
    // Only a stream failure counts as an error; a trace that could not be made for another reason
    // is left out and the caller goes on.
    if (trace == nullptr)
        return !failed;
    trace->mMean = inMean;
    trace->mDeviation = inDeviation;
    trace->mFlags |= TRACE_HISTOGRAM;
    // The count is in doubles, two for each point.
    stream_Write(inPoints.data(), sizeof(double), inPoints.size(), &trace->mSamples);
    stream_Close(&trace->mSamples);
    return true;
}

} // namespace

int16_t measure_ExtractRunTraces(const std::string &inTablePath,
                                 const std::vector<std::string> &inNames) {
    std::vector<ViewerTrace *> traces;
    for (const std::string &name : inNames) {
        bool failed = false;
        ViewerTrace *trace = newTrace(name, failed);
        // A stream failure ends the whole extraction, while a name whose trace is null for another
        // reason is passed over.
        if (failed)
            return 0;
        if (trace != nullptr)
            traces.push_back(trace);
    }
    // A failed extraction changes only the prompt text; the result is still 1.
    if (!trace_ExtractFromMaster(traces.data(), static_cast<int32_t>(traces.size()),
                                 inTablePath.c_str(), 1))
        KORVA_SetMessageInPromptBar("Unable to extract parametric trace files");
    return 1;
}

int16_t measure_BuildHistograms(const std::string &inTablePath,
                                const std::vector<std::string> &inNames, int16_t inClassCount) {
    // findTrace returns the first trace of a name, so older traces must be gone before the new
    // ones are extracted.
    clearGenericWindow();
    if (!measure_ExtractRunTraces(inTablePath, inNames))
        return 0;
    // The number of classes is made odd so that one class is in the middle: 4 and 5 both give half
    // = 2 and 5 classes.
    int32_t half = inClassCount / 2;
    int32_t classes = 2 * half + 1;
    // Stays false if every measurement was skipped, as unreadable or as constant, and the result
    // is then 0.
    bool made = false;
    for (const std::string &name : inNames) {
        ViewerTrace *trace = findTrace(name);
        int32_t n = 0;
        double *values = nullptr;
        if (trace != nullptr)
            fft_ReadTraceSamples(trace, &values, &n, nullptr, nullptr);
        if (values == nullptr || n == 0) {
            free(values);
            KORVA_SetMessageInPromptBar("Error while creating histogram traces");
            continue;
        }
        // The copy lets the C buffer be freed here, ahead of the early continue below.
        std::vector<double> v(values, values + n);
        free(values);
        double mean = 0.0;
        for (double value : v)
            mean += value;
        mean /= n;
        double variance = 0.0;
        for (double value : v)
            variance += (value - mean) * (value - mean);
        // This is the population deviation, divided by n and not n - 1. A NaN among the samples
        // makes it NaN, which the negated test below also skips.
        double deviation = sqrt(variance / n);
        // A result that never changed has no spread to show.
        if (!(deviation > 0.0))
            continue;
        auto [low, high] = std::minmax_element(v.begin(), v.end());
        // The larger distance from the mean spans half classes. Samples 1, 3, 5, 5, 6, 6, 6, 8
        // have mean 5 and deviation 2, so with half = 2 the width is 4 / 2 = 2.
        double width = std::max(fabs(*low - mean), fabs(*high - mean)) / half;
        std::vector<int32_t> counts(static_cast<size_t>(classes), 0);
        for (double value : v)
            for (int32_t k = 0; k < classes; k++) {
                double lower = *low - width / 2.0 + k * width;
                // Classes are half-open, so a value on a shared edge goes to the upper one. In the
                // example the lower edges are 0, 2, 4, 6, 8, the 6s fall in the fourth class, and
                // the counts are 1, 1, 2, 3, 1.
                if (value < lower + width && value >= lower) {
                    counts[static_cast<size_t>(k)]++;
                    break;
                }
            }
        std::vector<double> histogram;
        for (int32_t k = 0; k < classes; k++) {
            // Abscissae are in deviations from the mean, ordinates in percent of the samples: the
            // example gives -2.5, -1.5, -0.5, 0.5, 1.5 against 12.5, 12.5, 25, 37.5, 12.5.
            histogram.push_back(((k * width + mean - width / 2.0 - half * width) - mean) /
                                deviation);
            histogram.push_back(100.0 * counts[static_cast<size_t>(k)] / n);
        }
        std::vector<double> cumulative;
        // The sum starts with the middle class and adds the pair at equal distance on both sides
        // at each step. The example goes from 25 to 75 at x = 1.5 and to 100 at x = 2.5.
        double share = 100.0 * counts[static_cast<size_t>(half)] / n;
        for (int32_t j = half + 1; j < classes; j++) {
            share += 100.0 *
                     (counts[static_cast<size_t>(j)] + counts[static_cast<size_t>(2 * half - j)]) /
                     n;
            cumulative.push_back((width + (j * width + mean - width / 2.0 - half * width) - mean) /
                                 deviation);
            cumulative.push_back(share);
        }
        if (!writeStatistics("H(" + name + ")", histogram, mean, deviation) ||
            !writeStatistics("P(|dev(" + name + ")|<x)", cumulative, mean, deviation))
            return 0;
        made = true;
    }
    return made ? 1 : 0;
}

int16_t measure_ComputeRunWaveforms(int32_t inAnalysis, const char *inCaption,
                                    int16_t inHistogram) {
    KORVA_SetMessageInPromptBar("Computing measurement waveforms...");
    std::vector<std::string> names;
    for (int32_t i = 0; i < gMeasureRun.mCount; i++)
        if (gMeasureRun.mTable[i].mAnalysis == inAnalysis)
            names.emplace_back(gMeasureRun.mTable[i].mName);
    clearGenericWindow();
    std::string table;
    // Without a table path neither builder runs and the result is the error below.
    int16_t built = measure_BuildTablePath(table, inAnalysis) &&
                    (inHistogram ? measure_BuildHistograms(table, names, gCircuit.mMonteCarlo.mBins)
                                 : measure_ExtractRunTraces(table, names));
    if (!built) {
        KORVA_SetMessageInPromptBar("Error while creating measure waveforms");
        return 0;
    }
    // The generic window shows the new traces under the caption (no window in batch mode).
    ui_ShowResultWindow(kCommandGenericWindow);
    if (inCaption != nullptr)
        viewer_SetWindowCaption(kTraceGenericKind, inCaption);
    if (void *window = ui_FindAnalysisWindow(kTraceGenericKind))
        platform_InvalidateDocument(window, nullptr);
    return 1;
}
