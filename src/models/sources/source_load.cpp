// The loads of the independent sources. A voltage source adds the branch equation
// v(+) - v(-) = s in its own row and its branch current into the node rows; a current source
// injects s M from its positive node through itself into its negative node.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "korva/devices.h"
#include "models/common/devices.h"
#include "models/sources/source_core.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

} // namespace

void source_Init(T_SourceValues &ioValues) {
    ioValues.mDc = ioValues.mDcGiven;
    ioValues.mAcMagnitude = ioValues.mAcMagnitudeGiven;
    ioValues.mAcPhase = ioValues.mAcPhaseGiven * kRadiansPerDegree;
}

double source_DcValue(const T_SourceValues &inValues, const TRANS_PARAM_BIM *inBim) {
    if (inBim->mAnalysis == ANALYSIS_POWERUP)
        return inValues.mDc * inBim->mPowerupRamp;
    return inValues.mDc;
}

bool source_QuarterPeriodBreak(double inFrequency, double inDelay, double inTime, double *ioBreak) {
    if (!(inFrequency > 0.0))
        return false;
    double period = 1.0 / inFrequency;
    // Counted from the delay: from the origin, a delay beyond one period would leave every
    // quarter behind the time.
    double start = inDelay + std::trunc((inTime - inDelay) / period) * period;
    for (int quarter = 1; quarter <= 4; quarter++) {
        double hint = start + quarter * period / 4.0;
        if (hint - inTime > kBreakMargin) {
            *ioBreak = hint;
            return true;
        }
    }
    return false;
}

int16_t vsource_Link(T_VSourceInstance *ioSource, double *outCells[4]) {
    return device_LinkBranch(&ioSource->mHead, outCells);
}

void vsource_Load(T_VSourceInstance *ioSource, double *const inCells[4], TRANS_PARAM_BIM *ioBim,
                  double inValue) {
    T_VoltageSourceHead &head = ioSource->mHead;
    double *vt = ioBim->vt;
    double *ires = ioBim->ires;
    head.mCurrent = vt[head.mBranch];
    ires[head.mBranch] -= inValue;
    // A grounded source presets its other node, so that every later load of the pass (and
    // the solver's first pass over the V family) already sees the source voltage.
    if (head.mNodePlus == 0)
        vt[head.mNodeMinus] = -inValue;
    if (head.mNodeMinus == 0)
        vt[head.mNodePlus] = inValue;
    ires[head.mNodePlus] += vt[head.mBranch];
    ires[head.mNodeMinus] -= vt[head.mBranch];
    ires[head.mBranch] += vt[head.mNodePlus] - vt[head.mNodeMinus];
    if (ioBim->mLoadMatrix == 1)
        device_StampBranch(inCells);
}

// In the noise analysis a voltage source is a zero-valued AC source.
void vsource_LoadForAC(const T_VSourceInstance *inSource, double *const inCells[4],
                       TRANS_PARAM_BIM *ioBim) {
    device_StampBranch(inCells);
    if (ioBim->mAnalysis == ANALYSIS_NOISE)
        return;
    const T_SourceValues &values = inSource->mValues;
    ioBim->ires[inSource->mHead.mBranch] += values.mAcMagnitude * std::cos(values.mAcPhase);
    ioBim->jires[inSource->mHead.mBranch] += values.mAcMagnitude * std::sin(values.mAcPhase);
}

void vsource_CurrentAC(T_VSourceInstance *ioSource, const TRANS_PARAM_BIM *inBim) {
    ioSource->mHead.mCurrent = inBim->ires[ioSource->mHead.mBranch];
    ioSource->mCurrentImag = inBim->jires[ioSource->mHead.mBranch];
}

void isource_Load(T_ISourceInstance *ioSource, TRANS_PARAM_BIM *ioBim, double inValue) {
    T_CurrentSourceHead &head = ioSource->mHead;
    double current = inValue * ioSource->mMultiplicity;
    head.mCurrent = current;
    ioBim->ires[head.mNodePlus] += current;
    ioBim->ires[head.mNodeMinus] -= current;
}

void isource_LoadForAC(const T_ISourceInstance *inSource, TRANS_PARAM_BIM *ioBim) {
    if (ioBim->mAnalysis == ANALYSIS_NOISE)
        return;
    const T_SourceValues &values = inSource->mValues;
    double magnitude = values.mAcMagnitude * inSource->mMultiplicity;
    double real = magnitude * std::cos(values.mAcPhase);
    double imaginary = magnitude * std::sin(values.mAcPhase);
    const T_CurrentSourceHead &head = inSource->mHead;
    ioBim->ires[head.mNodePlus] -= real;
    ioBim->jires[head.mNodePlus] -= imaginary;
    ioBim->ires[head.mNodeMinus] += real;
    ioBim->jires[head.mNodeMinus] += imaginary;
}

void isource_CurrentAC(T_ISourceInstance *ioSource) {
    const T_SourceValues &values = ioSource->mValues;
    double magnitude = values.mAcMagnitude * ioSource->mMultiplicity;
    ioSource->mHead.mCurrent = magnitude * std::cos(values.mAcPhase);
    ioSource->mHead.mCurrentImag = magnitude * std::sin(values.mAcPhase);
}

int16_t source_GetDc(int32_t inKind, const T_SourceValues &inValues, T_SourceData *outData) {
    if (!source_HeaderMatches(inKind, outData, sizeof(T_SourceDataDc)))
        return 0;
    reinterpret_cast<T_SourceDataDc *>(outData)->mDc = inValues.mDcGiven;
    return 1;
}

int16_t source_SetDc(int32_t inKind, T_SourceValues &ioValues, const T_SourceData *inData,
                     int16_t inCheckOnly) {
    if (!source_HeaderMatches(inKind, inData, sizeof(T_SourceDataDc)))
        return 0;
    if (inCheckOnly == 0)
        ioValues.mDcGiven = reinterpret_cast<const T_SourceDataDc *>(inData)->mDc;
    return 1;
}

bool source_HeaderMatches(int32_t inKind, const T_SourceData *inData, int32_t inSize) {
    return inData != nullptr && inData->mSize == inSize && inData->mKind == inKind;
}

bool source_Refuse(char *outMessage, int32_t inSize, const char *inFormat, ...) {
    if (outMessage != nullptr && inSize > 0) {
        va_list args;
        va_start(args, inFormat);
        vsnprintf(outMessage, static_cast<size_t>(inSize), inFormat, args);
        va_end(args);
    }
    return false;
}
