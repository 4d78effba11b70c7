// What the tests of the VHDL run time share: the kernel's clock set by hand, as compiled code
// reads it, the image table, and the messages of an action.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korva/hash.h"
#include "std_standard.hpp"
#include "support/captured.h"

// Sets the kernel's times, delta cycle and solver flag, and puts them back afterwards; gives
// the run time an image table of its own.
class RuntimeTest : public testing::Test {
protected:
    void SetUp() override {
        KORVA_VHDL_SetStatus(0);
        STD::STD_ImageHashTable = KORVA_HashTableAlloc(0, 10240, 1, 0);
        at(0.0, 1);
    }
    void TearDown() override {
        at(0.0, 0);
        KORVA_SimulationAnalogTime = 0.0;
        KORVA_HashTableFree(static_cast<T_HashTable *>(STD::STD_ImageHashTable));
        STD::STD_ImageHashTable = nullptr;
        KORVA_VHDL_SetStatus(0);
    }

    // Logic time (seconds) and delta cycle.
    static void at(double inTime, int32_t inDelta) {
        KORVA_SimulationLogicTime = inTime;
        KORVA_DeltaCycleCount = inDelta;
        KORVA_AnalogSolverActive = 0;
    }
    // The analog solver at work at an analog time.
    static void solving(double inTime) {
        KORVA_SimulationAnalogTime = inTime;
        KORVA_AnalogSolverActive = 1;
    }
};

// The image of an array, as the kernel's displays print it.
template <class A> std::string image(const A &inArray, unsigned long inSize = 256) {
    std::vector<char> buffer(inSize + 1, '#');
    unsigned long count = inArray.GetValue(buffer.data(), inSize);
    EXPECT_EQ(buffer[count], inSize < 2 ? '#' : '\0') << "terminated, unless nothing fits";
    return std::string(buffer.data(), count);
}

// The bounds of an array, and its bounds and image.
template <class A> std::string bounds(const A &inArray) {
    return std::to_string(inArray.LEFT()) + (inArray.ASCENDING() ? " to " : " downto ") +
           std::to_string(inArray.RIGHT());
}
template <class A> std::string described(const A &inArray) {
    return bounds(inArray) + " " + image(inArray);
}

// Index subtypes 1 to 10 and 7 downto 0, as generated range classes are.
struct OneToTen {
    static long LEFT() { return 1; }
    static long RIGHT() { return 10; }
    static bool ASCENDING() { return true; }
};
struct SevenDownToZero {
    static long LEFT() { return 7; }
    static long RIGHT() { return 0; }
    static bool ASCENDING() { return false; }
};

// What the action printed (the run time's messages go to the console without a report file).
template <typename F> std::string messagesOf(F inAction) {
    auto [out, err] = captured(inAction);
    return out + err;
}
