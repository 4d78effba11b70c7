/* Signals and modules of the Verilog run time: every net, register, integer, real, time, named
   event and memory of a generated module is a signal, the link between the compiled code and a
   kernel logic signal. A signal registers its name, creates the kernel signal with the value
   hooks and the resolution of its net type, creates drivers, schedules driver transactions
   (with its net delay) and variable updates, and answers edge and force questions.

   Updates the kernel sees:
   - a blocking assignment changes the value at once; the kernel is told in the present time
     step and wakes the processes of the signal in the next delta cycle;
   - a non-blocking assignment is a variable event of the kernel: the value changes once the
     processes of the present delta cycle have run; the run time keeps the value, the event
     carries its number;
   - a driver transaction (continuous assignments, gates, ports) goes through the kernel's
     drivers and resolution; a delay with it is inertial.

   A vector is one kernel signal per bit, named "name[i]" by the declared index, and one more,
   internal, kernel signal for the whole vector (its mIndex), on which processes waiting for any
   change of the vector are registered: a bit of a net wakes it through the kernel's signal link,
   an update of a register is one event of it however many bits change. A memory (an array of
   vectors or numbers) is one kernel signal for all its words. */
#ifndef VERILOG_DT_SIGNAL_HPP
#define VERILOG_DT_SIGNAL_HPP

#include <type_traits>
#include <vector>

#include "verilog_delays.hpp"
#include "verilog_dt_real.hpp"
#include "verilog_dt_templates.hpp"

/* The IEEE 1364 VPI edge codes; Z counts as X. */
enum {
    vpiNoEdge = 0,
    vpiEdge01 = 1,
    vpiEdge10 = 2,
    vpiEdge0x = 4,
    vpiEdgex1 = 8,
    vpiEdge1x = 16,
    vpiEdgex0 = 32,
    vpiPosedge = vpiEdge01 | vpiEdge0x | vpiEdgex1,
    vpiNegedge = vpiEdge10 | vpiEdge1x | vpiEdgex0
};

/* ---- Modules ---- */

/* The base of every generated module class and of user-defined primitives. */
class VLOGRT_EXPORT vprModule {
public:
    const char *mFileName;
    const char *mModuleName;
    /* The interned hierarchical name; the module's name for a module made without one. */
    const char *mInstanceName;
    vbtTimeScale mTimeScale;
    bool mNoHierName;

    vprModule(const char *inFileName, const char *inModuleName, const char *inHierName,
              int16_t inUnit, int16_t inPrecision);
    /* The default time scale, no file or module name. */
    explicit vprModule(const char *inHierName);
    virtual ~vprModule();
};

/* ---- What every signal shares ---- */

/* A hook or resolution function as the kernel takes it. */
template <class H> T_Z3AVCbHandle vprHookOf(H inHook) {
    return reinterpret_cast<T_Z3AVCbHandle>(reinterpret_cast<void (*)()>(inHook));
}

template <class T> class vprSignal;
template <class T> class vprSignalLogicVector;

/* The kernel side of signals: names, kernel signals, notices of changes, the edge of a change
   and the pending non-blocking updates of vectors, memories and words. */
class VLOGRT_EXPORT vprKernel {
public:
    /* The full name of a signal of the module by the name kind (Z3AV_Net, Z3AV_Port,
       Z3AV_PortForeign), of the bit of the index given ("name[3]"); null for another kind (an
       internal error) or a name the kernel refuses. */
    static const char *smName(vprModule *inModule, const char *inName, int16_t inKind,
                              const long *inBit = nullptr);
    /* The kernel signal of the name, or -1 after the kernel's refusal. */
    static T_Z3AVSigIndex smRegister(const char *inName, void *inObject, T_Z3AVCbHandle inSolve,
                                     T_Z3AVCbHandle inAssign, T_Z3AVCbHandle inGetValue,
                                     T_Z3AVCbHandle inGetString, long inLink, int16_t inInternal);
    /* Tells the kernel that the signal's value changed already. */
    static void smChanged(T_Z3AVSigIndex inIndex);
    /* Whether a change from one value to another is one the edge code names (vpiNoEdge: any
       change). */
    static bool smIsEdge(eLogVal inFrom, eLogVal inTo, long inCode);
    /* Registers, integers, reals and events (no net type) are variables, the others nets. */
    static bool smIsNet(int16_t inNetType) {
        return inNetType != 0 && inNetType != Z3AV_NETTYPE_REG && inNetType != Z3AV_NETTYPE_VAR;
    }
    /* The resolution of a logic net type, null for registers, the other variables and the
       unresolved net types. */
    static T_Z3AVCbHandle smSolveOf(int16_t inNetType);
    /* What a pull or supply net holds with the value driven on it; other values unchanged. */
    static vdtLogic smWithNetDriver(int16_t inNetType, const vdtLogic &inValue) noexcept;
    /* The logic value a run starts from: X, Z for a net nothing drives, the net's own value for
       pull and supply nets. */
    static vdtLogic smInitialValue(int16_t inNetType, bool inDriven) noexcept;
    /* A driver transaction with the delay (inertial when above 0). */
    static void smTransaction(double inDelay, T_Z3AVHandle inDriver, const s_Z3AVValue &inValue);

