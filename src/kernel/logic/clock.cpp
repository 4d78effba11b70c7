// Clock sources. A clock drives its signal through an ordinary driver: at the start of a run
// every edge becomes a periodic transaction, and the event queue repeats the pattern by itself.
#include "kernel/logic/clock.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/number.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "kernel/netlist/linereader.h"
#include "korva/messages.h"

namespace {

// The clock table grows by this many records at a time, so adding the 17th clock reallocates it
// from 16 to 32.
constexpr int32_t kTableChunk = 16;
constexpr int32_t kFirstEdgeCapacity = 8;
constexpr int32_t kClockReasonSize = 256;

// A growing array of records. Growth can move it, so a T_Clock pointer holds only until the next
// clock_NewRecord, while an index keeps its meaning until clock_FreeAll.
struct T_ClockTable {
    T_Clock *mClocks;
    int32_t mCount;
    int32_t mCapacity;
};

// Starts zeroed, which clock_NewRecord relies on: the first realloc gets a null pointer and then
// acts as a plain allocation.
T_ClockTable sTable;

// Where a .CLK clock was read: its times can only be checked once they are scaled after the
// load, and a refusal must still name the line.
struct T_ClockSource {
    // An index into sTable rather than a pointer, because the table may move as later clocks are
    // added.
    int32_t mClock;
    // Kept apart from the period, so that an explicit .REP of 0 is still checked, and refused, as
    // a repeating clock.
    bool mRepeated;
    std::string mFile;
    // 0 when there is no line to name, as for a clock instantiated by a compiled unit;
    // clock_CheckTimes then leaves out the file message.
    int32_t mLine;
    std::string mText;
};

std::vector<T_ClockSource> sSources;
// The factor the load scaled the clocks' times by; 0 until it has.
double sTimeScale = 0.0;

struct T_ClockValueText {
    const char *mText;
    int32_t mLevel;
    int32_t mMin;
    int32_t mMax;
};

// "0" and "1" are compared exactly, the words without regard to case.
constexpr T_ClockValueText kClockValues[] = {
    {"0", Z3AV_LOGIC_0, -8, -8},   {"S0", Z3AV_LOGIC_0, -8, -8},  {"SU0", Z3AV_LOGIC_0, -8, -8},
    {"1", Z3AV_LOGIC_1, 8, 8},     {"S1", Z3AV_LOGIC_1, 8, 8},    {"SU1", Z3AV_LOGIC_1, 8, 8},
    {"ST0", Z3AV_LOGIC_0, -7, -7}, {"ST1", Z3AV_LOGIC_1, 7, 7},   {"PU0", Z3AV_LOGIC_0, -6, -6},
    {"PU1", Z3AV_LOGIC_1, 6, 6},   {"WE0", Z3AV_LOGIC_0, -4, -4}, {"WE1", Z3AV_LOGIC_1, 4, 4},
    {"Z", Z3AV_LOGIC_Z, -1, 1},    {"HZ", Z3AV_LOGIC_Z, -1, 1},   {"HIZ", Z3AV_LOGIC_Z, -1, 1},
    {"X", Z3AV_LOGIC_X, -8, 8},    {"SX", Z3AV_LOGIC_X, -8, 8},   {"SUX", Z3AV_LOGIC_X, -8, 8},
    {"STX", Z3AV_LOGIC_X, -7, 7},  {"PUX", Z3AV_LOGIC_X, -6, 6},  {"WEX", Z3AV_LOGIC_X, -4, 4},
};

// The handle is the signal's index cast to a pointer, as clock_GetSignal stores it. Signal 0
// therefore has a null handle, so a null test on the handle cannot stand for "no signal".
T_LogicSignal *signalOfHandle(T_Z3AVHandle inHandle) {
    return logic_GetSignal(static_cast<int32_t>(reinterpret_cast<intptr_t>(inHandle)));
}

// Combining a drive range (x, y) with a strength a.
void combine(int32_t *ioX, int32_t *ioY, int32_t inStrength) {
    // Callers pass x equal to y. Equal and opposite strengths give the whole range between them (5
    // against -5 gives -5..5), the stronger one wins outright (3 against -5 gives -5..-5), and a
    // range that is already stronger stays as it is.
    if (*ioX == -inStrength) {
        *ioX = -abs(*ioX);
        *ioY = abs(*ioY);
    } else if (abs(*ioX) < abs(inStrength)) {
        *ioX = inStrength;
        *ioY = inStrength;
    }
}

// Puts the bounds in order and derives the level from them, so it must follow any change of the
// bounds. A bound of magnitude 1 counts as undriven: -7..1 is 0, -1..6 is 1, -1..1 is Z, and only
// a range beyond 1 on both sides, such as -7..7, is X.
void normalise(s_Z3AVValue *ioValue) {
    int32_t &low = ioValue->_Z3AV_STRENGTHMIN;
    int32_t &high = ioValue->_Z3AV_STRENGTHMAX;
    if (low > high) {
        const int32_t swapped = low;
        low = high;
        high = swapped;
    }
    if (low < -1)
        ioValue->_Z3AV_STRENGTHLEVEL = high > 1 ? Z3AV_LOGIC_X : Z3AV_LOGIC_0;
    else if (low > 1 || high > 1)
        ioValue->_Z3AV_STRENGTHLEVEL = Z3AV_LOGIC_1;
    else
        ioValue->_Z3AV_STRENGTHLEVEL = Z3AV_LOGIC_Z;
}

// The range that the strengths of an ambiguous range give when each meets one strength.
void widenOverRange(s_Z3AVValue *ioResolved, int32_t inFrom, int32_t inTo, int32_t inStrength) {
    // The bounds start at the opposite extremes so that the first strength replaces both. Example:
    // the range -1..7 against -5 turns -1 to 4 into -5, 5 into -5..5, and leaves 6 and 7 alone,
    // which gives -5..7 and level X.
    int32_t low = 8;
    int32_t high = -8;
    for (int32_t s = inFrom; s <= inTo; s++) {
        // Zero is no strength on either side, so it takes no part in the result.
        if (s == 0)
            continue;
        int32_t x = s;
        int32_t y = s;
        combine(&x, &y, inStrength);
        low = x < low ? x : low;
        high = y > high ? y : high;
    }
    ioResolved->_Z3AV_STRENGTHMIN = low;
    ioResolved->_Z3AV_STRENGTHMAX = high;
    normalise(ioResolved);
}

// A new clock record with its signal and driver; null when memory is exhausted.
T_Clock *newClock(int32_t inSignal) {
    // The record is appended first, so right after a successful call it is the last one and its
    // index is sTable.mCount - 1. Both places that fill sSources depend on this.
    T_Clock *clock = clock_NewRecord();
    if (clock == nullptr)
        return nullptr;
    clock->mSignal = inSignal;
    clock->mDriver = static_cast<T_LogicDriver *>(Z3AV_InstantiateDriver(inSignal, LANG_VERILOG));
    return clock;
}

// A clock whose edges the logic kernel cannot tell apart, or whose period rounds to no time at
// all, would play its edges at one logic time without end.
bool clockTimesSound(const T_Clock &inClock, bool inRepeated, const char *inLine) {
    // The times are compared in seconds with the kernel's own tolerance, so they must already be
    // scaled when this is called.
    const double resolution = kSameTimeTolerance;
    for (int32_t j = 0; j < inClock.mEdgeCount; j++) {
        const double time = inClock.mEdges[j].mTime;
        if (time < 0.0) {
            KORVA_Error("clock edge time %g s is negative\n%s\n", time, inLine);
            return false;
        }
        // The difference is signed, so edges out of order are refused as well as edges too close
        // together.
        if (j > 0 && time - inClock.mEdges[j - 1].mTime < resolution) {
            KORVA_Error("clock edge at %g s does not come after the edge at %g s (the logic time "
                        "resolution is %g s)\n%s\n",
                        time, inClock.mEdges[j - 1].mTime, resolution, inLine);
            return false;
        }
    }
    // A clock that plays once has no use for its period, so only its edges are checked.
    if (!inRepeated)
        return true;
    if (inClock.mPeriod < resolution) {
        KORVA_Error("clock period of %g s is shorter than the logic time resolution (%g s)\n%s\n",
                    inClock.mPeriod, resolution, inLine);
        return false;
    }
    // With edges at 0 and 5 ns and a period of 10 ns the span is 5 ns, which leaves 5 ns before
    // the pattern starts again. A clock with one edge or none has a span of 0.
    const double span = inClock.mEdgeCount > 0
                            ? inClock.mEdges[inClock.mEdgeCount - 1].mTime - inClock.mEdges[0].mTime
                            : 0.0;
    // A period equal to the span repeats cleanly when the last edge drives the first edge's
    // value, since the two then coincide.
    const bool closes =
        inClock.mEdgeCount > 1 && fabs(inClock.mPeriod - span) < resolution &&
        Z3AV_IsEqual(&inClock.mEdges[inClock.mEdgeCount - 1].mValue, &inClock.mEdges[0].mValue);
    // Edges 0 at 0, 1 at 5 ns and 0 at 10 ns with a period of 10 ns pass, since the last edge and
    // the repeated first one both drive 0. Were the last value 1, two different values would fall
    // on the same time and the clock would be refused.
    if (inClock.mPeriod - span < resolution && !closes) {
        KORVA_Error("clock period of %g s is not longer than the span of its edges (%g s)\n%s\n",
                    inClock.mPeriod, span, inLine);
        return false;
    }
    return true;
}

} // namespace

