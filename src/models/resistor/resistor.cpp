// The linear resistor (letter R): a value from the line, from a formula re-evaluated at every
// load, or from sheet resistance and geometry; then temperature, dispersion and multiplicity:
//
//   Geff = M / ((R + DELV) (1 + TC1 dT + TC2 dT^2 + TC3 dT^3) (1 + DELM)),
//   dT = T + DTEMP - (TNOM + 273.15)
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "korva/devices.h"
#include "korva/formula.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "models/common/cards.h"
#include "models/common/devices.h"
#include "models/common/noise.h"
#include "models/common/passive.h"
#include "models/common/skeleton.h"

namespace {

// mTnom is kept in Celsius while the simulator's temperatures are absolute, so both uses of mTnom
// add this.
constexpr double kKelvin = 273.15;

// Filled through the offsets in sParameters, so a new card parameter needs a field here and a row
// there. mHead must stay first, as the generic model pointer is cast to this type.
struct T_ResistorModel {
    T_DeviceModel mHead;
    double mTnom; // degrees Celsius
    double mDtemp;
    double mR;
    double mTc[3]; // TC1, TC2, TC3
    double mW;
    double mL;
    double mRsh;
    double mM;
    // DELV shifts the resistance before the temperature polynomial applies, DELM scales the
    // result: 100 ohm with DELV = 5 and DELM = 0.1 gives 105 x 1.1 = 115.5 ohm at the nominal
    // temperature.
    double mDelv; // ohm added to the resistance
    double mDelm; // relative deviation
};

// Reached by casting the generic device pointer, so mHead has to remain the first member.
struct T_ResistorInstance {
    T_ResistorInstanceHead mHead; // mConductance: the nominal G, without DELV
    double *mCells[4];            // (a,a), (a,b), (b,a), (b,b)
    // A copy of the model's coefficients, so that values on one line do not leak into the other
    // instances of that model.
    double mTc[3];                // TC1, TC2, TC3
};

#define SLOT(field) static_cast<ptrdiff_t>(offsetof(T_ResistorModel, field))

// Rows with 1 in the third column are second names that share the slot of the row before them.
// LEVEL has no slot, so the structure holds no value for it. M starts at 1 because it multiplies
// the conductance: at 0 the device would conduct nothing. The row with a null name closes the
// table.
T_ModelParameter sParameters[] = {
    {"LEVEL", 0.0, 0, kNoSlot, kNoSlot, nullptr},
    {"TNOM", 27.0, 0, SLOT(mTnom), kNoSlot, nullptr},
    {"TREF", 0.0, 1, SLOT(mTnom), kNoSlot, nullptr},
    {"DTEMP", 0.0, 0, SLOT(mDtemp), kNoSlot, nullptr},
    {"R", 0.0, 0, SLOT(mR), kNoSlot, nullptr},
    {"RES", 0.0, 1, SLOT(mR), kNoSlot, nullptr},
    {"TC1", 0.0, 0, SLOT(mTc[0]), kNoSlot, nullptr},
    {"TC1R", 0.0, 1, SLOT(mTc[0]), kNoSlot, nullptr},
    {"TC2", 0.0, 0, SLOT(mTc[1]), kNoSlot, nullptr},
    {"TC2R", 0.0, 1, SLOT(mTc[1]), kNoSlot, nullptr},
    {"TC3", 0.0, 0, SLOT(mTc[2]), kNoSlot, nullptr},
    {"TC3R", 0.0, 1, SLOT(mTc[2]), kNoSlot, nullptr},
    {"W", 0.0, 0, SLOT(mW), kNoSlot, nullptr},
    {"L", 0.0, 0, SLOT(mL), kNoSlot, nullptr},
    {"RSH", 0.0, 0, SLOT(mRsh), kNoSlot, nullptr},
    {"M", 1.0, 0, SLOT(mM), kNoSlot, nullptr},
    {"DELV", 0.0, 0, SLOT(mDelv), kNoSlot, nullptr},
    {"DELM", 0.0, 0, SLOT(mDelm), kNoSlot, nullptr},
    {nullptr, 0.0, 0, kNoSlot, kNoSlot, nullptr},
};

#undef SLOT

// The order must match kVariables entry by entry, since an index found by name is used as one of
// these constants. VAR_NEXT stands for NEXT_INDEX, which is why lookups pass VAR_NEXT + 1 entries.
enum { VAR_IR, VAR_R, VAR_DTEMP, VAR_OTHN, VAR_ITHN, VAR_ONOISE, VAR_INOISE, VAR_POWER, VAR_NEXT };

const char *const kVariables[] = {"IR",     "R",      "DTEMP", "OTHN",      "ITHN",
                                  "ONOISE", "INOISE", "POWER", "NEXT_INDEX"};

T_ResistorInstance *resistor(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_ResistorInstance *>(inInstance);
}

const T_ResistorModel *modelOf(const T_ResistorInstance *inInstance) {
    return reinterpret_cast<const T_ResistorModel *>(inInstance->mHead.mHead.mHead.mModel);
}

const char *nameOf(const T_ResistorInstance *inInstance) {
    return inInstance->mHead.mHead.mHead.mName;
}

// 1/x, with 0 standing for "no value" both ways.
double reciprocal(double inValue) {
    return inValue != 0.0 ? 1.0 / inValue : 0.0;
}

// The named constants other than the value and the temperature coefficients.
void readNamedConstant(T_ResistorInstance *ioInstance, const T_ParamValue *inValue) {
    // M on the line replaces the model's M instead of multiplying it; R_CreateInstance applies the
    // outer multiplicity afterwards. L and W likewise replace the model's geometry. An unknown
    // name draws a warning and the instance goes on.
    if (skeleton_Named(inValue, "M"))
        ioInstance->mHead.mMultiplicity = inValue->mValue;
    else if (skeleton_Named(inValue, "C"))
        ioInstance->mHead.mC = inValue->mValue;
    else if (skeleton_Named(inValue, "L"))
        ioInstance->mHead.mL = inValue->mValue;
    else if (skeleton_Named(inValue, "W"))
        ioInstance->mHead.mW = inValue->mValue;
    else if (skeleton_Named(inValue, "DTEMP"))
        ioInstance->mHead.mDtemp = inValue->mValue;
    else
        card_WarnInstanceValue(nameOf(ioInstance), inValue, "");
}

// The line's parameters; false after an error that fails the instance. Temperature
// coefficients on the line count only while the model left them at 0.
bool readLine(T_ResistorInstance *ioInstance, const char *inScope,
              const T_ParamValueArray *inParams) {
    // Shared by constants and formulas: the first value on the line wins, and a later constant is
    // reported and dropped.
    bool valueGiven = false;
    // Called for each item on the line; false fails the instance, while the cases that warn fall
    // out of the switch and return true.
    auto read = [&](T_LineItem inItem, const T_ParamValue *inValue) {
        switch (inItem) {
        case LINE_VALUE:
            if (valueGiven) {
                card_WarnInstanceValue(nameOf(ioInstance), inValue, kValueAlreadyGiven);
                break;
            }
            valueGiven = true;
            // A value of 0 is stored as conductance 0, which R_CreateInstance treats as if no
            // value had been written.
            ioInstance->mHead.mConductance = reciprocal(inValue->mValue);
            break;
        case LINE_VALUE_FORMULA:
            // Gets the address of valueGiven because a formula counts as the value as well. Its
            // result is returned directly, so a formula that cannot be read may fail the instance.
            return passive_ReadValueFormula(nameOf(ioInstance), inScope, inValue, &valueGiven,
                                            &ioInstance->mHead.mDynamic);
        case LINE_FORMULA:
            card_WarnInstanceValue(nameOf(ioInstance), inValue, "");
            break;
        case LINE_TEXT:
            // Stray text after the value can be ignored with a warning. Before it, the text stands
            // where the value belongs, and the instance fails.
            if (valueGiven) {
                card_WarnInstanceValue(nameOf(ioInstance), inValue, "");
                break;
            }
            KORVA_Error("%s: unexpected instance parameter '%s' (expected resistor value)\n",
                        nameOf(ioInstance), KORVA_ParamGetDisplayString(inValue));
            return false;
        case LINE_NAMED_TEXT:
            card_WarnInstanceValue(nameOf(ioInstance), inValue, " (unexpected string value)");
            break;
        case LINE_NAMED:
            readNamedConstant(ioInstance, inValue);
            break;
        case LINE_COEFFICIENT_GIVEN:
            card_WarnInstanceValue(nameOf(ioInstance), inValue, kValueAlreadyGiven);
            break;
        }
        return true;
    };
    // The coefficients go in through the instance's own array, which must therefore hold the
    // model's values already; the rule that the model takes precedence depends on that.
    return passive_ReadLine(inParams, 0, "R", {ioInstance->mTc, true}, read);
}

// The conductance of one device: DELV is an offset of the effective value only, so repeated
// temperature updates and value sweeps keep the nominal conductance as it was.
double deviatedConductance(const T_ResistorInstance *inInstance) {
    // A nominal 0.01 with DELV = 5 becomes 1 / (100 + 5) = 0.00952. Conductance 0 is returned
    // early: it means no value, and its reciprocal would be infinite.
    double conductance = inInstance->mHead.mConductance;
    if (conductance == 0.0)
        return 0.0;
    return 1.0 / (1.0 / conductance + modelOf(inInstance)->mDelv);
}

// Uses the conductance left by the last R_InitInstance, with temperature and multiplicity
// included.
void stamp(T_ResistorInstance *ioInstance) {
    device_StampTwoNodes(ioInstance->mCells, ioInstance->mHead.mConductanceT, 0);
}

// mNoise is the noise power of one device, so the M uncorrelated devices add in power before the
// root: 4e-18 with M = 4 gives sqrt(1.6e-17) = 4e-9.
double outputNoise(const T_ResistorInstance *inInstance) {
    return std::sqrt(inInstance->mHead.mNoise * inInstance->mHead.mMultiplicity);
}

// The pointer is cleared after the delete because a non-null mDynamic tells R_InitInstance and
// R_Bim that there is a formula to evaluate.
void deleteDynamic(T_DeviceInstance *ioInstance) {
    T_ResistorInstance *instance = resistor(ioInstance);
    KORVA_FormulaDelete(instance->mHead.mDynamic);
    instance->mHead.mDynamic = nullptr;
}

} // namespace

