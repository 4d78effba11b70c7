/*
 * Runs the Viewer, Kernel and Spice preference dialogs, each through an init callback that fills
 * the controls and a command callback that handles what the user does. A fill takes a defaults
 * flag: 0 when the dialog opens, 1 when Defaults is pressed, so both take the same path. Colours,
 * fonts and the list of tool chains live in file-level working state, while check boxes and texts
 * live in the controls until they are read. Preferences are written only in the branch for item 1,
 * OK. A command callback returns 0 to end the dialog and 1 to keep it open.
 */
#include "kernel/shell/prefsdialogs.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/compiled/libcatalog.h"
#include "kernel/core/preferences.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/shell/choosers.h"
#include "kernel/shell/compiler.h"
#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
#include "kernel/viewer/resources.h"
#include "korva/files.h"
#include "korva/preferences.h"
#include "korva/settings.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

// Shows the wait cursor while a dialog fills.
struct T_WaitCursor {
    // Tied to scope, so the arrow comes back however the filling function is left.
    T_WaitCursor() { platform_SetCursorShape(kCursorWait); }
    ~T_WaitCursor() { platform_SetCursorShape(kCursorArrow); }
};

// ---- Viewer preferences ----

struct T_ViewerWork {
    // The palette handed to the colour chooser; viewer_Store writes it back to the preferences
    // with the rest.
    uint32_t mCustom[16];
    T_Color mEditor[7];
    // The first index is the screen flag passed to the prefs functions: [1] belongs to the graphic
    // buttons, [0] to the printing buttons. mTraces uses the same first index.
    T_Color mBackground[2]; // screen, paper
    T_Color mTraces[2][7];  // screen, paper: grid and colours 1 to 6
    T_LogicalFont mTextFont;
    T_LogicalFont mGraphicFont;
};

// The viewer dialog's unsaved state. viewer_Init refills every field through viewer_Fill, so edits
// left over from a cancelled dialog are not seen by the next one.
T_ViewerWork sViewer;

// The working colour a colour button edits, null for another control.
T_Color *viewer_ColorOf(int32_t inId) {
    // The id tables run parallel to the working arrays, so position i in a table is colour i in
    // its array. The pointer leads into sViewer, and writing through it changes the working copy
    // without touching the preferences.
    for (int i = 0; i < 7; i++) {
        if (inId == kViewerEditorColors[i])
            return &sViewer.mEditor[i];
        if (inId == kViewerGraphicColors[i])
            return &sViewer.mTraces[1][i];
        if (inId == kViewerPrintingColors[i])
            return &sViewer.mTraces[0][i];
    }
    if (inId == kViewerGraphicBackground)
        return &sViewer.mBackground[1];
    if (inId == kViewerPrintingBackground)
        return &sViewer.mBackground[0];
    return nullptr;
}

// The stored height may be negative, but the sample wants its magnitude: -13 and 13 both give 13.
// The face name comes from inFont, so inFont should live as long as the result is used.
T_FontSpec viewer_FontSpec(const T_LogicalFont &inFont) {
    return {inFont.mFaceName, inFont.mHeight < 0 ? -inFont.mHeight : inFont.mHeight, inFont.mWeight,
            inFont.mItalic};
}

// Needed after the working colours are replaced as a whole, because viewer_DrawColor reads them
// only when a button is drawn.
void viewer_RepaintColors(void *inDialog) {
    for (int i = 0; i < 7; i++) {
        dialog_RepaintItem(inDialog, kViewerEditorColors[i]);
        dialog_RepaintItem(inDialog, kViewerGraphicColors[i]);
        dialog_RepaintItem(inDialog, kViewerPrintingColors[i]);
    }
    dialog_RepaintItem(inDialog, kViewerGraphicBackground);
    dialog_RepaintItem(inDialog, kViewerPrintingBackground);
}

// The editor colours follow their check box, "Save traces" the pattern update's.
void viewer_EnableDependents(void *inDialog) {
    // Read from the check box and not from the preferences, so an unsaved click takes effect at
    // once. The check boxes must therefore be set before this function is called.
    int16_t coloring = dialog_IsChecked(inDialog, kViewerColoring);
    for (int32_t id : kViewerEditorColors)
        dialog_EnableItem(inDialog, id, coloring);
    dialog_EnableItem(inDialog, kViewerSaveTraces,
                      dialog_IsChecked(inDialog, kViewerUpdatePattern));
}

