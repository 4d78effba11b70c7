// The table-controlled current source (letter G): TABLE, N_TABLE and S_TABLE.
#include "models/controlled/outputs.h"

namespace {

constexpr T_LawForm kForm = {'G', false, true};

} // namespace

const T_PluginDescription gPlugin = {"G",
                                     "Look-up table current source",
                                     DEVICE_G,
                                     sizeof(T_DeviceModel),
                                     sizeof(T_CurrentOutput),
                                     nullptr,
                                     nullptr};

KORVA_CONTROLLED_SOURCE_EXPORTS(G, kForm)
