// The model side of the MOS layer: the three pools, the frame of LoadModel with the common
// keywords, and the common part of the temperature update.
#include <cmath>
#include <cstddef>
#include <strings.h>

#include "korva/messages.h"
#include "korva/pools.h"
#include "models/common/cards.h"
#include "models/common/physics.h"
#include "models/mos_common/mos_common.h"

namespace {

constexpr int16_t kModelsPerBlock = 20;
constexpr int16_t kGeometriesPerBlock = 20;
constexpr int16_t kInstancesPerBlock = 200;
constexpr double kKelvin = 273.15;

T_BlockPool *sModelPool = nullptr;
T_BlockPool *sGeometryPool = nullptr;
T_BlockPool *sInstancePool = nullptr;
// Counts the models that hold the pools, including one still being allocated. When it falls back
// to zero the three pools go together, and with them the records taken from them.
int32_t sModelCount = 0;

// Clearing the pointers matters as much as the freeing: mos_CreatePools takes a null sModelPool as
// the sign to build all three again.
void freePools() {
    KORVA_BlockFreePool(sModelPool);
    KORVA_BlockFreePool(sGeometryPool);
    KORVA_BlockFreePool(sInstancePool);
    sModelPool = nullptr;
    sGeometryPool = nullptr;
    sInstancePool = nullptr;
}

// A model that goes, loaded or not, gives its count back; the last one takes the pools along.
void dropModel() {
    if (--sModelCount == 0)
        freePools();
}

#define FIELD(field) static_cast<ptrdiff_t>(offsetof(T_MosModel, field))

// How a common keyword stores its value.
enum T_Store { STORE_PLAIN, STORE_CELSIUS, STORE_ROUNDED, STORE_TRUNCATED, STORE_ABSOLUTE };

// The table holds offsets rather than pointers, so one constant table serves every model record.
// Except under STORE_ROUNDED the target is written as a double, and the flag as an int16_t; a new
// row has to match those types.
struct T_CommonKeyword {
    const char *mName;
    ptrdiff_t mField; // kNoSlot: accepted with no effect
    T_Store mStore;
    ptrdiff_t mGiven; // a 16-bit flag, or kNoSlot
};

// Searched from the top without regard to case. Aliases share a field, so if a card has both TCJ
// and CTA, the one read last stays.
const T_CommonKeyword kKeywords[] = {
    {"LEVEL", kNoSlot, STORE_PLAIN, kNoSlot},
    {"VERSION", kNoSlot, STORE_PLAIN, kNoSlot},
    {"WMIN", FIELD(mHead.mWmin), STORE_PLAIN, kNoSlot},
    {"WMAX", FIELD(mHead.mWmax), STORE_PLAIN, kNoSlot},
    {"LMIN", FIELD(mHead.mLmin), STORE_PLAIN, kNoSlot},
    {"LMAX", FIELD(mHead.mLmax), STORE_PLAIN, kNoSlot},
    {"DVLIN", FIELD(mDvlin), STORE_PLAIN, kNoSlot},
    {"COEFLIN", FIELD(mCoeflin), STORE_PLAIN, kNoSlot},
    {"W", FIELD(mW), STORE_PLAIN, kNoSlot},
    {"L", FIELD(mL), STORE_PLAIN, kNoSlot},
    {"WMLT", FIELD(mWmlt), STORE_PLAIN, kNoSlot},
    {"LMLT", FIELD(mLmlt), STORE_PLAIN, kNoSlot},
    {"MJ", FIELD(mMj), STORE_PLAIN, kNoSlot},
    {"MJSW", FIELD(mMjsw), STORE_PLAIN, kNoSlot},
    {"TLEV", FIELD(mTlev), STORE_PLAIN, kNoSlot},
    {"TLEVC", FIELD(mTlevc), STORE_PLAIN, kNoSlot},
    {"EG", FIELD(mEg), STORE_PLAIN, kNoSlot},
    {"GAP1", FIELD(mGap1), STORE_PLAIN, kNoSlot},
    {"GAP2", FIELD(mGap2), STORE_PLAIN, kNoSlot},
    {"TCJ", FIELD(mTcj), STORE_PLAIN, kNoSlot},
    {"CTA", FIELD(mTcj), STORE_PLAIN, kNoSlot},
    {"TCJSW", FIELD(mTcjsw), STORE_PLAIN, kNoSlot},
    {"CTP", FIELD(mTcjsw), STORE_PLAIN, kNoSlot},
    {"VFB", FIELD(mVfb), STORE_PLAIN, FIELD(mVfbGiven)},
    {"DELVTO", FIELD(mDelvto), STORE_PLAIN, kNoSlot},
    {"DELVT0", FIELD(mDelvto), STORE_PLAIN, kNoSlot},
    {"CJ", FIELD(mCj), STORE_PLAIN, kNoSlot},
    {"CJSW", FIELD(mCjsw), STORE_PLAIN, kNoSlot},
    {"UO", FIELD(mUo), STORE_PLAIN, FIELD(mUoGiven)},
    {"U0", FIELD(mUo), STORE_PLAIN, FIELD(mUoGiven)},
    {"PB", FIELD(mPb), STORE_PLAIN, kNoSlot},
    {"PBSW", FIELD(mPbsw), STORE_PLAIN, FIELD(mPbswGiven)},
    {"PHP", FIELD(mPbsw), STORE_PLAIN, FIELD(mPbswGiven)},
    {"VTO", FIELD(mVto), STORE_PLAIN, FIELD(mVtoGiven)},
    {"VT0", FIELD(mVto), STORE_PLAIN, FIELD(mVtoGiven)},
    {"VTH0", FIELD(mVto), STORE_PLAIN, FIELD(mVtoGiven)},
    {"VTHO", FIELD(mVto), STORE_PLAIN, FIELD(mVtoGiven)},
    {"TNOM", FIELD(mTnom), STORE_CELSIUS, kNoSlot},
    {"TN0M", FIELD(mTnom), STORE_CELSIUS, kNoSlot},
    {"TREF", FIELD(mTnom), STORE_CELSIUS, kNoSlot},
    {"TEMP", FIELD(mTnom), STORE_CELSIUS, kNoSlot},
    {"BEX", FIELD(mBex), STORE_PLAIN, kNoSlot},
    {"UTE", FIELD(mBex), STORE_PLAIN, kNoSlot},
    {"TPB", FIELD(mTpb), STORE_PLAIN, kNoSlot},
    {"PTA", FIELD(mTpb), STORE_PLAIN, kNoSlot},
    {"TPBSW", FIELD(mTpbsw), STORE_PLAIN, kNoSlot},
    {"PTP", FIELD(mTpbsw), STORE_PLAIN, kNoSlot},
    {"PTC", FIELD(mPtc), STORE_PLAIN, kNoSlot},
    {"TCV", FIELD(mTcv), STORE_PLAIN, FIELD(mTcvGiven)},
    {"NJ", FIELD(mNj), STORE_PLAIN, kNoSlot},
    {"N", FIELD(mNj), STORE_PLAIN, kNoSlot},
    {"XTI", FIELD(mXti), STORE_PLAIN, kNoSlot},
    {"TRD", FIELD(mTrd), STORE_PLAIN, kNoSlot},
    {"TRS", FIELD(mTrs), STORE_PLAIN, kNoSlot},
    {"IS", FIELD(mIs), STORE_PLAIN, kNoSlot},
    {"JS", FIELD(mJs), STORE_PLAIN, kNoSlot},
    {"JSW", FIELD(mJssw), STORE_PLAIN, kNoSlot},
    {"JSSW", FIELD(mJssw), STORE_PLAIN, kNoSlot},
    {"NRS", FIELD(mNrs), STORE_PLAIN, kNoSlot},
    {"NRD", FIELD(mNrd), STORE_PLAIN, kNoSlot},
    {"ACM", FIELD(mAcm), STORE_PLAIN, kNoSlot},
    {"HDIF", FIELD(mHdif), STORE_PLAIN, kNoSlot},
    {"GEO", FIELD(mGeo), STORE_TRUNCATED, kNoSlot},
    {"UPDATE", FIELD(mUpdate), STORE_PLAIN, kNoSlot},
    {"LDIF", FIELD(mLdif), STORE_PLAIN, kNoSlot},
    {"RDC", FIELD(mRdc), STORE_PLAIN, kNoSlot},
    {"RSC", FIELD(mRsc), STORE_PLAIN, kNoSlot},
    {"RSH", FIELD(mRsh), STORE_PLAIN, kNoSlot},
    {"TRSH1", FIELD(mTrsh1), STORE_PLAIN, kNoSlot},
    {"TRSH2", FIELD(mTrsh2), STORE_PLAIN, kNoSlot},
    {"RD", FIELD(mRd), STORE_PLAIN, kNoSlot},
    {"RS", FIELD(mRs), STORE_PLAIN, kNoSlot},
    {"AF", FIELD(mAf), STORE_PLAIN, kNoSlot},
    {"KF", FIELD(mKf), STORE_PLAIN, kNoSlot},
    {"BYPASS", FIELD(mBypass), STORE_PLAIN, kNoSlot},
    {"MERGER", FIELD(mMerger), STORE_PLAIN, kNoSlot},
    {"MERGER_DELTA", FIELD(mMergerDelta), STORE_PLAIN, kNoSlot},
    {"MERGER_MAXITER", FIELD(mMergerMaxIter), STORE_PLAIN, kNoSlot},
    {"NLEV", FIELD(mNlev), STORE_PLAIN, FIELD(mNlevGiven)},
    {"GDSNOI", FIELD(mGdsnoi), STORE_PLAIN, kNoSlot},
    {"ITERMIN", FIELD(mIterMin), STORE_ROUNDED, kNoSlot},
    {"LINEXPVALM", FIELD(mLinExpValM), STORE_ABSOLUTE, kNoSlot},
    {"LINEXPVAL", FIELD(mLinExpVal), STORE_ABSOLUTE, kNoSlot},
};

#undef FIELD

// These go in before the level's own mSetDefaults and before the card is read, so either of the
// two can replace them.
void setCommonDefaults(T_MosModel *ioModel) {
    T_MosModel &m = *ioModel;
    m.mCoeflin = 2.0;
    m.mWmlt = 1.0;
    m.mLmlt = 1.0;
    m.mMj = 0.5;
    m.mMjsw = 0.33;
    m.mTox = 1e-7;
    m.mEg = 1.16;
    m.mGap1 = 7.02e-4;
    m.mGap2 = 1108.0;
    m.mUo = 600.0;
    m.mPb = 0.8;
    // Temperatures are kept in kelvin: 27 Celsius becomes 300.15, and STORE_CELSIUS converts card
    // values the same way.
    m.mTnom = 27.0 + kKelvin;
    m.mBex = -1.5;
    m.mNj = 1.0;
    m.mXti = 3.0;
    m.mNsub = 1e22;
    m.mIs = 1e-14;
    m.mAf = 1.0;
    m.mBypass = -1.0;
    // Merging of the series resistances is on only for a value above 0, so -1 leaves it off until
    // a card asks for it.
    m.mMerger = -1.0;
    m.mMergerDelta = 1e-4;
    m.mMergerMaxIter = 5.0;
    m.mIterMin = 10;
}

// The common table is asked first, so a level never sees a keyword that the table already accepts.
// The result is false only if both refuse the name.
bool readKeyword(T_DeviceModel *ioModel, const char *inName, double inValue) {
    auto *model = reinterpret_cast<T_MosModel *>(ioModel);
    return mos_ReadModelKeyword(model, inName, inValue) ||
           gMosLevel.mReadKeyword(model, inName, inValue);
}

} // namespace

