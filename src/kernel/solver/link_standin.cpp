// STANDIN: matrix linking and the right-hand-side solve, until the solver's matrix is built.
// Cells are kept by (row, column) and live for the process; nothing is solved.
#include "korva/devices.h"

#include <array>
#include <map>
#include <utility>

namespace {

std::map<std::pair<int32_t, int32_t>, std::array<double, 2>> sCells;
std::array<double, 2> sGroundCell;

} // namespace

// STANDIN: no sparse matrix yet, and no unknown count to bound the indexes from above.
int16_t KORVA_MakeLinkEntry(double **outCell, int32_t inRow, int32_t inColumn) {
    if (inRow < 0 || inColumn < 0) {
        *outCell = nullptr;
        return 0;
    }
    if (inRow == 0 || inColumn == 0)
        *outCell = sGroundCell.data();
    else
        *outCell = sCells[{inRow, inColumn}].data();
    return 1;
}

// STANDIN: no device loading nor solve yet.
void KORVA_BuildIresAndSolve() {}
