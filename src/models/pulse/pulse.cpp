/*
 * Turns the numbers of a source line into a repeating trapezoid and gives its value and its next
 * corner at a time. The line is read first, with a note of which timings it gave; init then fills
 * in the others from the transient settings and corrects values out of range with a warning. After
 * that, value and breakTime work from the same members and keep no state between calls, so they
 * may be asked for times in any order. A form can also replace the numbers: check refuses what
 * init would correct, and apply copies without testing, so check has to come first.
 */
#include "models/pulse/pulse.h"

#include <cmath>
#include <initializer_list>

#include "korva/analyses.h"
#include "korva/messages.h"

bool T_Pulse::readValues(T_SourceLine &ioLine) {
    if (!source_ReadRequired(ioLine, "v1", &mV1) || !source_ReadRequired(ioLine, "v2", &mV2))
        return false;
    // The optional values are positional, so the number taken tells which were given; this order
    // must match the thresholds below. With TD and TR on the line, taken is 2, and TF, PW and PER
    // are left to init. TD has no flag because init does not fill it in from the transient
    // settings.
    double *const optional[] = {&mTd, &mTr, &mTf, &mPw, &mPer};
    int taken = source_TakeValues(ioLine, optional, 5);
    mTrGiven = taken >= 2;
    mTfGiven = taken >= 3;
    mPwGiven = taken >= 4;
    mPerGiven = taken >= 5;
    return true;
}

void T_Pulse::finishLine(T_SourceLine &ioLine) {
    // Without a DC value on the line, V1 serves as one, so readValues must have run before.
    if (!ioLine.mDcGiven)
        ioLine.mValues->mDcGiven = mV1;
}

void T_Pulse::init(const T_DeviceInstance &inHead) {
    double step = KORVA_GetTransientDisplayStep();
    double duration = KORVA_GetTransientDuration();
    double minimum = KORVA_GetTransientMinimumTimestep();
    // Defaults are set before the range checks, so they are corrected too: a display step below
    // the minimum time step is raised to it.
    if (!mTrGiven)
        mTr = step;
    if (!mTfGiven)
        mTf = step;
    if (!mPwGiven)
        mPw = duration;
    if (!mPerGiven)
        mPer = duration;
    const char *name = inHead.mName;
    // The tests are written as a negated comparison so that a value that is not a number is also
    // replaced.
    if (!(mTd >= 0.0)) {
        KORVA_TypedWarning(WARNING_DEVGEO,
                           "Source %s: Delay time lower than 0.0s (TD = %ss), set to 0.0s\n", name,
                           T_Engineering(mTd).mText);
        mTd = 0.0;
    }
    if (!(mTr >= minimum)) {
        KORVA_TypedWarning(WARNING_DEVGEO,
                           "Source %s: Rise time lower than the minimum time step (TR = %ss), set "
                           "to the minimum time step %ss\n",
                           name, T_Engineering(mTr).mText, T_Engineering(minimum).mText);
        mTr = minimum;
    }
    if (!(mTf >= minimum)) {
        KORVA_TypedWarning(WARNING_DEVGEO,
                           inHead.mKind == DEVICE_I
                               ? "Source %s: Fall time lower than he minimum time step (TF = %ss), "
                                 "set to the minimum time step %ss\n"
                               : "Source %s: Fall time lower than the minimum time step (TF = "
                                 "%ss), set to the minimum time step %ss\n",
                           name, T_Engineering(mTf).mText, T_Engineering(minimum).mText);
        mTf = minimum;
    }
    if (!(mPw >= 0.0)) {
        KORVA_TypedWarning(WARNING_DEVGEO,
                           "Source %s: Pulse width lower than 0.0s (PW = %ss), set to 0.0s\n", name,
                           T_Engineering(mPw).mText);
        mPw = 0.0;
    }
    if (!(mPer >= 0.0)) {
        KORVA_TypedWarning(WARNING_DEVGEO,
                           "Source %s: Pulse repetition period lower than 0.0s (PER = %ss), set to "
                           "the transient time duration %ss\n",
                           name, T_Engineering(mPer).mText, T_Engineering(duration).mText);
        mPer = duration;
    }
    // A period equal to the transient duration is exempt, since the defaults always exceed it:
    // with a duration of 100, PW = 100 and TR = TF = 1, the sum is 102. A period of 0 passes the
    // test above but is replaced here when the sum is positive.
    if (mPer != duration && mPer < mTr + mTf + mPw) {
        if (KORVA_TypedWarning(WARNING_DEVGEO,
                               "Source %s: Pulse repetition period (PER = %ss) < Pulse width + "
                               "Fall time + Rise time (PW + TF + TR = %ss)\n",
                               name, T_Engineering(mPer).mText,
                               T_Engineering(mPw + mTf + mTr).mText))
            KORVA_Message("  Pulse repetition period should be higher than Pulse width + Fall "
                          "time + Rise time, set to the transient time duration %ss\n",
                          T_Engineering(duration).mText);
        mPer = duration;
    }
}

