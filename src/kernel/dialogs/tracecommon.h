// What the trace dialogs share: their find filter, the file of the generic window and the
// redraw of a window after a trace was added.
#pragma once

#include <cstdint>

#include "korva/files.h"

struct ViewerTrace;
struct ViewerWindowContext;

// The find controls: the check box that turns the filter on, the pattern, Apply and the case
// box; the pattern and case state are kept between openings, the filter starts off.
struct T_TraceFind {
    int32_t mCheck;
    int32_t mPattern;
    int32_t mApply;
    int32_t mCaseInsensitive;
    char mText[256] = "";
    bool mCaseInsensitiveState = true;
    bool mActive = false;
};

// At the opening: unchecked, its controls disabled, the filter off.
void tracefind_Open(void *inDialog, T_TraceFind &ioFind);
// The check box (the filter's controls follow it; unchecking turns the filter off) and Apply
// (an empty pattern turns it off; a pattern that does not compile changes nothing). True when
// the list must be refilled.
bool tracefind_Command(void *inDialog, int32_t inId, T_TraceFind &ioFind);
// Whether a name passes the filter.
bool tracefind_Matches(const T_TraceFind &inFind, const char *inName);
// The name holds the hierarchy separator.
bool trace_IsHierarchical(const char *inName);

// The file of the generic window: the one given, else the waveform chooser's (starting on
// inPattern); false when none was chosen.
bool trace_ChooseFile(const char *inPath, const char *inPattern, char (&outPath)[KORVA_PATH_SIZE]);
// The drawing context of a waveform window, null for none.
ViewerWindowContext *trace_WindowContext(void *inWindow);
// After a trace was added to a graph: with the window's x-axis signal shown, all graphs are
// fitted and the kind's x range becomes that signal's value range; otherwise the graph is
// fitted and, in the generic kind, the x range is computed from its traces (from the trace
// alone when one is given). In both cases the window then shows the kind's full x range; else
// its range stays.
void trace_FitAfterAdding(ViewerWindowContext *ioContext, int32_t inKind, int16_t inGraph,
                          const ViewerTrace *inTrace);
// The window redrawn after an addition: one graph or all (-1), its scroll bar set.
void trace_RedrawWindow(void *inWindow, int32_t inGraph);
