/* A Q plug-in that has only its release checks and LoadModel. */
#include "plugin_ops.h"

EXPORT double Q_GetVersion(void) {
    return KORVA_PLUGIN_VERSION;
}

EXPORT int16_t Q_GetRevision(void) {
    return KORVA_PLUGIN_REVISION;
}

EXPORT T_DeviceModel *Q_LoadModel(const char *inName, int16_t inPolarity, const char *inLevel,
                                  T_ParamValueArray *inParams) {
    return loadTestModel(inName, inPolarity, inLevel, inParams);
}
