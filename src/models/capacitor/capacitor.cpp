// The capacitor (letter C): C(V) = C0 + C1 V + C2 V^2 + ... from a value, a POLY list, voltage
// coefficients or oxide and sidewall geometry, then temperature, dispersion and multiplicity:
//
//   Ceff_0 = f (C0 + DELV),  Ceff_k = f C_k,
//   f = (1 + TC1 dT + TC2 dT^2 + TC3 dT^3) (1 + DELM) M,  dT = T + DTEMP - (TNOM + 273.15)
//
// Open in the operating point; in the time domain the companion of the load record's
// integration, I = C(V) (V - Vreact) / h' (less the previous current with the trapezoidal
// rule); in AC the admittance j omega C(V) at the operating point.
#include <algorithm>
#include <cstddef>

#include "korva/devices.h"
#include "korva/formula.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "models/common/cards.h"
#include "models/common/devices.h"
#include "models/common/passive.h"
#include "models/common/physics.h"
#include "models/common/skeleton.h"

namespace {

constexpr double kKelvin = 273.15;
constexpr int kMessageSize = 1024;
constexpr int kVoltageCoefficients = 3; // VC1 to VC3
// Oxide capacitance per square metre from THICK alone (the permittivity of silicon dioxide),
// and the factor that turns DI / THICK into it.
constexpr double kPerDielectricConstant = 113097335529.23256;

struct T_CapacitorModel {
    T_DeviceModel mHead;
    double mTnom; // degrees Celsius
    double mDtemp;
    double mC;
    double mVc[kVoltageCoefficients];
    double mTc[3]; // TC1, TC2, TC3
    double mW;
    double mL;
    double mM;
    double mCapsw; // per metre of perimeter
    double mCox;   // per square metre
    double mDi;
    double mThick;
    double mDelv; // farad added to C0
    double mDelm; // relative deviation
    char mCoxGiven;
};

// mHead.mValues and mEffective hold mHead.mCount coefficients each, the first nominal and the
// second scaled for evaluation. The casts in capacitor and modelOf rely on the heads being first
// members.
struct T_CapacitorInstance {
    T_CapacitorInstanceHead mHead; // mValues: the nominal coefficients, without DELV
    double *mEffective;
    double mCapacitance; // C(V) at the last evaluated voltage
    double mDtemp;
    double mPower;
    double mIc;        // accepted from the line, unused
    double *mCells[4]; // (a,a), (a,b), (b,a), (b,b)
    // Copied from the head's current by C_ShiftTemporalParameters; the trapezoidal rule subtracts
    // it.
    double mPreviousCurrent;
    double mTc[3]; // TC1, TC2, TC3
};

#define SLOT(field) static_cast<ptrdiff_t>(offsetof(T_CapacitorModel, field))

// A row with 1 in the third place is a second name for the slot of the row above it, as TREF is
// for TNOM. COX alone has a given slot, because deriveOxide must tell a COX of 0 on the card from
// none at all.
T_ModelParameter sParameters[] = {
    {"LEVEL", 0.0, 0, kNoSlot, kNoSlot, nullptr},
    {"TNOM", 27.0, 0, SLOT(mTnom), kNoSlot, nullptr},
    {"TREF", 0.0, 1, SLOT(mTnom), kNoSlot, nullptr},
    {"DTEMP", 0.0, 0, SLOT(mDtemp), kNoSlot, nullptr},
    {"C", 0.0, 0, SLOT(mC), kNoSlot, nullptr},
    {"CAP", 0.0, 1, SLOT(mC), kNoSlot, nullptr},
    {"VC1", 0.0, 0, SLOT(mVc[0]), kNoSlot, nullptr},
    {"VC2", 0.0, 0, SLOT(mVc[1]), kNoSlot, nullptr},
    {"VC3", 0.0, 0, SLOT(mVc[2]), kNoSlot, nullptr},
    {"TC1", 0.0, 0, SLOT(mTc[0]), kNoSlot, nullptr},
    {"TC1C", 0.0, 1, SLOT(mTc[0]), kNoSlot, nullptr},
    {"TC2", 0.0, 0, SLOT(mTc[1]), kNoSlot, nullptr},
    {"TC2C", 0.0, 1, SLOT(mTc[1]), kNoSlot, nullptr},
    {"TC3", 0.0, 0, SLOT(mTc[2]), kNoSlot, nullptr},
    {"TC3C", 0.0, 1, SLOT(mTc[2]), kNoSlot, nullptr},
    {"W", 0.0, 0, SLOT(mW), kNoSlot, nullptr},
    {"L", 0.0, 0, SLOT(mL), kNoSlot, nullptr},
    {"M", 1.0, 0, SLOT(mM), kNoSlot, nullptr},
    {"CAPSW", 0.0, 0, SLOT(mCapsw), kNoSlot, nullptr},
    {"COX", 0.0, 0, SLOT(mCox), SLOT(mCoxGiven), nullptr},
    {"DI", 0.0, 0, SLOT(mDi), kNoSlot, nullptr},
    {"THICK", 0.0, 0, SLOT(mThick), kNoSlot, nullptr},
    {"DELV", 0.0, 0, SLOT(mDelv), kNoSlot, nullptr},
    {"DELM", 0.0, 0, SLOT(mDelm), kNoSlot, nullptr},
    {nullptr, 0.0, 0, kNoSlot, kNoSlot, nullptr},
};

#undef SLOT

// The values index kVariables, so both lists keep one order; VAR_NEXT, 11, is the place of
// NEXT_INDEX and not a variable.
enum {
    VAR_IC,
    VAR_C,
    VAR_DTEMP,
    VAR_COX,
    VAR_VC1,
    VAR_VC2,
    VAR_VC3,
    VAR_TC1,
    VAR_TC2,
    VAR_TC3,
    VAR_POWER,
    VAR_NEXT
};

const char *const kVariables[] = {"IC",  "C",   "DTEMP", "COX", "VC1",   "VC2",
                                  "VC3", "TC1", "TC2",   "TC3", "POWER", "NEXT_INDEX"};

const char *const kVoltageNames[kVoltageCoefficients] = {"VC1", "VC2", "VC3"};

T_CapacitorInstance *capacitor(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_CapacitorInstance *>(inInstance);
}

const T_CapacitorModel *modelOf(const T_CapacitorInstance *inInstance) {
    return reinterpret_cast<const T_CapacitorModel *>(inInstance->mHead.mHead.mHead.mModel);
}

const char *nameOf(const T_CapacitorInstance *inInstance) {
    return inInstance->mHead.mHead.mHead.mName;
}

// A given COX wins, and a THICK of 0 is caught before the divisions and yields no oxide
// capacitance. With DI the value is DI eps0 / THICK: DI 3.9 and THICK 10 nm give 3.9 / (1e-8 *
// 1.131e11), about 3.45e-3 F/m^2, close to what the silicon dioxide branch gives when DI is 0.
void deriveOxide(T_DeviceModel *ioModel) {
    auto *model = reinterpret_cast<T_CapacitorModel *>(ioModel);
    if (model->mCoxGiven)
        return;
    if (model->mThick == 0.0)
        model->mCox = 0.0;
    else if (model->mDi == 0.0)
        model->mCox = kOxidePermittivity / model->mThick;
    else
        model->mCox = model->mDi / (model->mThick * kPerDielectricConstant);
}

// k for a parameter named VCk, else 0.
int voltageCoefficient(const T_ParamValue *inValue) {
    for (int k = 1; k <= kVoltageCoefficients; k++)
        if (skeleton_Named(inValue, kVoltageNames[k - 1]))
            return k;
    return 0;
}

// The coefficient list: a POLY list, or C0 and as many voltage coefficients as the line or
// else the model names. Returns the index of the first parameter left to read, or -1 after an
// error; outGiven tells whether the list gave C0.
int32_t readCoefficientList(T_CapacitorInstance *ioInstance, const T_ParamValueArray *inParams,
                            bool *outGiven) {
    T_DeviceInstance *head = &ioInstance->mHead.mHead.mHead;
    int32_t next = passive_ReadPolynomial(head, inParams, &ioInstance->mHead.mValues,
                                          &ioInstance->mHead.mCount, outGiven);
    // A non-zero result is either the place to read on from or the -1 of an error, and an array
    // already present is a finished list; only without both does the VCk form below apply.
    if (next != 0 || ioInstance->mHead.mValues != nullptr)
        return next;
    // The scan runs ahead of the reading because the highest VCk sets the size of the array. VC3
    // alone asks for four places, and VC1 and VC2 then come from the model.
    int highest = 0;
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++)
        if (!skeleton_Skipped(inParams->mItems[i]) &&
            voltageCoefficient(inParams->mItems[i]) > highest)
            highest = voltageCoefficient(inParams->mItems[i]);
    const T_CapacitorModel *model = modelOf(ioInstance);
    // The model decides only when the line names no VCk: with VC1 on the line and VC3 in the
    // model, the count is 2 and the model's VC3 has no effect.
    if (highest == 0)
        for (int k = kVoltageCoefficients; k >= 1 && highest == 0; k--)
            if (model->mVc[k - 1] != 0.0)
                highest = k;
    ioInstance->mHead.mCount = static_cast<int16_t>(highest + 1);
    ioInstance->mHead.mValues =
        passive_AllocateCoefficients(head, ioInstance->mHead.mCount, "linear");
    if (ioInstance->mHead.mValues == nullptr)
        return -1;
    // The model's values stand until readNamedConstant overwrites those named on the line; place 0
    // is left for the value.
    for (int k = 1; k <= highest; k++)
        ioInstance->mHead.mValues[k] = model->mVc[k - 1];
    return 0;
}

