// The design-file and design-unit rules: the parse driver calls sem_ParseDesignFile once per
// design unit with the unit's first token current; it returns on the token after the unit.
#pragma once

void sem_ParseDesignFile();
void sem_ParseDesignUnit();
void sem_ParseLibraryUnit();
void sem_ParsePrimaryUnitName();
void sem_ParseEntityHeader();
void sem_ParseEntityDeclarativePart();
void sem_ParsePackageRest();
void sem_ParsePackageBodyRest();
void sem_ParseConfigurationDeclarativePart();