    /* Non-blocking updates of signals that share a kernel signal with others (vectors and the
       words of memories): each is kept here and its variable event carries its number; the
       kernel signal's assign hook applies it. */
    typedef int16_t (*T_Apply)(void *inTarget, const s_Z3AVValue &inScalar,
                               const vdtLogicVector<vdtLogic> &inVector, uint32_t inOffset,
                               uint32_t inWidth, bool inReversed);
    static void smSchedulePending(double inDelay, T_Z3AVSigIndex inIndex, T_Apply inApply,
                                  void *inTarget, const s_Z3AVValue &inScalar,
                                  const vdtLogicVector<vdtLogic> &inVector, uint32_t inOffset,
                                  uint32_t inWidth, bool inReversed);
    /* The assign hook of variables: any other value is the kernel's own copy of the signal,
       which it keeps only for nets, and changes nothing. */
    static int16_t smApplyPending(void *inHandle, s_Z3AVValue inNumber);
};

/* Procedural continuous assignment and force of a signal, made at the first one: the owning
   statements' flags, and for a forced net the value its drivers give meanwhile. */
template <class T> struct vprHold {
    int16_t *mAssigned = nullptr;
    int16_t *mForced = nullptr;
    T mDriven;
};

/* A bit of a vector signal is a logic signal that knows its vector, which holds its value. */
template <class T> struct vprVectorLink {};
template <> struct vprVectorLink<vdtLogic> {
    vprSignalLogicVector<vdtLogic> *mVector = nullptr;
    uint32_t mPosition = 0;
};

/* The operations of a bit that its vector carries out. */
class VLOGRT_EXPORT vprVectorBit {
public:
    static void smBlockingAssign(vprSignal<vdtLogic> &ioBit, const vdtLogic &inValue);
    static void smScheduleVariable(vprSignal<vdtLogic> &ioBit, double inDelay,
                                   const vdtLogic &inValue);
    static int16_t smReceive(vprSignal<vdtLogic> &ioBit, const vdtLogic &inValue);
    static const vbtDelays *smDelays(const vprSignal<vdtLogic> &inBit);
};

/* The least significant bit of a value: what edges look at. */
inline eLogVal vprEdgeBit(const vdtLogic &inValue) {
    return inValue.mValue;
}
inline eLogVal vprEdgeBit(const vdtInteger &inValue) {
    return (inValue.mValue & 1) != 0 ? eLog1 : eLog0;
}
inline eLogVal vprEdgeBit(const vdtReal &inValue) {
    return inValue.mValue != 0.0 ? eLog1 : eLog0;
}
inline eLogVal vprEdgeBit(const vdtEvent &inValue) {
    return inValue.mValue ? eLog1 : eLog0;
}

/* ---- Signals of one value: logic scalars, integers, reals, events ---- */

