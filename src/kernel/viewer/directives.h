// The trace directives that save a kind's graphs and traces in the circuit's pattern file, so
// that the next load rebuilds the same windows.
#pragma once

#include <cstdint>
#include <string>

// The directive lines of one kind, one per graph in graph order (a graph without traces gives
// an empty line).
void viewer_WriteTraceDirectives(int32_t inKind, std::string &ioText);
// Rewrites the pattern file's trace directives from the graphs of every kind: always with
// inForce, else only when the preference asks for it and a kind changed. 1 when rewritten.
int16_t viewer_UpdatePatternTraces(int16_t inForce);
