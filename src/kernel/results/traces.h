// The records the viewer draws: traces, graph bands, the drawing context of a waveform window and
// annotations, with the list and graph operations that the viewer, the result writers and the
// analyses share. They stand with the results, whose per-kind lists (output.h) hold them.
#pragma once

#include <cstdint>

#include "kernel/core/stream.h"
#include "platform/windowing.h"

struct T_OutputItem;

constexpr int32_t kTraceResultKinds = 11;
constexpr int32_t kTraceGenericKind = 10; // the generic window: signals of outside files
constexpr int32_t kEyeDiagramKind = 9;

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
    int64_t mSamplePos;
    // The magnetized cursor's arrays (malloc): the samples, the logic-level crossings and the
    // characteristic points; mMagnetized while the trace takes part in the snap search.
    double *mSnapX;
    double *mSnapY;
    int32_t mSnapCount;
    double *mCrossX;
    double *mCrossY;
    int32_t mCrossCount;
    double *mPointX;
    double *mPointY;
    int32_t mPointCount;
    int16_t mMagnetized;
};

// Graph flags.
constexpr int32_t GRAPH_SELECTED = 0x1;
constexpr int32_t GRAPH_ANALOG = 0x2;
constexpr int32_t GRAPH_MARKED = 0x4;
// mSavedYMin and mSavedYMax hold the range a trace directive gave (Min=, Max=).
constexpr int32_t GRAPH_SAVED_RANGE = 0x8;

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

