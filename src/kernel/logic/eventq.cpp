// The logic event queue. Events come from blocks of 100 and go back to a free list, so a long
// run allocates memory only while the number of pending events grows.
#include "kernel/logic/eventq.h"

#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/signal.h"

// The last field is mEmpty, so the queue counts as empty before the first reset. eventq_Reset
// takes a null mEnd as the sign that the end marker has yet to be made, which is why
// eventq_FreeAll restores these same values.
T_EventQueue gEventQueue = {nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 1};
void *(*gEventBlockCalloc)(size_t inCount, size_t inSize) = calloc;

namespace {

constexpr int32_t kEventsPerBlock = 100;
constexpr int32_t kBlockTableChunk = 128;
constexpr double kEndTime = 1e37;
constexpr double kTicksPerRun = 100.0;

// The period of 0 that eventq_NewEvent sets makes a one-off event, and so does a period too small
// to move the event to a different queue time.
bool isPeriodic(const T_LogicEvent *inEvent) {
    return inEvent->mPeriod > kEventEpsilon;
}

// Clearing the pointer matters because the type stays STR: a recycled event comes through here
// again in eventq_SetValue or eventq_FreeAll, and must then free null, not the old text.
void freeText(T_LogicEvent *ioEvent) {
    if (ioEvent->mValue.mZ3AVType == Z3AV_STR) {
        free(ioEvent->mValue._Z3AV_STR);
        ioEvent->mValue._Z3AV_STR = nullptr;
    }
}

// Overwrites mNext, so a caller walking the queue has to read the following event first. The
// driver and signal lists are not touched here.
void recycle(T_LogicEvent *ioEvent) {
    freeText(ioEvent);
    ioEvent->mKind = kEventFree;
    ioEvent->mNext = gEventQueue.mFreeList;
    gEventQueue.mFreeList = ioEvent;
}

// Grows the table before it allocates the block, so a failure at either step leaves the count and
// the existing blocks usable. The block must come zeroed, because freeText may look at events that
// never had a value.
bool addBlock() {
    T_EventQueue &queue = gEventQueue;
    if (queue.mBlockCount == queue.mBlockCapacity) {
        const int32_t capacity = queue.mBlockCapacity + kBlockTableChunk;
        auto **blocks = static_cast<T_LogicEvent **>(
            realloc(queue.mBlocks, static_cast<size_t>(capacity) * sizeof(T_LogicEvent *)));
        if (blocks == nullptr)
            return false;
        memset(blocks + queue.mBlockCapacity, 0, kBlockTableChunk * sizeof(T_LogicEvent *));
        queue.mBlocks = blocks;
        queue.mBlockCapacity = capacity;
    }
    auto *block =
        static_cast<T_LogicEvent *>(gEventBlockCalloc(kEventsPerBlock, sizeof(T_LogicEvent)));
    if (block == nullptr)
        return false;
    queue.mBlocks[queue.mBlockCount++] = block;
    eventq_LinkBlock(block);
    // Replaces the free list without joining the old one, which loses nothing because
    // eventq_NewEvent calls this only when that list is empty.
    queue.mFreeList = block;
    return true;
}

// Inserts in time order, after the events due at the same time.
void addToList(T_LogicEvent **ioList, T_LogicEvent *ioEvent, T_LogicEvent *T_LogicEvent::*inLink) {
    // The link to follow is a parameter because one event can be on a driver list and a signal
    // list at once. With times 1, 2, 2, 3 in the list, a new event at 2 passes both equal ones and
    // lands before 3.
    T_LogicEvent *first = *ioList;
    if (first == nullptr || first->mTime - ioEvent->mTime > kEventEpsilon) {
        ioEvent->*inLink = first;
        *ioList = ioEvent;
        return;
    }
    T_LogicEvent *last = first;
    while (last->*inLink != nullptr && (last->*inLink)->mTime - ioEvent->mTime <= kEventEpsilon)
        last = last->*inLink;
    ioEvent->*inLink = last->*inLink;
    last->*inLink = ioEvent;
}

// Steps through the addresses of the links, so the first event needs no special case. An event
// that is not on the list gives 0 and changes nothing.
int16_t removeFromList(T_LogicEvent **ioList, T_LogicEvent *inEvent,
                       T_LogicEvent *T_LogicEvent::*inLink) {
    for (T_LogicEvent **link = ioList; *link != nullptr; link = &((*link)->*inLink)) {
        if (*link == inEvent) {
            *link = inEvent->*inLink;
            inEvent->*inLink = nullptr;
            return 1;
        }
    }
    return 0;
}

T_LogicEvent **signalList(const T_LogicEvent *inEvent) {
    T_LogicSignal *signal = logic_GetSignal(inEvent->mSignal);
    return signal != nullptr ? &signal->mEvents : nullptr;
}

// Puts a transaction or variable event on the lists of its kind.
void addToLists(T_LogicEvent *ioEvent) {
    T_LogicEvent **events = signalList(ioEvent);
    if (ioEvent->mKind == kEventTransaction && ioEvent->mDriver != nullptr)
        eventq_AddToDriverList(&ioEvent->mDriver->mTransactions, ioEvent);
    // Kinds 2 to 5 go on the signal's list, while only kind 2 with a driver goes on a driver list.
    // An interface transaction, kind 6, is put on neither.
    if (events != nullptr && ioEvent->mKind >= kEventTransaction && ioEvent->mKind <= kEventWake)
        eventq_AddToSignalList(events, ioEvent);
}

// The conditions must stay the same as in addToLists, or an event could be recycled while a list
// still points to it.
void removeFromLists(T_LogicEvent *ioEvent) {
    T_LogicEvent **events = signalList(ioEvent);
    if (ioEvent->mKind == kEventTransaction && ioEvent->mDriver != nullptr)
        eventq_RemoveFromDriverList(&ioEvent->mDriver->mTransactions, ioEvent);
    if (events != nullptr && ioEvent->mKind >= kEventTransaction && ioEvent->mKind <= kEventWake)
        eventq_RemoveFromSignalList(events, ioEvent);
}

} // namespace

