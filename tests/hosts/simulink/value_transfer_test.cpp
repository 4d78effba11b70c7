// The values that cross between the block's ports and the kernel at each time, by the port's
// data type and the kind of its signal, and the checks that refuse values a signal cannot take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "block_host.h"
#include "hosts/simulink/port_elements.h"

namespace {

class ValueTransfer : public BlockHost {
protected:
    void setInput(int32_t inDataType, double inValue) {
        elements_Write(buffer<double>(SFUN_INPUT, 0), inDataType, 0, inValue);
    }
    double output(int32_t inDataType) {
        return elements_Read(buffer<double>(SFUN_OUTPUT, 0), inDataType, 0);
    }
};

// What each kind of signal receives from an input: a source value (2), an integer transaction
// (1) or a real one (0), at the hit's time.
TEST_F(ValueTransfer, InputsReachTheirSignalAsItsKindTakesThem) {
    const struct {
        int32_t mKind;
        int32_t mDataType;
        double mValue;
        double mSent;
        int16_t mSentAs;
    } cases[] = {
        {FIXTURE_ANALOG, SFUN_DOUBLE, -2.5, -2.5, 2},
        {FIXTURE_ANALOG, SFUN_SINGLE, 0.1, static_cast<double>(0.1f), 2},
        {FIXTURE_ANALOG, SFUN_INT16, -300, -300.0, 2},
        {FIXTURE_ANALOG, SFUN_UINT8, 200, 200.0, 2},
        {FIXTURE_ANALOG, SFUN_BOOLEAN, 1, 1.0, 2},
        {1, SFUN_DOUBLE, 1.0, 1.0, 1},
        {1, SFUN_INT8, 0, 0.0, 1},
        {1, SFUN_BOOLEAN, 1, 1.0, 1},
        {3, SFUN_DOUBLE, 1.0, 3.0, 1},
        {3, SFUN_DOUBLE, 0.0, 2.0, 1},
        {3, SFUN_INT8, 1, 3.0, 1},
        {3, SFUN_BOOLEAN, 0, 2.0, 1},
        {4, SFUN_DOUBLE, 3.0, 3.0, 1},
        {4, SFUN_UINT16, 65535, 65535.0, 1},
        {5, SFUN_SINGLE, -7.0, -7.0, 1},
        {5, SFUN_INT32, -123456, -123456.0, 1},
        {6, SFUN_DOUBLE, 2.75, 2.75, 0},
        {6, SFUN_INT8, -3, -3.0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mKind) + " / " + std::to_string(c.mDataType) + " / " +
                     std::to_string(c.mValue));
        mKernel->mSignalCount = 0;
        addSignal("dut.s", c.mKind);
        ASSERT_EQ(start({{"s", 1, c.mDataType}}, {}), "");
        setInput(c.mDataType, c.mValue);
        EXPECT_EQ(step(0.125), "");
        EXPECT_EQ(signal("dut.s").mSentValue, c.mSent);
        EXPECT_EQ(signal("dut.s").mSentAs, c.mSentAs);
        if (c.mSentAs != 2) {
            EXPECT_EQ(signal("dut.s").mSentTime, 0.125);
        }
        terminate();
        mBuffers[SFUN_INPUT].clear();
    }
}

// What an output port holds of each kind's value, by its data type: a Verilog signal reads 1 as
// a one, std_logic its position 3; integer types truncate toward zero within their range.
TEST_F(ValueTransfer, OutputsReadTheirSignalByThePortsType) {
    const struct {
        int32_t mKind;
        int32_t mDataType;
        double mValue;
        double mOutput;
    } cases[] = {
        {FIXTURE_ANALOG, SFUN_DOUBLE, 0.632, 0.632},
        {FIXTURE_ANALOG, SFUN_SINGLE, 0.632, static_cast<double>(0.632f)},
        {FIXTURE_ANALOG, SFUN_INT8, 2.7, 2.0},
        {FIXTURE_ANALOG, SFUN_INT8, -2.7, -2.0},
        {FIXTURE_ANALOG, SFUN_INT8, 300.0, 127.0},
        {FIXTURE_ANALOG, SFUN_UINT8, -1.0, 0.0},
        {FIXTURE_ANALOG, SFUN_INT32, 1e12, 2147483647.0},
        {FIXTURE_ANALOG, SFUN_BOOLEAN, 0.4, 0.0},
        {FIXTURE_ANALOG, SFUN_BOOLEAN, 4.0, 1.0},
        {1, SFUN_DOUBLE, 1, 1.0},
        {1, SFUN_DOUBLE, 3, 0.0},
        {1, SFUN_BOOLEAN, 1, 1.0},
        {1, SFUN_INT8, 0, 0.0},
        {3, SFUN_DOUBLE, 3, 1.0},
        {3, SFUN_DOUBLE, 2, 0.0},
        {3, SFUN_INT16, 3, 1.0},
        {3, SFUN_BOOLEAN, 4, 0.0},
        {4, SFUN_DOUBLE, 5, 5.0},
        {5, SFUN_INT16, -40000, -32768.0},
        {5, SFUN_UINT16, 40000, 40000.0},
        {6, SFUN_DOUBLE, -1.5, -1.5},
        {6, SFUN_INT32, -1.5, -1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mKind) + " / " + std::to_string(c.mDataType) + " / " +
                     std::to_string(c.mValue));
        mKernel->mSignalCount = 0;
        addSignal("dut.s", c.mKind, true, c.mValue);
        ASSERT_EQ(start({}, {{"s", 1, c.mDataType}}), "");
        EXPECT_EQ(step(0.0), "");
        EXPECT_EQ(output(c.mDataType), c.mOutput);
        terminate();
        mBuffers[SFUN_OUTPUT].clear();
    }
}