void viewer_Fill(void *inDialog, int16_t inDefaultsOnly) {
    T_WaitCursor wait;
    for (int16_t i = 0; i < 16; i++)
        sViewer.mCustom[i] = prefs_GetCustomColor(i, inDefaultsOnly);
    dialog_SetCheck(inDialog, kViewerColoring, KORVA_GetViewerEditorColoring(inDefaultsOnly));
    for (int16_t i = 0; i < 7; i++)
        sViewer.mEditor[i] = prefs_GetEditorColor(i, inDefaultsOnly);
    // The samples get their fonts from the working copies, so sample and stored value cannot
    // differ after a fill.
    sViewer.mTextFont = prefs_GetTextFont(inDefaultsOnly);
    dialog_SetItemFont(inDialog, kViewerTextFontSample, viewer_FontSpec(sViewer.mTextFont));
    // Here screen is 0 for printing and 1 for graphic, and the same value indexes the working
    // arrays and selects the preference.
    for (int16_t screen = 0; screen < 2; screen++) {
        sViewer.mBackground[screen] = prefs_GetBackgroundColor(screen, inDefaultsOnly);
        for (int16_t i = 0; i < 7; i++)
            sViewer.mTraces[screen][i] = prefs_GetTraceColor(i, screen, inDefaultsOnly);
    }
    sViewer.mGraphicFont = prefs_GetGraphicFont(inDefaultsOnly);
    dialog_SetItemFont(inDialog, kViewerGraphicFontSample, viewer_FontSpec(sViewer.mGraphicFont));
    // The getters stand in the order of kViewerEditorFlags. The setters in viewer_Store repeat
    // that order, so a new flag has to go into the same place in all three.
    int16_t (*const flags[5])(int16_t) = {
        KORVA_GetViewerEditorWhiteSpaces, KORVA_GetViewerEditorEndOfLines,
        KORVA_GetViewerEditorIndentationGuides, KORVA_GetViewerEditorLineNumbers,
        KORVA_GetViewerEditorSelectionMargin};
    for (int i = 0; i < 5; i++)
        dialog_SetCheck(inDialog, kViewerEditorFlags[i], flags[i](inDefaultsOnly));
    dialog_SetCheck(inDialog, kViewerConfirmQuit, KORVA_GetViewerConfirmQuit(inDefaultsOnly));
    dialog_SetCheck(inDialog, kViewerRememberPosition,
                    KORVA_GetViewerRememberWindowPosition(inDefaultsOnly));
    dialog_SetCheck(inDialog, kViewerUpdatePattern, KORVA_GetViewerUpdatePattern(inDefaultsOnly));
    dialog_SetCheck(inDialog, kViewerSaveTraces,
                    KORVA_GetViewerSaveTracesOnCloseAll(inDefaultsOnly));
    // What the viewer does now, also on Defaults.
    dialog_SetCheck(inDialog, kViewerInMemory,
                    (gResultLists.mFlags & OUTPUT_STREAMS_IN_MEMORY) != 0);
    // These two come last: the buttons are drawn from the colours loaded above, and the dependents
    // are enabled from the check boxes set above.
    viewer_RepaintColors(inDialog);
    viewer_EnableDependents(inDialog);
}

// A flat button frame with the colour inside it; a disabled button shows no colour.
int16_t viewer_DrawColor(void *, int32_t inId, const T_DrawItem &inItem) {
    // Returning 0 tells the caller that the item is not a colour button and was not drawn here.
    T_Color *color = viewer_ColorOf(inId);
    if (color == nullptr)
        return 0;
    void *canvas = inItem.mCanvas;
    const uint32_t face = 0xD4D0C8;
    platform_FillRect(canvas, T_Rect{0, 0, inItem.mWidth, inItem.mHeight}, face);
    platform_SetPen(canvas, (inItem.mState & kDrawPressed) != 0 ? 0x404040 : 0x808080, 1, 0);
    platform_SetBrush(canvas, kNoColor);
    platform_DrawRectangle(canvas, 0, 0, inItem.mWidth, inItem.mHeight);
    // The colour field keeps 4 units from each edge, so a button 40 wide is filled from 4 to 36.
    // The focus frame, drawn at 2, fits between this field and the outer frame.
    const int32_t inset = 4;
    bool enabled = (inItem.mState & kDrawDisabled) == 0;
    platform_SetPen(canvas, enabled ? 0x000000 : 0xA0A0A0, 1, 0);
    platform_SetBrush(canvas, enabled ? *color : face);
    platform_DrawRectangle(canvas, inset, inset, inItem.mWidth - inset, inItem.mHeight - inset);
    if ((inItem.mState & kDrawFocus) != 0) {
        platform_SetPen(canvas, 0x000000, 1, 1);
        platform_SetBrush(canvas, kNoColor);
        platform_DrawRectangle(canvas, 2, 2, inItem.mWidth - 2, inItem.mHeight - 2);
    }
    return 1;
}

