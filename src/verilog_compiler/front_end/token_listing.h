// The token listing of "mixcomp -E": the design files as the lexer and its preprocessor deliver
// them to the parser, one token text after another.
#pragma once

#include <cstdio>

class V2K_Session;

// Scans the session's queued design files and writes each token's text as written, one blank
// between tokens on a line and a line end where the token's line or file changes. 1 when no
// error was reported on the way.
int V2K_WriteTokens(V2K_Session &ioSession, FILE *outStream);
