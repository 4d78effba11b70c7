// sfunhost: loads a block library, sizes and types its ports from the command line, and runs it
// in a model simulator's order: sizes, port data types, sample times, start, then at each time
// the next variable hit and the outputs, and terminate. Times step from 0 to the stop time
// through the block's variable hits and the times of the input table's rows. Warnings go to the
// error stream, a block's error ends the run with exit status 1.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hosts/simulink/port_elements.h"
#include "hosts/simulink/sfunhost.h"
#include "platform/files.h"
#include "platform/library.h"
#include "platform/paths.h"

namespace {

// The whole state of one run. The block record inside it holds plain pointers into the options,
// the port lists and the port buffers, and its host data points back at this object, so it must
// not be moved or copied once runHost has filled the record.
struct T_Harness {
    T_HarnessOptions mOptions;
    std::vector<T_HarnessRow> mRows;
    std::vector<T_SfunPort> mPorts[2];
    // One inner vector per port. When the outer vector grows, the inner ones are moved and keep
    // their memory, so the buffer addresses already handed to earlier ports stay valid.
    std::vector<std::vector<double>> mStorage[2]; // the port buffers
    T_SfunBlock mBlock = {};
    const T_SfunCallbacks *mCallbacks = nullptr;
    // True from just before the block's start until its terminate is called. Whoever calls
    // terminate clears it first, so the block is ended once.
    bool mStarted = false;
};

// A model with more ports than this is no model a command line describes.
constexpr int32_t kMaximumPorts = 1 << 20;

// Works only after runHost has set the host data, which it does before the first callback that can
// reach the host's services.
T_Harness &harnessOf(T_SfunBlock *inBlock) {
    return *static_cast<T_Harness *>(inBlock->mHostData);
}

// A second call for the same direction replaces its ports, so entry addresses taken before it no
// longer hold. Nothing else resizes these lists, which keeps the pointer stored in the block valid
// for the run.
int16_t setPortCount(T_SfunBlock *ioBlock, int16_t inDirection, int32_t inCount) {
    if (inCount < 0 || inCount > kMaximumPorts)
        return 0;
    std::vector<T_SfunPort> &ports = harnessOf(ioBlock).mPorts[inDirection];
    ports.assign(static_cast<size_t>(inCount), T_SfunPort{SFUN_DYNAMIC, SFUN_DYNAMIC, 0, nullptr});
    ioBlock->mPortCount[inDirection] = inCount;
    ioBlock->mPorts[inDirection] = ports.data();
    return 1;
}

// The harness knows one block, so another path gives null. The returned text belongs to the
// options, which do not change during the run.
const char *getLineName(T_SfunBlock *inBlock, const char *inBlockPath, int16_t inDirection,
                        int32_t inPort) {
    const T_HarnessOptions &options = harnessOf(inBlock).mOptions;
    if (inBlockPath == nullptr || options.mBlockPath != inBlockPath || inPort < 0 ||
        static_cast<size_t>(inPort) >= options.mPorts[inDirection].size())
        return nullptr;
    return options.mPorts[inDirection][static_cast<size_t>(inPort)].mLine.c_str();
}

void showWarning(T_SfunBlock *, const char *inText) {
    // Standard output is buffered, so it is flushed first to keep the warning behind the lines
    // printed before it when both streams go to the same place.
    fflush(stdout);
    fprintf(stderr, "Warning: %s\n", inText);
}

void print(T_SfunBlock *, const char *inText) {
    printf("%s\n", inText);
}

void showMessageBox(T_SfunBlock *, const char *inCaption, const char *inText) {
    size_t length = strlen(inText);
    // A line end is added only when the text lacks one. The length test comes first because an
    // empty text has no last character to look at.
    printf("%s: %s%s", inCaption, inText, length > 0 && inText[length - 1] == '\n' ? "" : "\n");
}

// Filled by position, so the order must follow T_SfunHostCalls. The warning and print entries have
// the same signature, and swapping them would still compile.
const T_SfunHostCalls kHostCalls = {setPortCount, getLineName, showWarning, print, showMessageBox};

// Returns the exit status, so that runHost and main can report and leave in one statement.
int fail(const std::string &inReason) {
    fflush(stdout);
    fprintf(stderr, "sfunhost: %s\n", inReason.c_str());
    return 1;
}

// After a callback: its error ends the run, with the block's terminate once it has started.
bool blockFailed(T_Harness &ioHarness) {
    T_SfunBlock &block = ioHarness.mBlock;
    if (block.mErrorStatus == nullptr)
        return false;
    // Copied before terminate runs, because the text is the block's only until its next callback,
    // and terminate may overwrite it.
    const std::string error = block.mErrorStatus;
    if (ioHarness.mStarted) {
        ioHarness.mStarted = false;
        ioHarness.mCallbacks->mTerminate(&block);
    }
    fflush(stdout);
    fprintf(stderr, "Error in block '%s': %s\n", block.mPath, error.c_str());
    return true;
}

// Widths and data types the block left to the host come from the command line; those it fixed
// must agree with it.
bool settlePorts(T_Harness &ioHarness, std::string &outReason) {
    T_SfunBlock &block = ioHarness.mBlock;
    for (int16_t direction : {SFUN_INPUT, SFUN_OUTPUT}) {
        const char *word = direction == SFUN_INPUT ? "input" : "output";
        const std::vector<T_HarnessPort> &given = ioHarness.mOptions.mPorts[direction];
        // The check comes before the loop because the loop indexes the command line's ports by the
        // block's port numbers.
        if (static_cast<size_t>(block.mPortCount[direction]) != given.size()) {
            outReason = "the block has " + std::to_string(block.mPortCount[direction]) + " " +
                        word + " ports, the command line describes " + std::to_string(given.size());
            return false;
        }
        for (int32_t port = 0; port < block.mPortCount[direction]; port++) {
            T_SfunPort &entry = block.mPorts[direction][port];
            const T_HarnessPort &wanted = given[static_cast<size_t>(port)];
            const std::string name = std::string(word) + " port " + std::to_string(port);
            if (entry.mWidth == SFUN_DYNAMIC)
                entry.mWidth = wanted.mWidth;
            if (entry.mWidth != wanted.mWidth) {
                outReason = name + " is " + std::to_string(entry.mWidth) + " wide, not " +
                            std::to_string(wanted.mWidth);
                return false;
            }
            // The block settles the type itself: it either stores it in the entry or sets an
            // error. The entry is therefore read again below rather than assumed to hold the
            // wanted type.
            if (entry.mDataType == SFUN_DYNAMIC)
                ioHarness.mCallbacks->mSetPortDataType(&block, direction, port, wanted.mDataType);
            // True here means only that the host has no reason of its own. For a uint32 port,
            // sfun_korva sets its error and leaves the type dynamic; returning now lets the
            // caller's blockFailed show the block's text instead of the mismatch reason below.
            if (block.mErrorStatus != nullptr)
                return true;
            if (entry.mDataType != wanted.mDataType) {
                outReason = name + " does not take data type " + std::to_string(wanted.mDataType);
                return false;
            }
            // A double's room for every element, whatever its type.
            entry.mBuffer = ioHarness.mStorage[direction]
                                .emplace_back(static_cast<size_t>(entry.mWidth), 0.0)
                                .data();
        }
    }
    return true;
}

// Whether a table value is one an element of the type holds as it is (a real within its
// type's range).
bool fitsType(double inValue, int32_t inType) {
    // The value makes a round trip through an element of the type; a double gives room for the
    // widest one.
    double element = 0.0;
    elements_Write(&element, inType, 0, inValue);
    const double stored = elements_Read(&element, inType, 0);
    // Reals may lose precision, so 0.1 passes for a single. What is refused is a finite value that
    // comes back as no finite one; an infinity or NaN given in the table passes.
    if (inType == SFUN_DOUBLE || inType == SFUN_SINGLE)
        return std::isfinite(stored) || !std::isfinite(inValue);
    // Other types must return the exact value: 2.5 or 300 cannot come back from an int8 element,
    // and a NaN fails because it equals nothing.
    return stored == inValue;
}

// Every table value must fit the element it feeds.
bool checkTable(const T_Harness &inHarness, std::string &outReason) {
    const T_SfunBlock &block = inHarness.mBlock;
    for (const T_HarnessRow &row : inHarness.mRows) {
        // The column runs on across the ports: with widths 2 and 3, port 0 takes columns 0 and 1
        // and port 1 takes columns 2 to 4. applyRow counts the same way, and both need rows as
        // long as the sum of the input widths.
        size_t column = 0;
        for (int32_t port = 0; port < block.mPortCount[SFUN_INPUT]; port++) {
            const T_SfunPort &entry = block.mPorts[SFUN_INPUT][port];
            for (int32_t i = 0; i < entry.mWidth; i++, column++)
                if (!fitsType(row.mValues[column], entry.mDataType)) {
                    char value[64];
                    snprintf(value, sizeof value, "%g", row.mValues[column]);
                    outReason = inHarness.mOptions.mTable + ":" + std::to_string(row.mLine) +
                                ": value " + value + " does not fit input port " +
                                std::to_string(port) + " (data type " +
                                std::to_string(entry.mDataType) + ")";
                    return false;
                }
        }
    }
    return true;
}

// The input buffers hold the last table row at or before the time (zeros before the first).
void applyRow(T_Harness &ioHarness, double inTime) {
    const T_HarnessRow *current = nullptr;
    // The scan does not stop at the first match, so of several rows with the same time the last
    // one counts.
    for (const T_HarnessRow &row : ioHarness.mRows)
        if (row.mTime <= inTime)
            current = &row;
    T_SfunBlock &block = ioHarness.mBlock;
    size_t column = 0;
    for (int32_t port = 0; port < block.mPortCount[SFUN_INPUT]; port++) {
        T_SfunPort &entry = block.mPorts[SFUN_INPUT][port];
        for (int32_t i = 0; i < entry.mWidth; i++, column++)
            elements_Write(entry.mBuffer, entry.mDataType, static_cast<size_t>(i),
                           current != nullptr ? current->mValues[column] : 0.0);
    }
}

// The next time after this one: the stop time, or earlier a variable hit or a new table row.
double nextTime(const T_Harness &inHarness, double inTime, bool inVariable) {
    // Starting from the stop time caps the result. At time 1 with stop time 10, a hit at 1.4 and
    // rows at 0, 1.2 and 3, the next time is 1.2. The hit of twice the final time that sfun_korva
    // sets once it has ended gives the stop time.
    double next = inHarness.mOptions.mStopTime;
    if (inVariable)
        next = std::min(next, inHarness.mBlock.mNextHit);
    // Row times do not decrease, so the first row after the present time is the earliest and the
    // search can end there.
    for (const T_HarnessRow &row : inHarness.mRows)
        if (row.mTime > inTime) {
            next = std::min(next, row.mTime);
            break;
        }
    return next;
}

// Quotes a field holding a comma, a quote or a line end and doubles the quotes in it, so that a
// line name cannot split a column or a row.
std::string csvField(const std::string &inText) {
    if (inText.find_first_of(",\"\n") == std::string::npos)
        return inText;
    std::string quoted = "\"";
    for (char c : inText)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

void writeHeading(FILE *ioFile, const T_Harness &inHarness) {
    fputs("t", ioFile);
    const std::vector<T_HarnessPort> &ports = inHarness.mOptions.mPorts[SFUN_OUTPUT];
    for (size_t port = 0; port < ports.size(); port++) {
        // An unnamed port 0 is headed out0, and a port v of width 3 becomes v(0), v(1), v(2). The
        // widths come from the command line here and from the block in writeRow; settlePorts has
        // made them agree, so headings and values line up.
        std::string name =
            ports[port].mLine.empty() ? "out" + std::to_string(port) : ports[port].mLine;
        for (int32_t i = 0; i < ports[port].mWidth; i++)
            fprintf(ioFile, ",%s",
                    csvField(ports[port].mWidth > 1 ? name + "(" + std::to_string(i) + ")" : name)
                        .c_str());
    }
    fputc('\n', ioFile);
}

void writeRow(FILE *ioFile, const T_Harness &inHarness, double inTime) {
    fprintf(ioFile, "%.15g", inTime);
    const T_SfunBlock &block = inHarness.mBlock;
    for (int32_t port = 0; port < block.mPortCount[SFUN_OUTPUT]; port++) {
        const T_SfunPort &entry = block.mPorts[SFUN_OUTPUT][port];
        for (int32_t i = 0; i < entry.mWidth; i++)
            fprintf(ioFile, ",%.15g",
                    elements_Read(entry.mBuffer, entry.mDataType, static_cast<size_t>(i)));
    }
    fputc('\n', ioFile);
}

// The run from time 0 to the stop time; false when the block failed.
bool runBlock(T_Harness &ioHarness, FILE *ioCsv) {
    T_SfunBlock &block = ioHarness.mBlock;
    const T_SfunCallbacks &callbacks = *ioHarness.mCallbacks;
    bool variable = false;
    // The second bound keeps the loop inside the array whatever count the block has set.
    for (int32_t i = 0; i < block.mSampleTimeCount && i < SFUN_MAX_SAMPLE_TIMES; i++)
        variable = variable || block.mSampleTimes[i].mPeriod == SFUN_VARIABLE_SAMPLE_TIME;
    writeHeading(ioCsv, ioHarness);
    double t = 0.0;
    // Each pass sets the time and inputs before calling the block. The variable hit comes before
    // the outputs because sfun_korva applies the inputs there and its outputs callback then skips
    // that step.
    for (;;) {
        block.mTime = t;
        applyRow(ioHarness, t);
        if (variable)
            callbacks.mGetTimeOfNextVarHit(&block);
        if (blockFailed(ioHarness))
            return false;
        callbacks.mOutputs(&block);
        if (blockFailed(ioHarness))
            return false;
        writeRow(ioCsv, ioHarness, t);
        // Tested after the row is written, so the step at which the block asks to stop, and the
        // one at the stop time, still appear in the table. A stop time of 0 gives one row.
        if (block.mStopRequested || t >= ioHarness.mOptions.mStopTime)
            return true;
        double next = nextTime(ioHarness, t, variable);
        // Time must grow at each pass, or the loop would not end: a hit left at 2 when the time is
        // 2 is caught here.
        if (!(next > t)) {
            // Set as the block's own error so that blockFailed prints it and calls terminate; the
            // result returned is therefore false.
            block.mErrorStatus = "the next variable hit is not after the present time";
            return !blockFailed(ioHarness);
        }
        t = next;
    }
}

// Takes the program's name and its folder off the path: root/bin/sfunhost leads to
// root/interfaces/simulink/sfun_korva.so.
std::string defaultLibrary() {
    const std::string program = platform_GetModulePath(nullptr);
    return platform_ParentDir(platform_ParentDir(program)) + "/interfaces/simulink/sfun_korva.so";
}

// Takes the block through its life in the interface's order and returns the exit status. The
// library is not unloaded, as the callback table and the block's error text lie in it.
int runHost(T_Harness &ioHarness) {
    T_HarnessOptions &options = ioHarness.mOptions;
    const std::string library = options.mLibrary.empty() ? defaultLibrary() : options.mLibrary;
    void *handle = platform_LoadLibrary(library.c_str());
    if (handle == nullptr)
        return fail(library + ": " + platform_GetLibraryError());
    auto getCallbacks =
        reinterpret_cast<T_SfunGetCallbacks>(platform_FindSymbol(handle, SFUN_CALLBACKS_ENTRY));
    ioHarness.mCallbacks = getCallbacks != nullptr ? getCallbacks() : nullptr;
    // The release is compared before any callback is used, since the table's layout is known only
    // for this release.
    if (ioHarness.mCallbacks == nullptr || ioHarness.mCallbacks->mRelease != SFUN_INTERFACE_RELEASE)
        return fail(library + " is no block library of this host's release");
    const T_SfunCallbacks &callbacks = *ioHarness.mCallbacks;

    T_SfunBlock &block = ioHarness.mBlock;
    block.mHost = &kHostCalls;
    block.mHostData = &ioHarness;
    block.mPath = options.mBlockPath.c_str();
    block.mParameterCount = static_cast<int32_t>(options.mParameters.size());
    block.mParameters = options.mParameters.data();
    block.mFinalTime = options.mStopTime;

    callbacks.mInitializeSizes(&block);
    if (blockFailed(ioHarness))
        return 1;
    // Must come before the ports are settled: on a differing count sfun_korva returns without
    // making ports or setting an error, and the user would be told of missing ports instead.
    if (block.mExpectedParameterCount != block.mParameterCount)
        return fail("block '" + options.mBlockPath + "' takes " +
                    std::to_string(block.mExpectedParameterCount) + " parameters, " +
                    std::to_string(block.mParameterCount) + " given");
    std::string reason;
    if (!settlePorts(ioHarness, reason))
        return fail(reason);
    if (blockFailed(ioHarness))
        return 1;
    // Summed only now, as a width may be dynamic, that is -1, until settlePorts. Widths 2 and 3
    // ask for five values after the time in each table row.
    size_t inputValues = 0;
    for (int32_t port = 0; port < block.mPortCount[SFUN_INPUT]; port++)
        inputValues += static_cast<size_t>(block.mPorts[SFUN_INPUT][port].mWidth);
    if (!options.mTable.empty() &&
        (!harness_ReadTable(options.mTable, inputValues, ioHarness.mRows, reason) ||
         !checkTable(ioHarness, reason)))
        return fail(reason);
    callbacks.mInitializeSampleTimes(&block);
    if (blockFailed(ioHarness))
        return 1;

    // By its full path: loading a circuit moves into the circuit's folder.
    std::string csvPath;
    T_FileReplacement csv;
    if (!platform_MakeAbsolute(options.mCsv.c_str(), csvPath) ||
        !platform_BeginReplacement(csvPath.c_str(), csv))
        return fail(options.mCsv + ": " + strerror(errno));
    // Set before the call, so that a start that fails is followed by terminate too. sfun_korva has
    // then cleared its pointer slot, and its terminate does nothing.
    ioHarness.mStarted = true;
    callbacks.mStart(&block);
    bool ran = !blockFailed(ioHarness) && runBlock(ioHarness, csv.mFile);
    // Still set only when neither the start nor the run failed; after a failure blockFailed has
    // already called terminate.
    if (ioHarness.mStarted) {
        ioHarness.mStarted = false;
        callbacks.mTerminate(&block);
        // blockFailed stands first so that it is called in any case: an error raised in terminate
        // is shown and makes the exit status 1.
        ran = !blockFailed(ioHarness) && ran;
    }
    // What a failed run computed stays: its rows end where it stopped.
    if (!platform_CommitReplacement(csv))
        return fail(options.mCsv + ": " + strerror(errno));
    return ran ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    // Lives here until the run is over, as the block keeps addresses inside it.
    T_Harness harness;
    std::string reason;
    if (!harness_ParseCommandLine(argc, argv, harness.mOptions, reason)) {
        // The parser also returns false for a lone help word; its text then goes to standard
        // output with status 0 instead of being reported as a failure.
        if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
            fputs(reason.c_str(), stdout);
            return 0;
        }
        return fail(reason);
    }
    return runHost(harness);
}
