/*
 * Plays a list of time and value pairs as a source: linear between pairs, held after the last,
 * with an optional delay and an optional repetition. Reading the line builds the list, which the
 * waveform owns until destroy, and the keywords then set the delay and the repetition. During a
 * run, value folds the simulation time back into the list and searches from the cached mSegment;
 * shift moves that index to the accepted time, and breakTime starts its search from it. A form can
 * replace the list through check and then apply, which also resets the index.
 */
#include "models/pwl/pwl.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "korva/messages.h"
#include "korva/params.h"
#include "korva/z3av.h"

namespace {

void setRepeat(T_PieceWise *ioWave, double inRepeat) {
    ioWave->mRepeat = inRepeat;
    // The stretch from inRepeat to the last point is what repeats: a list ending at 10 with a
    // repeat of 4 has a period of 6. The list must be in place before this call. A repeat at or
    // past the end gives a period of 0 or less, which localTime and breakTime treat as no
    // repetition.
    ioWave->mPeriod = ioWave->lastTime() - inRepeat;
}

} // namespace

bool T_PieceWise::readValues(T_SourceLine &ioLine) {
    const char *model = ioLine.mInstance->mModel->mName;
    if (model != nullptr && strcasecmp(model, "PL") == 0)
        mFlags |= kPwlValueFirst;
    bool valueFirst = (mFlags & kPwlValueFirst) != 0;
    const char *order = valueFirst ? "vi ti" : "ti vi";
    const char *name = ioLine.mInstance->mName;
    int32_t values = source_CountValues(ioLine);
    if (values == 0 || values % 2 != 0) {
        KORVA_Error("%s: expected %s pairs (found %d parameters)\n", name, order, values);
        return false;
    }
    int32_t count = values / 2;
    mPairs = static_cast<T_PwlPair *>(calloc(static_cast<size_t>(count), sizeof(T_PwlPair)));
    if (mPairs == nullptr) {
        KORVA_Error("%s: unable to allocate %d %s pairs (out of memory)\n", name, count, order);
        return false;
    }
    // Set only once the array exists, so count and array agree. If a pair is refused below, the
    // array stays with the waveform for destroy to free.
    mCount = count;
    for (int32_t i = 0; i < count; i++) {
        double first = 0.0;
        double second = 0.0;
        source_TakeValue(ioLine, &first);
        source_TakeValue(ioLine, &second);
        T_PwlPair &pair = mPairs[i];
        // Pairs are stored time first whichever order the line uses, so the rest of the code need
        // not look at the flag.
        pair.mTime = valueFirst ? second : first;
        pair.mValue = valueFirst ? first : second;
        if (!(pair.mTime >= 0.0)) {
            KORVA_Error("%s: expected positive ti values (found %e)\n", name, pair.mTime);
            return false;
        }
        // Equal times are a step.
        if (i > 0 && !(pair.mTime >= mPairs[i - 1].mTime)) {
            KORVA_Error("%s: expected increasing ti values (found %e <= %e)\n", name, pair.mTime,
                        mPairs[i - 1].mTime);
            return false;
        }
    }
    return true;
}

// R [value], .REP value, R=value and TD=value; the last of each wins.
bool T_PieceWise::keyword(T_SourceLine &ioLine, const T_ParamValue *inItem, void *ioWaveform) {
    auto *wave = static_cast<T_PieceWise *>(ioWaveform);
    if (skeleton_IsKeyword(inItem, "R")) {
        // The start value of 0.0 stands for R without a number, which repeats the whole list.
        double repeat = 0.0;
        source_TakeValue(ioLine, &repeat);
        setRepeat(wave, repeat);
    } else if (skeleton_IsKeyword(inItem, ".REP")) {
        // This sets the period directly, so it may be longer than the list: with a last point at
        // 10 and a period of 15, the last value is held from 10 to 15.
        if (!source_TakeValue(ioLine, &wave->mPeriod))
            KORVA_TypedWarning(WARNING_DEVPARAM,
                               "%s: expected value for .REP parameter (found '%s')\n",
                               ioLine.mInstance->mName, KORVA_ParamGetDisplayString(inItem));
    } else if (skeleton_Named(inItem, "R")) {
        setRepeat(wave, inItem->mValue);
    } else if (skeleton_Named(inItem, "TD")) {
        wave->mDelay = inItem->mValue;
    } else {
        return false;
    }
    return true;
}

