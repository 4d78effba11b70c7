// The program: command line, banner, configuration, and the vector file written from the
// history.
#pragma once

// The whole run; its exit status: 0 when the vector file was written, else 1.
int Trace2VecMain(int inCount, char **inArguments);
