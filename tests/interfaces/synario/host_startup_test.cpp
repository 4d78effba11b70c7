/*
 * Checks how the tool splits its command line, handles paths, finds or starts a Navigator, obeys
 * bus messages and launches other programs. Results are mostly read from the global gHostState,
 * which both fixtures reset before a start because it outlives a test. One fixture plays the
 * Navigator itself on an in-process bus; the other lets HostStartup launch a stub program that
 * KORVA_TEST_NAVIGATOR steers. Messages sent to "HierNav Process" wait until ProcessBusMessage
 * takes one or RunMessageLoop runs.
 */
#include "host_startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "captured.h"
#include "environment_settings.h"
#include "kit_fixture.h"
#include "kit_paths.h"
#include "navigator_fixture.h"
#include "platform/directories.h"

namespace {

using Words = std::vector<std::string>;

// The first argument is an empty entry ahead of the words on the line. The design is the last word
// that is neither quoted nor an option: in the first case "b c" is quoted and -opt starts with a
// dash, so a.sch remains. A tab does not separate words, and an unclosed quote runs to the end of
// the line.
TEST(CommandLine, SplitsWordsOptionsAndTheDesign) {
    const struct {
        const char *mLine;
        Words mArguments;
        const char *mDesign;
    } cases[] = {
        {"a.sch -opt \"b c\"", {"", "a.sch", "-opt", "b c"}, "a.sch"},
        {"-show /d/x.sch", {"", "-show", "/d/x.sch"}, "/d/x.sch"},
        {"  first.sch\tsecond.sch \"q.sch\"",
         {"", "first.sch\tsecond.sch", "q.sch"},
         "first.sch\tsecond.sch"},
        {"\"open quote", {"", "open quote"}, ""},
        {"\"\" x", {"", "", "x"}, "x"},
        {"", {""}, ""},
    };
    for (const auto &test : cases) {
        SplitToolCommandLine(test.mLine);
        EXPECT_EQ(gHostState.mArguments, test.mArguments) << test.mLine;
        EXPECT_EQ(gHostState.mDesignName, test.mDesign) << test.mLine;
    }
    // More words than the environment's 24 are kept.
    std::string many;
    for (int i = 0; i < 40; i++)
        many += "w" + std::to_string(i) + " ";
    SplitToolCommandLine(many.c_str());
    // The 40 words and the empty first entry make 41.
    EXPECT_EQ(gHostState.mArguments.size(), 41u);
    EXPECT_EQ(gHostState.mDesignName, "w39");
}

// Only a dot in the last path component starts an extension, so the one in /d.x survives, and a
// backslash separates components just as a slash does. An empty path stays empty instead of
// becoming the working directory.
TEST(KitPaths, ChangeExtensionAndFriends) {
    EXPECT_EQ(ChangeExtension("/d.x/design.sch", ""), "/d.x/design");
    EXPECT_EQ(ChangeExtension("/d.x/design", ".nsx"), "/d.x/design.nsx");
    EXPECT_EQ(ChangeExtension("c:\\d\\a.b.sch", ".pat"), "c:\\d\\a.b.pat");
    EXPECT_EQ(FileNamePart("/a/b\\c.sch"), "c.sch");
    EXPECT_EQ(FullPath(""), "");
    EXPECT_EQ(FullPath("/a/./b/../c.sch"), "/a/c.sch");
    EXPECT_EQ(FullPath("x.sch"), workingDir() + "/x.sch");
    EXPECT_EQ(DirectoryOf("/a/c.sch"), "/a");
    EXPECT_EQ(DirectoryOf("/c.sch"), "/");
    EXPECT_TRUE(ChangeToDirectoryOf("bare.sch"));
}

// Start-up on the in-process bus, with a Navigator the test plays.
class InProcessStartup : public testing::Test {
protected:
    // The order matters: the bus is chosen before anything registers on it, the registry is
    // written before start-up reads it, and the Navigator is registered first so that HostStartup
    // finds it and need not start one.
    void SetUp() override {
        TKBusUseInProcess(1);
        gHostState = T_HostState();
        mEnvironment.writeRegistry("Root=" + mEnvironment.path("root") + "\n");
        mNavigator = TKAppRegister_msg(kNavigatorBusName);
        ASSERT_NE(RegisterTapkeepWindow("HierNav Process"), nullptr);
        // The last word holds a blank, so it stays whole only if start-up quotes it when joining
        // the words into one line.
        const char *words[] = {"korvanet", "a.sch", "-opt", "b c"};
        ASSERT_EQ(HostStartup(4, words), 1);
    }
    // Both handles belong to the in-process bus, so they are given up before that bus is switched
    // off.
    void TearDown() override {
        TKAppUnregister(mNavigator);
        TKAppUnregister(gHostState.mBusHandle);
        TKBusUseInProcess(0);
    }
    // Sends a class 0 message and has the tool take it. A result of 1 means a message was taken,
    // not that it had an effect.
    void send(int32_t inDetail) {
        TKBroadcastAppMsg(TKAppFindByName("HierNav Process"), 0, inDetail, nullptr);
        EXPECT_EQ(ProcessBusMessage(), 1);
    }

