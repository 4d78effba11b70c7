/*
 * Carries the bookkeeping of a bipolar device around its equations: series resistors, capacitor
 * companions, noise, internal variables and listings. Set-up reads AREA and M first, because the
 * series resistors are divided by both and move the terminals to internal nodes, which later steps
 * then read. In a transient run each load computes present charge currents from the accepted ones,
 * and accepting a point turns present into previous. The noise pass leaves its results for one
 * device in the instance head, where the variables later read them. Device quantities are mostly
 * held for one device, and M is applied when they are summed or reported.
 */
#include "models/q/common/bipolar.h"

#include "models/common/physics.h"
#include <algorithm>
#include <cmath>
#include <strings.h>

#include "korva/devices.h"
#include "korva/messages.h"
#include "models/common/cells.h"
#include "models/common/series.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInverseTwoPi = 0.15915494309189535;
// Keeps shot noise above zero when a junction carries no current.
constexpr double kCurrentFloor = 1e-20;
// Stands for a ratio whose denominator is 0, such as the current gain at IB = 0.
constexpr double kNoValue = 1e20;
constexpr double kOpenResistance = 1e12;

// The position of a name is its value in T_BipolarVariable, so both lists must change together and
// in the same order.
const char *const kNames[QV_COUNT] = {
    "IB",    "IC",    "IE",     "GM",     "GPI",    "GZERO",  "GMU",    "POWER", "ITHN",  "IFLN",
    "ISHN",  "OTHN",  "OFLN",   "OSHN",   "INOISE", "ONOISE", "RB",     "RC",    "RE",    "RS",
    "CBE",   "CBC",   "CSC",    "CBCX",   "FT",     "LOGFT",  "RBTHN",  "RCTHN", "RETHN", "ICSHN",
    "IBSHN", "IBFLN", "RBTHNV", "RCTHNV", "RETHNV", "ICSHNV", "IBSHNV", "IBFLNV"};

const char *nameOf(const T_BipolarInstanceHead *inHead) {
    return inHead->mHead.mHead.mName;
}

// |xa - xb|^2 of the complex transfer in ires (real) and jires (imaginary).
double transfer(const TRANS_PARAM_BIM *inBim, int32_t inA, int32_t inB) {
    double real = inBim->ires[inA] - inBim->ires[inB];
    double imaginary = inBim->jires[inA] - inBim->jires[inB];
    return real * real + imaginary * imaginary;
}

// The sign is dropped, since noise depends on the size of the current; a NaN also yields the
// floor, because fmax returns its other argument.
double floored(double inCurrent) {
    return std::fmax(std::fabs(inCurrent), kCurrentFloor);
}

// M is not applied here: the resistors were created already divided by AREA and M, so they stand
// for all parallel devices together.
double resistorNoise(const T_BipolarInstanceHead *inHead) {
    return inHead->mNoiseRB + inHead->mNoiseRC + inHead->mNoiseRE;
}

// Parallel devices make independent noise, so their powers add and the factor is M, not M squared.
double deviceNoise(const T_BipolarInstanceHead *inHead) {
    return inHead->mM * (inHead->mNoiseIB + inHead->mNoiseFN + inHead->mNoiseIC);
}

double shotNoise(const T_BipolarInstanceHead *inHead) {
    return inHead->mM * (inHead->mNoiseIB + inHead->mNoiseIC);
}

// Referred to the input; without a noise gain (outside a noise analysis) there is none.
double inputReferred(double inOutputNoise) {
    // Callers pass a square root, so the gain divides an amplitude and not a power.
    double gain = KORVA_NoiseGetInOutGain();
    return gain != 0.0 ? inOutputNoise / gain : 0.0;
}

double inverseOrOpen(double inConductance) {
    return inConductance != 0.0 ? 1.0 / inConductance : kOpenResistance;
}

double ratioOrNone(double inNumerator, double inDenominator) {
    return inDenominator != 0.0 ? inNumerator / inDenominator : kNoValue;
}

} // namespace

double bipolar_Gmin(const T_BipolarInstanceHead *inHead, const TRANS_PARAM_BIM *inBim) {
    return inBim->mGminUseMultiplicity ? inBim->mGminjunc * inHead->mM : inBim->mGminjunc;
}

