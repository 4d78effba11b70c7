// A call runs on the kernel's thread as soon as its request arrives, also inside the kernel's
// nested message loops (a running analysis, a modal dialog): another client's call can run
// while one client's analysis is under way, never two calls of one connection.
#include "hosts/ole/server.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "hosts/automation/methods.h"
#include "hosts/automation/wire.h"
#include "hosts/ole/adapters.h"
#include "korva/automation.h"
#include "korva_api.h"
#include "platform/ipc.h"

namespace {

// The longest a slow or stuck client may hold the kernel's thread in one read or write.
constexpr int kPeerSeconds = 2;
// Sizes above this do not fit the text buffers.
constexpr int64_t kLargestSize = static_cast<int64_t>(kAutomationTextBuffer);

// The start of every reply, and the whole of it when a request is refused: 0x80020003 goes out as
// 03 00 02 80. Successful replies append their values to this string.
std::string hresultOnly(int32_t inResult) {
    std::string reply;
    wire_PutLong(reply, inResult);
    return reply;
}

// Reads the [in] and [in,out] values into the slots; the result of the call when they cannot
// be taken (kAutomationOk when they can).
int32_t readInputs(const T_AutomationMethod &inMethod, T_WireReader &ioReader,
                   T_AutomationSlot *outSlots) {
    // Holds the verdict on the texts only. Reading goes on after a bad text, so that the end check
    // below still sees the whole request.
    int32_t result = kAutomationOk;
    for (int32_t i = 0; i < inMethod.mCount; i++) {
        const T_AutomationParameter &parameter = inMethod.mParameters[i];
        if (!automation_IsInput(parameter))
            continue;
        T_AutomationSlot &slot = outSlots[i];
        switch (parameter.mKind) {
        case KIND_SHORT: {
            int16_t value = 0;
            wire_GetShort(ioReader, value);
            slot.mInteger = value;
            break;
        }
        case KIND_LONG:
        case KIND_HANDLE: {
            int32_t value = 0;
            wire_GetLong(ioReader, value);
            slot.mInteger = value;
            break;
        }
        case KIND_DOUBLE:
            wire_GetDouble(ioReader, slot.mDouble);
            break;
        case KIND_BYTE: {
            uint8_t value = 0;
            wire_GetByte(ioReader, value);
            slot.mInteger = value;
            break;
        }
        case KIND_TEXT:
            wire_GetText(ioReader, slot.mText);
            // The first text that does not convert into its buffer ends the call.
            if (result == kAutomationOk &&
                (slot.mText.size() >= kAutomationTextBuffer || !wire_IsUtf8(slot.mText) ||
                 slot.mText.find('\0') != std::string::npos))
                result = kAutomationFalse;
            // An [in,out] text also goes into the buffer that the export writes to. A text too
            // long for it is cut without a terminator, but the result is no longer kAutomationOk
            // by then, so the export never sees that buffer.
            if (parameter.mDirection == PARAMETER_INOUT)
                memcpy(slot.mBuffer, slot.mText.c_str(),
                       std::min(slot.mText.size() + 1, sizeof slot.mBuffer));
            break;
        // Nothing is read from the request for an array; replyToCall gives it its size.
        case KIND_DOUBLES:
            break;
        }
    }
    // The getters' results are ignored above because the reader remembers a failure. Missing or
    // surplus bytes are caught here and take precedence over a bad text.
    if (!wire_AtEnd(ioReader))
        return kAutomationBadRequest;
    return result;
}

void putOutput(std::string &ioReply, const T_AutomationParameter &inParameter,
               const T_AutomationSlot &inSlot) {
    switch (inParameter.mKind) {
    case KIND_SHORT:
        wire_PutShort(ioReply, inSlot.mShort);
        break;
    case KIND_LONG:
    case KIND_HANDLE:
        wire_PutLong(ioReply, inSlot.mLong);
        break;
    case KIND_DOUBLE:
        wire_PutDouble(ioReply, inSlot.mDouble);
        break;
    case KIND_BYTE:
        wire_PutByte(ioReply, static_cast<uint8_t>(inSlot.mInteger));
        break;
    case KIND_TEXT:
        wire_PutText(ioReply, inSlot.mText);
        break;
    case KIND_DOUBLES:
        // An array is preceded by its element count, so three doubles take 4 + 24 = 28 bytes.
        wire_PutLong(ioReply, static_cast<int32_t>(inSlot.mDoubles.size()));
        for (double value : inSlot.mDoubles)
            wire_PutDouble(ioReply, value);
        break;
    }
}

// No client value is a driver or library handle of this process: such a call is refused with
// the result 0 and the kernel is not called.
bool takesHandle(const T_AutomationMethod &inMethod) {
    for (int32_t i = 0; i < inMethod.mCount; i++)
        if (inMethod.mParameters[i].mKind == KIND_HANDLE)
            return true;
    return false;
}

// Runs one call in fixed steps: read the inputs, size the arrays, call the export, then collect
// the outputs. Each step relies on the one before; the adapter takes pointers into the slots, so
// the vector must not be resized after it is created.
std::string replyToCall(const T_AutomationMethod &inMethod, T_WireReader &ioReader) {
    // One slot per parameter in table order, all starting at zero or empty. A refused call
    // therefore answers with 0 without further work.
    std::vector<T_AutomationSlot> slots(static_cast<size_t>(inMethod.mCount));
    int32_t result = readInputs(inMethod, ioReader, slots.data());
    if (result != kAutomationOk)
        return hresultOnly(result);
    int32_t sizeIndex = automation_SizeIndex(inMethod);
    if (sizeIndex >= 0) {
        // The client's size decides how much the export may write, so it is tested before any
        // array is made. 0 to 1,024 are accepted; -1 or 1,025 ends the call with S_FALSE alone.
        int64_t size = slots[static_cast<size_t>(sizeIndex)].mInteger;
        if (size < 0 || size > kLargestSize)
            return hresultOnly(kAutomationFalse);
        // The arrays must have their storage before the call, because the adapter passes a pointer
        // to it. With size 0 the vector stays empty and the adapter passes the address of mDouble
        // instead.
        for (int32_t i = 0; i < inMethod.mCount; i++)
            if (inMethod.mParameters[i].mKind == KIND_DOUBLES)
                slots[static_cast<size_t>(i)].mDoubles.assign(static_cast<size_t>(size), 0.0);
    }
    // Decided after the inputs are read, so a malformed request is still answered as a bad request
    // and not with the result 0.
    bool refused = takesHandle(inMethod);
    if (!refused) {
        // Numbers outside 0 to 9 are replaced by 9 for this method: both -1 and 12 reach the
        // export as 9.
        if (strcmp(inMethod.mName, "TypedWarning") == 0 &&
            (slots[0].mInteger < 0 || slots[0].mInteger > 9))
            slots[0].mInteger = 9;
        automation_CallExport(inMethod, slots.data());
    }
    // Outputs in order: the texts are stored one by one, and the first that is no UTF-8 ends
    // the reply with S_FALSE; numbers the kernel wrote through their pointers stand.
    std::string values;
    for (int32_t i = 0; i < inMethod.mCount; i++) {
        const T_AutomationParameter &parameter = inMethod.mParameters[i];
        if (!automation_IsOutput(parameter))
            continue;
        T_AutomationSlot &slot = slots[static_cast<size_t>(i)];
        // A refused call stored nothing through its pointers, so only its result parameter is
        // sent.
        bool present = !refused || parameter.mDirection == PARAMETER_RESULT;
        // The export wrote an [out] text into mBuffer, while the adapter has already put a
        // returned text into mText. The bounded length keeps the copy inside the buffer even
        // without a terminator.
        if (parameter.mKind == KIND_TEXT && parameter.mDirection != PARAMETER_RESULT)
            slot.mText.assign(slot.mBuffer, strnlen(slot.mBuffer, sizeof slot.mBuffer));
        bool text = parameter.mKind == KIND_TEXT;
        if (present && result == kAutomationOk && text && !wire_IsUtf8(slot.mText))
            result = kAutomationFalse;
        // Once a text has failed, it, every later text and the result are marked absent, while
        // numbers and arrays are still sent. With a bad text between two numbers, the presence
        // bytes are 1, 0, 1.
        if (result != kAutomationOk && (text || parameter.mDirection == PARAMETER_RESULT))
            present = false;
        // The byte is written for absent outputs too, so that the client can keep its place in the
        // table.
        wire_PutByte(values, present ? 1 : 0);
        if (present)
            putOutput(values, parameter, slot);
    }
    // The status is put in front only now because an output may have changed it. S_FALSE can thus
    // come alone, when an input was refused, or followed by presence bytes, when an output failed.
    return hresultOnly(result) + values;
}

std::string replyToName(T_WireReader &ioReader) {
    std::string name;
    wire_GetText(ioReader, name);
    // Also catches a name that could not be read, since the reader is then failed; extra bytes
    // after the name are refused as well.
    if (!wire_AtEnd(ioReader))
        return hresultOnly(kAutomationBadRequest);
    const T_AutomationMethod *method = automation_FindMethod(name.c_str());
    if (method == nullptr)
        return hresultOnly(kAutomationUnknownName);
    std::string reply = hresultOnly(kAutomationOk);
    wire_PutLong(reply, method->mDispid);
    return reply;
}

// Writes the table in the exact order the client reads it. Nothing marks the fields, so adding or
// moving one breaks every reader of this protocol version.
std::string replyToDescribe() {
    std::string reply = hresultOnly(kAutomationOk);
    wire_PutShort(reply, KORVA_AUTOMATION_VERSION_MAJOR);
    wire_PutShort(reply, KORVA_AUTOMATION_VERSION_MINOR);
    wire_PutLong(reply, automation_MethodCount());
    for (int32_t m = 0; m < automation_MethodCount(); m++) {
        const T_AutomationMethod &method = automation_Methods()[m];
        wire_PutLong(reply, method.mDispid);
        wire_PutText(reply, method.mName);
        wire_PutText(reply, method.mHelp);
        wire_PutLong(reply, method.mCount);
        for (int32_t i = 0; i < method.mCount; i++) {
            wire_PutByte(reply, method.mParameters[i].mDirection);
            wire_PutByte(reply, method.mParameters[i].mKind);
            wire_PutText(reply, method.mParameters[i].mName);
        }
    }
    return reply;
}

// The limits hold for each single recv or send. When one expires, the read or write fails,
// automation_Serve returns false and the connection is closed.
void setPeerLimits(int inConnection) {
    timeval limit = {kPeerSeconds, 0};
    setsockopt(inConnection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(inConnection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Serves one request each time the connection has something to read, and keeps it open for the
// next one. A client that has closed its end also arrives here, as a failed read.
void onConnection(int32_t inConnection, void *) {
    if (automation_Serve(inConnection, getuid()))
        return;
    // The handler is taken off before the close, because the next accepted connection may get the
    // same descriptor number.
    KORVA_WatchDescriptor(inConnection, nullptr, nullptr);
    close(inConnection);
}

void onListening(int32_t inListening, void *) {
    // Takes every waiting client in one go and ends when accept4 fails. This relies on a listening
    // socket that does not block; otherwise the kernel's thread would wait here for the next
    // client.
    for (;;) {
        int connection = accept4(inListening, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        // Set before the connection is watched, so that no read on it can run without a limit.
        setPeerLimits(connection);
        KORVA_WatchDescriptor(connection, onConnection, nullptr);
    }
}

} // namespace

// Turns one request payload into one reply payload without touching a socket. A request it cannot
// take still gets a reply with an HRESULT, so the client is not left waiting.
std::string automation_Reply(const std::string &inRequest) {
    T_WireReader reader{inRequest};
    uint8_t version = 0;
    uint8_t kind = 0;
    if (!wire_GetByte(reader, version) || !wire_GetByte(reader, kind) ||
        version != kAutomationProtocol)
        return hresultOnly(kAutomationBadRequest);
    if (kind == kRequestName)
        return replyToName(reader);
    if (kind == kRequestDescribe)
        return wire_AtEnd(reader) ? replyToDescribe() : hresultOnly(kAutomationBadRequest);
    // The bytes 01 43 05 00 00 00 are version 1, 'C' and DISPID 5; what follows is left for
    // readInputs. An unknown DISPID is answered before its values are looked at.
    int32_t dispid = -1;
    if (kind != kRequestCall || !wire_GetLong(reader, dispid))
        return hresultOnly(kAutomationBadRequest);
    const T_AutomationMethod *method = automation_MethodOf(dispid);
    if (method == nullptr)
        return hresultOnly(kAutomationNoMember);
    return replyToCall(*method, reader);
}

bool automation_Serve(int inConnection, uid_t inOwner) {
    // The peer's user is checked before a byte is read, and again for each request. False tells
    // the caller to close the connection.
    if (!platform_PeerIs(inConnection, inOwner))
        return false;
    std::string request;
    if (!automation_ReceiveFrame(inConnection, request))
        return false;
    return automation_SendFrame(inConnection, automation_Reply(request));
}

bool automation_StartServer(std::string &outReason) {
    std::string path;
    if (!automation_SocketPath(path, outReason))
        return false;
    int probe = -1;
    T_SocketReach reached = platform_ConnectUserSocket(path, probe, outReason);
    // Only when nobody answers may this process listen on the path; otherwise two servers would
    // compete for it. If the probe neither connected nor found the place free, the reason stays as
    // the platform call left it.
    if (reached != SOCKET_NOBODY) {
        if (reached == SOCKET_CONNECTED) {
            close(probe);
            outReason = "another Korva automation server answers on '" + path + "'";
        }
        return false;
    }
    int listening = platform_ListenUserSocket(path, 64, outReason);
    if (listening < 0)
        return false;
    // From here on the kernel's loop drives everything through onListening. The descriptor is not
    // closed here, because it has to stay open for as long as clients may come.
    KORVA_WatchDescriptor(listening, onListening, nullptr);
    return true;
}
