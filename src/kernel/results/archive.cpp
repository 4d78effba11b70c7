/*
 * Writes zip archives through minizip, with the stream redirected by a set of callbacks into the
 * temporary file of a T_FileReplacement. Creating or opening builds a T_Archive with one copy
 * buffer, the replacement and the zip handle; files are then added one at a time, each under a
 * relative entry name, and closing finishes the zip, commits the replacement and frees the record.
 * An archive opened for append starts as a copy of the existing one, so the original stays as it
 * is until the close. Failures are reported as warnings.
 */
#include "kernel/results/archive.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <minizip/ioapi.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "kernel/core/analysis_settings.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "korva/messages.h"
#include "korva/results.h"
#include "platform/files.h"

namespace {

constexpr size_t kArchiveBufferSize = 16384;

} // namespace

// The zip stream goes into the temporary file of a replacement, renamed over the archive when
// it is closed, so a failed write never spoils an earlier archive.
struct T_Archive {
    std::string mPath;
    // One buffer serves the copy of an existing archive, the checksum pass and the entry data.
    // These run one after another, so none overwrites bytes that another still needs.
    std::vector<char> mBuffer;
    T_FileReplacement mReplacement;
    zipFile mZip;
    // The entries this record stored: a file the load reads twice (a library that the
    // preprocessor also lists as included) is stored once.
    std::set<std::string> mEntries;
};

