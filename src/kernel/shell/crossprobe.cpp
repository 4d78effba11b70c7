#include "korva/shell.h"

// STANDIN: nets are shown in waveform windows, which arrive with the viewer; until then there is
// no window to show them in.
int16_t KORVA_ShowNet(const char *, int16_t, int16_t) {
    return 0;
}
