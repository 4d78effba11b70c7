// STANDIN: these lookups belong to the matrix linking (node pairs of outputs) and to the
// compiled-model interface (device kinds by name), neither built yet; until then they live
// here.
#include "kernel/netlist/lookups.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

#include "kernel/core/circuit.h"

namespace {

int32_t nodeIndex(const std::string &inName) {
    return nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", inName.c_str());
}

} // namespace

// Tries the whole text as a node name first, so a node whose own name looks like "V(x)" wins over
// the voltage notation. Callers must go by the return value: when only one name of a pair
// resolves, the result is 0 although one output already holds a valid index.
int16_t output_FindNodeOrVoltage(const char *inText, int32_t *outFirst, int32_t *outSecond) {
    *outFirst = -1;
    *outSecond = -1;
    if (inText == nullptr)
        return 0;
    int32_t node = nodeIndex(inText);
    if (node >= 0) {
        *outFirst = node;
        *outSecond = 0;
        return 1;
    }
    if (strncasecmp(inText, "V(", 2) != 0)
        return 0;
    // For "V(a, b)" this leaves "a, b)"; the cut at the first ')' gives "a, b", the comma is at 1
    // and the second name starts at 3, past the blank.
    std::string inside = inText + 2;
    size_t close = inside.find(')');
    if (close == std::string::npos)
        return 0;
    inside.resize(close);
    size_t comma = inside.find(',');
    if (comma == std::string::npos) {
        *outFirst = nodeIndex(inside);
        *outSecond = 0;
        return *outFirst >= 0 ? 1 : 0;
    }
    size_t second = inside.find_first_not_of(" \t", comma + 1);
    *outFirst = nodeIndex(inside.substr(0, comma));
    *outSecond = second != std::string::npos ? nodeIndex(inside.substr(second)) : -1;
    return *outFirst >= 0 && *outSecond >= 0 ? 1 : 0;
}

int16_t device_KindFromName(const char *inName, int32_t *outKind, int32_t *outIndex) {
    constexpr const char *kLetters = "CDEFGHIJKLMQRV";
    constexpr int32_t kKinds[] = {DEVICE_C, DEVICE_D, DEVICE_E, DEVICE_F, DEVICE_G,
                                  DEVICE_H, DEVICE_I, DEVICE_J, DEVICE_K, DEVICE_L,
                                  DEVICE_M, DEVICE_Q, DEVICE_R, DEVICE_V};
    *outKind = 0;
    *outIndex = -1;
    char letter = inName != nullptr
                      ? static_cast<char>(toupper(static_cast<unsigned char>(inName[0])))
                      : '\0';
    // T needs no table entry: it succeeds at once with kind 0 and index 0.
    if (letter == 'T') {
        *outIndex = 0;
        return 1;
    }
    // strchr also finds the terminating zero, which would give position 14, one past the end of
    // kKinds, so an empty name must not get here. Letters and kinds pair up by position: 'E' is at
    // 2, as is DEVICE_E.
    const char *found = letter != '\0' ? strchr(kLetters, letter) : nullptr;
    if (found == nullptr)
        return 0;
    *outKind = kKinds[found - kLetters];
    if (gCircuit.mDeviceNames == nullptr)
        return 0;
    *outIndex = KORVA_HashGetData(gCircuit.mDeviceNames, "%s", inName);
    return *outIndex != -1 ? 1 : 0;
}
