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

// The context menus: a selected analog trace, analog graphs, logic graphs, and the editors.
constexpr int32_t kPopupAnalogSignal = 285;
constexpr int32_t kPopupAnalogGraph = 287;
constexpr int32_t kPopupLogicGraph = 400;
constexpr int32_t kPopupTextEditor = 401;
// Readies the four menus in the order above; 0 at the first that cannot be had (the later
// ones are not), else 1. Interactive start-up calls it once.
int16_t viewer_LoadPopupMenus();
// Opens a ready menu at a client point of the window with its items greyed and checked as the
// menu bar's would be now: the chosen command, 0 when dismissed or not ready.
int32_t frame_TrackPopupMenu(int32_t inMenu, void *inWindow, int32_t inX, int32_t inY);
// A client point as the dispatcher's position argument (x in the low 16 bits).
int32_t frame_PackPoint(int32_t inX, int32_t inY);
// The waveform windows' menus: the window comes to the top and the chosen command (0 when
// dismissed) goes to the dispatcher with the point.
void viewer_ShowAnalogSignalMenu(void *inWindow, int32_t inX, int32_t inY);
void viewer_ShowAnalogGraphMenu(void *inWindow, int32_t inX, int32_t inY);
void viewer_ShowLogicGraphMenu(void *inWindow, int32_t inX, int32_t inY);
