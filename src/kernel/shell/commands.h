// The menu commands as data: every command id with its menu text and status help, and the rules
// that enable and check each one from the state of the kernel and of the front window.
#pragma once

#include <cstdint>

#include "kernel/viewer/model.h"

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
    bool mFront;         // F exists
    bool mFrontEditor;   // FE
    int16_t mFrontKind;  // K of FW, 0 when F is no waveform window
    bool mSelectedTrace; // ST
    bool mTraceData;     // TD
    bool mAnalogGraphs;  // AG
    bool mSingleView;    // SV
    bool mMagnetized;    // MG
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

// Shows the status help of a command in the prompt bar ("Select a command..." for 0).
void frame_ShowCommandHelp(int32_t inId);
