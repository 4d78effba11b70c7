// The design-unit rule of the semantic analysis, called by the parse driver once per unit.
#pragma once

// The failure text of constructs the analysis does not handle: source name and line.
extern const char *const kSemRuleNotImplemented;

void sem_ParseDesignFile();
