// Multichannel descriptor files as compiled Verilog code opens, writes and closes them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "korva_api.h"

namespace {

// Opens, writes and closes descriptor files, then compares what reached the files and the kernel
// report. A descriptor is a bit mask in which channel n has the value 1 << n, so descriptors can
// be combined to address several files in one write. The report is opened before each test because
// errors and the special channels write there. Tests that read it close it first, and the teardown
// closes whatever channels are still open.
class Descriptors : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(KORVA_OpenReportFile(path("report").c_str(), 0), 1); }
    void TearDown() override {
        // Every channel that any bit selects, one close at a time.
        while (Z3AV_McdClose(INT32_MAX) != 0) {
        }
        KORVA_CloseReportFile();
    }

    // The running test's name is part of the path, so tests do not share files.
    static std::string path(const std::string &inName) {
        return testing::TempDir() + "korva_mcd_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + inName;
    }
    static std::string read(const std::string &inPath) {
        std::ifstream stream(inPath);
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }
    static int32_t open(const std::string &inName) { return Z3AV_McdOpen(path(inName).c_str()); }
};

// Files a and b take channels 1 and 2, so 2 + 4 = 6 addresses both. A write reaches both files,
// but a name query or a close acts on the lowest open channel, so closing 6 takes two calls and
// the third returns 0.
TEST_F(Descriptors, OneWriteReachesEveryFileOfTheDescriptor) {
    EXPECT_EQ(open("a"), 2);
    EXPECT_EQ(open("b"), 4);
    EXPECT_GT(Z3AV_McdPrintf(6, "t=%d %s\n", 5, "ns"), 0);
    EXPECT_EQ(Z3AV_McdPrintf(1, "nowhere\n"), 0); // channel 0 is never open
    EXPECT_GT(Z3AV_McdPrintf(4, "b only\n"), 0);
    EXPECT_STREQ(Z3AV_McdName(6), path("a").c_str());

    EXPECT_EQ(Z3AV_McdClose(6), 2); // only the lowest channel
    // Comparing with a std::string checks the text, not the pointer.
    EXPECT_EQ(Z3AV_McdName(6), path("b"));
    EXPECT_EQ(Z3AV_McdClose(6), 4);
    EXPECT_EQ(Z3AV_McdClose(6), 0);
    EXPECT_EQ(read(path("a")), "t=5 ns\n");
    EXPECT_EQ(read(path("b")), "t=5 ns\nb only\n");
}

// Opening a name that is already open returns its descriptor and keeps what was written, so both
// lines end up in b.
TEST_F(Descriptors, AnOpenFileIsSharedNotTruncated) {
    EXPECT_EQ(open("a"), 2);
    EXPECT_EQ(open("b"), 4);
    Z3AV_McdPrintf(4, "first\n");
    EXPECT_EQ(Z3AV_McdClose(2), 2);
    // b is found behind the free channel 1; a new name then takes channel 1 again.
    EXPECT_EQ(open("b"), 4);
    EXPECT_EQ(open("c"), 2);
    Z3AV_McdPrintf(4, "second\n");
    Z3AV_McdClose(4);
    EXPECT_EQ(read(path("b")), "first\nsecond\n");
}

// Channels 1 to 29 can be open together, the last with descriptor 1 << 29 = 536870912. The two
// failed opens before the loop must not use up a channel, or the loop would miss its expected
// values.
TEST_F(Descriptors, TwentyNineChannelsAtMost) {
    EXPECT_EQ(Z3AV_McdOpen(nullptr), -1);
    EXPECT_EQ(Z3AV_McdOpen("/nonexistent-dir/x"), -1);
    for (int i = 1; i <= 29; i++)
        ASSERT_EQ(open(std::to_string(i)), 1 << i);
    EXPECT_EQ(open("30"), -1);
    // A negative value has the sign bit set and is refused as a descriptor to close, with an error
    // in the report.
    EXPECT_EQ(Z3AV_McdClose(-4), 0);
    // Closed before reading so that the messages are in the file; the teardown closes it again.
    KORVA_CloseReportFile();
    const std::string report = read(path("report"));
    EXPECT_NE(report.find("ERROR: Z3AV_McdOpen: unable to open file " + path("30") +
                          ", (32 channels already opened)\n"),
              std::string::npos);
    EXPECT_NE(report.find("ERROR: Z3AV_McdOpen: unable to open file (null name parameter)\n"),
              std::string::npos);
    EXPECT_NE(report.find("ERROR: Z3AV_McdOpen: unable to open file ('/nonexistent-dir/x' not "
                          "found)\n"),
              std::string::npos);
    EXPECT_NE(report.find("ERROR: Z3AV_McdClose: unsupported syntax (verilog 2001 syntax)\n"),
              std::string::npos);
}

// With the sign bit set, the low bits select a standard channel instead of a file. Output for
// stdout and the error channel lands in the report, each line with a prefix, and returns 1;
// writing to stdin returns 0.
TEST_F(Descriptors, SpecialDescriptorsUseTheVerilogChannels) {
    EXPECT_STREQ(Z3AV_McdName(INT32_MIN), "stdin");
    EXPECT_STREQ(Z3AV_McdName(Z3AV_MCD_STDOUT), "stdout");
    EXPECT_STREQ(Z3AV_McdName(INT32_MIN + 2), "sterr");
    EXPECT_EQ(Z3AV_McdName(-5), nullptr);
    EXPECT_EQ(Z3AV_McdPrintf(Z3AV_MCD_STDOUT, "hello %d\n", 1), 1);
    EXPECT_EQ(Z3AV_McdPrintf(INT32_MIN + 2, "bad\n"), 1);
    EXPECT_EQ(Z3AV_McdPrintf(INT32_MIN, "in\n"), 0);
    KORVA_CloseReportFile();
    // Lines follow the order of the calls, so the refused name query for -5 comes first.
    EXPECT_EQ(read(path("report")), "VERILOG> ERROR: Z3AV_McdName: incompatible MCD value\n"
                                    "VERILOG> hello 1\n"
                                    "VERILOG> ERROR: bad\n"
                                    "VERILOG> ERROR: Z3AV_McdPrintf: incompatible MCD value\n");
}

} // namespace
