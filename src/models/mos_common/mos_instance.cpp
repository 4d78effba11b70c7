// The instance side of the MOS layer: the instance line, the series resistors, the geometry
// cache, the junction geometry and series resistances chosen by ACM, the matrix link, power,
// region, noise and the internal variables.
#include <cmath>

#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "models/common/cards.h"
#include "models/common/devices.h"
#include "models/common/noise.h"
#include "models/common/series.h"
#include "models/mos_common/mos_common.h"

namespace {

// Turns the angular frequency omega of the small-signal run into hertz for the flicker noise
// formulas; omega = 6283.19 gives about 1000.
constexpr double kInverseTwoPi = 0.15915494309189535;
// Floor in amperes under the channel current in the flicker noise, so that the power with exponent
// AF never gets a base of zero when the device is off.
constexpr double kSmallestNoiseCurrent = 1e-20;

// The position of a name is the index that mos_GetInternalVariableIndex hands out and
// mos_GetInternalVariableValue switches on, so the order here has to match the MOS_ enumeration
// entry for entry, with MOS_GMONIDS last. A name added in the middle of one list only would shift
// the meaning of those after it.
const char *const kVariables[MOS_GMONIDS + 1] = {
    "TYPE",   "RD_NET", "RS_NET", "IDS",        "GM",     "GDS",  "GMBS", "VDSAT",  "VTH",
    "DELVTO", "COX",    "COX_WL", "W",          "L",      "WEFF", "LEFF", "POWER",  "AD",
    "AS",     "PD",     "PS",     "ITHN",       "IFLN",   "OTHN", "OFLN", "INOISE", "ONOISE",
    "BETA",   "IBD",    "IBS",    "GBD",        "GBS",    "CGB",  "CGS",  "CGD",    "CBDJ",
    "CBSJ",   "QBDJ",   "QBSJ",   "NEXT_INDEX", "GMONIDS"};

// The cast relies on the generic device record lying at the very start of T_MosInstance.
T_MosInstance *mos(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_MosInstance *>(inInstance);
}

const char *nameOf(const T_MosInstance *inInstance) {
    return inInstance->mHead.mHead.mName;
}

bool isNumber(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_REAL || inValue->mKind == PARAM_PARAMETER ||
           inValue->mKind == PARAM_STATIC_FORMULA;
}

// The field of a numeric instance keyword, or null.
double *keywordField(T_MosInstance *ioInstance, const T_ParamValue *inValue) {
    T_MosInstanceHead &head = ioInstance->mHead;
    struct T_Field {
        const char *mName;
        double *mField;
    };
    // The table is built anew on each call because it holds addresses inside this one instance. M
    // and NP lead to the same field, so if both are entered the later one wins.
    const T_Field fields[] = {
        {"L", &head.mL},   {"W", &head.mW},     {"AD", &head.mAd},   {"AS", &head.mAs},
        {"PD", &head.mPd}, {"PS", &head.mPs},   {"NRD", &head.mNrd}, {"NRS", &head.mNrs},
        {"NS", &head.mNs}, {"GEO", &head.mGeo}, {"RDC", &head.mRdc}, {"RSC", &head.mRsc},
        {"M", &head.mM},   {"NP", &head.mM},
    };
    for (const T_Field &field : fields)
        if (skeleton_Named(inValue, field.mName))
            return field.mField;
    return nullptr;
}

// One series resistor in front of a terminal, valued when the instance is initialised.
bool createResistor(T_MosInstance *ioInstance, const char *inNetPrefix,
                    const char *inResistorPrefix, int32_t *ioNode,
                    T_ResistorInstanceHead **outResistor, double *outValue) {
    *outValue = 1.0;
    *outResistor = series_Insert(nameOf(ioInstance), inNetPrefix, inResistorPrefix, ioNode, 1.0);
    // A null resistor makes mos_CreateInstance give up and return 0.
    return *outResistor != nullptr;
}

// An entered value of 0 counts as not given.
double givenOr(double inGiven, double inScale, double inOtherwise) {
    // A given value of 3 with scale 0.81 yields 2.43; the alternative is returned as it is, so the
    // caller must already have put any scaling into it.
    return inGiven != 0.0 ? inGiven * inScale : inOtherwise;
}

// The series resistance of one side by ACM. ACM 1 with UPDATE takes the sheet form without
// LDIF and the diffused form with it.
double seriesResistance(const T_MosModel &inModel, const T_MosInstance &inInstance, double inNr,
                        double inRT, double inRc) {
    // The resistor stands for all M parallel devices at once, which is why every form below ends
    // up divided by M. The geometry must be attached to the instance before this is called, since
    // Weff is read from it.
    double m = inInstance.mHead.mM;
    double weff = inInstance.mGeometry->mWeff;
    double diffused = (inModel.mLd + inModel.mLdif) * inRT;
    double acm = inModel.mAcm;
    // Without a positive count of squares the card's resistance is taken once instead of being
    // multiplied by it. The contact resistance is added in both cases.
    if (acm == 0.0) {
        double x = inNr * inRT;
        return x > 0.0 ? (x + inRc) / m : (inRT + inRc) / m;
    }
    if (acm == 1.0 && inModel.mUpdate != 0.0 && inModel.mLdif == 0.0)
        return (inModel.mRshT * inNr + inRT + inRc) / m;
    if (acm == 1.0)
        return (diffused / weff + inModel.mRshT * inNr + inRc) / m;
    // ACM 2 and above use the ACM 1 form as long as the number of squares is positive.
    if (inNr > 0.0)
        return (diffused / weff + inModel.mRshT * inNr + inRc) / m;
    // Without squares the sheet part follows from the drawn diffusion length HDIF scaled by WMLT.
    // With a diffused part of 2, a sheet resistance of 10, HDIF * WMLT = 0.4, Weff = 2, M = 2 and
    // a contact resistance of 1 this gives (2 + 4) / 4 + 0.5 = 2.
    return (diffused + inModel.mRshT * inModel.mHdif * inModel.mWmlt) / (weff * m) + inRc / m;
}

// The saturation current of one junction of the given area and perimeter.
double saturationCurrent(const T_MosModel &inModel, double inArea, double inPerimeter) {
    // From ACM 4 on the geometry decides: with any area or perimeter the densities count even if
    // they give zero, and the card's total current is used only for a junction without geometry.
    if (inModel.mAcm >= 4.0)
        return inArea > 0.0 || inPerimeter > 0.0
                   ? inPerimeter * inModel.mJsswT + inArea * inModel.mJsT
                   : inModel.mIsT;
    // Below ACM 4 the result decides: a zero product, from missing areas or from zero densities
    // alike, falls back to the card's total current, so the junction does not silently lose its
    // current.
    double current = inArea * inModel.mJsT + inPerimeter * inModel.mJsswT;
    return current > 0.0 ? current : inModel.mIsT;
}

// The areas and perimeters of ACM 3, where GEO tells which sides share their diffusion.
void sharedDiffusionGeometry(T_MosInstance *ioInstance, double inHdif, double inWmlt,
                             double inWeff) {
    T_MosInstanceHead &h = ioInstance->mHead;
    double geo = h.mGeo;
    // GEO 0 shares neither side, 1 shares the drain, 2 the source, and another value such as 3
    // shares both. A side of its own gets twice the area: with HDIF = 1, Weff = 10 and WMLT = 1 it
    // has area 20 and perimeter 14, a shared one area 10.
    bool drainAlone = geo == 0.0 || geo == 2.0;
    bool sourceAlone = geo == 0.0 || geo == 1.0;
    double area = inHdif * inWeff * inWmlt;
    h.mAd = givenOr(h.mAdGiven, inWmlt * inWmlt, drainAlone ? 2.0 * area : area);
    h.mAs = givenOr(h.mAsGiven, inWmlt * inWmlt, sourceAlone ? 2.0 * area : area);
    h.mPd = givenOr(h.mPdGiven, inWmlt, drainAlone ? 4.0 * inHdif * inWmlt + inWeff : 2.0 * inHdif);
    h.mPs = givenOr(h.mPsGiven, inWmlt,
                    sourceAlone ? 4.0 * inHdif * inWmlt + inWeff : 2.0 * inHdif * inWmlt);
}

// Starts from the entered values, not from the mAd to mPs it writes, so it can run again at each
// initialisation. With WMLT = 0.9 an area is scaled by 0.81; scaling its own result a second time
// would give 0.6561. The geometry has to be attached first because Weff enters most branches.
void junctionAreas(T_MosInstance *ioInstance) {
    const T_MosModel &model = *mos_ModelOf(ioInstance);
    T_MosInstanceHead &h = ioInstance->mHead;
    double weff = ioInstance->mGeometry->mWeff;
    double wmlt = model.mWmlt;
    double hdif = model.mHdif;
    double acm = model.mAcm;
    if (acm == 0.0) {
        // Nothing is derived from the channel size here: areas that were not entered stay zero,
        // and saturationCurrent then uses the card's total current.
        h.mAd = h.mAdGiven * wmlt * wmlt;
        h.mAs = h.mAsGiven * wmlt * wmlt;
        h.mPd = h.mPdGiven * wmlt;
        h.mPs = h.mPsGiven * wmlt;
    } else if (acm == 1.0) {
        // ACM 1 ignores entered areas and perimeters altogether.
        h.mAd = wmlt * weff;
        h.mAs = wmlt * weff;
        h.mPd = weff;
        h.mPs = weff;
    } else if (acm == 2.0) {
        // Each quantity falls back on its own, so an entered AD can stand beside a derived PD.
        // With HDIF = 1, Weff = 10 and WMLT = 1 the derived area is 20 and the perimeter 24, the
        // gate edge being counted in it as well.
        h.mAd = givenOr(h.mAdGiven, wmlt * wmlt, 2.0 * hdif * weff * wmlt);
        h.mAs = givenOr(h.mAsGiven, wmlt * wmlt, 2.0 * hdif * weff * wmlt);
        h.mPd = givenOr(h.mPdGiven, wmlt, 4.0 * hdif * wmlt + 2.0 * weff);
        h.mPs = givenOr(h.mPsGiven, wmlt, 4.0 * hdif * wmlt + 2.0 * weff);
    } else if (acm == 3.0) {
        sharedDiffusionGeometry(ioInstance, hdif, wmlt, weff);
    } else {
        // Entered values are taken unscaled here, while the derived ones still contain WMLT.
        h.mAd = givenOr(h.mAdGiven, 1.0, 2.0 * hdif * wmlt * weff);
        h.mAs = givenOr(h.mAsGiven, 1.0, 2.0 * hdif * wmlt * weff);
        h.mPd = givenOr(h.mPdGiven, 1.0, 2.0 * (2.0 * hdif * wmlt + weff));
        h.mPs = givenOr(h.mPsGiven, 1.0, 2.0 * (2.0 * hdif * wmlt + weff));
    }
}

// The node of the external side of a series resistor; without one the instance's own node.
int32_t externalNode(const T_ResistorInstanceHead *inResistor, int32_t inNode) {
    // Once a resistor is inserted, the instance's own node is the inner one, between resistor and
    // channel; the net the user wrote is kept as the resistor's first node.
    return inResistor != nullptr ? inResistor->mHead.mNode1 : inNode;
}

} // namespace

