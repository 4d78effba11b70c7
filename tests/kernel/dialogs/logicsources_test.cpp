// The logic source selection and editor: the kernel's clocks edited in a working table, put
// back on Close, and their .CLK lines rewritten in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/logic/clock.h"
#include "kernel/shell/session.h"
#include "setup_fixture.h"

namespace {

using LogicSources = SetupDialogs;

// A circuit with one clock, low from 0 and high from 5, repeated every 10 time units, on which
// several tests build. The tests load a netlist, script the selection dialog and the editor it
// opens, and compare the netlist text, the kernel's clock records and the message boxes. One
// script serves both dialogs and tells them apart by resource: a click on New or Edit runs the
// editor, and with it the script again, before it returns. The last test needs no dialog and
// checks how a list of edges is sorted into a type.
const char *const kClockCircuit = "* a clock\n"
                                  ".CLK CK 0 SU0 5 SU1 .REP 10\n"
                                  ".LTRACE TRAN CK\n"
                                  ".END\n";

constexpr int32_t kClockRadio = 30;
constexpr int32_t kPulseRadio = 32;
constexpr int32_t kCustomRadio = 40;
constexpr int32_t kHighTime = 25;
constexpr int32_t kPeriod = 27;
constexpr int32_t kPulseStart = 22;

TEST_F(LogicSources, AnEditThatKeepsTheSignalRewritesItsLineInPlaceWithoutReload) {
    load(kClockCircuit);
    std::vector<std::string> listed;
    DialogScript script([&](int32_t inResource, void *inDialog) {
        if (inResource == kLogicSourcesDialog) {
            listed = entries(inDialog, kLogicList);
            EXPECT_FALSE(gSetupUi->mIsEnabled(inDialog, kLogicEdit));
            choose(inDialog, kLogicList, "CK");
            EXPECT_TRUE(gSetupUi->mIsEnabled(inDialog, kLogicEdit));
            // The editor opens, is filled in and closes within this click, so the list on the next
            // line is already the one after the edit.
            click(inDialog, kLogicEdit);
            EXPECT_EQ(entries(inDialog, kLogicList), std::vector<std::string>{"CK"});
            click(inDialog, kSetupRun);
            return;
        }
        ASSERT_EQ(inResource, kLogicSourceEditionDialog);
        EXPECT_TRUE(gSetupUi->mIsChecked(inDialog, kClockRadio));
        // The high time is the period less the rising edge: 10 - 5 = 5.
        EXPECT_EQ(text(inDialog, kHighTime), "5");
        EXPECT_EQ(text(inDialog, kPeriod), "10");
        EXPECT_EQ(text(inDialog, kClockUnit), "Unit for time values: 1n");
        type(inDialog, kHighTime, "4");
        click(inDialog, kSetupRun);
    });
    setup_RunLogicSourcesDialog();
    EXPECT_EQ(listed, std::vector<std::string>{"CK"});
    // A high time of 4 in a period of 10 puts the rising edge at 10 - 4 = 6. The other lines keep
    // their text and order.
    EXPECT_EQ(netlistText(), "* a clock\n"
                             ".CLK CK 0 SU0 6 SU1 .REP 10\n"
                             ".LTRACE TRAN CK\n"
                             ".END\n");
    ASSERT_EQ(clock_GetCount(), 1);
    const T_Clock *clock = clock_GetRecord(0);
    ASSERT_EQ(clock->mEdgeCount, 2);
    // Times in the record are in seconds: 6 units of 1n.
    EXPECT_DOUBLE_EQ(clock->mEdges[1].mTime, 6e-9) << "the kernel drives the edit at once";
    EXPECT_DOUBLE_EQ(clock->mPeriod, 1e-8);
    EXPECT_EQ(session_IsUpToDate(), 1) << "an edit that keeps its signal needs no reload";
    // The loaded circuit still matches its netlist, but the operating point was computed with the
    // old clock.
    EXPECT_EQ(gCircuit.mOperatingPoint.mOutdated, 1);
}

TEST_F(LogicSources, ANewWiredClockGoesBeforeEndAndListsBothClocksOfItsSignal) {
    load(kClockCircuit);
    std::vector<std::string> listed;
    int32_t editors = 0;
    DialogScript script([&](int32_t inResource, void *inDialog) {
        if (inResource == kLogicSourcesDialog) {
            // The first New is refused and then cancelled, the second succeeds; the editors
            // counter tells the script which one it is in.
            click(inDialog, kLogicNew);
            click(inDialog, kLogicNew);
            listed = entries(inDialog, kLogicList);
            click(inDialog, kSetupRun);
            return;
        }
        editors++;
        // A new record opens as a Clock with nothing set.
        EXPECT_TRUE(gSetupUi->mIsChecked(inDialog, kClockRadio));
        // This holds for the second editor too, so nothing typed into the cancelled one carries
        // over.
        EXPECT_EQ(text(inDialog, kHighTime), "0");
        choose(inDialog, kClockDrivingNode, "CK");
        type(inDialog, kHighTime, "2");
        type(inDialog, kPeriod, "8");
        if (editors == 1) {
            click(inDialog, kSetupRun); // refused: CK has its clock
            toggle(inDialog, kClockWired, false);
            click(inDialog, kSetupCancel);
            return;
        }
        // Ticking this allows a second clock on a node that already has one.
        toggle(inDialog, kClockWired, true);
        click(inDialog, kSetupRun);
    });
    setup_RunLogicSourcesDialog();
    EXPECT_EQ(sBoxes, std::vector<std::string>{
                          "Selected driving node is already used. Check if you want wired clocks"});
    // Clocks that share a signal are numbered in the list. The total of 2 also shows that the
    // cancelled record was dropped.
    EXPECT_EQ(listed, (std::vector<std::string>{"CK  (1 / 2)", "CK  (2 / 2)"}));
    // High time 2 in a period of 8 gives the rising edge at 8 - 2 = 6.
    EXPECT_EQ(netlistText(), "* a clock\n"
                             ".CLK CK 0 SU0 5 SU1 .REP 10\n"
                             ".LTRACE TRAN CK\n"
                             ".CLK CK 0 SU0 6 SU1 .REP 8\n"
                             ".END\n");
    EXPECT_EQ(session_IsUpToDate(), 0) << "a new clock takes effect through the reload";
}

TEST_F(LogicSources, EscapeAsksForEveryChangedRecordAndOneNoKeepsTheDialog) {
    load("* two clocks\n.CLK CK 0 SU0 5 SU1 .REP 10\n.CLK D 0 SU1 3 SU0\n.END\n");
    std::string before = netlistText();
    // The first pass answers No to the second question and stays in the dialog, the second pass
    // answers Yes to both. The second pass finds both clocks again because the first one changed
    // nothing.
    for (bool keep : {true, false}) {
        sBoxes.clear();
        // One Yes for each of the two deletions, which ask as well.
        sAnswers = {kAnswerYes, kAnswerYes};
        bool stillOpen = false;
        DialogScript script([&](int32_t inResource, void *inDialog) {
            if (inResource != kLogicSourcesDialog) {
                click(inDialog, kSetupRun);
                return;
            }
            for (const char *line : {"CK", "D"}) {
                choose(inDialog, kLogicList, line);
                click(inDialog, kLogicDelete);
            }
            EXPECT_TRUE(entries(inDialog, kLogicList).empty());
            // Drops the boxes of the deletions, so that only the questions of Escape are counted
            // below.
            sBoxes.clear();
            sAnswers = {kAnswerYes, keep ? kAnswerNo : kAnswerYes};
            click(inDialog, kSetupCancel);
            stillOpen =
                gSetupUi->mIsEnabled(inDialog, kLogicNew) != 0 && sBoxes.size() == 2 && keep;
        });
        setup_RunLogicSourcesDialog();
        // One question for each deleted record, and none after that.
        EXPECT_EQ(sBoxes, std::vector<std::string>(2, "Are you sure you want to discard changes?"));
        EXPECT_EQ(stillOpen, keep);
        EXPECT_EQ(netlistText(), before) << "Escape writes nothing";
        // The deletions took place in the working table only, so the kernel still has both clocks.
        EXPECT_EQ(clock_GetCount(), 2);
    }
}

TEST_F(LogicSources, DeletedAndMovedClocksLeaveTheirLinesAndOthersStay) {
    // The .CLK lines of CK inside the comment and behind .END carry the same name as the edited
    // clock and must survive the rewriting.
    load("* clocks\n"
         ".CLK CK 0 SU0 5 SU1 .REP 10\n"
         "/* .CLK CK 0 SU1\n"
         "*/\n"
         ".CLK D 0 SU1 3 SU0\n"
         ".CLK E 0 SU0 2 SU1\n"
         ".END\n"
         ".CLK CK 0 X\n");
    // Answers the one deletion; the edit asks nothing.
    sAnswers = {kAnswerYes};
    DialogScript script([&](int32_t inResource, void *inDialog) {
        if (inResource == kLogicSourcesDialog) {
            choose(inDialog, kLogicList, "D");
            click(inDialog, kLogicDelete);
            choose(inDialog, kLogicList, "CK");
            click(inDialog, kLogicEdit);
            EXPECT_EQ(entries(inDialog, kLogicList),
                      (std::vector<std::string>{"E  (1 / 2)", "E  (2 / 2)"}));
            click(inDialog, kSetupRun);
            return;
        }
        // CK's clock moves to E, next to E's own.
        choose(inDialog, kClockDrivingNode, "E");
        toggle(inDialog, kClockWired, true);
        click(inDialog, kSetupRun);
    });
    setup_RunLogicSourcesDialog();
    // D's line is gone. CK's line left its place, and its clock stands before .END under the new
    // name with times and period unchanged, while E's own line was not touched.
    EXPECT_EQ(netlistText(), "* clocks\n"
                             "/* .CLK CK 0 SU1\n"
                             "*/\n"
                             ".CLK E 0 SU0 2 SU1\n"
                             ".CLK E 0 SU0 5 SU1 .REP 10\n"
                             ".END\n"
                             ".CLK CK 0 X\n");
}

TEST_F(LogicSources, TheEditorRefusesWhatNoClockCanBe) {
    load(kClockCircuit);
    // One refused input: the type to choose, the fields to fill in, whether the custom clock
    // repeats, and the single message expected.
    struct T_Case {
        int32_t mRadio;
        std::vector<std::pair<int32_t, const char *>> mFields;
        bool mPeriodic;
        const char *mMessage;
    };
    // The limits are strict: a period of 10 with a high time of 10 is refused, and so is a repeat
    // of 50 after a last edge at 50. State names must be in upper case, as su0 shows. A Clock with
    // nothing filled in fails on its high time of 0.
    const T_Case cases[] = {
        {kClockRadio, {}, false, "Time value must be greater than zero"},
        {kClockRadio,
         {{kHighTime, "10"}, {kPeriod, "10"}},
         false,
         "Period value must be greater than width of pulse"},
        {kCustomRadio,
         {{kClockCustomText, "0 SU0 5 SU1 3 SU0"}},
         false,
         "ti+1 must be greater than ti"},
        {kCustomRadio,
         {{kClockCustomText, "0 SU0 5 SU0"}},
         false,
         "state(i+1) must be different than state(i)"},
        {kCustomRadio, {{kClockCustomText, "0 su0"}}, false, "Enable to evaluate state value"},
        {kCustomRadio,
         {{kClockCustomText, "0 SU0 50 SU1"}, {kClockRepeat, "50"}},
         true,
         "Period must be greater than the last time value"},
        {kClockRadio, {{kHighTime, "x"}}, false, "Enable to evaluate time value x"},
    };
    for (const T_Case &testCase : cases) {
        sBoxes.clear();
        DialogScript script([&](int32_t inResource, void *inDialog) {
            if (inResource == kLogicSourcesDialog) {
                click(inDialog, kLogicNew);
                return;
            }
            choose(inDialog, kClockDrivingNode, "CK");
            // CK already has a clock. Without this tick the refusal would be about the driving
            // node and not about the values under test.
            toggle(inDialog, kClockWired, true);
            // The type is set before the fields, because changing it converts the times already
            // entered.
            toggle(inDialog, testCase.mRadio, true);
            toggle(inDialog, kClockPeriodic, testCase.mPeriodic);
            for (const auto &[id, value] : testCase.mFields)
                type(inDialog, id, value);
            click(inDialog, kSetupRun);
        });
        setup_RunLogicSourcesDialog();
        // Exactly one box: the check stops at the first fault, and leaving the editor afterwards
        // asks nothing.
        EXPECT_EQ(sBoxes, std::vector<std::string>{testCase.mMessage}) << testCase.mMessage;
    }
}

TEST_F(LogicSources, TimesCarryOverBetweenTypesAndIntoCustomText) {
    load(kClockCircuit);
    std::string custom;
    DialogScript script([&](int32_t inResource, void *inDialog) {
        if (inResource == kLogicSourcesDialog) {
            choose(inDialog, kLogicList, "CK");
            click(inDialog, kLogicEdit);
            return;
        }
        // A Clock of period 10 and high time 5 becomes a Pulse from 5 lasting 5.
        toggle(inDialog, kPulseRadio, true);
        EXPECT_EQ(text(inDialog, kPulseStart), "5");
        EXPECT_EQ(text(inDialog, kHighTime), "5");
        // Shortening the pulse moves its falling edge to 5 + 3 = 8, which the custom text below
        // must show.
        type(inDialog, kHighTime, "3");
        toggle(inDialog, kCustomRadio, true);
        custom = text(inDialog, kClockCustomText);
        EXPECT_FALSE(gSetupUi->mIsChecked(inDialog, kClockPeriodic)) << "a pulse repeats not";
    });
    setup_RunLogicSourcesDialog();
    EXPECT_EQ(custom, "0 SU0 5 SU1 8 SU0");
}

// A plain TEST without the fixture, since logicsource_Classify takes a clock record and needs no
// loaded circuit.
TEST(LogicSourceClassify, TheFirstThreeEdgesAndThePeriodTellTheType) {
    // Builds an edge from a state name; the other fields are zero.
    auto edge = [](const char *inState, double inTime) {
        T_ClockEdge e = {};
        clock_ParseValue(inState, &e.mValue);
        e.mTime = inTime;
        return e;
    };
    struct T_Case {
        std::vector<const char *> mStates;
        double mPeriod;
        int32_t mType;
    };
    // Types 0 to 7 come in pairs, the even one starting low and the odd one high; 8 is whatever
    // fits none of them. The period decides between equal edges: SU0 SU1 is 0 with a period of 10
    // and 4 without one. A third edge back to the first state makes it 2 or 3. ST0 in place of SU0
    // leads to 8, whether it comes first or third.
    const T_Case cases[] = {
        {{}, 0, 8},
        {{"SU0"}, 0, 6},
        {{"SU1"}, 0, 7},
        {{"SU0", "SU1"}, 10, 0},
        {{"SU1", "SU0"}, 10, 1},
        {{"SU0", "SU1", "SU0"}, 0, 2},
        {{"SU1", "SU0", "SU1"}, 0, 3},
        {{"SU0", "SU1"}, 0, 4},
        {{"SU1", "SU0"}, 0, 5},
        {{"SU0", "SU1", "ST0"}, 0, 8},
        {{"SU0", "SU1", "X"}, 0, 2}, // only the low strengths are looked at
        {{"ST0", "SU1"}, 10, 8},
    };
    for (const T_Case &testCase : cases) {
        std::vector<T_ClockEdge> edges;
        for (size_t i = 0; i < testCase.mStates.size(); i++)
            edges.push_back(edge(testCase.mStates[i], static_cast<double>(i)));
        T_Clock clock = {};
        // The clock only borrows the edges, so the vector must outlive the call. An empty list is
        // passed as a null pointer with a count of 0.
        clock.mEdges = edges.empty() ? nullptr : edges.data();
        clock.mEdgeCount = static_cast<int32_t>(edges.size());
        clock.mPeriod = testCase.mPeriod;
        EXPECT_EQ(logicsource_Classify(clock), testCase.mType) << testCase.mStates.size();
    }
}

} // namespace
