#include "models/diode/diode_common.h"

#include <cmath>

#include "korva/devices.h"
#include "korva/messages.h"
#include "models/common/cards.h"
#include "models/common/devices.h"
#include "models/common/noise.h"

namespace {

const char *const kVariables[DIODE_VARIABLES + 1] = {
    "ID",   "GD",   "RS",   "RD",   "POWER",  "CD",     "OFLN",      "OTHN",
    "OSHN", "IFLN", "ITHN", "ISHN", "ONOISE", "INOISE", "NEXT_INDEX"};

constexpr double kTwoQ = 3.2043836e-19;
constexpr double kInverseTwoPi = 0.15915494309189535;
constexpr double kSmallestNoiseCurrent = 1e-20;
constexpr double kNoResistance = 1e20;

constexpr const char *kAreaGiven = " (area already specified)";

// The named numbers of a line.
void readNamed(const char *inInstance, const T_ParamValue *inValue, bool inPlates,
               bool *ioAreaGiven, T_DiodeLine *ioLine) {
    double value = inValue->mValue;
    if (skeleton_Named(inValue, "AREA")) {
        if (*ioAreaGiven) {
            card_WarnInstanceValue(inInstance, inValue, kAreaGiven);
            return;
        }
        *ioAreaGiven = true;
        ioLine->mArea = value;
    } else if (skeleton_Named(inValue, "W")) {
        ioLine->mW = value;
    } else if (skeleton_Named(inValue, "L")) {
        ioLine->mL = value;
    } else if (skeleton_Named(inValue, "M")) {
        ioLine->mMultiplicity = value;
    } else if (inPlates && (skeleton_Named(inValue, "PERI") || skeleton_Named(inValue, "PJ"))) {
        ioLine->mPeri = value;
    } else if (inPlates && skeleton_Named(inValue, "LM")) {
        ioLine->mLm = value;
    } else if (inPlates && skeleton_Named(inValue, "LP")) {
        ioLine->mLp = value;
    } else if (inPlates && skeleton_Named(inValue, "WM")) {
        ioLine->mWm = value;
    } else if (inPlates && skeleton_Named(inValue, "WP")) {
        ioLine->mWp = value;
    } else {
        card_WarnInstanceValue(inInstance, inValue, "");
    }
}

void readArea(const char *inInstance, const T_ParamValue *inValue, bool *ioAreaGiven,
              T_DiodeLine *ioLine) {
    if (*ioAreaGiven) {
        card_WarnInstanceValue(inInstance, inValue, kAreaGiven);
        return;
    }
    *ioAreaGiven = true;
    ioLine->mArea = inValue->mValue;
}

// Positional values: the area, or the word OFF.
void readPositional(const char *inInstance, const T_ParamValue *inValue, bool *ioAreaGiven,
                    T_DiodeLine *ioLine) {
    switch (inValue->mKind) {
    case PARAM_REAL:
    case PARAM_STATIC_FORMULA:
        readArea(inInstance, inValue, ioAreaGiven, ioLine);
        break;
    case PARAM_PARAMETER:
        if (skeleton_IsKeyword(inValue, "OFF"))
            ioLine->mOff = 1;
        else
            readArea(inInstance, inValue, ioAreaGiven, ioLine);
        break;
    case PARAM_NAME:
        if (skeleton_IsKeyword(inValue, "OFF"))
            ioLine->mOff = 1;
        else
            card_WarnInstanceValue(inInstance, inValue, "");
        break;
    case PARAM_TEXT:
        card_WarnInstanceValue(inInstance, inValue, "");
        break;
    case PARAM_FORMULA:
        card_WarnInstanceValue(inInstance, inValue, " (unexpected dynamic formula value)");
        break;
    default:
        break;
    }
}

} // namespace

void diode_Read(const char *inInstance, const T_ParamValueArray *inParams, bool inPlates,
                T_DiodeLine *ioLine) {
    bool areaGiven = false;
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (skeleton_Skipped(value))
            continue;
        if (value->mName == nullptr)
            readPositional(inInstance, value, &areaGiven, ioLine);
        else if (!card_RefuseNamedText(inInstance, value))
            readNamed(inInstance, value, inPlates, &areaGiven, ioLine);
    }
}

void diode_ApplyGeometry(T_DiodeLine *ioLine, double inXw, double inModelArea) {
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
    return inBim->mGminUseMultiplicity ? inBim->mGminjunc * inHead->mMultiplicity
                                       : inBim->mGminjunc;
}

void diode_LoadForAC(const T_DiodeInstanceHead *inHead, double *const inCells[4],
                     const TRANS_PARAM_BIM *inBim, double inConductance, double inCapacitance) {
    double m = inHead->mMultiplicity;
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
    if (inBim->mGminInDeviceCurrent)
        g += diode_Gmin(ioHead, inBim);
    double b = inBim->omega * inCapacitance * m;
    ioHead->mCurrent[0] = g * real - b * imaginary;
    ioHead->mCurrent[1] = g * imaginary + b * real;
}

void diode_ComputeNoise(T_DiodeInstanceHead *ioHead, TRANS_PARAM_BIM *ioBim, double inCurrent,
                        double inKf, double inAf) {
    double transfer = noise_Transfer(ioBim, ioHead->mHead.mNode1, ioHead->mHead.mNode2);
    double current = std::fmax(std::fabs(inCurrent), kSmallestNoiseCurrent);
    ioHead->mShotNoise = kTwoQ * current * transfer;
    ioHead->mFlickerNoise = 0.0;
    if (inKf != 0.0)
        ioHead->mFlickerNoise =
            inKf * std::pow(current, inAf) * transfer / (ioBim->omega * kInverseTwoPi);
    double m = ioHead->mMultiplicity;
    ioBim->mNoiseTotal += m * (ioHead->mShotNoise + ioHead->mFlickerNoise);
    ioBim->mNoiseFlicker += m * ioHead->mFlickerNoise;
    ioBim->mNoiseShot += m * ioHead->mShotNoise;
}

double diode_VariableValue(const T_DiodeInstanceHead *inHead, int16_t inIndex, double inConductance,
                           double inCapacitance, double inResistance) {
    double m = inHead->mMultiplicity;
    const T_ResistorInstanceHead *resistor = inHead->mSeriesResistor;
    double resistorNoise = resistor != nullptr ? resistor->mNoise * resistor->mMultiplicity : 0.0;
    double flicker = std::sqrt(m * inHead->mFlickerNoise);
    double shot = std::sqrt(m * inHead->mShotNoise);
    double thermal = std::sqrt(resistorNoise);
    double total = std::sqrt(resistorNoise + m * (inHead->mFlickerNoise + inHead->mShotNoise));
    switch (inIndex) {
    case DIODE_ID:
        return inHead->mCurrent[0];
    case DIODE_GD:
        return inConductance * m;
    case DIODE_RS:
        return inResistance / (inHead->mArea * m);
    case DIODE_RD:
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