// Overwrites the defaults that mos_CreatePlainInstance has set from the card, in the order of the
// line, so a repeated keyword keeps its last value. Unusable entries are warned about or passed
// over and do not stop the creation: the result is 1 in every case, also for a null list.
int16_t mos_ReadInstanceParameters(T_MosInstance *ioInstance, const T_ParamValueArray *inParams) {
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (skeleton_Skipped(value))
            continue;
        if (value->mName == nullptr) {
            card_WarnInstanceValue(nameOf(ioInstance), value, "");
            continue;
        }
        // The refusal is tried first so that text under a name gets its message; what else is not
        // numeric is dropped without a further one here.
        if (card_RefuseNamedText(nameOf(ioInstance), value) || !isNumber(value))
            continue;
        if (skeleton_Named(value, "DELVTO")) {
            // DELVTO adds to the card's shift instead of replacing it: 0.1 on the card and 0.05 on
            // the line make 0.15. For the same reason a DELVTO entered twice counts twice.
            ioInstance->mDelvto += value->mValue;
            continue;
        }
        double *field = keywordField(ioInstance, value);
        if (field != nullptr)
            *field = value->mValue;
        else
            card_WarnInstanceValue(nameOf(ioInstance), value, "");
    }
    return 1;
}

// Decides on the existence of the resistors at creation time, from the card and the entered values
// only, because Weff and the temperature-adjusted resistances are not known until the
// initialisation. The conditions have to agree with seriesResistance: a resistor created here is
// later given the conductance 1 / value, which needs a value other than zero.
void mos_NeedSeriesResistors(const T_MosInstance *inInstance, bool *outDrain, bool *outSource) {
    const T_MosModel &m = *mos_ModelOf(inInstance);
    const T_MosInstanceHead &h = inInstance->mHead;
    // Apart from ACM 0 the card's RD and RS act along the length LD + LDIF, so without such a
    // length they contribute no resistor.
    bool diffused = m.mLd > 0.0 || m.mLdif > 0.0;
    if (m.mAcm == 0.0) {
        *outDrain = m.mRd > 0.0 || h.mRdc > 0.0;
        *outSource = m.mRs > 0.0 || h.mRsc > 0.0;
    } else if (m.mAcm == 1.0) {
        // UPDATE or not: a resistor exists where its value is positive.
        *outDrain = (m.mRd > 0.0 && diffused) || (m.mRsh > 0.0 && m.mNrd > 0.0) || h.mRdc > 0.0;
        *outSource = (m.mRs > 0.0 && diffused) || (m.mRsh > 0.0 && m.mNrs > 0.0) || h.mRsc > 0.0;
    } else {
        *outDrain = (m.mRd > 0.0 && diffused) ||
                    (m.mRsh > 0.0 && (h.mNrd > 0.0 || m.mHdif > 0.0)) || h.mRdc > 0.0;
        *outSource = (m.mRs > 0.0 && diffused) ||
                     (m.mRsh > 0.0 && (h.mNrs > 0.0 || m.mHdif > 0.0)) || h.mRsc > 0.0;
    }
}

