// Printing and copying a waveform window through the recording window layer: the header and
// its date, the window's graphs redrawn on the page in the printing colours, and the boxes of a
// failed job.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "viewer_fixture.h"

namespace {

std::vector<std::string> sPrintBoxes;

int32_t printingAnswer(int32_t, const char *inText) {
    sPrintBoxes.push_back(inText);
    return kAnswerOk;
}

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

// A transient window of one analog graph holding a ramp, shown through a document.
class WindowPrinting : public testing::Test {
protected:
    void SetUp() override {
        msgbox_SetScript(printingAnswer);
        sPrintBoxes.clear();
        mFixture.view(0.0, 1.0, 0, 1);
        gResultLists.mXStart[5] = 0.0;
        gResultLists.mXEnd[5] = 1.0;
        mFixture.graph(1, 0, 0, 0.0, 1.0);
        ViewerFixture::analog(mFixture.trace(TRACE_ANALOG, 0), {{0.0, 0.0}, {1.0, 1.0}});
        T_DocumentEvents events = {};
        mWindow = platform_CreateDocument("Transient", {0, 0, 650, 510},
                                          kScrollBarHorizontal | kScrollBarVertical, events,
                                          &mFixture.mContext);
    }
    void TearDown() override {
        platform_DestroyDocument(mWindow);
        msgbox_SetScript(nullptr);
    }
    // The recorded lines from the page or picture on.
    std::vector<std::string> drawn(const std::string &inFirst) const {
        const std::vector<std::string> &calls = mFixture.mLayer.mCalls;
        auto first = std::find_if(calls.begin(), calls.end(), [&](const std::string &inCall) {
            return inCall.rfind(inFirst, 0) == 0;
        });
        return std::vector<std::string>(first, calls.end());
    }
    ViewerFixture mFixture{5};
    void *mWindow = nullptr;
};

TEST(WindowHeader, APrintedTransientIsDatedByItsFirstResultFileThatExists) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korva_print_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string netlist = (folder / "rc.cir").string();
    std::ofstream(netlist) << "* rc\n";
    snprintf(gSession.mNetlist, sizeof gSession.mNetlist, "%s", netlist.c_str());
    gSession.mLoaded = 1;

    printingSetTime(folder / "rc.bhf", 1000000000);
    EXPECT_EQ(viewer_WindowHeader(5, "Transient", 1),
              "KORVA 5.5.0 - Transient " + netlist + " - " + printingDate(1000000000));
    printingSetTime(folder / "rc.tmf", 1100000000);
    EXPECT_EQ(viewer_WindowHeader(5, "Transient", 1),
              "KORVA 5.5.0 - Transient " + netlist + " - " + printingDate(1100000000));
    // The copy is dated now; a generic window's header names no circuit.
    EXPECT_NE(viewer_WindowHeader(5, "Transient", 0), viewer_WindowHeader(5, "Transient", 1));
    std::string header = viewer_WindowHeader(10, "Generic", 1);
    EXPECT_EQ(header.rfind("KORVA 5.5.0 - Generic - ", 0), 0u) << header;
    EXPECT_EQ(header.find(netlist), std::string::npos) << header;

    gSession.mLoaded = 0;
    gSession.mNetlist[0] = '\0';
    std::filesystem::remove_all(folder);
}

TEST_F(WindowPrinting, APageCarriesTheHeaderAndTheWindowsGraphsInPrintingColours) {
    EXPECT_EQ(viewer_PrintWindow(mWindow), 1);
    std::vector<std::string> page = drawn("page ");
    ASSERT_GE(page.size(), 4u);
    EXPECT_EQ(page[0], "page KORVA 5.5.0");
    // Centred two units below the top, in the graphic font's 7-pixel characters; no circuit is
    // loaded, so the page is dated now.
    int32_t width = 7 * static_cast<int32_t>(viewer_WindowHeader(5, "Transient", 1).size());
    std::string start =
        "text 000000 " + std::to_string((800 - width) / 2) + ",2 KORVA 5.5.0 - Transient  - ";
    EXPECT_EQ(page[1].rfind(start, 0), 0u) << page[1];
    // The page's white background below the header line, the ramp in the printing colour of
    // trace 1 from the bottom left to the top right of the waveform area, the frame last.
    EXPECT_NE(std::find(page.begin(), page.end(), "fill ffffff 0,13 800,600"), page.end());
    std::vector<std::string> ramp = mFixture.mLayer.callsOf("line 000080");
    ASSERT_EQ(ramp.size(), 1u);
    EXPECT_EQ(ramp[0], "line 000080 52,229 729,45");
    EXPECT_EQ(std::vector<std::string>(page.end() - 2, page.end()),
              (std::vector<std::string>{"frame 0,13 800,600", "invalidate Transient"}));
    EXPECT_TRUE(sPrintBoxes.empty());
    // The window's own context keeps its screen colours and its canvas.
    EXPECT_EQ(mFixture.mContext.mPens[1], kFixtureColors[1]);
    EXPECT_EQ(mFixture.mContext.mDeviceContextUses, 1);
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
    for (const Case &c : cases) {
        mFixture.mLayer.mPrintResult = c.mResult;
        sPrintBoxes.clear();
        EXPECT_EQ(viewer_PrintWindow(mWindow), 0) << c.mResult;
        EXPECT_EQ(sPrintBoxes, c.mBoxes) << c.mResult;
    }
}

TEST_F(WindowPrinting, TheClipboardGetsAPictureOfTheClientArea) {
    EXPECT_EQ(viewer_CopyWindowToClipboard(nullptr), 0);
    T_DocumentEvents events = {};
    void *plain = platform_CreateDocument("Plain", {0, 0, 100, 100}, 0, events, nullptr);
    EXPECT_EQ(viewer_CopyWindowToClipboard(plain), 0);
    EXPECT_EQ(viewer_PrintWindow(plain), 0);
    EXPECT_TRUE(mFixture.mLayer.mCalls.empty());
    platform_DestroyDocument(plain);

    EXPECT_EQ(viewer_CopyWindowToClipboard(mWindow), 1);
    std::vector<std::string> picture = drawn("picture ");
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture[0], "picture 640,480");
    EXPECT_EQ(mFixture.mLayer.callsOf("line 000080"),
              std::vector<std::string>{"line 000080 52,189 569,45"});
    EXPECT_EQ(std::vector<std::string>(picture.end() - 2, picture.end()),
              (std::vector<std::string>{"frame 0,13 640,480", "invalidate Transient"}));
}

} // namespace
