// The EKV card (the common words and the model's own table, with its checks and unit switch),
// the values at the circuit temperature, the size record and the model dump.
#include <cmath>
#include <strings.h>

#include "korva/messages.h"
#include "models/common/physics.h"
#include "models/ekv/ekv.h"
#include "models/mos_common/mos_spice.h"

namespace {

// Turns the words of a model card into the numbers the EKV equations use, in stages that must run
// in order. ekv_SetDefaults fills the parameter array from the word table, ekv_ReadKeyword
// overwrites entries and bounds some of them, and ekv_Derive applies the unit switch and forms the
// temperature-independent values. ekv_InitModel then computes the values at the circuit
// temperature, and ekv_InitGeometry combines those with the size of a device. ekv_DumpModel prints
// the result.
constexpr double kEkvSilicon = 1.0359431399069999e-10; // F/m

// Several names may share one index, which is how aliases such as SCALEM and LUNIT work.
struct T_EkvWord {
    const char *mName;
    int mIndex;
    double mDefault; // of the first name of an index
};

// Every index of the parameter enum needs an entry here, or its value is never initialised.
// ekv_SetDefaults also writes the aliases, the last one winning, so all names of an index must
// carry the same default.
const T_EkvWord kEkvWords[] = {
    {"SCALEM", EKV_SCALEM, 1.0}, {"LUNIT", EKV_SCALEM, 1.0},
    {"COX", EKV_COX, 7e-4},      {"GAMMA", EKV_GAMMA, 1.0},
    {"PHI", EKV_PHI, 0.7},       {"KP", EKV_KP, 5e-5},
    {"THETA", EKV_THETA, 0.0},   {"UCRIT", EKV_UCRIT, 2e6},
    {"UCEX", EKV_UCEX, 0.8},     {"LAMBDA", EKV_LAMBDA, 0.5},
    {"LAMEX", EKV_LAMEX, 0.0},   {"XJ", EKV_XJ, 1e-7},
    {"DL", EKV_DL, 0.0},         {"DW", EKV_DW, 0.0},
    {"LETA", EKV_LETA, 0.1},     {"WETA", EKV_WETA, 0.25},
    {"Q0", EKV_Q0, 0.0},         {"QO", EKV_Q0, 0.0},
    {"LK", EKV_LK, 2.9e-7},      {"IBA", EKV_IBA, 0.0},
    {"IBB", EKV_IBB, 3e8},       {"IBN", EKV_IBN, 1.0},
    {"IBBT", EKV_IBBT, 9e-4},    {"EKVINT", EKV_EKVINT, 0.0},
    {"CREC", EKV_CREC, 0.0},     {"CGS0", EKV_CREC, 0.0},
    {"CGSO", EKV_CREC, 0.0},     {"CGD0", EKV_CREC, 0.0},
    {"CGDO", EKV_CREC, 0.0},     {"CGB0", EKV_CGB0, 0.0},
    {"CGBO", EKV_CGB0, 0.0},     {"FC", EKV_FC, 0.5},
    {"NQS", EKV_NQS, 0.0},       {"SATLIM", EKV_SATLIM, 54.59815},
    {"NFS", EKV_NFS, 0.0},       {"TT", EKV_TT, 0.0},
    {"TR1", EKV_TR1, 0.6},       {"TR2", EKV_TR2, 0.6},
};

} // namespace

void ekv_SetDefaults(T_MosModel *ioModel) {
    auto *model = reinterpret_cast<T_EkvModel *>(ioModel);
    for (const T_EkvWord &w : kEkvWords)
        model->mP[w.mIndex] = w.mDefault;
    // Common-layer values that this model presets. TLEV = 1 selects the linear threshold rule in
    // ekv_InitModel, with TCV as its slope.
    ioModel->mVto = 0.5;
    ioModel->mTlev = 1.0;
    ioModel->mTcv = 1e-3;
    ioModel->mPbsw = 0.8;
    ioModel->mAcm = 2.0;
    ioModel->mNlev = 1.0;
}

