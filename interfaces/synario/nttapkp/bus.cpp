/*
 * Carries messages between programs of one user over Unix stream sockets, or inside the process on
 * a map of names. A registration owns a listening socket and a queue; a look-up yields a handle
 * that holds a connection to such a socket. A message to a found program is packed into a frame
 * and sent, and the receiver turns it back into a record when it asks for its queue depth, waits
 * or pops. No thread runs here, so bytes stay in the kernel until one of those calls drains them.
 * The records, the names and the last error sit in one unlocked static object.
 */
#include "nttapkp.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/directories.h"
#include "platform/ipc.h"

// One message in a queue. The queue owns it until TKAppPopMsg hands it to the caller.
struct TKMessageRecord {
    int32_t mClass = 0;
    int32_t mDetail = 0;
    // Tells an empty text from no text: both leave mData empty, but TKMessageGetData returns ""
    // for the first and null for the second.
    bool mHasData = false;
    std::string mData;
};

struct TKStringRecord {
    std::string mText;
};

namespace {

// A frame on a connection: class, detail and the data's length as 4-byte little-endian
// numbers (kNoData when there is none), then the data.
constexpr size_t kFrameHead = 12;
// Larger than kMaximumData, so it can't be mistaken for a real length; a reader has to test for it
// before applying the limit.
constexpr uint32_t kNoData = 0xFFFFFFFFu;
// A peer announcing more is not one of ours: its connection is dropped.
constexpr uint32_t kMaximumData = 1u << 20;

} // namespace

// A program connected to one registered here, with the bytes of its unfinished frame.
struct T_Connection {
    // Accepted as non-blocking, which lets busDrain read until nothing is left.
    int mSocket = -1;
    // Starts at a frame's head, since busTakeFrames cuts off whole frames only.
    std::string mPending;
};

// What a TKAPP points to, in one of three shapes: an own socket registration (mSocket listens,
// mPath, mConnections and mQueue in use), a found program (mSocket is the connection, mPath
// empty), or an in-process registration, which has no socket and whose handle is also what a
// look-up returns.
struct TKAppRecord {
    std::string mName;
    bool mOwn = false;       // registered by this process
    // Fixed when the record is made, so a later TKBusUseInProcess doesn't change how existing
    // handles work.
    bool mInProcess = false; // on the in-process bus
    // Cleared by busEnd and not set again; a program that comes back gets a new record.
    bool mAlive = true;
    pid_t mPid = 0;
    int mSocket = -1; // own: the listening socket; found: the connection
    std::string mPath;
    ino_t mInode = 0; // of the socket file we bound, so that we never remove another's
    std::vector<T_Connection> mConnections;
    std::deque<std::unique_ptr<TKMessageRecord>> mQueue;
};

