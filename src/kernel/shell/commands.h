// The menu commands as data: every command id with its menu text and status help, and the rules
// that enable and check each one from the state of the kernel and of the front window.
#pragma once

#include <cstdint>

#include "kernel/results/traces.h"

struct T_CommandRow {
    int32_t mId;
    const char *mText; // as the menu shows it, "\t" before the accelerator
    const char *mHelp; // status help, null for commands that carry none
};

// The row of a command id, or null.
const T_CommandRow *frame_FindCommand(int32_t inId);

// What the menus read; the front-window fields describe the active document window.
struct T_MenuState {
    bool mLoaded;              // L
    bool mRunning;             // R
    bool mPaused;              // P
    bool mEmbedded;            // E
    bool mAnalogNodes;         // N
    bool mLogic;               // G
    bool mRelax;               // X
    bool mQuantities;          // Q
    bool mStaleOperatingPoint; // OPX
    int16_t mLastKind;         // LK
    int16_t mRunningKind;      // kind of the running analysis, 0 for none
    bool mDcSweep;             // a DC transfer sweep is defined
    bool mSmallSignalSource;
    bool mNoiseOutput;
    bool mMath;       // math directives exist
    bool mParameters; // the circuit defines parameters
    bool mImbalanceDevices;
    bool mVerilogNodes;
    bool mVhdlSignals;
    bool mMosCharacteristics; // more than 2 nodes and MOS transistors
    bool mSeparatePattern;
    bool mLogWritten;
    // Per result kind: its result file exists; its list holds graphs.
    bool mResultFile[kTraceResultKinds];
    bool mKindGraphs[kTraceResultKinds];
    bool mFront;           // F exists
    bool mFrontEditor;     // FE
    int16_t mFrontKind;    // K of FW, 0 when F is no waveform window
    int32_t mFrontRunKind; // the multi-run kind of FW's last run, 0 for a single run
    bool mSelectedTrace;   // ST
    bool mTraceData;       // TD
    // The current trace (the first selected trace, or the first trace of a selected graph):
    // its form (-1 without one) and a bus's radix; graphs selected; annotations selected.
    int32_t mCurrentForm;
    int16_t mCurrentRadix;
    bool mSelectedGraph;
    bool mSelectedCosmetic;
    bool mCosmetics; // FW's kind has annotations
    // FW's kind has a logarithmic x axis, or could have one: its full range and the window's
    // visible range are positive.
    bool mLogX;
    bool mPositiveX;
    bool mJumpForwards; // FW's jump direction
    bool mShowMarkers;  // FW shows waveform markers
    bool mAnalogGraphs; // AG
    bool mSingleView;   // SV
    bool mMagnetized;   // MG
    // The front editor (FE): its changes, abilities and display toggles (white space, line
    // ends, indentation guides, line numbers, selection margin), and the compile command its
    // file's extension takes (270, 271, 431; 0 for none).
    bool mEditorModified;
    bool mEditorCanUndo;
    bool mEditorCanRedo;
    bool mEditorSelection;
    bool mEditorWritable;
    bool mEditorCanPaste;
    bool mEditorHasText;
    bool mEditorCanFindAgain;
    bool mEditorCanReplace;
    bool mEditorShows[5];
    int32_t mEditorCompile;
    // The text window commands' files exist (316-320, 547-558, by id - 316), and the kinds
    // whose measurements exist (by result kind).
    bool mTextFile[558 - 316 + 1];
    bool mMeasurements[kTraceResultKinds];
};

struct T_CommandState {
    bool mEnabled;
    bool mChecked;
};

// The state as it stands now.
T_MenuState frame_CurrentMenuState();
// Whether the command's item is enabled and checked in that state. Rules that read a window's
// own settings (editor display toggles, jump direction, radix) are the window's.
T_CommandState frame_CommandState(const T_MenuState &inState, int32_t inId);

// The file a text window command (316-320, 547-558) shows, into outPath (KORVA_PATH_SIZE
// bytes); 0 when the command has none or no circuit is loaded.
int16_t frame_TextWindowFile(int32_t inId, char *outPath);

// Shows the status help of a command in the prompt bar ("Select a command..." for 0).
void frame_ShowCommandHelp(int32_t inId);
