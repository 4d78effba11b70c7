// The inductor (letter L): a branch-current unknown i of its own and L(i) = L0 + L1 i + ...
// from a value or a POLY list, then temperature, dispersion and multiplicity:
//
//   Leff_0 = f (L0 + DELV),  Leff_j = f L_j,
//   f = (1 + TC1 dT + TC2 dT^2 + TC3 dT^3) (1 + DELM) / M,  dT = T + DTEMP - (TNOM + 273.15)
//
// The branch row holds V - phi = 0 with phi = L(i) (i - i_react) / h' in the time domain (less
// the reactive voltage with the trapezoidal rule) and 0 otherwise: a short in the operating
// point, or a fixed current when IC is given. A winding resistance R is an internal resistor
// in series, on an internal net.
#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/formula.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "models/common/devices.h"
#include "models/common/passive.h"
#include "models/common/skeleton.h"

namespace {

constexpr double kKelvin = 273.15;
constexpr int kMessageSize = 1024;

// mHead must stay the first member, because modelOf and L_DumpModels cast a T_DeviceModel pointer
// to this type. The remaining fields are addressed by their offsets in sParameters, so a new card
// parameter needs both a field here and a row there.
struct T_InductorModel {
    T_DeviceModel mHead;
    double mTnom; // degrees Celsius
    double mDtemp;
    double mL;
    double mR;
    double mTc[3]; // TC1, TC2, TC3
    double mM;
    double mIc;
    double mDelv; // henry added to L0
    double mDelm; // relative deviation
};

#define SLOT(field) static_cast<ptrdiff_t>(offsetof(T_InductorModel, field))

// A row with 1 in the third column is a further name for a slot that an earlier row holds: TREF
// for TNOM, PNAME1 for L. LEVEL is a known name without a slot. The row without a name ends the
// table.
T_ModelParameter sParameters[] = {
    {"LEVEL", 0.0, 0, kNoSlot, kNoSlot, nullptr},
    {"TNOM", 27.0, 0, SLOT(mTnom), kNoSlot, nullptr},
    {"TREF", 0.0, 1, SLOT(mTnom), kNoSlot, nullptr},
    {"DTEMP", 0.0, 0, SLOT(mDtemp), kNoSlot, nullptr},
    {"L", 0.0, 0, SLOT(mL), kNoSlot, nullptr},
    {"PNAME1", 0.0, 1, SLOT(mL), kNoSlot, nullptr},
    {"R", 0.0, 0, SLOT(mR), kNoSlot, nullptr},
    {"TC1", 0.0, 0, SLOT(mTc[0]), kNoSlot, nullptr},
    {"TC2", 0.0, 0, SLOT(mTc[1]), kNoSlot, nullptr},
    {"TC3", 0.0, 0, SLOT(mTc[2]), kNoSlot, nullptr},
    {"M", 1.0, 0, SLOT(mM), kNoSlot, nullptr},
    {"IC", 0.0, 0, SLOT(mIc), kNoSlot, nullptr},
    {"DELV", 0.0, 0, SLOT(mDelv), kNoSlot, nullptr},
    {"DELM", 0.0, 0, SLOT(mDelm), kNoSlot, nullptr},
    {nullptr, 0.0, 0, kNoSlot, kNoSlot, nullptr},
};

#undef SLOT

// These numbers are positions in kVariables, so the two must change together. Positions 3 to 5
// have no name there and no case in L_GetInternalVariableValue. VAR_NEXT is the position of
// NEXT_INDEX, one past the last real variable.
enum {
    VAR_IL = 0,
    VAR_L = 1,
    VAR_DTEMP = 2,
    VAR_TC1 = 6,
    VAR_TC2 = 7,
    VAR_TC3 = 8,
    VAR_POWER = 9,
    VAR_NEXT = 10
};

const char *const kVariables[] = {"IL",  "L",   "DTEMP", nullptr, nullptr,     nullptr,
                                  "TC1", "TC2", "TC3",   "POWER", "NEXT_INDEX"};

constexpr const char *kUnexpectedValue = " (unexpected value)";

T_InductorInstance *inductor(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_InductorInstance *>(inInstance);
}

const T_InductorModel *modelOf(const T_InductorInstance *inInstance) {
    return reinterpret_cast<const T_InductorModel *>(inInstance->mHead.mHead.mModel);
}

const char *nameOf(const T_InductorInstance *inInstance) {
    return inInstance->mHead.mHead.mName;
}

// The messages show a parameter as its text alone, or as its name and text (an empty name for
// a positional one).
void warnText(const T_InductorInstance *inInstance, const T_ParamValue *inValue) {
    KORVA_TypedWarning(WARNING_DEVPARAM, "%s: unexpected instance parameter '%s' ignored\n",
                       nameOf(inInstance), inValue->mText);
}

const char *nameText(const T_ParamValue *inValue) {
    return inValue->mName != nullptr ? inValue->mName : "";
}

void warnNamed(const T_InductorInstance *inInstance, const T_ParamValue *inValue,
               const char *inWhy) {
    KORVA_TypedWarning(WARNING_DEVPARAM, "%s: unexpected instance parameter '%s=%s' ignored%s\n",
                       nameOf(inInstance), nameText(inValue), inValue->mText, inWhy);
}

// Allocates n nominal coefficients; false after the error.
bool allocateCoefficients(T_InductorInstance *ioInstance, int16_t inCount, const char *inWhat) {
    ioInstance->mValues = passive_AllocateCoefficients(&ioInstance->mHead.mHead, inCount, inWhat);
    // The count falls to 0 when the allocation fails, so mCount never promises coefficients that
    // mValues does not have.
    ioInstance->mCount = ioInstance->mValues != nullptr ? inCount : 0;
    return ioInstance->mValues != nullptr;
}

// The named constants other than the value and the temperature coefficients.
void readNamedConstant(T_InductorInstance *ioInstance, const T_ParamValue *inValue) {
    // A constant on the line replaces the model default that L_CreateInstance copied in before;
    // the two are not combined. When a name is repeated, the last one wins.
    if (skeleton_Named(inValue, "M"))
        ioInstance->mMultiplicity = inValue->mValue;
    else if (skeleton_Named(inValue, "R"))
        ioInstance->mResistance = inValue->mValue;
    else if (skeleton_Named(inValue, "DTEMP"))
        ioInstance->mDtemp = inValue->mValue;
    else if (skeleton_Named(inValue, "IC"))
        ioInstance->mIc = inValue->mValue;
    else
        warnNamed(ioInstance, inValue, "");
}

// The line from inFirst on; false after an error that fails the instance. Temperature
// coefficients on the line count only while the model left them at 0.
bool readLine(T_InductorInstance *ioInstance, const char *inScope,
              const T_ParamValueArray *inParams, int32_t inFirst, bool inValueGiven) {
    // Starts from what passive_ReadPolynomial reported and turns true at the first value or
    // formula. A second value is then warned about and dropped without failing the instance: with
    // 1e-6 followed by 2e-6, the inductor keeps 1e-6.
    bool valueGiven = inValueGiven;
    auto read = [&](T_LineItem inItem, const T_ParamValue *inValue) {
        switch (inItem) {
        case LINE_VALUE:
            if (valueGiven) {
                if (inValue->mName == nullptr)
                    warnText(ioInstance, inValue);
                else
                    warnNamed(ioInstance, inValue, kValueAlreadyGiven);
                break;
            }
            // Unlike a surplus parameter, a failed allocation stops the reading and fails the
            // instance.
            if (ioInstance->mValues == nullptr && !allocateCoefficients(ioInstance, 1, "linear"))
                return false;
            ioInstance->mValues[0] = inValue->mValue;
            valueGiven = true;
            break;
        case LINE_VALUE_FORMULA: {
            if (valueGiven) {
                warnNamed(ioInstance, inValue, kValueAlreadyGiven);
                break;
            }
            // Only the parsed formula is kept here. Its number is first written to mValues[0] when
            // L_InitInstance evaluates it, and L_CreateInstance provides that slot if it does not
            // exist yet. A formula that cannot be parsed fails the instance.
            valueGiven = true;
            char shown[kMessageSize];
            // snprintf cuts this text to 1023 characters and the terminator. The formula itself
            // travels in inValue, so the cut touches only the text shown.
            snprintf(shown, sizeof shown, "%s=%s", nameText(inValue), inValue->mText);
            ioInstance->mDynamic = passive_ParseValue(nameOf(ioInstance), inScope, inValue, shown);
            return ioInstance->mDynamic != nullptr;
        }
        case LINE_TEXT:
            warnText(ioInstance, inValue);
            break;
        case LINE_FORMULA:
        case LINE_NAMED_TEXT:
            warnNamed(ioInstance, inValue, kUnexpectedValue);
            break;
        case LINE_NAMED:
            readNamedConstant(ioInstance, inValue);
            break;
        case LINE_COEFFICIENT_GIVEN:
            warnNamed(ioInstance, inValue, kValueAlreadyGiven);
            break;
        }
        return true;
    };
    return passive_ReadLine(inParams, inFirst, "L", {ioInstance->mTc, true}, read);
}

// L(i) = sum of Leff_j i^j.
double inductance(const T_InductorInstance *inInstance, double inCurrent) {
    return passive_Polynomial(inInstance->mEffective, inInstance->mCount, inCurrent);
}

// The series resistor between node 1 and an internal net, which becomes node 1.
bool createSeriesResistor(T_InductorInstance *ioInstance) {
    // Returns false as soon as the net or the resistor cannot be made, with mNode1 still
    // unchanged. On success the inductor sits between the new net and node 2, so this has to
    // happen before L_SMLink reads mNode1 to place the matrix cells.
    const char *name = nameOf(ioInstance);
    int32_t net = KORVA_CreateNet("R$", name);
    if (net == -1)
        return false;
    ioInstance->mResistor =
        KORVA_CreateResistor("R$", name, ioInstance->mHead.mNode1, net, ioInstance->mResistance);
    if (ioInstance->mResistor == nullptr)
        return false;
    ioInstance->mHead.mNode1 = net;
    return true;
}

// The instance owns the nominal coefficients, the effective coefficients and the parsed formula.
// The series resistor is not released here.
void releaseInstance(T_DeviceInstance *ioInstance) {
    T_InductorInstance *instance = inductor(ioInstance);
    passive_ReleaseValue(&instance->mValues, &instance->mEffective, &instance->mDynamic);
}

} // namespace

