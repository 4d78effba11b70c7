// Formula nodes that read the circuit or the caller: .PARAM values, node voltages and device
// currents through output items, and caller bindings.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/netlist/hdlside.h"
#include "kernel/netlist/subckt.h"
#include "kernel/results/output.h"
#include "korva/circuit.h"
#include "korva/plugin.h"

int16_t gDeviceFormulaMode = 0;

namespace {

// A net that a device formula names comes into being unless the name stands for an HDL
// signal that is not numeric or for a hidden VHDL port.
void createNet(const char *inScope, const char *inName) {
    const char *net = hier_BuildNetName(subckt_FindByInstance(inScope), inName);
    if (net == nullptr || nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", net) != -1)
        return;
    int32_t signal = logic_FindHdlSignal(net);
    if (signal != -1) {
        int16_t type = logic_GetHdlSignalType(signal);
        if (type != SIGNAL_TYPE_INTEGER && type != SIGNAL_TYPE_REAL)
            return;
    }
    T_VhdlPort *port = vhdl_FindPort(net);
    if (port != nullptr && (port->mFlags & VHDLPORT_HIDDEN))
        return;
    if (node_Create(&gCircuit.mAnalogNodes, 0, "%s", net) != -1)
        KORVA_TypedWarning(WARNING_DEVPARAM, "implicit creation of net '%s' for device formula\n",
                           net);
}

} // namespace

uint8_t FormulaParamNode::Evaluate(double *outReal, double *outImag) {
    *outReal = KORVA_GetDotParamValue(mIndex);
    *outImag = 0.0;
    return 1;
}

FormulaElectricalNode::FormulaElectricalNode(int32_t inAnalysis, const char *inScope,
                                             const char *inText, const char *inFirstNode,
                                             const char *inSecondNode, bool inVoltage)
    : mScope(inScope != nullptr ? strdup(inScope) : nullptr), mText(inText), mItem(nullptr),
      mResolved(0) {
    if (gDeviceFormulaMode && inVoltage) {
        createNet(inScope, inFirstNode);
        if (inSecondNode != nullptr && inSecondNode[0] != '\0')
            createNet(inScope, inSecondNode);
    }
    mItem = output_ResolveName(&gResultLists, inAnalysis, inScope, inText, 0);
    mResolved = mItem != nullptr;
}

FormulaElectricalNode::~FormulaElectricalNode() {
    free(mScope);
}

int16_t FormulaElectricalNode::CollectIndexes(int32_t **ioIndexes, int16_t *ioCount) {
    if (mItem == nullptr)
        return 1;
    if (mItem->mKind == OUTPUT_VOLTAGE) {
        // Ground is no unknown.
        return (mItem->mNodeA <= 0 || formula_AppendIndex(ioIndexes, ioCount, mItem->mNodeA)) &&
               (mItem->mNodeB <= 0 || formula_AppendIndex(ioIndexes, ioCount, mItem->mNodeB));
    }
    if (mItem->mKind != OUTPUT_CURRENT)
        return 1;
    int32_t branch = output_GetBranchUnknown(mItem->mDeviceKind, mItem->mDeviceIndex);
    return branch < 0 || formula_AppendIndex(ioIndexes, ioCount, branch);
}

uint8_t FormulaElectricalNode::Evaluate(double *outReal, double *outImag) {
    *outReal = 0.0;
    *outImag = 0.0;
    switch (gFormulaContext.mAnalysis) {
    case ANALYSIS_AC:
        if (output_GetComplexValue(mItem, gFormulaContext.mX, outReal, outImag))
            return 1;
        *outReal = 0.0;
        *outImag = 0.0;
        return 0;
    case ANALYSIS_OP:
    case ANALYSIS_POWERUP:
    case ANALYSIS_DC:
    case ANALYSIS_TRAN:
    case ANALYSIS_NOISE:
        *outReal = output_GetRealValue(mItem, gFormulaContext.mX);
        return 1;
    default:
        return 1;
    }
}

FormulaIdentifierNode::FormulaIdentifierNode(const FormulaBinding *inBindings, const char *inText,
                                             const char *inAlternative)
    : mText(inText) {
    for (int32_t i = 0; inBindings != nullptr && inBindings[i].mName != nullptr; i++) {
        const char *name = inBindings[i].mName;
        if (strcasecmp(name, inText) == 0 ||
            (inAlternative != nullptr && strcasecmp(name, inAlternative) == 0)) {
            mBinding = i;
            mReal = &inBindings[i].mReal;
            mImag = &inBindings[i].mImag;
            mResolved = 1;
            return;
        }
    }
}

uint8_t FormulaIdentifierNode::Evaluate(double *outReal, double *outImag) {
    *outReal = mResolved ? *mReal : 0.0;
    *outImag = mResolved ? *mImag : 0.0;
    return 1;
}
