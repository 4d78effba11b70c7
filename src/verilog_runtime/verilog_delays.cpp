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

// The delay a transition takes of the rise, fall and turn-off delays; the least of the three
// is the least of fall and turn-off unless rise is below both.
double sDelayOf(int16_t inTransition, double inRise, double inFall, double inTurnOff) {
    switch (sKindOf(inTransition)) {
    case RISE:
        return inRise;
    case FALL:
        return inFall;
    case TURN_OFF:
        return inTurnOff;
    case LEAST: {
        double least = inTurnOff <= inFall ? inTurnOff : inFall;
        return inRise < least ? inRise : least;
    }
    default:
        return 0.0;
    }
}

} // namespace

int16_t vbtMTM::smIsMinTypMax = 1;

double vbtMTM::smBadSelector() {
    vlogrt::internalError("min:typ:max selector outside 0 to 2");
    return 0.0;
}

vbtDelays::~vbtDelays() = default;

double vbtDelays_2::mGetDelay(int16_t inTransition) const {
    // Without a turn-off delay a change to Z takes the lesser of rise and fall.
    double rise = mRise.mGetDelay();
    double fall = mFall.mGetDelay();
    return sDelayOf(inTransition, rise, fall, fall <= rise ? fall : rise);
}

double vbtDelays_3::mGetDelay(int16_t inTransition) const {
    return sDelayOf(inTransition, mRise.mGetDelay(), mFall.mGetDelay(), mTurnOff.mGetDelay());
}
