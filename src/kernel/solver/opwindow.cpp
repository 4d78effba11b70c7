/*
 * Draws the operating-point monitor: two text lines above a scrollable grid of node voltages and
 * branch currents. opwindow_Begin finds or creates the window and takes its context,
 * opwindow_ShowIteration stores new text and repaints, and opwindow_Paint rebuilds the cell list
 * and reads the values from the run state each time. The text lines and the visible row count are
 * kept between calls, so a paint needs no arguments beyond the window and its context.
 */
#include "kernel/solver/opwindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/solver/solver.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "platform/windowing.h"

namespace {

std::string sHeuristicLine;
std::string sIterationLine;
int32_t sVisibleRows = 1;

struct T_OpCell {
    char mLetter; // 'V' a node voltage, 'I' a branch current
    const char *mName;
    int32_t mUnknown;
};

// The values the window lists: nodes (not internal ones, nor hierarchical ones unless the
// small window is asked for), then the branch currents.
std::vector<T_OpCell> opwindowCells() {
    std::vector<T_OpCell> cells;
    int32_t nodes = gCircuit.mNodeCount;
    for (int32_t n = 1; n <= nodes; n++) {
        const char *name = solver_GetUnknownName(n);
        // Testing the first character before the second keeps an empty name from being read past
        // its terminator.
        if (name[0] != '\0' && name[1] == '$')
            continue;
        if (!gCircuit.mOperatingPoint.mSmallWindow && strchr(name, '.') != nullptr)
            continue;
        cells.push_back({'V', name, n});
    }
    for (int32_t u = nodes + 1; u < gRunState.mUnknownCount; u++)
        cells.push_back({'I', solver_GetUnknownName(u), u});
    return cells;
}

} // namespace

ViewerWindowContext *opwindow_Begin(void **outWindow) {
    void *window = ui_FindAnalysisWindow(kAnalysisOperatingPoint);
    if (window == nullptr) {
        T_Rect place;
        if (!viewer_GetKindWindowPlace(place))
            return nullptr;
        auto count = static_cast<int32_t>(opwindowCells().size());
        // The height assumes three columns and 15 units a row: 30 cells ask for (10 + 2) * 15 =
        // 180, cut to the height available.
        window = viewer_CreateKindWindow(kAnalysisOperatingPoint, place.mLeft, place.mTop,
                                         place.mRight - place.mLeft,
                                         std::min((count / 3 + 2) * 15, place.mBottom - place.mTop),
                                         "Operating Point iterations");
        if (window == nullptr)
            return nullptr;
    }
    platform_RaiseDocument(window);
    ViewerWindowContext *context = viewer_GetWindowContext(window, 1);
    if (context != nullptr)
        context->mCommand = 427;
    // The texts of the last run are cleared before the first paint, or they would show until the
    // next iteration.
    sHeuristicLine.clear();
    sIterationLine.clear();
    opwindow_Paint(window, context);
    *outWindow = window;
    return context;
}

void opwindow_ShowIteration(void *inWindow, const char *inHeuristic, const char *inIteration) {
    sHeuristicLine = inHeuristic;
    sIterationLine = inIteration;
    ViewerWindowContext *context = viewer_GetWindowContext(inWindow, 1);
    opwindow_Paint(inWindow, context);
    viewer_ReleaseWindowContext(context, inWindow);
}

void opwindow_Paint(void *inWindow, ViewerWindowContext *inContext) {
    if (inContext == nullptr || inContext->mDeviceContext == nullptr)
        return;
    void *canvas = inContext->mDeviceContext;
    T_Rect client;
    platform_GetDocumentClientRect(inWindow, client);
    platform_FillRect(canvas, client, inContext->mBackground);
    std::vector<T_OpCell> cells = opwindowCells();
    int width = 0;
    for (const T_OpCell &cell : cells)
        width = std::max(width, static_cast<int>(strlen(cell.mName)));
    T_FontSpec fixed = {"Monospace", inContext->mTextHeight, 400, 0};
    platform_SetFont(canvas, fixed);
    platform_SetTextColor(canvas, inContext->mColors[1]);
    platform_SetTextAlign(canvas, kAlignTop);
    int32_t line = inContext->mLineHeight > 0 ? inContext->mLineHeight : 1;
    char text[512];
    // A sample cell in the grid's own format is measured; with a fixed-pitch font its width serves
    // for all columns.
    snprintf(text, sizeof text, " %c(%*.*s)=% .3e  ", 'V', width, width, "", 0.0);
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    platform_GetTextExtent(canvas, text, cellWidth, cellHeight);
    int32_t columns = std::max<int32_t>(cellWidth > 0 ? client.mRight / cellWidth : 1, 1);
    // Three lines are held back from the grid, two of them for the texts: a height of 200 with
    // lines of 16 gives 12 - 3 = 9 rows.
    sVisibleRows = std::max<int32_t>(client.mBottom / line - 3, 1);
    auto rows = static_cast<int32_t>((cells.size() + columns - 1) / columns);
    T_ScrollState scroll = {};
    platform_GetScrollState(inWindow, kScrollVertical, scroll);
    scroll.mMin = 0;
    scroll.mMax = std::clamp(rows - sVisibleRows, 0, 32000);
    scroll.mPage = 1;
    // A larger window or fewer cells can leave the old position beyond the new maximum, so it is
    // pulled back before it is used as a row offset.
    scroll.mPosition = std::clamp(scroll.mPosition, 0, scroll.mMax);
    platform_SetScrollState(inWindow, kScrollVertical, scroll);
    viewer_TextOut(canvas, 0, 0, sHeuristicLine.c_str());
    viewer_TextOut(canvas, 0, line, sIterationLine.c_str());
    const double *solution = gRunState.mSolution;
    for (int32_t row = 0; row < sVisibleRows; row++) {
        for (int32_t column = 0; column < columns; column++) {
            // Cells fill row by row: at position 2 with 4 columns, row 1 and column 3 give (1 + 2)
            // * 4 + 3 = 15. The first index past the end finishes the paint.
            size_t index = static_cast<size_t>(row + scroll.mPosition) * columns + column;
            if (index >= cells.size())
                return;
            const T_OpCell &cell = cells[index];
            snprintf(text, sizeof text, " %c(%*.*s)=% .3e  ", cell.mLetter, width, width,
                     cell.mName, runstate_ReadUnknown(solution, cell.mUnknown));
            viewer_TextOut(canvas, column * cellWidth, (row + 2) * line, text);
        }
    }
}

int32_t opwindow_GetVisibleRows() {
    return sVisibleRows;
}
