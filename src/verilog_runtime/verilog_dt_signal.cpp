// Signals and modules: names and kernel signals, the pending non-blocking updates of vectors and
// memories, the driver arrays of vectors and the vector signals with their bits.
#include <string.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "korva/messages.h"
#include "runtime.h"
#include "verilog_dt_signal.hpp"

using V = vdtLogicVector<vdtLogic>;
using vprVector = vprSignalLogicVector<vdtLogic>;

namespace {

// Keeps each Verilog vector as words in one owner signal, to which views and bit objects route
// their reads and writes, while concatenations point at bits of other signals. A write arrives at
// once through mBlockingAssign, later through a numbered entry of sPending that smApplyPending
// applies, or as driver transactions that come back through smReceive. On an owner these meet in
// mStore or mStoreElement, which save the old value, write the new one and report the change.
// Without a kernel index, variable updates are applied at once. Force and assign live in the
// owner's mHold.
typedef int16_t (*T_Solve)(s_Z3AVValue *, s_Z3AVValue);

// Variables have no drivers to resolve: a resolved signal without one is reported as undriven.
T_Solve sSolveOf(int16_t inNetType) {
    // The net type picks the function that combines the values of several drivers. A null result
    // means there is nothing to resolve, and smSolveOf passes it on as a null hook.
    switch (inNetType) {
    case Z3AV_NETTYPE_WIRE:
    case Z3AV_NETTYPE_TRI:
    case Z3AV_NETTYPE_TRIREG:
        return vdtLogic::smSolveWireTri;
    case Z3AV_NETTYPE_WAND:
    case Z3AV_NETTYPE_TRIAND:
        return vdtLogic::smSolveUnambiguousWandTriand;
    case Z3AV_NETTYPE_WOR:
    case Z3AV_NETTYPE_TRIOR:
        return vdtLogic::smSolveUnambiguousWorTrior;
    case Z3AV_NETTYPE_TRI0:
        return vdtLogic::smSolveTri0;
    case Z3AV_NETTYPE_TRI1:
        return vdtLogic::smSolveTri1;
    case Z3AV_NETTYPE_SUPPLY0:
        return vdtLogic::smSolveSupply0;
    case Z3AV_NETTYPE_SUPPLY1:
        return vdtLogic::smSolveSupply1;
    default:
        return nullptr;
    }
}

// ---- Pending non-blocking updates ----

struct T_Pending {
    // An entry holds all the arguments of one delayed write, because the kernel event carries only
    // an integer. mApply is the function that performs the write on mTarget once the event fires.
    vprKernel::T_Apply mApply = nullptr;
    void *mTarget = nullptr;
    s_Z3AVValue mScalar = {};
    V mVector;
    uint32_t mOffset = 0;
    uint32_t mWidth = 0;
    bool mReversed = false;
    // True from scheduling until the update is applied, so that smApplyPending ignores a number
    // whose entry is free.
    bool mInUse = false;
};

// Updates by the number their variable event carries; numbers are reused once applied.
std::vector<T_Pending> sPending;
// Used as a stack: the number released last is taken first, which keeps sPending no longer than
// the largest count of updates waiting together.
std::vector<int32_t> sFreeNumbers;
// Counts the runs, so that the driver slots of an earlier run count as never scheduled.
int32_t sRun = 0;

// Growing sPending may move its entries, so a reference to an entry must be taken after this call,
// as smSchedulePending does.
int32_t sTakeNumber() {
    if (!sFreeNumbers.empty()) {
        int32_t number = sFreeNumbers.back();
        sFreeNumbers.pop_back();
        return number;
    }
    sPending.emplace_back();
    return static_cast<int32_t>(sPending.size()) - 1;
}

// The entry keeps its vector and is overwritten when the number is taken again. Releasing a number
// twice would put it in the free list twice and let two updates share one entry.
void sReleaseNumber(int32_t inNumber) {
    T_Pending &pending = sPending[static_cast<size_t>(inNumber)];
    pending.mInUse = false;
    pending.mTarget = nullptr;
    sFreeNumbers.push_back(inNumber);
}

// The hold is checked when the update is applied, not when it was scheduled, so a force made in
// between wins. The vector is not notified from here: the result tells the kernel through
// smApplyPending whether it changed. The -1 says that no bit was delivered by the kernel, so each
// changed bit is reported.
int16_t sApplyVector(void *inTarget, const s_Z3AVValue &, const V &inVector, uint32_t inOffset,
                     uint32_t inWidth, bool inReversed) {
    auto *owner = static_cast<vprVector *>(inTarget);
    if (owner->mIsHeld())
        return 0;
    return owner->mStore(inOffset, inWidth, inReversed, inVector, false, -1);
}

// The bit a kernel signal of a vector's bit reads outside the vector's range.
vprSignal<vdtLogic> &sOutsideBit() {
    // One object serves all indexes outside a range, and initialising it at each call keeps a
    // value written through one such index from showing up in the next access.
    static vprSignal<vdtLogic> outside;
    outside.mInitialize();
    return outside;
}

// The position (0 the least significant) of an index of a range, -1 outside it.
int32_t sPositionOf(int32_t inLeft, int32_t inRight, long inIndex) {
    // The right bound is position 0 in both directions. In [7:0] index 5 gives 5 - 0 = 5; in [0:7]
    // it gives 7 - 5 = 2. A range of one element takes this first branch.
    if (inLeft >= inRight)
        return inIndex < inRight || inIndex > inLeft ? -1 : static_cast<int32_t>(inIndex - inRight);
    return inIndex < inLeft || inIndex > inRight ? -1 : static_cast<int32_t>(inRight - inIndex);
}

// The inverse of sPositionOf for positions inside the range: position 2 of [0:7] is index 7 - 2 =
// 5. The position is not checked here.
long sIndexOf(int32_t inLeft, int32_t inRight, uint32_t inPosition) {
    return inLeft >= inRight ? static_cast<long>(inRight) + inPosition
                             : static_cast<long>(inRight) - inPosition;
}

} // namespace

namespace vlogrt {

// Numbers handed out in an earlier run lose their meaning here, so this must not be called while
// updates of the current run are still waiting. Raising sRun makes the mRun of older driver slots
// differ, and mSchedule then sends their next value in any case.
void startRun() {
    sRun++;
    sPending.clear();
    sFreeNumbers.clear();
}

int32_t runNumber() {
    return sRun;
}

} // namespace vlogrt

// ---- Modules ----

