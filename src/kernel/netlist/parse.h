// The netlist parser: one entry (a device line or a directive line, already joined) at a time.
// Parses nest: a directive handler may parse the entries of a library while its own entry is
// still being reduced, each parse working on its own context.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "korva/hash.h"

struct T_SubcktDefinition;

// Parses an entry read from a file (null: none) under an entry label (null: none) into the
// definition being filled (null: the top level). 1 when accepted and every action succeeded.
int16_t netlist_ParseEntry(const char *inFileName, const char *inLabel,
                           T_SubcktDefinition *ioDefinition, const char *inText);
// The same, answering what the entry produced (the name of the model a .MODEL card created),
// or null.
void *netlist_ParseEntryResult(const char *inFileName, const char *inLabel,
                               T_SubcktDefinition *ioDefinition, const char *inText);
// The same, with a pointer that the .LIB handler receives.
int16_t netlist_ParseEntryWithData(const char *inFileName, const char *inLabel,
                                   T_SubcktDefinition *ioDefinition, const char *inText,
                                   void *ioCallerData);

// Push and pop a parse context; netlist_Parse parses the innermost one: 0 accepted, 1 refused.
int16_t netlist_BeginParse(const char *inFileName, const char *inLabel,
                           T_SubcktDefinition *ioDefinition, const char *inText);
void netlist_EndParse();
// Drops the contexts a math error jumped out of, so that the next load starts with none.
void netlist_AbandonParses();
int16_t netlist_Parse();

// Reports the innermost entry as refused, with a detail when the format is given; returns 1.
int16_t netlist_ReportParseError(const char *inFormat, ...) KORVA_PRINTF(1, 2);

// Interns a text in word table 0 (case-insensitive, stored upper-case) or 1 (case kept).
const char *netlist_HashString(int16_t inTable, const char *inFormat, ...) KORVA_PRINTF(2, 3);
T_HashTable *netlist_GetNameTable();

// What the innermost entry was read from, for the library and include handlers.
const char *netlist_GetFileName();
const char *netlist_GetEntryLabel();
// The file and line the innermost entry was read from (the file interned); 0 when not known.
int32_t netlist_CurrentOrigin(const char **outFile);
// File and label of the context at that depth (0 the innermost); 0 beyond the outermost.
int16_t netlist_GetContextSource(int32_t inDepth, const char **outFileName, const char **outLabel);

// Syntax errors counted since the loader last cleared the count.
extern int32_t gParseErrorCount;

// An internal failure of a generated scanner: reported, and the entry being parsed is refused
// (the parse or scanner creation that ran it gives up); the process goes on.
[[noreturn]] void scanner_FatalError(const char *inMessage);
// Runs work that drives a generated scanner: 0 when a scanner failure ended it (reported).
int16_t scanner_Guard(void (*inWork)(void *ioContext), void *ioContext);
