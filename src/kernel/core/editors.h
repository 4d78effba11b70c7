// The source editors as the rooms below the shell reach them: the shell registers its editor
// windows at start-up. Until then, and in programs without them, no file is open in an editor
// and each call does nothing (null, 0).
#pragma once

#include <cstdint>

#include "platform/windowing.h"

struct T_EditorServices {
    void *(*mOpenFile)(int16_t inHasFile, const char *inPath);
    void *(*mFindByPath)(const char *inPath);
    int16_t (*mIsModified)(void *inWindow);
    int16_t (*mSave)(void *inWindow);
    int16_t (*mRevert)(void *inWindow, int16_t inAsk);
    int32_t (*mGetFirstVisibleLine)(void *inWindow);
    void (*mScrollLines)(void *inWindow, int32_t inLines);
    int16_t (*mCloseByPath)(const char *inPath);
    void (*mSetTextFont)(const T_FontSpec &inFont);
};
// Returns the services it replaces.
T_EditorServices editors_SetServices(const T_EditorServices &inServices);

// The file in an editor (one already open on it comes to the top); the window or null.
void *editors_OpenFile(int16_t inHasFile, const char *inPath);
// The editor window of exactly that path, else null.
void *editors_FindByPath(const char *inPath);
int16_t editors_IsModified(void *inWindow);
int16_t editors_Save(void *inWindow);
// Loads the file again, asking first (inAsk) when the text changed; 1 when reloaded.
int16_t editors_Revert(void *inWindow, int16_t inAsk);
// Lines count from 1.
int32_t editors_GetFirstVisibleLine(void *inWindow);
void editors_ScrollLines(void *inWindow, int32_t inLines);
// Closes the editor of that path, when one is open; 0 when it stayed open.
int16_t editors_CloseByPath(const char *inPath);
// The text font changed: every editor takes it.
void editors_SetTextFont(const T_FontSpec &inFont);
