// Trace streams filled from result files: display functions of complex columns, difference
// columns of node voltages, names that already carry their function, ICD text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/core/loaded_circuit.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/output.h"
#include "kernel/results/reference.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "kernel/results/tracestream.h"
#include "kernel/shell/session.h"
#include "support/scratch.h"
#include "waves/waves.h"

namespace {

constexpr int32_t kTraceextractAc = 4;

// One point of a complex file: mReal and mImaginary hold a value per column, in the order of the
// names.
struct T_ComplexRow {
    double mX;
    std::vector<double> mReal;
    std::vector<double> mImaginary;
};

void writeComplexFile(const std::string &inPath, const std::vector<const char *> &inNames,
                      const std::vector<T_ComplexRow> &inRows) {
    FILE *stream = fopen(inPath.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    char error[WAVES_ERROR_SIZE];
    auto count = static_cast<int32_t>(inNames.size());
    ASSERT_EQ(WAVES_WriteComplexHeader(stream, inNames.data(), count, error, sizeof error), 1);
    // The writer gets bare pointers and the number of names, so a row must supply at least that
    // many values in both parts.
    for (const T_ComplexRow &row : inRows)
        ASSERT_EQ(WAVES_WriteComplexBody(stream, count, row.mX, row.mReal.data(),
                                         row.mImaginary.data(), error, sizeof error),
                  1);
    fclose(stream);
}

// A trace of the name with its stream open for writing, in no list.
ViewerTrace newTrace(const char *inName, int16_t inFunction) {
    ViewerTrace trace{};
    // The name is kept as a pointer and not copied; callers pass literals, which outlive the trace
    // and must not be written to.
    trace.mName = const_cast<char *>(inName);
    trace.mComponent = inFunction;
    stream_Init(&trace.mSamples);
    EXPECT_EQ(stream_Open(&trace.mSamples, "wb+", 1), 1);
    return trace;
}

// The (x, value) samples of a trace's stream.
std::vector<std::pair<double, double>> samplesOf(ViewerTrace &ioTrace) {
    // Reopens the stream for reading and destroys it at the end, so this can be used once per
    // trace.
    std::vector<std::pair<double, double>> samples;
    EXPECT_EQ(stream_Open(&ioTrace.mSamples, "rb", 1), 1);
    double sample[2];
    while (stream_Read(sample, sizeof(double), 2, &ioTrace.mSamples) == 2)
        samples.emplace_back(sample[0], sample[1]);
    stream_Destroy(&ioTrace.mSamples);
    return samples;
}

TEST(TraceExtraction, DisplayFunctionsOfAnRcLowPass) {
    // H = 1 / (1 + jwRC) with RC = 1 ms, at 1 to 1000 Hz over 20 points per decade.
    const double rc = 1e-3;
    std::vector<T_ComplexRow> rows;
    // 61 points, with f = 10^(k/20) running from 1 Hz at k = 0 to 1000 Hz at k = 60.
    for (int32_t k = 0; k <= 60; k++) {
        double f = pow(10.0, k / 20.0);
        double w = 2.0 * M_PI * f;
        double d = 1.0 + w * w * rc * rc;
        // Multiplying by the conjugate gives H = (1 - jwRC) / d, hence the parts 1/d and -wRC/d.
        rows.push_back({f, {1.0 / d}, {-w * rc / d}});
    }
    std::string path = tempPath(".amf");
    writeComplexFile(path, {"V(OUT)"}, rows);
    ViewerTrace traces[] = {newTrace("V(OUT)", TRACE_DECIBELS), newTrace("V(OUT)", TRACE_PHASE),
                            newTrace("V(OUT)", TRACE_GROUP_DELAY),
                            newTrace("V(OUT)", TRACE_MAGNITUDE)};
    ViewerTrace *list[] = {&traces[0], &traces[1], &traces[2], &traces[3]};
    // One call fills the four traces from the same column, each with its own display function.
    ASSERT_EQ(trace_ExtractFromMaster(list, 4, path.c_str(), 1), 1);
    auto db = samplesOf(traces[0]);
    auto phase = samplesOf(traces[1]);
    auto delay = samplesOf(traces[2]);
    auto magnitude = samplesOf(traces[3]);
    ASSERT_EQ(db.size(), rows.size());
    // The delay is a slope between neighbouring points, and the first point has none before it.
    EXPECT_EQ(delay[0].second, 0.0);
    for (size_t k = 0; k < rows.size(); k++) {
        double wrc = 2.0 * M_PI * rows[k].mX * rc;
        // The decibels are 20 log10 |H|, and |H| is 1 / sqrt(1 + (wRC)^2), which gives the factor
        // -10. At 1000 Hz that is about -16.07 dB.
        EXPECT_NEAR(db[k].second, -10.0 * log10(1.0 + wrc * wrc), 1e-9) << k;
        EXPECT_NEAR(phase[k].second, -atan(wrc) * 180.0 / M_PI, 1e-9) << k;
        EXPECT_NEAR(magnitude[k].second, 1.0 / sqrt(1.0 + wrc * wrc), 1e-12) << k;
        if (k == 0)
            continue;
        // The slope over an interval is compared with the exact delay RC / (1 + (wRC)^2) at the
        // geometric mean of its two frequencies. The two differ slightly, hence the tolerance of
        // half a percent.
        double mid = 2.0 * M_PI * sqrt(rows[k].mX * rows[k - 1].mX) * rc;
        double expected = rc / (1.0 + mid * mid);
        EXPECT_NEAR(delay[k].second, expected, 0.005 * expected) << k;
    }
}

TEST(TraceExtraction, PhaseContinuesAcrossTheNegativeRealAxisAndRestartsWithEachRun) {
    // A vector of length 1 at the given angle; its x is filled in below.
    auto at = [](double inDegrees) {
        return T_ComplexRow{0.0, {cos(inDegrees * M_PI / 180.0)}, {sin(inDegrees * M_PI / 180.0)}};
    };
    std::vector<T_ComplexRow> rows = {at(170), at(179), at(-179), at(-170), at(179), at(-179)};
    // The fall from 4 back to 1 starts a second run.
    const double xs[] = {1, 2, 3, 4, 1, 2};
    for (size_t k = 0; k < rows.size(); k++)
        rows[k].mX = xs[k];
    std::string path = tempPath(".amf");
    writeComplexFile(path, {"V(A)"}, rows);
    ViewerTrace traces[] = {newTrace("V(A)", TRACE_PHASE), newTrace("V(A)", TRACE_GROUP_DELAY)};
    ViewerTrace *list[] = {&traces[0], &traces[1]};
    ASSERT_EQ(trace_ExtractFromMaster(list, 2, path.c_str(), 1), 1);
    auto phase = samplesOf(traces[0]);
    auto delay = samplesOf(traces[1]);
    // Going from 179 to -179 is taken as a step of +2 and not -358, so the phase reads 181 and
    // then 190. The second run starts again at 179, without the turn gathered in the first.
    const double expected[] = {170, 179, 181, 190, 179, 181};
    ASSERT_EQ(phase.size(), 6u);
    for (size_t k = 0; k < phase.size(); k++)
        EXPECT_NEAR(phase[k].second, expected[k], 1e-9) << k;
    // The delay is minus the phase step in turns over the frequency step: from 170 to 179 degrees
    // over 1 Hz gives -9/360 = -0.025 s.
    EXPECT_NEAR(delay[1].second, -9.0 / 360.0, 1e-12);
    EXPECT_EQ(delay[0].second, 0.0);
    EXPECT_EQ(delay[4].second, 0.0);
    // Uses the continued phase: 181 - 179 = 2 degrees over 1 Hz. The raw angles would have given a
    // step of -358.
    EXPECT_NEAR(delay[5].second, -2.0 / 360.0, 1e-12);
}

TEST(TraceExtraction, NamesCarryingTheirFunctionReadTheFileValuesUnlessComputing) {
    std::string path = tempPath(".amf");
    // One point with VDB(A) = -6, VP(A) = 45 and V(A) = 3 + 4j.
    writeComplexFile(path, {"VDB(A)", "VP(A)", "V(A)"}, {{1.0, {-6, 45, 3}, {0, 0, 4}}});
    // With mCompute 0 a name that carries its function returns the column as stored, while V(A) in
    // decibels is computed as 10 log10(9 + 16), about 13.98. With mCompute 1 the function is
    // applied to the stored -6 as well: 10 log10(36), about 15.56.
    struct T_Case {
        const char *mName;
        int16_t mComponent;
        int16_t mCompute;
        double mValue;
    } cases[] = {
        {"VDB(A)", TRACE_DECIBELS, 0, -6.0},
        {"VP(A)", TRACE_PHASE, 0, 45.0},
        {"V(A)", TRACE_DECIBELS, 0, 10.0 * log10(25.0)},
        {"V(A)", TRACE_IMAGINARY_PART, 0, 4.0},
        {"VDB(A)", TRACE_DECIBELS, 1, 10.0 * log10(36.0)},
    };
    for (const T_Case &c : cases) {
        // Built anew for each case, because samplesOf destroys the stream.
        ViewerTrace trace = newTrace(c.mName, c.mComponent);
        ViewerTrace *list[] = {&trace};
        ASSERT_EQ(trace_ExtractFromMaster(list, 1, path.c_str(), c.mCompute), 1) << c.mName;
        auto samples = samplesOf(trace);
        ASSERT_EQ(samples.size(), 1u) << c.mName;
        EXPECT_NEAR(samples[0].second, c.mValue, 1e-12) << c.mName << ' ' << c.mComponent;
    }
}

TEST(TraceExtraction, IcdColumnsByNameWithoutCaseAndUnknownFilesRefused) {
    std::string path = tempPath(".icd");
    // After the block name come the number of columns, their names, and rows of x followed by one
    // value per column.
    writeFile(path, "ICD_block\n2\nV(IN)\nV(OUT)\n 0 1 0.5 \n 1 2 0.25 \n");
    ViewerTrace traces[] = {newTrace("v(out)", TRACE_MAGNITUDE), newTrace("V(X)", TRACE_MAGNITUDE)};
    ViewerTrace *list[] = {&traces[0], &traces[1]};
    // V(X) is not in the file, but the call still succeeds and fills that trace with zeros at the
    // file's points.
    ASSERT_EQ(trace_ExtractFromMaster(list, 2, path.c_str(), 1), 1);
    auto out = samplesOf(traces[0]);
    auto missing = samplesOf(traces[1]);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], std::make_pair(1.0, 0.25));
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].second, 0.0);
    std::string text = tempPath(".txt");
    writeFile(text, "not a waveform\n");
    ViewerTrace other = newTrace("V(OUT)", TRACE_MAGNITUDE);
    ViewerTrace *one[] = {&other};
    // Text in no known format is refused, and so is a path with no file behind it.
    EXPECT_EQ(trace_ExtractFromMaster(one, 1, text.c_str(), 1), 0);
    EXPECT_EQ(trace_ExtractFromMaster(one, 1, tempPath("_missing.tmf").c_str(), 1), 0);
    // The samples of this trace are not read, so its stream is released here.
    stream_Destroy(&other.mSamples);
}

