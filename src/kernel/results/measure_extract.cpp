// The extraction kinds: per point of a measuring pass, the sampling interval is clipped to the
// window, complex values become the measured part, extremes and integrals accumulate and
// crossings, slopes, settling and band entries are searched; at the end of the pass each kind
// computes its value.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kernel/core/runstate.h"
#include "kernel/results/export.h"
#include "kernel/results/measure.h"

namespace {

// The raw values of a wave at the previous (1) and current (2) point, then its part values at
// F and E.
struct T_Pair {
    // Imaginary parts stay zero for real data, so the magnitude of a real wave reduces to its
    // absolute value.
    double mRe1 = 0.0;
    double mIm1 = 0.0;
    double mRe2 = 0.0;
    double mIm2 = 0.0;
    double mY1 = 0.0;
    double mY2 = 0.0;
};

// The interval of one point within the window.
struct T_Interval {
    // F and E coincide at the first point of a pass and when both ends are clipped to the same
    // limit. Code that divides by their difference has to rule that out first.
    double mF;  // clipped previous abscissa
    double mE;  // clipped current abscissa
    double mX1; // unclipped abscissas
    double mX2;
    int mFlagF; // -1 before the window, +1 after it, 0 inside
    int mFlagE;
};

bool isDb(int32_t inPart) {
    return inPart == PART_DB || inPart == PART_DB_COLUMN;
}

// Subtracting the reference column from the signal column gives a differential voltage. The
// subtraction is done on the raw real and imaginary parts, before any magnitude or phase is taken,
// because the magnitude of a difference is not the difference of magnitudes.
void readPointPair(const T_MeasureRun &inRun, T_MeasureWave *ioWave, T_Pair &outPair) {
    // A column of -1 reads as 0, so a wave without a reference node passes through the subtraction
    // unchanged.
    auto read = [&](const double *inValues, int32_t inColumn) {
        return inValues != nullptr && inColumn >= 0 ? inValues[inColumn] : 0.0;
    };
    bool complex = inRun.mDataType == 1;
    int32_t column = ioWave->mColumn;
    int32_t reference = ioWave->mReference;
    outPair.mRe1 = read(inRun.mPrevious, column) - read(inRun.mPrevious, reference);
    outPair.mRe2 = read(inRun.mCurrent, column) - read(inRun.mCurrent, reference);
    outPair.mIm1 =
        complex ? read(inRun.mPreviousImag, column) - read(inRun.mPreviousImag, reference) : 0.0;
    outPair.mIm2 =
        complex ? read(inRun.mCurrentImag, column) - read(inRun.mCurrentImag, reference) : 0.0;
}

// A clipped end takes the values interpolated between the two points at its abscissa.
void clipPair(const T_Interval &inInterval, T_Pair &ioPair) {
    double span = inInterval.mX2 - inInterval.mX1;
    // Equal abscissas, as at the first point, leave nothing to interpolate and would divide by
    // zero below, so the raw values stay.
    if (span == 0.0)
        return;
    // Copies are needed because the first interpolation overwrites values that the second one
    // still uses.
    double re1 = ioPair.mRe1;
    double im1 = ioPair.mIm1;
    double re2 = ioPair.mRe2;
    double im2 = ioPair.mIm2;
    auto at = [&](double inX, double &outRe, double &outIm) {
        // With points at 0 and 4 and a window opening at 1, the weight is 0.25; a real part going
        // from 0 to 8 then becomes 2 at F.
        double weight = (inX - inInterval.mX1) / span;
        outRe = re1 + (re2 - re1) * weight;
        outIm = im1 + (im2 - im1) * weight;
    };
    if (inInterval.mFlagF != 0)
        at(inInterval.mF, ioPair.mRe1, ioPair.mIm1);
    if (inInterval.mFlagE != 0)
        at(inInterval.mE, ioPair.mRe2, ioPair.mIm2);
}

// Turns one complex value into the measured part. The offset matters only to phase and group
// delay, and the real part and columns already in dB fall through to the default.
double partValue(int32_t inPart, double inRe, double inIm, double inOffset) {
    switch (inPart) {
    case PART_MAGNITUDE:
        return sqrt(inRe * inRe + inIm * inIm);
    case PART_DB:
        // The squared magnitude is held at 1e-30 or more, so a zero value gives -300 dB instead of
        // minus infinity.
        return 10.0 * log10(std::max(inRe * inRe + inIm * inIm, 1e-30));
    case PART_IMAGINARY:
        return inIm;
    case PART_PHASE:
    case PART_GROUP_DELAY:
        return output_PhaseDegrees(inRe, inIm) + inOffset;
    default:
        return inRe;
    }
}

// Part values at F and E; phases unwrapped across the negative real axis.
void convertPair(const T_Interval &inInterval, T_MeasureWave *ioWave, T_Pair &ioPair) {
    int32_t part = ioWave->mPart;
    // The offset is taken before unwrapping because F still belongs to the old turn, while E uses
    // the updated offset. For a phase reported within -180 to 180, a step from 174 to -174 with
    // both real parts negative adds 360, so the pair reads 174 and 186.
    double offset = ioWave->mPhaseOffset;
    if ((part == PART_PHASE || part == PART_GROUP_DELAY) && ioPair.mRe1 < 0.0 &&
        ioPair.mRe2 < 0.0) {
        if (ioPair.mIm1 >= 0.0 && ioPair.mIm2 < 0.0)
            ioWave->mPhaseOffset += 360.0;
        else if (ioPair.mIm1 < 0.0 && ioPair.mIm2 >= 0.0)
            ioWave->mPhaseOffset -= 360.0;
    }
    ioPair.mY1 = partValue(part, ioPair.mRe1, ioPair.mIm1, offset);
    ioPair.mY2 = partValue(part, ioPair.mRe2, ioPair.mIm2, ioWave->mPhaseOffset);
    if (part == PART_GROUP_DELAY) {
        double span = inInterval.mE - inInterval.mF;
        // The delay is the negative phase slope in turns per unit of abscissa. A phase falling by
        // 36 degrees over 100 Hz gives 36 / 100 / 360 = 0.001 s. A zero span gives 0.
        double delay = span != 0.0 ? -(ioPair.mY2 - ioPair.mY1) / span / 360.0 : 0.0;
        // A delay belongs to a whole interval, so the preceding interval's delay stands at F and
        // the new one at E. This gives the searches a pair of end values as for other parts.
        ioPair.mY1 = ioWave->mGroupDelay;
        ioPair.mY2 = delay;
        ioWave->mGroupDelay = delay;
    }
}

// Clipping comes before conversion, so an end at the window limit is interpolated as a complex
// value and only then becomes a magnitude or phase. Conversion moves the phase offset and group
// delay kept in the wave, so a wave should pass through here once per point. On false the pair is
// left untouched.
bool pairOf(const T_MeasureRun &inRun, const T_Interval &inInterval, T_MeasureWave *ioWave,
            T_Pair &outPair) {
    if (ioWave == nullptr || ioWave->mColumn < 0)
        return false;
    readPointPair(inRun, ioWave, outPair);
    clipPair(inInterval, outPair);
    convertPair(inInterval, ioWave, outPair);
    return true;
}

// A threshold at F and E: its number, or its wave's values (the current one kept as its number).
void thresholdOf(T_MeasureLevel &ioLevel, const T_Pair *inWave, double &outT1, double &outT2) {
    // A level marked as a wave but passed without a pair falls back to its stored number.
    if (ioLevel.mOption.mMode == MEASURE_WAVE && inWave != nullptr) {
        outT1 = inWave->mY1;
        outT2 = inWave->mY2;
        ioLevel.mOption.mNumber = outT2;
        return;
    }
    outT1 = outT2 = ioLevel.mOption.mNumber;
}

// YL and YH at F and E, into y[0] to y[3].
void levels(T_Measure &ioMeasure, const T_Pair &inLow, const T_Pair &inHigh, double *outY) {
    thresholdOf(ioMeasure.mYL, ioMeasure.mYL.mOption.mMode == MEASURE_WAVE ? &inLow : nullptr,
                outY[0], outY[1]);
    thresholdOf(ioMeasure.mYH, ioMeasure.mYH.mOption.mMode == MEASURE_WAVE ? &inHigh : nullptr,
                outY[2], outY[3]);
}

bool given(const T_MeasureOption &inOption) {
    return inOption.mMode != MEASURE_NOT_GIVEN;
}

// Crossing of (w1, w2) with (t1, t2) over [F, E]: its abscissa and direction.
bool crossing(double inW1, double inW2, double inT1, double inT2, const T_Interval &inInterval,
              double &outX, bool &outUp) {
    double span = inInterval.mE - inInterval.mF;
    // A rise counts when it reaches the threshold at E, a fall when it leaves the threshold at F.
    // A wave passing straight through a sample that lies exactly on the threshold is therefore
    // counted in one of the two neighbouring intervals, not in both.
    bool crossed = (inW1 < inT1 && inT2 <= inW2) || (inW2 < inT2 && inT1 <= inW1);
    if (!crossed || span == 0.0)
        return false;
    double sw = (inW2 - inW1) / span;
    double st = (inT2 - inT1) / span;
    if (sw == st)
        return false;
    // For a wave going from 0 to 4 between F = 2 and E = 4 against a constant threshold of 1, the
    // slopes are 2 and 0 and the crossing lies at 2 + 1 / 2 = 2.5.
    outX = inInterval.mF + (inT1 - inW1) / (sw - st);
    outUp = sw > st;
    return true;
}

bool directionAccepted(int32_t inCross, bool inUp) {
    return inCross == CROSS_ANY || (inCross == CROSS_UP && inUp) ||
           (inCross == CROSS_DOWN && !inUp);
}

// Counts an accepted crossing; true when it is the selected one.
bool select(T_MeasureCount &ioCount) {
    ioCount.mCounter++;
    // With LAST each accepted crossing is selected and the caller overwrites its earlier result,
    // so the final one remains. With a count only the crossing of that number is selected.
    return ioCount.mLast || ioCount.mCounter == ioCount.mCount;
}

// A selected crossing of the pair with the thresholds in the direction asked.
bool selectedCrossing(const T_Pair &inPair, double inT1, double inT2, const T_Interval &inInterval,
                      int32_t inCross, T_MeasureCount &ioCount, double &outX) {
    bool up = false;
    // The order of the conditions matters: select advances the counter, so it must run only for a
    // real crossing in the direction asked. With CROSS_UP, falls do not use up occurrences.
    return crossing(inPair.mY1, inPair.mY2, inT1, inT2, inInterval, outX, up) &&
           directionAccepted(inCross, up) && select(ioCount);
}

double slope(const T_Measure &inMeasure, double inY1, double inY2, double inF, double inE) {
    switch (inMeasure.mXSCALE) {
    case XSCALE_DEC:
        return (inY2 - inY1) / (log10(fabs(inE)) - log10(fabs(inF)));
    case XSCALE_OCT:
        // Multiplying by ln 2 turns the slope per natural log unit into one per octave. A fall of
        // 20 from 100 to 1000 gives -20 per decade and about -6.02 per octave.
        return (inY2 - inY1) * log(2.0) / (log(fabs(inE)) - log(fabs(inF)));
    default:
        return (inY2 - inY1) / (inE - inF);
    }
}

// Distance between two abscissas by the scale; false when it has no value.
bool distance(const T_Measure &inMeasure, double inX, double inX0, double &outDistance) {
    if (inMeasure.mXSCALE == XSCALE_LIN) {
        outDistance = inX - inX0;
        return true;
    }
    // A logarithmic distance needs two nonzero abscissas of the same sign. Equal ones are refused
    // too, whereas the linear scale returns 0 for them.
    if (inX == 0.0 || inX0 == 0.0 || inX == inX0 || (inX > 0.0) != (inX0 > 0.0))
        return false;
    outDistance = inMeasure.mXSCALE == XSCALE_DEC ? log10(fabs(inX)) - log10(fabs(inX0))
                                                  : log(fabs(inX)) - log(fabs(inX0));
    return true;
}

// The end inB is accepted explicitly, so an abscissa on the last point is found, and so is one on
// the zero-width interval of the first point. An abscissa shared by two intervals can match both,
// which is why callers that want the first match also test mValid.
bool within(double inX, double inA, double inB) {
    return (inA <= inX && inX < inB) || (inB <= inX && inX < inA) || inX == inB;
}

double interpolate(double inY1, double inY2, double inF, double inE, double inX) {
    return inE != inF ? inY1 + (inY2 - inY1) * (inX - inF) / (inE - inF) : inY2;
}

// Runs at the first point of each pass. The levels taken from ATYATX in the first pass are stored
// in the options, which are not reset here, so they survive into the second pass.
void resetAccumulators(T_Measure &ioMeasure) {
    T_Measure &m = ioMeasure;
    for (T_MeasureWave *wave :
         {m.mWave, m.mWave2, m.mATY.mWave, m.mYL.mWave, m.mYH.mWave, m.mATY2.mWave})
        if (wave != nullptr) {
            wave->mPhaseOffset = 0.0;
            wave->mGroupDelay = 0.0;
        }
    // Starting from the opposite extremes lets the first measured value replace both.
    m.mMin = DBL_MAX;
    m.mMax = -DBL_MAX;
    m.mXAtMin = m.mXAtMax = 0.0;
    m.mIntegral = m.mIntegralOfSquare = m.mWidth = 0.0;
    m.mValid = 0;
    m.mIntervalSeen = 0;
    m.mFirstCrossingSeen = 0;
    m.mOCCUR.mCounter = 0;
    m.mOCCUR2.mCounter = 0;
}

// The band of SETTLING and TEMPLATE: where the wave last entered it and stayed.
void band(T_Measure &ioMeasure, const T_Pair &inMain, double inLow1, double inLow2, double inHigh1,
          double inHigh2, const T_Interval &inInterval) {
    double y1 = inMain.mY1;
    double y2 = inMain.mY2;
    double x = 0.0;
    bool up = false;
    // Leaving the band discards the entry found before, so what remains at the end of the pass is
    // the last entry after which the wave stayed inside.
    if (y2 < inLow2 || y2 > inHigh2) {
        ioMeasure.mValid = 0;
    } else if (y1 < inLow1 || (y1 == inLow1 && y2 > inLow2)) {
        // For a band of 4.9 to 5.1 and a wave going from 4.8 to 5.0 between 10 and 12, the lower
        // edge is crossed at 10 + 0.1 / 0.1 = 11, which becomes the value.
        if (crossing(y1, y2, inLow1, inLow2, inInterval, x, up)) {
            ioMeasure.mValue = x;
            ioMeasure.mValid = 1;
        }
    } else if (y1 > inHigh1 || (y1 == inHigh1 && y2 < inHigh2)) {
        if (crossing(y1, y2, inHigh1, inHigh2, inInterval, x, up)) {
            ioMeasure.mValue = x;
            ioMeasure.mValid = 1;
        }
    } else if (!ioMeasure.mValid) {
        // The wave is inside at both ends and no entry is on record, as when the window opens with
        // the wave already in the band. The current abscissa then counts as the entry.
        ioMeasure.mValue = inInterval.mE;
        ioMeasure.mValid = 1;
    }
}

// DX between the crossings of two levels of the main wave.
void levelDistance(T_Measure &ioMeasure, const T_Pair &inMain, double inL1, double inL2,
                   double inH1, double inH2, const T_Interval &inInterval) {
    T_Measure &m = ioMeasure;
    double x = 0.0;
    bool up = false;
    // The result tells which level x lies on, and the directions below depend on it. H is tried
    // only when L was not crossed.
    bool low = crossing(inMain.mY1, inMain.mY2, inL1, inL2, inInterval, x, up);
    if (!low && !crossing(inMain.mY1, inMain.mY2, inH1, inH2, inInterval, x, up))
        return;
    auto complete = [&] {
        double d = 0.0;
        // The occurrence count here numbers completed distances, not single crossings. It advances
        // even when the scale gives the distance no value.
        if (select(m.mOCCUR) && distance(m, x, m.mFirstCrossingX, d)) {
            m.mValue = d;
            m.mValid = 1;
        }
    };
    if (m.mCROSS == CROSS_ANY) {
        // In any direction, each crossing closes the distance from the previous one and opens the
        // next. Crossings at 1, 3 and 7 give the distances 2 and 4, so occurrence 2 yields 4.
        if (m.mFirstCrossingSeen)
            complete();
        m.mFirstCrossingX = x;
        m.mFirstCrossingSeen = 1;
        return;
    }
    // Up: L arms on its way up and H completes; down: H arms on its way down and L completes.
    bool arming = m.mCROSS == CROSS_UP ? low && up : !low && !up;
    bool completing = m.mCROSS == CROSS_UP ? !low && up : low && !up;
    if (arming) {
        m.mFirstCrossingX = x;
        m.mFirstCrossingSeen = 1;
    } else if (completing && m.mFirstCrossingSeen) {
        // Disarming first means one arming crossing serves one distance. Any crossing that neither
        // arms nor completes also disarms, so a rise that turns back through L before reaching H
        // is dropped.
        m.mFirstCrossingSeen = 0;
        complete();
    } else {
        m.mFirstCrossingSeen = 0;
    }
}

void measurePoint(T_MeasureRun &ioRun, T_Measure &ioMeasure, double inX) {
    T_Measure &m = ioMeasure;
    if (ioRun.mPoint == 1)
        resetAccumulators(m);
    // The numbers of XMIN and XMAX are used without looking at their modes, so they must hold
    // usable window limits even when the options were not given.
    double start = m.mXMIN.mNumber;
    // With a delay for the second wave the window opens at the earlier of the two starts. The DX
    // case then holds each wave back to its own start.
    if (given(m.mTD2))
        start = std::min(start, m.mTD2.mNumber);
    double end = m.mXMAX.mNumber;
    auto clip = [&](double inValue, double &outClipped) {
        // A point exactly on the end counts as after the window: the interval reaching it is still
        // measured in full, and the one leaving it has both ends flagged and is dropped. For a
        // window of 1 to 3 and points at 0, 2 and 4, the measured intervals are 1 to 2 and 2 to 3.
        if (inValue >= end) {
            outClipped = end;
            return 1;
        }
        if (inValue < start) {
            outClipped = start;
            return -1;
        }
        outClipped = inValue;
        return 0;
    };
    T_Interval interval = {};
    // The first point has no predecessor, so its interval has zero width and adds nothing to the
    // integrals, though its value still enters the extremes.
    interval.mX1 = ioRun.mPoint == 1 ? inX : ioRun.mPreviousX;
    interval.mX2 = inX;
    interval.mFlagE = clip(inX, interval.mE);
    interval.mFlagF = clip(interval.mX1, interval.mF);
    T_Pair main;
    T_Pair second;
    T_Pair first3;
    T_Pair second3;
    // The result can be ignored because takesPart admits only measurements whose main wave is
    // bound.
    pairOf(ioRun, interval, m.mWave, main);
    bool hasSecond = pairOf(ioRun, interval, m.mWave2, second);
    // One pair serves either ATY or YL, and another either ATY2 or YH. The AT level comes first
    // when it names a wave.
    T_MeasureLevel &lower = m.mATY.mOption.mMode == MEASURE_WAVE ? m.mATY : m.mYL;
    T_MeasureLevel &upper = m.mATY2.mOption.mMode == MEASURE_WAVE ? m.mATY2 : m.mYH;
    bool hasLower =
        lower.mOption.mMode == MEASURE_WAVE && pairOf(ioRun, interval, lower.mWave, first3);
    bool hasUpper =
        upper.mOption.mMode == MEASURE_WAVE && pairOf(ioRun, interval, upper.mWave, second3);
    if (interval.mFlagE != 0 && interval.mFlagF != 0)
        return;
    double f = interval.mF;
    double e = interval.mE;
    double y1 = main.mY1;
    double y2 = main.mY2;
    if (y2 < m.mMin) {
        m.mMin = y2;
        m.mXAtMin = e;
    }
    if (y2 > m.mMax) {
        m.mMax = y2;
        m.mXAtMax = e;
    }
    bool db = isDb(m.mWave->mPart);
    // Values in dB are integrated as linear amplitudes and powers, because averaging the dB
    // numbers would give a different result. 20 dB enters as 10 in the first integral and 100 in
    // the second.
    double f1 = db ? pow(10.0, 0.05 * y1) : y1;
    double f2 = db ? pow(10.0, 0.05 * y2) : y2;
    double g1 = db ? pow(10.0, 0.1 * y1) : y1 * y1;
    double g2 = db ? pow(10.0, 0.1 * y2) : y2 * y2;
    m.mIntegral += (f1 + f2) / 2.0 * (e - f);
    m.mIntegralOfSquare += (g1 + g2) / 2.0 * (e - f);
    m.mWidth += e - f;
    m.mIntervalSeen = 1;

    double t1 = 0.0;
    double t2 = 0.0;
    thresholdOf(m.mATY, m.mATY.mOption.mMode == MEASURE_WAVE && hasLower ? &first3 : nullptr, t1,
                t2);
    double u1 = 0.0;
    double u2 = 0.0;
    thresholdOf(m.mATY2, m.mATY2.mOption.mMode == MEASURE_WAVE && hasUpper ? &second3 : nullptr, u1,
                u2);

    // ATYATX: the threshold is the searched wave's own value there, taken in the first pass; the
    // crossing is searched in the second.
    bool atyAtX = given(m.mATYATX);
    // SLOPE and Y with two waves search the crossing on the second and measure the main one. For
    // the other kinds ATYATX reads its level from the main wave.
    bool withSecond = hasSecond && (m.mKind == MEASURE_SLOPE || m.mKind == MEASURE_Y);
    const T_Pair &searched = withSecond ? second : main;
    if (atyAtX && ioRun.mPass == 1) {
        double at = m.mATYATX.mNumber;
        bool inside = within(at, f, e);
        // DX with two waves does not use mValid to mark the level as taken, since there it stands
        // for the second wave's crossing. The other kinds use it to keep the first match, and the
        // reset at the next pass clears it.
        if (m.mKind == MEASURE_DX && hasSecond) {
            if (inside && e >= m.mXMIN.mNumber) {
                m.mATY.mOption.mNumber = interpolate(y1, y2, f, e, at);
                m.mATY.mOption.mMode = MEASURE_NUMBER;
            }
        } else if (inside && !m.mValid) {
            m.mATY.mOption.mNumber = interpolate(searched.mY1, searched.mY2, f, e, at);
            m.mATY.mOption.mMode = MEASURE_NUMBER;
            m.mValid = 1;
        }
    }
    if (m.mKind == MEASURE_DX && hasSecond && given(m.mATY2ATX) && ioRun.mPass == 1 &&
        within(m.mATY2ATX.mNumber, f, e) && e >= m.mTD2.mNumber) {
        m.mATY2.mOption.mNumber = interpolate(second.mY1, second.mY2, f, e, m.mATY2ATX.mNumber);
        m.mATY2.mOption.mMode = MEASURE_NUMBER;
    }
    // The first pass with ATYATX only collects levels. If its abscissa was not reached and ATY is
    // still not given, the second pass has no threshold and searches nothing.
    if (atyAtX && (ioRun.mPass != 2 || !given(m.mATY.mOption)))
        return;
    if (atyAtX) {
        t1 = t2 = m.mATY.mOption.mNumber;
    }

    double x = 0.0;
    switch (m.mKind) {
    case MEASURE_X:
        if (selectedCrossing(main, t1, t2, interval, m.mCROSS, m.mOCCUR, x)) {
            m.mValue = x;
            m.mValid = 1;
        }
        break;
    case MEASURE_SLOPE:
        if (!hasSecond) {
            // The first point's zero-width interval is passed over because it has no slope. When
            // ATX falls on a sample between two intervals, the earlier one supplies the slope.
            if (!m.mValid && within(m.mATX.mNumber, f, e) && e != f) {
                m.mValue = slope(m, y1, y2, f, e);
                m.mValid = 1;
            }
        } else if (selectedCrossing(second, t1, t2, interval, m.mCROSS, m.mOCCUR, x)) {
            // The crossing found on the second wave is left in ATX, and the slope is that of the
            // main wave over the same interval.
            m.mATX.mNumber = x;
            m.mATX.mMode = MEASURE_NUMBER;
            m.mValue = slope(m, y1, y2, f, e);
            m.mValid = 1;
        }
        break;
    case MEASURE_SLOPE_AT_CROSSING:
        if (selectedCrossing(main, t1, t2, interval, m.mCROSS, m.mOCCUR, x)) {
            m.mValue = slope(m, y1, y2, f, e);
            m.mValid = 1;
        }
        break;
    case MEASURE_Y:
        if (!hasSecond) {
            if (!m.mValid && within(m.mATX.mNumber, f, e)) {
                m.mValue = interpolate(y1, y2, f, e, m.mATX.mNumber);
                m.mValid = 1;
            }
        } else if (selectedCrossing(second, t1, t2, interval, m.mCROSS, m.mOCCUR, x)) {
            m.mATX.mNumber = x;
            m.mATX.mMode = MEASURE_NUMBER;
            m.mValue = interpolate(y1, y2, f, e, x);
            m.mValid = 1;
        }
        break;
    case MEASURE_SETTLING: {
        // DY is the full width of the band, so half of it lies on each side of the threshold, and
        // its sign does not matter.
        double d = fabs(m.mDY.mNumber) / 2.0;
        band(m, main, t1 - d, t2 - d, t1 + d, t2 + d, interval);
        break;
    }
    case MEASURE_TEMPLATE: {
        double y[4];
        levels(m, first3, second3, y);
        band(m, main, y[0], y[1], y[2], y[3], interval);
        break;
    }
    case MEASURE_DX:
        if (hasSecond) {
            if (e >= m.mXMIN.mNumber &&
                selectedCrossing(main, t1, t2, interval, m.mCROSS, m.mOCCUR, x)) {
                // The two waves are searched independently, each with its own direction, count and
                // start. Until measureEnd forms the difference, mValue holds only the abscissa of
                // the second wave's crossing.
                m.mFirstCrossingX = x;
                m.mFirstCrossingSeen = 1;
            }
            if (e >= m.mTD2.mNumber &&
                selectedCrossing(second, u1, u2, interval, m.mCROSS2, m.mOCCUR2, x)) {
                m.mValue = x;
                m.mValid = 1;
            }
        } else {
            double y[4];
            levels(m, first3, second3, y);
            levelDistance(m, main, y[0], y[1], y[2], y[3], interval);
        }
        break;
    default:
        break;
    }
}

// The root mean square or its dB form; false when it has no value.
double rootMeanSquare(const T_Measure &inMeasure, double inSquare, bool inNoise) {
    // For noise the integral of the squares is not divided by the width, so the result is the
    // total over the band: a constant 1e-9 over a width of 1e6 gives sqrt(1e-18 * 1e6) = 1e-6.
    // Elsewhere the division makes it a mean.
    double q = inNoise ? fabs(inSquare) : fabs(inSquare / inMeasure.mWidth);
    if (!isDb(inMeasure.mWave->mPart))
        return sqrt(q);
    return q >= 1e-30 ? 10.0 * log10(q) : -300.0;
}

void measureEnd(const T_MeasureRun &inRun, T_Measure &ioMeasure) {
    T_Measure &m = ioMeasure;
    // Without an interval inside the window the extremes still hold their starting values, so the
    // measurement ends as invalid with value 0.
    if (!m.mIntervalSeen || m.mKind < MEASURE_AVERAGE || m.mKind > MEASURE_TEMPLATE) {
        m.mValue = 0.0;
        m.mValid = 0;
        return;
    }
    bool noise = inRun.mAnalysis == kAnalysisNoise;
    bool db = isDb(m.mWave->mPart);
    bool computed = true;
    switch (m.mKind) {
    case MEASURE_AVERAGE:
        m.mValue = m.mIntegral / m.mWidth;
        // The mean was formed from linear amplitudes and goes back to dB here.
        if (db)
            m.mValue = 20.0 * log10(m.mValue);
        break;
    case MEASURE_MIN:
        m.mValue = m.mMin;
        break;
    case MEASURE_MAX:
        m.mValue = m.mMax;
        break;
    case MEASURE_PEAKTOPEAK:
        m.mValue = m.mMax - m.mMin;
        break;
    case MEASURE_ATMIN:
        m.mValue = m.mXAtMin;
        break;
    case MEASURE_ATMAX:
        m.mValue = m.mXAtMax;
        break;
    case MEASURE_AREA:
        m.mValue = m.mIntegral;
        break;
    case MEASURE_RMS:
        m.mValue = rootMeanSquare(m, m.mIntegralOfSquare, noise);
        break;
    case MEASURE_CRESTF: {
        double rms = rootMeanSquare(m, m.mIntegralOfSquare, noise);
        double half = (m.mMax - m.mMin) / 2.0;
        if (db) {
            m.mValue = half - rms;
        } else if (rms != 0.0) {
            // A sine of amplitude 1 over whole periods has half its peak-to-peak at 1 and an RMS
            // near 0.707, which gives about 1.414.
            m.mValue = half / rms;
        } else {
            m.mValue = 0.0;
            m.mValid = 0;
            return;
        }
        break;
    }
    case MEASURE_STDEV: {
        // The variance is the mean of the squares less the square of the mean. One interval of
        // width 2 from 0 to 2 gives integrals 2 and 4, so 2 - 1 = 1 and a deviation of 1. Noise
        // takes the integrated square alone.
        double q = noise ? fabs(m.mIntegralOfSquare)
                         : fabs(m.mIntegralOfSquare / m.mWidth) -
                               m.mIntegral * m.mIntegral / (m.mWidth * m.mWidth);
        // Rounding may leave a constant wave's variance a little below zero.
        q = std::max(q, 0.0);
        m.mValue = !db ? sqrt(q) : q >= 1e-30 ? 10.0 * log10(q) : -300.0;
        break;
    }
    case MEASURE_DX:
        if (m.mWave2 != nullptr) {
            double d = 0.0;
            // Both crossings must have been found. The distance runs from the main wave's crossing
            // to the second wave's, so on the linear scale it is negative when the second comes
            // first.
            if (m.mFirstCrossingSeen && m.mValid && distance(m, m.mValue, m.mFirstCrossingX, d)) {
                m.mValue = d;
            } else {
                m.mValue = 0.0;
                m.mValid = 0;
            }
        }
        // DX and the search kinds keep the validity set during the pass. Recomputing it from a
        // finite value would turn a search that found nothing into a result.
        computed = false;
        break;
    default:
        computed = false;
        break;
    }
    // A window holding a single point has zero width, so its average is 0 / 0; the test marks such
    // a result invalid.
    if (computed)
        m.mValid = std::isfinite(m.mValue) ? 1 : 0;
}

// The level test lets measurements that depend on others run in a later round than those they
// need. The wave tests are what allow the point and end work to use mWave without checking it.
bool takesPart(const T_MeasureRun &inRun, const T_Measure &inMeasure) {
    return inMeasure.mAnalysis == inRun.mAnalysis && inMeasure.mLevel == inRun.mLevel &&
           inMeasure.mPasses > 0 && inMeasure.mWave != nullptr && inMeasure.mWave->mColumn >= 0;
}

} // namespace

// The caller must set mPoint to 1 for the first point of each pass, since that triggers the reset,
// and must have the previous abscissa and values in place for later points.
void measure_OnPoint(T_MeasureRun &ioRun, double inX) {
    for (int32_t i = 0; i < ioRun.mCount; i++)
        if (takesPart(ioRun, ioRun.mTable[i]))
            measurePoint(ioRun, ioRun.mTable[i], inX);
}

// Belongs after the last point of a pass, while mLevel and mAnalysis are still those of its
// points, so that the same measurements are selected.
void measure_OnEnd(T_MeasureRun &ioRun) {
    for (int32_t i = 0; i < ioRun.mCount; i++)
        if (takesPart(ioRun, ioRun.mTable[i]))
            measureEnd(ioRun, ioRun.mTable[i]);
}
