// The viewer's records: traces, graph bands, the drawing context of a waveform window and
// annotations, with the list and graph operations that the viewer, the result writers and the
// analyses share. The per-kind lists live in the result lists (kernel/results/output.h).
#pragma once

#include <cstdint>

#include "kernel/core/stream.h"
#include "kernel/shell/preferences.h"
#include "platform/windowing.h"

struct T_OutputItem;

constexpr int32_t kTraceResultKinds = 11;
constexpr int32_t kTraceGenericKind = 10; // the generic window: signals of outside files

// What a trace's samples hold; each gives the layout of the value that follows x in its stream.
enum T_TraceForm : int32_t {
    TRACE_ANALOG = 0,       // double
    TRACE_LOGIC = 1,        // strength pair, two int32 (low, high)
    TRACE_BUS = 2,          // one value letter per member signal
    TRACE_VHDL_LOGIC = 3,   // int32 logic code
    TRACE_VHDL_ENUM = 4,    // int32 text length, then the text
    TRACE_VHDL_INTEGER = 5, // int32
    TRACE_VHDL_REAL = 6,    // double
    TRACE_VHDL_STRING = 7   // int32 text length, then the text
};

// What is drawn of a small-signal trace's complex value.
enum T_TraceComponent : int16_t {
    TRACE_MAGNITUDE = 0,
    TRACE_DECIBELS = 1,
    TRACE_REAL_PART = 2,
    TRACE_IMAGINARY_PART = 3,
    TRACE_PHASE = 4,
    TRACE_GROUP_DELAY = 5
};

// Trace flags.
constexpr int32_t TRACE_HIDDEN = 0x1;
constexpr int32_t TRACE_REFERENCE = 0x2; // the stream begins with reference samples
constexpr int32_t TRACE_SELECTED = 0x4;
constexpr int32_t TRACE_MARKED_POINTS = 0x8; // a small square at every sample
constexpr int32_t TRACE_STEMS = 0x10;        // vertical lines to the bottom of the graph
constexpr int32_t TRACE_HISTOGRAM = 0x20;    // histogram bars, with mean and deviation

constexpr int32_t kTraceTextSize = 256;
// Bus and HDL value texts: a 1023-member bus or a long HDL string with its terminator.
constexpr int32_t kTraceValueTextSize = 1024;

// Radixes of bus traces.
enum T_TraceRadix : int16_t { RADIX_HEX = 1, RADIX_DEC = 2, RADIX_BIN = 3, RADIX_OCT = 4 };

struct ViewerTrace {
    ViewerTrace *mNext;
    int32_t mKind;
    int32_t mForm; // T_TraceForm
    char *mName;
    const char *mUnit; // computed on first use, null until then
    int32_t mFlags;
    int16_t mNumber; // within its graph, from 1; picks the colour
    int16_t mGraph;
    T_OutputItem *mOutput; // null for traces fed only through their stream
    int32_t mSignal;       // logic and HDL traces: the logic-signal index
    int32_t mLastCode;     // the last value written, for value-change detection
    double mLastValue;
    double mYMin;
    double mYMax;
    double mMin; // statistics of the fit and readouts
    double mMax;
    double mXAtMin;
    double mXAtMax;
    double mAverage;
    double mRms;
    double mArea;
    double mMean; // histogram traces
    double mDeviation;
    char mAlias[kTraceTextSize];
    int16_t mComponent; // T_TraceComponent of a small-signal trace
    // Phase unwrapping: the previous point's parts and unwrapped phase, and the turns added.
    double mPrevReal;
    double mPrevImag;
    double mPrevPhase;
    int32_t mPhaseTurns;
    int16_t mRadix; // T_TraceRadix of a bus trace
    int32_t *mBusSignals;
    uint16_t mBusWidth;
    char mLastText[kTraceValueTextSize];
    int32_t mLastX; // end of the last segment drawn
    int32_t mLastY;
    int32_t mLastLogic[2];
    T_KernelStream mSamples;
    int64_t mSamplePos; // the magnetized cursor's state
    double mSnapX;
    double mSnapY;
    int32_t mSnapCount;
    double mCrossX;
    double mCrossY;
    int32_t mCrossCount;
    double mPointX;
    double mPointY;
    int32_t mPointCount;
    int16_t mMagnetized;
};

// Graph flags.
constexpr int32_t GRAPH_SELECTED = 0x1;
constexpr int32_t GRAPH_ANALOG = 0x2;
constexpr int32_t GRAPH_MARKED = 0x4;

struct ViewerGraph {
    int32_t mFlags; // GRAPH_*
    int32_t mLabelRow;
    int32_t mLevelLow; // pixel rows of a logic graph's 0, unknown and 1
    int32_t mLevelMiddle;
    int32_t mLevelHigh;
    int32_t mTop; // pixel band
    int32_t mBottom;
    double mYMin;
    double mYMax;
    double mSavedYMin;
    double mSavedYMax;
    double mYScale; // row = mYOffset + mYScale * value
    double mYOffset;
};

