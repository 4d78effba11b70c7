int Plain(void) {
    return 1;
}

int _Decorated(void) {
    return 2;
}

/* Version texts as model plug-ins give them: with the build date in brackets, and without. */
const char *D_GetVersionString(void) {
    return "Test diode 5.5.0 \t(Dec 17 2026)";
}

const char *T_GetVersionString(void) {
    return "Test block 1.0";
}