class OwnMasterExtraction : public LoadedCircuit {
protected:
    void TearDown() override {
        output_CloseMasterFile(kTraceextractAc);
        // The list still points at traces local to the finished test, so it is emptied before the
        // base class cleans up.
        gResultLists.mTraces[kTraceextractAc] = nullptr;
        LoadedCircuit::TearDown();
    }
};

// A paused run's file: node a's column less node b's, in the real and imaginary parts alike.
TEST_F(OwnMasterExtraction, NodePairsTakeTheirDifferenceColumnFromTheRunningFile) {
    int32_t a = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "A");
    // Created with another kind than A, and its column below has the bare name B, so the pair
    // mixes the two ways of naming a column.
    int32_t b = node_Create(&gCircuit.mAnalogNodes, 0, "B");
    std::string path = tempPath(".amf");
    ASSERT_EQ(master_OpenFile(kTraceextractAc, path.c_str(), 0, {{1, "V(A)"}, {2, "B"}}), 1);
    // The real parts of both columns come first, then the imaginary parts.
    const double row[] = {3.0, 1.0, 5.0, 2.0}; // V(A) = 3 + 5j, B = 1 + 2j
    ASSERT_EQ(master_AppendRow(kTraceextractAc, 10.0, row, 4), 1);
    char text[] = "V(A,B)";
    T_OutputItem item{};
    item.mKind = OUTPUT_VOLTAGE;
    item.mText = text;
    item.mNodeA = a;
    item.mNodeB = b;
    ViewerTrace traces[] = {newTrace("V(A,B)", TRACE_REAL_PART),
                            newTrace("V(A,B)", TRACE_IMAGINARY_PART)};
    traces[0].mOutput = &item;
    traces[1].mOutput = &item;
    traces[0].mNext = &traces[1];
    gResultLists.mTraces[kTraceextractAc] = &traces[0];
    ViewerTrace *list[] = {&traces[0], &traces[1]};
    // With no file name given, the values come from the master file that this kind still has open.
    ASSERT_EQ(trace_ExtractFromMaster(list, 2, nullptr, 1), 1);
    // The run goes on appending after the extraction.
    EXPECT_EQ(master_AppendRow(kTraceextractAc, 20.0, row, 4), 1);
    auto real = samplesOf(traces[0]);
    auto imaginary = samplesOf(traces[1]);
    ASSERT_EQ(real.size(), 1u);
    // The real parts give 3 - 1 = 2 and the imaginary ones 5 - 2 = 3. One sample is present in
    // each, since the second row was appended after the extraction.
    EXPECT_EQ(real[0], std::make_pair(10.0, row[0] - row[1]));
    ASSERT_EQ(imaginary.size(), 1u);
    EXPECT_EQ(imaginary[0].second, row[2] - row[3]);
}

