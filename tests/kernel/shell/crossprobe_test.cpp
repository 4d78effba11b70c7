// Cross-probing messages through the socket, the registry hand-over and the dispatcher.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "kernel/shell/crossprobe.h"
#include "kernel/shell/runmode.h"
#include "kernel/shell/session.h"
#include "kernel/shell/tcl.h"
#include "platform/registry.h"
#include "support/scratch.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A message as a peer writes it: tag, length, text.
std::string crossprobeMessage(uint32_t inTag, const std::string &inText) {
    std::string message;
    for (uint32_t value : {inTag, static_cast<uint32_t>(inText.size())})
        for (int i = 0; i < 4; i++)
            message += static_cast<char>((value >> (8 * i)) & 0xFF);
    return message + inText;
}

class CrossProbe : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }
    static void TearDownTestSuite() { tcl_DeleteInterpreter(); }
    void SetUp() override {
        gBatchMode = 1;
        std::ofstream(mDir.path() + "/calc.cir") << "* parameters\n.PARAM P=1\n.END\n";
    }
    void TearDown() override {
        if (gSession.mLoaded)
            session_CloseCircuit();
        gBatchMode = 0;
    }

    // Sends the message over a connected pair and serves it as the given owner: the answer the
    // peer reads, -1 for none.
    int serve(const std::string &inMessage, uid_t inOwner) {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        EXPECT_EQ(write(pair[1], inMessage.data(), inMessage.size()),
                  static_cast<ssize_t>(inMessage.size()));
        CaptureStdout();
        crossprobe_Serve(pair[0], inOwner);
        mConsole = GetCapturedStdout();
        close(pair[0]);
        unsigned char answer[4];
        int result = read(pair[1], answer, 4) == 4 ? answer[0] : -1;
        close(pair[1]);
        return result;
    }

    ScratchDir mDir;
    ScratchDir mConfig;
    ScopedEnv mConfigEnv{"KORVA_CONFIG_DIR", mConfig.path()};
    std::string mConsole;
};

TEST_F(CrossProbe, CommandsLoadAndRunAsTheirTextsSay) {
    const std::string load = "load_command pathname=\"" + mDir.path() + "\" filename=calc.cir";
    struct {
        const char *what;
        uint32_t tag;
        std::string text;
        uid_t owner;
        int answer;
        bool loaded;
        const char *console;
    } cases[] = {
        {"load, unknown action", kCrossProbeTag, load + " action=nosuch", getuid(), 1, true,
         "don't know how to handle 'nosuch'"},
        {"command", kCrossProbeTag, "command action=closeall", getuid(), 1, false, ""},
        {"load and close", kCrossProbeTag, load + " action=closeall", getuid(), 1, false, ""},
        {"load without action", kCrossProbeTag, load, getuid(), 1, true, ""},
        {"another tag", 0x54415254, "command action=closeall", getuid(), 0, true, ""},
        {"no filename", kCrossProbeTag, "load&command pathname=/ action=closeall", getuid(), 0,
         true, ""},
        {"command without action", kCrossProbeTag, "command closeall", getuid(), 0, true, ""},
        {"unknown command", kCrossProbeTag, "closeall", getuid(), 0, true, ""},
        {"shownet lists names", kCrossProbeTag, "shownet network=\"OUT,IN\" action=add", getuid(),
         1, true, ""},
        {"another user", kCrossProbeTag, "command action=closeall", getuid() + 1, -1, true, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(serve(crossprobeMessage(c.tag, c.text), c.owner), c.answer) << c.what;
        EXPECT_EQ(gSession.mLoaded != 0, c.loaded) << c.what;
        EXPECT_NE(mConsole.find(c.console), std::string::npos) << c.what << mConsole;
    }
}

TEST_F(CrossProbe, TheListeningSocketLiesInADirectoryOnlyTheUserEnters) {
    ScratchDir runtime;
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
    int listening = crossprobe_OpenSocket();
    ASSERT_GE(listening, 0);
    struct stat status;
    ASSERT_EQ(stat((runtime.path() + "/korva").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(crossprobe_ReceiveOne(listening), -1) << "nobody waits";

    int peer = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s/korva/crossprobe",
             runtime.path().c_str());
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    std::string message = crossprobeMessage(kCrossProbeTag, "load_command pathname=" + mDir.path() +
                                                                " filename=calc.cir");
    ASSERT_EQ(write(peer, message.data(), message.size()), static_cast<ssize_t>(message.size()));
    CaptureStdout();
    EXPECT_EQ(crossprobe_ReceiveOne(listening), 1);
    GetCapturedStdout();
    EXPECT_EQ(gSession.mLoaded, 1);
    unsigned char answer[4] = {};
    EXPECT_EQ(read(peer, answer, 4), 4);
    EXPECT_EQ(answer[0], 1);
    close(peer);
    close(listening);
}

TEST_F(CrossProbe, TheRegistryHandOverStaysForTheNextMessage) {
    EXPECT_EQ(crossprobe_ReadRegistry(), 0);
    std::string text = "load_command pathname=" + mDir.path() + " filename=calc.cir";
    ASSERT_TRUE(
        platform_RegistryWriteText(REGISTRY_USER, "KORVA\\CrossProbing", "@", text.c_str()));
    for (int i = 0; i < 2; i++) {
        CaptureStdout();
        EXPECT_EQ(crossprobe_ReadRegistry(), 1) << i;
        GetCapturedStdout();
        EXPECT_EQ(gSession.mLoaded, 1);
    }
}

} // namespace
