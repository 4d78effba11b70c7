// The automation wire: frames over a Unix-domain stream socket of the user's own, never a
// network socket.
#include "hosts/automation/wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ipc.h"

bool automation_SocketPath(std::string &outPath, std::string &outReason) {
    return platform_CopyDataSocketPath("automation", outPath, outReason);
}

namespace {

// Loops because a stream socket may deliver fewer bytes than asked for. On failure the bytes
// already received are lost to the caller, so the connection can no longer be read in step. A size
// of 0 succeeds without touching the socket.
bool receiveAll(int inSocket, char *outBytes, size_t inSize) {
    while (inSize > 0) {
        ssize_t got = recv(inSocket, outBytes, inSize, 0);
        // A signal interrupted the wait before any byte came; the same read is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // recv sets no errno when the peer closes in good order, so one is set here to keep
            // the promise that false comes with errno.
            if (got == 0)
                errno = ECONNRESET;
            return false;
        }
        outBytes += got;
        inSize -= static_cast<size_t>(got);
    }
    return true;
}

// Appends the lowest byte first by shifting, which gives the same bytes on any host: the 16-bit
// value 300 (0x012C) becomes 2C 01.
template <typename T> void putBits(std::string &ioPayload, T inBits) {
    for (size_t i = 0; i < sizeof inBits; i++)
        ioPayload += static_cast<char>(static_cast<uint64_t>(inBits) >> (8 * i) & 0xFF);
}

template <typename T> bool getBits(T_WireReader &ioReader, T &outBits) {
    // mAt never passes the payload's size, so the subtraction cannot wrap. A failure is sticky:
    // later reads fail too, which lets a caller read many values and check once with wire_AtEnd.
    // outBits is left as it was.
    if (ioReader.mFailed || ioReader.mPayload.size() - ioReader.mAt < sizeof outBits) {
        ioReader.mFailed = true;
        return false;
    }
    uint64_t bits = 0;
    // The step through uint8_t matters where char is signed: a byte such as 0x80 would otherwise
    // be sign-extended and set all the higher bits.
    for (size_t i = 0; i < sizeof outBits; i++)
        bits |= static_cast<uint64_t>(static_cast<uint8_t>(ioReader.mPayload[ioReader.mAt + i]))
                << (8 * i);
    ioReader.mAt += sizeof outBits;
    outBits = static_cast<T>(bits);
    return true;
}

} // namespace

bool automation_SendFrame(int inSocket, const std::string &inPayload) {
    // Checked before the size is narrowed to 32 bits, and before anything is sent, so the
    // connection is still in step after this failure.
    if (inPayload.size() > kAutomationFrameMaximum) {
        errno = EMSGSIZE;
        return false;
    }
    std::string frame;
    frame.reserve(4 + inPayload.size());
    putBits(frame, static_cast<uint32_t>(inPayload.size()));
    frame += inPayload;
    return platform_SendAll(inSocket, frame);
}

bool automation_ReceiveFrame(int inSocket, std::string &outPayload) {
    char head[4];
    if (!receiveAll(inSocket, head, sizeof head))
        return false;
    // T_WireReader keeps a reference to its payload, so the bytes need a named string that lives
    // as long as the reader. Four bytes are present, so the read below cannot fail.
    std::string headBytes(head, sizeof head);
    T_WireReader reader{headBytes};
    uint32_t length = 0;
    getBits(reader, length);
    // Checked before the resize, so a peer's length cannot ask for more than the maximum. The
    // oversized payload stays unread in the stream, so the connection cannot carry on after this.
    if (length > kAutomationFrameMaximum) {
        errno = EMSGSIZE;
        return false;
    }
    outPayload.resize(length);
    return receiveAll(inSocket, outPayload.data(), length);
}

void wire_PutShort(std::string &ioPayload, int16_t inValue) {
    // Made unsigned at the same width first, so widening inside putBits adds zeros: -2 becomes
    // 0xFFFE and is written as FE FF.
    putBits(ioPayload, static_cast<uint16_t>(inValue));
}

void wire_PutLong(std::string &ioPayload, int32_t inValue) {
    putBits(ioPayload, static_cast<uint32_t>(inValue));
}

void wire_PutDouble(std::string &ioPayload, double inValue) {
    uint64_t bits;
    // Copies the bits instead of converting the number, so the other side gets back exactly the
    // same double.
    memcpy(&bits, &inValue, sizeof bits);
    putBits(ioPayload, bits);
}

void wire_PutByte(std::string &ioPayload, uint8_t inValue) {
    ioPayload += static_cast<char>(inValue);
}

void wire_PutText(std::string &ioPayload, const std::string &inText) {
    // The length counts bytes, not characters: "ab" becomes 02 00 00 00 61 62. The text is not
    // checked for UTF-8 here.
    putBits(ioPayload, static_cast<uint32_t>(inText.size()));
    ioPayload += inText;
}

bool wire_GetShort(T_WireReader &ioReader, int16_t &outValue) {
    uint16_t bits = 0;
    if (!getBits(ioReader, bits))
        return false;
    outValue = static_cast<int16_t>(bits);
    return true;
}

bool wire_GetLong(T_WireReader &ioReader, int32_t &outValue) {
    uint32_t bits = 0;
    if (!getBits(ioReader, bits))
        return false;
    outValue = static_cast<int32_t>(bits);
    return true;
}

bool wire_GetDouble(T_WireReader &ioReader, double &outValue) {
    uint64_t bits = 0;
    if (!getBits(ioReader, bits))
        return false;
    memcpy(&outValue, &bits, sizeof bits);
    return true;
}

bool wire_GetByte(T_WireReader &ioReader, uint8_t &outValue) {
    return getBits(ioReader, outValue);
}

bool wire_GetText(T_WireReader &ioReader, std::string &outText) {
    uint32_t length = 0;
    if (!getBits(ioReader, length))
        return false;
    // Compares with what is left instead of adding to mAt, so a huge length cannot overflow the
    // test.
    if (ioReader.mPayload.size() - ioReader.mAt < length) {
        ioReader.mFailed = true;
        return false;
    }
    outText.assign(ioReader.mPayload, ioReader.mAt, length);
    ioReader.mAt += length;
    return true;
}

bool wire_AtEnd(const T_WireReader &inReader) {
    return !inReader.mFailed && inReader.mAt == inReader.mPayload.size();
}

bool wire_IsUtf8(const std::string &inText) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(inText.data());
    size_t size = inText.size();
    for (size_t i = 0; i < size;) {
        uint8_t lead = bytes[i];
        size_t length;
        uint32_t code;
        if (lead < 0x80) {
            i++;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is malformed; this also keeps the loop below
        // within the bytes.
        if (size - i < length)
            return false;
        for (size_t k = 1; k < length; k++) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
            code = code << 6 | (bytes[i + k] & 0x3F);
        }
        // A lead byte of F4 can still reach beyond U+10FFFF, so the upper limit is tested on the
        // finished code, as surrogates are.
        bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}
