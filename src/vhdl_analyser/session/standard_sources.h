// The sources of the standard libraries STD and IEEE, built in and written out by createstd.
#pragma once

#include <cstdio>

// Writes each line of the null-terminated table followed by a line end.
void createstd_WriteLines(const char *const *inLines, FILE *inFile);
// Writes package STANDARD in the variant the VHDL'93 and VHDL-AMS switches choose.
void createstd_WriteStandardPackage(FILE *inFile);
// Writes package std_logic_1164 and its body in the variant of the VHDL'93 switch.
void createstd_WriteIeee(FILE *inFile);
// Writes "std.vhd" and then "ieee.vhd" in the current directory, in the variant the analyser's
// VHDL'93 and VHDL-AMS switches choose.
void createstd_Run();
