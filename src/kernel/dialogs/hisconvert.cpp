// "Convert .his to .pat": the signals of a logic history text file, chosen and renamed, between
// two times, written as a .WAVEFORM stimulus block (".h2p") that a pattern file can include.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/results/history.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

constexpr int32_t kConvertDialog = 222;
constexpr int32_t kConvertOk = 1;
constexpr int32_t kConvertCancel = 2;
constexpr int32_t kConvertFileSignals = 3;
constexpr int32_t kConvertChosen = 6;
constexpr int32_t kConvertCopy = 7;
constexpr int32_t kConvertCut = 8;
constexpr int32_t kConvertClearAll = 9;
constexpr int32_t kConvertPaste = 10;
constexpr int32_t kConvertCopyAll = 11;
constexpr int32_t kConvertTmax = 14;
constexpr int32_t kConvertTmin = 15;

constexpr int32_t kRenameDialog = 223;
constexpr int32_t kRenameOk = 1;
constexpr int32_t kRenameCancel = 2;
constexpr int32_t kRenameNew = 4;
constexpr int32_t kRenameOld = 5;

// The chooser's filter that the user chose last.
constexpr int16_t kLastFilter = 19;
// Taken from the field itself and counting its terminating zero, so limits in this dialog follow a
// change of the structure.
constexpr size_t kNameSize = sizeof(T_HisSignal{}.mName);

// The file's signals are shown sorted, while the chosen list has no sort flag and keeps its order,
// which is the order handed to the writer.
constexpr T_DialogControl kConvertControls[] = {
    {kControlText, -1, "Tmin:"},
    {kControlEdit, kConvertTmin, "", kLayoutSameRow, 100},
    {kControlText, -1, "Tmax:", kLayoutSameRow},
    {kControlEdit, kConvertTmax, "", kLayoutSameRow, 100},
    {kControlText, -1, "Signals in \".his\" file:"},
    {kControlText, -1, "Signals in \".h2p\" file:", kLayoutSameRow},
    {kControlList, kConvertFileSignals, "", kControlSorted, 200, 220},
    {kControlList, kConvertChosen, "", kLayoutSameRow, 260, 220},
    {kControlButton, kConvertCopy, "Copy"},
    {kControlButton, kConvertCut, "Cut", kLayoutSameRow},
    {kControlButton, kConvertPaste, "Paste", kLayoutSameRow},
    {kControlButton, kConvertClearAll, "Clear all", kLayoutSameRow},
    {kControlButton, kConvertCopyAll, "Copy all", kLayoutSameRow},
    {kControlButton, kConvertOk, "OK"},
    {kControlButton, kConvertCancel, "Cancel", kLayoutSameRow},
};

constexpr T_DialogResource kConvertResource = {
    kConvertDialog, "Convert", kConvertControls,
    static_cast<int32_t>(sizeof kConvertControls / sizeof kConvertControls[0])};

constexpr T_DialogControl kRenameControls[] = {
    {kControlText, kRenameOld, ""},
    {kControlText, -1, "->", kLayoutSameRow},
    {kControlEdit, kRenameNew, "", kLayoutSameRow, 200},
    {kControlButton, kRenameOk, "OK"},
    {kControlButton, kRenameCancel, "Cancel", kLayoutSameRow},
};

constexpr T_DialogResource kRenameResource = {
    kRenameDialog, "Signal Renaming", kRenameControls,
    static_cast<int32_t>(sizeof kRenameControls / sizeof kRenameControls[0])};

// The conversion that runs: the history file, its signal count, the clipboard entry, and the
// entry being renamed.
struct T_ConvertRun {
    std::string mPath;
    // Open from openHistory until the dialog has ended, since both the signal list and the export
    // read from it.
    FILE *mFile = nullptr;
    // Taken from the header line by openHistory and passed on to the writer.
    int32_t mSignalCount = 0;
    // A whole list entry, old and new name together, so a cut entry keeps its new name when it is
    // pasted.
    std::string mClipboard;
    // Carries the entry into the renaming dialog and the result back out; Cancel leaves it as it
    // was.
    std::string mRenamed;
};

