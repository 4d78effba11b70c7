// The FFT dialog: its parameter sets and the defaults of a first opening, the sizes it refuses,
// and the spectrum it makes of the selected trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/core/stream.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/results/fft.h"
#include "kernel/viewer/viewer_fixture.h"
#include "platform/windowing.h"
#include "setup_fixture.h"
#include "viewer_dialogs.h"

namespace {

constexpr int32_t kOk = 1;
constexpr int32_t kSetTimes = 20;
constexpr int32_t kSetStepResolution = 25;
constexpr int32_t kMessage = 1239;

// A transient window whose one trace, selected, is V(IN) = sin(2 pi 1k t) every 10 us to 10 ms.
class FftDialog : public SetupDialogs {
protected:
    void SetUp() override {
        SetupDialogs::SetUp();
        mTransient.graph(1, 0, 100, -1.0, 1.0);
        ViewerTrace *trace = mTransient.trace(TRACE_ANALOG, 0, 1, "V(IN)");
        for (int i = 0; i <= 1000; i++) {
            double t = 1e-5 * i;
            ViewerFixture::sample(trace, t, std::sin(2 * M_PI * 1000.0 * t));
        }
        stream_Close(&trace->mSamples);
        trace->mFlags |= TRACE_SELECTED;
        gResultLists.mXStart[kAnalysisTransient] = 0;
        gResultLists.mXEnd[kAnalysisTransient] = 10e-3;
    }

    ViewerFixture mSpectra{kAnalysisFft};
    ViewerFixture mTransient{kAnalysisTransient};
    TestDocument mDocument{"Transient", mTransient.mContext};
    void *mWindow = mDocument.mWindow;
};

TEST_F(FftDialog, TheSpectrumOfASinePeaksAtItsFrequency) {
    std::string refused;
    DialogScript script([&](int32_t, void *inDialog) {
        toggle(inDialog, kSetTimes, true);
        type(inDialog, 12, "0");
        type(inDialog, 13, "10m");
        type(inDialog, 14, "10403");
        EXPECT_EQ(text(inDialog, 17), "dt = (tn-t0)/n = 961.2612n");
        click(inDialog, kOk);
        refused = text(inDialog, kMessage);
        type(inDialog, 14, "1000");
        click(inDialog, kOk);
    });
    ASSERT_EQ(viewer_RunFftDialog(mWindow), 1);
    EXPECT_EQ(refused, "Closest acceptable numbers for n are 10400 and 10404...");
    ViewerTrace *spectrum = viewer_FindTrace(kAnalysisFft, "REC(V(IN))");
    ASSERT_NE(spectrum, nullptr);
    // An item of its own makes it a trace that fits and dumps take.
    EXPECT_NE(spectrum->mOutput, nullptr);
    double *values = nullptr;
    double *frequencies = nullptr;
    int32_t count = 0;
    int32_t xCount = 0;
    fft_ReadTraceSamples(spectrum, &values, &count, nullptr, nullptr);
    fft_ReadTraceAbscissas(spectrum, &frequencies, &xCount);
    ASSERT_GT(count, 0);
    ASSERT_EQ(count, xCount);
    int32_t peak = 0;
    for (int32_t i = 1; i < count; i++)
        if (values[i] > values[peak])
            peak = i;
    EXPECT_NEAR(frequencies[peak], 1000.0, 1e-6);
    free(values);
    free(frequencies);
    // The FFT kind's range runs from one bin (100 Hz) to the sampling frequency.
    EXPECT_DOUBLE_EQ(gResultLists.mXStart[kAnalysisFft], 100.0);
    EXPECT_DOUBLE_EQ(gResultLists.mXEnd[kAnalysisFft], 1e5);
    EXPECT_EQ(viewer_GetSelectedTrace(kAnalysisTransient), nullptr);
}

// The derived values of each set, as the fields show them after typing.
TEST_F(FftDialog, EachSetDerivesTheOthers) {
    DialogScript script([&](int32_t, void *inDialog) {
        toggle(inDialog, kSetStepResolution, true);
        type(inDialog, 13, "1u");
        type(inDialog, 14, "3k");
        EXPECT_EQ(text(inDialog, 18), "n = 1/(dt.df) = 333");
        EXPECT_EQ(text(inDialog, 17), "fn = 1/dt = 1MEG");
        toggle(inDialog, 24, true);
        type(inDialog, 13, "3");
        type(inDialog, 14, "1k");
        type(inDialog, 15, "64");
        EXPECT_EQ(text(inDialog, 18), "tn = t0+k/fs = 3m");
        EXPECT_EQ(text(inDialog, 19), "df = fs/k = 333.3333");
        click(inDialog, 2);
    });
    EXPECT_EQ(viewer_RunFftDialog(mWindow), 0);
    EXPECT_EQ(viewer_FindTrace(kAnalysisFft, "REC(V(IN))"), nullptr);
}

} // namespace