vprModule::vprModule(const char *inFileName, const char *inModuleName, const char *inHierName,
                     int16_t inUnit, int16_t inPrecision)
    : mFileName(inFileName), mModuleName(inModuleName), mInstanceName(inModuleName),
      mTimeScale(inUnit, inPrecision), mNoHierName(inHierName == nullptr) {
    // Without a hierarchical name the instance keeps the module name, and mNoHierName makes smName
    // leave the prefix off its ports. When the kernel returns no interned name, the caller's
    // pointer is kept itself, so that text has to outlive the module.
    if (inHierName != nullptr) {
        const char *interned = Z3AV_HashNamedEntity(Z3AV_MODULE_DECL, inHierName, nullptr);
        mInstanceName = interned != nullptr ? interned : inHierName;
    }
}

// A module known by its hierarchical name alone. The flag is cleared after the delegated
// constructor has set it, so ports take mInstanceName as their prefix, which is null if the name
// was null.
vprModule::vprModule(const char *inHierName) : vprModule(nullptr, nullptr, inHierName, 0, 0) {
    mTimeScale = vbtTimeScale();
    mNoHierName = false;
}

vprModule::~vprModule() = default;

// ---- The kernel side ----

const char *vprKernel::smName(vprModule *inModule, const char *inName, int16_t inKind,
                              const long *inBit) {
    // A net is prefixed with its instance, a port only when the module has a hierarchical name,
    // and a foreign port not at all. With inBit the index is added to the name, so q and 3 give
    // q[3]. A null name gives null, which smRegister turns into index -1.
    const char *prefix = nullptr;
    switch (inKind) {
    case Z3AV_Net:
        prefix = inModule != nullptr ? inModule->mInstanceName : nullptr;
        break;
    case Z3AV_Port:
        prefix = inModule != nullptr && !inModule->mNoHierName ? inModule->mInstanceName : nullptr;
        break;
    case Z3AV_PortForeign:
        break;
    default:
        vlogrt::internalError("signal name of an unknown kind");
        return nullptr;
    }
    if (inName == nullptr)
        return nullptr;
    if (inBit != nullptr)
        return Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, prefix, "%s[%ld]", inName, *inBit);
    return Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, prefix, "%s", inName);
}

T_Z3AVSigIndex vprKernel::smRegister(const char *inName, void *inObject, T_Z3AVCbHandle inSolve,
                                     T_Z3AVCbHandle inAssign, T_Z3AVCbHandle inGetValue,
                                     T_Z3AVCbHandle inGetString, long inLink, int16_t inInternal) {
    // -1 is the mark of a signal the kernel does not know. The writers of this file test for a
    // negative index and then update at once instead of scheduling.
    if (inName == nullptr)
        return -1;
    return Z3AV_InstantiateSignal(inName, inObject, inSolve, inAssign, inGetValue, inGetString,
                                  static_cast<T_Z3AVSigIndex>(inLink), inInternal, LANG_VERILOG);
}

void vprKernel::smChanged(T_Z3AVSigIndex inIndex) {
    // Signals without an index change silently, so callers need not check for one.
    if (inIndex >= 0)
        Z3AV_AssignVariableEvent(inIndex);
}

bool vprKernel::smIsEdge(eLogVal inFrom, eLogVal inTo, long inCode) {
    // Rows the old value, columns the new one, in the order 0, 1, X, Z.
    static const long edges[4][4] = {{0, vpiEdge01, vpiEdge0x, vpiEdge0x},
                                     {vpiEdge10, 0, vpiEdge1x, vpiEdge1x},
                                     {vpiEdgex0, vpiEdgex1, 0, 0},
                                     {vpiEdgex0, vpiEdgex1, 0, 0}};
    if (inFrom == inTo)
        return false;
    // vpiNoEdge accepts a change of any kind, including X to Z, for which the table has 0.
    // Otherwise the codes are compared as bit masks, so one inCode may ask for several edges: 0 to
    // Z matches any code that contains vpiEdge0x. The enum values index the table, so they must
    // stay in its row order.
    return inCode == vpiNoEdge || (edges[inFrom][inTo] & inCode) != 0;
}

T_Z3AVCbHandle vprKernel::smSolveOf(int16_t inNetType) {
    T_Solve solve = sSolveOf(inNetType);
    // Null tells the kernel that the signal has no resolution function, which is the case for
    // variables.
    return solve != nullptr ? vprHookOf(solve) : nullptr;
}

vdtLogic vprKernel::smWithNetDriver(int16_t inNetType, const vdtLogic &inValue) noexcept {
    // Other net types have no driver of their own to add, so their value passes unchanged. For
    // these four the value is resolved even when nothing else drives the net.
    if (inNetType != Z3AV_NETTYPE_TRI0 && inNetType != Z3AV_NETTYPE_TRI1 &&
        inNetType != Z3AV_NETTYPE_SUPPLY0 && inNetType != Z3AV_NETTYPE_SUPPLY1)
        return inValue;
    T_Solve solve = sSolveOf(inNetType);
    // The value resolved with itself is the value: what remains is the net's own driver.
    s_Z3AVValue value = inValue.mToZ3AVValue();
    solve(&value, value);
    return vdtLogic(value);
}

vdtLogic vprKernel::smInitialValue(int16_t inNetType, bool inDriven) noexcept {
    // A variable, or a net with a driver, starts at X because its value is not known yet; a net
    // without drivers starts at Z. The net's own driver is then added, so that a tri0 or supply
    // net does not start floating.
    return smWithNetDriver(inNetType, inDriven || !smIsNet(inNetType) ? vctLogicX : vctLogicZ);
}

void vprKernel::smTransaction(double inDelay, T_Z3AVHandle inDriver, const s_Z3AVValue &inValue) {
    // The delay is passed twice; the second one is held at 0 or above, while the first goes to the
    // kernel as it came.
    Z3AV_ScheduleDriverEvent(inDelay, TIME_REL, inDriver, inValue, inDelay > 0.0 ? inDelay : 0.0,
                             0);
}

