// What an editor window does with what its control tells: the title's marks, the read-only
// refusal, the caret's position, the line-number margin, the right-click menu, the close
// prompt and the jump to a file named in the text.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/shell/dispatch.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/menubar.h"
#include "kernel/shell/windowexports.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

int editorConfirmClose(void *inWindow) {
    return editor_QueryClose(inWindow);
}

void editorActivate(void *inWindow, int inActive) {
    // Losing activation only blanks status field 2. The caret position and menus are refreshed for
    // the window that gains it.
    if (!inActive) {
        platform_SetStatusText(2, "");
        return;
    }
    editor_ShowCaretPosition(inWindow);
    frame_UpdateMenus();
}

void editorDestroyed(void *inWindow) {
    frame_ForgetWindow(inWindow);
    editor_Forget(inWindow);
}

// At the save point the title is the bare path; away from it " *" is added, so "/w/a.cir" becomes
// "/w/a.cir *". The 8 spare bytes leave room for the mark after a full-length path.
void editorSavePoint(void *inWindow, int inReached) {
    T_EditorRecord *record = editor_Record(inWindow);
    if (record == nullptr)
        return;
    char title[KORVA_PATH_SIZE + 8];
    snprintf(title, sizeof title, inReached ? "%s" : "%s *", record->mPath);
    platform_SetDocumentTitle(inWindow, title);
}

void editorReadOnlyAttempt(void *inWindow) {
    T_EditorRecord *record = editor_Record(inWindow);
    if (record == nullptr)
        return;
    KORVA_SetMessageInPromptBar("File '%s' cannot be modified because it is read-only",
                                record->mPath);
    KORVA_Beep();
}

void editorUpdate(void *inWindow) {
    // The status bar and menus are shared by all windows, so an update from a background window
    // must not overwrite what the active one shows.
    if (platform_GetActiveDocument() != inWindow)
        return;
    editor_ShowCaretPosition(inWindow);
    frame_UpdateMenus();
}

void editorLinesChanged(void *inWindow) {
    // Shows the margin again only where it is already on, so a change in the line count never
    // switches it on.
    if (editor_HasLineNumbers(inWindow))
        editor_ShowLineNumbers(inWindow, 1);
}

void editorHotSpot(void *inWindow, int32_t inPosition) {
    editor_JumpToReference(inWindow, inPosition);
}

// The slots are filled by position, so this order must follow the fields of T_DocumentEvents. A
// null slot is an event with no handler here.
constexpr T_DocumentEvents kDocumentEvents = {nullptr,        nullptr,         nullptr,
                                              nullptr,        nullptr,         editorConfirmClose,
                                              editorActivate, editorDestroyed, nullptr};

// Also filled by position. The last two functions already have the signature of their slots and go
// in without a wrapper.
constexpr T_EditorEvents kEditorEvents = {
    editorSavePoint, editorReadOnlyAttempt, editorUpdate,    editorLinesChanged,
    editorHotSpot,   editor_ShowPopupMenu,  editor_StyleLine};

// Because stat follows links, a link to a regular file passes. A directory fails, which lets the
// search in editor_FindReference go on past "/tmp" to a file below it.
bool isRegularFile(const std::string &inPath) {
    struct stat status;
    if (inPath.empty() || stat(inPath.c_str(), &status) != 0)
        return false;
    return S_ISREG(status.st_mode);
}

// A file named with either separator.
bool existingFile(const std::string &inCandidate, std::string &outPath) {
    std::string path = inCandidate;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    if (!isRegularFile(path))
        return false;
    // Written only on success, so a failed candidate leaves the caller's path as it was.
    outPath = path;
    return true;
}

// Opens the file at the line (0: none) and gives it the focus; false when it did not open.
bool openAtLine(const std::string &inPath, int32_t inLine) {
    void *window = editor_OpenFile(1, inPath.c_str());
    if (window == nullptr)
        return false;
    if (inLine > 0)
        editor_SelectLine(window, inLine);
    platform_RaiseDocument(window);
    platform_EditorCommand(window, kSciGrabFocus);
    return true;
}

} // namespace

const T_DocumentEvents &editor_DocumentEvents() {
    return kDocumentEvents;
}

const T_EditorEvents &editor_EditorEvents() {
    return kEditorEvents;
}

void editor_ShowPopupMenu(void *inWindow, int32_t inX, int32_t inY) {
    // Raised first, so the clicked window is in front when the menu's command is dispatched.
    platform_RaiseDocument(inWindow);
    int32_t command = frame_TrackPopupMenu(kPopupTextEditor, inWindow, inX, inY);
    frame_DispatchCommand(command, frame_PackPoint(inX, inY));
    frame_UpdateMenus();
}

