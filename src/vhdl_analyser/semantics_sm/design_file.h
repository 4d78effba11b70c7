// The design-unit rule of the semantic analysis, called by the parse driver once per unit.
#pragma once

void sem_ParseDesignFile();