// A loaded circuit with its transient master file and a trace of V(OUT) in the transient list.
class CircuitTraces : public LoadedCircuit {
protected:
    static constexpr int32_t kTran = 5;

    void SetUp() override {
        LoadedCircuit::SetUp();
        mNetlist = tempPath(".cir");
        writeFile(mNetlist, "* rc\nR1 IN OUT 1k\n.END\n");
        // The reference an earlier run of this test saved beside the same netlist.
        std::remove((mNetlist.substr(0, mNetlist.size() - 4) + ".ref.tmf").c_str());
        gSession.mLoaded = 1;
        // Netlist and pattern are the same file, so what saving a reference adds to the pattern
        // can be read back from mNetlist.
        snprintf(gSession.mNetlist, sizeof gSession.mNetlist, "%s", mNetlist.c_str());
        snprintf(gSession.mPattern, sizeof gSession.mPattern, "%s", mNetlist.c_str());
        mItem.mKind = OUTPUT_NAMED;
        mItem.mText = mText;
        mTrace = newTrace("V(OUT)", TRACE_MAGNITUDE);
        mTrace.mOutput = &mItem;
        gResultLists.mTraces[kTran] = &mTrace;
    }

    void TearDown() override {
        stream_Destroy(&mTrace.mSamples);
        // The list points at a member of this fixture and must let go of it before the base class
        // cleans up.
        gResultLists.mTraces[kTran] = nullptr;
        gSession.mLoaded = 0;
        gSession.mNetlist[0] = '\0';
        gSession.mPattern[0] = '\0';
        LoadedCircuit::TearDown();
    }

