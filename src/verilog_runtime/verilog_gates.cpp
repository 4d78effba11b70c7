// Gates, switches, pull sources and the user-defined primitive base: binding to the kernel,
// the four-valued functions and the strength rules.
#include <strings.h>

#include "runtime.h"
#include "verilog_gates.hpp"

namespace {

// A bare cast with no range check, so callers must pass a number that is already a valid level;
// T_GATE_PULL::mElaborate tests its bounds before calling it.
T_Z3AVStrengthValue sLevel(int inLevel) {
    return static_cast<T_Z3AVStrengthValue>(inLevel);
}

// A resistive switch lowers a level by this table (by magnitude, 0 unused).
const int kResistive[9] = {0, 1, 2, 2, 3, 3, 4, 6, 6};

// Levels are signed, with the 0 side negative and the 1 side positive, so the magnitude is looked
// up and the sign put back. A resistive switch turns -6 into -4, while a plain one only lowers 8
// to 7. The magnitude must stay within 0 to 8, the extent of the table.
T_Z3AVStrengthValue sReduced(T_Z3AVStrengthValue inLevel, bool inResistive) {
    int magnitude = inLevel < 0 ? -inLevel : inLevel;
    int reduced = inResistive ? kResistive[magnitude] : (magnitude == 8 ? 7 : magnitude);
    return sLevel(inLevel < 0 ? -reduced : reduced);
}

} // namespace

// ---- Drive strength and delays ----

void vprDrive::smDriveStrength(const vdtStrength &inDrive, vdtLogic *ioValue) {
    // Taken before the switch overwrites the strength, so it describes the value as it came in.
    bool ambiguous = ioValue->mIsAmbiguous();
    switch (ioValue->mValue) {
    case eLog0:
        // A definite 0 gets the same level at both ends. An ambiguous one, which may also be off,
        // keeps its range open up to HiZ0. The case for 1 mirrors this on the other side.
        ioValue->mStrength.mSet(inDrive.mMin, ambiguous ? Z3AV_STRENGTH_HIZ0 : inDrive.mMin);
        break;
    case eLog1:
        ioValue->mStrength.mSet(ambiguous ? Z3AV_STRENGTH_HIZ1 : inDrive.mMax, inDrive.mMax);
        break;
    case eLogX:
        // An unknown may be either value, so it spans the whole drive, from the 0 level to the 1
        // level.
        ioValue->mStrength = inDrive;
        break;
    default:
        // A Z carries no drive, so the gate's own strength is ignored here.
        ioValue->mStrength.mSet(Z3AV_STRENGTH_HIZ0, Z3AV_STRENGTH_HIZ1);
        break;
    }
}

// Reports an internal error and yields 0, so the caller still gets a value back.
int16_t vprDrive::smNullGate() {
    vlogrt::internalError("a gate evaluated without its gate object");
    return 0;
}

// The gate owns both objects, so whatever is handed to mAddDelays or mAddStrength must come from
// new and have no other owner.
vprGate::~vprGate() {
    delete mDelays;
    delete mStrength;
}

// Takes ownership and replaces earlier delays instead of adding to them. The overloads below build
// the one-, two- or three-value form and end up here.
short vprGate::mAddDelays(vbtDelays *inDelays) {
    delete mDelays;
    mDelays = inDelays;
    return 1;
}
short vprGate::mAddDelays(const vbtMTM &inDelay) {
    return mAddDelays(new vbtDelays_1(inDelay));
}
short vprGate::mAddDelays(const vbtMTM &inRise, const vbtMTM &inFall) {
    return mAddDelays(new vbtDelays_2(inRise, inFall));
}
short vprGate::mAddDelays(const vbtMTM &inRise, const vbtMTM &inFall, const vbtMTM &inTurnOff) {
    return mAddDelays(new vbtDelays_3(inRise, inFall, inTurnOff));
}