template <class T> class vprSignal : public T, public vprVectorLink<T> {
public:
    /* The kernel signal, -1 until instantiated and after the kernel's refusal. */
    T_Z3AVSigIndex mIndex;
    const char *mName;
    int16_t mNetType;
    T mPrevValue;
    /* The net delay, owned; null for none. */
    vbtDelays *mDelay;
    double mLastEventTime;
    vprHold<T> *mHold;
    /* An element of an array: its kernel signal is the array's. */
    bool mSharesIndex;
    /* A driver was made for it: an undriven net starts as Z. */
    bool mDriven;

    vprSignal() : vprSignal(0) {}
    VLOGRT_EXPORT explicit vprSignal(int16_t inNetType) noexcept;
    /* A copy is a new signal of the same kind and value, not instantiated. */
    vprSignal(const vprSignal &inOther) : vprSignal(inOther.mNetType) {
        T::operator=(inOther);
        mPrevValue = inOther;
    }
    vprSignal &operator=(const vprSignal &) = delete;
    VLOGRT_EXPORT ~vprSignal();

    /* ---- The kernel ---- */

    VLOGRT_EXPORT short mInstantiate(vprModule *inModule, const char *inName, short inKind,
                                     short inFlag, long inLink = -1);
    T_Z3AVSigIndex mGetIndex() const { return mIndex; }
    short mInstantiateDriver(T_Z3AVHandle *outDriver) {
        *outDriver = Z3AV_InstantiateDriver(mIndex, LANG_VERILOG);
        mDriven = true;
        return *outDriver != nullptr;
    }
    /* Shares the kernel signal of the array it belongs to. */
    void mShareIndex(T_Z3AVSigIndex inIndex, const char *inName) {
        mIndex = inIndex;
        mName = inName;
        mSharesIndex = true;
    }

    /* ---- Updates ---- */

    /* A transaction of the driver after the delay and the net delay of the transition. */
    template <class U> void mSchedule(double inDelay, T_Z3AVHandle inDriver, const U &inValue) {
        T value = smConverted(inValue);
        const vbtDelays *delays = mDelay;
        if constexpr (std::is_same_v<T, vdtLogic>)
            if (this->mVector != nullptr)
                delays = vprVectorBit::smDelays(*this);
        if constexpr (std::is_same_v<T, vdtLogic>)
            if (delays != nullptr)
                inDelay += delays->mGetDelay(T::mGetTransition(value));
        vprKernel::smTransaction(inDelay, inDriver, value.mToZ3AVValue());
    }
    /* The non-blocking assignment: a variable update after the delay. */
    template <class U> void mSchedule(double inDelay, const U &inValue) {
        mScheduleVariable(inDelay, smConverted(inValue));
    }
    void mScheduleVariable(double inDelay, const T &inValue) {
        if constexpr (std::is_same_v<T, vdtLogic>) {
            if (this->mVector != nullptr) {
                vprVectorBit::smScheduleVariable(*this, inDelay, inValue);
                return;
            }
        }
        if (mIndex < 0) {
            mApplyUpdate(inValue);
            return;
        }
        if (mSharesIndex || !mIsNet())
            vprKernel::smSchedulePending(inDelay, mIndex, smApply, this, inValue.mToZ3AVValue(),
                                         vdtLogicVector<vdtLogic>(), 0, 0, false);
        else if (!Z3AV_ScheduleVariableEvent(inDelay, TIME_REL, mIndex, inValue.mToZ3AVValue()))
            mApplyUpdate(inValue);
    }
    /* The blocking assignment of procedural code. */
    template <class U> void mBlockingAssign(const U &inValue) {
        if (!mIsHeld())
            mStore(smConverted(inValue));
    }
    /* The statement that holds the signal by assign (MODE_ASSIGN) or force (MODE_FORCE)
       assigns it; a force outranks an assign. */
    template <class U> void mBlockingAssign(const U &inValue, short inMode, short *inFlag) {
        if (mHold == nullptr)
            mHold = new vprHold<T>();
        if (inMode == MODE_FORCE) {
            if (mHold->mForced == nullptr)
                mHold->mDriven = *this;
            mHold->mForced = inFlag;
        } else if (mHold->mForced != nullptr) {
            return;
        } else {
            mHold->mAssigned = inFlag;
        }
        mStore(smConverted(inValue));
    }
    template <class U> void mAssign(const U &inValue) { mBlockingAssign(inValue); }
    /* Whether the statement of the flag holds the signal by assign, or by force (any force for
       a null flag). */
    bool mIsAssigned(const short *inFlag) const {
        return mHold != nullptr && mHold->mAssigned != nullptr && mHold->mAssigned == inFlag;
    }
    bool mIsForced(const short *inFlag) const {
        return mHold != nullptr && mHold->mForced != nullptr &&
               (inFlag == nullptr || mHold->mForced == inFlag);
    }
    void mDeassign() {
        if (mHold != nullptr)
            mHold->mAssigned = nullptr;
    }
    /* A net goes back to what its drivers give; a register keeps the forced value. */
    void mRelease() {
        if (mHold == nullptr || mHold->mForced == nullptr)
            return;
        mHold->mForced = nullptr;
        if (mIsNet())
            mStore(mHold->mDriven);
    }
    /* Named events: the change of the flag wakes the processes waiting on the event. */
    void mTrigger() { mStore(T::mTrigger()); }
    /* The value a run starts from, told to nobody. */
    VLOGRT_EXPORT void mInitialize();

    /* ---- Questions of processes ---- */

    /* Whether the last change happened now and is one the edge code names. */
    bool mEdge(long inCode) const {
        return mLastEventTime == KORVA_SimulationLogicTime &&
               vprKernel::smIsEdge(vprEdgeBit(mPrevValue), vprEdgeBit(*this), inCode);
    }

    /* ---- The kernel's hooks ---- */

    static int16_t smAssignHook(void *inObject, s_Z3AVValue inValue) {
        if (inObject == nullptr)
            return 0;
        return static_cast<vprSignal *>(inObject)->mReceive(T(inValue));
    }
    static int16_t smGetValueHook(void *inObject, s_Z3AVValue *outValue) {
        if (inObject == nullptr || outValue == nullptr)
            return 0;
        *outValue = static_cast<const T &>(*static_cast<vprSignal *>(inObject)).mToZ3AVValue();
        return 1;
    }
    static int16_t smGetStringHook(void *inObject, char *outText, int32_t inSize) {
        if (inObject == nullptr || inSize < 0)
            return 0;
        T &value = *static_cast<vprSignal *>(inObject);
        return value.mGetStringValue(outText, static_cast<unsigned long>(inSize)) > 0 ? 1 : 0;
    }

    /* A value the kernel resolved for the signal: kept aside while a force holds a net. */
    int16_t mReceive(T inValue) {
        if constexpr (std::is_same_v<T, vdtLogic>) {
            inValue = vprKernel::smWithNetDriver(mNetType, inValue);
            if (this->mVector != nullptr)
                return vprVectorBit::smReceive(*this, inValue);
        }
        if (mHold != nullptr && mHold->mForced != nullptr) {
            mHold->mDriven = inValue;
            return 0;
        }
        return mUpdate(inValue);
    }

    /* Takes a new value: 1 when it changed. The kernel is told when inNotify is set. */
    int16_t mUpdate(const T &inValue, bool inNotify = false) {
        if (!T::mIsUpdating(inValue))
            return 0;
        mPrevValue = *this;
        mLastEventTime = KORVA_SimulationLogicTime;
        T::operator=(inValue);
        if (inNotify)
            vprKernel::smChanged(mIndex);
        return 1;
    }

private:
    template <class U> static T smConverted(const U &inValue) {
        if constexpr (std::is_base_of_v<T, U>) {
            return inValue;
        } else {
            T value;
            value.mAssign(inValue);
            return value;
        }
    }
    bool mIsHeld() const {
        return mHold != nullptr && (mHold->mForced != nullptr || mHold->mAssigned != nullptr);
    }
    bool mIsNet() const { return vprKernel::smIsNet(mNetType); }
    void mStore(const T &inValue) {
        if constexpr (std::is_same_v<T, vdtLogic>) {
            if (this->mVector != nullptr) {
                vprVectorBit::smBlockingAssign(*this, inValue);
                return;
            }
        }
        mUpdate(inValue, true);
    }
    void mApplyUpdate(const T &inValue) {
        if (!mIsHeld())
            mUpdate(inValue);
    }
    static int16_t smApply(void *inTarget, const s_Z3AVValue &inScalar,
                           const vdtLogicVector<vdtLogic> &, uint32_t, uint32_t, bool) {
        auto *signal = static_cast<vprSignal *>(inTarget);
        return signal->mIsHeld() ? 0 : signal->mUpdate(T(inScalar));
    }
    /* The value of a new run: 0 for numbers, a clear event. */
    void mReset() {
        T value;
        if constexpr (std::is_same_v<T, vdtLogic>)
            value = vprKernel::smInitialValue(mNetType, mDriven);
        else
            value.mAssign();
        T::operator=(value);
        mPrevValue = value;
        mLastEventTime = 0.0;
    }
};

