/*
 * Turns the values of a diode instance line into geometry, and a junction's conductance,
 * capacitance and current into AC matrix entries, terminal current, noise and named output values.
 * The electrical arguments describe one device, and the functions here scale them by the
 * instance's multiplicity. The instance head carries results between calls: diode_CurrentAC and
 * diode_ComputeNoise store into it, and diode_VariableValue reads from it, so noise must be
 * computed before a noise variable is read.
 */
#include "models/diode/diode_common.h"

#include "models/common/physics.h"
#include <cmath>

#include "korva/devices.h"
#include "korva/messages.h"
#include "models/common/cards.h"
#include "models/common/devices.h"
#include "models/common/devline.h"
#include "models/common/noise.h"
#include "models/common/series.h"

namespace {

// The order must match the DIODE_ enum, because the position found here is the index that
// diode_VariableValue switches on. NEXT_INDEX sits at position DIODE_VARIABLES, one past the last
// real variable.
const char *const kVariables[DIODE_VARIABLES + 1] = {
    "ID",   "GD",   "RS",   "RD",   "POWER",  "CD",     "OFLN",      "OTHN",
    "OSHN", "IFLN", "ITHN", "ISHN", "ONOISE", "INOISE", "NEXT_INDEX"};

constexpr double kInverseTwoPi = 0.15915494309189535;
// Floor for the current magnitude in the noise formulas, so that pow never sees a zero base.
constexpr double kSmallestNoiseCurrent = 1e-20;
constexpr double kNoResistance = 1e20;

} // namespace

void diode_Read(const char *inInstance, const T_ParamValueArray *inParams, bool inPlates,
                T_DiodeLine *ioLine) {
    // PERI and PJ are two spellings that write the same field.
    const T_LineKeyword keywords[] = {
        {"W", &ioLine->mW},       {"L", &ioLine->mL},     {"M", &ioLine->mMultiplicity},
        {"PERI", &ioLine->mPeri}, {"PJ", &ioLine->mPeri}, {"LM", &ioLine->mLm},
        {"LP", &ioLine->mLp},     {"WM", &ioLine->mWm},   {"WP", &ioLine->mWp},
        {nullptr, nullptr}};
    // Without plates the list ends after M.
    const T_LineKeyword plain[] = {keywords[0], keywords[1], keywords[2], {nullptr, nullptr}};
    devline_Read(inInstance, inParams, inPlates ? keywords : plain, &ioLine->mArea, &ioLine->mOff);
}

void diode_ApplyGeometry(T_DiodeLine *ioLine, double inXw, double inModelArea) {
    // XW is added on each call, even when the area is already set, so a second call would widen
    // the device again. The product below uses the grown sizes: W = 2, L = 3 and XW = 1 give 3 · 4
    // = 12.
    ioLine->mW += inXw;
    ioLine->mL += inXw;
    if (ioLine->mArea != 0.0)
        return;
    if (ioLine->mW > 0.0 && ioLine->mL > 0.0)
        ioLine->mArea = ioLine->mW * ioLine->mL;
    else if (inModelArea > 0.0)
        ioLine->mArea = inModelArea;
    else
        ioLine->mArea = 1.0;
}

int16_t diode_VariableIndex(const char *inName) {
    return device_FindVariable(kVariables, DIODE_VARIABLES + 1, inName);
}

double diode_Gmin(const T_DiodeInstanceHead *inHead, const TRANS_PARAM_BIM *inBim) {
    // Callers must not scale this result by the multiplicity again; the flag has already decided
    // that.
    return inBim->mGminUseMultiplicity ? inBim->mGminjunc * inHead->mMultiplicity
                                       : inBim->mGminjunc;
}

void diode_LoadForAC(const T_DiodeInstanceHead *inHead, double *const inCells[4],
                     const TRANS_PARAM_BIM *inBim, double inConductance, double inCapacitance) {
    double m = inHead->mMultiplicity;
    // The last argument picks the part of the complex entry: 0 for the real conductance, 1 for the
    // imaginary susceptance.
    device_StampTwoNodes(inCells, inConductance * m, 0);
    device_StampTwoNodes(inCells, inBim->omega * inCapacitance * m, 1);
    device_StampTwoNodes(inCells, diode_Gmin(inHead, inBim), 0);
}

