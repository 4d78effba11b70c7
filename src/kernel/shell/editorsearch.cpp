// Find and replace in the editors: one search text, one replacement and three options shared
// by every editor, the dialog that sets them, and the searches that use them.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
#include "kernel/shell/editor.h"
#include "korva/messages.h"
#include "korva/shell.h"

// Starts out empty with all options off. The find dialog sets all of it, editor_FindSelection
// replaces just the search text, and the searches read it whichever editor they run in.
T_EditorSearch gEditorSearch = {};

namespace {

constexpr int32_t kCheckBoxes[] = {kFindMatchWords, kFindWrapAround, kFindIgnoreCase};

int16_t *optionOf(int32_t inId) {
    switch (inId) {
    case kFindMatchWords:
        return &gEditorSearch.mMatchWords;
    case kFindWrapAround:
        return &gEditorSearch.mWrapAround;
    default:
        return &gEditorSearch.mIgnoreCase;
    }
}

int16_t findInit(void *inDialog) {
    dialog_SetItemText(inDialog, kFindSearch, gEditorSearch.mSearch);
    dialog_SetItemText(inDialog, kFindReplace, gEditorSearch.mReplace);
    for (int32_t id : kCheckBoxes)
        dialog_SetCheck(inDialog, id, *optionOf(id));
    dialog_SelectEditText(inDialog, kFindSearch, 0, -1);
    return 1;
}

// Ids 1 and kFindDontFind both store the fields and options, but editor_RunFindDialog searches
// only when the dialog ends with 1. Id 2 leaves the shared state as it was, and other ids return 1
// with nothing stored.
int16_t findCommand(void *inDialog, int32_t *ioId, int32_t) {
    if (*ioId != 1 && *ioId != kFindDontFind)
        return *ioId == 2 ? 0 : 1;
    for (int32_t id : kCheckBoxes)
        *optionOf(id) = dialog_IsChecked(inDialog, id);
    // The fields keep 99 characters, as the buffers do.
    dialog_GetItemText(inDialog, kFindSearch, gEditorSearch.mSearch, sizeof gEditorSearch.mSearch);
    dialog_GetItemText(inDialog, kFindReplace, gEditorSearch.mReplace,
                       sizeof gEditorSearch.mReplace);
    // An emptied search field also clears the flag, so an earlier search does not stay marked as
    // present.
    gEditorSearch.mHasSearch = gEditorSearch.mSearch[0] != '\0';
    return 0;
}

// The match of the search text from inStart to inEnd, selected and brought into view.
bool findBetween(void *inWindow, int32_t inStart, int32_t inEnd) {
    // The option is stored as "ignore case" while the control's flag means "match case", hence the
    // reversed test.
    int32_t flags = (gEditorSearch.mMatchWords ? kEditorFindWholeWord : 0) |
                    (gEditorSearch.mIgnoreCase ? 0 : kEditorFindMatchCase);
    int32_t end = -1;
    int32_t found =
        platform_EditorFind(inWindow, gEditorSearch.mSearch, flags, inStart, inEnd, end);
    if (found < 0)
        return false;
    // A match may span several lines, and some of them may be folded away; each is made visible
    // before the selection is set.
    int32_t first = platform_EditorQuery(inWindow, kSciLineFromPosition, found);
    int32_t last = platform_EditorQuery(inWindow, kSciLineFromPosition, end);
    for (int32_t line = first; line <= last; line++)
        platform_EditorCommand(inWindow, kSciEnsureVisible, line);
    // The selection is also the search position: searchOnce starts the next search at its end.
    platform_EditorSetSelection(inWindow, found, end);
    return true;
}

// From the selection's end to the text's end, then (wrap around) from the start to the
// selection; a beep when there is no match.
bool searchOnce(void *inWindow) {
    // Read afresh on each call, since a replacement moves the selection and changes the length.
    // Neither range covers the selected text: with "ab ab" and the first "ab" selected, 2 to 5 is
    // searched first, then 0 to 0.
    int32_t selectionStart = platform_EditorQuery(inWindow, kSciGetSelectionStart);
    int32_t selectionEnd = platform_EditorQuery(inWindow, kSciGetSelectionEnd);
    int32_t length = platform_EditorQuery(inWindow, kSciGetLength);
    if (findBetween(inWindow, selectionEnd, length) ||
        (gEditorSearch.mWrapAround && findBetween(inWindow, 0, selectionStart)))
        return true;
    KORVA_Beep();
    return false;
}

} // namespace

void editor_RunFindDialog(void *inWindow) {
    if (editor_Record(inWindow) == nullptr)
        return;
    if (dialog_RunModal(kFindDialog, findInit, findCommand, dialog_NoClose, 1) == 1)
        editor_FindAgain(inWindow);
}

int16_t editor_FindSelection(void *inWindow) {
    char selection[sizeof gEditorSearch.mSearch];
    if (!editor_GetSelectedText(inWindow, selection, sizeof selection))
        return 0;
    // Both buffers have the same size, so a longer selection is searched for by its first 99
    // bytes. This sets the text without searching.
    memcpy(gEditorSearch.mSearch, selection, sizeof selection);
    gEditorSearch.mHasSearch = 1;
    return 1;
}

int16_t editor_FindAgain(void *inWindow) {
    return editor_CanFindAgain(inWindow) && searchOnce(inWindow) ? 1 : 0;
}

// Replaces whatever is selected without comparing it with the search text; callers select the
// match first.
void editor_ReplaceSelection(void *inWindow) {
    if (editor_IsWritable(inWindow))
        platform_EditorReplaceSelection(inWindow, gEditorSearch.mReplace);
}

void editor_ReplaceAndFindAgain(void *inWindow) {
    editor_ReplaceSelection(inWindow);
    editor_FindAgain(inWindow);
}

void editor_ReplaceAll(void *inWindow) {
    if (!editor_CanReplace(inWindow))
        return;
    int32_t selectionStart = platform_EditorQuery(inWindow, kSciGetSelectionStart);
    int32_t selectionEnd = platform_EditorQuery(inWindow, kSciGetSelectionEnd);
    int16_t wrapAround = gEditorSearch.mWrapAround;
    // Wrap around must be off during the loop. With "a" replaced by "aa", a wrapping search would
    // keep finding its own replacements and never end.
    gEditorSearch.mWrapAround = 0;
    int32_t count = 0;
    if (wrapAround) {
        // Wrap around here means the whole text once, from its start.
        platform_EditorSetSelection(inWindow, 0, 0);
    } else if (selectionEnd != selectionStart) {
        // The search begins behind the selection, so the selection itself is replaced here and
        // counted as one.
        editor_ReplaceSelection(inWindow);
        count++;
    }
    // The last, failing search ends the loop with a beep, even after successful replacements.
    while (searchOnce(inWindow)) {
        editor_ReplaceSelection(inWindow);
        count++;
    }
    // Every editor shares this option, so it has to be restored before leaving.
    gEditorSearch.mWrapAround = wrapAround;
    if (count > 0)
        KORVA_MessageBox(kBoxOk | kBoxIconInformation, "%d instance(s) replaced...",
                         static_cast<int>(count));
    else if (wrapAround)
        platform_EditorSetSelection(inWindow, selectionStart, selectionEnd);
}