// The dialog callbacks receive only the dialog handle, so both dialogs share the conversion
// through this object.
T_ConvertRun sConvert;

// "CLK" and "CK" give "CLK -> CK". oldName and newName take the entry apart again at its blanks,
// so the three functions must change together.
std::string entryText(const std::string &inOld, const std::string &inNew) {
    return inOld + " -> " + inNew;
}

// The old name of an entry (up to its first blank) and the new one (after its last blank).
std::string oldName(const std::string &inEntry) {
    return inEntry.substr(0, inEntry.find(' '));
}

std::string newName(const std::string &inEntry) {
    // For "CLK -> CK" the last blank is at index 6, which leaves "CK"; an entry without a blank is
    // its own new name.
    size_t blank = inEntry.rfind(' ');
    return blank == std::string::npos ? inEntry : inEntry.substr(blank + 1);
}

std::string conversionEntry(void *inDialog, int32_t inList, int32_t inIndex) {
    // Holds two names of full length, the four characters of " -> " and the terminating zero.
    char entry[2 * kNameSize + 8] = "";
    if (inIndex < 0 || !gSetupUi->mListGetString(inDialog, inList, inIndex, entry, sizeof entry))
        return "";
    return entry;
}

// A blank-separated word of the file, at most a name's size; empty at its end.
std::string readHisWord(FILE *ioFile) {
    std::string word;
    // An int, because EOF must stay distinct from each character value that fgetc can return.
    int c;
    while ((c = fgetc(ioFile)) != EOF && isspace(c))
        ;
    // A longer word is read to its end but stored only up to the limit, so the next call starts at
    // the next word and not in the middle of this one.
    for (; c != EOF && !isspace(c); c = fgetc(ioFile))
        if (word.size() < kNameSize - 1)
            word += static_cast<char>(c);
    return word;
}

void copyFileSignal(void *inDialog) {
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kConvertFileSignals);
    std::string name = conversionEntry(inDialog, kConvertFileSignals, selected);
    if (name.empty()) {
        KORVA_Beep();
        return;
    }
    // A fresh copy maps the signal to its own name; renaming happens later in the chosen list.
    sConvert.mClipboard = entryText(name, name);
    // The same index is selected in the chosen list only if that list reaches so far.
    if (selected < gSetupUi->mListCount(inDialog, kConvertChosen))
        gSetupUi->mListSetSelection(inDialog, kConvertChosen, selected, 1);
}

void pasteClipboard(void *inDialog) {
    if (sConvert.mClipboard.empty()) {
        KORVA_Beep();
        return;
    }
    const std::string old = oldName(sConvert.mClipboard);
    // A signal of the file can be chosen once: with "CLK -> CK" in the list, "CLK -> CLK" is
    // refused, since only the old names are compared.
    for (const std::string &entry : setup_ListEntries(inDialog, kConvertChosen))
        if (oldName(entry) == old) {
            KORVA_Beep();
            return;
        }
    gSetupUi->mListAdd(inDialog, kConvertChosen, sConvert.mClipboard.c_str());
    // Index -1 clears the selection, so a following Cut needs a new choice.
    gSetupUi->mListSetSelection(inDialog, kConvertChosen, -1, 1);
}

// The entry moves to the clipboard, so Paste can put it back, at the end of the list.
void cutChosen(void *inDialog) {
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kConvertChosen);
    std::string entry = conversionEntry(inDialog, kConvertChosen, selected);
    if (entry.empty()) {
        KORVA_Beep();
        return;
    }
    sConvert.mClipboard = entry;
    gSetupUi->mListDelete(inDialog, kConvertChosen, selected);
    int32_t count = gSetupUi->mListCount(inDialog, kConvertChosen);
    // The selection goes to the entry that moved up, or to the last one: cutting index 2 of three
    // entries leaves a count of 2 and selects index 1. Repeated cuts thus need no new click.
    if (count > 0)
        gSetupUi->mListSetSelection(inDialog, kConvertChosen,
                                    selected < count ? selected : count - 1, 1);
}

