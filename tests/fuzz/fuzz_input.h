// The input of a fuzz target as a file, for readers that open a path: written under a name of
// the process's own (fuzzing may run several) and removed with the record.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

class T_FuzzInput {
public:
    T_FuzzInput(const char *inTarget, const char *inSuffix, const uint8_t *inData, size_t inSize)
        : mPath("/tmp/korva-fuzz-" + std::string(inTarget) + "-" + std::to_string(getpid()) +
                inSuffix) {
        FILE *file = fopen(mPath.c_str(), "wb");
        if (file == nullptr)
            return;
        size_t written = fwrite(inData, 1, inSize, file);
        mWritten = fclose(file) == 0 && written == inSize;
    }
    ~T_FuzzInput() { unlink(mPath.c_str()); }
    T_FuzzInput(const T_FuzzInput &) = delete;
    T_FuzzInput &operator=(const T_FuzzInput &) = delete;

    bool written() const { return mWritten; }
    const char *path() const { return mPath.c_str(); }

private:
    std::string mPath;
    bool mWritten = false;
};

// A folder of the process's own for the files of a target that reads or writes several, named
// as T_FuzzInput names its files ("/tmp/korva-fuzz-<target>-<pid>"); made once, removed when
// the process ends. Files in it are named by a suffix that starts with "/".
class T_FuzzFolder {
public:
    explicit T_FuzzFolder(const char *inTarget)
        : mPath("/tmp/korva-fuzz-" + std::string(inTarget) + "-" + std::to_string(getpid())) {
        mkdir(mPath.c_str(), 0700);
    }
    ~T_FuzzFolder() { rmdir(mPath.c_str()); }
    T_FuzzFolder(const T_FuzzFolder &) = delete;
    T_FuzzFolder &operator=(const T_FuzzFolder &) = delete;

    const char *path() const { return mPath.c_str(); }

private:
    std::string mPath;
};
