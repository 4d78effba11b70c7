/*
 * Makes a chosen waveform file readable for the viewer and lists the signal names of several
 * formats. waveform_PrepareForReading takes names with a known master extension as they are and
 * passes others to prepareForeign, which picks a converter by extension. The outcome travels in
 * one T_PreparedWaveform, whose mTemporary is set once a file has been created here. A failed
 * conversion is therefore removed by the same waveform_ReleasePrepared that a caller runs when it
 * has finished reading. The listing functions are independent of that path and read their files
 * directly.
 */
#include "kernel/viewer/wavefiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "kernel/core/file.h"
#include "kernel/core/text.h"
#include "kernel/results/convert.h"
#include "korva/messages.h"
#include "platform/paths.h"
#include "waves/waves.h"

namespace {

constexpr size_t kStreamBufferSize = 16384;
// A ".bhf" name, its terminating zero counted.
constexpr int32_t kBhfNameSize = 256;

// Lets T_File close the stream on every return path; unique_ptr does not call it for a null
// pointer, so a failed fopen needs no extra care.
struct T_FileCloser {
    void operator()(FILE *inFile) const { fclose(inFile); }
};
using T_File = std::unique_ptr<FILE, T_FileCloser>;

// A new empty file of $TMPDIR (else /tmp) whose name ends in the suffix; false when none could
// be made.
bool makeTemporary(const char *inSuffix, char (&outPath)[KORVA_PATH_SIZE]) {
    const char *directory = getenv("TMPDIR");
    if (directory == nullptr || directory[0] == '\0')
        directory = "/tmp";
    // mkstemps replaces the six X letters in place and must be told how long the text after them
    // is, so the suffix stays intact and still tells the kind.
    int length = snprintf(outPath, sizeof outPath, "%s/korva-XXXXXX%s", directory, inSuffix);
    // snprintf gives the length it wanted to write, so a value equal to the buffer size already
    // means a cut path, which would have lost part of its suffix.
    if (length < 0 || length >= static_cast<int>(sizeof outPath))
        return false;
    int descriptor = mkstemps(outPath, static_cast<int>(strlen(inSuffix)));
    if (descriptor < 0) {
        KORVA_Error("unable to create a temporary file in '%s' (%s)\n", directory, strerror(errno));
        return false;
    }
    // Only the name is needed from here on; the empty file stays on disk and keeps the name taken
    // until a converter writes to it.
    close(descriptor);
    return true;
}

bool hasAnyExtension(const char *inPath, std::initializer_list<const char *> inExtensions) {
    for (const char *extension : inExtensions)
        if (file_HasExtension(inPath, extension) >= 0)
            return true;
    return false;
}

// A SPICE raw file: converted as transient; complex data moves the result to a ".amf" name of
// its own, which the reader needs to see small-signal rows.
bool convertSpiceRaw(const char *inSource, T_PreparedWaveform &ioFile) {
    int32_t kind = 0;
    if (!waveform_ConvertSpiceRaw(inSource, ioFile.mPath, &kind))
        return false;
    ioFile.mKind = kind;
    if (kind != 4)
        return true;
    char complexPath[KORVA_PATH_SIZE];
    if (!makeTemporary(".amf", complexPath))
        return false;
    // The rename replaces the empty file just made. If it fails, that file is removed here,
    // because ioFile still names the first one and the release removes only that.
    if (rename(ioFile.mPath, complexPath) != 0) {
        KORVA_Error("unable to rename '%s' to '%s' (%s)\n", ioFile.mPath, complexPath,
                    strerror(errno));
        remove(complexPath);
        return false;
    }
    snprintf(ioFile.mPath, sizeof ioFile.mPath, "%s", complexPath);
    return true;
}

// A CSDF file of a kind its data type tells. A converted ".csdf" file keeps that part of its
// name: the trace reader knows from it that complex values are display values already.
bool convertCsdf(const char *inSource, T_PreparedWaveform &ioFile) {
    int16_t dataType = 0;
    if (!WAVES_GetDataTypeFromCsdf(inSource, &dataType))
        return false;
    // Zero stands for real data and gives a transient result, other values a small-signal one. The
    // suffix below follows the same test: a ".csdf" source with complex data ends in ".csdf.amf",
    // a ".tr0" source with real data in ".tmf".
    ioFile.mKind = dataType != 0 ? 4 : 5;
    std::string suffix = file_HasExtension(inSource, ".csdf") >= 0 ? ".csdf" : "";
    suffix += dataType != 0 ? ".amf" : ".tmf";
    if (!makeTemporary(suffix.c_str(), ioFile.mPath))
        return false;
    // Set before converting, so that a half-written file is removed when the conversion fails.
    ioFile.mTemporary = true;
    char reason[WAVES_ERROR_SIZE] = "";
    if (waveform_ConvertCsdfFile(inSource, ioFile.mPath, reason, sizeof reason))
        return true;
    if (reason[0] != '\0')
        KORVA_Error("%s\n", reason);
    return false;
}

// Text files: ICD text first, then columns.
bool convertText(const char *inSource, T_PreparedWaveform &ioFile) {
    ioFile.mKind = 5;
    if (!makeTemporary(".tmf", ioFile.mPath))
        return false;
    ioFile.mTemporary = true;
    // Both converters get the same output path; the second runs only when the first refuses the
    // source.
    return waveform_ConvertIcdText(inSource, ioFile.mPath) ||
           waveform_ConvertColumnText(inSource, ioFile.mPath);
}

// The use is tested before most extensions: a histogram takes ICD directly and treats any other
// file as text, even ".raw". For a formula an ICD file falls through to the text conversion. Where
// the source is used directly, mTemporary stays false, so the release never deletes the user's
// file.
bool prepareForeign(const char *inSource, T_WaveformUse inUse, T_PreparedWaveform &ioFile) {
    if (inUse == T_WaveformUse::kHistogram) {
        if (file_HasExtension(inSource, ".icd") >= 0) {
            snprintf(ioFile.mPath, sizeof ioFile.mPath, "%s", inSource);
            ioFile.mKind = 5;
            return true;
        }
        return convertText(inSource, ioFile);
    }
    if (hasAnyExtension(inSource, {".spi3", ".raw"})) {
        if (!makeTemporary(".tmf", ioFile.mPath))
            return false;
        ioFile.mTemporary = true;
        return convertSpiceRaw(inSource, ioFile);
    }
    if (hasAnyExtension(inSource, {".csdf", ".tr0", ".sw0", ".ac0"}))
        return convertCsdf(inSource, ioFile);
    if (inUse == T_WaveformUse::kAnalogTrace && file_HasExtension(inSource, ".icd") >= 0) {
        snprintf(ioFile.mPath, sizeof ioFile.mPath, "%s", inSource);
        ioFile.mKind = 5;
        return true;
    }
    return convertText(inSource, ioFile);
}

// Reads an exact number of bytes; false at a short read.
bool readExactly(FILE *ioFile, void *outData, size_t inSize) {
    // With an element size of 1, fread counts bytes, so a partial read differs from inSize.
    return fread(outData, 1, inSize, ioFile) == inSize;
}

// The name of a type letter of a VHDL dump's TYPE line.
const char *vhdlTypeName(char inLetter) {
    switch (inLetter) {
    case 'A':
        return "analog";
    case 'B':
        return "bit";
    case 'V':
        return "vector";
    case 'L':
        return "logic";
    case 'E':
        return "enum";
    case 'I':
        return "integer";
    case 'D':
        return "double";
    case 'S':
        return "string";
    default:
        return "";
    }
}

} // namespace