namespace {

// Handles live as long as the process; the table's end unregisters what is still registered.
struct T_Bus {
    bool mInProcess = false;
    // Records are added but not removed, and held by pointer, so a TKAPP stays valid when the
    // vector grows or its program ends.
    std::vector<std::unique_ptr<TKAppRecord>> mApps;
    // Points into mApps without owning; busEnd takes the entry out when the registration ends.
    std::map<std::string, TKAppRecord *> mInProcessNames;
    std::string mLastError;
    ~T_Bus();
};

T_Bus sBus;

// Resets the number to -1, so a second call does nothing and can't close a descriptor the system
// has since given to something else.
void busCloseSocket(int &ioSocket) {
    if (ioSocket >= 0)
        close(ioSocket);
    ioSocket = -1;
}

// Releases everything a handle holds but leaves the record with its name and process id.
// Unregistering, a failed send, a lost peer and the end of the process all come through here, and
// the callers check mAlive first.
void busEnd(TKAppRecord &ioApp) {
    if (ioApp.mInProcess && ioApp.mOwn) {
        auto found = sBus.mInProcessNames.find(ioApp.mName);
        if (found != sBus.mInProcessNames.end() && found->second == &ioApp)
            sBus.mInProcessNames.erase(found);
    }
    // A found program has no path, so ending a connection leaves the other program's socket file
    // in place. The inode comparison covers a file that was replaced under the same name after
    // ours was bound.
    if (ioApp.mOwn && !ioApp.mPath.empty()) {
        struct stat status;
        if (lstat(ioApp.mPath.c_str(), &status) == 0 && status.st_ino == ioApp.mInode)
            unlink(ioApp.mPath.c_str());
    }
    for (T_Connection &connection : ioApp.mConnections)
        busCloseSocket(connection.mSocket);
    ioApp.mConnections.clear();
    busCloseSocket(ioApp.mSocket);
    ioApp.mQueue.clear();
    ioApp.mAlive = false;
}

// The members are destroyed only after this body, so busEnd can still use the map of names.
T_Bus::~T_Bus() {
    for (auto &app : mApps)
        if (app->mAlive)
            busEnd(*app);
}

TKAppRecord *busNewApp(const char *inName) {
    sBus.mApps.push_back(std::make_unique<TKAppRecord>());
    TKAppRecord *app = sBus.mApps.back().get();
    app->mName = inName;
    app->mInProcess = sBus.mInProcess;
    return app;
}

// The socket address of a name; false with the reason for a name that cannot be one.
bool busAddress(const char *inName, sockaddr_un &outAddress, std::string &outPath) {
    // The name becomes a file name in the bus directory: a slash would lead out of it, and "." and
    // ".." are directories.
    if (inName == nullptr || inName[0] == '\0' || strchr(inName, '/') != nullptr ||
        strcmp(inName, ".") == 0 || strcmp(inName, "..") == 0) {
        sBus.mLastError = "not a bus name";
        return false;
    }
    std::string directory;
    if (!platform_PrivateRuntimeDir("korva/bus", directory, sBus.mLastError))
        return false;
    outPath = directory + "/" + inName;
    outAddress = {};
    outAddress.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL: with the 108 bytes Linux gives sun_path, 107
    // characters fit and 108 are refused.
    if (outPath.size() >= sizeof outAddress.sun_path) {
        sBus.mLastError = "the socket path '" + outPath + "' is too long";
        return false;
    }
    memcpy(outAddress.sun_path, outPath.c_str(), outPath.size() + 1);
    return true;
}

// A connection to the socket, checked to belong to a process of this user; -1 when none.
int busConnect(const sockaddr_un &inAddress, pid_t &outPid) {
    int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return -1;
    ucred peer = {};
    socklen_t size = sizeof peer;
    // The credentials are those of the process that called listen, recorded by the kernel and not
    // sent by the peer. outPid is written only when all three checks pass.
    if (connect(connection, reinterpret_cast<const sockaddr *>(&inAddress), sizeof inAddress) !=
            0 ||
        getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != getuid()) {
        close(connection);
        return -1;
    }
    outPid = peer.pid;
    return connection;
}

// Lowest byte first, whatever the machine's own order: 258 (0x0102) becomes the bytes 02 01 00 00.
void busPutNumber(std::string &ioFrame, uint32_t inNumber) {
    for (int shift = 0; shift < 32; shift += 8)
        ioFrame += static_cast<char>((inNumber >> shift) & 0xFF);
}

// Reverses busPutNumber by starting at the highest byte: 02 01 00 00 gives 258 again. The caller
// makes sure that four bytes exist at inAt; the cast to uint8_t keeps bytes above 0x7F from being
// sign-extended.
uint32_t busGetNumber(const std::string &inBytes, size_t inAt) {
    uint32_t number = 0;
    for (int i = 3; i >= 0; i--)
        number = number << 8 | static_cast<uint8_t>(inBytes[inAt + static_cast<size_t>(i)]);
    return number;
}

// Moves the complete frames of the connection's bytes into the queue; false for a frame no
// program of ours sends.
bool busTakeFrames(T_Connection &ioConnection, TKAppRecord &ioApp) {
    std::string &bytes = ioConnection.mPending;
    while (bytes.size() >= kFrameHead) {
        uint32_t length = busGetNumber(bytes, 8);
        if (length != kNoData && length > kMaximumData)
            return false;
        // A frame with the text "abc" takes 12 + 3 = 15 bytes; one with no text or an empty text
        // takes 12.
        size_t size = kFrameHead + (length == kNoData ? 0 : length);
        if (bytes.size() < size)
            return true;
        auto message = std::make_unique<TKMessageRecord>();
        // The conversion back to signed restores negative numbers: -1 travels as FF FF FF FF.
        message->mClass = static_cast<int32_t>(busGetNumber(bytes, 0));
        message->mDetail = static_cast<int32_t>(busGetNumber(bytes, 4));
        message->mHasData = length != kNoData;
        if (message->mHasData)
            message->mData = bytes.substr(kFrameHead, length);
        ioApp.mQueue.push_back(std::move(message));
        bytes.erase(0, size);
    }
    return true;
}

// Takes new connections and whatever the connected programs sent, without waiting.
void busDrain(TKAppRecord &ioApp) {
    if (!ioApp.mOwn || ioApp.mInProcess || !ioApp.mAlive)
        return;
    for (;;) {
        int connection = accept4(ioApp.mSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
            break;
        ucred peer = {};
        socklen_t size = sizeof peer;
        if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != getuid()) {
            close(connection);
            continue;
        }
        ioApp.mConnections.push_back({connection, ""});
    }
    for (size_t i = 0; i < ioApp.mConnections.size();) {
        T_Connection &connection = ioApp.mConnections[i];
        bool open = true;
        for (;;) {
            char chunk[4096];
            ssize_t length = recv(connection.mSocket, chunk, sizeof chunk, 0);
            if (length > 0) {
                connection.mPending.append(chunk, static_cast<size_t>(length));
                continue;
            }
            // A length of 0 means the peer has closed; an error other than "nothing now" or an
            // interruption also ends the connection.
            open = length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
            break;
        }
        // Done before a closed connection is dropped, so the complete frames of a program that
        // sent and then exited still reach the queue. An unfinished frame is lost with the
        // connection.
        if (!busTakeFrames(connection, ioApp))
            open = false;
        if (open) {
            i++;
        } else {
            close(connection.mSocket);
            // The next connection moves to index i, which is why i isn't advanced here.
            ioApp.mConnections.erase(ioApp.mConnections.begin() + static_cast<long>(i));
        }
    }
}

} // namespace

