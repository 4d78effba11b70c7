// The choosers as the kernel drives the window layer, with a recording layer in place of the
// toolkit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/core/report.h"
#include "kernel/core/runmode.h"
#include "kernel/shell/choosers.h"
#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

// The fakes get no context argument, so this one record carries everything between them and the
// tests: answer and chosenFilter are set before a call, the other fields are read after it.
struct T_ChooserRecord {
    int32_t shownFilter = -1;
    std::string start;
    std::string prompt;
    int answer = 1; // what the "user" does: 1 choose, 0 cancel, -1 too long
    int32_t chosenFilter = 0;
    std::string title;
    int folderCalls = 0;
    int32_t boxStyle = 0;
    std::string boxText;
} sChooser;

int choosersFakeFile(int32_t, const char *inStart, const char *const *, int32_t, int32_t *ioFilter,
                     char *outPath, int32_t) {
    // The filter goes in as the one to show and comes out as the one chosen, so it has to be
    // recorded before the choice overwrites it.
    sChooser.shownFilter = *ioFilter;
    sChooser.start = inStart;
    if (sChooser.answer == 1) {
        *ioFilter = sChooser.chosenFilter;
        strcpy(outPath, "/work/rc.cir");
    }
    return sChooser.answer;
}

// Unlike the file fake, this one writes its path whatever the answer is; the tests that reach it
// leave the answer at 1.
int choosersFakeFolder(const char *inTitle, int, const char *, const char *, char *outPath,
                       int32_t) {
    sChooser.folderCalls++;
    sChooser.title = inTitle;
    strcpy(outPath, "/work/lib");
    return sChooser.answer;
}

int32_t choosersFakeBox(int32_t inStyle, const char *, const char *inText) {
    sChooser.boxStyle = inStyle;
    sChooser.boxText = inText;
    return 1;
}

// Only part 0 is kept, so text set in another part of the status bar cannot replace the prompt
// under test.
void choosersFakeStatus(int32_t inPart, const char *inText) {
    if (inPart == 0)
        sChooser.prompt = inText;
}

class Choosers : public testing::Test {
protected:
    void SetUp() override {
        sChooser = {};
        mBatch = gBatchMode;
        // In batch mode the choosers return without reaching the window layer, so the mode must be
        // off for the fakes to be called.
        gBatchMode = 0;
        T_WindowBackEnd layer = {};
        layer.mChooseFile = choosersFakeFile;
        layer.mChooseFolder = choosersFakeFolder;
        layer.mSetStatusText = choosersFakeStatus;
        layer.mMessageBox = choosersFakeBox;
        mLayer = layer;
        platform_UseWindowBackEnd(&mLayer);
    }
    void TearDown() override {
        // The kernel was given a pointer to mLayer, a member of this fixture, so it is withdrawn
        // before the fixture is destroyed.
        platform_UseWindowBackEnd(nullptr);
        gBatchMode = mBatch;
    }
    T_WindowBackEnd mLayer;
    int16_t mBatch;
};

TEST_F(Choosers, TheLastChosenFilterIsShownNextAndAPathTooLongIsRefused) {
    char path[KORVA_PATH_SIZE] = "/start/here.cir";
    // The first chooser shows all files; choosing with the netlist filter makes it the one
    // remembered.
    sChooser.chosenFilter = 18;
    ASSERT_EQ(KORVA_GetFile(path), 1);
    EXPECT_EQ(sChooser.shownFilter, 18);
    EXPECT_EQ(sChooser.start, "/start/here.cir");
    EXPECT_STREQ(path, "/work/rc.cir");
    sChooser.chosenFilter = 0;
    ASSERT_EQ(frame_ChooseOpenFile(path, kFilterNetlists), 1);
    EXPECT_EQ(sChooser.shownFilter, 0);
    // Without the memory of the last choice this call would show 18 again, as the first one did;
    // it shows the 0 chosen in between.
    ASSERT_EQ(KORVA_GetFile(path), 1);
    EXPECT_EQ(sChooser.shownFilter, 0);

    char kept[KORVA_PATH_SIZE] = "/kept.cir";
    // A path too long and a cancel both return 0 and keep the caller's path; the first also
    // explains itself in the prompt.
    sChooser.answer = -1;
    EXPECT_EQ(KORVA_GetFile(kept), 0);
    EXPECT_STREQ(kept, "/kept.cir");
    EXPECT_EQ(sChooser.prompt, "The chosen path is longer than 1023 characters: not taken");
    sChooser.answer = 0;
    EXPECT_EQ(KORVA_PutFile(kept), 0);
    EXPECT_STREQ(kept, "/kept.cir");
}