void vprKernel::smSchedulePending(double inDelay, T_Z3AVSigIndex inIndex, T_Apply inApply,
                                  void *inTarget, const s_Z3AVValue &inScalar, const V &inVector,
                                  uint32_t inOffset, uint32_t inWidth, bool inReversed) {
    // The number has to be taken first, since it may enlarge sPending and move the entries. The
    // vector is stored in the entry because callers pass temporaries that are gone by the time the
    // event fires.
    int32_t number = sTakeNumber();
    T_Pending &pending = sPending[static_cast<size_t>(number)];
    pending.mApply = inApply;
    pending.mTarget = inTarget;
    pending.mScalar = inScalar;
    vlogrt::replaceWith(pending.mVector, inVector);
    pending.mOffset = inOffset;
    pending.mWidth = inWidth;
    pending.mReversed = inReversed;
    pending.mInUse = true;
    s_Z3AVValue value = {};
    value.mZ3AVType = Z3AV_INT;
    value._Z3AV_INT = number;
    if (Z3AV_ScheduleVariableEvent(inDelay, TIME_REL, inIndex, value))
        return;
    // No run to take the event: the update cannot wait.
    sReleaseNumber(number);
    // The caller's own arguments are used here, not the entry, which has already been released and
    // may be taken again.
    inApply(inTarget, inScalar, inVector, inOffset, inWidth, inReversed);
}

int16_t vprKernel::smApplyPending(void *inHandle, s_Z3AVValue inNumber) {
    // The range is tested before the entry is read, and a free entry is ignored, so an event with
    // a stale or foreign number changes nothing and reports 0.
    int32_t number = inNumber._Z3AV_INT;
    if (inNumber.mZ3AVType != Z3AV_INT || number < 0 ||
        static_cast<size_t>(number) >= sPending.size() ||
        !sPending[static_cast<size_t>(number)].mInUse || inHandle == nullptr)
        return 0;
    T_Pending &pending = sPending[static_cast<size_t>(number)];
    // The entry is read by reference while mApply runs, so mApply must not schedule a pending
    // update itself: a longer sPending could move the entry. The number is released only
    // afterwards, or it could be handed out while its vector is still in use.
    int16_t changed = pending.mApply(pending.mTarget, pending.mScalar, pending.mVector,
                                     pending.mOffset, pending.mWidth, pending.mReversed);
    sReleaseNumber(number);
    return changed;
}

// ---- Bits of vectors ----

void vprVectorBit::smBlockingAssign(vprSignal<vdtLogic> &ioBit, const vdtLogic &inValue) {
    // A bit of a vector has no storage of its own to write first: the owner's words change and
    // mNoteBit then copies the element back into the bit. An owner that is forced or assigned
    // ignores the write.
    vprVector &owner = *ioBit.mVector;
    if (!owner.mIsHeld())
        owner.mStore(ioBit.mPosition, 1, false, V(inValue), true, -1);
}

void vprVectorBit::smScheduleVariable(vprSignal<vdtLogic> &ioBit, double inDelay,
                                      const vdtLogic &inValue) {
    vprVector &owner = *ioBit.mVector;
    // The event goes to the owner's index rather than the bit's, since pending updates of
    // registers are applied to the whole vector with an offset, here the bit's position and width
    // 1.
    if (owner.mIndex < 0) {
        sApplyVector(&owner, {}, V(inValue), ioBit.mPosition, 1, false);
        return;
    }
    vprKernel::smSchedulePending(inDelay, owner.mIndex, sApplyVector, &owner, {}, V(inValue),
                                 ioBit.mPosition, 1, false);
}

int16_t vprVectorBit::smReceive(vprSignal<vdtLogic> &ioBit, const vdtLogic &inValue) {
    vprVector &owner = *ioBit.mVector;
    // While a force holds the vector, the value from the drivers is only remembered in mDriven,
    // from which mRelease restores a net. The 0 reports that the visible value did not change.
    if (owner.mIsForced(nullptr)) {
        owner.mHold->mDriven.mSetElement(ioBit.mPosition, inValue);
        return 0;
    }
    // The bits of a net wake the vector through the kernel's link; those of a register do not.
    const bool notify = !owner.mIsNet();
    // Passed down so that mNoteBit does not report this bit to the kernel, which is delivering its
    // value at this moment.
    const auto delivered = static_cast<int32_t>(ioBit.mPosition);
    // Most values a bit receives are plain: they need no vector made of them.
    if (owner.mParts == nullptr && owner.mStrengths == nullptr &&
        !vdtLogic(inValue.mValue).mIsUpdating(inValue))
        return owner.mStoreElement(ioBit.mPosition, inValue.mValue, notify, delivered);
    // Values with a strength of their own, and vectors that keep strengths or parts, need the
    // general path; mStoreElement writes only the two bits of a plain value.
    return owner.mStore(ioBit.mPosition, 1, false, V(inValue), notify, delivered);
}

const vbtDelays *vprVectorBit::smDelays(const vprSignal<vdtLogic> &inBit) {
    return inBit.mVector->mDelay;
}

// ---- Driver arrays ----

vdtBaseArray<T_Z3AVHandle>::vdtBaseArray()
    : mSlots(nullptr), mLeft(0), mRight(0), mWidth(0), mOffset(0), mReversed(false), mOwner(true) {}

vdtBaseArray<T_Z3AVHandle>::vdtBaseArray(long inLeft, long inRight) : vdtBaseArray() {
    // Both bounds are included, so [7:0] and [0:7] each give |7 - 0| + 1 = 8 slots.
    mLeft = static_cast<int32_t>(inLeft);
    mRight = static_cast<int32_t>(inRight);
    mWidth = static_cast<uint32_t>(inLeft > inRight ? inLeft - inRight : inRight - inLeft) + 1;
    mSlots = vlogrt::allocate<vdtDriverSlot>(mWidth);
    // No run has the number -1, because sRun starts at 0 and only grows. A fresh slot therefore
    // never passes for one whose value was already sent.
    for (uint32_t position = 0; position < mWidth; position++)
        mSlots[position] = {nullptr, vctLogicX, 0.0, -1};
}

vdtBaseArray<T_Z3AVHandle>::vdtBaseArray(long inLeft, long inRight, vdtBaseArray &inSource,
                                         bool inIsSlice)
    : vdtBaseArray() {
    // A view uses the slots of its source and does not free them, so the source must outlive it. A
    // view of the full length only renumbers the indexes, which is why its length must match.
    mOwner = false;
    mSlots = inSource.mSlots;
    mLeft = static_cast<int32_t>(inLeft);
    mRight = static_cast<int32_t>(inRight);
    mWidth = static_cast<uint32_t>(inLeft > inRight ? inLeft - inRight : inRight - inLeft) + 1;
    if (!inIsSlice) {
        mOffset = inSource.mOffset;
        mReversed = inSource.mReversed;
        if (mWidth != inSource.mWidth)
            vlogrt::fail("view of length %ld on drivers of length %ld", static_cast<long>(mWidth),
                         static_cast<long>(inSource.mWidth));
        return;
    }
    int32_t left = sPositionOf(inSource.mLeft, inSource.mRight, inLeft);
    int32_t right = sPositionOf(inSource.mLeft, inSource.mRight, inRight);
    if (left < 0 || right < 0)
        vlogrt::fail("part-select [%ld:%ld] outside the range [%ld:%ld]", inLeft, inRight,
                     static_cast<long>(inSource.mLeft), static_cast<long>(inSource.mRight));
    // mOffset is where the view's position 0, its right bound, lies in the shared slots. On a
    // source [7:0], the slice [5:2] gets offset 2 and counts up to slot 5. The slice [2:5] has
    // left 2 and right 5, so it gets offset 5, is reversed, and its position 3 is slot 5 - 3 = 2.
    // Slicing a reversed source in the opposite direction turns the order round again.
    mOffset = inSource.mReversed ? inSource.mOffset - static_cast<uint32_t>(right)
                                 : inSource.mOffset + static_cast<uint32_t>(right);
    mReversed = inSource.mReversed != (left < right);
}

