// The outputs of the controlled sources and the ideal operational amplifier. E, H and the
// amplifier add the branch equation v(+) - v(-) = y(x) in their own row and carry its current
// into the node rows; G and F drive I = y(x) M from their plus node through themselves into
// their minus node. Each controlling unknown the law reads is a tap: a matrix column with the
// input it belongs to and a sign (a pair's minus node enters with -1).
#pragma once

#include <cstdint>

#include "korva/plugin.h"
#include "models/common/cards.h"
#include "models/common/skeleton.h"
#include "models/controlled/law.h"

struct T_Tap {
    int32_t mColumn;
    int16_t mInput;
    double mSign;
};

// The taps and their cells: one row for a voltage output (the branch), two for a current
// output (plus, minus).
struct T_TapCells {
    T_Tap *mTaps;
    int32_t mCount;
    double **mCells[2];
};

// E, H and the amplifier.
struct T_VoltageOutput {
    T_ControlledVSourceHead mHead;
    T_ControlLaw mLaw;
    double *mBranchCells[4]; // (+, branch), (-, branch), (branch, +), (branch, -)
    T_TapCells mTaps;
};

// G and F.
struct T_CurrentOutput {
    T_CurrentSourceHead mHead;
    T_ControlLaw mLaw;
    T_TapCells mTaps;
};

// CreateInstance: the law read and prepared; G and F multiply M by the line's multiplicity.
int16_t ctsource_Create(T_DeviceInstance *ioInstance, const char *inScope,
                        const T_ParamValueArray *inParams, double inMultiplicity,
                        const T_LawForm &inForm);
// SMLink: the controlling nodes or sources resolved and every cell registered.
int16_t ctsource_Link(T_DeviceInstance *ioInstance, const T_LawForm &inForm);
void ctsource_Load(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
void ctsource_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
void ctsource_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim);
void ctsource_InitInstance(T_DeviceInstance *ioInstance, double inKelvin);
void ctsource_AssignParameters(T_DeviceInstance *ioInstance, int32_t, double *);
void ctsource_ShiftParameters(T_DeviceInstance *ioInstance);
// The law's value at this load times its temperature factor, and in *outScale the factor of its
// slopes (none for a formula).
double ctsource_Evaluate(T_ControlLaw *ioLaw, TRANS_PARAM_BIM *ioBim, int32_t inOutputPlus,
                         double *outScale);
// The factor of the small-signal slopes.
double ctsource_SmallSignalScale(const T_ControlLaw *inLaw);
// The slopes of a current output, times inScale: into the plus row, out of the minus row.
void ctsource_StampCurrentTaps(const T_TapCells &inTaps, const double *inSlopes, double inScale);
// Releases what the instance owns, whether its creation succeeded or not.
void ctsource_Free(T_DeviceInstance *ioInstance);

// The ideal gain stages (E): the amplifier and the ratio source.
constexpr T_LawForm kGainStageForm = {'E', false, false};

// The line of an ideal gain stage: its law emptied, the controlling pair from the first
// item on, then every later item handed to inRest (void (T_ParamValue *)); false after the
// error.
template <class F>
bool ctsource_ReadGainStage(T_DeviceInstance *ioInstance, const char *inScope,
                            const T_ParamValueArray *inParams, F inRest) {
    T_ControlLaw *law = &reinterpret_cast<T_VoltageOutput *>(ioInstance)->mLaw;
    ctlaw_Init(law);
    if (inParams == nullptr)
        return true;
    int32_t first = 0;
    while (first < inParams->mCount && skeleton_Skipped(inParams->mItems[first]))
        first++;
    int32_t next = first;
    if (!ctlaw_ReadInputs(law, ioInstance->mName, inScope, inParams, first, kGainStageForm, &next))
        return false;
    for (; next < inParams->mCount; next++)
        if (!skeleton_Skipped(inParams->mItems[next]))
            inRest(inParams->mItems[next]);
    return true;
}

// A gain stage's linear law of the gain, once its line is read.
inline int16_t ctsource_SetStageGain(T_DeviceInstance *ioInstance, double inGain) {
    T_ControlLaw *law = &reinterpret_cast<T_VoltageOutput *>(ioInstance)->mLaw;
    return ctlaw_SetGain(law, ioInstance->mName, kGainStageForm, inGain) &&
                   ctlaw_Prepare(law, ioInstance->mName, kGainStageForm)
               ? 1
               : 0;
}

// The exports of a gain stage but its CreateInstance: no temperature dependence.
#define KORVA_GAIN_STAGE_EXPORTS                                                                   \
    const T_PluginDescription gPlugin = {"E",                                                      \
                                         "Voltage Controlled Voltage Source",                      \
                                         DEVICE_E,                                                 \
                                         sizeof(T_DeviceModel),                                    \
                                         sizeof(T_VoltageOutput),                                  \
                                         nullptr,                                                  \
                                         nullptr};                                                 \
    KORVA_CONTROLLED_SOURCE_LOADS(E, kGainStageForm)                                               \
    KORVA_PLUGIN_EXPORT void E_InitInstance(T_DeviceInstance *, double) {}

// The exports of every source built on these outputs, under its letter, for the form's law.
#define KORVA_CONTROLLED_SOURCE_LOADS(letter, form)                                                \
    KORVA_PLUGIN_SKELETON(letter)                                                                  \
    KORVA_PLUGIN_FREE_INSTANCE(letter, ctsource_Free)                                              \
    KORVA_PLUGIN_EXPORT int16_t letter##_SMLink(T_DeviceInstance *ioInstance) {                    \
        return ctsource_Link(ioInstance, form);                                                    \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {  \
        ctsource_Load(ioInstance, ioBim);                                                          \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_LoadForAC(T_DeviceInstance *ioInstance,                      \
                                                TRANS_PARAM_BIM *ioBim) {                          \
        ctsource_LoadForAC(ioInstance, ioBim);                                                     \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_CurrentAC(T_DeviceInstance *ioInstance,                      \
                                                TRANS_PARAM_BIM *ioBim) {                          \
        ctsource_CurrentAC(ioInstance, ioBim);                                                     \
    }

// The exports of a controlled source: the loads, and creation and temperature through its law.
#define KORVA_CONTROLLED_SOURCE_EXPORTS(letter, form)                                              \
    KORVA_CONTROLLED_SOURCE_LOADS(letter, form)                                                    \
    KORVA_PLUGIN_EXPORT int16_t letter##_CreateInstance(                                           \
        T_DeviceInstance *ioInstance, const char *inScope, T_ParamValueArray *inParams,            \
        double inMultiplicity) {                                                                   \
        return ctsource_Create(ioInstance, inScope, inParams, inMultiplicity, form);               \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_InitInstance(T_DeviceInstance *ioInstance,                   \
                                                   double inKelvin) {                              \
        if (!(form).mPspice)                                                                       \
            ctsource_InitInstance(ioInstance, inKelvin);                                           \
    }

// E and G forward the formula's history.
#define KORVA_CONTROLLED_FORMULA_EXPORTS(letter)                                                   \
    KORVA_PLUGIN_EXPORT void letter##_AssignTemporalParameters(T_DeviceInstance *ioInstance,       \
                                                               int32_t inZero, double *inVt) {     \
        ctsource_AssignParameters(ioInstance, inZero, inVt);                                       \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {      \
        ctsource_ShiftParameters(ioInstance);                                                      \
    }

// Built twice from the same source: the plain plug-in and its PSpice form.
#ifndef KORVA_PSPICE_FORM
#define KORVA_PSPICE_FORM 0
#endif