int16_t mos_CreatePlainInstance(T_DeviceInstance *ioInstance, T_ParamValueArray *inParams,
                                double inMultiplicity) {
    if (ioInstance == nullptr)
        return 0;
    T_MosInstance *instance = mos(ioInstance);
    const T_MosModel &model = *mos_ModelOf(instance);
    T_MosInstanceHead &h = instance->mHead;
    h.mL = model.mL;
    h.mW = model.mW;
    // Areas and perimeters start at zero, which the junction geometry later reads as not given,
    // whereas the other defaults come from the card.
    h.mAd = 0.0;
    h.mAs = 0.0;
    h.mPd = 0.0;
    h.mPs = 0.0;
    h.mNrd = model.mNrd;
    h.mNrs = model.mNrs;
    h.mRdc = model.mRdc;
    h.mRsc = model.mRsc;
    h.mGeo = model.mGeo;
    instance->mDelvto = model.mDelvto;
    h.mM = 1.0;
    h.mNs = 1.0;
    if (inParams != nullptr)
        mos_ReadInstanceParameters(instance, inParams);
    // Tested after the line is read, because either the card or the line may supply the size.
    if (h.mL == 0.0 || h.mW == 0.0) {
        KORVA_Error("%s: unable to create M instance (missing w or l)\n", nameOf(instance));
        return 0;
    }
    // Keeps the entered values apart from the working ones. mos_InitInstance and junctionAreas
    // start from these copies each time.
    h.mWGiven = h.mW;
    h.mLGiven = h.mL;
    h.mAdGiven = h.mAd;
    h.mAsGiven = h.mAs;
    h.mPdGiven = h.mPd;
    h.mPsGiven = h.mPs;
    // Applied after the line is read, so that an M on the line multiplies with that of the
    // surroundings: M = 2 under a multiplicity of 3 stands for 6 devices.
    h.mM *= inMultiplicity;
    return 1;
}

