#include "kernel/netlist/load.h"

#include <cstdio>

#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/shell/loadreport.h"
#include "kernel/shell/session.h"
#include "kernel/shell/tcl.h"
#include "kernel/solver/runstate.h"
#include "kernel/solver/settings.h"
#include "korva/messages.h"

int32_t gLoadCounter = 0;

// STANDIN: the netlist loader (preprocessing, directive passes, device creation and
// elaboration) is not built yet. Until it is, a load creates the circuit tables, succeeds when
// the netlist can be read, and runs the checks and writes the report trailer as a real load
// does.
int16_t circuit_Load() {
    if (!circuit_CreateTables()) {
        KORVA_Error("There is not enough memory available to continue.\n");
        return 0;
    }
    settings_Reset(1);
    // Without the parser nothing tells that the circuit is purely logic.
    gRunState.mAnalogPart = 1;
    FILE *netlist = fopen(gSession.mNetlist, "r");
    bool usable = netlist != nullptr;
    if (usable)
        fclose(netlist);
    else
        KORVA_Error("unable to open file '%s'\n", gSession.mNetlist);
    usable = usable && circuit_CheckDcConnections();
    if (!usable) {
        KORVA_Message("\n");
        env_ReportVariables();
        report_ReleaseInformation();
        return 0;
    }
    logic_ReportUndrivenSignals();
    KORVA_Message("\n");
    KORVA_Message(nullptr);
    KORVA_Message("Load completed with %d warning(s).\n", gWarningCount);
    report_WarningSummary();
    KORVA_Message(nullptr);
    KORVA_Message("\n");
    report_AnalogSummary();
    report_LogicSummary();
    report_RandomSeed();
    env_ReportVariables();
    report_ReleaseInformation();
    return 1;
}
