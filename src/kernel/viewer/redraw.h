// Redrawing a waveform window: the frame, then the traces of its graphs; the paint and size
// handling of the window; the placement of windows side by side in the main window.
#pragma once

#include <cstdint>

// Two windows side by side in the main window's client area: 3-pixel margins, each
// (client width - 9) / 2 wide and client height - 6 high; the caption height when asked
// (outCaptionHeight may be null). 0 when there is no client area.
int16_t frame_GetSideBySideLayout(int32_t *outLeft, int32_t *outTop, int32_t *outWidth,
                                  int32_t *outHeight, int32_t *outSecondLeft,
                                  int32_t *outCaptionHeight);
