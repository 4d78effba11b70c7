// The Logic Source Selection dialog: the kernel's clocks copied into a working table, listed by
// the signal they drive, added, edited and deleted through the editor, and on Close put back
// into the kernel with their .CLK lines rewritten in the pattern file. New, deleted and moved
// clocks take their final form when the rewritten pattern file reloads the circuit.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/dialogs/logicsource.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/pattern.h"
#include "korva/analyses.h"
#include "korva/messages.h"
#include "korva/numbers.h"

// Edits the kernel's logic clocks on a private copy and puts them back when the dialog is closed
// with changes. Init copies the clocks into the working table and notes the signal each one drove;
// the list shows the live records, and a selected line is traced back to its record by its text.
// Adding, editing and deleting just set a change state on the record, and records keep their index
// throughout, since the opening signals are matched by index. On Close the states decide whether
// the circuit must be reloaded and how the .CLK lines are rewritten, and then the whole table
// replaces the kernel's clocks.
T_WorkingClock *gWorkingClocks = nullptr;
// Deleted records are counted too: they keep their slot until the table is freed.
int32_t gWorkingClockCount = 0;

namespace {

// The single closing button carries kSetupRun, so checking and applying hang on that id.
// kSetupCancel has no button here but is still answered by the command handler.
constexpr T_DialogControl kLogicSelectionControls[] = {
    {kControlText, -1, "Logic sources:"},
    {kControlList, kLogicList, "", 0, 300, 220},
    {kControlPanel, -1, nullptr},
    {kControlButton, kLogicNew, "New"},
    {kControlButton, kLogicEdit, "Edit...", kLayoutSameRow},
    {kControlButton, kLogicDelete, "Delete", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlCheck, kSetupUpdatePattern, "Update the pattern file"},
    {kControlButton, kSetupRun, "&Close"},
};

constexpr T_DialogResource kLogicSelectionResource = {
    kLogicSourcesDialog, "Logic Source Selection", kLogicSelectionControls,
    static_cast<int32_t>(sizeof kLogicSelectionControls / sizeof kLogicSelectionControls[0])};

// The signal a record drove when the dialog opened (-1 for a new one): the rewrite finds a
// record's .CLK line by it, so that a clock moved to another signal replaces its old line.
std::vector<int32_t> sOpeningSignals;
T_SetupPane sLogicPane = {nullptr, 0, -1};
// A position in the visible list, not in gWorkingClocks: deleted records have no line, so the two
// differ once something before the line is deleted. recordOfLine translates.
int32_t sListIndex = -1;

// Deleted records stay in the table so that the rewrite can still find and drop their .CLK lines;
// whatever concerns the list has to skip them with this test.
bool isLive(const T_WorkingClock &inRecord) {
    return inRecord.mClock.mChangeState != kClockDeleted;
}

// The signal of the kernel clock at the record's index when the dialog opened.
int32_t openingSignal(int32_t inIndex) {
    // Records added since the opening lie beyond the stored signals and yield -1.
    return inIndex < static_cast<int32_t>(sOpeningSignals.size()) ? sOpeningSignals[inIndex] : -1;
}

// Numbers the live clocks that drive the same signal. If records 0, 2 and 5 share one, they become
// 1 of 3, 2 of 3 and 3 of 3; a sole driver is 1 of 1. Deleted records keep old numbers, which
// readers must ignore.
void numberWired() {
    for (int32_t i = 0; i < gWorkingClockCount; i++) {
        T_WorkingClock &record = gWorkingClocks[i];
        if (!isLive(record))
            continue;
        record.mWiredNumber = 0;
        record.mWiredTotal = 0;
        for (int32_t j = 0; j < gWorkingClockCount; j++) {
            const T_WorkingClock &other = gWorkingClocks[j];
            if (!isLive(other) || other.mClock.mSignal != record.mClock.mSignal)
                continue;
            record.mWiredTotal++;
            if (j <= i)
                record.mWiredNumber++;
        }
    }
}

void fillClockList(void *inDialog) {
    // The numbers must be fresh before the lines are built, because they are part of the text by
    // which recordOfLine finds a record again.
    numberWired();
    std::vector<std::string> lines;
    for (int32_t i = 0; i < gWorkingClockCount; i++) {
        const T_WorkingClock &record = gWorkingClocks[i];
        if (!isLive(record))
            continue;
        char line[600];
        if (record.mWiredTotal < 2)
            snprintf(line, sizeof line, "%s", logicsource_SignalName(record.mClock.mSignal));
        else
            snprintf(line, sizeof line, "%s  (%d / %d)",
                     logicsource_SignalName(record.mClock.mSignal), record.mWiredNumber,
                     record.mWiredTotal);
        lines.push_back(line);
    }
    setup_FillList(inDialog, kLogicList, lines);
    if (!lines.empty())
        gSetupUi->mListSetSelection(inDialog, kLogicList, 0, 1);
}

// The record of a list line: its name and its wired number.
int32_t recordOfLine(void *inDialog, int32_t inLine) {
    char line[600];
    if (inLine < 0 || !gSetupUi->mListGetString(inDialog, kLogicList, inLine, line, sizeof line))
        return -1;
    // Reverses the format of fillClockList: "CK  (2 / 3)" gives the name CK and the number 2. A
    // line without a bracket belongs to a sole driver, whose wired number is 1. Both formats must
    // be changed together.
    const char *open = strchr(line, '(');
    int32_t number = open != nullptr ? atoi(open + 1) : 1;
    line[strcspn(line, " ")] = '\0';
    for (int32_t i = 0; i < gWorkingClockCount; i++) {
        const T_WorkingClock &record = gWorkingClocks[i];
        if (isLive(record) && strcmp(logicsource_SignalName(record.mClock.mSignal), line) == 0 &&
            record.mWiredNumber == number)
            return i;
    }
    return -1;
}

void enableClockButtons(void *inDialog, bool inEnable) {
    setup_Enable(inDialog, kLogicEdit, inEnable);
    setup_Enable(inDialog, kLogicDelete, inEnable);
}

void editLine(void *inDialog) {
    int32_t index = recordOfLine(inDialog, sListIndex);
    if (index < 0 || !setup_RunLogicSourceEditionDialog(index))
        return;
    T_Clock &clock = gWorkingClocks[index].mClock;
    // A clock moved to another signal counts as new, because its old line must go and another be
    // written. Once new, it stays so, even if a later edit brings back the opening signal. A
    // cancelled edit returns above and leaves the state alone.
    if (clock.mChangeState == kClockNew || clock.mSignal != openingSignal(index))
        clock.mChangeState = kClockNew;
    else
        clock.mChangeState = kClockEdited;
    fillClockList(inDialog);
}

void newClock(void *inDialog) {
    // The table is filled to 999 of its 1000 slots at most, the same limit as at init.
    if (gWorkingClockCount >= kClockTableSize - 1) {
        KORVA_MessageBox(KORVA_BOX_WARNING, "Can't add anymore clock.");
        return;
    }
    T_WorkingClock &record = gWorkingClocks[gWorkingClockCount];
    // The slot may still hold the edges of an earlier new clock that was cancelled; clearing the
    // record without this would leak them. In an unused slot the pointer is null and free does
    // nothing.
    free(record.mClock.mEdges);
    record = {};
    record.mClock.mSignal = -1;
    record.mClock.mChangeState = kClockNew;
    if (!setup_RunLogicSourceEditionDialog(gWorkingClockCount))
        return;
    // The record counts only once the editor was confirmed. After a cancel the count is unchanged
    // and the next New uses the same slot.
    gWorkingClockCount++;
    fillClockList(inDialog);
}

void deleteLine(void *inDialog) {
    int32_t index = recordOfLine(inDialog, sListIndex);
    char line[600] = "";
    gSetupUi->mListGetString(inDialog, kLogicList, sListIndex, line, sizeof line);
    if (index < 0 ||
        KORVA_MessageBox(KORVA_BOX_YES_NO | KORVA_BOX_WARNING,
                         "Are you sure you want to delete %s?", line) == KORVA_BOX_ANSWER_NO)
        return;
    // Only marked: removing the record would shift the later ones away from their opening signals.
    gWorkingClocks[index].mClock.mChangeState = kClockDeleted;
    fillClockList(inDialog);
    gSetupUi->mListSetSelection(inDialog, kLogicList, -1, 0);
    // The buttons act on sListIndex, so it is cleared along with the visible selection; otherwise
    // it would point at whichever clock moved up into the line.
    sListIndex = -1;
    enableClockButtons(inDialog, false);
}

bool anyChange() {
    for (int32_t i = 0; i < gWorkingClockCount; i++)
        if (gWorkingClocks[i].mClock.mChangeState != kClockUnchanged)
            return true;
    return false;
}

// Edits that keep the signal can go straight into the kernel and need no reload. A clock added and
// deleted again in the same session still counts as a change that does.
bool needsReload() {
    for (int32_t i = 0; i < gWorkingClockCount; i++) {
        const T_Clock &clock = gWorkingClocks[i].mClock;
        if (clock.mChangeState == kClockNew || clock.mChangeState == kClockDeleted ||
            (clock.mChangeState == kClockEdited && clock.mSignal != openingSignal(i)))
            return true;
    }
    return false;
}

// Close refuses changes that need a reload when the pattern file cannot carry them.
bool closeAllowed(void *inDialog) {
    // Changes of edges or period alone pass even without a pattern file.
    if (!needsReload())
        return true;
    if (pattern_LoadedPath() == nullptr) {
        KORVA_MessageBox(KORVA_BOX_WARNING, "Circuit needs a pattern file to save changes: New, "
                                            "Delete or Edit(name or connections)");
        return false;
    }
    // Brings the box's present state into the pane before it is tested; the pane may still hold
    // the value from the opening.
    setup_ReadUpdatePattern(inDialog, sLogicPane);
    if (!sLogicPane.mUpdatePattern) {
        KORVA_MessageBox(KORVA_BOX_WARNING,
                         "Circuit needs to be reload. Check Update the pattern file before OK");
        return false;
    }
    return true;
}

// Each record's .CLK line is found by the signal it drove at the opening: an edited one takes
// its line's place, a deleted or moved one drops it, new ones go before .END. A line that no
// record claims stays as it is.
void rewriteClkLines(const char *inPath) {
    for (int32_t i = 0; i < gWorkingClockCount; i++)
        gWorkingClocks[i].mWritten = 0;
    // Called for the place before .END. mWritten keeps a record from being written twice should
    // the callback run again.
    auto writeNew = [](FILE *ioOut) {
        for (int32_t i = 0; i < gWorkingClockCount; i++)
            if (gWorkingClocks[i].mClock.mChangeState == kClockNew && !gWorkingClocks[i].mWritten) {
                logicsource_WriteClkLine(i, ioOut);
                gWorkingClocks[i].mWritten = 1;
            }
    };
    auto line = [](FILE *ioOut, const char *inLine) {
        // The keyword must be followed by white space or the end of the line, so a longer word
        // such as .CLKX is copied unchanged.
        if (strncasecmp(inLine, ".CLK", 4) != 0 ||
            !(inLine[4] == '\0' || isspace(static_cast<unsigned char>(inLine[4])))) {
            fputs(inLine, ioOut);
            return;
        }
        const char *word = inLine + 4 + strspn(inLine + 4, " \t");
        std::string signal(word, strcspn(word, " \t\r\n"));
        for (int32_t i = 0; i < gWorkingClockCount; i++) {
            T_WorkingClock &record = gWorkingClocks[i];
            int32_t opened = openingSignal(i);
            // New records have no opening signal and cannot claim a line. mWritten lets wired
            // clocks pair up with their lines in order: with two unchanged clocks on CK, the first
            // .CLK CK line goes to the first record and the second to the next.
            if (record.mWritten || opened < 0 ||
                strcasecmp(logicsource_SignalName(opened), signal.c_str()))
                continue;
            // Set before the state is looked at: a deleted record matches none of the branches
            // below, writes nothing and so loses its line.
            record.mWritten = 1;
            if (record.mClock.mChangeState == kClockUnchanged) {
                fputs(inLine, ioOut);
            } else if (record.mClock.mChangeState == kClockEdited) {
                logicsource_WriteClkLine(i, ioOut);
                // The file now holds the edit, so the record goes back to the kernel as unchanged.
                record.mClock.mChangeState = kClockUnchanged;
            } else if (record.mClock.mChangeState == kClockNew) {
                // A clock moved to another signal: its new line goes before .END.
                record.mWritten = 0;
            }
            return;
        }
        fputs(inLine, ioOut);
    };
    pattern_RewriteFile(inPath, {line, writeNew});
}

// Close with changes: the pattern file rewritten when asked, the kernel's clocks replaced by
// the table (deleted ones too: they go with the reload), the operating point outdated.
void applyChanges(void *inDialog) {
    const char *pattern = pattern_LoadedPath();
    // Asked before the rewrite, since rewriteClkLines resets the state of edited records and the
    // answer should rest on the states as the user left them.
    bool reload = needsReload();
    bool rewrite = pattern != nullptr && setup_IsChecked(inDialog, kSetupUpdatePattern);
    if (pattern != nullptr)
        setup_ReadUpdatePattern(inDialog, sLogicPane);
    if (rewrite) {
        // The rewrite reads the file, so text still in the editor has to be saved first.
        pattern_SaveEditor(pattern);
        rewriteClkLines(pattern);
    }
    // The kernel's clocks are dropped as a whole and rebuilt from the table. The table must
    // therefore stay alive until this loop is done; logicSelectionClose frees it afterwards.
    clock_FreeAll();
    for (int32_t i = 0; i < gWorkingClockCount; i++) {
        T_Clock *clock = clock_NewRecord();
        if (clock == nullptr || !clock_CopyRecord(&gWorkingClocks[i].mClock, clock)) {
            viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
            break;
        }
    }
    if (rewrite) {
        // The editor shows the new text whatever happens next: the reload saves editors first.
        pattern_ReloadEditor(pattern);
        // Without a reload the kernel already has the edits from the copies above, and the file
        // just written counts as the loaded one. New, moved and deleted clocks have the pattern
        // marked as changed instead.
        if (reload)
            pattern_MarkChanged();
        else
            pattern_KeepAsLoaded(pattern);
    }
    design_MarkOperatingPointOutdated();
}

void logicDoubleClick(void *inDialog, int32_t *ioId) {
    if (*ioId != kLogicList)
        return;
    // editLine works on sListIndex, so the index is taken from the list first. With no line
    // selected it is negative, no record is found and nothing opens.
    sListIndex = gSetupUi->mListGetSelection(inDialog, kLogicList);
    enableClockButtons(inDialog, sListIndex >= 0);
    editLine(inDialog);
    *ioId = -1;
}

void freeTable() {
    // Runs over all slots, not just those in use, because a cancelled new clock leaves its edges
    // in the slot after the last record. Pointer and count are reset, so a second call does
    // nothing.
    for (int32_t i = 0; gWorkingClocks != nullptr && i < kClockTableSize; i++)
        free(gWorkingClocks[i].mClock.mEdges);
    free(gWorkingClocks);
    gWorkingClocks = nullptr;
    gWorkingClockCount = 0;
    sOpeningSignals.clear();
}

int16_t logicSelectionInit(void *inDialog) {
    // Zeroed memory matters: freeTable and newClock free mEdges of slots that were never filled,
    // which works because those pointers are null.
    gWorkingClocks = static_cast<T_WorkingClock *>(calloc(kClockTableSize, sizeof(T_WorkingClock)));
    if (gWorkingClocks == nullptr) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        return 0;
    }
    for (int32_t i = 0; i < clock_GetCount() && i < kClockTableSize - 1; i++) {
        T_WorkingClock &record = gWorkingClocks[i];
        if (!clock_CopyRecord(clock_GetRecord(i), &record.mClock)) {
            viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
            return 0;
        }
        record.mType = logicsource_Classify(record.mClock);
        record.mWritten = 0;
        // Pushed in step with the count, so index i names the same clock in both tables.
        sOpeningSignals.push_back(record.mClock.mSignal);
        gWorkingClockCount++;
    }
    fillClockList(inDialog);
    // fillClockList selects the first line; the dialog is meant to open with none selected, in
    // agreement with sListIndex and the disabled buttons.
    gSetupUi->mListSetSelection(inDialog, kLogicList, -1, 0);
    sListIndex = -1;
    gSetupUi->mSetDoubleClick(inDialog, logicDoubleClick);
    enableClockButtons(inDialog, false);
    bool hasPattern = pattern_LoadedPath() != nullptr;
    setup_OpenPane(inDialog, sLogicPane);
    // The stored choice is shown only when a pattern file is loaded; without one the box is clear
    // and disabled, and applyChanges writes no file.
    setup_SetCheck(inDialog, kSetupUpdatePattern, sLogicPane.mUpdatePattern && hasPattern);
    setup_Enable(inDialog, kSetupUpdatePattern, hasPattern);
    return 1;
}

