/* A host program that embeds the simulator: it loads a circuit, computes its operating point
   and reads a node voltage and a device variable through the kernel's published API. */
#include <stdio.h>

#include "korva_api.h"

int main(int argc, char **argv) {
    void *context = KORVA_InitPraxo(0);
    if (context == NULL || argc != 2 || !KORVA_LoadCircuit(argv[1]) ||
        !KORVA_RunMenuCommand("operatingpointrun"))
        return 1;
    double out = 0.0;
    KORVA_GetNodeVoltage(KORVA_GetAnalogNodeIndex("OUT"), &out);
    printf("V(OUT) = %g V\n", out);
    printf("I(D1) = %g A\n", KORVA_GetDiodeInternalVariable(KORVA_GetDiodeIndex("D1"), "ID", 0));
    KORVA_FinalizePraxo(context);
    return 0;
}