/* Built once, in the run time, for the 1-bit signals every unit has in numbers: a gate-level
   module's constructor and elaboration would otherwise carry a copy of each per signal, which
   makes the C++ compiler slow on large modules. */
template <class T>
vprSignal<T>::vprSignal(int16_t inNetType) noexcept
    : mIndex(-1), mName(nullptr), mNetType(inNetType), mDelay(nullptr), mLastEventTime(0.0),
      mHold(nullptr), mSharesIndex(false), mDriven(false) {
    mReset();
}

template <class T> void vprSignal<T>::mInitialize() {
    if constexpr (std::is_same_v<T, vdtLogic>)
        if (this->mVector != nullptr)
            return;
    delete mHold;
    mHold = nullptr;
    mReset();
}

template <class T> vprSignal<T>::~vprSignal() {
    delete mDelay;
    delete mHold;
}

template <class T>
short vprSignal<T>::mInstantiate(vprModule *inModule, const char *inName, short inKind,
                                 short inFlag, long inLink) {
    mName = vprKernel::smName(inModule, inName, inKind);
    if (mName == nullptr)
        return 0;
    T_Z3AVCbHandle solve = nullptr;
    if constexpr (std::is_same_v<T, vdtLogic>)
        solve = vprKernel::smSolveOf(mNetType);
    // A variable takes only its pending updates: the kernel keeps no copy of its value.
    T_Z3AVCbHandle assign =
        mIsNet() ? vprHookOf(smAssignHook) : vprHookOf(vprKernel::smApplyPending);
    mIndex = vprKernel::smRegister(mName, this, solve, assign, vprHookOf(smGetValueHook),
                                   vprHookOf(smGetStringHook), inLink,
                                   mNetType == Z3AV_NETTYPE_VAR ? 1 : inFlag);
    return mIndex >= 0;
}

