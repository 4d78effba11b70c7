// What the toolkit library's two files share.
#pragma once

#include <wx/frame.h>

#include "platform/windowing.h"

// The main window, null before it is created and after it is destroyed.
wxFrame *gui_MainFrame();
int32_t gui_MessageBox(int32_t inStyle, const char *inCaption, const char *inText);