void eventq_LinkBlock(T_LogicEvent *ioBlock) {
    for (int32_t i = 0; i < kEventsPerBlock; i++) {
        ioBlock[i].mKind = kEventFree;
        ioBlock[i].mNext = i + 1 < kEventsPerBlock ? &ioBlock[i + 1] : nullptr;
    }
}

// Returns null only when a new block can't be had. mValue is not reset, and mNextOnSignal gets its
// value when the event is put on a signal list.
T_LogicEvent *eventq_NewEvent() {
    if (gEventQueue.mFreeList == nullptr && !addBlock())
        return nullptr;
    T_LogicEvent *event = gEventQueue.mFreeList;
    gEventQueue.mFreeList = event->mNext;
    event->mKind = kEventProcess;
    event->mSignal = -1;
    event->mTime = 0.0;
    event->mPeriod = 0.0;
    event->mDelta = 0;
    event->mUserData = nullptr;
    event->mCallback = nullptr;
    event->mDriver = nullptr;
    event->mNextTransaction = nullptr;
    event->mNext = nullptr;
    event->mPrevious = nullptr;
    gEventQueue.mEmpty = 0;
    return event;
}

void eventq_Release(T_LogicEvent *ioEvent) {
    recycle(ioEvent);
}

// Compares no times, so the caller must choose a position that keeps the queue in order. It sets
// the queue links only; the driver and signal lists are a separate step.
void eventq_Insert(T_LogicEvent *ioPosition, T_LogicEvent *ioEvent, int16_t inMode) {
    if (inMode == 0) {
        ioEvent->mNext = ioPosition;
        ioEvent->mPrevious = ioPosition->mPrevious;
        if (ioPosition == gEventQueue.mHead)
            gEventQueue.mHead = ioEvent;
        else
            ioPosition->mPrevious->mNext = ioEvent;
        ioPosition->mPrevious = ioEvent;
    } else {
        ioEvent->mPrevious = ioPosition;
        ioEvent->mNext = ioPosition->mNext;
        if (ioPosition->mNext != nullptr)
            ioPosition->mNext->mPrevious = ioEvent;
        ioPosition->mNext = ioEvent;
    }
    gEventQueue.mEmpty = 0;
}

// The end marker must not be passed in, since the following event is used without a null test.
// After the call a one-off event belongs to the free list, while a periodic one is still queued.
T_LogicEvent *eventq_Unlink(T_LogicEvent *ioEvent) {
    T_EventQueue &queue = gEventQueue;
    T_LogicEvent *following = ioEvent->mNext;
    if (ioEvent == queue.mHead) {
        queue.mHead = following;
        following->mPrevious = nullptr;
    } else {
        ioEvent->mPrevious->mNext = following;
        following->mPrevious = ioEvent->mPrevious;
    }
    ioEvent->mNext = nullptr;
    ioEvent->mPrevious = nullptr;
    // An event that compiled code cancels may be the one the delta cycles stand at.
    if (queue.mCursor == ioEvent)
        queue.mCursor = following;
    // Has to come before the branches below: recycle changes the kind that selects the lists, and
    // addToLists overwrites the list links.
    removeFromLists(ioEvent);

    if (isPeriodic(ioEvent)) {
        ioEvent->mTime += ioEvent->mPeriod;
        T_LogicEvent *position = queue.mHead;
        // Needs no test for the end of the queue, because the end marker's time of 1e37 stops it.
        // An event at 5 with period 2 goes in front of the first event at 7 or later.
        while (ioEvent->mTime - position->mTime > kEventEpsilon)
            position = position->mNext;
        eventq_Insert(position, ioEvent, 0);
        addToLists(ioEvent);
    } else {
        recycle(ioEvent);
    }
    if (queue.mHead == queue.mEnd)
        queue.mEmpty = 1;
    // This is the neighbour from before a periodic event was put back. With events at 5 (period 1)
    // and 9, the one at 9 is returned although the first is queued again at 6.
    return following;
}

