#include "models/mos_common/mos_frame.h"

#include <cmath>
#include <cstring>

#include "models/common/devices.h"
#include "models/mos_common/mos_spice.h"

namespace {

constexpr double kLinearUpdateLimit = 1e-6; // A of predicted drain-current change

enum { D, G, S, B };

void terminalVoltages(const T_MosInstance *inInstance, const double *inVt, double outV[4]) {
    const T_MosInstanceHead &h = inInstance->mHead;
    outV[D] = inVt[h.mDrain];
    outV[G] = inVt[h.mGate];
    outV[S] = inVt[h.mSource];
    outV[B] = inVt[h.mBulk];
}

// Vdb, Vgb, Vsb.
void bulkReferred(const double inV[4], double outV[3]) {
    outV[0] = inV[D] - inV[B];
    outV[1] = inV[G] - inV[B];
    outV[2] = inV[S] - inV[B];
}

void evaluate(T_MosInstance *ioInstance, const double *inVt) {
    gMosLevel.mCurrent(ioInstance, inVt);
    gMosLevel.mCharges(ioInstance, inVt);
}

// The present evaluation, at the voltages given, becomes the bypass base.
void snapshot(T_SpiceMosInstance &ioSpice, const double inV[4]) {
    T_MosBypassBase &base = ioSpice.mBypassBase;
    const T_MosInstance &c = ioSpice.mCommon;
    base.mCd = c.mDrainChannelCurrent;
    base.mCs = ioSpice.mSourceChannelCurrent;
    base.mIbd = c.mBulkDrainJunctionCurrent;
    base.mIbs = c.mBulkSourceJunctionCurrent;
    memcpy(base.mV, inV, sizeof base.mV);
    memcpy(base.mDrainConductances, ioSpice.mDrainConductances, sizeof base.mDrainConductances);
    memcpy(base.mSourceConductances, ioSpice.mSourceConductances, sizeof base.mSourceConductances);
    memcpy(base.mQ, ioSpice.mQ, sizeof base.mQ);
    memcpy(base.mC, ioSpice.mC, sizeof base.mC);
    base.mGbd = c.mBulkDrainJunctionConductance;
    base.mGbs = c.mBulkSourceJunctionConductance;
}

// What the stamps of one load use: the evaluated values, or those of the bypass.
struct T_Working {
    double mGD[4];
    double mGS[4];
    double mGbd;
    double mGbs;
};

T_Working evaluatedConductances(const T_SpiceMosInstance &inSpice) {
    T_Working w;
    memcpy(w.mGD, inSpice.mDrainConductances, sizeof w.mGD);
    memcpy(w.mGS, inSpice.mSourceConductances, sizeof w.mGS);
    w.mGbd = inSpice.mCommon.mBulkDrainJunctionConductance;
    w.mGbs = inSpice.mCommon.mBulkSourceJunctionConductance;
    return w;
}

// The device moved by dL (bulk-referred) since the last load without being evaluated: its
// currents and charges follow their derivatives.
void updateLinearly(T_SpiceMosInstance &ioSpice, const double inDl[3]) {
    T_MosInstance &c = ioSpice.mCommon;
    const double *gD = ioSpice.mDrainConductances;
    const double *gS = ioSpice.mSourceConductances;
    c.mDrainChannelCurrent += gD[D] * inDl[0] + gD[G] * inDl[1] + gD[S] * inDl[2];
    ioSpice.mSourceChannelCurrent += gS[D] * inDl[0] + gS[G] * inDl[1] + gS[S] * inDl[2];
    c.mBulkDrainJunctionCurrent -= c.mBulkDrainJunctionConductance * inDl[0];
    c.mBulkSourceJunctionCurrent -= c.mBulkSourceJunctionConductance * inDl[2];
    for (int i = 0; i < 3; i++)
        ioSpice.mQ[i] +=
            ioSpice.mC[i][0] * inDl[0] + ioSpice.mC[i][1] * inDl[1] + ioSpice.mC[i][2] * inDl[2];
}

// The bypass of a time-domain load. Returns the state; for a blend also its weight and the
// weight's derivatives by the four terminal voltages.
int bypass(T_SpiceMosInstance &ioSpice, const TRANS_PARAM_BIM *inBim, double inTolerance,
           const double inV[4], double *outWeight, double outWeightSlope[4]) {
    T_MosInstance &c = ioSpice.mCommon;
    const T_MosModel &model = *mos_ModelOf(&c);
    double d[4];
    double dist2 = 0.0;
    for (int x = 0; x < 4; x++) {
        d[x] = inV[x] - ioSpice.mBypassBase.mV[x];
        dist2 += d[x] * d[x];
    }
    double dist = std::sqrt(dist2);
    // ITERMIN 0 sets no limit to the blends in a row.
    double limit = model.mIterMin;
    double shrink =
        limit != 0.0 ? 1.0 - std::fabs(static_cast<double>(ioSpice.mBlendCount) / limit) : 1.0;
    double tolk = inTolerance * shrink;
    double k = model.mCoeflin;
    bool applies = inBim->mAnalysis == ANALYSIS_TRAN || inBim->mAnalysis == ANALYSIS_POWERUP;
    if (applies && k * dist < (k - 1.0) * tolk)
        return MOS_HELD;
    if (applies && ioSpice.mBypassState != MOS_EVALUATED && dist < tolk) {
        evaluate(&c, inBim->vt);
        *outWeight = k - k * dist / tolk;
        for (int x = 0; x < 4; x++)
            outWeightSlope[x] = k * d[x] / (dist * tolk);
        return MOS_BLENDED;
    }
    double bias[3];
    bulkReferred(inV, bias);
    double e[3];
    double moved2 = 0.0;
    for (int i = 0; i < 3; i++) {
        e[i] = bias[i] - ioSpice.mEvalBias[i];
        moved2 += e[i] * e[i];
    }
    const double *gD = ioSpice.mDrainConductances;
    double predicted = gD[D] * e[0] + gD[G] * e[1] + gD[S] * e[2];
    if (applies && 10.0 * std::sqrt(moved2) < tolk && std::fabs(predicted) < kLinearUpdateLimit &&
        ioSpice.mBypassState == MOS_EVALUATED) {
        double last[3];
        bulkReferred(c.mLastV, last);
        double dl[3] = {bias[0] - last[0], bias[1] - last[1], bias[2] - last[2]};
        updateLinearly(ioSpice, dl);
    } else {
        memcpy(ioSpice.mEvalBias, bias, sizeof bias);
        evaluate(&c, inBim->vt);
    }
    return MOS_EVALUATED;
}

// The drain and source currents without charge currents, and the working conductances, of a
// held or blended load: linearised about the base, and for a blend weighted with the new
// evaluation. A blend's weight moves with all four terminals: what it adds to the slopes of the
// drain and source currents (what the blend moves times the weight's slopes) goes to rows D and
// S of ioWeightRows, column by terminal.
void bypassedCurrents(T_SpiceMosInstance &ioSpice, int inState, const double inDelta[3],
                      double inWeight, const double inWeightSlope[4], bool inLoadMatrix,
                      T_Working *ioWorking, double ioWeightRows[3][4]) {
    const T_MosBypassBase &base = ioSpice.mBypassBase;
    const T_MosInstance &c = ioSpice.mCommon;
    const double *bD = base.mDrainConductances;
    const double *bS = base.mSourceConductances;
    double cdLin = base.mCd + bD[D] * inDelta[0] + bD[G] * inDelta[1] + bD[S] * inDelta[2];
    double csLin = base.mCs + bS[D] * inDelta[0] + bS[G] * inDelta[1] + bS[S] * inDelta[2];
    double linD = cdLin + base.mGbd * inDelta[0] - base.mIbd;
    double linS = csLin + base.mGbs * inDelta[2] - base.mIbs;
    double newD = c.mDrainChannelCurrent - c.mBulkDrainJunctionCurrent;
    double newS = ioSpice.mSourceChannelCurrent - c.mBulkSourceJunctionCurrent;
    double m = inWeight;
    if (inLoadMatrix && inState == MOS_BLENDED) {
        for (int x = 0; x < 4; x++) {
            ioWorking->mGD[x] = m * bD[x] + (1.0 - m) * ioWorking->mGD[x];
            ioWorking->mGS[x] = m * bS[x] + (1.0 - m) * ioWorking->mGS[x];
            ioWeightRows[0][x] += (newD - linD) * inWeightSlope[x];
            ioWeightRows[2][x] += (newS - linS) * inWeightSlope[x];
        }
        ioWorking->mGbd = m * base.mGbd + (1.0 - m) * ioWorking->mGbd;
        ioWorking->mGbs = m * base.mGbs + (1.0 - m) * ioWorking->mGbs;
    } else if (inLoadMatrix) {
        memcpy(ioWorking->mGD, bD, sizeof ioWorking->mGD);
        memcpy(ioWorking->mGS, bS, sizeof ioWorking->mGS);
        ioWorking->mGbd = base.mGbd;
        ioWorking->mGbs = base.mGbs;
    }
    if (inState == MOS_HELD) {
        ioSpice.mIdDc = linD;
        ioSpice.mIsDc = linS;
    } else {
        ioSpice.mIdDc = m * linD + (1.0 - m) * newD;
        ioSpice.mIsDc = m * linS + (1.0 - m) * newS;
    }
}

// The charges and capacitances of a held or blended load; a blend's weight adds r times what it
// moves the charges by times its slopes to the rows D, G and S of ioWeightRows.
void bypassedCharges(T_SpiceMosInstance &ioSpice, int inState, const double inDelta[3],
                     double inWeight, const double inWeightSlope[4], bool inLoadMatrix, double inR,
                     double ioWeightRows[3][4]) {
    const T_MosBypassBase &base = ioSpice.mBypassBase;
    double m = inWeight;
    bool blended = inState == MOS_BLENDED;
    for (int i = 0; i < 3; i++) {
        double qLin = base.mQ[i] + base.mC[i][0] * inDelta[0] + base.mC[i][1] * inDelta[1] +
                      base.mC[i][2] * inDelta[2];
        for (int j = 0; j < 3; j++)
            ioSpice.mC[i][j] =
                blended ? m * base.mC[i][j] + (1.0 - m) * ioSpice.mC[i][j] : base.mC[i][j];
        if (blended && inLoadMatrix)
            for (int x = 0; x < 4; x++)
                ioWeightRows[i][x] += inR * (ioSpice.mQ[i] - qLin) * inWeightSlope[x];
        ioSpice.mQ[i] = blended ? m * qLin + (1.0 - m) * ioSpice.mQ[i] : qLin;
    }
}

// The weight's rows (D, G, S; the bulk row is minus their sum) go into the stamp times M.
void addWeightRows(const double inRows[3][4], double inM, double ioG[4][4]) {
    for (int x = 0; x < 4; x++) {
        double sum = 0.0;
        for (int i = 0; i < 3; i++) {
            ioG[i][x] += inRows[i][x] * inM;
            sum += inRows[i][x];
        }
        ioG[B][x] -= sum * inM;
    }
}

// Charge currents from the charges moved since the last accepted point.
void chargeCurrents(T_SpiceMosInstance &ioSpice, const TRANS_PARAM_BIM *inBim, double inR) {
    for (int i = 0; i < 3; i++) {
        double current = (ioSpice.mQ[i] - ioSpice.mQPrev[i]) * inR;
        if (inBim->method == METHOD_TRAP)
            current -= ioSpice.mIq[i][1];
        ioSpice.mIq[i][0] = current;
    }
}

// The stamp of conductances and capacitances (times r) of one device, times M, with the
// minimum conductances.
void conductanceMatrix(const T_Working &inW, const double inC[3][3], double inR, double inM,
                       double inGds0, double inGb0, double outG[4][4]) {
    double cxb[3];
    for (int i = 0; i < 3; i++)
        cxb[i] = -(inC[i][0] + inC[i][1] + inC[i][2]);
    double sum = -(cxb[0] + cxb[1] + cxb[2]);
    const double *gD = inW.mGD;
    const double *gS = inW.mGS;
    outG[D][D] = (inR * inC[0][0] + gD[D] + inW.mGbd) * inM + inGb0 + inGds0;
    outG[D][G] = (inR * inC[0][1] + gD[G]) * inM;
    outG[D][S] = (inR * inC[0][2] + gD[S]) * inM - inGds0;
    outG[D][B] = (inR * cxb[0] + gD[B] - inW.mGbd) * inM - inGb0;
    outG[G][D] = inR * inC[1][0] * inM;
    outG[G][G] = inR * inC[1][1] * inM;
    outG[G][S] = inR * inC[1][2] * inM;
    outG[G][B] = inR * cxb[1] * inM;
    outG[S][D] = (inR * inC[2][0] + gS[D]) * inM - inGds0;
    outG[S][G] = (inR * inC[2][1] + gS[G]) * inM;
    outG[S][S] = (inR * inC[2][2] + gS[S] + inW.mGbs) * inM + inGb0 + inGds0;
    outG[S][B] = (inR * cxb[2] + gS[B] - inW.mGbs) * inM - inGb0;
    outG[B][D] =
        (-inR * (inC[0][0] + inC[1][0] + inC[2][0]) - gD[D] - gS[D] - inW.mGbd) * inM - inGb0;
    outG[B][G] = (-inR * (inC[0][1] + inC[1][1] + inC[2][1]) - gD[G] - gS[G]) * inM;
    outG[B][S] =
        (-inR * (inC[0][2] + inC[1][2] + inC[2][2]) - gD[S] - gS[S] - inW.mGbs) * inM - inGb0;
    outG[B][B] = (inR * sum - gD[B] - gS[B] + inW.mGbd + inW.mGbs) * inM + 2.0 * inGb0;
}

// The capacitances at the bias itself, without what the charges moved since the last accepted
// point add.
void smallSignalCapacitances(const T_SpiceMosInstance &inSpice, double outC[3][3]) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            outC[i][j] = inSpice.mC[i][j] - inSpice.mMovedC[i][j];
}

} // namespace

