// The junction diode (letter D). The current across the junction voltage Vd, with the bounded
// exponential E of the emission voltage NVt = N k Tc / q:
//
//   Idf = ISeff (E(Vd / NVt) - 1)                  ISeff = IS(T) AREA + ISW(T) PERI
//   Ib  = -IBV E(-(Vd + BV(T)) / NVt)              only with BV > 0
//   IDC = h Idf + l Ib,  h = 1 / (1 + sqrt(Idf / IKF)),  l = 1 / (1 + sqrt(-Ib / IKR))
//   GD  = (ISeff E(Vd / NVt) + IBV E(...)) / NVt   (the knees do not enter the conductance)
//
// and the charge Q = (CM + CP) Vd + TT(T) IDC + Qsw + Qa of two plate capacitances, the
// transit time and the sidewall and area depletion charges, each continued with a linearly
// growing capacitance above FCS PHP(T) and FC PB(T). A series resistance RS is an internal R
// instance between the anode and an internal net, which then serves as the anode.
#include <cmath>
#include <cstddef>
#include <strings.h>

#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "models/common/cards.h"
#include "models/common/devices.h"
#include "models/common/physics.h"
#include "models/common/series.h"
#include "models/common/skeleton.h"
#include "models/diode/diode_common.h"
#include "models/junction/junction.h"

