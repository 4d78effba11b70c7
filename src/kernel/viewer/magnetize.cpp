/*
 * Keeps copies of trace samples and finds which stored point lies nearest the mouse. One state
 * object, created by viewer_SetupMagnetize, holds the kind, mode, origin and count, while the
 * arrays hang on the traces themselves. The magnetize calls go through a filter to a per-trace
 * step that reads the samples and, in two of the modes, computes crossings or characteristic
 * points up front. viewer_FindSnapPoint then searches those arrays without computing them again.
 * The state must exist before a trace can be magnetized, and the count must move together with the
 * arrays, because the search treats a lone trace differently.
 */
#include "kernel/viewer/magnetize.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/results/fft.h"
#include "kernel/results/output.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/messages.h"

namespace {

// Null until viewer_SetupMagnetize(1) succeeds and again after viewer_SetupMagnetize(0), so the
// entry points test it first.
MagnetizeState *sMagnetize = nullptr;

// Frees the saved image before the assignment wipes its pointer, then sets the defaults that are
// not zero. The arrays held by traces are not touched here.
void magnetizeClear(MagnetizeState &ioState) {
    free(ioState.mSavedPixels);
    ioState = {};
    ioState.mCursorMarker = {-10, -10};
    ioState.mOriginMarker = {-10, -10};
    ioState.mOriginX = kOriginUnset;
    ioState.mOriginY = kOriginUnset;
    ioState.mDigits = 3;
}

// The pointers are nulled after the free, so a second call does no harm and magnetizeHolds turns
// false.
void magnetizeFreeArrays(ViewerTrace *ioTrace) {
    free(ioTrace->mSnapX);
    free(ioTrace->mSnapY);
    free(ioTrace->mCrossX);
    free(ioTrace->mCrossY);
    free(ioTrace->mPointX);
    free(ioTrace->mPointY);
    ioTrace->mSnapX = ioTrace->mSnapY = nullptr;
    ioTrace->mCrossX = ioTrace->mCrossY = nullptr;
    ioTrace->mPointX = ioTrace->mPointY = nullptr;
    ioTrace->mSnapCount = ioTrace->mCrossCount = ioTrace->mPointCount = 0;
    ioTrace->mMagnetized = 0;
}

// A trace counts as magnetized while it holds its samples (a failed crossing or point
// computation leaves it counted but out of the search).
bool magnetizeHolds(const ViewerTrace *inTrace) {
    return inTrace->mSnapX != nullptr;
}

void magnetizeForget(ViewerTrace *ioTrace) {
    // The count is lowered before the arrays go, because magnetizeHolds looks at mSnapX, which
    // magnetizeFreeArrays sets to null.
    if (magnetizeHolds(ioTrace) && sMagnetize != nullptr && sMagnetize->mMagnetizedCount > 0)
        sMagnetize->mMagnetizedCount--;
    magnetizeFreeArrays(ioTrace);
}

// A given trace overrides the graph filter; without one, graph -1 lets any trace through.
bool magnetizePasses(const ViewerTrace *inTrace, const ViewerTrace *inOnly, int16_t inGraph) {
    if (inOnly != nullptr)
        return inTrace == inOnly;
    return inGraph == -1 || inTrace->mGraph == inGraph;
}

bool magnetizeAnalog(const ViewerTrace *inTrace) {
    return inTrace->mOutput != nullptr && inTrace->mForm == TRACE_ANALOG &&
           (inTrace->mFlags & TRACE_HIDDEN) == 0;
}

// Reads the trace's samples into its arrays and computes what the mode needs; false when the
// samples cannot be read.
bool magnetizeOne(int32_t inKind, int16_t inMode, ViewerTrace *ioTrace) {
    double *y = nullptr;
    double *x = nullptr;
    int32_t yCount = 0;
    int32_t xCount = 0;
    fft_ReadTraceSamples(ioTrace, &y, &yCount, nullptr, nullptr);
    if (y != nullptr)
        fft_ReadTraceAbscissas(ioTrace, &x, &xCount);
    // Both arrays must be there with equal lengths, since they are indexed in parallel from here
    // on. Either pointer may still be null, which free accepts.
    if (y == nullptr || x == nullptr || xCount != yCount) {
        free(x);
        free(y);
        return false;
    }
    MagnetizeState &state = *sMagnetize;
    state.mActive = 1;
    state.mKind = inKind;
    // The first trace read with at least one sample supplies the origin, and later traces leave it
    // alone. The exact comparison works because kOriginUnset is assigned, not calculated.
    if (state.mOriginX == kOriginUnset && state.mOriginY == kOriginUnset && xCount > 0) {
        state.mOriginX = x[0];
        state.mOriginY = y[0];
        snprintf(state.mOriginTraceName, sizeof state.mOriginTraceName, "%s", ioTrace->mName);
    }
    state.mMode = inMode;
    // From here the trace owns both arrays, and magnetizeFreeArrays releases them.
    ioTrace->mSnapX = x;
    ioTrace->mSnapY = y;
    ioTrace->mSnapCount = xCount;
    ioTrace->mMagnetized = 1;
    T_SnapPoints points = {};
    if (inMode == kSnapLogicLevels) {
        if (magnetize_LevelCrossings(x, y, xCount, gCircuit.mInterface.mLowLevel,
                                     gCircuit.mInterface.mHighLevel, points)) {
            ioTrace->mCrossX = points.mX;
            ioTrace->mCrossY = points.mY;
            ioTrace->mCrossCount = points.mCount;
        } else {
            // The samples stay with the trace, so it is still counted and viewer_RemagnetizeTrace
            // can try it again; the cleared flag keeps it out of viewer_FindSnapPoint.
            ioTrace->mMagnetized = 0;
        }
    } else if (inMode == kSnapCharacteristic) {
        if (magnetize_CharacteristicPoints(x, y, xCount, inKind, ioTrace->mComponent, points)) {
            ioTrace->mPointX = points.mX;
            ioTrace->mPointY = points.mY;
            ioTrace->mPointCount = points.mCount;
        } else {
            ioTrace->mMagnetized = 0;
        }
    }
    state.mMagnetizedCount++;
    return true;
}

// Magnetizes the traces that pass the filters; the first that could not be read in outFailed.
void magnetizeFiltered(int32_t inKind, int16_t inMode, ViewerTrace *inTrace, int16_t inGraph,
                       ViewerTrace **outFailed) {
    *outFailed = nullptr;
    if (sMagnetize == nullptr || inKind <= 0 || inKind >= kTraceResultKinds)
        return;
    // Traces about to be read again are forgotten first; otherwise their old arrays would leak
    // when magnetizeOne overwrites the pointers, and they would be counted twice.
    if (sMagnetize->mActive) {
        // The state moves to another kind whole: the old kind's traces leave the search.
        bool otherKind = sMagnetize->mKind != inKind;
        for (ViewerTrace *trace = gResultLists.mTraces[sMagnetize->mKind]; trace != nullptr;
             trace = trace->mNext)
            if (otherKind || magnetizePasses(trace, inTrace, inGraph))
                magnetizeForget(trace);
    }
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        if (!magnetizeAnalog(trace) || !magnetizePasses(trace, inTrace, inGraph))
            continue;
        // A failure does not end the loop: the remaining traces are still magnetized, and the
        // first failure is kept for the message.
        if (!magnetizeOne(inKind, inMode, trace) && *outFailed == nullptr)
            *outFailed = trace;
    }
}

