// What the toolkit library's two files share.
#pragma once

#include <wx/frame.h>

#include "platform/windowing.h"

// The main window, null before it is created and after it is destroyed.
wxFrame *gui_MainFrame();
int32_t gui_MessageBox(int32_t inStyle, const char *inCaption, const char *inText);
void gui_Beep();
int gui_ChooseFile(int32_t inMode, const char *inStart, const char *const *inFilters,
                   int32_t inFilterCount, int32_t *ioFilter, char *outPath, int32_t inSize);
int gui_ChooseFolder(const char *inTitle, int inFilesToo, const char *inExtensions,
                     const char *inStart, char *outPath, int32_t inSize);
