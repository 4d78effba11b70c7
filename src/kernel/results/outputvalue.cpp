// Values of output items at the present solution: real, or small-signal pairs.
#include <cstring>

#include "kernel/core/formula.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/logic/hdlside.h"
#include "kernel/results/output.h"
#include "korva/messages.h"

namespace {

constexpr int32_t kOutputvalueMessageSize = 1024;

// Where a family's plug-ins leave a current: the (real, imaginary) pair at an offset of the
// instance record, signed so that a terminal current flows from its node into the device.
struct T_CurrentPlace {
    int16_t mDeviceKind;
    int32_t mCurrent; // item kind: I or a terminal current
    size_t mPair;
    double mSign;
};

// Every pair below is a real part followed by its imaginary part.
KORVA_LAYOUT(offsetof(T_ResistorInstanceHead, mCurrentImag) ==
             offsetof(T_ResistorInstanceHead, mCurrent) + sizeof(double));
KORVA_LAYOUT(offsetof(T_CapacitorInstanceHead, mCurrentImag) ==
             offsetof(T_CapacitorInstanceHead, mCurrent) + sizeof(double));
KORVA_LAYOUT(offsetof(T_InductorInstance, mCurrentImag) ==
             offsetof(T_InductorInstance, mCurrent) + sizeof(double));
KORVA_LAYOUT(offsetof(T_ControlledVSourceHead, mCurrentImag) ==
             offsetof(T_VoltageSourceHead, mCurrent) + sizeof(double));
KORVA_LAYOUT(offsetof(T_CurrentSourceHead, mCurrentImag) ==
             offsetof(T_CurrentSourceHead, mCurrent) + sizeof(double));

// E and H keep their small-signal current where V does. A diode's cathode current is its
// current leaving the device. J: drain, gate, source; M: drain, gate, source, bulk; Q:
// collector, base, emitter, substrate.
constexpr T_CurrentPlace kCurrentPlaces[] = {
    {DEVICE_R, OUTPUT_CURRENT, offsetof(T_ResistorInstanceHead, mCurrent), 1.0},
    {DEVICE_R, OUTPUT_IR, offsetof(T_ResistorInstanceHead, mCurrent), 1.0},
    {DEVICE_C, OUTPUT_CURRENT, offsetof(T_CapacitorInstanceHead, mCurrent), 1.0},
    {DEVICE_L, OUTPUT_CURRENT, offsetof(T_InductorInstance, mCurrent), 1.0},
    {DEVICE_V, OUTPUT_CURRENT, offsetof(T_VoltageSourceHead, mCurrent), 1.0},
    {DEVICE_E, OUTPUT_CURRENT, offsetof(T_VoltageSourceHead, mCurrent), 1.0},
    {DEVICE_H, OUTPUT_CURRENT, offsetof(T_VoltageSourceHead, mCurrent), 1.0},
    {DEVICE_I, OUTPUT_CURRENT, offsetof(T_CurrentSourceHead, mCurrent), 1.0},
    {DEVICE_F, OUTPUT_CURRENT, offsetof(T_CurrentSourceHead, mCurrent), 1.0},
    {DEVICE_G, OUTPUT_CURRENT, offsetof(T_CurrentSourceHead, mCurrent), 1.0},
    {DEVICE_D, OUTPUT_CURRENT, offsetof(T_DiodeInstanceHead, mCurrent), 1.0},
    {DEVICE_D, OUTPUT_IA, offsetof(T_DiodeInstanceHead, mCurrent), 1.0},
    {DEVICE_D, OUTPUT_IK, offsetof(T_DiodeInstanceHead, mCurrent), -1.0},
    {DEVICE_J, OUTPUT_ID, offsetof(T_JfetInstanceHead, mCurrents[0]), 1.0},
    {DEVICE_J, OUTPUT_IG, offsetof(T_JfetInstanceHead, mCurrents[1]), 1.0},
    {DEVICE_J, OUTPUT_IS, offsetof(T_JfetInstanceHead, mCurrents[2]), 1.0},
    {DEVICE_M, OUTPUT_ID, offsetof(T_MosInstanceHead, mTerminalCurrents[0]), 1.0},
    {DEVICE_M, OUTPUT_IG, offsetof(T_MosInstanceHead, mTerminalCurrents[1]), 1.0},
    {DEVICE_M, OUTPUT_IS, offsetof(T_MosInstanceHead, mTerminalCurrents[2]), 1.0},
    {DEVICE_M, OUTPUT_IB, offsetof(T_MosInstanceHead, mTerminalCurrents[3]), 1.0},
    {DEVICE_Q, OUTPUT_IC, offsetof(T_BipolarInstanceHead, mCurrents[0]), 1.0},
    {DEVICE_Q, OUTPUT_IB, offsetof(T_BipolarInstanceHead, mCurrents[1]), 1.0},
    {DEVICE_Q, OUTPUT_IE, offsetof(T_BipolarInstanceHead, mCurrents[2]), 1.0},
    {DEVICE_Q, OUTPUT_IS, offsetof(T_BipolarInstanceHead, mCurrents[3]), 1.0},
};

T_DeviceInstance *instanceOf(const T_OutputItem *inItem) {
    return inItem->mDeviceIndex >= 0 ? device_GetInstance(inItem->mDeviceKind, inItem->mDeviceIndex)
                                     : nullptr;
}

// A device current of the item. The branch currents of E, H, V and L are their unknowns in
// real analyses; in small-signal analysis every device keeps its complex currents itself.
int16_t deviceCurrent(const T_OutputItem *inItem, int16_t inComplex, double *outReal,
                      double *outImag) {
    *outReal = 0.0;
    *outImag = 0.0;
    if (inItem->mDeviceIndex < 0)
        return 0;
    int32_t branch = inItem->mKind == OUTPUT_CURRENT
                         ? output_GetBranchUnknown(inItem->mDeviceKind, inItem->mDeviceIndex)
                         : -1;
    if (branch > 0 && !inComplex) {
        *outReal = runstate_ReadUnknown(gRunState.mSolution, branch);
        return 1;
    }
    const T_DeviceInstance *instance = instanceOf(inItem);
    return instance != nullptr &&
           device_GetCurrent(instance, inItem->mKind, inComplex, outReal, outImag);
}

// Evaluates a formula item; a failure is reported and the evaluator's value kept.
int16_t formulaValue(const T_OutputItem *inItem, double inX, double *outValue) {
    *outValue = 0.0;
    if (inItem->mFormula == nullptr)
        return 0;
    char message[kOutputvalueMessageSize] = "";
    if (formula_Evaluate(inItem->mFormula, inItem->mAnalysis, inX, outValue, message,
                         sizeof message))
        return 1;
    KORVA_Error("%s\n", message);
    KORVA_Message("       in formula '%s'\n", inItem->mFormulaText);
    return 0;
}

} // namespace

