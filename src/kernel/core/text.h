// Text helpers of the kernel: bounded formatting into callers' buffers and the splitting of
// netlist lines into words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korva/numbers.h"

// Wildcard patterns of names ("*", "?"), compiled once and matched against many names by the
// session's Tcl regular expressions, which the shell registers at start-up. Compiling answers 0
// for a pattern refused or when no matcher is registered; matching 1 or 0 (-1 on an error).
using T_WildcardCompile = int16_t (*)(const char *inPattern, int16_t inAnchored,
                                      int16_t inCaseSensitive);
using T_WildcardMatch = int16_t (*)(const char *inText);
void text_SetWildcardMatcher(T_WildcardCompile inCompile, T_WildcardMatch inMatch);
int16_t text_CompileWildcard(const char *inPattern, int16_t inAnchored, int16_t inCaseSensitive);
int16_t text_MatchWildcard(const char *inText);

// Formats into a caller's buffer of the given size (nothing for a null buffer or a size below 1).
void text_Format(char *outBuffer, int32_t inSize, const char *inFormat, ...) KORVA_PRINTF(3, 4);

constexpr int kNetlistWordSize = 256;
// One slot of a word array: a word of at most 255 characters.
using T_NetlistWord = char[kNetlistWordSize];

// Splits a line at blanks, tabs, carriage returns and line feeds into the caller's word array,
// upper-casing the words unless asked to keep their case. The array is allocated on first use
// (64 slots) and grown by 64 zeroed slots; the caller keeps its capacity and frees it. A
// "`line " marker gives no words. 1, or 0 after an error message.
int16_t netlist_SplitLine(const char *inLine, int16_t inKeepCase, T_NetlistWord **ioWords,
                          int32_t *ioCapacity, int32_t *outCount);
// As netlist_SplitLine, and a bus word NAME[a:b] becomes NAME[a] ... NAME[b].
int16_t netlist_SplitLineExpandBuses(const char *inLine, int16_t inKeepCase,
                                     T_NetlistWord **ioWords, int32_t *ioCapacity,
                                     int32_t *outCount);

// The words of a line as strings: netlist_SplitLine or, with bus expansion,
// netlist_SplitLineExpandBuses. False after the splitter's message.
bool text_SplitWords(const std::string &inLine, bool inExpandBuses, int16_t inKeepCase,
                     std::vector<std::string> &outWords);
// The line with a blank on both sides of each character of inApart and a blank in place of
// each character of inBlank.
std::string text_Spaced(const char *inLine, const char *inApart, const char *inBlank);
// The text with every letter upper-cased.
std::string text_Upper(const std::string &inText);
// The text as it stands between the quotes of a C string literal (a file name in a #line
// marker of generated code): backslashes and quotes escaped, control characters in octal.
std::string text_CLiteral(const std::string &inText);
