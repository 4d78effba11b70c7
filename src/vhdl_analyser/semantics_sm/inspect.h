// The unit browser and the reverse analyser, which walk a loaded unit's nodes.
#pragma once

#include <cstdio>
#include <string>

#include "vhdl_analyser/vif/arena.h"

// Set by the browser when it asks for another unit to be browsed.
extern bool gBrowserAnotherUnit;

void browser_Walk(vifNode inRoot);
// Writes the unit back as VHDL text of the reverse kind; a failure leaves by T_FileAbort.
void reverse_UnitToVhdl(const std::string &inLibrary, const std::string &inUnit, FILE *inFile,
                        int inKind, int &outValue);
