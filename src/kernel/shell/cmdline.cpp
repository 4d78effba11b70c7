#include "kernel/shell/cmdline.h"

// STANDIN: the command-line parse that sets the preference file is not built yet; until then
// it is always the default name.
const char *KORVA_GetPreferenceFile() {
    return "korva.ini";
}