namespace {

// Added to TNOM and TREF when the card is read and subtracted again in D_DumpModels; in between,
// temperatures are in kelvin.
constexpr double kKelvin = 273.15;
// Used in initModel and junctionTemperature, while mNVt is built with kBoltzmannOverCharge.
// Merging the two constants would shift either the temperature laws or the emission voltage.
constexpr double kScalingBoltzmann = 8.6170869e-5; // k/q of the temperature laws
// Both the starting value of IS and the replacement for an explicit 0. The warning in readKeyword
// spells the number out, so the two must change together.
constexpr double kDefaultIs = 1.0e-14;
constexpr int16_t kEldo = 1;

// mHead must stay first, because diodeModel and modelOf cast between this record and
// T_DeviceModel. The keyword fields are doubles that readKeyword writes by byte offset, with mOff
// as the exception. The fields ending in T, the K coefficients, mNVt and the threshold charges are
// derived by initModel and must be recomputed when a nominal value or the temperature changes.
struct T_DiodeModel {
    T_DeviceModel mHead;
    double mTnom; // kelvin
    double mIsT;
    double mIswT;
    double mIkf;
    double mIkr;
    double mTtT;
    double mTtt1;
    double mTtt2;
    double mRsT;
    double mN;
    double mFc;
    double mFcs;
    double mMjT;
    double mTm1;
    double mTm2;
    double mBvtc1;
    double mMjsw;
    double mPbT;
    double mPhpT;
    double mCjT;
    double mCjswT;
    double mEg;
    double mXti;
    double mK1; // area capacitance above FC PB(T): K2 + K1 Vd per unit area
    double mK2;
    double mK3; // sidewall likewise: K4 + K3 Vd per unit perimeter
    double mK4;
    double mFcPbT;
    double mFcsPhpT;
    // Unlike the other derived values it takes its temperature from KORVA_GetFTemperature, not
    // from the argument of initModel.
    double mNVt;
    double mIs;
    double mIsw;
    double mRs;
    double mCj;
    double mCjsw;
    double mPb;
    double mPhp;
    double mMj;
    double mTt;
    double mTrs;
    double mTrs2;
    double mBvtc2;
    double mCta;
    double mCtp;
    double mTlev;
    double mTlevc;
    double mGap1;
    double mGap2;
    double mTpb;
    double mTphp;
    double mBvT;
    // Nominal breakdown voltage, which is also the switch: evaluate leaves the breakdown branch
    // out unless this is above 0, whatever mBvT holds.
    double mBv;
    double mIbv;
    double mAf;
    double mKf;
    double mPeri;
    double mArea;
    double mW;
    double mL;
    double mLm;
    double mLp;
    double mWm;
    double mWp;
    double mXp;
    double mXm;
    double mXoi;
    double mXom;
    double mXw;
    // Starting multiplicity for an instance line. No keyword writes it, since M on the model card
    // is the grading coefficient mMj.
    double mMultiplicity;
    double mLinExpValM;
    double mLinExpVal;
    // A 16-bit flag, not a double, so readKeyword needs its own branch for it.
    int16_t mOff;
    // Keywords whose defaults follow other values or the flavour.
    int16_t mPbGiven;
    int16_t mPhpGiven;
    int16_t mXomGiven;
    int16_t mXoiGiven;
    int16_t mFcsGiven;
    int16_t mEgGiven;
    double mQaFc;  // area charge per unit area at FC PB(T)
    double mQswFc; // sidewall charge per unit perimeter at FCS PHP(T)
};

// The nested heads must stay first, so that a T_DeviceInstance pointer can be cast to this record.
// Currents, charge, conductance and capacitance are kept here for one device; D_Bim applies the
// multiplicity when it loads them.
struct T_DiodeInstance {
    T_DiodeInstanceHead mHead;
    double mW;
    double mL;
    double mLm;
    double mLp;
    double mWm;
    double mWp;
    int16_t mOff;
    // Capacitive current of the latest load, overwritten by every D_Bim; D_ShiftTemporalParameters
    // copies it into mCapCurrentPrev.
    double mCapCurrent;
    double mCapCurrentPrev;
    // Saturation current of this geometry at temperature, set by D_InitInstance, so that call must
    // come before any evaluate.
    double mIsEff;
    double mCharge;
    double mGd;
    double mCap;
    // Charge at the start of the current time step; D_Bim differentiates against it and does not
    // change it.
    double mChargePrev;
    double mCp;
    double mCm;
};

// Byte offset of a model field. It stays defined after the table because readKeyword compares
// slots with it.
#define SLOT(field) static_cast<ptrdiff_t>(offsetof(T_DiodeModel, field))

// Maps one card keyword to the field it sets and, where a later default depends on it, to the flag
// that records its presence.
struct T_Keyword {
    const char *mName;
    ptrdiff_t mSlot;
    ptrdiff_t mGiven; // a 16-bit flag, or kNoSlot
};

// Aliases share a slot, so when two of them are given the later call of readKeyword wins. A new
// row must point to a double unless readKeyword gets a branch for it, and must name a flag if
// completeDefaults has to tell a given value from a default.
const T_Keyword kKeywords[] = {
    {"TNOM", SLOT(mTnom), kNoSlot},
    {"TREF", SLOT(mTnom), kNoSlot},
    {"PJ", SLOT(mPeri), kNoSlot},
    {"PERI", SLOT(mPeri), kNoSlot},
    {"AREA", SLOT(mArea), kNoSlot},
    {"W", SLOT(mW), kNoSlot},
    {"L", SLOT(mL), kNoSlot},
    {"IKF", SLOT(mIkf), kNoSlot},
    {"IK", SLOT(mIkf), kNoSlot},
    {"JBF", SLOT(mIkf), kNoSlot},
    {"IKR", SLOT(mIkr), kNoSlot},
    {"JBR", SLOT(mIkr), kNoSlot},
    {"IS", SLOT(mIs), kNoSlot},
    {"JS", SLOT(mIs), kNoSlot},
    {"ISW", SLOT(mIsw), kNoSlot},
    {"JSW", SLOT(mIsw), kNoSlot},
    {"ISP", SLOT(mIsw), kNoSlot},
    {"RS", SLOT(mRs), kNoSlot},
    {"RB", SLOT(mRs), kNoSlot},
    {"TRS", SLOT(mTrs), kNoSlot},
    {"RSTC1", SLOT(mTrs), kNoSlot},
    {"RSTC2", SLOT(mTrs2), kNoSlot},
    {"TRS2", SLOT(mTrs2), kNoSlot},
    {"N", SLOT(mN), kNoSlot},
    {"NF", SLOT(mN), kNoSlot},
    {"TCV", SLOT(mBvtc1), kNoSlot},
    {"BVTC1", SLOT(mBvtc1), kNoSlot},
    {"BVTC2", SLOT(mBvtc2), kNoSlot},
    {"CJ", SLOT(mCj), kNoSlot},
    {"CJO", SLOT(mCj), kNoSlot},
    {"CJ0", SLOT(mCj), kNoSlot},
    {"CJA", SLOT(mCj), kNoSlot},
    {"CJSW", SLOT(mCjsw), kNoSlot},
    {"CJP", SLOT(mCjsw), kNoSlot},
    {"PB", SLOT(mPb), SLOT(mPbGiven)},
    {"VJ", SLOT(mPb), SLOT(mPbGiven)},
    {"PHI", SLOT(mPb), SLOT(mPbGiven)},
    {"PHA", SLOT(mPb), SLOT(mPbGiven)},
    {"PHP", SLOT(mPhp), SLOT(mPhpGiven)},
    {"PBSW", SLOT(mPhp), SLOT(mPhpGiven)},
    {"MJ", SLOT(mMj), kNoSlot},
    {"M", SLOT(mMj), kNoSlot},
    {"EXA", SLOT(mMj), kNoSlot},
    {"TM1", SLOT(mTm1), kNoSlot},
    {"TM2", SLOT(mTm2), kNoSlot},
    {"MJSW", SLOT(mMjsw), kNoSlot},
    {"EXP", SLOT(mMjsw), kNoSlot},
    {"FC", SLOT(mFc), kNoSlot},
    {"FCS", SLOT(mFcs), SLOT(mFcsGiven)},
    {"TF", SLOT(mTt), kNoSlot},
    {"TT", SLOT(mTt), kNoSlot},
    {"EG", SLOT(mEg), SLOT(mEgGiven)},
    {"XTI", SLOT(mXti), kNoSlot},
    {"PT", SLOT(mXti), kNoSlot},
    {"BV", SLOT(mBv), kNoSlot},
    {"VB", SLOT(mBv), kNoSlot},
    {"VAR", SLOT(mBv), kNoSlot},
    {"VRB", SLOT(mBv), kNoSlot},
    {"IBV", SLOT(mIbv), kNoSlot},
    {"IB", SLOT(mIbv), kNoSlot},
    {"TTT1", SLOT(mTtt1), kNoSlot},
    {"TTT2", SLOT(mTtt2), kNoSlot},
    {"AF", SLOT(mAf), kNoSlot},
    {"KF", SLOT(mKf), kNoSlot},
    {"CTA", SLOT(mCta), kNoSlot},
    {"CTC", SLOT(mCta), kNoSlot},
    {"CTP", SLOT(mCtp), kNoSlot},
    {"LM", SLOT(mLm), kNoSlot},
    {"LP", SLOT(mLp), kNoSlot},
    {"WM", SLOT(mWm), kNoSlot},
    {"WP", SLOT(mWp), kNoSlot},
    {"XM", SLOT(mXm), kNoSlot},
    {"XP", SLOT(mXp), kNoSlot},
    {"XOI", SLOT(mXoi), SLOT(mXoiGiven)},
    {"XOM", SLOT(mXom), SLOT(mXomGiven)},
    {"XW", SLOT(mXw), kNoSlot},
    {"TLEV", SLOT(mTlev), kNoSlot},
    {"TLEVC", SLOT(mTlevc), kNoSlot},
    {"GAP1", SLOT(mGap1), kNoSlot},
    {"GAP2", SLOT(mGap2), kNoSlot},
    {"TPB", SLOT(mTpb), kNoSlot},
    {"TVJ", SLOT(mTpb), kNoSlot},
    {"PTA", SLOT(mTpb), kNoSlot},
    {"TPHP", SLOT(mTphp), kNoSlot},
    {"TPBSW", SLOT(mTphp), kNoSlot},
    {"PTP", SLOT(mTphp), kNoSlot},
    {"OFF", SLOT(mOff), kNoSlot},
    {"LINEXPVAL", SLOT(mLinExpVal), kNoSlot},
    {"LINEXPVALM", SLOT(mLinExpValM), kNoSlot},
};

T_DiodeModel *diodeModel(T_DeviceModel *inModel) {
    return reinterpret_cast<T_DiodeModel *>(inModel);
}

T_DiodeInstance *diode(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_DiodeInstance *>(inInstance);
}

const T_DiodeModel *modelOf(const T_DiodeInstance *inInstance) {
    return reinterpret_cast<const T_DiodeModel *>(inInstance->mHead.mHead.mHead.mModel);
}

const char *nameOf(const T_DiodeInstance *inInstance) {
    return inInstance->mHead.mHead.mHead.mName;
}

// With a series resistance this is the internal net rather than the terminal of the line, so
// voltages taken through it are those of the junction alone.
int32_t anodeOf(const T_DiodeInstance *inInstance) {
    return inInstance->mHead.mHead.mNode1;
}

int32_t cathodeOf(const T_DiodeInstance *inInstance) {
    return inInstance->mHead.mHead.mNode2;
}

// Fields not set here keep what the record already holds. The code counts on zeros there: the
// given flags must start at 0, and BV, IKF, IKR, RS and TT at 0 switch their effects off. PHP is
// left out because completeDefaults takes it from PB.
void setDefaults(T_DeviceModel *ioModel) {
    T_DiodeModel &m = *diodeModel(ioModel);
    m.mTnom = 27.0 + kKelvin;
    m.mIs = kDefaultIs;
    m.mN = 1.0;
    m.mPb = 0.8;
    m.mMj = 0.5;
    m.mMjsw = 0.33;
    m.mFc = 0.5;
    m.mFcs = 0.5;
    m.mEg = 1.11;
    m.mXti = 3.0;
    m.mIbv = 1.0e-3;
    m.mAf = 1.0;
    m.mXoi = 10000.0;
    m.mXom = 10000.0;
    m.mGap1 = 7.02e-4;
    m.mGap2 = 1108.0;
    m.mLinExpVal = 100.0;
    m.mLinExpValM = 100.0;
    m.mMultiplicity = 1.0;
}

// Compares whole names without regard to case, so M never matches MJ. Returns false for an unknown
// name and leaves the record untouched.
bool readKeyword(T_DeviceModel *ioModel, const char *inName, double inValue) {
    T_DiodeModel *model = diodeModel(ioModel);
    for (const T_Keyword &keyword : kKeywords) {
        if (strcasecmp(keyword.mName, inName) != 0)
            continue;
        char *record = reinterpret_cast<char *>(model);
        // Set whatever the value is, so a PB written as 0.8, equal to the default, still counts as
        // given and is not replaced under ELDO.
        if (keyword.mGiven != kNoSlot)
            *reinterpret_cast<int16_t *>(record + keyword.mGiven) = 1;
        // Storing a double through this slot would write eight bytes and run over the fields that
        // follow the 16-bit flag.
        if (keyword.mSlot == SLOT(mOff)) {
            model->mOff = static_cast<int16_t>(inValue);
        } else if (keyword.mSlot == SLOT(mTnom)) {
            model->mTnom = inValue + kKelvin;
        } else if (keyword.mSlot == SLOT(mIs) && inValue == 0.0) {
            // Reached through JS as well, since it shares the slot. ISW has no such replacement,
            // so 0 there simply leaves the sidewall current out.
            model->mIs = kDefaultIs;
            KORVA_TypedWarning(WARNING_MODLIM,
                               "IS parameter in .MODEL %s statement is 0. IS set to the default "
                               "value: 1.0e-14\n",
                               ioModel->mName);
        } else {
            *reinterpret_cast<double *>(record + keyword.mSlot) = inValue;
        }
        return true;
    }
    return false;
}

bool eldo() {
    return KORVA_GetSpiceFlavor(0) == kEldo;
}

// Defaults that the ELDO dialect changes, and those that follow other keywords.
void completeDefaults(T_DeviceModel *inModel) {
    T_DiodeModel *ioModel = diodeModel(inModel);
    const char *name = ioModel->mHead.mName;
    // The ELDO value of PB has to be in place before PHP is derived from it below.
    if (!ioModel->mPbGiven && eldo()) {
        ioModel->mPb = 1.0;
        KORVA_TypedWarning(WARNING_MODPARAM,
                           "PB parameter in .MODEL %s set to 1.0 according to ELDO flavor.\n",
                           name);
    }
    if (!ioModel->mXomGiven && eldo()) {
        ioModel->mXom = 1000.0;
        KORVA_TypedWarning(WARNING_MODPARAM,
                           "XOM parameter in .MODEL %s set to 1k according to ELDO flavor.\n",
                           name);
    }
    if (!ioModel->mXoiGiven && eldo()) {
        ioModel->mXoi = 1000.0;
        KORVA_TypedWarning(WARNING_MODPARAM,
                           "XOI parameter in .MODEL %s set to 1k according to ELDO flavor.\n",
                           name);
    }
    if (!ioModel->mFcsGiven && eldo()) {
        // Copies the final FC, so this has to run after the card's keywords are read: FC=0.3
        // without FCS gives FCS=0.3 here, but 0.5 in the other dialects.
        ioModel->mFcs = ioModel->mFc;
        KORVA_TypedWarning(WARNING_MODPARAM,
                           "FCS parameter in .MODEL %s set to FC according to ELDO flavor.\n",
                           name);
    }
    // Without PHP the sidewall follows the area potential: PB=0.7 gives PHP=0.7, and with neither
    // given both are 0.8, or 1.0 under ELDO.
    if (!ioModel->mPhpGiven)
        ioModel->mPhp = ioModel->mPb;
    // TLEV 2 uses a band gap that shrinks with temperature, so EG is then the gap at 0 K. With the
    // default GAP1 and GAP2, 1.16 falls to about 1.115 eV at 27 degrees Celsius.
    if (!ioModel->mEgGiven && ioModel->mTlev == 2.0)
        ioModel->mEg = 1.16;
}

// The depletion charge per unit size below the forward threshold FC PB: the integral of
// C (1 - v / PB)^-M from 0 to v.
double depletionCharge(double inC, double inPb, double inM, double inV) {
    // Needs M other than 1, and v no greater than PB, as the power of a negative base is not a
    // number; depletion keeps v below its threshold. For C=1, PB=0.8, M=0.5 and v=0.4 the result
    // is 1.6 (1 - sqrt(0.5)) = 0.469.
    return inC * inPb / (1.0 - inM) * (1.0 - std::pow(1.0 - inV / inPb, 1.0 - inM));
}

// Junction potentials and zero-bias capacitances at the temperature, by TLEVC.
void junctionTemperature(T_DiodeModel *ioModel, double inT, double inEgNom, double inEgT) {
    // Writes mPbT, mPhpT, mCjT and mCjswT. In each branch they equal the nominal values at T =
    // TNOM. The capacitance laws use the nominal MJ, because initModel computes mMjT after this
    // call.
    T_DiodeModel &m = *ioModel;
    double dT = inT - m.mTnom;
    double ratio = inT / m.mTnom;
    double vtNom = kScalingBoltzmann * m.mTnom;
    double vtT = kScalingBoltzmann * inT;
    if (m.mTlevc == 0.0) {
        // The shift of the potentials from the change of the gap and of the intrinsic density. At
        // T = TNOM the logarithm is 0 and the two gap terms cancel, so p is 0.
        double p = vtT * (inEgNom / vtNom + 3.0 * std::log(ratio) - inEgT / vtT);
        m.mPbT = ratio * m.mPb - p;
        m.mPhpT = ratio * m.mPhp - p;
        m.mCjT = m.mCj * (1.0 + m.mMj * (4e-4 * dT - m.mPbT / m.mPb + 1.0));
        m.mCjswT = m.mCjsw * (1.0 + m.mMjsw * (4e-4 * dT - m.mPhpT / m.mPhp + 1.0));
    } else if (m.mTlevc == 1.0 || m.mTlevc == 2.0) {
        // TPB and TPHP are in volts per kelvin, and a positive value lowers the potential as the
        // junction warms.
        m.mPbT = m.mPb - m.mTpb * dT;
        m.mPhpT = m.mPhp - m.mTphp * dT;
        if (m.mTlevc == 1.0) {
            m.mCjT = m.mCj * (1.0 + m.mCta * dT);
            m.mCjswT = m.mCjsw * (1.0 + m.mCtp * dT);
        } else {
            // The capacitance follows from the new potential here, so CTA and CTP have no effect
            // under TLEVC 2.
            m.mCjT = m.mCj * std::pow(m.mPb / m.mPbT, m.mMj);
            m.mCjswT = m.mCjsw * std::pow(m.mPhp / m.mPhpT, m.mMjsw);
        }
    } else {
        // The potentials follow the same linear slopes that scale the capacitances.
        double s =
            inEgNom + 3.0 * vtNom + (m.mEg - inEgNom) * (2.0 - m.mTnom / (m.mTnom + m.mGap2));
        // Any TLEVC other than 0, 1 and 2 comes here. With the defaults at TNOM = 300.15 K, s is
        // about 1.223, so the slope is -(1.223 - 0.8) / 300.15, about -1.41 mV per kelvin.
        double dPb = -(s - m.mPb) / m.mTnom;
        double dPhp = -(s - m.mPhp) / m.mTnom;
        m.mPbT = m.mPb + dPb * dT;
        m.mPhpT = m.mPhp + dPhp * dT;
        // The falling potential raises the capacitance: at 100 K above TNOM with the default
        // values the factor is about 1.088. The exponent is a fixed 0.5 here, not MJ.
        m.mCjT = m.mCj * (1.0 - 0.5 * dPb * dT / m.mPb);
        m.mCjswT = m.mCjsw * (1.0 - 0.5 * dPhp * dT / m.mPhp);
    }
}

// The model at temperature T: breakdown, saturation currents, junctions, transit time, grading,
// series resistance and the coefficients of the capacitances above the forward thresholds.
void initModel(T_DiodeModel *ioModel, double inT) {
    // Must run before D_InitInstance, which reads the saturation currents and RS at temperature
    // from here.
    T_DiodeModel &m = *ioModel;
    double dT = inT - m.mTnom;
    double ratio = inT / m.mTnom;
    double polynomial = dT * (m.mBvtc1 + m.mBvtc2 * dT);
    // The polynomial is volts under TLEV 0 and a fraction of BV otherwise. With BV=10, TCV=1e-3
    // and dT=50 it is 0.05, which gives 9.95 V in the first case and 9.5 V in the second.
    m.mBvT = m.mTlev == 0.0 ? m.mBv - polynomial : m.mBv * (1.0 - polynomial);

    double egNom = m.mEg - m.mGap1 * m.mTnom * m.mTnom / (m.mTnom + m.mGap2);
    double egT = m.mEg - m.mGap1 * inT * inT / (inT + m.mGap2);
    // Under TLEV 2 each temperature has its own gap; otherwise EG stands for both, and EGAP
    // changes enter only through the junction potentials.
    double ea = m.mTlev == 2.0 ? egNom : m.mEg;
    double eb = m.mTlev == 2.0 ? egT : m.mEg;
    // Exactly 1 at T = TNOM, where the exponent vanishes. With N=1, EG=1.11 and XTI=3, going from
    // 300.15 K to 310.15 K gives an exponent of about 1.48, so IS grows about 4.4 times.
    double factor = std::exp((ea / (kScalingBoltzmann * m.mTnom) - eb / (kScalingBoltzmann * inT) +
                              m.mXti * std::log(ratio)) /
                             m.mN);
    m.mIsT = m.mIs * factor;
    m.mIswT = m.mIsw * factor;

    // The thresholds and the linear coefficients below are built from the potentials and
    // capacitances set in this call, so it cannot move down.
    junctionTemperature(ioModel, inT, egNom, egT);

    m.mTtT = m.mTt * (1.0 + dT * (m.mTtt1 + m.mTtt2 * dT));
    m.mMjT = m.mMj * (1.0 + dT * (m.mTm1 + m.mTm2 * dT));
    m.mRsT = m.mRs * (1.0 + dT * (m.mTrs + m.mTrs2 * dT));
    // The thresholds are fractions of the potentials at temperature, so they move with them.
    m.mFcPbT = m.mFc * m.mPbT;
    m.mFcsPhpT = m.mFcs * m.mPhpT;
    m.mNVt = m.mN * kBoltzmannOverCharge * KORVA_GetFTemperature();

    double a = 1.0 - m.mFc;
    // K1 and K2 are the tangent to the depletion capacitance at the threshold, so value and slope
    // are continuous there. For C=1, PB=0.8, M=0.5 and FC=0.5, K1 is 1.768 and K2 0.707; at v=0.4
    // they give 1.414, the same as 1 / sqrt(1 - 0.5). FC must stay below 1.
    m.mK1 = m.mMjT * m.mCjT / (m.mPbT * std::pow(a, 1.0 + m.mMjT));
    m.mK2 = m.mCjT / std::pow(a, m.mMjT) * (1.0 - m.mMjT * m.mFc / a);
    double b = 1.0 - m.mFcs;
    m.mK3 = m.mMjsw * m.mCjswT / (m.mPhpT * std::pow(b, 1.0 + m.mMjsw));
    m.mK4 = m.mCjswT / std::pow(b, m.mMjsw) * (1.0 - m.mMjsw * m.mFcs / b);
    // The charge at each threshold is stored so that depletion can continue from it without a
    // jump.
    m.mQaFc = depletionCharge(m.mCjT, m.mPbT, m.mMjT, m.mFcPbT);
    m.mQswFc = depletionCharge(m.mCjswT, m.mPhpT, m.mMjsw, m.mFcsPhpT);
}

// One depletion charge and capacitance of the given size: C (1 - v / PB)^-M below the
// threshold, above it a capacitance growing linearly (offset + slope v) with the charge going on
// from its value there.
void depletion(double inC, double inPb, double inM, double inThreshold, double inThresholdCharge,
               double inSlope, double inOffset, double inV, double inSize, double *outCharge,
               double *outCapacitance) {
    // The power law is kept away from PB, where it would grow without bound; at the threshold
    // itself both branches agree.
    if (inV < inThreshold) {
        *outCharge = inSize * depletionCharge(inC, inPb, inM, inV);
        *outCapacitance = inSize * inC * std::pow(1.0 - inV / inPb, -inM);
        return;
    }
    // The charge is the integral of the linear capacitance from the threshold on. Continuing the
    // numbers of initModel at v=0.6: 0.469 + 0.707 * 0.2 + 1.768 * (0.36 - 0.16) / 2 = 0.787, with
    // a capacitance of 1.768.
    double v0 = inThreshold;
    *outCharge = inSize * (inThresholdCharge + inOffset * (inV - v0) +
                           inSlope * (inV * inV - v0 * v0) / 2.0);
    *outCapacitance = inSize * (inOffset + inSlope * inV);
}

// The diode at the vector: junction current and conductance, charge and capacitance, all for
// one device.
void evaluate(T_DiodeInstance *ioInstance, const double *inVt) {
    // Overwrites mIdc, mGd, mCap and mCharge, but neither the history nor the matrix, so it can be
    // repeated within a time step.
    const T_DiodeModel &m = *modelOf(ioInstance);
    double vd = inVt[anodeOf(ioInstance)] - inVt[cathodeOf(ioInstance)];
    double nvt = m.mNVt;
    double isEff = ioInstance->mIsEff;
    double e = junction_LimitedExp(vd / nvt, m.mLinExpVal, m.mLinExpValM);
    double idf = isEff * (e - 1.0);
    double gdf = isEff * e / nvt;
    double ib = 0.0;
    double gb = 0.0;
    if (m.mBv > 0.0) {
        // At Vd = -BV(T) the argument is 0 and the breakdown current is IBV. Further into reverse
        // it grows with the same emission voltage as the forward current.
        double eb = junction_LimitedExp(-(vd + m.mBvT) / nvt, m.mLinExpVal, m.mLinExpValM);
        ib = -m.mIbv * eb;
        gb = m.mIbv * eb / nvt;
    }
    // Testing the sign of Vd keeps the root's argument from going negative, since Idf is below 0
    // in reverse. At Idf = IKF the factor is 1/2, at four times IKF it is 1/3; an IKF of 0 means
    // no knee.
    double high = vd >= 0.0 && m.mIkf > 0.0 ? 1.0 / (1.0 + std::sqrt(idf / m.mIkf)) : 1.0;
    double low = vd <= 0.0 && m.mIkr > 0.0 ? 1.0 / (1.0 + std::sqrt(-ib / m.mIkr)) : 1.0;
    ioInstance->mHead.mIdc = high * idf + low * ib;
    ioInstance->mGd = gdf + gb;

    double qa = 0.0;
    double ca = 0.0;
    // Without a junction capacitance the charge and capacitance stay 0 and the power functions are
    // not called.
    if (m.mCjT != 0.0)
        depletion(m.mCjT, m.mPbT, m.mMjT, m.mFcPbT, m.mQaFc, m.mK1, m.mK2, vd,
                  ioInstance->mHead.mArea, &qa, &ca);
    double qsw = 0.0;
    double csw = 0.0;
    if (m.mCjswT != 0.0)
        depletion(m.mCjswT, m.mPhpT, m.mMjsw, m.mFcsPhpT, m.mQswFc, m.mK3, m.mK4, vd,
                  ioInstance->mHead.mPeri, &qsw, &csw);
    double plates = ioInstance->mCm + ioInstance->mCp;
    ioInstance->mCap = m.mTtT * gdf + plates + csw + ca;
    ioInstance->mCharge = plates * vd + m.mTtT * ioInstance->mHead.mIdc + qsw + qa;
}

} // namespace

