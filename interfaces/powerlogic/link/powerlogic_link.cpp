/*
 * Calls members of a running PowerLogic over a stream socket and turns each reply into a C++ value
 * or a PowerLogicFailure. powerlogic_Attach has to succeed first, as powerlogic_Invoke refuses a
 * link whose socket is negative. Invoke is the one place that sends and receives: the getters,
 * puts, calls and collection helpers go through it and then check the kind of the answer. Object
 * handles from one answer serve as the target of later calls, and 0 stands for "no object"
 * throughout.
 */
#include "powerlogic_link.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "hosts/automation/wire.h"
#include "platform/ipc.h"
#include "platform/paths.h"

namespace {

// A PowerLogic that does not answer within this time is taken as gone.
constexpr int kAnswerSeconds = 60;

std::string describeKind(const T_PowerLogicValue &inValue) {
    return std::string(1, static_cast<char>(inValue.mKind));
}

// Passes the value through when it has the wanted kind and throws otherwise, so that the typed
// getters can read mText or mNumber straight from the result. The id serves the message only.
T_PowerLogicValue expect(T_PowerLogicValue inValue, T_PowerLogicValue::T_Kind inKind,
                         int32_t inId) {
    if (inValue.mKind != inKind)
        throw PowerLogicFailure("member " + std::to_string(inId) + " answered a value of kind '" +
                                describeKind(inValue) + "'");
    return inValue;
}

} // namespace

T_PowerLogicValue T_PowerLogicValue::Text(const std::string &inText) {
    T_PowerLogicValue value;
    value.mKind = TEXT;
    value.mText = inText;
    return value;
}

namespace {

T_PowerLogicValue numeric(T_PowerLogicValue::T_Kind inKind, int32_t inNumber) {
    T_PowerLogicValue value;
    value.mKind = inKind;
    value.mNumber = inNumber;
    return value;
}

} // namespace

T_PowerLogicValue T_PowerLogicValue::Long(int32_t inNumber) {
    return numeric(LONG, inNumber);
}

T_PowerLogicValue T_PowerLogicValue::Short(int16_t inNumber) {
    return numeric(SHORT, inNumber);
}

T_PowerLogicValue T_PowerLogicValue::Boolean(bool inValue) {
    return numeric(BOOLEAN, inValue ? 1 : 0);
}

// Handle 0 becomes an empty value, because an 'O' on the wire may not carry 0 and
// powerlogic_GetValue rejects one that does.
T_PowerLogicValue T_PowerLogicValue::Object(uint32_t inHandle) {
    return inHandle == 0 ? T_PowerLogicValue() : numeric(OBJECT, static_cast<int32_t>(inHandle));
}

// The kind byte decides how many bytes follow, so this switch and the one in powerlogic_GetValue
// must change together. A Short of 5 goes out as 'I' and two bytes, a Long of 5 as 'L' and four.
void powerlogic_PutValue(std::string &ioPayload, const T_PowerLogicValue &inValue) {
    wire_PutByte(ioPayload, inValue.mKind);
    switch (inValue.mKind) {
    case T_PowerLogicValue::TEXT:
        wire_PutText(ioPayload, inValue.mText);
        break;
    case T_PowerLogicValue::LONG:
    case T_PowerLogicValue::OBJECT:
        wire_PutLong(ioPayload, inValue.mNumber);
        break;
    case T_PowerLogicValue::SHORT:
        wire_PutShort(ioPayload, static_cast<int16_t>(inValue.mNumber));
        break;
    case T_PowerLogicValue::BOOLEAN:
        wire_PutByte(ioPayload, inValue.mNumber != 0 ? 1 : 0);
        break;
    case T_PowerLogicValue::EMPTY:
        break;
    }
}