void T_PieceWise::finishLine(T_SourceLine &ioLine) {
    // Reading mPairs[0] relies on readValues having succeeded, which guarantees at least one pair.
    if (!ioLine.mDcGiven)
        ioLine.mValues->mDcGiven = mPairs[0].mValue;
}

void T_PieceWise::destroy() {
    free(mPairs);
    mPairs = nullptr;
    mCount = 0;
}

double T_PieceWise::localTime(double inTime) const {
    double local = inTime - mDelay;
    // The first pass through the list is left alone; only later times are folded. With no delay, a
    // last point at 10, a repeat of 4 and a period of 6, time 12 becomes 6 and time 17 becomes 5.
    if (mPeriod > 0.0 && inTime > mDelay + lastTime())
        local -= mPeriod * std::trunc((inTime - mRepeat - mDelay) / mPeriod);
    return local;
}

// The accepted time moves the cached segment on.
void T_PieceWise::shift() {
    double time = KORVA_SimulationAnalogTime;
    if (!(time > mDelay))
        return;
    double local = localTime(time);
    int32_t i = 0;
    while (i < mCount && mPairs[i].mTime < local)
        i++;
    // This can be mCount when the list has run out; value and breakTime both accept that index.
    mSegment = i;
}

// Before the delay the source holds its DC value; a list that does not start at 0 ramps up
// from 0 at the delay.
double T_PieceWise::value(const T_SourceValues &inValues, double inTime) {
    if (!(inTime > mDelay))
        return inValues.mDc;
    double local = localTime(inTime);
    int32_t i = mSegment;
    // A step back (a rejected time point) searches from the first pair again.
    if (i > 0 && !(local > mPairs[i - 1].mTime))
        i = 0;
    // The strict comparison leaves local above pair i - 1 and not above pair i, so the division
    // below never sees two equal times. At the very time of a step, the value before the step is
    // returned.
    while (i < mCount && local > mPairs[i].mTime)
        i++;
    // A first pair of time 2 and value 6 gives 3 at local time 1. A first time of 0 has no ramp
    // and must not be divided by.
    if (i == 0) {
        const T_PwlPair &first = mPairs[0];
        return first.mTime != 0.0 ? local / first.mTime * first.mValue : first.mValue;
    }
    if (i == mCount)
        return mPairs[mCount - 1].mValue;
    mSegment = i;
    const T_PwlPair &from = mPairs[i - 1];
    const T_PwlPair &to = mPairs[i];
    return from.mValue + (local - from.mTime) / (to.mTime - from.mTime) * (to.mValue - from.mValue);
}

// The delay, then the points of the list in the present repetition. Once the list has run out
// within a repetition, the start of the next one is the next corner: the values jump back to
// the repeated stretch there.
int16_t T_PieceWise::breakTime(double inTime, double *ioBreak, int16_t *outFlag) const {
    *outFlag = 1;
    bool repeats = mPeriod > 0.0 && mDelay >= 0.0;
    // The base is the time at which the repeated stretch starts in the present repetition. With no
    // delay, a repeat of 4 and a period of 6, time 12 has base 10, and a pair at 7 falls at 10 + 7
    // - 4 = 13.
    double base = mDelay + mRepeat;
    if (repeats)
        base += mPeriod * std::trunc((inTime - mDelay - mRepeat) / mPeriod);
    if (mDelay - inTime > kBreakMargin) {
        *ioBreak = mDelay;
        return 1;
    }
    for (int32_t i = mSegment; i < mCount; i++) {
        double point = base + mPairs[i].mTime - mRepeat;
        if (point - inTime > kBreakMargin) {
            *ioBreak = point;
            return 1;
        }
    }
    if (!repeats)
        return 0;
    double restart = base + mPeriod;
    if (restart - inTime > kBreakMargin) {
        *ioBreak = restart;
        return 1;
    }
    // The restart itself is too near, so the search goes on inside the next repetition. Pairs up
    // to mRepeat are left out because they are not played again.
    for (int32_t i = 0; i < mCount; i++) {
        double point = restart + mPairs[i].mTime - mRepeat;
        if (mPairs[i].mTime > mRepeat && point - inTime > kBreakMargin) {
            *ioBreak = point;
            return 1;
        }
    }
    // Zero reports that no corner was found, and *ioBreak is left untouched.
    return 0;
}