const T_PluginDescription gPlugin = {
    "R",         "RESISTOR", DEVICE_R, sizeof(T_ResistorModel), sizeof(T_ResistorInstance),
    sParameters, nullptr};

KORVA_PLUGIN_SKELETON(R)

KORVA_PLUGIN_EXPORT void R_InitModel(T_DeviceModel *, double) {}

KORVA_PLUGIN_EXPORT void R_AssignTemporalParameters(T_DeviceInstance *, int32_t, double *) {}

KORVA_PLUGIN_EXPORT void R_ShiftTemporalParameters(T_DeviceInstance *) {}

// Leaves mCurrent alone; R_Bim and R_CurrentAC are the functions that set it.
KORVA_PLUGIN_EXPORT void R_Current(T_DeviceInstance *, double *) {}

// Takes the model's values first, lets the line override them, then settles the resistance from
// the first usable source: value or formula on the line, sheet resistance with geometry, the
// model's R. If none is usable, the two nodes are connected. Returns 0 when the line has an error.
KORVA_PLUGIN_EXPORT int16_t R_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    T_ResistorInstance *instance = resistor(ioInstance);
    const T_ResistorModel *model = modelOf(instance);
    // Cleared before the line is read, since the test after it takes a positive conductance or a
    // non-null formula as proof that the line gave a value.
    instance->mHead.mConductance = 0.0;
    instance->mHead.mDynamic = nullptr;
    instance->mHead.mC = 0.0;
    instance->mHead.mMultiplicity = model->mM;
    instance->mHead.mL = model->mL;
    instance->mHead.mW = model->mW;
    instance->mHead.mDtemp = model->mDtemp;
    std::copy(model->mTc, model->mTc + 3, instance->mTc);
    if (!readLine(instance, inScope, inParams))
        return 0;
    // Has to follow readLine, where M is assigned: with M = 2 on the line and an outer
    // multiplicity of 3 the result is 6, whereas the other order would lose the 3.
    instance->mHead.mMultiplicity *= inMultiplicity;
    // A formula is accepted without looking at its value, which is computed later. A zero or
    // negative constant does not pass: -100 is stored as -0.01 and gives way to the geometry or
    // the model's R, if usable.
    if (instance->mHead.mConductance > 0.0 || instance->mHead.mDynamic != nullptr)
        return 1;
    // R = RSH L / W, inverted. W = 2e-6, L = 1e-5 and RSH = 50 make 5 squares, 250 ohm, thus
    // 0.004. The three tests also keep the divisor away from 0.
    if (instance->mHead.mW > 0.0 && instance->mHead.mL > 0.0 && model->mRsh > 0.0) {
        instance->mHead.mConductance = instance->mHead.mW / (instance->mHead.mL * model->mRsh);
    } else if (model->mR > 0.0) {
        instance->mHead.mConductance = 1.0 / model->mR;
    } else {
        // The instance stays, stamping its unusable value beside the short.
        int16_t connected = KORVA_CreateConnect(nameOf(instance), instance->mHead.mHead.mNode1,
                                                instance->mHead.mHead.mNode2);
        KORVA_TypedWarning(WARNING_DEVGEO, "%s: R instance has bad value %g and will be shorted\n",
                           nameOf(instance), instance->mHead.mConductance);
        // Success here is that of the connection, unlike the other accepted paths, which return 1.
        return connected;
    }
    return 1;
}