int16_t viewer_Init(void *inDialog) {
    // Set before the fill, whose last steps ask for the colour buttons to be repainted.
    dialog_SetDrawItemCallback(inDialog, viewer_DrawColor);
    viewer_Fill(inDialog, 0);
    return 1;
}

// The font chooser on a working font; the sample shows what was chosen.
void viewer_ChooseFont(void *inDialog, T_LogicalFont &ioFont, int32_t inSample) {
    // The chooser works on a copy, so a cancelled choice leaves both the working font and the
    // sample as they were.
    T_FontChoice choice = {};
    snprintf(choice.mFamily, sizeof choice.mFamily, "%s", ioFont.mFaceName);
    choice.mHeight = ioFont.mHeight < 0 ? -ioFont.mHeight : ioFont.mHeight;
    choice.mWeight = ioFont.mWeight;
    choice.mItalic = ioFont.mItalic;
    if (!platform_ChooseFont(choice))
        return;
    // The stored face name keeps the platform font record's 31 characters.
    snprintf(ioFont.mFaceName, sizeof ioFont.mFaceName, "%.*s",
             static_cast<int>(sizeof ioFont.mFaceName - 1), choice.mFamily);
    // The magnitude from the chooser goes back as a negative height: a choice of 13 is kept as
    // -13, which viewer_FontSpec turns into 13 again for the sample.
    ioFont.mHeight = -choice.mHeight;
    ioFont.mWeight = choice.mWeight;
    ioFont.mItalic = static_cast<uint8_t>(choice.mItalic != 0);
    dialog_SetItemFont(inDialog, inSample, viewer_FontSpec(ioFont));
}

// Called only on OK. It writes the working state and the check boxes to the preferences, and after
// that rebuilds the drawing resources.
void viewer_Store(void *inDialog) {
    for (int16_t i = 0; i < 16; i++)
        prefs_SetCustomColor(i, sViewer.mCustom[i]);
    KORVA_SetViewerEditorColoring(dialog_IsChecked(inDialog, kViewerColoring));
    for (int16_t i = 0; i < 7; i++)
        prefs_SetEditorColor(i, sViewer.mEditor[i]);
    prefs_SetTextFont(sViewer.mTextFont);
    prefs_SetBackgroundColor(1, sViewer.mBackground[1]);
    prefs_SetBackgroundColor(0, sViewer.mBackground[0]);
    for (int16_t i = 0; i < 7; i++) {
        prefs_SetTraceColor(i, 1, sViewer.mTraces[1][i]);
        prefs_SetTraceColor(i, 0, sViewer.mTraces[0][i]);
    }
    prefs_SetGraphicFont(sViewer.mGraphicFont);
    int16_t (*const flags[5])(int16_t) = {
        KORVA_SetViewerEditorWhiteSpaces, KORVA_SetViewerEditorEndOfLines,
        KORVA_SetViewerEditorIndentationGuides, KORVA_SetViewerEditorLineNumbers,
        KORVA_SetViewerEditorSelectionMargin};
    for (int i = 0; i < 5; i++)
        flags[i](dialog_IsChecked(inDialog, kViewerEditorFlags[i]));
    KORVA_SetViewerConfirmQuit(dialog_IsChecked(inDialog, kViewerConfirmQuit));
    KORVA_SetViewerRememberWindowPosition(dialog_IsChecked(inDialog, kViewerRememberPosition));
    KORVA_SetViewerUpdatePattern(dialog_IsChecked(inDialog, kViewerUpdatePattern));
    // The box is stored as it reads, even if it is disabled because the pattern update is off.
    KORVA_SetViewerSaveTracesOnCloseAll(dialog_IsChecked(inDialog, kViewerSaveTraces));
    // This setting goes to two places: the flag bit changes what the running program does, and the
    // preference keeps the choice. Only this one bit is touched; the other flags keep their
    // values.
    int16_t inMemory = dialog_IsChecked(inDialog, kViewerInMemory);
    if (inMemory)
        gResultLists.mFlags |= OUTPUT_STREAMS_IN_MEMORY;
    else
        gResultLists.mFlags &= ~OUTPUT_STREAMS_IN_MEMORY;
    prefs_SetWaveformsInMemory(inMemory);
    // New pens, brushes and fonts, and every analysis window painted with them.
    viewer_CreateGdiObjects();
    viewer_CreateFonts();
}

