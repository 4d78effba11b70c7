#include "models/exp/exp.h"

#include <cmath>

#include "korva/analyses.h"
#include "korva/messages.h"

void T_Exponential::setDefaults() {
    double step = KORVA_GetTransientDisplayStep();
    mTd1 = 0.0;
    mTd2 = step;
    mTau1 = step;
    mTau2 = step;
}

// The line gives TD1, TAU1, TD2, TAU2 in this order; a TD2 left off follows TD1.
bool T_Exponential::readValues(T_SourceLine &ioLine) {
    if (!source_ReadRequired(ioLine, "v1", &mV1) || !source_ReadRequired(ioLine, "v2", &mV2))
        return false;
    double *const optional[] = {&mTd1, &mTau1, &mTd2, &mTau2};
    int taken = source_TakeValues(ioLine, optional, 4);
    mTau1Given = taken >= 2;
    mTd2Given = taken >= 3;
    mTau2Given = taken >= 4;
    if (taken >= 1 && !mTd2Given)
        mTd2 += mTd1;
    return true;
}

// A TD2 before TD1 is dropped: it follows TD1 and the display step from then on, as one left
// off the line does.
void T_Exponential::finishLine(T_SourceLine &ioLine) {
    double step = KORVA_GetTransientDisplayStep();
    if (mTd1 > mTd2) {
        if (KORVA_TypedWarning(
                WARNING_DEVGEO,
                "Source %s: Delay time TD2 lower than TD1 (TD1 = %ss < TD2 = %ss),\n",
                ioLine.mInstance->mName, T_Engineering(mTd1).mText, T_Engineering(mTd2).mText))
            KORVA_Message("  TD2 should be higher than TD1, TD2 is set to %ss\n",
                          T_Engineering(mTd1 + step).mText);
        mTd2 = mTd1 + step;
        mTd2Given = 0;
    }
    if (!ioLine.mDcGiven)
        ioLine.mValues->mDcGiven = value(*ioLine.mValues, 0.0);
}

void T_Exponential::init(const T_DeviceInstance &) {
    double step = KORVA_GetTransientDisplayStep();
    if (!mTd2Given)
        mTd2 = step + mTd1;
    if (!mTau1Given)
        mTau1 = step;
    if (!mTau2Given)
        mTau2 = step;
}

double T_Exponential::value(const T_SourceValues &, double inTime) const {
    double result = mV1;
    if (inTime > mTd1)
        result += (mV2 - mV1) * (1.0 - std::exp(-(inTime - mTd1) / mTau1));
    if (inTime > mTd2)
        result += (mV1 - mV2) * (1.0 - std::exp(-(inTime - mTd2) / mTau2));
    return result;
}

// The two delays are the corners.
int16_t T_Exponential::breakTime(double inTime, double *ioBreak, int16_t *outFlag) const {
    *outFlag = 1;
    if (mTd1 > 0.0 && mTd1 - inTime > kBreakMargin) {
        *ioBreak = mTd1;
        return 1;
    }
    if (mTd2 > 0.0 && mTd2 - inTime > kBreakMargin) {
        *ioBreak = mTd2;
        return 1;
    }
    return 0;
}
