/*
 * Reads the leading number of a text with strtod, multiplies it by the first scale suffix that
 * matches what follows, and returns 0 with a reason, leaving the output value untouched, when no
 * number leads the text.
 */
#include "kernel/core/numbers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

int16_t KORVA_ExtractValue(const char *, const char *inText, double *outValue, char *outReason,
                           int32_t inReasonSize) {
    char *rest = nullptr;
    const double number = inText != nullptr ? strtod(inText, &rest) : 0.0;
    if (inText == nullptr || rest == inText) {
        if (outReason != nullptr && inReasonSize > 0)
            snprintf(outReason, static_cast<size_t>(inReasonSize), "not a number");
        return 0;
    }
    struct T_Suffix {
        const char *mText;
        double mScale;
    };
    // Longer suffixes first: MEG and MIL before M.
    static const T_Suffix kSuffixes[] = {{"MEG", 1e6}, {"MIL", 25.4e-6}, {"F", 1e-15}, {"P", 1e-12},
                                         {"N", 1e-9},  {"U", 1e-6},      {"M", 1e-3},  {"K", 1e3},
                                         {"G", 1e9},   {"T", 1e12}};
    double scale = 1.0;
    for (const T_Suffix &suffix : kSuffixes) {
        // Only the start of the rest is compared, in either case, so 10kOhm matches K and gives 10
        // * 1e3 = 10000.
        if (strncasecmp(rest, suffix.mText, strlen(suffix.mText)) == 0) {
            scale = suffix.mScale;
            break;
        }
    }
    *outValue = number * scale;
    return 1;
}
