// How trace2vec reports: every error on the error stream under a rule line, and the lines that
// the configuration and history readers share.
#pragma once

#include <cstdio>
#include <string>

// The rule line, then "ERROR: " and the formatted message.
void Trace2VecError(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));

// Opens a regular file for reading (a pipe or a device is refused); null when it cannot be.
FILE *Trace2VecOpen(const std::string &inPath);
// One line without its line end (a carriage return before it dropped); false at the end.
bool Trace2VecReadLine(FILE *ioFile, std::string &outLine);
