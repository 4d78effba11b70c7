// The kernel services the VHDL analyser calls, for the fuzz targets that drive it: its
// messages go nowhere.
#include <cstdarg>

#include "korva/messages.h"

void KORVA_Message(const char *, ...) {}
void KORVA_Error(const char *, ...) {}
int16_t KORVA_Warning(const char *, ...) {
    return 0;
}
