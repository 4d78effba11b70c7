// The two customisable toolbars, "General" and "Graphic": the button table (one entry per image
// of the toolbar bitmap), their default layouts and the layouts each user keeps; the status
// bar's progress display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windowing.h"

constexpr int32_t kToolbarImageCount = 148;

// The command of an image, 0 for the image no command offers.
int32_t toolbar_ImageCommand(int32_t inImage);
// The picture of an image as the window layer draws it (T_ToolSlot::mPicture); null for the
// image no command offers.
const char *toolbar_ImagePicture(int32_t inImage);
// The stored layout of the named toolbar, or its default (the layout kept under its name holds
// no usable count). A command the table does not know gives an empty button.
std::vector<T_ToolSlot> toolbar_LoadButtons(const char *inName);
void toolbar_SaveButtons(const char *inName, const std::vector<T_ToolSlot> &inSlots);
// The customisation dialog of toolbar 0 ("General") or 1 ("Graphic").
void toolbar_Customize(int32_t inWhich);
// Both toolbars, as stored, handed to the main window.
void toolbar_ShowAll();

// position < 0 hides the progress bar; both values are scaled down by the smallest power of two
// that brings a range of 32,768 or more to 32,767 or below.
void frame_SetProgress(int32_t inRange, int32_t inPosition);

// A menu text without its "&" marks ("&&" keeps one) and cut at its tab.
std::string menu_StripText(const char *inText);
