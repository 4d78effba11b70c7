// STD.TEXTIO against plain C stdio on the same text: a file of lines of an INTEGER, a REAL with
// three decimals and a TIME in ns, written through WRITE and WRITELINE and read back through
// READLINE and READ, beside fprintf and fgets with strtol and strtod doing the same. The
// difference is what the run time's lines (a new STRING per WRITE, the shared line buffer)
// cost over the C library.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "std_textio.hpp"

namespace {

using namespace STD;

const long kLines = 20000;
const long kRead = 0, kWrite = 1, kRight = 0;

std::string benchFile() {
    return "/tmp/korva_textio_bench_" + std::to_string(getpid()) + ".txt";
}

void writeTextio(const std::string &inPath) {
    TEXTIO_TEXT f(STANDARD_STRING(inPath.c_str()), kWrite);
    const TEXTIO_LINE l;
    for (long i = 0; i < kLines; i++) {
        TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(l, i, kRight, 8);
        TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(l, i * 0.25, kRight, 12, 3);
        TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(l, i * 1e6, kRight, 14, 1e6);
        f.WRITE(l);
    }
}

void BM_TextioWrite(benchmark::State &state) {
    const std::string path = benchFile();
    for (auto _ : state)
        writeTextio(path);
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TextioWrite)->Unit(benchmark::kMillisecond);

void BM_StdioWrite(benchmark::State &state) {
    const std::string path = benchFile();
    for (auto _ : state) {
        FILE *f = fopen(path.c_str(), "w");
        for (long i = 0; i < kLines; i++)
            fprintf(f, "%8ld%12.3f%14s\n", i, i * 0.25, (std::to_string(i) + " ns").c_str());
        fclose(f);
    }
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_StdioWrite)->Unit(benchmark::kMillisecond);

void BM_TextioRead(benchmark::State &state) {
    const std::string path = benchFile();
    writeTextio(path);
    for (auto _ : state) {
        TEXTIO_TEXT f(STANDARD_STRING(path.c_str()), kRead);
        const TEXTIO_LINE l;
        STANDARD_INTEGER integer;
        STANDARD_REAL real;
        STANDARD_TIME time;
        while (!f.ENDFILE()) {
            f.READ(l);
            TEXTIO_READ_LINE_INTEGER(l, integer);
            TEXTIO_READ_LINE_REAL(l, real);
            TEXTIO_READ_LINE_TIME(l, time);
        }
        l.DEALLOCATE();
        benchmark::DoNotOptimize(time.GetValue());
    }
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TextioRead)->Unit(benchmark::kMillisecond);

void BM_StdioRead(benchmark::State &state) {
    const std::string path = benchFile();
    writeTextio(path);
    for (auto _ : state) {
        FILE *f = fopen(path.c_str(), "r");
        char line[256];
        double sum = 0.0;
        while (fgets(line, sizeof line, f) != nullptr) {
            char *end;
            sum += strtol(line, &end, 10);
            sum += strtod(end, &end);
            sum += strtod(end, &end);
        }
        fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_StdioRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
