/*
 * Encodes automation calls into request payloads and decodes the replies into the caller's
 * variables. Both directions walk the method's parameter table in order, so the same value array
 * has to be handed to automation_CallRequest and then to automation_TakeReply, with one entry per
 * parameter at the same index. Inputs are read from the entry's value fields, while outputs go
 * through the pointers stored in it. No state is kept between calls; the array and the reply's
 * reader carry everything. A reply is a result code, optionally followed by a presence byte and a
 * value for each output parameter.
 */
#include "hosts/automation/calls.h"

#include <cstdlib>
#include <cstring>

#include "hosts/automation/wire.h"

namespace {

// The two bytes in front of each request built here: the protocol number, then the kind that tells
// a call, a name lookup and a describe apart.
std::string requestHead(uint8_t inKind) {
    std::string payload;
    wire_PutByte(payload, kAutomationProtocol);
    wire_PutByte(payload, inKind);
    return payload;
}

// Uses malloc because the text passes to the caller, who gives it back through free. The extra
// byte is the terminator, so "abc" copies 4 bytes. Null when memory runs out.
char *copyText(const std::string &inText) {
    char *copy = static_cast<char *>(malloc(inText.size() + 1));
    if (copy != nullptr)
        memcpy(copy, inText.c_str(), inText.size() + 1);
    return copy;
}

// One output value into the caller's variable; false when the reply breaks off.
bool takeOutput(const T_AutomationMethod &inMethod, int32_t inIndex, T_WireReader &ioReader,
                KorvaAutomationValue *ioValues) {
    const T_AutomationParameter &parameter = inMethod.mParameters[inIndex];
    KorvaAutomationValue &value = ioValues[inIndex];
    switch (parameter.mKind) {
    case KIND_SHORT: {
        int16_t number = 0;
        if (!wire_GetShort(ioReader, number))
            return false;
        // A null destination only drops the number. It has already been read, so the reader stands
        // at the next output either way.
        if (value.mOut != nullptr)
            *static_cast<int16_t *>(value.mOut) = number;
        return true;
    }
    case KIND_LONG:
    case KIND_HANDLE: {
        int32_t number = 0;
        if (!wire_GetLong(ioReader, number))
            return false;
        if (value.mOut != nullptr)
            *static_cast<int32_t *>(value.mOut) = number;
        return true;
    }
    case KIND_DOUBLE: {
        double number = 0.0;
        if (!wire_GetDouble(ioReader, number))
            return false;
        if (value.mOut != nullptr)
            *static_cast<double *>(value.mOut) = number;
        return true;
    }
    case KIND_BYTE: {
        uint8_t number = 0;
        // A byte output has no destination here: it is read just to move the reader past it.
        return wire_GetByte(ioReader, number);
    }
    case KIND_TEXT: {
        std::string text;
        if (!wire_GetText(ioReader, text))
            return false;
        if (value.mTextOut != nullptr) {
            // The caller's variable must hold null or a malloc'ed text on entry, since whatever it
            // points to is freed before the new copy takes its place.
            free(*value.mTextOut);
            *value.mTextOut = copyText(text);
        }
        return true;
    }
    case KIND_DOUBLES: {
        int32_t count = 0;
        if (!wire_GetLong(ioReader, count) || count < 0)
            return false;
        // Never more than the caller's array holds, whatever the reply says.
        int32_t sizeIndex = automation_SizeIndex(inMethod);
        // The capacity comes from the size the caller passed in the same array; a method without a
        // size parameter has room for nothing.
        int32_t room = sizeIndex >= 0 ? ioValues[sizeIndex].mLong : 0;
        // Runs over the reply's count, not the room, so that surplus numbers are consumed too.
        // With count 5 and room 3, five doubles are read and the first three stored, leaving the
        // reader at the next output.
        for (int32_t i = 0; i < count; i++) {
            double number = 0.0;
            if (!wire_GetDouble(ioReader, number))
                return false;
            if (value.mOut != nullptr && i < room)
                static_cast<double *>(value.mOut)[i] = number;
        }
        return true;
    }
    }
    return false;
}

} // namespace

