// What concerns every family at once: their tables' lifetime, the temperature update of their
// instances, and device keys shared by all families.
#include "kernel/core/circuit.h"
#include "kernel/netlist/families.h"
#include "kernel/netlist/sources.h"

void device_InitFamilies() {
    capacitor_Init();
    diode_Init();
    vsource_Init();
    isource_Init();
    jfet_Init();
    inductor_Init();
    coupling_Init();
    mos_Init();
    bjt_Init();
    resistor_Init();
}

void device_FreeFamilies() {
    capacitor_FreeAll();
    diode_FreeAll();
    vsource_FreeAll();
    isource_FreeAll();
    jfet_FreeAll();
    inductor_FreeAll();
    coupling_FreeAll();
    mos_FreeAll();
    bjt_FreeAll();
    resistor_FreeAll();
    sdevice_FreeAll();
}

void device_InitAllInstances(double inKelvin) {
    isource_InitInstances(inKelvin);
    vsource_InitInstances(inKelvin);
    capacitor_InitInstances(inKelvin);
    diode_InitInstances(inKelvin);
    jfet_InitInstances(inKelvin);
    inductor_InitInstances(inKelvin);
    coupling_InitInstances(inKelvin);
    mos_InitInstances(inKelvin);
    bjt_InitInstances(inKelvin);
    resistor_InitInstances(inKelvin);
}

int32_t device_GetIndex(const char *inScope, const char *inName) {
    if (inScope != nullptr)
        return KORVA_HashGetData(gCircuit.mDeviceNames, "%s%c%s", inName,
                                 gCircuit.mOptions.mHierChar, inScope);
    return KORVA_HashGetData(gCircuit.mDeviceNames, "%s", inName);
}
