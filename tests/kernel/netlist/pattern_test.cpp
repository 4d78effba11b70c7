#include "kernel/netlist/pattern.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <dirent.h>
#include <string>

#include "kernel/shell/session.h"
#include "support/scratch.h"

namespace {

class PatternRewrite : public testing::Test {
protected:
    void SetUp() override {
        mPath = tempPath(".pat");
        snprintf(gSession.mPattern, sizeof gSession.mPattern, "%s", mPath.c_str());
    }
    void TearDown() override { gSession.mPattern[0] = '\0'; }

    std::string rewrite(const std::string &inPattern, const char *inPrefix, const char *inText) {
        writeFile(mPath, inPattern);
        EXPECT_EQ(pattern_ReplaceDirectiveLines(inPrefix, inText), 1);
        return readFile(mPath);
    }

    std::string mPath;
};

TEST_F(PatternRewrite, ReplacesTheDirectiveWhereverTheRulesPutIt) {
    struct Case {
        const char *mPattern;
        const char *mPrefix;
        const char *mText;
        const char *mResult;
    };
    const Case cases[] = {
        // the first line replaced, a second one dropped, .HIERCHAR is another directive
        {".H 1n\n.HIERCHAR .\n.h 2n\n.END\n", ".H", ".H 5n", ".H 5n\n.HIERCHAR .\n.END\n"},
        // a line inside a comment block stays; the text goes before .END
        {"/*\n.TRAN 1n 1u\n*/\n.end\n", ".TRAN", ".TRAN 2n 2u\n",
         "/*\n.TRAN 1n 1u\n*/\n.TRAN 2n 2u\n.end\n"},
        // continuation lines go with the line they continue
        {".TRAN 1n\n* why\n+ 1u\n.OP\n", ".TRAN", ".TRAN 2n 2u", ".TRAN 2n 2u\n* why\n.OP\n"},
        // no directive line and no .END: appended
        {"* stimuli\n.OP\n", ".TRAN", ".TRAN 1n 1u", "* stimuli\n.OP\n.TRAN 1n 1u\n"},
        // an empty text removes the directive
        {".TRAN 1n 1u\n.OP\n.END\n", ".TRAN", "", ".OP\n.END\n"},
        // lines after .END are copied unchanged
        {".END\n.TRAN 1n\n", ".TRAN", ".TRAN 2n", ".TRAN 2n\n.END\n.TRAN 1n\n"},
        // CR LF line ends
        {".TRAN 1n\r\n.END\r\n", ".TRAN", ".TRAN 2n", ".TRAN 2n\n.END\r\n"},
        // without a prefix the file holds the text alone
        {".TRAN 1n\n.END\n", nullptr, ".OP\n", ".OP\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewrite(c.mPattern, c.mPrefix, c.mText), c.mResult) << c.mPattern;
}

TEST_F(PatternRewrite, KeepsPermissionsAndLeavesNoTemporaryFile) {
    writeFile(mPath, ".OP\n");
    ASSERT_EQ(chmod(mPath.c_str(), 0640), 0);
    ASSERT_EQ(pattern_ReplaceDirectiveLines(".TRAN", ".TRAN 1n 1u"), 1);
    struct stat status;
    ASSERT_EQ(stat(mPath.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    std::string directory = testing::TempDir();
    std::string base = mPath.substr(directory.size());
    DIR *listing = opendir(directory.c_str());
    ASSERT_NE(listing, nullptr);
    while (dirent *entry = readdir(listing))
        EXPECT_NE(strncmp(entry->d_name, (base + ".tmp").c_str(), base.size() + 4), 0)
            << entry->d_name;
    closedir(listing);
}

TEST_F(PatternRewrite, FailsWithoutTouchingThePatternFile) {
    unlink(mPath.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(pattern_ReplaceDirectiveLines(".TRAN", ".TRAN 1n"), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Error while opening pattern file...\n" + mPath), std::string::npos);

    // A name that cannot be renamed over: the original stays, the temporary file goes.
    std::string directory = tempPath(".dir");
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    snprintf(gSession.mPattern, sizeof gSession.mPattern, "%s", directory.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(pattern_ReplaceDirectiveLines(".TRAN", ".TRAN 1n"), 0);
    errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Error while saving temporary file...\n" + directory + ".tmp"),
              std::string::npos);
    std::string temporary = errors.substr(errors.find(directory + ".tmp"));
    temporary = temporary.substr(0, temporary.find('\n'));
    EXPECT_NE(access(temporary.c_str(), F_OK), 0);
    struct stat status;
    EXPECT_EQ(stat(directory.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    rmdir(directory.c_str());
}

TEST_F(PatternRewrite, UpdateTakesTheNewTimeAsReference) {
    writeFile(mPath, ".OP\n");
    gSession.mLoadTime = 0;
    EXPECT_EQ(pattern_UpdateDirectiveLine(".OP", ".OP\n", 1, 1, 1), 1);
    struct stat status;
    ASSERT_EQ(stat(mPath.c_str(), &status), 0);
    EXPECT_EQ(gSession.mLoadTime, status.st_mtime);
}

} // namespace
