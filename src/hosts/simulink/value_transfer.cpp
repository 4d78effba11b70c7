// Moves values between the block's port buffers and the kernel at each time: inputs become
// voltage-source values and driver transactions at that time, the kernel runs to it, and node
// voltages and signal values become outputs. The checks the mapping chose guard what crosses.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "hosts/simulink/block.h"

namespace {

bool isRealType(int32_t inDataType) {
    return inDataType == SFUN_DOUBLE || inDataType == SFUN_SINGLE;
}

// An element of an integer-typed buffer at its type's width.
int64_t readInteger(const void *inBuffer, int32_t inDataType, size_t inIndex) {
    switch (inDataType) {
    case SFUN_INT8:
        return static_cast<const int8_t *>(inBuffer)[inIndex];
    case SFUN_INT16:
        return static_cast<const int16_t *>(inBuffer)[inIndex];
    case SFUN_UINT16:
        return static_cast<const uint16_t *>(inBuffer)[inIndex];
    case SFUN_INT32:
        return static_cast<const int32_t *>(inBuffer)[inIndex];
    case SFUN_UINT32:
        return static_cast<const uint32_t *>(inBuffer)[inIndex];
    default: // uint8, boolean
        return static_cast<const uint8_t *>(inBuffer)[inIndex];
    }
}

template <typename T> void storeClamped(void *ioBuffer, size_t inIndex, double inValue) {
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    static_cast<T *>(ioBuffer)[inIndex] =
        static_cast<T>(std::isnan(inValue) ? 0.0 : std::clamp(inValue, low, high));
}

// A value into an integer-typed buffer, truncated toward zero and held to the type's range; a
// boolean is 1 for any value but 0.
void storeInteger(void *ioBuffer, int32_t inDataType, size_t inIndex, double inValue) {
    const double value = std::trunc(inValue);
    switch (inDataType) {
    case SFUN_INT8:
        return storeClamped<int8_t>(ioBuffer, inIndex, value);
    case SFUN_UINT8:
        return storeClamped<uint8_t>(ioBuffer, inIndex, value);
    case SFUN_INT16:
        return storeClamped<int16_t>(ioBuffer, inIndex, value);
    case SFUN_UINT16:
        return storeClamped<uint16_t>(ioBuffer, inIndex, value);
    case SFUN_INT32:
        return storeClamped<int32_t>(ioBuffer, inIndex, value);
    case SFUN_UINT32:
        return storeClamped<uint32_t>(ioBuffer, inIndex, value);
    default: // boolean
        static_cast<uint8_t *>(ioBuffer)[inIndex] = value != 0.0 && !std::isnan(value);
    }
}

// The port's checks on a real value: a finite one, whole when the port asks integers, 0 or 1
// when it asks logic values.
bool checkReal(T_BlockRecord &ioRecord, const T_PortMap &inPort, double inValue) {
    const char *direction = block_DirectionWord(inPort.mDirection);
    if (!std::isfinite(inValue)) {
        block_Error(ioRecord, "%s port%d = %f. Only finite values are allowed", direction,
                    inPort.mPort, inValue);
        return false;
    }
    if (inPort.mIntegerOnly && std::floor(inValue) != inValue) {
        block_Error(ioRecord, "%s port%d = %f. Only integer value is allowed", direction,
                    inPort.mPort, inValue);
        return false;
    }
    if (inPort.mLogicOnly && inValue != 0.0 && inValue != 1.0) {
        block_Error(ioRecord, "%s port%d = %f. Only logic value (0 or 1) is allowed", direction,
                    inPort.mPort, inValue);
        return false;
    }
    return true;
}

bool checkInteger(T_BlockRecord &ioRecord, const T_PortMap &inPort, int64_t inValue) {
    if (inPort.mLogicOnly && inValue != 0 && inValue != 1) {
        block_Error(ioRecord, "%s port%d = %lld. Only logic value (0 or 1) is allowed",
                    block_DirectionWord(inPort.mDirection), inPort.mPort,
                    static_cast<long long>(inValue));
        return false;
    }
    return true;
}

// A value a logic signal takes as an integer: within 32 bits after truncation toward zero.
bool integerValue(T_BlockRecord &ioRecord, const T_PortMap &inPort, double inValue,
                  int32_t *outValue) {
    const double value = std::trunc(inValue);
    if (!(value >= INT32_MIN && value <= INT32_MAX)) {
        block_Error(ioRecord, "%s port%d = %f. Value out of the integer range",
                    block_DirectionWord(inPort.mDirection), inPort.mPort, inValue);
        return false;
    }
    *outValue = static_cast<int32_t>(value);
    return true;
}

// One input element's value to its source or driver at the time.
bool sendInput(T_BlockRecord &ioRecord, const T_PortMap &inPort, const T_PortElement &inElement,
               double inValue, double inTime) {
    const T_KernelEntryTable &kernel = ioRecord.mKernel;
    switch (inPort.mKind) {
    case KIND_ANALOG:
        kernel.mSetVInstanceValue(inElement.mSource, inValue);
        return true;
    case KIND_STD_LOGIC:
        kernel.mScheduleLogicDriverIntegerAbs(inElement.mDriver,
                                              inValue != 0.0 ? kStdLogic1 : kStdLogic0, inTime, 0);
        return true;
    case KIND_REAL:
        kernel.mScheduleLogicDriverRealAbs(inElement.mDriver, inValue, inTime, 0);
        return true;
    case KIND_VERILOG:
    case KIND_ENUMERATED:
    case KIND_INTEGER: {
        int32_t value = 0;
        if (!integerValue(ioRecord, inPort, inValue, &value))
            return false;
        kernel.mScheduleLogicDriverIntegerAbs(inElement.mDriver, value, inTime, 0);
        return true;
    }
    default:
        return false;
    }
}

// One output element's value from the kernel, as the port's type class reads it.
bool readOutput(T_BlockRecord &ioRecord, const T_PortMap &inPort, const T_PortElement &inElement,
                double *outValue) {
    const T_KernelEntryTable &kernel = ioRecord.mKernel;
    switch (inPort.mKind) {
    case KIND_ANALOG:
        *outValue = 0.0;
        kernel.mGetNodeVoltage(inElement.mSignal, outValue);
        return true;
    case KIND_VERILOG:
        *outValue = kernel.mGetLogicSignalInteger(inElement.mSignal) == 1 ? 1.0 : 0.0;
        return true;
    case KIND_STD_LOGIC:
        *outValue = kernel.mGetLogicSignalInteger(inElement.mSignal) == kStdLogic1 ? 1.0 : 0.0;
        return true;
    case KIND_ENUMERATED:
    case KIND_INTEGER: {
        int32_t value = kernel.mGetLogicSignalInteger(inElement.mSignal);
        *outValue = value;
        return checkInteger(ioRecord, inPort, value);
    }
    case KIND_REAL:
        *outValue = kernel.mGetLogicSignalReal(inElement.mSignal);
        return checkReal(ioRecord, inPort, *outValue);
    default:
        return false;
    }
}

} // namespace

