// Source editor windows on the recording window layer, whose editor control keeps its text as
// bytes: the lexers chosen by extension, the kernel's classifier, saving byte for byte beside
// the file, the title's marks, find and replace, file references, printing and window numbers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "kernel/core/runmode.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/menubar.h"
#include "korva/shell.h"
#include "support/recording_canvas.h"
#include "support/scratch.h"

namespace {

TEST(EditorLexers, TheExtensionAfterTheLastDotChoosesWithoutRegardToCase) {
    // "a.cir.txt" counts as .txt and so gets no lexer, and the dot in the directory "/d.x" is not
    // taken for the start of an extension.
    const struct {
        const char *path;
        int32_t lexer;
    } cases[] = {
        {"/d/a.CIR", kEditorLexerNetlist},   {"/d/a.cir.txt", kEditorLexerNone},
        {"/d/top.nsx", kEditorLexerNetlist}, {"/d/run.log", kEditorLexerLog},
        {"/d/run.rpt", kEditorLexerLog},     {"/d/rc.op", kEditorLexerOperatingPoint},
        {"/d/amp.ca", kEditorLexerCpp},      {"/d/m.vams", kEditorLexerCpp},
        {"/d/e.VHD", kEditorLexerVhdl},      {"/d/p.adb", kEditorLexerAda},
        {"/d.x/noext", kEditorLexerNone},    {"Untitled.txt", kEditorLexerNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(editor_LexerOfPath(c.path), c.lexer) << c.path;
}

// The style of every byte, as one character each ('.' for style 0).
std::string styles(int32_t inLexer, const std::string &inLine) {
    std::vector<unsigned char> bytes(inLine.size());
    // The lexer writes one style for each byte of the line, so the buffer must be as long as the
    // line.
    editor_StyleLine(inLexer, inLine.data(), static_cast<int32_t>(inLine.size()), bytes.data());
    std::string shown;
    // Styles from 10 up continue as letters so that each byte stays one character wide: 9 is shown
    // as '9' and 10 as 'A'.
    for (unsigned char style : bytes)
        shown += style == 0 ? '.' : static_cast<char>(style < 10 ? '0' + style : 'A' + style - 10);
    return shown;
}

TEST(EditorLexers, TheKernelsLexersClassifyCommentsKeywordsNumbersAndReferences) {
    const struct {
        int32_t lexer;
        const char *line;
        const char *expected;
    } cases[] = {
        {kEditorLexerNetlist, "* RC step", "333333333"},
        {kEditorLexerNetlist, ".TRAN 10u 5m", "77777.444.44"},
        {kEditorLexerNetlist, "R1 in out {2*k}", "..........88888"},
        {kEditorLexerNetlist, "V1 a 0 $VDD", ".....4.9999"},
        {kEditorLexerNetlist, ".inc \"/l/x.inc\"", "7777.AAAAAAAAAA"},
        {kEditorLexerNetlist, "X1 a b ; note", ".......333333"},
        {kEditorLexerNetlist, ".unknown 1", ".........4"},
        {kEditorLexerLog, "ERROR: 3 in /a/b.cir(2)", "111111111111AAAAAAAA111"},
        {kEditorLexerLog, "WARNING: x", "2222222222"},
        {kEditorLexerOperatingPoint, "end_use_op_tag", "77777777777777"},
        {kEditorLexerOperatingPoint, "V(OUT) = 1.5", ".6...6.6.444"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(styles(c.lexer, c.line), c.expected) << c.line;
}

TEST(EditorReferences, APathInALineNamesAnExistingFileAndTheLineAfterIt) {
    ScratchDir directory;
    std::string file = directory / "a.cir";
    std::string spaced = directory / "my file.txt";
    // Both files must really exist: the "none.cir" case has the same form as the first one and
    // fails only because nothing is on the disk. The name with a space shows that a blank does not
    // end a path.
    writeFile(file, "x\n");
    writeFile(spaced, "y\n");
    const struct {
        std::string line;
        bool found;
        std::string path;
        int32_t target;
    } cases[] = {
        {"see " + file + "(12) here", true, file, 12},
        {"ERROR: '" + file + "' has no title", true, file, 0},
        {"in " + file + "(3 unclosed", true, file, 0},
        {"in " + spaced + "(7)", true, spaced, 7},
        {"nothing " + directory.path() + "/none.cir(2)", false, "", 0},
        {"no path at all", false, "", 0},
    };
    // A line number counts only when its parenthesis is closed: "(12)" gives 12, while "(3
    // unclosed" still finds the file but gives 0.
    for (const auto &c : cases) {
        std::string path;
        int32_t line = -1;
        EXPECT_EQ(editor_FindReference(c.line, path, line), c.found) << c.line;
        // Without a match, the test expects nothing of the path and the line.
        if (c.found) {
            EXPECT_EQ(path, c.path) << c.line;
            EXPECT_EQ(line, c.target) << c.line;
        }
    }
}

// Opens editor windows on the recording layer with batch mode off, and puts the mode back
// afterwards. The windows are destroyed in TearDown, while the layer they belong to still exists,
// since the members go only after it.
class EditorWindows : public testing::Test {
protected:
    void SetUp() override {
        mBatch = gBatchMode;
        gBatchMode = 0;
    }
    void TearDown() override {
        // The loop runs over a copy of the list, because destroying a window may take it out of
        // the list being walked.
        for (void *window : std::vector<void *>(editor_Windows()))
            platform_DestroyDocument(window);
        gBatchMode = mBatch;
    }
    // The layer hands out its RecordedDocument objects as window handles, so the cast holds only
    // for windows opened while it is in use.
    RecordedDocument *document(void *inWindow) { return static_cast<RecordedDocument *>(inWindow); }
    // Types at the caret as the user does.
    void type(void *inWindow, const char *inText) {
        platform_EditorReplaceSelection(inWindow, inText);
    }

    // The order of the members matters: the environment variable is set from the directory's path,
    // so the directory has to be made before it.
    RecordingWindowLayer mLayer;
    ScratchDir mDirectory;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDirectory.path()};
    int16_t mBatch = 0;
};

TEST_F(EditorWindows, SavingWritesTheBytesBesideTheFileAndKeepsItsPermissions) {
    std::string path = mDirectory / "rc.op";
    // The literal is split after \xb0 because a C directly behind it would be read as one more
    // hexadecimal digit. The lone byte 0xb0 is not valid UTF-8, and the lines end in CR LF, so a
    // conversion of either kind would show in the comparisons.
    std::string bytes = "* 25\xb0"
                        "C\r\nV(OUT) = 1\r\n";
    writeFile(path, bytes);
    // A newly created file would usually get other permissions, so a save that puts a new file in
    // place has to carry these over.
    chmod(path.c_str(), 0640);
    void *window = editor_OpenFile(1, path.c_str());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(document(window)->mTitle, path);
    EXPECT_EQ(document(window)->mLexer, kEditorLexerOperatingPoint);
    EXPECT_EQ(document(window)->mText, bytes);
    EXPECT_FALSE(editor_IsModified(window));
    // A second open of the same file brings the same window forward.
    EXPECT_EQ(editor_OpenFile(1, path.c_str()), window);

    // Both ends of the selection lie at the end of the text, so typing appends instead of
    // replacing.
    platform_EditorSetSelection(window, static_cast<int32_t>(bytes.size()),
                                static_cast<int32_t>(bytes.size()));
    type(window, "x");
    // The title ends in " *" while there are unsaved changes, and saving takes the mark off again.
    EXPECT_EQ(document(window)->mTitle, path + " *");
    ASSERT_EQ(editor_Save(window), 1);
    EXPECT_EQ(document(window)->mTitle, path);
    EXPECT_EQ(readFile(path), bytes + "x");
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask drops the file type, which st_mode holds together with the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mDirectory.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(EditorWindows, OnlyRegularFilesOpenAndAReadOnlyOneRefusesChanges) {
    std::string fifo = mDirectory / "pipe.cir";
    // A plain open of a pipe for reading waits for a writer, and none comes here, so the pipe has
    // to be recognised and refused.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(editor_OpenFile(1, fifo.c_str()), nullptr);
    ASSERT_EQ(mLayer.mBoxes.size(), 1u);
    EXPECT_EQ(mLayer.mBoxes[0], "Unable to open '" + fifo + "'.");

    std::string locked = mDirectory / "locked.cir";
    writeFile(locked, "R1 a b 1k\n");
    chmod(locked.c_str(), 0444);
    void *window = editor_OpenFile(1, locked.c_str());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(document(window)->mTitle, locked + " %");
    EXPECT_FALSE(editor_IsWritable(window));
    // With two characters selected, cutting can be refused only because the text is read-only, not
    // because there is nothing to cut.
    platform_EditorSetSelection(window, 0, 2);
    EXPECT_FALSE(editor_CanCut(window));
    // A file whose title carries a mark is not the one a second open looks for.
    EXPECT_NE(editor_OpenFile(1, locked.c_str()), window);
}

TEST_F(EditorWindows, TheRightClickMenuGreysCutInAReadOnlyTextAndRunsTheChosenCommand) {
    std::string locked = mDirectory / "locked.cir";
    writeFile(locked, "R1 a b 1k\n");
    chmod(locked.c_str(), 0444);
    std::string open = mDirectory / "open.cir";
    writeFile(open, "R1 a b 1k\n");
    // The popup menus have to be loaded before a window can show one.
    ASSERT_EQ(viewer_LoadPopupMenus(), 1);
    auto stateOf = [&](int32_t inId) {
        for (const auto &[id, state] : mLayer.mPopup)
            if (id == inId)
                return state;
        // An item that is missing gives -1, so the checks for state 0 also prove that the item is
        // in the menu.
        return -1;
    };
    // The writable file is the counterpart: the same selection and the same menu, with only item
    // 257 in a different state.
    for (const std::string &path : {locked, open}) {
        void *window = editor_OpenFile(1, path.c_str());
        ASSERT_NE(window, nullptr);
        platform_EditorSetSelection(window, 0, 2);
        // The user chooses Select All.
        mLayer.mPopupAnswer = 449;
        editor_ShowPopupMenu(window, 5, 5);
        bool readOnly = path == locked;
        EXPECT_EQ(stateOf(257), readOnly ? kMenuItemGrey : 0) << path;
        EXPECT_EQ(stateOf(258), 0) << path;
        EXPECT_EQ(stateOf(454), 0) << path;
        // The text is 10 bytes long with its newline, so an end of 10 shows that the chosen
        // command ran on the whole text, not just on the two bytes selected before.
        EXPECT_EQ(document(window)->mSelectionEnd, 10) << path;
    }
}

TEST_F(EditorWindows, ReplaceAllWithWrapAroundReplacesEveryOccurrenceAndSaysHowMany) {
    std::string path = mDirectory / "rc.cir";
    writeFile(path, "R1 a b 1k\nR2 b c 1k\nR3 c 0 1k\n");
    void *window = editor_OpenFile(1, path.c_str());
    ASSERT_NE(window, nullptr);
    // The third number is mWrapAround, on for this search.
    gEditorSearch = T_EditorSearch{"1k", "2k", 1, 0, 1, 0};
    // The caret after the second occurrence: wrapping around reaches the first one too.
    platform_EditorSetSelection(window, 20, 20);
    // Each line is 10 bytes long, so the matches start at 7, 17 and 27. From the caret at 20 only
    // the last lies ahead, and the other two are reached by wrapping.
    editor_ReplaceAll(window);
    EXPECT_EQ(document(window)->mText, "R1 a b 2k\nR2 b c 2k\nR3 c 0 2k\n");
    ASSERT_EQ(mLayer.mBoxes.size(), 1u);
    EXPECT_EQ(mLayer.mBoxes[0], "3 instance(s) replaced...");
    // Replacing everything must leave the user's wrap setting as it was.
    EXPECT_EQ(gEditorSearch.mWrapAround, 1);
    // Nothing left to find: a beep, and the selection stays.
    int beeps = mLayer.mBeeps;
    platform_EditorSetSelection(window, 4, 5);
    // The first pass left no "1k", so this one finds nothing and must put back the selection from
    // 4 to 5.
    editor_ReplaceAll(window);
    EXPECT_GT(mLayer.mBeeps, beeps);
    EXPECT_EQ(document(window)->mSelectionStart, 4);
    EXPECT_EQ(document(window)->mSelectionEnd, 5);
}

TEST_F(EditorWindows, FindAgainWrapsOnlyWhenAskedAndWholeWordsAndCaseNarrowIt) {
    std::string path = mDirectory / "a.cir";
    // "out" starts at 3. The second line starts at 13, so the "OUT" within "ROUT" starts at 14.
    writeFile(path, "R1 out in 1k\nROUT x y 1\n");
    void *window = editor_OpenFile(1, path.c_str());
    ASSERT_NE(window, nullptr);
    gEditorSearch = T_EditorSearch{"out", "", 1, 1, 0, 1};
    EXPECT_EQ(editor_FindAgain(window), 1);
    EXPECT_EQ(document(window)->mSelectionStart, 3);
    // "ROUT" is no whole word: nothing after, no wrap, a beep.
    int beeps = mLayer.mBeeps;
    EXPECT_EQ(editor_FindAgain(window), 0);
    EXPECT_EQ(mLayer.mBeeps, beeps + 1);
    // From the end, wrapping around finds it again.
    platform_EditorSetSelection(window, 20, 20);
    gEditorSearch.mWrapAround = 1;
    EXPECT_EQ(editor_FindAgain(window), 1);
    EXPECT_EQ(document(window)->mSelectionStart, 3);
    gEditorSearch = T_EditorSearch{"OUT", "", 1, 0, 0, 0};
    platform_EditorSetSelection(window, 0, 0);
    EXPECT_EQ(editor_FindAgain(window), 1);
    // The search starts at 0 and passes over the lower-case "out" at 3, so case counts, and
    // without whole words the match may lie inside "ROUT".
    EXPECT_EQ(document(window)->mSelectionStart, 14);
}

TEST_F(EditorWindows, APrintedTextHasEveryLineOnceAndItsPageLabels) {
    std::string path = mDirectory / "long.txt";
    std::string text;
    for (int line = 1; line <= 250; line++)
        text += "line " + std::to_string(line) + "\n";
    // Without its last newline the text has exactly 250 lines. An empty line after it would count
    // as one more when each page holds a single line.
    text.pop_back();
    writeFile(path, text);
    void *window = editor_OpenFile(1, path.c_str());
    ASSERT_NE(window, nullptr);
    // 65 line heights a page: 60 lines of text.
    mLayer.mPageHeight = 65 * (kRecordedAscent + kRecordedDescent);
    ASSERT_EQ(editor_Print(window), 1);
    // 250 lines at 60 a page fill four pages and leave 10 lines for a fifth.
    EXPECT_EQ(mLayer.callsOf("page").size(), 5u);
    // One slot more than there are lines, so that the line number itself is the index.
    std::vector<int> seen(251, 0);
    int labels = 0;
    for (const std::string &call : mLayer.callsOf("text")) {
        size_t at = call.find(" line ");
        // The number starts six characters after the match, the length of " line ", and stoi stops
        // at the first character that is no digit.
        if (at != std::string::npos)
            seen[std::stoi(call.substr(at + 6))]++;
        if (call.find("- Page ") != std::string::npos) {
            labels++;
            // The labels are counted as they are drawn, so the pages must also come in order, from
            // 1 / 5 to 5 / 5.
            EXPECT_NE(call.find("- Page " + std::to_string(labels) + " / 5 -"), std::string::npos)
                << call;
        }
    }
    EXPECT_EQ(labels, 5);
    for (int line = 1; line <= 250; line++)
        EXPECT_EQ(seen[line], 1) << line;
    // A page too small for any line still prints one a page.
    mLayer.mPageHeight = 2 * (kRecordedAscent + kRecordedDescent);
    // The calls of the first printing are dropped, or its five pages would be counted again.
    mLayer.mCalls.clear();
    ASSERT_EQ(editor_Print(window), 1);
    EXPECT_EQ(mLayer.callsOf("page").size(), 250u);
}

TEST_F(EditorWindows, WindowNumbersNameWindowsUntilTheyAreGone) {
    std::string path = mDirectory / "a.cir";
    writeFile(path, "R1 a b 1k\nR2 b 0 1k\n");
    int32_t number = 0;
    // This call answers 0 for success, unlike KORVA_IsEditor, which answers 1 for yes.
    ASSERT_EQ(KORVA_NewEditorWhichWhere(1, path.c_str(), 10, 20, 410, 320, &number), 0);
    ASSERT_NE(number, 0);
    RecordedDocument *shown = mLayer.mDocuments.back();
    // The four numbers are edges, not a size: 410 - 10 gives a width of 400 and 320 - 20 a height
    // of 300.
    EXPECT_EQ(shown->mRect.mRight - shown->mRect.mLeft, 400);
    EXPECT_EQ(shown->mRect.mBottom - shown->mRect.mTop, 300);
    EXPECT_EQ(KORVA_IsEditor(number), 1);
    // The call takes no length, so the buffer has the full path size.
    char file[KORVA_PATH_SIZE];
    EXPECT_EQ(KORVA_GetEditorFile(number, file), 1);
    EXPECT_EQ(std::string(file), path);
    int32_t named = 0;
    // Here 0 means that a window was found. After the close below the same call gives 1 and sets
    // the number to 0 instead of leaving the old one.
    EXPECT_EQ(KORVA_GetNamedEditor(path.c_str(), &named), 0);
    EXPECT_EQ(named, number);
    // The selection cut to the buffer.
    platform_EditorSetSelection(shown, 0, 9);
    // Five bytes hold four characters and the terminator, so the nine selected characters "R1 a b
    // 1k" are cut to "R1 a".
    char selection[5];
    EXPECT_EQ(KORVA_GetSelectionInEditor(number, selection, sizeof selection), 1);
    EXPECT_STREQ(selection, "R1 a");
    EXPECT_EQ(KORVA_EditorClose(number), 1);
    EXPECT_EQ(KORVA_IsEditor(number), 0);
    // Once the window is closed, its number must be refused rather than lead to the destroyed
    // document.
    EXPECT_EQ(KORVA_GetSelectionInEditor(number, selection, sizeof selection), 0);
    EXPECT_EQ(KORVA_GetNamedEditor(path.c_str(), &named), 1);
    EXPECT_EQ(named, 0);
}

} // namespace
