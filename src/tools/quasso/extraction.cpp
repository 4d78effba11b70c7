#include "tools/quasso/extraction.h"

#include "tools/quasso/report.h"

bool QuassoExtractionPhase(T_QuassoText &ioCommand) {
    // STANDIN: the .EXTRACTION statements, the waveform reading and the measurements are not
    // built yet; the phase says so and fails, so no later phase works from a stale .ext file.
    QuassoError("extraction is not available in this release of quasso (command file '%s')",
                ioCommand.mName.c_str());
    return false;
}
