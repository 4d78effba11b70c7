/* Built-in gates and switches, and the base of user-defined primitives. A gate is a member of
   its module's generated class: elaboration hands it its terminals, it registers itself as a
   process on its inputs and takes a driver on each output; a change of an input evaluates its
   function, applies its drive strength (or a switch's strength rules), picks the delay of the
   output transition and schedules the value on the output driver (inertially). */
#ifndef VERILOG_GATES_HPP
#define VERILOG_GATES_HPP

#include "verilog_delays.hpp"
#include "verilog_dt_signal.hpp"

typedef vprSignal<vdtLogic> vprLogicSignal;

/* What every gate, switch and primitive does with its drive strength and delays. */
class VLOGRT_EXPORT vprDrive {
public:
    /* The value's strength pair rewritten by a drive strength (minimum the strength0 level,
       maximum the strength1 one); the value is kept. */
    static void smDriveStrength(const vdtStrength &inDrive, vdtLogic *ioValue);
    /* The delay of the transition from one value to another; 0.0 without delays. */
    static double smGetDelay(const vbtDelays *inDelays, const vdtLogic &inOld,
                             const vdtLogic &inNew) {
        return inDelays == nullptr ? 0.0 : inDelays->mGetDelay(inOld.mGetTransition(inNew));
    }
    /* A pair of drive levels in whichever order: the lesser is the strength0 level. */
    static vdtStrength smPair(T_Z3AVStrengthValue inA, T_Z3AVStrengthValue inB) {
        return inA <= inB ? vdtStrength(inA, inB) : vdtStrength(inB, inA);
    }
    /* A compute callback was called without its gate. */
    static int16_t smNullGate();
    /* The compute callback of a gate class: its mCompute. */
    template <class G> static int16_t smRun(void *inGateHandle) {
        if (inGateHandle == nullptr)
            return smNullGate();
        static_cast<G *>(inGateHandle)->mCompute();
        return 1;
    }
};

class VLOGRT_EXPORT vprGate {
public:
    /* Owned; null means strong0/strong1. */
    vdtStrength *mStrength;
    /* Owned; null means no delay. */
    vbtDelays *mDelays;

    vprGate() : mStrength(nullptr), mDelays(nullptr) {}
    vprGate(const vprGate &) = delete;
    vprGate &operator=(const vprGate &) = delete;
    virtual ~vprGate();

    short mAddDelays(vbtDelays *inDelays);
    short mAddDelays(const vbtMTM &inDelay);
    short mAddDelays(const vbtMTM &inRise, const vbtMTM &inFall);
    short mAddDelays(const vbtMTM &inRise, const vbtMTM &inFall, const vbtMTM &inTurnOff);
    short mAddStrength(vdtStrength *inStrength);
    short mAddStrength(T_Z3AVStrengthValue inA, T_Z3AVStrengthValue inB);

    void mDriveStrength(vdtLogic *ioValue) const {
        vprDrive::smDriveStrength(mStrength != nullptr ? *mStrength : vdtStrength(), ioValue);
    }
    double mGetDelay(const vdtLogic &inOld, const vdtLogic &inNew) const {
        return vprDrive::smGetDelay(mDelays, inOld, inNew);
    }
    short mInitialize() { return 1; }

protected:
    /* The common ending: drive strength, the delay from the output's present value, and the
       transaction. */
    void mDrive(vprLogicSignal *inOutput, T_Z3AVHandle inDriver, vdtLogic inValue) const {
        mDriveStrength(&inValue);
        inOutput->mSchedule(mGetDelay(*inOutput, inValue), inDriver, inValue);
    }
    /* The same without drive strength, as switches pass their own strengths. */
    void mPass(vprLogicSignal *inOutput, T_Z3AVHandle inDriver, const vdtLogic &inValue) const {
        inOutput->mSchedule(mGetDelay(*inOutput, inValue), inDriver, inValue);
    }
    /* Registers the gate as a process on the signal. */
    short mListen(vprLogicSignal *inInput, T_Z3AVCbHandle inCompute) {
        return Z3AV_InstantiateProcess(inInput->mIndex, this, inCompute) == 1;
    }
};

/* ---- Logic gates: and, nand, or, nor, xor, xnor ---- */