bool transfer_InputsAndRun(T_BlockRecord &ioRecord, T_SfunBlock *ioBlock, double inTime) {
    for (const T_PortMap &port : ioRecord.mPorts[SFUN_INPUT]) {
        const void *buffer = ioBlock->mPorts[SFUN_INPUT][port.mPort].mBuffer;
        for (size_t i = 0; i < port.mElements.size(); i++) {
            double value = 0.0;
            if (isRealType(port.mDataType)) {
                value = port.mDataType == SFUN_SINGLE ? static_cast<const float *>(buffer)[i]
                                                      : static_cast<const double *>(buffer)[i];
                if (!checkReal(ioRecord, port, value))
                    return false;
            } else {
                const int64_t integer = readInteger(buffer, port.mDataType, i);
                if (!checkInteger(ioRecord, port, integer))
                    return false;
                value = static_cast<double>(integer);
            }
            if (!sendInput(ioRecord, port, port.mElements[i], value, inTime))
                return false;
        }
    }
    const T_KernelEntryTable &kernel = ioRecord.mKernel;
    const int16_t more = kernel.mSimulationTransientRun(inTime);
    ioRecord.mKernelTime = inTime;
    if (more == 0) {
        kernel.mSimulationTransientEnd();
        ioRecord.mState = STATE_CONTEXT;
        ioBlock->mStopRequested = 1;
    }
    return true;
}

bool transfer_Outputs(T_BlockRecord &ioRecord, T_SfunBlock *ioBlock) {
    for (const T_PortMap &port : ioRecord.mPorts[SFUN_OUTPUT]) {
        void *buffer = ioBlock->mPorts[SFUN_OUTPUT][port.mPort].mBuffer;
        for (size_t i = 0; i < port.mElements.size(); i++) {
            double value = 0.0;
            if (!readOutput(ioRecord, port, port.mElements[i], &value))
                return false;
            if (port.mDataType == SFUN_DOUBLE)
                static_cast<double *>(buffer)[i] = value;
            else if (port.mDataType == SFUN_SINGLE)
                static_cast<float *>(buffer)[i] = static_cast<float>(value);
            else
                storeInteger(buffer, port.mDataType, i, value);
        }
    }
    return true;
}
