#include "kernel/compiled/services.h"

// STANDIN: the Verilog compiler is not driven yet: the module file is written and left alone.
int16_t verilog_CompileModuleFile(const char *, const char *) {
    return 1;
}

// STANDIN: the catalogue of compiled units is not built yet: no unit answers.
int16_t hdlunit_InstantiateCatalogued(const char *, const char *, const char *, const char *,
                                      const T_NetlistWord *, int32_t, int32_t, int32_t, int16_t) {
    return 0;
}

// STANDIN: compiled Verilog units are not loaded yet: the instance has no Verilog part.
int16_t hdlunit_InstantiateVerilogDefinition(const char *, const char *, const char *, const char *,
                                             const T_NetlistWord *, int32_t, int32_t, int32_t,
                                             int16_t) {
    return 1;
}

// STANDIN: analog Z modules are not instantiated yet: the line is accepted and creates nothing.
int16_t zmodule_Instantiate(T_SubcktDefinition *, const char *, const T_NetlistWord *, int32_t) {
    return 1;
}

// STANDIN: the Verilog compiler is not driven yet: the fork is written and left alone.
int16_t verilog_CompileAndCatalogue(const char *, const char *) {
    return 1;
}

// STANDIN: no Verilog module is catalogued, so none is elaborated.
int16_t verilog_ElaborateTopModules(const char *, int32_t) {
    return 1;
}

// STANDIN: nothing is catalogued yet.
int16_t catalog_HasUnitMarkedForElaboration(int32_t) {
    return 0;
}

// STANDIN: analog Z modules are not instantiated yet: there is no state to reset.
void zmodule_ResetStates(double) {}

// STANDIN: analog Z modules are not instantiated yet: there is no prototype to check.
int16_t zmodule_CheckPrototypes() {
    return 1;
}
