/* The operations every test plug-in exports for a letter, built on nothing but the shared
   plug-in header: the tests load these libraries into a process whose kernel is static. */
#ifndef TEST_PLUGIN_OPS_H
#define TEST_PLUGIN_OPS_H

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "korva/plugin.h"

#define EXPORT __attribute__((visibility("default")))

/* A model record: the head, and the bounds of a MOS bin. */
typedef struct TestModel {
    T_MosModelHead mMos;
    double mKelvin; /* of the last InitModel */
} TestModel;

static int sLiveModels;

static inline double namedValue(const T_ParamValueArray *inParams, const char *inName,
                                double inDefault) {
    for (int32_t i = 0; inParams != NULL && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (value->mName != NULL && strcasecmp(value->mName, inName) == 0)
            return value->mValue;
    }
    return inDefault;
}

static inline T_DeviceModel *loadTestModel(const char *inName, int16_t inPolarity,
                                           const char *inLevel, T_ParamValueArray *inParams) {
    TestModel *model = (TestModel *)calloc(1, sizeof(TestModel));
    if (model == NULL)
        return NULL;
    model->mMos.mHead.mPolarity = inPolarity;
    model->mMos.mHead.mName = inName;
    model->mMos.mHead.mLevel = inLevel;
    model->mMos.mWmin = namedValue(inParams, "WMIN", 0.0);
    model->mMos.mWmax = namedValue(inParams, "WMAX", 1.0);
    model->mMos.mLmin = namedValue(inParams, "LMIN", 0.0);
    model->mMos.mLmax = namedValue(inParams, "LMAX", 1.0);
    sLiveModels++;
    return &model->mMos.mHead;
}

static inline void freeTestModel(T_DeviceModel *ioModel) {
    free(ioModel);
    sLiveModels--;
}

/* Release checks and the model operations. */
#define TEST_MODEL_OPS(L, VERSION)                                                                 \
    EXPORT double L##_GetVersion(void) {                                                           \
        return VERSION;                                                                            \
    }                                                                                              \
    EXPORT int16_t L##_GetRevision(void) {                                                         \
        return KORVA_PLUGIN_REVISION;                                                              \
    }                                                                                              \
    EXPORT T_DeviceModel *L##_LoadModel(const char *inName, int16_t inPolarity,                    \
                                        const char *inLevel, T_ParamValueArray *inParams) {        \
        return loadTestModel(inName, inPolarity, inLevel, inParams);                               \
    }                                                                                              \
    EXPORT void L##_FreeModel(T_DeviceModel *ioModel) {                                            \
        freeTestModel(ioModel);                                                                    \
    }

/* The instance operations every letter must have. */
#define TEST_INSTANCE_OPS(L)                                                                       \
    EXPORT T_DeviceInstance *L##_AllocInstance(T_DeviceModel *inModel, int32_t inCount) {          \
        (void)inModel;                                                                             \
        (void)inCount;                                                                             \
        return NULL;                                                                               \
    }                                                                                              \
    EXPORT int16_t L##_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,           \
                                      T_ParamValueArray *inParams, double inMultiplicity) {        \
        (void)ioInstance;                                                                          \
        (void)inScope;                                                                             \
        (void)inParams;                                                                            \
        (void)inMultiplicity;                                                                      \
        return 0;                                                                                  \
    }                                                                                              \
    EXPORT void L##_FreeInstance(T_DeviceInstance *ioInstance) {                                   \
        (void)ioInstance;                                                                          \
    }

/* What every letter but the sources must have. */
#define TEST_VARIABLE_OPS(L)                                                                       \
    EXPORT int16_t L##_GetInternalVariableIndex(T_DeviceModel *inModel, const char *inName) {      \
        (void)inModel;                                                                             \
        (void)inName;                                                                              \
        return -1;                                                                                 \
    }                                                                                              \
    EXPORT double L##_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,      \
                                               int32_t inAnalysis) {                               \
        (void)inInstance;                                                                          \
        (void)inIndex;                                                                             \
        (void)inAnalysis;                                                                          \
        return 0.0;                                                                                \
    }

#define TEST_LINK_OP(L)                                                                            \
    EXPORT int16_t L##_SMLink(T_DeviceInstance *ioInstance) {                                      \
        (void)ioInstance;                                                                          \
        return 1;                                                                                  \
    }

#define TEST_LOAD_OP(NAME)                                                                         \
    EXPORT void NAME(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {                       \
        (void)ioInstance;                                                                          \
        (void)ioBim;                                                                               \
    }

/* Models alive in this library, for the tests to see frees. */
EXPORT int test_LiveModels(void) {
    return sLiveModels;
}

#endif