void mos_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    auto *common = reinterpret_cast<T_MosInstance *>(ioInstance);
    T_SpiceMosInstance &s = *mos_Spice(common);
    const T_MosModel &model = *mos_ModelOf(common);
    double m = common->mHead.mM;
    double v[4];
    terminalVoltages(common, ioBim->vt, v);

    double tolerance = model.mDvlin;
    if (ioBim->mSwift && model.mDvlin == 0.0)
        tolerance = ioBim->mDvlin;
    double gds0 = 0.0;
    double gb0 = 0.0;
    mos_MinimumConductances(common, ioBim, &gds0, &gb0);

    for (int i = 0; i < 3; i++)
        s.mIq[i][0] = 0.0;
    double r = 0.0;
    int state = MOS_EVALUATED;
    double weight = 0.0;
    double weightSlope[4] = {0.0, 0.0, 0.0, 0.0};
    mos_LimitJunctionSteps(ioBim->mTimeDomain != 0);
    if (!ioBim->mTimeDomain) {
        gMosLevel.mCurrent(common, ioBim->vt);
    } else if (tolerance == 0.0 && model.mCoeflin >= 0.0) {
        // Without a bypass distance nothing is held, blended or updated linearly.
        bulkReferred(v, s.mEvalBias);
        evaluate(common, ioBim->vt);
    } else {
        state = bypass(s, ioBim, tolerance, v, &weight, weightSlope);
    }
    mos_LimitJunctionSteps(false);

    bool loadMatrix = ioBim->mLoadMatrix != 0;
    T_Working working = evaluatedConductances(s);
    double delta[3] = {0.0, 0.0, 0.0};
    // Filled only by a blend (an evaluated load, the common one, spends nothing on it).
    double weightRows[3][4];
    if (ioBim->mTimeDomain)
        r = 1.0 / device_ChargeStep(ioBim);
    if (state == MOS_EVALUATED) {
        s.mIdDc = common->mDrainChannelCurrent - common->mBulkDrainJunctionCurrent;
        s.mIsDc = s.mSourceChannelCurrent - common->mBulkSourceJunctionCurrent;
    } else {
        memset(weightRows, 0, sizeof weightRows);
        const double *baseV = s.mBypassBase.mV;
        double dB = v[B] - baseV[B];
        delta[0] = v[D] - baseV[D] - dB;
        delta[1] = v[G] - baseV[G] - dB;
        delta[2] = v[S] - baseV[S] - dB;
        bypassedCurrents(s, state, delta, weight, weightSlope, loadMatrix, &working, weightRows);
    }

    if (ioBim->mTimeDomain) {
        if (state != MOS_EVALUATED)
            bypassedCharges(s, state, delta, weight, weightSlope, loadMatrix, r, weightRows);
        chargeCurrents(s, ioBim, r);
    } else {
        mos_UpdateRegion(common, ioBim->vt);
    }
    if (ioBim->mPowerupDone)
        mos_UpdateRegion(common, ioBim->vt);

    double id = (s.mIdDc + s.mIq[0][0]) * m;
    double ig = s.mIq[1][0] * m;
    double is = (s.mIsDc + s.mIq[2][0]) * m;
    const double currents[4] = {id, ig, is, -(id + ig + is)};
    mos_AddTerminalCurrents(common, ioBim, currents, gds0, gb0);

    // A load that asks for no stamp keeps the diagonal beside the terminal currents.
    if (ioBim->mConductanceOnly || loadMatrix) {
        double g[4][4];
        conductanceMatrix(working, s.mC, r, m, gds0, gb0, g);
        if (state == MOS_BLENDED)
            addWeightRows(weightRows, m, g);
        if (ioBim->mConductanceOnly)
            for (int x = 0; x < 4; x++)
                common->mHead.mTerminalCurrents[x][1] = g[x][x];
        else
            mos_StampSlots(common, g, 0);
    }
    memcpy(common->mLastV, v, sizeof v);
    s.mBypassState = state;
    mos_ComputePower(common, ioBim->vt);
}

