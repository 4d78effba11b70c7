/* Timing checks of specify blocks: each check is a member of its module's generated class.
   Elaboration hands it the module, the source line, its events (signal name, kernel signal,
   edge code and a condition function that tests the edge and the check's &&& condition), its
   limits (seconds) and its notifier; it registers one process per event. An event either
   records its time (the stamp) or compares the time since the stamp with the limit; a violation
   is reported on the kernel's Verilog message channel and toggles the notifier. */
#ifndef VERILOG_TCHK_HPP
#define VERILOG_TCHK_HPP

#include <limits>

#include "verilog_dt_signal.hpp"

/* Whether an event counts; null counts every change. */
typedef bool (*vprTchkCondition)(vprModule *inModule);

class VLOGRT_EXPORT vprTchkBase {
public:
    vprModule *mModule;
    long mLine;
    vprTchkCondition mDataCondition;
    vprTchkCondition mRefCondition;
    int16_t mDataEdge;
    int16_t mRefEdge;
    double mStampTime;
    const char *mDataName;
    const char *mRefName;
    vprSignal<vdtLogic> *mNotifier;
    /* The run of the last event: a new run (the operating point initialises the logic side
       again at each of its iterations) starts the check afresh. */
    int32_t mRun;

    /* The stamp before the first recorded event: no check measures from it. */
    static constexpr double smNoStamp = -std::numeric_limits<double>::infinity();

    /* The notifier's next value by its present one: 0 -> 1, 1 -> 0, X -> 0, Z -> Z. */
    static const eLogVal smNotifierTable[4];

    vprTchkBase()
        : mModule(nullptr), mLine(0), mDataCondition(nullptr), mRefCondition(nullptr), mDataEdge(0),
          mRefEdge(0), mStampTime(smNoStamp), mDataName(nullptr), mRefName(nullptr),
          mNotifier(nullptr), mRun(0) {}
    vprTchkBase(const vprTchkBase &) = delete;
    vprTchkBase &operator=(const vprTchkBase &) = delete;

    double mGetStampTime() const { return mStampTime; }
    void mSetStampTime() { mStampTime = KORVA_SimulationLogicTime; }
    /* Forgets the events of an earlier run. */
    void mRestart() { mStampTime = smNoStamp; }
    void mNotifyViolation();
    /* The report's heading and the check's line, then the notifier. */
    void mReport(const char *inLine);

protected:
    /* Stores the events by role and registers the data and reference processes (the reference
       one first when inRefFirst). */
    short mBind(vprModule *inModule, long inLine, const char *inDataName, short inDataIndex,
                short inDataEdge, vprTchkCondition inDataCondition, const char *inRefName,
                short inRefIndex, short inRefEdge, vprTchkCondition inRefCondition,
                vprSignal<vdtLogic> *inNotifier, T_Z3AVCbHandle inDataEvent,
                T_Z3AVCbHandle inRefEvent, bool inRefFirst);
    /* Whether a check may run now: never at time 0, except for the checks that allow it
       there when the stamp is 0 too. */
    bool mMayCheck(bool inAtZero) const;
    /* "$check: data event: time, reference event: time, checked, limit" with the data event at
       inDataTime and the reference event at inRefTime, then the violation. */
    void mViolation(const char *inCheck, double inDataTime, double inRefTime, double inLimit);
    /* "$check: reference event: stamp ns / now ns, checked, limit", then the violation. */
    void mPulseViolation(const char *inCheck, double inLimit);
};

/* The reference event checks the time since the data event's stamp. */
class VLOGRT_EXPORT vprTchkSetup : public vprTchkBase {
public:
    double mLimit = 0.0;
    short mElaborate(vprModule *inModule, long inLine, const char *inDataName, short inDataIndex,
                     short inDataEdge, vprTchkCondition inDataCondition, const char *inRefName,
                     short inRefIndex, short inRefEdge, vprTchkCondition inRefCondition,
                     double inLimit, vprSignal<vdtLogic> *inNotifier);
    static int16_t smComputeRefEvent(void *inCheck);
    static int16_t smComputeDataEvent(void *inCheck);
};

/* The data event checks the time since the reference event's stamp: hold, recovery and skew
   differ in their rule and their name. */
enum vprAfterRefRule : int16_t { vprHoldRule, vprRecoveryRule, vprSkewRule };

class VLOGRT_EXPORT vprTchkAfterRef : public vprTchkBase {
public:
    double mLimit = 0.0;

protected:
    short mBind(vprModule *inModule, long inLine, const char *inRefName, short inRefIndex,
                short inRefEdge, vprTchkCondition inRefCondition, const char *inDataName,
                short inDataIndex, short inDataEdge, vprTchkCondition inDataCondition,
                double inLimit, vprSignal<vdtLogic> *inNotifier, T_Z3AVCbHandle inDataEvent,
                T_Z3AVCbHandle inRefEvent);
    static int16_t smStamp(void *inCheck);
    static int16_t smCheck(void *inCheck, vprAfterRefRule inRule);
};