// The named constants other than the value and the temperature coefficients.
void readNamedConstant(T_CapacitorInstance *ioInstance, const T_ParamValue *inValue) {
    double value = inValue->mValue;
    if (skeleton_Named(inValue, "M")) {
        ioInstance->mHead.mM = value;
    } else if (skeleton_Named(inValue, "L")) {
        ioInstance->mHead.mL = value;
    } else if (skeleton_Named(inValue, "W")) {
        ioInstance->mHead.mW = value;
    } else if (skeleton_Named(inValue, "DTEMP")) {
        ioInstance->mDtemp = value;
    } else if (skeleton_Named(inValue, "IC")) {
        ioInstance->mIc = value;
    } else if (int k = voltageCoefficient(inValue); k > 0 && k < ioInstance->mHead.mCount) {
        // The bound on k keeps this write inside the array that readCoefficientList sized.
        ioInstance->mHead.mValues[k] = value;
    } else {
        // A POLY list may also hold fewer coefficients than a VCk name asks for.
        card_WarnInstanceValue(nameOf(ioInstance), inValue, "");
    }
}

// The line from inFirst on; false after an error that fails the instance. TC1 to TC3 on the
// line replace the model's; TC counts only while TC1 is 0.
bool readLine(T_CapacitorInstance *ioInstance, const char *inScope,
              const T_ParamValueArray *inParams, int32_t inFirst, bool inValueGiven) {
    // Starts from what the coefficient list gave and is passed on to the formula reader too; once
    // it is set, a further plain value is dropped with a warning and C0 stays.
    bool valueGiven = inValueGiven;
    auto read = [&](T_LineItem inItem, const T_ParamValue *inValue) {
        switch (inItem) {
        case LINE_VALUE:
            if (valueGiven) {
                card_WarnInstanceValue(nameOf(ioInstance), inValue,
                                       inValue->mName == nullptr ? "" : kValueAlreadyGiven);
                break;
            }
            valueGiven = true;
            ioInstance->mHead.mValues[0] = inValue->mValue;
            break;
        case LINE_VALUE_FORMULA:
            return passive_ReadValueFormula(nameOf(ioInstance), inScope, inValue, &valueGiven,
                                            &ioInstance->mHead.mDynamic);
        case LINE_FORMULA:
            card_WarnInstanceValue(nameOf(ioInstance), inValue, "");
            break;
        case LINE_TEXT:
            // Text in the place of the value fails the instance, while text after a value only
            // draws a warning.
            if (!valueGiven) {
                KORVA_Error("%s: unexpected instance parameter '%s' (expected capacitor value)\n",
                            nameOf(ioInstance), KORVA_ParamGetDisplayString(inValue));
                return false;
            }
            card_WarnInstanceValue(nameOf(ioInstance), inValue, "");
            break;
        case LINE_NAMED_TEXT:
            card_WarnInstanceValue(nameOf(ioInstance), inValue, " (unexpected value)");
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
    return passive_ReadLine(inParams, inFirst, "C", {ioInstance->mTc, false}, read);
}

// C(V) = sum of Ceff_k V^k.
double capacitance(const T_CapacitorInstance *inInstance, double inVoltage) {
    return passive_Polynomial(inInstance->mEffective, inInstance->mHead.mCount, inVoltage);
}

double voltageOf(const T_CapacitorInstance *inInstance, const double *inVt) {
    return inVt[inInstance->mHead.mHead.mNode1] - inVt[inInstance->mHead.mHead.mNode2];
}

void releaseInstance(T_DeviceInstance *ioInstance) {
    T_CapacitorInstance *instance = capacitor(ioInstance);
    // The instance owns its nominal coefficients, the scaled copy and the formula, and gives them
    // up together.
    passive_ReleaseValue(&instance->mHead.mValues, &instance->mEffective,
                         &instance->mHead.mDynamic);
}

} // namespace

const T_PluginDescription gPlugin = {
    "C",         "CAPACITOR", DEVICE_C, sizeof(T_CapacitorModel), sizeof(T_CapacitorInstance),
    sParameters, deriveOxide};

KORVA_PLUGIN_SKELETON(C)

KORVA_PLUGIN_EXPORT void C_InitModel(T_DeviceModel *, double) {}

// Empty because C_Bim and C_CurrentAC leave the current in the head themselves.
KORVA_PLUGIN_EXPORT void C_Current(T_DeviceInstance *, double *) {}

// The model's values are laid down first so that the line can replace them. The coefficient list
// must come before the rest of the line, because readLine writes into the array it sets up. A
// failed list or line returns 0 before the scaled copy is made. Temperature and dispersion come
// later, in C_InitInstance.
KORVA_PLUGIN_EXPORT int16_t C_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    T_CapacitorInstance *instance = capacitor(ioInstance);
    const T_CapacitorModel *model = modelOf(instance);
    instance->mHead.mL = model->mL;
    instance->mHead.mW = model->mW;
    instance->mHead.mM = model->mM;
    instance->mDtemp = model->mDtemp;
    std::copy(model->mTc, model->mTc + 3, instance->mTc);
    instance->mIc = 0.0;
    // Cleared before any reading, since a stale pointer would be taken for a formula by the test
    // below, by C_InitInstance and by C_Bim.
    instance->mHead.mDynamic = nullptr;
    bool valueGiven = false;
    int32_t next = readCoefficientList(instance, inParams, &valueGiven);
    if (next < 0 || !readLine(instance, inScope, inParams, next, valueGiven))
        return 0;
    // Runs after the line, whose M replaces the model's: M 2 on the line under a multiplicity of 3
    // gives 6.
    instance->mHead.mM *= inMultiplicity;
    double &c0 = instance->mHead.mValues[0];
    // C0 is settled in a fixed order: a positive value from the line, then the geometry, then the
    // model's C, then 0. The negated test also sends NaN to the fallbacks. A formula is left out
    // because its value is only computed in C_InitInstance.
    if (instance->mHead.mDynamic == nullptr && !(c0 > 0.0)) {
        if (instance->mHead.mW > 0.0 && instance->mHead.mL > 0.0 && model->mCox > 0.0) {
            // Perimeter part plus area part: W and L of 10 um, CAPSW 1e-10 and COX 1e-3 give 4e-15
            // + 1e-13 = 1.04e-13 F.
            c0 = 2.0 * (instance->mHead.mW + instance->mHead.mL) * model->mCapsw +
                 instance->mHead.mW * instance->mHead.mL * model->mCox;
        } else if (model->mC > 0.0) {
            c0 = model->mC;
        } else {
            // The instance stays, as an open circuit.
            KORVA_TypedWarning(WARNING_DEVGEO,
                               "%s: C instance ignored because capacitance value is negative or "
                               "zero\n",
                               nameOf(instance));
            c0 = 0.0;
        }
    }
    // Made only now, so that the copy starts from the settled C0 and has the same count.
    instance->mEffective =
        passive_CopyCoefficients(ioInstance, instance->mHead.mValues, instance->mHead.mCount);
    return instance->mEffective != nullptr;
}

