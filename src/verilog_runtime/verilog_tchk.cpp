// Timing checks: the stamps and limits of each check, their reports and the notifier.
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "runtime.h"
#include "verilog_tchk.hpp"

namespace {

// About 2.2e-16, used as an absolute tolerance in seconds. That is under a quarter of a
// femtosecond, so it absorbs rounding without hiding a difference of 1 fs.
const double kEps = DBL_EPSILON;

double sNow() {
    return KORVA_SimulationLogicTime;
}

// Nanoseconds without trailing zeros: 1.5e-9 gives "1.5", 2e-9 "2".
std::string sTime(double inSeconds) {
    char text[64];
    snprintf(text, sizeof text, "%.6f", inSeconds * 1e9);
    std::string result = text;
    // The six decimals guarantee a point, so the cut stops there at the latest: "10.000000"
    // becomes "10." and then "10", keeping the zero of the ten.
    result.erase(result.find_last_not_of('0') + 1);
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    // A tiny negative time prints as "-0.000000" and is trimmed to "-0", which is shown without
    // its sign.
    return result == "-0" ? "0" : result;
}

const char *sEdgeWord(int16_t inEdge) {
    switch (inEdge) {
    case vpiPosedge:
        return "posedge";
    case vpiNegedge:
        return "negedge";
    case vpiEdge01:
    case vpiEdge10:
    case vpiEdge0x:
    case vpiEdgex1:
    case vpiEdge1x:
    case vpiEdgex0:
        return "edge";
    default:
        return "";
    }
}

// Reports show only the part after the last dot, so top.u1.clk is printed as clk.
const char *sLastName(const char *inName) {
    if (inName == nullptr)
        return "";
    const char *dot = strrchr(inName, '.');
    return dot != nullptr ? dot + 1 : inName;
}

// Runs the action of an event that its condition accepts; 0 only for a missing check.
template <class C, class F> int16_t sOnEvent(void *inCheck, bool inReference, F inAction) {
    if (inCheck == nullptr) {
        KORVA_VERILOG_Error("Internal error in timing checks\n");
        return 0;
    }
    C &check = *static_cast<C *>(inCheck);
    // The first event a check sees in a new run restarts it, so that stamps of an earlier run do
    // not count. This comes ahead of the condition, so a rejected event restarts it as well.
    if (check.mRun != vlogrt::runNumber()) {
        check.mRun = vlogrt::runNumber();
        check.mRestart();
    }
    vprTchkCondition condition = inReference ? check.mRefCondition : check.mDataCondition;
    // A null condition means the event always counts.
    if (condition == nullptr || condition(check.mModule))
        inAction(check);
    return 1;
}

} // namespace

// ---- What every check shares ----

const eLogVal vprTchkBase::smNotifierTable[4] = {eLog1, eLog0, eLog0, eLogZ};

// The notifier is optional; without one a violation only prints its message.
void vprTchkBase::mNotifyViolation() {
    if (mNotifier != nullptr)
        mNotifier->mScheduleVariable(0.0, vdtLogic(smNotifierTable[mNotifier->mValue]));
}

// Stores the description of the check and then creates a process for each event, with the check
// itself as argument. The fields are filled first because those processes work on them. If the
// first process cannot be created, the second is not tried and the result is 0.
short vprTchkBase::mBind(vprModule *inModule, long inLine, const char *inDataName,
                         short inDataIndex, short inDataEdge, vprTchkCondition inDataCondition,
                         const char *inRefName, short inRefIndex, short inRefEdge,
                         vprTchkCondition inRefCondition, vprSignal<vdtLogic> *inNotifier,
                         T_Z3AVCbHandle inDataEvent, T_Z3AVCbHandle inRefEvent, bool inRefFirst) {
    mModule = inModule;
    mLine = inLine;
    mDataName = inDataName;
    mDataCondition = inDataCondition;
    mDataEdge = inDataEdge;
    mRefName = inRefName;
    mRefCondition = inRefCondition;
    mRefEdge = inRefEdge;
    mNotifier = inNotifier;
    auto data = [&] {
        // No data event is a valid case, used by $period, and counts as success.
        return inDataEvent == nullptr || Z3AV_InstantiateProcess(inDataIndex, this, inDataEvent);
    };
    auto reference = [&] { return Z3AV_InstantiateProcess(inRefIndex, this, inRefEvent) != 0; };
    return inRefFirst ? reference() && data() : data() && reference();
}