TK_EXPORT void TKBusUseInProcess(int inOn) {
    sBus.mInProcess = inOn != 0;
}

TK_EXPORT const char *TKBusLastError() {
    // Points into the stored text, so a caller that needs it beyond the next registration or
    // look-up must copy it.
    return sBus.mLastError.c_str();
}

TK_EXPORT TKAPP TKAppRegister_msg(const char *inName) {
    sBus.mLastError.clear();
    if (sBus.mInProcess) {
        if (inName == nullptr || sBus.mInProcessNames.count(inName) != 0) {
            sBus.mLastError = "the name is taken";
            return nullptr;
        }
        TKAppRecord *app = busNewApp(inName);
        app->mOwn = true;
        app->mPid = getpid();
        sBus.mInProcessNames[inName] = app;
        return app;
    }
    sockaddr_un address;
    std::string path;
    if (!busAddress(inName, address, path))
        return nullptr;
    pid_t holder = 0;
    // Only a live listener accepts, so a successful connection proves that the name is in use. The
    // holder sees this probe as a connection that closes without sending.
    int probe = busConnect(address, holder);
    if (probe >= 0) {
        close(probe);
        sBus.mLastError =
            "'" + std::string(inName) + "' is registered by process " + std::to_string(holder);
        return nullptr;
    }
    // What is left is the socket of a program that ended without unregistering.
    unlink(path.c_str());
    // Non-blocking, so that the accept loop in busDrain stops when no one is waiting. The old file
    // had to go first, because bind fails on an existing path.
    int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    struct stat status;
    if (listening < 0 ||
        bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listening, 16) != 0 || lstat(path.c_str(), &status) != 0) {
        // Composed before close, which could change errno.
        sBus.mLastError = "unable to listen on '" + path + "' (" + strerror(errno) + ")";
        if (listening >= 0)
            close(listening);
        return nullptr;
    }
    // The record is made only after every step has succeeded, so a failed registration leaves none
    // behind.
    TKAppRecord *app = busNewApp(inName);
    app->mOwn = true;
    app->mPid = getpid();
    app->mSocket = listening;
    app->mPath = path;
    app->mInode = status.st_ino;
    return app;
}

TK_EXPORT void TKAppUnregister(TKAPP inApp) {
    if (inApp != nullptr && inApp->mAlive)
        busEnd(*inApp);
}

TK_EXPORT TKAPP TKAppFindByName(const char *inName) {
    sBus.mLastError.clear();
    if (sBus.mInProcess) {
        auto found =
            inName != nullptr ? sBus.mInProcessNames.find(inName) : sBus.mInProcessNames.end();
        return found != sBus.mInProcessNames.end() ? found->second : nullptr;
    }
    // Repeated look-ups share one connection and one handle, so unregistering it ends it for every
    // user in this process. TKAppIsAlive also retires a dead connection here, and the search then
    // goes on to a new one.
    for (auto &app : sBus.mApps)
        if (!app->mOwn && !app->mInProcess && app->mName == inName && TKAppIsAlive(app.get()))
            return app.get();
    sockaddr_un address;
    std::string path;
    if (!busAddress(inName, address, path))
        return nullptr;
    pid_t pid = 0;
    int connection = busConnect(address, pid);
    if (connection < 0) {
        sBus.mLastError = "no program is registered as '" + std::string(inName) + "'";
        return nullptr;
    }
    TKAppRecord *app = busNewApp(inName);
    app->mSocket = connection;
    app->mPid = pid;
    return app;
}

TK_EXPORT int32_t TKAppGetPID(TKAPP inApp) {
    return inApp != nullptr ? inApp->mPid : 0;
}

