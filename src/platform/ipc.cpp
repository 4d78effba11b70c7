/*
 * Implements named events, shared memory, process watches and a request-and-answer message over
 * local sockets, all between programs of one user. Events and shared memory take their system
 * names from one function, so creator and opener must pass the same name under the same namespace
 * setting. Creators remember the full name and remove it on closing, while openers leave it empty.
 * Waiting for an event can also watch a process, by alternating short semaphore waits with looks
 * at that process. Sending a message resolves the socket path, connects, checks the peer's user,
 * writes the request and waits for four bytes of answer.
 */
#include "platform/ipc.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/directories.h"

// Allocated by creating or opening an event and released by platform_CloseNamedEvent, after which
// the pointer is dead.
struct T_NamedEvent {
    sem_t *mSemaphore;
    // Set for the creator, who removes the name when it closes.
    std::string mCreatedName;
};

namespace {

// A wait for a semaphore looks at the watched process this often.
constexpr int kWatchSliceMs = 10;
// Becomes the socket's receive timeout, so that a receiver that hangs cannot block the sender for
// good.
constexpr int kCopyDataAnswerSeconds = 30;

timespec monotonicAfter(int inMilliseconds) {
    timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_sec += inMilliseconds / 1000;
    at.tv_nsec += static_cast<long>(inMilliseconds % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L) {
        at.tv_sec++;
        at.tv_nsec -= 1000000000L;
    }
    return at;
}

// Negative once the moment has passed. The nanosecond part may be negative by itself: from 10.9 s
// to 11.2 s it is 1000 - 700 = 300 ms.
long long millisecondsUntil(const timespec &inAt) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (inAt.tv_sec - now.tv_sec) * 1000LL + (inAt.tv_nsec - now.tv_nsec) / 1000000L;
}

// True when it took one count from the semaphore. Zero or less only tries, without sleeping.
bool takeSignal(sem_t *inSemaphore, int inMilliseconds) {
    if (inMilliseconds <= 0) {
        while (sem_trywait(inSemaphore) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }
    timespec until = monotonicAfter(inMilliseconds);
    // The deadline is absolute, so a retry after a signal handler does not lengthen the wait.
    while (sem_clockwait(inSemaphore, CLOCK_MONOTONIC, &until) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Appends the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void putNumber(std::string &ioBytes, uint32_t inNumber) {
    for (int shift = 0; shift < 32; shift += 8)
        ioBytes += static_cast<char>((inNumber >> shift) & 0xFF);
}

// A stream socket may deliver fewer bytes than asked for, so it reads on until the whole size has
// arrived.
bool receiveAll(int inSocket, uint8_t *outBytes, size_t inSize) {
    size_t got = 0;
    while (got < inSize) {
        ssize_t length = recv(inSocket, outBytes + got, inSize - got, 0);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0) {
            // Zero means that the peer closed the connection; recv sets no errno for that, and the
            // caller prints one.
            if (length == 0)
                errno = ECONNRESET;
            return false;
        }
        got += static_cast<size_t>(length);
    }
    return true;
}

} // namespace

std::string platform_SharedObjectName(const std::string &inName) {
    std::string name = "/korva-" + std::to_string(getuid()) + "-";
    const char *space = getenv("KORVA_IPC_NAMESPACE");
    // An empty value counts as unset. For uid 1000, namespace "t1" and name "Ready" the result is
    // "/korva-1000-t1-Ready".
    if (space != nullptr && space[0] != '\0')
        name += std::string(space) + "-";
    return name + inName;
}

bool platform_WatchProcess(pid_t inPid, T_ProcessWatch &outWatch) {
    outWatch = T_ProcessWatch();
    // Signal 0 delivers nothing and only tests for the process. Other errors, such as a missing
    // permission, still mean that it exists. Ids of zero or less are refused first because kill
    // would take them for groups of processes.
    if (inPid <= 0 || (kill(inPid, 0) != 0 && errno == ESRCH)) {
        errno = ESRCH;
        return false;
    }
    outWatch.mPid = inPid;
    outWatch.mDescriptor = static_cast<int>(syscall(SYS_pidfd_open, inPid, 0));
    // The process may have ended since the test above. After other errors the watch stays valid
    // without a descriptor, and platform_ProcessEnded falls back on the process id.
    if (outWatch.mDescriptor < 0 && errno == ESRCH) {
        outWatch = T_ProcessWatch();
        return false;
    }
    if (outWatch.mDescriptor >= 0)
        fcntl(outWatch.mDescriptor, F_SETFD, FD_CLOEXEC);
    return true;
}

bool platform_ProcessEnded(const T_ProcessWatch &inWatch, int inMilliseconds) {
    // A watch that was never started or is already closed counts as ended.
    if (inWatch.mPid <= 0)
        return true;
    if (inWatch.mDescriptor >= 0) {
        // A process descriptor becomes readable when its process ends, so poll serves as the wait.
        pollfd ready = {inWatch.mDescriptor, POLLIN, 0};
        int result;
        do
            result = poll(&ready, 1, inMilliseconds);
        while (result < 0 && errno == EINTR);
        return result > 0;
    }
    // Kernels without process descriptors: look every 10 ms.
    for (int waited = 0;; waited += 10) {
        if (kill(inWatch.mPid, 0) != 0 && errno == ESRCH)
            return true;
        // Tested after the look, so 0 ms still looks once; 25 ms looks at 0, 10, 20 and 30.
        if (waited >= inMilliseconds)
            return false;
        usleep(10000);
    }
}

void platform_EndProcessWatch(T_ProcessWatch &ioWatch) {
    if (ioWatch.mDescriptor >= 0)
        close(ioWatch.mDescriptor);
    // The reset keeps a second call from closing a descriptor number that may since belong to
    // something else.
    ioWatch = T_ProcessWatch();
}

T_NamedEvent *platform_CreateNamedEvent(const std::string &inName) {
    std::string name = platform_SharedObjectName(inName);
    // O_EXCL makes sure that the semaphore is new, with its count at 0; without it an existing one
    // would be opened with whatever count it had.
    sem_t *semaphore = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (semaphore == SEM_FAILED && errno == EEXIST) {
        // Unlinking removes just the name: a program that still holds the old semaphore keeps it
        // and does not see signals of the new one.
        sem_unlink(name.c_str());
        semaphore = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0);
    }
    if (semaphore == SEM_FAILED)
        return nullptr;
    return new T_NamedEvent{semaphore, name};
}

