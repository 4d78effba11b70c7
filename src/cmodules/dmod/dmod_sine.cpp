// A 16-bit sampled sine: on each rising edge of the clock (pin 0), amplitude x sin(2 pi f t)
// as a two's complement word on pins 1 (most significant bit) to 16.
#include "zddllhdr"

DLL_EXPORT void DMD_GetReleaseString(char *outReleaseString) {
    strcpy(outReleaseString, "gcc_5_5_0");
}

DLL_EXPORT void DMD_GetPrototype(short *outParamNb, short *outPinNb, char *outStringIO,
                                 short inSize) {
    strncpy(outStringIO, "IOOOOOOOOOOOOOOOO", inSize);
    *outParamNb = 2;
    *outPinNb = 17;
}

DLL_EXPORT void DMD_Initialize(RKORVAUDG *) {}

DLL_EXPORT void DMD_Compute(RKORVAUDG *inInstance, double simtime) {
    if (!cudg_edge(inInstance, 0, 2, 3))
        return;
    const double y = inInstance->param[0] * sin(6.283185308 * inInstance->param[1] * simtime);
    const double step = 1.0 / 32768.0;
    int32_t code = 0;
    if (y > 1.0 - step)
        code = 32767;
    else if (y < -1.0)
        code = -32768;
    else
        code = static_cast<int16_t>(round(y / step));
    cudg_busevent(inInstance, 1, 15, 15, 0, code, 0.0);
}

DLL_EXPORT void DMD_Finalize(RKORVAUDG *) {}