// There is no parameter table here: the card goes through setDefaults and readKeyword, and
// completeDefaults fills in what depends on other keywords.
const T_PluginDescription gPlugin = {
    "D",     "DIODE",         DEVICE_D, sizeof(T_DiodeModel), sizeof(T_DiodeInstance),
    nullptr, completeDefaults};

KORVA_PLUGIN_KEYWORD_SKELETON(D, setDefaults, readKeyword)

KORVA_PLUGIN_FREE_INSTANCE(D, skeleton_KeepInstance)

KORVA_PLUGIN_EXPORT void D_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    initModel(diodeModel(ioModel), inTemperature);
}

// Returns 0 on failure and 1 on success. Geometry is fixed here; what depends on temperature is
// left to D_InitInstance.
KORVA_PLUGIN_EXPORT int16_t D_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    if (ioInstance == nullptr)
        return 0;
    T_DiodeInstance *instance = diode(ioInstance);
    const T_DiodeModel *model = modelOf(instance);
    // The initialiser is positional, so its order must follow T_DiodeLine. The model's values are
    // the starting point for the line; its AREA goes to diode_ApplyGeometry instead.
    T_DiodeLine line = {
        0.0,        model->mPeri,         model->mW,  model->mL, model->mLm, model->mLp, model->mWm,
        model->mWp, model->mMultiplicity, model->mOff};
    diode_Read(nameOf(instance), inParams, true, &line);
    diode_ApplyGeometry(&line, model->mXw, model->mArea);
    // With both dimensions positive the perimeter is computed, even over a given PERI: W=2u and
    // L=5u make 14u.
    if (line.mW > 0.0 && line.mL > 0.0)
        line.mPeri = 2.0 * (line.mW + line.mL);
    T_DiodeInstanceHead &head = instance->mHead;
    head.mArea = line.mArea;
    head.mPeri = line.mPeri;
    head.mMultiplicity = inMultiplicity * line.mMultiplicity;
    instance->mW = line.mW;
    instance->mL = line.mL;
    instance->mLm = line.mLm;
    instance->mLp = line.mLp;
    instance->mWm = line.mWm;
    instance->mWp = line.mWp;
    instance->mOff = line.mOff;
    // Cleared before the early return, because later calls take a null pointer to mean that there
    // is no series resistance.
    head.mSeriesResistor = nullptr;
    if (model->mRs == 0.0)
        return 1;
    // The address of the anode is passed so that it can be moved to the internal net. The resistor
    // stands for all parallel devices: RS=10, AREA=2 and a multiplicity of 5 give 1 ohm.
    head.mSeriesResistor = series_Insert(nameOf(instance), "S$", "RS$", &head.mHead.mNode1,
                                         model->mRs / (head.mArea * head.mMultiplicity));
    return head.mSeriesResistor != nullptr;
}

