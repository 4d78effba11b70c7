/*
 * Accepts the value passed during a run and shows nothing.
 */
#include "kernel/viewer/progress.h"

void viewer_ShowProgress(double) {}
