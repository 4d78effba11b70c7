// The checks of references: the shape of the selects written after a name.
#pragma once

class V2K_PtrArray;

// A part select ([a:b], [a+:w], [a-:w]) may only be the last select of a name: one before
// another select fails the parse (without a message) and gives 0; otherwise, and for no list, 1.
int V2K_CheckSelectRanges(const V2K_PtrArray *inSelects);
