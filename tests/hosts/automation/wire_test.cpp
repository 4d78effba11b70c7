// The automation wire: frames, values, UTF-8, and the method table every side expands.
#include <gtest/gtest.h>

#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <set>
#include <string>

#include "hosts/automation/methods.h"
#include "hosts/automation/wire.h"

namespace {

// Checks the wire from both directions: values are packed into a payload, sent as a frame over a
// socket pair and unpacked again, while hand-made bytes stand for peers that send too much or stop
// early. The later tests leave the sockets and hold the method table to the rules that callers
// rely on when they look up a method by name or by number. Both ends of a pair are used from one
// thread, so a frame must fit the socket's buffer or the send would block.
struct SocketPair {
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, mEnds), 0); }
    ~SocketPair() {
        close(mEnds[0]);
        close(mEnds[1]);
    }
    int mEnds[2];
};

TEST(AutomationWire, ValuesComeBackAsTheyWentAcrossAFrame) {
    std::string payload;
    wire_PutShort(payload, -2);
    wire_PutLong(payload, INT32_MIN);
    wire_PutDouble(payload, -0.632);
    wire_PutByte(payload, 0xFF);
    // The explicit length 3 keeps the embedded zero; built from the bare literal, the string would
    // end after "a".
    wire_PutText(payload, std::string("a\0b", 3));
    wire_PutText(payload, "");
    SocketPair pair;
    ASSERT_TRUE(automation_SendFrame(pair.mEnds[0], payload));
    std::string got;
    ASSERT_TRUE(automation_ReceiveFrame(pair.mEnds[1], got));
    T_WireReader reader{got};
    int16_t shortValue = 0;
    int32_t longValue = 0;
    double doubleValue = 0.0;
    uint8_t byteValue = 0;
    std::string text;
    // Starts non-empty, so the read has to overwrite it for the last check to hold.
    std::string empty = "x";
    EXPECT_TRUE(wire_GetShort(reader, shortValue) && wire_GetLong(reader, longValue) &&
                wire_GetDouble(reader, doubleValue) && wire_GetByte(reader, byteValue) &&
                wire_GetText(reader, text) && wire_GetText(reader, empty));
    EXPECT_TRUE(wire_AtEnd(reader));
    EXPECT_EQ(shortValue, -2);
    EXPECT_EQ(longValue, INT32_MIN);
    // Compared exactly: the bits of a double must cross unchanged, without a detour through
    // rounded text.
    EXPECT_EQ(doubleValue, -0.632);
    EXPECT_EQ(byteValue, 0xFF);
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_EQ(empty, "");
}

TEST(AutomationWire, APayloadCutShortFailsEveryLaterRead) {
    std::string payload;
    wire_PutText(payload, "hello");
    payload.pop_back();
    T_WireReader reader{payload};
    std::string text;
    int16_t value = 0;
    EXPECT_FALSE(wire_GetText(reader, text));
    // At least the letters "hell" are still there, enough for a 16-bit value, so this fails
    // because the earlier failure sticks.
    EXPECT_FALSE(wire_GetShort(reader, value));
    EXPECT_FALSE(wire_AtEnd(reader));
}

TEST(AutomationWire, AFrameLongerThanTheLimitIsNotRead) {
    SocketPair pair;
    // A length beyond the limit: nothing is allocated for it.
    const char head[4] = {1, 0, 0x10, 0};
    // Low byte first the length is 0x100001, or 1048577. No body follows and the pair stays open,
    // so a receiver that went on to read one would hang here.
    ASSERT_EQ(write(pair.mEnds[0], head, sizeof head), 4);
    std::string got;
    EXPECT_FALSE(automation_ReceiveFrame(pair.mEnds[1], got));
    EXPECT_EQ(errno, EMSGSIZE);
    EXPECT_FALSE(
        automation_SendFrame(pair.mEnds[0], std::string(kAutomationFrameMaximum + 1, 'x')));
}

TEST(AutomationWire, APeerThatLeavesMidFrameIsAFailure) {
    SocketPair pair;
    // The head announces 10 bytes and 2 of them follow.
    const char partial[6] = {10, 0, 0, 0, 'a', 'b'};
    ASSERT_EQ(write(pair.mEnds[0], partial, sizeof partial), 6);
    // Gives the reader an end of file after those bytes; without it the receive would wait for the
    // other 8.
    shutdown(pair.mEnds[0], SHUT_WR);
    std::string got;
    EXPECT_FALSE(automation_ReceiveFrame(pair.mEnds[1], got));
}

TEST(AutomationWire, Utf8IsCheckedStrictly) {
    struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"\xC3\xA9t\xC3\xA9", true}, // été
        {"\xE2\x82\xAC", true},      // euro sign
        {"\xF0\x9F\x98\x80", true},  // beyond the basic plane
        {"\xE9t\xE9", false},        // Latin-1
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong in three bytes
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xE2\x82", false},         // cut short
        {"\x80", false},             // a continuation alone
    };
    // Decoded by hand, C0 AF gives 0x2F, which fits one byte; ED A0 80 gives U+D800 and F4 90 80
    // 80 gives U+110000.
    for (const auto &c : cases)
        EXPECT_EQ(wire_IsUtf8(c.text), c.valid) << c.text;
}

TEST(AutomationMethods, TheTableHoldsEveryMethodInDispatchOrder) {
    ASSERT_EQ(automation_MethodCount(), 243);
    std::set<std::string> names;
    for (int32_t i = 0; i < automation_MethodCount(); i++) {
        const T_AutomationMethod &method = automation_Methods()[i];
        // Number and position agree, so a dispid can be used as an index into the table.
        EXPECT_EQ(method.mDispid, i);
        std::string upper = method.mName;
        for (char &c : upper)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // Lookup ignores case, so two names differing in case alone would be ambiguous; insert
        // reports such a pair as a duplicate.
        EXPECT_TRUE(names.insert(upper).second) << method.mName;
        int sizes = 0;
        for (int32_t p = 0; p < method.mCount; p++) {
            const T_AutomationParameter &parameter = method.mParameters[p];
            // The result is the last parameter and an output.
            if (parameter.mDirection == PARAMETER_RESULT) {
                EXPECT_EQ(p, method.mCount - 1) << method.mName;
            }
            sizes += automation_IsSize(parameter) ? 1 : 0;
            // An array has a size to be allocated by.
            if (parameter.mKind == KIND_DOUBLES) {
                EXPECT_GE(automation_SizeIndex(method), 0) << method.mName;
            }
        }
        // automation_SizeIndex gives a single index, which would be ambiguous with two sizes in a
        // row.
        EXPECT_LE(sizes, 1) << method.mName;
    }
    EXPECT_STREQ(automation_Methods()[242].mName, "GetSimulationLogicTime");
}

TEST(AutomationMethods, NamesAreFoundWithoutRegardToCase) {
    // Checked first, because two failed lookups would also compare equal below.
    ASSERT_NE(automation_FindMethod("loadcircuit"), nullptr);
    EXPECT_EQ(automation_FindMethod("loadcircuit"), automation_FindMethod("LoadCircuit"));
    EXPECT_EQ(automation_FindMethod("LOADCIRCUIT")->mDispid, 22);
    EXPECT_EQ(automation_FindMethod("LoadCircuits"), nullptr);
    // The last dispid is 242, so 243 is the first one past the end.
    EXPECT_EQ(automation_MethodOf(243), nullptr);
    EXPECT_EQ(automation_MethodOf(-1), nullptr);
}

} // namespace
