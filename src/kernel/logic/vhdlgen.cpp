/*
 * Answers the kernel's calls into the VHDL generator with fixed results: every step reports
 * success with 1 and both queries report 0. Only VHDL_LoadCircuit can fail, when it is given a
 * VHDL file name, so circuits without a VHDL section pass through.
 */
#include "kernel/logic/vhdlgen.h"

#include "korva/messages.h"

int16_t VHDL_InitializeCircuit(double *, int32_t) {
    return 1;
}

int32_t VHDL_PutEnv(const char *) {
    return 1;
}

int16_t VHDL_InitializeCompiler(const char *, const char *) {
    return 1;
}

int16_t VHDL_LoadCircuit(const char *inNetlist, const char *inVhdlFork, int16_t) {
    if (inVhdlFork == nullptr)
        return 1;
    // Leaving the section out would report a run of another circuit as this one's.
    KORVA_Error("%s: VHDL sections cannot be simulated yet (the VHDL code generator is not "
                "built)\n",
                inNetlist);
    return 0;
}

int16_t VHDL_UseOption(const char *, const char *, const char *, const T_NetlistWord *, int32_t) {
    return 1;
}

int16_t VHDL_Elaborate(int32_t) {
    return 1;
}

int16_t VHDL_HasElaboration() {
    return 0;
}

int16_t VHDL_HasCompiledLibraries() {
    return 0;
}