KORVA_PLUGIN_FREE_INSTANCE(C, releaseInstance)

// DELV offsets the effective C0 only, so repeated temperature updates and value sweeps keep
// the nominal coefficients as they were.
KORVA_PLUGIN_EXPORT void C_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {
    T_CapacitorInstance *instance = capacitor(ioInstance);
    const T_CapacitorModel *model = modelOf(instance);
    double *values = instance->mHead.mValues;
    // The formula's result becomes the nominal C0 and has to be there before passive_Deviate
    // scales it.
    if (instance->mHead.mDynamic != nullptr)
        passive_EvaluateDynamic(instance->mHead.mDynamic, &values[0]);
    // The circuit temperature is in kelvin and TNOM in degrees Celsius: 350.15 K against a TNOM of
    // 27 gives 50 when DTEMP is 0.
    double dT = inTemperature + instance->mDtemp - (model->mTnom + kKelvin);
    // At dT 50 with TC1 1e-3, DELM 0.1 and M 2 the factor is 1.05 * 1.1 * 2 = 2.31; it scales the
    // higher coefficients as well as C0.
    double factor = passive_TemperaturePolynomial(instance->mTc, dT) * (1.0 + model->mDelm) *
                    instance->mHead.mM;
    passive_Deviate(values, instance->mHead.mCount, model->mDelv, factor, instance->mEffective);
}

