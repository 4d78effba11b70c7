// Hook points: actions that the installation and the user attach to the kernel's steps (the
// points are numbered in core/ui.h, through which the rooms below run them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/core/ui.h"

// Creates the table of hook points, once per process at the first entry.
void hook_InitPoints();
// Lists every point in the section "Possible_Hooks" of the kernel's ini file and installs the
// actions of its section "Hooks"; the interactive start-up reads them.
void hook_ReadIniSection();
// Runs the actions of a point in the order they were installed.
void hook_Run(int16_t inPoint);
// Frees the libraries of the installed actions, and loads them again, around a rebuild of one.
void hook_UnloadAll();
void hook_ReloadAll();
// The index of the point of that name (without regard to case), or -1.
int16_t hook_FindPoint(const char *inName);
// The words of an action's line in an ini section (hooks, the Extensions menu): separated by
// blanks, tabs, "=", ",", ";" and "|".
std::vector<std::string> hook_ActionWords(const std::string &inText);
