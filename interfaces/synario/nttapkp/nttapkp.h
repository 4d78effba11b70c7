// The environment's message bus: programs register under a name, find each other by name and
// post messages made of a class, a detail and an optional text. Each registered program listens
// on a socket "<runtime dir>/korva/bus/<name>" that only the user may reach; a program that
// finds another connects to it and learns its process id from the connection. A program asks
// for its waiting messages from its own loop (TKAppWaitMsg stands for the notify message).
// The in-process bus serves tests: registrations, look-ups and messages stay in the process.
#pragma once

#include <cstdint>

#define TK_EXPORT extern "C" __attribute__((visibility("default")))

typedef struct TKAppRecord *TKAPP;
typedef struct TKMessageRecord *TKMSG;
typedef struct TKStringRecord *TKSTR;

// Selects the transport of later registrations and look-ups: 1 the in-process bus, 0 the
// sockets (the default).
TK_EXPORT void TKBusUseInProcess(int inOn);

// Registers the program under the name and returns its handle; null when the name is taken by
// a running program or the socket cannot be made (TKBusLastError says why).
TK_EXPORT TKAPP TKAppRegister_msg(const char *inName);
// Ends a registration (its waiting messages are dropped) or the connection to a found program.
// The handle stays valid and reads as not alive.
TK_EXPORT void TKAppUnregister(TKAPP inApp);
// The handle of the program registered under the name, or null when none is running.
TK_EXPORT TKAPP TKAppFindByName(const char *inName);
TK_EXPORT int32_t TKAppGetPID(TKAPP inApp);
// 1 while the registration holds or the found program is still there.
TK_EXPORT int TKAppIsAlive(TKAPP inApp);
// Messages waiting for a program registered here (0 for others).
TK_EXPORT int32_t TKAppMsgDepth(TKAPP inApp);
// Waits at most inMilliseconds for a message to a program registered here; 1 when one waits.
TK_EXPORT int TKAppWaitMsg(TKAPP inApp, int32_t inMilliseconds);
// The oldest waiting message, or null; the caller frees it with TKMessageDestroy.
TK_EXPORT TKMSG TKAppPopMsg(TKAPP inApp);

TK_EXPORT int32_t TKMessageGetClass(TKMSG inMessage);
TK_EXPORT int32_t TKMessageGetDetail(TKMSG inMessage);
// The message's text, or null when it carries none.
TK_EXPORT const char *TKMessageGetData(TKMSG inMessage);
TK_EXPORT void TKMessageDestroy(TKMSG inMessage);

// A text to send; null for a null text.
TK_EXPORT TKSTR TKStrCreate(const char *inText);
TK_EXPORT void TKStrDestroy(TKSTR inString);

// Posts (class, detail, data) to the program; data may be null. 1 when sent.
TK_EXPORT int TKBroadcastAppMsg(TKAPP inApp, int32_t inClass, int32_t inDetail, TKSTR inData);

// Why the last registration or look-up failed ("" after a success).
TK_EXPORT const char *TKBusLastError();
