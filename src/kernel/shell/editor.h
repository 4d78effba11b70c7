// Source editor windows: netlists, pattern files, reports, logs, operating-point listings and
// HDL and C sources, each in a document window of the main window holding the window layer's
// editor control. A window is the layer's opaque handle; its editor record is its data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korva/files.h"
#include "platform/windowing.h"

struct T_EditorRecord {
    void *mWindow;
    int16_t mHasFile; // 1: a named file; 0: a new, untitled text
    char mPath[KORVA_PATH_SIZE + 2];
};

// The record of an editor window, null for any other window.
T_EditorRecord *editor_Record(void *inWindow);
// The window is gone: its record goes with it.
void editor_Forget(void *inWindow);
// Every editor window, in the order they were made.
const std::vector<void *> &editor_Windows();

// ---- Creating and opening: the window, or null (always in batch mode) ----
// A new editor "Untitled.txt" (inHasFile 0), or one on a file chosen first (1).
void *editor_OpenNew(int16_t inHasFile);
// The file in an editor (an open editor of exactly that path is brought to the top instead);
// with inHasFile 0 an untitled editor named by the text.
void *editor_OpenFile(int16_t inHasFile, const char *inPath);
// The same at the rectangle left, top, right, bottom of the client area.
void *editor_OpenFileAt(int16_t inHasFile, const char *inPath, int32_t inLeft, int32_t inTop,
                        int32_t inRight, int32_t inBottom);
// The editor window whose path is exactly that one, else null.
void *editor_FindByPath(const char *inPath);

// ---- Saving and reverting ----
// The save step: with inSaveAs, or for an untitled editor, a name is chosen first (0 when
// cancelled); with inMarkSaved the text counts as saved afterwards. 1 when written.
int16_t editor_Write(void *inWindow, int16_t inSaveAs, int16_t inMarkSaved);
int16_t editor_Save(void *inWindow);
int16_t editor_SaveAs(void *inWindow);
// Writes the text under a chosen name; the editor keeps its own file and state.
int16_t editor_SaveCopyAs(void *inWindow);
// Loads the file again, asking first (inAsk) when the text changed; 1 when reloaded.
int16_t editor_Revert(void *inWindow, int16_t inAsk);
// 1 when the editor may close: unchanged, or saved or given up on request.
int16_t editor_QueryClose(void *inWindow);
// Saves every modified editor; 0 at the first that fails.
int16_t editor_SaveAllModified();
// Closes the editor of that path, when one is open; 0 when it stayed open.
int16_t editor_CloseByPath(const char *inPath);

// ---- State queries (0 for a window that is no editor) ----
int16_t editor_IsModified(void *inWindow);
// The path into the buffer (KORVA_PATH_SIZE bytes, may be null); hasFile.
int16_t editor_GetPath(void *inWindow, char *outPath);
int16_t editor_CanUndo(void *inWindow);
int16_t editor_CanRedo(void *inWindow);
int16_t editor_CanCut(void *inWindow);
int16_t editor_HasSelection(void *inWindow);
int16_t editor_CanPaste(void *inWindow);
int16_t editor_IsWritable(void *inWindow);
int16_t editor_HasText(void *inWindow);
int16_t editor_CanFindAgain(void *inWindow);
int16_t editor_CanReplace(void *inWindow);
// A parameterless query of the control (kSci* message) as a flag.
int16_t editor_QueryFlag(void *inWindow, int32_t inMessage);
int16_t editor_HasSelectionMargin(void *inWindow);
int16_t editor_HasLineNumbers(void *inWindow);

// ---- Commands ----
// Undo, redo, cut, copy, paste, clear or select all (kSci* messages); others are ignored.
void editor_DoCommand(void *inWindow, int32_t inMessage);
// The view settings: white space, line ends, indentation guides (kSciSetViewWs...).
void editor_SetFlag(void *inWindow, int32_t inMessage, int32_t inValue);
void editor_ShowSelectionMargin(void *inWindow, int16_t inShow);
void editor_ShowLineNumbers(void *inWindow, int16_t inShow);
// Lines count from 1.
void editor_GotoLine(void *inWindow, int32_t inLine);
void editor_SelectLine(void *inWindow, int32_t inLine);
void editor_ScrollLines(void *inWindow, int32_t inLines);
int32_t editor_GetFirstVisibleLine(void *inWindow);
// The selection cut to inSize - 1 bytes; 0 when it is empty.
int16_t editor_GetSelectedText(void *inWindow, char *outText, int32_t inSize);
// The whole text; false when the window is no editor.
bool editor_GetAllText(void *inWindow, std::string &outText);
// The caret's line and column in the status bar.
void editor_ShowCaretPosition(void *inWindow);
// The text font changed: every editor is styled again with it.
void editor_SetTextFont(const T_FontSpec &inFont);

// ---- Look (editorstyle.cpp) ----
// The lexer of a path, by the text after its last ".", compared without case.
int32_t editor_LexerOfPath(const char *inPath);
// The lexer, keywords, font and colours of the record's path, applied to its window.
void editor_ApplyStyle(void *inWindow);
// The classifier of the kernel's lexers: a style byte per byte of the line.
void editor_StyleLine(int32_t inLexer, const char *inLine, int32_t inLength,
                      unsigned char *outStyles);
// The styles of the lexers the kernel classifies.
constexpr unsigned char kStyleError = 1;
constexpr unsigned char kStyleWarning = 2;
constexpr unsigned char kStyleComment = 3;
constexpr unsigned char kStyleNumber = 4;
constexpr unsigned char kStyleString = 5;
constexpr unsigned char kStyleOperator = 6;
constexpr unsigned char kStyleKeyword = 7;
constexpr unsigned char kStyleFormula = 8;
constexpr unsigned char kStyleVariable = 9;
constexpr unsigned char kStyleReference = 10;

// ---- Find and replace (editorsearch.cpp) ----
void editor_RunFindDialog(void *inWindow);
int16_t editor_FindSelection(void *inWindow);
int16_t editor_FindAgain(void *inWindow);
void editor_ReplaceSelection(void *inWindow);
void editor_ReplaceAndFindAgain(void *inWindow);
void editor_ReplaceAll(void *inWindow);
// The search state all editors share.
struct T_EditorSearch {
    char mSearch[100];
    char mReplace[100];
    int16_t mHasSearch;
    int16_t mMatchWords;
    int16_t mWrapAround;
    int16_t mIgnoreCase;
};
extern T_EditorSearch gEditorSearch;

// ---- Printing (editorprint.cpp) ----
int16_t editor_Print(void *inWindow);

// ---- The editor window's own handling (editorwindow.cpp) ----
// The right-click menu, at a client point of the window.
void editor_ShowPopupMenu(void *inWindow, int32_t inX, int32_t inY);
// The file named by the reference in the line that holds the position (a path, then a line in
// parentheses) opens in an editor at that line; false when the line names no existing file.
bool editor_JumpToReference(void *inWindow, int32_t inPosition);
// The reference in a line: the existing file it names and the line after it (0 for none).
bool editor_FindReference(const std::string &inLine, std::string &outPath, int32_t &outLine);
// The Open command: the file named by the front editor's selection (quoted, and with a line
// in parentheses after it) opens at that line; without one, or when it cannot be opened, the
// chooser picks the file.
void editor_OpenSelectedReference(void *inFront);
// What the window layer tells of editor windows.
const T_DocumentEvents &editor_DocumentEvents();
const T_EditorEvents &editor_EditorEvents();
