// navlink: the names it gives marked items, and a run against a listener on the simulator's
// cross-probe socket.
#include "crossprobe_tool.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <thread>

#include "navigator_fixture.h"
#include "platform/ipc.h"
#include "platform/process.h"

namespace {

TEST(ProbeNames, FollowTheSimulatorsForms) {
    // A dash parts the instance path from the net name. The Spice form puts an X before each
    // instance, so ".U1.U2-N1" becomes "XU1.XU2.N1"; the plain form only drops the leading dot and
    // turns the dash into one. A top-level net has no path and stays as it is.
    struct {
        const char *mNet;
        const char *mSpice;
        const char *mPlain;
    } nets[] = {
        {"N1", "N1", "N1"}, {".U1-N1", "XU1.N1", "U1.N1"}, {".U1.U2-N1", "XU1.XU2.N1", "U1.U2.N1"}};
    for (const auto &net : nets) {
        EXPECT_EQ(NetProbeName(net.mNet, true), net.mSpice);
        EXPECT_EQ(NetProbeName(net.mNet, false), net.mPlain);
    }
    // For a device the order turns round: its own name comes first, then the path from the top
    // with an X before each instance.
    EXPECT_EQ(DeviceProbeName("U1.U2.R5"), "R5.XU1.XU2");
    EXPECT_EQ(DeviceProbeName("U1.R5"), "R5.XU1");
    EXPECT_EQ(DeviceProbeName("R7"), "R7");
}

TEST(ProbeNames, TheLastFlagWins) {
    // Flags match in either case, and arguments that are no known flag are passed over. With no
    // known flag at all the mode is PROBE_HELP.
    EXPECT_EQ(ProbeModeOf({"", "-add", "d.sch", "-SHOW"}), PROBE_SHOW);
    EXPECT_EQ(ProbeModeOf({"", "-show", "-Add"}), PROBE_ADD);
    EXPECT_EQ(ProbeModeOf({"", "d.sch", "-other"}), PROBE_HELP);
}

// The simulator's side of the socket: takes every message, answers each with 1.
class ProbeListener {
public:
    // The socket is already listening when the constructor returns, so a program started
    // afterwards can connect at once. The checks are EXPECT ones because the ASSERT macros return
    // from the function, which a constructor does not allow.
    ProbeListener() {
        std::string path;
        std::string reason;
        EXPECT_TRUE(platform_CopyDataSocketPath("crossprobe", path, reason)) << reason;
        mSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        EXPECT_EQ(bind(mSocket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(listen(mSocket, 4), 0);
        // The thread starts last because serve() needs the listening socket.
        mThread = std::thread([this] { serve(); });
    }
    ~ProbeListener() {
        // The shutdown wakes the accept that serve() is blocked in; it then fails and the thread
        // returns. Without it the join below could wait for ever.
        shutdown(mSocket, SHUT_RDWR);
        close(mSocket);
        mThread.join();
    }
    // The serving thread fills this without a lock. A message is stored before its answer is sent,
    // so a client that has its answer has its message in here.
    std::vector<std::string> mMessages;

private:
    static uint32_t number(const uint8_t *inBytes) {
        // The bytes are little-endian. The top one is cast first because as a plain int its shift
        // by 24 could reach the sign bit.
        return inBytes[0] | inBytes[1] << 8 | inBytes[2] << 16 |
               static_cast<uint32_t>(inBytes[3]) << 24;
    }
    // Connections are served one after another, with one message on each, until accept fails.
    void serve() {
        for (;;) {
            int connection = accept(mSocket, nullptr, nullptr);
            if (connection < 0)
                return;
            uint8_t head[8];
            // The head is two words, the tag and the length of the text. MSG_WAITALL is needed
            // because a stream may deliver them in pieces. With another tag the connection is
            // closed without an answer.
            if (recv(connection, head, sizeof head, MSG_WAITALL) == sizeof head &&
                number(head) == kCrossProbeMessageTag) {
                std::string text(number(head + 4), '\0');
                if (recv(connection, text.data(), text.size(), MSG_WAITALL) ==
                    static_cast<ssize_t>(text.size()))
                    mMessages.push_back(text);
                const uint8_t answer[4] = {1, 0, 0, 0};
                // MSG_NOSIGNAL keeps a client that has already gone from ending the test program
                // with SIGPIPE.
                send(connection, answer, sizeof answer, MSG_NOSIGNAL);
            }
            close(connection);
        }
    }
    int mSocket = -1;
    std::thread mThread;
};

// A top-level net N1, a net N1 inside U1, and R5 two levels down; the marked ones carry "*".
constexpr const char *kMarkedTree = R"(
block DESIGN
  net N1
  inst U1 OUTER
    pin A N1
block OUTER
  net A external
  net N1
    attr 250@U1 *
  port A
  inst U2 INNER
    pin B N1
block INNER
  net B external
  port B
  inst R5 RES
    attr 250@U1.U2 *
    pin P B
block RES
  port P
)";

class NavlinkRun : public NavigatorTest {
protected:
    // The flags go before the schematic's path. The result is the exit code, or -1 if the program
    // could not be run.
    int probe(const std::vector<std::string> &inFlags) {
        std::vector<std::string> arguments = {NAVLINK};
        arguments.insert(arguments.end(), inFlags.begin(), inFlags.end());
        arguments.push_back(mEnvironment.path("Design.sch"));
        T_RunHandlers handlers;
        handlers.mChunk = [&](const char *inChunk, bool) { mOutput += inChunk; };
        int exitCode = -1;
        T_RunStep step;
        return platform_RunProcess(arguments, handlers, &exitCode, &step) == 0 ? exitCode : -1;
    }
    std::string mOutput;
};

TEST_F(NavlinkRun, SendsTheMarkedInstancesThenTheMarkedNets) {
    serveTree(kMarkedTree);
    std::vector<std::string> messages;
    {
        ProbeListener listener;
        EXPECT_EQ(probe({"-add", "-show"}), 0) << mOutput;
        // The messages are copied out here because the listener ends with this block.
        messages = listener.mMessages;
    }
    // The last flag, -show, decides the action. R5 is marked at U1.U2 and so is named R5.XU1.XU2.
    // The net N1 inside U1 goes out twice, in Spice form and in plain form, while the unmarked
    // top-level N1 is not sent.
    EXPECT_EQ(messages, (std::vector<std::string>{"showdev device=\"R5.XU1.XU2\" action=show",
                                                  "shownet network=\"XU1.N1\" action=show",
                                                  "shownet network=\"U1.N1\" action=show"}));
}

TEST_F(NavlinkRun, WithoutASimulatorSaysSo) {
    serveTree(kMarkedTree);
    // No ProbeListener exists in this test, so nothing answers on the socket.
    EXPECT_EQ(probe({"-show"}), 1);
    EXPECT_NE(mOutput.find("simulator not running"), std::string::npos) << mOutput;
}

TEST_F(NavlinkRun, WithoutAFlagWritesTheHelpFile) {
    serveTree(kMarkedTree);
    // The viewer the help file opens with.
    writeFile(mEnvironment.path("root/config/ecs.ini"), "[Controls]\nEditor=true\n");
    EXPECT_EQ(probe({}), 0) << mOutput;
    // The help file is looked for in lower case although the schematic is passed as Design.sch.
    std::string help = readFile(mEnvironment.path("design.cpb"));
    // rfind with position 0 can only match at the start, so this checks how the file begins.
    EXPECT_EQ(help.rfind("Cross-probing between KORVA 5.5.0 (Jun 29 2005)\n", 0), 0u) << help;
    EXPECT_NE(help.find("  -show $(FileName) ; sends a 'show marked nets and instances' "
                        "message to KORVA.\n"),
              std::string::npos);
}

} // namespace
