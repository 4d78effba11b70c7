// Cross-probing messages through the socket, the registry hand-over and the dispatcher.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/shell/crossprobe.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/shell/session.h"
#include "kernel/shell/tcl.h"
#include "kernel/solver/analyses.h"
#include "korva/shell.h"
#include "platform/ipc.h"
#include "platform/registry.h"
#include "platform/windowing.h"
#include "support/recording_canvas.h"
#include "support/scratch.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A message as a peer writes it: tag, length, text.
std::string crossprobeMessage(uint32_t inTag, const std::string &inText) {
    // Built byte by byte with the low byte first, so the result does not depend on the host's byte
    // order. "command action=closeall" has 23 characters, so its length field is 17 00 00 00 in
    // hexadecimal. No terminator follows the text.
    std::string message;
    for (uint32_t value : {inTag, static_cast<uint32_t>(inText.size())})
        for (int i = 0; i < 4; i++)
            message += static_cast<char>((value >> (8 * i)) & 0xFF);
    return message + inText;
}

// Gives each test a circuit file, a private configuration directory and batch mode. The Tcl
// interpreter is shared by the suite: it is created before the first test and deleted after the
// last.
class CrossProbe : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }
    static void TearDownTestSuite() { tcl_DeleteInterpreter(); }
    void SetUp() override {
        gBatchMode = 1;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test asks for it to be loaded.
        std::ofstream(mDir.path() + "/calc.cir") << "* parameters\n.PARAM P=1\n.END\n";
    }
    void TearDown() override {
        // Tests may end with a circuit loaded, and the session is global. It is closed here, while
        // mDir still exists, because the fixture's members are destroyed after TearDown.
        if (gSession.mLoaded)
            session_CloseCircuit();
        gBatchMode = 0;
    }

    // Sends the message over a connected pair and serves it as the given owner: the answer the
    // peer reads, -1 for none.
    int serve(const std::string &inMessage, uid_t inOwner) {
        int pair[2];
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function returning int.
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        // The short message waits in the socket's buffer, so one thread can play the peer and then
        // the server.
        EXPECT_EQ(write(pair[1], inMessage.data(), inMessage.size()),
                  static_cast<ssize_t>(inMessage.size()));
        CaptureStdout();
        // The peer is this very process. Passing getuid() as owner makes it the user's own, and
        // getuid() + 1 makes it somebody else.
        crossprobe_Serve(pair[0], inOwner);
        mConsole = GetCapturedStdout();
        // Closed before the read below: if nothing was answered, the read then meets the end of
        // the stream and returns 0 instead of blocking for ever.
        close(pair[0]);
        unsigned char answer[4];
        // An answer is four bytes with the value in the first one. A shorter read counts as no
        // answer and gives -1, which keeps silence apart from an answer of 0.
        int result = read(pair[1], answer, 4) == 4 ? answer[0] : -1;
        close(pair[1]);
        return result;
    }

    ScratchDir mDir;
    ScratchDir mConfig;
    // Declared after mConfig because members are built in order of declaration and the path is
    // needed here. Destruction runs in reverse, so the variable's guard goes before the directory
    // does.
    ScopedEnv mConfigEnv{"KORVA_CONFIG_DIR", mConfig.path()};
    std::string mConsole;
};

TEST_F(CrossProbe, CommandsLoadAndRunAsTheirTextsSay) {
    // The pathname is quoted here and unquoted in the tests below, so both spellings are covered.
    const std::string load = "load_command pathname=\"" + mDir.path() + "\" filename=calc.cir";
    // The rows share one session and depend on their order. The first loads, the second closes,
    // the third loads and closes again, the fourth loads, and the circuit stays through the rest
    // because the refused messages leave it alone.
    struct {
        const char *what;
        uint32_t tag;
        std::string text;
        uid_t owner;
        // 1 is also expected for the unknown action, since the load before it succeeded and the
        // complaint goes to the console. 0 is a refusal and -1 means that no answer was sent.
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
        // An empty expected text is found at position 0 of any string, so rows with "" do not
        // check the console.
        EXPECT_NE(mConsole.find(c.console), std::string::npos) << c.what << mConsole;
    }
}

