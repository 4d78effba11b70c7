/* A resistor plug-in of the right release that lacks most of its mandatory operations. */
#include <stdint.h>

double R_GetVersion(void) {
    return 5.5;
}
int16_t R_GetRevision(void) {
    return 0;
}
void *R_LoadModel(void) {
    return 0;
}
