// The client library: a connection to korva_ole's socket, started from its registration when
// no server answers, and one function per method of the table.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "hosts/automation/calls.h"
#include "hosts/automation/registration.h"
#include "hosts/automation/wire.h"
#include "korva/automation.h"
#include "platform/ipc.h"
#include "platform/process.h"

// What a caller holds from KorvaAutomation_Connect to KorvaAutomation_Disconnect. It owns the open
// socket.
struct KorvaAutomation {
    int mSocket;
};

namespace {

// How long a started server may take to listen.
constexpr auto kStartLimit = std::chrono::seconds(30);
// The pause between two connection attempts; with the limit above, that makes at most about 1500
// attempts.
constexpr auto kStartPoll = std::chrono::milliseconds(20);

// Starts the registered server and waits until it listens.
bool startServer(const std::string &inPath, int &outSocket, std::string &outReason) {
    // outSocket is usable only when this gives true; on false, outReason tells why.
    std::string program;
    if (!registration_ServerPath(program)) {
        outReason = "Korva automation server is not running and not registered (run korva_ole "
                    "-RegServer)";
        return false;
    }
    pid_t pid = 0;
    // Started as the platform starts a local server: "-Embedding" tells the simulator that no
    // user asked for it, so it asks for no circuit, and nobody waits for its start-up logo. It
    // has no console either: its output must not hold a pipe that the client's caller reads.
    int error = platform_StartDetached({program, "-Embedding", "--no-logo"}, "", &pid, true);
    if (error != 0) {
        outReason = "unable to start '" + program + "' (" + strerror(error) + ")";
        return false;
    }
    // The steady clock keeps the limit unaffected by changes to the system's time.
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    for (;;) {
        // Only SOCKET_NOBODY is worth another try, as the server may still be starting. Success
        // and every other outcome end the wait at once, the latter with the reason the connection
        // attempt gave.
        T_SocketReach reached = platform_ConnectUserSocket(inPath, outSocket, outReason);
        if (reached != SOCKET_NOBODY)
            return reached == SOCKET_CONNECTED;
        // Checked after the connection attempt, so a dead server is reported at once instead of
        // after the full limit.
        if (platform_WaitForProcessEnd(pid, 0)) {
            outReason = "'" + program + "' ended before it served automation";
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            outReason = "'" + program + "' did not serve automation within 30 seconds";
            return false;
        }
        std::this_thread::sleep_for(kStartPoll);
    }
}

// Cuts the reason to the caller's buffer and terminates it: a size of 8 keeps 7 characters. A null
// buffer or a size of 0 or less means the caller wants no reason.
void giveReason(const std::string &inReason, char *outReason, int32_t inSize) {
    if (outReason != nullptr && inSize > 0)
        snprintf(outReason, static_cast<size_t>(inSize), "%s", inReason.c_str());
}

// One request and its reply; false when the connection broke.
bool exchange(KorvaAutomation *inClient, const std::string &inRequest, std::string &outReply) {
    // The reply is awaited only after the request went out whole. A null client counts as a broken
    // connection, so callers get KORVA_AUTOMATION_E_DISCONNECTED for it.
    return inClient != nullptr && automation_SendFrame(inClient->mSocket, inRequest) &&
           automation_ReceiveFrame(inClient->mSocket, outReply);
}

} // namespace