// Splits the entry in mRenamed over the two fields; only the new name can be edited.
int16_t renameInit(void *inDialog) {
    gSetupUi->mSetText(inDialog, kRenameOld, oldName(sConvert.mRenamed).c_str());
    gSetupUi->mSetText(inDialog, kRenameNew, newName(sConvert.mRenamed).c_str());
    setup_Enable(inDialog, kRenameOk, true);
    return 1;
}

int16_t renameCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    switch (*ioId) {
    case kRenameOk: {
        std::string name = setup_Text(inDialog, kRenameNew);
        // An empty name keeps the dialog open, because the entry would have nothing after its
        // arrow.
        if (name.empty())
            return 1;
        // The old name stays the key into the history file; the new one is cut to what T_HisSignal
        // can hold.
        sConvert.mRenamed = entryText(oldName(sConvert.mRenamed), name.substr(0, kNameSize - 1));
        return 0;
    }
    case kRenameCancel:
        return 0;
    case kRenameNew:
        if (inCode == kNotifyChange)
            setup_Enable(inDialog, kRenameOk, !setup_Text(inDialog, kRenameNew).empty());
        return 1;
    default:
        return 1;
    }
}

void renameClose(void *, int32_t) {}

// A double click on a chosen entry renames it; one on a signal of the file pastes it.
void convertDoubleClick(void *inDialog, int32_t *ioId) {
    // Same path as Copy followed by Paste, so it replaces the clipboard and beeps for a signal
    // that is already chosen.
    if (*ioId == kConvertFileSignals) {
        copyFileSignal(inDialog);
        pasteClipboard(inDialog);
        return;
    }
    if (*ioId != kConvertChosen)
        return;
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kConvertChosen);
    sConvert.mRenamed = conversionEntry(inDialog, kConvertChosen, selected);
    // Any end of the renaming dialog other than OK leaves the list untouched.
    if (sConvert.mRenamed.empty() || gSetupUi->mRunModal(kRenameResource, renameInit, renameCommand,
                                                         renameClose, 1) != kRenameOk)
        return;
    // An entry is replaced by deleting it and inserting the new text at the same index, which
    // keeps the order of the output.
    gSetupUi->mListDelete(inDialog, kConvertChosen, selected);
    gSetupUi->mListInsert(inDialog, kConvertChosen, selected, sConvert.mRenamed.c_str());
    gSetupUi->mListSetSelection(inDialog, kConvertChosen, selected, 1);
}

// Letter shortcuts for Copy, Paste and Cut in either case; the result is 1 for a key acted on here
// and 0 for others.
int16_t convertKey(void *inDialog, int32_t inCharacter) {
    switch (toupper(inCharacter)) {
    case 'C':
        copyFileSignal(inDialog);
        return 1;
    case 'V':
        pasteClipboard(inDialog);
        return 1;
    case 'X':
        cutChosen(inDialog);
        return 1;
    default:
        return 0;
    }
}

int16_t convertInit(void *inDialog) {
    gSetupUi->mRegisterList(inDialog, kConvertFileSignals);
    gSetupUi->mRegisterList(inDialog, kConvertChosen);
    // openHistory has already consumed the first line, and the header is needed again from its
    // start.
    rewind(sConvert.mFile);
    // The words come in a fixed order, so these reads must not be swapped: "0 10 2 A B" gives Tmin
    // 0, Tmax 10, a count of 2 and the signals A and B.
    gSetupUi->mSetText(inDialog, kConvertTmin, readHisWord(sConvert.mFile).c_str());
    gSetupUi->mSetText(inDialog, kConvertTmax, readHisWord(sConvert.mFile).c_str());
    const int32_t count = atoi(readHisWord(sConvert.mFile).c_str());
    std::vector<std::string> names;
    // Ends early when the file holds fewer names than its header announces; atoi gives 0 for a
    // word that is no number, and the list is then empty.
    for (int32_t i = 0; i < count; i++) {
        std::string name = readHisWord(sConvert.mFile);
        if (name.empty())
            break;
        names.push_back(name);
    }
    setup_FillList(inDialog, kConvertFileSignals, names);
    setup_FillList(inDialog, kConvertChosen, {});
    gSetupUi->mSetDoubleClick(inDialog, convertDoubleClick);
    gSetupUi->mSetKey(inDialog, convertKey);
    return 1;
}

