// The voltage-controlled current source (letter G), plain or, built with KORVA_PSPICE_FORM, in its
// PSpice form.
#include "models/controlled/outputs.h"

namespace {

constexpr T_LawForm kForm = {'G', KORVA_PSPICE_FORM != 0, false};

} // namespace

const T_PluginDescription gPlugin = {"G",
                                     "Voltage Controlled Current Source",
                                     DEVICE_G,
                                     sizeof(T_DeviceModel),
                                     sizeof(T_CurrentOutput),
                                     nullptr,
                                     nullptr};

KORVA_CONTROLLED_SOURCE_EXPORTS(G, kForm)

KORVA_CONTROLLED_FORMULA_EXPORTS(G)
