// The generation context's services: printing into the output or a capture, temporary files
// appended in number order, the time-unit table, and the escaping of source texts for C++
// literals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "support/scratch.h"
#include "verilog_compiler/generator/generation.h"

namespace {

// Exercises a context that writes into a scratch directory under the unit name work_top. Printed
// text goes to mCapture when a test sets one. Temporary files are opened one after another as
// numbered files named after the unit, and are then either merged into mCppFile, which has to be
// open by then, or discarded. Failures print to stderr and throw, so the tests that provoke them
// capture stderr around the call.
class Generation : public testing::Test {
protected:
    Generation() : mContext(mDir.path().c_str()) { mContext.mUnitName = "work_top"; }

    // Declared before the context, which is built from its path; members are destroyed in reverse,
    // so the directory also outlives the context.
    ScratchDir mDir;
    VERILOG_GenerationContext mContext;
};

TEST_F(Generation, ACaptureTakesLongTextsWhole) {
    std::string capture = "head ";
    mContext.mCapture = &capture;
    std::string text(20000, 'x');
    // 20000 characters and the digit 7 make the returned 20001. The text is added after what the
    // capture already holds.
    EXPECT_EQ(PrintfContext(mContext, "%s%d", text.c_str(), 7), 20001);
    PrintfContext(mContext, "%s", "|tail");
    EXPECT_EQ(capture, "head " + text + "7|tail");
}

TEST_F(Generation, TemporaryFilesAreAppendedInNumberOrderAndRemoved) {
    std::string implementation = mDir / "work_top.cpp";
    mContext.mCppFile = fopen(implementation.c_str(), "w");
    ASSERT_NE(mContext.mCppFile, nullptr);
    fputs("head\n", mContext.mCppFile);
    for (const char *text : {"zero\n", "one\n", "two\n"}) {
        FILE *file = VERILOG_OpenTempFile(mContext);
        fputs(text, file);
        VERILOG_CloseTempFile(file);
    }
    // Numbering starts at 0, so the third file carries 00002.
    EXPECT_TRUE(pathExists(mDir / "work_top.00002.tmp"));
    VERILOG_MergeTempFiles(mContext);
    // Closing flushes the stream, so the file can be read back in full.
    fclose(mContext.mCppFile);
    EXPECT_EQ(readFile(implementation), "head\nzero\none\ntwo\n");
    EXPECT_EQ(mContext.mTempCount, 0);
    for (const char *name : {"work_top.00000.tmp", "work_top.00001.tmp", "work_top.00002.tmp"})
        EXPECT_FALSE(pathExists(mDir / name)) << name;
}

TEST_F(Generation, DiscardedTemporaryFilesLeaveNothing) {
    // One file is left open as the context's current one and a second is already closed;
    // discarding has to remove both and clear the pointer.
    mContext.mTempFile = VERILOG_OpenTempFile(mContext);
    VERILOG_CloseTempFile(VERILOG_OpenTempFile(mContext));
    VERILOG_DiscardTempFiles(mContext);
    EXPECT_EQ(mContext.mTempFile, nullptr);
    EXPECT_FALSE(pathExists(mDir / "work_top.00000.tmp"));
    EXPECT_FALSE(pathExists(mDir / "work_top.00001.tmp"));
}

TEST_F(Generation, ATemporaryFileThatCannotBeOpenedEndsTheBuild) {
    // The directory is never created, so opening a file in it fails.
    VERILOG_GenerationContext context((mDir / "missing").c_str());
    context.mUnitName = "work_top";
    testing::internal::CaptureStderr();
    EXPECT_THROW(VERILOG_OpenTempFile(context), VERILOG_InternalError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: unable to open file '" +
                                                          (mDir / "missing") +
                                                          "/work_top.00000.tmp' for writing\n");
}

TEST(TimeUnits, TheTableGivesTheNegatedExponent) {
    const struct {
        const char *text;
        // For example 10us is 10^-5 s and gives 5, and 100ps is 10^-10 s and gives 10.
        int16_t index;
    } cases[] = {{"1s", 0}, {"100ms", 1}, {"10us", 5}, {"1ns", 9}, {"100ps", 10}, {"1fs", 15}};
    for (const auto &c : cases)
        EXPECT_EQ(VERILOG_ParseTimeUnit(c.text), c.index) << c.text;
}

TEST(TimeUnits, TextsOutsideTheTableAreRefused) {
    // The text has to match exactly: another factor, upper case, a space or an empty text is
    // refused.
    for (const char *text : {"2ns", "1NS", " 1ns", "1 ns", ""}) {
        testing::internal::CaptureStderr();
        EXPECT_THROW(VERILOG_ParseTimeUnit(text), VERILOG_InternalError) << text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "ERROR: 'scale factor: unit and precision numbers must be in the range 1s to "
                  "1fs inclusive\n")
            << text;
    }
    // A null text has a message of its own, distinct from the range message.
    testing::internal::CaptureStderr();
    EXPECT_THROW(VERILOG_ParseTimeUnit(nullptr), VERILOG_InternalError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: 'scale factor: unable to get unit and precision numbers\n");
}

TEST(EscapeText, SourceTextsCannotLeaveTheirLiteral) {
    const struct {
        // The bell character becomes a three-digit octal escape. As C++ reads at most three octal
        // digits, the 7 after it in "\0077" stays a separate character.
        const char *text;
        // Set when the literal will serve as a printf format, where a percent sign has to be
        // doubled to print as itself.
        bool format;
        const char *escaped;
    } cases[] = {
        {"dir/top.v", false, "dir/top.v"},
        {"a\\\\b", false, "a\\\\\\\\b"},
        {"say \"hi\"", false, "say \\\"hi\\\""},
        {"line\nnext\ttab", false, "line\\nnext\\ttab"},
        {"bell\a7", false, "bell\\0077"},
        {"\xe9t\xe9", false, "\\351t\\351"},
        {"100%s", false, "100%s"},
        {"100%s", true, "100%%s"},
        {"", false, ""},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(VERILOG_EscapeText(c.text, c.format), c.escaped) << c.text;
}

} // namespace