// Sets up the matrix cells in mCells, so it has to run before C_Bim loads the matrix and before
// C_LoadForAC.
KORVA_PLUGIN_EXPORT int16_t C_SMLink(T_DeviceInstance *ioInstance) {
    T_CapacitorInstance *instance = capacitor(ioInstance);
    return device_LinkTwoNodes(&instance->mHead.mHead, instance->mCells);
}

// Adds the branch current to the residual and, on request, its derivative to the matrix. Outside
// the time domain both stay 0, which makes the capacitor an open circuit, and mCapacitance keeps
// its earlier value unless AC work updates it.
KORVA_PLUGIN_EXPORT void C_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_CapacitorInstance *instance = capacitor(ioInstance);
    // A formula is evaluated again on each load, since its inputs may have changed. This rewrites
    // mEffective, so it comes before C(V) is formed.
    if (instance->mHead.mDynamic != nullptr)
        C_InitInstance(ioInstance, ioBim->mTemperature);
    int32_t a = instance->mHead.mHead.mNode1;
    int32_t b = instance->mHead.mHead.mNode2;
    double voltage = voltageOf(instance, ioBim->vt);
    double current = 0.0;
    double conductance = 0.0;
    if (ioBim->mTimeDomain != 0) {
        instance->mCapacitance = capacitance(instance, voltage);
        // With C(V) 1 pF and h' 1 ns, c is 1 mS; a move of 0.5 V gives 0.5 mA, and a previous
        // current of 0.2 mA brings the trapezoidal result to 0.3 mA.
        double c = instance->mCapacitance / ioBim->h_prime;
        double moved = voltage - voltageOf(instance, ioBim->vt_react);
        current = c * moved;
        if (ioBim->method == METHOD_TRAP)
            current -= instance->mPreviousCurrent;
        // The derivative of the current: C(V) / h' and, as C moves with V, C'(V) (V - Vreact)
        // / h'.
        double slope = 0.0;
        // Inside the loop voltageToK is V^(k-1), so slope builds C'(V) without calling pow: C1 3,
        // C2 4 and V 2 give 3 + 2 * 4 * 2 = 19. A single coefficient skips the loop and leaves c
        // as the conductance.
        double voltageToK = 1.0;
        for (int16_t k = 1; k < instance->mHead.mCount; k++) {
            slope += k * instance->mEffective[k] * voltageToK;
            voltageToK *= voltage;
        }
        conductance = c + slope * moved / ioBim->h_prime;
    }
    // Positive current leaves node 1 and enters node 2, matching voltageOf, which takes node 1
    // minus node 2.
    ioBim->ires[a] += current;
    ioBim->ires[b] -= current;
    if (ioBim->mLoadMatrix == 1)
        device_StampTwoNodes(instance->mCells, conductance, 0);
    instance->mHead.mCurrent = current;
    instance->mPower = voltage * current;
}