int16_t viewer_Command(void *inDialog, int32_t *ioId, int32_t) {
    int32_t id = *ioId;
    // Colour buttons are tested before the switch because their ids sit in tables. The working
    // colour changes only when the chooser reports success.
    if (T_Color *color = viewer_ColorOf(id)) {
        uint32_t chosen = *color;
        if (platform_ChooseColor(*color, sViewer.mCustom, chosen))
            *color = chosen;
        dialog_RepaintItem(inDialog, id);
        return 1;
    }
    switch (id) {
    case kViewerColoring:
    case kViewerUpdatePattern:
        viewer_EnableDependents(inDialog);
        return 1;
    case kViewerTextFontButton:
        viewer_ChooseFont(inDialog, sViewer.mTextFont, kViewerTextFontSample);
        return 1;
    case kViewerGraphicFontButton:
        viewer_ChooseFont(inDialog, sViewer.mGraphicFont, kViewerGraphicFontSample);
        return 1;
    case kPrefsDefaults:
        viewer_Fill(inDialog, 1);
        return 1;
    // Id 1 is OK and id 2 is Cancel. Both return 0, but only OK stores first; any other id returns
    // 1 and leaves the dialog open.
    case 1:
        viewer_Store(inDialog);
        return 0;
    default:
        return id != 2;
    }
}

// ---- Kernel preferences ----

// The usable tool chains: description (as listed) and name.
std::vector<std::pair<std::string, std::string>> sChains;
// The result of the latest kernel_CheckChain. It is kept so that an edit of the separator can
// update OK without running the release command again.
bool sReleaseOk = false;

std::string kernel_CompilationFile() {
    return platform_JoinPath(KORVA_GetEtcDir(), "compilation.ini");
}

// The chain of the selected entry, empty when none is.
std::string kernel_SelectedChain(void *inDialog) {
    char description[256];
    dialog_GetItemText(inDialog, kKernelCompiler, description, sizeof description);
    for (const auto &[text, name] : sChains)
        if (text == description)
            return name;
    return "";
}

// OK needs two things at once: a chain whose release check succeeded, and a separator field that
// reads back as exactly one character. The buffer is larger than that, so that a longer text can
// be told apart.
void kernel_EnableOk(void *inDialog) {
    char separator[8];
    dialog_EnableItem(inDialog, 1,
                      sReleaseOk && dialog_GetItemText(inDialog, kKernelSeparator, separator,
                                                       sizeof separator) == 1);
}

// The chain's page, its release for the directory, and whether OK may store them.
int16_t kernel_CheckChain(void *inDialog, const char *inDirectory) {
    std::string chain = kernel_SelectedChain(inDialog);
    std::string file = kernel_CompilationFile();
    char url[1024] = "";
    // The section is named after the chain. A chain without a url entry leaves the string empty,
    // and the link is then disabled below.
    platform_GetProfileString(chain.c_str(), "url", "", url, sizeof url, file.c_str());
    // The link is updated if it already exists and made otherwise, since this function runs many
    // times in the life of one dialog.
    if (!frame_SetHyperlink(inDialog, kKernelCompilerLink, url))
        frame_MakeHyperlink(inDialog, kKernelCompilerLink, url);
    dialog_EnableItem(inDialog, kKernelCompilerLink, url[0] != '\0' && KORVA_OpenHTML(nullptr, 0));
    std::string release;
    // The release command runs with the chain's own variables for that directory.
    compiler_SetEnvironment(chain.c_str(), inDirectory);
    sReleaseOk = compiler_CheckRelease(chain.c_str(), inDirectory, release, RELEASE_RUN) != 0;
    // Drops the chain's variables again as soon as the check is done, so a chain that is merely
    // being looked at does not stay in the environment.
    compiler_SetEnvironment(nullptr);
    dialog_SetItemText(inDialog, kKernelRelease, release.c_str());
    kernel_EnableOk(inDialog);
    return sReleaseOk;
}

