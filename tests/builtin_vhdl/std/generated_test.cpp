// A unit in the shape the VHDL generator writes, built as generated units are.
#include <gtest/gtest.h>

#include <string>

#include "std_standard.hpp"
#include "unit/generated_unit.h"

namespace {

TEST(GeneratedUnit, AProcessResumesWhereItWaitedOnItsSignal) {
    ASSERT_EQ(VHDL_MallocDispatcherPack(10), 1);
    std::string word;
    EXPECT_EQ(generatedUnit_Count(5, &word), 3) << "three rising edges of five events";
    EXPECT_EQ(word, "0111");
    VHDL_FreeDispatcherPack();
}

} // namespace