const T_PluginDescription gPlugin = {
    "L",         "INDUCTOR", DEVICE_L, sizeof(T_InductorModel), sizeof(T_InductorInstance),
    sParameters, nullptr};

KORVA_PLUGIN_SKELETON(L)

KORVA_PLUGIN_EXPORT void L_InitModel(T_DeviceModel *, double) {}

// This and the shift below have nothing to do, because L_Bim takes the previous time point from
// vt_react and keeps no history in the instance.
KORVA_PLUGIN_EXPORT void L_AssignTemporalParameters(T_DeviceInstance *, int32_t, double *) {}

KORVA_PLUGIN_EXPORT void L_ShiftTemporalParameters(T_DeviceInstance *) {}

KORVA_PLUGIN_EXPORT void L_Current(T_DeviceInstance *, double *) {}

KORVA_PLUGIN_EXPORT int16_t L_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    T_InductorInstance *instance = inductor(ioInstance);
    const T_InductorModel *model = modelOf(instance);
    // The model values go in first as defaults, so that whatever readLine finds on the line can
    // replace them.
    instance->mMultiplicity = model->mM;
    instance->mResistance = model->mR;
    instance->mDtemp = model->mDtemp;
    instance->mIc = model->mIc;
    std::copy(model->mTc, model->mTc + 3, instance->mTc);
    instance->mDynamic = nullptr;
    bool valueGiven = false;
    // A negative result is an error. Otherwise it is the index of the first parameter that
    // readLine still has to look at.
    int32_t next = passive_ReadPolynomial(ioInstance, inParams, &instance->mValues,
                                          &instance->mCount, &valueGiven);
    if (next < 0 || !readLine(instance, inScope, inParams, next, valueGiven))
        return 0;
    // Reached without coefficients when the line gave no value, or only a formula. One slot is
    // needed in both cases, because the code below reads mValues[0] and L_InitInstance writes a
    // formula's result there.
    if (instance->mValues == nullptr && !allocateCoefficients(instance, 1, "linear"))
        return 0;
    // A value of 0 counts as not given and takes the L of the model card. If that is 0 as well and
    // there is no formula, the inductor ends up in the shorting branch below.
    if (instance->mValues[0] == 0.0)
        instance->mValues[0] = model->mL;
    // The M of the line or the model is multiplied by the outer one: M = 2 inside a multiplicity
    // of 3 gives 6.
    instance->mMultiplicity *= inMultiplicity;
    // Only the constant term is tested, and the negated comparison catches NaN too. A formula is
    // exempt because it has no number yet. The connection is made before createSeriesResistor
    // moves mNode1, so the short joins the two outer nodes.
    if (instance->mDynamic == nullptr && !(instance->mValues[0] > 0.0)) {
        // The instance stays, linked and loaded beside the short.
        if (!KORVA_CreateConnect(nameOf(instance), instance->mHead.mNode1, instance->mHead.mNode2))
            return 0;
        KORVA_TypedWarning(WARNING_DEVPARAM,
                           "%s: L instance has bad linear or polynomial value %g and will be "
                           "shorted\n",
                           nameOf(instance), instance->mValues[0]);
    }
    // A second array of the same length, which L_InitInstance fills anew from the nominal one and
    // inductance() evaluates.
    instance->mEffective =
        passive_CopyCoefficients(ioInstance, instance->mValues, instance->mCount);
    if (instance->mEffective == nullptr)
        return 0;
    if (instance->mResistance != 0.0 && !createSeriesResistor(instance))
        return 0;
    return 1;
}

