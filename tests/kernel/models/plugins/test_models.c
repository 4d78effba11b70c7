/* A complete plug-in for the letters R, M and C. R binds its load operation by the decorated
   name, C has only the DumpModels form of its dump, and R keeps the temperature of InitModel. */
#include "plugin_ops.h"

TEST_MODEL_OPS(R, KORVA_PLUGIN_VERSION)
TEST_INSTANCE_OPS(R)
TEST_VARIABLE_OPS(R)
TEST_LINK_OP(R)
TEST_LOAD_OP(_R_Bim)

EXPORT const char *R_GetVersionString(void) {
    return "test models (release 5.5.0 of today)";
}

EXPORT void R_InitModel(T_DeviceModel *ioModel, double inKelvin) {
    ((TestModel *)ioModel)->mKelvin = inKelvin;
}

EXPORT int32_t R_DumpModel(T_DeviceModel *inModel) {
    (void)inModel;
    return 0;
}

TEST_MODEL_OPS(M, KORVA_PLUGIN_VERSION)
TEST_INSTANCE_OPS(M)
TEST_VARIABLE_OPS(M)
TEST_LINK_OP(M)
TEST_LOAD_OP(M_Bim)

TEST_MODEL_OPS(C, KORVA_PLUGIN_VERSION)
TEST_INSTANCE_OPS(C)
TEST_VARIABLE_OPS(C)
TEST_LINK_OP(C)
TEST_LOAD_OP(C_Bim)

EXPORT int32_t C_DumpModels(T_DeviceModel *inModel) {
    (void)inModel;
    return 0;
}

/* Another library needs this name; it never sees it, since plug-ins are loaded locally. */
EXPORT int test_SharedSymbol(void) {
    return 1;
}