void mos_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    auto *common = reinterpret_cast<T_MosInstance *>(ioInstance);
    const T_SpiceMosInstance &s = *mos_Spice(common);
    double gds0 = 0.0;
    double gb0 = 0.0;
    mos_MinimumConductances(common, ioBim, &gds0, &gb0);
    const double noCapacitance[3][3] = {};
    double g[4][4];
    conductanceMatrix(evaluatedConductances(s), noCapacitance, 0.0, common->mHead.mM, gds0, gb0, g);
    mos_StampSlots(common, g, 0);
    const T_Working noConductance = {};
    double c[3][3];
    smallSignalCapacitances(s, c);
    conductanceMatrix(noConductance, c, ioBim->omega, common->mHead.mM, 0.0, 0.0, g);
    mos_StampSlots(common, g, 1);
}

void mos_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    auto *common = reinterpret_cast<T_MosInstance *>(ioInstance);
    const T_SpiceMosInstance &s = *mos_Spice(common);
    double m = common->mHead.mM;
    // The small-signal admittance of the device is the large-signal stamp at frequency omega:
    // conductances in the real parts, capacitances times omega in the imaginary parts.
    double gds0 = 0.0;
    double gb0 = 0.0;
    if (ioBim->mGminInDeviceCurrent)
        mos_MinimumConductances(common, ioBim, &gds0, &gb0);
    const double noCapacitance[3][3] = {};
    double g[4][4];
    conductanceMatrix(evaluatedConductances(s), noCapacitance, 0.0, m, gds0, gb0, g);
    const T_Working noConductance = {};
    double c[3][3];
    smallSignalCapacitances(s, c);
    double b[4][4];
    conductanceMatrix(noConductance, c, ioBim->omega, m, 0.0, 0.0, b);
    mos_SmallSignalCurrents(common, ioBim, g, b);
}

