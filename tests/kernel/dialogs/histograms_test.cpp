// Histograms of a chosen waveform file: one histogram and one cumulative trace per signal that
// varies, in the generic window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/core/ui.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/results/fft.h"
#include "kernel/viewer/viewer_fixture.h"
#include "platform/windowing.h"
#include "setup_fixture.h"
#include "viewer_dialogs.h"

namespace {

// Runs the histogram builder on a file that the scripted chooser supplies, then looks up its
// results by name among the traces of the generic window. Each test writes its own text to sChosen
// before the call, because the fixture only sets the path. The builder returns 1 when it made
// histograms and 0 when the file gave it no values.
class HistogramFile : public SetupDialogs {
protected:
    void SetUp() override {
        SetupDialogs::SetUp();
        sChosen = mDirectory / "values.txt";
        mChoosers.sOpened = sChosen;
    }
    // The generic window the histograms brought forward.
    void TearDown() override {
        // The builder opens this window itself, so no member owns it. It is destroyed before the
        // base class takes down the rest, and a test that opened none skips this.
        if (void *window = ui_FindAnalysisWindow(kTraceGenericKind))
            platform_DestroyDocument(window);
        SetupDialogs::TearDown();
    }

    static inline std::string sChosen;
    ViewerFixture mGeneric{kTraceGenericKind};
    ScriptedChoosers mChoosers;
};

TEST_F(HistogramFile, EverySignalThatVariesGetsItsBins) {
    // X takes 0 to 10 once each, Y never changes.
    std::string text = "TIME X Y\n";
    // Eleven rows: the mean of X is 55 / 11 = 5, while Y has no spread to divide into bins.
    for (int i = 0; i <= 10; i++)
        text += std::to_string(i) + " " + std::to_string(i) + " 5\n";
    writeFile(sChosen, text);
    EXPECT_EQ(quietly([] { return viewer_BuildHistogramsFromFile(11); }), 1);
    ViewerTrace *histogram = viewer_FindTrace(kTraceGenericKind, "H(X)");
    ASSERT_NE(histogram, nullptr);
    EXPECT_NE(histogram->mFlags & TRACE_HISTOGRAM, 0);
    EXPECT_DOUBLE_EQ(histogram->mMean, 5.0);
    double *shares = nullptr;
    int32_t bins = 0;
    fft_ReadTraceSamples(histogram, &shares, &bins, nullptr, nullptr);
    double total = 0;
    for (int32_t i = 0; i < bins; i++)
        total += shares[i];
    free(shares);
    EXPECT_EQ(bins, 11);
    // The samples are percentages of all values, so they add up to 100 however the values fall
    // into the bins.
    EXPECT_NEAR(total, 100.0, 1e-9);
    EXPECT_NE(viewer_FindTrace(kTraceGenericKind, "P(|dev(X)|<x)"), nullptr);
    EXPECT_EQ(viewer_FindTrace(kTraceGenericKind, "H(Y)"), nullptr);
}

TEST_F(HistogramFile, AFileWithoutValuesBuildsNothing) {
    writeFile(sChosen, "no numbers here\n");
    EXPECT_EQ(quietly([] { return viewer_BuildHistogramsFromFile(11); }), 0);
    // Walks the whole trace list of the kind, since a stray histogram could have any name.
    for (ViewerTrace *trace = gResultLists.mTraces[kTraceGenericKind]; trace != nullptr;
         trace = trace->mNext)
        EXPECT_EQ(trace->mFlags & TRACE_HISTOGRAM, 0) << trace->mName;
}

} // namespace
