// A test's own PowerLogic: plsim serving a design from a fixture text in a scratch directory,
// with the user's runtime and configuration directories there too. PLSIM names the program.
#pragma once

#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <thread>

#include "scratch.h"

// The divider that the PowerLogic tests netlist: V1 of 5 V into R1 = 1k over R2 = 3k.
inline const char *const kDivider = "design divider.sch\n"
                                    "net IN\n"
                                    "net OUT\n"
                                    "net GND\n"
                                    "part V1 VSRC\n"
                                    "attribute V1 KORVA PREFIX=VSRC\n"
                                    "attribute V1 DC MAGNITUDE=5\n"
                                    "part R1 RES\n"
                                    "attribute R1 KORVA PREFIX=R\n"
                                    "attribute R1 VALUE=1k\n"
                                    "part R2 RES\n"
                                    "attribute R2 KORVA PREFIX=R\n"
                                    "attribute R2 VALUE=3k\n"
                                    "gate V1 V1\n"
                                    "gate R1 R1\n"
                                    "gate R2 R2\n"
                                    "pin V1 1 V1 IN\n"
                                    "pin V1 2 V1 GND\n"
                                    "pin R1 1 R1 IN\n"
                                    "pin R1 2 R1 OUT\n"
                                    "pin R2 1 R2 OUT\n"
                                    "pin R2 2 R2 GND\n";

// The simulator is a child process that inherits the environment set in SetUp, so startPowerLogic
// belongs after that. mPowerLogic is both the child's pid and the sign that one runs: 0 means
// none. A fixture derived from this one that overrides TearDown has to call this TearDown too, or
// the child outlives the test.
class PowerLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mkdir((mDir / "runtime").c_str(), 0700);
        mkdir((mDir / "config").c_str(), 0700);
        mRuntime.emplace("XDG_RUNTIME_DIR", mDir / "runtime");
        mConfig.emplace("KORVA_CONFIG_DIR", mDir / "config");
        mRoot.emplace("KORVA_ROOT", mDir / "root");
    }
    void TearDown() override { stopPowerLogic(); }

    // Serves the design of the fixture text in the scratch directory.
    void startPowerLogic(const std::string &inFixture) {
        // A second start within one test replaces the first process, as both would use the same
        // socket path.
        stopPowerLogic();
        writeFile(fixture(), inFixture);
        const std::string socket = mDir / "runtime/korva/powerlogic";
        // A socket file left by an earlier process would end the wait below at once, before the
        // new one listens.
        unlink(socket.c_str());
        mPowerLogic = fork();
        if (mPowerLogic == 0) {
            // execl returns only when it fails. _exit then ends the child without running the exit
            // handlers and buffered output copied from the test program.
            execl(PLSIM, PLSIM, fixture().c_str(), log().c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        // At most 500 waits of 10 ms, so about five seconds.
        for (int i = 0; i < 500 && !pathExists(socket); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(pathExists(socket)) << "plsim did not start";
    }
    void stopPowerLogic() {
        // This also covers the -1 of a failed fork: kill with -1 would signal each process the
        // user may signal, and with 0 the test's own process group.
        if (mPowerLogic <= 0)
            return;
        kill(mPowerLogic, SIGTERM);
        // Waiting reaps the child and makes sure that it has ended before its files are replaced
        // or read.
        waitpid(mPowerLogic, nullptr, 0);
        mPowerLogic = 0;
    }

    std::string fixture() const { return mDir / "divider.plf"; }
    std::string log() const { return mDir / "plsim.log"; }
    std::string file(const char *inName) const { return readFile(mDir / inName); }

    // Declared before the environment values, so it is destroyed after them.
    ScratchDir mDir;
    std::optional<ScopedEnv> mRuntime, mConfig, mRoot;
    pid_t mPowerLogic = 0;
};
