// The current-controlled current source (letter F), plain or, built with KORVA_PSPICE_FORM, in its
// PSpice form.
#include "models/controlled/outputs.h"

namespace {

constexpr T_LawForm kForm = {'F', KORVA_PSPICE_FORM != 0, false};

} // namespace

const T_PluginDescription gPlugin = {"F",
                                     "Current Controlled Current Source",
                                     DEVICE_F,
                                     sizeof(T_DeviceModel),
                                     sizeof(T_CurrentOutput),
                                     nullptr,
                                     nullptr};

KORVA_CONTROLLED_SOURCE_EXPORTS(F, kForm)