vdtBaseArray<T_Z3AVHandle>::vdtBaseArray(const vdtBaseArray &inOther) : vdtBaseArray() {
    mLeft = inOther.mLeft;
    mRight = inOther.mRight;
    mWidth = inOther.mWidth;
    mOffset = inOther.mOffset;
    mReversed = inOther.mReversed;
    mOwner = inOther.mOwner;
    // A copy of an owning array gets slots of its own with the same handles, so the two then track
    // separately what they last scheduled. A copy of a view keeps sharing the slots.
    if (!mOwner) {
        mSlots = inOther.mSlots;
        return;
    }
    mSlots = vlogrt::allocate<vdtDriverSlot>(mWidth);
    std::copy(inOther.mSlots, inOther.mSlots + mWidth, mSlots);
}

vdtBaseArray<T_Z3AVHandle>::~vdtBaseArray() {
    if (mOwner)
        delete[] mSlots;
}

T_Z3AVHandle &vdtBaseArray<T_Z3AVHandle>::operator[](long inIndex) {
    int32_t position = sPositionOf(mLeft, mRight, inIndex);
    if (position < 0 || mSlots == nullptr) {
        // A stand-alone handle, cleared at each call, takes accesses outside the range: what is
        // written to it is lost and reads give null.
        static T_Z3AVHandle outside;
        outside = nullptr;
        return outside;
    }
    // The handle may now schedule without the vector knowing what.
    vdtDriverSlot &slot = mSlot(static_cast<uint32_t>(position));
    // With the run at -1 the next mSchedule sends its value even if it equals the one remembered
    // in mScheduled, which may no longer be what the driver holds.
    slot.mRun = -1;
    return slot.mHandle;
}

vdtDriverSlot &vdtBaseArray<T_Z3AVHandle>::mSlot(uint32_t inPosition) const {
    // No range check is made here: callers pass positions below mWidth. When reversed, mOffset is
    // the highest slot of the view, so the subtraction stays at or above 0.
    return mSlots[mReversed ? mOffset - inPosition : mOffset + inPosition];
}

// ---- Vector signals ----

vprVector::vprSignalLogicVector()
    : mIndex(-1), mName(nullptr), mNetType(0), mDelay(nullptr), mLastEventTime(0.0),
      mOwner(nullptr), mBits(nullptr), mParts(nullptr), mHold(nullptr), mSharesIndex(false),
      mDriven(false) {}

vprVector::vprSignalLogicVector(short inNetType, bool inSigned, long inLeft, long inRight)
    : V(inSigned, inLeft, inRight), mIndex(-1), mName(nullptr), mNetType(inNetType),
      mDelay(nullptr), mLastEventTime(0.0), mOwner(nullptr), mBits(nullptr), mParts(nullptr),
      mHold(nullptr), mSharesIndex(false), mDriven(false) {
    // The base constructor knows nothing of net types, so the starting X or Z of each element is
    // set here, once mNetType is in place.
    mReset();
}

// A view of a view refers directly to the underlying owner, so there is one level to follow at
// most. The index is the one the source has now; a view made before its owner is registered gets
// it in mInstantiate.
vprVector::vprSignalLogicVector(long inLeft, long inRight, vprSignalLogicVector &inSource,
                                bool inIsSlice)
    : V(inLeft, inRight, inSource, inIsSlice), mIndex(inSource.mIndex), mName(inSource.mName),
      mNetType(inSource.mNetType), mDelay(nullptr), mLastEventTime(0.0),
      mOwner(&inSource.mOwnerSignal()), mBits(nullptr), mParts(nullptr), mHold(nullptr),
      mSharesIndex(inSource.mSharesIndex), mDriven(false) {}

vprVector::vprSignalLogicVector(const vprSignal<vdtLogic> &inHigh, const vprSignal<vdtLogic> &inLow)
    : vprSignalLogicVector() {
    // Parts are listed from the least significant end, so the low operand comes first although it
    // is written last in Verilog. The parts are kept as plain pointers, so the operands must
    // outlive the concatenation.
    mMakeConcatenation(
        {const_cast<vprSignal<vdtLogic> *>(&inLow), const_cast<vprSignal<vdtLogic> *>(&inHigh)});
}

// mAppendParts adds the bits that lie beneath the operand, so nested concatenations end up as one
// flat list of bits and none refers to another.
vprVector::vprSignalLogicVector(const vprSignal<vdtLogic> &inHigh,
                                const vprSignalLogicVector &inLow)
    : vprSignalLogicVector() {
    std::vector<vprSignal<vdtLogic> *> parts;
    inLow.mAppendParts(parts);
    parts.push_back(const_cast<vprSignal<vdtLogic> *>(&inHigh));
    mMakeConcatenation(parts);
}

vprVector::vprSignalLogicVector(const vprSignalLogicVector &inHigh,
                                const vprSignal<vdtLogic> &inLow)
    : vprSignalLogicVector() {
    std::vector<vprSignal<vdtLogic> *> parts = {const_cast<vprSignal<vdtLogic> *>(&inLow)};
    inHigh.mAppendParts(parts);
    mMakeConcatenation(parts);
}

vprVector::vprSignalLogicVector(const vprSignalLogicVector &inHigh,
                                const vprSignalLogicVector &inLow)
    : vprSignalLogicVector() {
    std::vector<vprSignal<vdtLogic> *> parts;
    inLow.mAppendParts(parts);
    inHigh.mAppendParts(parts);
    mMakeConcatenation(parts);
}

