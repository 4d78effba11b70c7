// Services of the netlist scanner that other parts of the kernel call.
#pragma once

#include "korva/hash.h"

// The table in which the scanner interns the words of the netlist (upper-cased).
T_HashTable *netlist_GetNameTable();
