/* Calls the analyser's exports as a C caller does; exits 0 when every answer is the expected
   one, else prints the first that is not. Argument: a directory of its own to work in. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "korva/tavik.h"

static int check(int inCondition, const char *inWhat) {
    if (!inCondition)
        fprintf(stderr, "FAILED: %s\n", inWhat);
    return inCondition;
}

int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    const char *directory = argv[1];
    mkdir(directory, 0777);
    char config[4096];
    snprintf(config, sizeof config, "KORVA_CONFIG_DIR=%s/config", directory);
    int ok = check(TAVIK_PutEnv(config) == 1, "PutEnv");
    ok = ok && check(TAVIK_Initialize() == 1, "Initialize");
    ok = ok && check(TAVIK_GetVersion() == 5.5, "GetVersion");
    ok = ok && check(strcmp(TAVIK_GetVersionString(), "TAVIK (release 5.5.0 of Jun 29 2005)") == 0,
                     "GetVersionString");
    ok = ok && check(TAVIK_GetVersionString() == TAVIK_GetVersionString(), "one buffer");
    ok = ok && check(TAVIK_SetLanguageKind("AMS") == 1, "SetLanguageKind AMS");
    ok = ok && check(TAVIK_SetLanguageKind("93E") == 1, "SetLanguageKind 93E");
    ok = ok && check(TAVIK_SetLanguageKind("92") == 0, "SetLanguageKind 92");
    ok = ok && check(TAVIK_SetLibrary(directory, "missing") == 0, "SetLibrary of a missing one");
    ok = ok && check(TAVIK_CreateLibrary(directory, "lib") == 1, "CreateLibrary");
    ok = ok && check(TAVIK_SetLibrary(directory, "lib") == 1, "SetLibrary after CreateLibrary");
    ok = ok && check(TAVIK_CreateLibrary(directory, "other") == 1, "CreateLibrary other");
    char other[4096];
    snprintf(other, sizeof other, "%s/other", directory);
    ok = ok && check(TAVIK_AddReferenceLibrary(directory, "lib", "OTHER", other) == 1,
                     "AddReferenceLibrary");
    ok = ok && check(TAVIK_ListContents(directory, "lib") == 1, "ListContents");
    ok = ok && check(TAVIK_DeleteUnit(directory, "lib", "NOTHERE") == 0, "DeleteUnit missing");
    ok = ok && check(TAVIK_Compile(directory, "lib", "top.vhd") == 0, "Compile is refused");
    ok = ok && check(TAVIK_Finalize() == 1, "Finalize");
    return ok ? 0 : 1;
}