KorvaAutomationValue automation_ShortValue(int16_t inValue) {
    KorvaAutomationValue value{};
    value.mShort = inValue;
    return value;
}

KorvaAutomationValue automation_LongValue(int32_t inValue) {
    KorvaAutomationValue value{};
    value.mLong = inValue;
    return value;
}

KorvaAutomationValue automation_DoubleValue(double inValue) {
    KorvaAutomationValue value{};
    value.mDouble = inValue;
    return value;
}

KorvaAutomationValue automation_ByteValue(unsigned char inValue) {
    KorvaAutomationValue value{};
    value.mByte = inValue;
    return value;
}

KorvaAutomationValue automation_TextValue(const char *inText) {
    KorvaAutomationValue value{};
    value.mText = inText;
    return value;
}

KorvaAutomationValue automation_OutputValue(void *inOutput) {
    KorvaAutomationValue value{};
    value.mOut = inOutput;
    return value;
}

KorvaAutomationValue automation_TextOutputValue(char **inOutput) {
    KorvaAutomationValue value{};
    value.mTextOut = inOutput;
    return value;
}

// Writes the DISPID and then the input values in table order, with no index or kind beside them,
// so the receiving side has to read them by the same parameter list.
std::string automation_CallRequest(const T_AutomationMethod &inMethod,
                                   const KorvaAutomationValue *inValues) {
    std::string payload = requestHead(kRequestCall);
    wire_PutLong(payload, inMethod.mDispid);
    for (int32_t i = 0; i < inMethod.mCount; i++) {
        const T_AutomationParameter &parameter = inMethod.mParameters[i];
        if (!automation_IsInput(parameter))
            continue;
        const KorvaAutomationValue &value = inValues[i];
        switch (parameter.mKind) {
        case KIND_SHORT:
            wire_PutShort(payload, value.mShort);
            break;
        case KIND_LONG:
        case KIND_HANDLE:
            wire_PutLong(payload, value.mLong);
            break;
        case KIND_DOUBLE:
            wire_PutDouble(payload, value.mDouble);
            break;
        case KIND_BYTE:
            wire_PutByte(payload, value.mByte);
            break;
        case KIND_TEXT: {
            const char *text = value.mText;
            // An [in,out] text is reached through the caller's variable, which later receives the
            // reply's text; mText is not used for it.
            if (parameter.mDirection == PARAMETER_INOUT)
                text = value.mTextOut != nullptr ? *value.mTextOut : nullptr;
            wire_PutText(payload, text != nullptr ? text : "");
            break;
        }
        case KIND_DOUBLES:
            // Arrays are output only, so nothing is written for one.
            break;
        }
    }
    return payload;
}

std::string automation_NameRequest(const char *inName) {
    std::string payload = requestHead(kRequestName);
    wire_PutText(payload, inName != nullptr ? inName : "");
    return payload;
}

std::string automation_DescribeRequest() {
    return requestHead(kRequestDescribe);
}

int32_t automation_TakeReply(const T_AutomationMethod &inMethod, const std::string &inReply,
                             KorvaAutomationValue *ioValues) {
    T_WireReader reader{inReply};
    int32_t result = 0;
    if (!wire_GetLong(reader, result))
        return KORVA_AUTOMATION_E_BAD_REQUEST;
    // A failure code ends the decoding here, and the caller's variables keep what they had.
    if (result != kAutomationOk && result != kAutomationFalse)
        return result;
    // A successful reply may stop right after its result, which leaves the outputs untouched.
    if (wire_AtEnd(reader))
        return result;
    for (int32_t i = 0; i < inMethod.mCount; i++) {
        if (!automation_IsOutput(inMethod.mParameters[i]))
            continue;
        // Zero means no value follows for this output and its variable stays as it was; the next
        // byte then belongs to the next output.
        uint8_t present = 0;
        if (!wire_GetByte(reader, present) ||
            (present != 0 && !takeOutput(inMethod, i, reader, ioValues)))
            return KORVA_AUTOMATION_E_BAD_REQUEST;
    }
    // Left-over bytes mean the reply does not match the parameter list. The outputs read before
    // that point have already been stored.
    return wire_AtEnd(reader) ? result : KORVA_AUTOMATION_E_BAD_REQUEST;
}
