// Names a circuit as loaded (null: none) without loading it, for tests of what reads its names.
#pragma once

#include <cstdio>

#include "kernel/shell/session.h"

inline void setLoadedCircuit(const char *inPath) {
    gSession.mLoaded = inPath != nullptr;
    snprintf(gSession.mNetlist, sizeof gSession.mNetlist, "%s", inPath != nullptr ? inPath : "");
}
