// The Fowler-Nordheim tunnelling diode (letter D): a current through an oxide of thickness TOX
// at the field E = V / TOX, with the bounded junction exponential L,
//
//   V > 0:  I =  AREA JF E^2 L(-EF TOX / V)
//   V < 0:  I = -AREA JR E^2 L( ER TOX / V)
//
// in parallel with the oxide capacitance eps AREA / TOX; shot noise only, no temperature law.
#include <cstddef>
#include <strings.h>

#include "korva/messages.h"
#include "models/common/cards.h"
#include "models/common/devices.h"
#include "models/common/physics.h"
#include "models/common/skeleton.h"
#include "models/diode/diode_common.h"
#include "models/junction/junction.h"

namespace {

// Computes the current, conductance and capacitance of a tunnelling diode and loads them into the
// circuit equations. The card fills a model record through setDefaults, readKeyword and
// completeDefaults, and D_CreateInstance merges it with the instance line. From then on evaluate
// is the centre: it turns node voltages into per-device values kept in the instance, which D_Bim
// scales by the multiplicity and loads, and which the AC, noise and listing functions read back.
// Those readers therefore need a bias evaluation first. In transient runs
// D_ShiftTemporalParameters hands the capacitive current from one time step to the next.
struct T_FnModel {
    T_DeviceModel mHead;
    double mArea;
    double mEf;
    double mEr;
    double mJf;
    double mJr;
    double mXw;
    double mTox;
    double mW;
    double mL;
    double mMultiplicity;
    double mLinExpValM;
    double mLinExpVal;
    int16_t mOff;
    int16_t mErGiven;
    int16_t mJrGiven;
};

// The common head must stay the first member, because fn() reinterprets the host's
// T_DeviceInstance pointer as this record. The currents, conductances and capacitances here are
// those of one device; the multiplicity is applied when they are loaded.
struct T_FnInstance {
    T_DiodeInstanceHead mHead; // no perimeter, no series resistor
    double mW;
    double mL;
    double mG1; // dI/dv(anode), dI/dv(cathode)
    double mG2;
    double mC1; // likewise of the charge
    double mC2;
    double mCapCurrent;
    double mCapCurrentPrev;
    int16_t mOff;
};

T_FnModel *fnModel(T_DeviceModel *inModel) {
    return reinterpret_cast<T_FnModel *>(inModel);
}

T_FnInstance *fn(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_FnInstance *>(inInstance);
}

const T_FnModel *modelOf(const T_FnInstance *inInstance) {
    return reinterpret_cast<const T_FnModel *>(inInstance->mHead.mHead.mHead.mModel);
}

// Matches names without regard to case and returns false for a word it does not know. ER and JR
// also raise a given flag, which completeDefaults needs to tell an omitted value from a card value
// of zero.
bool readKeyword(T_DeviceModel *ioModel, const char *inName, double inValue) {
    T_FnModel *model = fnModel(ioModel);
    if (strcasecmp(inName, "AREA") == 0) {
        model->mArea = inValue;
    } else if (strcasecmp(inName, "EF") == 0) {
        model->mEf = inValue;
    } else if (strcasecmp(inName, "ER") == 0) {
        model->mEr = inValue;
        model->mErGiven = 1;
    } else if (strcasecmp(inName, "JF") == 0) {
        model->mJf = inValue;
    } else if (strcasecmp(inName, "JR") == 0) {
        model->mJr = inValue;
        model->mJrGiven = 1;
    } else if (strcasecmp(inName, "W") == 0) {
        model->mW = inValue;
    } else if (strcasecmp(inName, "XW") == 0) {
        model->mXw = inValue;
    } else if (strcasecmp(inName, "L") == 0) {
        model->mL = inValue;
    } else if (strcasecmp(inName, "TOX") == 0) {
        model->mTox = inValue;
    } else if (strcasecmp(inName, "OFF") == 0) {
        model->mOff = static_cast<int16_t>(inValue);
    } else if (strcasecmp(inName, "LINEXPVAL") == 0) {
        model->mLinExpVal = inValue;
    } else if (strcasecmp(inName, "LINEXPVALM") == 0) {
        model->mLinExpValM = inValue;
    } else {
        return false;
    }
    return true;
}

// Sets only the fields with a nonzero default. AREA, W, L, XW, OFF and the two given flags keep
// whatever the record held before the call.
void setDefaults(T_DeviceModel *ioModel) {
    T_FnModel *model = fnModel(ioModel);
    model->mEf = 1.0e8;
    model->mJf = 1.0e-10;
    model->mTox = 1.0e-8;
    model->mMultiplicity = 1.0;
    model->mLinExpVal = 100.0;
    model->mLinExpValM = 100.0;
}

// The reverse law takes the forward one where the card leaves it out.
void completeDefaults(T_DeviceModel *ioModel) {
    // This has to follow the reading of the whole card: run earlier, it would copy the default EF
    // of 1e8 rather than the card's. The test is on the flag and not on the value, so an explicit
    // ER=0 stays 0.
    T_FnModel *model = fnModel(ioModel);
    if (!model->mErGiven)
        model->mEr = model->mEf;
    if (!model->mJrGiven)
        model->mJr = model->mJf;
}

// Overwrites current, conductances and capacitances from the node voltages in inVt, for one device
// and without gmin.
void evaluate(T_FnInstance *ioInstance, const double *inVt) {
    const T_FnModel &m = *modelOf(ioInstance);
    double v = inVt[ioInstance->mHead.mHead.mNode1] - inVt[ioInstance->mHead.mHead.mNode2];
    double tox = m.mTox;
    double field = v / tox;
    double area = ioInstance->mHead.mArea;
    // At v = 0 neither branch runs and current and conductance stay 0, which is the limit of the
    // law and avoids dividing by v in the exponent.
    double g = 0.0;
    ioInstance->mHead.mIdc = 0.0;
    if (v > 0.0) {
        double e = junction_LimitedExp(-m.mEf * tox / v, m.mLinExpVal, m.mLinExpValM);
        ioInstance->mHead.mIdc = area * m.mJf * field * field * e;
        // The product rule on v^2 exp(-EF TOX / v): the square gives 2 v / TOX^2 and the exponent
        // gives EF / TOX. With the defaults and v = 1 the field is 1e8 and e is exp(-1) = 0.368,
        // so per unit area the current is 3.68e5 and g is 1e-10 * 0.368 * 3e16 = 1.10e6.
        g = area * m.mJf * e * (2.0 * v / (tox * tox) + m.mEf / tox);
    } else if (v < 0.0) {
        double e = junction_LimitedExp(m.mEr * tox / v, m.mLinExpVal, m.mLinExpValM);
        ioInstance->mHead.mIdc = -area * m.mJr * field * field * e;
        // Here v is negative, so with a positive ER both terms add and the conductance is
        // positive, as in the forward branch.
        g = area * m.mJr * e * (m.mEr / tox - 2.0 * v / (tox * tox));
    }
    ioInstance->mG1 = g;
    // The current depends only on the voltage difference, so the cathode derivative is exactly the
    // negative of the anode one. The same holds for the charge below.
    ioInstance->mG2 = -g;
    // A plate capacitance that does not vary with the voltage, so the charge is simply mC1 times
    // v.
    ioInstance->mC1 = kOxidePermittivity * area / tox;
    ioInstance->mC2 = -ioInstance->mC1;
}

} // namespace

