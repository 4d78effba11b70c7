#include <cstdarg>
#include <cstdio>

#include "korva/messages.h"

// STANDIN: message boxes arrive with the dialog framework; until then every box is printed on
// the console as batch mode prints it and answered with OK.
int32_t KORVA_MessageBox(int32_t, const char *inMessage, ...) {
    char text[2048];
    va_list args;
    va_start(args, inMessage);
    vsnprintf(text, sizeof text, inMessage, args);
    va_end(args);
    printf("Message (%s): %s\n", "KORVA", text);
    return 1;
}
