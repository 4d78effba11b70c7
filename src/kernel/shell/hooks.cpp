#include "kernel/shell/hooks.h"

// STANDIN: the hook table and its ini sections are not built yet; no point has an action.
void hook_Run(int16_t) {}