extern "C" {

// Tries a running server first and starts one only when nobody listens on the socket. Any other
// connection failure is reported without starting a second server. Gives null on failure,
// otherwise a client to be released with KorvaAutomation_Disconnect.
KorvaAutomation *KorvaAutomation_Connect(char *outReason, int32_t inSize) {
    std::string path;
    std::string reason;
    int connection = -1;
    bool connected = false;
    if (automation_SocketPath(path, reason)) {
        T_SocketReach reached = platform_ConnectUserSocket(path, connection, reason);
        connected = reached == SOCKET_CONNECTED ||
                    (reached == SOCKET_NOBODY && startServer(path, connection, reason));
    }
    if (!connected) {
        giveReason(reason, outReason, inSize);
        return nullptr;
    }
    // Clears the buffer on success as well, so the caller never reads stale contents from it.
    giveReason("", outReason, inSize);
    return new KorvaAutomation{connection};
}

// Accepts null. The client must not be used afterwards, because its memory is gone along with the
// socket.
void KorvaAutomation_Disconnect(KorvaAutomation *inClient) {
    if (inClient == nullptr)
        return;
    close(inClient->mSocket);
    delete inClient;
}

// Texts stored by a call come from this library's malloc, so they are released here with the
// matching free. Null is allowed.
void KorvaAutomation_FreeText(char *inText) {
    free(inText);
}

// Asks the server for the DISPID instead of searching the local table. outDispid is written only
// when the whole reply parsed and the result was success; it may be null.
int32_t KorvaAutomation_GetIDOfName(KorvaAutomation *inClient, const char *inName,
                                    int32_t *outDispid) {
    std::string reply;
    if (!exchange(inClient, automation_NameRequest(inName), reply))
        return KORVA_AUTOMATION_E_DISCONNECTED;
    std::string payload = reply;
    T_WireReader reader{payload};
    int32_t result = 0;
    int32_t dispid = -1;
    if (!wire_GetLong(reader, result))
        return KORVA_AUTOMATION_E_BAD_REQUEST;
    // Here any result other than kAutomationOk is handed on, with no DISPID expected behind it.
    if (result != kAutomationOk)
        return result;
    if (!wire_GetLong(reader, dispid) || !wire_AtEnd(reader))
        return KORVA_AUTOMATION_E_BAD_REQUEST;
    if (outDispid != nullptr)
        *outDispid = dispid;
    return KORVA_AUTOMATION_S_OK;
}

// The common path of the generated functions below. ioValues needs one entry per parameter in
// table order and serves twice: its inputs are encoded into the request, then its pointers receive
// the outputs.
int32_t KorvaAutomation_Invoke(KorvaAutomation *inClient, int32_t inDispid,
                               KorvaAutomationValue *ioValues) {
    const T_AutomationMethod *method = automation_MethodOf(inDispid);
    // Without a table record the values cannot be encoded, so an unknown DISPID is refused before
    // anything is sent.
    if (method == nullptr)
        return KORVA_AUTOMATION_E_NO_MEMBER;
    std::string reply;
    if (!exchange(inClient, automation_CallRequest(*method, ioValues), reply))
        return KORVA_AUTOMATION_E_DISCONNECTED;
    return automation_TakeReply(*method, reply, ioValues);
}

#define KA_VALUE_IN_SHORT(name) automation_ShortValue(name)
#define KA_VALUE_IN_LONG(name) automation_LongValue(name)
#define KA_VALUE_IN_DOUBLE(name) automation_DoubleValue(name)
#define KA_VALUE_IN_BYTE(name) automation_ByteValue(name)
#define KA_VALUE_IN_TEXT(name) automation_TextValue(name)
// A handle comes in by pointer but travels as its 32-bit value; a null pointer is sent as 0.
#define KA_VALUE_IN_HANDLE(name) automation_LongValue((name) != nullptr ? *(name) : 0)
#define KA_VALUE_OUT_SHORT(name) automation_OutputValue(name)
#define KA_VALUE_OUT_LONG(name) automation_OutputValue(name)
#define KA_VALUE_OUT_DOUBLE(name) automation_OutputValue(name)
#define KA_VALUE_OUT_DOUBLES(name) automation_OutputValue(name)
#define KA_VALUE_OUT_TEXT(name) automation_TextOutputValue(name)
#define KA_VALUE_INOUT_TEXT(name) automation_TextOutputValue(name)
#define KA_VALUE_RESULT_SHORT(name) automation_OutputValue(name)
#define KA_VALUE_RESULT_LONG(name) automation_OutputValue(name)
#define KA_VALUE_RESULT_DOUBLE(name) automation_OutputValue(name)
#define KA_VALUE_RESULT_TEXT(name) automation_TextOutputValue(name)
// Picks one of the macros above by pasting direction and kind: IN, SHORT and a name x give
// automation_ShortValue(x) and a comma. A combination that the table uses needs its macro here, or
// the generated function does not compile.
#define KA_VALUE(direction, kind, name) KA_VALUE_##direction##_##kind(name),

// The trailing empty value lets a method without parameters have an array too.
#define KORVA_AUTOMATION_METHOD(dispid, name, help, ...)                                           \
    int32_t KorvaAutomation_##name(KorvaAutomation *inClient KORVA_AUTOMATION_FOR_EACH(            \
        KORVA_AUTOMATION_PARAMETER, __VA_ARGS__)) {                                                \
        KorvaAutomationValue values[] = {KORVA_AUTOMATION_FOR_EACH(KA_VALUE, __VA_ARGS__)          \
                                             KorvaAutomationValue{}};                              \
        return KorvaAutomation_Invoke(inClient, dispid, values);                                   \
    }
#include "korva/automation_methods.h"
#undef KORVA_AUTOMATION_METHOD
}
