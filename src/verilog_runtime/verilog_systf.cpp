// The bases of tasks, functions and blocks, and the system tasks: channel output, files, the
// messages of $stop and $finish, and reals as bit patterns.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "korva/messages.h"
#include "runtime.h"
#include "verilog_dt_signal.hpp"

vprTask::~vprTask() = default;
vprFunction::~vprFunction() = default;
vprBlock::~vprBlock() = default;
vprJoinBranch::~vprJoinBranch() = default;

namespace {

// Bit 0 of a multichannel descriptor: the standard output.
constexpr int32_t kStandardOutputBit = 1;

bool sSelectsStandardOutput(int32_t inDescriptor) {
    return inDescriptor >= 0 && (inDescriptor & kStandardOutputBit) != 0;
}

const char *sText(const char *inText) {
    return inText != nullptr ? inText : "";
}

} // namespace

void vbtSystTF::smDisplay(long inDescriptor, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, inFormat, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, inFormat, args);
    va_end(args);
    if (text.empty())
        return;
    int32_t descriptor = static_cast<int32_t>(inDescriptor);
    if (sSelectsStandardOutput(descriptor)) {
        Z3AV_McdPrintf(Z3AV_MCD_STDOUT, "%s", text.c_str());
        descriptor &= ~kStandardOutputBit;
        if (descriptor == 0)
            return;
    }
    if (Z3AV_McdPrintf(descriptor, "%s", text.c_str()) == 0)
        vlogrt::fail("$fdisplay: unable to write data with channel descriptor '0x%x'\n",
                     static_cast<unsigned>(inDescriptor));
}

long vbtSystTF::smFopen(const char *inName) {
    int32_t descriptor = Z3AV_McdOpen(inName);
    if (descriptor == -1)
        vlogrt::fail("$fopen: unable to open file '%s'\n", sText(inName));
    return descriptor;
}

void vbtSystTF::smFclose(long inDescriptor) {
    int32_t descriptor = static_cast<int32_t>(inDescriptor);
    if (sSelectsStandardOutput(descriptor)) {
        descriptor &= ~kStandardOutputBit;
        if (descriptor == 0)
            return;
    }
    if (Z3AV_McdClose(descriptor) == 0)
        vlogrt::fail("$fclose: unable to close file with descriptor '0x%x'\n",
                     static_cast<unsigned>(inDescriptor));
}

void vbtSystTF::smStopFinish(long inLine, vprModule *inModule, const char *inTask, double inTime,
                             long inLevel) {
    const char *file = sText(inModule != nullptr ? inModule->mFileName : nullptr);
    const char *instance = sText(inModule != nullptr ? inModule->mInstanceName : nullptr);
    switch (inLevel) {
    case 0:
        return;
    case 1:
    case 2:
        KORVA_VERILOG_Message("** %s(%ld):\n", file, inLine);
        KORVA_VERILOG_Message("%s: %s: time = %.6f ns\n", instance, sText(inTask), inTime * 1e9);
        return;
    default:
        KORVA_VERILOG_Error("** %s(%ld):\n", file, inLine);
        KORVA_VERILOG_Error("%s: %s, only 0, 1 or 2 are allowed\n", instance, sText(inTask));
        return;
    }
}

vdtLogicVector<vdtLogic> vbtSystTF::smRealToBits(double inValue) {
    uint64_t bits = 0;
    memcpy(&bits, &inValue, sizeof bits);
    vdtLogicVector<vdtLogic> pattern = vdtLogicVector<vdtLogic>::smSized(64, false);
    pattern.mWords[0] = {bits, 0};
    return pattern;
}

vdtReal vbtSystTF::smBitsToReal(int64_t inBits) {
    double value = 0.0;
    memcpy(&value, &inBits, sizeof value);
    return vdtReal(value);
}