// False means the value is unusable, and outValue may then be partly filled. A zero object handle
// or a boolean byte above 1 returns false without setting mFailed here, so callers must test the
// result and not the reader's flag alone.
bool powerlogic_GetValue(T_WireReader &ioReader, T_PowerLogicValue &outValue) {
    uint8_t kind = 0;
    if (!wire_GetByte(ioReader, kind))
        return false;
    // A reused outValue would otherwise keep its old text or number next to the new kind.
    outValue = T_PowerLogicValue();
    switch (kind) {
    case T_PowerLogicValue::EMPTY:
        return true;
    case T_PowerLogicValue::TEXT:
        outValue.mKind = T_PowerLogicValue::TEXT;
        return wire_GetText(ioReader, outValue.mText);
    case T_PowerLogicValue::LONG:
    case T_PowerLogicValue::OBJECT:
        outValue.mKind = static_cast<T_PowerLogicValue::T_Kind>(kind);
        // A LONG may be any number, but an OBJECT with handle 0 counts as malformed, since a
        // missing object has to arrive as EMPTY.
        return wire_GetLong(ioReader, outValue.mNumber) &&
               (kind == T_PowerLogicValue::LONG || outValue.mNumber != 0);
    case T_PowerLogicValue::SHORT: {
        int16_t number = 0;
        outValue.mKind = T_PowerLogicValue::SHORT;
        bool read = wire_GetShort(ioReader, number);
        outValue.mNumber = number;
        return read;
    }
    case T_PowerLogicValue::BOOLEAN: {
        uint8_t flag = 0;
        outValue.mKind = T_PowerLogicValue::BOOLEAN;
        bool read = wire_GetByte(ioReader, flag) && flag <= 1;
        outValue.mNumber = flag;
        return read;
    }
    default:
        // The length of an unknown kind's contents is not known, so nothing after it could be read
        // at the right position.
        ioReader.mFailed = true;
        return false;
    }
}

bool powerlogic_SocketPath(std::string &outPath, std::string &outReason) {
    return platform_CopyDataSocketPath("powerlogic", outPath, outReason);
}

