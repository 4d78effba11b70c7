// The operating-point iterations window of .OP MONITOROP=YES: the heuristic, the present
// iteration and a grid of the node voltages and branch currents being solved.
#pragma once

#include <cstdint>

struct ViewerWindowContext;

// The window, created when there is none and brought to the top, for a monitored operating
// point; its context (taken) goes out, null when there is no window.
ViewerWindowContext *opwindow_Begin(void **outWindow);
// Shows the heuristic's line and the iteration's text, then paints the grid.
void opwindow_ShowIteration(void *inWindow, const char *inHeuristic, const char *inIteration);
void opwindow_Paint(void *inWindow, ViewerWindowContext *inContext);
// The rows of the grid the window shows.
int32_t opwindow_GetVisibleRows();