enum vprGateFunction : int16_t { vprAnd, vprNand, vprOr, vprNor, vprXor, vprXnor };

class VLOGRT_EXPORT T_GATE_INPUTS : public vprGate {
public:
    vprLogicSignal **mInputs;
    vprLogicSignal *mOutput;
    T_Z3AVHandle mOutputDriver;

    T_GATE_INPUTS() : mInputs(nullptr), mOutput(nullptr), mOutputDriver(nullptr) {}
    ~T_GATE_INPUTS() override;

protected:
    /* The inputs folded by the function, in order. */
    static vdtLogic smFold(vprGateFunction inFunction, vprLogicSignal *const *inInputs,
                           int inCount);
};

class VLOGRT_EXPORT T_GATE_INPUTS_2 : public T_GATE_INPUTS {
public:
    T_GATE_INPUTS_2() noexcept;

protected:
    short mBind(T_Z3AVCbHandle inCompute, vprLogicSignal *inOutput, vprLogicSignal *inInput1,
                vprLogicSignal *inInput2);
};

class VLOGRT_EXPORT T_GATE_INPUTS_N : public T_GATE_INPUTS {
public:
    int16_t mInputCount;
    int16_t mInputSet;

    T_GATE_INPUTS_N() : mInputCount(0), mInputSet(0) {}

protected:
    short mBind(vprLogicSignal *inOutput, short inInputCount);
    short mAddInput(T_Z3AVCbHandle inCompute, vprLogicSignal *inInput);
};

template <vprGateFunction F> class vprLogicGate2 : public T_GATE_INPUTS_2 {
public:
    short mElaborate(vprLogicSignal *inOutput, vprLogicSignal *inInput1, vprLogicSignal *inInput2) {
        return mBind(smCompute, inOutput, inInput1, inInput2);
    }
    static int16_t smCompute(void *inGateHandle) {
        return vprDrive::smRun<vprLogicGate2>(inGateHandle);
    }
    void mCompute() { mDrive(mOutput, mOutputDriver, smFold(F, mInputs, 2)); }
};

template <vprGateFunction F> class vprLogicGateN : public T_GATE_INPUTS_N {
public:
    short mElaborate(vprLogicSignal *inOutput, short inInputCount) {
        return mBind(inOutput, inInputCount);
    }
    short mSetInput(vprLogicSignal *inInput) { return mAddInput(smCompute, inInput); }
    static int16_t smCompute(void *inGateHandle) {
        return vprDrive::smRun<vprLogicGateN>(inGateHandle);
    }
    void mCompute() { mDrive(mOutput, mOutputDriver, smFold(F, mInputs, mInputSet)); }
};

typedef vprLogicGate2<vprAnd> T_GATE_and;
typedef vprLogicGate2<vprNand> T_GATE_nand;
typedef vprLogicGate2<vprOr> T_GATE_or;
typedef vprLogicGate2<vprNor> T_GATE_nor;
typedef vprLogicGate2<vprXor> T_GATE_xor;
typedef vprLogicGate2<vprXnor> T_GATE_xnor;
typedef vprLogicGateN<vprAnd> T_GATE_and_N;
typedef vprLogicGateN<vprNand> T_GATE_nand_N;
typedef vprLogicGateN<vprOr> T_GATE_or_N;
typedef vprLogicGateN<vprNor> T_GATE_nor_N;
typedef vprLogicGateN<vprXor> T_GATE_xor_N;
typedef vprLogicGateN<vprXnor> T_GATE_xnor_N;

/* ---- Buffers: buf, not ---- */

class VLOGRT_EXPORT T_GATE_OUTPUTS : public vprGate {
public:
    vprLogicSignal *mInput;
    vprLogicSignal **mOutputs;
    T_Z3AVHandle *mDrivers;

    T_GATE_OUTPUTS() : mInput(nullptr), mOutputs(nullptr), mDrivers(nullptr) {}
    ~T_GATE_OUTPUTS() override;

protected:
    /* buf passes the input with its strengths (Z gives X); not inverts 0 and 1, else X. */
    static vdtLogic smBuffered(bool inInvert, const vdtLogic &inInput);
    /* The value through every output's driver with the delay of the first output's
       transition. */
    void mDriveAll(int inCount, vdtLogic inValue) const;
};