// After time zero a check may always run. At time zero it runs only for callers that ask for it,
// and only if the stamp lies no more than kEps before now.
bool vprTchkBase::mMayCheck(bool inAtZero) const {
    return sNow() != 0.0 || (inAtZero && sNow() - mStampTime <= kEps);
}

// The checked time is the distance from the stamp to now, whichever event stamped. A data stamp at
// 1 ns and a reference now at 1.5 ns against a limit of 1 ns give "checked: 0.5 ns, limit: 1 ns".
void vprTchkBase::mViolation(const char *inCheck, double inDataTime, double inRefTime,
                             double inLimit) {
    std::string line = std::string(inCheck) + ": " + sEdgeWord(mDataEdge) + " " +
                       sLastName(mDataName) + ": " + sTime(inDataTime) + " ns, " +
                       sEdgeWord(mRefEdge) + " " + sLastName(mRefName) + ": " + sTime(inRefTime) +
                       " ns, checked: " + sTime(sNow() - mStampTime) +
                       " ns, limit: " + sTime(inLimit) + " ns\n";
    mReport(line.c_str());
}

// For checks on a single signal: the stamp and now are the two ends of the pulse or period, so one
// name with two times is enough.
void vprTchkBase::mPulseViolation(const char *inCheck, double inLimit) {
    std::string line = std::string(inCheck) + ": " + sEdgeWord(mRefEdge) + " " +
                       sLastName(mRefName) + ": " + sTime(mStampTime) + " ns / " + sTime(sNow()) +
                       " ns, checked: " + sTime(sNow() - mStampTime) +
                       " ns, limit: " + sTime(inLimit) + " ns\n";
    mReport(line.c_str());
}

// The reports of all the checks end here, so the notifier is scheduled once for each violation
// reported.
void vprTchkBase::mReport(const char *inLine) {
    KORVA_VERILOG_Message(
        "** %s(%ld):\n",
        mModule != nullptr && mModule->mFileName != nullptr ? mModule->mFileName : "", mLine);
    KORVA_VERILOG_Message("Timing check violation in: %s\n",
                          mModule != nullptr ? mModule->mInstanceName : "");
    KORVA_VERILOG_Message("%s", inLine);
    mNotifyViolation();
}

// ---- $setup ----

short vprTchkSetup::mElaborate(vprModule *inModule, long inLine, const char *inDataName,
                               short inDataIndex, short inDataEdge,
                               vprTchkCondition inDataCondition, const char *inRefName,
                               short inRefIndex, short inRefEdge, vprTchkCondition inRefCondition,
                               double inLimit, vprSignal<vdtLogic> *inNotifier) {
    mLimit = inLimit;
    return mBind(inModule, inLine, inDataName, inDataIndex, inDataEdge, inDataCondition, inRefName,
                 inRefIndex, inRefEdge, inRefCondition, inNotifier, smComputeDataEvent,
                 smComputeRefEvent, false);
}

// The reference edge checks the latest data stamp. With a limit of 2 ns and data at 10 ns, an edge
// at 11 ns is a violation and one at 12 ns is not, as meeting the limit exactly passes.
int16_t vprTchkSetup::smComputeRefEvent(void *inCheck) {
    return sOnEvent<vprTchkSetup>(inCheck, true, [](vprTchkSetup &ioCheck) {
        if (ioCheck.mMayCheck(false) && ioCheck.mLimit - (sNow() - ioCheck.mStampTime) > kEps)
            ioCheck.mViolation("$setup", ioCheck.mStampTime, sNow(), ioCheck.mLimit);
    });
}

// A later data event overwrites the stamp, so only the change nearest the reference edge counts.
int16_t vprTchkSetup::smComputeDataEvent(void *inCheck) {
    return sOnEvent<vprTchkSetup>(inCheck, false,
                                  [](vprTchkSetup &ioCheck) { ioCheck.mSetStampTime(); });
}

// ---- $hold, $recovery, $skew ----

