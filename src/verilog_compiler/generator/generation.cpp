// The generation context, the generator's printf, temporary files, time units and the escaping
// of source texts for generated C++ literals.
#include "verilog_compiler/generator/generation.h"

#include <cstdarg>
#include <cstring>

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/tree/kinds.h"
#include "verilog_compiler/tree/object.h"

// Gives the generator passes one place to write to and the helpers they share around it. Text goes
// through PrintfContext to the capture string or the current stream, while side files opened by
// VERILOG_OpenTempFile are later copied by VERILOG_MergeTempFiles behind what the implementation
// file already holds. mTempCount ties these together: it is both the number of the next file and
// the count of files to merge or discard. Failures are reported before they are thrown, so a
// caller that catches the exception need not report them again.
VERILOG_GenerationContext::VERILOG_GenerationContext(const char *inOutputDir)
    : mOutputDir(V2K_StrDup(inOutputDir)) {}

VERILOG_GenerationContext::~VERILOG_GenerationContext() {
    V2K_Free(mOutputDir);
}

int PrintfContext(VERILOG_GenerationContext &ioContext, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    int written = 0;
    if (ioContext.mCapture == nullptr) {
        written = ioContext.mOutput != nullptr ? vfprintf(ioContext.mOutput, inFormat, args) : 0;
    } else {
        // Measuring uses up an argument list, so the length is taken from a copy and args stays
        // fresh for the real write below.
        va_list again;
        va_copy(again, args);
        int length = vsnprintf(nullptr, 0, inFormat, again);
        va_end(again);
        if (length > 0) {
            size_t start = ioContext.mCapture->size();
            // vsnprintf needs room for its terminating null, which the second resize cuts off
            // again: "m%s" with "abc" has length 4, grows the string by 5 and leaves it 4 longer.
            ioContext.mCapture->resize(start + static_cast<size_t>(length) + 1);
            vsnprintf(ioContext.mCapture->data() + start, static_cast<size_t>(length) + 1, inFormat,
                      args);
            ioContext.mCapture->resize(start + static_cast<size_t>(length));
            written = length;
        }
    }
    va_end(args);
    return written;
}

namespace {

std::string generation_TempPath(const VERILOG_GenerationContext &inContext, long inNumber) {
    char number[32];
    // The precision pads with zeros: file 7 of unit lib_top becomes "lib_top.00007.tmp".
    snprintf(number, sizeof number, ".%.05ld.tmp", inNumber);
    return std::string(inContext.mOutputDir) + "/" + inContext.mUnitName + number;
}

const char *const kTimeUnits[] = {"1s",  "100ms", "10ms", "1ms", "100us", "10us",
                                  "1us", "100ns", "10ns", "1ns", "100ps", "10ps",
                                  "1ps", "100fs", "10fs", "1fs"};

} // namespace

FILE *VERILOG_OpenTempFile(VERILOG_GenerationContext &ioContext) {
    std::string path = generation_TempPath(ioContext, ioContext.mTempCount);
    FILE *file = fopen(path.c_str(), "w");
    if (file == nullptr) {
        VERILOG_ReportError("unable to open file '%s' for writing\n", path.c_str());
        throw VERILOG_InternalError();
    }
    // Counted after the open has succeeded, so a failed open leaves no number that a merge would
    // look for.
    ioContext.mTempCount++;
    return file;
}

void VERILOG_CloseTempFile(FILE *inFile) {
    if (inFile != nullptr)
        fclose(inFile);
}

void VERILOG_MergeTempFiles(VERILOG_GenerationContext &ioContext) {
    long count = ioContext.mTempCount;
    // Cleared before anything can throw, because from here this function does its own cleaning up:
    // files before n are already removed, and a failed open removes the later ones unread.
    ioContext.mTempCount = 0;
    for (long n = 0; n < count; n++) {
        std::string path = generation_TempPath(ioContext, n);
        FILE *file = fopen(path.c_str(), "r");
        if (file == nullptr) {
            VERILOG_ReportError("unable to open file '%s' for reading\n", path.c_str());
            for (long rest = n + 1; rest < count; rest++)
                remove(generation_TempPath(ioContext, rest).c_str());
            throw VERILOG_InternalError();
        }
        // Lines longer than 1023 characters arrive in several pieces and join up again, since
        // fputs adds no newline.
        char piece[1024];
        while (fgets(piece, sizeof piece, file) != nullptr)
            fputs(piece, ioContext.mCppFile);
        fclose(file);
        remove(path.c_str());
    }
}

