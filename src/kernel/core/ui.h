// The main window and the session as the rooms below the shell reach them: the shell registers
// what its frame, its result windows, its hooks and its session do at start-up. Before that,
// and in programs without the shell, a call does nothing and answers as a run without windows.
#pragma once

#include <cstdint>
#include <string>

// Hook points: actions that the installation and the user attach to the kernel's steps.
constexpr int16_t kHookInit = 0;
constexpr int16_t kHookPreLoad = 1;
constexpr int16_t kHookPostLoad = 2;
constexpr int16_t kHookPreAnalysis = 3;
constexpr int16_t kHookPostAnalysis = 5;
constexpr int16_t kHookPreTransient = 6;
constexpr int16_t kHookPostTransient = 8;
constexpr int16_t kHookPreAc = 9;
constexpr int16_t kHookPostAc = 11;
constexpr int16_t kHookPreDc = 12;
constexpr int16_t kHookPostDc = 14;
constexpr int16_t kHookPreNoise = 15;
constexpr int16_t kHookPostNoise = 17;
constexpr int16_t kHookPreMath = 18;
constexpr int16_t kHookPostMath = 20;
constexpr int16_t kHookPrePowerup = 21;
constexpr int16_t kHookPostPowerup = 23;
constexpr int16_t kHookPreSweep = 24;
constexpr int16_t kHookPostSweep = 26;
constexpr int16_t kHookPointCount = 27;

// The command that shows the generic waveform window.
constexpr int32_t kCommandGenericWindow = 307;

struct T_UiServices {
    void (*mPumpOneMessage)();
    int32_t (*mSetPromptBarText)(const char *inText);
    const std::string &(*mGetPromptBarText)();
    void (*mSetProgress)(int32_t inRange, int32_t inPosition);
    void (*mUpdateMenus)();
    int16_t (*mDispatchCommand)(int32_t inCommand, int32_t inPosition);
    void *(*mCreateAnalysisWindow)(const char *inTitle, int32_t inX, int32_t inY, int32_t inWidth,
                                   int32_t inHeight);
    void *(*mCreateOperatingPointWindow)(const char *inTitle, int32_t inX, int32_t inY,
                                         int32_t inWidth, int32_t inHeight);
    int16_t (*mIsAnalysisWindow)(void *inWindow);
    void *(*mFindAnalysisWindow)(int32_t inKind);
    void (*mShowResultWindow)(int32_t inCommand);
    void (*mInvalidateAnalysisWindows)();
    void (*mSelectFontIntoAnalysisWindows)();
    void (*mShowTimestepProblem)();
    void (*mRunHook)(int16_t inPoint);
    int16_t (*mLoadCircuit)(const char *inPath);
    int16_t (*mAskTextString)(const char *inInitial, char *outText, int32_t inSize);
    int16_t (*mIsMouseButtonHeld)();
    void (*mShowAnalogSignalMenu)(void *inWindow, int32_t inX, int32_t inY);
    void (*mShowAnalogGraphMenu)(void *inWindow, int32_t inX, int32_t inY);
    void (*mShowLogicGraphMenu)(void *inWindow, int32_t inX, int32_t inY);
};
void ui_SetServices(const T_UiServices &inServices);

// Takes one pending window message and dispatches it, without waiting.
void ui_PumpOneMessage();
// Shows a text in the main window's prompt bar; returns what the bar answers (0 without one).
int32_t ui_SetPromptBarText(const char *inText);
// What the prompt bar shows.
const std::string &ui_GetPromptBarText();
// The progress bar; a position < 0 hides it.
void ui_SetProgress(int32_t inRange, int32_t inPosition);
// The menus and the toolbar follow the state again.
void ui_UpdateMenus();
// Carries out a menu command.
int16_t ui_DispatchCommand(int32_t inCommand, int32_t inPosition);
// A waveform window (both scroll bars) or the operating-point window (a vertical one) with a
// zeroed drawing context as its data; null when it could not be created.
void *ui_CreateAnalysisWindow(const char *inTitle, int32_t inX, int32_t inY, int32_t inWidth,
                              int32_t inHeight);
void *ui_CreateOperatingPointWindow(const char *inTitle, int32_t inX, int32_t inY, int32_t inWidth,
                                    int32_t inHeight);
// 1 for a waveform window.
int16_t ui_IsAnalysisWindow(void *inWindow);
// Kind 1: the operating-point window; other kinds: the waveform window of that kind; or null.
void *ui_FindAnalysisWindow(int32_t inKind);
// The commands 307-314 and 460: the kind's waveform window, created when there is none.
void ui_ShowResultWindow(int32_t inCommand);
// Repaints every waveform and operating-point window, or gives them the new graphic font.
void ui_InvalidateAnalysisWindows();
void ui_SelectFontIntoAnalysisWindows();
// Tells the user that the transient step fell below the minimum allowed.
void ui_ShowTimestepProblem();
// Runs the actions of a hook point in the order they were installed.
void ui_RunHook(int16_t inPoint);
// Loads the netlist of the path as the session does; 1 when loaded.
int16_t ui_LoadCircuit(const char *inPath);
// The viewer's text-string dialog, showing the initial text: the answer into the buffer; 0 when
// cancelled (always without it).
int16_t ui_AskTextString(const char *inInitial, char *outText, int32_t inSize);
// 1 while the mouse button pressed in a waveform window is still down (the waiting messages are
// handled first, so that a release among them counts); 0 without the frame.
int16_t ui_IsMouseButtonHeld();
// The waveform windows' menus: the window comes to the top and the chosen command (none when
// dismissed) goes to the dispatcher with the point.
void ui_ShowAnalogSignalMenu(void *inWindow, int32_t inX, int32_t inY);
void ui_ShowAnalogGraphMenu(void *inWindow, int32_t inX, int32_t inY);
void ui_ShowLogicGraphMenu(void *inWindow, int32_t inX, int32_t inY);