int16_t device_GetCurrent(const T_DeviceInstance *inInstance, int32_t inCurrentKind,
                          int16_t inComplex, double *outReal, double *outImag) {
    *outReal = 0.0;
    *outImag = 0.0;
    // No MOS plug-in connects the fifth node: nothing flows into it.
    if (inInstance->mKind == DEVICE_M && inCurrentKind == OUTPUT_IE)
        return 1;
    for (const T_CurrentPlace &place : kCurrentPlaces) {
        if (place.mDeviceKind != inInstance->mKind || place.mCurrent != inCurrentKind)
            continue;
        const auto *pair = reinterpret_cast<const double *>(
            reinterpret_cast<const char *>(inInstance) + place.mPair);
        *outReal = place.mSign * pair[0];
        *outImag = inComplex ? place.mSign * pair[1] : 0.0;
        return 1;
    }
    return 0;
}

void device_ClearCurrents() {
    for (const T_CurrentPlace &place : kCurrentPlaces) {
        T_DeviceInstance *instance = nullptr;
        for (int32_t i = 0; (instance = device_GetInstance(place.mDeviceKind, i)) != nullptr; i++) {
            if (instance->mKind != place.mDeviceKind)
                continue;
            auto *pair =
                reinterpret_cast<double *>(reinterpret_cast<char *>(instance) + place.mPair);
            pair[0] = 0.0;
            pair[1] = 0.0;
        }
    }
}

double output_GetRealValue(const T_OutputItem *inItem, double inX) {
    if (inItem == nullptr)
        return 0.0;
    double real = 0.0;
    double imag = 0.0;
    switch (inItem->mKind) {
    case OUTPUT_VOLTAGE:
        return runstate_ReadUnknown(gRunState.mSolution, inItem->mNodeA) -
               runstate_ReadUnknown(gRunState.mSolution, inItem->mNodeB);
    case OUTPUT_VHDL_SIGNAL:
        return logic_GetSignalRealValue(inItem->mSignal);
    case OUTPUT_FORMULA:
        formulaValue(inItem, inX, &real);
        return real;
    case OUTPUT_INTERNAL:
        if (T_DeviceInstance *instance = instanceOf(inItem))
            return device_GetInternalVariableValue(instance, inItem->mVariable, inItem->mAnalysis);
        return 0.0;
    default:
        if (output_IsCurrentKind(inItem->mKind))
            deviceCurrent(inItem, 0, &real, &imag);
        return real;
    }
}

int16_t output_GetComplexValue(const T_OutputItem *inItem, double inX, double *outReal,
                               double *outImag) {
    *outReal = 0.0;
    *outImag = 0.0;
    if (inItem == nullptr)
        return 0;
    switch (inItem->mKind) {
    case OUTPUT_VOLTAGE:
        *outReal = runstate_ReadUnknown(gRunState.mSmallSignalReal, inItem->mNodeA) -
                   runstate_ReadUnknown(gRunState.mSmallSignalReal, inItem->mNodeB);
        *outImag = runstate_ReadUnknown(gRunState.mSmallSignalImag, inItem->mNodeA) -
                   runstate_ReadUnknown(gRunState.mSmallSignalImag, inItem->mNodeB);
        return 1;
    case OUTPUT_FORMULA:
        return formulaValue(inItem, inX, outReal);
    case OUTPUT_INTERNAL:
        *outReal = output_GetRealValue(inItem, inX);
        return 1;
    default:
        if (output_IsCurrentKind(inItem->mKind))
            return deviceCurrent(inItem, 1, outReal, outImag);
        return 0;
    }
}