// Same ownership rule as mAddDelays: the previous strength is deleted and the new one belongs to
// the gate.
short vprGate::mAddStrength(vdtStrength *inStrength) {
    delete mStrength;
    mStrength = inStrength;
    return 1;
}
short vprGate::mAddStrength(T_Z3AVStrengthValue inA, T_Z3AVStrengthValue inB) {
    return mAddStrength(new vdtStrength(vprDrive::smPair(inA, inB)));
}

// ---- Logic gates ----

T_GATE_INPUTS::~T_GATE_INPUTS() {
    // Only the pointer array belongs to the gate; the signals it points to are not deleted.
    delete[] mInputs;
}

// Functions are numbered in pairs: half the number picks the and, or or xor table, and an odd
// number inverts the result. Inversion happens once, after the fold: function 1 on inputs 1, 1, 0
// folds to 1, then 0, and returns 1. The first input is read without a test, so inCount must be at
// least 1.
vdtLogic T_GATE_INPUTS::smFold(vprGateFunction inFunction, vprLogicSignal *const *inInputs,
                               int inCount) {
    static const eLogVal(*const tables[3])[4] = {vdtLogic::smAndTable, vdtLogic::smOrTable,
                                                 vdtLogic::smXorTable};
    const eLogVal(*table)[4] = tables[inFunction / 2];
    eLogVal value = inInputs[0]->mValue;
    for (int k = 1; k < inCount; k++)
        value = table[value][inInputs[k]->mValue];
    return vdtLogic(inFunction % 2 != 0 ? vdtLogic::smNotTable[value] : value);
}

T_GATE_INPUTS_2::T_GATE_INPUTS_2() noexcept {
    // The trailing parentheses set both entries to null until mBind fills them.
    mInputs = new vprLogicSignal *[2]();
}

short T_GATE_INPUTS_2::mBind(T_Z3AVCbHandle inCompute, vprLogicSignal *inOutput,
                             vprLogicSignal *inInput1, vprLogicSignal *inInput2) {
    // Checked before any member changes, so a refused call leaves the gate as it was.
    if (inOutput == nullptr || inInput1 == nullptr || inInput2 == nullptr)
        return 0;
    mOutput = inOutput;
    mInputs[0] = inInput1;
    mInputs[1] = inInput2;
    // The chain stops at the first failure, so inputs are listened to only once the output has a
    // driver.
    return mOutput->mInstantiateDriver(&mOutputDriver) && mListen(inInput1, inCompute) &&
           mListen(inInput2, inCompute);
}

short T_GATE_INPUTS_N::mBind(vprLogicSignal *inOutput, short inInputCount) {
    // Two inputs or fewer are refused here; T_GATE_INPUTS_2 handles the two-input form.
    if (inInputCount <= 2) {
        vlogrt::internalError("inInputCount > 2");
        return 0;
    }
    delete[] mInputs;
    mInputs = new vprLogicSignal *[static_cast<size_t>(inInputCount)]();
    mInputCount = inInputCount;
    // Restarts the filling at slot 0. The new slots are null, and smFold reads through the
    // pointers it is given, so mAddInput must run once per input before the gate is evaluated.
    mInputSet = 0;
    if (inOutput == nullptr)
        return 0;
    mOutput = inOutput;
    return mOutput->mInstantiateDriver(&mOutputDriver);
}

short T_GATE_INPUTS_N::mAddInput(T_Z3AVCbHandle inCompute, vprLogicSignal *inInput) {
    // Refuses inputs beyond the count given to mBind, which keeps the write below inside the
    // array.
    if (mInputSet >= mInputCount || inInput == nullptr)
        return 0;
    mInputs[mInputSet++] = inInput;
    return mListen(inInput, inCompute);
}

// ---- Buffers ----

T_GATE_OUTPUTS::~T_GATE_OUTPUTS() {
    delete[] mOutputs;
    delete[] mDrivers;
}

// A buffer never passes Z on: it becomes X in both forms. The inverting form flips only 0 and 1
// and gives X for the rest.
vdtLogic T_GATE_OUTPUTS::smBuffered(bool inInvert, const vdtLogic &inInput) {
    if (inInvert)
        return vdtLogic(inInput.mIs01() ? vdtLogic::smNotTable[inInput.mValue] : eLogX);
    return inInput.mIsZ() ? vdtLogic(eLogX) : inInput;
}

