// The passes over the netlist's SPICE fork and the pattern file. Each pass takes only the lines
// it owns, so that sub-circuits, parameters, options and libraries are known before models
// are bound, models before devices are created, and devices before the analysis, output and
// stimulus directives are read. Each returns 1, or 0 at the first failing line.
#pragma once

#include <cstdint>

// Splits the preprocessed netlist into its SPICE, Verilog-AMS and VHDL-AMS forks (".spi",
// ".v", ".vhd" in the output directory); forks at least as new as the netlist are kept. The
// flags tell which forks exist.
int16_t netlist_SplitLanguageForks(const char *inPath, int16_t inDollar, int16_t *outSpice,
                                   int16_t *outVerilog, int16_t *outVhdl);
// .PARAM, .ARCHIVE, .FLAVOR and .LIB; then sub-circuit definitions, the options, .GLOBAL and
// .MAP.
int16_t netlist_FirstPass(const char *inPath, int16_t inDollar);
// .TEMP, .MODEL, .MCMOD, .CONNECT and .VHDL.
int16_t netlist_ReadModelDirectives(const char *inPath, int16_t inDollar);
// The device and instance lines outside sub-circuit definitions.
int16_t netlist_ReadTopLevel(const char *inPath, int16_t inDollar);
// The side files of initial conditions, the stimulus blocks, and every other directive.
int16_t netlist_ReadDirectives(const char *inPath, int16_t inDollar);

// 1 when a trace of the analysis kind's list shows a formula over reference samples, so that
// its window is drawn again once the result files are open.
int16_t trace_ListNeedsRedraw(int32_t inAnalysis);
