#include <gtest/gtest.h>

#include "support/captured.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"

namespace {

class MessagesTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    // The gates and limits are the process's: later sessions in it start from the defaults.
    void TearDown() override { reset(); }
    static void reset() {
        gSession.mCommand = T_Options();
        gSession.mFailed = false;
        gMessages = T_MessageState();
    }
};

TEST_F(MessagesTest, BelowTheThresholdATextIsNeitherShownNorCounted) {
    gSession.mCommand.mThreshold = SEVERITY_ERROR;
    auto [out, err] = captured([] { msg_Report(SEVERITY_WARNING, 0, "unused signal %s", "s"); });
    EXPECT_EQ(out + err, "");
    EXPECT_EQ(gMessages.mWorstSeverity, SEVERITY_WARNING);
    EXPECT_EQ(gMessages.mMessageCount, 0);
    EXPECT_FALSE(gSession.mFailed);
}

TEST_F(MessagesTest, TextsCarryTheirSeverityAndAPercentStaysAsWritten) {
    gSession.mCommand.mThreshold = SEVERITY_NOTE;
    auto [out, err] = captured([] {
        msg_Report(SEVERITY_NOTE, 0, "%s", "100% done");
        msg_Report(SEVERITY_ERROR, 0, "bad %d", 1);
    });
    EXPECT_EQ(out, "[Note] 100% done\n");
    EXPECT_EQ(err, "ERROR: [Error] bad 1\n");
    EXPECT_TRUE(gSession.mFailed);
}

TEST_F(MessagesTest, ShutGatesKeepTextsFromTheKernelYetTheRunFails) {
    gMessages.mNoteGate = gMessages.mWarningGate = gMessages.mErrorGate = false;
    auto [out, err] = captured([] { msg_Report(SEVERITY_ERROR, 0, "hidden"); });
    EXPECT_EQ(out + err, "");
    EXPECT_TRUE(gSession.mFailed);
}

TEST_F(MessagesTest, TheMessageLimitEndsWithOneFailure) {
    gSession.mCommand.mMessageLimit = 2;
    auto [out, err] = captured([] {
        for (int i = 1; i <= 3; i++)
            msg_Report(SEVERITY_ERROR, 0, "error %d", i);
    });
    EXPECT_EQ(err, "ERROR: [Error] error 1\nERROR: [Error] error 2\nERROR: [Error] error 3\n"
                   "ERROR: [Failure] Maximum number of semantic errors reached. Compilation "
                   "stopped\n");
    EXPECT_EQ(gMessages.mWorstSeverity, SEVERITY_FAILURE);
}

} // namespace
