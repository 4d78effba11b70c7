// The reporting switch of the library manager and the unit loader.
#include "vhdl_analyser/library/reporting.h"

#include <cstdio>

#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"

// Turns a refusal into either an analyser message or a recorded status, and ends a failed
// operation by a throw.
T_LibReporting gLibReporting;

bool lib_ReportsMessage(int32_t inStatus) {
    if (!gLibReporting.mStatusMode)
        return true;
    gLibReporting.mStatus = inStatus;
    return false;
}

void lib_RaiseFailure(int32_t inStatus, const char *inText, bool inPrintedAlways) {
    // In status mode this call has already stored inStatus when the throw below unwinds.
    if (lib_ReportsMessage(inStatus))
        msg_RaiseFatal(inText);
    if (inPrintedAlways) {
        printf("QELT> %s\n", inText);
        fflush(stdout);
    }
    throw T_RunAbort();
}