// A directory is stored for each chain by name, so selecting another chain brings up that chain's
// own directory. It is shown first and then checked.
void kernel_CheckStoredDirectory(void *inDialog) {
    std::string chain = kernel_SelectedChain(inDialog);
    char directory[1024] = "";
    KORVA_GetKernelCompilerDirectory(chain.c_str(), directory, sizeof directory);
    dialog_SetItemText(inDialog, kKernelDirectory, directory);
    kernel_CheckChain(inDialog, directory);
}

void kernel_Fill(void *inDialog, int16_t inDefaultsOnly) {
    T_WaitCursor wait;
    // The low byte becomes a text of one character: 46 gives ".". A value of 0 gives an empty
    // field, which does not satisfy kernel_EnableOk.
    char separator[2] = {static_cast<char>(KORVA_GetKernelHierarchySeparator(inDefaultsOnly)),
                         '\0'};
    // The separator has to be in its field before kernel_CheckStoredDirectory runs below, because
    // that ends in kernel_EnableOk, which reads the field.
    dialog_SetItemText(inDialog, kKernelSeparator, separator);
    dialog_SetCheck(inDialog, kKernelCpuTimes, KORVA_GetKernelCpuTimes(inDefaultsOnly));
    char chain[10];
    KORVA_GetKernelCompiler(chain, sizeof chain, inDefaultsOnly);
    // The preferred chain is found by name, then its entry by text, so the position in sChains
    // need not match the position in the list. If the chain is not among the usable ones, the
    // selection is left alone.
    for (size_t i = 0; i < sChains.size(); i++)
        if (sChains[i].second == chain)
            for (int32_t entry = 0; entry < dialog_ListGetCount(inDialog, kKernelCompiler);
                 entry++) {
                char text[256];
                if (dialog_ListGetString(inDialog, kKernelCompiler, entry, text, sizeof text) &&
                    sChains[i].first == text)
                    dialog_ListSetSelection(inDialog, kKernelCompiler, entry);
            }
    kernel_CheckStoredDirectory(inDialog);
    dialog_SetCheck(inDialog, kKernelVerbose, KORVA_GetKernelCompilerVerbose(inDefaultsOnly));
    int16_t optimization = KORVA_GetKernelCompilerOptimize(inDefaultsOnly);
    // Checks the one box whose index equals the mode: 2 checks the third and clears the first two.
    // A value outside 0 to 2 clears all three.
    for (int16_t mode = 0; mode < 3; mode++)
        dialog_SetCheck(inDialog, kKernelOptimization[mode], optimization == mode);
}

int16_t kernel_Init(void *inDialog) {
    dialog_RegisterListBox(inDialog, kKernelCompiler);
    // Emptied first, because the vector outlives the dialog and would otherwise collect the chains
    // again each time it opens.
    sChains.clear();
    std::string file = kernel_CompilationFile();
    T_IniEntries compilers;
    platform_ReadProfileSection("compilers", file.c_str(), compilers);
    // An entry of the section has the chain's name as key and its platform as value. Only chains
    // for Linux are offered, whatever the case of the word, and a chain without a description is
    // listed under its name.
    for (const auto &[name, platform] : compilers) {
        if (strcasecmp(platform.c_str(), "linux") != 0)
            continue;
        char description[256];
        platform_GetProfileString(name.c_str(), "description", name.c_str(), description,
                                  sizeof description, file.c_str());
        sChains.emplace_back(description, name);
        dialog_ListAddString(inDialog, kKernelCompiler, description);
    }
    // The fill selects an entry of the list, so the list and sChains must be complete by now.
    kernel_Fill(inDialog, 0);
    return 1;
}

