// The Edit menu's three preference dialogs: Viewer, Kernel and Spice. Each fills from the
// preferences, refills from the installation's defaults on "Defaults", and stores only on OK.
#pragma once

#include <cstdint>

void prefs_RunViewerDialog();
void prefs_RunKernelDialog();
void prefs_RunSpiceDialog();
