// Multichannel descriptors: 32-bit values whose set bits select open files, so that one
// write of compiled Verilog code can go to several files.
#include "kernel/logic/mcd.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/core/report.h"
#include "korva/messages.h"
#include "korva/z3av.h"

namespace {

constexpr int kChannels = 32;
constexpr int kLastOpenedChannel = 29; // channels handed out by Z3AV_McdOpen
constexpr int kLastClosedChannel = 30;
constexpr int32_t kMcdStdin = INT32_MIN;
constexpr int32_t kMcdStderr = INT32_MIN + 2;

struct T_Channel {
    FILE *mFile;
    char *mName; // kept after a close until the channel is reused
};

T_Channel sChannels[kChannels];

// Standard output goes to the report a whole line at a time, since the report marks the start
// of each message as Verilog output: the line being written.
std::string sLine;

void writeLine(const std::string &inLine) {
    KORVA_VERILOG_Message("%s", inLine.c_str());
}

// Writes the complete lines of the text; what follows the last line end waits for more.
void appendStandardOutput(const std::string &inText) {
    sLine += inText;
    size_t start = 0;
    for (size_t end; (end = sLine.find('\n', start)) != std::string::npos; start = end + 1)
        writeLine(sLine.substr(start, end + 1 - start));
    sLine.erase(0, start);
}

bool selects(int32_t inDescriptor, int inChannel) {
    return (static_cast<uint32_t>(inDescriptor) & (1u << inChannel)) != 0;
}

int32_t descriptorOf(int inChannel) {
    return static_cast<int32_t>(1u << inChannel);
}

} // namespace

void mcd_CloseAll() {
    for (int channel = 1; channel <= kLastClosedChannel; channel++) {
        if (sChannels[channel].mFile != nullptr)
            fclose(sChannels[channel].mFile);
        free(sChannels[channel].mName);
        sChannels[channel] = {};
    }
}

void mcd_HoldStandardOutput() {
    sLine.clear();
    report_HoldHdlMessages();
}

void mcd_ReleaseStandardOutput(bool inEndOfRun) {
    report_ReleaseHdlMessages();
    if (inEndOfRun && !sLine.empty()) {
        KORVA_VERILOG_Message("%s\n", sLine.c_str());
        sLine.clear();
    }
}

int32_t Z3AV_McdOpen(const char *inName) {
    if (inName == nullptr) {
        KORVA_Error("Z3AV_McdOpen: unable to open file (null name parameter)\n");
        return -1;
    }
    // A file open in any channel is shared, never opened (and truncated) a second time.
    int unused = 0;
    for (int channel = 1; channel <= kLastOpenedChannel; channel++) {
        if (sChannels[channel].mFile == nullptr) {
            if (unused == 0)
                unused = channel;
        } else if (strcmp(sChannels[channel].mName, inName) == 0) {
            return descriptorOf(channel);
        }
    }
    if (unused == 0) {
        KORVA_Error("Z3AV_McdOpen: unable to open file %s, (32 channels already opened)\n", inName);
        return -1;
    }
    char *name = strdup(inName);
    FILE *file = name != nullptr ? fopen(inName, "w") : nullptr;
    if (file == nullptr) {
        free(name);
        KORVA_Error("Z3AV_McdOpen: unable to open file ('%s' not found)\n", inName);
        return -1;
    }
    free(sChannels[unused].mName);
    sChannels[unused] = {file, name};
    return descriptorOf(unused);
}

int32_t Z3AV_McdClose(int32_t inDescriptor) {
    if (inDescriptor < 0) {
        KORVA_Error("Z3AV_McdClose: unsupported syntax (verilog 2001 syntax)\n");
        return 0;
    }
    for (int channel = 1; channel <= kLastClosedChannel; channel++) {
        if (!selects(inDescriptor, channel) || sChannels[channel].mFile == nullptr)
            continue;
        // The stream is gone even when closing it fails, so the channel is free either way.
        const int closed = fclose(sChannels[channel].mFile);
        sChannels[channel].mFile = nullptr;
        return closed == 0 ? descriptorOf(channel) : 0;
    }
    return 0;
}

const char *Z3AV_McdName(int32_t inDescriptor) {
    switch (inDescriptor) {
    case kMcdStdin:
        return "stdin";
    case Z3AV_MCD_STDOUT:
        return "stdout";
    case kMcdStderr:
        return "sterr";
    default:
        break;
    }
    if (inDescriptor < 0) {
        KORVA_VERILOG_Error("Z3AV_McdName: incompatible MCD value\n");
        return nullptr;
    }
    for (int channel = 0; channel < kChannels; channel++) {
        if (selects(inDescriptor, channel) && sChannels[channel].mFile != nullptr)
            return sChannels[channel].mName;
    }
    return nullptr;
}

int32_t Z3AV_McdvPrintf(int32_t inDescriptor, const char *inFormat, va_list inArgs) {
    if (inFormat == nullptr)
        return 0;
    if (inDescriptor == Z3AV_MCD_STDOUT) {
        va_list copy;
        va_copy(copy, inArgs);
        const int length = vsnprintf(nullptr, 0, inFormat, copy);
        va_end(copy);
        if (length > 0) {
            std::string text(static_cast<size_t>(length), '\0');
            vsnprintf(text.data(), text.size() + 1, inFormat, inArgs);
            appendStandardOutput(text);
        }
        return 1;
    }
    if (inDescriptor == kMcdStderr) {
        KORVA_VERILOG_vError(inFormat, inArgs);
        return 1;
    }
    if (inDescriptor < 0) {
        KORVA_VERILOG_Error("Z3AV_McdPrintf: incompatible MCD value\n");
        return 0;
    }
    int32_t written = 0;
    for (int channel = 0; channel < kChannels; channel++) {
        if (!selects(inDescriptor, channel) || sChannels[channel].mFile == nullptr)
            continue;
        va_list args;
        va_copy(args, inArgs);
        written = vfprintf(sChannels[channel].mFile, inFormat, args);
        va_end(args);
    }
    return written;
}

int32_t Z3AV_McdPrintf(int32_t inDescriptor, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    const int32_t written = Z3AV_McdvPrintf(inDescriptor, inFormat, args);
    va_end(args);
    return written;
}
