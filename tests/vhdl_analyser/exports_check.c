/* Calls the analyser's exports as a C caller does; exits 0 when every answer is the expected
   one, else prints the first that is not. Argument: a directory of its own to work in. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korva/tavik.h"

/* Hands the condition back so that calls can be chained with &&: after the first failure the
   remaining checks, and the calls inside them, are not evaluated. */
static int check(int inCondition, const char *inWhat) {
    if (!inCondition)
        fprintf(stderr, "FAILED: %s\n", inWhat);
    return inCondition;
}

/* Standard output and error go to the file from now on (inStart) or back to where they went. */
static long quiet(const char *inFile, int inStart) {
    /* Holds the original descriptors between the starting call and the ending one, so the calls
       come in pairs and cannot be nested. */
    static int saved[2];
    /* Buffered text has to leave before the descriptors change. Otherwise earlier output would
       land in the file, or silenced output would escape to the terminal and be missing from the
       size. */
    fflush(stdout);
    fflush(stderr);
    if (inStart) {
        /* Truncation keeps text from an earlier run out of the size returned at the end. */
        int file = open(inFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        saved[0] = dup(1);
        saved[1] = dup(2);
        dup2(file, 1);
        dup2(file, 2);
        close(file);
        return 0;
    }
    dup2(saved[0], 1);
    dup2(saved[1], 2);
    close(saved[0]);
    close(saved[1]);
    struct stat status;
    /* The size tells how much was written meanwhile: 0 means silence, -1 that the file cannot be
       examined. */
    return stat(inFile, &status) == 0 ? (long)status.st_size : -1;
}

static int exists(const char *inDirectory, const char *inName) {
    char path[4096];
    struct stat status;
    snprintf(path, sizeof path, "%s/%s", inDirectory, inName);
    return stat(path, &status) == 0;
}

/* The standard libraries are installed in the directory named, whatever the analysis of their
   sources gives, and the caller's current directory stays. */
static int createStdKeepsTheDirectory(const char *inDirectory) {
    char installed[4096], before[4096], after[4096];
    snprintf(installed, sizeof installed, "%s/standard", inDirectory);
    mkdir(installed, 0777);
    if (getcwd(before, sizeof before) == NULL)
        return 0;
    TAVIK_CreateStdIeee(installed);
    int kept = getcwd(after, sizeof after) != NULL && strcmp(before, after) == 0;
    int written = exists(installed, "std.vhd") && exists(installed, "ieee.vhd") &&
                  exists(installed, "STD/__index") && exists(installed, "IEEE/__index");
    /* This directory is not created, so the call must return 0. The current directory is compared
       again afterwards, because the refusing path has to keep it too. */
    snprintf(installed, sizeof installed, "%s/not-there", inDirectory);
    int refused = TAVIK_CreateStdIeee(installed) == 0;
    kept = kept && getcwd(after, sizeof after) != NULL && strcmp(before, after) == 0;
    return check(kept, "current directory kept") && check(written, "sources and libraries") &&
           check(refused, "a missing directory");
}

int main(int argc, char **argv) {
    /* A missing argument gives 2, distinct from the 1 of a failed check. */
    if (argc < 2)
        return 2;
    const char *directory = argv[1];
    /* The result is ignored, since the directory may exist already. */
    mkdir(directory, 0777);
    char config[4096];
    snprintf(config, sizeof config, "KORVA_CONFIG_DIR=%s/config", directory);
    /* Set ahead of TAVIK_Initialize, so the variable is in place when that runs. */
    int ok = check(TAVIK_PutEnv(config) == 1, "PutEnv");
    char silent[4096];
    snprintf(silent, sizeof silent, "%s/silent", directory);
    quiet(silent, 1);
    /* Both results are stored and checked later: a failure printed by check() now would go into
       the file and spoil the test for silence. */
    int initialized = TAVIK_Initialize();
    int missing = TAVIK_SetLibrary(directory, "missing");
    ok = ok && check(quiet(silent, 0) == 0, "Initialize and SetLibrary say nothing");
    ok = ok && check(initialized == 1, "Initialize");
    ok = ok && check(missing == 0, "SetLibrary of a missing one");
    /* 5.5 has an exact binary form, so comparing with == is sound. */
    ok = ok && check(TAVIK_GetVersion() == 5.5, "GetVersion");
    ok = ok && check(strcmp(TAVIK_GetVersionString(), "TAVIK (release 5.5.0 of Jun 29 2005)") == 0,
                     "GetVersionString");
    /* Compares the pointers, not the texts: both calls must return the same address. */
    ok = ok && check(TAVIK_GetVersionString() == TAVIK_GetVersionString(), "one buffer");
    ok = ok && check(TAVIK_SetLanguageKind("AMS") == 1, "SetLanguageKind AMS");
    ok = ok && check(TAVIK_SetLanguageKind("93E") == 1, "SetLanguageKind 93E");
    ok = ok && check(TAVIK_SetLanguageKind("92") == 0, "SetLanguageKind 92");
    ok = ok && check(TAVIK_CreateLibrary(directory, "lib") == 1, "CreateLibrary");
    /* The library must exist first; the same call gave 0 for a missing one above. */
    ok = ok && check(TAVIK_SetLibrary(directory, "lib") == 1, "SetLibrary after CreateLibrary");
    ok = ok && check(TAVIK_CreateLibrary(directory, "other") == 1, "CreateLibrary other");
    char other[4096];
    snprintf(other, sizeof other, "%s/other", directory);
    ok = ok && check(TAVIK_AddReferenceLibrary(directory, "lib", "OTHER", other) == 1,
                     "AddReferenceLibrary");
    ok = ok && check(TAVIK_ListContents(directory, "lib") == 1, "ListContents");
    ok = ok && check(TAVIK_DeleteUnit(directory, "lib", "NOTHERE") == 0, "DeleteUnit missing");
    ok = ok && check(TAVIK_Compile(directory, "lib", "top.vhd") == 0, "Compile of a missing file");
    ok = ok && check(createStdKeepsTheDirectory(directory), "CreateStdIeee");
    ok = ok && check(TAVIK_Finalize() == 1, "Finalize");
    return ok ? 0 : 1;
}
