// Name lookups of the directive readers: an output text as a node pair.
#pragma once

#include <cstdint>

// A node name, "V(a)" or "V(a, b)" as the indexes of both nodes (b 0 for a single node); 1
// when resolved.
int16_t output_FindNodeOrVoltage(const char *inText, int32_t *outFirst, int32_t *outSecond);
