#include <cstdio>

#include "kernel/shell/vprep.h"
#include "korva/messages.h"

// STANDIN: the preprocessor library is not built yet: the source is copied through unchanged,
// without position markers, and no included file is recorded.
int16_t VPREP_PreProcess(const char *, const char *inSource, const char *inTarget, int16_t,
                         int16_t) {
    FILE *source = fopen(inSource, "rb");
    if (source == nullptr) {
        KORVA_Error("unable to open file '%s'\n", inSource);
        return 0;
    }
    FILE *target = fopen(inTarget, "wb");
    if (target == nullptr) {
        fclose(source);
        KORVA_Error("unable to open output file '%s'\n", inTarget);
        return 0;
    }
    char chunk[4096];
    size_t count;
    bool copied = true;
    while ((count = fread(chunk, 1, sizeof chunk, source)) > 0)
        copied = copied && fwrite(chunk, 1, count, target) == count;
    copied = copied && ferror(source) == 0;
    fclose(source);
    copied = fclose(target) == 0 && copied;
    return copied ? 1 : 0;
}
