// The Verilog front end's surroundings for its fuzz targets (fuzz_verilog_world.cpp).
#pragma once

// Thrown by a scanner's fatal error: the program would end with exit code 2, the input ends.
struct T_ScannerFatal {};
