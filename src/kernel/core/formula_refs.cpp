// Formula nodes that read the circuit or the caller: .PARAM values, node voltages and device
// currents through output items, and caller bindings.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "korva/circuit.h"
#include "korva/plugin.h"

// Supplies the leaves of the expression tree whose values come from outside the formula. Names are
// looked up once, in the constructors, and Evaluate then reads the current value through the
// stored index, item or pointer. Electrical nodes reach the simulator only through the callbacks
// in sReferences, which must be installed before formulas using them are parsed.
int16_t gDeviceFormulaMode = 0;

namespace {

T_FormulaReferences sReferences = {};

} // namespace

void formula_SetReferences(const T_FormulaReferences &inReferences) {
    sReferences = inReferences;
}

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
    if (sReferences.mResolve != nullptr)
        mItem =
            sReferences.mResolve(inAnalysis, inScope, inText, inFirstNode, inSecondNode, inVoltage);
    mResolved = mItem != nullptr;
}

FormulaElectricalNode::~FormulaElectricalNode() {
    free(mScope);
}

// A node without an item has no indexes to add and counts as success, so the callback is not run
// on null.
int16_t FormulaElectricalNode::CollectIndexes(int32_t **ioIndexes, int16_t *ioCount) {
    return mItem == nullptr || sReferences.mCollectIndexes(mItem, ioIndexes, ioCount);
}

uint8_t FormulaElectricalNode::Evaluate(double *outReal, double *outImag) {
    *outReal = 0.0;
    *outImag = 0.0;
    if (sReferences.mEvaluate == nullptr)
        return 1;
    return sReferences.mEvaluate(mItem, gFormulaContext.mAnalysis, gFormulaContext.mX, outReal,
                                 outImag);
}

FormulaIdentifierNode::FormulaIdentifierNode(const FormulaBinding *inBindings, const char *inText,
                                             const char *inAlternative)
    : mText(inText) {
    for (int32_t i = 0; inBindings != nullptr && inBindings[i].mName != nullptr; i++) {
        const char *name = inBindings[i].mName;
        if (strcasecmp(name, inText) == 0 ||
            (inAlternative != nullptr && strcasecmp(name, inAlternative) == 0)) {
            mBinding = i;
            // Pointers into the caller's array, not copies: changing mReal or mImag there changes
            // the next evaluation, and the array must outlive this node.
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
