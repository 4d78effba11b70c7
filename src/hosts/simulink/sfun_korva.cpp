// The block's callbacks: its four parameters, its dynamically sized and typed ports, the start
// that loads the kernel and maps the ports, the kernel run kept in step with the model's time
// through the variable hits, the outputs, and the end.
#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "hosts/simulink/block.h"
#include "platform/library.h"
#include "platform/paths.h"

#define SFUN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kParameterCount = 4;
enum { PARAM_NETLIST = 0, PARAM_INPUTS = 1, PARAM_OUTPUTS = 2, PARAM_GRAPHIC = 3 };

// The interface release the banner shows.
constexpr int kInterfaceRelease[3] = {1, 0, 1};

// The error status the host reads: it must outlive the callback that set it and the block's
// record, which a failed start releases.
char sErrorStatus[kBlockTextSize];

T_BlockRecord *blockRecord(T_SfunBlock *inBlock) {
    return static_cast<T_BlockRecord *>(inBlock->mPointerSlot);
}

// A number parameter truncated toward zero; false for a text or a value beyond 32 bits.
bool integerParameter(const T_SfunParameter &inParameter, int32_t *outValue) {
    double value = std::trunc(inParameter.mNumber);
    if (inParameter.mText != nullptr || !(value >= INT32_MIN && value <= INT32_MAX))
        return false;
    *outValue = static_cast<int32_t>(value);
    return true;
}

// A port count parameter: not negative, and a count the host can give.
bool setPortCount(T_SfunBlock *ioBlock, int16_t inDirection, const T_SfunParameter &inParameter,
                  const char *inNegative, const char *inFailed) {
    int32_t count = 0;
    if (!integerParameter(inParameter, &count) || count < 0) {
        block_Fail(ioBlock, "%s", inNegative);
        return false;
    }
    if (!ioBlock->mHost->mSetPortCount(ioBlock, inDirection, count)) {
        block_Fail(ioBlock, "%s", inFailed);
        return false;
    }
    for (int32_t port = 0; port < count; port++) {
        T_SfunPort &entry = ioBlock->mPorts[inDirection][port];
        entry.mWidth = SFUN_DYNAMIC;
        entry.mDataType = SFUN_DYNAMIC;
        entry.mDirectFeedThrough = inDirection == SFUN_INPUT;
    }
    return true;
}

void initializeSizes(T_SfunBlock *ioBlock) {
    ioBlock->mExpectedParameterCount = kParameterCount;
    // The host's own check reports a count that differs.
    if (ioBlock->mParameterCount != kParameterCount)
        return;
    const T_SfunParameter *parameters = ioBlock->mParameters;
    const char *netlist = parameters[PARAM_NETLIST].mText;
    if (netlist == nullptr) {
        block_Fail(ioBlock, "%s", "Netlist file parameter does not match. It must be a file name");
        return;
    }
    struct stat status = {};
    if (stat(netlist, &status) != 0 || !S_ISREG(status.st_mode)) {
        block_Fail(ioBlock, "The netlist file (%s) not found", netlist);
        return;
    }
    if (!setPortCount(ioBlock, SFUN_INPUT, parameters[PARAM_INPUTS],
                      "Number of inputs value must be positive", "Number of inputs failed") ||
        !setPortCount(ioBlock, SFUN_OUTPUT, parameters[PARAM_OUTPUTS],
                      "Number of outputs must be positive", "Number of outputs failed"))
        return;
    ioBlock->mSampleTimeCount = 2;
    ioBlock->mPointerSlotCount = 1;
}

void setPortDataType(T_SfunBlock *ioBlock, int16_t inDirection, int32_t inPort,
                     int32_t inDataType) {
    if (inDataType == SFUN_UINT32) {
        block_Fail(ioBlock, "%s", "unit32 port type not supported");
        return;
    }
    if ((inDirection == SFUN_INPUT || inDirection == SFUN_OUTPUT) && inPort >= 0 &&
        inPort < ioBlock->mPortCount[inDirection])
        ioBlock->mPorts[inDirection][inPort].mDataType = inDataType;
}

void initializeSampleTimes(T_SfunBlock *ioBlock) {
    ioBlock->mSampleTimes[0] = {SFUN_VARIABLE_SAMPLE_TIME, 0.0};
    ioBlock->mSampleTimes[1] = {SFUN_CONTINUOUS_SAMPLE_TIME, SFUN_FIXED_IN_MINOR_STEP_OFFSET};
}

