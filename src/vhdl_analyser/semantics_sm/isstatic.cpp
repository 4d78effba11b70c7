// Combination of staticness levels.
#include "vhdl_analyser/semantics_sm/isstatic.h"

#include <algorithm>

int isstatic_CombineLevels(std::initializer_list<int> inLevels) {
    int highest = 1;
    bool unresolved = false;
    for (int level : inLevels) {
        if (level == 4)
            return 4;
        unresolved = unresolved || level == 0;
        highest = std::max(highest, level);
    }
    if (!unresolved)
        return highest;
    return highest == 3 ? 3 : 0;
}