KORVA_PLUGIN_EXPORT void D_InitInstance(T_DeviceInstance *ioInstance, double) {
    T_DiodeInstance *instance = diode(ioInstance);
    const T_DiodeModel *model = modelOf(instance);
    const T_DiodeInstanceHead &head = instance->mHead;
    // For IS(T)=1e-14, AREA=2, ISW(T)=1e-15 and PERI=4 the sum with the sidewall part is 2.4e-14.
    instance->mIsEff = model->mIsT * head.mArea;
    if (head.mPeri != 0.0)
        instance->mIsEff += model->mIswT * head.mPeri;
    // Replaces the nominal value used at creation by the conductance at temperature, again for all
    // parallel devices.
    if (head.mSeriesResistor != nullptr)
        series_SetConductance(head.mSeriesResistor, head.mMultiplicity * head.mArea / model->mRsT);
    // A parallel plate whose two sides are each widened by XP. The capacitance goes as 1 / XOI, so
    // the ELDO default of 1000 in place of 10000 makes it ten times larger.
    instance->mCp = kOxidePermittivity / model->mXoi * (instance->mWp + model->mXp) *
                    (instance->mLp + model->mXp);
    instance->mCm = kOxidePermittivity / model->mXom * (instance->mWm + model->mXm) *
                    (instance->mLm + model->mXm);
}

