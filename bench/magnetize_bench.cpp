// The magnetized cursor against a redraw: a pointer move over a magnetized trace of a million
// samples (interpolated and sample modes) and a full redraw of the same window's traces, both
// drawn through the recording window layer. A move should cost at most 1 % of the redraw.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/viewer/magnetize.h"
#include "kernel/viewer/redraw.h"
#include "viewer_fixture.h"

namespace {

constexpr int32_t kSamples = 1000000;

// One transient window over 0 to 1 s in columns 100 to 900 and one graph, rows 40 to 440,
// holding a sine of a million samples.
struct MagnetizedWindow {
    MagnetizedWindow() {
        fixture.view(0.0, 1.0, 100, 900);
        fixture.graph(1, 40, 440, -1.0, 1.0);
        item.mKind = OUTPUT_VOLTAGE;
        ViewerTrace *trace = fixture.trace(TRACE_ANALOG, 0, 1, "V(OUT)");
        trace->mOutput = &item;
        for (int32_t i = 0; i < kSamples; i++) {
            double x = static_cast<double>(i) / (kSamples - 1);
            ViewerFixture::sample(trace, x, std::sin(6.283185307179586 * 50 * x));
        }
        stream_Close(&trace->mSamples);
        viewer_SetupMagnetize(1);
    }
    ~MagnetizedWindow() {
        viewer_ResetMagnetize(nullptr);
        viewer_SetupMagnetize(0);
    }
    ViewerFixture fixture{5};
    T_OutputItem item = {};
};

void pointerMove(benchmark::State &ioState, int16_t inMode) {
    MagnetizedWindow window;
    viewer_MagnetizeTraces(5, inMode, nullptr, -1);
    int32_t column = 100;
    for (auto _ : ioState) {
        T_Point at = {column, 240};
        benchmark::DoNotOptimize(viewer_TrackSnapCursor(&window.fixture.mContext, &at, 0, 0));
        column = column == 899 ? 100 : column + 1;
        window.fixture.mLayer.mCalls.clear();
    }
}

void BM_PointerMoveInterpolated(benchmark::State &ioState) {
    pointerMove(ioState, kSnapInterpolated);
}
void BM_PointerMoveSamples(benchmark::State &ioState) {
    pointerMove(ioState, kSnapSamples);
}

void BM_FullRedrawOfTheTraces(benchmark::State &ioState) {
    MagnetizedWindow window;
    for (auto _ : ioState) {
        benchmark::DoNotOptimize(viewer_DrawTracesOfGraphs(&window.fixture.mContext, -1, nullptr));
        window.fixture.mLayer.mCalls.clear();
    }
}

BENCHMARK(BM_PointerMoveInterpolated);
BENCHMARK(BM_PointerMoveSamples);
BENCHMARK(BM_FullRedrawOfTheTraces)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
