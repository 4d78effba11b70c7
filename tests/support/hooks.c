/*
 * Keeps a call counter and a space-separated log of the named points reached, in call order, both
 * read back through functions.
 */
#include <string.h>

static int sCount;
static char sRecord[512];

static void record(const char *inPoint) {
    /* The 2 covers the space and the terminating zero; a name that does not fit is dropped whole. */
    if (strlen(sRecord) + strlen(inPoint) + 2 < sizeof sRecord) {
        strcat(sRecord, inPoint);
        strcat(sRecord, " ");
    }
}

void count(void) {
    sCount++;
}

int counted(void) {
    return sCount;
}

const char *recorded(void) {
    return sRecord;
}

void pre_analysis(void) {
    record("pre_analysis");
}

void pre_transient(void) {
    record("pre_transient");
}

void post_transient(void) {
    record("post_transient");
}

void post_analysis(void) {
    record("post_analysis");
}
