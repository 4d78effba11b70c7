// Values of output items at the present solution: real, or small-signal pairs.
#include <cstring>

#include "kernel/core/formula.h"
#include "kernel/core/runstate.h"
#include "kernel/netlist/families.h"
#include "kernel/netlist/hdlside.h"
#include "kernel/results/output.h"
#include "korva/messages.h"

namespace {

constexpr int32_t kOutputvalueMessageSize = 1024;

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
