/*
 * Exercises named events, process watches, shared memory and copy-data messages, with creator and
 * opener both living in this one process. The tests share a fixture that puts the process id into
 * the object names, so concurrent runs do not meet. The event and memory tests also show that a
 * name goes with its creating handle: once that is closed, opening the name fails with ENOENT.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/ipc.h"
#include "platform/process.h"
#include "support/scratch.h"

namespace {

// Names of the test's own, apart from every other run's.
class SharedObjects : public testing::Test {
protected:
    ScopedEnv mNamespace{"KORVA_IPC_NAMESPACE", "ipc-test-" + std::to_string(getpid())};
};

TEST_F(SharedObjects, NamesCarryTheUserAndTheNamespace) {
    EXPECT_EQ(platform_SharedObjectName("DIO.HierNav.Map.7"),
              "/korva-" + std::to_string(getuid()) + "-ipc-test-" + std::to_string(getpid()) +
                  "-DIO.HierNav.Map.7");
    // With the namespace unset its dash goes too, leaving only the user id before the name.
    ScopedEnv none("KORVA_IPC_NAMESPACE", std::nullopt);
    EXPECT_EQ(platform_SharedObjectName("Dio.HierNav.Event.Tree"),
              "/korva-" + std::to_string(getuid()) + "-Dio.HierNav.Event.Tree");
}

TEST_F(SharedObjects, AnAutoResetEventIsTakenByOneWaitAManualOneStays) {
    T_NamedEvent *created = platform_CreateNamedEvent("Event.A");
    ASSERT_NE(created, nullptr);
    T_NamedEvent *opened = platform_OpenNamedEvent("Event.A");
    ASSERT_NE(opened, nullptr);
    // A timeout of 0 polls. The last argument picks the kind of reset: with false a successful
    // wait takes the signal, with true it leaves it for the next wait.
    EXPECT_EQ(platform_WaitNamedEvent(opened, nullptr, 0, false), EVENT_TIMED_OUT);
    platform_SignalNamedEvent(created);
    EXPECT_EQ(platform_WaitNamedEvent(opened, nullptr, 1000, false), EVENT_SIGNALLED);
    EXPECT_EQ(platform_WaitNamedEvent(opened, nullptr, 20, false), EVENT_TIMED_OUT);
    platform_SignalNamedEvent(created);
    EXPECT_EQ(platform_WaitNamedEvent(opened, nullptr, 0, true), EVENT_SIGNALLED);
    EXPECT_EQ(platform_WaitNamedEvent(created, nullptr, 0, true), EVENT_SIGNALLED);
    platform_CloseNamedEvent(opened);
    platform_CloseNamedEvent(created);
    // The creator removed the name.
    EXPECT_EQ(platform_OpenNamedEvent("Event.A"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(SharedObjects, AnEventLeftByAnEndedRunIsReplacedClear) {
    T_NamedEvent *left = platform_CreateNamedEvent("Event.B");
    ASSERT_NE(left, nullptr);
    platform_SignalNamedEvent(left);
    T_NamedEvent *fresh = platform_CreateNamedEvent("Event.B");
    ASSERT_NE(fresh, nullptr);
    // The signal given to the first event must not show here, even though its handle is still
    // open.
    EXPECT_EQ(platform_WaitNamedEvent(fresh, nullptr, 0, false), EVENT_TIMED_OUT);
    platform_CloseNamedEvent(left);
    platform_CloseNamedEvent(fresh);
}

TEST_F(SharedObjects, AWaitEndsWithTheWatchedProcess) {
    pid_t child = 0;
    ASSERT_EQ(platform_SpawnInheriting({"sleep", "0.2"}, &child), 0);
    T_ProcessWatch watch;
    ASSERT_TRUE(platform_WatchProcess(child, watch));
    // The child sleeps for 0.2 s, so this poll expects it still running, and the wait below should
    // end long before its 10 s limit.
    EXPECT_FALSE(platform_ProcessEnded(watch, 0));
    T_NamedEvent *event = platform_CreateNamedEvent("Event.C");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(platform_WaitNamedEvent(event, &watch, 10000, false), EVENT_PROCESS_ENDED);
    EXPECT_TRUE(platform_ProcessEnded(watch, 0));
    // An event signalled by the time the process is seen ended still counts.
    platform_SignalNamedEvent(event);
    EXPECT_EQ(platform_WaitNamedEvent(event, &watch, 10000, false), EVENT_SIGNALLED);
    int exitCode = -1;
    EXPECT_EQ(platform_WaitForExit(child, &exitCode), 0);
    platform_EndProcessWatch(watch);
    platform_CloseNamedEvent(event);
    // Waiting for the exit has reaped the child, so its id no longer names a process to watch.
    EXPECT_FALSE(platform_WatchProcess(child, watch));
}

TEST_F(SharedObjects, MemoryIsReadAsItsCreatorWroteIt) {
    // The explicit length of 10 keeps the null byte and what follows it; without it the string
    // would stop at "tree".
    const std::string bytes("tree\0bytes", 10);
    T_SharedMemory created;
    ASSERT_TRUE(platform_CreateSharedMemory("Map.A", bytes.data(), bytes.size(), created));
    T_SharedMemory opened;
    ASSERT_TRUE(platform_OpenSharedMemory("Map.A", opened));
    std::vector<uint8_t> copy;
    ASSERT_TRUE(platform_ReadSharedMemory(opened, copy));
    EXPECT_EQ(std::string(copy.begin(), copy.end()), bytes);
    // Memory that shrank after it was opened is refused whole, not read past its end.
    ASSERT_EQ(ftruncate(created.mDescriptor, 4), 0);
    EXPECT_FALSE(platform_ReadSharedMemory(opened, copy));
    EXPECT_EQ(errno, EIO);
    // The buffer held the 10 bytes of the first read, so the failed read must have cleared it.
    EXPECT_TRUE(copy.empty());
    platform_CloseSharedMemory(opened);
    platform_CloseSharedMemory(created);
    EXPECT_FALSE(platform_OpenSharedMemory("Map.A", opened));
    EXPECT_EQ(errno, ENOENT);

    T_SharedMemory empty;
    ASSERT_TRUE(platform_CreateSharedMemory("Map.B", "", 0, empty));
    ASSERT_TRUE(platform_OpenSharedMemory("Map.B", opened));
    // Size 0 is accepted on creating and opening; the read refuses it, with EINVAL instead of the
    // EIO of shrunken memory.
    EXPECT_FALSE(platform_ReadSharedMemory(opened, copy));
    EXPECT_EQ(errno, EINVAL);
    platform_CloseSharedMemory(opened);
    platform_CloseSharedMemory(empty);
}

TEST_F(SharedObjects, CopyDataWithoutAReceiverSaysSo) {
    ScratchDir runtime;
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
    uint32_t answer = 0;
    std::string reason;
    // The runtime directory is set but has no receiver in it. That is told apart from having no
    // directory set, which fails with a reason.
    EXPECT_EQ(platform_SendCopyData("crossprobe", 1, "text", answer, reason), COPYDATA_NO_RECEIVER);
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(platform_SendCopyData("crossprobe", 1, "text", answer, reason), COPYDATA_FAILED);
    EXPECT_NE(reason.find("XDG_RUNTIME_DIR"), std::string::npos) << reason;
}

} // namespace
