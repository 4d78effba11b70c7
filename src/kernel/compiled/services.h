// Services of the behavioural (VORD and analog Z) modules that the load and the analyses call.
#pragma once

#include "kernel/compiled/vord.h"
#include "kernel/compiled/zmodule.h"