// The sizes come from sizeof, so a field added to either record is counted here without further
// change.
const T_PluginDescription gPlugin = {
    "D",     "DIODE Fowler-Nordeihm", DEVICE_D, sizeof(T_FnModel), sizeof(T_FnInstance),
    nullptr, completeDefaults};

KORVA_PLUGIN_KEYWORD_SKELETON(D, setDefaults, readKeyword)

KORVA_PLUGIN_FREE_INSTANCE(D, skeleton_KeepInstance)

// Nothing depends on the temperature.
KORVA_PLUGIN_EXPORT void D_InitModel(T_DeviceModel *, double) {}

// Nothing is left to do: the geometry is settled in D_CreateInstance and the capacitance in
// evaluate.
KORVA_PLUGIN_EXPORT void D_InitInstance(T_DeviceInstance *, double) {}

// Returns 0 for a null instance and 1 otherwise. The model pointer in the head must already be
// set, since the model supplies the starting values.
KORVA_PLUGIN_EXPORT int16_t D_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double inMultiplicity) {
    if (ioInstance == nullptr)
        return 0;
    T_FnInstance *instance = fn(ioInstance);
    const T_FnModel *model = modelOf(instance);
    // The line starts from the model's W, L, multiplicity and OFF, so what the instance line
    // leaves out falls back to the card. The initialiser is positional and must follow the member
    // order of T_DiodeLine.
    T_DiodeLine line = {
        0.0, 0.0, model->mW, model->mL, 0.0, 0.0, 0.0, 0.0, model->mMultiplicity, model->mOff};
    diode_Read(ioInstance->mName, inParams, false, &line);
    // Comes after diode_Read, because the area has to be worked out from the final W and L.
    diode_ApplyGeometry(&line, model->mXw, model->mArea);
    instance->mHead.mArea = line.mArea;
    // The two factors multiply: 2 from the caller and 3 on the line make 6 devices.
    instance->mHead.mMultiplicity = inMultiplicity * line.mMultiplicity;
    instance->mW = line.mW;
    instance->mL = line.mL;
    instance->mOff = line.mOff;
    return 1;
}