bool ekv_ReadKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    auto *model = reinterpret_cast<T_EkvModel *>(ioModel);
    // CBD and CBS live in the common record and not in the table. Their flags record that the card
    // gave them, so a value of 0 still counts as given.
    if (strcasecmp(inName, "CBD") == 0 || strcasecmp(inName, "CBS") == 0) {
        bool drain = strcasecmp(inName, "CBD") == 0;
        (drain ? ioModel->mCbd : ioModel->mCbs) = inValue;
        (drain ? ioModel->mCbdGiven : ioModel->mCbsGiven) = 1;
        return true;
    }
    for (const T_EkvWord &w : kEkvWords) {
        if (strcasecmp(w.mName, inName) != 0)
            continue;
        double value = inValue;
        // Values the equations cannot take.
        if (w.mIndex == EKV_GAMMA)
            value = std::fmax(value, 0.0);
        else if (w.mIndex == EKV_PHI) {
            // PHI goes under a square root and sqrt(PHI) into a denominator, so it is held at 0.1
            // or more. GAMMA is cut at 0, a zero UCRIT, which would be divided by, becomes 1e8,
            // and FC stays below 1.
            value = std::fmax(value, 0.1);
            ioModel->mPhiGiven = 1;
        } else if (w.mIndex == EKV_UCRIT && value == 0.0)
            value = 1e8;
        else if (w.mIndex == EKV_FC && value >= 1.0)
            value = 0.99;
        model->mP[w.mIndex] = value;
        return true;
    }
    return false;
}

// Must run once for each card read: the unit switch rescales the parameter array in place, and a
// second run would scale it again.
void ekv_Derive(T_MosModel *ioModel) {
    auto *model = reinterpret_cast<T_EkvModel *>(ioModel);
    double *p = model->mP;
    model->mScale = 1.0;
    // Converts from metres to micrometres. UCRIT 2e6 V/m becomes 2 V/um, XJ 1e-7 m becomes 0.1 um
    // and COX 7e-4 F/m2 becomes 7e-16 F/um2. KP contains no length and stays.
    if (p[EKV_SCALEM] < 0.1) {
        model->mScale = 1e-6;
        p[EKV_UCRIT] *= 1e-6;
        p[EKV_IBB] *= 1e-6;
        p[EKV_XJ] *= 1e6;
        p[EKV_LK] *= 1e6;
        p[EKV_COX] *= 1e-12;
    }
    // Both potentials are divisors in ekv_InitModel, so they are kept away from zero.
    ioModel->mPb = std::fmax(ioModel->mPb, 0.1);
    ioModel->mPbsw = std::fmax(ioModel->mPbsw, 0.1);
    // With the default COX this is 1.48e-7 m, and with XJ = 1e-7 the length LC is 1.22e-7 m. It
    // has to follow the unit switch, which changes COX and XJ; mScale brings the permittivity into
    // the same unit.
    model->mEpsOverCox = model->mScale * kEkvSilicon / p[EKV_COX];
    model->mLc = std::sqrt(model->mEpsOverCox * p[EKV_XJ]);
    model->mLcLambda = model->mLc * p[EKV_LAMBDA];
    model->mTwoIbn = 2.0 * p[EKV_IBN];
    model->mTwoQ0OverCox = 2.0 * p[EKV_Q0] / p[EKV_COX];
    ioModel->mCox = p[EKV_COX];
}