TEST_F(CrossProbe, TheListeningSocketLiesInADirectoryOnlyTheUserEnters) {
    ScratchDir runtime;
    // Set before the socket is opened, as the socket's place is derived from this variable.
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
    int listening = crossprobe_OpenSocket();
    ASSERT_GE(listening, 0);
    struct stat status;
    ASSERT_EQ(stat((runtime.path() + "/korva").c_str(), &status), 0);
    // The mask drops the file type bits that st_mode carries as well. 0700 leaves group and others
    // without access to the directory, and so to the socket inside it.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // With no peer waiting the call returns -1 at once instead of blocking. The polling loop in
    // the next test relies on this.
    EXPECT_EQ(crossprobe_ReceiveOne(listening), -1) << "nobody waits";

    int peer = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Spells out the path that a peer must use. snprintf keeps it within the fixed array sun_path
    // and terminates it.
    snprintf(address.sun_path, sizeof address.sun_path, "%s/korva/crossprobe",
             runtime.path().c_str());
    // The system queues the connection on the listening socket, so connect and the write succeed
    // before ReceiveOne accepts, and no second thread is needed.
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    std::string message = crossprobeMessage(kCrossProbeTag, "load_command pathname=" + mDir.path() +
                                                                " filename=calc.cir");
    ASSERT_EQ(write(peer, message.data(), message.size()), static_cast<ssize_t>(message.size()));
    CaptureStdout();
    EXPECT_EQ(crossprobe_ReceiveOne(listening), 1);
    GetCapturedStdout();
    EXPECT_EQ(gSession.mLoaded, 1);
    // Zeroed so that, after a failed read, the check of the first byte compares 0 with 1 and not
    // an undefined value.
    unsigned char answer[4] = {};
    EXPECT_EQ(read(peer, answer, 4), 4);
    EXPECT_EQ(answer[0], 1);
    close(peer);
    close(listening);
}

// The platform's sender, as the schematic tools use it, waits for the kernel's answer.
TEST_F(CrossProbe, APlatformSenderGetsTheKernelsAnswer) {
    ScratchDir runtime;
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
    int listening = crossprobe_OpenSocket();
    ASSERT_GE(listening, 0);
    // 7 is not an answer expected here, so the final 1 must have been written by the sender. The
    // result likewise starts as a failure.
    uint32_t answer = 7;
    std::string reason;
    T_CopyDataResult result = COPYDATA_FAILED;
    // The sender blocks until it is answered, so it needs a thread of its own while this one
    // serves. It writes to locals of the test by reference, and they must not be read before the
    // join.
    std::thread sender([&] {
        result = platform_SendCopyData(
            "crossprobe", kCrossProbeTag,
            "load_command pathname=" + mDir.path() + " filename=calc.cir", answer, reason);
    });
    CaptureStdout();
    int16_t served = -1;
    // The thread may not have connected yet, and -1 then means to try again. A thousand tries with
    // 5 ms between them wait about five seconds before the test gives up.
    for (int tries = 0; tries < 1000 && served == -1; tries++) {
        served = crossprobe_ReceiveOne(listening);
        if (served == -1)
            usleep(5000);
    }
    GetCapturedStdout();
    // Joining orders the thread's writes before the reads of result, reason and answer below.
    sender.join();
    EXPECT_EQ(served, 1);
    EXPECT_EQ(result, COPYDATA_ANSWERED) << reason;
    EXPECT_EQ(answer, 1u);
    close(listening);
}

TEST_F(CrossProbe, TheRegistryHandOverStaysForTheNextMessage) {
    // Nothing has been handed over yet, and that gives 0.
    EXPECT_EQ(crossprobe_ReadRegistry(), 0);
    std::string text = "load_command pathname=" + mDir.path() + " filename=calc.cir";
    ASSERT_TRUE(
        platform_RegistryWriteText(REGISTRY_USER, "KORVA\\CrossProbing", "@", text.c_str()));
    // The second round reads the same entry without it being written again, so reading does not
    // use it up.
    for (int i = 0; i < 2; i++) {
        CaptureStdout();
        EXPECT_EQ(crossprobe_ReadRegistry(), 1) << i;
        GetCapturedStdout();
        EXPECT_EQ(gSession.mLoaded, 1);
    }
}