extern template vprSignal<vdtLogic>::vprSignal(int16_t inNetType) noexcept;
extern template vprSignal<vdtLogic>::~vprSignal();
extern template void vprSignal<vdtLogic>::mInitialize();
extern template short vprSignal<vdtLogic>::mInstantiate(vprModule *, const char *, short, short,
                                                        long);

/* ---- Driver handles of vectors ---- */

/* One driver of a vector's bit, with the transaction last scheduled through it, so that one
   the kernel would drop is not sent. */
struct vdtDriverSlot {
    T_Z3AVHandle mHandle;
    vdtLogic mScheduled;
    double mDue;
    int32_t mRun;
};

template <class T> class vdtBaseArray;

/* The drivers of a vector by index; position 0 is the right index, as for vectors. A view
   (inIsSlice) shows the handles of the indexes given of another array. */
template <> class VLOGRT_EXPORT vdtBaseArray<T_Z3AVHandle> {
public:
    vdtDriverSlot *mSlots;
    int32_t mLeft;
    int32_t mRight;
    uint32_t mWidth;
    uint32_t mOffset;
    bool mReversed;
    bool mOwner;

    vdtBaseArray();
    vdtBaseArray(long inLeft, long inRight);
    vdtBaseArray(long inLeft, long inRight, vdtBaseArray &inSource, bool inIsSlice);
    vdtBaseArray(const vdtBaseArray &inOther);
    vdtBaseArray &operator=(const vdtBaseArray &) = delete;
    ~vdtBaseArray();

    int32_t LENGTH() const { return static_cast<int32_t>(mWidth); }
    /* The handle of an index; a handle outside the range is a null one that nothing keeps. */
    T_Z3AVHandle &operator[](long inIndex);
    /* The driver of a position. */
    vdtDriverSlot &mSlot(uint32_t inPosition) const;
};

/* ---- Vector signals ---- */

/* A vector of logic elements: a net or register with a range, a word of a memory, or a view
   of another vector signal (a part select, or a port of the range the module declares). */