T_NamedEvent *platform_OpenNamedEvent(const std::string &inName) {
    std::string name = platform_SharedObjectName(inName);
    // The C library keeps named semaphores as "sem.<name>" in the shared-memory directory; one
    // another user made under this user's name is not opened.
    struct stat status;
    if (stat(("/dev/shm/sem." + name.substr(1)).c_str(), &status) == 0 &&
        status.st_uid != getuid()) {
        errno = EACCES;
        return nullptr;
    }
    sem_t *semaphore = sem_open(name.c_str(), 0);
    if (semaphore == SEM_FAILED)
        return nullptr;
    // The empty name tells platform_CloseNamedEvent to leave the system name to the creator.
    return new T_NamedEvent{semaphore, ""};
}

void platform_SignalNamedEvent(T_NamedEvent *inEvent) {
    if (inEvent != nullptr)
        sem_post(inEvent->mSemaphore);
}

// The event must not be null here, unlike in the signal and close functions. The deadline is fixed
// once, so the many short waits do not add up to more than the caller asked for.
T_EventWait platform_WaitNamedEvent(T_NamedEvent *inEvent, const T_ProcessWatch *inWatch,
                                    int inMilliseconds, bool inKeepSignalled) {
    timespec deadline = monotonicAfter(inMilliseconds);
    for (;;) {
        long long left = millisecondsUntil(deadline);
        int slice = static_cast<int>(left < 0 ? 0 : left);
        // Without a watch one wait covers all the time left. With one, 250 ms is cut into slices
        // of at most 10 ms, and the process is looked at after each.
        if (inWatch != nullptr && slice > kWatchSliceMs)
            slice = kWatchSliceMs;
        if (takeSignal(inEvent->mSemaphore, slice)) {
            // Puts back the count just taken, so that the next waiter gets through as well.
            if (inKeepSignalled)
                sem_post(inEvent->mSemaphore);
            return EVENT_SIGNALLED;
        }
        // The process may have signalled between the end of the slice and its own end, so the
        // semaphore is tried once more before the end is reported.
        if (inWatch != nullptr && platform_ProcessEnded(*inWatch, 0))
            return takeSignal(inEvent->mSemaphore, 0) ? EVENT_SIGNALLED : EVENT_PROCESS_ENDED;
        if (millisecondsUntil(deadline) <= 0)
            return EVENT_TIMED_OUT;
    }
}

