// The coupling of two inductors (letter K): a mutual inductance M = K sqrt(L1 L2) from the
// inductances of the same load, added into the two branch rows:
//
//   row k1: V1 - L1 (i1 - i1_react) / h' - M (i2 - i2_react) / h' = 0, and k2 alike.
//
// A negative K gives a negative M with the nodes as written, so each inductor keeps its own
// current direction and two negative couplings never cancel each other. The operating point
// sees two shorts; nothing is loaded there.
#include <cmath>
#include <cstddef>

#include "korva/devices.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "models/common/cards.h"
#include "models/common/devices.h"
#include "models/common/passive.h"
#include "models/common/skeleton.h"

namespace {

struct T_CouplingModel {
    T_DeviceModel mHead;
    double mTnom; // degrees Celsius; not used
};

struct T_CouplingInstance {
    T_CouplingInstanceHead mHead; // K in the kernel's value slot
    double mCoefficient;          // in use: K after elaboration or a sweep
    double mMutual;               // M of the last load
    double *mCells[2];            // (k1, k2), (k2, k1)
};

#define SLOT(field) static_cast<ptrdiff_t>(offsetof(T_CouplingModel, field))

T_ModelParameter sParameters[] = {
    {"LEVEL", 0.0, 0, kNoSlot, kNoSlot, nullptr},
    {"TNOM", 27.0, 0, SLOT(mTnom), kNoSlot, nullptr},
    {"TREF", 0.0, 1, SLOT(mTnom), kNoSlot, nullptr},
    {nullptr, 0.0, 0, kNoSlot, kNoSlot, nullptr},
};

#undef SLOT

T_CouplingInstance *coupling(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_CouplingInstance *>(inInstance);
}

const T_InductorInstance *inductor(const T_InductorInstanceHead *inHead) {
    return reinterpret_cast<const T_InductorInstance *>(inHead);
}

// M from the inductances the two inductors computed in this load.
double mutual(T_CouplingInstance *ioInstance) {
    double l1 = inductor(ioInstance->mHead.mInductor1)->mInductance;
    double l2 = inductor(ioInstance->mHead.mInductor2)->mInductance;
    ioInstance->mMutual = ioInstance->mCoefficient * std::sqrt(l1 * l2);
    return ioInstance->mMutual;
}

// Reads one item of the line into ioK; ioGiven tells whether K was read already.
void readItem(const char *inName, const T_ParamValue *inValue, double *ioK, bool *ioGiven) {
    T_LineItem item = passive_SortItem(inValue, "K");
    if (item == LINE_VALUE && !*ioGiven) {
        *ioK = inValue->mValue;
        *ioGiven = true;
        return;
    }
    if (inValue->mName == nullptr) {
        const char *why = "";
        if (inValue->mKind == PARAM_NAME)
            why = " (unexpected identifier value)";
        else if (inValue->mKind == PARAM_FORMULA)
            why = " (unexpected dynamic formula value)";
        KORVA_TypedWarning(WARNING_DEVPARAM, "%s: unexpected instance parameter '%s' ignored%s\n",
                           inName, inValue->mText, why);
        return;
    }
    if (card_RefuseNamedText(inName, inValue))
        return;
    KORVA_TypedWarning(WARNING_DEVPARAM, "%s: unexpected instance parameter '%s=%s' ignored%s\n",
                       inName, inValue->mName, inValue->mText,
                       item == LINE_VALUE ? " (value already specified)" : "");
}

} // namespace

const T_PluginDescription gPlugin = {
    "K",         "COUPLING", DEVICE_K, sizeof(T_CouplingModel), sizeof(T_CouplingInstance),
    sParameters, nullptr};

KORVA_PLUGIN_SKELETON(K)

KORVA_PLUGIN_EXPORT void K_InitModel(T_DeviceModel *, double) {}

KORVA_PLUGIN_EXPORT void K_AssignTemporalParameters(T_DeviceInstance *, int32_t, double *) {}