    KitEnvironment mEnvironment;
    TKAPP mNavigator = nullptr;
};

TEST_F(InProcessStartup, FindsTheRegisteredNavigatorAndSplitsTheJoinedArguments) {
    EXPECT_EQ(gHostState.mArguments, (Words{"", "a.sch", "-opt", "b c"}));
    EXPECT_EQ(gHostState.mDesignName, "a.sch");
    EXPECT_EQ(gHostState.mNavigator, mNavigator);
    // The Navigator is registered by this very process, hence its own process id.
    EXPECT_EQ(gHostState.mNavigatorPid, getpid());
    EXPECT_TRUE(gHostState.mMainWindowOpen);
    EXPECT_EQ(gEnvironmentSettings.mSymAttrNames.size(), 4u);

    EXPECT_EQ(NotifyNavigator(6, "/d/a"), 1);
    EXPECT_EQ(NotifyNavigator(8, nullptr), 1);
    TKMSG named = TKAppPopMsg(mNavigator);
    TKMSG finished = TKAppPopMsg(mNavigator);
    // Messages come out in the order sent, so a second one that exists implies the first does too.
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(TKMessageGetClass(named), 9);
    EXPECT_EQ(TKMessageGetDetail(named), 6);
    EXPECT_STREQ(TKMessageGetData(named), "/d/a");
    EXPECT_EQ(TKMessageGetDetail(finished), 8);
    EXPECT_EQ(TKMessageGetData(finished), nullptr);
    TKMessageDestroy(named);
    TKMessageDestroy(finished);
}

// In class 0, details 3 and 9 show the window, 2 hides it, 7 leaves it hidden and 1 closes the
// tool.
TEST_F(InProcessStartup, TheEnvironmentShowsHidesAndClosesTheTool) {
    send(3);
    EXPECT_TRUE(gHostState.mMainWindowVisible);
    send(2);
    EXPECT_FALSE(gHostState.mMainWindowVisible);
    send(9);
    EXPECT_TRUE(gHostState.mMainWindowVisible);
    send(2);
    send(7);
    // Detail 9 under class 4 is taken but does not show the window, so the class must match as
    // well.
    TKBroadcastAppMsg(TKAppFindByName("HierNav Process"), 4, 9, nullptr);
    EXPECT_EQ(ProcessBusMessage(), 1);
    EXPECT_FALSE(gHostState.mMainWindowVisible);
    // After the close every message is ignored.
    send(1);
    EXPECT_FALSE(gHostState.mMainWindowOpen);
    EXPECT_TRUE(gHostState.mStopping);
    send(9);
    EXPECT_FALSE(gHostState.mMainWindowVisible);
    // Ignored messages still leave the queue, so nothing is waiting here. The loop below has to
    // return by itself because mStopping is set; otherwise the test would hang.
    EXPECT_EQ(ProcessBusMessage(), 0);
    RunMessageLoop();
}

// Start-up on the socket bus with the tests' own Navigator program.
class Startup : public NavigatorTest {
protected:
    void SetUp() override { gHostState = T_HostState(); }
    void TearDown() override { TKAppUnregister(gHostState.mBusHandle); }
};

TEST_F(Startup, StartsTheNavigatorAndWaitsForItToRegister) {
    ScopedEnv what("KORVA_TEST_NAVIGATOR", std::string("register:3000"));
    ASSERT_NE(RegisterTapkeepWindow("HierNav Process"), nullptr);
    const char *words[] = {"korvanet", "/d/x.sch"};
    ASSERT_EQ(HostStartup(2, words), 1);
    ASSERT_NE(gHostState.mNavigator, nullptr);
    // The registered Navigator must be the process that start-up launched, not some other program
    // under that name.
    EXPECT_EQ(TKAppGetPID(gHostState.mNavigator), gHostState.mNavigatorPid);
    EXPECT_EQ(gHostState.mDesignName, "/d/x.sch");
    EXPECT_EQ(NotifyNavigator(6, "/d/x"), 1);
    // The Navigator answers the end message by showing the tool and closing it.
    EXPECT_EQ(NotifyNavigator(8, nullptr), 1);
    RunMessageLoop();
    EXPECT_FALSE(gHostState.mMainWindowOpen);
    EXPECT_TRUE(gHostState.mStopping);
    EXPECT_TRUE(gHostState.mMainWindowVisible);
    // The stub logs the design it was started with, then class, detail and data of each message; a
    // null text appears as (none).
    EXPECT_EQ(navigatorLog(), "design /d/x.sch\n9 6 /d/x\n9 8 (none)\n");
}

TEST_F(Startup, ANavigatorThatEndsAtOnceFailsTheStartAtOnce) {
    ScopedEnv what("KORVA_TEST_NAVIGATOR", std::string("exit"));
    const char *words[] = {"korvanet", "x.sch"};
    auto start = std::chrono::steady_clock::now();
    auto [out, err] = captured([&] { EXPECT_EQ(HostStartup(2, words), 0); });
    // Well before the ten seconds a Navigator that stays gets.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The search begins at the colon, so whatever stands before it in the message is left open.
    EXPECT_NE(err.find(": This program requires the Hierarchy Navigator to be running.\n"),
              std::string::npos)
        << err;
}

// The stub is removed from its usual place and linked into the directory that becomes current.
// Both the empty PATH element and the dot stand for that directory, so a plain PATH search would
// find the stub and start it.
TEST_F(Startup, TheNavigatorIsNeverTakenFromTheWorkingDirectory) {
    ScopedEnv what("KORVA_TEST_NAVIGATOR", std::string("register:0"));
    std::filesystem::remove(mEnvironment.path("root/bin/HierNav"));
    std::filesystem::create_symlink(STUB_NAVIGATOR, mEnvironment.path("HierNav"));
    ScopedEnv path("PATH", std::string(":.:/nonexistent"));
    std::string before = workingDir();
    ASSERT_TRUE(platform_SetWorkingDir(mEnvironment.dir().path()));
    const char *words[] = {"korvanet", "x.sch"};
    auto [out, err] = captured([&] { EXPECT_EQ(HostStartup(2, words), 0); });
    // The working directory belongs to the whole process, so it is put back before the remaining
    // checks.
    platform_SetWorkingDir(before);
    EXPECT_EQ(gHostState.mNavigatorPid, 0);
    EXPECT_NE(err.find("requires the Hierarchy Navigator"), std::string::npos);
}

// Waits for a file that a started program makes.
bool appears(const std::string &inPath) {
    // RunProgram returns without waiting for the program's work, so this polls for at most 100
    // times 50 ms, about five seconds.
    for (int tries = 0; tries < 100 && !pathExists(inPath); tries++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return pathExists(inPath);
}

// A shell would split at the semicolon and expand $HOME; here both end up literally in file names.
// Quotes still group words in the argument text, and a relative name lands in the directory given.
TEST(RunProgram, StartsAnArgumentVectorWithoutAShell) {
    ScratchDir dir;
    std::string spaced = dir / "a b";
    EXPECT_GT(RunProgram("touch", "\"" + spaced + "\" " + (dir / "c;d"), ""), 0);
    EXPECT_TRUE(appears(spaced));
    EXPECT_TRUE(appears(dir / "c;d"));
    EXPECT_GT(RunProgram("touch", "here", dir.path()), 0);
    EXPECT_TRUE(appears(dir / "here"));
    gEnvironmentSettings.mEditor = "touch";
    EXPECT_GT(RunEditor(dir / "edited $HOME"), 0);
    EXPECT_TRUE(appears(dir / "edited $HOME"));
}

// Each case fails at a different point: no such program, no execute permission, a file used as a
// directory, unknown file content, and a bad starting directory for a program that does exist.
TEST(RunProgram, NamesTheReasonAStartFailed) {
    ScratchDir dir;
    writeFile(dir / "text", "not a program");
    writeFile(dir / "garbage", "\x01\x02\x03 not a program");
    // Without execute permission this file would fail for the same reason as "text" and never
    // reach the format check.
    std::filesystem::permissions(dir / "garbage", std::filesystem::perms::owner_all);
    const struct {
        std::string mProgram;
        std::string mDirectory;
        const char *mReason;
    } cases[] = {
        {"no-such-program-here", "", "\nThe file or one of its components is missing"},
        {dir / "text", "", "\nYou do not have permission to run this program"},
        {dir / "garbage", "", "\nThe file is not a valid executable"},
        {dir / "text/x", "", "\nThe path is invalid"},
        {"true", dir / "missing", "\nThe directory is invalid"},
    };
    for (const auto &test : cases) {
        auto [out, err] =
            captured([&] { EXPECT_EQ(RunProgram(test.mProgram, "", test.mDirectory), 0); });
        EXPECT_NE(err.find(": Failed to execute " + test.mProgram + test.mReason + "\n"),
                  std::string::npos)
            << err;
    }
}

} // namespace
