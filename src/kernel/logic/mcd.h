// Multichannel descriptor files of compiled Verilog code.
#pragma once

// Closes every file opened through a descriptor (at each run's initialisation and at the end
// of a transient).
void mcd_CloseAll();

// The standard-output text of compiled Verilog code, and the reports of VHDL code, at time zero
// are held while the run's initialisation may be repeated (operating-point passes run it again
// from the start), so that it appears once: holding starts over at each initialisation, dropping
// what the previous one printed, and the text is written when logic time first advances or the
// analysis ends. At the end of a run a last line without its line end is written too.
void mcd_HoldStandardOutput();
void mcd_ReleaseStandardOutput(bool inEndOfRun);