// Has to follow D_CreateInstance, which may have moved the anode to the internal net.
KORVA_PLUGIN_EXPORT int16_t D_SMLink(T_DeviceInstance *ioInstance) {
    T_DiodeInstance *instance = diode(ioInstance);
    return device_LinkTwoNodes(&instance->mHead.mHead, instance->mHead.mCells);
}

// Refreshes the values for one device at the given vector and loads nothing; mCurrent and mPower
// keep their last values.
KORVA_PLUGIN_EXPORT void D_Current(T_DeviceInstance *ioInstance, double *inVt) {
    evaluate(diode(ioInstance), inVt);
}

// In the time domain the charge becomes a current and a conductance by the integration rule;
// elsewhere the capacitive part is 0. OFF is honoured only outside the time domain.
KORVA_PLUGIN_EXPORT void D_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_DiodeInstance *instance = diode(ioInstance);
    T_DiodeInstanceHead &head = instance->mHead;
    double gmin = diode_Gmin(&instance->mHead, ioBim);
    double geq = 0.0;
    double capCurrent = 0.0;
    if (ioBim->mTimeDomain) {
        evaluate(instance, ioBim->vt);
        double step = device_ChargeStep(ioBim);
        geq = instance->mCap / step;
        capCurrent = (instance->mCharge - instance->mChargePrev) / step;
        // The trapezoidal rule averages the old and the new current, so the last accepted one is
        // taken off.
        if (ioBim->method == METHOD_TRAP)
            capCurrent -= instance->mCapCurrentPrev;
    } else if (instance->mOff) {
        // Held off: no current, the conductance of the junction at zero bias.
        instance->mHead.mIdc = 0.0;
        // evaluate is skipped here, so mCharge and mCap keep their earlier values while the diode
        // is held off.
        instance->mGd = instance->mIsEff / modelOf(instance)->mNVt;
    } else {
        evaluate(instance, ioBim->vt);
    }
    instance->mCapCurrent = capCurrent;
    int32_t anode = anodeOf(instance);
    int32_t cathode = cathodeOf(instance);
    double vd = ioBim->vt[anode] - ioBim->vt[cathode];
    double m = head.mMultiplicity;
    // evaluate works per device, so the multiplicity enters here. The gmin term is added after it
    // and is not multiplied again.
    double current = (instance->mHead.mIdc + capCurrent) * m;
    // The reported current includes gmin only on request, whereas the residual below carries it in
    // both cases, matching the conductance in the matrix.
    head.mCurrent[0] = ioBim->mGminInDeviceCurrent ? current + gmin * vd : current;
    ioBim->ires[anode] += current + gmin * vd;
    ioBim->ires[cathode] -= current + gmin * vd;
    if (ioBim->mLoadMatrix)
        device_StampTwoNodes(instance->mHead.mCells, (instance->mGd + geq) * m + gmin, 0);
    // Dissipation of the junction without the capacitive and gmin currents; the internal
    // resistor's share is added so that the device reports its whole power.
    head.mPower = vd * instance->mHead.mIdc * m;
    if (head.mSeriesResistor != nullptr)
        head.mPower += head.mSeriesResistor->mPower;
}