// A time field: false after the error box naming what is wrong.
bool readTime(void *inDialog, int32_t inId, const char *inName, double *outValue) {
    std::string text = setup_Text(inDialog, inId);
    // A field with only blanks and tabs counts as missing and gets its own message, apart from the
    // one for malformed numbers.
    if (text.find_first_not_of(" \t") == std::string::npos) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "Unknown %s%s", inName, inId == kConvertTmax ? " " : "");
        return false;
    }
    // The number at the start of the text is taken, exponent included: "2.5e-9" gives 2.5e-9. Zero
    // passes the check below.
    if (sscanf(text.c_str(), "%le", outValue) != 1) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "%s is not a correct number", inName);
        return false;
    }
    if (*outValue < 0) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "Negative value is not authorized for %s", inName);
        return false;
    }
    return true;
}

// The stimulus block written beside the output and renamed over it when complete; an older
// file stays when the writer refuses the selection.
bool writeBlock(const std::string &inOutput, std::vector<T_HisSignal> &ioSignals, double inTmin,
                double inTmax) {
    T_ResultFile output;
    if (result_OpenFile(output, inOutput.c_str(), false) == nullptr) {
        viewer_ErrorDialog(inOutput.c_str(), VIEWER_TEXT_FILE_OPEN);
        return false;
    }
    if (!his_ExportWaveformBlock(sConvert.mPath.c_str(), sConvert.mFile, output.mStream, inTmin,
                                 inTmax, ioSignals.data(), static_cast<int32_t>(ioSignals.size()),
                                 sConvert.mSignalCount)) {
        // On a refusal the partial file is closed and removed by hand, since result_CloseFile is
        // the step that would put it in place of the old output.
        fclose(output.mStream);
        remove(output.mWritten.c_str());
        return false;
    }
    // Ends the block, after the last signal has been written.
    fputs("\nFINISH.\n", output.mStream);
    return result_CloseFile(output) != 0;
}

// OK: the choice and the times checked, the output named and written; 0 ends the dialog.
int16_t convert(void *inDialog) {
    // Checks run before the save dialog opens, so the user is not asked for a file name while the
    // input is still wrong.
    std::vector<std::string> chosen = setup_ListEntries(inDialog, kConvertChosen);
    if (chosen.empty()) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "No Signal selected");
        return 1;
    }
    double tmin = 0;
    double tmax = 0;
    if (!readTime(inDialog, kConvertTmin, "Tmin", &tmin) ||
        !readTime(inDialog, kConvertTmax, "Tmax", &tmax))
        return 1;
    if (tmax < tmin) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "Tmin must be less than Tmax");
        return 1;
    }
    // The history's name with its last four characters (".his") replaced.
    char output[KORVA_PATH_SIZE];
    const size_t length = sConvert.mPath.size();
    // "run.his" has 7 characters, so the first 3 are kept and the proposal is "run.h2p"; a path of
    // four characters or fewer is kept whole before the suffix.
    snprintf(output, sizeof output, "%.*s.h2p", static_cast<int>(length > 4 ? length - 4 : length),
             sConvert.mPath.c_str());
    // Cancelling the file choice returns to the dialog with the selection and times kept.
    if (!gSetupUi->mChooseSaveFile(output))
        return 1;
    std::vector<T_HisSignal> signals(chosen.size());
    for (size_t i = 0; i < chosen.size(); i++) {
        // snprintf cuts each name to its field and always terminates it.
        snprintf(signals[i].mName, sizeof signals[i].mName, "%s", oldName(chosen[i]).c_str());
        snprintf(signals[i].mNewName, sizeof signals[i].mNewName, "%s", newName(chosen[i]).c_str());
        // No column is assigned at this point; -1 cannot be mistaken for a real index.
        signals[i].mColumn = -1;
    }
    // The dialog ends only after a successful write; otherwise it stays open so the choice can be
    // changed.
    return writeBlock(output, signals, tmin, tmax) ? 0 : 1;
}

