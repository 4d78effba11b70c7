// The numbered message catalogue and the program's console catalogue.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "verilog_compiler/front_end/messages.h"

namespace {

// Checks two message catalogues that share numbered texts but differ in output: the console one
// writes to stdout or stderr with the location in front, the other writes the same lines to two
// given streams with the location underneath. Console calls run under gtest's capture, stream
// output goes to temporary files that are read back. In both, report() returns the severity it was
// given once it has printed.
struct T_Console {
    int mResult;
    std::string mOut;
    std::string mErr;
};

template <class F> T_Console onConsole(F inCall) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = inCall();
    std::string out = testing::internal::GetCapturedStdout();
    return {result, out, testing::internal::GetCapturedStderr()};
}

// Writing leaves the position at the end, so the stream is rewound first. The character is held in
// an int to keep EOF apart from a byte of 255.
std::string contents(FILE *inStream) {
    std::string text;
    rewind(inStream);
    for (int c; (c = fgetc(inStream)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

TEST(VerilogConsoleCatalogue, ReportsByTheLinesTheKernelReads) {
    VERILOG_ConsoleCatalogue catalogue;
    struct Case {
        int mSeverity;
        int mNumber;
        const char *mFile;
        int mLine;
        int mResult;
        const char *mOut;
        const char *mErr;
    };
    // Severity 0 and 2 go to stderr with a prefix, 1 goes to stdout without one. A line of 0 drops
    // the location even though a file is given. Numbers outside the table return 0 whatever the
    // severity.
    const Case cases[] = {
        {0, 0, "a.v", 5, 0, "", "WARNING: a.v(5): Undeclared identifier x.\n"},
        {2, 14, "a.v", 0, 2, "", "ERROR: Object 'x' redeclared.\n"},
        {1, 112, "b.v", 9, 1, "b.v(9): Binding instance 'x' with module 'y'\n", ""},
        {2, 328, nullptr, 0, 2, "", "ERROR: File 'x' does not exist.\n"},
        // No line is no location.
        {1, 1398, V2K_NO_FILE_INFO, -1, 1, "Internal tool error!!!\n", ""},
        // A slot without a real text prints its prefix; beyond the table nothing at all.
        {0, 61, "a.v", 2, 0, "", "WARNING: a.v(2): \n"},
        {2, 1399, "a.v", 2, 0, "", ""},
        {2, 1500, "a.v", 2, 0, "", ""},
        {2, -1, "a.v", 2, 0, "", ""},
    };
    for (const Case &test : cases) {
        T_Console console = onConsole([&] {
            return catalogue.report(test.mSeverity, test.mNumber, test.mFile, test.mLine, "x", "y");
        });
        EXPECT_EQ(console.mResult, test.mResult) << test.mNumber;
        EXPECT_EQ(console.mOut, test.mOut) << test.mNumber;
        EXPECT_EQ(console.mErr, test.mErr) << test.mNumber;
    }
    // Only the error reports that printed count.
    EXPECT_EQ(catalogue.errorCount(), 2);
    T_Console printed = onConsole([&] { return catalogue.print("%s %d\n", "count", 3); });
    EXPECT_EQ(printed.mOut, "count 3\n");
    // The result is the number of characters: "count 3" and its line feed make 8.
    EXPECT_EQ(printed.mResult, 8);
}

TEST(V2KMessageCatalogue, WritesEachReportToBothStreams) {
    FILE *first = tmpfile();
    FILE *second = tmpfile();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    V2K_MessageCatalogue catalogue(first, second);
    EXPECT_EQ(catalogue.report(1, 41, "m.v", 3, "top"), 1);
    EXPECT_EQ(catalogue.report(2, 166, nullptr, 0, "a + b"), 2);
    // Five characters, counted once although both streams receive them.
    EXPECT_EQ(catalogue.print("%s\n", "done"), 5);
    const char *expected =
        "INFO: Multiple declaration of module or macromodule 'top'.\n"
        "             m.v(3)\n"
        "ERROR: Operator '%' does not operate on real numbers. The expression is 'a + b'.\n"
        "done\n";
    EXPECT_EQ(contents(first), expected);
    EXPECT_EQ(contents(second), expected);
    EXPECT_EQ(catalogue.errorCount(), 1);
    // The catalogue is still alive here; its destructor runs after both streams are closed.
    fclose(first);
    fclose(second);
}

TEST(V2KMessageCatalogue, Texts) {
    V2K_MessageCatalogue catalogue(nullptr, nullptr);
    EXPECT_STREQ(catalogue.text(0), "Undeclared identifier %s.");
    EXPECT_STREQ(catalogue.text(183), "A macro containing a \" must have a matching \".");
    EXPECT_STREQ(catalogue.text(328), "File '%s' does not exist.");
    EXPECT_STREQ(catalogue.text(1398), "Internal tool error!!!");
    // An unused number inside the table has an empty text, while a number past the end gives a
    // null pointer.
    EXPECT_STREQ(catalogue.text(1397), "");
    EXPECT_EQ(catalogue.text(1399), nullptr);
    // Without DEBUG in the environment the trace prints nothing.
    if (!V2K_DebugEnabled()) {
        EXPECT_EQ(catalogue.trace("%s", "hidden"), 0);
    }
}

} // namespace