void eventq_AddToDriverList(T_LogicEvent **ioList, T_LogicEvent *ioEvent) {
    addToList(ioList, ioEvent, &T_LogicEvent::mNextTransaction);
}

void eventq_AddToSignalList(T_LogicEvent **ioList, T_LogicEvent *ioEvent) {
    addToList(ioList, ioEvent, &T_LogicEvent::mNextOnSignal);
}

int16_t eventq_RemoveFromDriverList(T_LogicEvent **ioList, T_LogicEvent *inEvent) {
    return removeFromList(ioList, inEvent, &T_LogicEvent::mNextTransaction);
}

int16_t eventq_RemoveFromSignalList(T_LogicEvent **ioList, T_LogicEvent *inEvent) {
    return removeFromList(ioList, inEvent, &T_LogicEvent::mNextOnSignal);
}

bool eventq_HoldsWork() {
    const T_EventQueue &queue = gEventQueue;
    // A cleared mEmpty does not prove that there is work: it is also 0 right after a reset, when
    // only the progress tick is queued. Hence the walk below.
    if (queue.mEmpty)
        return false;
    for (const T_LogicEvent *event = queue.mHead; event != nullptr && event != queue.mEnd;
         event = event->mNext)
        if (event->mKind != kEventProgress)
            return true;
    return false;
}

// Queued events go back to the free list and the blocks are kept, so a later run can reuse them.
// Returns 0 when the end marker or the tick can't be allocated.
int16_t eventq_Reset() {
    T_EventQueue &queue = gEventQueue;
    if (queue.mEnd == nullptr) {
        T_LogicEvent *end = eventq_NewEvent();
        if (end == nullptr)
            return 0;
        end->mTime = kEndTime;
        queue.mEnd = end;
        queue.mHead = end;
    }
    while (queue.mHead != queue.mEnd) {
        T_LogicEvent *event = queue.mHead;
        queue.mHead = event->mNext;
        recycle(event);
    }
    queue.mEnd->mPrevious = nullptr;
    queue.mCursor = queue.mEnd;
    queue.mEmpty = 1;

    T_LogicEvent *tick = eventq_NewEvent();
    if (tick == nullptr)
        return 0;
    tick->mKind = kEventProgress;
    if (gRunState.mAnalysisKind == kAnalysisTransient && !gRunState.mAnalogPart) {
        tick->mTime = gRunState.mStartTime;
        // A run from 2 to 12 gives a period of 0.1, with ticks at 2, 2.1 and so on. In the other
        // cases the tick keeps time 0 and period 0 and happens once.
        tick->mPeriod = (gRunState.mStopTime - gRunState.mStartTime) / kTicksPerRun;
    }
    eventq_Insert(queue.mEnd, tick, 0);
    queue.mCursor = tick;

    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < signals.mCount; i++) {
        // The loop above recycled the events without taking them off these lists, so the heads
        // must be cleared or they would lead into the free list.
        signals.mSignals[i]->mEvents = nullptr;
        for (T_LogicDriver *driver = signals.mSignals[i]->mDrivers; driver != nullptr;
             driver = driver->mNext)
            driver->mTransactions = nullptr;
    }
    return 1;
}

// Goes through the blocks, not the queue, so it also reaches events that are free or not yet
// queued. The end marker is in a block too and goes with it.
void eventq_FreeAll() {
    T_EventQueue &queue = gEventQueue;
    for (int32_t i = 0; i < queue.mBlockCount; i++) {
        for (int32_t j = 0; j < kEventsPerBlock; j++)
            freeText(&queue.mBlocks[i][j]);
        free(queue.mBlocks[i]);
    }
    free(queue.mBlocks);
    queue = {nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 1};
}

// The old text is freed before the new one is copied, so inValue must not refer to the event's own
// text. A STR value with a null text is accepted as it is.
int16_t eventq_SetValue(T_LogicEvent *ioEvent, const s_Z3AVValue &inValue) {
    freeText(ioEvent);
    ioEvent->mValue = inValue;
    if (inValue.mZ3AVType != Z3AV_STR || inValue._Z3AV_STR == nullptr)
        return 1;
    ioEvent->mValue._Z3AV_STR = strdup(inValue._Z3AV_STR);
    if (ioEvent->mValue._Z3AV_STR != nullptr)
        return 1;
    // Without its text the value may not stay a STR, so the event is left with type 0 and a null
    // pointer.
    ioEvent->mValue.mZ3AVType = 0;
    return 0;
}