bool T_PieceWise::get(T_Form &outForm) const {
    outForm.mRepeat = mRepeat;
    // A form holds either a repeat or a period: with a nonzero repeat the period is given as 0,
    // and apply works it out again from the list.
    outForm.mPeriod = mRepeat != 0.0 ? 0.0 : mPeriod;
    outForm.mDelay = mDelay;
    outForm.mPairCount = mCount;
    // This is a fresh array, separate from mPairs, and it is not freed here; times go in the even
    // places and values in the odd ones.
    outForm.mPairs = static_cast<double *>(calloc(static_cast<size_t>(mCount), 2 * sizeof(double)));
    if (outForm.mPairs == nullptr)
        return false;
    for (int32_t i = 0; i < mCount; i++) {
        outForm.mPairs[2 * i] = mPairs[i].mTime;
        outForm.mPairs[2 * i + 1] = mPairs[i].mValue;
    }
    return true;
}

// A count below 1 is refused like an empty list: nothing is read from such an array.
bool T_PieceWise::check(const T_Form &inForm, bool, char *outMessage, int32_t inSize) const {
    int32_t count = inForm.mPairCount;
    if (count < 1 || inForm.mPairs == nullptr)
        return source_Refuse(outMessage, inSize, "At least one time / value pair is required");
    const double *pairs = inForm.mPairs;
    for (int32_t i = 0; i + 1 < count; i++) {
        if (!(pairs[2 * i] >= 0.0))
            return source_Refuse(outMessage, inSize,
                                 "Time must be positive (pair %d has negative time)\n", i);
        // Stricter than readValues: equal times, a step on the line, are refused here.
        if (!(pairs[2 * i] < pairs[2 * (i + 1)]))
            return source_Refuse(outMessage, inSize,
                                 "Time must be strictly increasing (pair %d has time less than or "
                                 "equal to pair %d)",
                                 i + 1, i);
    }
    double last = pairs[2 * (count - 1)];
    if (inForm.mRepeat != 0.0 && inForm.mRepeat >= last)
        return source_Refuse(outMessage, inSize,
                             "Repeat %g must be less than last pwl time point %g", inForm.mRepeat,
                             last);
    // Without a repeat the whole list is played in each period, so the period has to reach the
    // last point.
    if (inForm.mRepeat == 0.0 && !(inForm.mPeriod >= last))
        return source_Refuse(outMessage, inSize,
                             "Period %g must be greater or equal to last pwl time point %g",
                             inForm.mPeriod, last);
    return true;
}

// The segment index starts again with the new list, which may be shorter than the old one.
bool T_PieceWise::apply(const T_Form &inForm, bool, T_SourceValues &, char *outMessage,
                        int32_t inSize) {
    int32_t count = inForm.mPairCount;
    // The new array is filled before the old one is freed, so a failed allocation leaves the
    // waveform as it was. The count is not tested here; check must have accepted the form.
    auto *pairs = static_cast<T_PwlPair *>(calloc(static_cast<size_t>(count), sizeof(T_PwlPair)));
    if (pairs == nullptr)
        return source_Refuse(outMessage, inSize, "unable to allocate %d time/value pairs", count);
    for (int32_t i = 0; i < count; i++) {
        pairs[i].mTime = inForm.mPairs[2 * i];
        pairs[i].mValue = inForm.mPairs[2 * i + 1];
    }
    free(mPairs);
    mPairs = pairs;
    mCount = count;
    mSegment = 0;
    if (inForm.mRepeat != 0.0) {
        // This must follow the swap of the lists, since the period is worked out from the last
        // time of the new one.
        setRepeat(this, inForm.mRepeat);
    } else {
        mRepeat = 0.0;
        mPeriod = inForm.mPeriod;
    }
    mDelay = inForm.mDelay;
    // The form gives its pairs time first, so the mark for the opposite order is cleared.
    mFlags &= ~kPwlValueFirst;
    return true;
}
