// Device-kind codes shared by device lines, instances, model entries and output items.
#pragma once

#include <cstdint>

enum T_DeviceKind : int32_t {
    DEVICE_UNKNOWN = 0,
    DEVICE_C = 1,
    DEVICE_D = 2,
    DEVICE_E = 3,
    DEVICE_F = 4,
    DEVICE_G = 5,
    DEVICE_H = 6,
    DEVICE_I = 7,
    DEVICE_J = 8,
    DEVICE_K = 9,
    DEVICE_L = 10,
    DEVICE_M = 11,
    DEVICE_Q = 12,
    DEVICE_R = 13,
    DEVICE_V = 14,
    DEVICE_A = 15,
    DEVICE_N = 16,
    DEVICE_S = 17,
    DEVICE_X = 18,
    DEVICE_Y = 19,
    DEVICE_Z = 20
};
