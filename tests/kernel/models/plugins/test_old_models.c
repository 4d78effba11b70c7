/* A plug-in of an older interface release. */
#include "plugin_ops.h"

TEST_MODEL_OPS(D, 5.4)
TEST_INSTANCE_OPS(D)
TEST_VARIABLE_OPS(D)
TEST_LINK_OP(D)
TEST_LOAD_OP(D_Bim)
