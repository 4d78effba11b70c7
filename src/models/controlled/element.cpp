// Creation and linking of the voltage-controlled elements.
#include "models/controlled/element.h"

#include "korva/devices.h"

int16_t element_Create(T_DeviceInstance *ioInstance, const char *inScope,
                       const T_ParamValueArray *inParams, double inMultiplicity) {
    T_ControlledElement *instance = element(ioInstance);
    if (!ctsource_Create(ioInstance, inScope, inParams, inMultiplicity, kElementForm))
        return 0;
    // The constant is moved, not copied: a law constant of 5 becomes mConstant 5 and the law keeps
    // 0, so evaluating the law no longer includes it. This has to follow ctsource_Create, which
    // reads the law.
    instance->mConstant = instance->mSource.mLaw.mConstant;
    instance->mSource.mLaw.mConstant = 0.0;
    instance->mValue = 0.0;
    instance->mConductance = 0.0;
    instance->mSlopeFactor = 0.0;
    instance->mPreviousCurrent = 0.0;
    return 1;
}

int16_t element_Link(T_DeviceInstance *ioInstance) {
    T_ControlledElement *instance = element(ioInstance);
    int32_t plus = instance->mSource.mHead.mNodePlus;
    int32_t minus = instance->mSource.mHead.mNodeMinus;
    // The chain stops at the first failure. The cell order fixed here is the one
    // element_StampOutput relies on for its signs.
    return ctsource_Link(ioInstance, kElementForm) &&
                   KORVA_MakeLinkEntry(&instance->mCells[0], plus, plus) &&
                   KORVA_MakeLinkEntry(&instance->mCells[1], minus, plus) &&
                   KORVA_MakeLinkEntry(&instance->mCells[2], plus, minus) &&
                   KORVA_MakeLinkEntry(&instance->mCells[3], minus, minus)
               ? 1
               : 0;
}

// Adds to what the cells hold, so linking must come first. A value of 2 gives +2, -2, -2, +2,
// which sum to zero; inPart picks the entry within each cell.
void element_StampOutput(T_ControlledElement *ioElement, int inPart, double inValue) {
    ioElement->mCells[0][inPart] += inValue;
    ioElement->mCells[1][inPart] -= inValue;
    ioElement->mCells[2][inPart] -= inValue;
    ioElement->mCells[3][inPart] += inValue;
}
