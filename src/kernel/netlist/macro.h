// Text macros of netlists and pattern files: DEFINE_MACRO ... END_MACRO defines a macro with
// formal parameters, EXPAND_MACRO replaces a call by the macro's body with the arguments in
// place of the formals, and STRBIN(value, bits) in a call becomes binary digits.
#pragma once

struct T_LineOrigin;

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int32_t kMacroCapacity = 49;

// Defines a macro from its DEFINE_MACRO line and the body lines that follow it in the file up
// to END_MACRO; the file is left after that line. The interned name goes into the buffer when
// one is given (kNetlistWordSize). 1, or 0 after a message.
// With the origin of the reader (or null), the body's lines are counted.
int16_t macro_Define(const char *inLine, FILE *ioFile, int16_t inDollar, char *outName,
                     T_LineOrigin *ioOrigin = nullptr);
// 0-based slot of the macro of that name, -1 when there is none.
int32_t macro_Find(const char *inName);
// Rewrites an EXPAND_MACRO line word by word, each STRBIN call replaced by its digits, into a
// heap buffer that grows as needed. 1, or 0 after a message.
int16_t macro_PrepareCall(const char *inLine, char **ioBuffer, int32_t *ioCapacity);
// Writes the expansion of a prepared call to the file; a macro not defined yet is looked for
// in the macro libraries. 1, or 0 after a message.
int16_t macro_Expand(const char *inCall, FILE *ioOutput);
// The value's lowest bits as '0' and '1' characters, the most significant first.
void macro_FormatBinary(int32_t inValue, int32_t inBits, std::string &outDigits);
void macro_FreeAll();

// Expands the macros of the preprocessed pattern file in place; 1, or 0 after a message naming
// the line of the source (the pattern file it was preprocessed from; else the file itself).
int16_t netlist_ExpandPatternMacros(const char *inPath, int16_t inDollar,
                                    const char *inSource = nullptr);