constexpr int32_t kViewerColors = 7;
constexpr int32_t kViewerHeaderSize = 1024;

struct ViewerWindowContext {
    int16_t mDeviceContextUses;
    void *mDeviceContext; // the window's canvas while in use
    T_Rect mClient;
    T_Color mColors[kViewerColors];
    // Pens and brushes are their colours: mPens are 1 pixel wide, mBoldPens 2, mBlackPen 1.
    T_Color mPens[kViewerColors];
    T_Color mBoldPens[kViewerColors];
    T_Color mBlackPen;
    T_Color mBackground;
    T_Color mGreenBrush;
    T_Color mRedBrush;
    int16_t mShowMarkers;
    int32_t mAscent;
    int32_t mDescent;
    int32_t mTextHeight;
    int32_t mLineHeight; // text height + 3
    int16_t mMapped;     // draws for printing: clip rectangles go to device units
    T_ScrollState mHScroll;
    T_ScrollState mVScroll;
    T_ScrollState mVScrollSingle;
    int32_t mKind;
    int32_t mRunKind;
    int16_t mSingleGraph; // -1 in normal view
    int16_t mCommand;     // the armed mouse command
    char mHeader[kViewerHeaderSize];
    const char *mXAxisName; // null when x is the analysis variable
    int32_t mAreaLeft;
    int32_t mAreaRight;
    double mXFrom;
    double mXTo;
    double mXScale; // column = mXOffset + mXScale * x (ln x on a logarithmic axis)
    double mXOffset;
    double mMeasureX;
    double mMeasureY;
    int16_t mJumpForwards;
    int16_t mCursorShown;
    int32_t mCursorX;
};

// Annotation types.
enum T_CosmeticType : int32_t {
    COSMETIC_RECTANGLE = 0,
    COSMETIC_3D_RECTANGLE = 1,
    COSMETIC_LINE = 2,
    COSMETIC_ARROW = 3,
    COSMETIC_TEXT = 4,
    COSMETIC_FRAMED_TEXT = 5,
    COSMETIC_MARKER = 6
};

struct ViewerCosmetic {
    int32_t mType; // T_CosmeticType
    int32_t mCorner;
    int32_t mAlign;
    int32_t mCosmeticFlags;
    double mX1; // in x and value units of the owning graph
    double mY1;
    double mX2;
    double mY2;
    int32_t mPixX1;
    int32_t mPixY1;
    int32_t mPixX2;
    int32_t mPixY2;
    const ViewerTrace *mOwner;
    int16_t mOwnerGraph; // -1 for none: kept in pixels
    char mText[kTraceTextSize];
    ViewerCosmetic *mNextCosmetic;
};

// STANDIN: the graph and trace services of the viewer as the trace directives call them, until
// the viewer exists. A new graph is appended to the kind (y range -1 to 3); its number, -1 when
// the array cannot grow. Creating graphs and traces marks the kind modified.
int16_t viewer_NewGraph(int32_t inKind, int16_t inAnalog);
// Deletes a graph with its traces; later graphs move down by one.
void viewer_DeleteGraph(int32_t inKind, int16_t inGraph);
ViewerGraph *viewer_GetGraph(int32_t inKind, int16_t inGraph);
int16_t viewer_GetGraphCount(int32_t inKind);
int16_t viewer_IsModified(int32_t inKind);
void viewer_SetModified(int32_t inKind, int16_t inModified);

// A trace of an output name or a named expression in a graph; null when the output does not
// exist.
ViewerTrace *trace_Create(int32_t inKind, int16_t inGraph, int32_t inFlags, const char *inName,
                          const char *inAlias, const char *inExpression);
// A new trace of logic signals; the caller fills in its signals.
ViewerTrace *viewer_NewLogicTrace(int32_t inKind, int16_t inGraph, const char *inName,
                                  int32_t inForm);
// A new analog trace whose samples the caller writes (spectra, characteristic curves).
ViewerTrace *viewer_NewDataTrace(int32_t inKind, int16_t inGraph, const char *inName);
// Appends the trace to the kind's list; 0 for a null trace.
int16_t viewer_AppendTrace(int32_t inKind, ViewerTrace *ioTrace);
// The trace of that name or alias, or null.
ViewerTrace *viewer_FindTraceByName(int32_t inKind, const char *inName);
// Frees a trace that is in no list, with its stream and members.
void viewer_FreeTrace(ViewerTrace *ioTrace);
// Frees the traces of every list with their annotations (circuit release).
void viewer_FreeTraces();