// Linearises around mGd and mCap as the last load or evaluation left them, so the operating point
// must be solved first.
KORVA_PLUGIN_EXPORT void D_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_DiodeInstance *instance = diode(ioInstance);
    diode_LoadForAC(&instance->mHead, instance->mHead.mCells, ioBim, instance->mGd, instance->mCap);
}

KORVA_PLUGIN_EXPORT void D_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_DiodeInstance *instance = diode(ioInstance);
    diode_CurrentAC(&instance->mHead, ioBim, instance->mGd, instance->mCap);
}

KORVA_PLUGIN_EXPORT void D_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_DiodeInstance *instance = diode(ioInstance);
    const T_DiodeModel *model = modelOf(instance);
    diode_ComputeNoise(&instance->mHead, ioBim, instance->mHead.mIdc, model->mKf, model->mAf);
}

// A transient run starts from the charge at its initial solution, with no charge moving yet.
KORVA_PLUGIN_EXPORT void D_AssignTemporalParameters(T_DeviceInstance *ioInstance,
                                                    int32_t inKeepHistory, double *inVt) {
    // A nonzero flag keeps the stored charge and current, so that a run can go on from them.
    if (inKeepHistory != 0)
        return;
    T_DiodeInstance *instance = diode(ioInstance);
    evaluate(instance, inVt);
    instance->mChargePrev = instance->mCharge;
    instance->mCapCurrent = 0.0;
    instance->mCapCurrentPrev = 0.0;
}

