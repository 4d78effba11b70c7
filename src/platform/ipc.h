// What the user's programs share by name: events, read-only shared memory, watches on each
// other's processes, and the channel of WM_COPYDATA messages to a program's socket.
//
// Events are POSIX named semaphores and shared memory POSIX shared-memory objects, both named
// "/korva-<uid>-" and the object's own name in its exact case: per user, as the system's names
// are per session elsewhere. KORVA_IPC_NAMESPACE, when set, goes after the uid with a "-", so
// that separate sets of programs (test runs in parallel) keep apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// The system-wide name of an object of that name.
std::string platform_SharedObjectName(const std::string &inName);

// A process watched until it ends: held by a process descriptor where the kernel has them, so
// that a process id reused after the end is never taken for the process.
struct T_ProcessWatch {
    pid_t mPid = 0;
    int mDescriptor = -1;
};

// False (errno ESRCH) when no such process runs.
bool platform_WatchProcess(pid_t inPid, T_ProcessWatch &outWatch);
// Waits at most inMilliseconds (0: only looks); true once the process has ended.
bool platform_ProcessEnded(const T_ProcessWatch &inWatch, int inMilliseconds);
void platform_EndProcessWatch(T_ProcessWatch &ioWatch);

struct T_NamedEvent;

// A new event, clear; one left by a program that ended without removing it is replaced. Null
// with errno when it cannot be made.
T_NamedEvent *platform_CreateNamedEvent(const std::string &inName);
// An event another of the user's programs made; null with errno (ENOENT when there is none,
// EACCES for one that is not the user's own).
T_NamedEvent *platform_OpenNamedEvent(const std::string &inName);
void platform_SignalNamedEvent(T_NamedEvent *inEvent);

enum T_EventWait { EVENT_SIGNALLED, EVENT_PROCESS_ENDED, EVENT_TIMED_OUT };

// Waits at most inMilliseconds for the event and, with a watch, for that process's end; an
// event signalled meanwhile wins over the end. The wait takes the signal, as an auto-reset
// event's does; with inKeepSignalled the event stays signalled for others, as a manual-reset
// one.
T_EventWait platform_WaitNamedEvent(T_NamedEvent *inEvent, const T_ProcessWatch *inWatch,
                                    int inMilliseconds, bool inKeepSignalled);
// Closes the event; its creator also removes the name (a program that opened it keeps it).
void platform_CloseNamedEvent(T_NamedEvent *inEvent);

// Named shared memory.
struct T_SharedMemory {
    int mDescriptor = -1;
    size_t mSize = 0;
    // Set for the creator, who removes the name when it closes.
    std::string mCreatedName;
};

// Opens memory another of the user's programs made, for reading; false with errno (EACCES also
// for memory that is not the user's own).
bool platform_OpenSharedMemory(const std::string &inName, T_SharedMemory &outMemory);
// Copies all of the opened memory; false with errno (EINVAL when it is empty, EIO when it
// shrank meanwhile). A copy, not a mapping: the creator may change or shrink its object while
// the reader looks at it, and a shrunk mapping would fault.
bool platform_ReadSharedMemory(const T_SharedMemory &inMemory, std::vector<uint8_t> &outBytes);
// Makes memory holding the bytes, readable by the user's other programs; one left by a program
// that ended is replaced. False with errno.
bool platform_CreateSharedMemory(const std::string &inName, const void *inData, size_t inSize,
                                 T_SharedMemory &outMemory);
// Closes; the creator also removes the name.
void platform_CloseSharedMemory(T_SharedMemory &ioMemory);

// WM_COPYDATA between the user's programs. The receiver listens on the socket
// "<runtime dir>/korva/<receiver>"; a message is the tag and the data's length as 4-byte
// little-endian numbers, then the data (no terminator); the receiver answers with one 4-byte
// number once it has handled the message.
constexpr uint32_t kCopyDataMaximum = 64 * 1024;

// The receiver's socket path; false with the reason when the runtime directory is not the
// user's own or the path is too long for a socket.
bool platform_CopyDataSocketPath(const char *inReceiver, std::string &outPath,
                                 std::string &outReason);

enum T_CopyDataResult { COPYDATA_ANSWERED, COPYDATA_NO_RECEIVER, COPYDATA_FAILED };

// Sends one message and waits for the answer (at most 30 seconds). No receiver: nobody
// listens on the socket. A failure gives its reason.
T_CopyDataResult platform_SendCopyData(const char *inReceiver, uint32_t inTag,
                                       const std::string &inData, uint32_t &outAnswer,
                                       std::string &outReason);

// Writes all the bytes to the connected socket, retrying after signals; false with errno when
// the peer is gone or the write fails (never SIGPIPE).
bool platform_SendAll(int inSocket, const std::string &inBytes);

// Sockets between the user's programs, in the user's private runtime directory: a peer of
// another user is refused on both sides, whatever the directory's mode would let in.
// True when the peer of the connected socket runs as inOwner.
bool platform_PeerIs(int inSocket, uid_t inOwner);

enum T_SocketReach { SOCKET_CONNECTED, SOCKET_NOBODY, SOCKET_FAILED };
// Connects to the socket at the path. Nobody: no socket there, or nobody listens on it; failed
// with the reason otherwise, also when the program listening is not the user's.
T_SocketReach platform_ConnectUserSocket(const std::string &inPath, int &outSocket,
                                         std::string &outReason);
// A non-blocking socket listening at the path, in place of one a program that ended left
// there; -1 with the reason.
int platform_ListenUserSocket(const std::string &inPath, int inBacklog, std::string &outReason);
