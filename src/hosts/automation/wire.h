// The automation wire: how a client and korva_ole talk over the user's socket "automation".
// Every program that speaks it (the client library, korva_ole, and the PowerLogic tools built
// on them) uses these functions and nothing else, so the protocol lives in one place; it is
// described for outside readers in doc/automation.md.
//
// A message is a frame: its payload's length as a 4-byte little-endian number, then the payload.
// Each side sends one frame and waits for the other's: a request, then its reply. Numbers are
// little-endian (doubles as their IEEE 754 bits), a text is its length as a 4-byte number and
// its UTF-8 bytes without a terminator.
//
// Request payload: the protocol version (1 byte), the request kind (1 byte), then
//   'C' call: the DISPID (4 bytes) and the [in] and [in,out] values in table order;
//   'N' name: the method's name (case ignored);
//   'D' describe: nothing.
// Reply payload: the HRESULT (4 bytes), then
//   call: for each [out], [in,out] and result parameter in table order a presence byte (1 when
//     the value follows, 0 when the server did not store it) and the value;
//   name: the DISPID (4 bytes);
//   describe: the interface's version as two 2-byte numbers, the method count (4 bytes), and
//     per method its DISPID, name, help text and parameter count (4 bytes), then per parameter
//     its direction and kind (a byte each) and its name.
#pragma once

#include <cstdint>
#include <string>

constexpr uint8_t kAutomationProtocol = 1;
constexpr uint8_t kRequestCall = 'C';
constexpr uint8_t kRequestName = 'N';
constexpr uint8_t kRequestDescribe = 'D';

// A frame's payload is at most this long: the largest reply (two arrays of 1,024 doubles and a
// few texts) fits many times.
constexpr uint32_t kAutomationFrameMaximum = 1024 * 1024;

// The HRESULTs the wire carries, with the platform's values.
constexpr int32_t kAutomationOk = 0;
constexpr int32_t kAutomationFalse = 1;
constexpr int32_t kAutomationUnknownName = static_cast<int32_t>(0x80020006); // DISP_E_UNKNOWNNAME
constexpr int32_t kAutomationNoMember = static_cast<int32_t>(0x80020003);   // DISP_E_MEMBERNOTFOUND
constexpr int32_t kAutomationBadRequest = static_cast<int32_t>(0x80010110); // RPC_E_INVALID_DATA
constexpr int32_t kAutomationDisconnected = static_cast<int32_t>(0x80010108); // RPC_E_DISCONNECTED
constexpr int32_t kAutomationNotRunning = static_cast<int32_t>(0x80080005);   // server not started

// The socket's path, in the user's private runtime directory beside the cross-probing socket;
// false with the reason when that directory is not the user's own.
bool automation_SocketPath(std::string &outPath, std::string &outReason);

// One frame each way; false with errno when the peer is gone, a read times out, or a frame is
// longer than kAutomationFrameMaximum (EMSGSIZE).
bool automation_SendFrame(int inSocket, const std::string &inPayload);
bool automation_ReceiveFrame(int inSocket, std::string &outPayload);

// Building a payload.
void wire_PutShort(std::string &ioPayload, int16_t inValue);
void wire_PutLong(std::string &ioPayload, int32_t inValue);
void wire_PutDouble(std::string &ioPayload, double inValue);
void wire_PutByte(std::string &ioPayload, uint8_t inValue);
void wire_PutText(std::string &ioPayload, const std::string &inText);

// Reading a payload: each getter fails (false) past the end and leaves the reader failed.
struct T_WireReader {
    const std::string &mPayload;
    size_t mAt = 0;
    bool mFailed = false;
};
bool wire_GetShort(T_WireReader &ioReader, int16_t &outValue);
bool wire_GetLong(T_WireReader &ioReader, int32_t &outValue);
bool wire_GetDouble(T_WireReader &ioReader, double &outValue);
bool wire_GetByte(T_WireReader &ioReader, uint8_t &outValue);
bool wire_GetText(T_WireReader &ioReader, std::string &outText);
// True when every byte was read and nothing failed.
bool wire_AtEnd(const T_WireReader &inReader);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF).
bool wire_IsUtf8(const std::string &inText);