vprVector::vprSignalLogicVector(const vprSignalLogicVector &inOther) : vprSignalLogicVector() {
    mNetType = inOther.mNetType;
    // What a copy is depends on the source. A concatenation is rebuilt over the same parts, a view
    // becomes another view of the same owner, and an owner gives a new unregistered signal with
    // the same value but no index, delay, hold or drivers.
    if (inOther.mParts != nullptr) {
        std::vector<vprSignal<vdtLogic> *> parts;
        inOther.mAppendParts(parts);
        mMakeConcatenation(parts);
        return;
    }
    if (inOther.mOwner == nullptr) {
        V::operator=(static_cast<const V &>(inOther));
        // With the previous value equal to the current one, the copy shows no edge before its
        // first change.
        mPrevValue = static_cast<const V &>(inOther);
        return;
    }
    // The same view: the elements of the same owner.
    mUnsized = false;
    mSigned = inOther.mSigned;
    mLeft = inOther.mLeft;
    mRight = inOther.mRight;
    mWidth = inOther.mWidth;
    mSource = inOther.mSource;
    mOffset = inOther.mOffset;
    mReversed = inOther.mReversed;
    mWords = nullptr;
    mOwner = inOther.mOwner;
    mIndex = inOther.mIndex;
    mName = inOther.mName;
    mSharesIndex = inOther.mSharesIndex;
}

vprVector::~vprSignalLogicVector() {
    // The array of pointers to parts is freed but not the parts, which belong to other signals.
    // Views and bits hold bare pointers to their owner, so they must not be used after it is gone.
    delete[] mBits;
    delete[] mParts;
    delete mDelay;
    delete mHold;
}

short vprVector::mInstantiate(vprModule *inModule, const char *inName, short inKind, short inFlag,
                              long inLink) {
    // A view registers nothing for itself. It takes the index and name of its owner, which must be
    // registered by now unless the view covers the owner's exact range and can register it.
    if (mOwner != nullptr) {
        // A port over a signal nobody instantiated (an unconnected port) instantiates it.
        if (mOwner->mIndex < 0 && mWidth == mOwner->mWidth && mLeft == mOwner->mLeft &&
            mRight == mOwner->mRight)
            mOwner->mInstantiate(inModule, inName, inKind, inFlag, inLink);
        mIndex = mOwner->mIndex;
        mName = mOwner->mName;
        return mIndex >= 0;
    }
    if (mParts != nullptr) {
        // Concatenations are named by their place among those of the run when unnamed.
        static unsigned sConcatenations = 0;
        std::string name = inName != nullptr && *inName != '\0'
                               ? std::string(inName)
                               : "{concatenation " + std::to_string(++sConcatenations) + "}";
        mName = vprKernel::smName(inModule, name.c_str(), inKind);
    } else {
        mName = vprKernel::smName(inModule, inName, inKind);
    }
    // The whole vector is registered first because the bits of a net are linked to its index. Its
    // assign hook is smApplyPending, the receiver of the numbers that smSchedulePending sends.
    mIndex = vprKernel::smRegister(mName, this, nullptr, vprHookOf(vprKernel::smApplyPending),
                                   nullptr, nullptr, inLink, 1);
    if (mIndex < 0)
        return 0;
    if (mParts != nullptr) {
        // Each part's change reaches the concatenation through a process on the part.
        std::vector<T_Z3AVSigIndex> parts;
        for (uint32_t position = 0; position < mWidth; position++) {
            const vprSignal<vdtLogic> &bit = *mParts[position];
            T_Z3AVSigIndex index = bit.mVector != nullptr ? bit.mVector->mIndex : bit.mIndex;
            // Bits of one vector share that vector's index, so eight bits of a register need one
            // process rather than eight. Parts without an index are skipped, as the kernel cannot
            // report their changes.
            if (index < 0 || std::find(parts.begin(), parts.end(), index) != parts.end())
                continue;
            parts.push_back(index);
            if (!Z3AV_InstantiateProcess(index, this, smRefresh))
                return 0;
        }
        return 1;
    }
    // The kernel is given the address of each bit below, so the array must stay in place from here
    // on. mMakeBits returns at once when the array exists and so never moves it.
    mMakeBits();
    T_Z3AVCbHandle solve = vprKernel::smSolveOf(mNetType);
    // The bits of a register take no value from the kernel, which keeps none for variables.
    T_Z3AVCbHandle assign = mIsNet() ? vprHookOf(vprSignal<vdtLogic>::smAssignHook)
                                     : vprHookOf(vprKernel::smApplyPending);
    short done = 1;
    for (uint32_t position = 0; position < mWidth; position++) {
        vprSignal<vdtLogic> &bit = mBits[position];
        // Names use declared indexes, not positions: in a range [0:7] the bit at position 0 is
        // named [7].
        long index = sIndexOf(mLeft, mRight, position);
        bit.mName = vprKernel::smName(inModule, inName, inKind, &index);
        bit.mIndex = vprKernel::smRegister(
            bit.mName, &bit, solve, assign, vprHookOf(vprSignal<vdtLogic>::smGetValueHook),
            vprHookOf(vprSignal<vdtLogic>::smGetStringHook), mIsNet() ? mIndex : -1, inFlag);
        // One failure makes the result 0, but the remaining bits are still registered.
        if (bit.mIndex < 0)
            done = 0;
    }
    return done;
}

short vprVector::mInstantiateDriver(vdtBaseArray<T_Z3AVHandle> *outDrivers) {
    vprSignalLogicVector &owner = mOwnerSignal();
    // Marks the whole owner, so at the next mReset all its elements start as driven, not only
    // those of this part.
    owner.mDriven = true;
    short done = 1;
    for (uint32_t position = 0; position < mWidth; position++) {
        // The drivers of a part select are those of its indexes in an array of the whole
        // signal's; otherwise they go by position.
        int32_t at =
            sPositionOf(outDrivers->mLeft, outDrivers->mRight, sIndexOf(mLeft, mRight, position));
        // With part [7:4] and an array [7:0], position 0 is index 4 and takes slot 4. Arrays as
        // wide as the part go by position, as do indexes the array does not have. A position past
        // the end of the array gets no driver.
        if (outDrivers->mWidth == mWidth || at < 0)
            at = static_cast<int32_t>(position);
        if (static_cast<uint32_t>(at) >= outDrivers->mWidth)
            continue;
        vdtDriverSlot &slot = outDrivers->mSlot(static_cast<uint32_t>(at));
        vprSignal<vdtLogic> &bit = owner.mBit(mOwnerPosition(position));
        bit.mDriven = true;
        // In a concatenation the bit belongs to another vector, which has to know that it is
        // driven as well, since that vector sets the starting values of its own bits.
        if (bit.mVector != nullptr)
            bit.mVector->mDriven = true;
        slot.mHandle = Z3AV_InstantiateDriver(bit.mIndex, LANG_VERILOG);
        slot.mRun = -1;
        if (slot.mHandle == nullptr)
            done = 0;
    }
    return done;
}

