// BJTST instances: the series resistors and the area scaling, the Newton load with the
// junction and diffusion capacitances of the last accepted point as companions
// (g = C / h', i = g dV, less the previous current with the trapezoidal method), the small
// signal, the noise and the reports.
#include <algorithm>
#include <cmath>

#include "korva/devices.h"
#include "korva/messages.h"
#include "models/common/cells.h"
#include "models/common/devline.h"
#include "models/common/series.h"
#include "models/common/skeleton.h"
#include "models/q/bjtst/bjtst.h"
#include "models/q/common/bipolar_frame.h"

namespace {

T_BjtstInstance *bjtst(T_DeviceInstance *inInstance) {
    return bipolar_Record<T_BjtstInstance>(inInstance);
}

const int32_t *nodesOf(const T_BjtstInstance *inInstance) {
    return inInstance->mHead.mHead.mNodes;
}

// True when the polarity is not 1 and VERT is zero. It moves the substrate junction from the
// collector to the base: updateCapacitances then fills QC_BS and QC_BXS instead of QC_SC, and
// Q_Bim takes the substrate power across the same junction.
bool isLateral(const T_BjtstModel *inModel) {
    return inModel->mHead.mPolarity != 1 && inModel->mEff[ST_VERT] == 0.0;
}

// SPICE's depletion capacitance with its linear extension from FC VJ on.
double depletion(const T_BjtstModel *inModel, T_BjtstJunction inJunction, double inCj, double inV) {
    const double *eff = inModel->mEff;
    double vj = eff[inJunction == ST_JUNCTION_E ? ST_VJE : ST_VJC];
    double mj = eff[inJunction == ST_JUNCTION_E ? ST_MJE : ST_MJC];
    // The power law has to stop below VJ, where 1 - V / VJ reaches zero and the negative exponent
    // diverges. The two branches meet at the switch only if mFcVj, mF2 and mF3 come from the same
    // FC, VJ and MJ.
    if (inV < inModel->mFcVj[inJunction])
        return inCj * std::pow(1.0 - inV / vj, -mj);
    return inCj / inModel->mF2[inJunction] * (inModel->mF3[inJunction] + mj * inV / vj);
}

// The substrate junction, extended linearly from 0 V on.
double substrateDepletion(const T_BjtstModel *inModel, double inCj, double inV) {
    const double *eff = inModel->mEff;
    // Both branches give inCj and the slope inCj MJS / VJS at 0 V, so the join is smooth. With VJS
    // = 0.75 and MJS = 0.5, -2.25 V gives 4^-0.5 = 0.5 inCj and +0.75 V gives 1.5 inCj.
    if (inV < 0.0)
        return inCj * std::pow(1.0 - inV / eff[ST_VJS], -eff[ST_MJS]);
    return inCj * (1.0 + eff[ST_MJS] * inV / eff[ST_VJS]);
}

// The slopes of the transit charge over TF by vbe and by vbc (through qb and VTF), from the
// equations' last evaluation.
struct T_DiffusionSlopes {
    double mByVbe;
    double mByVbc;
};

T_DiffusionSlopes diffusionSlopes(const T_BjtstInstance *inInstance) {
    const double *eff = bjtst_ModelOf(inInstance)->mEff;
    // One record shared by all instances and overwritten by each bjtst_Evaluate, so these slopes
    // belong to this instance only if it was the last one evaluated.
    const T_BjtstEval &e = gBjtstEval;
    // Without forward bias the base charge and the XTF terms are left out and there is no cross
    // slope. For TF = 0 the result does not matter, as the caller multiplies it by TF.
    if (eff[ST_TF] == 0.0 || e.mVbe <= 0.0)
        return {e.mGbe, 0.0};
    double qb = e.mQb;
    if (eff[ST_TFCC] == 1.0) {
        double r = e.mCbe / qb;
        double xtf = eff[ST_XTF];
        // The charge here is r ((1 - XTF) s(r) + XTF) with r = cbe / qb. Its derivative by r
        // brings in s' r, and the division by qb belongs to dr/dvbe and dr/dvbc below.
        double factor = ((1.0 - xtf) * (e.mS + e.mSPrime * r) + xtf) / qb;
        return {factor * (e.mGbe - e.mDqbDve * r), -factor * e.mDqbDvc * r};
    }
    double argtf = 0.0;
    if (eff[ST_XTF] != 0.0)
        argtf = eff[ST_VTF] != 0.0 ? eff[ST_XTF] * std::exp(e.mVbc * eff[ST_VTF]) : eff[ST_XTF];
    double argq = argtf;
    if (inInstance->mItfA != 0.0) {
        double u = e.mCbe / (e.mCbe + inInstance->mItfA);
        argtf *= u * u;
        // argtf scales the charge and argq its slope by cbe: the derivative of cbe u^2 is u^2 (3 -
        // 2u), as u itself rises with cbe. At cbe = mItfA, u is 0.5, so argtf shrinks to a quarter
        // of its value and argq to half.
        argq = (3.0 - 2.0 * u) * argtf;
    }
    double modulated = (1.0 + argtf) * e.mCbe / qb;
    return {((1.0 + argq) * e.mGbe - e.mDqbDve * modulated) / qb,
            (argtf * eff[ST_VTF] * e.mCbe - e.mDqbDvc * modulated) / qb};
}

// The six capacitances at the voltages of the last evaluation.
void updateCapacitances(T_BjtstInstance *ioInstance, const double *inV) {
    const T_BjtstModel *model = bjtst_ModelOf(ioInstance);
    const double *eff = model->mEff;
    const int32_t *nodes = nodesOf(ioInstance);
    // mVbe and mVbc are already multiplied by the polarity. They must stem from a bjtst_Evaluate
    // of this instance at the same inV, since the remaining voltages are read from inV here.
    const T_BjtstEval &e = gBjtstEval;
    double p = model->mHead.mPolarity == 1 ? 1.0 : -1.0;
    double vC = inV[nodes[Q_COLLECTOR]];
    double vS = inV[nodes[Q_SUBSTRATE]];
    double *cap = ioInstance->mCharges.mCap;
    double xjbc = eff[ST_XJBC];
    T_DiffusionSlopes diffusion = diffusionSlopes(ioInstance);
    cap[QC_BE] =
        eff[ST_TF] * diffusion.mByVbe + depletion(model, ST_JUNCTION_E, ioInstance->mCjeA, e.mVbe);
    // The base-emitter charge also moves with vbc. That slope is no two-terminal capacitance, so
    // it is kept outside mCap and Q_LoadForAC stamps it as a transcapacitance.
    ioInstance->mCharges.mCbeByVbc = eff[ST_TF] * diffusion.mByVbc;
    // XJBC splits the base-collector depletion capacitance: with 0.8, 80 % sits at the internal
    // base here and 20 % at the external base in QC_BXC, each at its own voltage. The diffusion
    // part goes entirely to the internal base.
    cap[QC_BC] =
        eff[ST_TR] * e.mGbc + depletion(model, ST_JUNCTION_C, xjbc * ioInstance->mCjcA, e.mVbc);
    cap[QC_BXC] = depletion(model, ST_JUNCTION_C, (1.0 - xjbc) * ioInstance->mCjcA,
                            p * (inV[ioInstance->mBaseExternal] - vC));
    if (isLateral(model)) {
        double xjbs = eff[ST_XJBS];
        // No polarity factor is needed, as a lateral device always has the polarity other than 1.
        cap[QC_BS] = substrateDepletion(model, xjbs * ioInstance->mCjsA, vS - inV[nodes[Q_BASE]]);
        cap[QC_BXS] = substrateDepletion(model, (1.0 - xjbs) * ioInstance->mCjsA,
                                         vS - inV[ioInstance->mBaseExternal]);
        cap[QC_SC] = 0.0;
    } else {
        // sigma p is 1 for polarity 1, and also for the other polarity with SUBSN = 0, which gives
        // vS - vC. It is -1 for the other polarity with SUBSN set, which gives vC - vS.
        double sigma = model->mHead.mPolarity != 1 && eff[ST_SUBSN] == 0.0 ? -1.0 : 1.0;
        cap[QC_SC] = substrateDepletion(model, ioInstance->mCjsA, sigma * p * (vS - vC));
        // The capacitances not in use are zeroed, so Q_Bim can treat all six branches without
        // asking for the structure.
        cap[QC_BS] = 0.0;
        cap[QC_BXS] = 0.0;
    }
}

// The device's conductances times M and gmin between base and emitter and base and collector.
void stampConductances(T_BjtstInstance *ioInstance, double inGmin) {
    double **cell = ioInstance->mCells;
    const double *g = ioInstance->mStamp;
    double m = ioInstance->mHead.mM;
    // The device's terms scale with M, gmin does not; Q_Bim computes its gmin currents the same
    // way, and the two must stay in step. Every row sums to zero, so a common shift of all
    // terminals changes no current. The polarity drops out, as it enters both voltage and current.
    cell_Add(cell[STC_CC], g[ST_GO_GMU] * m + inGmin);
    cell_Add(cell[STC_CB], g[ST_GM_NGMU] * m - inGmin);
    cell_Add(cell[STC_CE], g[ST_NGO_NGM] * m);
    cell_Add(cell[STC_BB], g[ST_GMU_GPI] * m + 2.0 * inGmin);
    cell_Add(cell[STC_BC], g[ST_NGMU] * m - inGmin);
    cell_Add(cell[STC_BE], g[ST_NGPI] * m - inGmin);
    cell_Add(cell[STC_EE], g[ST_GO_GM_GPI] * m + inGmin);
    cell_Add(cell[STC_EC], g[ST_NGO] * m);
    cell_Add(cell[STC_EB], g[ST_NGM_NGPI] * m - inGmin);
}

// A capacitance (or its companion conductance) y between the terminals of cells aa, ab, ba, bb.
template <typename Add>
void stampBranch(double **ioCells, T_BjtstCell inAA, T_BjtstCell inAB, T_BjtstCell inBA,
                 T_BjtstCell inBB, double inY, Add inAdd) {
    // inAdd selects the part of the matrix entry: cell_Add for the real companion conductances,
    // cell_AddImaginary for omega C.
    inAdd(ioCells[inAA], inY);
    inAdd(ioCells[inAB], -inY);
    inAdd(ioCells[inBA], -inY);
    inAdd(ioCells[inBB], inY);
}

} // namespace

