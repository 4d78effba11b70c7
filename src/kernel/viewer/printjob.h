// The page set-up every print job starts from, kept per user, and the print jobs of the
// kernel's windows: pages drawn one after the other through callbacks.
#pragma once

#include <cstdint>

#include "platform/windowing.h"

// The kept page set-up: read from the user registry ("PageSetup": "DevModes", "DevNames") on
// first use and kept for the life of the kernel; empty texts stand for the printer's defaults.
// 1 when the last registry read worked.
int16_t page_LoadDevice(T_PageSetup *outSetup);
// Keeps the set-up and stores it; 1 when the last registry write worked.
int16_t page_SaveDevice(const T_PageSetup &inSetup);
// The File menu's "Page Setup...": 1 when the user confirmed (the set-up is then kept).
int16_t page_RunPageSetup();

// The print dialog on the kept set-up, then the job; the set-up the dialog returned is kept. A
// kPrint* result.
int32_t print_Job(const T_PrintJob &inJob);

// prepare(surface, left, top, right, bottom, first page, last page): the page's rectangle in
// screen pixels and the pages to print (1 and 9999), which it may narrow; it names the
// document, or null to print nothing. printPage(surface, page) draws one page, nonzero while
// more follow (it may be called twice per page: once to count the pages, on a surface that
// shows nothing). Pages start with the viewer's text font, text aligned on its bottom edge.
using T_PrintPrepare = const char *(*)(void *inSurface, int32_t inLeft, int32_t inTop,
                                       int32_t inRight, int32_t inBottom, int32_t *ioFirstPage,
                                       int32_t *ioLastPage);
using T_PrintPage = int16_t (*)(void *inSurface, int32_t inPage);
using T_PrintFinish = void (*)();
// Runs a print job: 1 when it ran to its end, 0 when it was cancelled, printed nothing or
// failed (a box says why); finish, when given, runs after the last page.
int16_t print_Run(T_PrintPrepare inPrepare, T_PrintPage inPrintPage, T_PrintFinish inFinish);
