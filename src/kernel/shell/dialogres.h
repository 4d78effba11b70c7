// The kernel's dialog resources: each dialog's number, caption and table of controls, and the
// control ids its code names. The dialog framework (dialog.h) runs them; the window layer lays
// them out.
#pragma once

#include <cstdint>

#include "platform/windowing.h"

// The table of a dialog, null for a number that names none.
const T_DialogResource *dialogres_Find(int32_t inNumber);

// The time-step message.
constexpr int32_t kTimestepDialog = 209;

// The toolbar customisation dialog.
constexpr int32_t kCustomizeDialog = 2101;
constexpr int32_t kCustomizeShown = 1101;
constexpr int32_t kCustomizeAvailable = 1102;
constexpr int32_t kCustomizeAdd = 1103;
constexpr int32_t kCustomizeRemove = 1104;
constexpr int32_t kCustomizeReset = 1105;

// The kernel's error dialog: its message, the detail under its label.
constexpr int32_t kErrorDialog = 216;
constexpr int32_t kErrorDetail = 4;
constexpr int32_t kErrorMessage = 5;
constexpr int32_t kErrorDetailLabel = 7;

// The viewer's small dialogs: the text of an annotation or a comment, the time a window jumps
// to (start, end), the folding of the eye diagram (offset, period).
constexpr int32_t kTextStringDialog = 231;
constexpr int32_t kTextStringEdit = 3;
constexpr int32_t kJumpDialog = 229;
constexpr int32_t kJumpStart = 3;
constexpr int32_t kJumpEnd = 4;
constexpr int32_t kEyeDialog = 2012;
constexpr int32_t kEyeOffset = 1392;
constexpr int32_t kEyePeriod = 1393;

// The splash screen (also the About box) and its product line.
constexpr int32_t kSplashDialog = 210;
constexpr int32_t kSplashPicture = 1141;
constexpr int32_t kSplashProduct = 1140;

// The tip of the day.
constexpr int32_t kTipDialog = 313;
constexpr int32_t kTipText = 1151;
constexpr int32_t kTipShow = 1150;
constexpr int32_t kTipNext = 1149;

// The four credits dialogs and their link to the credited project.
constexpr int32_t kCreditsScintillaDialog = 326;
constexpr int32_t kCreditsTclDialog = 2010;
constexpr int32_t kCreditsModelsDialog = 2011;
constexpr int32_t kCreditsGearDialog = 2031;
constexpr int32_t kCreditsLink = 1389;

// The first-run notice that a SPICE dialect can be chosen.
constexpr int32_t kSpiceCompatibilityDialog = 2030;

// The three preference dialogs share their Defaults button.
constexpr int32_t kPrefsDefaults = 1310;

// Viewer preferences.
constexpr int32_t kViewerPrefsDialog = 2009;
constexpr int32_t kViewerColoring = 1319;
// Editor colours 0 to 6: comments, strings, numbers, keywords, operators, formulas,
// environment variables.
constexpr int32_t kViewerEditorColors[7] = {1312, 1317, 1313, 1314, 1315, 1316, 1318};
constexpr int32_t kViewerTextFontButton = 1303;
constexpr int32_t kViewerTextFontSample = 1305;
constexpr int32_t kViewerGraphicBackground = 1287;
constexpr int32_t kViewerPrintingBackground = 1288;
// Colours 0 (the grid) to 6 on screen and on paper.
constexpr int32_t kViewerGraphicColors[7] = {1301, 1289, 1290, 1291, 1292, 1293, 1294};
constexpr int32_t kViewerPrintingColors[7] = {1309, 1295, 1296, 1297, 1298, 1299, 1300};
constexpr int32_t kViewerGraphicFontButton = 1302;
constexpr int32_t kViewerGraphicFontSample = 1304;
// White spaces, end of lines, indentation guides, line numbers, selection margin.
constexpr int32_t kViewerEditorFlags[5] = {1320, 1321, 1322, 1323, 1324};
constexpr int32_t kViewerConfirmQuit = 1308;
constexpr int32_t kViewerRememberPosition = 1307;
constexpr int32_t kViewerUpdatePattern = 1195;
constexpr int32_t kViewerSaveTraces = 1306;
constexpr int32_t kViewerInMemory = 1311;

// Kernel preferences.
constexpr int32_t kKernelPrefsDialog = 324;
constexpr int32_t kKernelSeparator = 1245;
constexpr int32_t kKernelCpuTimes = 1249;
constexpr int32_t kKernelCompiler = 1279;
constexpr int32_t kKernelCompilerLink = 1280;
constexpr int32_t kKernelRelease = 1281;
constexpr int32_t kKernelDirectory = 1285;
constexpr int32_t kKernelBrowse = 1286;
constexpr int32_t kKernelVerbose = 1244;
// Optimised, not optimised, debug: Optimization 0, 1, 2.
constexpr int32_t kKernelOptimization[3] = {1426, 1427, 1428};

// Spice preferences.
constexpr int32_t kSpicePrefsDialog = 2014;
constexpr int32_t kSpiceFlavor = 1505;
constexpr int32_t kSpiceImplicitParams = 1427;
constexpr int32_t kSpiceDollar = 1428;
constexpr int32_t kSpiceWarnModelParam = 1431;
constexpr int32_t kSpiceWarnGeometry = 1429;
constexpr int32_t kSpiceWarnShorted = 1430;
constexpr int32_t kSpiceWarnDeviceParam = 1432;
constexpr int32_t kSpiceReportParams = 1433;
constexpr int32_t kSpiceReportHierarchical = 1434;

// The editors' find and replace dialog: its two texts, three options and the button that
// stores them without searching.
constexpr int32_t kFindDialog = 1104;
constexpr int32_t kFindSearch = 5;
constexpr int32_t kFindReplace = 6;
constexpr int32_t kFindMatchWords = 7;
constexpr int32_t kFindWrapAround = 8;
constexpr int32_t kFindIgnoreCase = 9;
constexpr int32_t kFindDontFind = 3;