// Works on its own copy of the value, which first takes the gate's drive strength. One delay,
// computed from the first output, serves all outputs, so they are scheduled for the same time.
void T_GATE_OUTPUTS::mDriveAll(int inCount, vdtLogic inValue) const {
    if (inCount == 0)
        return;
    mDriveStrength(&inValue);
    double delay = mGetDelay(*mOutputs[0], inValue);
    for (int k = 0; k < inCount; k++)
        mOutputs[k]->mSchedule(delay, mDrivers[k], inValue);
}

T_GATE_OUTPUTS_1::T_GATE_OUTPUTS_1() noexcept {
    mOutputs = new vprLogicSignal *[1]();
    mDrivers = new T_Z3AVHandle[1]();
}

short T_GATE_OUTPUTS_1::mBind(T_Z3AVCbHandle inCompute, vprLogicSignal *inOutput,
                              vprLogicSignal *inInput) {
    if (inOutput == nullptr || inInput == nullptr)
        return 0;
    mInput = inInput;
    mOutputs[0] = inOutput;
    return mListen(inInput, inCompute) && inOutput->mInstantiateDriver(&mDrivers[0]);
}

short T_GATE_OUTPUTS_N::mBind(T_Z3AVCbHandle inCompute, vprLogicSignal *inInput,
                              short inOutputCount) {
    if (inOutputCount <= 1) {
        vlogrt::internalError("inOutputCount > 1");
        return 0;
    }
    // Both arrays are replaced together because mOutputs[k] and mDrivers[k] describe the same
    // output.
    delete[] mOutputs;
    delete[] mDrivers;
    mOutputs = new vprLogicSignal *[static_cast<size_t>(inOutputCount)]();
    mDrivers = new T_Z3AVHandle[static_cast<size_t>(inOutputCount)]();
    mOutputCount = inOutputCount;
    mOutputSet = 0;
    if (inInput == nullptr)
        return 0;
    mInput = inInput;
    return mListen(inInput, inCompute);
}

short T_GATE_OUTPUTS_N::mSetOutput(vprLogicSignal *inOutput) {
    if (mOutputSet >= mOutputCount || inOutput == nullptr)
        return 0;
    // The index moves on only in the next statement, so the signal and its driver handle land in
    // the same slot.
    mOutputs[mOutputSet] = inOutput;
    return inOutput->mInstantiateDriver(&mDrivers[mOutputSet++]);
}

// ---- Three-state gates and switches ----

const vdtLogic &T_GATE_3STATES::smThreeState(vprThreeStateKind inKind, const vdtLogic &inData,
                                             const vdtLogic &inControl) {
    // By kind, then data (rows) and control (columns), both in the order 0, 1, X, Z.
    const vdtLogic *const O = &vctLogic0, *const I = &vctLogic1, *const X = &vctLogicX,
                          *const Z = &vctLogicZ, *const L = &vctLogicL, *const H = &vctLogicH;
    // L and H stand for a 0 or 1 that may be switched off, used when the control is X or Z. For
    // bufif1 with data 1, control 0 gives Z, 1 gives 1, and X or Z gives H. The enumerators of
    // vprThreeStateKind must keep the order of these four blocks.
    static const vdtLogic *const cells[4][4][4] = {
        {{O, Z, L, L}, {I, Z, H, H}, {X, Z, X, X}, {X, Z, X, X}},  // bufif0
        {{Z, O, L, L}, {Z, I, H, H}, {Z, X, X, X}, {Z, X, X, X}},  // bufif1
        {{I, Z, H, H}, {O, Z, L, L}, {X, Z, X, X}, {X, Z, X, X}},  // notif0
        {{Z, I, H, H}, {Z, O, L, L}, {Z, X, X, X}, {Z, X, X, X}}}; // notif1
    return *cells[inKind][inData.mValue][inControl.mValue];
}