// A net shown in a waveform window: added from the kind's result file in a graph of its own, or
// alone in single view.
TEST_F(CrossProbe, ShownNetsAreAddedFromTheResultFileOrShownAlone) {
    // Replaces the file that SetUp wrote. The .MATH line steps P from 1 to 3 by 1, and Q follows
    // as 2*P, which yields the pairs (1,2), (2,4) and (3,6) checked below.
    std::ofstream(mDir.path() + "/calc.cir")
        << "* parameters\n.PARAM P=1\n.PARAM Q='2*P'\n.MATH P 1 3 1\n.END\n";
    CaptureStdout();
    ASSERT_EQ(session_LoadCircuit((mDir.path() + "/calc.cir").c_str()), 1);
    // Must come before the nets are shown, as it produces the results from which the window's
    // traces are added.
    EXPECT_EQ(analysis_RunMath(0), 1);
    GetCapturedStdout();
    RecordingWindowLayer layer;
    EXPECT_EQ(KORVA_ShowNet("q", kAnalysisMath, 1), 0) << "no window to show it in";
    // Left on, batch mode would apply to the window command below. TearDown sets the same value,
    // so nothing needs restoring.
    gBatchMode = 0;
    frame_DispatchCommand(308, 0);
    void *window = frame_FindAnalysisWindow(kAnalysisMath);
    ASSERT_NE(window, nullptr);
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(window));

    EXPECT_EQ(KORVA_ShowNet("q", kAnalysisMath, 1), 1);
    // The net was asked for as "q" and is found as "Q", so the request disregards case.
    ViewerTrace *q = viewer_FindTrace(kAnalysisMath, "Q");
    ASSERT_NE(q, nullptr);
    std::vector<std::pair<double, double>> samples;
    ASSERT_EQ(stream_Open(&q->mSamples, "rb", 0), 1);
    double sample[2];
    // A sample is two doubles, the swept value and then the trace's value. The loop ends at the
    // first read that does not deliver both.
    while (stream_Read(sample, sizeof(double), 2, &q->mSamples) == 2)
        samples.emplace_back(sample[0], sample[1]);
    stream_Close(&q->mSamples);
    EXPECT_EQ(samples, (std::vector<std::pair<double, double>>{{1, 2}, {2, 4}, {3, 6}}));
    // The added trace's graph is fitted to it (2 to 6 and a tenth on each side) and drawn.
    const ViewerGraph *band = viewer_GetGraph(kAnalysisMath, q->mGraph);
    // The values span 6 - 2 = 4, and a tenth of that is 0.4: the lower bound is 2 - 0.4 = 1.6 and
    // the upper 6 + 0.4 = 6.4. The tolerance allows for rounding.
    EXPECT_NEAR(band->mYMin, 1.6, 1e-12);
    EXPECT_NEAR(band->mYMax, 6.4, 1e-12);
    EXPECT_FALSE(layer.callsOf("line").empty());
    EXPECT_EQ(KORVA_ShowNet("P", kAnalysisMath, 1), 1);
    ViewerTrace *p = viewer_FindTrace(kAnalysisMath, "P");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->mGraph, q->mGraph);

    // Showing one alone hides the others; adding one again brings them all back.
    EXPECT_EQ(KORVA_ShowNet("Q", kAnalysisMath, 0), 1);
    // The last argument of the call chose this mode: 0 shows the net alone, 1 adds it.
    // mSingleGraph then holds the graph's index, and -1 once the others are back.
    EXPECT_EQ(context->mSingleGraph, q->mGraph);
    EXPECT_EQ(p->mFlags & TRACE_HIDDEN, TRACE_HIDDEN);
    EXPECT_EQ(q->mFlags & TRACE_HIDDEN, 0);
    EXPECT_EQ(KORVA_ShowNet("q", kAnalysisMath, 1), 1);
    EXPECT_EQ(context->mSingleGraph, -1);
    EXPECT_EQ(p->mFlags & TRACE_HIDDEN, 0);
    // Comparing the pointers shows that the existing trace was reused. A second trace of the same
    // name could have passed a check by name alone.
    EXPECT_EQ(viewer_FindTrace(kAnalysisMath, "Q"), q) << "shown, not added again";
    EXPECT_EQ(q->mFlags & TRACE_SELECTED, TRACE_SELECTED) << "its label selected";
    EXPECT_EQ(p->mFlags & TRACE_SELECTED, 0);
    // Destroyed while the layer, a local of this test, is still there. The circuit is closed
    // later, in TearDown.
    platform_DestroyDocument(window);
}

} // namespace
