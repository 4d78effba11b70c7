// Reporters for the service library that keep what they receive.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "korva/services.h"

// One string for each kind of report, in the order received. Text from separate calls is joined
// without a separator.
struct T_Received {
    std::string mMessages;
    std::string mWarnings;
    std::string mErrors;
    std::string mOutput;
    std::string mErrorOutput;
    int mPumps = 0;
};

// Being inline, this is one object for the whole program, however many sources include the header.
inline T_Received gReceived;

// A single report is cut to 8191 characters, since the buffer also holds the terminator. The
// caller starts and ends inArgs.
inline void receivedAppend(std::string &ioSink, const char *inFormat, va_list inArgs) {
    char text[8192];
    vsnprintf(text, sizeof text, inFormat, inArgs);
    ioSink += text;
}

// Defines one variadic reporter that appends to the given field of gReceived. It passes a va_list
// on because a function can't forward its own variable arguments.
#define KORVA_TEST_RECEIVER(name, field)                                                           \
    inline int name(const char *inFormat, ...) {                                                   \
        va_list args;                                                                              \
        va_start(args, inFormat);                                                                  \
        receivedAppend(gReceived.field, inFormat, args);                                           \
        va_end(args);                                                                              \
        return 0;                                                                                  \
    }

KORVA_TEST_RECEIVER(receiveMessage, mMessages)
KORVA_TEST_RECEIVER(receiveWarning, mWarnings)
KORVA_TEST_RECEIVER(receiveError, mErrors)
KORVA_TEST_RECEIVER(receiveOutput, mOutput)
KORVA_TEST_RECEIVER(receiveErrorOutput, mErrorOutput)

inline void receivePump() {
    gReceived.mPumps++;
}

// Fresh reporters: everything received so far is forgotten.
inline const ExecuteProcessCallbacks *receivers() {
    // The order of these functions must match the order of the fields in ExecuteProcessCallbacks.
    static const ExecuteProcessCallbacks callbacks = {receiveMessage,     receiveWarning,
                                                      receiveError,       receiveOutput,
                                                      receiveErrorOutput, receivePump};
    // Assigns to the same object, so references into gReceived stay valid but lose their text.
    gReceived = T_Received();
    return &callbacks;
}