// Returns 1 and fills the value when the text is in the table. For a null or unknown text it
// returns 0 and leaves the value untouched.
int16_t clock_ParseValue(const char *inText, s_Z3AVValue *outValue) {
    if (inText == nullptr)
        return 0;
    for (const T_ClockValueText &value : kClockValues) {
        const bool digit = value.mText[0] == '0' || value.mText[0] == '1';
        if (digit ? strcmp(inText, value.mText) == 0 : strcasecmp(inText, value.mText) == 0) {
            *outValue = value_Strength(value.mLevel, value.mMin, value.mMax);
            return 1;
        }
    }
    return 0;
}

// Finds the named signal or creates it as a Verilog signal, and returns its index, or -1 on
// failure. Asking for an unknown name therefore has a lasting effect.
int32_t clock_GetSignal(const char *inName) {
    T_HashTable *names = gCircuit.mLogicSignals.mNames;
    if (names == nullptr)
        return -1;
    // A signal that exists already, in either language, is driven as it is: giving a VHDL
    // signal the clock's own hooks would cut its compiled object off.
    const int32_t existing = KORVA_HashGetData(names, "%s", inName);
    if (logic_GetSignal(existing) != nullptr)
        return existing;
    const char *name = Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, nullptr, "%s", inName);
    const int32_t index = name != nullptr
                              ? Z3AV_InstantiateSignal(name, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, -1, 0, LANG_VERILOG)
                              : -1;
    T_LogicSignal *signal = logic_GetSignal(index);
    if (signal == nullptr)
        return -1;
    // The four hooks below make the signal work without a compiled object: the view's handle
    // carries the index, and the hooks turn it back through signalOfHandle.
    signal->mView = {LANG_VERILOG,   reinterpret_cast<T_Z3AVHandle>(static_cast<intptr_t>(index)),
                     clock_Solve,    clock_Assign,
                     clock_GetValue, clock_GetStringValue};
    // The same range as "STX", so the signal reads as X until a driver sets it.
    const s_Z3AVValue unknown = value_Strength(Z3AV_LOGIC_X, -7, 7);
    value_Store(&signal->mValue, &unknown);
    return index;
}