int16_t logicSelectionCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    switch (*ioId) {
    case kSetupRun:
        // A refusal returns 1, which keeps the dialog open so that the user can check the box or
        // go on editing.
        return closeAllowed(inDialog) ? 0 : 1;
    case kSetupCancel:
        for (int32_t i = 0; i < gWorkingClockCount; i++)
            if (gWorkingClocks[i].mClock.mChangeState != kClockUnchanged &&
                KORVA_MessageBox(KORVA_BOX_YES_NO | KORVA_BOX_WARNING,
                                 "Are you sure you want to discard changes?") ==
                    KORVA_BOX_ANSWER_NO)
                return 1;
        return 0;
    case kLogicList:
        sListIndex = gSetupUi->mListGetSelection(inDialog, kLogicList);
        if (sListIndex >= 0)
            enableClockButtons(inDialog, true);
        break;
    case kLogicEdit:
        if (inCode == kNotifyClick && sListIndex >= 0)
            editLine(inDialog);
        break;
    case kLogicNew:
        if (inCode == kNotifyClick)
            newClock(inDialog);
        break;
    case kLogicDelete:
        if (inCode == kNotifyClick && sListIndex >= 0)
            deleteLine(inDialog);
        break;
    default:
        break;
    }
    return 1;
}

void logicSelectionClose(void *inDialog, int32_t inId) {
    // Closing without changes leaves the kernel's clocks and the operating point alone. The table
    // is freed either way.
    if (inId == kSetupRun && anyChange())
        applyChanges(inDialog);
    freeTable();
}

} // namespace

