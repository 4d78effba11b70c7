/*
 * Runs the whole conversion: checks the arguments, opens the history, reads its header line, then
 * the configuration, and writes the vectors. Trace2VecMain owns the history stream and lends it
 * down the chain, so its position matters: the header must be consumed before the conversion reads
 * on. A failing step reports and returns false, which becomes exit status 1.
 */
#include "tools/trace2vec/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "tools/trace2vec/configuration.h"
#include "tools/trace2vec/report.h"
#include "tools/trace2vec/vectors.h"

namespace {

void programBanner() {
    const char *rule = "----------------------------------------------------------------------\n";
    printf("%s  TRACE2VEC - test vectors from a logic history\n%s", rule, rule);
    printf("  Release %d.%d.%d%s of %s\n\n", 5, 5, 0, "", __DATE__);
}

// The history's first line: three numbers, the third the number of its signals.
bool programHistoryHeader(FILE *ioHistory, const std::string &inPath) {
    std::string line;
    if (!Trace2VecReadLine(ioHistory, line)) {
        Trace2VecError("file '%s' is empty", inPath.c_str());
        return false;
    }
    long numbers[3];
    // Fewer than three numbers or a negative signal count is a fault; text after the third number
    // is ignored. The numbers serve only this check.
    if (sscanf(line.c_str(), "%ld %ld %ld", &numbers[0], &numbers[1], &numbers[2]) != 3 ||
        numbers[2] < 0) {
        Trace2VecError("incorrect his file format\n%s", line.c_str());
        return false;
    }
    return true;
}

// Converts into a file beside the vector file, renamed over it once complete: a run that fails
// leaves no vector file, and an earlier one stays as it was.
bool programWriteVectors(const T_Trace2VecConfiguration &inConfiguration,
                         T_Trace2VecColumns &ioColumns, FILE *ioHistory,
                         const std::string &inPath) {
    // From a successful begin onwards, the replacement must be either abandoned or committed.
    T_FileReplacement vectors;
    if (!platform_BeginReplacement(inPath.c_str(), vectors)) {
        Trace2VecError("Cannot open file '%s' to write", inPath.c_str());
        return false;
    }
    if (!Trace2VecConvert(inConfiguration, ioColumns, ioHistory, vectors.mFile)) {
        platform_AbandonReplacement(vectors);
        // An earlier vector file would pass for this run's.
        unlink(inPath.c_str());
        return false;
    }
    // Only the commit puts the new vectors under the final name, so its failure fails the run
    // although the conversion succeeded.
    if (!platform_CommitReplacement(vectors)) {
        Trace2VecError("unable to write file '%s' (%s)", inPath.c_str(), strerror(errno));
        return false;
    }
    return true;
}

bool programConvert(FILE *ioHistory, const std::string &inConfiguration,
                    const std::string &inHistory, const std::string &inVectors) {
    // Comes first, so a bad history is reported before the configuration is opened.
    if (!programHistoryHeader(ioHistory, inHistory))
        return false;
    FILE *file = Trace2VecOpen(inConfiguration);
    if (file == nullptr) {
        Trace2VecError("file '%s' not found", inConfiguration.c_str());
        return false;
    }
    T_Trace2VecConfiguration configuration;
    T_Trace2VecColumns columns;
    // The columns are built only from a configuration that passed its checks.
    bool configured =
        Trace2VecConfigure(file, configuration) && Trace2VecMakeColumns(configuration, columns);
    // Closed before the result is looked at, so both outcomes release it.
    fclose(file);
    return configured && programWriteVectors(configuration, columns, ioHistory, inVectors);
}

} // namespace

int Trace2VecMain(int inCount, char **inArguments) {
    programBanner();
    // The program's own name counts, so four means three file names: configuration, history,
    // vectors.
    if (inCount != 4) {
        printf("Usage: trace2vec <cfg> <his> <ims>\n");
        return 1;
    }
    FILE *history = Trace2VecOpen(inArguments[2]);
    if (history == nullptr) {
        Trace2VecError("file '%s' not found", inArguments[2]);
        return 1;
    }
    bool done = programConvert(history, inArguments[1], inArguments[2], inArguments[3]);
    fclose(history);
    fflush(stdout);
    return done ? 0 : 1;
}
