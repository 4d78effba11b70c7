#include <gtest/gtest.h>

#include "kernel/core/circuit.h"
#include "kernel/core/devicekind.h"
#include "loaded_circuit.h"

namespace {

class DeviceKindFromName : public LoadedCircuit {};

TEST_F(DeviceKindFromName, KindFromTheFirstLetterIndexFromTheNameTable) {
    addDevice("C12", 4);
    addDevice("V1", 0);
    addDevice("H2", 1);
    addDevice("XSUB", 2);
    addDevice("R%1", 3);
    struct T_Case {
        const char *mName;
        int32_t mKind;
        int32_t mIndex;
        int16_t mResult;
    } cases[] = {
        {"c12", DEVICE_C, 4, 1},  {"C12", DEVICE_C, 4, 1},
        {"R99", DEVICE_R, -1, 0}, // the kind stays set for a name that is not found
        {"V1", DEVICE_V, 0, 1},   {"h2", DEVICE_H, 1, 1},
        {"R%1", DEVICE_R, 3, 1}, // a percent sign is an ordinary character
        {"T5", 0, 0, 1},         // a T name is taken without a lookup
        {"XSUB", 0, -1, 0},      // letters of other devices are not recognised
        {"", 0, -1, 0},           {"1R", 0, -1, 0},
    };
    for (const T_Case &c : cases) {
        int32_t kind = 77;
        int32_t index = 77;
        EXPECT_EQ(device_KindFromName(c.mName, &kind, &index), c.mResult) << c.mName;
        EXPECT_EQ(kind, c.mKind) << c.mName;
        EXPECT_EQ(index, c.mIndex) << c.mName;
    }
}

} // namespace
