// VHDL-AMS quantity declarations: free, source and branch quantities.
#pragma once

// The rule, entered at 'quantity'.
void sem_ParseQuantityDecl();