int16_t clock_ReadDirective(const char *inScope, const char *inLine, const T_NetlistWord *inWords,
                            int32_t inWordCount) {
    // The words are the directive, the signal, then pairs of time and value, with ".REP period" as
    // an optional last pair. The count is thus even, and at least one pair must follow the signal.
    if (inWordCount < 4 || inWordCount % 2 != 0) {
        KORVA_Error("clock specification is wrong...\n%s\n", inLine);
        return 0;
    }
    const int32_t signal = clock_GetSignal(inWords[1]);
    if (signal < 0) {
        KORVA_Error("unable to create clock for signal '%s' (signal not instantiated)\n%s\n",
                    inWords[1], inLine);
        return 0;
    }
    T_Clock *clock = newClock(signal);
    if (clock == nullptr)
        return 0;
    const T_LineOrigin *origin = netlist_LastStatement();
    // Recorded before the values are read and while the new clock is still the last record. Later
    // clocks would make mCount - 1 point elsewhere.
    sSources.push_back({sTable.mCount - 1, strcasecmp(inWords[inWordCount - 2], ".REP") == 0,
                        origin != nullptr ? origin->mFile : "",
                        origin != nullptr ? origin->mLine : 0, inLine});

    char reason[kClockReasonSize] = "";
    // Example: a signal with the edges "0 0 5n 1" makes 6 words and (6 - 2) / 2 = 2 edges. With
    // ".REP 10n" added there are 8 words, and (8 - 4) / 2 is again 2.
    int32_t edgeCount = (inWordCount - 2) / 2;
    if (strcasecmp(inWords[inWordCount - 2], ".REP") == 0) {
        const char *period = inWords[inWordCount - 1];
        if (!KORVA_ExtractValue(inScope, period, &clock->mPeriod, reason, kClockReasonSize)) {
            KORVA_Error(".REP: unable to interpret the value '%s' of the clock period (%s)\n%s\n",
                        period, reason, inLine);
            return 0;
        }
        edgeCount = (inWordCount - 4) / 2;
    }
    clock->mEdges = clock_AllocEdges(edgeCount);
    // A null array is an error only when edges were asked for: a line with nothing but .REP after
    // the signal has none and is accepted.
    if (clock->mEdges == nullptr && edgeCount > 0) {
        KORVA_Error("unable to create clock edges (out of memory)\n%s\n", inLine);
        return 0;
    }
    for (int32_t i = 0; i < edgeCount; i++) {
        T_ClockEdge &edge = clock->mEdges[i];
        const char *time = inWords[2 + 2 * i];
        const char *value = inWords[3 + 2 * i];
        if (!KORVA_ExtractValue(inScope, time, &edge.mTime, reason, kClockReasonSize)) {
            KORVA_Error("unable to interpret the time value '%s' (%s)\n%s\n", time, reason, inLine);
            return 0;
        }
        if (!clock_ParseValue(value, &edge.mValue)) {
            KORVA_Error("unable to interpret the clock value '%s'\n%s\n", value, inLine);
            return 0;
        }
        clock->mEdgeCount = i + 1; // a failing line keeps the edges read so far
    }
    return 1;
}

