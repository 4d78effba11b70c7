// Reading the command line shared by every kernel entry (its options are core/options.h), and
// the installation it names.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/core/options.h"
#include "korva/shell.h"

// 1 when the line is usable; 0 after the reason has been printed on the console.
int16_t cmdline_Parse(const char *inCommandLine);
// 1 when the last parse stopped because it printed the version or the help it was asked for.
int16_t cmdline_Answered();

// The next word of the line from ioCursor: 1 with the word, 0 at the end of the line.
int16_t cmdline_NextToken(std::string &outWord, const char *&ioCursor);

// The line as received, for the banner.
const char *cmdline_GetText();
