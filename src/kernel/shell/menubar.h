// The main window's menu bar and accelerator table as data, and the walk that greys and checks
// their items from the menu rules.
#pragma once

#include <vector>

#include "platform/windowing.h"

// The menu bar in the platform's order, texts from the command table; items that carry a
// check mark are marked for the toolkit.
std::vector<T_MenuEntry> frame_MenuBarEntries();
const T_Accelerator *frame_Accelerators(int32_t &outCount);
// Enables and checks every item of the menu bar from the current state.
void frame_UpdateMenus();