// Fills mCells with the matrix cells that D_Bim later adds to, so it must run before a matrix
// load.
KORVA_PLUGIN_EXPORT int16_t D_SMLink(T_DeviceInstance *ioInstance) {
    T_FnInstance *instance = fn(ioInstance);
    return device_LinkTwoNodes(&instance->mHead.mHead, instance->mHead.mCells);
}

KORVA_PLUGIN_EXPORT void D_Current(T_DeviceInstance *ioInstance, double *inVt) {
    evaluate(fn(ioInstance), inVt);
}

// Adds the diode's residual, and on request its matrix entries, at the voltages in ioBim->vt. It
// adds to the shared arrays and never clears them.
KORVA_PLUGIN_EXPORT void D_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_FnInstance *instance = fn(ioInstance);
    T_DiodeInstanceHead &head = instance->mHead;
    int32_t anode = head.mHead.mNode1;
    int32_t cathode = head.mHead.mNode2;
    double gmin = diode_Gmin(&head, ioBim);
    double c1 = 0.0;
    double c2 = 0.0;
    double capCurrent = 0.0;
    if (ioBim->mTimeDomain) {
        evaluate(instance, ioBim->vt);
        // The capacitor becomes a conductance C / h_prime. For C = 1e-12, h_prime = 1e-9 and a
        // voltage change of 0.1 since vt_react, c1 is 1e-3 and the current 1e-4. The trapezoidal
        // rule then subtracts the previous step's current, so 4e-5 there leaves 6e-5.
        c1 = instance->mC1 / ioBim->h_prime;
        c2 = instance->mC2 / ioBim->h_prime;
        capCurrent = c1 * (ioBim->vt[anode] - ioBim->vt_react[anode]) +
                     c2 * (ioBim->vt[cathode] - ioBim->vt_react[cathode]);
        if (ioBim->method == METHOD_TRAP)
            capCurrent -= instance->mCapCurrentPrev;
    } else if (instance->mOff) {
        // OFF is honoured only outside the time domain. The diode then carries no tunnelling
        // current and only gmin links its nodes.
        instance->mHead.mIdc = 0.0;
        instance->mG1 = 0.0;
        instance->mG2 = 0.0;
    } else {
        evaluate(instance, ioBim->vt);
    }
    // Stored per device, before the factor m, because the trapezoidal term above subtracts it in
    // the same units. Outside the time domain it is 0.
    instance->mCapCurrent = capCurrent;
    double v = ioBim->vt[anode] - ioBim->vt[cathode];
    double m = head.mMultiplicity;
    double current = (instance->mHead.mIdc + capCurrent) * m;
    // The residual below always contains the gmin current; the reported terminal current contains
    // it only when the flag asks for it.
    head.mCurrent[0] = ioBim->mGminInDeviceCurrent ? current + gmin * v : current;
    ioBim->ires[anode] += current + gmin * v;
    ioBim->ires[cathode] -= current + gmin * v;
    if (ioBim->mLoadMatrix) {
        // The derivatives of the anode residual with respect to the anode and cathode voltages.
        // The cathode row takes their negatives, so each column of the stamp sums to zero and
        // current is conserved.
        double toAnode = gmin + (c1 + instance->mG1) * m;
        double toCathode = (c2 + instance->mG2) * m - gmin;
        *instance->mHead.mCells[0] += toAnode;
        *instance->mHead.mCells[2] -= toAnode;
        *instance->mHead.mCells[1] += toCathode;
        *instance->mHead.mCells[3] -= toCathode;
    }
    // Only the tunnelling current dissipates; the capacitive and gmin currents are left out.
    head.mPower = v * instance->mHead.mIdc * m;
}

