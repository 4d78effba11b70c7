// The kit's message boxes. The tools have no windows: a box is a line "<title>: <text>" on the
// standard error stream. Every box marks the run failed; the tool returns the mark as its exit
// code.
#pragma once

#include <string>

// The running program's file name without its extension.
std::string ProgramName();

// A box with a title of its own.
void ShowMessageBox(const std::string &inTitle, const std::string &inText);
// A warning titled with the program's name.
void ShowError(const std::string &inText);
// A fault of the program itself, titled "<program> Program Error"; returns 1.
int ShowProgramError(const std::string &inText);

// 1 once a box has been shown, else 0.
int RunFailedMark();
