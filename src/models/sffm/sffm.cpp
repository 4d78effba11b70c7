/*
 * Evaluates a carrier whose phase is itself modulated by a sine. readValues notes which
 * frequencies the line gave, init fills in the others at each InitInstance, and value uses the
 * fields as they stand, so init has to run before it.
 */
#include "models/sffm/sffm.h"

#include <cmath>

#include "korva/analyses.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

bool T_Sffm::readValues(T_SourceLine &ioLine) {
    if (!source_ReadRequired(ioLine, "vo", &mVo) || !source_ReadRequired(ioLine, "va", &mVa))
        return false;
    double *const optional[] = {&mFc, &mMdi, &mFs};
    int taken = source_TakeValues(ioLine, optional, 3);
    // Values are positional, so the count tells which were given: two taken means FC and MDI, not
    // FS.
    mFcGiven = taken >= 1;
    mFsGiven = taken >= 3;
    return true;
}

void T_Sffm::finishLine(T_SourceLine &ioLine) {
    if (!ioLine.mDcGiven)
        ioLine.mValues->mDcGiven = mVo;
}

// The defaults follow the duration of the run, not the one known when the line was read.
void T_Sffm::init(const T_DeviceInstance &) {
    double duration = KORVA_GetTransientDuration();
    double frequency = duration > 0.0 ? 1.0 / duration : 0.0;
    if (!mFcGiven)
        mFc = frequency;
    if (!mFsGiven)
        mFs = frequency;
}

double T_Sffm::value(const T_SourceValues &, double inTime) const {
    return mVo + mVa * std::sin(kTwoPi * mFc * inTime + mMdi * std::sin(kTwoPi * mFs * inTime));
}
