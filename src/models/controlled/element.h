// The voltage-controlled elements (letter G): a resistance or a capacitance between the output
// nodes whose value follows the control law without its constant term.
#pragma once

#include "models/controlled/outputs.h"

constexpr T_LawForm kElementForm = {'G', false, false};

struct T_ControlledElement {
    T_CurrentOutput mSource;
    double mConstant;        // P0 of a polynomial: read, not used
    double mValue;           // the law's value times s at the last load (R s or C s)
    double mConductance;     // the output's conductance at the last load
    double mSlopeFactor;     // what the law's slopes are multiplied by in the taps
    double mPreviousCurrent; // the current of the last accepted time point
    double *mCells[4];       // (out+,out+), (out-,out+), (out+,out-), (out-,out-)
};

inline T_ControlledElement *element(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_ControlledElement *>(inInstance);
}

// CreateInstance: the law read, its constant term set aside; a lawless line is refused.
int16_t element_Create(T_DeviceInstance *ioInstance, const char *inScope,
                       const T_ParamValueArray *inParams, double inMultiplicity);
// SMLink: the controlling pairs and the four output cells.
int16_t element_Link(T_DeviceInstance *ioInstance);
// Adds inValue to the output cells' parts at inPart (0 real, 1 imaginary) with a conductance's
// signs.
void element_StampOutput(T_ControlledElement *ioElement, int inPart, double inValue);

// The exports the two elements share: description, frame, creation, temperature and link.
#define KORVA_CONTROLLED_ELEMENT_EXPORTS                                                           \
    const T_PluginDescription gPlugin = {"G",                                                      \
                                         "Voltage Controlled Current Source",                      \
                                         DEVICE_G,                                                 \
                                         sizeof(T_DeviceModel),                                    \
                                         sizeof(T_ControlledElement),                              \
                                         nullptr,                                                  \
                                         nullptr};                                                 \
    KORVA_PLUGIN_SKELETON(G)                                                                       \
    KORVA_PLUGIN_FREE_INSTANCE(G, ctsource_Free)                                                   \
    KORVA_PLUGIN_EXPORT int16_t G_CreateInstance(T_DeviceInstance *ioInstance,                     \
                                                 const char *inScope, T_ParamValueArray *inParams, \
                                                 double inMultiplicity) {                          \
        return element_Create(ioInstance, inScope, inParams, inMultiplicity);                      \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void G_InitInstance(T_DeviceInstance *ioInstance, double inKelvin) {       \
        ctsource_InitInstance(ioInstance, inKelvin);                                               \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT int16_t G_SMLink(T_DeviceInstance *ioInstance) {                           \
        return element_Link(ioInstance);                                                           \
    }