// The library list is released before any setting changes, and the user libraries are preprocessed
// only after the new chain, directory, options and environment are in place. Keep this order. The
// caller has already checked the chain and directory.
void kernel_Store(void *inDialog) {
    catalog_FreeLibraryList();
    char separator[8];
    dialog_GetItemText(inDialog, kKernelSeparator, separator, sizeof separator);
    KORVA_SetKernelHierarchySeparator(separator[0]);
    KORVA_SetKernelCpuTimes(dialog_IsChecked(inDialog, kKernelCpuTimes));
    std::string chain = kernel_SelectedChain(inDialog);
    char directory[1024];
    dialog_GetItemText(inDialog, kKernelDirectory, directory, sizeof directory);
    KORVA_SetKernelCompiler(chain.c_str());
    KORVA_SetKernelCompilerDirectory(chain.c_str(), directory);
    KORVA_SetKernelCompilerVerbose(dialog_IsChecked(inDialog, kKernelVerbose));
    // If no box is checked, the stored mode stays as it was.
    for (int16_t mode = 0; mode < 3; mode++)
        if (dialog_IsChecked(inDialog, kKernelOptimization[mode]))
            KORVA_SetKernelCompilerOptimize(mode);
    compiler_SetEnvironment(nullptr);
    catalog_PreprocessUserLibraries();
}

int16_t kernel_Command(void *inDialog, int32_t *ioId, int32_t inCode) {
    char directory[1024];
    switch (*ioId) {
    case kKernelSeparator:
        kernel_EnableOk(inDialog);
        return 1;
    // Only a real selection loads the stored directory; other notifications of the list are
    // ignored, so they cannot overwrite a directory being typed.
    case kKernelCompiler:
        if (inCode == kNotifySelect)
            kernel_CheckStoredDirectory(inDialog);
        return 1;
    case kKernelDirectory:
        // Each change of the text runs the whole check, release command included, so the shown
        // release and the state of OK follow the typing.
        if (inCode == kNotifyChange) {
            dialog_GetItemText(inDialog, kKernelDirectory, directory, sizeof directory);
            kernel_CheckChain(inDialog, directory);
        }
        return 1;
    case kKernelBrowse:
        dialog_GetItemText(inDialog, kKernelDirectory, directory, sizeof directory);
        // The same buffer carries the current directory in and the chosen one out. If the user
        // cancels, the field is not touched and no check runs.
        if (frame_ChooseFolder(directory, 0)) {
            dialog_SetItemText(inDialog, kKernelDirectory, directory);
            kernel_CheckChain(inDialog, directory);
        }
        return 1;
    case kPrefsDefaults:
        kernel_Fill(inDialog, 1);
        return 1;
    case 1:
        // The directory as typed must still hold the chain.
        dialog_GetItemText(inDialog, kKernelDirectory, directory, sizeof directory);
        // On failure the dialog stays open with nothing stored, and kernel_CheckChain has already
        // disabled OK.
        if (!kernel_CheckChain(inDialog, directory))
            return 1;
        kernel_Store(inDialog);
        return 0;
    default:
        return *ioId != 2;
    }
}

// ---- Spice preferences ----

constexpr const char *kFlavorNames[] = {"Eldo", "HSpice", "PSpice", "KORVA"};

// The dialect's check boxes as the preferences give them for dialect inFlavor (1 to 4).
void spice_FillChecks(void *inDialog, int16_t inFlavor, int16_t inDefaultsOnly) {
    // Only this box and the dollar box are asked for by dialect. The warning and report boxes have
    // one value for all dialects.
    dialog_SetCheck(inDialog, kSpiceImplicitParams,
                    KORVA_GetSpiceImplicitSubcircuitParam(inDefaultsOnly, inFlavor));
    dialog_SetCheck(inDialog, kSpiceDollar,
                    KORVA_GetSpiceDollarIdentifiers(inDefaultsOnly, inFlavor));
    dialog_SetCheck(inDialog, kSpiceWarnModelParam,
                    KORVA_GetSpiceWarningModelParam(inDefaultsOnly));
    dialog_SetCheck(inDialog, kSpiceWarnGeometry,
                    KORVA_GetSpiceWarningDeviceGeometry(inDefaultsOnly));
    dialog_SetCheck(inDialog, kSpiceWarnShorted,
                    KORVA_GetSpiceWarningDeviceShorted(inDefaultsOnly));
    dialog_SetCheck(inDialog, kSpiceWarnDeviceParam,
                    KORVA_GetSpiceWarningDeviceParam(inDefaultsOnly));
    dialog_SetCheck(inDialog, kSpiceReportParams, KORVA_GetSpiceReportParams(inDefaultsOnly));
    dialog_SetCheck(inDialog, kSpiceReportHierarchical,
                    KORVA_GetSpiceReportHierarchicalParams(inDefaultsOnly));
    // Depends on the box set just above, so it has to follow it.
    dialog_EnableItem(inDialog, kSpiceReportHierarchical,
                      dialog_IsChecked(inDialog, kSpiceReportParams));
}

