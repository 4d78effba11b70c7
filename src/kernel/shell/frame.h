// The main window as the kernel drives it: opening the windows, the frame at its saved
// placement, the message loops, and the quit procedure.
#pragma once

#include <cstdint>
#include <string>

// Loads the window library and connects to the display; 0 after printing why not (no display:
// one line naming DISPLAY and the batch option).
int16_t frame_OpenWindows();
// The main window at the placement the preferences keep; 0 when it could not be created.
int16_t frame_CreatePlacedMainWindow();
// Stores the main window's placement; 0 when it could not be read.
int16_t frame_SavePlacement();
// The frame's close request: 1 accepts (the placement is saved and the loop ends), 0 refuses.
int16_t frame_ConfirmQuit();

// Runs a message loop until frame_EndMessageLoop; a pause runs one nested in an analysis.
void frame_MessageLoop();
void frame_EndMessageLoop();
// Listens for cross-probing requests, which the message loop then serves.
void frame_OpenCrossProbing();

// Shows a text in the main window's prompt bar; returns what the bar answers.
int32_t frame_SetPromptBarText(const char *inText);
// What the prompt bar shows.
const std::string &frame_GetPromptBarText();
// The main window's caption: the product, and the loaded circuit's file name.
void frame_ShowCircuitTitle();

// Repaints the windows that wait for it, so they stay drawn during a long wait.
void frame_PumpPaintMessages();
// Repaints every waveform and operating-point window (new colours), or gives them the new
// graphic font.
void frame_InvalidateAnalysisWindows();
void frame_SelectFontIntoAnalysisWindows();
// Takes one pending window message and dispatches it, without waiting; the user's Stop clears
// the running flag. Tcl events are handled too when the timer could not (a run started from
// Tcl holds the timer).
void frame_PumpOneMessage();

// 1 when Escape was pressed or the right button clicked since the last call (waiting messages
// are handled meanwhile): long drawings ask it to let the user stop them. 0 in batch mode.
int16_t frame_CheckAbort();
// Asks every document window to close, in turn; 1 when all closed, 0 at the first that stayed.
int16_t frame_CloseAllChildren();
// Command 304 cascades the document windows, 305 tiles them one above the other, 306 side by
// side.
void frame_ArrangeWindows(int32_t inCommand);