namespace {

// The stream is already open when minizip asks for it and arrives as the opaque pointer, so the
// callback hands that back and ignores the path and mode.
voidpf ZCALLBACK archiveOpen(voidpf inFile, const char *, int) {
    return inFile;
}

uLong ZCALLBACK archiveRead(voidpf, voidpf inFile, void *outBuffer, uLong inSize) {
    // An item size of 1 makes fread return a byte count, which is what minizip compares with the
    // size it asked for.
    return fread(outBuffer, 1, inSize, static_cast<FILE *>(inFile));
}

uLong ZCALLBACK archiveWrite(voidpf, voidpf inFile, const void *inBuffer, uLong inSize) {
    return fwrite(inBuffer, 1, inSize, static_cast<FILE *>(inFile));
}

long ZCALLBACK archiveTell(voidpf, voidpf inFile) {
    return ftell(static_cast<FILE *>(inFile));
}

long ZCALLBACK archiveSeek(voidpf, voidpf inFile, uLong inOffset, int inOrigin) {
    int origin = inOrigin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                 : inOrigin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                      : SEEK_SET;
    return fseek(static_cast<FILE *>(inFile), static_cast<long>(inOffset), origin);
}

// The replacement owns the file and closes it when it is committed.
int ZCALLBACK archiveCloseStream(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK archiveError(voidpf, voidpf inFile) {
    return ferror(static_cast<FILE *>(inFile));
}

// Copies the existing archive into the replacement's file, which minizip then extends.
bool archiveCopyExisting(T_Archive &ioArchive) {
    FILE *source = fopen(ioArchive.mPath.c_str(), "rb");
    // A missing archive fails here, so opening for append does not create one.
    if (source == nullptr)
        return false;
    bool copied = true;
    size_t count = 0;
    while (copied && (count = fread(ioArchive.mBuffer.data(), 1, kArchiveBufferSize, source)) > 0)
        copied = fwrite(ioArchive.mBuffer.data(), 1, count, ioArchive.mReplacement.mFile) == count;
    // fread returns 0 both at the end and on an error, so ferror tells a whole copy from a cut
    // one.
    copied = copied && ferror(source) == 0;
    fclose(source);
    return copied;
}

T_Archive *archiveOpen(const char *inPath, bool inAppend) {
    const char *verb = inAppend ? "open" : "create";
    auto *archive = new (std::nothrow) T_Archive;
    if (archive == nullptr) {
        KORVA_Warning("unable to %s archive file '%s' (out of memory)\n", verb, inPath);
        return nullptr;
    }
    try {
        archive->mPath = inPath;
        archive->mBuffer.resize(kArchiveBufferSize);
    } catch (const std::bad_alloc &) {
        KORVA_Warning("unable to %s archive '%s' (out of memory)\n", verb, inPath);
        delete archive;
        return nullptr;
    }
    T_FileReplacement &replacement = archive->mReplacement;
    bool opened = platform_BeginReplacement(inPath, replacement);
    // minizip reads back what it wrote (the central directory of an archive it extends).
    if (opened)
        replacement.mFile = freopen(replacement.mTemporary.c_str(), "w+b", replacement.mFile);
    opened = opened && replacement.mFile != nullptr;
    opened = opened && (!inAppend || archiveCopyExisting(*archive));
    if (opened) {
        // The name archiveOpen has two overloads, and the field's function type picks the
        // callback. The last field is the opaque pointer that minizip passes to each callback.
        zlib_filefunc_def functions = {archiveOpen,  archiveRead,      archiveWrite,
                                       archiveTell,  archiveSeek,      archiveCloseStream,
                                       archiveError, replacement.mFile};
        // The path reaches only the open callback, which ignores it, so minizip does not open the
        // real archive itself.
        archive->mZip = zipOpen2(inPath, inAppend ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE,
                                 nullptr, &functions);
        opened = archive->mZip != nullptr;
    }
    if (!opened) {
        KORVA_Warning("unable to %s archive '%s'\n", verb, inPath);
        platform_AbandonReplacement(replacement);
        delete archive;
        return nullptr;
    }
    KORVA_Message(inAppend ? "Opened archive '%s'\n" : "Created archive '%s'\n", inPath);
    return archive;
}

// The CRC-32 of the file, which classic zip encryption needs before the entry is written.
bool archiveChecksum(T_Archive &ioArchive, const char *inPath, uLong &outCrc) {
    FILE *file = fopen(inPath, "rb");
    if (file == nullptr)
        return false;
    // crc32 with Z_NULL gives the starting value, and each chunk's result feeds the next, so the
    // buffer size does not affect the checksum. An empty file gives 0.
    outCrc = crc32(0L, Z_NULL, 0);
    size_t count = 0;
    while ((count = fread(ioArchive.mBuffer.data(), 1, kArchiveBufferSize, file)) > 0)
        outCrc = crc32(outCrc, reinterpret_cast<const Bytef *>(ioArchive.mBuffer.data()),
                       static_cast<uInt>(count));
    bool read = ferror(file) == 0;
    fclose(file);
    return read;
}

// The zip date of the file's last write, in local time.
zip_fileinfo archiveEntryInfo(const char *inPath) {
    zip_fileinfo info = {};
    time_t modified = file_GetModificationTime(inPath);
    struct tm local = {};
    if (modified >= 0 && localtime_r(&modified, &local) != nullptr) {
        info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        // tm_year counts from 1900 while the zip date takes the full year: 124 becomes 2024.
        // Months count from 0 in both and pass unchanged.
        info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    }
    return info;
}

// Copies the open file into the open entry; the failure's words, or null.
const char *archiveCopyInto(T_Archive &ioArchive, FILE *ioFile) {
    size_t count = 0;
    while ((count = fread(ioArchive.mBuffer.data(), 1, kArchiveBufferSize, ioFile)) > 0)
        if (zipWriteInFileInZip(ioArchive.mZip, ioArchive.mBuffer.data(),
                                static_cast<unsigned>(count)) < 0)
            return "error writing file in zip";
    return ferror(ioFile) != 0 ? "error reading file" : nullptr;
}

bool archiveIsSeparator(char inChar) {
    return inChar == '/' || inChar == '\\';
}

} // namespace

// With the circuit /work/rc/main.cir the directory is /work/rc, so /work/rc/models/a.lib loses 9
// characters and becomes models/a.lib. In /work/rc2/a.lib a 2 stands where the separator is
// required, and the name becomes work/rc2/a.lib. The path is split at either slash and rejoined
// with a forward one, which drops leading and doubled separators.
std::string archive_EntryName(const char *inCircuit, const char *inPath) {
    std::string circuit = inCircuit;
    size_t cut = circuit.find_last_of("/\\");
    std::string directory = cut == std::string::npos ? "" : circuit.substr(0, cut);
    std::string path = inPath;
    // A file in a folder whose name merely begins like the circuit's keeps its whole path.
    if (!directory.empty() && path.size() > directory.size() &&
        path.compare(0, directory.size(), directory) == 0 &&
        archiveIsSeparator(path[directory.size()]))
        path.erase(0, directory.size() + 1);
    std::string name;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // A parent step is replaced, so ../b.lib is stored as __/b.lib. In the first part a drive
        // loses its colon, so C: becomes C_.
        if (part == "..")
            part = "__";
        else if (name.empty() && part.size() >= 2 && isalpha(static_cast<unsigned char>(part[0])) &&
                 part[1] == ':')
            part[1] = '_';
        name += name.empty() ? part : "/" + part;
    }
    return name;
}

std::string archive_PathFrom(const std::string &inDirectory, const std::string &inPath) {
    auto parts = [](const std::string &inText) {
        std::vector<std::string> list;
        size_t start = 0;
        while (start <= inText.size()) {
            size_t end = std::min(inText.find_first_of("/\\", start), inText.size());
            if (end > start)
                list.push_back(inText.substr(start, end - start));
            start = end + 1;
        }
        return list;
    };
    std::vector<std::string> from = parts(inDirectory);
    std::vector<std::string> to = parts(inPath);
    size_t common = 0;
    // The last part of the path is never taken as common, so a file name remains. From /a/b/c to
    // /a/d/x.lib only a is shared, giving ../../ for b and c, then d/x.lib.
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        common++;
    std::string path;
    for (size_t k = common; k < from.size(); k++)
        path += "../";
    for (size_t k = common; k < to.size(); k++)
        path += k + 1 < to.size() ? to[k] + "/" : to[k];
    return path;
}