short T_GATE_3STATES::mBind(T_Z3AVCbHandle inCompute, vprLogicSignal *inOutput,
                            vprLogicSignal *inData, vprLogicSignal *inControl) {
    if (inOutput == nullptr || inData == nullptr || inControl == nullptr)
        return 0;
    mOutput = inOutput;
    mData = inData;
    mControl = inControl;
    return mListen(inData, inCompute) && mListen(inControl, inCompute) &&
           inOutput->mInstantiateDriver(&mOutputDriver);
}

// Lowers both ends of the range, then derives the value again from it. That last step also brings
// the value into line after sMaybeOff, which changes the strength alone.
void T_SWITCHES_MOS::smReduce(vdtLogic *ioValue, bool inResistive) {
    ioValue->mStrength.mSet(sReduced(ioValue->mStrength.mMin, inResistive),
                            sReduced(ioValue->mStrength.mMax, inResistive));
    ioValue->mSetValueFromStrength();
}

namespace {

// A switch whose control is unknown passes its data weakened to either Z: a 0 reaches up to
// HiZ0, a 1 down from HiZ1.
void sMaybeOff(vdtLogic *ioValue) {
    // X and Z are left untouched.
    if (ioValue->mIs0())
        ioValue->mStrength.mMax = Z3AV_STRENGTH_HIZ0;
    else if (ioValue->mIs1())
        ioValue->mStrength.mMin = Z3AV_STRENGTH_HIZ1;
}

} // namespace

vdtLogic T_SWITCHES_MOS::mGetMOSOutput(const vdtLogic &inData, const vdtLogic &inControl,
                                       bool inPType, bool inResistive) {
    // Despite its name, closed is 0 when the switch conducts and 1 when it is off, which is the
    // P-type sense of the control. An N-type control is inverted to match: control 1 becomes 0 and
    // conducts.
    eLogVal closed = inPType ? inControl.mValue : vdtLogic::smNotTable[inControl.mValue];
    if (closed == eLog1)
        return vctLogicZ;
    vdtLogic value = inData;
    if (closed != eLog0)
        sMaybeOff(&value);
    // Applied even when the switch is fully on, so a level of magnitude 8 leaves a plain switch as
    // 7.
    smReduce(&value, inResistive);
    return value;
}

// Off only when both halves are off. One half that surely conducts, N at 1 or P at 0, passes the
// data without weakening by sMaybeOff. With N at 0 and P at X neither holds, so the output may be
// off.
vdtLogic T_SWITCHES_CMOS::mGetCMOSOutput(const vdtLogic &inData, const vdtLogic &inNControl,
                                         const vdtLogic &inPControl, bool inResistive) {
    if (inNControl.mIs0() && inPControl.mIs1())
        return vctLogicZ;
    vdtLogic value = inData;
    if (!inNControl.mIs1() && !inPControl.mIs0())
        sMaybeOff(&value);
    T_SWITCHES_MOS::smReduce(&value, inResistive);
    return value;
}

short T_SWITCHES_CMOS::mBind(T_Z3AVCbHandle inCompute, vprLogicSignal *inOutput,
                             vprLogicSignal *inData, vprLogicSignal *inNControl,
                             vprLogicSignal *inPControl) {
    if (inOutput == nullptr || inData == nullptr || inNControl == nullptr || inPControl == nullptr)
        return 0;
    mOutput = inOutput;
    mData = inData;
    mNControl = inNControl;
    mPControl = inPControl;
    return mListen(inData, inCompute) && mListen(inNControl, inCompute) &&
           mListen(inPControl, inCompute) && inOutput->mInstantiateDriver(&mOutputDriver);
}

namespace {

// The 0 returned here becomes the result of both mElaborate methods below, so elaborating such a
// switch always fails, even though its connections are stored.
short sRefuseBidirectional() {
    KORVA_VERILOG_Error("bidirectional switches (tran, tranif0, tranif1 and their resistive "
                        "forms) are not supported\n");
    return 0;
}

} // namespace

short T_GATE_TRANIF::mElaborate(vprLogicSignal *inFirst, vprLogicSignal *inSecond,
                                vprLogicSignal *inControl) {
    mFirst = inFirst;
    mSecond = inSecond;
    mControl = inControl;
    return sRefuseBidirectional();
}