// Both currents start from 0, because the capacitor carries none in the operating point; a value
// left from an earlier run would falsify the first trapezoidal step.
KORVA_PLUGIN_EXPORT void C_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t,
                                                    double *) {
    T_CapacitorInstance *instance = capacitor(ioInstance);
    instance->mHead.mCurrent = 0.0;
    instance->mPreviousCurrent = 0.0;
}

// Has to run after the last load of a step and before the first load of the next, since it takes
// whatever current C_Bim left. In between, repeated loads of one step subtract the same previous
// current.
KORVA_PLUGIN_EXPORT void C_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    T_CapacitorInstance *instance = capacitor(ioInstance);
    instance->mPreviousCurrent = instance->mHead.mCurrent;
}

// Linearises about the operating point in vt. The final 1 marks the stamp as imaginary, where
// C_Bim passes 0 for a real conductance.
KORVA_PLUGIN_EXPORT void C_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_CapacitorInstance *instance = capacitor(ioInstance);
    instance->mCapacitance = capacitance(instance, voltageOf(instance, ioBim->vt));
    device_StampTwoNodes(instance->mCells, ioBim->omega * instance->mCapacitance, 1);
}

// Here ires and jires are read as the real and imaginary node voltages. Multiplying Vr + j Vi by j
// omega C gives -omega C Vi and omega C Vr: omega C 2e-3, Vr 1 and Vi 0.5 give -1e-3 and 2e-3.
KORVA_PLUGIN_EXPORT void C_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_CapacitorInstance *instance = capacitor(ioInstance);
    instance->mCapacitance = capacitance(instance, voltageOf(instance, ioBim->vt));
    double admittance = ioBim->omega * instance->mCapacitance;
    int32_t a = instance->mHead.mHead.mNode1;
    int32_t b = instance->mHead.mHead.mNode2;
    instance->mHead.mCurrent = -admittance * (ioBim->jires[a] - ioBim->jires[b]);
    instance->mHead.mCurrentImag = admittance * (ioBim->ires[a] - ioBim->ires[b]);
}