T_Archive *archive_Create(const char *inPath) {
    return archiveOpen(inPath, false);
}

T_Archive *archive_OpenForAppend(const char *inPath) {
    return archiveOpen(inPath, true);
}

int16_t archive_AddFile(T_Archive *ioArchive, const char *inPath, const char *inDescription,
                        const char *inPassword, const char *inEntryPath) {
    if (ioArchive == nullptr)
        return 0;
    const char *archive = ioArchive->mPath.c_str();
    char circuit[KORVA_PATH_SIZE] = "";
    char full[KORVA_PATH_SIZE] = "";
    // Without a full circuit path the text stays empty, so no directory is stripped from the entry
    // name.
    if (file_BuildCircuitFileName(circuit, nullptr) == 0 &&
        KORVA_GetFullPathName(circuit, KORVA_PATH_SIZE, full, nullptr) == 0)
        full[0] = '\0';
    std::string name = archive_EntryName(full, inEntryPath != nullptr ? inEntryPath : inPath);
    // A name already stored counts as success: the caller sees 1 and no second entry is written.
    if (ioArchive->mEntries.count(name) != 0)
        return 1;
    zip_fileinfo info = archiveEntryInfo(inPath);
    uLong crc = 0;
    // The checksum costs an extra read of the whole file, so it is made only for a password;
    // otherwise crc stays 0.
    if (inPassword != nullptr && !archiveChecksum(*ioArchive, inPath, crc)) {
        KORVA_Warning("unable to zip  file '%s' in archive '%s' (bad crc for encryption)\n", inPath,
                      archive);
        return 0;
    }
    // The file is opened first so that a missing one leaves no empty entry behind.
    FILE *file = fopen(inPath, "rb");
    if (file == nullptr) {
        KORVA_Warning("unable to zip file '%s' in archive '%s' (error opening file)\n", inPath,
                      archive);
        return 0;
    }
    // The negative window size asks zlib for raw deflate without its header and trailer, as zip
    // entries require.
    if (zipOpenNewFileInZip3(ioArchive->mZip, name.c_str(), &info, nullptr, 0, nullptr, 0,
                             inDescription, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                             Z_DEFAULT_STRATEGY, inPassword, crc) != ZIP_OK) {
        fclose(file);
        KORVA_Warning("unable to zip file '%s' in archive '%s' (error opening file in zip)\n",
                      inPath, archive);
        return 0;
    }
    const char *failure = archiveCopyInto(*ioArchive, file);
    fclose(file);
    // The entry is open in minizip, so it is closed even after a failed copy. The words of the
    // first failure are kept.
    if (zipCloseFileInZip(ioArchive->mZip) != ZIP_OK && failure == nullptr)
        failure = "error closing file in zip";
    if (failure != nullptr) {
        KORVA_Warning("unable to zip file '%s' in archive '%s' (%s)\n", inPath, archive, failure);
        return 0;
    }
    // Recorded only after success, so a file that failed can be tried again.
    ioArchive->mEntries.insert(name);
    KORVA_Message("Added '%s' to archive '%s'\n", inPath, archive);
    return 1;
}

void archive_Close(T_Archive *ioArchive) {
    if (ioArchive == nullptr)
        return;
    const char *path = ioArchive->mPath.c_str();
    // zipClose writes the central directory, so it must come before the commit, which closes the
    // file. If it fails, the replacement is abandoned instead of being put in place.
    if (zipClose(ioArchive->mZip, nullptr) != ZIP_OK) {
        platform_AbandonReplacement(ioArchive->mReplacement);
        KORVA_Warning("unable to close archive '%s'\n", path);
    } else if (!platform_CommitReplacement(ioArchive->mReplacement)) {
        KORVA_Warning("unable to close archive '%s'\n", path);
    }
    KORVA_Message("Closed archive '%s'\n", path);
    delete ioArchive;
}

int16_t KORVA_ArchiveAddFile(const char *inPath, const char *inDescription) {
    if (!gCircuit.mOptions.mArchiveOpen)
        return 0;
    return archive_AddFile(gCircuit.mOptions.mArchive, inPath, inDescription, nullptr);
}

int16_t KORVA_ArchiveAppendFile(const char *inArchive, const char *inPath,
                                const char *inDescription) {
    T_Archive *archive = archive_OpenForAppend(inArchive);
    if (archive == nullptr)
        return 0;
    int16_t added = archive_AddFile(archive, inPath, inDescription, nullptr);
    // Closed whether or not the file was added, since the close also frees the record.
    archive_Close(archive);
    return added;
}
