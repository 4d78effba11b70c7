#include "models/sin/sin.h"

#include <cmath>

#include "korva/analyses.h"
#include "korva/messages.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPerTurn = 0.002777777777777778; // 1/360
constexpr double kRadiansPerDegree = 0.017453292519943295;

} // namespace

double T_Sine::initial() const {
    return mVo + mVa * std::sin(mPhase * kRadiansPerDegree);
}

bool T_Sine::readValues(T_SourceLine &ioLine) {
    if (!source_ReadRequired(ioLine, "vo", &mVo) || !source_ReadRequired(ioLine, "va", &mVa))
        return false;
    double *const optional[] = {&mFreq, &mTd, &mTheta, &mPhase};
    mFreqGiven = source_TakeValues(ioLine, optional, 4) >= 1;
    return true;
}

void T_Sine::finishLine(T_SourceLine &ioLine) {
    if (!ioLine.mDcGiven)
        ioLine.mValues->mDcGiven = initial();
    if (!(mTd >= 0.0)) {
        KORVA_TypedWarning(WARNING_DEVGEO,
                           "Source %s: Delay time lower than 0.0s (TD = %ss), set to 0.0s\n",
                           ioLine.mInstance->mName, T_Engineering(mTd).mText);
        mTd = 0.0;
    }
}

// The default frequency follows the transient duration of the run, not the one known when the
// line was read (the .TRAN directive may come later).
void T_Sine::init(const T_DeviceInstance &) {
    if (mFreqGiven)
        return;
    double duration = KORVA_GetTransientDuration();
    mFreq = duration > 0.0 ? 1.0 / duration : 0.0;
}

double T_Sine::value(const T_SourceValues &, double inTime) const {
    if (!(inTime > mTd))
        return initial();
    double elapsed = inTime - mTd;
    return mVo + mVa * std::exp(-mTheta * elapsed) *
                     std::sin(kTwoPi * (mFreq * elapsed + mPhase * kPerTurn));
}

// Quarter periods as step-size hints.
int16_t T_Sine::breakTime(double inTime, double *ioBreak, int16_t *outFlag) const {
    *outFlag = 0;
    return source_QuarterPeriodBreak(mFreq, mTd, inTime, ioBreak) ? 1 : 0;
}

bool T_Sine::get(T_Form &outForm) const {
    outForm.mOffset = mVo;
    outForm.mAmplitude = mVa;
    outForm.mFrequency = mFreq;
    outForm.mDelay = mTd;
    outForm.mTheta = mTheta;
    outForm.mPhase = mPhase;
    return true;
}

// Only the current source checks its frequency.
bool T_Sine::check(const T_Form &inForm, bool inCurrent, char *outMessage, int32_t inSize) const {
    if (inCurrent && !(inForm.mFrequency >= 0.0))
        return source_Refuse(outMessage, inSize, "Frequency %g must be positive",
                             inForm.mFrequency);
    if (!(inForm.mDelay >= 0.0))
        return source_Refuse(outMessage, inSize, "Delay %g must be positive", inForm.mDelay);
    if (!(inForm.mPhase >= 0.0 && inForm.mPhase <= 360.0))
        return source_Refuse(outMessage, inSize, "Phase %g is out of bounds [0-360] degrees",
                             inForm.mPhase);
    return true;
}

// The applied frequency counts as given, so that InitInstance keeps it. The voltage source
// also takes the waveform's value before its delay as its DC value.
bool T_Sine::apply(const T_Form &inForm, bool inCurrent, T_SourceValues &ioValues, char *,
                   int32_t) {
    mVo = inForm.mOffset;
    mVa = inForm.mAmplitude;
    mFreq = inForm.mFrequency;
    mFreqGiven = 1;
    mTd = inForm.mDelay;
    mTheta = inForm.mTheta;
    mPhase = inForm.mPhase;
    if (!inCurrent)
        ioValues.mDcGiven = initial();
    return true;
}
