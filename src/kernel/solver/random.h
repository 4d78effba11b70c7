// Seeding of the kernel's one random generator.
#pragma once

#include <cstdint>

// Sets the generator's state; the seed is kept as the load's seed.
void random_SetSeed(uint32_t inSeed);
// Seeds at a circuit load by the run kind in force: plain runs and sweeps take the SEED option
// unless it is 0, Monte Carlo runs always differ, imbalance-location runs repeat, and any other
// kind keeps the previous seed.
void random_SeedForLoad(int32_t inRunMode, int32_t inSeedOption);