// Values a signal cannot take stop the run with the port's number and the value; the check for
// a whole number comes before the one for a logic value.
TEST_F(ValueTransfer, ValuesTheSignalCannotTakeStopTheRun) {
    const struct {
        T_TestPort mInput;
        T_TestPort mOutput;
        int32_t mKind;
        double mValue;
        std::string mError;
    } cases[] = {
        {{"s", 1, SFUN_DOUBLE},
         {},
         3,
         0.5,
         "input port0 = 0.500000. Only integer value is allowed"},
        {{"s", 1, SFUN_DOUBLE},
         {},
         3,
         2.0,
         "input port0 = 2.000000. Only logic value (0 or 1) is allowed"},
        {{"s", 1, SFUN_SINGLE},
         {},
         1,
         1.5,
         "input port0 = 1.500000. Only integer value is allowed"},
        {{"s", 1, SFUN_INT8}, {}, 1, -1, "input port0 = -1. Only logic value (0 or 1) is allowed"},
        {{"s", 1, SFUN_INT16}, {}, 3, 2, "input port0 = 2. Only logic value (0 or 1) is allowed"},
        {{"s", 1, SFUN_DOUBLE},
         {},
         5,
         1.5,
         "input port0 = 1.500000. Only integer value is allowed"},
        {{"s", 1, SFUN_DOUBLE},
         {},
         4,
         -0.25,
         "input port0 = -0.250000. Only integer value is allowed"},
        {{"s", 1, SFUN_DOUBLE},
         {},
         5,
         3e9,
         "input port0 = 3000000000.000000. Value out of the integer range"},
        {{"s", 1, SFUN_DOUBLE},
         {},
         FIXTURE_ANALOG,
         NAN,
         "input port0 = nan. Only finite values are allowed"},
        {{"s", 1, SFUN_DOUBLE},
         {},
         6,
         INFINITY,
         "input port0 = inf. Only finite values are allowed"},
        // Fine elsewhere: a real signal takes any real, an integer any whole number.
        {{"s", 1, SFUN_DOUBLE}, {}, 6, 0.5, ""},
        {{"s", 1, SFUN_INT8}, {}, 5, -1, ""},
        {{"s", 1, SFUN_INT8}, {}, 4, 7, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mError);
        mKernel->mSignalCount = 0;
        addSignal("dut.s", c.mKind);
        ASSERT_EQ(start({c.mInput}, {}), "");
        setInput(c.mInput.mDataType, c.mValue);
        EXPECT_EQ(step(0.0), c.mError);
        EXPECT_EQ(mBlock.mStopRequested, !c.mError.empty());
        EXPECT_EQ(signal("dut.s").mSentCount, c.mError.empty() ? 1 : 0);
        mBlock.mStopRequested = 0;
        terminate();
        mBuffers[SFUN_INPUT].clear();
    }
}

// An output's value passes the same checks: a real signal that is not a number cannot be shown.
TEST_F(ValueTransfer, OutputValuesAreCheckedToo) {
    addSignal("dut.r", 6, true, 2.5);
    ASSERT_EQ(start({}, {{"r", 1, SFUN_DOUBLE}}), "");
    EXPECT_EQ(step(0.0), "");
    EXPECT_EQ(buffer<double>(SFUN_OUTPUT, 0)[0], 2.5);
    mKernel->mSignals[0].mValue = NAN;
    EXPECT_EQ(step(0.1), "output port0 = nan. Only finite values are allowed");
    EXPECT_EQ(mBlock.mStopRequested, 1);
}

} // namespace