// Each rule below returns the card value when the circuit is at TNOM, because then dT = 0, r = 1
// and the two band gaps are equal. A change to a rule should keep that property.
void ekv_InitModel(T_EkvModel *ioModel, double inTemperature) {
    T_MosModel &m = ioModel->mCommon;
    const double *p = ioModel->mP;
    // TLEV 0 and 1 fix the silicon band-gap constants and overwrite EG, GAP1 and GAP2 from the
    // card. They give a gap of 1.115 eV at 300 K.
    if (m.mTlev == 0.0 || m.mTlev == 1.0) {
        m.mEg = 1.16;
        m.mGap1 = 7.02e-4;
        m.mGap2 = 1108.0;
    }
    double t = inTemperature;
    double tn = m.mTnom;
    double dT = t - tn;
    double r = t / tn;
    double vt = kBoltzmannOverCharge * t;
    double vt0 = kBoltzmannOverCharge * tn;
    ioModel->mVt = vt;
    double eg0 = m.mEg - m.mGap1 * tn * tn / (tn + m.mGap2);
    double egT = m.mEg - m.mGap1 * t * t / (t + m.mGap2);
    // One factor scales the three saturation currents. It is exactly 1 at TNOM, where the
    // logarithm is 0 and the two gap terms cancel.
    double f = std::exp((m.mXti * std::log(r) + eg0 / vt0 - egT / vt) / m.mNj);
    m.mIsT = f * m.mIs;
    m.mJsT = f * m.mJs;
    m.mJsswT = f * m.mJssw;
    ioModel->mKpT = p[EKV_KP] * std::pow(r, m.mBex);
    ioModel->mUcritT = p[EKV_UCRIT] * std::pow(r, p[EKV_UCEX]);
    ioModel->mIbbT = p[EKV_IBB] * (1.0 + p[EKV_IBBT] * dT);
    ioModel->mLambdaT = p[EKV_LAMBDA] * (1.0 + p[EKV_LAMEX] * dT);
    // Yields the slopes of PHI, PB and PBSW in volts per kelvin. At TNOM = 300 with the silicon
    // constants rr is 1.273, so PHI = 0.7 falls by 1.91e-3 V/K. Computed before the branches
    // because both the last TLEVC case and the last TLEV case use them.
    double rr = eg0 + (2.0 - tn / (tn + m.mGap2)) * (m.mEg - eg0) + 3.0 * vt0;
    double phi = p[EKV_PHI];
    double dPhi = -(rr - phi) / tn;
    double dPb = -(rr - m.mPb) / tn;
    double dPbsw = -(rr - m.mPbsw) / tn;
    double pbswT = 0.0;
    double g = 1.0;
    double gSidewall = 1.0;
    double phiT = phi;
    if (m.mTlevc == 0.0) {
        // Zero at TNOM, so the potentials start from their card values there.
        double w = vt * (eg0 / vt0 + 3.0 * std::log(r) - egT / vt);
        m.mPbT = m.mPb * r - w;
        pbswT = m.mPbsw * r - w;
        g = 1.0 + m.mMj * (1.0 + 4e-4 * dT - m.mPbT / m.mPb);
        gSidewall = 1.0 + m.mMj * (1.0 + 4e-4 * dT - pbswT / m.mPbsw);
        phiT = egT + r * (phi - eg0) - 3.0 * vt * std::log(r);
    } else if (m.mTlevc == 1.0 || m.mTlevc == 2.0) {
        m.mPbT = m.mPb - m.mTpb * dT;
        pbswT = m.mPbsw - m.mTpbsw * dT;
        // Without a card PHI there is no doping to derive PHI(T) from: the linear rule.
        phiT = phi - m.mPtc * dT;
        if (m.mTlevc == 1.0) {
            g = 1.0 + m.mTcj * dT;
            gSidewall = 1.0 + m.mTcjsw * dT;
        } else {
            // The zero-bias capacitance varies as the potential to the power -MJ, so a falling PB
            // raises it: from 0.8 to 0.7 with MJ = 0.5 the factor is sqrt(0.8 / 0.7) = 1.069.
            g = std::pow(m.mPb / m.mPbT, m.mMj);
            gSidewall = std::pow(m.mPbsw / pbswT, m.mMjsw);
        }
    } else {
        // Reached by each TLEVC other than 0, 1 and 2. The capacitance factor is the first-order
        // form of the power law with an exponent of one half, whatever MJ is.
        m.mPbT = m.mPb + dPb * dT;
        pbswT = m.mPbsw + dPbsw * dT;
        g = 1.0 - dPb * dT / (2.0 * m.mPb);
        gSidewall = 1.0 - dPbsw * dT / (2.0 * m.mPbsw);
        phiT = phi + dPhi * dT;
    }
    // CBD and CBS stand for bottom capacitances and so share the bottom factor of CJ; only CJSW
    // takes the sidewall one.
    m.mCjT = g * m.mCj;
    m.mCbdT = g * m.mCbd;
    m.mCbsT = g * m.mCbs;
    m.mCjswT = gSidewall * m.mCjsw;
    ioModel->mPhiT = phiT;
    // The threshold of the n-type frame: P VTO at TNOM whatever the rule.
    double pVto = m.mHead.mHead.mPolarity * m.mVto;
    double gamma = p[EKV_GAMMA];
    // TLEV 0 follows PHI(T) and the band gap, TLEV 1 is linear in TCV, and the last rule uses the
    // slope of PHI + GAMMA sqrt(PHI). For GAMMA = 1 and PHI = 0.7 that multiplies dPhi by 1.598,
    // so -1.91e-3 V/K becomes -3.05e-3 V/K. phiT must be final by now.
    if (m.mTlev == 0.0)
        ioModel->mVtoT =
            pVto + gamma * (std::sqrt(phiT) - std::sqrt(phi)) + 0.5 * (eg0 - egT + phiT - phi);
    else if (m.mTlev == 1.0)
        ioModel->mVtoT = pVto - m.mTcv * dT;
    else
        ioModel->mVtoT = pVto + (1.0 + gamma / (2.0 * std::sqrt(phi))) * dPhi * dT;
    // Index 0 is the bottom and 1 the sidewall. The fields are filled before
    // mos_GradedCoefficients, which works from this record.
    T_MosGradedJunctions &j = ioModel->mJunctions;
    j.mFc = p[EKV_FC];
    j.mPb[0] = m.mPbT;
    j.mPb[1] = pbswT;
    j.mMj[0] = m.mMj;
    j.mMj[1] = m.mMjsw;
    mos_GradedCoefficients(&j);
    m.mRdT = m.mRd * (1.0 + m.mTrd * dT);
    m.mRsT = m.mRs * (1.0 + m.mTrs * dT);
    m.mRshT = m.mRsh * (1.0 + m.mTrsh1 * dT + m.mTrsh2 * dT * dT);
}