// Builds the pools on the first call and adds one to the count on each successful call, so each
// one needs a matching dropModel. Record sizes come from gMosLevel because a level's records
// extend the common ones.
T_BlockPool *mos_CreatePools() {
    if (sModelPool == nullptr) {
        sModelPool = KORVA_BlockAllocatePool(gMosLevel.mModelSize, kModelsPerBlock, 1);
        sGeometryPool = KORVA_BlockAllocatePool(gMosLevel.mGeometrySize, kGeometriesPerBlock, 1);
        sInstancePool = KORVA_BlockAllocatePool(gMosLevel.mInstanceSize, kInstancesPerBlock, 1);
        // If one pool fails, those already made are released too, so sModelPool is null again and
        // a later call can retry from the start.
        if (sModelPool == nullptr || sGeometryPool == nullptr || sInstancePool == nullptr) {
            freePools();
            return nullptr;
        }
    }
    sModelCount++;
    return sModelPool;
}

T_MosModel *mos_AllocModel(const char *inName, int16_t inPolarity, const char *inLevel) {
    T_BlockPool *pool = mos_CreatePools();
    if (pool == nullptr) {
        KORVA_Error("unable to load M model '%s' level %s (cannot allocate pool)\n", inName,
                    inLevel);
        return nullptr;
    }
    auto *model = static_cast<T_MosModel *>(KORVA_BlockAllocateElement(pool));
    if (model == nullptr) {
        KORVA_Error("unable to load M model '%s' level %s (cannot allocate element)\n", inName,
                    inLevel);
        // mos_CreatePools has already counted this model, so the count is given back here; if it
        // was the only one, the pools go as well.
        dropModel();
        return nullptr;
    }
    model->mHead.mHead.mPolarity = inPolarity;
    model->mHead.mHead.mName = inName;
    model->mHead.mHead.mLevel = inLevel;
    return model;
}

