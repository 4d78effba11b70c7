/*
 * Runs child programs and checks the captured first line of output, the success result and the way
 * a command line is split into arguments. It then checks the opening of documents through the
 * desktop's helper programs, which scripts in a scratch directory replace by way of PATH, so that
 * no real viewer starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "kernel/core/process.h"
#include "korva/files.h"
#include "support/scratch.h"

namespace {

// As the tests below show, this program prints each argument after the first in brackets and exits
// with the first as its code.
const std::string kChild = KORVA_TEST_CHILD;

struct Outcome {
    int16_t mResult;
    std::string mOutput;
};

// The preset text shows whether the call wrote to the buffer. The size may be lowered to test
// truncation but must not exceed the 256 bytes of the buffer.
Outcome run(const std::string &inCommandLine, int32_t inSize = 256) {
    char buffer[256] = "stale";
    int16_t result = process_RunCaptured(inCommandLine.c_str(), buffer, inSize);
    return {result, buffer};
}

TEST(RunCaptured, FirstLineAndExitCode) {
    Outcome failed = run("\"" + kChild + "\" 3 a");
    EXPECT_EQ(failed.mResult, 0);
    EXPECT_EQ(failed.mOutput, "[a]");
    Outcome done = run(kChild + " 0 b");
    EXPECT_EQ(done.mResult, 1);
    EXPECT_EQ(done.mOutput, "[b]");
    // A size of 4 leaves room for three characters and the terminating null, so "[abcdef]" is cut
    // to "[ab".
    EXPECT_EQ(run(kChild + " 0 abcdef", 4).mOutput, "[ab");
}

// Arguments reach the program as written, and no shell sees them.
TEST(RunCaptured, ArgumentsArriveUnchanged) {
    // Double quotes group words and a backslash escapes a quote inside them. Single quotes, $HOME
    // and the semicolon have no special meaning, so 'x y' arrives as two arguments.
    Outcome done = run(kChild + R"( 0 "a b" "say \"hi\"" back\slash $HOME ;exit 1 'x y')");
    EXPECT_EQ(done.mResult, 1);
    EXPECT_EQ(done.mOutput, R"([a b][say "hi"][back\slash][$HOME][;exit][1]['x][y'])");
}

TEST(RunCaptured, ProgramsThatCannotStart) {
    Outcome missing = run("korva_no_such_program x");
    EXPECT_EQ(missing.mResult, 0);
    // Error 2 is ENOENT, the system's code for a file that does not exist.
    EXPECT_EQ(missing.mOutput, "unable to spawn process 'korva_no_such_program x' (error 2)\n");
    EXPECT_EQ(run("").mResult, 0);
}

class Documentation : public testing::Test {
protected:
    // Stand-ins for the desktop's programs: PDF files have a viewer, HTML pages none.
    void SetUp() override {
        // The script exits with 0 whether or not there is a viewer, so the caller can only tell by
        // the empty output.
        writeScript("xdg-mime", "#!/bin/sh\n"
                                "[ \"$3\" = application/pdf ] && echo viewer.desktop\n"
                                "exit 0\n");
        // Each argument is logged with a bar after it, which would reveal a path split into
        // several arguments.
        writeScript("xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + mLog + "'\n");
    }

    void writeScript(const std::string &inName, const std::string &inText) {
        writeFile(mDir / inName, inText);
        chmod((mDir / inName).c_str(), 0755);
    }

    // mDir must stay the first member, since members are initialized in this order and the two
    // below use its path.
    ScratchDir mDir;
    std::string mLog = mDir / "opened";
    // The scratch directory comes first so that its scripts are found before installed ones; the
    // system directories remain for the shell itself.
    ScopedEnv mPath{"PATH", mDir.path() + ":/usr/bin:/bin"};
};

TEST_F(Documentation, OpensWithTheAssociatedProgram) {
    std::string manual = mDir / "user's \"manual\".pdf";
    writeFile(manual, "%PDF");
    EXPECT_EQ(KORVA_OpenPDF((mDir / "absent.pdf").c_str(), 0), 0);
    // With 0 the call only asks whether the file could be opened, so nothing may be logged until
    // the call with 1. Spaces and both kinds of quotes in the name must survive the launch.
    EXPECT_EQ(KORVA_OpenPDF(manual.c_str(), 0), 1);
    EXPECT_FALSE(pathExists(mLog));
    EXPECT_EQ(KORVA_OpenPDF(manual.c_str(), 1), 1);
    EXPECT_EQ(readFile(mLog), manual + "|");
    EXPECT_EQ(KORVA_OpenHTML("index.htm", 1), 0);
    EXPECT_EQ(KORVA_OpenHTML("index.htm", 0), 0);
}

} // namespace
