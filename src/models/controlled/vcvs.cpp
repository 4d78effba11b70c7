// The voltage-controlled voltage source (letter E), plain or, built with KORVA_PSPICE_FORM, in its
// PSpice form.
#include "models/controlled/outputs.h"

namespace {

constexpr T_LawForm kForm = {'E', KORVA_PSPICE_FORM != 0, false};

} // namespace

const T_PluginDescription gPlugin = {"E",
                                     "Voltage Controlled Voltage Source",
                                     DEVICE_E,
                                     sizeof(T_DeviceModel),
                                     sizeof(T_VoltageOutput),
                                     nullptr,
                                     nullptr};

KORVA_CONTROLLED_SOURCE_EXPORTS(E, kForm)

KORVA_CONTROLLED_FORMULA_EXPORTS(E)
