// Moves values between the block's port buffers and the kernel at each time: inputs become
// voltage-source values and driver transactions at that time, the kernel runs to it, and node
// voltages and signal values become outputs. The checks the mapping chose guard what crosses.
#include <cmath>
#include <cstring>

#include "hosts/simulink/block.h"
#include "hosts/simulink/port_elements.h"

namespace {

// Carries one time step across the boundary between block and kernel. transfer_InputsAndRun reads
// the elements of the input ports, checks them, sends them to their sources or drivers and then
// runs the kernel to the given time. transfer_Outputs reads the kernel as it stands, so it gives
// the values of a time only after the run to that time. Both stop at the first element that fails,
// and what was transferred before it stays transferred.
bool isRealType(int32_t inDataType) {
    return inDataType == SFUN_DOUBLE || inDataType == SFUN_SINGLE;
}

// The port's checks on a real value: a finite one, whole when the port asks integers, 0 or 1
// when it asks logic values.
bool checkReal(T_BlockRecord &ioRecord, const T_PortMap &inPort, double inValue) {
    const char *direction = block_DirectionWord(inPort.mDirection);
    // This test comes first because infinity equals its own floor and would pass the integer test
    // below.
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
    // There is no test for a whole number here, since the value arrives as an integer. Ports that
    // ask for integers are thus satisfied by their type.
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
    // Truncating before the range test lets 2147483647.9 through as 2147483647, and -3.7 becomes
    // -3. The test is written so that NaN fails it too, which keeps the cast below defined.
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
        // The voltage source takes a bare value with no time, unlike the drivers below, so it has
        // to be set before the run to inTime starts.
        kernel.mSetVInstanceValue(inElement.mSource, inValue);
        return true;
    case KIND_STD_LOGIC:
        // Without the logic check on the port, a value other than 0 counts as 1 here: 0.5 and -2
        // both drive kStdLogic1.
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
        // integerValue has already reported the error, and nothing is scheduled for this element.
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
        // The zero set above stays as the output should the call write nothing. Unlike the real
        // signals below, a voltage is passed on without checkReal.
        kernel.mGetNodeVoltage(inElement.mSignal, outValue);
        return true;
    case KIND_VERILOG:
        *outValue = kernel.mGetLogicSignalInteger(inElement.mSignal) == 1 ? 1.0 : 0.0;
        return true;
    // Of the signal's codes, only kStdLogic1 reads as 1. The others, including those that are
    // neither 0 nor 1, read as 0.
    case KIND_STD_LOGIC:
        *outValue = kernel.mGetLogicSignalInteger(inElement.mSignal) == kStdLogic1 ? 1.0 : 0.0;
        return true;
    case KIND_ENUMERATED:
    case KIND_INTEGER: {
        // A 32-bit integer fits a double exactly, so the conversion loses nothing. The port's
        // logic check is made on the integer itself.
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
        // mPort indexes the block's own port array, and it is also the number that the error
        // messages print.
        const void *buffer = ioBlock->mPorts[SFUN_INPUT][port.mPort].mBuffer;
        for (size_t i = 0; i < port.mElements.size(); i++) {
            const double value = elements_Read(buffer, port.mDataType, i);
            // The port's data type picks the check: double and single values can be fractional or
            // not finite, the others are tested as integers. The check runs before sendInput, so a
            // refused value does not reach the kernel.
            if (isRealType(port.mDataType)
                    ? !checkReal(ioRecord, port, value)
                    : !checkInteger(ioRecord, port, static_cast<int64_t>(value)))
                return false;
            if (!sendInput(ioRecord, port, port.mElements[i], value, inTime))
                return false;
        }
    }
    const T_KernelEntryTable &kernel = ioRecord.mKernel;
    // The run comes after the loop over all ports, so the kernel sees the complete set of inputs
    // for inTime.
    const int16_t more = kernel.mSimulationTransientRun(inTime);
    ioRecord.mKernelTime = inTime;
    // A result of 0 means that the kernel has nothing more to run. The transient is ended, the
    // record goes back to STATE_CONTEXT and the block asks for a stop, but the function still
    // returns true because this is a regular end and not an error.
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
            // The value goes through a local, so an element that fails its check leaves its place
            // in the buffer unchanged. If element 2 fails, elements 0 and 1 already hold new
            // values.
            double value = 0.0;
            if (!readOutput(ioRecord, port, port.mElements[i], &value))
                return false;
            elements_Write(buffer, port.mDataType, i, value);
        }
    }
    return true;
}
