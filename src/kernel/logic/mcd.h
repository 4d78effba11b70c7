// Multichannel descriptor files of compiled Verilog code.
#pragma once

// Closes every file opened through a descriptor (at each run's initialisation and at the end
// of a transient).
void mcd_CloseAll();