// Creates a clock of two edges for a compiled unit and returns its number counted from 1, so that
// 0 can mean failure. A period of 0 means that the clock does not repeat.
int32_t KORVA_InstantiateClock(T_Z3AVSigIndex inSignal, double inTime1, const char *inValue1,
                               double inTime2, const char *inValue2, double inPeriod) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr)
        return 0;
    // The values are read before the clock exists: a refused clock must not play.
    const double times[] = {inTime1, inTime2};
    const char *values[] = {inValue1, inValue2};
    s_Z3AVValue levels[2];
    for (int32_t i = 0; i < 2; i++) {
        if (!clock_ParseValue(values[i], &levels[i])) {
            KORVA_Error("unable to interpret the clock value '%s'\n",
                        values[i] != nullptr ? values[i] : "");
            return 0;
        }
    }
    // Its times are in time-scale units too: they are checked with those of the .CLK lines,
    // or at once, scaled as they were, when the load has done so already.
    std::string text =
        std::string("clock of signal '") + signal->mName + "' instantiated by a compiled unit";
    // Before the load has scaled the times, the factor is 1 and clock_ScaleTimes treats this clock
    // with the others. Afterwards the factor is applied here, since that pass is over.
    const double scale = sTimeScale != 0.0 ? sTimeScale : 1.0;
    T_ClockEdge edges[2] = {};
    for (int32_t i = 0; i < 2; i++) {
        edges[i].mTime = times[i] * scale;
        edges[i].mValue = levels[i];
    }
    // A trial record over the local edges, used only for the check. It never enters the table, so
    // nothing has to be undone or freed when the times are refused.
    const T_Clock proposed = {inSignal, nullptr, edges, 2, 0, inPeriod * scale, 0};
    // Without a scale yet the check is left to clock_CheckTimes, which finds this clock through
    // the entry added to sSources below.
    if (sTimeScale != 0.0 && !clockTimesSound(proposed, inPeriod != 0.0, text.c_str()))
        return 0;
    T_Clock *clock = newClock(inSignal);
    if (clock == nullptr)
        return 0;
    clock->mPeriod = proposed.mPeriod;
    clock->mEdges = clock_AllocEdges(2);
    if (clock->mEdges == nullptr) {
        KORVA_Error("unable to create clock edges (out of memory)\n");
        return 0;
    }
    // Copied field by field, because clock_AllocEdges has already linked the edges. Assigning
    // whole edges would overwrite those links with the null ones of the local array.
    for (int32_t i = 0; i < 2; i++) {
        clock->mEdges[i].mTime = edges[i].mTime;
        clock->mEdges[i].mValue = edges[i].mValue;
    }
    clock->mEdgeCount = 2;
    sSources.push_back({sTable.mCount - 1, inPeriod != 0.0, "", 0, std::move(text)});
    return sTable.mCount;
}

