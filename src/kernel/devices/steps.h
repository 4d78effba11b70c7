// Creation and elaboration steps of the device families: each turns a parsed device line of a
// sub-circuit instance (null context: the top level) into a plug-in instance. 1 done, 0 failed.
#pragma once

#include <cstdint>

#include "kernel/netlist/subckt.h"

// Registers the steps below with the netlist reader, by device kind.
void device_RegisterSteps();

int16_t capacitor_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t capacitor_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t diode_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t diode_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t vsource_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t vsource_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t isource_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t isource_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t jfet_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t jfet_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t coupling_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t coupling_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t inductor_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t inductor_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t mos_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t mos_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t bjt_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t bjt_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t resistor_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t resistor_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t sdevice_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t sdevice_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
// A Z line the device grammar read, which is no module call: refused with the Z syntax.
int16_t zline_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t zline_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
