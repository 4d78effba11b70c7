// The program: command line, banner, the phases in their fixed order and the summary.
#pragma once

// Reads the options of the command line into the run state.
void QuassoParseOptions(int inCount, char **inArguments);
// The whole run; its exit status: 1 when the command line or the command file could not be
// used, when a phase failed or when an error was reported, else 0.
int QuassoMain(int inCount, char **inArguments);
