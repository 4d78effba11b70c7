// The symbol-table calls through which library units become named declarations of a region.
#pragma once

#include "vhdl_analyser/vif/arena.h"

// The region whose library units are being declared: a design_library node, its has_id the
// entry of the library's logical name. The analysis sets it before it opens a library.
extern vifRef symtab_LibraryRegion;

// Starts an empty table.
void symtab_Create();
// The entry of the name in the region; null when absent.
vifNode symtab_Find(vifRef inRegion, const char *inName);
// The entry of the name in the region, created with an empty declaration slot when absent.
vifNode symtab_EnterName(vifRef inRegion, const char *inName);
// Unlinks the entry from the table; the node stays allocated.
void symtab_Remove(vifNode inEntry);
