// Files of the kernel: tests of existence and kind, the names derived from the loaded
// circuit (its output directory "<netlist without extension>-korva" and the files in it), the
// installation directories and file copies.
#include "kernel/core/file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/files.h"
#include "platform/library.h"
#include "platform/paths.h"

namespace {

constexpr const char *kOutputDirSuffix = "-korva";

// Kept as strings for the life of the program, because the directory getters hand out pointers
// into them.
struct T_InstallDirs {
    std::string mInstall, mBin, mDoc, mLib, mInclude, mEtc;
};

// A match gives the position of the dot, which is 0 for a name such as ".cir"; hence the test for
// >= 0.
int16_t hasAnyExtension(const char *inPath, std::initializer_list<const char *> inExtensions) {
    for (const char *extension : inExtensions)
        if (file_HasExtension(inPath, extension) >= 0)
            return 1;
    return 0;
}

// The loaded circuit's path, when there is one and its file exists.
bool circuitPath(std::string &outPath) {
    char path[KORVA_PATH_SIZE];
    path[0] = '\0';
    // A nonzero result and an empty path both count as no circuit, and outPath then keeps its
    // value.
    if (KORVA_GetCircuitPath(path) != 0 || path[0] == '\0')
        return false;
    outPath = path;
    return true;
}

// The name with the text from the last '.' of its file-name part replaced by the suffix (the
// suffix appended when the file name has no '.').
std::string replaceExtension(const std::string &inPath, const char *inSuffix) {
    size_t dot = inPath.find_last_of('.');
    // A dot before the file name belongs to a directory. With the suffix ".out", "/a.b/net" has
    // its last dot at 2 and its name at 5, so it becomes "/a.b/net.out"; "/a.b/net.cir" gives the
    // same result.
    if (dot == std::string::npos || dot < platform_FileNameStart(inPath))
        return inPath + inSuffix;
    return inPath.substr(0, dot) + inSuffix;
}

// Fails when the path cannot be made absolute or does not fit KORVA_PATH_SIZE; outPath changes
// only on success.
bool fullPath(const std::string &inPath, std::string &outPath) {
    char buffer[KORVA_PATH_SIZE];
    if (KORVA_GetFullPathName(inPath.c_str(), sizeof buffer, buffer, nullptr) == 0)
        return false;
    outPath = buffer;
    return true;
}

// Copies the text with its terminator into a buffer of KORVA_PATH_SIZE bytes. A text of exactly
// that length is refused, since the terminator needs the last byte; after a refusal the buffer is
// untouched.
int16_t store(const std::string &inText, char *outBuffer) {
    if (inText.size() >= KORVA_PATH_SIZE)
        return 1;
    memcpy(outBuffer, inText.c_str(), inText.size() + 1);
    return 0;
}

// The output directory and the circuit's base name, from its full path.
bool outputParts(std::string &outDir, std::string &outBase) {
    std::string path;
    std::string full;
    if (!circuitPath(path) || !fullPath(path, full))
        return false;
    // For the full path "/w/amp.cir" the stem is "/w/amp", the directory "/w/amp-korva" and the
    // base name "amp".
    std::string stem = replaceExtension(full, "");
    outDir = stem + kOutputDirSuffix;
    outBase = stem.substr(platform_FileNameStart(stem));
    return true;
}

// Set from the kernel library's own location, the installation being the parent of the
// directory that holds it.
const T_InstallDirs &installDirs() {
    // The lambda runs once, at the first call, and later calls return the same record. When the
    // module path cannot be made absolute, it is used as reported.
    static T_InstallDirs sDirs = [] {
        T_InstallDirs dirs;
        std::string module;
        if (!platform_MakeAbsolute(platform_GetOwnModulePath().c_str(), module))
            module = platform_GetOwnModulePath();
        dirs.mInstall = platform_ParentDir(platform_ParentDir(module));
        dirs.mBin = platform_JoinPath(dirs.mInstall, "bin");
        dirs.mDoc = platform_JoinPath(dirs.mInstall, "doc");
        dirs.mLib = platform_JoinPath(dirs.mInstall, "lib");
        dirs.mInclude = platform_JoinPath(dirs.mInstall, "include");
        dirs.mEtc = platform_JoinPath(dirs.mInstall, "etc");
        return dirs;
    }();
    return sDirs;
}

} // namespace