bool powerlogic_Attach(T_PowerLogic &outLink, std::string &outReason) {
    std::string path;
    if (!powerlogic_SocketPath(path, outReason))
        return false;
    // For SOCKET_FAILED the reason is left as the connect call gave it; only the case where nobody
    // listens gets its own text here.
    switch (platform_ConnectUserSocket(path, outLink.mSocket, outReason)) {
    case SOCKET_CONNECTED:
        break;
    case SOCKET_NOBODY:
        outReason = "PowerLogic is not running (nobody serves '" + path + "')";
        return false;
    case SOCKET_FAILED:
        return false;
    }
    // The limit applies to each blocking send or receive on the socket, not to a whole member
    // call. Without it a PowerLogic that hangs would hang the caller as well.
    timeval limit = {kAnswerSeconds, 0};
    setsockopt(outLink.mSocket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(outLink.mSocket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return true;
}

void powerlogic_Detach(T_PowerLogic &ioLink) {
    if (ioLink.mSocket >= 0)
        close(ioLink.mSocket);
    // With -1 a second detach does nothing, and a later powerlogic_Invoke throws "not attached"
    // instead of writing to a descriptor number that may by then belong to another file.
    ioLink.mSocket = -1;
}

// Sends one request and waits for its one reply before returning, so calls on a link must not
// overlap: replies carry no identifier that would match them to a request. Local misuse (no
// socket, object 0) throws before anything is sent.
T_PowerLogicValue powerlogic_Invoke(const T_PowerLogic &inLink, uint32_t inObject,
                                    int32_t inDispatchId, T_PowerLogicInvoke inKind,
                                    const std::vector<T_PowerLogicValue> &inArguments) {
    const std::string member = "PowerLogic member " + std::to_string(inDispatchId);
    if (inLink.mSocket < 0)
        throw PowerLogicFailure(member + ": not attached to PowerLogic");
    if (inObject == 0)
        throw PowerLogicFailure(member + " called on an empty object");
    // The order of these fields is the protocol. The fixed part takes 1+1+4+4+1+4 = 15 bytes, so a
    // call with one LONG argument makes a payload of 20 bytes.
    std::string request;
    wire_PutByte(request, kAutomationProtocol);
    wire_PutByte(request, kRequestCall);
    wire_PutLong(request, static_cast<int32_t>(inObject));
    wire_PutLong(request, inDispatchId);
    wire_PutByte(request, inKind);
    wire_PutLong(request, static_cast<int32_t>(inArguments.size()));
    for (const T_PowerLogicValue &argument : inArguments)
        powerlogic_PutValue(request, argument);
    std::string reply;
    if (!automation_SendFrame(inLink.mSocket, request) ||
        !automation_ReceiveFrame(inLink.mSocket, reply))
        throw PowerLogicFailure(member + ": PowerLogic went away (" + strerror(errno) + ")");
    T_WireReader reader{reply};
    int32_t result = 0;
    T_PowerLogicValue value;
    // The value is read before the result code is looked at, so an error reply must carry a value
    // too, if only 'E'. Bytes left over after it make the reply malformed.
    if (!wire_GetLong(reader, result) || !powerlogic_GetValue(reader, value) || !wire_AtEnd(reader))
        throw PowerLogicFailure(member + ": PowerLogic sent a malformed reply");
    if (result != kAutomationOk) {
        char code[16];
        // The cast shows the code in its usual hexadecimal form: -2147352573 is printed as
        // 0x80020003, which with its terminator fits the 16 characters.
        snprintf(code, sizeof code, "0x%08X", static_cast<uint32_t>(result));
        throw PowerLogicFailure(member + " failed (" + code + ")");
    }
    return value;
}

std::string powerlogic_GetText(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId,
                               const std::vector<T_PowerLogicValue> &inArguments) {
    return expect(powerlogic_Invoke(inLink, inObject, inId, PL_GET, inArguments),
                  T_PowerLogicValue::TEXT, inId)
        .mText;
}

// Takes either width of number, as SHORT and LONG both arrive in mNumber. The result of expect is
// dropped because it is called only to throw when the kind is neither.
int32_t powerlogic_GetNumber(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId) {
    T_PowerLogicValue value = powerlogic_Invoke(inLink, inObject, inId, PL_GET);
    if (value.mKind != T_PowerLogicValue::SHORT)
        expect(value, T_PowerLogicValue::LONG, inId);
    return value.mNumber;
}

bool powerlogic_GetBoolean(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId) {
    return expect(powerlogic_Invoke(inLink, inObject, inId, PL_GET), T_PowerLogicValue::BOOLEAN,
                  inId)
               .mNumber != 0;
}

namespace {

// Turns an empty answer into handle 0 and throws for every other kind that is not an object.
// Callers must test for 0 before using the handle, as powerlogic_Invoke throws on it.
uint32_t objectOf(const T_PowerLogicValue &inValue, int32_t inId) {
    if (inValue.IsEmpty())
        return 0;
    return static_cast<uint32_t>(expect(inValue, T_PowerLogicValue::OBJECT, inId).mNumber);
}

} // namespace

uint32_t powerlogic_GetObject(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId,
                              const std::vector<T_PowerLogicValue> &inArguments) {
    return objectOf(powerlogic_Invoke(inLink, inObject, inId, PL_GET, inArguments), inId);
}

uint32_t powerlogic_CallForObject(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId,
                                  const std::vector<T_PowerLogicValue> &inArguments) {
    return objectOf(powerlogic_Invoke(inLink, inObject, inId, PL_METHOD, inArguments), inId);
}

// The answer's value is ignored, but a failure still throws. The same holds for powerlogic_Call.
void powerlogic_Put(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId,
                    const T_PowerLogicValue &inValue) {
    powerlogic_Invoke(inLink, inObject, inId, PL_PUT, {inValue});
}

void powerlogic_Call(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId) {
    powerlogic_Invoke(inLink, inObject, inId, PL_METHOD);
}

// Reads member 0, the default one, with the position as its argument. The position goes out as a
// LONG, whereas a lookup by name passes a TEXT to the same member.
uint32_t powerlogic_Item(const T_PowerLogic &inLink, uint32_t inCollection, int32_t inIndex) {
    return powerlogic_GetObject(inLink, inCollection, 0, {T_PowerLogicValue::Long(inIndex)});
}

// Handle 0 gives false, while a collection that counts 0 items gives true with an empty list. When
// an item in the middle is empty, the result is false and outItems keeps the handles gathered
// before it.
bool powerlogic_Items(const T_PowerLogic &inLink, uint32_t inCollection,
                      std::vector<uint32_t> &outItems) {
    outItems.clear();
    if (inCollection == 0)
        return false;
    int32_t count = powerlogic_GetNumber(inLink, inCollection, PL_COLLECTION_COUNT);
    // Positions start at 1, so a count of 3 asks for 1, 2 and 3. Each item costs a round trip to
    // PowerLogic.
    for (int32_t i = 1; i <= count; i++) {
        uint32_t item = powerlogic_Item(inLink, inCollection, i);
        if (item == 0)
            return false;
        outItems.push_back(item);
    }
    return true;
}

std::string powerlogic_DesignFile(const std::string &inDesign, const char *inExtension) {
    size_t name = platform_FileNameStart(inDesign);
    size_t dot = inDesign.rfind('.');
    // A dot before the file name belongs to a folder and must stay: with ".opsba", "/work.d/amp"
    // becomes "/work.d/amp.opsba", while "/work/amp.sch" becomes "/work/amp.opsba".
    if (dot == std::string::npos || dot < name)
        return inDesign + inExtension;
    return inDesign.substr(0, dot) + inExtension;
}
