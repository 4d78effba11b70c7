// The dialog framework as the set-up dialogs reach it. The framework belongs to the shell, the
// room above this one: the shell hands its operations over when the kernel is loaded
// (setup_UseFramework), and until it has, no set-up dialog opens.
#pragma once

#include <cstdint>

#include "korva/plugin.h"
#include "platform/windowing.h"

struct T_SetupFramework {
    // A modal dialog of a table of controls, with the framework's callbacks: init (0 ends it at
    // once), command (0 ends it with the control's id) and close; its result.
    int32_t (*mRunModal)(const T_DialogResource &inResource, int16_t (*inInit)(void *inDialog),
                         int16_t (*inCommand)(void *inDialog, int32_t *ioId, int32_t inCode),
                         void (*inClose)(void *inDialog, int32_t inId), int16_t inCentre);
    void (*mSetText)(void *inDialog, int32_t inId, const char *inText);
    int32_t (*mGetText)(void *inDialog, int32_t inId, char *outText, int32_t inSize);
    // Selects a range of an edit field (inEnd -1: to its end) and gives it the focus.
    void (*mSelectText)(void *inDialog, int32_t inId, int32_t inStart, int32_t inEnd);
    void (*mEnable)(void *inDialog, int32_t inId, int16_t inEnable);
    int16_t (*mIsEnabled)(void *inDialog, int32_t inId);
    void (*mShow)(void *inDialog, int32_t inId, int16_t inShow);
    int16_t (*mIsChecked)(void *inDialog, int32_t inId);
    void (*mSetCheck)(void *inDialog, int32_t inId, int16_t inCheck);
    // Lists and drop-downs: registered before their selection is read.
    int16_t (*mRegisterList)(void *inDialog, int32_t inId);
    void (*mClearList)(void *inDialog, int32_t inId);
    int32_t (*mListAdd)(void *inDialog, int32_t inId, const char *inText);
    int32_t (*mListCount)(void *inDialog, int32_t inId);
    int16_t (*mListGetString)(void *inDialog, int32_t inId, int32_t inIndex, char *outText,
                              int32_t inSize);
    int32_t (*mListGetSelection)(void *inDialog, int32_t inId);
    void (*mListSetSelection)(void *inDialog, int32_t inId, int32_t inIndex, int16_t inSelect);
    void (*mSetScroll)(void *inDialog, int32_t inId, const T_ScrollState &inState);
    T_ScrollState (*mGetScroll)(void *inDialog, int32_t inId);
    // A parameter value shown (a real constant through the printf format when one is given) and
    // read back; reading selects the field and says why in the prompt bar when it fails.
    int16_t (*mSetParamValue)(void *inDialog, int32_t inId, const T_ParamValue &inValue,
                              const char *inFormat);
    int16_t (*mGetParamValue)(void *inDialog, int32_t inId, T_ParamValue *outValue);
    // The frame's file-open chooser on the pattern in ioPath; 1 when a file was chosen.
    int16_t (*mChooseOpenFile)(char *ioPath, int16_t inFilter);
    // Whether the runs of an analysis kind draw over the earlier results: the session's choice.
    int16_t *(*mSuperposeFlag)(int16_t inKind);
    // Given while the dialog initialises: a list's double click, which may change the id before
    // it counts as a click, and the painting of its owner-drawn controls.
    void (*mSetDoubleClick)(void *inDialog, void (*inCallback)(void *inDialog, int32_t *ioId));
    void (*mSetDrawItem)(void *inDialog, int16_t (*inCallback)(void *inDialog, int32_t inId,
                                                               const T_DrawItem &inItem));
    void (*mRepaint)(void *inDialog, int32_t inId);
    int32_t (*mListInsert)(void *inDialog, int32_t inId, int32_t inIndex, const char *inText);
    int16_t (*mListDelete)(void *inDialog, int32_t inId, int32_t inIndex);
    // The frame's folder chooser (inFilesToo: files as well) from ioPath; 1 when one was chosen.
    int16_t (*mChooseFolder)(char *ioPath, int16_t inFilesToo);
    // A modeless dialog, shown; null when there is none to show (also once a test's script has
    // answered it). mEndDialog ends it as its command would, close callback included.
    void *(*mRunModeless)(const T_DialogResource &inResource, int16_t (*inInit)(void *inDialog),
                          int16_t (*inCommand)(void *inDialog, int32_t *ioId, int32_t inCode),
                          void (*inClose)(void *inDialog, int32_t inId));
    void (*mEndDialog)(void *inDialog, int32_t inResult);
    // The open result window of a kind, null when there is none (also after it was closed).
    void *(*mAnalysisWindow)(int32_t inKind);
    // A multiple-selection list's next selected entry after mListGetSelection's, -1 at the end.
    int32_t (*mListGetNextSelection)(void *inDialog, int32_t inId);
    // The frame's save-file chooser on ioPath; 1 when a name was chosen.
    int16_t (*mChooseSaveFile)(char *ioPath);
    // The file in an editor window (brought to the top when one shows it already).
    void (*mOpenEditor)(const char *inPath);
    // Given while the dialog initialises: the printable keys no edit field took (non-zero when
    // taken).
    void (*mSetKey)(void *inDialog, int16_t (*inCallback)(void *inDialog, int32_t inCharacter));
    // An edit field's selection (the caret when both are equal).
    void (*mGetEditSelection)(void *inDialog, int32_t inId, int32_t *outStart, int32_t *outEnd);
};

// Null until the shell has handed its framework over.
extern const T_SetupFramework *gSetupUi;
// Always 1, so that the shell can hand it over from a static initialiser.
bool setup_UseFramework(const T_SetupFramework *inFramework);
