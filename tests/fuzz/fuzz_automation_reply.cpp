// Fuzz target: a reply of the automation wire as the client library stores it into the
// caller's variables. The first byte picks the method; the rest is the reply's payload (the
// HRESULT, presence bytes, numbers, texts and arrays of doubles, possibly lying about their
// lengths).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/automation/calls.h"
#include "hosts/automation/methods.h"
#include "platform/ipc.h"

// The reply is read from memory here: no socket is opened.
bool platform_SendAll(int, const std::string &) {
    return false;
}
bool platform_CopyDataSocketPath(const char *, std::string &, std::string &) {
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    if (inSize == 0)
        return 0;
    const T_AutomationMethod &method = automation_Methods()[inData[0] % automation_MethodCount()];
    std::string reply(reinterpret_cast<const char *>(inData + 1), inSize - 1);
    // Every output has storage as a caller gives it; an array has as many doubles as the size
    // the call gave (16 here).
    size_t count = static_cast<size_t>(method.mCount);
    std::vector<KorvaAutomationValue> values(count + 1);
    std::vector<double> numbers(count * 16);
    std::vector<char *> texts(count, nullptr);
    int32_t sizeIndex = automation_SizeIndex(method);
    for (size_t i = 0; i < count; i++) {
        if (method.mParameters[i].mKind == KIND_TEXT)
            values[i].mTextOut = &texts[i];
        else if (method.mParameters[i].mDirection != PARAMETER_IN)
            values[i].mOut = &numbers[i * 16];
    }
    if (sizeIndex >= 0)
        values[static_cast<size_t>(sizeIndex)].mLong = 16;
    automation_TakeReply(method, reply, values.data());
    for (char *text : texts)
        free(text);
    return 0;
}