void bipolar_Companions(const TRANS_PARAM_BIM *inBim, const T_BipolarInstanceHead *inHead,
                        int32_t inBaseExternal, const double inIntegrated[QC_COUNT],
                        T_BipolarCharges *ioCharges, double outCurrent[QC_COUNT],
                        double outConductance[QC_COUNT]) {
    // The outputs are cleared so that the caller can use them in any analysis; the currents kept
    // in ioCharges stay untouched.
    if (!inBim->mTimeDomain) {
        std::fill_n(outCurrent, QC_COUNT, 0.0);
        std::fill_n(outConductance, QC_COUNT, 0.0);
        return;
    }
    const int32_t *nodes = inHead->mHead.mNodes;
    int32_t b = nodes[Q_BASE];
    int32_t c = nodes[Q_COLLECTOR];
    int32_t s = nodes[Q_SUBSTRATE];
    // Follows the order of T_BipolarCapacitance, as n indexes both. Without a base resistor the
    // external base is the internal one, and the two base-collector entries join the same nodes.
    const T_Branch branches[QC_COUNT] = {
        {b, nodes[Q_EMITTER]}, {b, c}, {inBaseExternal, c}, {s, c}, {b, s}, {inBaseExternal, s}};
    const double *vt = inBim->vt;
    const double *react = inBim->vt_react;
    for (int n = 0; n < QC_COUNT; n++) {
        int32_t a = branches[n].mA;
        int32_t z = branches[n].mB;
        // For example, 2 pF with h' = 1 ns gives 2 mS, and a change of 0.1 V since the accepted
        // point then gives 0.2 mA.
        outConductance[n] = inIntegrated[n] / inBim->h_prime;
        outCurrent[n] = outConductance[n] * ((vt[a] - react[a]) - (vt[z] - react[z]));
        // The trapezoidal rule averages the currents at both ends of the step, hence the
        // subtraction: with 0.05 mA at the accepted point, the 0.2 mA above becomes 0.15 mA.
        if (inBim->method == METHOD_TRAP)
            outCurrent[n] -= ioCharges->mPrevCurrent[n];
        // Overwritten at each load, while the previous current changes only on acceptance, so
        // repeated loads of one step all start from the same history.
        ioCharges->mCurrent[n] = outCurrent[n];
    }
}

void bipolar_StampTranscapacitance(double *ioBB, double *ioBC, double *ioEB, double *ioEC,
                                   double inY) {
    // Each row and each column sums to 0: what enters at the base leaves at the emitter, and a
    // voltage common to base and collector drives nothing. The collector row gets no entry.
    cell_AddImaginary(ioBB, inY);
    cell_AddImaginary(ioBC, -inY);
    cell_AddImaginary(ioEB, -inY);
    cell_AddImaginary(ioEC, inY);
}

void bipolar_StartCharges(T_BipolarCharges *ioCharges) {
    for (int n = 0; n < QC_COUNT; n++) {
        ioCharges->mPrevCap[n] = ioCharges->mCap[n];
        // With both currents at 0, the first trapezoidal step has nothing to subtract.
        ioCharges->mCurrent[n] = 0.0;
        ioCharges->mPrevCurrent[n] = 0.0;
    }
}

void bipolar_AcceptCharges(T_BipolarCharges *ioCharges) {
    // Must follow the load of the accepted solution, since it copies whatever that load left as
    // present.
    for (int n = 0; n < QC_COUNT; n++) {
        ioCharges->mPrevCap[n] = ioCharges->mCap[n];
        ioCharges->mPrevCurrent[n] = ioCharges->mCurrent[n];
    }
}

void bipolar_ReadLine(T_BipolarInstanceHead *ioHead, const T_ParamValueArray *inParams,
                      const T_LineKeyword *inKeywords, int16_t *ioOff, double inMultiplicity) {
    // Set before the line is read, so that an AREA given there replaces it.
    ioHead->mArea = 1.0;
    devline_Read(nameOf(ioHead), inParams, inKeywords, &ioHead->mArea, ioOff);
    // Multiplied after the read, so an M on the line counts too: M = 2 inside a multiplicity of 3
    // gives 6.
    ioHead->mM *= inMultiplicity;
}

