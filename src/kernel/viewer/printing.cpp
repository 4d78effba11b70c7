#include "kernel/viewer/printing.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "kernel/core/file.h"
#include "kernel/shell/release.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

// The result files that date a printed window, by result kind, first existing one wins.
struct T_PrintDateFiles {
    int16_t mKind;
    const char *mSuffixes[3];
};

constexpr T_PrintDateFiles kPrintDateFiles[] = {
    {2, {".omf"}}, {3, {".dmf"}}, {4, {".amf"}}, {5, {".tmf", ".bhf", ".vhdl.out"}}, {6, {".nmf"}},
};

time_t printing_WindowDate(int16_t inKind, int16_t inForPrinting) {
    if (inForPrinting) {
        for (const T_PrintDateFiles &files : kPrintDateFiles) {
            if (files.mKind != inKind)
                continue;
            for (const char *suffix : files.mSuffixes) {
                char path[KORVA_PATH_SIZE];
                struct stat status;
                if (suffix != nullptr && file_BuildCircuitFileName(path, suffix) == 0 &&
                    stat(path, &status) == 0)
                    return status.st_mtime;
            }
        }
    }
    return time(nullptr);
}

struct T_PrintPage {
    const std::string *mHeader;
    double mScale;
};

// The header centred at the top of the drawing area, the graphs below it, then the frame.
void printing_DrawPage(void *inSurface, int32_t inWidth, int32_t inHeight, void *inData) {
    const T_PrintPage &page = *static_cast<const T_PrintPage *>(inData);
    int32_t right = static_cast<int32_t>(inWidth * page.mScale);
    int32_t bottom = static_cast<int32_t>(inHeight * page.mScale);
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    platform_GetTextExtent(inSurface, page.mHeader->c_str(), textWidth, textHeight);
    platform_DrawText(inSurface, (right - textWidth) / 2, 2, page.mHeader->c_str());
    int32_t top = textHeight;
    // STANDIN: the window's graphs are redrawn into the area below the header (monochrome when
    // the page setup asks) once waveform windows and their drawing exist.
    platform_DrawFrame(inSurface, 0, top, right, bottom);
}

} // namespace

std::string viewer_WindowHeader(const T_PrintedWindow &inWindow, int16_t inForPrinting) {
    time_t when = printing_WindowDate(inWindow.mKind, inForPrinting);
    char date[64];
    ctime_r(&when, date);
    date[strcspn(date, "\n")] = '\0';
    char circuit[KORVA_PATH_SIZE] = "";
    KORVA_GetCircuitPath(circuit);
    char header[3 * KORVA_PATH_SIZE];
    if (inWindow.mKind == 10)
        snprintf(header, sizeof header, "%s %d.%d.%d%s - %s - %s", "KORVA", kReleaseMajor,
                 kReleaseMinor, kReleaseRevision, kReleaseSuffix, inWindow.mCaption, date);
    else
        snprintf(header, sizeof header, "%s %d.%d.%d%s - %s %s - %s", "KORVA", kReleaseMajor,
                 kReleaseMinor, kReleaseRevision, kReleaseSuffix, inWindow.mCaption, circuit, date);
    return header;
}

int16_t viewer_PrintWindow(const T_PrintedWindow &inWindow) {
    std::string header = viewer_WindowHeader(inWindow, 1);
    char document[64];
    snprintf(document, sizeof document, "%s %d.%d.%d%s", "KORVA", kReleaseMajor, kReleaseMinor,
             kReleaseRevision, kReleaseSuffix);
    // STANDIN: the page setup's scale and colour mode apply here once the page setup exists.
    T_PrintPage page = {&header, 1.0};
    int32_t result = platform_PrintPage(document, printing_DrawPage, &page);
    if (result == kPrintNoDevice)
        KORVA_MessageBox(kBoxOk | kBoxIconError, "Unable to obtain printer device context...");
    else if (result == kPrintFailed)
        KORVA_MessageBox(kBoxOk | kBoxIconError, "Unable to start print job...");
    return result == kPrintDone ? 1 : 0;
}

int16_t viewer_CopyWindowToClipboard(const T_PrintedWindow *inWindow) {
    if (inWindow == nullptr)
        return 0;
    std::string header = viewer_WindowHeader(*inWindow, 0);
    T_PrintPage page = {&header, 1.0};
    return platform_CopyPicture(inWindow->mWidth, inWindow->mHeight, printing_DrawPage, &page) ? 1
                                                                                               : 0;
}
