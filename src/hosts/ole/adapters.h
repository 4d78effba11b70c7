// The server's side of a method call: the values of one call, and the adapters that hand them
// to the kernel export of the method and take its result back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/automation/methods.h"

// Text buffers as the kernel's exports take them: at most 1,023 bytes and the terminator.
constexpr size_t kAutomationTextBuffer = 1024;

// One parameter's value during a call: an [in] number or text as the client sent it, or the
// storage an [out] parameter's pointer points at.
struct T_AutomationSlot {
    int64_t mInteger = 0; // [in] short, long, byte and handle
    double mDouble = 0.0;
    int16_t mShort = 0; // [out] short
    int32_t mLong = 0;  // [out] long
    std::string mText;  // [in] text; [out] text once stored
    char mBuffer[kAutomationTextBuffer] = {};
    std::vector<double> mDoubles;
};

// Calls the method's export with the slots (one per parameter, in table order) and stores its
// result in the result parameter's slot when the method has one. A returned text goes to that
// slot's mText.
void automation_CallExport(const T_AutomationMethod &inMethod, T_AutomationSlot *ioSlots);

// The C type of each parameter the method's export takes, one letter each: s short, l long,
// d double, b byte, t text, T text buffer, S short*, L long*, D double*, h handle; then ':'
// and the result's letter (v for none). The table's rows are checked against it.
std::string automation_ExportSignature(const T_AutomationMethod &inMethod);
