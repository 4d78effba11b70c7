// Name lookups of the directive readers: an output text as a node pair, and a device instance
// name as its kind and family index.
#pragma once

#include <cstdint>

// A node name, "V(a)" or "V(a, b)" as the indexes of both nodes (b 0 for a single node); 1
// when resolved.
int16_t output_FindNodeOrVoltage(const char *inText, int32_t *outFirst, int32_t *outSecond);
// The kind comes from the first letter, the index from the device-name table; 1 when an
// instance of that name exists (a T name is always taken).
int16_t device_KindFromName(const char *inName, int32_t *outKind, int32_t *outIndex);
