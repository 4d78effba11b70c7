// The directive lines of the transient settings, which the transient, power-up and directives
// dialogs write.
#pragma once

#include <string>

// ".H": the minimum step as the start step, the minimum and maximum step, the braking and
// acceleration factors. Writing it also makes the kernel's settings what a reload of it gives.
void setup_WriteHLine();
void setup_WriteTranLine();
std::string setup_MethodLine();
