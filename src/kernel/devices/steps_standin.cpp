#include "kernel/devices/steps.h"

// STANDIN: the device families (instance tables, model binding and the plug-in calls) are not
// built yet: every step accepts its line and creates nothing.

// STANDIN: device families not built yet.
int16_t capacitor_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t capacitor_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t diode_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t diode_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t vsource_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t vsource_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t isource_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t isource_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t jfet_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t jfet_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t coupling_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t coupling_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t inductor_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t inductor_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t mos_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t mos_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t bjt_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t bjt_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t resistor_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t resistor_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t sdevice_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t sdevice_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t itf_CreateVhdlDevice(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t itf_ElaborateVhdlDevice(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t itf_CreateVerilogDevice(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t itf_ElaborateVerilogDevice(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t zline_Create(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: device families not built yet.
int16_t zline_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}
