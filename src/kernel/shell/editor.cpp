// Source editor windows: creating and opening them, loading and saving their files, the state
// the menus read and the commands they send.
#include "kernel/shell/editor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/core/preferences.h"
#include "kernel/core/runmode.h"
#include "kernel/shell/choosers.h"
#include "kernel/viewer/resources.h"
#include "korva/messages.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr int32_t kErrorBox = kBoxOk | kBoxIconError;
// Used as the path of a window that has no file yet when the caller gives no name. It then shows
// in the title and is the first suggestion in the save dialog.
constexpr const char *kUntitled = "Untitled.txt";
constexpr int32_t kSelectionMarginWidth = 16;

// Width of a digit in the text font, which sizes the line-number margin.
int32_t sDigitWidth = 10;

// The file's bytes into the editor, which counts them as saved; read-only files refuse edits.
bool loadFile(void *inWindow, const char *inPath) {
    const char *refusal = nullptr;
    int fd = platform_OpenTextFile(inPath, &refusal);
    if (fd < 0) {
        KORVA_MessageBox(kErrorBox, "Unable to open '%s'.", inPath);
        return false;
    }
    // The size comes from seeking to the end, so a source that cannot seek, such as a pipe, is
    // refused here. The second seek goes back to the start for the read loop.
    off_t size = lseek(fd, 0, SEEK_END);
    if (size < 0 || lseek(fd, 0, SEEK_SET) < 0) {
        KORVA_MessageBox(kErrorBox, "%s", strerror(errno));
        close(fd);
        return false;
    }
    std::string text;
    try {
        text.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc &) {
        KORVA_MessageBox(kBoxOk | kBoxIconInformation, "Not enough memory to edit '%s'.", inPath);
        close(fd);
        return false;
    }
    size_t done = 0;
    // A read may return fewer bytes than asked for or be interrupted by a signal, so reading goes
    // on until the measured size is reached. End of file or an error ends the loop early, and the
    // size check after it turns that into a failure, so a file that shrank meanwhile is not shown
    // cut short.
    while (done < text.size()) {
        ssize_t got = read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    if (done != text.size()) {
        KORVA_MessageBox(kErrorBox, "Error reading '%s'.", inPath);
        return false;
    }
    // A reload may find the window read-only from the previous load, and a read-only editor
    // ignores new text. The flag is therefore cleared before the text is set, and set again below
    // if the file calls for it.
    platform_EditorCommand(inWindow, kSciSetReadOnly, 0);
    platform_EditorSetText(inWindow, text.data(), static_cast<int32_t>(text.size()));
    platform_EditorCommand(inWindow, kSciSetSavePoint);
    // Read-only as the file's own attributes say, whoever reads it (a superuser may write it).
    struct stat status;
    if (access(inPath, W_OK) != 0 ||
        (stat(inPath, &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        platform_EditorCommand(inWindow, kSciSetReadOnly, 1);
        // Only the title gets the mark. The record's path stays bare, so saving and
        // editor_FindByPath still work with the real file name.
        platform_SetDocumentTitle(inWindow, (std::string(inPath) + " %").c_str());
    }
    return true;
}

// The whole text written beside the file and renamed over it, so that a failed write leaves
// the file as it was; the file keeps its permissions.
bool writeFile(void *inWindow, const char *inPath) {
    std::string text;
    editor_GetAllText(inWindow, text);
    T_FileReplacement replacement;
    bool exists = access(inPath, F_OK) == 0;
    // An existing file is replaced and a missing one is started afresh. Either way the text goes
    // through the replacement's own stream, and the result counts only once the commit below
    // succeeds.
    if (!(exists ? platform_BeginReplacement(inPath, replacement)
                 : platform_BeginNewFile(inPath, replacement))) {
        KORVA_MessageBox(kErrorBox, "Unable to open '%s'.", inPath);
        return false;
    }
    // An empty document passes this test too: zero bytes written equals zero bytes wanted, and an
    // empty file is committed.
    if (fwrite(text.data(), 1, text.size(), replacement.mFile) != text.size()) {
        platform_AbandonReplacement(replacement);
        KORVA_MessageBox(kErrorBox, "Error writing '%s'.", inPath);
        return false;
    }
    if (!platform_CommitReplacement(replacement)) {
        KORVA_MessageBox(kErrorBox, "Error writing '%s'.", inPath);
        return false;
    }
    return true;
}

// The editor windows, in the order they were made.
std::vector<void *> sEditors;

// All the ways of opening a window end here. With inHasFile the path is settled, an open window is
// reused if its title matches, and otherwise a new one is made and loaded. Without it the window
// starts empty under the given name or the untitled one. Null means batch mode, no windowing, a
// cancelled dialog or a failure already reported.
void *createEditor(const T_Rect *inRect, const char *inTitle, const char *inPath,
                   int16_t inHasFile) {
    if (gBatchMode || !platform_WindowingIsOpen())
        return nullptr;
    char path[KORVA_PATH_SIZE] = "";
    if (inHasFile) {
        if (inPath != nullptr)
            snprintf(path, sizeof path, "%s", inPath);
        // An empty path or one with wildcards names no single file, so the user picks one: "*.c"
        // opens the dialog, while "main.c" goes straight on.
        if ((path[0] == '\0' || strpbrk(path, "*?") != nullptr) &&
            !frame_ChooseOpenFile(path, kFilterRemembered))
            return nullptr;
        std::string absolute;
        // The absolute form makes the title comparison below work however the caller spelled the
        // path. One too long for the buffer is not used, and the path stays as given.
        if (platform_MakeAbsolute(path, absolute) && absolute.size() < sizeof path)
            snprintf(path, sizeof path, "%s", absolute.c_str());
        // A file shown unchanged and writable is brought forward instead of opened twice.
        for (void *window : sEditors) {
            char title[KORVA_PATH_SIZE + 8];
            platform_GetDocumentTitle(window, title, sizeof title);
            if (strcmp(title, path) == 0) {
                platform_RaiseDocument(window);
                return window;
            }
        }
    } else {
        snprintf(path, sizeof path, "%s", inPath != nullptr ? inPath : kUntitled);
    }
    // The record is made before the window because the window carries it as its document data,
    // where editor_Record finds it again. If the window cannot be created nothing else holds the
    // record, so it is deleted here.
    auto *record = new T_EditorRecord{};
    record->mHasFile = inHasFile;
    snprintf(record->mPath, sizeof record->mPath, "%s", path);
    void *window = platform_CreateEditor(inTitle != nullptr && !inHasFile ? inTitle : path, inRect,
                                         editor_DocumentEvents(), editor_EditorEvents(), record);
    if (window == nullptr) {
        delete record;
        KORVA_MessageBox(kErrorBox, "Unable to load source code editor (error %ld).",
                         static_cast<long>(errno));
        return nullptr;
    }
    record->mWindow = window;
    // The window must be in the list before it is set up: editor_Record knows only listed windows,
    // and the margin functions called below do nothing for others.
    sEditors.push_back(window);
    editor_ApplyStyle(window);
    platform_EditorSetText(window, "", 0);
    if (inHasFile && !loadFile(window, path)) {
        platform_DestroyDocument(window);
        return nullptr;
    }
    editor_ShowSelectionMargin(window, KORVA_GetViewerEditorSelectionMargin(0));
    // This has to follow the load, since the width of the margin depends on the number of lines in
    // the text.
    editor_ShowLineNumbers(window, KORVA_GetViewerEditorLineNumbers(0));
    platform_EditorCommand(window, kSciSetViewWs, KORVA_GetViewerEditorWhiteSpaces(0));
    platform_EditorCommand(window, kSciSetViewEol, KORVA_GetViewerEditorEndOfLines(0));
    platform_EditorCommand(window, kSciSetIndentationGuides,
                           KORVA_GetViewerEditorIndentationGuides(0));
    platform_EditorCommand(window, kSciSetMouseDownCaptures, 1);
    // Loading went through the editor like any other change. Emptying the undo buffer afterwards
    // keeps the first Undo from taking the loaded text away again.
    platform_EditorCommand(window, kSciEmptyUndoBuffer);
    platform_EditorCommand(window, kSciSetUndoCollection, 1);
    platform_EditorCommand(window, kSciGrabFocus);
    return window;
}

// Asks the editor for a number, with 0 for a window that is not in the list. The menu state
// functions rely on this, so they can be called with null or with a window already closed.
int32_t query(void *inWindow, int32_t inMessage, int32_t inArgument = 0) {
    return editor_Record(inWindow) != nullptr
               ? platform_EditorQuery(inWindow, inMessage, inArgument)
               : 0;
}

} // namespace

// The pointer is only compared with the listed windows and is not used until one matches, so a
// stale or null pointer gives null. Nearly every function below starts with this check.
T_EditorRecord *editor_Record(void *inWindow) {
    for (void *window : sEditors)
        if (window == inWindow && inWindow != nullptr)
            return static_cast<T_EditorRecord *>(platform_GetDocumentData(window));
    return nullptr;
}

// Frees the record and drops the window from the list. It reads the record through the window, so
// it must be called while the document data can still be fetched. An unknown window is ignored,
// which makes a second call harmless.
void editor_Forget(void *inWindow) {
    for (size_t i = 0; i < sEditors.size(); i++)
        if (sEditors[i] == inWindow) {
            delete static_cast<T_EditorRecord *>(platform_GetDocumentData(inWindow));
            sEditors.erase(sEditors.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

const std::vector<void *> &editor_Windows() {
    return sEditors;
}

// With inHasFile the empty path leads to the open dialog; without it an untitled window appears.
void *editor_OpenNew(int16_t inHasFile) {
    return createEditor(nullptr, nullptr, nullptr, inHasFile);
}

void *editor_OpenFile(int16_t inHasFile, const char *inPath) {
    return createEditor(nullptr, nullptr, inPath, inHasFile);
}

void *editor_OpenFileAt(int16_t inHasFile, const char *inPath, int32_t inLeft, int32_t inTop,
                        int32_t inRight, int32_t inBottom) {
    T_Rect rect = {inLeft, inTop, inRight, inBottom};
    return createEditor(&rect, nullptr, inPath, inHasFile);
}

// Compares the recorded paths letter by letter, not the titles, so read-only files are found as
// well. The path is not made absolute here: the caller must pass it in the form the record holds.
// Untitled windows match by their placeholder name.
void *editor_FindByPath(const char *inPath) {
    if (inPath == nullptr)
        return nullptr;
    for (void *window : sEditors)
        if (strcmp(editor_Record(window)->mPath, inPath) == 0)
            return window;
    return nullptr;
}

// Writes to the recorded path, or asks for one when inSaveAs is set or the window has no file yet.
// The record, title and save point change only after the write succeeded and only with
// inMarkSaved, so a cancelled dialog or failed write leaves the window as modified as it was.
// Returns 1 when the file was written.
int16_t editor_Write(void *inWindow, int16_t inSaveAs, int16_t inMarkSaved) {
    T_EditorRecord *record = editor_Record(inWindow);
    if (gBatchMode || record == nullptr)
        return 0;
    char path[KORVA_PATH_SIZE];
    snprintf(path, sizeof path, "%.*s", static_cast<int>(sizeof path - 1), record->mPath);
    bool named = inSaveAs || !record->mHasFile;
    if (named && !frame_ChooseSaveFile(path))
        return 0;
    if (!writeFile(inWindow, path))
        return 0;
    if (inMarkSaved) {
        if (named) {
            snprintf(record->mPath, sizeof record->mPath, "%s", path);
            record->mHasFile = 1;
            platform_SetDocumentTitle(inWindow, path);
        }
        platform_EditorCommand(inWindow, kSciSetSavePoint);
    }
    return 1;
}

int16_t editor_Save(void *inWindow) {
    return editor_Write(inWindow, 0, 1);
}

int16_t editor_SaveAs(void *inWindow) {
    return editor_Write(inWindow, 1, 1);
}

// Unlike editor_SaveAs, this leaves the record, the title and the save point alone: the window
// still belongs to its old file and still counts as modified if it was.
int16_t editor_SaveCopyAs(void *inWindow) {
    T_EditorRecord *record = editor_Record(inWindow);
    if (gBatchMode || record == nullptr)
        return 0;
    char path[KORVA_PATH_SIZE];
    snprintf(path, sizeof path, "%.*s", static_cast<int>(sizeof path - 1), record->mPath);
    return frame_ChooseSaveFile(path) && writeFile(inWindow, path) ? 1 : 0;
}

// Loads the file again over the text. It needs a window with a file, and asks first only if there
// are changes and inAsk is set. Returns 0 when the user declines or the load fails.
int16_t editor_Revert(void *inWindow, int16_t inAsk) {
    T_EditorRecord *record = editor_Record(inWindow);
    if (gBatchMode || record == nullptr || !record->mHasFile)
        return 0;
    if (editor_IsModified(inWindow) && inAsk &&
        KORVA_MessageBox(kBoxYesNo | kBoxIconError, "Discard changes to file '%s'?",
                         record->mPath) == kAnswerNo)
        return 0;
    // Setting the new text moves the caret, so its position is taken before the load and put back
    // afterwards.
    int32_t caret = platform_EditorQuery(inWindow, kSciGetCurrentPos);
    if (!loadFile(inWindow, record->mPath))
        return 0;
    platform_EditorCommand(inWindow, kSciGotoPos, caret);
    return 1;
}

// 1 when the window may close: nothing was changed, the user gave the changes up, or they were
// written. Cancel, a dismissed file dialog or a failed write give 0 and keep the window.
int16_t editor_QueryClose(void *inWindow) {
    T_EditorRecord *record = editor_Record(inWindow);
    if (gBatchMode || record == nullptr)
        return 0;
    if (!editor_IsModified(inWindow))
        return 1;
    int32_t answer = KORVA_MessageBox(kBoxYesNoCancel | kBoxIconWarning,
                                      "Save changes to file '%s'?", record->mPath);
    if (answer == kAnswerCancel)
        return 0;
    // The window is about to go, so the write does not update its path, title or save point.
    if (answer == kAnswerYes)
        return editor_Write(inWindow, 0, 0);
    return 1;
}

int16_t editor_SaveAllModified() {
    // Saving can open dialogs, during which the list may change, so the loop runs over a copy. A
    // window that has gone by then counts as unmodified and is passed over.
    std::vector<void *> editors = sEditors;
    // The first save that fails or is cancelled ends the loop. Windows saved before it stay saved.
    for (void *window : editors)
        if (editor_IsModified(window) && !editor_Save(window))
            return 0;
    return 1;
}

// A path with no window counts as closed. Otherwise the result tells whether the window agreed to
// close.
int16_t editor_CloseByPath(const char *inPath) {
    void *window = editor_FindByPath(inPath);
    return window == nullptr || platform_CloseDocument(window) ? 1 : 0;
}

int16_t editor_IsModified(void *inWindow) {
    return query(inWindow, kSciGetModify) != 0;
}

// Returns whether the window has a file, not whether a path was copied: an untitled window gives 0
// but still fills outPath with its name. outPath may be null; otherwise it must hold
// KORVA_PATH_SIZE bytes. An unknown window leaves it untouched.
int16_t editor_GetPath(void *inWindow, char *outPath) {
    T_EditorRecord *record = editor_Record(inWindow);
    if (record == nullptr)
        return 0;
    if (outPath != nullptr)
        snprintf(outPath, KORVA_PATH_SIZE, "%.*s", KORVA_PATH_SIZE - 1, record->mPath);
    return record->mHasFile;
}

int16_t editor_CanUndo(void *inWindow) {
    return query(inWindow, kSciCanUndo) != 0;
}

int16_t editor_CanRedo(void *inWindow) {
    return query(inWindow, kSciCanRedo) != 0;
}

int16_t editor_HasSelection(void *inWindow) {
    return query(inWindow, kSciGetSelectionStart) != query(inWindow, kSciGetSelectionEnd);
}

// The record is checked separately because query gives 0 for an unknown window, which would read
// here as writable.
int16_t editor_IsWritable(void *inWindow) {
    return editor_Record(inWindow) != nullptr && query(inWindow, kSciGetReadOnly) == 0;
}

int16_t editor_CanCut(void *inWindow) {
    return editor_IsWritable(inWindow) && editor_HasSelection(inWindow);
}

int16_t editor_CanPaste(void *inWindow) {
    return query(inWindow, kSciCanPaste) != 0;
}

int16_t editor_HasText(void *inWindow) {
    return query(inWindow, kSciGetLength) != 0;
}

int16_t editor_CanFindAgain(void *inWindow) {
    if (editor_Record(inWindow) == nullptr || !gEditorSearch.mHasSearch)
        return 0;
    // Without wrap-around, a further match needs enough text after the selection. With 100 bytes
    // of text, a selection ending at 95 and a search word of 6, only 5 are left and the answer is
    // no; a word of 5 still could match.
    int32_t after = query(inWindow, kSciGetLength) - query(inWindow, kSciGetSelectionEnd);
    return gEditorSearch.mWrapAround ||
           after >= static_cast<int32_t>(strlen(gEditorSearch.mSearch));
}

int16_t editor_CanReplace(void *inWindow) {
    return editor_IsWritable(inWindow) && editor_CanFindAgain(inWindow);
}

int16_t editor_QueryFlag(void *inWindow, int32_t inMessage) {
    return query(inWindow, inMessage) != 0;
}

int16_t editor_HasSelectionMargin(void *inWindow) {
    return query(inWindow, kSciGetMarginWidthN, 1) != 0;
}

int16_t editor_HasLineNumbers(void *inWindow) {
    return query(inWindow, kSciGetMarginWidthN, 0) != 0;
}

// Passes on only the plain edit commands listed here; any other message is dropped. Settings that
// take a value go through editor_SetFlag, which does not filter them.
void editor_DoCommand(void *inWindow, int32_t inMessage) {
    static constexpr int32_t kCommands[] = {kSciUndo,  kSciRedo,  kSciCut,      kSciCopy,
                                            kSciPaste, kSciClear, kSciSelectAll};
    if (editor_Record(inWindow) == nullptr)
        return;
    for (int32_t command : kCommands)
        if (command == inMessage)
            platform_EditorCommand(inWindow, inMessage);
}

void editor_SetFlag(void *inWindow, int32_t inMessage, int32_t inValue) {
    if (editor_Record(inWindow) != nullptr)
        platform_EditorCommand(inWindow, inMessage, inValue);
}

// Margin 1 is the selection margin and margin 0 holds the line numbers. A width of 0 hides a
// margin, and the Has functions read the same width back as the state.
void editor_ShowSelectionMargin(void *inWindow, int16_t inShow) {
    if (editor_Record(inWindow) != nullptr)
        platform_EditorCommand(inWindow, kSciSetMarginWidthN, 1,
                               inShow ? kSelectionMarginWidth : 0);
}

void editor_ShowLineNumbers(void *inWindow, int16_t inShow) {
    if (editor_Record(inWindow) == nullptr)
        return;
    int32_t width = 0;
    if (inShow) {
        int32_t digits = 1;
        // Counts the digits of the last line number. With 1234 lines the loop passes 1234, 123 and
        // 12, giving 4 digits; at 10 per digit the margin becomes 4 * 10 + 5 = 45, the half digit
        // being spare room.
        for (int32_t lines = platform_EditorQuery(inWindow, kSciGetLineCount); lines >= 10;
             lines /= 10)
            digits++;
        width = digits * sDigitWidth + sDigitWidth / 2;
    }
    // The width is sent only when it differs, so a call after an edit that adds no digit changes
    // nothing in the editor.
    if (width != platform_EditorQuery(inWindow, kSciGetMarginWidthN, 0))
        platform_EditorCommand(inWindow, kSciSetMarginWidthN, 0, width);
}

// Lines count from 1 here and from 0 in the editor, hence the - 1. The line is first unfolded and
// brought into view, then the caret is put on it.
void editor_GotoLine(void *inWindow, int32_t inLine) {
    if (editor_Record(inWindow) == nullptr)
        return;
    platform_EditorCommand(inWindow, kSciEnsureVisibleEnforcePolicy, inLine - 1);
    platform_EditorCommand(inWindow, kSciGotoLine, inLine - 1);
}

void editor_SelectLine(void *inWindow, int32_t inLine) {
    if (editor_Record(inWindow) == nullptr)
        return;
    editor_GotoLine(inWindow, inLine);
    platform_EditorSetSelection(inWindow,
                                platform_EditorQuery(inWindow, kSciPositionFromLine, inLine - 1),
                                platform_EditorQuery(inWindow, kSciGetLineEndPosition, inLine - 1));
}

void editor_ScrollLines(void *inWindow, int32_t inLines) {
    if (editor_Record(inWindow) == nullptr)
        return;
    editor_GotoLine(inWindow, 1);
    platform_EditorCommand(inWindow, kSciLineScroll, 0, inLines);
}

// Counts from 0, the same way as the inLines of editor_ScrollLines.
int32_t editor_GetFirstVisibleLine(void *inWindow) {
    return query(inWindow, kSciGetFirstVisibleLine);
}

// Copies the selection, cut to inSize - 1 bytes: 25 selected bytes with an inSize of 10 give 9 and
// the terminator. With nothing selected outText is empty and the result 0.
int16_t editor_GetSelectedText(void *inWindow, char *outText, int32_t inSize) {
    if (inSize <= 0)
        return 0;
    outText[0] = '\0';
    int32_t start = query(inWindow, kSciGetSelectionStart);
    int32_t end = query(inWindow, kSciGetSelectionEnd);
    if (end <= start)
        return 0;
    // The editor writes a terminating zero after the text, hence the extra byte. The whole
    // selection is fetched here first because outText may be too small for it.
    std::string selection(static_cast<size_t>(end - start) + 1, '\0');
    platform_EditorGetText(inWindow, start, end, selection.data());
    int32_t length = std::min(end - start, inSize - 1);
    memcpy(outText, selection.data(), static_cast<size_t>(length));
    outText[length] = '\0';
    return 1;
}

bool editor_GetAllText(void *inWindow, std::string &outText) {
    outText.clear();
    if (editor_Record(inWindow) == nullptr)
        return false;
    int32_t length = platform_EditorQuery(inWindow, kSciGetLength);
    // One byte more than the text, for the terminator; the resize below cuts the string back to
    // what the editor delivered.
    outText.assign(static_cast<size_t>(length) + 1, '\0');
    int32_t got = platform_EditorGetText(inWindow, 0, length, outText.data());
    outText.resize(static_cast<size_t>(got));
    return true;
}

void editor_ShowCaretPosition(void *inWindow) {
    if (editor_Record(inWindow) == nullptr)
        return;
    int32_t caret = platform_EditorQuery(inWindow, kSciGetCurrentPos);
    char text[64];
    snprintf(text, sizeof text, "Line %d, Col %d",
             platform_EditorQuery(inWindow, kSciLineFromPosition, caret) + 1,
             platform_EditorQuery(inWindow, kSciGetColumn, caret) + 1);
    platform_SetStatusText(2, text);
}

void editor_SetTextFont(const T_FontSpec &inFont) {
    // Measuring all ten digits and dividing by ten gives the average width. If that yields nothing
    // usable, 10 stands in, so the line-number margin cannot collapse to zero.
    int32_t width = platform_EditorTextWidth(inFont, "0123456789") / 10;
    sDigitWidth = width > 0 ? width : 10;
    for (void *window : sEditors) {
        editor_ApplyStyle(window);
        // The new digit width must already be set at this point, as showing the margin again is
        // what recomputes its width. Windows with hidden line numbers are left that way.
        if (editor_HasLineNumbers(window))
            editor_ShowLineNumbers(window, 1);
    }
}