template <vprAfterRefRule R> class vprTchkAfter : public vprTchkAfterRef {
public:
    short mElaborate(vprModule *inModule, long inLine, const char *inRefName, short inRefIndex,
                     short inRefEdge, vprTchkCondition inRefCondition, const char *inDataName,
                     short inDataIndex, short inDataEdge, vprTchkCondition inDataCondition,
                     double inLimit, vprSignal<vdtLogic> *inNotifier) {
        return mBind(inModule, inLine, inRefName, inRefIndex, inRefEdge, inRefCondition, inDataName,
                     inDataIndex, inDataEdge, inDataCondition, inLimit, inNotifier,
                     smComputeDataEvent, smComputeRefEvent);
    }
    static int16_t smComputeRefEvent(void *inCheck) { return smStamp(inCheck); }
    static int16_t smComputeDataEvent(void *inCheck) { return smCheck(inCheck, R); }
};

typedef vprTchkAfter<vprHoldRule> vprTchkHold;
typedef vprTchkAfter<vprRecoveryRule> vprTchkRecovery;
typedef vprTchkAfter<vprSkewRule> vprTchkSkew;

/* Each event stamps when none is pending, else checks against the other event's stamp. */
class VLOGRT_EXPORT vprTchkSetuphold : public vprTchkBase {
public:
    bool mStamped = false;
    double mSetupLimit = 0.0;
    double mHoldLimit = 0.0;
    void mRestart() {
        vprTchkBase::mRestart();
        mStamped = false;
    }
    short mElaborate(vprModule *inModule, long inLine, const char *inRefName, short inRefIndex,
                     short inRefEdge, vprTchkCondition inRefCondition, const char *inDataName,
                     short inDataIndex, short inDataEdge, vprTchkCondition inDataCondition,
                     double inSetupLimit, double inHoldLimit, vprSignal<vdtLogic> *inNotifier);
    static int16_t smComputeRefEvent(void *inCheck);
    static int16_t smComputeDataEvent(void *inCheck);
};

/* Every two consecutive reference events at least the limit apart. */
class VLOGRT_EXPORT vprTchkPeriod : public vprTchkBase {
public:
    double mLimit = 0.0;
    bool mStamped = false;
    void mRestart() {
        vprTchkBase::mRestart();
        mStamped = false;
    }
    short mElaborate(vprModule *inModule, long inLine, const char *inRefName, short inRefIndex,
                     short inRefEdge, vprTchkCondition inRefCondition, double inLimit,
                     vprSignal<vdtLogic> *inNotifier);
    static int16_t smComputeRefEvent(void *inCheck);
};

/* A pulse from the reference edge to the other edge at least the limit long, unless shorter
   than the threshold. */
class VLOGRT_EXPORT vprTchkWidth : public vprTchkBase {
public:
    double mLimit = 0.0;
    double mThreshold = 0.0;
    short mElaborate(vprModule *inModule, long inLine, const char *inRefName, short inRefIndex,
                     short inRefEdge, vprTchkCondition inRefCondition, const char *inDataName,
                     short inDataIndex, short inDataEdge, vprTchkCondition inDataCondition,
                     double inLimit, double inThreshold, vprSignal<vdtLogic> *inNotifier);
    static int16_t smComputeRefEvent(void *inCheck);
    static int16_t smComputeDataEvent(void *inCheck);
};

/* No data event inside the window the reference pulse opens, widened by the offsets. */
class VLOGRT_EXPORT vprTchkNochange : public vprTchkBase {
public:
    double mStartOffset = 0.0;
    double mEndOffset = 0.0;
    double mRefTime = 0.0;
    bool mInWindow = false;
    int16_t mExpectedRefEdge = 0;
    int16_t mFirstRefEdge = 0;
    void mRestart() {
        vprTchkBase::mRestart();
        mRefTime = 0.0;
        mInWindow = false;
        mExpectedRefEdge = mFirstRefEdge;
    }
    short mElaborate(vprModule *inModule, long inLine, const char *inRefName, short inRefIndex,
                     short inRefEdge, vprTchkCondition inRefCondition, const char *inDataName,
                     short inDataIndex, short inDataEdge, vprTchkCondition inDataCondition,
                     double inStartOffset, double inEndOffset, vprSignal<vdtLogic> *inNotifier);
    static int16_t smComputeRefEvent(void *inCheck);
    static int16_t smComputeDataEvent(void *inCheck);
};

/* Checks the compiler refuses: no elaboration. */
class VLOGRT_EXPORT vprTchkRemoval : public vprTchkBase {};
class VLOGRT_EXPORT vprTchkRecrem : public vprTchkBase {};
class VLOGRT_EXPORT vprTchkTimeSkew : public vprTchkBase {};
class VLOGRT_EXPORT vprTchkFullSkew : public vprTchkBase {};

#endif
