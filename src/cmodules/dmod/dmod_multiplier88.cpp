// a x b + c: two signed bytes (pins 0-7 and 8-15) and a signed 16-bit addend (pins 16-31),
// each with its most significant bit first, give a 17-bit result on pins 32 (most significant
// bit) to 48 after the delay in parameter 0. A group with an unknown bit reads as 0.
#include "zddllhdr"

DLL_EXPORT void DMD_GetReleaseString(char *outReleaseString) {
    strcpy(outReleaseString, "gcc_5_5_0");
}

DLL_EXPORT void DMD_GetPrototype(short *outParamNb, short *outPinNb, char *outStringIO,
                                 short inSize) {
    strncpy(outStringIO, "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIOOOOOOOOOOOOOOOOO", inSize);
    *outParamNb = 1;
    *outPinNb = 49;
}

DLL_EXPORT void DMD_Initialize(RKORVAUDG *) {}

DLL_EXPORT void DMD_Compute(RKORVAUDG *inInstance, double) {
    const int32_t a = cudg_gbls(inInstance, 0, 7, 7, 0);
    const int32_t b = cudg_gbls(inInstance, 8, 7, 7, 0);
    const int32_t c = cudg_gbls(inInstance, 16, 15, 15, 0);
    cudg_busevent(inInstance, 32, 16, 16, 0, a * b + c, inInstance->param[0]);
}

DLL_EXPORT void DMD_Finalize(RKORVAUDG *) {}
