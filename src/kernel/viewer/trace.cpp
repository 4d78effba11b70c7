#include "kernel/viewer/trace.h"

ViewerTrace *gTraceLists[kTraceResultKinds];
