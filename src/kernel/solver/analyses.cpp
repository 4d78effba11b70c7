#include "kernel/solver/analyses.h"

#include "korva/messages.h"

// STANDIN: the solver and its analyses are not built yet. Every analysis says so and fails,
// so that a batch run that asks for one ends with a failure.

namespace {

int16_t notAvailable(const char *inAnalysis) {
    KORVA_Error("%s analysis is not available yet\n", inAnalysis);
    return 0;
}

} // namespace

int16_t analysis_RunOp(int16_t, int16_t) {
    return notAvailable("Operating point");
}
int16_t analysis_RunDc(int16_t) {
    return notAvailable("DC transfer");
}
int16_t analysis_RunPowerup(int16_t) {
    return notAvailable("Power-up");
}
int16_t analysis_RunAc(int16_t) {
    return notAvailable("Small signal");
}
int16_t analysis_RunNoise(int16_t) {
    return notAvailable("Noise");
}
int16_t runs_RunSweep(int16_t) {
    return notAvailable("Sweep");
}
int16_t runs_RunMonteCarlo(int16_t, int16_t) {
    return notAvailable("Monte Carlo");
}
