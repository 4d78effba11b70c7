// The full-exclusive flag has no getter: the settings it follows are read from the record.
#include <gtest/gtest.h>

#include "kernel/core/circuit.h"
#include "korva/analyses.h"
#include "support/session.h"

namespace {

TEST(ApiSettings, ExclusiveAtRateZeroIsFullExclusive) {
    struct {
        int16_t exclusive;
        int16_t rate;
        int16_t full;
    } cases[] = {{1, 0, 1}, {1, 5, 0}, {0, 0, 0}};
    setLoadedCircuit("exclusive.cir");
    for (const auto &c : cases) {
        // The 7 is neither of the values the call can give, so a flag left unwritten fails the
        // comparison in each of the cases.
        gCircuit.mOptions.mFullExclusive = 7;
        KORVA_SetExclusiveFlag(c.exclusive, c.rate);
        EXPECT_EQ(gCircuit.mOptions.mFullExclusive, c.full) << c.exclusive << " " << c.rate;
        EXPECT_EQ(gCircuit.mOptions.mExclusivePeriod, c.rate);
    }
    // With no circuit loaded the call must not touch the record: the 7 survives, although the same
    // arguments gave 1 above.
    setLoadedCircuit(nullptr);
    gCircuit.mOptions.mFullExclusive = 7;
    KORVA_SetExclusiveFlag(1, 0);
    EXPECT_EQ(gCircuit.mOptions.mFullExclusive, 7);
    gCircuit.mOptions.mFullExclusive = 0;
}

} // namespace