// Each edge repeats on its own with the clock's period: edges at 0 and 5 ns with a period of 10 ns
// play at 0, 10, 20 ns and at 5, 15, 25 ns. The times are passed on as stored, so scaling must
// come first.
void clock_StartAll() {
    for (int32_t i = 0; i < sTable.mCount; i++) {
        const T_Clock &clock = sTable.mClocks[i];
        for (int32_t j = 0; j < clock.mEdgeCount; j++)
            Z3AV_ScheduleDriverPeriodicEvent(clock.mEdges[j].mTime, TIME_REL, clock.mDriver,
                                             clock.mEdges[j].mValue, clock.mPeriod);
    }
}

// Multiplies the stored times in place, so a second call would scale them twice. The factor is
// kept for clocks that compiled units instantiate later.
void clock_ScaleTimes(double inFactor) {
    sTimeScale = inFactor;
    for (int32_t i = 0; i < sTable.mCount; i++) {
        T_Clock &clock = sTable.mClocks[i];
        clock.mPeriod *= inFactor;
        for (int32_t j = 0; j < clock.mEdgeCount; j++)
            clock.mEdges[j].mTime *= inFactor;
    }
}

// To be called after clock_ScaleTimes. It walks sSources rather than the table, so it covers the
// clocks of .CLK lines and compiled units, and stops at the first one refused.
int16_t clock_CheckTimes() {
    for (const T_ClockSource &source : sSources) {
        const T_Clock *clock = clock_GetRecord(source.mClock);
        if (clock != nullptr && !clockTimesSound(*clock, source.mRepeated, source.mText.c_str())) {
            if (source.mLine > 0)
                KORVA_Message("       in file '%s' line %d\n", source.mFile.c_str(), source.mLine);
            return 0;
        }
    }
    return 1;
}

// Appends a cleared record, or returns null with the table unchanged when memory runs out. The
// pointer is good only until the next record is added.
T_Clock *clock_NewRecord() {
    if (sTable.mCount == sTable.mCapacity) {
        const int32_t capacity = sTable.mCapacity + kTableChunk;
        auto *clocks = static_cast<T_Clock *>(
            realloc(sTable.mClocks, static_cast<size_t>(capacity) * sizeof(T_Clock)));
        // A failed realloc leaves the old block valid, so the table is updated only after this
        // test.
        if (clocks == nullptr)
            return nullptr;
        sTable.mClocks = clocks;
        sTable.mCapacity = capacity;
    }
    T_Clock *clock = &sTable.mClocks[sTable.mCount++];
    *clock = {};
    return clock;
}

// Like clock_GetSignal, this creates a missing signal, but it returns -1 for an existing one that
// is not marked as Verilog.
int32_t clock_GetStimulusSignal(const char *inName) {
    const int32_t index = clock_GetSignal(inName);
    const T_LogicSignal *signal = logic_GetSignal(index);
    return signal != nullptr && (signal->mLanguages & LANG_VERILOG) ? index : -1;
}

// The signal's first record is reused, so successive stimuli for one signal extend a single list
// of edges.
T_Clock *clock_GetStimulusRecord(int32_t inSignal) {
    T_Clock *clock = clock_FindBySignal(inSignal);
    return clock != nullptr ? clock : newClock(inSignal);
}