class VLOGRT_EXPORT T_GATE_OUTPUTS_1 : public T_GATE_OUTPUTS {
public:
    T_GATE_OUTPUTS_1() noexcept;

protected:
    short mBind(T_Z3AVCbHandle inCompute, vprLogicSignal *inOutput, vprLogicSignal *inInput);
};

class VLOGRT_EXPORT T_GATE_OUTPUTS_N : public T_GATE_OUTPUTS {
public:
    int16_t mOutputCount;
    int16_t mOutputSet;

    T_GATE_OUTPUTS_N() : mOutputCount(0), mOutputSet(0) {}
    short mSetOutput(vprLogicSignal *inOutput);

protected:
    short mBind(T_Z3AVCbHandle inCompute, vprLogicSignal *inInput, short inOutputCount);
};

template <bool Invert> class vprBuffer1 : public T_GATE_OUTPUTS_1 {
public:
    short mElaborate(vprLogicSignal *inOutput, vprLogicSignal *inInput) {
        return mBind(smCompute, inOutput, inInput);
    }
    static int16_t smCompute(void *inGateHandle) {
        return vprDrive::smRun<vprBuffer1>(inGateHandle);
    }
    void mCompute() { mDrive(mOutputs[0], mDrivers[0], smBuffered(Invert, *mInput)); }
};

template <bool Invert> class vprBufferN : public T_GATE_OUTPUTS_N {
public:
    short mElaborate(vprLogicSignal *inInput, short inOutputCount) {
        return mBind(smCompute, inInput, inOutputCount);
    }
    static int16_t smCompute(void *inGateHandle) {
        return vprDrive::smRun<vprBufferN>(inGateHandle);
    }
    void mCompute() { mDriveAll(mOutputSet, smBuffered(Invert, *mInput)); }
};

typedef vprBuffer1<false> T_GATE_buf;
typedef vprBuffer1<true> T_GATE_not;
typedef vprBufferN<false> T_GATE_buf_N;
typedef vprBufferN<true> T_GATE_not_N;

/* ---- Three-state gates and MOS switches ---- */

enum vprThreeStateKind : int16_t { vprBufif0, vprBufif1, vprNotif0, vprNotif1 };

class VLOGRT_EXPORT T_GATE_3STATES : public vprGate {
public:
    vprLogicSignal *mOutput;
    vprLogicSignal *mData;
    vprLogicSignal *mControl;
    T_Z3AVHandle mOutputDriver;

    T_GATE_3STATES()
        : mOutput(nullptr), mData(nullptr), mControl(nullptr), mOutputDriver(nullptr) {}

    /* The value of a three-state gate by data (row) and control (column). */
    static const vdtLogic &smThreeState(vprThreeStateKind inKind, const vdtLogic &inData,
                                        const vdtLogic &inControl);

protected:
    short mBind(T_Z3AVCbHandle inCompute, vprLogicSignal *inOutput, vprLogicSignal *inData,
                vprLogicSignal *inControl);
};

template <vprThreeStateKind K> class vprThreeState : public T_GATE_3STATES {
public:
    short mElaborate(vprLogicSignal *inOutput, vprLogicSignal *inData, vprLogicSignal *inControl) {
        return mBind(smCompute, inOutput, inData, inControl);
    }
    static int16_t smCompute(void *inGateHandle) {
        return vprDrive::smRun<vprThreeState>(inGateHandle);
    }
    void mCompute() { mDrive(mOutput, mOutputDriver, smThreeState(K, *mData, *mControl)); }
};

typedef vprThreeState<vprBufif0> T_GATE_bufif0;
typedef vprThreeState<vprBufif1> T_GATE_bufif1;
typedef vprThreeState<vprNotif0> T_GATE_notif0;
typedef vprThreeState<vprNotif1> T_GATE_notif1;

class VLOGRT_EXPORT T_SWITCHES_MOS : public T_GATE_3STATES {
public:
    /* What a MOS switch passes of the data with the control. */
    static vdtLogic mGetMOSOutput(const vdtLogic &inData, const vdtLogic &inControl, bool inPType,
                                  bool inResistive);
    /* A value's strength pair reduced as the switch passes it: supply to strong, or by the
       resistive table; the value follows from the pair. */
    static void smReduce(vdtLogic *ioValue, bool inResistive);
};

