// The level-1 MOS transistor (Shichman-Hodges) on the common MOS layer and the SPICE-level
// load frame. In the n-type frame, with von = GAMMA sarg(vsb) + VBI(T) + DELVTO and
// vgst = vgs - von:
//
//   cut-off     vgst <= 0:     ids = 0
//   saturation  vds >= vgst:   ids = beta (1 + LAMBDA vds) vgst^2 / 2
//   linear      vds <  vgst:   ids = beta (1 + LAMBDA vds) vds (vgst - vds / 2)
//
// sarg = sqrt(PHI + vsb), continued linearly for vsb < 0. The bulk junctions, the Meyer gate
// charges and the junction depletion charges are those the SPICE levels share.
#include <cmath>

#include "models/mos_common/mos_common.h"
#include "models/mos_common/mos_frame.h"
#include "models/mos_common/mos_meyer.h"
#include "models/mos_common/mos_spice.h"

namespace {

const T_SpiceCard kCard = {true, true, false, false};

void setDefaults(T_MosModel *ioModel) {
    mos_SetSpiceDefaults(ioModel);
    mos_SpiceModel(ioModel)->mLambda = 0.01;
}

bool readKeyword(T_MosModel *ioModel, const char *inName, double inValue) {
    return mos_ReadSpiceKeyword(ioModel, inName, inValue, kCard);
}

void derive(T_MosModel *ioModel) {
    mos_DeriveSpiceCard(ioModel, kCard);
}

void initGeometry(T_MosInstance *ioInstance, double) {
    mos_InitSpiceGeometry(ioInstance, mos_ModelOf(ioInstance)->mLd);
}

// One pass of the evaluation at the drain and source voltages given; the drain row of the
// channel current by vD, vG, vS, vB.
void evaluatePass(T_MosInstance *ioInstance, const double inV[4], double outRow[4]) {
    const T_SpiceMosModel &model = mos_SpiceModel(ioInstance);
    T_MosBias bias = mos_MeyerBias(ioInstance, inV, 0.0);
    double vds = bias.mVds;
    double vgs = bias.mVgs;

    T_MosSquareLaw law =
        mos_SquareLaw(model, ioInstance->mBeta, ioInstance->mDelvto, vgs, vds, -bias.mVbs);
    // vth falls with vbs; vdsat = vgst above threshold.
    T_Dual vth = {law.mVth, {0.0, 0.0, -law.mDvthDvsb}};
    T_Dual vdsat = law.mVgst > 0.0 ? T_Dual{law.mVgst, {1.0, 0.0, law.mDvthDvsb}} : T_Dual{};
    mos_MeyerThresholds(ioInstance, vth, vdsat);
    ioInstance->mGm = law.mGm;
    ioInstance->mGds = law.mGds;
    ioInstance->mGmbs = law.mGmbs;

    ioInstance->mDrainChannelCurrent = inV[2] <= inV[0] ? law.mIds : -law.mIds;
    mos_DrainRow(law.mGm, law.mGds, law.mGmbs, bias.mReversed, outRow);
}

} // namespace

KORVA_MOS_MEYER_LEVEL("LEVEL1", T_SpiceMosModel, T_SpiceMosGeometry, T_MeyerMosInstance,
                      setDefaults, readKeyword, derive, initGeometry, evaluatePass)

KORVA_PLUGIN_EXPORT void M_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    mos_InitSpiceModel(reinterpret_cast<T_MosModel *>(ioModel), inTemperature);
}

KORVA_PLUGIN_EXPORT void M_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt,
                                        int16_t inMode) {
    const auto *instance = reinterpret_cast<const T_MosInstance *>(inInstance);
    const T_MeyerMosInstance *meyer = mos_MeyerInstance(instance);
    mos_ListOperatingPoint(instance, inVt, inMode,
                           {1, meyer->mCapBd, meyer->mCapBs, instance->mVdsat});
}

KORVA_PLUGIN_EXPORT int32_t M_DumpModels(T_DeviceModel *inModel) {
    const auto *common = reinterpret_cast<const T_MosModel *>(inModel);
    T_MosDump dump = {1,  "DC parameters", common->mVtoT, {},
                      {}, common->mLd,     "NSUB",        common->mNsub};
    mos_DumpSpiceModel(common, dump);
    return 1;
}