template <> class VLOGRT_EXPORT vprSignalLogicVector<vdtLogic> : public vdtLogicVector<vdtLogic> {
public:
    typedef vdtLogicVector<vdtLogic> V;

    /* The kernel signal of the whole vector (a view: its owner's). */
    T_Z3AVSigIndex mIndex;
    const char *mName;
    int16_t mNetType;
    V mPrevValue;
    vbtDelays *mDelay;
    double mLastEventTime;
    /* The owner of a view's elements (never itself a view); null for an owner. */
    vprSignalLogicVector *mOwner;
    /* An owner's bits by position, made when first needed. */
    vprSignal<vdtLogic> *mBits;
    /* A concatenation: the bits of its parts by position; null for any other vector. */
    vprSignal<vdtLogic> **mParts;
    vprHold<V> *mHold;
    /* A word of a memory: its kernel signal is the memory's and its bits have none. */
    bool mSharesIndex;
    bool mDriven;

    vprSignalLogicVector();
    vprSignalLogicVector(short inNetType, bool inSigned, long inLeft, long inRight);
    /* A view: with inIsSlice the source's indexes inLeft to inRight, else the whole source
       under the range given. */
    vprSignalLogicVector(long inLeft, long inRight, vprSignalLogicVector &inSource, bool inIsSlice);
    /* The concatenation of two signals, the first the more significant; it reads and writes
       the bits of its parts. */
    vprSignalLogicVector(const vprSignal<vdtLogic> &inHigh, const vprSignal<vdtLogic> &inLow);
    vprSignalLogicVector(const vprSignal<vdtLogic> &inHigh, const vprSignalLogicVector &inLow);
    vprSignalLogicVector(const vprSignalLogicVector &inHigh, const vprSignal<vdtLogic> &inLow);
    vprSignalLogicVector(const vprSignalLogicVector &inHigh, const vprSignalLogicVector &inLow);
    /* A copy of a view or a concatenation is the same; of an owner a new signal of its kind and
       value. */
    vprSignalLogicVector(const vprSignalLogicVector &inOther);
    vprSignalLogicVector &operator=(const vprSignalLogicVector &) = delete;
    ~vprSignalLogicVector();

    /* ---- The kernel ---- */

    /* A concatenation gets a kernel signal of its own (named after it when the name is
       empty), which a change of any part wakes. */
    short mInstantiate(vprModule *inModule, const char *inName, short inKind, short inFlag,
                       long inLink = -1);
    T_Z3AVSigIndex mGetIndex() const { return mIndex; }
    /* One driver per bit, by position. */
    short mInstantiateDriver(vdtBaseArray<T_Z3AVHandle> *outDrivers);
    void mShareIndex(T_Z3AVSigIndex inIndex, const char *inName);

    /* ---- Updates: values are fitted to the width as assignments fit them ---- */

    /* One transaction per bit through its driver, after the delay and the net delay of the
       vector's transition. */
    void mSchedule(double inDelay, const vdtBaseArray<T_Z3AVHandle> &inDrivers, const V &inValue);
    template <class U>
    void mSchedule(double inDelay, const vdtBaseArray<T_Z3AVHandle> &inDrivers, const U &inValue) {
        mSchedule(inDelay, inDrivers, smVectorOf(inValue));
    }
    /* The non-blocking assignment. */
    void mScheduleVariable(double inDelay, const V &inValue);
    template <class U> void mSchedule(double inDelay, const U &inValue) {
        mScheduleVariable(inDelay, smVectorOf(inValue));
    }
    void mBlockingAssign(const V &inValue);
    template <class U> void mBlockingAssign(const U &inValue) {
        mBlockingAssign(smVectorOf(inValue));
    }
    void mBlockingAssign(const V &inValue, short inMode, short *inFlag);
    template <class U> void mBlockingAssign(const U &inValue, short inMode, short *inFlag) {
        mBlockingAssign(smVectorOf(inValue), inMode, inFlag);
    }
    template <class U> void mAssign(const U &inValue) { mBlockingAssign(inValue); }
    bool mIsAssigned(const short *inFlag) const;
    bool mIsForced(const short *inFlag) const;
    void mDeassign();
    void mRelease();
    void mInitialize();

    /* ---- Questions and elements ---- */

    /* The edge of the least significant element's last change, when it happened now. */
    bool mEdge(long inCode) const;
    /* The bit of an index; outside the range a bit of no vector that reads X. */
    vprSignal<vdtLogic> &operator[](long inIndex);
    vdtLogic operator[](long inIndex) const { return V::operator[](inIndex); }

    /* The value of any class as a vector: reals convert through their rounded number. */
    static const V &smVectorOf(const V &inValue) { return inValue; }
    static V smVectorOf(const vdtLogic &inValue) { return V(inValue); }
    static V smVectorOf(const vdtInteger &inValue) { return V(inValue); }
    static V smVectorOf(const vdtReal &inValue) { return V(static_cast<long>(inValue.mToInt64())); }

    /* ---- What the bits and the kernel call ---- */

    vprSignalLogicVector &mOwnerSignal() { return mOwner != nullptr ? *mOwner : *this; }
    /* The owner's position of a position of this signal. */
    uint32_t mOwnerPosition(uint32_t inPosition) const {
        return mOwner == nullptr ? inPosition
               : mReversed       ? mOffset - inPosition
                                 : mOffset + inPosition;
    }
    /* The bit of an owner's position, the bits made on first need. */
    vprSignal<vdtLogic> &mBit(uint32_t inPosition);
    /* Writes the value into the owner's positions inOffset upwards (downwards when reversed)
       and tells the kernel of the vector and of the changed bits, except the one it delivered
       (-1 none); 1 when an element changed. */
    int16_t mStore(uint32_t inOffset, uint32_t inWidth, bool inReversed, const V &inValue,
                   bool inNotifyVector, int32_t inDeliveredBit);
    bool mIsHeld() const;
    bool mIsNet() const { return vprKernel::smIsNet(mNetType); }

    /* mStore of one element of canonical strength into an owner without strengths or parts. */
    int16_t mStoreElement(uint32_t inPosition, eLogVal inValue, bool inNotifyVector,
                          int32_t inDeliveredBit);

private:
    /* Tells the bit of the position (when made) of its new value, and the kernel unless it
       delivered the value. */
    void mNoteBit(uint32_t inPosition, int32_t inDeliveredBit, double inNow);
    void mMakeBits();
    void mReset();
    /* The parts' bits after the positions of this one. */
    void mAppendParts(std::vector<vprSignal<vdtLogic> *> &ioParts) const;
    void mMakeConcatenation(const std::vector<vprSignal<vdtLogic> *> &inParts);
    /* Writes or schedules the elements of the owner's positions into the parts of a
       concatenation, each run of one vector's bits at once. */
    void mDistribute(uint32_t inOffset, uint32_t inWidth, bool inReversed, const V &inValue,
                     const double *inDelay);
    /* Takes the parts' values; 1 when one changed. */
    int16_t mRefresh();
    static int16_t smRefresh(void *inConcatenation);
    /* The value fitted to this signal's width, as assignment fits it. */
    V mFitted(const V &inValue) const;
};