TEST_F(Choosers, FolderTitlesFollowTheModeAndBatchShowsNothing) {
    char path[KORVA_PATH_SIZE] = "/work";
    ASSERT_EQ(KORVA_BrowsePath(path, 0), 1);
    EXPECT_EQ(sChooser.title, "Please select a directory.");
    EXPECT_STREQ(path, "/work/lib");
    ASSERT_EQ(KORVA_BrowsePath(path, 2), 1);
    EXPECT_EQ(sChooser.title, "Please select a directory or file.");

    // The answer is still 1, so a chooser that did open would return 1 and change the path. The
    // folder count stays at the 2 calls made above.
    gBatchMode = 1;
    char untouched[KORVA_PATH_SIZE] = "/work";
    EXPECT_EQ(KORVA_BrowsePath(untouched, 0), 0);
    EXPECT_EQ(KORVA_GetFile(untouched), 0);
    EXPECT_EQ(sChooser.folderCalls, 2);
    EXPECT_STREQ(untouched, "/work");
}

// With the main window open the error is a dialog of its own, its message and detail in their
// controls, ended by OK; in batch mode it is two error lines and no box.
std::string sErrorShown;

TEST_F(Choosers, AnErrorDialogShowsItsMessageAndDetail) {
    // The script plays the user while the dialog is open: it reads both controls, then sends
    // command 1 to end the dialog. It captures nothing, so the text leaves through sErrorShown.
    dialog_SetScript([](int32_t inResource, void *inDialog) {
        char message[300];
        char detail[300];
        dialog_GetItemText(inDialog, kErrorMessage, message, sizeof message);
        // The buffer has room for more than 255 characters, so the cut expected for the detail of
        // 300 is not caused by its size.
        dialog_GetItemText(inDialog, kErrorDetail, detail, sizeof detail);
        sErrorShown = std::to_string(inResource) + "|" + message + "|" + detail;
        dialog_Command(inDialog, 1, 0);
    });
    const std::string longDetail(300, 'd');
    struct {
        const char *mDetail;
        std::string mShown;
    } cases[] = {
        {"pattern.pat", "216|Error while opening pattern file...|pattern.pat"},
        {nullptr, "216|Error while opening pattern file...|"},
        {longDetail.c_str(),
         "216|Error while opening pattern file...|" + longDetail.substr(0, 255)},
    };
    for (const auto &errorCase : cases) {
        // Cleared each time, so that a dialog that fails to open cannot pass on the text of the
        // case before.
        sErrorShown.clear();
        viewer_ErrorDialog(errorCase.mDetail, VIEWER_TEXT_PATTERN_OPEN);
        EXPECT_EQ(sErrorShown, errorCase.mShown);
    }
    EXPECT_EQ(sChooser.boxText, "");
    sErrorShown.clear();
    gBatchMode = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    viewer_ErrorDialog("pattern.pat", VIEWER_TEXT_PATTERN_OPEN);
    // The two streams are joined because either may carry the error; the search below still needs
    // message and detail on adjacent lines.
    std::string printed =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // The script stays set through the batch call, so a dialog opened there by mistake would show
    // up in sErrorShown.
    dialog_SetScript(nullptr);
    EXPECT_NE(printed.find("Error while opening pattern file...\npattern.pat\n"), std::string::npos)
        << printed;
    EXPECT_EQ(sErrorShown, "");
    EXPECT_EQ(sChooser.boxText, "");
}

} // namespace