int16_t convertCommand(void *inDialog, int32_t *ioId, int32_t) {
    switch (*ioId) {
    case kConvertOk:
        return convert(inDialog);
    case kConvertCancel:
        return 0;
    case kConvertCopy:
        copyFileSignal(inDialog);
        return 1;
    case kConvertPaste:
        pasteClipboard(inDialog);
        return 1;
    case kConvertCut:
        cutChosen(inDialog);
        return 1;
    case kConvertClearAll:
        // The beep tells that there was nothing to clear. The clipboard is not touched, so an
        // entry cut earlier can still be pasted.
        if (gSetupUi->mListCount(inDialog, kConvertChosen) == 0)
            KORVA_Beep();
        setup_FillList(inDialog, kConvertChosen, {});
        return 1;
    // Replaces the whole chosen list, so renamed entries return to their original names and no
    // signal has to be checked for duplicates.
    case kConvertCopyAll: {
        std::vector<std::string> entries;
        for (const std::string &name : setup_ListEntries(inDialog, kConvertFileSignals))
            entries.push_back(entryText(name, name));
        setup_FillList(inDialog, kConvertChosen, entries);
        return 1;
    }
    default:
        return 1;
    }
}

// Nothing to do: viewer_RunHisConversionDialog closes the file after the modal loop.
void convertClose(void *, int32_t) {}

// The history file opened and its first line checked; false after the error box.
bool openHistory(const char *inPath) {
    // The stream stays open on the failures below too; the caller closes it whenever mFile is set.
    sConvert.mFile = fopen(inPath, "r");
    if (sConvert.mFile == nullptr) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "Unable to open HIS file '%s'.", inPath);
        return false;
    }
    char line[1024];
    double start = 0;
    double end = 0;
    if (fgets(line, sizeof line, sConvert.mFile) == nullptr) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "HIS file '%s' is empty.", inPath);
        return false;
    }
    // All three values must be read: "0 1e-6 12" passes and sets a signal count of 12, while a
    // line of plain text fails at its first word. The two times serve only this check.
    if (sscanf(line, "%lg %lg %d", &start, &end, &sConvert.mSignalCount) != 3) {
        KORVA_MessageBox(KORVA_BOX_ERROR, "File '%s' is not a .HIS file.", inPath);
        return false;
    }
    return true;
}

} // namespace

void viewer_RunHisConversionDialog() {
    if (gSetupUi == nullptr)
        return;
    char folder[KORVA_PATH_SIZE];
    char path[KORVA_PATH_SIZE];
    // The chooser starts in the working directory, or in "." when that cannot be determined, with
    // the pattern for history files.
    snprintf(path, sizeof path, "%s",
             platform_JoinPath(getcwd(folder, sizeof folder) != nullptr ? folder : ".", "*.his")
                 .c_str());
    // The same buffer carries the proposal in and the chosen path out.
    if (!gSetupUi->mChooseOpenFile(path, kLastFilter))
        return;
    sConvert = T_ConvertRun{};
    sConvert.mPath = path;
    if (openHistory(path))
        gSetupUi->mRunModal(kConvertResource, convertInit, convertCommand, convertClose, 1);
    // Covers both ways here, a rejected header and a finished dialog; it is null only when the
    // file could not be opened.
    if (sConvert.mFile != nullptr)
        fclose(sConvert.mFile);
    // Drops the closed stream pointer and the clipboard, so the next conversion starts empty.
    sConvert = T_ConvertRun{};
}
