/*
 * Sends messages between programs by name and checks what arrives, first over Unix sockets in a
 * runtime directory and then on a bus kept inside the process. A receiver registers a name, a
 * sender finds that name and broadcasts to the handle it gets, and the receiver waits, pops and
 * destroys each message. The test process plays both parts. Name ownership, sockets left behind
 * and a peer that breaks the protocol are tested in between.
 */
#include "nttapkp.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "kit_fixture.h"

namespace {

struct T_Received {
    int32_t mClass;
    int32_t mDetail;
    // Tells a message without data from one whose text is empty, as mData is empty for both.
    bool mHasData;
    std::string mData;
};

// Gives up after 50 waits of 100 ms, about five seconds, so the result can be shorter than asked
// and callers check its size. It can also be longer, since the inner loop empties the queue. The
// text is copied into a string before its message is destroyed.
std::vector<T_Received> receiveAll(TKAPP inApp, size_t inCount) {
    std::vector<T_Received> received;
    for (int tries = 0; received.size() < inCount && tries < 50; tries++) {
        if (!TKAppWaitMsg(inApp, 100))
            continue;
        while (TKMSG message = TKAppPopMsg(inApp)) {
            const char *data = TKMessageGetData(message);
            received.push_back({TKMessageGetClass(message), TKMessageGetDetail(message),
                                data != nullptr, data != nullptr ? data : ""});
            TKMessageDestroy(message);
        }
    }
    return received;
}

int sendText(TKAPP inApp, int32_t inClass, int32_t inDetail, const char *inText) {
    TKSTR text = TKStrCreate(inText);
    int sent = TKBroadcastAppMsg(inApp, inClass, inDetail, text);
    // The text is released as soon as the send returns, so a queued message must not depend on the
    // caller's handle.
    TKStrDestroy(text);
    return sent;
}

TEST(Bus, CarriesMessagesInOrderOverTheSocket) {
    RuntimeDir runtime;
    TKAPP owner = TKAppRegister_msg("Receiver");
    ASSERT_NE(owner, nullptr) << TKBusLastError();
    EXPECT_TRUE(pathExists(runtime.path() + "/korva/bus/Receiver"));
    TKAPP found = TKAppFindByName("Receiver");
    ASSERT_NE(found, nullptr);
    // Over the socket the finder gets a handle of its own, even within the same process, and a
    // second search returns that same handle.
    EXPECT_NE(found, owner);
    EXPECT_EQ(TKAppGetPID(found), getpid());
    EXPECT_EQ(TKAppFindByName("Receiver"), found);
    // The long text travels with a negative class and a detail above 65535, which shows that
    // neither number is cut to 16 bits or loses its sign.
    std::string large(100000, 'x');
    EXPECT_EQ(sendText(found, 9, 6, "/d/design"), 1);
    EXPECT_EQ(TKBroadcastAppMsg(found, 0, 1, nullptr), 1);
    EXPECT_EQ(sendText(found, 9, 13, ""), 1);
    EXPECT_EQ(sendText(found, -1, 70000, large.c_str()), 1);
    std::vector<T_Received> received = receiveAll(owner, 4);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].mClass, 9);
    EXPECT_EQ(received[0].mDetail, 6);
    EXPECT_EQ(received[0].mData, "/d/design");
    EXPECT_FALSE(received[1].mHasData);
    EXPECT_TRUE(received[2].mHasData);
    EXPECT_EQ(received[2].mData, "");
    EXPECT_EQ(received[3].mClass, -1);
    EXPECT_EQ(received[3].mDetail, 70000);
    EXPECT_EQ(received[3].mData, large);
    EXPECT_EQ(TKAppMsgDepth(owner), 0);
    EXPECT_EQ(TKAppPopMsg(owner), nullptr);
    TKAppUnregister(owner);
    EXPECT_FALSE(pathExists(runtime.path() + "/korva/bus/Receiver"));
    // The sender's handle can still be used after the receiver has gone: it reports the receiver
    // as not alive, and a broadcast reaches 0 receivers.
    EXPECT_EQ(TKAppIsAlive(found), 0);
    EXPECT_EQ(TKBroadcastAppMsg(found, 0, 1, nullptr), 0);
    EXPECT_EQ(TKAppFindByName("Receiver"), nullptr);
}

TEST(Bus, ANameBelongsToOneRunningProgram) {
    RuntimeDir runtime;
    TKAPP first = TKAppRegister_msg("Tool");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TKAppRegister_msg("Tool"), nullptr);
    EXPECT_NE(std::string(TKBusLastError()).find("is registered by process"), std::string::npos);
    TKAppUnregister(first);
    EXPECT_EQ(TKAppIsAlive(first), 0);

    // The socket a program left behind when it ended is taken over.
    std::string path = runtime.path() + "/korva/bus/Tool";
    int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, path.c_str());
    // bind creates the socket file and close leaves it there. Nobody listens on it, so the name is
    // not found and can be registered again.
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(stale);
    EXPECT_EQ(TKAppFindByName("Tool"), nullptr);
    TKAPP second = TKAppRegister_msg("Tool");
    ASSERT_NE(second, nullptr) << TKBusLastError();
    TKAppUnregister(second);

    // A name becomes a file name in the bus directory, so an empty one, one with a slash and ".."
    // are refused.
    for (const char *name : {"", "a/b", ".."})
        EXPECT_EQ(TKAppRegister_msg(name), nullptr) << name;
}

TEST(Bus, DropsAPeerThatSendsWhatNoProgramSends) {
    RuntimeDir runtime;
    TKAPP owner = TKAppRegister_msg("Receiver");
    ASSERT_NE(owner, nullptr);
    int peer = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, (runtime.path() + "/korva/bus/Receiver").c_str());
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // The peer writes these twelve bytes straight to the socket and nothing after them. The
    // receiver must drop this connection and go on serving others.
    const unsigned char huge[12] = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0x20, 0};
    ASSERT_EQ(write(peer, huge, sizeof huge), static_cast<ssize_t>(sizeof huge));
    TKAPP found = TKAppFindByName("Receiver");
    EXPECT_EQ(sendText(found, 9, 8, "fine"), 1);
    std::vector<T_Received> received = receiveAll(owner, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].mData, "fine");
    char byte;
    // A read of 0 bytes means that the receiver closed its end; on a connection still open this
    // read would block.
    EXPECT_EQ(read(peer, &byte, 1), 0);
    close(peer);
    TKAppUnregister(owner);
}

TEST(Bus, InProcessBusKeepsEverythingInTheProcess) {
    TKBusUseInProcess(1);
    TKAPP owner = TKAppRegister_msg("Receiver");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(TKAppRegister_msg("Receiver"), nullptr);
    TKAPP found = TKAppFindByName("Receiver");
    // Here there is one handle for both sides, unlike the separate handles over the socket.
    EXPECT_EQ(found, owner);
    EXPECT_EQ(TKAppGetPID(found), getpid());
    EXPECT_EQ(sendText(found, 9, 13, "42"), 1);
    EXPECT_EQ(TKAppMsgDepth(owner), 1);
    std::vector<T_Received> received = receiveAll(owner, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].mData, "42");
    TKAppUnregister(owner);
    EXPECT_EQ(TKAppFindByName("Receiver"), nullptr);
    // The switch holds for the whole process, so it is set back for the tests that use the socket.
    TKBusUseInProcess(0);
}

} // namespace
