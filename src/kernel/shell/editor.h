// Source editor windows, as far as the kernel uses them.
#pragma once

#include <cstdint>

struct T_EditorWindow;

// The editor window showing that file, or null.
T_EditorWindow *editor_FindByPath(const char *inPath);
void editor_Save(T_EditorWindow *ioWindow);
// Reloads the window from its file; with the ask flag a modified text is kept on request.
void editor_Revert(T_EditorWindow *ioWindow, int16_t inAsk);
// Index of the first visible line, -1 when unknown.
int32_t editor_GetFirstVisibleLine(T_EditorWindow *inWindow);
void editor_ScrollLines(T_EditorWindow *ioWindow, int32_t inLines);
// Shows the file in an editor window (none in batch mode).
void editor_OpenFile(const char *inPath, int16_t inReadOnly);
