// The reverse analyser.
#include "vhdl_analyser/semantics_sm/inspect.h"

#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"

void reverse_UnitToVhdl(const std::string &, const std::string &, FILE *, int, int &outValue) {
    // STANDIN: reverse analysis back to VHDL text waits for the inspection tools; every unit
    // leaves as a failed reverse analysis.
    outValue = 0;
    throw T_FileAbort();
}