short vprTchkAfterRef::mBind(vprModule *inModule, long inLine, const char *inRefName,
                             short inRefIndex, short inRefEdge, vprTchkCondition inRefCondition,
                             const char *inDataName, short inDataIndex, short inDataEdge,
                             vprTchkCondition inDataCondition, double inLimit,
                             vprSignal<vdtLogic> *inNotifier, T_Z3AVCbHandle inDataEvent,
                             T_Z3AVCbHandle inRefEvent) {
    mLimit = inLimit;
    // This class takes the reference before the data, and the base takes the data first, so the
    // groups change places here.
    return vprTchkBase::mBind(inModule, inLine, inDataName, inDataIndex, inDataEdge,
                              inDataCondition, inRefName, inRefIndex, inRefEdge, inRefCondition,
                              inNotifier, inDataEvent, inRefEvent, false);
}

// The reverse of $setup: the reference event stamps, and the data event checks in smCheck.
int16_t vprTchkAfterRef::smStamp(void *inCheck) {
    return sOnEvent<vprTchkAfterRef>(inCheck, true,
                                     [](vprTchkAfterRef &ioCheck) { ioCheck.mSetStampTime(); });
}

int16_t vprTchkAfterRef::smCheck(void *inCheck, vprAfterRefRule inRule) {
    // Indexed by the rule, so the order must match the values of vprAfterRefRule.
    static const char *const names[3] = {"$hold", "$recovery", "$skew"};
    auto check = [inRule](vprTchkAfterRef &ioCheck) {
        double now = sNow();
        double stamp = ioCheck.mStampTime;
        // $skew objects to data that comes too late, the other two to data that comes too early.
        // With a limit of 2 ns and the reference at 10 ns, data at 11 ns breaks $hold but not
        // $skew, and data at 13 ns the reverse. Only $skew tests for a missing stamp explicitly
        // and may check at time zero.
        bool violated = inRule == vprSkewRule ? stamp != smNoStamp && ioCheck.mMayCheck(true) &&
                                                    (now - stamp) - ioCheck.mLimit > kEps
                                              : ioCheck.mMayCheck(false) && stamp - now < kEps &&
                                                    stamp + ioCheck.mLimit - now > kEps;
        if (violated)
            ioCheck.mViolation(names[inRule], now, stamp, ioCheck.mLimit);
    };
    return sOnEvent<vprTchkAfterRef>(inCheck, false, check);
}

// ---- $setuphold ----

short vprTchkSetuphold::mElaborate(vprModule *inModule, long inLine, const char *inRefName,
                                   short inRefIndex, short inRefEdge,
                                   vprTchkCondition inRefCondition, const char *inDataName,
                                   short inDataIndex, short inDataEdge,
                                   vprTchkCondition inDataCondition, double inSetupLimit,
                                   double inHoldLimit, vprSignal<vdtLogic> *inNotifier) {
    mSetupLimit = inSetupLimit;
    mHoldLimit = inHoldLimit;
    // Either limit may be negative, but together they must span at least one tick of the
    // precision: setup 2 ns with hold -2 ns is reported. The check is bound all the same.
    if (inModule != nullptr &&
        pow(10.0, -inModule->mTimeScale.mGetPrecision()) - (inSetupLimit + inHoldLimit) > kEps)
        KORVA_VERILOG_Error("$setuphold: (setup limit + hold limit) < simulation unit of "
                            "precision\n");
    return mBind(inModule, inLine, inDataName, inDataIndex, inDataEdge, inDataCondition, inRefName,
                 inRefIndex, inRefEdge, inRefCondition, inNotifier, smComputeDataEvent,
                 smComputeRefEvent, false);
}

namespace {

// The first event of a pair stamps; the second (true) checks.
bool sSecondOfPair(vprTchkSetuphold &ioCheck) {
    // The flag flips with each accepted event, data or reference alike: the first stamps, the
    // second checks and clears it, and the third stamps afresh.
    ioCheck.mStamped = !ioCheck.mStamped;
    if (ioCheck.mStamped)
        ioCheck.mSetStampTime();
    return !ioCheck.mStamped;
}

} // namespace

// Reached as the second of a pair, the reference event tests the setup side against the stamp.
int16_t vprTchkSetuphold::smComputeRefEvent(void *inCheck) {
    return sOnEvent<vprTchkSetuphold>(inCheck, true, [](vprTchkSetuphold &ioCheck) {
        if (!sSecondOfPair(ioCheck))
            return;
        double now = sNow();
        // A negative hold limit moves the reference point later. With setup 3 ns, the reference at
        // 10 ns and a stamp at 7.5 ns, a positive hold gives a violation, as 7.5 is after 7; hold
        // -1 ns moves the bound to 8 and gives none.
        double reference = ioCheck.mHoldLimit > 0 ? now : now - ioCheck.mHoldLimit;
        if (ioCheck.mMayCheck(false) &&
            ioCheck.mStampTime - (reference - ioCheck.mSetupLimit) > kEps)
            ioCheck.mViolation("$setup", ioCheck.mStampTime, now, ioCheck.mSetupLimit);
    });
}