// The formula belongs to the instance and is released with it through deleteDynamic.
KORVA_PLUGIN_FREE_INSTANCE(R, deleteDynamic)

KORVA_PLUGIN_EXPORT void R_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {
    // Recomputes the effective conductance from the nominal one, evaluating the formula first if
    // there is one. It must run before a load or a stamp, which read mConductanceT, and again when
    // the temperature changes.
    T_ResistorInstance *instance = resistor(ioInstance);
    const T_ResistorModel *model = modelOf(instance);
    if (instance->mHead.mDynamic != nullptr) {
        double resistance = 0.0;
        passive_EvaluateDynamic(instance->mHead.mDynamic, &resistance);
        // A formula result of 0 becomes conductance 0, so the device is then open, not shorted.
        instance->mHead.mConductance = reciprocal(resistance);
    }
    // At 328.15 K with DTEMP = 2 and TNOM = 27, dT = 330.15 - 300.15 = 30. With TC1 = 1e-3 and the
    // other coefficients 0, the polynomial is 1.03, and 100 ohm with M = 2 and no deviations gives
    // 0.02 / 1.03 = 0.0194.
    double dT = inTemperature + instance->mHead.mDtemp - (model->mTnom + kKelvin);
    double polynomial = passive_TemperaturePolynomial(instance->mTc, dT);
    instance->mHead.mConductanceT = deviatedConductance(instance) * instance->mHead.mMultiplicity /
                                    (polynomial * (1.0 + model->mDelm));
}

