/*
 * Keeps one page set-up in memory, backed by two texts in the user registry, and runs print jobs
 * on it. Loading copies the kept set-up out, the dialog or job works on that copy, and
 * page_SaveDevice puts the result back. print_Run fits callers with simpler callbacks onto
 * print_Job by passing them through a T_PrintRun.
 */
#include "kernel/viewer/printjob.h"

#include <cstdio>

#include "kernel/viewer/resources.h"
#include "korva/settings.h"

namespace {

constexpr const char *kPageSetupKey = "PageSetup";

T_PageSetup sKept = {};
bool sKeptLoaded = false;

// Travels as the job's data pointer and lives on print_Run's stack, so it is valid only until
// print_Job returns.
struct T_PrintRun {
    T_PrintPrepare mPrepare;
    T_PrintPage mPrintPage;
};

// Every page starts in the text font, bottom-aligned.
void print_StartSurface(void *inSurface) {
    platform_SetFont(inSurface, viewer_GetTextFont());
    platform_SetTextAlign(inSurface, kAlignBottom);
}

const char *print_Prepare(void *inSurface, int32_t inWidth, int32_t inHeight, int32_t *ioFirstPage,
                          int32_t *ioLastPage, void *inData) {
    print_StartSurface(inSurface);
    return static_cast<T_PrintRun *>(inData)->mPrepare(inSurface, 0, 0, inWidth, inHeight,
                                                       ioFirstPage, ioLastPage);
}

int print_Page(void *inSurface, int32_t, int32_t, int32_t inPage, void *inData) {
    print_StartSurface(inSurface);
    // The caller's int16_t answer becomes 0 or 1; 1 asks for another page.
    return static_cast<T_PrintRun *>(inData)->mPrintPage(inSurface, inPage) != 0;
}

} // namespace

int16_t page_LoadDevice(T_PageSetup *outSetup) {
    int16_t read = 1;
    if (!sKeptLoaded) {
        read = KORVA_GetUserRegistryString(kPageSetupKey, "DevModes", "", sKept.mModes,
                                           sizeof sKept.mModes) &&
               KORVA_GetUserRegistryString(kPageSetupKey, "DevNames", "", sKept.mNames,
                                           sizeof sKept.mNames);
        // Set even when a read failed, so the registry is tried once; later calls return 1 with
        // whatever is kept.
        sKeptLoaded = true;
    }
    *outSetup = sKept;
    return read;
}

int16_t page_SaveDevice(const T_PageSetup &inSetup) {
    // Memory is updated before the registry, so the new set-up applies for this run even when the
    // write fails.
    sKept = inSetup;
    sKeptLoaded = true;
    return KORVA_SetUserRegistryString(kPageSetupKey, "DevModes", inSetup.mModes) &&
           KORVA_SetUserRegistryString(kPageSetupKey, "DevNames", inSetup.mNames);
}

int16_t page_RunPageSetup() {
    T_PageSetup setup;
    page_LoadDevice(&setup);
    if (!platform_RunPageSetup(setup))
        return 0;
    page_SaveDevice(setup);
    return 1;
}

int32_t print_Job(const T_PrintJob &inJob) {
    T_PageSetup setup;
    page_LoadDevice(&setup);
    int32_t result = platform_Print(setup, inJob);
    // A job that failed after the dialog still keeps the chosen set-up; a cancelled one leaves the
    // old.
    if (result != kPrintCancelled && result != kPrintNoDevice)
        page_SaveDevice(setup);
    return result;
}

int16_t print_Run(T_PrintPrepare inPrepare, T_PrintPage inPrintPage, T_PrintFinish inFinish) {
    if (inPrepare == nullptr || inPrintPage == nullptr)
        return 0;
    T_PrintRun run = {inPrepare, inPrintPage};
    int32_t result = print_Job(T_PrintJob{print_Prepare, print_Page, &run});
    if (result == kPrintNoDevice)
        platform_MessageBox(kBoxOk | kBoxIconError, "Printer device context is NULL...",
                            "Print error");
    else if (result == kPrintFailed)
        platform_MessageBox(kBoxOk | kBoxIconError, "KORVA", "Can't start print job.");
    if (result != kPrintDone)
        return 0;
    if (inFinish != nullptr)
        inFinish();
    return 1;
}
