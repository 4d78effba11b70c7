// The random generator: a 32-bit linear congruential state whose bits 16 to 30 make each draw,
// so that draws run from 0 to 32767 whatever the platform's own rand() does.
#include "kernel/solver/random.h"

#include <cmath>
#include <ctime>

#include "kernel/core/circuit.h"
#include "kernel/solver/montecarlo.h"
#include "korva/random.h"

namespace {

constexpr uint32_t kMultiplier = 214013u;
constexpr uint32_t kIncrement = 2531011u;
constexpr int32_t kRandomMax = 32767;
constexpr double kUniformFactor = 6.103701895199438e-05; // 2 / 32767
constexpr double kRadiusFactor = 3.0517578125e-05;       // 1 / 32768
constexpr double kAngleFactor = 0.00019175345033660654;  // 2 pi / 32767

uint32_t sState = 1;

// The clock plus two draws: with one 15-bit draw the seeds of a Monte Carlo series, each drawn
// from the run before, could take only 32768 values within a second and fell into short cycles
// that repeated the same runs.
uint32_t timeSeed() {
    uint32_t high = static_cast<uint32_t>(KORVA_Random());
    uint32_t low = static_cast<uint32_t>(KORVA_Random());
    return static_cast<uint32_t>(time(nullptr)) + (high << 15 | low);
}

} // namespace

void random_SetSeed(uint32_t inSeed) {
    gCircuit.mRandomSeed = inSeed;
    sState = inSeed;
}

void random_SeedForLoad(int32_t inRunMode, int32_t inSeedOption) {
    switch (inRunMode) {
    case RUNMODE_PLAIN:
    case RUNMODE_SWEEP:
        random_SetSeed(inSeedOption != 0 ? static_cast<uint32_t>(inSeedOption) : timeSeed());
        break;
    case RUNMODE_MONTECARLO:
        random_SetSeed(timeSeed());
        break;
    case RUNMODE_IMBALANCE_ALL:
    case RUNMODE_IMBALANCE_ONLY:
    case RUNMODE_IMBALANCE_EXCEPT:
        random_SetSeed(static_cast<uint32_t>(inSeedOption));
        break;
    default:
        break;
    }
}

uint32_t KORVA_GetRandomSeed(void) {
    return gCircuit.mRandomSeed;
}

int32_t KORVA_GetRandomMax(void) {
    return kRandomMax;
}

int32_t KORVA_Random(void) {
    sState = sState * kMultiplier + kIncrement;
    return static_cast<int32_t>((sState >> 16) & kRandomMax);
}

double KORVA_Uniform(void) {
    return KORVA_Random() * kUniformFactor - 1.0;
}

double KORVA_Gaussian(double inSigma) {
    double radius = sqrt(-2.0 * log(1.0 - KORVA_Random() * kRadiusFactor));
    double angle = KORVA_Random() * kAngleFactor;
    return inSigma * radius * cos(angle);
}

double KORVA_UniformAbs(double inNominal, double inDeviation, int16_t inCount) {
    double worst = 0.0;
    int32_t count = inCount;
    do {
        double draw = KORVA_Uniform();
        if (fabs(draw) > fabs(worst))
            worst = draw;
    } while (--count > 0);
    return inNominal + inDeviation * worst;
}

double KORVA_UniformRel(double inNominal, double inRelativeDeviation, int16_t inCount) {
    return KORVA_UniformAbs(inNominal, inNominal * inRelativeDeviation, inCount);
}

double KORVA_GaussianAbs(double inNominal, double inDeviation, double inDivisor, int16_t inCount) {
    double sigma = inDeviation / inDivisor;
    // No draw could ever be accepted (a divisor of 0, a deviation that is not a number): the
    // loop below would not end.
    if (!std::isfinite(sigma) || !std::isfinite(inDeviation))
        return inNominal;
    double worst = 0.0;
    int32_t count = inCount;
    do {
        double draw = KORVA_Gaussian(sigma);
        if (fabs(draw) <= fabs(inDeviation)) {
            count--;
            if (fabs(draw) > fabs(worst))
                worst = draw;
        }
    } while (count > 0);
    return inNominal + worst;
}

double KORVA_GaussianRel(double inNominal, double inRelativeDeviation, double inDivisor,
                         int16_t inCount) {
    return KORVA_GaussianAbs(inNominal, inNominal * inRelativeDeviation, inDivisor, inCount);
}