// To be called once a time step is accepted. D_Bim may run many times within a step, and shifting
// between its iterations would make the charge difference start from an unaccepted solution.
KORVA_PLUGIN_EXPORT void D_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    T_DiodeInstance *instance = diode(ioInstance);
    instance->mChargePrev = instance->mCharge;
    instance->mCapCurrentPrev = instance->mCapCurrent;
}

KORVA_PLUGIN_EXPORT int16_t D_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return diode_VariableIndex(inName);
}

// The conductance and capacitance handed over are per device, and the resistance is the model's
// RS(T), not divided by area or multiplicity.
KORVA_PLUGIN_EXPORT double D_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const T_DiodeInstance *instance = diode(inInstance);
    return diode_VariableValue(&instance->mHead, inIndex, instance->mGd, instance->mCap,
                               modelOf(instance)->mRsT);
}

KORVA_PLUGIN_EXPORT void D_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const T_DiodeInstance *instance = diode(inInstance);
    const T_DiodeModel *model = modelOf(instance);
    const T_DiodeInstanceHead &head = instance->mHead;
    diode_OpHeader(&head);
    // Taken from the given vector, while the current and capacitance printed below come from the
    // last load.
    double vd = inVt[anodeOf(instance)] - inVt[cathodeOf(instance)];
    switch (inMode) {
    case 2:
        // The current here includes the multiplicity, but ISAT and CAP are for one device.
        KORVA_Message("  IS   =%13.5e,  ISAT   =%13.5e,  CAP    =%13.5e\n", head.mCurrent[0],
                      instance->mIsEff, instance->mCap);
        return;
    // Mode 3 prints the geometry and the junction values, then falls through to the lines of mode
    // 1.
    case 3:
        KORVA_Message("  AREA =%13.5e,  PERI   =%13.5e\n", head.mArea, head.mPeri);
        KORVA_Message("  CJ(T)=%13.5e,  CJSW(T)=%13.5e\n", model->mCjT, model->mCjswT);
        KORVA_Message("  MJ(T)=%13.5e,  MJSW(T)=%13.5e\n", model->mMjT, model->mMjsw);
        [[fallthrough]];
    case 1:
        KORVA_Message("  IS   =%13.5e,  VC     =%13.5e,  CAP  =%13.5e\n", head.mCurrent[0], vd,
                      instance->mCap);
        KORVA_Message("  PB(T)=%13.5e,  PHP(T) =%13.5e,  ISAT =%13.5e\n", model->mPbT, model->mPhpT,
                      instance->mIsEff);
        return;
    default:
        return;
    }
}