/* ---- Arrays: memories and vectors of numbers ---- */

/* $readmemh and $readmemb: reads the words of the file (IEEE 1364's format: hexadecimal or
   binary words with x and z digits and underscores, @address in hexadecimal, // and block
   comments) and stores each at its address through the callback, from the start address
   towards the end address; the memory's indexes run from inLow to inHigh. A missing file, a
   bad word or an address outside the range throws vdtError naming the file and its line. */
typedef void (*vbtStoreWord)(void *ioMemory, long inAddress,
                             const vdtLogicVector<vdtLogic> &inWord);
VLOGRT_EXPORT void vbtReadMem(const char *inSourceFile, long inSourceLine, const char *inFile,
                              long inStart, long inEnd, long inLow, long inHigh, bool inHex,
                              vbtStoreWord inStore, void *ioMemory);

/* Elements by index (position 0 the left one) that share one kernel signal, on which processes
   waiting for a change of any element are registered. */
template <class E> class vprSignalElements {
public:
    T_Z3AVSigIndex mIndex;
    const char *mName;
    int32_t mLeft;
    int32_t mRight;
    std::vector<E> mElements;
    /* The element of an index outside the range: its initial value, writes are lost. */
    E mOutside;

    vprSignalElements(long inLeft, long inRight, const E &inPrototype)
        : mIndex(-1), mName(nullptr), mLeft(static_cast<int32_t>(inLeft)),
          mRight(static_cast<int32_t>(inRight)),
          mElements(
              static_cast<size_t>((inLeft > inRight ? inLeft - inRight : inRight - inLeft) + 1),
              inPrototype),
          mOutside(inPrototype) {}
    vprSignalElements &operator=(const vprSignalElements &) = delete;

    int32_t LENGTH() const { return static_cast<int32_t>(mElements.size()); }
    int32_t MSB() const { return mLeft; }
    int32_t LSB() const { return mRight; }
    E &operator[](long inIndex) {
        long position = mLeft <= mRight ? inIndex - mLeft : mLeft - inIndex;
        if (position < 0 || position >= LENGTH()) {
            mOutside.mInitialize();
            return mOutside;
        }
        return mElements[static_cast<size_t>(position)];
    }
    short mInstantiate(vprModule *inModule, const char *inName, short inKind, short,
                       long inLink = -1) {
        const char *name = vprKernel::smName(inModule, inName, inKind);
        T_Z3AVSigIndex index =
            name == nullptr
                ? -1
                : vprKernel::smRegister(name, this, nullptr, vprHookOf(vprKernel::smApplyPending),
                                        nullptr, nullptr, inLink, 1);
        mShareIndex(index, name);
        return mIndex >= 0;
    }
    void mShareIndex(T_Z3AVSigIndex inIndex, const char *inName) {
        mIndex = inIndex;
        mName = inName;
        for (E &element : mElements)
            element.mShareIndex(inIndex, inName);
    }
    void mInitialize() {
        for (E &element : mElements)
            element.mInitialize();
    }
    void mReadMem(const char *inSourceFile, long inSourceLine, const char *inFile, long inStart,
                  long inEnd, bool inHex) {
        vbtReadMem(inSourceFile, inSourceLine, inFile, inStart, inEnd,
                   mLeft < mRight ? mLeft : mRight, mLeft < mRight ? mRight : mLeft, inHex,
                   &smStoreWord, this);
    }

private:
    static void smStoreWord(void *ioMemory, long inAddress,
                            const vdtLogicVector<vdtLogic> &inWord) {
        (*static_cast<vprSignalElements *>(ioMemory))[inAddress].mAssign(inWord);
    }
};