double logicsource_TimeUnit() {
    double unit = KORVA_GetTimeScale();
    // Times are divided by this value, so a scale of zero or less must not get through.
    return unit > 0.0 ? unit : 1e-9;
}

// Gives "" rather than null for an index out of range or an unnamed signal, so callers can print
// and compare the result directly. The text belongs to the circuit's signal table and must not be
// freed.
const char *logicsource_SignalName(int32_t inSignal) {
    const T_LogicSignalTable &table = gCircuit.mLogicSignals;
    return inSignal >= 0 && inSignal < table.mCount && table.mSignals[inSignal] != nullptr &&
                   table.mSignals[inSignal]->mName != nullptr
               ? table.mSignals[inSignal]->mName
               : "";
}

// Writes the signal, then each edge's time with its state symbol, then the period. With a unit of
// 1n an edge at 5n is passed on as 5. A period of zero means no repetition, and .REP is left out.
// The number buffer is shared, so one conversion per fprintf is the limit.
void logicsource_WriteClkLine(int32_t inIndex, FILE *ioOut) {
    const T_Clock &clock = gWorkingClocks[inIndex].mClock;
    double unit = logicsource_TimeUnit();
    char number[64];
    fprintf(ioOut, ".CLK %s", logicsource_SignalName(clock.mSignal));
    for (int32_t i = 0; i < clock.mEdgeCount; i++)
        fprintf(ioOut, " %s%s", KORVA_ConvertE3toK(clock.mEdges[i].mTime / unit, number, -1),
                logicsource_EdgeSymbol(clock.mEdges[i].mValue));
    if (clock.mPeriod > 0.0)
        fprintf(ioOut, " .REP %s", KORVA_ConvertE3toK(clock.mPeriod / unit, number, -1));
    fputc('\n', ioOut);
}

int16_t setup_RunLogicSourcesDialog() {
    int16_t result = static_cast<int16_t>(setup_RunDialog(
        kLogicSelectionResource, logicSelectionInit, logicSelectionCommand, logicSelectionClose));
    // Covers an init that failed with the table partly filled. After a normal close the table is
    // already gone and this call has no effect.
    freeTable();
    return result;
}