int16_t mos_CreateInstance(T_DeviceInstance *ioInstance, T_ParamValueArray *inParams,
                           double inMultiplicity) {
    if (!mos_CreatePlainInstance(ioInstance, inParams, inMultiplicity))
        return 0;
    T_MosInstance *instance = mos(ioInstance);
    T_MosInstanceHead &h = instance->mHead;
    bool drain = false;
    bool source = false;
    // Comes after the plain creation because the decision looks at NRD, NRS, RDC and RSC of the
    // line. It also has to precede mos_SMLink, which links the matrix with the node numbers found
    // in the instance, and these change when a resistor is inserted.
    mos_NeedSeriesResistors(instance, &drain, &source);
    if (drain && !createResistor(instance, "D$", "RD$", &h.mDrain, &h.mRdDevice, &h.mRdValue))
        return 0;
    if (source && !createResistor(instance, "S$", "RS$", &h.mSource, &h.mRsDevice, &h.mRsValue))
        return 0;
    return 1;
}

// Devices of one model with equal drawn width and length share one geometry record. The comparison
// is exact, so sizes that differ in the last bit get separate records. Returns 1 for a new record,
// whose derived sizes the caller still has to compute, and 0 for a known one.
int16_t mos_FindGeometry(T_MosInstance *ioInstance) {
    auto *model = reinterpret_cast<T_MosModel *>(ioInstance->mHead.mHead.mModel);
    const T_MosInstanceHead &h = ioInstance->mHead;
    for (T_MosGeometry *geometry = model->mGeometries; geometry != nullptr;
         geometry = geometry->mNext) {
        if (geometry->mW == h.mW && geometry->mL == h.mL) {
            ioInstance->mGeometry = geometry;
            return 0;
        }
    }
    T_MosGeometry *geometry = mos_AllocGeometry();
    if (geometry == nullptr) {
        KORVA_Error("%s: unable to create M instance (out of memory)\n", nameOf(ioInstance));
        // Expected not to return: the lines below write through the pointer without another test.
        KORVA_MathErrorJump();
    }
    geometry->mNext = model->mGeometries;
    geometry->mW = h.mW;
    geometry->mL = h.mL;
    model->mGeometries = geometry;
    ioInstance->mGeometry = geometry;
    return 1;
}

