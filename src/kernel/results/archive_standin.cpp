// STANDIN: zip archives are not written yet: no archive can be created, so none is ever open.
#include "kernel/results/archive.h"

#include "korva/messages.h"

T_Archive *archive_Create(const char *inPath) {
    KORVA_Warning("unable to create archive '%s'\n", inPath);
    return nullptr;
}

void archive_AddFile(T_Archive *, const char *, const char *, const char *) {}

void archive_Close(T_Archive *) {}