void vprVector::mShareIndex(T_Z3AVSigIndex inIndex, const char *inName) {
    // The index belongs to a signal registered elsewhere. mSharesIndex stops mNoteBit from
    // reporting single bits, leaving only changes of the whole to be notified.
    mIndex = inIndex;
    mName = inName;
    mSharesIndex = true;
}

void vprVector::mSchedule(double inDelay, const vdtBaseArray<T_Z3AVHandle> &inDrivers,
                          const V &inValue) {
    const vprSignalLogicVector &owner = mOwnerSignal();
    V value = mFitted(inValue);
    // The delay depends on the transition from the present value to the new one, and is worked out
    // once, so all bits of the vector get the same delay.
    if (owner.mDelay != nullptr)
        inDelay += owner.mDelay->mGetDelay(V::smGetTransition(*this, value));
    const double now = KORVA_SimulationLogicTime;
    // Positions beyond the shorter of the two have no driver or no value and are left alone.
    uint32_t count = std::min(mWidth, inDrivers.mWidth);
    for (uint32_t position = 0; position < count; position++) {
        vdtLogic bit = value.mGetElement(position);
        vdtDriverSlot &slot = inDrivers.mSlot(position);
        // The kernel drops a transaction of the driver's own value when none is pending (never
        // at time 0): it is not sent.
        if (slot.mRun == sRun && now > 0.0 && now >= slot.mDue && !slot.mScheduled.mIsUpdating(bit))
            continue;
        vprKernel::smTransaction(inDelay, slot.mHandle, bit.mToZ3AVValue());
        slot.mScheduled = bit;
        slot.mDue = now + inDelay;
        slot.mRun = sRun;
    }
}

void vprVector::mScheduleVariable(double inDelay, const V &inValue) {
    vprSignalLogicVector &owner = mOwnerSignal();
    // The value is fixed now, as a non-blocking assignment requires; only the store waits. An
    // owner with parts has no words to update later, so its value is split up and each part
    // scheduled by itself.
    V value = mFitted(inValue);
    uint32_t offset = mOwnerPosition(0);
    if (owner.mParts != nullptr)
        owner.mDistribute(offset, mWidth, mReversed, value, &inDelay);
    else if (owner.mIndex < 0)
        sApplyVector(&owner, {}, value, offset, mWidth, mReversed);
    else
        vprKernel::smSchedulePending(inDelay, owner.mIndex, sApplyVector, &owner, {}, value, offset,
                                     mWidth, mReversed);
}

void vprVector::mBlockingAssign(const V &inValue) {
    vprSignalLogicVector &owner = mOwnerSignal();
    // While a force or assign is in place the write is dropped, not queued.
    if (!owner.mIsHeld())
        owner.mStore(mOwnerPosition(0), mWidth, mReversed, mFitted(inValue), true, -1);
}

// inFlag identifies the statement that holds the signal, and its address is compared later by
// mIsAssigned and mIsForced. It must not be null, since a null flag means not held. The hold is on
// the owner, so holding a part select blocks ordinary writes to the whole vector.
void vprVector::mBlockingAssign(const V &inValue, short inMode, short *inFlag) {
    vprSignalLogicVector &owner = mOwnerSignal();
    if (owner.mHold == nullptr)
        owner.mHold = new vprHold<V>();
    vprHold<V> &hold = *owner.mHold;
    if (inMode == MODE_FORCE) {
        // The value is saved on the first force only. A second force over it would otherwise save
        // the forced value, and mRelease would restore that to a net.
        if (hold.mForced == nullptr)
            vlogrt::replaceWith(hold.mDriven, owner);
        hold.mForced = inFlag;
    } else if (hold.mForced != nullptr) {
        return;
    } else {
        hold.mAssigned = inFlag;
    }
    // Calls mStore directly, since mBlockingAssign for ordinary writes would find the hold just
    // made and refuse.
    owner.mStore(mOwnerPosition(0), mWidth, mReversed, mFitted(inValue), true, -1);
}

bool vprVector::mIsAssigned(const short *inFlag) const {
    const vprHold<V> *hold = (mOwner != nullptr ? mOwner : this)->mHold;
    // The caller learns whether its own statement still holds the signal; a null flag matches
    // nothing.
    return hold != nullptr && hold->mAssigned != nullptr && hold->mAssigned == inFlag;
}

bool vprVector::mIsForced(const short *inFlag) const {
    const vprHold<V> *hold = (mOwner != nullptr ? mOwner : this)->mHold;
    // A null flag asks whether any force is active, as smReceive does.
    return hold != nullptr && hold->mForced != nullptr &&
           (inFlag == nullptr || hold->mForced == inFlag);
}

void vprVector::mDeassign() {
    vprSignalLogicVector &owner = mOwnerSignal();
    // Only the hold ends: the value stays until the next write changes it.
    if (owner.mHold != nullptr)
        owner.mHold->mAssigned = nullptr;
}

void vprVector::mRelease() {
    vprSignalLogicVector &owner = mOwnerSignal();
    if (owner.mHold == nullptr || owner.mHold->mForced == nullptr)
        return;
    owner.mHold->mForced = nullptr;
    // A net goes back to what its drivers gave, including values that smReceive noted during the
    // force. A variable has no drivers and keeps the forced value until it is written again.
    if (owner.mIsNet())
        owner.mStore(0, owner.mWidth, false, owner.mHold->mDriven, true, -1);
}

void vprVector::mInitialize() {
    // A concatenation takes its value from its parts and a view has none of its own, so only an
    // owner is reset. Its hold goes too, so no force survives into a new start.
    if (mParts != nullptr)
        mRefresh();
    if (mOwner != nullptr || mParts != nullptr)
        return;
    delete mHold;
    mHold = nullptr;
    mReset();
}

bool vprVector::mEdge(long inCode) const {
    const vprSignalLogicVector &owner = mOwner != nullptr ? *mOwner : *this;
    // An edge exists only in the time step of the last change. As in Verilog, only the least
    // significant bit counts: 0010 to 0011 is a rising edge, while 0001 to 0011 is none.
    if (mWidth == 0 || owner.mLastEventTime != KORVA_SimulationLogicTime)
        return false;
    uint32_t position = mOwnerPosition(0);
    return vprKernel::smIsEdge(owner.mPrevValue.mGetElement(position).mValue,
                               owner.mGetElement(position).mValue, inCode);
}

