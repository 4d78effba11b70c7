// Error dialogs of the viewer, by string-table number.
#pragma once

#include <cstdint>

constexpr int32_t kStringNotEnoughMemory = 588; // "There is not enough memory available..."
constexpr int32_t kStringFileNotOpened = 676;   // "This file could not be opened..."

void viewer_ErrorDialog(int32_t inString, const char *inDetail);