KORVA_PLUGIN_EXPORT void K_ShiftTemporalParameters(T_DeviceInstance *) {}

KORVA_PLUGIN_EXPORT void K_CurrentAC(T_DeviceInstance *, TRANS_PARAM_BIM *) {}

KORVA_PLUGIN_EXPORT void K_Current(T_DeviceInstance *, double *) {}

KORVA_PLUGIN_FREE_INSTANCE(K, skeleton_KeepInstance)

KORVA_PLUGIN_EXPORT int16_t K_CreateInstance(T_DeviceInstance *ioInstance, const char *,
                                             T_ParamValueArray *inParams, double) {
    T_CouplingInstance *instance = coupling(ioInstance);
    double k = 0.0;
    bool given = false;
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (!skeleton_Skipped(value))
            readItem(ioInstance->mName, value, &k, &given);
    }
    if (!(std::fabs(k) <= 1.0)) {
        KORVA_Error("%s: invalid K instance (bad value)\n", ioInstance->mName);
        return 0;
    }
    instance->mHead.mCoefficient = k;
    instance->mCoefficient = k;
    return 1;
}

// A sweep of K sets the kernel's slot and initialises the instances again.
KORVA_PLUGIN_EXPORT void K_InitInstance(T_DeviceInstance *ioInstance, double) {
    T_CouplingInstance *instance = coupling(ioInstance);
    instance->mCoefficient = instance->mHead.mCoefficient;
    instance->mMutual = 0.0;
}

KORVA_PLUGIN_EXPORT int16_t K_SMLink(T_DeviceInstance *ioInstance) {
    T_CouplingInstance *instance = coupling(ioInstance);
    int32_t k1 = instance->mHead.mInductor1->mBranch;
    int32_t k2 = instance->mHead.mInductor2->mBranch;
    return KORVA_MakeLinkEntry(&instance->mCells[0], k1, k2) &&
           KORVA_MakeLinkEntry(&instance->mCells[1], k2, k1);
}

KORVA_PLUGIN_EXPORT void K_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    if (ioBim->mTimeDomain != 1)
        return;
    T_CouplingInstance *instance = coupling(ioInstance);
    int32_t k1 = instance->mHead.mInductor1->mBranch;
    int32_t k2 = instance->mHead.mInductor2->mBranch;
    double g = mutual(instance) / ioBim->h_prime;
    ioBim->ires[k1] -= g * (ioBim->vt[k2] - ioBim->vt_react[k2]);
    ioBim->ires[k2] -= g * (ioBim->vt[k1] - ioBim->vt_react[k1]);
    if (ioBim->mLoadMatrix == 1) {
        *instance->mCells[0] -= g;
        *instance->mCells[1] -= g;
    }
}

KORVA_PLUGIN_EXPORT void K_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_CouplingInstance *instance = coupling(ioInstance);
    double y = ioBim->omega * mutual(instance);
    instance->mCells[0][1] -= y;
    instance->mCells[1][1] -= y;
}

KORVA_PLUGIN_EXPORT int16_t K_GetInternalVariableIndex(T_DeviceModel *, const char *inName) {
    const char *const names[] = {"NEXT_INDEX"};
    return device_FindVariable(names, 1, inName);
}

KORVA_PLUGIN_EXPORT double K_GetInternalVariableValue(T_DeviceInstance *, int16_t, int32_t) {
    return 0.0;
}

KORVA_PLUGIN_EXPORT void K_OutputOpInfo(T_DeviceInstance *inInstance, double *, int16_t inLevel) {
    if ((inInstance->mFlags & INSTANCE_INTERNAL) || inLevel == 0)
        return;
    const char *model = inInstance->mModel->mName;
    KORVA_Message("%s (%s)\n", inInstance->mName, model != nullptr ? model : "");
}

KORVA_PLUGIN_EXPORT int32_t K_DumpModels(T_DeviceModel *inModel) {
    passive_PrintModelHeading(inModel, "K");
    return 1;
}
