// Structural check of a sparse matrix's element lists.
#pragma once

#include <gtest/gtest.h>

#include "sparse/sparse.h"

// Sorted lists, consistent row and column lists, diagonal pointers and element count.
::testing::AssertionResult listsConsistent(const T_SparseMatrix *inMatrix);