// The crossings of one level between neighbours, as the line through them meets it.
bool magnetizeCrossings(const double *inX, const double *inY, int32_t inCount, double inLevel,
                        T_SnapPoints &ioPoints) {
    for (int32_t i = 0; i + 1 < inCount; i++) {
        double x0 = inX[i], y0 = inY[i], x1 = inX[i + 1], y1 = inY[i + 1];
        // Equal y values would divide by zero below, so a flat segment lying on the level gives no
        // crossing; vertical segments are skipped too.
        if (x0 == x1 || y0 == y1)
            continue;
        // Both ends are inclusive, so a sample exactly on the level between two sloping segments
        // is appended twice. Example: from (0, -1) to (2, 3) at level 0 the crossing is at 0 + 1 *
        // 2 / 4 = 0.5.
        if ((y0 <= inLevel && inLevel <= y1) || (y0 >= inLevel && inLevel >= y1))
            if (!magnetize_AppendPoint(ioPoints, x0 + (inLevel - y0) * (x1 - x0) / (y1 - y0),
                                       inLevel))
                return false;
    }
    return true;
}

T_SensitivityNote sMagnetizeNote = nullptr;

} // namespace

bool magnetize_AppendPoint(T_SnapPoints &ioPoints, double inX, double inY) {
    if (ioPoints.mCount == ioPoints.mCapacity) {
        // Guards the doubling below against overflow of int32_t.
        if (ioPoints.mCapacity > INT32_MAX / 2)
            return false;
        int32_t capacity = ioPoints.mCapacity == 0 ? 10 : 2 * ioPoints.mCapacity;
        auto *x = static_cast<double *>(realloc(ioPoints.mX, sizeof(double) * capacity));
        if (x == nullptr)
            return false;
        // Stored at once because realloc may have released the old block. If the y array then
        // fails to grow, mCapacity keeps its old value, which both arrays can still hold.
        ioPoints.mX = x;
        auto *y = static_cast<double *>(realloc(ioPoints.mY, sizeof(double) * capacity));
        if (y == nullptr)
            return false;
        ioPoints.mY = y;
        ioPoints.mCapacity = capacity;
    }
    ioPoints.mX[ioPoints.mCount] = inX;
    ioPoints.mY[ioPoints.mCount] = inY;
    ioPoints.mCount++;
    return true;
}

