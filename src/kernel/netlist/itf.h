// Analog-to-digital interface devices as the logic kernel hands them driver transactions.
#pragma once

#include <cstdint>

#include "korva/z3av.h"

struct T_InterfaceDevice;
struct T_LogicDriver;

// STANDIN: interface devices are not created yet; these accept every transaction without
// starting an analog output transition.
int16_t itf_VerilogDriverTransaction(double inLogicTime, T_LogicDriver *ioDriver,
                                     const s_Z3AVValue *inValue);
int16_t itf_VhdlDriverTransaction(double inLogicTime, T_LogicDriver *ioDriver,
                                  const s_Z3AVValue *inValue);
