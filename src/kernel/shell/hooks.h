// Hook points: actions that the installation and the user attach to the kernel's steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kHookInit = 0;
constexpr int16_t kHookPreLoad = 1;
constexpr int16_t kHookPostLoad = 2;
constexpr int16_t kHookPreAnalysis = 3;
constexpr int16_t kHookPostAnalysis = 5;
constexpr int16_t kHookPreTransient = 6;
constexpr int16_t kHookPostTransient = 8;
constexpr int16_t kHookPreAc = 9;
constexpr int16_t kHookPostAc = 11;
constexpr int16_t kHookPreDc = 12;
constexpr int16_t kHookPostDc = 14;
constexpr int16_t kHookPreNoise = 15;
constexpr int16_t kHookPostNoise = 17;
constexpr int16_t kHookPreMath = 18;
constexpr int16_t kHookPostMath = 20;
constexpr int16_t kHookPrePowerup = 21;
constexpr int16_t kHookPostPowerup = 23;
constexpr int16_t kHookPreSweep = 24;
constexpr int16_t kHookPostSweep = 26;
constexpr int16_t kHookPointCount = 27;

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
