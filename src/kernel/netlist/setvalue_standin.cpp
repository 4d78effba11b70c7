// STANDIN: the .SETVALUE directive is not read yet, so no entry exists.
#include "korva/devices.h"

// STANDIN: no entries.
int32_t KORVA_GetDotSetValueIndex(const char *) {
    return -1;
}

// STANDIN: no entries.
double KORVA_GetDotSetValue(int32_t) {
    return 0.0;
}