KORVA_PLUGIN_FREE_INSTANCE(L, releaseInstance)

// DELV offsets the effective L0 only, so repeated temperature updates and value sweeps keep
// the nominal coefficients as they were.
KORVA_PLUGIN_EXPORT void L_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {
    T_InductorInstance *instance = inductor(ioInstance);
    const T_InductorModel *model = modelOf(instance);
    // The formula writes its result into mValues[0], so it has to run before passive_Deviate reads
    // the nominal coefficients.
    if (instance->mDynamic != nullptr)
        passive_EvaluateDynamic(instance->mDynamic, &instance->mValues[0]);
    // The incoming temperature is in kelvin and TNOM in degrees Celsius. With 300.15 K, DTEMP = 10
    // and TNOM = 27, dT is 10; TC1 = 1e-3 then gives 1.01, and with DELM = 0 and M = 2 the factor
    // is 0.505, so 1 uH acts as 0.505 uH.
    double dT = inTemperature + instance->mDtemp - (model->mTnom + kKelvin);
    double factor = passive_TemperaturePolynomial(instance->mTc, dT) * (1.0 + model->mDelm) /
                    instance->mMultiplicity;
    passive_Deviate(instance->mValues, instance->mCount, model->mDelv, factor,
                    instance->mEffective);
    // The inductance depends on the current, so it stays 0 until L_Bim or L_LoadForAC computes it
    // for the present branch current.
    instance->mInductance = 0.0;
}

