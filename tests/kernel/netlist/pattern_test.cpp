#include "kernel/netlist/pattern.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "kernel/core/editors.h"
#include "kernel/shell/session.h"
#include "support/file_size_limit.h"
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
        // an empty text removes the directive, and adds nothing where there is none
        {".TRAN 1n 1u\n.OP\n.END\n", ".TRAN", "", ".OP\n.END\n"},
        {".OP\n.END\n", ".RELAX", "", ".OP\n.END\n"},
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

// Names in the directory that hold the pattern file's name, the pattern file itself aside.
std::vector<std::string> leftOver(const std::string &inPath) {
    std::string directory = inPath.substr(0, inPath.rfind('/') + 1);
    std::string base = inPath.substr(directory.size());
    std::vector<std::string> names;
    DIR *listing = opendir(directory.c_str());
    while (dirent *entry = listing != nullptr ? readdir(listing) : nullptr)
        if (strstr(entry->d_name, base.c_str()) != nullptr && base != entry->d_name)
            names.push_back(entry->d_name);
    if (listing != nullptr)
        closedir(listing);
    return names;
}

TEST_F(PatternRewrite, KeepsPermissionsAndLeavesNoTemporaryFile) {
    writeFile(mPath, ".OP\n");
    ASSERT_EQ(chmod(mPath.c_str(), 0640), 0);
    ASSERT_EQ(pattern_ReplaceDirectiveLines(".TRAN", ".TRAN 1n 1u"), 1);
    struct stat status;
    ASSERT_EQ(stat(mPath.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(leftOver(mPath).empty());
}

// What is not a regular file is refused before anything is read from it: a pipe would wait for
// a writer, a device would never end.
TEST_F(PatternRewrite, RefusesWhatIsNotARegularFile) {
    std::string directory = tempPath(".dir");
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    std::string pipe = tempPath(".pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    unlink(mPath.c_str());
    for (const std::string &path : {mPath, directory, pipe}) {
        snprintf(gSession.mPattern, sizeof gSession.mPattern, "%s", path.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(pattern_ReplaceDirectiveLines(".TRAN", ".TRAN 1n"), 0) << path;
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("Error while opening pattern file...\n" + path), std::string::npos)
            << errors;
    }
    struct stat status;
    EXPECT_TRUE(stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
    EXPECT_TRUE(stat(pipe.c_str(), &status) == 0 && S_ISFIFO(status.st_mode));
    rmdir(directory.c_str());
    unlink(pipe.c_str());
}

// A rewrite that cannot be written in full (the file-size limit of a full disk) leaves the
// pattern file as it was and no temporary file.
TEST_F(PatternRewrite, FailsWithoutTouchingThePatternFile) {
    std::string pattern = ".TRAN 1n 1u\n" + std::string(8192, '*') + "\n.END\n";
    writeFile(mPath, pattern);
    int16_t rewritten = 0;
    std::string errors;
    {
        FileSizeLimit limit(4096);
        testing::internal::CaptureStderr();
        rewritten = pattern_ReplaceDirectiveLines(".TRAN", ".TRAN 2n 2u");
        errors = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(rewritten, 0);
    EXPECT_NE(errors.find("Error while saving temporary file..."), std::string::npos) << errors;
    EXPECT_EQ(readFile(mPath), pattern);
    EXPECT_TRUE(leftOver(mPath).empty());
}

TEST_F(PatternRewrite, UpdateTakesTheNewTimeAsReference) {
    writeFile(mPath, ".OP\n");
    gSession.mLoadTime = 0;
    EXPECT_EQ(pattern_UpdateDirectiveLine(".OP", ".OP\n", 1, 1, 1), 1);
    struct stat status;
    ASSERT_EQ(stat(mPath.c_str(), &status), 0);
    EXPECT_EQ(gSession.mLoadTime, status.st_mtime);
}

// An editor showing the pattern file stands in for the shell's editor windows, which come back
// when it goes: later tests of the process use them.
struct OpenEditor {
    static inline int16_t sModified = 0;
    static inline int32_t sSaves = 0;
    static inline std::string sText;
    static inline std::string sPath;

    OpenEditor()
        : mShell(editors_SetServices({.mFindByPath = [](const char *inPath) -> void * {
                                          return sPath == inPath ? &sText : nullptr;
                                      },
                                      .mIsModified = [](void *) { return sModified; },
                                      .mSave = [](void *) -> int16_t {
                                          sSaves++;
                                          writeFile(sPath, sText);
                                          return 1;
                                      }})) {}
    ~OpenEditor() { editors_SetServices(mShell); }

    T_EditorServices mShell;
};

TEST_F(PatternRewrite, AnUpdateSavesTheEditorOnlyWhenItsTextChanged) {
    for (int16_t modified : {0, 1}) {
        SCOPED_TRACE(modified);
        OpenEditor::sModified = modified;
        OpenEditor::sSaves = 0;
        OpenEditor::sText = ".OP\n.TRAN 1n 10n\n";
        OpenEditor::sPath = mPath;
        OpenEditor editor;
        // The file was edited outside the editor since it was loaded there.
        writeFile(mPath, ".OP\nV1 IN 0 DC 7\n");
        EXPECT_EQ(pattern_UpdateDirectiveLine(".OP", ".OP\n", 1, 1, 0), 1);
        EXPECT_EQ(OpenEditor::sSaves, modified);
        EXPECT_EQ(readFile(mPath), modified ? ".OP\n.TRAN 1n 10n\n" : ".OP\nV1 IN 0 DC 7\n");
    }
}

} // namespace