KORVA_PLUGIN_FREE_INSTANCE(Q, skeleton_KeepInstance)

KORVA_PLUGIN_EXPORT int16_t Q_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    if (ioInstance == nullptr)
        return 0;
    T_BjtstInstance *instance = bjtst(ioInstance);
    const T_BjtstModel *model = bjtst_ModelOf(instance);
    // The model's M is the default and has to be set before the instance line is read, because the
    // keyword writes to the same field.
    instance->mHead.mM = model->mM;
    const T_LineKeyword keywords[] = {{"M", &instance->mHead.mM}, {nullptr, nullptr}};
    const double *eff = model->mEff;
    // A negative RC selects the quasi-saturation resistance, which every evaluation writes;
    // the resistor is made with the magnitude, which the resistor plug-in accepts.
    return bipolar_CreateInstance(instance, inParams, keywords, inMultiplicity,
                                  std::fabs(eff[ST_RC]), eff[ST_RB], eff[ST_RE])
               ? 1
               : 0;
}

KORVA_PLUGIN_EXPORT void Q_InitInstance(T_DeviceInstance *ioInstance, double) {
    T_BjtstInstance *instance = bjtst(ioInstance);
    const T_BjtstModel *model = bjtst_ModelOf(instance);
    const double *eff = model->mEff;
    // Everything bjtst_Evaluate needs per area is prepared here, so this has to run before the
    // first evaluation and again after a change of mEff, mVt or the area. Currents and
    // capacitances grow with the area, resistances shrink, and the area must not be zero. M is
    // left to the load.
    double vt = model->mVt;
    double a = instance->mHead.mArea;
    instance->mNfVt = eff[ST_NF] * vt;
    instance->mNbfVt = eff[ST_NBF] * vt;
    instance->mNrVt = eff[ST_NR] * vt;
    instance->mNbrVt = eff[ST_NBR] * vt;
    instance->mNeVt = eff[ST_NE] * vt;
    instance->mNcVt = eff[ST_NC] * vt;
    instance->mIsA = a * eff[ST_IS];
    instance->mIsfA = a * eff[ST_ISF];
    instance->mIseA = a * eff[ST_ISE];
    instance->mIsnA = a * eff[ST_ISN];
    instance->mIsrA = a * eff[ST_ISR];
    instance->mIscA = a * eff[ST_ISC];
    instance->mIrbA = a * eff[ST_IRB];
    instance->mItfA = a * eff[ST_ITF];
    instance->mCjeA = a * eff[ST_CJE];
    instance->mCjcA = a * eff[ST_CJC];
    instance->mCjsA = a * eff[ST_CJS];
    instance->mRcA = eff[ST_RC] / a;
    instance->mRcsA = eff[ST_RCS] / a;
    instance->mReA = eff[ST_RE] / a;
    instance->mRbmA = eff[ST_RBM] / a;
    // The part of RB that falls as qb rises. RB = 100, RBM = 20 and area 2 give 40 here and 10 in
    // mRbmA, so the evaluation finds 40 / qb + 10, which is RB / area at qb = 1.
    instance->mRbRbmA = (eff[ST_RB] - eff[ST_RBM]) / a;
    // IKF and IKR are stored as inverses: baseCharge multiplies currents by them, and zero
    // switches the knee off. Dividing by the area therefore raises the knee current with it.
    instance->mKf = eff[ST_IKF] / a;
    instance->mKr = eff[ST_IKR] / a;
}

