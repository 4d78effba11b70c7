// The table-controlled voltage source (letter E): TABLE, N_TABLE and S_TABLE.
#include "models/controlled/outputs.h"

namespace {

constexpr T_LawForm kForm = {'E', false, true};

} // namespace

const T_PluginDescription gPlugin = {"E",
                                     "Look-up table voltage source",
                                     DEVICE_E,
                                     sizeof(T_DeviceModel),
                                     sizeof(T_VoltageOutput),
                                     nullptr,
                                     nullptr};

KORVA_CONTROLLED_SOURCE_EXPORTS(E, kForm)
