// Noise helpers of the device-model plug-ins.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// The squared magnitude of the transfer from a unit current between two nodes to the noise
// output, which the noise analysis hands over in ires and jires.
double noise_Transfer(const TRANS_PARAM_BIM *inBim, int32_t inNodeA, int32_t inNodeB);

// An output noise referred to the input through the analysis's gain; 0 outside a noise
// analysis, where there is no gain to divide by.
double noise_InputReferred(double inOutputNoise);

// Whether the transient run asks for noise; none without a circuit.
bool noise_TransientRequested();
