// The baseline of the quasso extraction benchmark: writes a large transient master file, or
// reads one through the waveform-file library doing nothing with its rows.
//   korva_waves_pass write <file.tmf> <points>
//   korva_waves_pass read <file.tmf>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "waves/waves.h"

namespace {

int16_t ignoreHeader(int32_t, const char *const *, int32_t, int16_t, void *, char *, int32_t) {
    return 1;
}

int16_t ignorePoint(int32_t, int32_t, double, const double *, const double *, void *, char *,
                    int32_t) {
    return 1;
}

int16_t ignoreEnd(int32_t, int32_t, void *, char *, int32_t) {
    return 1;
}

// A square wave of 1 us period into an RC of 50 ns, one point per nanosecond.
int writeFile(const char *inPath, long inPoints) {
    FILE *stream = fopen(inPath, "wb");
    char error[WAVES_ERROR_SIZE];
    const char *names[] = {"V(IN)", "V(OUT)"};
    if (stream == nullptr || !WAVES_WriteRealHeader(stream, names, 2, error, sizeof error)) {
        fprintf(stderr, "cannot write %s\n", inPath);
        return 1;
    }
    double out = 0.0;
    for (long i = 0; i < inPoints; i++) {
        double in = (i / 500) % 2 == 0 ? 0.0 : 1.0;
        out += (in - out) * (1.0 - exp(-1.0 / 50.0));
        double values[] = {in, out};
        if (!WAVES_WriteRealBody(stream, 2, i * 1e-9, values, error, sizeof error)) {
            fprintf(stderr, "%s\n", error);
            return 1;
        }
    }
    return fclose(stream) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "write") == 0)
        return writeFile(argv[2], atol(argv[3]));
    if (argc != 3 || strcmp(argv[1], "read") != 0) {
        fprintf(stderr, "usage: korva_waves_pass write <file> <points> | read <file>\n");
        return 2;
    }
    char error[WAVES_ERROR_SIZE];
    if (!WAVES_ReadFile(argv[2], ignoreHeader, ignorePoint, ignoreEnd, nullptr, error,
                        sizeof error)) {
        fprintf(stderr, "%s\n", error);
        return 1;
    }
    return 0;
}
