// The three preference dialogs answered by scripts: what they show, what Defaults shows, and
// that only OK stores.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dialog_script.h"
#include "kernel/shell/dialogres.h"
#include "kernel/core/preferences.h"
#include "kernel/shell/prefsdialogs.h"
#include "korva/preferences.h"
#include "korva/settings.h"
#include "support/recording_canvas.h"

namespace {

using SpicePreferences = ShellDialogs;

TEST_F(SpicePreferences, DefaultsShowTheInstallationsDialectAndOnlyOkStores) {
    // The installation names ELDO while the user's own setting becomes 2, shown as HSpice, so the
    // first text read in the dialog tells which of the two it opened with.
    writeEtc("defaults.ini", "[Spice]\nFlavor=ELDO\nDollarIdentifiers=yes\n");
    KORVA_SetSpiceFlavor(2);
    // Read after the flavor is set, so that a difference found later can only come from the
    // dialog.
    std::string before = readFile(mConfig / "registry.ini");
    {
        // One static slot holds the script and the destructor empties it, so each script lives in
        // its own block and is gone before the next is made.
        DialogScript script([&](int32_t inResource, void *inDialog) {
            EXPECT_EQ(inResource, kSpicePrefsDialog);
            EXPECT_EQ(text(inDialog, kSpiceFlavor), "HSpice");
            EXPECT_EQ(dialog_IsChecked(inDialog, kSpiceImplicitParams), 1) << "HSPICE's own";
            click(inDialog, kPrefsDefaults);
            EXPECT_EQ(text(inDialog, kSpiceFlavor), "Eldo");
            // DollarIdentifiers=yes in defaults.ini does not win here: the box follows the dialect
            // that Defaults selected.
            EXPECT_EQ(dialog_IsChecked(inDialog, kSpiceDollar), 0) << "ELDO reads '$' as comment";
            // Cancel, as the script leaves the dialog open.
        });
        prefs_RunSpiceDialog();
    }
    EXPECT_EQ(readFile(mConfig / "registry.ini"), before);

    // Another dialect shows its defaults at once; unchecking the top-level parameters greys
    // the hierarchical ones; OK stores.
    {
        DialogScript script([&](int32_t, void *inDialog) {
            dialog_ListSetSelection(inDialog, kSpiceFlavor, 2);
            // Setting the selection from the script does not stand for the user's choice, so the
            // notification that the window layer would send is sent by hand.
            dialog_Command(inDialog, kSpiceFlavor, kNotifySelect);
            EXPECT_EQ(dialog_IsChecked(inDialog, kSpiceDollar), 1) << "PSPICE's own";
            dialog_SetCheck(inDialog, kSpiceReportParams, 0);
            // The box already has its new state from the line above. The click only reports it and
            // does not toggle it back.
            click(inDialog, kSpiceReportParams);
            EXPECT_EQ(dialog_IsItemEnabled(inDialog, kSpiceReportHierarchical), 0);
            click(inDialog, 1);
        });
        prefs_RunSpiceDialog();
    }
    // The list counts from 0 and the stored flavor from 1, so the entry at index 2 is read back as
    // 3.
    EXPECT_EQ(KORVA_GetSpiceFlavor(0), 3);
    // The script never touched this box: OK stores what the dialect put there as well as what the
    // user changed.
    EXPECT_EQ(KORVA_GetSpiceDollarIdentifiers(0, 0), 1);
    EXPECT_EQ(KORVA_GetSpiceReportParams(0), 0);
}

// The first line the tool chain's release command prints.
std::string releaseOfGcc() {
    // This is the same command as the release entry in compilation.ini below, so the expected text
    // follows whichever gcc the machine has.
    FILE *pipe = popen("gcc -dumpfullversion", "r");
    char line[256] = "";
    // The null test comes first so that fgets never sees a missing pipe. Either failure leaves an
    // empty string.
    if (pipe == nullptr || fgets(line, sizeof line, pipe) == nullptr)
        line[0] = '\0';
    if (pipe != nullptr)
        pclose(pipe);
    std::string release = line;
    // With no newline in the line, find gives npos and substr keeps all of it.
    return release.substr(0, release.find('\n'));
}

using KernelPreferences = ShellDialogs;

TEST_F(KernelPreferences, OkWaitsForAToolChainThatAnswersAndStoresItsDirectory) {
    // "other" belongs to another platform and must not be listed. "spare" has no description, so
    // it appears under its key, and no release command, so it can never be confirmed.
    writeEtc("compilation.ini", "[compilers]\ngcc=linux\nother=win32\nspare=linux\n"
                                "[gcc]\ndescription=GNU C/C++ compiler\nrelease=gcc "
                                "-dumpfullversion\nroot=/usr\n[spare]\nroot=/usr\n");
    ScratchDir home;
    std::string missing = home / "missing";
    std::vector<std::string> chains;
    {
        DialogScript script([&](int32_t, void *inDialog) {
            for (int32_t i = 0; i < dialog_ListGetCount(inDialog, kKernelCompiler); i++) {
                char entry[64];
                dialog_ListGetString(inDialog, kKernelCompiler, i, entry, sizeof entry);
                chains.push_back(entry);
            }
            EXPECT_EQ(text(inDialog, kKernelCompiler), "GNU C/C++ compiler");
            EXPECT_EQ(text(inDialog, kKernelDirectory), "/usr");
            EXPECT_EQ(text(inDialog, kKernelRelease), releaseOfGcc());
            EXPECT_EQ(dialog_IsItemEnabled(inDialog, 1), 1);
            // A directory that does not exist, then one that is a file.
            dialog_SetItemText(inDialog, kKernelDirectory, missing.c_str());
            // Each change of text is followed by its notification, which is what makes the dialog
            // check the directory again.
            dialog_Command(inDialog, kKernelDirectory, kNotifyChange);
            EXPECT_EQ(text(inDialog, kKernelRelease), "compiler directory does not exist");
            EXPECT_EQ(dialog_IsItemEnabled(inDialog, 1), 0);
            // The path in the dialog stays the same while an empty file appears there, so the
            // repeated notification has to look at the disk anew rather than keep the earlier
            // verdict.
            writeFile(missing, "");
            dialog_Command(inDialog, kKernelDirectory, kNotifyChange);
            EXPECT_EQ(text(inDialog, kKernelRelease), "compiler directory is not a directory");
            // A click sent to OK while the directory is refused must leave the dialog open, as the
            // steps after it go on using its controls.
            click(inDialog, 1);
            // A chain without a release command cannot be confirmed.
            dialog_ListSetSelection(inDialog, kKernelCompiler, 1);
            dialog_Command(inDialog, kKernelCompiler, kNotifySelect);
            EXPECT_EQ(text(inDialog, kKernelRelease), "unable to obtain release information");
            dialog_ListSetSelection(inDialog, kKernelCompiler, 0);
            dialog_Command(inDialog, kKernelCompiler, kNotifySelect);
            // This directory holds nothing but the empty file written above and is still accepted:
            // it has to exist, while the release comes from the command.
            dialog_SetItemText(inDialog, kKernelDirectory, home.path().c_str());
            dialog_Command(inDialog, kKernelDirectory, kNotifyChange);
            // The separator must be one character.
            dialog_SetItemText(inDialog, kKernelSeparator, "");
            dialog_Command(inDialog, kKernelSeparator, kNotifyChange);
            // The separator alone can hold OK back, even with a directory and a release that are
            // both in order.
            EXPECT_EQ(dialog_IsItemEnabled(inDialog, 1), 0);
            dialog_SetItemText(inDialog, kKernelSeparator, "/");
            dialog_Command(inDialog, kKernelSeparator, kNotifyChange);
            // The choices exclude one another, and the index in the array is the level stored:
            // choice 2 is read back as 2 after OK.
            dialog_SetCheck(inDialog, kKernelOptimization[2], 1);
            click(inDialog, kKernelOptimization[2]);
            EXPECT_EQ(dialog_IsChecked(inDialog, kKernelOptimization[0]), 0);
            click(inDialog, 1);
        });
        prefs_RunKernelDialog();
    }
    EXPECT_EQ(chains, (std::vector<std::string>{"GNU C/C++ compiler", "spare"}))
        << "the chains listed for this platform, in order of their descriptions";
    char directory[1024];
    // The directory is kept under the section's key, "gcc", not under the description that the
    // list shows.
    KORVA_GetKernelCompilerDirectory("gcc", directory, sizeof directory);
    EXPECT_EQ(std::string(directory), home.path());
    EXPECT_EQ(KORVA_GetKernelCompilerOptimize(0), 2);
    EXPECT_EQ(KORVA_GetKernelHierarchySeparator(0), '/');
}

using ViewerPreferences = ShellDialogs;

TEST_F(ViewerPreferences, AChosenColourIsStoredOnOkAndNotOnCancel) {
    writeEtc("defaults.ini", "[Viewer/Environment]\nUpdatePattern=yes\n");
    RecordingWindowLayer layer;
    layer.mTable.mChooseColor = [](uint32_t, uint32_t *ioCustom, uint32_t *outColor) {
        // The chooser changes the custom colours in place, so the dialog has to hold back this
        // slot too until OK.
        ioCustom[3] = 0x123456;
        *outColor = 0x0000FF; // red
        return 1;
    };
    // Cancel (2) runs before OK (1): once OK has stored its values, the checks for a cancelled
    // dialog could no longer find the untouched ones.
    for (int32_t ending : {2, 1}) {
        DialogScript script([&](int32_t, void *inDialog) {
            click(inDialog, kViewerGraphicColors[1]);
            // The pattern update's box decides whether traces are saved on closing.
            dialog_SetCheck(inDialog, kViewerUpdatePattern, 0);
            click(inDialog, kViewerUpdatePattern);
            EXPECT_EQ(dialog_IsItemEnabled(inDialog, kViewerSaveTraces), 0);
            click(inDialog, ending);
        });
        prefs_RunViewerDialog();
        // After Cancel the colour read with a last argument of 0 must equal the one read with 1.
        // After OK it is the red from the chooser.
        EXPECT_EQ(prefs_GetTraceColor(1, 1, 0),
                  ending == 1 ? 0x0000FFu : prefs_GetTraceColor(1, 1, 1));
        EXPECT_EQ(prefs_GetCustomColor(3, 0), ending == 1 ? 0x123456u : 0u);
        // After Cancel nothing of the user's is stored, so the yes in defaults.ini still answers
        // with 1.
        EXPECT_EQ(KORVA_GetViewerUpdatePattern(0), ending == 1 ? 0 : 1);
    }
}

} // namespace
