// The elements of a use-clause name: library or package prefix, unit or item, and the third
// element after library.package; what each makes visible and the use_clause nodes they leave.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// Actions, each called with its element's first token current (EndUseName with the token
// after the second element).
void useelem_AnalyzeUsePrefix();
void useelem_AnalyzeUseUnit();
void useelem_EndUseName();
void useelem_AnalyzeUseItem();

// Makes every declaration of a region visible (a package or library): its single items leave
// the UseItemStack. Nothing when the region is visible already.
void useelem_PushRegion(SymbolEntry inRegion);
// Makes one entry visible, unless its region or the entry itself is visible already.
void useelem_PushItem(SymbolEntry inEntry);
bool useelem_IsUsedRegion(SymbolEntry inRegion);
// A use_clause node at the position, in the current declaration list (and the unit's own list
// when it stands in an entity or package).
vifNode useelem_NewUseClause(vifNode inName, vifNode inLibrary, uint32_t inPosition);
