// A table of sources for the semantic checks: each is analysed as top.v, and its result and
// message compared.
#pragma once

#include <gtest/gtest.h>

#include "../front_end/parse_fixture.h"

struct CheckCase {
    const char *source;
    int result;
    const char *message; // "top.v(line): text" expected in the output, or null for none
};

class CheckCases : public ParseTest {
protected:
    template <size_t N> void expectCases(const CheckCase (&inCases)[N]) {
        for (const CheckCase &c : inCases) {
            SCOPED_TRACE(c.source);
            T_Parse result = parse(c.source);
            EXPECT_EQ(result.mResult, c.result);
            expectMessage(result, c.message);
        }
    }
};