bool bipolar_CreateResistors(T_BipolarInstanceHead *ioHead, double inRc, double inRb, double inRe,
                             const T_BipolarResistors &outResistors) {
    const char *name = nameOf(ioHead);
    int32_t *nodes = ioHead->mHead.mNodes;
    // A value of 10 ohms with AREA = 2 and M = 5 becomes a resistor of 1 ohm. The three pointers
    // start as null, which is how an absent resistor is later recognised; a failure returns at
    // once and leaves the resistors already made in place.
    double scale = ioHead->mArea * ioHead->mM;
    *outResistors.mC = nullptr;
    *outResistors.mB = nullptr;
    *outResistors.mE = nullptr;
    if (inRc != 0.0) {
        *outResistors.mC = series_Insert(name, "C$", "RC$", &nodes[Q_COLLECTOR], inRc / scale);
        if (*outResistors.mC == nullptr)
            return false;
    }
    *outResistors.mBaseExternal = nodes[Q_BASE];
    // The external base is taken before this insertion, which moves the base entry to the internal
    // net; with RB = 0 both remain the same node.
    if (inRb != 0.0) {
        *outResistors.mB = series_Insert(name, "B$", "RB$", &nodes[Q_BASE], inRb / scale);
        if (*outResistors.mB == nullptr)
            return false;
    }
    if (inRe != 0.0) {
        *outResistors.mE = series_Insert(name, "E$", "RE$", &nodes[Q_EMITTER], inRe / scale);
        if (*outResistors.mE == nullptr)
            return false;
    }
    return true;
}

void bipolar_ComputeNoise(T_BipolarInstanceHead *ioHead, TRANS_PARAM_BIM *ioBim, double inIb,
                          double inIc, double inFlicker, const T_ResistorInstanceHead *inRb,
                          const T_ResistorInstanceHead *inRc, const T_ResistorInstanceHead *inRe) {
    const int32_t *nodes = ioHead->mHead.mNodes;
    ioHead->mNoiseRB = series_Noise(inRb);
    ioHead->mNoiseRC = series_Noise(inRc);
    ioHead->mNoiseRE = series_Noise(inRe);
    // Shared by base shot noise and flicker noise, as both sources lie between the internal base
    // and emitter.
    double baseEmitter = transfer(ioBim, nodes[Q_BASE], nodes[Q_EMITTER]);
    double frequency = ioBim->omega * kInverseTwoPi;
    ioHead->mNoiseIC =
        kTwoCharge * floored(inIc) * transfer(ioBim, nodes[Q_EMITTER], nodes[Q_COLLECTOR]);
    ioHead->mNoiseIB = kTwoCharge * floored(inIb) * baseEmitter;
    ioHead->mNoiseFN = inFlicker * baseEmitter / frequency;
    // The total rises by exactly the sum of the flicker and shot shares added below.
    ioBim->mNoiseTotal += deviceNoise(ioHead);
    ioBim->mNoiseFlicker += ioHead->mM * ioHead->mNoiseFN;
    ioBim->mNoiseShot += shotNoise(ioHead);
}

int16_t bipolar_VariableIndex(const char *inName, bool inWithLogFt) {
    int16_t index = 0;
    for (int16_t i = 0; i < QV_COUNT; i++) {
        // The skipped name uses up no index, so without LOGFT every later variable moves down by
        // one: RBTHN is 25 instead of 26.
        if (i == QV_LOGFT && !inWithLogFt)
            continue;
        if (strcasecmp(inName, kNames[i]) == 0)
            return index;
        index++;
    }
    // The first free index, 38 with LOGFT and 37 without, where further variables can be numbered
    // on.
    return strcasecmp(inName, "NEXT_INDEX") == 0 ? index : -1;
}

T_BipolarVariable bipolar_VariableOfIndex(int16_t inIndex, bool inWithLogFt) {
    // Undoes the shift of bipolar_VariableIndex: 25 without LOGFT becomes 26, RBTHN.
    if (!inWithLogFt && inIndex >= QV_LOGFT)
        inIndex++;
    // An index outside the table gives QV_COUNT, which bipolar_Variable answers with 0.
    return inIndex >= 0 && inIndex < QV_COUNT ? static_cast<T_BipolarVariable>(inIndex) : QV_COUNT;
}