vprSignal<vdtLogic> &vprVector::operator[](long inIndex) {
    int32_t position = mPositionOf(inIndex);
    if (position < 0)
        return sOutsideBit();
    // The position is translated to the owner's, so a view and its owner hand out the same bit
    // object.
    return mOwnerSignal().mBit(mOwnerPosition(static_cast<uint32_t>(position)));
}

vprSignal<vdtLogic> &vprVector::mBit(uint32_t inPosition) {
    if (mParts != nullptr)
        return *mParts[inPosition];
    // Bit objects are made on first use, so a vector that nobody indexes or registers does without
    // them.
    if (mBits == nullptr)
        mMakeBits();
    return mBits[inPosition];
}

bool vprVector::mIsHeld() const {
    const vprHold<V> *hold = (mOwner != nullptr ? mOwner : this)->mHold;
    // A view asks its owner, so a hold made through one part is seen through all the others.
    return hold != nullptr && (hold->mForced != nullptr || hold->mAssigned != nullptr);
}

void vprVector::mNoteBit(uint32_t inPosition, int32_t inDeliveredBit, double inNow) {
    if (mBits == nullptr)
        return;
    vprSignal<vdtLogic> &bit = mBits[inPosition];
    // The old value is kept before the new one is copied in, so the bit can tell its own edges.
    // The owner's element must have been written before this call, as it is read here.
    bit.mPrevValue = bit;
    static_cast<vdtLogic &>(bit) = mGetElement(inPosition);
    bit.mLastEventTime = inNow;
    if (static_cast<int32_t>(inPosition) != inDeliveredBit && !mSharesIndex)
        vprKernel::smChanged(bit.mIndex);
}

int16_t vprVector::mStoreElement(uint32_t inPosition, eLogVal inValue, bool inNotifyVector,
                                 int32_t inDeliveredBit) {
    vdtLogicWord &word = mWords[inPosition / 64];
    const uint64_t mask = uint64_t(1) << (inPosition % 64);
    // Two planes encode an element: 0 is a=0 b=0, 1 is a=1 b=0, Z is a=0 b=1 and X is a=1 b=1.
    // Position 70 lies in word 70 / 64 = 1 at bit 70 % 64 = 6.
    const uint64_t a = inValue == eLog1 || inValue == eLogX ? mask : 0;
    const uint64_t b = inValue == eLogZ || inValue == eLogX ? mask : 0;
    if ((word.mA & mask) == a && (word.mB & mask) == b)
        return 0;
    // The whole vector is saved before the words change, since mEdge compares old and new. The
    // quick copy needs words of equal size and no strengths; smReceive has ruled out strengths in
    // this vector.
    if (mPrevValue.mStrengths == nullptr && mPrevValue.mWidth == mWidth)
        memcpy(mPrevValue.mWords, mWords, mWordCount() * sizeof(vdtLogicWord));
    else
        vlogrt::replaceWith(mPrevValue, *this);
    const double now = KORVA_SimulationLogicTime;
    mLastEventTime = now;
    word.mA = (word.mA & ~mask) | a;
    word.mB = (word.mB & ~mask) | b;
    mNoteBit(inPosition, inDeliveredBit, now);
    if (inNotifyVector)
        vprKernel::smChanged(mIndex);
    return 1;
}

int16_t vprVector::mStore(uint32_t inOffset, uint32_t inWidth, bool inReversed, const V &inValue,
                          bool inNotifyVector, int32_t inDeliveredBit) {
    // The value is read back from the parts instead of being taken from inValue, because a held
    // part refuses its share of the write.
    if (mParts != nullptr) {
        mDistribute(inOffset, inWidth, inReversed, inValue, nullptr);
        return mRefresh();
    }
    auto ownerPosition = [&](uint32_t inPosition) {
        return inReversed ? inOffset - inPosition : inOffset + inPosition;
    };
    // When the elements lie in the same order on both sides and carry no strengths, whole words
    // can be compared and written; otherwise each element is handled by itself.
    bool plain = !inReversed && mStrengths == nullptr && inValue.mSource == nullptr &&
                 inValue.mStrengths == nullptr;
    // The positions of the value whose element changes: bits of words, when plain.
    V changes = V::smSized(plain ? inWidth : 0, false);
    V scratch;
    const vdtLogicWord *words = nullptr;
    bool any = false;
    if (plain) {
        words = inValue.mReadWords(scratch);
        vlogrt::extractWords(mWords, mWidth, inOffset, inWidth, changes.mWords);
        for (uint32_t k = 0; k < changes.mWordCount(); k++) {
            vdtLogicWord &word = changes.mWords[k];
            // An element differs when either plane does. Going from 0011 to 0110 gives 0101, so
            // positions 0 and 2 change. Clearing mB leaves mA as a plain set of changed positions.
            word.mA = (word.mA ^ words[k].mA) | (word.mB ^ words[k].mB);
            word.mB = 0;
            any = any || word.mA != 0;
        }
    } else {
        for (uint32_t position = 0; position < inWidth && !any; position++)
            any = mGetElement(ownerPosition(position)).mIsUpdating(inValue.mGetElement(position));
    }
    // Writing equal values is no event: the previous value, event time and notifications stay
    // untouched.
    if (!any)
        return 0;
    if (mStrengths == nullptr && mPrevValue.mStrengths == nullptr && mPrevValue.mWidth == mWidth)
        memcpy(mPrevValue.mWords, mWords, mWordCount() * sizeof(vdtLogicWord));
    else
        vlogrt::replaceWith(mPrevValue, *this);
    const double now = KORVA_SimulationLogicTime;
    mLastEventTime = now;
    auto noteBit = [&](uint32_t inAt) { mNoteBit(inAt, inDeliveredBit, now); };
    if (plain) {
        vlogrt::placeWords(mWords, inOffset, words, inWidth);
        // The words are in place before the bits are told, because mNoteBit reads them. The step
        // bits &= bits - 1 clears the lowest set bit, so the loop runs once per changed element
        // rather than per position.
        for (uint32_t k = 0; k < changes.mWordCount(); k++)
            for (uint64_t bits = changes.mWords[k].mA; bits != 0; bits &= bits - 1)
                noteBit(inOffset + 64 * k + static_cast<uint32_t>(__builtin_ctzll(bits)));
    } else {
        for (uint32_t position = 0; position < inWidth; position++) {
            uint32_t at = ownerPosition(position);
            vdtLogic element = inValue.mGetElement(position);
            // Unchanged elements are passed over, so their bits keep their previous value and
            // event time and show no false event.
            if (!mGetElement(at).mIsUpdating(element))
                continue;
            mSetElement(at, element);
            noteBit(at);
        }
    }
    // One report covers the whole store, however many elements changed.
    if (inNotifyVector)
        vprKernel::smChanged(mIndex);
    return 1;
}

