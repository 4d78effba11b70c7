// Device values that a DC sweep (and the set-up dialogs) change: read and written by device
// kind, instance index and field name, with the value each field had before its first change
// kept until it is put back.
#pragma once

#include <cstdint>

// 1 with the present value; 0 when the kind has no such field.
int16_t dcsweep_GetDeviceValue(int32_t inKind, int32_t inIndex, const char *inField,
                               double *outValue);
// 1 with the value saved before the first change, when the value was changed; the out value
// may be null.
int16_t dcsweep_FindDeviceValue(int32_t inKind, int32_t inIndex, const char *inField,
                                double *outValue);
// Sets the value and re-applies the temperature-dependent initialisation it requires.
int16_t dcsweep_SetDeviceValue(int32_t inKind, int32_t inIndex, const char *inField,
                               double inValue);
// Puts the saved value back; 0 when none was saved.
int16_t dcsweep_RestoreDeviceValue(int32_t inKind, int32_t inIndex, const char *inField);
// 1 when every saved value was put back.
int16_t dcsweep_RestoreAll();