// Adds an edge at the end of the list. The order of times is not checked here, so the caller
// supplies them in rising order. Returns 0 only when memory is exhausted, with the edges so far
// intact.
int16_t clock_AppendEdge(T_Clock *ioClock, const s_Z3AVValue &inValue, double inTime) {
    const int32_t count = ioClock->mEdgeCount;
    // Only changes are stored: after a 0 at 0 ns, another 0 at 1 ns adds nothing yet counts as
    // success.
    if (count > 0 && Z3AV_IsEqual(&ioClock->mEdges[count - 1].mValue, &inValue))
        return 1;
    // A record filled from clock_AllocEdges still has capacity 0 here, so its first append
    // reallocates: 2 edges get room for 8, and 10 edges get room for 20.
    if (count >= ioClock->mEdgeCapacity) {
        // Long stimuli grow by doubling, so that appending stays linear.
        const int32_t capacity = count < kFirstEdgeCapacity ? kFirstEdgeCapacity : 2 * count;
        auto *edges = static_cast<T_ClockEdge *>(
            realloc(ioClock->mEdges, static_cast<size_t>(capacity) * sizeof(T_ClockEdge)));
        if (edges == nullptr)
            return 0;
        // The array may have moved: the links are made again.
        for (int32_t i = 0; i + 1 < count; i++)
            edges[i].mNext = &edges[i + 1];
        ioClock->mEdges = edges;
        ioClock->mEdgeCapacity = capacity;
    }
    T_ClockEdge *edges = ioClock->mEdges;
    if (count > 0)
        edges[count - 1].mNext = &edges[count];
    edges[count] = {inValue, inTime, nullptr};
    ioClock->mEdgeCount = count + 1;
    return 1;
}

// The edges are zeroed and form both an array and a linked list, the last link being null. Null is
// also the answer for a count of 0 or less, so callers must look at the count to tell this from
// exhausted memory.
T_ClockEdge *clock_AllocEdges(int32_t inCount) {
    if (inCount <= 0)
        return nullptr;
    auto *edges =
        static_cast<T_ClockEdge *>(calloc(static_cast<size_t>(inCount), sizeof(T_ClockEdge)));
    for (int32_t i = 0; edges != nullptr && i + 1 < inCount; i++)
        edges[i].mNext = &edges[i + 1];
    return edges;
}

// Frees the edge arrays before the table that points to them. Every record pointer and index
// becomes invalid, and with the scale back at 0 the next load starts with unscaled times again.
void clock_FreeAll() {
    for (int32_t i = 0; i < sTable.mCount; i++)
        free(sTable.mClocks[i].mEdges);
    free(sTable.mClocks);
    sTable = {};
    sSources.clear();
    sTimeScale = 0.0;
}

int32_t clock_GetCount() {
    return sTable.mCount;
}

// Null for an index outside the table. The pointer must not be kept while clocks are still being
// added.
T_Clock *clock_GetRecord(int32_t inIndex) {
    return inIndex >= 0 && inIndex < sTable.mCount ? &sTable.mClocks[inIndex] : nullptr;
}

// Makes the target a full copy, with the source's signal, driver and period as well as its edges.
// A copy onto itself is refused, since freeing the target's edges would destroy the source's.
int16_t clock_CopyRecord(const T_Clock *inSource, T_Clock *outTarget) {
    if (inSource == nullptr || outTarget == nullptr || inSource == outTarget)
        return 0;
    // Allocated before the target is touched, so that a failure leaves the target as it was.
    T_ClockEdge *edges = clock_AllocEdges(inSource->mEdgeCount);
    if (edges == nullptr && inSource->mEdgeCount > 0)
        return 0;
    for (int32_t i = 0; i < inSource->mEdgeCount; i++) {
        // The links are not copied: those of the source point into its own array, while
        // clock_AllocEdges has already linked the new one.
        edges[i].mValue = inSource->mEdges[i].mValue;
        edges[i].mTime = inSource->mEdges[i].mTime;
    }
    // Every record owns its edges.
    free(outTarget->mEdges);
    *outTarget = *inSource;
    // The assignment of the whole record has just copied the source's edge pointer. It must be
    // replaced, or both records would free the same array.
    outTarget->mEdges = edges;
    outTarget->mEdgeCapacity = inSource->mEdgeCount;
    return 1;
}

// Returns the first record when several clocks drive the same signal.
T_Clock *clock_FindBySignal(int32_t inSignal) {
    for (int32_t i = 0; i < sTable.mCount; i++) {
        if (sTable.mClocks[i].mSignal == inSignal)
            return &sTable.mClocks[i];
    }
    return nullptr;
}

int16_t clock_ExistsForSignal(int32_t inSignal) {
    return clock_FindBySignal(inSignal) != nullptr;
}