template <bool PType, bool Resistive> class vprMosSwitch : public T_SWITCHES_MOS {
public:
    short mElaborate(vprLogicSignal *inOutput, vprLogicSignal *inData, vprLogicSignal *inControl) {
        return mBind(smCompute, inOutput, inData, inControl);
    }
    static int16_t smCompute(void *inGateHandle) {
        return vprDrive::smRun<vprMosSwitch>(inGateHandle);
    }
    void mCompute() {
        mPass(mOutput, mOutputDriver, mGetMOSOutput(*mData, *mControl, PType, Resistive));
    }
};

typedef vprMosSwitch<true, false> T_GATE_pmos;
typedef vprMosSwitch<true, true> T_GATE_rpmos;
typedef vprMosSwitch<false, false> T_GATE_nmos;
typedef vprMosSwitch<false, true> T_GATE_rnmos;

class VLOGRT_EXPORT T_SWITCHES_CMOS : public vprGate {
public:
    vprLogicSignal *mOutput;
    vprLogicSignal *mData;
    vprLogicSignal *mNControl;
    vprLogicSignal *mPControl;
    T_Z3AVHandle mOutputDriver;

    T_SWITCHES_CMOS()
        : mOutput(nullptr), mData(nullptr), mNControl(nullptr), mPControl(nullptr),
          mOutputDriver(nullptr) {}

    static vdtLogic mGetCMOSOutput(const vdtLogic &inData, const vdtLogic &inNControl,
                                   const vdtLogic &inPControl, bool inResistive);

protected:
    short mBind(T_Z3AVCbHandle inCompute, vprLogicSignal *inOutput, vprLogicSignal *inData,
                vprLogicSignal *inNControl, vprLogicSignal *inPControl);
};

template <bool Resistive> class vprCmosSwitch : public T_SWITCHES_CMOS {
public:
    short mElaborate(vprLogicSignal *inOutput, vprLogicSignal *inData, vprLogicSignal *inNControl,
                     vprLogicSignal *inPControl) {
        return mBind(smCompute, inOutput, inData, inNControl, inPControl);
    }
    static int16_t smCompute(void *inGateHandle) {
        return vprDrive::smRun<vprCmosSwitch>(inGateHandle);
    }
    void mCompute() {
        mPass(mOutput, mOutputDriver, mGetCMOSOutput(*mData, *mNControl, *mPControl, Resistive));
    }
};

typedef vprCmosSwitch<false> T_GATE_cmos;
typedef vprCmosSwitch<true> T_GATE_rcmos;

/* ---- Bidirectional switches: generated code never makes them (the compiler refuses them);
   their elaboration reports that and refuses. ---- */

class VLOGRT_EXPORT T_GATE_TRANIF : public vprGate {
public:
    vprLogicSignal *mFirst;
    vprLogicSignal *mSecond;
    vprLogicSignal *mControl;
    T_Z3AVHandle mFirstDriver;
    T_Z3AVHandle mSecondDriver;

    T_GATE_TRANIF()
        : mFirst(nullptr), mSecond(nullptr), mControl(nullptr), mFirstDriver(nullptr),
          mSecondDriver(nullptr) {}
    short mElaborate(vprLogicSignal *inFirst, vprLogicSignal *inSecond, vprLogicSignal *inControl);
};

class VLOGRT_EXPORT T_GATE_tran {
public:
    vprLogicSignal *mFirst = nullptr;
    vprLogicSignal *mSecond = nullptr;
    T_Z3AVHandle mFirstDriver = nullptr;
    T_Z3AVHandle mSecondDriver = nullptr;

    short mElaborate(vprLogicSignal *inFirst, vprLogicSignal *inSecond);
};

typedef T_GATE_TRANIF T_GATE_tranif0;
typedef T_GATE_TRANIF T_GATE_tranif1;
typedef T_GATE_TRANIF T_GATE_rtranif0;
typedef T_GATE_TRANIF T_GATE_rtranif1;
typedef T_GATE_tran T_GATE_rtran;

/* ---- Pull sources ---- */

class VLOGRT_EXPORT T_GATE_PULL {
public:
    vprLogicSignal *mSignal;
    T_Z3AVHandle mDriver;
    vdtStrength mStrength;

