// The transient settings that the transient, power-up and directives dialogs share: controls
// and directive lines.
#pragma once

#include <span>
#include <string>

#include "platform/windowing.h"

// The basic group's first fields, end time and print step, which the power-up dialog shares.
extern const std::span<const T_DialogControl> kSetupRunLengthControls;
// The minimum and maximum time steps and the logic/analog synchronisation, which the power-up
// dialog shares.
extern const std::span<const T_DialogControl> kSetupTimeStepControls;
// Shows them from the transient settings, enabled as the circuit has analog nodes and (for the
// synchronisation) a logic part too.
void setup_ShowTimeSteps(void *inDialog);
// Reads them into the transient settings; false after a number error.
bool setup_ReadTimeSteps(void *inDialog);

// ".H": the minimum step as the start step, the minimum and maximum step, the braking and
// acceleration factors. Writing it also makes the kernel's settings what a reload of it gives.
void setup_WriteHLine();
void setup_WriteTranLine();
std::string setup_MethodLine();
