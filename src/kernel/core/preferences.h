// The preferences that only the kernel reads: colours, fonts and where waveforms are kept. The
// exported getters and setters are korva/preferences.h.
#pragma once

#include <cstdint>

#include "korva/preferences.h"
#include "platform/windowing.h"

// Editor colours 0 to 6: comments, strings, numbers, keywords, operators, formulas,
// environment variables.
T_Color prefs_GetEditorColor(int16_t inIndex, int16_t inDefaultsOnly);
int16_t prefs_SetEditorColor(int16_t inIndex, T_Color inColor);
// Trace colours (0 the grid, 1 to 6), on screen or on paper; the index is taken modulo 7.
T_Color prefs_GetTraceColor(int16_t inIndex, int16_t inGraphic, int16_t inDefaultsOnly);
int16_t prefs_SetTraceColor(int16_t inIndex, int16_t inGraphic, T_Color inColor);
T_Color prefs_GetBackgroundColor(int16_t inGraphic, int16_t inDefaultsOnly);
int16_t prefs_SetBackgroundColor(int16_t inGraphic, T_Color inColor);
// The colour chooser's custom colours 0 to 15.
T_Color prefs_GetCustomColor(int16_t inIndex, int16_t inDefaultsOnly);
int16_t prefs_SetCustomColor(int16_t inIndex, T_Color inColor);

// A logical font as the preferences store it.
struct T_LogicalFont {
    int32_t mHeight;
    int32_t mWidth;
    int32_t mEscapement;
    int32_t mOrientation;
    int32_t mWeight;
    uint8_t mItalic;
    uint8_t mUnderline;
    uint8_t mStrikeOut;
    uint8_t mCharSet;
    uint8_t mOutPrecision;
    uint8_t mClipPrecision;
    uint8_t mQuality;
    uint8_t mPitchAndFamily;
    char mFaceName[32];
};

T_LogicalFont prefs_GetTextFont(int16_t inDefaultsOnly);
int16_t prefs_SetTextFont(const T_LogicalFont &inFont);
T_LogicalFont prefs_GetGraphicFont(int16_t inDefaultsOnly);
int16_t prefs_SetGraphicFont(const T_LogicalFont &inFont);

// The main window's placement ("Viewer\Environment\Window") is the frame's:
// frame_CreatePlacedMainWindow and frame_SavePlacement.

// 1 when waveform data stay in memory, 0 when they go to temporary files.
int16_t prefs_GetWaveformsInMemory(int16_t inDefaultsOnly);
int16_t prefs_SetWaveformsInMemory(int16_t inValue);