void printBanner(T_SfunBlock *ioBlock) {
    const std::string rule(65, '-');
    char release[64];
    snprintf(release, sizeof release, "- Simulink interface %d.%d.%d %s", kInterfaceRelease[0],
             kInterfaceRelease[1], kInterfaceRelease[2], "");
    const char *const lines[] = {rule.c_str(), "- KORVA mixed-signal simulation kernel", release,
                                 rule.c_str()};
    for (const char *line : lines)
        ioBlock->mHost->mPrint(ioBlock, line);
}

// The installation the block belongs to: its own file's path cut at the folder named
// "interfaces" that holds it (the last one, so that an installation may itself lie below a
// folder of that name); false when it lies below none.
bool installationRoot(std::string *outRoot) {
    std::string own;
    if (!platform_MakeAbsolute(platform_GetOwnModulePath().c_str(), own))
        return false;
    size_t at = own.rfind("/interfaces/");
    if (at == std::string::npos)
        return false;
    *outRoot = own.substr(0, at);
    return true;
}

// The start's steps after the record exists; false after the error.
bool startKernel(T_BlockRecord &ioRecord, T_SfunBlock *ioBlock) {
    const T_SfunParameter *parameters = ioBlock->mParameters;
    if (ioBlock->mParameterCount != kParameterCount || parameters[PARAM_NETLIST].mText == nullptr) {
        block_Error(ioRecord, "mxGetString error");
        return false;
    }
    std::string netlist;
    if (!platform_MakeAbsolute(parameters[PARAM_NETLIST].mText, netlist)) {
        block_Error(ioRecord, "Memory allocation error while parsing parameters");
        return false;
    }
    // The kernel takes a netlist path of at most this many characters.
    if (netlist.size() >= KORVA_PATH_SIZE) {
        block_Error(ioRecord, "The netlist path (%s) is too long", netlist.c_str());
        return false;
    }
    int32_t graphic = -1;
    if (!integerParameter(parameters[PARAM_GRAPHIC], &graphic) || (graphic != 0 && graphic != 1)) {
        block_Error(ioRecord, "Enable graphic parameter mismatch. Boolean value expected");
        return false;
    }
    std::string root;
    if (!installationRoot(&root)) {
        block_Error(ioRecord, "Enable to find sfun_korva.so");
        return false;
    }
    if (!kernel_Start(ioRecord, root, netlist, static_cast<int16_t>(graphic), ioBlock->mFinalTime))
        return false;
    for (int16_t direction : {SFUN_INPUT, SFUN_OUTPUT}) {
        std::vector<std::string> names = ports_ReadNames(ioBlock, ioRecord.mPath, direction);
        const int32_t count = ioBlock->mPortCount[direction];
        std::vector<T_PortMap> &ports = ioRecord.mPorts[direction];
        try {
            ports.resize(static_cast<size_t>(count));
        } catch (const std::bad_alloc &) {
            block_Error(ioRecord, "Memory allocation failed during %s port allocation",
                        block_DirectionWord(direction));
            return false;
        }
        for (int32_t port = 0; port < count; port++) {
            T_PortMap &map = ports[static_cast<size_t>(port)];
            map.mDirection = direction;
            map.mPort = port;
            map.mWidth = ioBlock->mPorts[direction][port].mWidth;
            map.mDataType = ioBlock->mPorts[direction][port].mDataType;
            if (!ports_Map(ioRecord, map, names[static_cast<size_t>(port)]))
                return false;
        }
    }
    return true;
}

// The end of the block, after its run or a failed start: the warnings not shown yet, the
// kernel's end, the record.
void endBlock(T_BlockRecord *ioRecord, T_SfunBlock *ioBlock) {
    try {
        block_ShowWarnings(*ioRecord, ioBlock);
    } catch (const std::bad_alloc &) {
        // The kernel must end all the same.
    }
    kernel_End(*ioRecord, ioBlock);
    delete ioRecord;
    ioBlock->mPointerSlot = nullptr;
}

void start(T_SfunBlock *ioBlock) {
    printBanner(ioBlock);
    auto *record = new (std::nothrow) T_BlockRecord;
    if (record == nullptr) {
        block_Fail(ioBlock, "%s", "Memory allocation failed during parsing parameters");
        return;
    }
    ioBlock->mPointerSlot = record;
    bool started = false;
    try {
        // Warnings name the block from the start on.
        if (ioBlock->mPath != nullptr)
            record->mPath.assign(ioBlock->mPath, strnlen(ioBlock->mPath, kBlockTextSize - 1));
        started = startKernel(*record, ioBlock);
    } catch (const std::bad_alloc &) {
        block_Error(*record, "Memory allocation failed during parsing parameters");
    }
    if (started)
        return;
    block_Fail(ioBlock, "%s", record->mErrorText);
    endBlock(record, ioBlock);
}

