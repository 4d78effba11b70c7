// Services of the behavioural (VORD and analog Z) modules that the netlist reader calls.
#pragma once

#include "kernel/compiled/vord.h"
#include "kernel/compiled/zmodule.h"