void mos_InitJunctionGeometry(T_MosInstance *ioInstance) {
    const T_MosModel &model = *mos_ModelOf(ioInstance);
    T_MosInstanceHead &h = ioInstance->mHead;
    // First, because the saturation currents at the end are computed from the areas and perimeters
    // it sets.
    junctionAreas(ioInstance);
    if (h.mRdDevice != nullptr) {
        h.mRdValue = seriesResistance(model, *ioInstance, h.mNrd, model.mRdT, h.mRdc);
        // The value is already that of all M devices, so the conductance needs no further factor.
        series_SetConductance(h.mRdDevice, 1.0 / h.mRdValue);
    }
    if (h.mRsDevice != nullptr) {
        h.mRsValue = seriesResistance(model, *ioInstance, h.mNrs, model.mRsT, h.mRsc);
        series_SetConductance(h.mRsDevice, 1.0 / h.mRsValue);
    }
    ioInstance->mIsatBd = saturationCurrent(model, h.mAd, h.mPd);
    ioInstance->mIsatBs = saturationCurrent(model, h.mAs, h.mPs);
}

int32_t mos_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {
    T_MosInstance *instance = mos(ioInstance);
    const T_MosModel &model = *mos_ModelOf(instance);
    T_MosInstanceHead &h = instance->mHead;
    // Width and length sweeps write the entered values.
    h.mW = h.mWGiven;
    h.mL = h.mLGiven;
    // The search has to stand on the left: it attaches the geometry whose temperature the right
    // side reads. The level's geometry function then runs only for a new size or a changed
    // temperature, and a second device of the same size skips it.
    if (mos_FindGeometry(instance) || instance->mGeometry->mTemperature != inTemperature) {
        gMosLevel.mInitGeometry(instance, inTemperature);
        instance->mGeometry->mTemperature = inTemperature;
    }
    // The channel equations divide by the effective length; a card whose corrections eat up
    // the drawn size has no device to simulate.
    const T_MosGeometry &g = *instance->mGeometry;
    // Written as a negated comparison so that a size that is not a number is refused too.
    if (!(g.mLeff > 0.0) || !(g.mWeff > 0.0)) {
        KORVA_Error("%s: effective channel size is not positive (Weff = %g, Leff = %g)\n",
                    nameOf(instance), g.mWeff, g.mLeff);
        KORVA_MathErrorJump();
    }
    mos_InitJunctionGeometry(instance);
    gMosLevel.mInitInstance(instance);
    // A total capacitance on the card takes precedence over the one from CJ and the area, which is
    // why the areas must be set by now. The sidewall parts come from the perimeters in either
    // case. These are values of one device, without M.
    instance->mCbd0 = model.mCbdGiven ? model.mCbdT : model.mCjT * h.mAd;
    instance->mCbs0 = model.mCbsGiven ? model.mCbsT : model.mCjT * h.mAs;
    instance->mCbdsw0 = h.mPd * model.mCjswT;
    instance->mCbssw0 = h.mPs * model.mCjswT;
    // A starting state only; mos_UpdateRegion sets the region from the bias.
    h.mRegion = MOS_REGION_OFF;
    mos_UpdateJunctionFlag(instance);
    return instance->mHasJunctionCaps;
}

// Has to be repeated whenever one of the four zero-bias capacitances changes, as the flag is a
// stored summary of them. A single nonzero one, sidewall included, sets it.
void mos_UpdateJunctionFlag(T_MosInstance *ioInstance) {
    ioInstance->mHasJunctionCaps = ioInstance->mCbd0 != 0.0 || ioInstance->mCbs0 != 0.0 ||
                                   ioInstance->mCbdsw0 != 0.0 || ioInstance->mCbssw0 != 0.0;
}

// Replaces the bottom capacitances only on those sides where the card gives a total; a side
// computed from CJ and the area keeps its value.
void mos_CardJunctionCapacitances(T_MosInstance *ioInstance, double inCbd, double inCbs) {
    const T_MosModel &model = *mos_ModelOf(ioInstance);
    if (model.mCbdGiven)
        ioInstance->mCbd0 = inCbd;
    if (model.mCbsGiven)
        ioInstance->mCbs0 = inCbs;
    mos_UpdateJunctionFlag(ioInstance);
}

