// Line readers of netlists, pattern files, libraries and macro bodies. They share the
// netlist's lexical conventions: '*' and '$' comment lines, in-line '$' comments, '+'
// continuation lines, tabs read as blanks and upper-casing. Each grows a caller-owned heap
// buffer (passed by address) 1024 bytes at a time, up to 64 MB; a longer line is reported
// and ends the input as running out of memory does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "korva/files.h"

// A longer logical line is not a netlist's: readers stop instead of growing further, and text
// made from lines (macro calls) is held to the same bound.
constexpr int32_t kNetlistMaximumLineSize = 64 * 1024 * 1024;

// Results of netlist_ReadLine and netlist_ReadLineKeepBreaks: 0 when a line was delivered.
// Running out of memory is not the end of the input: callers must tell the two apart.
enum : int16_t { NETLIST_LINE_READ = 0, NETLIST_LINE_END = 1, NETLIST_LINE_NO_MEMORY = 2 };

// Results of netlist_ReadRawLine, whose sense is the opposite: 1 when a line was delivered.
enum : int16_t { NETLIST_RAW_END = 0, NETLIST_RAW_READ = 1, NETLIST_RAW_NO_MEMORY = -1 };

// Where the statements of a text come from. A reader given an origin counts the physical lines
// it reads and takes the preprocessor's position markers ("`line N \"file\"": the line after
// the marker is line N of that file) as it takes comment lines, so that every statement is
// known by the file and line it starts on, across continuation lines, includes and bodies.
struct T_LineOrigin {
    char mFile[KORVA_PATH_SIZE];     // where the statement last delivered starts
    int32_t mLine;                   // 0 before the first
    char mNextFile[KORVA_PATH_SIZE]; // where the next character to be read stands
    int32_t mNextLine;
};

// An origin at the start of the named file.
void netlist_BeginOrigin(T_LineOrigin *outOrigin, const char *inFile);
// An origin at the offset of the named file, its lines counted from the start (the file
// position is left where it was).
void netlist_BeginOriginAt(T_LineOrigin *outOrigin, const char *inFile, FILE *ioFile,
                           int64_t inOffset);
// The statement last delivered by a reader with an origin, in any text; null before the first.
const T_LineOrigin *netlist_LastStatement();
// Makes the statement the last delivered: what is reported until a reader delivers another.
void netlist_SetLastStatement(const char *inFile, int32_t inLine);
// Writes "       in file 'F' line N" of the statement last delivered (nothing before the first).
void netlist_ReportOrigin();
// Writes the position marker that makes the next line line N of the file.
bool netlist_WriteOrigin(FILE *ioFile, const char *inFile, int32_t inLine);

// Where the next line written to a text comes from when no position marker stands before it.
struct T_OriginTrack {
    std::string mFile;
    int32_t mLine; // 0: a marker is needed
};
// Writes the line of that origin, after a position marker when it does not follow the line
// written before, so that the readers of the text know every line by its file and line.
bool netlist_WriteLineAt(FILE *ioFile, T_OriginTrack &ioTrack, const T_LineOrigin &inOrigin,
                         const char *inLine);

// One logical line: comment and blank lines skipped, '+' continuation lines joined (the '+'
// becomes a blank). With a start offset (>= 0) the reader seeks there first; with an end
// offset (>= 0) reading stops at that file position as at the end of the file.
// With an origin (or null) the lines are counted and position markers taken; a start offset
// then needs the origin of that offset.
int16_t netlist_ReadLine(FILE *ioFile, char **ioLine, int32_t *ioCapacity, int16_t inKeepCase,
                         int16_t inDollar, int64_t inStart, int64_t inEnd,
                         T_LineOrigin *ioOrigin = nullptr);

// One physical line, comment and blank lines skipped; a '+' line is a line of its own.
int16_t netlist_ReadRawLine(FILE *ioFile, char **ioLine, int32_t *ioCapacity, int16_t inKeepCase,
                            int16_t inDollar, T_LineOrigin *ioOrigin = nullptr);

// One line as a pattern-file rewrite copies it: blank lines come back empty, comment lines
// whole, leading blanks and in-line comments kept; '+' continuation lines are joined with
// their line feeds, so that a directive is written back with its line breaks.
int16_t netlist_ReadLineKeepBreaks(FILE *ioFile, char **ioLine, int32_t *ioCapacity,
                                   int16_t inKeepCase, int16_t inDollar);

// The allocator the readers grow their buffers with; tests replace it to exhaust memory.
extern void *(*gLineBufferRealloc)(void *ioBlock, size_t inSize);