// Reads the model's temperature values instead of the argument, so ekv_InitModel must have run at
// the current temperature.
void ekv_InitGeometry(T_MosInstance *ioInstance, double) {
    const T_EkvModel &model = ekv_Model(ioInstance);
    const double *p = model.mP;
    auto *g = reinterpret_cast<T_EkvGeometry *>(ioInstance->mGeometry);
    T_MosGeometry &size = g->mCommon;
    size.mLeff = size.mL * model.mCommon.mLmlt + p[EKV_DL];
    size.mWeff = size.mW * model.mCommon.mWmlt + p[EKV_DW];
    double vt = model.mVt;
    g->mCgso = p[EKV_CREC] * size.mWeff;
    g->mCgbo = p[EKV_CGB0] * size.mLeff;
    // The voltage at which velocity saturation matters: 2e6 V/m over 1e-6 m gives 2 V. It must be
    // positive for the logarithm in the next line, which then yields about 0.069 V at Vt =
    // 0.02585.
    g->mVc = model.mUcritT * size.mLeff;
    g->mVcOffset = vt * (std::log(g->mVc / (2.0 * vt)) - 1.0);
    g->mCoxTotal = p[EKV_COX] * size.mWeff * size.mLeff;
    g->mKpW = model.mKpT * size.mWeff;
    // Taken from the length plus DL without the factor LMLT that mLeff includes. With the defaults
    // and 1 um it is 0.1 * 1.48e-7 / 1e-6 = 0.0148; it grows as the channel gets shorter and
    // lowers the body factor.
    g->mEpsL = p[EKV_LETA] * model.mEpsOverCox / (size.mL + p[EKV_DL]);
    g->mEpsW = 3.0 * p[EKV_WETA] * model.mEpsOverCox / (size.mW + p[EKV_DW]);
}

