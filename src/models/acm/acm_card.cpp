// The ACM card (the common words and the model's own), the values at the circuit temperature,
// the size record and the model dump.
#include <cmath>
#include <iterator>
#include <strings.h>

#include "korva/messages.h"
#include "models/acm/acm.h"
#include "models/common/physics.h"
#include "models/mos_common/mos_spice.h"

// The record arrives as the common layer's T_MosModel and is cast to T_AcmModel, which works only
// while mCommon stays the first member. UO's default is already in SI units, so acm_Derive must
// leave it alone unless the card gave a value.
void acm_SetDefaults(T_MosModel *ioModel) {
    auto *model = reinterpret_cast<T_AcmModel *>(ioModel);
    T_MosModel &m = *ioModel;
    m.mVto = 0.75;
    m.mUo = 0.0552; // m^2/Vs; a card value is in cm^2/Vs
    m.mPb = 0.675;
    m.mMj = 0.43;
    m.mMjsw = 0.43;
    m.mJs = 2e-6;
    m.mLdif = 3e-6;
    m.mTox = 1.5e-8;
    m.mNsub = 0.0;
    model->mGamma = 0.77;
    model->mPhi = 0.615;
    model->mSigma = 3e-15;
    model->mTheta = 0.083;
    model->mVmax = 1.43e5;
    model->mPclm = 0.25;
    model->mXj = 2.5e-7;
    model->mCgbo = 2e-10;
    model->mFc = 0.5;
}

// True means the name was taken and stored. CREC, CGSO, CGDO and their spellings with a zero write
// the same mCrec, so the last one read wins and the two sides cannot differ.
bool acm_ReadKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    auto *model = reinterpret_cast<T_AcmModel *>(ioModel);
    // CBD and CBS are handled apart because each sets a given flag beside its value, and a table
    // row holds just a name, a target and a factor.
    if (strcasecmp(inName, "CBD") == 0 || strcasecmp(inName, "CBS") == 0) {
        bool drain = strcasecmp(inName, "CBD") == 0;
        (drain ? ioModel->mCbd : ioModel->mCbs) = inValue;
        (drain ? ioModel->mCbdGiven : ioModel->mCbsGiven) = 1;
        return true;
    }
    // No return here: the flag is set and the table below still stores the value.
    if (strcasecmp(inName, "PHI") == 0)
        ioModel->mPhiGiven = 1;
    // NSUB carries the factor 1e6 from per cm^3 to per m^3, so 1e16 on the card becomes 1e22.
    const T_MosKeyword keywords[] = {
        {"TOX", &ioModel->mTox, 1.0},   {"GAMMA", &model->mGamma, 1.0},
        {"PHI", &model->mPhi, 1.0},     {"NSUB", &ioModel->mNsub, 1e6},
        {"SIGMA", &model->mSigma, 1.0}, {"THETA", &model->mTheta, 1.0},
        {"VMAX", &model->mVmax, 1.0},   {"PCLM", &model->mPclm, 1.0},
        {"LAMEX", &model->mLamex, 1.0}, {"XJ", &model->mXj, 1.0},
        {"LD", &ioModel->mLd, 1.0},     {"DL", &model->mDl, 1.0},
        {"DW", &model->mDw, 1.0},       {"CREC", &model->mCrec, 1.0},
        {"CGS0", &model->mCrec, 1.0},   {"CGSO", &model->mCrec, 1.0},
        {"CGD0", &model->mCrec, 1.0},   {"CGDO", &model->mCrec, 1.0},
        {"CGBO", &model->mCgbo, 1.0},   {"CGB0", &model->mCgbo, 1.0},
        {"FC", &model->mFc, 1.0},       {"F1EX", &model->mF1ex, 1.0},
    };
    return mos_StoreKeyword(keywords, static_cast<int>(std::size(keywords)), inName, inValue);
}

void acm_Derive(T_MosModel *ioModel) {
    auto *model = reinterpret_cast<T_AcmModel *>(ioModel);
    T_MosModel &m = *ioModel;
    if (!m.mPbswGiven)
        m.mPbsw = m.mPb;
    // The conversion from cm^2/Vs works in place, 552 becoming 0.0552, so this function may run
    // only once on a card.
    if (m.mUoGiven)
        m.mUo *= 1e-4;
    // The limit is compared after the conversion and equals 10 cm^2/Vs; the warning leaves the
    // value as it is.
    if (m.mUo < 0.001)
        KORVA_TypedWarning(WARNING_MODLIM, ".MODEL %s UO is too small\n", m.mHead.mHead.mName);
    m.mCox = kOxidePermittivity / m.mTox;
    // Needs mCox from the line before. With the default TOX and XJ, mCox is about 2.3e-3 F/m^2 and
    // the length about 0.106 um.
    model->mLc = std::sqrt(1.0359431399069999e-10 * model->mXj / m.mCox);
}