int16_t mos_SMLink(T_DeviceInstance *ioInstance) {
    T_MosInstance *instance = mos(ioInstance);
    const T_MosInstanceHead &h = instance->mHead;
    // The order D, G, S, B fixes the meaning of rows and columns for the stamps and the terminal
    // currents. A cell in the row or column of ground, node 0, is pointed at memory of the
    // instance itself, so mos_StampSlots can add to all sixteen without testing for ground.
    // Returns 0 as soon as one entry cannot be made.
    const int32_t nodes[4] = {h.mDrain, h.mGate, h.mSource, h.mBulk};
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 4; column++)
            if (!KORVA_MakeLinkEntry(&instance->mSlot[row][column], nodes[row], nodes[column]))
                return 0;
            else if (nodes[row] == 0 || nodes[column] == 0)
                instance->mSlot[row][column] = instance->mGroundCell[row][column];
    return 1;
}

void mos_ComputePower(T_MosInstance *ioInstance, const double *inVt) {
    T_MosInstanceHead &h = ioInstance->mHead;
    double vD = inVt[h.mDrain];
    double vS = inVt[h.mSource];
    double vB = inVt[h.mBulk];
    // The currents are those of one device, hence the factor M: 1 mA at a Vds of 2 V with M = 3
    // gives 6 mW from the channel. The junction currents count as positive from the bulk outwards.
    // The resistors' power is added without M because their resistance already covers all the
    // parallel devices.
    ioInstance->mPower = h.mM * ((vB - vS) * ioInstance->mBulkSourceJunctionCurrent +
                                 (vD - vS) * ioInstance->mDrainChannelCurrent +
                                 (vB - vD) * ioInstance->mBulkDrainJunctionCurrent);
    if (h.mRdDevice != nullptr)
        ioInstance->mPower += h.mRdDevice->mPower;
    if (h.mRsDevice != nullptr)
        ioInstance->mPower += h.mRsDevice->mPower;
}

void mos_MinimumConductances(const T_MosInstance *inInstance, const TRANS_PARAM_BIM *inBim,
                             double *outGds0, double *outGb0) {
    // With the flag set, M parallel devices get M times the minimum conductance, as if they had
    // been written out one by one; otherwise the whole group gets it once.
    double scale = inBim->mGminUseMultiplicity ? inInstance->mHead.mM : 1.0;
    *outGds0 = inBim->mGdsmos * scale;
    *outGb0 = inBim->mGbdsmos * scale;
}

// inPart picks the number within each matrix entry that receives the values. The slots must have
// been set by mos_SMLink, and the values are added to what other devices have put there.
void mos_StampSlots(T_MosInstance *ioInstance, const double inG[4][4], int inPart) {
    // Every load of every device goes through here: the sixteen adds without a loop.
#pragma GCC unroll 16
    for (int cell = 0; cell < 16; cell++)
        ioInstance->mSlot[cell / 4][cell % 4][inPart] += inG[cell / 4][cell % 4];
}

void mos_AddTerminalCurrents(T_MosInstance *ioInstance, TRANS_PARAM_BIM *ioBim,
                             const double inCurrents[4], double inGds0, double inGb0) {
    T_MosInstanceHead &h = ioInstance->mHead;
    const double *vt = ioBim->vt;
    double *ires = ioBim->ires;
    double vD = vt[h.mDrain];
    double vS = vt[h.mSource];
    double vB = vt[h.mBulk];
    // Each minimum conductance takes from one terminal what it gives to another, so the four
    // corrections sum to zero. With vD = 1, vS = vB = 0 and both conductances 1e-12 the drain gets
    // +2e-12, the source and the bulk -1e-12 each.
    double igds = inGds0 * (vD - vS);
    double igbd = inGb0 * (vB - vD);
    double igbs = inGb0 * (vB - vS);
    const double total[4] = {inCurrents[0] + igds - igbd, inCurrents[1],
                             inCurrents[2] - igds - igbs, inCurrents[3] + igbs + igbd};
    ires[h.mDrain] += total[0];
    ires[h.mGate] += total[1];
    ires[h.mSource] += total[2];
    ires[h.mBulk] += total[3];
    // The right-hand side gets the totals regardless; the flag only chooses whether the currents
    // reported for the terminals include the minimum conductances.
    const double *stored = ioBim->mGminInDeviceCurrent != 0 ? total : inCurrents;
    for (int x = 0; x < 4; x++)
        h.mTerminalCurrents[x][0] = stored[x];
}

// Multiplies the complex matrix G + jB by the node voltages, which at this point stand in ires and
// jires as real and imaginary parts. For a single term with G = 2, B = 3 and a voltage of 1 + j
// the current is -1 + 5j.
void mos_SmallSignalCurrents(T_MosInstance *ioInstance, const TRANS_PARAM_BIM *inBim,
                             const double inG[4][4], const double inB[4][4]) {
    T_MosInstanceHead &h = ioInstance->mHead;
    const int32_t nodes[4] = {h.mDrain, h.mGate, h.mSource, h.mBulk};
    for (int row = 0; row < 4; row++) {
        double re = 0.0;
        double im = 0.0;
        for (int x = 0; x < 4; x++) {
            double real = inBim->ires[nodes[x]];
            double imaginary = inBim->jires[nodes[x]];
            re += inG[row][x] * real - inB[row][x] * imaginary;
            im += inG[row][x] * imaginary + inB[row][x] * real;
        }
        h.mTerminalCurrents[row][0] = re;
        h.mTerminalCurrents[row][1] = im;
    }
}