KORVA_PLUGIN_EXPORT int16_t C_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return device_FindVariable(kVariables, VAR_NEXT + 1, inName);
}

KORVA_PLUGIN_EXPORT double C_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const T_CapacitorInstance *instance = capacitor(inInstance);
    switch (inIndex) {
    case VAR_IC:
        return instance->mHead.mCurrent;
    case VAR_C:
        return instance->mCapacitance;
    case VAR_DTEMP:
        return instance->mDtemp;
    case VAR_COX:
        return modelOf(instance)->mCox;
    case VAR_VC1:
    case VAR_VC2:
    case VAR_VC3: {
        // The coefficients as given, like the temperature coefficients beside them.
        int16_t k = static_cast<int16_t>(inIndex - VAR_VC1 + 1);
        // Index 5, VC2, gives k 2; the bound matters because the array may hold just C0.
        return k < instance->mHead.mCount ? instance->mHead.mValues[k] : 0.0;
    }
    case VAR_TC1:
        return instance->mTc[0];
    case VAR_TC2:
        return instance->mTc[1];
    case VAR_TC3:
        return instance->mTc[2];
    case VAR_POWER:
        return instance->mPower;
    default:
        return 0.0;
    }
}

// Level 2 stops after the electrical line, levels 1 and 3 add geometry and coefficients, and any
// other level prints the heading alone. Instances flagged internal are left out altogether.
KORVA_PLUGIN_EXPORT void C_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inLevel) {
    const T_CapacitorInstance *instance = capacitor(inInstance);
    if (inInstance->mFlags & INSTANCE_INTERNAL)
        return;
    passive_PrintInstanceHeading(inInstance, instance->mHead.mM);
    if (inLevel < 1 || inLevel > 3)
        return;
    KORVA_Message("  I    =%13.5e,  V    =%13.5e,  C    =%13.5e\n", instance->mHead.mCurrent,
                  voltageOf(instance, inVt), instance->mCapacitance);
    if (inLevel == 2)
        return;
    KORVA_Message("  W    =%13.5e,  L    =%13.5e,  COX  =%13.5e\n", instance->mHead.mW,
                  instance->mHead.mL, modelOf(instance)->mCox);
    // These are the scaled coefficients, while C_GetInternalVariableValue returns the nominal
    // ones.
    for (int16_t k = 1; k < instance->mHead.mCount; k++) {
        // Three to a line: with five coefficients, k 3 and k 4 each end a line.
        bool lineEnd = k % 3 == 0 || k == instance->mHead.mCount - 1;
        KORVA_Message("  VC%-2d =%13.5e%c", k, instance->mEffective[k], lineEnd ? '\n' : ',');
    }
    KORVA_Message("  TC1  =%13.5e,  TC2  =%13.5e,  TC3  =%13.5e\n", instance->mTc[0],
                  instance->mTc[1], instance->mTc[2]);
}