void vprVector::mAppendParts(std::vector<vprSignal<vdtLogic> *> &ioParts) const {
    auto &owner = const_cast<vprSignalLogicVector &>(mOwner != nullptr ? *mOwner : *this);
    // Bits are added from position 0 upwards, which callers rely on when they append the low
    // operand before the high one.
    for (uint32_t position = 0; position < mWidth; position++)
        ioParts.push_back(&owner.mBit(mOwnerPosition(position)));
}

void vprVector::mMakeConcatenation(const std::vector<vprSignal<vdtLogic> *> &inParts) {
    // The concatenation keeps a copy of its parts' values in words of its own, so it can be read
    // like any vector. mRefresh fills it now and again after each change of a part.
    V::operator=(V::smSized(static_cast<uint32_t>(inParts.size()), false));
    mParts = new vprSignal<vdtLogic> *[inParts.size()];
    std::copy(inParts.begin(), inParts.end(), mParts);
    mRefresh();
}

void vprVector::mDistribute(uint32_t inOffset, uint32_t inWidth, bool inReversed, const V &inValue,
                            const double *inDelay) {
    auto partAt = [&](uint32_t inPosition) {
        return mParts[inReversed ? inOffset - inPosition : inOffset + inPosition];
    };
    for (uint32_t position = 0; position < inWidth;) {
        vprSignal<vdtLogic> &bit = *partAt(position);
        vprSignalLogicVector *owner = bit.mVector;
        // A scalar part is a signal of its own and takes its element directly. A null inDelay
        // means write now; otherwise the element is scheduled.
        if (owner == nullptr) {
            vdtLogic element = inValue.mGetElement(position);
            if (inDelay != nullptr)
                bit.mScheduleVariable(*inDelay, element);
            else
                bit.mBlockingAssign(element);
            position++;
            continue;
        }
        // A run of the same vector's bits at its following positions goes to it at once.
        uint32_t run = 1;
        // For {a, b} with a four-bit a and a scalar b, position 0 goes to b and positions 1 to 4
        // go to a as one run of 4. A single store gives a one previous value and one event instead
        // of four.
        while (position + run < inWidth && partAt(position + run)->mVector == owner &&
               partAt(position + run)->mPosition == bit.mPosition + run)
            run++;
        V slice = V::smSized(run, false);
        for (uint32_t k = 0; k < run; k++)
            slice.mSetElement(k, inValue.mGetElement(position + k));
        if (inDelay == nullptr) {
            // The hold is checked here for an immediate write; for the two calls below,
            // sApplyVector checks it when the update is applied.
            if (!owner->mIsHeld())
                owner->mStore(bit.mPosition, run, false, slice, true, -1);
        } else if (owner->mIndex >= 0) {
            vprKernel::smSchedulePending(*inDelay, owner->mIndex, sApplyVector, owner, {}, slice,
                                         bit.mPosition, run, false);
        } else {
            sApplyVector(owner, {}, slice, bit.mPosition, run, false);
        }
        position += run;
    }
}

int16_t vprVector::mRefresh() {
    bool changed = false;
    for (uint32_t position = 0; position < mWidth; position++) {
        const vdtLogic &element = *mParts[position];
        if (!mGetElement(position).mIsUpdating(element))
            continue;
        // The old value is saved once, before the first changed element is written, so mPrevValue
        // holds the complete former value even when several parts changed.
        if (!changed)
            vlogrt::replaceWith(mPrevValue, *this);
        changed = true;
        mSetElement(position, element);
    }
    if (changed)
        mLastEventTime = KORVA_SimulationLogicTime;
    return changed ? 1 : 0;
}

int16_t vprVector::smRefresh(void *inConcatenation) {
    auto *concatenation = static_cast<vprSignalLogicVector *>(inConcatenation);
    // The kernel calls this for a changed part. If an earlier call in the same step already took
    // over the change, mRefresh finds no difference and nothing is reported twice.
    if (concatenation->mRefresh())
        vprKernel::smChanged(concatenation->mIndex);
    return 1;
}

void vprVector::mMakeBits() {
    if (mBits != nullptr)
        return;
    mBits = new vprSignal<vdtLogic>[mWidth];
    for (uint32_t position = 0; position < mWidth; position++) {
        vprSignal<vdtLogic> &bit = mBits[position];
        // The back pointer and position are what route an access to a bit to its owner's words.
        // The previous value is set equal to the current one, so a new bit shows no edge.
        bit.mVector = this;
        bit.mPosition = position;
        bit.mNetType = mNetType;
        static_cast<vdtLogic &>(bit) = mGetElement(position);
        bit.mPrevValue = bit;
    }
}

// A bit a gate drives starts unknown even when the rest of its net floats.
void vprVector::mReset() {
    for (uint32_t position = 0; position < mWidth; position++) {
        bool driven = mDriven || (mBits != nullptr && mBits[position].mDriven);
        vdtLogic value = vprKernel::smInitialValue(mNetType, driven);
        mSetElement(position, value);
        if (mBits == nullptr)
            continue;
        static_cast<vdtLogic &>(mBits[position]) = value;
        // Old and new values are made equal without telling the kernel, so a reset is not an
        // event, neither for the bit nor, after the loop, for the vector. This matters at time 0,
        // where the event time of 0.0 equals the current time.
        mBits[position].mPrevValue = value;
        mBits[position].mLastEventTime = 0.0;
    }
    vlogrt::replaceWith(mPrevValue, *this);
    mLastEventTime = 0.0;
}

V vprVector::mFitted(const V &inValue) const {
    // Extension follows the sign of the value, not of this signal: a signed 4'b1000 becomes
    // 11111000 in eight bits, an unsigned one 00001000. Callers rely on the result having exactly
    // mWidth elements.
    return vlogrt::fitted(inValue, mWidth, inValue.mSigned);
}

// These members are compiled here for vdtLogic, so other sources can link to them without
// generating them again.
template vprSignal<vdtLogic>::vprSignal(int16_t inNetType) noexcept;
template vprSignal<vdtLogic>::~vprSignal();
template void vprSignal<vdtLogic>::mInitialize();
template short vprSignal<vdtLogic>::mInstantiate(vprModule *, const char *, short, short, long);