// Stores one common keyword and returns true, or returns false without touching the record so that
// the level can try the name. LEVEL and VERSION are accepted but store nothing.
bool mos_ReadModelKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    for (const T_CommonKeyword &keyword : kKeywords) {
        if (strcasecmp(keyword.mName, inName) != 0)
            continue;
        char *record = reinterpret_cast<char *>(ioModel);
        if (keyword.mGiven != kNoSlot)
            *reinterpret_cast<int16_t *>(record + keyword.mGiven) = 1;
        if (keyword.mField == kNoSlot)
            return true;
        double *field = reinterpret_cast<double *>(record + keyword.mField);
        switch (keyword.mStore) {
        case STORE_PLAIN:
            *field = inValue;
            break;
        case STORE_CELSIUS:
            *field = inValue + kKelvin;
            break;
        case STORE_ROUNDED:
            // mIterMin is an integer, so it is written by name and not through the double pointer
            // above. std::round takes halves away from zero: 2.5 gives 3.
            ioModel->mIterMin = static_cast<int32_t>(std::round(inValue));
            break;
        case STORE_TRUNCATED:
            *field = std::trunc(inValue);
            break;
        case STORE_ABSOLUTE:
            *field = std::fabs(inValue);
            break;
        }
        return true;
    }
    if (strcasecmp(inName, "TABLE") == 0) {
        // TABLE can only switch the flag on; a value of 0.5 or less leaves it as it was.
        if (inValue > 0.5)
            ioModel->mTable = 1;
        return true;
    }
    return false;
}