void magnetize_FreePoints(T_SnapPoints &ioPoints) {
    free(ioPoints.mX);
    free(ioPoints.mY);
    ioPoints = {};
}

bool magnetize_LevelCrossings(const double *inX, const double *inY, int32_t inCount, double inLow,
                              double inHigh, T_SnapPoints &outPoints) {
    // Earlier contents are dropped without being freed, so the caller must not pass points that
    // still own arrays.
    outPoints = {};
    // With low 0 and high 5 the levels are 0.5, 2.5 and 4.5.
    const double levels[3] = {inLow + 0.1 * (inHigh - inLow), (inHigh + inLow) / 2,
                              inHigh - 0.1 * (inHigh - inLow)};
    for (int32_t i = 0; i + 1 < inCount; i++) {
        double x0 = inX[i], y0 = inY[i], x1 = inX[i + 1], y1 = inY[i + 1];
        if (x0 == x1 || y0 == y1)
            continue;
        // Levels are tried from low to high whatever the direction of the segment. A single
        // falling segment therefore appends its crossings with descending x, which
        // viewer_FindSnapPoint relies on for the sign of the transition.
        for (double v : levels)
            if (((y0 <= v && v <= y1) || (y0 >= v && v >= y1)) &&
                !magnetize_AppendPoint(outPoints, x0 + (v - y0) * (x1 - x0) / (y1 - y0), v)) {
                magnetize_FreePoints(outPoints);
                return false;
            }
    }
    return true;
}

// Points are appended group by group, so the result is not sorted by x and may hold duplicates.
// The search scans it linearly and replaces its choice on a strictly smaller distance, so neither
// matters there. On failure the points are freed and left empty.
bool magnetize_CharacteristicPoints(const double *inX, const double *inY, int32_t inCount,
                                    int32_t inKind, int16_t inComponent, T_SnapPoints &outPoints) {
    outPoints = {};
    bool done = true;
    // A single sample is both ends and is appended twice.
    if (inCount > 0)
        done = magnetize_AppendPoint(outPoints, inX[0], inY[0]) &&
               magnetize_AppendPoint(outPoints, inX[inCount - 1], inY[inCount - 1]);
    done = done && magnetizeCrossings(inX, inY, inCount, 0.0, outPoints);
    for (int32_t i = 1; done && i + 1 < inCount; i++) {
        double x0 = inX[i - 1], y0 = inY[i - 1], x1 = inX[i], y1 = inY[i], x2 = inX[i + 1],
               y2 = inY[i + 1];
        if (x0 == x1 || x1 == x2)
            continue;
        double s1 = (y1 - y0) / (x1 - x0);
        double s2 = (y2 - y1) / (x2 - x1);
        // A change between flat and sloping counts as a break. When both slopes are nonzero, the
        // ratio decides: slopes 0.5 and then 6 give 12, above 10, so the middle sample is kept.
        // The sign of the slopes plays no part.
        bool slopeBreak = (s1 == 0.0) != (s2 == 0.0);
        if (s1 != 0.0 && s2 != 0.0) {
            double ratio = std::fabs(s2 / s1);
            slopeBreak = ratio > 10.0 || ratio < 0.1;
        }
        if (slopeBreak)
            done = magnetize_AppendPoint(outPoints, x1, y1);
        // The product is negative when the direction reverses: for 1, 3, 2 it is (3 - 2) * (1 - 3)
        // = -2. A flat neighbour makes it 0, and the slope test above catches that corner instead.
        if (done && (y1 - y2) * (y0 - y1) < 0.0)
            done = magnetize_AppendPoint(outPoints, x1, y1);
    }
    if (done && (inKind == 4 || inKind == kTraceGenericKind) && inCount > 0) {
        if (inComponent == TRACE_DECIBELS) {
            double largest = DBL_MIN;
            for (int32_t i = 0; i < inCount; i++)
                largest = std::fmax(largest, inY[i]);
            // Three of the levels lie 3 below a reference value: the largest, the first and the
            // last sample. A largest value of 20 gives a level of 17.
            for (double level : {largest - 3.0, inY[0] - 3.0, inY[inCount - 1] - 3.0, 0.0})
                done = done && magnetizeCrossings(inX, inY, inCount, level, outPoints);
        } else if (inComponent == TRACE_PHASE) {
            for (int32_t level = -450; done && level <= 450; level += 45)
                done = magnetizeCrossings(inX, inY, inCount, level, outPoints);
        }
    }
    if (!done)
        magnetize_FreePoints(outPoints);
    return done;
}

