/*
 * Keeps the voltage histories of marked nodes in one shared structure, gNodeHistory, whose mark
 * and buffer arrays run in parallel over mSize entries. Marking a node allocates no buffer:
 * nodehistory_Fill does that at the start of a run, and nodehistory_Shift passes over nodes
 * without one, so the fill must come first. Growing and renumbering set the new size after both
 * allocations have succeeded, so a failure leaves the old contents readable.
 */
#include "kernel/netlist/nodehistory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "korva/messages.h"

// Static storage starts zeroed, with null arrays and size 0, so the first mark can grow them
// without any set-up.
T_NodeHistory gNodeHistory;

namespace {

// Each array is grown on its own, so the first one may already be larger when the second
// fails; the size stays the old one, which is all that the arrays are read by.
template <typename T> bool growZeroed(T *&ioArray, int32_t inOldSize, int32_t inNewSize) {
    auto *grown = static_cast<T *>(realloc(ioArray, static_cast<size_t>(inNewSize) * sizeof(T)));
    // A failed realloc leaves the old block valid, and ioArray still points to it.
    if (grown == nullptr)
        return false;
    memset(grown + inOldSize, 0, static_cast<size_t>(inNewSize - inOldSize) * sizeof(T));
    ioArray = grown;
    return true;
}

} // namespace

int16_t logic_GrowSignalHistory(int32_t inNode) {
    T_NodeHistory &h = gNodeHistory;
    if (inNode >= h.mSize) {
        int32_t size = inNode + 1;
        if (!growZeroed(h.mMarks, h.mSize, size) || !growZeroed(h.mBuffers, h.mSize, size))
            return 0;
        h.mSize = size;
    }
    h.mMarks[inNode] = 1;
    // A node marked again loses its old values and has no history until the next fill.
    free(h.mBuffers[inNode]);
    h.mBuffers[inNode] = nullptr;
    return 1;
}

void logic_EnableSignalHistory(int32_t inNode) {
    if (inNode < 0)
        return;
    gNodeHistory.mEnabled = 1;
    if (!logic_GrowSignalHistory(inNode))
        KORVA_Error("unable to allocate history for signal %d (out of memory)\n", inNode);
}

void logic_FreeSignalHistory() {
    T_NodeHistory &h = gNodeHistory;
    for (int32_t i = 0; i < h.mSize; i++)
        free(h.mBuffers[i]);
    free(h.mBuffers);
    free(h.mMarks);
    h.mBuffers = nullptr;
    h.mMarks = nullptr;
    h.mSize = 0;
    h.mEnabled = 0;
}

int16_t nodehistory_Renumber(const int32_t *inNumbers, int32_t inNodeCount) {
    T_NodeHistory &h = gNodeHistory;
    if (h.mSize == 0)
        return 1;
    // A marked node may move above the highest marked index: both arrays cover every node.
    // Marks beyond the analog nodes stay where they are.
    int32_t size = std::max(h.mSize, inNodeCount + 1);
    auto *marks = static_cast<int16_t *>(calloc(static_cast<size_t>(size), sizeof(int16_t)));
    auto **buffers = static_cast<double **>(calloc(static_cast<size_t>(size), sizeof(double *)));
    if (marks == nullptr || buffers == nullptr) {
        free(marks);
        free(buffers);
        return 0;
    }
    for (int32_t node = 0; node < h.mSize; node++) {
        // The numbers must not repeat: two nodes sent to one index would lose a buffer. inNumbers
        // needs inNodeCount + 1 entries, ground included.
        int32_t to = node <= inNodeCount ? inNumbers[node] : node;
        marks[to] = h.mMarks[node];
        buffers[to] = h.mBuffers[node];
    }
    free(h.mMarks);
    // This frees the pointer array alone; the buffers themselves now belong to the new one.
    free(h.mBuffers);
    h.mMarks = marks;
    h.mBuffers = buffers;
    h.mSize = size;
    return 1;
}

int16_t nodehistory_Fill(double inDisplayStep, int32_t inNodeCount, const double *inVoltages) {
    T_NodeHistory &h = gNodeHistory;
    // With a step of 0.5 the times run from -0.5 to -50, newest first.
    for (int32_t i = 0; i < kNodeHistoryLength; i++)
        h.mTimes[i] = -(i + 1) * inDisplayStep;
    for (int32_t node = 1; node < h.mSize && node <= inNodeCount; node++) {
        if (!h.mMarks[node])
            continue;
        if (h.mBuffers[node] == nullptr) {
            h.mBuffers[node] = static_cast<double *>(malloc(kNodeHistoryLength * sizeof(double)));
            if (h.mBuffers[node] == nullptr)
                return 0;
        }
        for (int32_t i = 0; i < kNodeHistoryLength; i++)
            h.mBuffers[node][i] = inVoltages[node];
    }
    return 1;
}

void nodehistory_Shift(double inTime, const double *inVoltages) {
    T_NodeHistory &h = gNodeHistory;
    constexpr size_t kOlder = (kNodeHistoryLength - 1) * sizeof(double);
    memmove(h.mTimes + 1, h.mTimes, kOlder);
    h.mTimes[0] = inTime;
    for (int32_t node = 1; node < h.mSize; node++) {
        double *values = h.mBuffers[node];
        if (!h.mMarks[node] || values == nullptr)
            continue;
        // The ranges overlap, hence memmove; the oldest of the 100 values drops out.
        memmove(values + 1, values, kOlder);
        values[0] = inVoltages[node];
    }
}
