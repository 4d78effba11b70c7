// The magnetized cursor: the mouse of a waveform window snaps to points of its analog traces (the
// trace itself, its samples, its logic-level crossings or its characteristic points), a marker
// and a box show the point, and the readout line measures it against an origin.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/results/traces.h"

// Snap modes, in the order of the magnetize commands 463 to 466.
constexpr int16_t kSnapInterpolated = 0;
constexpr int16_t kSnapSamples = 1;
constexpr int16_t kSnapLogicLevels = 2;
constexpr int16_t kSnapCharacteristic = 3;

// One state for the whole viewer: only the traces of one result kind are magnetized at a time.
struct MagnetizeState {
    int16_t mActive; // a trace was magnetized since the last reset
    int32_t mKind;   // 0: none
    char mTraceName[kTraceTextSize];
    char mOriginTraceName[kTraceTextSize];
    T_Point mCursorMarker; // (-10, -10) when none is drawn
    T_Point mOriginMarker;
    double mOriginX; // -1e99 in both: not set
    double mOriginY;
    int16_t mMode;
    // The image under the readout box, the window context it was taken from (compared, never
    // used) and where; mSavedPixels null when nothing is saved.
    uint32_t *mSavedPixels;
    const ViewerWindowContext *mSavedContext;
    T_Rect mSavedRect;
    int16_t mDigits; // of the readouts' numbers, 2 to 11
    int32_t mMagnetizedCount;
};

constexpr double kOriginUnset = -1e99;
constexpr T_Color kReadoutBoxFace = 0xC0FFFF; // RGB (255, 255, 192)
constexpr T_Color kReadoutBoxShadow = 0x808080;

// Creates (1) or frees (0) the state; 0 when it cannot be allocated.
int16_t viewer_SetupMagnetize(int16_t inCreate);
// The state, null before set-up.
MagnetizeState *viewer_GetMagnetizeState();
// 1 while magnetize is on (the menu state's MG).
int16_t viewer_IsMagnetized();

// Commands 463 to 466: the selected trace of the kind, else the traces of its selected graphs.
// 0 after "Unable to magnetize trace %s" in the prompt bar.
int16_t viewer_MagnetizeSelection(int32_t inKind, int16_t inMode);
// Magnetizes the kind's shown analog traces that pass the filters (one trace, or one graph
// unless -1); mActive.
int16_t viewer_MagnetizeTraces(int32_t inKind, int16_t inMode, ViewerTrace *inTrace,
                               int16_t inGraph);
// After a trace's data changed: reads it (if it was magnetized) and the magnetized traces of the
// graph (unless -1) again in the current mode.
int16_t viewer_RemagnetizeTrace(int32_t inKind, ViewerTrace *inTrace, int16_t inGraph);
// Switches magnetize off (command 467, Escape in select mode, circuit close): the overlay goes
// from the window (null: none) and every trace's arrays are freed. 1.
int16_t viewer_ResetMagnetize(ViewerWindowContext *ioContext);
// A trace is being freed: its arrays go and it no longer counts.
void magnetize_ReleaseTrace(ViewerTrace *ioTrace);
// Closing a circuit switches magnetize off with the circuit's other records.
void magnetize_RegisterCircuitTables();
// The readout the shell reads: its result kind (0 when none), and commands 470 (+1) and 471
// (-1) on its digits: 1 when they changed, kept within 2 to 11.
int16_t viewer_GetCurrentReadoutKind();
int16_t viewer_ChangeReadoutDigits(int32_t inDelta);

// The snapping step at a client point, with the origin request (key L, command 468) or the
// marker request (key M, command 469); 1 when a point was snapped and drawn.
int16_t viewer_TrackSnapCursor(ViewerWindowContext *ioContext, const T_Point *inPoint,
                               int16_t inOrigin, int16_t inMarker);
// Removes the readout box, the readout line and both markers from the window, before a redraw
// or a mouse command; 0 when magnetize is off.
int16_t viewer_EraseMagnetizeOverlay(ViewerWindowContext *ioContext);

// The small-signal sensitivity note of a trace at an abscissa, appended to the box text when a
// circuit is loaded; the shell registers it.
using T_SensitivityNote = void (*)(const char *inName, double inX, char *outText, size_t inSize);
void viewer_SetSensitivityNote(T_SensitivityNote inNote);
// The registered note, empty without one.
void magnetize_SensitivityNote(const char *inName, double inX, char *outText, size_t inSize);

// ---- The computations behind the snap modes ----

// A growing pair of arrays of x and y values (malloc).
struct T_SnapPoints {
    double *mX;
    double *mY;
    int32_t mCount;
    int32_t mCapacity;
};
// False when memory runs out (the arrays stay as they were).
bool magnetize_AppendPoint(T_SnapPoints &ioPoints, double inX, double inY);
void magnetize_FreePoints(T_SnapPoints &ioPoints);

// Crossings of the 10 %, 50 % and 90 % levels between low and high, segment after segment.
bool magnetize_LevelCrossings(const double *inX, const double *inY, int32_t inCount, double inLow,
                              double inHigh, T_SnapPoints &outPoints);
// Ends, zero crossings, slope breaks and extrema, and for small-signal and generic kinds the
// -3 dB crossings of a dB trace or the 45-degree steps of a phase trace.
bool magnetize_CharacteristicPoints(const double *inX, const double *inY, int32_t inCount,
                                    int32_t inKind, int16_t inComponent, T_SnapPoints &outPoints);

// The point the cursor snaps to in a window of the state's kind, with its pixel and its trace;
// in mode 2 the rise (positive) or fall (negative) time around a crossing, 0 when none.
struct T_SnapPoint {
    ViewerTrace *mTrace;
    double mX;
    double mY;
    int32_t mPixelX;
    int32_t mPixelY;
    double mTransition;
};
bool viewer_FindSnapPoint(const ViewerWindowContext *inContext, int32_t inX, int32_t inY,
                          T_SnapPoint *outPoint);

// The texts of the readouts: the line at the top of the window for a point of a trace in a
// graph, and the box beside the marker.
void magnetize_ReadoutLineText(const ViewerWindowContext *inContext, const T_SnapPoint &inPoint,
                               char *outText, size_t inSize);
void magnetize_ReadoutBoxText(const ViewerWindowContext *inContext, const T_SnapPoint &inPoint,
                              char *outText, size_t inSize);