short T_GATE_tran::mElaborate(vprLogicSignal *inFirst, vprLogicSignal *inSecond) {
    mFirst = inFirst;
    mSecond = inSecond;
    return sRefuseBidirectional();
}

// ---- Pull sources ----

short T_GATE_PULL::mElaborate(vprLogicSignal *inSignal) {
    if (inSignal == nullptr)
        return 0;
    mSignal = inSignal;
    return mSignal->mInstantiateDriver(&mDriver);
}

short T_GATE_PULL::mElaborate(vprLogicSignal *inSignal, short inLevel, short inLeast,
                              short inMost) {
    if (inLevel < inLeast || inLevel > inMost)
        return 0;
    // Equal ends pin the pull to a single level. The range test above must come first, since
    // sLevel casts without checking.
    mStrength.mSet(sLevel(inLevel), sLevel(inLevel));
    return mElaborate(inSignal);
}

// Schedules the pull value once, with zero delay. mElaborate must have run before, as it sets the
// signal and obtains the driver; without a signal the result is 0.
short T_GATE_PULL::mInitialize() {
    if (mSignal == nullptr)
        return 0;
    mSignal->mSchedule(0.0, mDriver, vdtLogic(mStrength.mMin, mStrength.mMax));
    return 1;
}

// ---- User-defined primitives ----

vdtStrength *vprUDP::smStrength = nullptr;
// Like smStrength, these hold what UdpSetGeneric received until the next vprUDP constructor picks
// it up.
vbtMTM *vprUDP::smFirstDelay = nullptr;
vbtMTM *vprUDP::smSecondDelay = nullptr;

// The parameters arrive through the static pointers, so they must be set before construction. A
// second delay counts only together with a first; alone it is dropped and mDelays stays null.
vprUDP::vprUDP(const char *inHierName)
    : vprModule(inHierName), mDelays(nullptr), mOutputDriver(nullptr), mReg(eLogX) {
    if (smStrength != nullptr)
        mStrength = *smStrength;
    if (smFirstDelay != nullptr)
        mDelays = smSecondDelay != nullptr
                      ? static_cast<vbtDelays *>(new vbtDelays_2(*smFirstDelay, *smSecondDelay))
                      : new vbtDelays_1(*smFirstDelay);
    // Cleared so that the next primitive does not inherit this one's strength or delays.
    smStrength = nullptr;
    smFirstDelay = nullptr;
    smSecondDelay = nullptr;
}

vprUDP::~vprUDP() {
    delete mDelays;
}

// Matches the name without regard to case and parks the pointer for the next vprUDP. Returns 1
// when it is stored, and 0 for an unknown name or, after an error message, for a null value. The
// type, integer and real arguments are ignored.
int16_t UdpSetGeneric(const char *inHierName, const char *inName, const char *, int32_t, double,
                      void *inValue) {
    const char *what = nullptr;
    if (strcasecmp(inName, "STRENGTH") == 0)
        what = "strength";
    else if (strcasecmp(inName, "DELAY0") == 0 || strcasecmp(inName, "DELAY1") == 0)
        what = "delay";
    else
        return 0;
    if (inValue == nullptr) {
        KORVA_Error("%s: cannot create %s of UDP\n", inHierName, what);
        return 0;
    }
    if (strcasecmp(inName, "STRENGTH") == 0)
        vprUDP::smStrength = static_cast<vdtStrength *>(inValue);
    else if (strcasecmp(inName, "DELAY0") == 0)
        vprUDP::smFirstDelay = static_cast<vbtMTM *>(inValue);
    else
        vprUDP::smSecondDelay = static_cast<vbtMTM *>(inValue);
    return 1;
}

// Only reports the mismatch and returns, so the caller must decide whether to go on.
void vprGateArraySizeError(long inGates, long inWidth) {
    KORVA_VERILOG_Error("an array of %ld gates is connected to a vector of %ld bits\n", inGates,
                        inWidth);
}