T_DeviceModel *mos_LoadModel(const char *inName, int16_t inPolarity, const char *inLevel,
                             T_ParamValueArray *inParams) {
    T_MosModel *model = mos_AllocModel(inName, inPolarity, inLevel);
    if (model == nullptr)
        return nullptr;
    // The order is fixed: common defaults, level defaults, card, then mDerive, which needs the
    // card's values and its given flags to know what it may compute.
    setCommonDefaults(model);
    gMosLevel.mSetDefaults(model);
    card_ReadKeywords(&model->mHead.mHead, inParams, readKeyword);
    gMosLevel.mDerive(model);
    // Zero counts as not given, so LDIF = 2e-7 alone yields HDIF = 1e-7.
    if (model->mHdif == 0.0)
        model->mHdif = model->mLdif / 2.0;
    return &model->mHead.mHead;
}

// The record is not handed back one by one; only the count falls, and the memory goes when the
// last model does.
void mos_FreeModel(T_DeviceModel *ioModel) {
    if (ioModel != nullptr && sModelCount > 0)
        dropModel();
}

// Draws on a pool that mos_CreatePools makes, so a model has to be loaded first.
T_DeviceInstance *mos_AllocInstance() {
    auto *instance = static_cast<T_DeviceInstance *>(KORVA_BlockAllocateElement(sInstancePool));
    if (instance != nullptr)
        instance->mKind = DEVICE_M;
    return instance;
}