void mos_UpdateRegion(T_MosInstance *ioInstance, const double *inVt) {
    T_MosInstanceHead &h = ioInstance->mHead;
    double p = mos_Polarity(ioInstance);
    // In reversed operation the drain node acts as the source. With vD = 0, vS = 3, vG = 2, a
    // threshold of 0.7 and a saturation voltage of 1.1 on an n-channel device, the gate stands 2
    // above the reference and the other end 3: saturation. Measured from the source node it would
    // be -1 and count as subthreshold. Threshold and saturation voltage must come from an
    // evaluation at the same bias.
    double reference = inVt[ioInstance->mReversed ? h.mDrain : h.mSource];
    double other = inVt[ioInstance->mReversed ? h.mSource : h.mDrain];
    if (p * (inVt[h.mGate] - reference) < ioInstance->mVth)
        h.mRegion = MOS_REGION_SUB;
    else if (p * (other - reference) < ioInstance->mVdsat)
        h.mRegion = MOS_REGION_LIN;
    else
        h.mRegion = MOS_REGION_SAT;
}

double mos_ThermalNoiseDensity(const T_MosInstance *inInstance, double inThermalFactor) {
    const T_MosModel &model = *mos_ModelOf(inInstance);
    double x = inThermalFactor;
    // Below NLEV 3 the noise follows gm alone, so it vanishes with gm at zero Vds; the form
    // further down also counts gds and gmbs and stays finite there.
    if (model.mNlev < 3.0)
        return 2.0 / 3.0 * x * inInstance->mGm;
    double g = inInstance->mGm + inInstance->mGds + inInstance->mGmbs;
    double density = 2.0 / 3.0 * x * model.mGdsnoi * g;
    if (inInstance->mVds < inInstance->mVdsat &&
        mos_Polarity(inInstance) * inInstance->mVth < inInstance->mVgs) {
        // a runs from 1 at Vds = 0 to 0 at saturation. The factor is then 1.5, which cancels the
        // 2/3, at one end and 1 at the other, so the density joins the saturated value without a
        // step. Halfway, a = 0.5 gives 1.75 / 1.5, about 1.17.
        double a = 1.0 - inInstance->mVds / inInstance->mVdsat;
        density *= (1.0 + a + a * a) / (1.0 + a);
    }
    return density;
}

// The unnamed argument is the thermal factor, which flicker noise does not depend on. The
// frequency must not be zero, since each form divides by it or by a power of it.
double mos_FlickerNoiseDensity(const T_MosInstance *inInstance, double, double inFrequency) {
    const T_MosModel &model = *mos_ModelOf(inInstance);
    double current = std::fmax(std::fabs(inInstance->mDrainChannelCurrent), kSmallestNoiseCurrent);
    double weff = inInstance->mGeometry->mWeff;
    double leff = inInstance->mGeometry->mLeff;
    // NLEV 0 divides by the length squared and so leaves the width out; NLEV 1 uses the gate area.
    // In both, AF is the exponent of the current.
    if (model.mNlev == 0.0)
        return model.mKf * std::pow(current, model.mAf) / (model.mCox * leff * leff * inFrequency);
    if (model.mNlev == 1.0)
        return model.mKf * std::pow(current, model.mAf) / (model.mCox * weff * leff * inFrequency);
    // From here AF is the exponent of the frequency and gm replaces the current: with AF = 2, ten
    // times the frequency leaves a hundredth of the density.
    return model.mKf * inInstance->mGm * inInstance->mGm /
           (model.mCox * weff * leff * std::pow(inFrequency, model.mAf));
}

void mos_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_MosInstance *instance = mos(ioInstance);
    const T_MosInstanceHead &h = instance->mHead;
    // The channel noise acts between source and drain, so one transfer serves both kinds. The bias
    // values behind the densities must already be in the instance.
    double transfer = noise_Transfer(ioBim, h.mSource, h.mDrain);
    double frequency = ioBim->omega * kInverseTwoPi;
    mos_AccumulateNoise(instance, ioBim,
                        mos_ThermalNoiseDensity(instance, ioBim->mFourKT) * transfer,
                        transfer * mos_FlickerNoiseDensity(instance, ioBim->mFourKT, frequency));
}