int16_t vprTchkSetuphold::smComputeDataEvent(void *inCheck) {
    return sOnEvent<vprTchkSetuphold>(inCheck, false, [](vprTchkSetuphold &ioCheck) {
        if (!sSecondOfPair(ioCheck))
            return;
        double now = sNow();
        // A negative setup limit shifts the data time back. With setup -1 ns, hold 3 ns and the
        // reference at 10 ns, data at 10.5 ns counts as 9.5 and passes, while data at 12 ns counts
        // as 11 and violates the hold.
        double data = ioCheck.mSetupLimit > 0 ? now : now + ioCheck.mSetupLimit;
        if (ioCheck.mMayCheck(false) && ioCheck.mStampTime - data < kEps &&
            ioCheck.mStampTime + ioCheck.mHoldLimit - data > kEps)
            ioCheck.mViolation("$hold", now, ioCheck.mStampTime, ioCheck.mHoldLimit);
    });
}

// ---- $period ----

short vprTchkPeriod::mElaborate(vprModule *inModule, long inLine, const char *inRefName,
                                short inRefIndex, short inRefEdge, vprTchkCondition inRefCondition,
                                double inLimit, vprSignal<vdtLogic> *inNotifier) {
    mLimit = inLimit;
    // A period has one signal, so its description fills the data places too, and the null data
    // event keeps a second process from being made.
    return mBind(inModule, inLine, inRefName, inRefIndex, inRefEdge, nullptr, inRefName, inRefIndex,
                 inRefEdge, inRefCondition, inNotifier, nullptr, smComputeRefEvent, false);
}

int16_t vprTchkPeriod::smComputeRefEvent(void *inCheck) {
    // Every pair of consecutive reference edges is a period.
    return sOnEvent<vprTchkPeriod>(inCheck, true, [](vprTchkPeriod &ioCheck) {
        // The first edge has no predecessor to measure from and only stamps. With a limit of 10
        // ns, edges at 5 and 12 ns are 7 ns apart and are reported.
        if (ioCheck.mStamped && ioCheck.mMayCheck(true) &&
            sNow() - ioCheck.mStampTime < ioCheck.mLimit - kEps)
            ioCheck.mPulseViolation("$period", ioCheck.mLimit);
        // Done whether or not there was a violation, so that the next period is measured from this
        // edge.
        ioCheck.mSetStampTime();
        ioCheck.mStamped = true;
    });
}

// ---- $width ----

short vprTchkWidth::mElaborate(vprModule *inModule, long inLine, const char *inRefName,
                               short inRefIndex, short inRefEdge, vprTchkCondition inRefCondition,
                               const char *inDataName, short, short inDataEdge,
                               vprTchkCondition inDataCondition, double inLimit, double inThreshold,
                               vprSignal<vdtLogic> *inNotifier) {
    mLimit = inLimit;
    mThreshold = inThreshold;
    // Both processes get the reference index, since the two ends of a pulse lie on the same
    // signal; the data index passed in is ignored.
    return mBind(inModule, inLine, inDataName, inRefIndex, inDataEdge, inDataCondition, inRefName,
                 inRefIndex, inRefEdge, inRefCondition, inNotifier, smComputeDataEvent,
                 smComputeRefEvent, true);
}

// The leading edge of the pulse stamps, and the trailing edge measures from there.
int16_t vprTchkWidth::smComputeRefEvent(void *inCheck) {
    return sOnEvent<vprTchkWidth>(inCheck, true,
                                  [](vprTchkWidth &ioCheck) { ioCheck.mSetStampTime(); });
}

int16_t vprTchkWidth::smComputeDataEvent(void *inCheck) {
    return sOnEvent<vprTchkWidth>(inCheck, false, [](vprTchkWidth &ioCheck) {
        double width = sNow() - ioCheck.mStampTime;
        // Only widths between threshold and limit are violations. With threshold 1 ns and limit 5
        // ns, a pulse of 0.5 ns is ignored as a glitch, 3 ns is reported and 5 ns passes.
        if (ioCheck.mMayCheck(true) && width - ioCheck.mThreshold > kEps &&
            ioCheck.mLimit - width > kEps)
            ioCheck.mPulseViolation("$width", ioCheck.mLimit);
    });
}

