/*
 * Turns a device name into a kind by its first letter and into an index by the circuit's
 * device-name table.
 */
#include "kernel/core/devicekind.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "kernel/core/circuit.h"

int16_t device_KindFromName(const char *inName, int32_t *outKind, int32_t *outIndex) {
    // The two tables run in parallel: 'd' becomes 'D', found at position 1, which gives DEVICE_D.
    constexpr const char *kLetters = "CDEFGHIJKLMQRV";
    constexpr int32_t kKinds[] = {DEVICE_C, DEVICE_D, DEVICE_E, DEVICE_F, DEVICE_G,
                                  DEVICE_H, DEVICE_I, DEVICE_J, DEVICE_K, DEVICE_L,
                                  DEVICE_M, DEVICE_Q, DEVICE_R, DEVICE_V};
    *outKind = 0;
    *outIndex = -1;
    char letter = inName != nullptr
                      ? static_cast<char>(toupper(static_cast<unsigned char>(inName[0])))
                      : '\0';
    // Answered without the table: index 0, and the kind stays 0.
    if (letter == 'T') {
        *outIndex = 0;
        return 1;
    }
    // strchr would find the terminator for '\0' and so give a position past the end of kKinds.
    const char *found = letter != '\0' ? strchr(kLetters, letter) : nullptr;
    if (found == nullptr)
        return 0;
    *outKind = kKinds[found - kLetters];
    if (gCircuit.mDeviceNames == nullptr)
        return 0;
    *outIndex = KORVA_HashGetData(gCircuit.mDeviceNames, "%s", inName);
    return *outIndex != -1 ? 1 : 0;
}
