// Waveform windows for drawing tests: a context drawing into a recording canvas, graphs of one
// result kind and traces whose samples the test writes.
#pragma once

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/stream.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "support/recording_canvas.h"

// Screen colours of the numbers 0 to 6 as the recording writes them: 0 grey, then distinct ones.
constexpr T_Color kFixtureColors[kViewerColors] = {0x808080, 0x0000FF, 0x00FF00, 0xFF0000,
                                                   0x00FFFF, 0xFF00FF, 0xFFFF00};

class ViewerFixture {
public:
    explicit ViewerFixture(int32_t inKind) : mKind(inKind) {
        mContext.mDeviceContext = mLayer.newCanvas();
        mContext.mDeviceContextUses = 1;
        mContext.mKind = inKind;
        mContext.mSingleGraph = -1;
        for (int32_t i = 0; i < kViewerColors; i++) {
            mContext.mColors[i] = kFixtureColors[i];
            mContext.mPens[i] = kFixtureColors[i];
            mContext.mBoldPens[i] = kFixtureColors[i];
        }
        mContext.mBlackPen = 0;
        mContext.mBackground = 0;
        mContext.mGreenBrush = 0x00FF00;
        mContext.mRedBrush = 0x0000FF;
        mContext.mAscent = kRecordedAscent;
        mContext.mDescent = kRecordedDescent;
        mContext.mTextHeight = kRecordedAscent + kRecordedDescent;
        mContext.mLineHeight = mContext.mTextHeight + 3;
        mContext.mClient = {0, 0, 640, 480};
    }
    ~ViewerFixture() {
        while (gResultLists.mTraces[mKind] != nullptr) {
            ViewerTrace *trace = gResultLists.mTraces[mKind];
            gResultLists.mTraces[mKind] = trace->mNext;
            stream_Destroy(&trace->mSamples);
            free(trace->mName);
            free(trace);
        }
        while (viewer_GetGraphCount(mKind) > 0)
            viewer_DeleteGraph(mKind, 0);
        // The array goes too: a later case may reset the lists.
        free(gResultLists.mGraphs[mKind]);
        gResultLists.mGraphs[mKind] = nullptr;
        gResultLists.mGraphCapacity[mKind] = 0;
        mLayer.mTable.mReleaseCanvas(mContext.mDeviceContext);
    }
    ViewerFixture(const ViewerFixture &) = delete;
    ViewerFixture &operator=(const ViewerFixture &) = delete;

    // A graph with its band and range, its scale as the layout computes it.
    ViewerGraph *graph(int16_t inAnalog, int32_t inTop, int32_t inBottom, double inMin,
                       double inMax) {
        int16_t number = viewer_NewGraph(mKind, inAnalog);
        ViewerGraph *graph = viewer_GetGraph(mKind, number);
        graph->mTop = inTop;
        graph->mBottom = inBottom;
        graph->mYMin = inMin;
        graph->mYMax = inMax;
        graph->mYScale = -(inBottom - inTop) / (inMax - inMin);
        graph->mYOffset = inBottom - graph->mYScale * inMin;
        graph->mLevelLow = inBottom - 2;
        graph->mLevelMiddle = (inTop + inBottom) / 2;
        graph->mLevelHigh = inTop + 2;
        return graph;
    }

    // The visible x range mapped onto the waveform area.
    void view(double inFrom, double inTo, int32_t inLeft, int32_t inRight) {
        mContext.mXFrom = inFrom;
        mContext.mXTo = inTo;
        mContext.mAreaLeft = inLeft;
        mContext.mAreaRight = inRight;
        mContext.mXScale = (inRight - inLeft) / (inTo - inFrom);
        mContext.mXOffset = inLeft - mContext.mXScale * inFrom;
    }

    // A trace of the form in the graph, appended to the kind's list, its stream open for
    // writing from the start.
    ViewerTrace *trace(int32_t inForm, int16_t inGraph, int16_t inNumber = 1,
                       const char *inName = "V(OUT)") {
        auto *trace = static_cast<ViewerTrace *>(calloc(1, sizeof(ViewerTrace)));
        trace->mKind = mKind;
        trace->mForm = inForm;
        trace->mName = strdup(inName);
        trace->mGraph = inGraph;
        trace->mNumber = inNumber;
        stream_Init(&trace->mSamples);
        stream_Open(&trace->mSamples, "wb+", 1);
        ViewerTrace **link = &gResultLists.mTraces[mKind];
        while (*link != nullptr)
            link = &(*link)->mNext;
        *link = trace;
        return trace;
    }
    static void analog(ViewerTrace *ioTrace,
                       std::initializer_list<std::pair<double, double>> inXY) {
        for (const auto &[x, y] : inXY) {
            stream_Write(&x, sizeof x, 1, &ioTrace->mSamples);
            stream_Write(&y, sizeof y, 1, &ioTrace->mSamples);
        }
    }
    template <typename T> static void sample(ViewerTrace *ioTrace, double inX, const T &inValue) {
        stream_Write(&inX, sizeof inX, 1, &ioTrace->mSamples);
        stream_Write(&inValue, sizeof inValue, 1, &ioTrace->mSamples);
    }
    static void bus(ViewerTrace *ioTrace, double inX, const char *inBits) {
        stream_Write(&inX, sizeof inX, 1, &ioTrace->mSamples);
        stream_Write(inBits, 1, strlen(inBits), &ioTrace->mSamples);
    }

    // The figures recorded so far, and the lines only.
    std::vector<std::string> lines() const { return mLayer.callsOf("line"); }
    std::vector<std::string> texts() const { return mLayer.callsOf("text"); }

    RecordingWindowLayer mLayer;
    ViewerWindowContext mContext = {};
    int32_t mKind;
};
