// The unit browser and the reverse analyser.
#include "vhdl_analyser/semantics_sm/inspect.h"

#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"

bool gBrowserAnotherUnit = false;

void browser_Walk(vifNode inRoot) {
    // STANDIN: the interactive walk through the unit's nodes and lists waits for the
    // inspection tools; the unit's root is shown and the walk ends.
    int kind = static_cast<int>(vif_Word(inRoot, 0));
    session_Print("Root node %s", kind >= 0 && kind < kVifNameCount ? kVifKindNames[kind] : "?");
}

void reverse_UnitToVhdl(const std::string &, const std::string &, FILE *, int, int &outValue) {
    // STANDIN: reverse analysis back to VHDL text waits for the inspection tools; every unit
    // leaves as a failed reverse analysis.
    outValue = 0;
    throw T_FileAbort();
}