void VERILOG_DiscardTempFiles(VERILOG_GenerationContext &ioContext) {
    // mTempFile decides whether there is anything to discard. It is closed below, so a caller that
    // has closed it already must have set it to null.
    if (ioContext.mTempFile == nullptr)
        return;
    fclose(ioContext.mTempFile);
    ioContext.mTempFile = nullptr;
    for (long n = 0; n < ioContext.mTempCount; n++)
        remove(generation_TempPath(ioContext, n).c_str());
    ioContext.mTempCount = 0;
}

const char *VERILOG_TimeUnitText(int16_t inIndex) {
    // The index is not checked: it must lie in 0 to 15, so the context's initial -1 has to be
    // replaced first.
    return kTimeUnits[inIndex];
}

int16_t VERILOG_ParseTimeUnit(const char *inText) {
    if (inText == nullptr) {
        VERILOG_ReportError("'scale factor: unable to get unit and precision numbers\n");
        throw VERILOG_InternalError();
    }
    // The match is exact: "1ns" gives 9, while "1 ns" or "1000ps" matches no entry and is
    // reported.
    for (int16_t index = 0; index < static_cast<int16_t>(std::size(kTimeUnits)); index++)
        if (strcmp(inText, kTimeUnits[index]) == 0)
            return index;
    VERILOG_ReportError(
        "'scale factor: unit and precision numbers must be in the range 1s to 1fs inclusive\n");
    throw VERILOG_InternalError();
}

const char *VERILOG_EscapeText(const char *inText, bool inFormat) {
    std::string escaped;
    for (const char *c = inText; *c != '\0'; c++) {
        // Plain char may be signed; as an unsigned byte, 0xC3 compares above 0x7f and prints as
        // \303 instead of a sign-extended number.
        auto byte = static_cast<unsigned char>(*c);
        if (byte == '\\' || byte == '"') {
            escaped += '\\';
            escaped += *c;
        } else if (byte == '%' && inFormat) {
            escaped += "%%";
        } else if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\t') {
            escaped += "\\t";
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Three octal digits always, so that a following digit never joins the escape.
            char octal[5];
            snprintf(octal, sizeof octal, "\\%03o", byte);
            escaped += octal;
        } else {
            escaped += *c;
        }
    }
    return V2K_InternedString(escaped.c_str()).text();
}

void VERILOG_ReportUnsupportedItem(const char *, int, const V2K_Object *inNode) {
    VERILOG_ReportWarning("%s(%d): unsupported module item %s (%d)\n", inNode->fileName(),
                          inNode->line(), V2K_KindName(inNode->kind()), inNode->kind());
}

void VERILOG_NotSupported(const V2K_Object *inNode) {
    V2K_ReportInternal(inNode);
    VERILOG_ReportError("%s(%d): not yet supported\n",
                        inNode != nullptr ? inNode->fileName() : V2K_NO_FILE_INFO,
                        inNode != nullptr ? inNode->line() : -1);
    throw VERILOG_Unsupported();
}

void VERILOG_ReportAt(const V2K_Object *inNode, const char *inText) {
    // The node must not be null here, unlike in VERILOG_NotSupported.
    VERILOG_ReportError("%s(%d): %s", inNode->fileName(), inNode->line(), inText);
}

bool VERILOG_HasIntraControl(const V2K_Node *inAssignment) {
    const V2K_Object *control = inAssignment->secondMember();
    if (control == nullptr)
        return false;
    int kind = control->kind();
    return kind == V2K_REPEAT_CONTROL_EXPR || kind == V2K_EVENT_CONTROL_EXPR ||
           kind == V2K_DELAY_CONTROL_EXPR;
}