// Inputs in, the kernel run to the time; a failure ends the model's run with the error.
bool applyInputs(T_BlockRecord &ioRecord, T_SfunBlock *ioBlock, double inTime) {
    if (ioRecord.mState != STATE_RUNNING || transfer_InputsAndRun(ioRecord, ioBlock, inTime))
        return true;
    block_Fail(ioBlock, "%s", ioRecord.mErrorText);
    ioBlock->mStopRequested = 1;
    return false;
}

void getTimeOfNextVarHit(T_SfunBlock *ioBlock) {
    T_BlockRecord *record = blockRecord(ioBlock);
    if (record == nullptr)
        return;
    const double t = ioBlock->mTime;
    if (ioBlock->mStopRequested) {
        ioBlock->mNextHit = 2.0 * ioBlock->mFinalTime;
        return;
    }
    if (!applyInputs(*record, ioBlock, t))
        return;
    record->mInputsApplied = true;
    // A run that reached its end has no next point: the model stops at this hit.
    if (record->mState != STATE_RUNNING) {
        ioBlock->mNextHit = 2.0 * ioBlock->mFinalTime;
        return;
    }
    double next = record->mKernel.mFindNextTimePoint();
    if (next == 0.0)
        next = record->mKernel.mGetTransientMinimumTimestep();
    if (next > t) {
        ioBlock->mNextHit = next;
        return;
    }
    block_Error(*record, "Kernel synchronisation failed during the computation of the next hit");
    block_Fail(ioBlock, "%s", record->mErrorText);
    ioBlock->mStopRequested = 1;
}

void outputs(T_SfunBlock *ioBlock) {
    T_BlockRecord *record = blockRecord(ioBlock);
    if (record == nullptr)
        return;
    if (record->mInputsApplied)
        record->mInputsApplied = false;
    else if (!applyInputs(*record, ioBlock, ioBlock->mTime))
        return;
    if (!transfer_Outputs(*record, ioBlock)) {
        block_Fail(ioBlock, "%s", record->mErrorText);
        ioBlock->mStopRequested = 1;
    }
}

void terminate(T_SfunBlock *ioBlock) {
    T_BlockRecord *record = blockRecord(ioBlock);
    if (record != nullptr)
        endBlock(record, ioBlock);
}

void zeroCrossings(T_SfunBlock *ioBlock) {
    block_Fail(ioBlock, "%s",
               "To have nonsampled zero crossings, you must define MDL_ZERO_CROSSINGS and "
               "have a mdlZeroCrossings routine");
}

const T_SfunCallbacks kCallbacks = {
    SFUN_INTERFACE_RELEASE, initializeSizes, setPortDataType, initializeSampleTimes, start,
    getTimeOfNextVarHit,    outputs,         terminate,       zeroCrossings,
};

} // namespace

const char *block_DirectionWord(int16_t inDirection) {
    return inDirection == SFUN_INPUT ? "input" : "output";
}

void block_Error(T_BlockRecord &ioRecord, const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    vsnprintf(ioRecord.mErrorText, sizeof ioRecord.mErrorText, inFormat, arguments);
    va_end(arguments);
    ioRecord.mError = true;
}

void block_Warning(T_BlockRecord &ioRecord, const char *inFormat, ...) {
    char text[kBlockTextSize];
    va_list arguments;
    va_start(arguments, inFormat);
    vsnprintf(text, sizeof text, inFormat, arguments);
    va_end(arguments);
    ioRecord.mWarnings.push_back(text);
    ioRecord.mWarningTotal++;
}

void block_ShowWarnings(T_BlockRecord &ioRecord, T_SfunBlock *ioBlock) {
    for (const std::string &warning : ioRecord.mWarnings) {
        std::string text =
            ioRecord.mPath.empty() ? warning : "block '" + ioRecord.mPath + "': " + warning;
        ioBlock->mHost->mWarning(ioBlock, text.c_str());
    }
    ioRecord.mWarnings.clear();
}

void block_Fail(T_SfunBlock *ioBlock, const char *inFormat, ...) {
    va_list arguments;
    va_start(arguments, inFormat);
    vsnprintf(sErrorStatus, sizeof sErrorStatus, inFormat, arguments);
    va_end(arguments);
    ioBlock->mErrorStatus = sErrorStatus;
}

SFUN_EXPORT const T_SfunCallbacks *SFUN_GetCallbacks(void) {
    return &kCallbacks;
}
