// The dialog resources: one table of controls per dialog, in the order the window layer lays
// them out (rows top to bottom, kLayoutSameRow to the right), and the pictures they show.
#include "kernel/shell/dialogres.h"

#include <iterator>

namespace {

// Pictures, as SVG documents.
// The product's picture: an analog waveform over a logic one, on a dark screen.
constexpr const char *kProductPicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='120' viewBox='0 0 400 120'>"
    "<rect width='400' height='120' fill='#0b1f3a'/>"
    "<path d='M0 30H400M0 60H400M0 90H400M50 0V120M100 0V120M150 0V120M200 0V120M250 0V120"
    "M300 0V120M350 0V120' stroke='#1d3a63' stroke-width='1'/>"
    "<path d='M0 55C25 5 50 5 75 55S125 105 150 55S200 5 225 55S275 105 300 55S350 5 375 55"
    "L400 80' fill='none' stroke='#37d0ff' stroke-width='3'/>"
    "<path d='M0 108H40V92H95V108H150V92H250V108H310V92H400' fill='none' stroke='#7cff6b'"
    " stroke-width='2'/></svg>";
// The same, small, for the credits.
constexpr const char *kEmblemPicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
    "<rect x='2' y='2' width='60' height='60' rx='8' fill='#0b1f3a'/>"
    "<path d='M6 30C14 6 22 6 30 30S46 54 58 30' fill='none' stroke='#37d0ff'"
    " stroke-width='4'/>"
    "<path d='M6 54H18V44H36V54H46V44H58' fill='none' stroke='#7cff6b' stroke-width='3'/></svg>";
// A lit bulb beside the tip.
constexpr const char *kTipPicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
    "<path d='M16 3A9 9 0 0 0 10 19C11 21 12 22 12 24H20C20 22 21 21 22 19A9 9 0 0 0 16 3Z'"
    " fill='#ffd83a' stroke='#8a6d00' stroke-width='1.5'/>"
    "<path d='M12 26H20M13 29H19' stroke='#555' stroke-width='2'/></svg>";

// Entries that the code never addresses carry the id -1, and several of the numbered ones here
// (1384, 1068, 105) have no name in the header. The second field is the control's id and the third
// its text, which for an icon is the number of the picture written as a string. Flags, width and
// height follow and are left out here, so they are zero. The advice texts are one literal per
// control, each followed by its own icon entry.
constexpr T_DialogControl kTimestepControls[] = {
    {kControlText, -1, "The internal time-step went smaller than the minimum value you allowed."},
    {kControlIcon, 1384, "320"},
    {kControlText, -1, "Make sure that the operating point analysis has converged."},
    {kControlIcon, 1068, "320"},
    {kControlText, 109, "Try to avoid sharp edges in the stimuli (PULSE or PWL sources)."},
    {kControlIcon, 1069, "320"},
    {kControlText, 107,
     "Try to lower the minimum timestep value (the recommended minimum is 1fs)."},
    {kControlIcon, 1070, "320"},
    {kControlText, -1,
     "Try to add a minimum capacitance for all nodes (in the directives dialog)."},
    {kControlIcon, 1072, "320"},
    {kControlText, 105, "Try a different integration method (in the transient parameters dialog)."},
    {kControlButton, 1, "OK"},
};

// The source puts two entries on a line to save space, but none of them has kLayoutSameRow, so the
// pairing says nothing about the layout. Remove and Reset both begin with R, so the access key of
// Reset is its second letter, written "R&eset". Close carries the id 2, the one the Cancel buttons
// of other dialogs have, and there is no button with the id 1. Both lists start empty and are
// reached by their ids.
constexpr T_DialogControl kCustomizeControls[] = {
    {kControlText, -1, "Toolbar buttons:"},      {kControlList, kCustomizeShown, ""},
    {kControlText, -1, "Available buttons:"},    {kControlList, kCustomizeAvailable, ""},
    {kControlButton, kCustomizeAdd, "&Add"},     {kControlButton, kCustomizeRemove, "&Remove"},
    {kControlButton, kCustomizeReset, "R&eset"}, {kControlButton, 2, "Close"},
};

// The application's icon beside the error's message.
constexpr T_DialogControl kErrorControls[] = {
    {kControlIcon, -1, "32512"},
    {kControlText, kErrorMessage, ""},
    {kControlText, kErrorDetailLabel, "in line:"},
    {kControlText, kErrorDetail, ""},
    {kControlButton, 1, "OK"},
};

// The edit field asks for a width of 320 and for stretching, while its height stays zero. Its id 3
// is also used by kJumpStart and kFindDontFind, which is no clash: an id has to be unique only
// among the controls of its own dialog.
constexpr T_DialogControl kTextStringControls[] = {
    {kControlText, -1, "Please enter annotation:"},
    {kControlEdit, kTextStringEdit, "", kLayoutStretch, 320},
    {kControlButton, 1, "OK"},
    {kControlButton, 2, "Cancel", kLayoutSameRow},
};

// Six entries make three rows, because every second one has kLayoutSameRow: start label and field,
// end label and field, then OK and Cancel. An entry inserted between a label and its field would
// take that field's place on the row, so the two must stay neighbours.
constexpr T_DialogControl kJumpControls[] = {
    {kControlText, -1, "Start display at time:"},
    {kControlEdit, kJumpStart, "", kLayoutSameRow, 120},
    {kControlText, -1, "End display at time:"},
    {kControlEdit, kJumpEnd, "", kLayoutSameRow, 120},
    {kControlButton, 1, "OK"},
    {kControlButton, 2, "Cancel", kLayoutSameRow},
};

// Same shape as the jump dialog's table: three rows of two. The fields are told apart by
// kEyeOffset and kEyePeriod alone, since both labels have the id -1.
constexpr T_DialogControl kEyeControls[] = {
    {kControlText, -1, "Offset:"}, {kControlEdit, kEyeOffset, "", kLayoutSameRow, 120},
    {kControlText, -1, "Period:"}, {kControlEdit, kEyePeriod, "", kLayoutSameRow, 120},
    {kControlButton, 1, "&Ok"},    {kControlButton, 2, "&Cancel", kLayoutSameRow},
};

// The width and height of the picture repeat the 400 by 120 in the SVG document itself, so a
// picture of another size needs both changed. There is no button in this table, so nothing in it
// can end the dialog; its entry in kDialogResources passes kDialogSplash, which no other dialog
// does. The product line is empty here and has an id through which its text can be set.
constexpr T_DialogControl kSplashControls[] = {
    {kControlPicture, kSplashPicture, kProductPicture, 0, 400, 120},
    {kControlText, kSplashProduct, ""},
    {kControlText, -1, "Mixed-signal circuit simulation: SPICE, Verilog, VHDL and their AMS forms"},
    {kControlText, -1, "Distributed by Tarsel"},
};

// The heading shares the picture's row, and the note below it has a fixed size of 420 by 110, so
// tips of different length occupy the same area. The tip itself is not in the table: the note
// starts empty and is addressed as kTipText. Next Tip has an id of its own, apart from the 1 of
// Close, so that the two answers can be told apart.
constexpr T_DialogControl kTipControls[] = {
    {kControlPicture, -1, kTipPicture, 0, 32, 32},
    {kControlText, -1, "Did you know...", kLayoutSameRow},
    {kControlNote, kTipText, "", 0, 420, 110},
    {kControlCheck, kTipShow, "&Show Tips on StartUp"},
    {kControlButton, kTipNext, "&Next Tip"},
    {kControlButton, 1, "&Close"},
};

// The pictures sit to the left of the credit.
constexpr T_DialogControl kCreditsScintillaControls[] = {
    {kControlPicture, -1, kEmblemPicture, 0, 64, 64},
    {kControlText, -1,
     "The source editor windows are built on Scintilla, a free source code editing\n"
     "component, as the wxWidgets toolkit's styled text control embeds it. Scintilla\n"
     "is distributed under its own permissive licence.",
     kLayoutSameRow},
    {kControlLink, kCreditsLink, "Go to the Scintilla Home Page"},
    {kControlButton, 1, "OK"},
};

// The credit text is broken by hand with \n, which sets its width beside the 64 by 64 emblem; a
// reworded text needs its breaks placed again. The link entry holds the words to show and no
// address, and its id kCreditsLink is the same in the four credits dialogs, so the code that
// follows the link has to go by the dialog's number.
constexpr T_DialogControl kCreditsTclControls[] = {
    {kControlPicture, -1, kEmblemPicture, 0, 64, 64},
    {kControlText, -1,
     "The start-up script, the hooks and the command words run in Tcl, the Tool\n"
     "Command Language, a free scripting language and library distributed under a\n"
     "BSD-style licence.",
     kLayoutSameRow},
    {kControlLink, kCreditsLink, "Go to the Tcl Home Page"},
    {kControlButton, 1, "OK"},
};

// Two lines of text stand beside the emblem here, one less than in the Scintilla and Tcl credits.
// The link comes without kLayoutSameRow and therefore starts a new row under the picture.
constexpr T_DialogControl kCreditsModelsControls[] = {
    {kControlPicture, -1, kEmblemPicture, 0, 64, 64},
    {kControlText, -1,
     "The compact MOS models follow the BSIM3 and BSIM4 formulations of the BSIM\n"
     "group of the University of California, Berkeley.",
     kLayoutSameRow},
    {kControlLink, kCreditsLink, "Go to the BSIM Home Page"},
    {kControlButton, 1, "OK"},
};

// Built like the other credits, with the shared emblem, link id and OK button. Only the texts
// differ, so a change to the common arrangement has to be made in all four tables.
constexpr T_DialogControl kCreditsGearControls[] = {
    {kControlPicture, -1, kEmblemPicture, 0, 64, 64},
    {kControlText, -1,
     "The transient analysis integrates with the backward differentiation formulas\n"
     "that C. W. Gear formulated for stiff systems of differential equations.",
     kLayoutSameRow},
    {kControlLink, kCreditsLink, "Read about the Gear method"},
    {kControlButton, 1, "OK"},
};

// The notice has one button and no setting of its own; it sends the user to the Spice preferences,
// where kSpiceFlavor is the list that makes the choice. The adjacent literals are joined into one
// string, in which the double \n leaves an empty line between the two paragraphs. A change to the
// menu names has to be repeated in this text.
constexpr T_DialogControl kSpiceCompatibilityControls[] = {
    {kControlIcon, -1, "320"},
    {kControlText, -1,
     "KORVA reads netlists written for several SPICE simulators, whose dialects differ in\n"
     "details such as sub-circuit parameters and the meaning of '$'.\n\n"
     "Choose the dialect of your netlists in Edit > Preferences > Spice...; until then\n"
     "KORVA's own dialect is used."},
    {kControlButton, 1, "OK"},
};

// Two groups side by side (editor, graphic windows) over the environment's check boxes.
constexpr T_DialogControl kViewerPrefsControls[] = {
    {kControlGroup, -1, "Editor"},
    {kControlCheck, kViewerColoring, "Color edited files according to syntax"},
    {kControlText, -1, "Comments"},
    {kControlOwnerDraw, kViewerEditorColors[0], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Strings", kLayoutSameRow},
    {kControlOwnerDraw, kViewerEditorColors[1], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Numbers"},
    {kControlOwnerDraw, kViewerEditorColors[2], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Keywords", kLayoutSameRow},
    {kControlOwnerDraw, kViewerEditorColors[3], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Operators"},
    {kControlOwnerDraw, kViewerEditorColors[4], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Formulas", kLayoutSameRow},
    {kControlOwnerDraw, kViewerEditorColors[5], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Environment variables"},
    {kControlOwnerDraw, kViewerEditorColors[6], "", kLayoutSameRow, 40, 20},
    {kControlButton, kViewerTextFontButton, "Set Font..."},
    {kControlText, kViewerTextFontSample, "Text font", kLayoutSameRow},
    {kControlCheck, kViewerEditorFlags[0], "White spaces"},
    {kControlCheck, kViewerEditorFlags[1], "End of lines"},
    {kControlCheck, kViewerEditorFlags[2], "Indentation guides"},
    {kControlCheck, kViewerEditorFlags[3], "Line numbers"},
    {kControlCheck, kViewerEditorFlags[4], "Selection margin"},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "Graphic windows", kLayoutSameRow},
    {kControlText, -1, ""},
    {kControlText, -1, "Screen", kLayoutSameRow},
    {kControlText, -1, "Printing", kLayoutSameRow},
    {kControlText, -1, "Background"},
    {kControlOwnerDraw, kViewerGraphicBackground, "", kLayoutSameRow, 40, 20},
    {kControlOwnerDraw, kViewerPrintingBackground, "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Grid"},
    {kControlOwnerDraw, kViewerGraphicColors[0], "", kLayoutSameRow, 40, 20},
    {kControlOwnerDraw, kViewerPrintingColors[0], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Color 1:"},
    {kControlOwnerDraw, kViewerGraphicColors[1], "", kLayoutSameRow, 40, 20},
    {kControlOwnerDraw, kViewerPrintingColors[1], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Color 2:"},
    {kControlOwnerDraw, kViewerGraphicColors[2], "", kLayoutSameRow, 40, 20},
    {kControlOwnerDraw, kViewerPrintingColors[2], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Color 3:"},
    {kControlOwnerDraw, kViewerGraphicColors[3], "", kLayoutSameRow, 40, 20},
    {kControlOwnerDraw, kViewerPrintingColors[3], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Color 4:"},
    {kControlOwnerDraw, kViewerGraphicColors[4], "", kLayoutSameRow, 40, 20},
    {kControlOwnerDraw, kViewerPrintingColors[4], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Color 5:"},
    {kControlOwnerDraw, kViewerGraphicColors[5], "", kLayoutSameRow, 40, 20},
    {kControlOwnerDraw, kViewerPrintingColors[5], "", kLayoutSameRow, 40, 20},
    {kControlText, -1, "Color 6:"},
    {kControlOwnerDraw, kViewerGraphicColors[6], "", kLayoutSameRow, 40, 20},
    {kControlOwnerDraw, kViewerPrintingColors[6], "", kLayoutSameRow, 40, 20},
    {kControlButton, kViewerGraphicFontButton, "Set Font..."},
    {kControlText, kViewerGraphicFontSample, "Graphic font", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "Environment"},
    {kControlCheck, kViewerConfirmQuit, "Confirm before quitting"},
    {kControlCheck, kViewerRememberPosition, "Remember main window position for next session"},
    {kControlCheck, kViewerUpdatePattern, "Automatically update pattern file when needed"},
    {kControlCheck, kViewerSaveTraces, "Save traces before closing circuit"},
    {kControlCheck, kViewerInMemory, "Store waveforms in memory instead of temporary files"},
    {kControlEnd, -1, nullptr},
    {kControlButton, kPrefsDefaults, "&Defaults"},
    {kControlButton, 2, "&Cancel"},
    {kControlButton, 1, "&OK"},
};

// Groups and panels nest by order: each kControlGroup or kControlPanel stays open until its
// kControlEnd. Here the panel with the three radio buttons lies inside the compilation group, so
// the two kControlEnd entries in a row close first the panel and then the group. Panel and end
// entries have a null text, not an empty one, which code walking the tables must allow for. Layout
// and control flags share one field, as kLayoutSameRow | kControlSorted on the compiler list
// shows.
constexpr T_DialogControl kKernelPrefsControls[] = {
    {kControlText, -1, "Default hierarchy separator:"},
    {kControlEdit, kKernelSeparator, "", kLayoutSameRow, 40},
    {kControlCheck, kKernelCpuTimes, "CPU time usage summary"},
    {kControlGroup, -1, "C/C++ compilation"},
    {kControlText, -1, "Compiler:"},
    {kControlDropDown, kKernelCompiler, "", kLayoutSameRow | kControlSorted},
    {kControlLink, kKernelCompilerLink, "Compiler Home Page"},
    {kControlText, -1, "Release:"},
    {kControlText, kKernelRelease, "Release", kLayoutSameRow},
    {kControlText, -1, "Directory:"},
    {kControlEdit, kKernelDirectory, "", kLayoutSameRow, 280},
    {kControlButton, kKernelBrowse, "...", kLayoutSameRow},
    {kControlCheck, kKernelVerbose, "Verbose (display compilation command lines in report files)"},
    {kControlPanel, -1, nullptr},
    {kControlRadio, kKernelOptimization[0], "Optimized"},
    {kControlRadio, kKernelOptimization[1], "Non optimized", kLayoutSameRow},
    {kControlRadio, kKernelOptimization[2], "Debug", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlEnd, -1, nullptr},
    {kControlButton, kPrefsDefaults, "&Defaults"},
    {kControlButton, 2, "&Cancel"},
    {kControlButton, 1, "&OK"},
};

// The ids do not follow the rows: the four warnings come as 1431, 1429, 1430 and 1432, so a check
// box must be addressed by its constant and not by counting from the first. 1427 and 1428 also
// serve as optimization radio buttons in the kernel preferences, which is harmless because the
// dialogs are separate tables. The flavor list lacks kControlSorted, unlike the compiler list.
// Texts split over two lines end the first part with a space, which keeps the words apart once the
// literals are joined.
constexpr T_DialogControl kSpicePrefsControls[] = {
    {kControlText, -1, "Preferred flavor:"},
    {kControlDropDown, kSpiceFlavor, "", kLayoutSameRow},
    {kControlGroup, -1, "Netlists"},
    {kControlCheck, kSpiceImplicitParams,
     "Accept implicit sub-circuit parameter definitions for sub-circuit instantiations (M is "
     "always accepted)"},
    {kControlCheck, kSpiceDollar,
     "Accept dollar '$' as first character of net and parameter names (instead of end-of-line "
     "comments)"},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "Warnings"},
    {kControlCheck, kSpiceWarnModelParam, "Issue model unknown parameter related warnings"},
    {kControlCheck, kSpiceWarnGeometry, "Issue device geometry related warnings"},
    {kControlCheck, kSpiceWarnShorted, "Issue device self connected related warnings"},
    {kControlCheck, kSpiceWarnDeviceParam, "Issue device unknown parameter related warnings"},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "Load report"},
    {kControlCheck, kSpiceReportParams, "Log top-level parameter values"},
    {kControlCheck, kSpiceReportHierarchical, "Log hierarchical parameter values"},
    {kControlEnd, -1, nullptr},
    {kControlButton, kPrefsDefaults, "&Defaults"},
    {kControlButton, 2, "&Cancel"},
    {kControlButton, 1, "&OK"},
};

// Both text fields stretch from a width of 240. The first check box opens a row and the other two
// join it. The access keys S, M, W, I, F, D and C are all different, so a new label needs a letter
// outside these. Find and Close have the ids 1 and 2, and the button that stores the settings
// without a search has 3.
constexpr T_DialogControl kFindControls[] = {
    {kControlText, -1, "&Search for:"},
    {kControlEdit, kFindSearch, "", kLayoutSameRow | kLayoutStretch, 240},
    {kControlText, -1, "Replace with:"},
    {kControlEdit, kFindReplace, "", kLayoutSameRow | kLayoutStretch, 240},
    {kControlCheck, kFindMatchWords, "&Match words"},
    {kControlCheck, kFindWrapAround, "&Wrap around", kLayoutSameRow},
    {kControlCheck, kFindIgnoreCase, "&Ignore case", kLayoutSameRow},
    {kControlButton, 1, "&Find"},
    {kControlButton, kFindDontFind, "&Don't find"},
    {kControlButton, 2, "&Close"},
};

// Taking the table as a reference to an array lets the compiler deduce its length, so a control
// can be added without touching a count; a plain pointer would lose it. The kJumpControls table,
// for example, gives N = 6. The result keeps the pointers it was given, so the caption and the
// table must outlive it, as string literals and tables at namespace scope do.
template <size_t N>
constexpr T_DialogResource resource(int32_t inNumber, const char *inCaption,
                                    const T_DialogControl (&inControls)[N], int32_t inStyle = 0) {
    // The values go by position, so their order has to match the members of T_DialogResource. The
    // cast spells out the narrowing from size_t; the tables are far too short for it to lose
    // anything.
    return {inNumber, inCaption, inControls, static_cast<int32_t>(N), inStyle};
}

// A dialog becomes reachable by its entry here: a table of controls without one is never found.
// The order is free, but each number must occur once, because the search stops at the first match.
// Everything is a constant expression, so the table is complete before any code runs and needs no
// start-up order. The time-step message has an empty caption; the splash dialog alone passes a
// style.
constexpr T_DialogResource kDialogResources[] = {
    resource(kTimestepDialog, "", kTimestepControls),
    resource(kCustomizeDialog, "Customize Toolbar", kCustomizeControls),
    resource(kErrorDialog, "KORVA Error", kErrorControls),
    resource(kSplashDialog, "KORVA", kSplashControls, kDialogSplash),
    resource(kTipDialog, "Tip of the Day", kTipControls),
    resource(kCreditsScintillaDialog, "Scintilla Source Code Editing Component",
             kCreditsScintillaControls),
    resource(kCreditsTclDialog, "Tool Command Language", kCreditsTclControls),
    resource(kCreditsModelsDialog, "BSIM3 and BSIM4 Models", kCreditsModelsControls),
    resource(kCreditsGearDialog, "Gear Integration Method", kCreditsGearControls),
    resource(kSpiceCompatibilityDialog, "SPICE Compatibility", kSpiceCompatibilityControls),
    resource(kViewerPrefsDialog, "Viewer preferences", kViewerPrefsControls),
    resource(kKernelPrefsDialog, "Kernel preferences", kKernelPrefsControls),
    resource(kSpicePrefsDialog, "Spice preferences", kSpicePrefsControls),
    resource(kFindDialog, "Find and replace", kFindControls),
    resource(kTextStringDialog, "Enter text string", kTextStringControls),
    resource(kJumpDialog, "Jump", kJumpControls),
    resource(kEyeDialog, "Eye diagram parameters", kEyeControls),
};

} // namespace

// The returned entry is part of the constant table: it stays valid for the whole run, is shared by
// all callers and must not be freed.
const T_DialogResource *dialogres_Find(int32_t inNumber) {
    // The loop variable has to be a reference, since its address is returned; a copy would be gone
    // when the function ends. Inside the loop its name hides the resource template above. A linear
    // search is enough for a table this short.
    for (const T_DialogResource &resource : kDialogResources)
        if (resource.mNumber == inNumber)
            return &resource;
    // An unknown number is an ordinary answer and not an error, so callers have to test for null
    // before they read the caption or the controls.
    return nullptr;
}