// Creating again on an existing state resets it rather than allocating another. Arrays held by
// traces are left alone in both directions.
int16_t viewer_SetupMagnetize(int16_t inCreate) {
    if (!inCreate) {
        if (sMagnetize != nullptr)
            free(sMagnetize->mSavedPixels);
        free(sMagnetize);
        sMagnetize = nullptr;
        return 1;
    }
    if (sMagnetize == nullptr) {
        sMagnetize = static_cast<MagnetizeState *>(calloc(1, sizeof(MagnetizeState)));
        if (sMagnetize == nullptr)
            return 0;
    }
    // Works on fresh memory too, because calloc left mSavedPixels null for the free.
    magnetizeClear(*sMagnetize);
    return 1;
}

MagnetizeState *viewer_GetMagnetizeState() {
    return sMagnetize;
}

int16_t viewer_IsMagnetized() {
    return sMagnetize != nullptr && sMagnetize->mActive ? 1 : 0;
}

// The result tells whether magnetize is on at all, so it can be 1 from an earlier call even if
// this one read nothing. The failed trace is not reported here.
int16_t viewer_MagnetizeTraces(int32_t inKind, int16_t inMode, ViewerTrace *inTrace,
                               int16_t inGraph) {
    ViewerTrace *failed = nullptr;
    magnetizeFiltered(inKind, inMode, inTrace, inGraph, &failed);
    return viewer_IsMagnetized();
}

int16_t viewer_MagnetizeSelection(int32_t inKind, int16_t inMode) {
    if (sMagnetize == nullptr || inKind <= 0 || inKind >= kTraceResultKinds)
        return 0;
    ViewerTrace *failed = nullptr;
    if (ViewerTrace *selected = viewer_GetSelectedTrace(inKind)) {
        magnetizeFiltered(inKind, inMode, selected, -1, &failed);
    } else {
        int16_t graphs = viewer_GetGraphCount(inKind);
        // Each selected graph is a separate filtered pass, which adds to the traces magnetized by
        // the passes before it. The loop stops after the first graph with a failure; traces
        // already magnetized stay so.
        for (int16_t graph = 0; graph < graphs && failed == nullptr; graph++) {
            const ViewerGraph *record = viewer_GetGraph(inKind, graph);
            if (record != nullptr && (record->mFlags & GRAPH_SELECTED) != 0)
                magnetizeFiltered(inKind, inMode, nullptr, graph, &failed);
        }
    }
    if (failed != nullptr) {
        KORVA_SetMessageInPromptBar("Unable to magnetize trace %s", failed->mName);
        return 0;
    }
    return 1;
}

