// What the analyses call to show a run while it is computed: the window of the run's kind, the
// progress texts and the end texts.
#pragma once

#include <cstdint>

struct ViewerWindowContext;

// Result kinds of the analyses (AnalysisKind).
constexpr int16_t kKindOperatingPoint = 1;
constexpr int16_t kKindPowerup = 2;
constexpr int16_t kKindDc = 3;
constexpr int16_t kKindAc = 4;
constexpr int16_t kKindTransient = 5;
constexpr int16_t kKindNoise = 6;
constexpr int16_t kKindMath = 7;

ViewerWindowContext *viewer_BeginAnalysis(int16_t inKind, void **outWindow);
void viewer_ShowProgress(void *inWindow, ViewerWindowContext *inContext, double inDuration);
// The progress of a transient without analog part, from the logic engine's progress events.
void viewer_ShowLogicProgress(double inDuration);
void viewer_EndAnalysis(int16_t inKind, void *inWindow, ViewerWindowContext *inContext);
