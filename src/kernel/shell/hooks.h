// Hook points: actions that the installation and the user attach to the kernel's steps.
#pragma once

#include <cstdint>

constexpr int16_t kHookInit = 0;
constexpr int16_t kHookPreLoad = 1;
constexpr int16_t kHookPostLoad = 2;

void hook_Run(int16_t inPoint);
