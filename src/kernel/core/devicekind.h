// A device instance name as the kind and family index by which the kernel addresses it.
#pragma once

#include <cstdint>

// The kind comes from the first letter (set even when the name is not found), the index from
// the device-name table; 1 when an instance of that name exists (a T name is always taken).
// Both outputs are always written.
int16_t device_KindFromName(const char *inName, int32_t *outKind, int32_t *outIndex);