void mos_AccumulateNoise(T_MosInstance *ioInstance, TRANS_PARAM_BIM *ioBim, double inThermal,
                         double inFlicker) {
    T_MosInstanceHead &h = ioInstance->mHead;
    // The instance keeps the densities of one device, and M enters in the sums only.
    // mos_GetInternalVariableValue applies M itself when it reports them, so storing scaled values
    // would count it twice.
    h.mThermalNoise = inThermal;
    h.mFlickerNoise = inFlicker;
    ioBim->mNoiseTotal += (h.mThermalNoise + h.mFlickerNoise) * h.mM;
    ioBim->mNoiseFlicker += h.mM * h.mFlickerNoise;
    ioBim->mNoiseThermal += h.mM * h.mThermalNoise;
}

int16_t mos_GetInternalVariableIndex(const char *inName) {
    return device_FindVariable(kVariables, MOS_GMONIDS + 1, inName);
}

double mos_GetInternalVariableValue(const T_DeviceInstance *inInstance, int16_t inIndex) {
    const auto *instance = reinterpret_cast<const T_MosInstance *>(inInstance);
    const T_MosModel &model = *mos_ModelOf(instance);
    const T_MosInstanceHead &h = instance->mHead;
    double m = h.mM;
    // Densities of parallel devices add before the root is taken: M = 4 doubles the reported value
    // instead of quadrupling it. The resistors enter the total without M, as their value already
    // stands for the group.
    double thermal = std::sqrt(m * h.mThermalNoise);
    double flicker = std::sqrt(m * h.mFlickerNoise);
    double total = std::sqrt(series_Noise(h.mRdDevice) + series_Noise(h.mRsDevice) +
                             m * (h.mThermalNoise + h.mFlickerNoise));
    // Currents, conductances, widths, areas and perimeters are reported for the whole group and so
    // carry M; voltages and lengths do not. The power has M in it already, and in the ratio of gm
    // to current it would cancel.
    switch (inIndex) {
    case MOS_TYPE:
        return mos_Polarity(instance);
    case MOS_RD_NET:
        return externalNode(h.mRdDevice, h.mDrain);
    case MOS_RS_NET:
        return externalNode(h.mRsDevice, h.mSource);
    case MOS_IDS:
        return instance->mDrainChannelCurrent * m;
    case MOS_GM:
        return instance->mGm * m;
    case MOS_GMONIDS:
        // A device that carries no current has no efficiency to speak of.
        return instance->mDrainChannelCurrent != 0.0
                   ? std::fabs(instance->mGm / instance->mDrainChannelCurrent)
                   : 0.0;
    case MOS_GDS:
        return instance->mGds * m;
    case MOS_GMBS:
        return instance->mGmbs * m;
    case MOS_VDSAT:
        return mos_Polarity(instance) * instance->mVdsat;
    case MOS_VTH:
        return instance->mVth;
    case MOS_COX:
        return model.mCox;
    case MOS_W:
        return h.mW * m;
    case MOS_L:
        return h.mL;
    case MOS_WEFF:
        return instance->mGeometry->mWeff * m;
    case MOS_LEFF:
        return instance->mGeometry->mLeff;
    case MOS_POWER:
        return instance->mPower;
    case MOS_AD:
        return h.mAd * m;
    case MOS_AS:
        return h.mAs * m;
    case MOS_PD:
        return h.mPd * m;
    case MOS_PS:
        return h.mPs * m;
    case MOS_ITHN:
        return noise_InputReferred(thermal);
    case MOS_IFLN:
        return noise_InputReferred(flicker);
    case MOS_OTHN:
        return thermal;
    case MOS_OFLN:
        return flicker;
    case MOS_INOISE:
        return noise_InputReferred(total);
    case MOS_ONOISE:
        return total;
    case MOS_BETA:
        return instance->mBeta * m;
    case MOS_IBD:
        return instance->mBulkDrainJunctionCurrent * m;
    case MOS_IBS:
        return instance->mBulkSourceJunctionCurrent * m;
    case MOS_GBD:
        return instance->mBulkDrainJunctionConductance * m;
    case MOS_GBS:
        return instance->mBulkSourceJunctionConductance * m;
    case MOS_COX_WL:
    case MOS_CGB:
    case MOS_CGS:
    case MOS_CGD:
    case MOS_CBDJ:
    case MOS_CBSJ:
    case MOS_QBDJ:
    case MOS_QBSJ:
        // These quantities depend on the level's own charge model, so the level supplies them for
        // one device and M is applied here.
        return gMosLevel.mVariable(instance, inIndex) * m;
    default:
        return 0.0;
    }
}