void diode_CurrentAC(T_DiodeInstanceHead *ioHead, const TRANS_PARAM_BIM *inBim,
                     double inConductance, double inCapacitance) {
    int32_t anode = ioHead->mHead.mNode1;
    int32_t cathode = ioHead->mHead.mNode2;
    double real = inBim->ires[anode] - inBim->ires[cathode];
    double imaginary = inBim->jires[anode] - inBim->jires[cathode];
    double m = ioHead->mMultiplicity;
    double g = inConductance * m;
    // The stamp in diode_LoadForAC includes the minimum conductance unconditionally, while the
    // reported current includes it only with this flag.
    if (inBim->mGminInDeviceCurrent)
        g += diode_Gmin(ioHead, inBim);
    double b = inBim->omega * inCapacitance * m;
    // Complex product (g + jb)(real + j·imaginary): g = 2, b = 1 and a voltage of 3 + 4j give 2 +
    // 11j.
    ioHead->mCurrent[0] = g * real - b * imaginary;
    ioHead->mCurrent[1] = g * imaginary + b * real;
}

void diode_ComputeNoise(T_DiodeInstanceHead *ioHead, TRANS_PARAM_BIM *ioBim, double inCurrent,
                        double inKf, double inAf) {
    double transfer = noise_Transfer(ioBim, ioHead->mHead.mNode1, ioHead->mHead.mNode2);
    double current = std::fmax(std::fabs(inCurrent), kSmallestNoiseCurrent);
    ioHead->mShotNoise = kTwoCharge * current * transfer;
    ioHead->mFlickerNoise = 0.0;
    // Dividing by omega / 2π is dividing by the frequency, so a non-zero KF needs a non-zero
    // omega.
    if (inKf != 0.0)
        ioHead->mFlickerNoise =
            inKf * std::pow(current, inAf) * transfer / (ioBim->omega * kInverseTwoPi);
    double m = ioHead->mMultiplicity;
    // The totals accumulate over calls and take the multiplicity here, while the head keeps the
    // densities of one device.
    ioBim->mNoiseTotal += m * (ioHead->mShotNoise + ioHead->mFlickerNoise);
    ioBim->mNoiseFlicker += m * ioHead->mFlickerNoise;
    ioBim->mNoiseShot += m * ioHead->mShotNoise;
}

double diode_VariableValue(const T_DiodeInstanceHead *inHead, int16_t inIndex, double inConductance,
                           double inCapacitance, double inResistance) {
    double m = inHead->mMultiplicity;
    // Unlike the junction noise, this value is used without a multiplicity factor.
    double resistorNoise = series_Noise(inHead->mSeriesResistor);
    double flicker = std::sqrt(m * inHead->mFlickerNoise);
    double shot = std::sqrt(m * inHead->mShotNoise);
    double thermal = std::sqrt(resistorNoise);
    // Noise powers add before the root is taken: parts of 9 and 16 give 5, not 3 + 4.
    double total = std::sqrt(resistorNoise + m * (inHead->mFlickerNoise + inHead->mShotNoise));
    switch (inIndex) {
    case DIODE_ID:
        return inHead->mCurrent[0];
    case DIODE_GD:
        return inConductance * m;
    case DIODE_RS:
        // Area and parallel devices both divide the resistance: 10 with area 2 and multiplicity 5
        // gives 1.
        return inResistance / (inHead->mArea * m);
    case DIODE_RD:
        // A zero conductance yields a very large finite resistance instead of a division by zero.
        return inConductance * m != 0.0 ? 1.0 / (inConductance * m) : kNoResistance;
    case DIODE_POWER:
        return inHead->mPower;
    case DIODE_CD:
        return inCapacitance * m;
    case DIODE_OFLN:
        return flicker;
    case DIODE_OTHN:
        return thermal;
    case DIODE_OSHN:
        return shot;
    case DIODE_IFLN:
        return noise_InputReferred(flicker);
    case DIODE_ITHN:
        return noise_InputReferred(thermal);
    case DIODE_ISHN:
        return noise_InputReferred(shot);
    case DIODE_ONOISE:
        return total;
    case DIODE_INOISE:
        return noise_InputReferred(total);
    default:
        return 0.0;
    }
}

void diode_OpHeader(const T_DiodeInstanceHead *inHead) {
    KORVA_Message("%s (%s, multiplicity = %g)\n", inHead->mHead.mHead.mName,
                  inHead->mHead.mHead.mModel->mName, inHead->mMultiplicity);
}