    // A run: the master file holds these rows and the trace is filled from it.
    void run(const std::vector<std::vector<double>> &inRows) {
        // Replaces the four characters of ".cir", giving the master file name that belongs to the
        // loaded netlist.
        std::string master = mNetlist.substr(0, mNetlist.size() - 4) + ".tmf";
        ASSERT_EQ(master_OpenFile(kTran, master.c_str(), 0, {{1, "V(OUT)"}}), 1);
        for (const auto &row : inRows)
            master_AppendRow(kTran, row[0], row.data() + 1, 1);
        // Closed first, so that the extraction below reads a finished file.
        ASSERT_EQ(output_CloseMasterFile(kTran), 1);
        trace_OpenStreams(kTran, 0);
        // A trace with reference already holds it; the run's samples follow as the analysis
        // would write them.
        ASSERT_EQ(trace_ExtractColumnInto(&mTrace, &mTrace.mSamples, master.c_str()), 1);
        // Left closed for values() and the reference functions to open again.
        stream_Close(&mTrace.mSamples);
    }

    std::vector<double> values() {
        std::vector<double> v;
        EXPECT_EQ(stream_Open(&mTrace.mSamples, "rb", 1), 1);
        double sample[2];
        while (stream_Read(sample, sizeof(double), 2, &mTrace.mSamples) == 2)
            v.push_back(sample[1]);
        // Closed and not destroyed, so the samples can be read again later in the same test.
        stream_Close(&mTrace.mSamples);
        return v;
    }

    std::string mNetlist;
    char mText[8] = "V(OUT)";
    T_OutputItem mItem{};
    ViewerTrace mTrace{};
};

