// Korva_Toolbar: the toolbar beside PowerLogic.
#include <wx/app.h>

#include "platform/library.h"
#include "platform/paths.h"
#include "toolbar_windows.h"

class ToolbarApp : public wxApp {
public:
    // No toolkit options are parsed: the program takes no arguments.
    bool OnInit() override {
        SetAppDisplayName("KORVA PowerLogic Interface");
        ToolbarFrame *toolbar =
            new ToolbarFrame(platform_ParentDir(platform_GetModulePath(nullptr)));
        toolbar->Show();
        return true;
    }
};

wxIMPLEMENT_APP(ToolbarApp);
