/*
 * Turns the numbers of a source line into an amplitude-modulated sine, its value at a given time
 * and its step hints. readValues fills the fields, finishLine then uses the waveform at time 0
 * where the line gave no DC value, and init supplies a modulation frequency if no line was read.
 * After that, value and breakTime only read the fields.
 */
#include "models/am/am.h"

#include <cmath>

#include "korva/analyses.h"
#include "korva/messages.h"
#include "korva/params.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

// The line order is SA OC FM FC [TD].
bool T_Am::readValues(T_SourceLine &ioLine) {
    if (!source_ReadRequired(ioLine, "signal amplitude", &mSa) ||
        !source_ReadRequired(ioLine, "offset constant", &mOc) ||
        !source_ReadRequired(ioLine, "modulation frequency", &mFm) ||
        !source_ReadRequired(ioLine, "carrier frequency", &mFc))
        return false;
    mFmGiven = 1;
    // Fetched before source_TakeValue, so that the error message can still show the delay as it
    // was written.
    const T_ParamValue *delay = source_Current(ioLine);
    // The negated comparison rejects NaN as well as a negative delay.
    if (source_TakeValue(ioLine, &mTd) && !(mTd >= 0.0)) {
        KORVA_Error("%s: expected positive delay time value (found %s instead)\n",
                    ioLine.mInstance->mName, KORVA_ParamGetDisplayString(delay));
        return false;
    }
    return true;
}

void T_Am::finishLine(T_SourceLine &ioLine) {
    if (!ioLine.mDcGiven)
        ioLine.mValues->mDcGiven = value(*ioLine.mValues, 0.0);
}

// Only an instance made without a line lacks FM.
void T_Am::init(const T_DeviceInstance &) {
    if (mFmGiven)
        return;
    // One modulation period then spans the whole transient; without a duration FM is 0, which also
    // avoids the division by zero.
    double duration = KORVA_GetTransientDuration();
    mFm = duration > 0.0 ? 1.0 / duration : 0.0;
}

double T_Am::value(const T_SourceValues &, double inTime) const {
    double elapsed = inTime - mTd;
    return mSa * (mOc + std::sin(kTwoPi * mFm * elapsed)) * std::sin(kTwoPi * mFc * elapsed);
}

int16_t T_Am::breakTime(double inTime, double *ioBreak, int16_t *outFlag) const {
    *outFlag = 1;
    return source_QuarterPeriodBreak(mFc, mTd, inTime, ioBreak) ? 1 : 0;
}