FILE *file_OpenText(const char *inPath) {
    const char *refusal = nullptr;
    int descriptor = platform_OpenTextFile(inPath, &refusal);
    FILE *file = descriptor >= 0 ? fdopen(descriptor, "rb") : nullptr;
    // A failed fdopen leaves the descriptor open, so it is closed here. After success the stream
    // owns it, and fclose closes both.
    if (file == nullptr && descriptor >= 0)
        close(descriptor);
    // Only a refusal that carries a reason is reported; any other failure returns null without a
    // message from here.
    if (refusal != nullptr)
        KORVA_Error("unable to read file '%s' (%s)\n", inPath, refusal);
    return file;
}

// Anything but a directory counts, devices and pipes included. stat follows links, so a link whose
// target is gone does not exist here.
int16_t file_Exists(const char *inPath) {
    struct stat info;
    return inPath != nullptr && stat(platform_NormalizeSeparators(inPath).c_str(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

// The two dots are refused anywhere in the name, so "a..b" fails as well as "..".
int16_t file_CheckPlainName(const char *inName, const char *inWhat) {
    if (strpbrk(inName, "/\\") == nullptr && strstr(inName, "..") == nullptr)
        return 1;
    KORVA_Error("%s name '%s' refused: a file name may not hold a path separator or \"..\"\n",
                inWhat, inName);
    return 0;
}

// Compares device and inode numbers, so hard links to one file also count as the same. The result
// is 0 when either path is null or cannot be examined.
int16_t file_IsSameFile(const char *inPath, const char *inOther) {
    struct stat one;
    struct stat other;
    return inPath != nullptr && inOther != nullptr && stat(inPath, &one) == 0 &&
           stat(inOther, &other) == 0 && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

int16_t file_EnsureDirectory(const char *inPath) {
    std::string path = platform_NormalizeSeparators(inPath);
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 1 : 0;
    // Makes one level only: the parent must exist already. The process's umask reduces the mode.
    return mkdir(path.c_str(), 0777) == 0 ? 1 : 0;
}

int32_t file_GetModificationTime(const char *inPath) {
    struct stat info;
    if (stat(platform_NormalizeSeparators(inPath).c_str(), &info) != 0)
        return -1;
    return static_cast<int32_t>(info.st_mtime);
}

int16_t file_IsOlderThan(const char *inPath, const char *inOther) {
    struct stat first;
    struct stat second;
    if (stat(platform_NormalizeSeparators(inPath).c_str(), &first) != 0 ||
        stat(platform_NormalizeSeparators(inOther).c_str(), &second) != 0)
        return 0;
    // The nanoseconds decide only within the same second: 10.9 s is older than 11.1 s, although
    // its fraction is larger.
    if (first.st_mtim.tv_sec != second.st_mtim.tv_sec)
        return first.st_mtim.tv_sec < second.st_mtim.tv_sec ? 1 : 0;
    return first.st_mtim.tv_nsec < second.st_mtim.tv_nsec ? 1 : 0;
}

int16_t file_HasExtension(const char *inPath, const char *inExtension) {
    if (inPath == nullptr)
        return -1;
    const char *dot = strrchr(inPath, '.');
    // The search covers the whole path, yet a dot in a directory name does no harm: "/a.cir/net"
    // yields ".cir/net", which differs from ".cir". A dot position beyond INT16_MAX would not fit
    // the return type and counts as no match.
    if (dot == nullptr || strcasecmp(dot, inExtension) != 0 || dot - inPath > INT16_MAX)
        return -1;
    return static_cast<int16_t>(dot - inPath);
}

int16_t file_IsNetlist(const char *inPath) {
    return hasAnyExtension(inPath, {".nsx", ".cir", ".sp"});
}

int16_t file_IsNsxNetlist(const char *inPath) {
    return hasAnyExtension(inPath, {".nsx"});
}

int16_t file_IsPatternFile(const char *inPath) {
    return hasAnyExtension(inPath, {".pat"});
}

int16_t file_IsWaveformFile(const char *inPath) {
    return hasAnyExtension(
        inPath, {".tmf", ".amf", ".nmf", ".omf", ".dmf", ".dat", ".icd", ".spi3", ".raw"});
}

int16_t file_IsBinaryHistoryFile(const char *inPath) {
    return hasAnyExtension(inPath, {".bhf"});
}

int16_t file_ReplaceExtension(char *outPath, const char *inPath, const char *inSuffix) {
    return store(replaceExtension(inPath, inSuffix), outPath);
}

// A null suffix gives the circuit's path unchanged, while an empty one strips the extension. The
// result is also 1 when the name does not fit.
int16_t file_BuildCircuitFileName(char *outPath, const char *inSuffix) {
    std::string path;
    if (!circuitPath(path))
        return 1;
    return store(inSuffix != nullptr ? replaceExtension(path, inSuffix) : path, outPath);
}

int16_t file_BuildCircuitBaseName(char *outName, const char *inSuffix) {
    std::string path;
    if (!circuitPath(path))
        return 1;
    std::string full;
    // Without a full path the name falls back to "generic", which has no dot, so a suffix is
    // appended to it.
    std::string name = fullPath(path, full) ? full.substr(platform_FileNameStart(full)) : "generic";
    return store(inSuffix != nullptr ? replaceExtension(name, inSuffix) : name, outName);
}

int16_t file_BuildOutputDirName(char *outPath) {
    std::string dir;
    std::string base;
    if (!outputParts(dir, base))
        return 1;
    return store(dir, outPath);
}

// The suffix is added to the base name, which has already lost its extension: "/w/amp.cir" with
// ".tmf" gives "/w/amp-korva/amp.tmf". The directory is only named here, not created.
int16_t file_BuildOutputFileName(char *outPath, const char *inSuffix) {
    std::string dir;
    std::string base;
    if (!outputParts(dir, base))
        return 1;
    return store(platform_JoinPath(dir, base + (inSuffix != nullptr ? inSuffix : "")), outPath);
}

int16_t KORVA_BuildFilePathName(char *outPath, const char *inSuffix) {
    return file_BuildCircuitFileName(outPath, inSuffix);
}

int16_t KORVA_BuildOutputDir(char *outPath) {
    return file_BuildOutputDirName(outPath);
}

int16_t KORVA_BuildOutputName(char *outPath, const char *inSuffix) {
    return file_BuildOutputFileName(outPath, inSuffix);
}

// The pointer leads into the static record, so the caller must not free it; the same holds for the
// getters below.
const char *KORVA_GetInstallDir() {
    return installDirs().mInstall.c_str();
}
const char *KORVA_GetBinDir() {
    return installDirs().mBin.c_str();
}
const char *KORVA_GetDocumentationDir() {
    return installDirs().mDoc.c_str();
}
const char *KORVA_GetLibDir() {
    return installDirs().mLib.c_str();
}
const char *KORVA_GetIncludeDir() {
    return installDirs().mInclude.c_str();
}
const char *KORVA_GetEtcDir() {
    return installDirs().mEtc.c_str();
}

// Returns the length without the terminator, or 0 on failure with the buffer untouched. A buffer
// of 10 bytes takes a full path of at most 9 characters.
int32_t KORVA_GetFullPathName(const char *inName, int32_t inSize, char *outBuffer,
                              char **outFilePart) {
    if (inName == nullptr || outBuffer == nullptr || inSize <= 0)
        return 0;
    // When the expansion gives null, the name is used as it was passed.
    const char *expanded = KORVA_TclExpandPath(inName);
    std::string full;
    if (!platform_MakeAbsolute(expanded != nullptr ? expanded : inName, full) ||
        full.size() >= static_cast<size_t>(inSize))
        return 0;
    memcpy(outBuffer, full.c_str(), full.size() + 1);
    // Points into outBuffer, so it lives only as long as that buffer. A path ending in a separator
    // has no file part and gives null.
    if (outFilePart != nullptr)
        *outFilePart =
            platform_IsSeparator(full.back()) ? nullptr : outBuffer + platform_FileNameStart(full);
    return static_cast<int32_t>(full.size());
}

// Opens the file written for the final path: the previous file is removed first (unless
// appending), so that it never passes for this run's, whatever becomes of the run; something
// else in the way of the final name (a directory) would refuse the rename only after the run
// and refuses the file now.
FILE *result_OpenStream(const std::string &inPath, const std::string &inWritten, bool inAppend,
                        const char *inMode) {
    struct stat info;
    // This test comes before the unlink, so a refusal removes nothing. A failed stat is let
    // through, as a fresh file normally has nothing at its path.
    if (stat(inPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return nullptr;
    // The result is ignored because the file is often absent.
    if (!inAppend)
        unlink(inPath.c_str());
    return fopen(inWritten.c_str(), inMode);
}

// Flushes and closes the stream and renames it into place; on any failure (or one seen before)
// removes both names. True when the file is complete under its final name.
bool result_FinishStream(FILE *ioStream, const std::string &inPath, const std::string &inWritten,
                         bool inFailed) {
    // ferror still remembers a write that failed earlier, even if the flush now succeeds.
    bool closed = !ferror(ioStream) && fflush(ioStream) == 0;
    // fclose stands first so that it runs after a failure too; with the operands swapped, && would
    // skip it and leak the stream.
    closed = fclose(ioStream) == 0 && closed;
    // When appending, both names are equal and there is nothing to rename.
    if (closed && !inFailed &&
        (inWritten == inPath || rename(inWritten.c_str(), inPath.c_str()) == 0))
        return true;
    // For an appended file both calls name the same file, so its earlier rows go as well.
    unlink(inWritten.c_str());
    unlink(inPath.c_str());
    return false;
}

FILE *result_OpenFile(T_ResultFile &outFile, const char *inPath, bool inAppend, bool inBinary,
                      const char *inPurpose) {
    outFile.mPath = inPath;
    // "/w/t.tmf" is written as "/w/t.tmf.part". Staying in the same folder keeps the later rename
    // within one file system.
    outFile.mWritten = inAppend ? outFile.mPath : outFile.mPath + kResultPartSuffix;
    outFile.mStream =
        result_OpenStream(outFile.mPath, outFile.mWritten, inAppend,
                          inAppend ? (inBinary ? "ab" : "a") : (inBinary ? "wb" : "w"));
    if (outFile.mStream == nullptr)
        KORVA_Error("unable to open file '%s' to %s\n", inPath, inPurpose);
    return outFile.mStream;
}

int16_t result_CloseFile(T_ResultFile &ioFile, bool inFailed) {
    if (ioFile.mStream == nullptr)
        return 1;
    bool complete = result_FinishStream(ioFile.mStream, ioFile.mPath, ioFile.mWritten, inFailed);
    // Cleared on success and failure alike, as the stream is closed either way. A second call then
    // does nothing and returns 1, so a failure is reported only by the first.
    ioFile.mStream = nullptr;
    if (complete)
        return 1;
    KORVA_Error("unable to write file '%s'\n", ioFile.mPath.c_str());
    return 0;
}

// Opens the source before the target, so a source that cannot be opened leaves an older copy in
// place.
int16_t result_CopyFile(const char *inSource, const char *inPath) {
    FILE *source = fopen(platform_NormalizeSeparators(inSource).c_str(), "rb");
    if (source == nullptr) {
        KORVA_Error("unable to open the file '%s'\n", inSource);
        return 0;
    }
    T_ResultFile copy;
    FILE *target = result_OpenFile(copy, platform_NormalizeSeparators(inPath).c_str(), false, true);
    bool copied = target != nullptr;
    char chunk[8192];
    size_t count;
    while (copied && (count = fread(chunk, 1, sizeof chunk, source)) > 0)
        copied = fwrite(chunk, 1, count, target) == count;
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart.
    copied = copied && ferror(source) == 0;
    fclose(source);
    // A null target has already been reported by result_OpenFile. Otherwise the close always runs,
    // and a failed copy is passed on so that the partial file is removed.
    return target != nullptr && result_CloseFile(copy, !copied) ? 1 : 0;
}