KORVA_PLUGIN_EXPORT int16_t R_SMLink(T_DeviceInstance *ioInstance) {
    T_ResistorInstance *instance = resistor(ioInstance);
    // Connects mCells, through which stamp writes, so linking has to come before the first matrix
    // load.
    return device_LinkTwoNodes(&instance->mHead.mHead, instance->mCells);
}

KORVA_PLUGIN_EXPORT void R_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_ResistorInstance *instance = resistor(ioInstance);
    // Comes first so that current, matrix and power below all use the same fresh formula value.
    if (instance->mHead.mDynamic != nullptr)
        R_InitInstance(ioInstance, ioBim->mTemperature);
    int32_t a = instance->mHead.mHead.mNode1;
    int32_t b = instance->mHead.mHead.mNode2;
    double voltage = ioBim->vt[a] - ioBim->vt[b];
    double current = instance->mHead.mConductanceT * voltage;
    instance->mHead.mCurrent = current;
    // Current flowing from a to b counts as leaving a, so it is added there and subtracted at b.
    // With 3 V and 1 V on the nodes and a conductance of 0.01, the residuals change by +0.02 and
    // -0.02, and the power is 0.04.
    ioBim->ires[a] += current;
    ioBim->ires[b] -= current;
    if (ioBim->mLoadMatrix == 1)
        stamp(instance);
    instance->mHead.mPower = voltage * current;
}

// A resistor looks the same at any frequency, so the large-signal stamp is reused. A formula is
// not evaluated again here; its last value stands.
KORVA_PLUGIN_EXPORT void R_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *) {
    stamp(resistor(ioInstance));
}

KORVA_PLUGIN_EXPORT void R_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_ResistorInstance *instance = resistor(ioInstance);
    int32_t a = instance->mHead.mHead.mNode1;
    int32_t b = instance->mHead.mHead.mNode2;
    // Here ires and jires are read as the real and imaginary node voltages of the AC solution,
    // whereas R_Bim adds currents to ires. mCurrent is overwritten, so IR then returns the real
    // part of the AC current.
    instance->mHead.mCurrent = instance->mHead.mConductanceT * (ioBim->ires[a] - ioBim->ires[b]);
    instance->mHead.mCurrentImag =
        instance->mHead.mConductanceT * (ioBim->jires[a] - ioBim->jires[b]);
}

