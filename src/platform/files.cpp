/*
 * Creates temporary files, writes whole files so that a failure leaves no half-written target, and
 * opens text input with checks on its kind and size. A write starts with one of the two begin
 * functions, continues through the stream in mFile and ends with either a commit or an abandon.
 * When mTemporary equals mTarget the file is being written under its own name, and the commit then
 * skips the permissions and the rename. Failing paths save errno around their cleanup so that the
 * caller sees the first cause.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"

namespace {

// Mode of a file created with the default permissions under the current umask.
mode_t defaultFileMode() {
    // The mask can only be read by setting it, so the second call puts it back. A mask of 022
    // gives mode 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool platform_CreateTempFile(const std::string &inDir, const char *inPrefix, const char *inSuffix,
                             std::string &outPath) {
    std::string pattern = platform_JoinPath(inDir, std::string(inPrefix) + "XXXXXX" + inSuffix);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps needs the suffix length to find the six X characters in front of it, which it
    // overwrites in the buffer.
    int fd = mkstemps(name.data(), static_cast<int>(strlen(inSuffix)));
    if (fd < 0)
        return false;
    close(fd);
    outPath = name.data();
    return true;
}

bool platform_BeginReplacement(const char *inTarget, T_FileReplacement &outReplacement) {
    outReplacement.mTarget = inTarget;
    outReplacement.mFile = nullptr;
    std::string target = inTarget;
    std::string name = target.substr(platform_FileNameStart(target));
    // The temporary file sits in the target's own directory because rename cannot cross file
    // systems.
    std::string pattern = platform_JoinPath(platform_ParentDir(target), "." + name + ".XXXXXX");
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    // The descriptor of the new file is written through: no second open by name.
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    outReplacement.mTemporary = temporary.data();
    outReplacement.mFile = fdopen(fd, "wb");
    if (outReplacement.mFile == nullptr) {
        // close and unlink may change errno, which has to tell why fdopen failed.
        int error = errno;
        close(fd);
        unlink(outReplacement.mTemporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool platform_BeginNewFile(const char *inTarget, T_FileReplacement &outReplacement) {
    // Equal names are the mark by which the commit recognises a file written in place.
    outReplacement.mTarget = outReplacement.mTemporary = inTarget;
    outReplacement.mFile = nullptr;
    int fd = open(inTarget, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    outReplacement.mFile = fdopen(fd, "wb");
    if (outReplacement.mFile == nullptr) {
        int error = errno;
        close(fd);
        unlink(inTarget);
        errno = error;
        return false;
    }
    return true;
}

bool platform_CommitReplacement(T_FileReplacement &ioReplacement) {
    FILE *file = ioReplacement.mFile;
    // Cleared at once, so that the stream closed below is not left behind as a dangling pointer.
    ioReplacement.mFile = nullptr;
    // fflush reports the last buffered bytes, ferror an earlier write that failed without the
    // caller noticing.
    bool written = fflush(file) == 0 && ferror(file) == 0;
    int error = errno;
    bool inPlace = ioReplacement.mTemporary == ioReplacement.mTarget;
    if (written && inPlace) {
        if (fclose(file) == 0)
            return true;
        error = errno;
        unlink(ioReplacement.mTemporary.c_str());
        errno = error;
        return false;
    }
    if (written) {
        struct stat info;
        // mkstemp creates files with mode 0600, so the mode has to be set before the rename makes
        // the file visible under the target's name.
        mode_t mode = stat(ioReplacement.mTarget.c_str(), &info) == 0 ? info.st_mode & 07777
                                                                      : defaultFileMode();
        fchmod(fileno(file), mode);
    }
    // The stream is closed even after a failed write, but its error counts only when nothing
    // failed before it.
    if (fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) {
        // rename replaces the target in one step: other programs find either the old contents or
        // the new.
        if (rename(ioReplacement.mTemporary.c_str(), ioReplacement.mTarget.c_str()) == 0)
            return true;
        error = errno;
    }
    unlink(ioReplacement.mTemporary.c_str());
    errno = error;
    return false;
}

// Takes the place of a commit and must not follow a successful one: for a file written in place,
// the name removed here is the target itself.
void platform_AbandonReplacement(T_FileReplacement &ioReplacement) {
    if (ioReplacement.mFile != nullptr)
        fclose(ioReplacement.mFile);
    ioReplacement.mFile = nullptr;
    unlink(ioReplacement.mTemporary.c_str());
}

int platform_OpenTextFile(const char *inPath, const char **outRefusal) {
    *outRefusal = nullptr;
    // Not blocking: opening a pipe would wait for a writer before it could be refused.
    int descriptor = open(inPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    // Checking the open descriptor instead of the path makes sure that the file examined is the
    // one that will be read.
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        *outRefusal = "not a regular file";
    else if (status.st_size > kPlatformMaximumTextSize)
        *outRefusal = "larger than 1 GB";
    if (*outRefusal == nullptr)
        return descriptor;
    close(descriptor);
    return -1;
}