KORVA_PLUGIN_EXPORT int16_t L_SMLink(T_DeviceInstance *ioInstance) {
    T_InductorInstance *instance = inductor(ioInstance);
    int32_t a = instance->mHead.mNode1;
    int32_t b = instance->mHead.mNode2;
    int32_t k = instance->mHead.mBranch;
    // The chain stops at the first entry that cannot be made and returns 0. The order in mCells is
    // fixed: (a,k), (b,k), (k,a), (k,b). L_Bim and L_LoadForAC rely on it for their signs.
    return KORVA_MakeLinkEntry(&instance->mCells[0], a, k) &&
           KORVA_MakeLinkEntry(&instance->mCells[1], b, k) &&
           KORVA_MakeLinkEntry(&instance->mBranchCell, k, k) &&
           KORVA_MakeLinkEntry(&instance->mCells[2], k, a) &&
           KORVA_MakeLinkEntry(&instance->mCells[3], k, b);
}

KORVA_PLUGIN_EXPORT void L_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_InductorInstance *instance = inductor(ioInstance);
    // A formula is evaluated again at each load, and with it the effective coefficients, before
    // the inductance is taken from them.
    if (instance->mDynamic != nullptr)
        L_InitInstance(ioInstance, ioBim->mTemperature);
    int32_t a = instance->mHead.mNode1;
    int32_t b = instance->mHead.mNode2;
    int32_t k = instance->mHead.mBranch;
    double *vt = ioBim->vt;
    // IC is written into the solution vector itself, so the node currents below are computed with
    // it. An IC of 0 cannot be told from a missing one and leaves the branch as a short.
    if (ioBim->mTimeDomain == 0 && instance->mIc != 0.0)
        vt[k] = instance->mIc;
    double current = vt[k];
    instance->mInductance = inductance(instance, current);
    ioBim->ires[a] += current;
    ioBim->ires[b] -= current;
    instance->mCurrent = current;
    double conductance = 0.0;
    double flux = 0.0;
    if (ioBim->mTimeDomain == 1) {
        // The inductor becomes a resistance L / h' in series with a voltage set by the past. With
        // L = 1 uH and h' = 1 ns it is 1000 ohm, and a current of 2 mA after a reactive value of 1
        // mA makes flux 1 V.
        conductance = instance->mInductance / ioBim->h_prime;
        flux = conductance * (current - ioBim->vt_react[k]);
        // The trapezoidal rule averages the old and the new voltage, so the earlier branch voltage
        // enters the row next to the present one.
        if (ioBim->method == METHOD_TRAP)
            flux -= ioBim->vt_react[a] - ioBim->vt_react[b];
    }
    double voltage = vt[a] - vt[b];
    ioBim->ires[k] += voltage - flux;
    // The residuals above are loaded at each call, the matrix only on request. Outside the time
    // domain conductance is still 0, which leaves v(a) - v(b) = 0 in the branch row.
    if (ioBim->mLoadMatrix == 1) {
        *instance->mCells[0] += 1.0;
        *instance->mCells[1] -= 1.0;
        *instance->mCells[2] += 1.0;
        *instance->mCells[3] -= 1.0;
        *instance->mBranchCell -= conductance;
    }
    instance->mPower = voltage * current;
}

