// Print jobs page by page from the kept page set-up, through a recording window layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/viewer/printjob.h"
#include "korva/settings.h"
#include "support/recording_canvas.h"
#include "support/scratch.h"

namespace {

int sFinished = 0;
const char *sDocument = "listing.cir";
int32_t sLastPage = 3;

const char *printjobPrepare(void *, int32_t, int32_t, int32_t inRight, int32_t inBottom,
                            int32_t *ioFirstPage, int32_t *ioLastPage) {
    EXPECT_GT(inRight, 0);
    EXPECT_GT(inBottom, 0);
    EXPECT_EQ(*ioFirstPage, 1);
    EXPECT_EQ(*ioLastPage, 9999);
    *ioLastPage = sLastPage;
    return sDocument;
}

// Always more to come: the prepared last page ends the job.
int16_t printjobPage(void *, int32_t) {
    return 1;
}

void printjobFinish() {
    sFinished++;
}

TEST(PrintJob, PagesRunToTheLastPreparedAndTheKeptSetUpStartsEachJob) {
    ScratchDir config;
    ScopedEnv configDir("KORVA_CONFIG_DIR", config.path());
    RecordingWindowLayer layer;
    T_PageSetup kept = {"scale=50\nuse-color=false\n", "printer=Print to File\n"};
    EXPECT_EQ(page_SaveDevice(kept), 1);
    char stored[64];
    KORVA_GetUserRegistryString("PageSetup", "DevModes", "", stored, sizeof stored);
    EXPECT_STREQ(stored, kept.mModes);

    sFinished = 0;
    EXPECT_EQ(print_Run(printjobPrepare, printjobPage, printjobFinish), 1);
    EXPECT_EQ(layer.callsOf("page").size(), 3u) << "a prepare that lowers the last page to 3";
    EXPECT_EQ(sFinished, 1);
    EXPECT_STREQ(layer.mPrintSetup.mModes, kept.mModes);
    EXPECT_STREQ(layer.mPrintSetup.mNames, kept.mNames);

    // No document: nothing printed, no finish.
    sDocument = nullptr;
    EXPECT_EQ(print_Run(printjobPrepare, printjobPage, printjobFinish), 0);
    EXPECT_EQ(layer.callsOf("page").size(), 3u);
    EXPECT_EQ(sFinished, 1);
    sDocument = "listing.cir";
    // Cancelled in the print dialog, or without a page callback.
    layer.mPrintResult = kPrintCancelled;
    EXPECT_EQ(print_Run(printjobPrepare, printjobPage, printjobFinish), 0);
    EXPECT_EQ(print_Run(printjobPrepare, nullptr, printjobFinish), 0);
    EXPECT_EQ(sFinished, 1);
}

} // namespace
