/* A resistor plug-in built for an older interface release. */
double R_GetVersion(void) {
    return 5.4;
}
