/* A plug-in that needs a name only another plug-in defines: it loads only when that one's
   names are global, and only lazily without it. */
#include "plugin_ops.h"

int test_SharedSymbol(void);

TEST_MODEL_OPS(K, KORVA_PLUGIN_VERSION)
TEST_INSTANCE_OPS(K)
TEST_VARIABLE_OPS(K)
TEST_LINK_OP(K)

EXPORT void K_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    (void)ioInstance;
    (void)ioBim;
    test_SharedSymbol();
}
