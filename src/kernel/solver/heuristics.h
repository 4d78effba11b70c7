// The table of the five convergence heuristics of the operating-point Newton loop, bound at
// run time from their plug-in libraries in the installation's lib directory.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

constexpr int16_t kHeuristicsCount = 5;

struct T_HeuristicsRow {
    T_HeuristicsDescriptionFunc mGetDescription;
    T_HeuristicsInitFunc mInit;
    T_HeuristicsFunc mHeuristic;
};

// Loads and binds the libraries the first time; 1 when every row is bound, 0 after an error.
int16_t heuristics_Bind();
// The row of a strategy (T_HeuristicsIndex); null before a successful bind or for a row outside
// the table.
const T_HeuristicsRow *heuristics_GetRow(int16_t inRow);
// The strategy's description, "" when its row is not bound.
const char *heuristics_GetDescription(int16_t inRow);
// Binds the rows to given operations instead of the libraries (tests give their own).
void heuristics_Replace(const T_HeuristicsRow inRows[kHeuristicsCount]);