// Prints the nominal values after defaults, not those at temperature, so the output does not
// depend on the last initModel.
KORVA_PLUGIN_EXPORT int32_t D_DumpModels(T_DeviceModel *inModel) {
    const T_DiodeModel &m = *diodeModel(inModel);
    KORVA_Message("Model: %s, Type: D\n\n", inModel->mName);
    KORVA_Message(" DC parameters\n");
    KORVA_Message("   IS      =%13.5e,  ISW     =%13.5e,  RS      =%13.5e\n", m.mIs, m.mIsw, m.mRs);
    KORVA_Message("   TF      =%13.5e,  BV      =%13.5e,  IBV     =%13.5e\n", m.mTt, m.mBv, m.mIbv);
    KORVA_Message("   EG      =%13.5e,  GAP1    =%13.5e,  GAP2    =%13.5e\n", m.mEg, m.mGap1,
                  m.mGap2);
    KORVA_Message(" C-V parameters\n");
    KORVA_Message("   CJ      =%13.5e,  VJ      =%13.5e,  MJ      =%13.5e\n", m.mCj, m.mPb, m.mMj);
    KORVA_Message("   CJSW    =%13.5e,  MJSW    =%13.5e,  N       =%13.5e\n", m.mCjsw, m.mMjsw,
                  m.mN);
    KORVA_Message("   FC      =%13.5e,  FCS     =%13.5e\n", m.mFc, m.mFcs);
    KORVA_Message(" Temperature Parameters\n");
    KORVA_Message("   TNOM    =%13.5e,  XTI     =%13.5e\n", m.mTnom - kKelvin, m.mXti);
    KORVA_Message("   TLEV    =%13.5e,  TLEVC   =%13.5e\n", m.mTlev, m.mTlevc);
    KORVA_Message("   CTA     =%13.5e,  CTP     =%13.5e\n", m.mCta, m.mCtp);
    KORVA_Message("   TTT1    =%13.5e,  TTT2    =%13.5e\n", m.mTtt1, m.mTtt2);
    KORVA_Message("   TM1     =%13.5e,  TM2     =%13.5e\n", m.mTm1, m.mTm2);
    KORVA_Message("   TPB     =%13.5e,  TPHP    =%13.5e\n", m.mTpb, m.mTphp);
    KORVA_Message(" Flicker Noise Parameters\n");
    KORVA_Message("   AF      =%13.5e,  KF      =%13.5e\n", m.mAf, m.mKf);
    KORVA_Message("\n");
    return 1;
}
