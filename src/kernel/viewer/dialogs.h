// Services of the waveform viewer's dialogs that the kernel calls.
#pragma once

#include <cstdint>

// Texts of the viewer's string resources that the kernel shows in its error dialog.
enum : int32_t {
    VIEWER_TEXT_OUT_OF_MEMORY = 588,
    VIEWER_TEXT_PATTERN_OPEN = 618,
    VIEWER_TEXT_TEMPORARY_SAVE = 619,
    VIEWER_TEXT_TOO_MANY_MACROS = 640,
    VIEWER_TEXT_MISSING_END_MACRO = 641,
    VIEWER_TEXT_UNKNOWN_MACRO = 642,
    VIEWER_TEXT_MACRO_MISMATCH = 643,
    VIEWER_TEXT_STRBIN_CALL = 644,
    VIEWER_TEXT_STRBIN_OPEN = 645,
    VIEWER_TEXT_STRBIN_CLOSE = 646,
    VIEWER_TEXT_STRBIN_BITS = 647,
    VIEWER_TEXT_STRBIN_VALUE = 648,
    VIEWER_TEXT_INTERFACE_NODE = 652,
    VIEWER_TEXT_FILE_OPEN = 676
};

// Shows the error dialog with the text of a string resource and a detail line (null: empty).
void viewer_ErrorDialog(const char *inDetail, int32_t inTextId);

// The unit-selection dialog of a load whose VHDL side elaborated nothing: 1 when confirmed or
// when there is nothing to select, 0 when cancelled.
int16_t dialog_SelectVhdlUnits();
// The set-up dialogs, a room above, hand the dialog over when the kernel is loaded; always 1,
// so that they can do it from a static initialiser.
bool dialog_UseUnitSelection(int16_t (*inSelect)());
