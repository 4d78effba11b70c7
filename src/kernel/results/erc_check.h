// The check expressions of device rules: parsed once when a rule is prepared, then evaluated
// for every selected device at every check point. A value of 0 means the check is violated.
#pragma once

#include <cstdint>
#include <string>

#include "korva/plugin.h"

// Evaluation clears the flag when a node cannot produce a value; the caller sets it to 1.
class ErcNode {
public:
    virtual ~ErcNode() = default;
    virtual double Evaluate(T_DeviceInstance *inDevice, int32_t inAnalysis, double inX,
                            uint8_t *ioFlag) = 0;
    // Writes the leaf values after a failed evaluation, all on one report line.
    virtual void Print(T_DeviceInstance *inDevice, int32_t inAnalysis, double inX) = 0;
    virtual bool IsLogical() const { return false; }
    virtual const char *GetName() const { return nullptr; }
};

// Operator codes; the device functions share code kErcDeviceFunction.
enum T_ErcCode : int32_t {
    ERC_AND = 0,
    ERC_OR = 1,
    ERC_GT = 2,
    ERC_GE = 3,
    ERC_LT = 4,
    ERC_LE = 5,
    ERC_EQ = 6,
    ERC_NE = 7,
    ERC_PLUS = 8,
    ERC_MINUS = 9,
    ERC_TIMES = 10,
    ERC_DIVIDE = 11,
    ERC_MODULO = 12,
    ERC_POWER = 13,
    ERC_TIME = 14,
    ERC_X = 15,
    ERC_ABS = 16,
    ERC_TANH = 34,
    ERC_MAX = 35,
    ERC_MIN = 36,
    ERC_MOD = 37,
    ERC_VALIF = 38,
};
constexpr int32_t kErcDeviceFunction = 39;
// Device function codes: IA 6 ... VS 37, and IN.
constexpr int32_t kErcInternalFunction = 38;

// The root of a check's tree, or null with one message in the buffer.
ErcNode *erc_ParseCheck(int32_t inDeviceKind, const char *inText, char *outMessage, int32_t inSize);
// The operator code of a function name, kErcDeviceFunction for a device function (its code in
// the out-parameter, else 0), -1 for an unknown name.
int32_t erc_LookupFunction(const char *inName, int32_t *outDeviceFunction);
// The letter of a device kind, "unknown" for a kind without one.
const char *erc_DeviceLetter(int32_t inDeviceKind);