void mos_EvaluateAndSetBypassBase(T_MosInstance *ioInstance, const double *inVt) {
    T_SpiceMosInstance &s = *mos_Spice(ioInstance);
    evaluate(ioInstance, inVt);
    double v[4];
    terminalVoltages(ioInstance, inVt, v);
    snapshot(s, v);
    s.mBlendCount = 0;
    s.mBypassState = MOS_EVALUATED;
    bulkReferred(v, s.mEvalBias);
}

void mos_AdvanceBypassBase(T_MosInstance *ioInstance) {
    T_SpiceMosInstance &s = *mos_Spice(ioInstance);
    s.mBlendCount = s.mBypassState == MOS_BLENDED ? s.mBlendCount + 1 : 0;
    if (s.mBypassState != MOS_EVALUATED)
        return;
    snapshot(s, ioInstance->mLastV);
}

// A transient run starts at its initial solution with no charge moving: the charges there are
// the history, with no Meyer increment pending.
void mos_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t inKeepHistory,
                                  const double *inVt) {
    auto *common = reinterpret_cast<T_MosInstance *>(ioInstance);
    T_SpiceMosInstance &s = *mos_Spice(common);
    mos_EvaluateAndSetBypassBase(common, inVt);
    mos_UpdateRegion(common, inVt);
    if (inKeepHistory != 0)
        return;
    if (gMosLevel.mSettleCharges != nullptr) {
        gMosLevel.mSettleCharges(common);
        memcpy(s.mBypassBase.mQ, s.mQ, sizeof s.mQ);
        memcpy(s.mBypassBase.mC, s.mC, sizeof s.mC);
    }
    memcpy(s.mQPrev, s.mQ, sizeof s.mQ);
    for (int i = 0; i < 3; i++) {
        s.mIq[i][0] = 0.0;
        s.mIq[i][1] = 0.0;
    }
}

// The accepted point becomes the history; for Meyer levels its increments are settled first,
// so that the next point counts only its own.
void mos_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    auto *common = reinterpret_cast<T_MosInstance *>(ioInstance);
    T_SpiceMosInstance &s = *mos_Spice(common);
    if (gMosLevel.mSettleCharges != nullptr)
        gMosLevel.mSettleCharges(common);
    mos_AdvanceBypassBase(common);
    memcpy(s.mQPrev, s.mQ, sizeof s.mQ);
    for (int i = 0; i < 3; i++)
        s.mIq[i][1] = s.mIq[i][0];
}