void platform_CloseNamedEvent(T_NamedEvent *inEvent) {
    if (inEvent == nullptr)
        return;
    sem_close(inEvent->mSemaphore);
    // Only the name goes; programs that have the semaphore open can go on using it.
    if (!inEvent->mCreatedName.empty())
        sem_unlink(inEvent->mCreatedName.c_str());
    delete inEvent;
}

bool platform_OpenSharedMemory(const std::string &inName, T_SharedMemory &outMemory) {
    outMemory = T_SharedMemory();
    int descriptor = shm_open(platform_SharedObjectName(inName).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    struct stat status;
    // The owner is read from the open descriptor, so the answer holds for this very object even if
    // the name is replaced meanwhile.
    if (fstat(descriptor, &status) != 0 || status.st_uid != getuid()) {
        close(descriptor);
        errno = EACCES;
        return false;
    }
    outMemory.mDescriptor = descriptor;
    // The size is taken once, at opening; a later read asks for exactly this many bytes.
    outMemory.mSize = static_cast<size_t>(status.st_size);
    return true;
}

bool platform_ReadSharedMemory(const T_SharedMemory &inMemory, std::vector<uint8_t> &outBytes) {
    outBytes.clear();
    if (inMemory.mSize == 0) {
        errno = EINVAL;
        return false;
    }
    outBytes.resize(inMemory.mSize);
    for (size_t got = 0; got < outBytes.size();) {
        // pread takes its own offset and leaves the descriptor's alone, so the same memory can be
        // read again from the start.
        ssize_t length = pread(inMemory.mDescriptor, outBytes.data() + got, outBytes.size() - got,
                               static_cast<off_t>(got));
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0) {
            // Nothing left before the expected size means that the object is now shorter than when
            // it was opened.
            if (length == 0)
                errno = EIO;
            outBytes.clear();
            return false;
        }
        got += static_cast<size_t>(length);
    }
    return true;
}

bool platform_CreateSharedMemory(const std::string &inName, const void *inData, size_t inSize,
                                 T_SharedMemory &outMemory) {
    // A size of 0 succeeds and leaves an empty object, which platform_ReadSharedMemory refuses
    // with EINVAL.
    outMemory = T_SharedMemory();
    std::string name = platform_SharedObjectName(inName);
    int flags = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC;
    int descriptor = shm_open(name.c_str(), flags, 0600);
    if (descriptor < 0 && errno == EEXIST) {
        // Removes the name a former creator left; readers that have the old object open keep its
        // contents.
        shm_unlink(name.c_str());
        descriptor = shm_open(name.c_str(), flags, 0600);
    }
    if (descriptor < 0)
        return false;
    // Recorded before the first write so that, on failure, platform_CloseSharedMemory can close
    // the descriptor and remove the name.
    outMemory.mDescriptor = descriptor;
    outMemory.mCreatedName = name;
    const auto *bytes = static_cast<const uint8_t *>(inData);
    for (size_t written = 0; written < inSize;) {
        ssize_t length =
            pwrite(descriptor, bytes + written, inSize - written, static_cast<off_t>(written));
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0) {
            // Saved because the cleanup may change errno; a write of zero bytes sets none, so it
            // is reported as EIO.
            int error = length < 0 ? errno : EIO;
            platform_CloseSharedMemory(outMemory);
            errno = error;
            return false;
        }
        written += static_cast<size_t>(length);
    }
    outMemory.mSize = inSize;
    return true;
}

void platform_CloseSharedMemory(T_SharedMemory &ioMemory) {
    if (ioMemory.mDescriptor >= 0)
        close(ioMemory.mDescriptor);
    if (!ioMemory.mCreatedName.empty())
        shm_unlink(ioMemory.mCreatedName.c_str());
    // Back to the empty state, in which another close does nothing.
    ioMemory = T_SharedMemory();
}

bool platform_CopyDataSocketPath(const char *inReceiver, std::string &outPath,
                                 std::string &outReason) {
    std::string directory;
    if (!platform_PrivateRuntimeDir("korva", directory, outReason))
        return false;
    outPath = directory + "/" + inReceiver;
    // A path of exactly the array's size is refused too, as the terminating zero needs the last
    // byte; socketAddress would cut a longer one short.
    if (outPath.size() >= sizeof(sockaddr_un::sun_path)) {
        outReason = "the socket path '" + outPath + "' is too long";
        return false;
    }
    return true;
}