double T_Pulse::value(const T_SourceValues &, double inTime) const {
    if (!(inTime > mTd))
        return mV1;
    // Whole periods come off only beyond the first: the end of a period still belongs to it,
    // so that a pulse as long as its period (the defaults) holds up to the end of the run.
    double elapsed = inTime - mTd;
    // With PER = 10, an elapsed time of 10 stays 10, 25 becomes 5, and 20 becomes 0, the start of
    // a rise.
    if (mPer > 0.0 && elapsed > mPer)
        elapsed -= mPer * std::trunc(elapsed / mPer);
    // With V1 = 0, V2 = 5 and TR = 2, an elapsed time of 1 gives 2.5. A zero rise time can still
    // get here with an elapsed time of 0, hence the guard on the division.
    if (elapsed <= mTr)
        return mTr > 0.0 ? mV1 + elapsed * (mV2 - mV1) / mTr : mV1;
    if (elapsed <= mTr + mPw)
        return mV2;
    // No guard is needed for TF = 0: the limit is then the same as in the test before, which has
    // already failed.
    if (elapsed <= mTr + mPw + mTf)
        return mV2 + (elapsed - mTr - mPw) * (mV1 - mV2) / mTf;
    return mV1;
}

// The next corner: the delay, then those of the present period.
int16_t T_Pulse::breakTime(double inTime, double *ioBreak, int16_t *outFlag) const {
    *outFlag = 1;
    if (mTd - inTime > kBreakMargin) {
        *ioBreak = mTd;
        return 1;
    }
    double base = mTd;
    // Start of the present period. Just before the delay, the small negative quotient truncates to
    // 0 and the base stays at TD.
    if (mPer > 0.0)
        base += mPer * std::trunc((inTime - mTd) / mPer);
    // The first corner beyond the margin wins; nearer ones count as reached, so they are not
    // returned again. With TD = 0, TR = 1, PW = 3, TF = 1 and PER = 10, time 12 has base 10 and
    // gets 14. If even the start of the next period is too near, the end of its rise is returned.
    for (double corner : {base + mTr, base + mTr + mPw, base + mTr + mPw + mTf, base + mPer}) {
        if (corner - inTime > kBreakMargin) {
            *ioBreak = corner;
            return 1;
        }
    }
    *ioBreak = base + mPer + mTr;
    return 1;
}

bool T_Pulse::get(T_Form &outForm) const {
    // The form receives the values in force, including those init filled in or corrected.
    outForm.mInitial = mV1;
    outForm.mPulsed = mV2;
    outForm.mDelay = mTd;
    outForm.mRise = mTr;
    outForm.mFall = mTf;
    outForm.mWidth = mPw;
    outForm.mPeriod = mPer;
    return true;
}

bool T_Pulse::check(const T_Form &inForm, bool inCurrent, char *outMessage, int32_t inSize) const {
    // Two comparisons instead of an inequality test, so that a value that is not a number is
    // refused as well.
    if (!(inForm.mInitial < inForm.mPulsed || inForm.mInitial > inForm.mPulsed))
        return source_Refuse(outMessage, inSize, "%s",
                             inCurrent ? "I1 and I2 current values must be different"
                                       : "V1 and V2 voltage values must be different");
    if (!(inForm.mDelay >= 0.0))
        return source_Refuse(outMessage, inSize, "Delay %g before change must be positive",
                             inForm.mDelay);
    if (!(inForm.mRise > 0.0))
        return source_Refuse(outMessage, inSize, "Rise time %g must be greater than zero",
                             inForm.mRise);
    if (!(inForm.mFall > 0.0))
        return source_Refuse(outMessage, inSize, "Fall time %g must be greater than zero",
                             inForm.mFall);
    if (!(inForm.mWidth >= 0.0))
        return source_Refuse(outMessage, inSize, "Pulse width %g must be positive", inForm.mWidth);
    // Written so that a period that is not a number is refused too.
    if (!(inForm.mPeriod >= inForm.mRise + inForm.mFall + inForm.mWidth))
        return source_Refuse(outMessage, inSize,
                             "Period %g must be greater than sum of rise time, pulse width and "
                             "fall time",
                             inForm.mPeriod);
    return true;
}

// The given flags stay as the line set them: values the line left off follow the transient
// settings again at the next InitInstance.
bool T_Pulse::apply(const T_Form &inForm, bool, T_SourceValues &, char *, int32_t) {
    // These members are used as they are by value and breakTime until the next init, which is why
    // the form must have passed check.
    mV1 = inForm.mInitial;
    mV2 = inForm.mPulsed;
    mTd = inForm.mDelay;
    mTr = inForm.mRise;
    mTf = inForm.mFall;
    mPw = inForm.mWidth;
    mPer = inForm.mPeriod;
    return true;
}
