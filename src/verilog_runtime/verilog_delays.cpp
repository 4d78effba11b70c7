// Delay sets: the delay of each value transition from their rise, fall and turn-off triples.
#include "verilog_delays.hpp"
#include "runtime.h"

namespace {

// What a transition index asks of a set of two or three delays.
enum T_DelayKind { RISE, FALL, TURN_OFF, LEAST, NONE, BAD };

T_DelayKind sKindOf(int16_t inTransition) {
    // 0->1, 1->0, 0->Z, Z->0, Z->1, 1->Z, 0->X, X->0, X->1, 1->X, X->Z, Z->X, (unused), none.
    static const T_DelayKind kinds[14] = {RISE, FALL, TURN_OFF, FALL,     RISE,  TURN_OFF, LEAST,
                                          FALL, RISE, LEAST,    TURN_OFF, LEAST, BAD,      NONE};
    if (inTransition < 0 || inTransition > 13 || kinds[inTransition] == BAD) {
        vlogrt::internalError("delay asked for a transition index that does not exist");
        return BAD;
    }
    return kinds[inTransition];
}

// The fall delay when it is not above the rise delay, else the rise delay.
double sLeast(double inRise, double inFall) {
    return inFall <= inRise ? inFall : inRise;
}

} // namespace

int16_t vbtMTM::smIsMinTypMax = 1;

double vbtMTM::smBadSelector() {
    vlogrt::internalError("min:typ:max selector outside 0 to 2");
    return 0.0;
}

vbtDelays::~vbtDelays() = default;

double vbtDelays_2::mGetDelay(int16_t inTransition) const {
    switch (sKindOf(inTransition)) {
    case RISE:
        return mRise.mGetDelay();
    case FALL:
        return mFall.mGetDelay();
    case TURN_OFF:
    case LEAST:
        return sLeast(mRise.mGetDelay(), mFall.mGetDelay());
    default:
        return 0.0;
    }
}

double vbtDelays_3::mGetDelay(int16_t inTransition) const {
    switch (sKindOf(inTransition)) {
    case RISE:
        return mRise.mGetDelay();
    case FALL:
        return mFall.mGetDelay();
    case TURN_OFF:
        return mTurnOff.mGetDelay();
    case LEAST: {
        double fall = mFall.mGetDelay();
        double turnOff = mTurnOff.mGetDelay();
        double least = turnOff <= fall ? turnOff : fall;
        double rise = mRise.mGetDelay();
        return rise < least ? rise : least;
    }
    default:
        return 0.0;
    }
}
