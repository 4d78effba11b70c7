// Scheduling of driver transactions, variable updates and process wake-ups.
#pragma once

#include "kernel/logic/eventq.h"
#include "kernel/logic/signal.h"

// Removes the driver's pending transactions that a new transaction overrides: every one due
// at or after it, and those inside the rejection window unless they carry its value.
void logic_FilterTransactions(T_LogicDriver *ioDriver, const T_LogicEvent *inNew,
                              double inRejectLimit);