// Linearises around the last bias: mG1 and mC1 are read as they stand and not evaluated again.
KORVA_PLUGIN_EXPORT void D_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_FnInstance *instance = fn(ioInstance);
    diode_LoadForAC(&instance->mHead, instance->mHead.mCells, ioBim, instance->mG1, instance->mC1);
}

KORVA_PLUGIN_EXPORT void D_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_FnInstance *instance = fn(ioInstance);
    diode_CurrentAC(&instance->mHead, ioBim, instance->mG1, instance->mC1);
}

// Takes mIdc from the last bias solution, as a per-device current.
KORVA_PLUGIN_EXPORT void D_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_FnInstance *instance = fn(ioInstance);
    diode_ComputeNoise(&instance->mHead, ioBim, instance->mHead.mIdc, 0.0, 0.0);
}

// A transient run starts with no capacitive current, whatever an earlier run left.
KORVA_PLUGIN_EXPORT void D_AssignTemporalParameters(T_DeviceInstance *ioInstance,
                                                    int32_t inKeepHistory, double *inVt) {
    // With history kept, the stored capacitive currents must survive untouched, so the function
    // leaves before it writes anything.
    if (inKeepHistory != 0)
        return;
    T_FnInstance *instance = fn(ioInstance);
    evaluate(instance, inVt);
    instance->mCapCurrent = 0.0;
    instance->mCapCurrentPrev = 0.0;
}

// Belongs after a time step has converged. Called between iterations of one step, it would make
// D_Bim subtract a trial current of that same step.
KORVA_PLUGIN_EXPORT void D_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    T_FnInstance *instance = fn(ioInstance);
    instance->mCapCurrentPrev = instance->mCapCurrent;
}

KORVA_PLUGIN_EXPORT int16_t D_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    return diode_VariableIndex(inName);
}

KORVA_PLUGIN_EXPORT double D_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                                      int32_t) {
    const T_FnInstance *instance = fn(inInstance);
    return diode_VariableValue(&instance->mHead, inIndex, instance->mG1, instance->mC1, 0.0);
}

// The header is printed in every mode, the values only in modes 1 to 3. ID includes the
// multiplicity, while AREA and CAP are printed without it.
KORVA_PLUGIN_EXPORT void D_OutputOpInfo(T_DeviceInstance *inInstance, double *, int16_t inMode) {
    const T_FnInstance *instance = fn(inInstance);
    diode_OpHeader(&instance->mHead);
    if (inMode >= 1 && inMode <= 3)
        KORVA_Message("  ID   =%13.5e,  AREA =%13.5e,  CAP    =%13.5e\n",
                      instance->mHead.mCurrent[0], instance->mHead.mArea, instance->mC1);
}

// The squares are the single byte 0xB2 of the Windows-1252 character set.
KORVA_PLUGIN_EXPORT int32_t D_DumpModels(T_DeviceModel *inModel) {
    const T_FnModel &m = *fnModel(inModel);
    KORVA_Message("Model: %s, Type: D\n\n", inModel->mName);
    KORVA_Message("   EF      =%13.5e V/cm,  ER      =%13.5e V/cm,  L      =%13.5e m \n", m.mEf,
                  m.mEr, m.mL);
    // A hex escape swallows all hex digits that follow it, so a letter from A to F or a digit
    // right behind \xb2 would change the character. The comma ends it here.
    KORVA_Message("   JF      =%13.5e A/v\xb2,  JR      =%13.5e A/V\xb2,  W      =%13.5e m \n",
                  m.mJf, m.mJr, m.mW);
    KORVA_Message("   XW      =%13.5e m \n", m.mXw);
    KORVA_Message("\n");
    return 1;
}
