// Analog-to-digital interface devices as the logic kernel hands them driver transactions.
#pragma once

#include <cstdint>

#include "korva/plugin.h"
#include "korva/z3av.h"

struct T_InterfaceDevice;
struct T_LogicDriver;

// STANDIN: interface devices are not created yet; these accept every transaction without
// starting an analog output transition.
int16_t itf_VerilogDriverTransaction(double inLogicTime, T_LogicDriver *ioDriver,
                                     const s_Z3AVValue *inValue);
int16_t itf_VhdlDriverTransaction(double inLogicTime, T_LogicDriver *ioDriver,
                                  const s_Z3AVValue *inValue);

// STANDIN: interface devices (#48) are not created yet, so relaxation mode finds no mixed
// node to enter into its tables.
int16_t itf_BuildRelaxTable();

// STANDIN: the interface model tables are not built yet; a .MODEL card of type ITF or VHDLITF
// is accepted without a model: these intern its key in the model-key index and return it.
const char *itf_CreateVerilogModel(const char *inScope, const char *inName, const char *inFile,
                                   T_ParamValueArray *ioParams);
const char *itf_CreateVhdlModel(const char *inScope, const char *inName, const char *inFile,
                                T_ParamValueArray *ioParams);

// STANDIN: the strength-level names belong to the Verilog interface models, not built yet.
// The level (0 HIZ, 1 SM1 ... 21 SUX) of a three-character name, compared without case; 1 when
// known.
int16_t itf_StrengthFromName(const char *inName, int16_t *outLevel);

// STANDIN: the mixed-signal interfaces of a load: the Verilog and VHDL interface devices and
// models checked and completed with defaults, then the type and connection checks between the
// analog side and both HDL sides. Each gives 0 after a message; the two model checks only
// warn. Without interface devices every step succeeds.
int16_t itf_CheckVerilogDevices();
int16_t itf_CreateDefaultVerilogModel();
void itf_CheckVerilogModels();
int16_t itf_CreateDefaultVerilogDevices();
int16_t itf_CheckVhdlDevices();
int16_t itf_CreateDefaultVhdlModel();
void itf_CheckVhdlModels();
int16_t itf_CreateDefaultVhdlDevices();
int16_t logic_CheckVhdlVerilogTypes();
int16_t logic_CheckAnalogVhdlVerilog();