// Merges one more driver into the value resolved so far. Values of another type than strength are
// left alone, and the result is 1 in either case.
int16_t clock_Solve(s_Z3AVValue *ioResolved, s_Z3AVValue inDriver) {
    if (ioResolved->mZ3AVType != Z3AV_STRENGTH || inDriver.mZ3AVType != Z3AV_STRENGTH)
        return 1;
    const int32_t resolvedMin = ioResolved->_Z3AV_STRENGTHMIN;
    const int32_t resolvedMax = ioResolved->_Z3AV_STRENGTHMAX;
    const int32_t driverMin = inDriver._Z3AV_STRENGTHMIN;
    const int32_t driverMax = inDriver._Z3AV_STRENGTHMAX;
    const bool resolvedAmbiguous = resolvedMin != resolvedMax;
    const bool driverAmbiguous = driverMin != driverMax;

    // Two definite strengths: equal and opposite ones conflict, so 6 against -6 gives -6..6 and X,
    // while 1 against -1 gives Z. Otherwise the stronger one stands, and on equal strengths of the
    // same sign the resolved value stays.
    if (!resolvedAmbiguous && !driverAmbiguous) {
        const int32_t r = resolvedMin;
        if (r == -driverMin) {
            ioResolved->_Z3AV_STRENGTHMIN = -abs(r);
            ioResolved->_Z3AV_STRENGTHMAX = abs(resolvedMax);
            ioResolved->_Z3AV_STRENGTHLEVEL = abs(r) == 1 ? Z3AV_LOGIC_Z : Z3AV_LOGIC_X;
        } else if (abs(r) < abs(driverMin)) {
            ioResolved->_Z3AV_STRENGTHLEVEL = inDriver._Z3AV_STRENGTHLEVEL;
            ioResolved->_Z3AV_STRENGTHMIN = driverMin;
            ioResolved->_Z3AV_STRENGTHMAX = driverMax;
        }
    } else if (resolvedAmbiguous && driverAmbiguous) {
        // Two ranges give the range that covers both, so X at -7..7 with Z at -1..1 remains -7..7.
        ioResolved->_Z3AV_STRENGTHMIN = driverMin < resolvedMin ? driverMin : resolvedMin;
        ioResolved->_Z3AV_STRENGTHMAX = driverMax > resolvedMax ? driverMax : resolvedMax;
        normalise(ioResolved);
    } else if (driverAmbiguous) {
        // This branch also serves an undriven Z meeting a definite value: every strength in -1..1
        // yields to 8, which gives 8..8 and level 1.
        widenOverRange(ioResolved, driverMin, driverMax, resolvedMin);
    } else {
        widenOverRange(ioResolved, resolvedMin, resolvedMax, driverMin);
    }
    return 1;
}

int16_t clock_Assign(T_Z3AVHandle inHandle, s_Z3AVValue inValue) {
    T_LogicSignal *signal = signalOfHandle(inHandle);
    if (signal == nullptr)
        return 0;
    value_Store(&signal->mValue, &inValue);
    return 1; // a clock signal counts every assignment as a change
}

int16_t clock_GetValue(T_Z3AVHandle inHandle, s_Z3AVValue *outValue) {
    const T_LogicSignal *signal = signalOfHandle(inHandle);
    if (signal == nullptr || outValue == nullptr)
        return 0;
    outValue->mZ3AVType = signal->mValue.mZ3AVType;
    Z3AV_CopyValue(outValue, &signal->mValue);
    return 1;
}

int16_t clock_GetStringValue(T_Z3AVHandle inHandle, char *outBuffer, int32_t inSize) {
    const T_LogicSignal *signal = signalOfHandle(inHandle);
    // Room is needed for one character and the terminating null.
    if (signal == nullptr || outBuffer == nullptr || inSize < 2)
        return 0;
    // Only the level is shown, not the strength, so a weak 1 and a supply 1 both read '1'. Levels
    // without a case of their own read 'X'.
    switch (signal->mValue._Z3AV_STRENGTHLEVEL) {
    case Z3AV_LOGIC_0:
    case Z3AV_LOGIC_L:
        outBuffer[0] = '0';
        break;
    case Z3AV_LOGIC_1:
    case Z3AV_LOGIC_H:
        outBuffer[0] = '1';
        break;
    case Z3AV_LOGIC_Z:
        outBuffer[0] = 'Z';
        break;
    default:
        outBuffer[0] = 'X';
        break;
    }
    outBuffer[1] = '\0';
    return 1;
}
