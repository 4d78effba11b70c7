// Loading a circuit on behalf of hosts and scripts.
#include <cstdio>
#include <fenv.h>

#include "kernel/core/file.h"
#include "kernel/core/runmode.h"
#include "kernel/shell/choosers.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/frame.h"
#include "kernel/shell/session.h"
#include "korva/files.h"
#include "korva/shell.h"

namespace {

// No circuit and no path: the front editor's netlist or pattern, else one the user chooses;
// every window closes first (an editor may keep the rest open by keeping itself open).
int16_t loadChosenCircuit() {
    char path[KORVA_PATH_SIZE] = "";
    bool fromEditor = editor_GetPath(platform_GetActiveDocument(), path) != 0;
    if (!frame_CloseAllChildren())
        return 0;
    if (!(fromEditor && (file_IsNetlist(path) || file_IsPatternFile(path))) &&
        !frame_ChooseOpenFile(path, kFilterNetlists))
        return 0;
    return session_OpenCircuit(path);
}

} // namespace

int16_t KORVA_LoadCircuit(const char *inPathName) {
    // The caller's floating-point settings are its own: ours hold only during the load.
    fenv_t callerEnvironment;
    fegetenv(&callerEnvironment);
    fedisableexcept(FE_ALL_EXCEPT);
    fesetround(FE_TONEAREST);
    int16_t loaded = 0;
    if (inPathName != nullptr || gSession.mLoaded) {
        char path[KORVA_PATH_SIZE];
        snprintf(path, sizeof path, "%s", inPathName != nullptr ? inPathName : gSession.mNetlist);
        loaded = session_OpenCircuit(path);
    } else {
        loaded = loadChosenCircuit();
    }
    feclearexcept(FE_ALL_EXCEPT);
    fesetenv(&callerEnvironment);
    return loaded;
}