KORVA_PLUGIN_EXPORT int16_t Q_SMLink(T_DeviceInstance *ioInstance) {
    T_BjtstInstance *instance = bjtst(ioInstance);
    auto [c, b, e, s, bx] = bipolar_TerminalsOf(instance);
    // The pairs are (row, column) and must keep the order of the STC_ indices, by which the stamps
    // pick their cells.
    const T_Branch cells[STC_COUNT] = {{c, c},   {c, b}, {c, e}, {b, c},  {b, b}, {b, e},  {e, c},
                                       {e, b},   {e, e}, {c, s}, {s, s},  {s, c}, {c, bx}, {bx, c},
                                       {bx, bx}, {s, b}, {b, s}, {s, bx}, {bx, s}};
    return bipolar_LinkCells(&instance->mHead, instance->mCells, cells, STC_COUNT);
}

KORVA_PLUGIN_EXPORT void Q_Current(T_DeviceInstance *ioInstance, double *inVt) {
    bjtst_Evaluate(bjtst(ioInstance), inVt);
}

KORVA_PLUGIN_EXPORT void Q_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_BjtstInstance *instance = bjtst(ioInstance);
    const T_BjtstModel *model = bjtst_ModelOf(instance);
    const double *vt = ioBim->vt;
    double m = instance->mHead.mM;
    double gj = bipolar_Gmin(&instance->mHead, ioBim);
    // The order matters: updateCapacitances reads the record this evaluation leaves in gBjtstEval.
    bjtst_Evaluate(instance, vt);
    updateCapacitances(instance, vt);

    // Each capacitance integrated at its value of the last accepted point.
    double g[QC_COUNT];
    double i[QC_COUNT];
    // As the previous capacitances do not move during the Newton iterations, g is the whole
    // derivative of i and no dC/dV term is needed in the matrix.
    bipolar_Companions(ioBim, &instance->mHead, instance->mBaseExternal,
                       instance->mCharges.mPrevCap, &instance->mCharges, i, g);

    auto [c, b, e, s, bx] = bipolar_TerminalsOf(instance);
    // Each branch current enters at one terminal and leaves at another, and mIe is -(mIb + mIc),
    // so the five sums add up to zero. A new branch has to keep that balance.
    double emitter = (instance->mIe - i[QC_BE]) * m;
    double base = (instance->mHead.mIb + i[QC_BE] + i[QC_BC] + i[QC_BS]) * m;
    double collector = (instance->mHead.mIc - i[QC_BC] - i[QC_SC] - i[QC_BXC]) * m;
    double substrate = (i[QC_SC] - i[QC_BS] - i[QC_BXS]) * m;
    double external = (i[QC_BXC] + i[QC_BXS]) * m;
    double jbe = gj * (vt[b] - vt[e]);
    double jbc = gj * (vt[b] - vt[c]);
    ioBim->ires[c] += collector - jbc;
    ioBim->ires[b] += base + jbe + jbc;
    ioBim->ires[e] += emitter - jbe;
    ioBim->ires[s] += substrate;
    ioBim->ires[bx] += external;
    // The residual holds the gmin currents in any case; the flag decides only whether the reported
    // currents include them.
    if (ioBim->mGminInDeviceCurrent) {
        collector -= jbc;
        base += jbe + jbc;
        emitter -= jbe;
    }
    bipolar_SetCurrents(&instance->mHead, collector, base, emitter, substrate);

    // The residual above is loaded on every call, the matrix only on request.
    if (ioBim->mLoadMatrix) {
        double **cell = instance->mCells;
        stampConductances(instance, gj);
        stampBranch(cell, STC_BB, STC_BE, STC_EB, STC_EE, g[QC_BE] * m, cell_Add);
        stampBranch(cell, STC_BB, STC_BC, STC_CB, STC_CC, g[QC_BC] * m, cell_Add);
        stampBranch(cell, STC_BXBX, STC_BXC, STC_CBX, STC_CC, g[QC_BXC] * m, cell_Add);
        stampBranch(cell, STC_SS, STC_SC, STC_CS, STC_CC, g[QC_SC] * m, cell_Add);
        stampBranch(cell, STC_BB, STC_BS, STC_SB, STC_SS, g[QC_BS] * m, cell_Add);
        stampBranch(cell, STC_BXBX, STC_BXS, STC_SBX, STC_SS, g[QC_BXS] * m, cell_Add);
    }

    // The substrate current crosses the substrate junction in use.
    double substrateJunction = isLateral(model) ? vt[s] - vt[b] : vt[s] - vt[c];
    // Referring both voltages to the emitter covers the emitter current too: vbe = 0.7 V, vce = 5
    // V, 10 uA and 1 mA give 7 uW + 5 mW. The substrate term stands outside the factor because
    // substrate already contains M.
    instance->mPower =
        m * ((vt[b] - vt[e]) * instance->mHead.mIb + (vt[c] - vt[e]) * instance->mHead.mIc) +
        substrate * substrateJunction + series_Power(instance->mResistorB) +
        series_Power(instance->mResistorE) + series_Power(instance->mResistorC);
}

