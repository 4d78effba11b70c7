// The current-controlled voltage source (letter H), plain or, built with KORVA_PSPICE_FORM, in its
// PSpice form.
#include "models/controlled/outputs.h"

namespace {

constexpr T_LawForm kForm = {'H', KORVA_PSPICE_FORM != 0, false};

} // namespace

const T_PluginDescription gPlugin = {"H",
                                     "Current Controlled Voltage Source",
                                     DEVICE_H,
                                     sizeof(T_DeviceModel),
                                     sizeof(T_VoltageOutput),
                                     nullptr,
                                     nullptr};

KORVA_CONTROLLED_SOURCE_EXPORTS(H, kForm)