KORVA_PLUGIN_EXPORT void L_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_InductorInstance *instance = inductor(ioInstance);
    // The inductance is taken at the branch current now in vt, with the effective coefficients as
    // they are; a formula is not evaluated again here.
    instance->mInductance = inductance(instance, ioBim->vt[instance->mHead.mBranch]);
    *instance->mCells[0] += 1.0;
    *instance->mCells[1] -= 1.0;
    *instance->mCells[2] += 1.0;
    *instance->mCells[3] -= 1.0;
    // Element 1 of a cell is its imaginary part, so the branch row reads V - j omega L i = 0. With
    // omega = 1e6 and L = 1 uH the entry changes by -1.
    instance->mBranchCell[1] -= ioBim->omega * instance->mInductance;
}

KORVA_PLUGIN_EXPORT void L_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_InductorInstance *instance = inductor(ioInstance);
    // The branch current is an unknown of the system, so it is read at the branch index without
    // any admittance. It overwrites the value from L_Bim, and IL then reports the real part of the
    // AC current.
    instance->mCurrent = ioBim->ires[instance->mHead.mBranch];
    instance->mCurrentImag = ioBim->jires[instance->mHead.mBranch];
}

KORVA_PLUGIN_EXPORT int16_t L_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    // The added 1 takes NEXT_INDEX into the search, which has the position VAR_NEXT itself.
    return device_FindVariable(kVariables, VAR_NEXT + 1, inName);
}

KORVA_PLUGIN_EXPORT double L_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const T_InductorInstance *instance = inductor(inInstance);
    switch (inIndex) {
    case VAR_IL:
        return instance->mCurrent;
    case VAR_L:
        return instance->mInductance;
    case VAR_DTEMP:
        return instance->mDtemp;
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

KORVA_PLUGIN_EXPORT void L_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inLevel) {
    const T_InductorInstance *instance = inductor(inInstance);
    if (inInstance->mFlags & INSTANCE_INTERNAL)
        return;
    passive_PrintInstanceHeading(inInstance, instance->mMultiplicity);
    if (inLevel == 1 || inLevel == 3) {
        // With a winding resistance, mNode1 is the internal net, so VL is the voltage of the
        // inductance alone, without the drop over R.
        KORVA_Message("  IL   =%13.5e,  VL   =%13.5e,  VALUE=%13.5e\n", instance->mCurrent,
                      inVt[instance->mHead.mNode1] - inVt[instance->mHead.mNode2],
                      instance->mInductance);
        KORVA_Message("  TC1  =%13.5e,  TC2  =%13.5e,  TC3  =%13.5e\n", instance->mTc[0],
                      instance->mTc[1], instance->mTc[2]);
    } else if (inLevel == 2) {
        KORVA_Message("  IL   =%13.5e,  VALUE=%13.5e\n", instance->mCurrent, instance->mInductance);
    }
}

KORVA_PLUGIN_EXPORT int32_t L_DumpModels(T_DeviceModel *inModel) {
    const auto *model = reinterpret_cast<const T_InductorModel *>(inModel);
    passive_PrintModelHeading(inModel, "L");
    KORVA_Message(" Device Parameters\n");
    KORVA_Message("   R       =%13.5e\n", model->mR);
    KORVA_Message(" Temperature Parameters\n");
    // TNOM is kept in degrees Celsius and printed in kelvin: 27 appears as 300.15.
    KORVA_Message("   TNOM    =%13.5e,  DTEMP   =%13.5e\n", model->mTnom + kKelvin, model->mDtemp);
    KORVA_Message("   TC1     =%13.5e,  TC2     =%13.5e,  TC3     =%13.5e\n", model->mTc[0],
                  model->mTc[1], model->mTc[2]);
    KORVA_Message(" Dispersion parameters\n");
    KORVA_Message("      DELV    =%13.5e,  DELM    =%13.5e\n", model->mDelv, model->mDelm);
    return 1;
}