KORVA_PLUGIN_EXPORT int32_t C_DumpModels(T_DeviceModel *inModel) {
    const auto *model = reinterpret_cast<const T_CapacitorModel *>(inModel);
    passive_PrintModelHeading(inModel, "C");
    KORVA_Message(" Geometric Parameters\n");
    KORVA_Message("      W       =%13.5e,  L       =%13.5e\n", model->mW, model->mL);
    KORVA_Message("      VC1     =%13.5e,  VC2     =%13.5e,  VC3     =%13.5e\n", model->mVc[0],
                  model->mVc[1], model->mVc[2]);
    KORVA_Message(" Temperature Parameters\n");
    // TNOM is printed in kelvin, so 27 shows as 300.15.
    KORVA_Message("      TNOM    =%13.5e,  DTEMP   =%13.5e\n", model->mTnom + kKelvin,
                  model->mDtemp);
    KORVA_Message("      TC1     =%13.5e,  TC2     =%13.5e,  TC3     =%13.5e\n", model->mTc[0],
                  model->mTc[1], model->mTc[2]);
    KORVA_Message(" Process Parameters\n");
    KORVA_Message("      COX     =%13.5e,  DI      =%13.5e,  THICK   =%13.5e\n", model->mCox,
                  model->mDi, model->mThick);
    KORVA_Message("      CAPSW   =%13.5e\n", model->mCapsw);
    KORVA_Message(" Dispersion parameters\n");
    KORVA_Message("      DELV    =%13.5e,  DELM    =%13.5e\n", model->mDelv, model->mDelm);
    return 1;
}