    explicit T_GATE_PULL(vdtStrength inStrength)
        : mSignal(nullptr), mDriver(nullptr), mStrength(inStrength) {}

    short mElaborate(vprLogicSignal *inSignal);
    /* The value of the strength pair, with delay 0. */
    short mInitialize();

protected:
    short mElaborate(vprLogicSignal *inSignal, short inLevel, short inLeast, short inMost);
};

class VLOGRT_EXPORT T_GATE_pullup : public T_GATE_PULL {
public:
    T_GATE_pullup() : T_GATE_PULL(vdtStrength(Z3AV_STRENGTH_PULL1, Z3AV_STRENGTH_PULL1)) {}
    using T_GATE_PULL::mElaborate;
    /* Levels 1 to 8. */
    short mElaborate(vprLogicSignal *inSignal, short inLevel) {
        return T_GATE_PULL::mElaborate(inSignal, inLevel, 1, 8);
    }
};

class VLOGRT_EXPORT T_GATE_pulldown : public T_GATE_PULL {
public:
    T_GATE_pulldown() : T_GATE_PULL(vdtStrength(Z3AV_STRENGTH_PULL0, Z3AV_STRENGTH_PULL0)) {}
    using T_GATE_PULL::mElaborate;
    /* Levels -8 to -1. */
    short mElaborate(vprLogicSignal *inSignal, short inLevel) {
        return T_GATE_PULL::mElaborate(inSignal, inLevel, -8, -1);
    }
};

/* ---- Arrays of gates ---- */

/* Reports a vector terminal whose width is not the number of gates of its array. */
VLOGRT_EXPORT void vprGateArraySizeError(long inGates, long inWidth);

/* An array of gates of one kind, as IEEE 1364 makes an array of instances: the gate of the left
   bound takes the leftmost bit of every vector terminal, the next gate the next bit; a scalar
   terminal is shared by all gates. A vector terminal must have a bit per gate. */
template <class G> class vprGateArray {
public:
    G *mGates;
    long mCount;

    vprGateArray(long inLeft, long inRight)
        : mGates(nullptr), mCount((inLeft > inRight ? inLeft - inRight : inRight - inLeft) + 1) {
        mGates = new G[static_cast<size_t>(mCount)];
    }
    vprGateArray(const vprGateArray &) = delete;
    vprGateArray &operator=(const vprGateArray &) = delete;
    ~vprGateArray() { delete[] mGates; }

    /* Every form of the gate's elaboration: its terminals, or a terminal and a count. */
    template <class... T> short mElaborate(T *...inTerminals) {
        return mBindEach(
            [&](G &ioGate, long inGate) {
                return ioGate.mElaborate(smBit(inTerminals, inGate)...);
            },
            inTerminals...);
    }
    template <class T> short mElaborate(T *inTerminal, short inCount) {
        return mBindEach(
            [&](G &ioGate, long inGate) {
                return ioGate.mElaborate(smBit(inTerminal, inGate), inCount);
            },
            inTerminal);
    }
    template <class T> short mSetInput(T *inInput) {
        return mBindEach(
            [&](G &ioGate, long inGate) { return ioGate.mSetInput(smBit(inInput, inGate)); },
            inInput);
    }
    template <class T> short mSetOutput(T *inOutput) {
        return mBindEach(
            [&](G &ioGate, long inGate) { return ioGate.mSetOutput(smBit(inOutput, inGate)); },
            inOutput);
    }
    template <class... V> short mAddDelays(const V &...inValues) {
        for (long k = 0; k < mCount; k++)
            mGates[k].mAddDelays(inValues...);
        return 1;
    }
    short mAddStrength(T_Z3AVStrengthValue inA, T_Z3AVStrengthValue inB) {
        for (long k = 0; k < mCount; k++)
            mGates[k].mAddStrength(inA, inB);
        return 1;
    }
    short mInitialize() {
        short ok = 1;
        for (long k = 0; k < mCount; k++)
            ok = mGates[k].mInitialize() && ok;
        return ok;
    }

private:
    /* Binds each gate in turn, the terminals checked first; stops at a refusal. */
    template <class Bind, class... T> short mBindEach(Bind inBind, T *...inTerminals) {
        if (!mFits(inTerminals...))
            return 0;
        short ok = 1;
        for (long k = 0; k < mCount && ok; k++)
            ok = inBind(mGates[k], k);
        return ok;
    }
    static vprLogicSignal *smBit(vprLogicSignal *inScalar, long) { return inScalar; }
    /* The bit of the k-th gate, counted from the left. */
    static vprLogicSignal *smBit(vprSignalLogicVector<vdtLogic> *inVector, long inGate) {
        long left = inVector->MSB();
        return &(*inVector)[left >= inVector->LSB() ? left - inGate : left + inGate];
    }
    bool mFits() const { return true; }
    template <class... T> bool mFits(vprLogicSignal *inScalar, T *...inOthers) const {
        return inScalar != nullptr && mFits(inOthers...);
    }
    template <class... T>
    bool mFits(vprSignalLogicVector<vdtLogic> *inVector, T *...inOthers) const {
        if (inVector == nullptr)
            return false;
        if (inVector->LENGTH() != mCount) {
            vprGateArraySizeError(mCount, inVector->LENGTH());
            return false;
        }
        return mFits(inOthers...);
    }
};