// Returns 1 when there is nothing to do, including when the kind is not the magnetized one; 0
// means a read failed and the prompt bar says so.
int16_t viewer_RemagnetizeTrace(int32_t inKind, ViewerTrace *inTrace, int16_t inGraph) {
    if (sMagnetize == nullptr || !sMagnetize->mActive || inKind != sMagnetize->mKind)
        return 1;
    ViewerTrace *failed = nullptr;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        // Holding samples is required even of inTrace, so a trace that was never magnetized is not
        // added by a data change.
        bool again = magnetizeHolds(trace) &&
                     (trace == inTrace ||
                      (inGraph != -1 && trace->mGraph == inGraph && magnetizeAnalog(trace)));
        if (!again)
            continue;
        // Forgetting lowers the count and magnetizeOne raises it again, so a successful reread
        // leaves it unchanged, while a failed one leaves the trace out.
        magnetizeForget(trace);
        if (!magnetizeOne(inKind, sMagnetize->mMode, trace) && failed == nullptr)
            failed = trace;
    }
    if (failed != nullptr) {
        KORVA_SetMessageInPromptBar("Unable to magnetize trace: %s", failed->mName);
        return 0;
    }
    return 1;
}

int16_t viewer_ResetMagnetize(ViewerWindowContext *ioContext) {
    if (sMagnetize == nullptr)
        return 1;
    // The overlay must go first, while the state still has the saved image and the marker
    // positions that magnetizeClear discards.
    if (sMagnetize->mActive && ioContext != nullptr)
        viewer_EraseMagnetizeOverlay(ioContext);
    for (int32_t kind = 0; kind < kTraceResultKinds; kind++)
        for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr;
             trace = trace->mNext)
            magnetizeFreeArrays(trace);
    int16_t digits = sMagnetize->mDigits;
    magnetizeClear(*sMagnetize);
    // The digits are the user's choice, not the cursor's: they outlive a reset.
    sMagnetize->mDigits = digits;
    return 1;
}

// The callback passes a null context, so the reset frees the arrays and clears the state without
// drawing in a window.
void magnetize_RegisterCircuitTables() {
    circuit_RegisterTables(nullptr, [] { viewer_ResetMagnetize(nullptr); });
}

// Must run while the trace is still valid. The trace itself is not freed, and the call also works
// without a state.
void magnetize_ReleaseTrace(ViewerTrace *ioTrace) {
    magnetizeForget(ioTrace);
}

int16_t viewer_GetCurrentReadoutKind() {
    return sMagnetize != nullptr ? static_cast<int16_t>(sMagnetize->mKind) : 0;
}

// A step that would leave the range is refused, not clamped: at 11 digits, +1 returns 0 and
// changes nothing.
int16_t viewer_ChangeReadoutDigits(int32_t inDelta) {
    if (sMagnetize == nullptr)
        return 0;
    int32_t digits = sMagnetize->mDigits + inDelta;
    if (digits < 2 || digits > 11)
        return 0;
    sMagnetize->mDigits = static_cast<int16_t>(digits);
    return 1;
}

void viewer_SetSensitivityNote(T_SensitivityNote inNote) {
    sMagnetizeNote = inNote;
}

void magnetize_SensitivityNote(const char *inName, double inX, char *outText, size_t inSize) {
    // Ends the text before the callback test, so the caller gets a valid empty string when no note
    // is registered; the buffer needs room for at least one character.
    outText[0] = '\0';
    if (sMagnetizeNote != nullptr)
        sMagnetizeNote(inName, inX, outText, inSize);
}