double bipolar_TransitFrequency(const T_BipolarState &inState) {
    // The substrate capacitance is left out. M is not needed, as it would cancel: 40 mS over 1 pF
    // gives about 6.37 GHz.
    double capacitance = inState.mCbe + inState.mCbc + inState.mCbx;
    return capacitance != 0.0 ? inState.mGm / (kTwoPi * capacitance) : kNoValue;
}

double bipolar_Variable(const T_BipolarInstanceHead *inHead, const T_BipolarState &inState,
                        T_BipolarVariable inVariable) {
    // Scales currents, conductances and capacitances directly, but enters noise amplitudes under
    // the root, so M = 4 only doubles the shot noise.
    double m = inHead->mM;
    switch (inVariable) {
    case QV_IB:
        return inState.mIb * m;
    case QV_IC:
        return inState.mIc * m;
    case QV_IE:
        return inState.mIe * m;
    case QV_GM:
        return inState.mGm * m;
    case QV_GPI:
        return inState.mGpi * m;
    case QV_GZERO:
        return inState.mGzero * m;
    case QV_GMU:
        return inState.mGmu * m;
    case QV_ITHN:
        return inputReferred(std::sqrt(resistorNoise(inHead)));
    case QV_IFLN:
        return inputReferred(std::sqrt(m * inHead->mNoiseFN));
    case QV_ISHN:
        return inputReferred(std::sqrt(shotNoise(inHead)));
    case QV_OTHN:
        return std::sqrt(resistorNoise(inHead));
    case QV_OFLN:
        return std::sqrt(m * inHead->mNoiseFN);
    case QV_OSHN:
        return std::sqrt(shotNoise(inHead));
    case QV_INOISE:
        return inputReferred(std::sqrt(resistorNoise(inHead) + deviceNoise(inHead)));
    case QV_ONOISE:
        return std::sqrt(resistorNoise(inHead) + deviceNoise(inHead));
    case QV_CBE:
        return inState.mCbe * m;
    case QV_CBC:
        return inState.mCbc * m;
    case QV_CSC:
        return inState.mCsc * m;
    case QV_CBCX:
        return inState.mCbx * m;
    case QV_FT:
        return bipolar_TransitFrequency(inState);
    case QV_RBTHN:
        // From here on the noise of single sources is given without M, first as a power and then,
        // in the names ending in V, as its root.
        return inHead->mNoiseRB;
    case QV_RCTHN:
        return inHead->mNoiseRC;
    case QV_RETHN:
        return inHead->mNoiseRE;
    case QV_ICSHN:
        return inHead->mNoiseIC;
    case QV_IBSHN:
        return inHead->mNoiseIB;
    case QV_IBFLN:
        return inHead->mNoiseFN;
    case QV_RBTHNV:
        return std::sqrt(std::fabs(inHead->mNoiseRB));
    case QV_RCTHNV:
        return std::sqrt(std::fabs(inHead->mNoiseRC));
    case QV_RETHNV:
        return std::sqrt(std::fabs(inHead->mNoiseRE));
    case QV_ICSHNV:
        return std::sqrt(std::fabs(inHead->mNoiseIC));
    case QV_IBSHNV:
        return std::sqrt(std::fabs(inHead->mNoiseIB));
    case QV_IBFLNV:
        return std::sqrt(std::fabs(inHead->mNoiseFN));
    // POWER, RB, RC and RE would also end here, so bipolar_VariableValue answers them first.
    default: // RS, LOGFT, and the plug-ins' own
        return 0.0;
    }
}

void bipolar_PrintHeader(const T_BipolarInstanceHead *inHead) {
    const T_DeviceModel *model = inHead->mHead.mHead.mModel;
    KORVA_Message("%s (%s, type %s, model BJT, multiplicity = %g):\n", nameOf(inHead), model->mName,
                  model->mPolarity == 1 ? "NPN" : "PNP", inHead->mM);
}

