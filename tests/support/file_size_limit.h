// A file-size limit standing in for a full disk.
#pragma once

#include <sys/resource.h>

#include <csignal>

// Limits the files this process and the processes it starts may write, with the signal that
// would end them ignored so that the writes fail instead; both come back when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t inBytes) {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        rlimit limited = mSaved;
        limited.rlim_cur = inBytes;
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit mSaved;
};