KORVA_PLUGIN_EXPORT void Q_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_BjtstInstance *instance = bjtst(ioInstance);
    double **cell = instance->mCells;
    const double *cap = instance->mCharges.mCap;
    double w = ioBim->omega * instance->mHead.mM;
    // Nothing is evaluated here: mStamp and mCap have to hold the operating point from an earlier
    // evaluation.
    stampConductances(instance, bipolar_Gmin(&instance->mHead, ioBim));
    stampBranch(cell, STC_BB, STC_BE, STC_EB, STC_EE, w * cap[QC_BE], cell_AddImaginary);
    stampBranch(cell, STC_BB, STC_BC, STC_CB, STC_CC, w * cap[QC_BC], cell_AddImaginary);
    stampBranch(cell, STC_BXBX, STC_BXC, STC_CBX, STC_CC, w * cap[QC_BXC], cell_AddImaginary);
    stampBranch(cell, STC_SS, STC_SC, STC_CS, STC_CC, w * cap[QC_SC], cell_AddImaginary);
    // A current from base to emitter controlled by vbc, hence the base and emitter rows with the
    // base and collector columns.
    bipolar_StampTranscapacitance(cell[STC_BB], cell[STC_BC], cell[STC_EB], cell[STC_EC],
                                  w * instance->mCharges.mCbeByVbc);
}