void bipolar_PrintOperatingPoint(const T_BipolarInstanceHead *inHead, const T_BipolarState &inState,
                                 const double *inVt, double inRb, double inRc, double inRe) {
    const int32_t *nodes = inHead->mHead.mNodes;
    double vB = inVt[nodes[Q_BASE]];
    double vC = inVt[nodes[Q_COLLECTOR]];
    double vE = inVt[nodes[Q_EMITTER]];
    const T_BipolarState &s = inState;
    // Currents, conductances and capacitances are listed for one device, without M.
    KORVA_Message("  IE   =%13.5e,  IC   =%13.5e,  IB   =%13.5e,  RB   =%13.5e\n", s.mIe, s.mIc,
                  s.mIb, inRb);
    KORVA_Message("  CBE  =%13.5e,  CBC  =%13.5e,  CBX  =%13.5e,  CSC  =%13.5e\n", s.mCbe, s.mCbc,
                  s.mCbx, s.mCsc);
    KORVA_Message("  RPI  =%13.5e,  RMU  =%13.5e,  R0   =%13.5e,  GM   =%13.5e\n",
                  inverseOrOpen(s.mGpi), inverseOrOpen(s.mGmu), inverseOrOpen(s.mGzero), s.mGm);
    KORVA_Message("  VBE  =%13.5e,  VBC  =%13.5e,  VCE  =%13.5e,  RC   =%13.5e\n", vB - vE, vB - vC,
                  vC - vE, inRc);
    // Adds the resistor drops to get the voltages at the outer terminals, with currents counted
    // into the device. For VBE = 0.7 V, RB = 100, IB = 10 uA, RE = 1 and IE = -1.01 mA, xVBE is
    // 0.7 + 0.001 + 0.00101 = 0.70201 V. The resistances must be those of one device, to match the
    // currents.
    KORVA_Message(" xVBE  =%13.5e, xVBC  =%13.5e, xVCE  =%13.5e,  RE   =%13.5e\n",
                  vB - vE + inRb * s.mIb - inRe * s.mIe, vB - vC + inRb * s.mIb - inRc * s.mIc,
                  vC - vE + inRc * s.mIc - inRe * s.mIe, inRe);
    KORVA_Message("  Bdc  =%13.5e,  Bac  =%13.5e,", ratioOrNone(s.mIc, s.mIb),
                  ratioOrNone(s.mGm, s.mGpi));
    KORVA_Message("  FT   =%13.5e\n", bipolar_TransitFrequency(s));
}

int16_t bipolar_LinkCells(T_BipolarInstanceHead *ioHead, double **ioCells,
                          const T_Branch *inBranches, int inCount) {
    // The head keeps the pointer, so the table must live as long as the head uses it. Cell i
    // belongs to branch i, and after a failure the later cells are not linked.
    ioHead->mCells = ioCells;
    for (int i = 0; i < inCount; i++)
        if (!KORVA_MakeLinkEntry(&ioCells[i], inBranches[i].mA, inBranches[i].mB))
            return 0;
    return 1;
}

void bipolar_SetCurrents(T_BipolarInstanceHead *ioHead, double inCollector, double inBase,
                         double inEmitter, double inSubstrate) {
    // Only element 0 of each terminal is written; the small-signal counterpart below stores
    // complex values.
    ioHead->mCurrents[Q_COLLECTOR][0] = inCollector;
    ioHead->mCurrents[Q_BASE][0] = inBase;
    ioHead->mCurrents[Q_EMITTER][0] = inEmitter;
    ioHead->mCurrents[Q_SUBSTRATE][0] = inSubstrate;
}

void bipolar_StoreCurrents(T_BipolarInstanceHead *ioHead, std::complex<double> inCollector,
                           std::complex<double> inBase, std::complex<double> inEmitter,
                           std::complex<double> inSubstrate) {
    cell_StoreCurrent(ioHead->mCurrents[Q_COLLECTOR], inCollector);
    cell_StoreCurrent(ioHead->mCurrents[Q_BASE], inBase);
    cell_StoreCurrent(ioHead->mCurrents[Q_EMITTER], inEmitter);
    cell_StoreCurrent(ioHead->mCurrents[Q_SUBSTRATE], inSubstrate);
}
