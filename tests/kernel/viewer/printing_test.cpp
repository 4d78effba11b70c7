// Printing and copying a waveform window through a recording window layer: the header and its
// date, the page drawn, and the boxes of a failed job.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "kernel/shell/msgbox.h"
#include "kernel/shell/session.h"
#include "kernel/viewer/printing.h"
#include "platform/windowing.h"

namespace {

// What the layer was asked to do, one line per call.
std::vector<std::string> sPrintCalls;
int32_t sPrintResult = kPrintDone;
std::vector<std::string> sPrintBoxes;

void printingRecord(const std::string &inLine) {
    sPrintCalls.push_back(inLine);
}
int32_t printingPrintPage(const char *inDocument, T_DrawSurface inDraw, void *inData) {
    printingRecord(std::string("page ") + inDocument);
    if (sPrintResult == kPrintDone)
        inDraw(&sPrintCalls, 800, 600, inData);
    return sPrintResult;
}
int printingCopyPicture(int32_t inWidth, int32_t inHeight, T_DrawSurface inDraw, void *inData) {
    printingRecord("picture " + std::to_string(inWidth) + "x" + std::to_string(inHeight));
    inDraw(&sPrintCalls, inWidth, inHeight, inData);
    return 1;
}
void printingDrawText(void *, int32_t inX, int32_t inY, const char *inText) {
    printingRecord("text " + std::to_string(inX) + "," + std::to_string(inY) + " " +
                   std::string(inText).substr(0, 11));
}
void printingTextExtent(void *, const char *, int32_t *outWidth, int32_t *outHeight) {
    *outWidth = 100;
    *outHeight = 12;
}
void printingDrawFrame(void *, int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom) {
    printingRecord("frame " + std::to_string(inLeft) + "," + std::to_string(inTop) + "," +
                   std::to_string(inRight) + "," + std::to_string(inBottom));
}
int32_t printingAnswer(int32_t, const char *inText) {
    sPrintBoxes.push_back(inText);
    return kAnswerOk;
}

class WindowPrinting : public testing::Test {
protected:
    void SetUp() override {
        mLayer.mPrintPage = printingPrintPage;
        mLayer.mCopyPicture = printingCopyPicture;
        mLayer.mDrawText = printingDrawText;
        mLayer.mGetTextExtent = printingTextExtent;
        mLayer.mDrawFrame = printingDrawFrame;
        platform_UseWindowBackEnd(&mLayer);
        msgbox_SetScript(printingAnswer);
        sPrintCalls.clear();
        sPrintBoxes.clear();
        sPrintResult = kPrintDone;
    }
    void TearDown() override {
        msgbox_SetScript(nullptr);
        platform_UseWindowBackEnd(nullptr);
    }
    T_WindowBackEnd mLayer = {};
};

std::string printingDate(time_t inWhen) {
    char date[64];
    ctime_r(&inWhen, date);
    return std::string(date, strcspn(date, "\n"));
}

void printingSetTime(const std::filesystem::path &inPath, time_t inWhen) {
    std::ofstream(inPath) << "x";
    utimbuf times = {inWhen, inWhen};
    ASSERT_EQ(utime(inPath.c_str(), &times), 0);
}

TEST(WindowHeader, APrintedTransientIsDatedByItsFirstResultFileThatExists) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korva_print_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string netlist = (folder / "rc.cir").string();
    std::ofstream(netlist) << "* rc\n";
    snprintf(gSession.mNetlist, sizeof gSession.mNetlist, "%s", netlist.c_str());
    gSession.mLoaded = 1;

    printingSetTime(folder / "rc.bhf", 1000000000);
    T_PrintedWindow transient = {5, "Transient", 400, 300};
    EXPECT_EQ(viewer_WindowHeader(transient, 1),
              "KORVA 5.5.0 - Transient " + netlist + " - " + printingDate(1000000000));
    printingSetTime(folder / "rc.tmf", 1100000000);
    EXPECT_EQ(viewer_WindowHeader(transient, 1),
              "KORVA 5.5.0 - Transient " + netlist + " - " + printingDate(1100000000));
    // The copy is dated now; a generic window's header names no circuit.
    EXPECT_NE(viewer_WindowHeader(transient, 0), viewer_WindowHeader(transient, 1));
    T_PrintedWindow generic = {10, "Generic", 400, 300};
    std::string header = viewer_WindowHeader(generic, 1);
    EXPECT_EQ(header.rfind("KORVA 5.5.0 - Generic - ", 0), 0u) << header;
    EXPECT_EQ(header.find(netlist), std::string::npos) << header;

    gSession.mLoaded = 0;
    gSession.mNetlist[0] = '\0';
    std::filesystem::remove_all(folder);
}

TEST_F(WindowPrinting, APageCarriesTheCentredHeaderAboveTheFramedDrawingArea) {
    T_PrintedWindow window = {5, "Transient", 400, 300};
    EXPECT_EQ(viewer_PrintWindow(window), 1);
    EXPECT_EQ(sPrintCalls, (std::vector<std::string>{"page KORVA 5.5.0", "text 350,2 KORVA 5.5.0",
                                                     "frame 0,12,800,600"}));
    EXPECT_TRUE(sPrintBoxes.empty());
}

TEST_F(WindowPrinting, ACancelledJobIsQuietAndAFailedOneSaysWhy) {
    struct Case {
        int32_t mResult;
        std::vector<std::string> mBoxes;
    };
    const Case cases[] = {
        {kPrintCancelled, {}},
        {kPrintNoDevice, {"Unable to obtain printer device context..."}},
        {kPrintFailed, {"Unable to start print job..."}},
    };
    T_PrintedWindow window = {3, "DC Transfer", 400, 300};
    for (const Case &c : cases) {
        sPrintResult = c.mResult;
        sPrintBoxes.clear();
        EXPECT_EQ(viewer_PrintWindow(window), 0) << c.mResult;
        EXPECT_EQ(sPrintBoxes, c.mBoxes) << c.mResult;
    }
}

TEST_F(WindowPrinting, TheClipboardGetsAPictureOfTheClientArea) {
    EXPECT_EQ(viewer_CopyWindowToClipboard(nullptr), 0);
    EXPECT_TRUE(sPrintCalls.empty());
    T_PrintedWindow window = {4, "Small Signal", 400, 300};
    EXPECT_EQ(viewer_CopyWindowToClipboard(&window), 1);
    EXPECT_EQ(sPrintCalls, (std::vector<std::string>{"picture 400x300", "text 150,2 KORVA 5.5.0",
                                                     "frame 0,12,400,300"}));
}

} // namespace