// The small signal leaves out the lateral base-substrate capacitances, as the matrix load does.
KORVA_PLUGIN_EXPORT void Q_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_BjtstInstance *instance = bjtst(ioInstance);
    const double *g = instance->mStamp;
    const T_BipolarConductances conductances = {{g[ST_GO_GMU], g[ST_GM_NGMU], g[ST_NGO_NGM]},
                                                {g[ST_NGMU], g[ST_GMU_GPI], g[ST_NGPI]},
                                                {g[ST_NGO], g[ST_NGM_NGPI], g[ST_GO_GM_GPI]}};
    double cap[QC_COUNT];
    // A copy, so that zeroing the two entries leaves the instance's own capacitances intact for
    // the transient.
    std::copy_n(instance->mCharges.mCap, QC_COUNT, cap);
    cap[QC_BS] = 0.0;
    cap[QC_BXS] = 0.0;
    bipolar_StoreSmallSignal(instance, ioBim, conductances, cap);
}

// The series resistors' noise is copied for the report, not added again: their own noise
// computation has counted it.
KORVA_PLUGIN_EXPORT void Q_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_BjtstInstance *instance = bjtst(ioInstance);
    const double *eff = bjtst_ModelOf(instance)->mEff;
    bipolar_Noise(instance, ioBim,
                  [eff](double inIb) { return eff[ST_KF] * std::pow(inIb, eff[ST_AF]); });
}

