// Line readers of netlists, pattern files, libraries and macro bodies. They share the
// netlist's lexical conventions: '*' and '$' comment lines, in-line '$' comments, '+'
// continuation lines, tabs read as blanks and upper-casing. Each grows a caller-owned heap
// buffer (passed by address) 1024 bytes at a time, up to 64 MB; a longer line is reported
// and ends the input as running out of memory does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Results of netlist_ReadLine and netlist_ReadLineKeepBreaks: 0 when a line was delivered.
// Running out of memory is not the end of the input: callers must tell the two apart.
enum : int16_t { NETLIST_LINE_READ = 0, NETLIST_LINE_END = 1, NETLIST_LINE_NO_MEMORY = 2 };

// Results of netlist_ReadRawLine, whose sense is the opposite: 1 when a line was delivered.
enum : int16_t { NETLIST_RAW_END = 0, NETLIST_RAW_READ = 1, NETLIST_RAW_NO_MEMORY = -1 };

// One logical line: comment and blank lines skipped, '+' continuation lines joined (the '+'
// becomes a blank). With a start offset (>= 0) the reader seeks there first; with an end
// offset (>= 0) reading stops at that file position as at the end of the file.
int16_t netlist_ReadLine(FILE *ioFile, char **ioLine, int32_t *ioCapacity, int16_t inKeepCase,
                         int16_t inDollar, int64_t inStart, int64_t inEnd);

// One physical line, comment and blank lines skipped; a '+' line is a line of its own.
int16_t netlist_ReadRawLine(FILE *ioFile, char **ioLine, int32_t *ioCapacity, int16_t inKeepCase,
                            int16_t inDollar);

// One line as a pattern-file rewrite copies it: blank lines come back empty, comment lines
// whole, leading blanks and in-line comments kept; '+' continuation lines are joined with
// their line feeds, so that a directive is written back with its line breaks.
int16_t netlist_ReadLineKeepBreaks(FILE *ioFile, char **ioLine, int32_t *ioCapacity,
                                   int16_t inKeepCase, int16_t inDollar);

// The allocator the readers grow their buffers with; tests replace it to exhaust memory.
extern void *(*gLineBufferRealloc)(void *ioBlock, size_t inSize);
