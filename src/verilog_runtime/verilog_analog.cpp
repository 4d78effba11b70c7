// Quantities, equations, crossing detectors, disciplines and branches of Verilog-AMS modules.
#include "verilog_analog.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "korva/devices.h"

namespace {

constexpr long kQtyGrowth = 5;

void analog_CopyName(char (&outName)[256], const char *inName) {
    snprintf(outName, sizeof outName, "%s", inName != nullptr ? inName : "");
}

} // namespace

// ---- Equations ----

vdtEquation::~vdtEquation() {
    free(mQtyList);
    free(mMxPtrList);
}

void vdtEquation::mAddQty(vdtNature *inQty, short inSign) {
    if (mQtyList == nullptr) {
        mQtyList = static_cast<vdtEqQty *>(malloc(sizeof(vdtEqQty) * mQtyCapacity));
        if (mQtyList == nullptr)
            throw vdtError("not enough memory for equation construction\n");
    }
    if (inSign == 2)
        for (long i = 0; i < mQtyCount; i++)
            if (mQtyList[i].mQty == inQty)
                return;
    if (mQtyCount == mQtyCapacity) {
        auto *grown = static_cast<vdtEqQty *>(
            realloc(mQtyList, sizeof(vdtEqQty) * (mQtyCapacity + kQtyGrowth)));
        if (grown == nullptr)
            throw vdtError("not enough memory for equation construction\n");
        mQtyList = grown;
        mQtyCapacity += kQtyGrowth;
    }
    if (inQty->mIndex > mMaxIndex)
        mMaxIndex = inQty->mIndex;
    mQtyList[mQtyCount++] = {inQty, inSign};
}

void vdtEquation::mAllocMxPtrList() {
    // A matrix link after the first one replaces the cells of the earlier matrix.
    free(mMxPtrList);
    mMxPtrList =
        static_cast<double **>(calloc(static_cast<size_t>(mMaxIndex) + 1, sizeof(double *)));
    if (mMxPtrList == nullptr)
        throw vdtError("not enough memory for allocate Matrix pointers\n");
}

short vdtEquation::mMxLink() {
    mAllocMxPtrList();
    for (long i = 0; i < mQtyCount; i++) {
        long column = mQtyList[i].mQty->mIndex;
        // A quantity the kernel refused has no solution variable to link.
        if (column < 0 || !Z3AV_MakeLinkEntry(&mMxPtrList[column], static_cast<int32_t>(mRow),
                                              static_cast<int32_t>(column)))
            return 0;
    }
    return 1;
}

short vdtEquation::mUpdateEq(TRANS_PARAM_BIM *inBim) {
    for (long i = 0; i < mQtyCount; i++)
        mQtyList[i].mQty->mUpdate(inBim->vt);
    return 1;
}

double *vdtEquation::mCellOf(const vdtNature *inQty) const {
    if (mMxPtrList == nullptr || inQty->mIndex < 0 || inQty->mIndex > mMaxIndex)
        return nullptr;
    return mMxPtrList[inQty->mIndex];
}

void vdtEquation::mStamp(TRANS_PARAM_BIM *inBim, const vdtNature *inQty, double inSign) {
    inBim->ires[mRow] += inSign * inQty->mValue;
    if (double *cell = mCellOf(inQty))
        *cell += inSign;
}

short vdtEquation::mMxBim(TRANS_PARAM_BIM *inBim, vdtContribFunction inContrib) {
    if (inContrib == nullptr)
        return 0;
    mUpdateEq(inBim);
    inContrib(mModule, mResidual);
    double value = mResidual.mValue;
    inBim->ires[mRow] -= value;
    for (long i = 0; i < mQtyCount; i++) {
        vdtNature *qty = mQtyList[i].mQty;
        double *cell = mCellOf(qty);
        if (mQtyList[i].mSign == 0) {
            qty->mAddEpsilon();
            inContrib(mModule, mPerturbed);
            if (cell != nullptr)
                *cell += (value - mPerturbed.mValue) / qty->mGetStep();
            qty->mRestore();
        } else if (cell != nullptr && *cell == 0.0) {
            // A linear quantity is stamped once, however often the row lists it.
            inBim->ires[mRow] += qty->mValue;
            *cell += 1.0;
        }
    }
    return 1;
}

bool vdtRootEq::mMxBim(TRANS_PARAM_BIM *inBim, vdtNature *inQty) {
    mUpdateEq(inBim);
    mStamp(inBim, inQty, 1.0);
    return true;
}

short vdtContribEq::mMxBim(TRANS_PARAM_BIM *inBim, vdtNature *inQty) {
    mUpdateEq(inBim);
    mStamp(inBim, inQty, 1.0);
    for (long i = 0; i < mQtyCount; i++)
        mStamp(inBim, mQtyList[i].mQty, mQtyList[i].mSign != 0 ? -1.0 : 1.0);
    return 1;
}

short vdtAcrossEq::mMxBim(TRANS_PARAM_BIM *inBim) {
    mUpdateEq(inBim);
    for (long i = 0; i < mQtyCount; i++)
        mStamp(inBim, mQtyList[i].mQty, mQtyList[i].mSign != 0 ? 1.0 : -1.0);
    return 1;
}

// ---- Crossing detector ----

bool vbtCross::mElaborate(vprModule *inModule, const char *inName,
                          void (*inCallback)(vprModule *)) {
    if (!mEvent.mInstantiate(inModule, inName, Z3AV_Net, false, -1))
        return false;
    if (!mEvent.mInstantiateDriver(&mDriver))
        return false;
    return Z3AV_InstantiateProcess(mEvent.mIndex, inModule, vprHookOf(inCallback)) == 1;
}

bool vbtCross::mInitialize(const double inValue) {
    mBreak = false;
    mEvent.mValue = inValue > 0.0 ? 1 : 0;
    mEvent.mPrevValue.mValue = mEvent.mValue;
    return true;
}

bool vbtCross::mBim(const double inValue, const double inStep) {
    if (Z3AV_GetAnalogBreak() == 0)
        mBreak = false;
    mControl(inValue, inStep);
    return true;
}

bool vbtCross::mControl(double inValue, double inStep) {
    int32_t side = inValue > 0.0 ? 1 : 0;
    if (side == mEvent.mValue)
        return false;
    if (std::fabs(inValue) > mExprTol || inStep > mTimeTol) {
        KORVA_NeedReduction = 1;
        return false;
    }
    mRising = side == 1;
    Z3AV_ScheduleDriverEvent(KORVA_SimulationAnalogTime, TIME_ABS, mDriver,
                             vdtInteger(static_cast<long>(side)).mToZ3AVValue(), 0.0, 0);
    return true;
}

short vbtCross::mDispatch() {
    if (mDirection == 0 || (mDirection == 1 && mRising) || (mDirection == -1 && !mRising)) {
        mBreak = true;
        Z3AV_SetAnalogBreak();
    }
    Z3AV_DispatchListLoop(mDispatchers);
    return 1;
}

// ---- Names ----

void vdtDiscipline::mSetName(const char *inName) {
    analog_CopyName(mName, inName);
}

void vdtBranch::mSetName(const char *inName) {
    analog_CopyName(mName, inName);
}