void spice_Fill(void *inDialog, int16_t inFlavor, int16_t inDefaultsOnly) {
    T_WaitCursor wait;
    // Codes count from 1 and list entries from 0, so code 2, HSpice, selects entry 1. This relies
    // on the list keeping the order of kFlavorNames.
    dialog_ListSetSelection(inDialog, kSpiceFlavor, inFlavor - 1);
    spice_FillChecks(inDialog, inFlavor, inDefaultsOnly);
}

// The code of the selected dialect; a text that is none of them counts as KORVA's own.
int16_t spice_SelectedFlavor(void *inDialog) {
    char text[32];
    // Maps the text back to its code, position plus one: "PSpice" is at index 2 and gives 3. The
    // order of kFlavorNames therefore fixes the codes.
    dialog_GetItemText(inDialog, kSpiceFlavor, text, sizeof text);
    for (int16_t i = 0; i < 4; i++)
        if (strcmp(text, kFlavorNames[i]) == 0)
            return static_cast<int16_t>(i + 1);
    return 4;
}

int16_t spice_Init(void *inDialog) {
    dialog_RegisterListBox(inDialog, kSpiceFlavor);
    // The entries are added before spice_Fill, which selects one of them.
    for (const char *name : kFlavorNames)
        dialog_ListAddString(inDialog, kSpiceFlavor, name);
    spice_Fill(inDialog, KORVA_GetSpiceFlavor(0), 0);
    return 1;
}

int16_t spice_Command(void *inDialog, int32_t *ioId, int32_t inCode) {
    switch (*ioId) {
    case kSpiceFlavor:
        // Each box shows the new dialect's default.
        if (inCode == kNotifySelect)
            spice_FillChecks(inDialog, spice_SelectedFlavor(inDialog), 1);
        return 1;
    case kSpiceReportParams:
        dialog_EnableItem(inDialog, kSpiceReportHierarchical,
                          dialog_IsChecked(inDialog, kSpiceReportParams));
        return 1;
    case kPrefsDefaults:
        // The default dialect is selected too, and the boxes are filled for that dialect and not
        // for the one shown before.
        spice_Fill(inDialog, KORVA_GetSpiceFlavor(1), 1);
        return 1;
    case 1:
        // The dialect is stored first; the setters after it take no dialect argument, although two
        // of these preferences are read by dialect.
        KORVA_SetSpiceFlavor(spice_SelectedFlavor(inDialog));
        KORVA_SetSpiceImplicitSubcircuitParam(dialog_IsChecked(inDialog, kSpiceImplicitParams));
        KORVA_SetSpiceDollarIdentifiers(dialog_IsChecked(inDialog, kSpiceDollar));
        KORVA_SetSpiceWarningModelParam(dialog_IsChecked(inDialog, kSpiceWarnModelParam));
        KORVA_SetSpiceWarningDeviceGeometry(dialog_IsChecked(inDialog, kSpiceWarnGeometry));
        KORVA_SetSpiceWarningDeviceShorted(dialog_IsChecked(inDialog, kSpiceWarnShorted));
        KORVA_SetSpiceWarningDeviceParam(dialog_IsChecked(inDialog, kSpiceWarnDeviceParam));
        KORVA_SetSpiceReportParams(dialog_IsChecked(inDialog, kSpiceReportParams));
        // Stored as the box reads, even while it is disabled because the parameter report is off.
        KORVA_SetSpiceReportHierarchicalParams(
            dialog_IsChecked(inDialog, kSpiceReportHierarchical));
        return 0;
    default:
        return *ioId != 2;
    }
}

} // namespace

// The dialog is modal, so the single working copy in sViewer serves one dialog at a time.
void prefs_RunViewerDialog() {
    dialog_RunModal(kViewerPrefsDialog, viewer_Init, viewer_Command, dialog_NoClose, 1);
}

void prefs_RunKernelDialog() {
    dialog_RunModal(kKernelPrefsDialog, kernel_Init, kernel_Command, dialog_NoClose, 1);
}

void prefs_RunSpiceDialog() {
    dialog_RunModal(kSpicePrefsDialog, spice_Init, spice_Command, dialog_NoClose, 1);
}