// The start of a transient run: the state at the given solution becomes the accepted one.
KORVA_PLUGIN_EXPORT void Q_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t inFlag,
                                                    double *inVt) {
    T_BjtstInstance *instance = bjtst(ioInstance);
    bjtst_Evaluate(instance, inVt);
    updateCapacitances(instance, inVt);
    // A nonzero flag refreshes the currents and capacitances but leaves the charge history alone.
    if (inFlag != 0)
        return;
    bipolar_StartCharges(&instance->mCharges);
}

KORVA_PLUGIN_EXPORT void Q_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    T_BjtstInstance *instance = bjtst(ioInstance);
    bipolar_AcceptCharges(&instance->mCharges);
}

KORVA_PLUGIN_EXPORT int16_t Q_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return bipolar_VariableIndex(inName, false);
}

KORVA_PLUGIN_EXPORT double Q_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const T_BjtstInstance *instance = bjtst(inInstance);
    const double *eff = bjtst_ModelOf(instance)->mEff;
    double a = instance->mHead.mArea;
    // RB is the bias-dependent value of the last evaluation, while RC and RE are the model's
    // values over the area, without the evaluated mRc.
    return bipolar_VariableValue(instance, inIndex, false, instance->mRb, eff[ST_RC] / a,
                                 eff[ST_RE] / a);
}

KORVA_PLUGIN_EXPORT void Q_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const T_BjtstInstance *instance = bjtst(inInstance);
    const double *eff = bjtst_ModelOf(instance)->mEff;
    double a = instance->mHead.mArea;
    bipolar_PrintHeader(&instance->mHead);
    // Other modes print just the header.
    if (inMode == 1 || inMode == 3)
        bipolar_PrintOperatingPoint(&instance->mHead, bipolar_StateOf(instance), inVt,
                                    instance->mRb, eff[ST_RC] / a, eff[ST_RE] / a);
}
