#include "kernel/viewer/printing.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "kernel/core/release.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/printjob.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

// A printed window is dated by its result file; the math window by the time of printing.
time_t printing_WindowDate(int16_t inKind, int16_t inForPrinting) {
    char path[KORVA_PATH_SIZE];
    struct stat status;
    if (inForPrinting && inKind != kAnalysisMath && result_FindCircuitFile(inKind, path) &&
        stat(path, &status) == 0)
        return status.st_mtime;
    return time(nullptr);
}

struct T_WindowPage {
    const std::string *mHeader;
    const ViewerWindowContext *mWindow; // the window's own context
};

// A copy of the window's context draws on the page in the printing colours: the header centred
// at the top, the window's graphs below it, then the frame of the drawing area.
void printing_DrawPage(void *inSurface, int32_t inWidth, int32_t inHeight, void *inData) {
    const T_WindowPage &page = *static_cast<const T_WindowPage *>(inData);
    ViewerWindowContext copy = *page.mWindow;
    viewer_UsePrintingResources(&copy, inSurface);
    copy.mClient = {0, 0, inWidth, inHeight};
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    platform_GetTextExtent(inSurface, page.mHeader->c_str(), textWidth, textHeight);
    platform_SetTextAlign(inSurface, kAlignTop);
    platform_DrawText(inSurface, (copy.mClient.mRight - textWidth) / 2, 2, page.mHeader->c_str());
    platform_SetTextAlign(inSurface, kAlignBaseline | kAlignUpdatePosition);
    copy.mClient.mTop += textHeight;
    if (copy.mKind != kAnalysisOperatingPoint) {
        T_Rect cleared = {};
        viewer_DrawGraphFrames(&copy, -1, &cleared);
        viewer_DrawTracesOfGraphs(&copy, -1, &cleared);
    }
    platform_DrawFrame(inSurface, 0, copy.mClient.mTop, copy.mClient.mRight, copy.mClient.mBottom);
}

// The window's drawing context and the header of its page or picture; null for a window
// without a context.
const ViewerWindowContext *printing_Prepare(void *inWindow, int16_t inForPrinting,
                                            std::string &outHeader) {
    const auto *context =
        inWindow != nullptr
            ? static_cast<const ViewerWindowContext *>(platform_GetDocumentData(inWindow))
            : nullptr;
    if (context == nullptr)
        return nullptr;
    char caption[kViewerHeaderSize];
    platform_GetDocumentTitle(inWindow, caption, sizeof caption);
    outHeader = viewer_WindowHeader(static_cast<int16_t>(context->mKind), caption, inForPrinting);
    return context;
}

} // namespace

std::string viewer_WindowHeader(int16_t inKind, const char *inCaption, int16_t inForPrinting) {
    time_t when = printing_WindowDate(inKind, inForPrinting);
    char date[64];
    ctime_r(&when, date);
    date[strcspn(date, "\n")] = '\0';
    char circuit[KORVA_PATH_SIZE] = "";
    KORVA_GetCircuitPath(circuit);
    char header[3 * KORVA_PATH_SIZE];
    if (inKind == kTraceGenericKind)
        snprintf(header, sizeof header, "%s %d.%d.%d%s - %s - %s", "KORVA", kReleaseMajor,
                 kReleaseMinor, kReleaseRevision, kReleaseSuffix, inCaption, date);
    else
        snprintf(header, sizeof header, "%s %d.%d.%d%s - %s %s - %s", "KORVA", kReleaseMajor,
                 kReleaseMinor, kReleaseRevision, kReleaseSuffix, inCaption, circuit, date);
    return header;
}

namespace {

// The window's page: one page, named by the product and its release.
const char *printing_PrepareWindowPage(void *, int32_t, int32_t, int32_t *, int32_t *ioLastPage,
                                       void *) {
    static char sDocument[64];
    snprintf(sDocument, sizeof sDocument, "%s %d.%d.%d%s", "KORVA", kReleaseMajor, kReleaseMinor,
             kReleaseRevision, kReleaseSuffix);
    *ioLastPage = 1;
    return sDocument;
}

int printing_DrawWindowPage(void *inSurface, int32_t inWidth, int32_t inHeight, int32_t,
                            void *inData) {
    printing_DrawPage(inSurface, inWidth, inHeight, inData);
    return 0;
}

} // namespace

int16_t viewer_PrintWindow(void *inWindow) {
    std::string header;
    const ViewerWindowContext *context = printing_Prepare(inWindow, 1, header);
    if (context == nullptr)
        return 0;
    // The kept page set-up's scale and colour mode reach the page through the toolkit: it
    // scales the whole page, and draws it in grey without colour.
    T_WindowPage page = {&header, context};
    int32_t result =
        print_Job(T_PrintJob{printing_PrepareWindowPage, printing_DrawWindowPage, &page});
    if (result == kPrintNoDevice)
        KORVA_MessageBox(kBoxOk | kBoxIconError, "Unable to obtain printer device context...");
    else if (result == kPrintFailed)
        KORVA_MessageBox(kBoxOk | kBoxIconError, "Unable to start print job...");
    // The page laid the graphs out anew: the window lays them out again for the screen.
    platform_InvalidateDocument(inWindow, nullptr);
    return result == kPrintDone ? 1 : 0;
}

int16_t viewer_CopyWindowToClipboard(void *inWindow) {
    std::string header;
    const ViewerWindowContext *context = printing_Prepare(inWindow, 0, header);
    if (context == nullptr)
        return 0;
    T_Rect client;
    platform_GetDocumentClientRect(inWindow, client);
    T_WindowPage page = {&header, context};
    int copied = platform_CopyPicture(client.mRight - client.mLeft, client.mBottom - client.mTop,
                                      printing_DrawPage, &page);
    platform_InvalidateDocument(inWindow, nullptr);
    return copied ? 1 : 0;
}
