// Loading a circuit on behalf of hosts and scripts.
#include <cstdio>
#include <fenv.h>

#include "kernel/core/runmode.h"
#include "kernel/shell/choosers.h"
#include "kernel/shell/session.h"
#include "korva/files.h"
#include "korva/shell.h"

int16_t KORVA_LoadCircuit(const char *inPathName) {
    // The caller's floating-point settings are its own: ours hold only during the load.
    fenv_t callerEnvironment;
    fegetenv(&callerEnvironment);
    fedisableexcept(FE_ALL_EXCEPT);
    fesetround(FE_TONEAREST);
    char path[KORVA_PATH_SIZE] = "";
    if (inPathName != nullptr)
        snprintf(path, sizeof path, "%s", inPathName);
    else if (gSession.mLoaded)
        snprintf(path, sizeof path, "%s", gSession.mNetlist);
    else
        frame_ChooseOpenFile(path, kFilterNetlists);
    // STANDIN: the front editor's netlist or pattern comes before the chooser, and outside
    // batch mode the netlist and pattern editors open first, once editors exist.
    int16_t loaded = path[0] != '\0' ? session_LoadCircuit(path) : 0;
    feclearexcept(FE_ALL_EXCEPT);
    fesetenv(&callerEnvironment);
    return loaded;
}