// Prints working values, not the card text: names marked (T) are at the circuit temperature,
// SCALEM shows 1 or 1e-6, and after the unit switch lengths and fields appear in micrometres.
void ekv_DumpModel(const T_EkvModel &inModel) {
    const T_MosModel &m = inModel.mCommon;
    const double *p = inModel.mP;
    KORVA_Message("Model: %s, EKV 2.5, Type: %s\n\n", m.mHead.mHead.mName, mos_PolarityName(m));
    KORVA_Message(" Control Parameters\n");
    KORVA_Message("   EKVINT  =%13g,  NQS     =%13g\n", p[EKV_EKVINT], p[EKV_NQS]);
    KORVA_Message(" DC Parameters\n");
    KORVA_Message("   PHI(T)  =%13g,  VTO(T)  =%13g,  KP(T)   =%13g\n", inModel.mPhiT,
                  inModel.mVtoT, inModel.mKpT);
    KORVA_Message("   THETA   =%13g,  UCRIT(T)=%13g,  LAMBDA  =%13g\n", p[EKV_THETA],
                  inModel.mUcritT, inModel.mLambdaT);
    KORVA_Message("   LETA    =%13g,  WETA    =%13g,  SCALEM  =%13g\n", p[EKV_LETA], p[EKV_WETA],
                  inModel.mScale);
    KORVA_Message("   IBA     =%13g,  IBB(T)  =%13g,  IBN     =%13g\n", p[EKV_IBA], inModel.mIbbT,
                  p[EKV_IBN]);
    KORVA_Message("   IBBT    =%13g,  Q0      =%13g,  LK      =%13g\n", p[EKV_IBBT], p[EKV_Q0],
                  p[EKV_LK]);
    KORVA_Message("   RD      =%13g,  RS      =%13g,  RSH     =%13g\n", m.mRdT, m.mRsT, m.mRshT);
    KORVA_Message("   RDC     =%13g,  RSC     =%13g,  LDIF    =%13g\n", m.mRdc, m.mRsc, m.mLdif);
    KORVA_Message("   IS(T)   =%13g,  JS(T)   =%13g,  XJ      =%13g\n", m.mIsT, m.mJsT, p[EKV_XJ]);
    KORVA_Message("   SATLIM  =%13g\n", p[EKV_SATLIM]);
    KORVA_Message(" C-V Parameters\n");
    KORVA_Message("   CGSO    =%13g,  CGDO    =%13g,  CGBO    =%13g\n", p[EKV_CREC], p[EKV_CREC],
                  p[EKV_CGB0]);
    KORVA_Message("   CJ(T)   =%13g,  CJSW(T) =%13g,  PB(T)   =%13g\n", m.mCjT, m.mCjswT, m.mPbT);
    KORVA_Message("   MJ      =%13g,  MJSW    =%13g,  FC(T)   =%13g\n", m.mMj, m.mMjsw, p[EKV_FC]);
    KORVA_Message(" dW and dL Parameters\n");
    KORVA_Message("   DL      =%13g,  DW      =%13g\n", p[EKV_DL], p[EKV_DW]);
    KORVA_Message(" Temperature Parameters\n");
    KORVA_Message("   TCV     =%13g,  BEX     =%13g,  \n", m.mTcv, m.mBex);
    KORVA_Message(" Flicker Noise Parameters\n");
    KORVA_Message("   AF      =%13g,  KF      =%13g\n", m.mAf, m.mKf);
    KORVA_Message(" Process Parameters\n");
    KORVA_Message("   GAMMA   =%13g,  COX     =%13g,\n", p[EKV_GAMMA], p[EKV_COX]);
    mos_DumpGeometryRange(m);
}
