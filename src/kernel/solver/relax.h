// Relaxation mode (.RELAX): the circuit check and the structures of the relaxed solve.
#pragma once

#include <cstdint>

// 0 when the circuit is not compatible with relaxation.
int16_t relax_CheckCircuit();
int16_t relax_BuildStructures();