T_MosGeometry *mos_AllocGeometry() {
    return static_cast<T_MosGeometry *>(KORVA_BlockAllocateElement(sGeometryPool));
}

// Scales the common card values from TNOM to inTemperature, both in kelvin. Results go to the
// fields ending in T while the card values they come from stay, so a second call at another
// temperature does not compound the first. The returned factors serve the level's own parameters.
T_MosTemperature mos_InitModel(T_MosModel *ioModel, double inTemperature, double inPhi) {
    T_MosModel &m = *ioModel;
    // For TLEV 0 and 1 the gap law is fixed, and EG, GAP1 and GAP2 from the card are overwritten;
    // they count only for other TLEV values.
    if (m.mTlev == 0.0 || m.mTlev == 1.0) {
        m.mEg = 1.16;
        m.mGap1 = 7.02e-4;
        m.mGap2 = 1108.0;
    }
    T_MosTemperature t{};
    double tn = m.mTnom;
    double temperature = inTemperature;
    t.mDeltaT = temperature - tn;
    t.mRatio = temperature / tn;
    t.mVt = kBoltzmannOverCharge * temperature;
    t.mVtNom = kBoltzmannOverCharge * tn;
    // With the default constants and TNOM = 300.15 K the gap is 1.16 - 0.0449 = 1.1151 eV.
    t.mEgNom = m.mEg - m.mGap1 * tn * tn / (tn + m.mGap2);
    t.mEgT = m.mEg - m.mGap1 * temperature * temperature / (temperature + m.mGap2);
    double logRatio = std::log(t.mRatio);
    // x is chosen so that dPb and dPhi are the slopes at TNOM of the TLEVC 0 law below, in volts
    // per kelvin. The last TLEVC branch follows that tangent, and mos_ThresholdAtTemperature uses
    // dPhi through mDPhi.
    double x = t.mEgNom + (2.0 - tn / (tn + m.mGap2)) * (m.mEg - t.mEgNom) + 3.0 * t.mVtNom;
    double dPb = (m.mPb - x) / tn;
    double dPhi = (inPhi - x) / tn;
    // y vanishes at TNOM, where the log is zero and both gap terms cancel, so PB(T) and PHI(T)
    // then equal their card values.
    double y = t.mVt * (3.0 * logRatio + t.mEgNom / t.mVtNom - t.mEgT / t.mVt);

    // One factor scales all three saturation currents; its exponent is zero at TNOM, which makes
    // it 1 there.
    double f = std::exp((m.mXti * logRatio + t.mEgNom / t.mVtNom - t.mEgT / t.mVt) / m.mNj);
    m.mIsT = f * m.mIs;
    m.mJsT = f * m.mJs;
    m.mJsswT = f * m.mJssw;

    double dT = t.mDeltaT;
    double c = 1.0;
    double cSidewall = 1.0;
    bool ownSidewall = false; // else the sidewall takes the bottom factor
    if (m.mTlevc == 0.0) {
        m.mPbT = m.mPb * t.mRatio - y;
        c = 1.0 + m.mMj * (1.0 + 4e-4 * dT - m.mPbT / m.mPb);
        t.mPhiT = inPhi * t.mRatio - y;
    } else if (m.mTlevc == 1.0) {
        // Linear laws, with separate coefficients for bottom and sidewall: TCJ = 1e-3 over 50 K
        // gives c = 1.05.
        m.mPbT = m.mPb - m.mTpb * dT;
        c = 1.0 + m.mTcj * dT;
        cSidewall = 1.0 + m.mTcjsw * dT;
        ownSidewall = true;
        // Without a card PHI the intrinsic concentration sets the law:
        // PHI(T) = 2 Vt(T) ln(NSUB / ni(T)), ni(T) = ni r^1.5 exp(EG (r - 1) / (2 Vt(T))).
        t.mPhiT = m.mPhiGiven
                      ? inPhi - m.mPtc * dT
                      : t.mRatio * inPhi - 3.0 * t.mVt * logRatio - m.mEg * (t.mRatio - 1.0);
    } else if (m.mTlevc == 2.0) {
        // The capacitance follows the junction potential: PB = 0.8, TPB = 0.002 and dT = 50 give
        // PB(T) = 0.7, and with MJ = 0.5 c is sqrt(0.8 / 0.7) = 1.069.
        m.mPbT = m.mPb - m.mTpb * dT;
        c = std::pow(m.mPb / m.mPbT, m.mMj);
        t.mPhiT = inPhi - m.mPtc * dT;
    } else {
        // The factor 0.5 here is fixed and does not follow MJ.
        m.mPbT = m.mPb + dPb * dT;
        c = 1.0 - 0.5 * dPb * dT / m.mPb;
        t.mPhiT = inPhi + dPhi * dT;
    }
    t.mDPhi = dPhi;
    m.mCbdT = c * m.mCbd;
    m.mCbsT = c * m.mCbs;
    m.mCjT = c * m.mCj;
    m.mCjswT = (ownSidewall ? cSidewall : c) * m.mCjsw;

    // At BEX = -1.5 a temperature ratio of 1.2 leaves 0.761 of the mobility. The factor is also
    // returned, because mos_InitSpiceModel scales KP by it.
    t.mMobility = std::pow(t.mRatio, m.mBex);
    m.mUoT = t.mMobility * m.mUo;
    m.mRsT = m.mRs * (1.0 + m.mTrs * dT);
    m.mRdT = m.mRd * (1.0 + m.mTrd * dT);
    m.mRshT = m.mRsh * (1.0 + m.mTrsh1 * dT + m.mTrsh2 * dT * dT);
    return t;
}

// Returns the threshold in the n-type frame, hence the polarity factor on VTO. All three laws give
// polarity * VTO at TNOM. TLEV 0 follows PHI(T) and the gap, TLEV 1 is linear in TCV (VTO = 0.7,
// TCV = 1e-3, 50 K, n-type: 0.65), and the rest use the slope of PHI + GAMMA sqrt(PHI). inPhi must
// be above zero for that last one.
double mos_ThresholdAtTemperature(const T_MosModel &inModel, const T_MosTemperature &inT,
                                  double inGamma, double inPhi) {
    const T_MosModel &m = inModel;
    double polarity = m.mHead.mHead.mPolarity;
    if (m.mTlev == 0.0)
        return polarity * m.mVto + inGamma * (std::sqrt(inT.mPhiT) - std::sqrt(inPhi)) +
               ((inT.mEgNom - inT.mEgT) + (inT.mPhiT - inPhi)) / 2.0;
    if (m.mTlev == 1.0)
        return polarity * (m.mVto - inT.mDeltaT * m.mTcv);
    return polarity * m.mVto + inT.mDeltaT * inT.mDPhi * (1.0 + inGamma / (2.0 * std::sqrt(inPhi)));
}