int32_t viewer_KindFromFileName(const char *inName) {
    static constexpr struct {
        const char *mText;
        int32_t mKind;
    } kMarks[] = {{".tmf", 5}, {".amf", 4}, {".dmf", 3}, {".omf", 2}, {".nmf", 6}};
    if (inName == nullptr)
        return 0;
    // The first mark in table order wins, not the first in the name: "a.amf.tmf" gives 5. Matching
    // anywhere also lets a converted name such as "x.csdf.amf" give 4.
    for (const auto &mark : kMarks)
        if (strcasestr(inName, mark.mText) != nullptr)
            return mark.mKind;
    return 0;
}

int32_t viewer_DroppedFileDialog(const char *inPath) {
    if (inPath == nullptr || inPath[0] == '\0')
        return 0;
    if (file_HasExtension(inPath, ".bhf") >= 0)
        return 2;
    return hasAnyExtension(
               inPath, {".tmf", ".amf", ".nmf", ".omf", ".dmf", ".dat", ".icd", ".spi3", ".raw"})
               ? 1
               : 0;
}

int16_t waveform_PrepareForReading(const char *inChosen, T_WaveformUse inUse,
                                   T_PreparedWaveform &outFile) {
    // Clears what an earlier call left, so a refused file leaves an empty path and kind 0.
    outFile = T_PreparedWaveform{};
    int32_t kind = viewer_KindFromFileName(inChosen);
    if (kind != 0) {
        // A small-signal file gives no formula in the generic window.
        if (inUse == T_WaveformUse::kFormula && kind == 4)
            return 0;
        snprintf(outFile.mPath, sizeof outFile.mPath, "%s", inChosen);
        outFile.mKind = kind;
        return 1;
    }
    std::string absolute;
    // A path as long as the buffer is refused too, since the terminating zero would not fit.
    if (!platform_MakeAbsolute(inChosen, absolute) || absolute.size() >= sizeof outFile.mPath)
        return 0;
    if (prepareForeign(absolute.c_str(), inUse, outFile))
        return 1;
    waveform_ReleasePrepared(outFile);
    return 0;
}