// A pixel of a window's client area.
struct T_Point {
    int32_t mX;
    int32_t mY;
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
    char mXAxisName[kTraceTextSize]; // the x-axis trace's name, "" for the analysis variable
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

// Traces. A new trace is in no list until appended; its name has room for "V(%s)" of a node.
ViewerTrace *trace_Allocate(int32_t inKind, int16_t inGraph, const char *inName, int32_t inForm);
// An analog trace bound to its output item (kind 10 when generic): a trailing "&REF" makes it a
// reference trace; small-signal names give the component ("VDB(X)" reads V(X) in dB). An
// explicit output name replaces the one read from the name; a formula binds a formula item.
// Null when the name binds no item (a warning only when memory runs out).
ViewerTrace *trace_Create(int32_t inKind, int16_t inGraph, int16_t inGeneric, const char *inName,
                          const char *inOutputName, const char *inFormula);
// Prepares a logic, bus or HDL trace (mForm and bus members set) and marks its signals as shown
// and, when recorded, as saved in the logic history or the VHDL dump.
void viewer_InitTrace(ViewerTrace *ioTrace, int32_t inKind, int16_t inGraph, int32_t inSignal,
                      int16_t inRecord);
// Appends the trace to the kind's list; 0 for a null trace.
int16_t viewer_AppendTrace(int32_t inKind, ViewerTrace *ioTrace);
// Unlinks the trace from the kind's list when it is there (any kind < 0: in none) and frees it
// with its stream, name, bus members and its use of the output item.
void viewer_FreeTrace(int32_t inKind, ViewerTrace *ioTrace);
// Frees the trace with its annotations; its graph goes with its last visible trace, else the
// graph's traces are numbered again.
void viewer_DeleteTrace(int32_t inKind, ViewerTrace *ioTrace);
// Frees every trace, annotation and graph array (circuit close and reload).
void viewer_FreeAllGraphs();
// Registers the viewer's graphs of a circuit with the circuit's reset.
void viewer_RegisterCircuitTables();
// Told of every trace before its contents are freed (the viewer drops what it keeps of it).
using T_TraceReleaseObserver = void (*)(ViewerTrace *ioTrace);
void traces_SetReleaseObserver(T_TraceReleaseObserver inObserver);

// Before a circuit is read: every kind's full x range back to 0 to 1 on a linear axis and
// nothing modified, so that no range or axis of the circuit before shows; the traces and graphs
// stay (a load has freed the old ones with the circuit, the pattern file adds its own).
void viewer_ResetKinds();

// Trace samples are kept in memory rather than in temporary files when the preference says so.
void viewer_ReadMemoryOption();

// Graphs. A new graph (range -1 to 3) is appended to the kind; its number, -1 when the array
// cannot grow. Adding and removing traces or graphs marks the kind modified.
int16_t viewer_NewGraph(int32_t inKind, int16_t inAnalog);
// Deletes a graph with its traces and annotations, later graphs move down by one; 0 for a
// graph that does not exist.
int16_t viewer_DeleteGraph(int32_t inKind, int16_t inGraph);
ViewerGraph *viewer_GetGraph(int32_t inKind, int16_t inGraph);
int16_t viewer_GetGraphCount(int32_t inKind);
int16_t viewer_CountSelectedGraphs(int32_t inKind);
// The first graph whose band holds the row, -1 when none; with its scale and offset.
int16_t viewer_GraphAtY(int32_t inKind, int32_t inY);
int16_t viewer_FindGraphAtY(int32_t inKind, int32_t inY, double *outScale, double *outOffset);
// The lowest graph with its scale and offset; 1 when the row lies below it.
int16_t viewer_IsBelowLastGraph(int32_t inY, int16_t *outGraph, double *outScale, double *outOffset,
                                int32_t inKind);
// The waveform area's columns and the graph's band.
void viewer_GetGraphRect(const ViewerWindowContext *inContext, int16_t inGraph, T_Rect *outRect);
// 1 when the graph's first visible trace has an output item (an analog graph).
int16_t viewer_GraphHasOutput(int32_t inKind, int16_t inGraph);
int16_t viewer_GraphIsAnalog(int32_t inKind, int16_t inGraph);
int16_t viewer_GraphIsLogic(int32_t inKind, int16_t inGraph);
// The unit all visible traces of the graph share, "" when they differ or there are none.
const char *viewer_GetGraphUnit(int16_t inGraph, int32_t inKind);
int16_t viewer_IsModified(int32_t inKind);
void viewer_SetModified(int32_t inKind, int16_t inModified);

// Lookups, in list order.
ViewerTrace *viewer_FindTrace(int32_t inKind, const char *inName); // without regard to case
ViewerTrace *viewer_FindTraceByAlias(int32_t inKind, const char *inAlias);
ViewerTrace *viewer_GetSelectedTrace(int32_t inKind);
int16_t viewer_CountSelectedTraces(int32_t inKind);
ViewerTrace *viewer_FirstTraceOfGraph(int32_t inKind, int16_t inGraph);
// The n-th (from 0) visible trace of the graph, or null.
ViewerTrace *viewer_GetVisibleTraceOfGraph(int32_t inKind, int16_t inGraph, int32_t inN);
int32_t viewer_CountTracesOfGraph(int32_t inKind, int16_t inGraph);
int32_t viewer_CountVisibleTracesOfGraph(int32_t inKind, int16_t inGraph);
// How many visible traces of the trace's graph come before the first visible one of its name;
// -1 when none has it.
int32_t viewer_TracePositionInGraph(int32_t inKind, const ViewerTrace *inTrace);
int16_t viewer_NextTraceNumber(int32_t inKind, int16_t inGraph);
void viewer_RenumberTraces(int32_t inKind, int16_t inGraph);
// The number a graph takes when the record at inFrom moves to inTo and those between shift.
int16_t viewer_MovedGraphNumber(int16_t inGraph, int16_t inFrom, int16_t inTo);
// "dB", "Deg", "s" by the component, else by the output item ("V", "A"); "%" for histograms.
const char *trace_GetUnit(ViewerTrace *ioTrace);

// Visibility.
void viewer_ShowOnlyTrace(int32_t inKind, const ViewerTrace *inTrace);
// Shows the graph's traces only (graph -1: none), and the kept trace in any case.
void viewer_ShowOnlyGraph(int32_t inKind, int16_t inGraph, const ViewerTrace *inKeep);
void viewer_ShowAllTraces(int32_t inKind);
// Moves the last drawn row of one trace, or of the visible traces of a graph (-1: all).
void viewer_ShiftTraceRows(int32_t inKind, int16_t inGraph, ViewerTrace *ioTrace, int32_t inDy);

// Makes a trace's samples readable from their start, noting whether the stream was open (a
// running analysis appends to it); 0 when they cannot be opened.
int16_t viewer_OpenSamplesForReading(ViewerTrace *ioTrace, int16_t *outWasOpen);
// A stream that was open goes back to its end, another is closed again.
void viewer_RestoreSamples(ViewerTrace *ioTrace, int16_t inWasOpen);

// Window contexts: zeroed, in normal view; freeing one in single view shows its kind's traces.
ViewerWindowContext *viewer_NewWindowContext();
void viewer_FreeWindowContext(ViewerWindowContext *ioContext);