#define VPR_GATE_ARRAY(kind) typedef vprGateArray<T_GATE_##kind> T_GATE_ARRAY_##kind;
VPR_GATE_ARRAY(and)
VPR_GATE_ARRAY(nand)
VPR_GATE_ARRAY(or)
VPR_GATE_ARRAY(nor)
VPR_GATE_ARRAY(xor)
VPR_GATE_ARRAY(xnor)
VPR_GATE_ARRAY(and_N)
VPR_GATE_ARRAY(nand_N)
VPR_GATE_ARRAY(or_N)
VPR_GATE_ARRAY(nor_N)
VPR_GATE_ARRAY(xor_N)
VPR_GATE_ARRAY(xnor_N)
VPR_GATE_ARRAY(buf)
VPR_GATE_ARRAY(not )
VPR_GATE_ARRAY(buf_N)
VPR_GATE_ARRAY(not_N)
VPR_GATE_ARRAY(bufif0)
VPR_GATE_ARRAY(bufif1)
VPR_GATE_ARRAY(notif0)
VPR_GATE_ARRAY(notif1)
VPR_GATE_ARRAY(nmos)
VPR_GATE_ARRAY(pmos)
VPR_GATE_ARRAY(rnmos)
VPR_GATE_ARRAY(rpmos)
VPR_GATE_ARRAY(cmos)
VPR_GATE_ARRAY(rcmos)
VPR_GATE_ARRAY(pullup)
VPR_GATE_ARRAY(pulldown)
#undef VPR_GATE_ARRAY

/* ---- User-defined primitives ---- */

/* The base of a generated primitive class: the generated state table writes mReg, then drives
   it (mDriveStrength, mGetDelay, the output's mSchedule through mOutputDriver). */
class VLOGRT_EXPORT vprUDP : public vprModule {
public:
    vdtStrength mStrength;
    vbtDelays *mDelays;
    T_Z3AVHandle mOutputDriver;
    vdtLogic mReg;

    /* What the instantiating module hands over for the next instance (UdpSetGeneric); the
       constructor copies them and clears them, as the caller deletes them after the
       instance's elaboration. */
    static vdtStrength *smStrength;
    static vbtMTM *smFirstDelay;
    static vbtMTM *smSecondDelay;

    explicit vprUDP(const char *inHierName);
    vprUDP(const vprUDP &) = delete;
    vprUDP &operator=(const vprUDP &) = delete;
    ~vprUDP() override;

    void mDriveStrength(vdtLogic *ioValue) const { vprDrive::smDriveStrength(mStrength, ioValue); }
    double mGetDelay(const vdtLogic &inOld, const vdtLogic &inNew) const {
        return vprDrive::smGetDelay(mDelays, inOld, inNew);
    }
};

/* The SetGeneric entry of every primitive unit: "STRENGTH" (a vdtStrength pointer), "DELAY0"
   and "DELAY1" (vbtMTM pointers), in any case; 1 when taken. */
VLOGRT_EXPORT int16_t UdpSetGeneric(const char *inHierName, const char *inName, const char *inType,
                                    int32_t inLong, double inDouble, void *inValue);

#endif
