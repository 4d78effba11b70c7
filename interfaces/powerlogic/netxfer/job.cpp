// netxfer's start: attach to the running PowerLogic, do the job the command line names on its
// active document, and end.
#include <cstdio>
#include <cstring>

#include "netxfer.h"

namespace {

// False when back-annotation found no results to copy.
bool runJob(T_NetxferRun &ioRun, bool inBackAnnotate, bool &ioBegun) {
    const T_PowerLogic &link = ioRun.mLink;
    // The document is stored in the run first because both jobs read it from there.
    ioRun.mDocument = powerlogic_GetObject(link, ioRun.mApplication, PL_APP_ACTIVE_DOCUMENT);
    if (ioRun.mDocument == 0)
        throw PowerLogicFailure("PowerLogic has no active document");
    powerlogic_Call(link, ioRun.mApplication, PL_APP_BEGIN_JOB);
    // Set once PowerLogic has accepted the start and cleared after the end call, so NetxferMain
    // can tell whether a failure left a job open.
    ioBegun = true;
    bool done = true;
    if (inBackAnnotate) {
        const std::string design = powerlogic_GetText(link, ioRun.mDocument, PL_DOC_FULL_NAME);
        netxfer_ShowStatus(ioRun, "Backannotating " + design);
        done = NetxferBackAnnotate(ioRun);
        netxfer_ShowStatus(ioRun, "Backannotated " + design);
        if (!done)
            fprintf(stderr, "netxfer: no operating-point results in '%s' to back-annotate\n",
                    powerlogic_DesignFile(design, ".opsba").c_str());
    } else {
        netxfer_ShowStatus(ioRun, "Processing cross reference file");
        // A missing file does not stop the job: the message goes to the end of the netlist, and
        // gates without a "KORVA XRF" attribute take the symbol's pin order. The table must be
        // loaded before the writer runs, since it is searched for each semiconductor or subcircuit
        // that lacks the attribute.
        if (!LoadCrossReference(ioRun.mCrossReferences))
            netxfer_AddOnce(ioRun.mErrors, "// Cannot find/open quillet.xrf file.\n");
        netxfer_ShowStatus(ioRun, "Processed cross reference file");
        netxfer_ShowStatus(ioRun, "Netlisting for KORVA...");
        if (!NetxferWriteNetlist(ioRun))
            throw PowerLogicFailure("unable to write the netlist beside the design");
        netxfer_ShowStatus(ioRun, "Netlisting for KORVA done");
    }
    netxfer_ShowProgress(ioRun, 0);
    powerlogic_Call(link, ioRun.mApplication, PL_APP_END_JOB);
    ioBegun = false;
    return done;
}

} // namespace

int NetxferMain(int argc, char **argv) {
    // Just this one argument, spelled exactly so, selects back-annotation; any other command line
    // writes the netlist.
    const bool backAnnotate = argc == 2 && strcmp(argv[1], "backannotate") == 0;
    T_NetxferRun run;
    std::string reason;
    // Nothing is attached when this fails, so the return skips the detach below.
    if (!powerlogic_Attach(run.mLink, reason)) {
        fprintf(stderr, "netxfer: %s\n", reason.c_str());
        return 1;
    }
    bool begun = false;
    int status = 0;
    try {
        // False means no results were found; the job was still ended in order, so only the exit
        // status changes.
        if (!runJob(run, backAnnotate, begun))
            status = 1;
    } catch (const PowerLogicFailure &failure) {
        fprintf(stderr, "netxfer: %s\n", failure.what());
        status = 1;
        // End the job in order as far as PowerLogic still answers.
        try {
            netxfer_ShowProgress(run, 0);
            if (begun)
                powerlogic_Call(run.mLink, run.mApplication, PL_APP_END_JOB);
        } catch (const PowerLogicFailure &) {
        }
    }
    powerlogic_Detach(run.mLink);
    return status;
}
