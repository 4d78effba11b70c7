#include "kernel/solver/analyses.h"

#include "korva/messages.h"

// STANDIN: the multi-run loops are not built yet. Each says so and fails, so that a batch run
// that asks for one ends with a failure.

namespace {

int16_t notAvailable(const char *inAnalysis) {
    KORVA_Error("%s analysis is not available yet\n", inAnalysis);
    return 0;
}

} // namespace

int16_t runs_RunMonteCarlo(int16_t, int16_t) {
    return notAvailable("Monte Carlo");
}
