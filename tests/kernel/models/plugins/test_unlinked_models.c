/* Plug-ins without SMLink: the I letter does not need it, the J letter does. */
#include "plugin_ops.h"

TEST_MODEL_OPS(I, KORVA_PLUGIN_VERSION)
TEST_INSTANCE_OPS(I)
TEST_LOAD_OP(I_Bim)

TEST_MODEL_OPS(J, KORVA_PLUGIN_VERSION)
TEST_INSTANCE_OPS(J)
TEST_VARIABLE_OPS(J)
TEST_LOAD_OP(J_Bim)
