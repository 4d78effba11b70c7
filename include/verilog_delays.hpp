/* Delays of gates, primitives, continuous assignments and nets: min:typ:max triples, the run's
   selector among them, and the delay sets that give the delay of a value transition. Delays are
   in seconds. */
#ifndef VERILOG_DELAYS_HPP
#define VERILOG_DELAYS_HPP

#include "verilog_dt_basic.hpp"

class VLOGRT_EXPORT vbtMTM {
public:
    double mMin;
    double mTyp;
    double mMax;

    /* 0 minimum, 1 typical, 2 maximum: 1 until the start of a run takes the circuit's. */
    static int16_t smIsMinTypMax;

    vbtMTM() : mMin(0.0), mTyp(0.0), mMax(0.0) {}
    vbtMTM(double inValue) : mMin(inValue), mTyp(inValue), mMax(inValue) {}
    vbtMTM(double inMin, double inTyp, double inMax) : mMin(inMin), mTyp(inTyp), mMax(inMax) {}

    /* The value the selector picks; 0.0 (an internal error) for a selector out of range. */
    double mGetDelay() const {
        switch (smIsMinTypMax) {
        case 0:
            return mMin;
        case 1:
            return mTyp;
        case 2:
            return mMax;
        default:
            return smBadSelector();
        }
    }
    void mSetValue(double inMin, double inTyp, double inMax) {
        mMin = inMin;
        mTyp = inTyp;
        mMax = inMax;
    }

private:
    static double smBadSelector();
};

/* A delay set: the delay of a transition index of vdtLogic::smTransitionTable (13 no change). */
class VLOGRT_EXPORT vbtDelays {
public:
    vbtDelays() = default;
    vbtDelays(const vbtDelays &) = default;
    vbtDelays &operator=(const vbtDelays &) = default;
    virtual ~vbtDelays();
    virtual double mGetDelay(int16_t inTransition) const = 0;
};

/* One delay for every transition, the unchanged value included. */
class VLOGRT_EXPORT vbtDelays_1 : public vbtDelays {
public:
    vbtMTM mDelay;

    vbtDelays_1(const vbtMTM &inDelay) : mDelay(inDelay) {}
    double mGetDelay(int16_t) const override { return mDelay.mGetDelay(); }
};

/* Rise and fall: a change to X or Z takes the lesser of the two; no change takes 0.0. */
class VLOGRT_EXPORT vbtDelays_2 : public vbtDelays {
public:
    vbtMTM mRise;
    vbtMTM mFall;

    vbtDelays_2(const vbtMTM &inRise, const vbtMTM &inFall) : mRise(inRise), mFall(inFall) {}
    double mGetDelay(int16_t inTransition) const override;
};

/* Rise, fall and turn-off: a change to Z takes the turn-off delay, a change to X the least of
   the three; no change takes 0.0. */
class VLOGRT_EXPORT vbtDelays_3 : public vbtDelays {
public:
    vbtMTM mRise;
    vbtMTM mFall;
    vbtMTM mTurnOff;

    vbtDelays_3(const vbtMTM &inRise, const vbtMTM &inFall, const vbtMTM &inTurnOff)
        : mRise(inRise), mFall(inFall), mTurnOff(inTurnOff) {}
    double mGetDelay(int16_t inTransition) const override;
};

#endif