void waveform_ReleasePrepared(T_PreparedWaveform &ioFile) {
    // Resetting the record afterwards clears the flag, so a second release removes nothing.
    if (ioFile.mTemporary)
        remove(ioFile.mPath);
    ioFile = T_PreparedWaveform{};
}

bool waveform_ListSignals(const char *inPath, std::vector<std::string> &outNames) {
    outNames.clear();
    char reason[WAVES_ERROR_SIZE] = "";
    T_WavesFile *file = WAVES_OpenFile(inPath, reason, sizeof reason);
    if (file == nullptr) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "Unable to open waveform file '%s' (%s)", inPath, reason);
        return false;
    }
    bool read = WAVES_ReadHeader(file, reason, sizeof reason) != 0;
    if (read)
        for (int32_t i = 0; i < file->mSignalCount; i++)
            outNames.emplace_back(file->mNames[i]);
    else
        KORVA_MessageBox(KORVA_BOX_ERROR, "Unable to read header of waveform file '%s' (%s)",
                         inPath, reason);
    // Reached after a failed header read as well, so an opened file is closed either way.
    WAVES_CloseFile(file);
    return read;
}

std::vector<std::string> history_ListBhfSignals(const char *inPath) {
    std::vector<std::string> names;
    T_File file(fopen(inPath, "rb"));
    if (file == nullptr)
        return names;
    setvbuf(file.get(), nullptr, _IOFBF, kStreamBufferSize);
    int32_t count = 0;
    // The file begins with an int32 record count in the machine's byte order; each record is an
    // index, a name length and the name's bytes.
    if (!readExactly(file.get(), &count, sizeof count) || count <= 0)
        return names;
    for (int32_t i = 0; i < count; i++) {
        int32_t index = 0;
        int32_t length = 0;
        char name[kBhfNameSize];
        // A count larger than the file really holds does no more than end the loop at the first
        // short read; the names read so far are kept.
        if (!readExactly(file.get(), &index, sizeof index) ||
            !readExactly(file.get(), &length, sizeof length) || length <= 0 ||
            length > kBhfNameSize || !readExactly(file.get(), name, static_cast<size_t>(length)))
            break;
        // The stored length includes the terminating zero: "clk" has length 4 and the zero goes to
        // name[3]. Writing it here ends the text even if the file's last byte differs.
        name[length - 1] = '\0';
        names.emplace_back(name);
    }
    return names;
}

// Remembers the latest TYPE line and pairs it with the first TIME line, where reading stops. A
// file that cannot be opened or has no TIME line gives true with an empty list.
bool vhdlout_ListSignals(const char *inPath, std::vector<std::string> &outEntries) {
    outEntries.clear();
    T_File file(fopen(inPath, "r"));
    if (file == nullptr)
        return true;
    setvbuf(file.get(), nullptr, _IOFBF, kStreamBufferSize);
    std::vector<char> buffer(kStreamBufferSize);
    std::string typeLine;
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), file.get()) != nullptr) {
        // Upper case makes the keywords and type letters match however they were written; the
        // listed names come out in upper case as well.
        std::string line = text_Upper(buffer.data());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // A longer line is no header of this format.
        if (line.size() > kStreamBufferSize - 10)
            return true;
        if (line.empty())
            continue;
        if (line.compare(0, 5, "TYPE ") == 0) {
            typeLine = line;
            continue;
        }
        if (line.compare(0, 5, "TIME ") != 0)
            continue;
        std::vector<std::string> types;
        std::vector<std::string> names;
        if (!text_SplitWords(typeLine, true, 1, types) || !text_SplitWords(line, true, 1, names))
            return false;
        if (types.size() != names.size()) {
            KORVA_SetMessageInPromptBar(
                "Unable to list VHDL signals (mismatch between signal names and types).");
            return false;
        }
        // Word 0 is the keyword itself, so pairing starts at 1: "TYPE L I" with "TIME CLK CNT"
        // gives "CLK  (logic)" and "CNT  (integer)". An unknown letter leaves the parentheses
        // empty.
        for (size_t i = 1; i < names.size(); i++)
            outEntries.push_back(names[i] + "  (" + vhdlTypeName(types[i][0]) + ")");
        return true;
    }
    return true;
}