/* Vectors of integers and reals: each element a signal of its own value. */
template <class T> class vprSignalArithVector : public vprSignalElements<vprSignal<T>> {
public:
    int16_t mNetType;

    vprSignalArithVector(short inNetType, long inLeft, long inRight)
        : vprSignalElements<vprSignal<T>>(inLeft, inRight, vprSignal<T>(inNetType)),
          mNetType(inNetType) {}
    vprSignalArithVector(const vprSignalArithVector &inOther)
        : vprSignalArithVector(inOther.mNetType, inOther.mLeft, inOther.mRight) {}
};

/* A memory: elements built from a prototype (a vector signal, a vector of numbers or another
   memory). */
template <class E> class vprSignalArray : public vprSignalElements<E> {
public:
    vprSignalArray(long inLeft, long inRight, const E &inPrototype)
        : vprSignalElements<E>(inLeft, inRight, inPrototype) {}
    vprSignalArray(const vprSignalArray &inOther)
        : vprSignalArray(inOther.mLeft, inOther.mRight, inOther.mOutside) {}
};

/* ---- Tasks, functions, blocks and system tasks ---- */

/* The bases of the classes generated code makes of tasks, functions and blocks. A task that can
   wait runs as a process of its own and resumes its caller (mRP(mRI)) when it ends; so does a
   fork-join block when its last branch ends. */
class VLOGRT_EXPORT vprTask {
public:
    virtual ~vprTask();
};

class VLOGRT_EXPORT vprTaskConc : public vprTask {
public:
    void *mRI;
    T_Z3AVCbHandle mRP;

    vprTaskConc(void *inRI, T_Z3AVCbHandle inRP) : mRI(inRI), mRP(inRP) {}
};

class VLOGRT_EXPORT vprFunction {
public:
    virtual ~vprFunction();
};

class VLOGRT_EXPORT vprBlock {
public:
    virtual ~vprBlock();
};

class VLOGRT_EXPORT vprBlockParallel : public vprBlock {
public:
    void *mRI = nullptr;
    T_Z3AVCbHandle mRP = nullptr;

    void setReturn(void *inRI, T_Z3AVCbHandle inRP) {
        mRI = inRI;
        mRP = inRP;
    }
};

class VLOGRT_EXPORT vprJoinBranch {
public:
    virtual ~vprJoinBranch();
};

/* The system tasks and conversions generated code calls. Failures throw vdtError. */
class VLOGRT_EXPORT vbtSystTF {
public:
    /* $display, $write, $fdisplay, $fwrite: the printf text on the channels of the descriptor
       (Z3AV_MCD_STDOUT, or bits of files $fopen gave; bit 0 is the standard output as IEEE
       1364 has it). An empty text writes nothing. */
    static void smDisplay(long inDescriptor, const char *inFormat, ...)
        __attribute__((format(printf, 2, 3)));
    /* The descriptor of the file opened for writing. */
    static long smFopen(const char *inName);
    static void smFclose(long inDescriptor);
    /* The messages of $stop and $finish of a level: 0 none, 1 and 2 where and when, others an
       error. The time is in seconds. */
    static void smStopFinish(long inLine, vprModule *inModule, const char *inTask, double inTime,
                             long inLevel);
    /* $realtobits and $bitstoreal: the IEEE 754 double-precision pattern of a real. */
    static vdtLogicVector<vdtLogic> smRealToBits(double inValue);
    static vdtReal smBitsToReal(int64_t inBits);
};

#endif