// ---- $nochange ----

short vprTchkNochange::mElaborate(vprModule *inModule, long inLine, const char *inRefName,
                                  short inRefIndex, short inRefEdge,
                                  vprTchkCondition inRefCondition, const char *inDataName,
                                  short inDataIndex, short inDataEdge,
                                  vprTchkCondition inDataCondition, double inStartOffset,
                                  double inEndOffset, vprSignal<vdtLogic> *inNotifier) {
    mStartOffset = inStartOffset;
    mEndOffset = inEndOffset;
    // The reference edge given opens the window; the expected edge then changes at every reference
    // event.
    mExpectedRefEdge = inRefEdge;
    mFirstRefEdge = inRefEdge;
    return mBind(inModule, inLine, inDataName, inDataIndex, inDataEdge, inDataCondition, inRefName,
                 inRefIndex, inRefEdge, inRefCondition, inNotifier, smComputeDataEvent,
                 smComputeRefEvent, true);
}

namespace {

// The line carries no times, so it is built here and passed to mReport directly rather than
// through mViolation.
void sNochangeViolation(vprTchkNochange &ioCheck) {
    std::string line = std::string("$nochange: ") + sEdgeWord(ioCheck.mRefEdge) + " " +
                       sLastName(ioCheck.mRefName) + ", " + sEdgeWord(ioCheck.mDataEdge) + " " +
                       sLastName(ioCheck.mDataName) + "\n";
    ioCheck.mReport(line.c_str());
}

} // namespace

// Reference events open and close the window in turn. One at time zero is dropped before the turn
// changes, so it does not open a window.
int16_t vprTchkNochange::smComputeRefEvent(void *inCheck) {
    return sOnEvent<vprTchkNochange>(inCheck, true, [](vprTchkNochange &ioCheck) {
        double now = sNow();
        if (now == 0.0)
            return;
        if (!ioCheck.mInWindow) {
            ioCheck.mInWindow = true;
            // A positive start offset puts the start ahead of the edge, so data that has already
            // changed must be judged now: with offset 2 ns and the edge at 10 ns, a stamp at 9 ns
            // lies after 8 and is a violation.
            if (ioCheck.mStartOffset > 0 && now - ioCheck.mStartOffset < ioCheck.mStampTime)
                sNochangeViolation(ioCheck);
        } else {
            ioCheck.mInWindow = false;
            // An end offset of zero or less puts the end at or ahead of this edge. For a window
            // opened at 10 ns and closed at 20 ns with start offset 0 and end offset -2 ns, a
            // stamp at 15 ns is a violation and one at 19 ns is not.
            if (ioCheck.mEndOffset <= 0 && now + ioCheck.mEndOffset > ioCheck.mStampTime &&
                ioCheck.mRefTime - ioCheck.mStartOffset < ioCheck.mStampTime)
                sNochangeViolation(ioCheck);
        }
        ioCheck.mExpectedRefEdge = ioCheck.mExpectedRefEdge == vpiPosedge ? vpiNegedge : vpiPosedge;
        // Holds the opening edge while the window is open and the closing edge afterwards; the
        // data event relies on both meanings. It must be set after the closing test above, which
        // still needs the opening edge.
        ioCheck.mRefTime = now;
    });
}

int16_t vprTchkNochange::smComputeDataEvent(void *inCheck) {
    return sOnEvent<vprTchkNochange>(inCheck, false, [](vprTchkNochange &ioCheck) {
        double now = sNow();
        if (now == 0.0)
            return;
        if (ioCheck.mInWindow) {
            // With a negative end offset it is not yet known whether the change falls inside, so
            // it is stamped for the closing edge to judge.
            if (ioCheck.mStartOffset > 0 || ioCheck.mEndOffset < 0)
                ioCheck.mSetStampTime();
            else if (ioCheck.mRefTime - ioCheck.mStartOffset < now)
                sNochangeViolation(ioCheck);
        } else if (ioCheck.mEndOffset <= 0) {
            // Kept for the next opening edge, which compares it with its start offset.
            ioCheck.mSetStampTime();
        } else if (ioCheck.mRefTime + ioCheck.mEndOffset > now) {
            sNochangeViolation(ioCheck);
        }
    });
}