// Turns the mouse column into an abscissa, lets each eligible trace offer candidate points, and
// keeps the one with the lowest score in pixels. outPoint is written only when a candidate is
// accepted, so its contents count only after a true result. The context's mXScale must not be
// zero.
bool viewer_FindSnapPoint(const ViewerWindowContext *inContext, int32_t inX, int32_t inY,
                          T_SnapPoint *outPoint) {
    if (sMagnetize == nullptr || !sMagnetize->mActive || inContext->mKind != sMagnetize->mKind)
        return false;
    int32_t kind = sMagnetize->mKind;
    bool logX = gResultLists.mLogX[kind] != 0;
    auto column = [&](double inValue) {
        // The floor keeps the logarithm finite for zero and negative abscissas.
        double u = logX ? std::log(std::fmax(inValue, 1e-30)) : inValue;
        return viewer_ClampCoordinate(u * inContext->mXScale + inContext->mXOffset);
    };
    // The inverse of column, using exp to undo the natural logarithm, so that t can be compared
    // with the stored samples.
    double t = (inX - inContext->mXOffset) / inContext->mXScale;
    if (logX)
        t = std::exp(t);
    bool found = false;
    double best = 0.0;
    for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr; trace = trace->mNext) {
        if (!trace->mMagnetized || !magnetizeAnalog(trace))
            continue;
        const ViewerGraph *graph = viewer_GetGraph(kind, trace->mGraph);
        if (graph == nullptr)
            continue;
        int32_t cy = inY;
        // With a single magnetized trace the mouse may be above or below its graph: y is clamped
        // to the band. With more, a trace takes part only when the mouse is inside its graph.
        if (sMagnetize->mMagnetizedCount == 1)
            cy = std::min(std::max(cy, graph->mTop), graph->mBottom);
        else if (cy < graph->mTop || cy > graph->mBottom)
            continue;
        auto row = [&](double inValue) {
            return viewer_ClampCoordinate(graph->mYOffset + graph->mYScale * inValue);
        };
        auto consider = [&](double inX0, double inY0, double inScore) {
            // The found flag lets the first candidate in whatever its score, since best starts at
            // 0. On a tie the earlier candidate stays.
            if (found && !(inScore < best))
                return false;
            found = true;
            best = inScore;
            *outPoint = {trace, inX0, inY0, column(inX0), row(inY0), 0.0};
            return true;
        };
        // Squared distances order the same way as distances, so no square root is needed.
        auto squared = [&](double inPx, double inPy) {
            double dx = inX - inPx;
            double dy = cy - inPy;
            return dx * dx + dy * dy;
        };
        const double *xs = trace->mSnapX;
        const double *ys = trace->mSnapY;
        int32_t count = trace->mSnapCount;
        if (sMagnetize->mMode == kSnapInterpolated || sMagnetize->mMode == kSnapSamples) {
            if (count <= 0)
                continue;
            // Bisection to the two samples around t, which needs ascending abscissas. With x
            // values 0 to 4 and t = 2.4, lo moves to 2 and hi then to 3. A single sample leaves lo
            // and hi both 0, so t must equal it to pass the next test.
            int32_t lo = 0;
            int32_t hi = count - 1;
            while (hi - lo > 1) {
                int32_t middle = lo + (hi - lo) / 2;
                if (t >= xs[middle])
                    lo = middle;
                else
                    hi = middle;
            }
            if (t < xs[lo] || t > xs[hi])
                continue;
            if (sMagnetize->mMode == kSnapInterpolated) {
                // Two samples at the same abscissa would divide by zero, so the first value is
                // taken. Otherwise, between (2, 10) and (3, 20), t = 2.4 gives 14.
                double y = xs[hi] == xs[lo]
                               ? ys[lo]
                               : ys[lo] + (ys[hi] - ys[lo]) * (t - xs[lo]) / (xs[hi] - xs[lo]);
                // The candidate lies at the mouse's own abscissa, so the vertical distance alone
                // is the score.
                consider(t, y, std::fabs(static_cast<double>(row(y) - cy)));
            } else {
                for (int32_t i : {lo, hi})
                    consider(xs[i], ys[i], squared(column(xs[i]), row(ys[i])));
            }
            continue;
        }
        bool crossings = sMagnetize->mMode == kSnapLogicLevels;
        xs = crossings ? trace->mCrossX : trace->mPointX;
        ys = crossings ? trace->mCrossY : trace->mPointY;
        count = crossings ? trace->mCrossCount : trace->mPointCount;
        for (int32_t i = 0; i < count; i++) {
            // consider must come first in this condition: it has to run in both modes, and the
            // transition is worked out just for a crossing that became the best point.
            if (!consider(xs[i], ys[i], squared(column(xs[i]), row(ys[i]))) || !crossings)
                continue;
            double transition = 0.0;
            // The first and last crossings lack a neighbour on one side and keep 0, as does a
            // crossing whose neighbours do not continue in the same direction.
            if (i > 0 && i + 1 < count) {
                double a = ys[i - 1], b = ys[i], c = ys[i + 1];
                // A fall spread over several segments has descending levels and ascending x, so
                // the sign is turned. A fall within one segment was stored with ascending levels
                // and descending x and takes the other branch: from 5 to 0 over x 0 to 10, the
                // levels 0.5, 2.5, 4.5 lie at 9, 5, 1, giving 1 - 9 = -8.
                if (a > b && b > c)
                    transition = -(xs[i + 1] - xs[i - 1]);
                else if (a < b && b < c)
                    transition = xs[i + 1] - xs[i - 1];
            }
            outPoint->mTransition = transition;
        }
    }
    return found;
}