TK_EXPORT int TKAppIsAlive(TKAPP inApp) {
    if (inApp == nullptr || !inApp->mAlive)
        return 0;
    if (inApp->mOwn || inApp->mInProcess)
        return 1;
    // A found program never writes to its connection: anything readable is its end.
    pollfd state = {inApp->mSocket, POLLIN | POLLRDHUP, 0};
    if (poll(&state, 1, 0) > 0 && state.revents != 0) {
        busEnd(*inApp);
        return 0;
    }
    return 1;
}

TK_EXPORT int32_t TKAppMsgDepth(TKAPP inApp) {
    if (inApp == nullptr || !inApp->mOwn)
        return 0;
    // Reading the depth is what receives: frames still in the sockets are moved to the queue
    // before it is counted.
    busDrain(*inApp);
    return static_cast<int32_t>(inApp->mQueue.size());
}

TK_EXPORT int TKAppWaitMsg(TKAPP inApp, int32_t inMilliseconds) {
    if (TKAppMsgDepth(inApp) > 0)
        return 1;
    if (inApp == nullptr || !inApp->mOwn || !inApp->mAlive)
        return 0;
    if (inApp->mInProcess) {
        // Nothing can arrive while the one thread waits.
        usleep(static_cast<useconds_t>(inMilliseconds) * 1000);
        return 0;
    }
    // The list is built after the drain above, so it includes newly accepted connections. A new
    // connection or part of a frame also ends the poll, so 0 can come back before the time is up.
    std::vector<pollfd> sources = {{inApp->mSocket, POLLIN, 0}};
    for (const T_Connection &connection : inApp->mConnections)
        sources.push_back({connection.mSocket, POLLIN, 0});
    if (poll(sources.data(), sources.size(), inMilliseconds) <= 0)
        return 0;
    return TKAppMsgDepth(inApp) > 0 ? 1 : 0;
}

TK_EXPORT TKMSG TKAppPopMsg(TKAPP inApp) {
    if (TKAppMsgDepth(inApp) == 0)
        return nullptr;
    // Ownership leaves the queue before pop_front destroys the emptied pointer.
    TKMSG message = inApp->mQueue.front().release();
    inApp->mQueue.pop_front();
    return message;
}

TK_EXPORT int32_t TKMessageGetClass(TKMSG inMessage) {
    return inMessage != nullptr ? inMessage->mClass : 0;
}

TK_EXPORT int32_t TKMessageGetDetail(TKMSG inMessage) {
    return inMessage != nullptr ? inMessage->mDetail : 0;
}

TK_EXPORT const char *TKMessageGetData(TKMSG inMessage) {
    // The pointer belongs to the message and ends with TKMessageDestroy.
    return inMessage != nullptr && inMessage->mHasData ? inMessage->mData.c_str() : nullptr;
}

TK_EXPORT void TKMessageDestroy(TKMSG inMessage) {
    delete inMessage;
}

TK_EXPORT TKSTR TKStrCreate(const char *inText) {
    return inText != nullptr ? new TKStringRecord{inText} : nullptr;
}

TK_EXPORT void TKStrDestroy(TKSTR inString) {
    delete inString;
}

TK_EXPORT int TKBroadcastAppMsg(TKAPP inApp, int32_t inClass, int32_t inDetail, TKSTR inData) {
    if (inApp == nullptr || !inApp->mAlive)
        return 0;
    // An own handle, which includes every in-process one, is served by its queue directly, with no
    // frame and no size limit.
    if (inApp->mOwn) {
        auto message = std::make_unique<TKMessageRecord>();
        message->mClass = inClass;
        message->mDetail = inDetail;
        message->mHasData = inData != nullptr;
        if (inData != nullptr)
            message->mData = inData->mText;
        inApp->mQueue.push_back(std::move(message));
        return 1;
    }
    // The receiver drops the whole connection over a longer text, so it is refused here and the
    // handle stays usable.
    if (inData != nullptr && inData->mText.size() > kMaximumData)
        return 0;
    std::string frame;
    busPutNumber(frame, static_cast<uint32_t>(inClass));
    busPutNumber(frame, static_cast<uint32_t>(inDetail));
    if (inData == nullptr) {
        busPutNumber(frame, kNoData);
    } else {
        busPutNumber(frame, static_cast<uint32_t>(inData->mText.size()));
        frame += inData->mText;
    }
    if (!platform_SendAll(inApp->mSocket, frame)) {
        // Part of the frame may already be out, and anything sent after it would be read as its
        // remainder, so the connection is given up.
        busEnd(*inApp);
        return 0;
    }
    return 1;
}
