// Small text helpers of the session and the library manager.
#pragma once

#include <cstdint>
#include <string>

std::string text_UpcaseCopy(const char *inText);
// Upper-cases the first word, leaving quoted parts ('"', '%', '\'', '\\') as written.
std::string text_UpcaseUnquoted(const char *inText);
bool text_HasAtMostOneBit(uint32_t inWord);
// Real numbers as VHDL text writes them, in the C locale whatever the process's locale is: the
// number read from the text (decimal, with an exponent; the end after it) and the "%e" image.
double text_ReadReal(const char *inText, const char **outEnd);
std::string text_RealImage(double inValue);
// Just past the VHDL lexeme that starts at the character, never past the end.
const char *text_SkipLexeme(const char *inStart, const char *inEnd);
// The index of the name in the null-terminated table that equals the word, else of the one name
// it is a prefix of; -1 for none, -(n + 1) when it is a prefix of n names.
int lib_MatchName(const char *inWord, const char *const *inTable);