// Thermal noise 4kT|G| of each of the M devices in parallel, seen at the output through the
// adjoint transfer between the two nodes.
KORVA_PLUGIN_EXPORT void R_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_ResistorInstance *instance = resistor(ioInstance);
    int32_t a = instance->mHead.mHead.mNode1;
    int32_t b = instance->mHead.mHead.mNode2;
    // mConductanceT covers M devices, so it is divided by M to get one: 0.04 with M = 4 gives
    // 0.01. The absolute value keeps the noise power from going negative with a negative
    // resistance, and M = 0 yields no noise instead of a division by zero.
    double perDevice =
        instance->mHead.mMultiplicity != 0.0
            ? std::fabs(instance->mHead.mConductanceT) / instance->mHead.mMultiplicity
            : 0.0;
    instance->mHead.mNoise = perDevice * noise_Transfer(ioBim, a, b) * ioBim->mFourKT;
    // Multiplying by M restores the noise of the whole group. The same amount goes into both sums,
    // as thermal noise is the resistor's sole contribution.
    ioBim->mNoiseTotal += instance->mHead.mNoise * instance->mHead.mMultiplicity;
    ioBim->mNoiseThermal += instance->mHead.mNoise * instance->mHead.mMultiplicity;
}

KORVA_PLUGIN_EXPORT int16_t R_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return device_FindVariable(kVariables, VAR_NEXT + 1, inName);
}

KORVA_PLUGIN_EXPORT double R_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const T_ResistorInstance *instance = resistor(inInstance);
    switch (inIndex) {
    case VAR_IR:
        return instance->mHead.mCurrent;
    case VAR_R:
        // The effective resistance of the whole group, after temperature and deviations: two
        // parallel 100 ohm devices read 50. A device that does not conduct reads 0, not infinity.
        return reciprocal(instance->mHead.mConductanceT);
    case VAR_DTEMP:
        return instance->mHead.mDtemp;
    // Thermal and total noise are the same number here, so both names share a result.
    case VAR_OTHN:
    case VAR_ONOISE:
        return outputNoise(instance);
    case VAR_ITHN:
    case VAR_INOISE:
        return noise_InputReferred(outputNoise(instance));
    case VAR_POWER:
        return instance->mHead.mPower;
    default:
        return 0.0;
    }
}

KORVA_PLUGIN_EXPORT void R_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inLevel) {
    const T_ResistorInstance *instance = resistor(inInstance);
    // Instances flagged as internal are left out of the listing.
    if (inInstance->mFlags & INSTANCE_INTERNAL)
        return;
    passive_PrintInstanceHeading(inInstance, instance->mHead.mMultiplicity);
    // Other levels print just the heading. The voltage comes from inVt, the current from the last
    // load.
    if (inLevel >= 1 && inLevel <= 3)
        KORVA_Message("  I    =%13.5e,  V    =%13.5e,  R    =%13.5e\n", instance->mHead.mCurrent,
                      inVt[instance->mHead.mHead.mNode1] - inVt[instance->mHead.mHead.mNode2],
                      reciprocal(instance->mHead.mConductanceT));
}

KORVA_PLUGIN_EXPORT int32_t R_DumpModels(T_DeviceModel *inModel) {
    const auto *model = reinterpret_cast<const T_ResistorModel *>(inModel);
    passive_PrintModelHeading(inModel, "R");
    KORVA_Message(" Geometric Parameters\n");
    KORVA_Message("      W       =%13.5e,  L       =%13.5e,  RSH       =%13.5e\n", model->mW,
                  model->mL, model->mRsh);
    KORVA_Message(" Temperature Parameters\n");
    // Printed in kelvin, unlike the card: TNOM = 27 is listed as 300.15.
    KORVA_Message("      TNOM    =%13.5e,  DTEMP   =%13.5e\n", model->mTnom + kKelvin,
                  model->mDtemp);
    KORVA_Message("      TC1     =%13.5e,  TC2     =%13.5e,  TC3       =%13.5e\n", model->mTc[0],
                  model->mTc[1], model->mTc[2]);
    KORVA_Message(" Dispersion parameters\n");
    KORVA_Message("      DELV    =%13.5e,  DELM    =%13.5e\n", model->mDelv, model->mDelm);
    return 1;
}
