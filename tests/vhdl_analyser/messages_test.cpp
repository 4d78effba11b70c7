/*
 * Checks when msg_Report shows a text, where it goes and what it records, then how text_SkipLexeme
 * finds the end of a lexeme. Message tests set a threshold, gate or limit in the global state,
 * report through captured() and compare the output with the counters and the failed flag.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/captured.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/session/text.h"

namespace {

class MessagesTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    // The gates and limits are the process's: later sessions in it start from the defaults.
    void TearDown() override { reset(); }
    // Options and message state are replaced whole, so fields added to them are reset too; of the
    // session itself only mFailed is cleared.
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
    // The worst severity is recorded even for a text that isn't shown, so it can't serve as proof
    // of output.
    EXPECT_EQ(gMessages.mWorstSeverity, SEVERITY_WARNING);
    EXPECT_EQ(gMessages.mMessageCount, 0);
    EXPECT_FALSE(gSession.mFailed);
}

TEST_F(MessagesTest, TextsCarryTheirSeverityAndAPercentStaysAsWritten) {
    gSession.mCommand.mThreshold = SEVERITY_NOTE;
    auto [out, err] = captured([] {
        // The text goes in as an argument of %s; used as the format itself, its percent sign would
        // be read as a directive.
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
    // The run stops once the limit is exceeded, not when it is reached: with a limit of 2 the
    // third error still appears, followed by the failure.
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

TEST(MessagesLexemeTest, ALexemeEndsByItsFirstCharactersRule) {
    struct T_Case {
        const char *mText;
        size_t mLength;
    };
    // Doubled delimiters stay inside a literal, so "a""b" counts 6 characters, and a comment ends
    // before its newline. An unclosed string runs to the end of the text. The compound <= counts
    // 1, as only its first character is taken.
    const T_Case cases[] = {
        {"count_2 <= 1", 7},   {"16#FF_a#.5 ", 10},
        {"\"a\"\"b\" & c", 6}, {"%x%%y% z", 6},
        {"\\ext id\\;", 8},    {"-- note\nx", 7},
        {"'1';", 3},           {"<= b", 1},
        {"\"open", 5},         {"'", 1},
    };
    for (const T_Case &c : cases) {
        const char *end = c.mText + strlen(c.mText);
        EXPECT_EQ(size_t(text_SkipLexeme(c.mText, end) - c.mText), c.mLength) << c.mText;
    }
}