void acm_InitModel(T_AcmModel *ioModel, double inTemperature) {
    T_MosModel &m = ioModel->mCommon;
    // Has to come first: the threshold and PCLM below are computed from the temperature record it
    // returns.
    T_MosTemperature t = mos_InitModel(&m, inTemperature, ioModel->mPhi);
    ioModel->mVt = t.mVt;
    ioModel->mPhiT = t.mPhiT;
    m.mVtoT = mos_ThresholdAtTemperature(m, t, ioModel->mGamma, ioModel->mPhi);
    // PCLM 0.25 with LAMEX 0.001 and a rise of 50 degrees gives 0.2625.
    ioModel->mPclmT = ioModel->mPclm * (1.0 + ioModel->mLamex * t.mDeltaT);
    // Both parts of a junction take the bottom potential.
    T_MosGradedJunctions &j = ioModel->mJunctions;
    j.mFc = ioModel->mFc;
    j.mPb[0] = m.mPbT;
    j.mPb[1] = m.mPbT;
    j.mMj[0] = m.mMj;
    j.mMj[1] = m.mMjsw;
    // Called last because it works from the FC, potentials and exponents stored just above.
    mos_GradedCoefficients(&j);
}

// DW and DL are added whole, not once per side, so a width of 10 um with a multiplier of 1 and DW
// -0.2 um gives 9.8 um. The capacitances are built on these effective sizes.
void acm_InitGeometry(T_MosInstance *ioInstance, double) {
    const T_AcmModel &model = acm_Model(ioInstance);
    auto *g = reinterpret_cast<T_AcmGeometry *>(ioInstance->mGeometry);
    T_MosGeometry &size = g->mCommon;
    size.mWeff = model.mCommon.mWmlt * size.mW + model.mDw;
    size.mLeff = model.mCommon.mLmlt * size.mL + model.mDl;
    g->mCoxWL = model.mCommon.mCox * size.mWeff * size.mLeff;
    g->mCgbo = model.mCgbo * size.mLeff;
    g->mCov = model.mCrec * size.mWeff;
}

void acm_DumpModel(const T_AcmModel &inModel) {
    const T_MosModel &m = inModel.mCommon;
    KORVA_Message("Model: %s, ACM, Type: %s\n\n", m.mHead.mHead.mName, mos_PolarityName(m));
    KORVA_Message(" DC Parameters\n");
    KORVA_Message("   PHI(T)  =%13g,  VTO(T)  =%13g,  UO(T)    =%13g\n", inModel.mPhiT, m.mVtoT,
                  m.mUoT);
    KORVA_Message("   THETA   =%13g,  VMAX   =%13g,   PCLM(T)  =%13g\n", inModel.mTheta,
                  inModel.mVmax, inModel.mPclmT);
    KORVA_Message("   SIGMA   =%13g\n", inModel.mSigma);
    KORVA_Message("   IS(T)   =%13g,  JS(T)   =%13g,  JSW(T)   =%13g\n", m.mIsT, m.mJsT, m.mJsswT);
    KORVA_Message("   RD(T)   =%13g,  RS(T)   =%13g,  RSH      =%13g\n", m.mRdT, m.mRsT, m.mRshT);
    KORVA_Message("   RDC     =%13g,  RSC     =%13g,  LDIF     =%13g\n", m.mRdc, m.mRsc, m.mLdif);
    KORVA_Message(" dW and dL Parameters\n");
    KORVA_Message("   DW      =%13g,  LD       =%13g\n", inModel.mDw, m.mLd);
    KORVA_Message(" C-V  Parameters\n");
    KORVA_Message("   CGSO    =%13g,  CGDO    =%13g,  CGBO     =%13g\n", inModel.mCrec,
                  inModel.mCrec, inModel.mCgbo);
    KORVA_Message("   CJ(T)   =%13g,  CJSW(T) =%13g,  PB(T)    =%13g\n", m.mCjT, m.mCjswT, m.mPbT);
    KORVA_Message("   MJ      =%13g,  MJSW    =%13g,  FC       =%13g\n", m.mMj, m.mMjsw,
                  inModel.mFc);
    KORVA_Message(" Process Parameters\n");
    KORVA_Message("   TOX     =%13g,  GAMMA   =%13g,  ACM      =%13g\n", m.mTox, inModel.mGamma,
                  m.mAcm);
    mos_DumpGeometryRange(m);
}