// Finds a path in free text by growing a candidate from the first separator and testing it at each
// character that is not a letter, digit or separator. The shortest candidate that exists as a file
// wins. In "see /tmp/my file.cir(12)" it tests "/tmp/my", then "/tmp/my file", then "/tmp/my
// file.cir", and the line is 12.
bool editor_FindReference(const std::string &inLine, std::string &outPath, int32_t &outLine) {
    outLine = 0;
    size_t start = inLine.find_first_of("/\\");
    if (start == std::string::npos)
        return false;
    // Steps back over a drive letter, so in "C:\a.cir" the name starts at the C and not at the
    // backslash.
    if (start >= 2 && inLine[start - 1] == ':' &&
        isalpha(static_cast<unsigned char>(inLine[start - 2])))
        start -= 2;
    auto pathCharacter = [](char inChar) {
        return isalnum(static_cast<unsigned char>(inChar)) || inChar == '/' || inChar == '\\';
    };
    std::string candidate;
    size_t next = start;
    bool found = false;
    // Runs one step past the last character, so that a name ending with the line is tested too.
    for (size_t i = start; i <= inLine.size(); i++) {
        if (i < inLine.size() && (pathCharacter(inLine[i]) || i == start)) {
            candidate += inLine[i];
            continue;
        }
        if (existingFile(candidate, outPath)) {
            found = true;
            next = i;
            break;
        }
        if (i == inLine.size())
            break;
        // Not a file yet: the stopping character belongs to the name.
        candidate += inLine[i];
    }
    if (!found)
        return false;
    // Only a parenthesis right after the name counts, and only with digits inside. "(12)" gives
    // 12, while "()" or "(12,3)" leaves the line at 0 and the path is still reported.
    if (next < inLine.size() && inLine[next] == '(') {
        size_t close = inLine.find(')', next);
        if (close != std::string::npos && close > next + 1) {
            std::string digits = inLine.substr(next + 1, close - next - 1);
            if (digits.find_first_not_of("0123456789") == std::string::npos)
                outLine = atoi(digits.c_str());
        }
    }
    return true;
}

// Takes the whole text line around the position and looks for a reference in it. False means no
// record, no existing file named there, or a file that did not open.
bool editor_JumpToReference(void *inWindow, int32_t inPosition) {
    if (editor_Record(inWindow) == nullptr)
        return false;
    int32_t line = platform_EditorQuery(inWindow, kSciLineFromPosition, inPosition);
    int32_t start = platform_EditorQuery(inWindow, kSciPositionFromLine, line);
    int32_t end = platform_EditorQuery(inWindow, kSciGetLineEndPosition, line);
    // One byte more than the line's length leaves room for a terminator and keeps the buffer
    // non-empty for an empty line. The resize then cuts it to the length returned.
    std::string text(static_cast<size_t>(std::max(end - start, 0)) + 1, '\0');
    text.resize(static_cast<size_t>(platform_EditorGetText(inWindow, start, end, text.data())));
    std::string path;
    int32_t target = 0;
    return editor_FindReference(text, path, target) && openAtLine(path, target);
}

// Opens the file that the selection names, with an optional "(line)" at its end. Whenever that
// fails, from no selection to a file that does not open, editor_OpenNew runs instead.
void editor_OpenSelectedReference(void *inFront) {
    char selection[1025] = "";
    if (!editor_GetSelectedText(inFront, selection, sizeof selection)) {
        editor_OpenNew(1);
        return;
    }
    std::string text = selection;
    const char *trimmed = " \t\r\n\"'";
    // The tail is trimmed before the line number is looked for, since that test needs ")" as the
    // last character.
    while (!text.empty() && strchr(trimmed, text.back()) != nullptr)
        text.pop_back();
    int32_t line = 0;
    size_t open = text.rfind('(');
    // Needs at least one character between the parentheses. For "a.cir(12)" the size is 9 and the
    // parenthesis is at 5, so two digits are taken and "a.cir" remains. A name like "run(old)"
    // keeps its ending, as that is not a number.
    if (!text.empty() && text.back() == ')' && open != std::string::npos &&
        open + 2 < text.size()) {
        std::string digits = text.substr(open + 1, text.size() - open - 2);
        if (digits.find_first_not_of("0123456789") == std::string::npos) {
            line = atoi(digits.c_str());
            text.erase(open);
        }
    }
    size_t first = 0;
    while (first < text.size() && strchr(trimmed, text[first]) != nullptr)
        first++;
    text.erase(0, first);
    const char *expanded = KORVA_TclExpandPath(text.c_str());
    // When expansion fails, the text is tried as it was written.
    std::string path = expanded != nullptr ? expanded : text;
    std::string absolute;
    if (platform_MakeAbsolute(path.c_str(), absolute))
        path = absolute;
    if (path.empty() || !isRegularFile(path) || !openAtLine(path, line))
        editor_OpenNew(1);
}