T_CopyDataResult platform_SendCopyData(const char *inReceiver, uint32_t inTag,
                                       const std::string &inData, uint32_t &outAnswer,
                                       std::string &outReason) {
    std::string path;
    if (!platform_CopyDataSocketPath(inReceiver, path, outReason))
        return COPYDATA_FAILED;
    // Checked before connecting, so the receiver never sees a message that is too long, and the
    // length fits its four bytes.
    if (inData.size() > kCopyDataMaximum) {
        outReason = "the message is longer than the receiver takes";
        return COPYDATA_FAILED;
    }
    int connection = -1;
    T_SocketReach reached = platform_ConnectUserSocket(path, connection, outReason);
    if (reached != SOCKET_CONNECTED)
        return reached == SOCKET_NOBODY ? COPYDATA_NO_RECEIVER : COPYDATA_FAILED;
    timeval limit = {kCopyDataAnswerSeconds, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string message;
    putNumber(message, inTag);
    putNumber(message, static_cast<uint32_t>(inData.size()));
    message += inData;
    uint8_t answer[4];
    // The answer is awaited only after the whole message went out. errno is saved next because
    // close may change it.
    bool done =
        platform_SendAll(connection, message) && receiveAll(connection, answer, sizeof answer);
    int error = errno;
    close(connection);
    if (!done) {
        outReason = "no answer from '" + path + "' (" + strerror(error) + ")";
        return COPYDATA_FAILED;
    }
    // Reverses putNumber: 04 03 02 01 gives 0x01020304. The casts come before the shifts because a
    // byte of 0x80 or more, shifted by 24 as a signed int, would overflow.
    outAnswer = static_cast<uint32_t>(answer[0]) | static_cast<uint32_t>(answer[1]) << 8 |
                static_cast<uint32_t>(answer[2]) << 16 | static_cast<uint32_t>(answer[3]) << 24;
    return COPYDATA_ANSWERED;
}

bool platform_SendAll(int inSocket, const std::string &inBytes) {
    size_t sent = 0;
    while (sent < inBytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns the signal for
        // a vanished peer into the error EPIPE.
        ssize_t length = send(inSocket, inBytes.data() + sent, inBytes.size() - sent, MSG_NOSIGNAL);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return false;
        sent += static_cast<size_t>(length);
    }
    return true;
}

bool platform_PeerIs(int inSocket, uid_t inOwner) {
    ucred peer = {};
    socklen_t size = sizeof peer;
    // The kernel supplies these credentials, so they do not depend on anything the peer sends.
    return getsockopt(inSocket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == inOwner;
}

namespace {

// Callers keep the path shorter than sun_path; snprintf bounds the copy and always terminates it.
sockaddr_un socketAddress(const std::string &inPath) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", inPath.c_str());
    return address;
}

} // namespace

T_SocketReach platform_ConnectUserSocket(const std::string &inPath, int &outSocket,
                                         std::string &outReason) {
    sockaddr_un address = socketAddress(inPath);
    outSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (outSocket < 0) {
        outReason = strerror(errno);
        return SOCKET_FAILED;
    }
    if (connect(outSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        int error = errno;
        close(outSocket);
        outSocket = -1;
        // ENOENT means that there is no socket file, ECONNREFUSED that one is there without a
        // listener. Both are an ordinary absence, so no reason is given.
        if (error == ENOENT || error == ECONNREFUSED)
            return SOCKET_NOBODY;
        outReason = "unable to reach '" + inPath + "' (" + strerror(error) + ")";
        return SOCKET_FAILED;
    }
    // Comes before any data is sent, so a listener run by another user receives nothing.
    if (!platform_PeerIs(outSocket, getuid())) {
        close(outSocket);
        outSocket = -1;
        outReason = "the program listening on '" + inPath + "' is not yours";
        return SOCKET_FAILED;
    }
    return SOCKET_CONNECTED;
}

int platform_ListenUserSocket(const std::string &inPath, int inBacklog, std::string &outReason) {
    sockaddr_un address = socketAddress(inPath);
    // Non-blocking, so that accepting with no connection pending returns at once instead of
    // waiting.
    int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // bind refuses a path that already exists, and a socket file outlives the program that made
    // it, so the old one goes first.
    unlink(inPath.c_str());
    if (listening < 0 ||
        bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listening, inBacklog) != 0) {
        outReason = "unable to listen on '" + inPath + "' (" + strerror(errno) + ")";
        if (listening >= 0)
            close(listening);
        return -1;
    }
    return listening;
}