TEST_F(CircuitTraces, ASavedReferencePrecedesLaterRunsOnceAndRestoringDropsIt) {
    gResultLists.mFlags |= OUTPUT_STREAMS_IN_MEMORY;
    run({{0, 1}, {1, 2}});
    // The failed load must leave the samples of the run untouched.
    EXPECT_EQ(trace_LoadReference(kTran, -1, nullptr, 0), 0) << "no reference file yet";
    EXPECT_EQ(values(), (std::vector<double>{1, 2}));
    ASSERT_EQ(trace_SaveReference(kTran, "first run\nsecond line"), 1);
    std::string pattern = readFile(mNetlist);
    EXPECT_NE(pattern.find(".Ref_Trace_Comments first run\n"), std::string::npos) << pattern;
    // Of the comment text, the first line alone reaches the pattern file.
    EXPECT_EQ(pattern.find("second line"), std::string::npos) << pattern;
    run({{0, 5}, {1, 6}});
    ASSERT_EQ(trace_LoadReference(kTran, -1, nullptr, 0), 1);
    // The second load succeeds without inserting the reference again, so the samples stay 1, 2, 5,
    // 6 and do not start with 1, 2 twice.
    ASSERT_EQ(trace_LoadReference(kTran, -1, nullptr, 0), 1);
    EXPECT_EQ(values(), (std::vector<double>{1, 2, 5, 6}));
    EXPECT_NE(mTrace.mFlags & TRACE_REFERENCE, 0);
    run({{0, 7}, {1, 8}});
    // The reference stays in the trace over a new run: 1, 2 remain and 7, 8 replace 5, 6.
    EXPECT_EQ(values(), (std::vector<double>{1, 2, 7, 8}));
    // Fills the trace from the last run's master file alone and clears its reference flag.
    ASSERT_EQ(trace_RestoreFromMaster(kTran, -1, nullptr), 1);
    EXPECT_EQ(values(), (std::vector<double>{7, 8}));
    EXPECT_EQ(mTrace.mFlags & TRACE_REFERENCE, 0);
}

TEST_F(CircuitTraces, KindsWithoutMasterFileAndCancelledCommentsSaveNothing) {
    run({{0, 1}});
    EXPECT_EQ(trace_SaveReference(1, "op"), 0);
    // A null comment stands for a cancelled entry, and nothing is saved.
    EXPECT_EQ(trace_SaveReference(kTran, nullptr), 0);
    EXPECT_FALSE(pathExists(mNetlist.substr(0, mNetlist.size() - 4) + ".ref.tmf"));
}

TEST_F(CircuitTraces, AfterAnAnalysisAnalogTracesAreReadAgainFromTheMasterFile) {
    run({{0, 3}, {1, 4}});
    ASSERT_EQ(trace_ExtractAfterAnalysis(kTran, nullptr), 1);
    // The samples read again replace those already in the stream; had they been appended, the
    // values would be 3, 4, 3, 4.
    EXPECT_EQ(values(), (std::vector<double>{3, 4}));
    EXPECT_EQ(trace_ExtractAfterAnalysis(kTran, tempPath("_missing.tmf").c_str()), 0);
}

TEST_F(CircuitTraces, TracesAddedFromAFileGoToTheGenericWindowOrAreFreedWithTheirGraph) {
    constexpr int32_t kGeneric = 10;
    std::string path = tempPath(".icd");
    writeFile(path, "ICD_block\n1\nV(OUT)\n 0 1.5 \n 1 2.5 \n");
    // With -1 the trace gets a new graph. It goes to the generic window although the call names
    // the transient kind.
    int16_t graph = -1;
    ASSERT_EQ(trace_AddFromFile(kTran, "V(OUT)", &graph, 1, path.c_str()), 1);
    ViewerTrace *added = gResultLists.mTraces[kGeneric];
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(viewer_GetGraphCount(kGeneric), 1);
    ASSERT_EQ(stream_Open(&added->mSamples, "rb", 1), 1);
    double samples[4] = {};
    // Four doubles are two pairs of x and value, 0, 1.5, 1, 2.5, so the last one is the value at x
    // = 1.
    EXPECT_EQ(stream_Read(samples, sizeof(double), 4, &added->mSamples), 4u);
    EXPECT_EQ(samples[3], 2.5);
    // Set back to -1 so that the failing call asks for a new graph too; the count of 1 below shows
    // that this graph does not remain.
    graph = -1;
    EXPECT_EQ(trace_AddFromFile(kTran, "V(OUT)", &graph, 1, tempPath("_missing.icd").c_str()), 0);
    EXPECT_EQ(viewer_GetGraphCount(kGeneric), 1);
    EXPECT_EQ(added->mNext, nullptr);
    // Unlinked before it is freed, so the list is not left with a dangling pointer.
    gResultLists.mTraces[kGeneric] = nullptr;
    viewer_FreeTrace(kGeneric, added);
}

} // namespace
