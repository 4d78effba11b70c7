// The Help menu's "SPICE &Models" submenu: one item per model level of the level file, labelled
// with its plug-in's version once the menu opens, each writing a short report on its plug-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windowing.h"

// Puts a popup per model family of the level file's "models" section, with an item per level,
// into the menu's empty "SPICE &Models" popup. Earlier items are dropped.
void help_BuildModelsMenu(std::vector<T_MenuEntry> &ioMenu, const char *inLevelsFile);
// 1 for the command id of a model item.
int16_t help_IsModelItem(int32_t inId);
// Gives every model item that has none its label "level - version" (plug-ins are loaded once).
void help_UpdateModelItems();
// Writes "level.txt" in KORVA_USERLIB about the item's plug-in and shows it; 0 when it could not.
int16_t help_ShowModelItem(int32_t inId);
// While a model item is highlighted the prompt bar names its level and library; 1 for a model
// item.
int16_t help_DescribeModelItem(int32_t inId);
void help_FreeModelItems();

// The Help menu's documents (560, 440, 441, 444, 445) and web pages (437, 442, 438, 436): 1 for
// those commands.
int16_t help_IsDocumentCommand(int32_t inId);
// 1 when the document is installed and a viewer can show it, or the page's address is set and
// a browser can show it.
int16_t help_CanOpenDocument(int32_t inId);
// Opens it; 1 when it was opened.
int16_t help_OpenDocument(int32_t inId);
// The web address an installation setting of etc/web.ini gives; empty when none.
std::string web_Address(const char *inSection, const char *inKey);
// Opens the promotion sheet the first time the user starts the kernel (user registry
// "PromotionSheet" "Shown").
void help_ShowPromotionSheetOnce();
