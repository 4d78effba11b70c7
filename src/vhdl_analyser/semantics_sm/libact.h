// The library-action layer between the analysis of a design unit and the library manager: the
// units of an opened library as declarations of the library region, units loaded by name, the
// unit about to be defined replacing a stored one, and the unit stored at its end.
#pragma once

#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The design unit being analysed, as the analysis describes it when it begins the unit.
struct T_LibactUnit {
    std::string mName;    // simple name
    std::string mPrimary; // the primary unit's name of a secondary unit
    int mKind = 0;        // unit kind of the library, 0 while no unit is being defined
    vifNode mRoot = kVifNullNode;
    vifNode mDeclaration = kVifNullNode;
    std::string mLibraryName; // the name it is stored under, set when it is declared
    bool mBackupMade = false; // its previous version was copied for the comparison (-j)
};

extern T_LibactUnit gLibactUnit;
// The unit that a recompilation analyses its source for; the file's other units are analysed
// but not stored. Empty outside a recompilation.
extern std::string gLibactRequestedUnit;

// Report callback of an opened library: declares its units in the library region.
void libact_ReportLibraryEntry(const char *inName, const char *inSecond, const char *inKind);
// Declares the unit of the name, when the open library of the region's name holds it (not
// obsolete), as the report callback declares it: the resolver of library regions.
void libact_DeclareOnDemand(SymbolEntry inRegion, const char *inName);
// The unit that the name denotes in the library of the entry: the unit being defined, or the
// unit loaded from that library. Returns its unit record (0 when it cannot be loaded).
vifRef libact_LoadUnitForName(SymbolEntry inLibrary, const char *inName, vifNode &outDeclaration,
                              vifNode &outRoot);
// The analysis begins the current unit: a stored unit of the same name gives way to it.
void libact_DeclareUnit();
// The analysis finished the current unit: stored when it had no error. 1 when a recompilation
// stored its unit.
int libact_EndUnit();
