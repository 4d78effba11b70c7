// The bus dialog: members inserted where the caret is, the bus trace made under its alias, and
// an alias that names a bus already shown replacing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/runstate.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/viewer/viewer_fixture.h"
#include "platform/windowing.h"
#include "setup_fixture.h"
#include "viewer_dialogs.h"

namespace {

constexpr int32_t kBusOkButton = 1;
constexpr int32_t kBusDescriptionField = 5;
constexpr int32_t kBusAliasField = 6;
constexpr int32_t kBusSignalList = 11;
constexpr int32_t kBusBinary = 7;
constexpr int32_t kBusHexadecimal = 10;

TEST(BusDescription, AMemberGoesAfterTheOneUnderTheCaret) {
    struct Case {
        const char *mDescription;
        int32_t mCaret;
        const char *mResult;
    };
    for (const Case &c : {Case{"A,B", 1, "A,X,B"}, Case{"AB,C", 1, "AB,X,C"},
                          Case{"A,B", 3, "A,B,X"}, Case{"A,B", 0, "X,A,B"}, Case{"", 0, "X"}})
        EXPECT_EQ(bus_InsertMember(c.mDescription, c.mCaret, "X"), c.mResult)
            << c.mDescription << " at " << c.mCaret;
}

// A stimulus block gives the Verilog signals of a transient window.
class BusDialog : public SetupDialogs {
protected:
    void SetUp() override {
        SetupDialogs::SetUp();
        load("* bus\n.WAVEFORM stim\n0 A=0 B=1\n1000 A=1\nFINISH\n.END\n");
    }
    static int32_t busCount() {
        int32_t count = 0;
        for (ViewerTrace *trace = gResultLists.mTraces[kAnalysisTransient]; trace != nullptr;
             trace = trace->mNext)
            count += trace->mForm == TRACE_BUS ? 1 : 0;
        return count;
    }

    ViewerFixture mTransient{kAnalysisTransient};
    TestDocument mDocument{"Transient", mTransient.mContext};
    void *mWindow = mDocument.mWindow;
};

TEST_F(BusDialog, TheAliasNamesTheBusAndReplacesItLater) {
    DialogScript script([&](int32_t, void *inDialog) {
        EXPECT_EQ(entries(inDialog, kBusSignalList), (std::vector<std::string>{"?A", "?B"}));
        for (const char *entry : {"?B", "?A"}) {
            choose(inDialog, kBusSignalList, entry);
            dialog_Command(inDialog, kBusSignalList, kNotifyDoubleClick);
        }
        EXPECT_EQ(text(inDialog, kBusDescriptionField), "B,A");
        type(inDialog, kBusAliasField, "pair");
        click(inDialog, kBusOkButton);
        // The alias brings the bus back; another radix replaces it.
        type(inDialog, kBusDescriptionField, "");
        type(inDialog, kBusAliasField, "PAIR");
        EXPECT_EQ(text(inDialog, kBusDescriptionField), "B,A");
        EXPECT_TRUE(dialog_IsChecked(inDialog, kBusHexadecimal));
        toggle(inDialog, kBusHexadecimal, false);
        toggle(inDialog, kBusBinary, true);
        click(inDialog, kBusOkButton);
        // A member that is no signal adds nothing.
        type(inDialog, kBusDescriptionField, "A,NOPE");
        type(inDialog, kBusAliasField, "");
        click(inDialog, kBusOkButton);
        click(inDialog, 2);
    });
    viewer_RunAddBusDialog(mWindow);
    EXPECT_EQ(busCount(), 1);
    ViewerTrace *bus = viewer_FindTraceByAlias(kAnalysisTransient, "PAIR");
    ASSERT_NE(bus, nullptr);
    EXPECT_STREQ(bus->mName, "B,A");
    EXPECT_EQ(bus->mRadix, RADIX_BIN);
    EXPECT_EQ(bus->mBusWidth, 2);
}

// Selected graphs led by single logic signals give the description; an analog one among them
// gives none.
TEST_F(BusDialog, SelectedLogicGraphsPrefillTheDescription) {
    for (const char *name : {"A", "B"}) {
        ViewerGraph *graph = mTransient.graph(0, 0, 40, -1, 3);
        graph->mFlags |= GRAPH_SELECTED;
        mTransient.trace(TRACE_LOGIC, static_cast<int16_t>(viewer_GetGraphCount(5) - 1), 1, name);
    }
    std::string prefilled;
    DialogScript script([&](int32_t, void *inDialog) {
        prefilled = text(inDialog, kBusDescriptionField);
        click(inDialog, 2);
    });
    viewer_RunAddBusDialog(mWindow);
    EXPECT_EQ(prefilled, "A,B");
    mTransient.graph(1, 0, 40, -1, 1)->mFlags |= GRAPH_SELECTED;
    mTransient.trace(TRACE_ANALOG, 2, 1, "V(X)");
    viewer_RunAddBusDialog(mWindow);
    EXPECT_EQ(prefilled, "");
}

} // namespace
