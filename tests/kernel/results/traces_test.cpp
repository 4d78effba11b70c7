/*
 * Checks the viewer's lists of graphs and traces, which live per analysis kind in the global
 * gResultLists. Most tests share a fixture with one node and two devices. They obtain traces
 * either from trace_Create, which resolves a name such as VDB(OUT), or from the append helper,
 * which takes the name as it is, and then read the lists back through lookups, flags and numbers.
 * The last three tests run without the fixture and cover default x ranges, the memory preference
 * and reading samples back. The first two of them change global state and put it back themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/loaded_circuit.h"
#include "kernel/core/preferences.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/signal.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/solver/frontend.h"
#include "support/scratch.h"

namespace {

// Trace names in the tests can refer to OUT, R1 and Q1 because SetUp adds them; V(NOWHERE) fails
// for want of such a node.
class ViewerModel : public LoadedCircuit {
protected:
    void SetUp() override {
        LoadedCircuit::SetUp();
        addNode("OUT");
        addDevice("R1", 0);
        addDevice("Q1", 0);
    }

    // Puts a trace into the kind's list without resolving its name, so any text will do, such as
    // "A,B". The check is an EXPECT because an ASSERT can't be used in a function that returns a
    // value.
    static ViewerTrace *append(int32_t inKind, int16_t inGraph, const char *inName) {
        ViewerTrace *trace = trace_Allocate(inKind, inGraph, inName, TRACE_ANALOG);
        EXPECT_EQ(viewer_AppendTrace(inKind, trace), 1);
        return trace;
    }

    // "name@graph#number" of every trace of the kind, in list order.
    static std::vector<std::string> listed(int32_t inKind) {
        std::vector<std::string> found;
        // Walking mNext from the head also proves that the links are intact after a deletion.
        for (const ViewerTrace *t = gResultLists.mTraces[inKind]; t != nullptr; t = t->mNext)
            found.push_back(std::string(t->mName) + "@" + std::to_string(t->mGraph) + "#" +
                            std::to_string(t->mNumber));
        return found;
    }
};

TEST_F(ViewerModel, SmallSignalNamesGiveTheirComponentAndOutput) {
    struct Case {
        const char *mName;
        // Not compared when mOutput is null, so the 0 in those rows is only a filler.
        int16_t mComponent;
        const char *mOutput; // the item's text (a plain node's own name); null: no trace
    } const cases[] = {
        {"V(OUT)", TRACE_MAGNITUDE, "OUT"},
        {"VDB(OUT)", TRACE_DECIBELS, "OUT"},
        {"IP(R1)", TRACE_PHASE, "I(R1)"},
        {"DB(V(OUT))", TRACE_DECIBELS, "OUT"},
        {"P(V(OUT))", TRACE_PHASE, "OUT"},
        {"vy(out)", TRACE_GROUP_DELAY, "OUT"},
        {"VM(OUT)", TRACE_MAGNITUDE, "OUT"},
        {"I(V(OUT))", TRACE_IMAGINARY_PART, "OUT"},
        {"I(R1)", TRACE_MAGNITUDE, "I(R1)"},
        {"X(V(OUT))", 0, nullptr},
        {"XP(OUT)", 0, nullptr},
        {"VXYDB(OUT)", 0, nullptr},
        {"VQ(OUT)", 0, nullptr},
        {"V(NOWHERE)", 0, nullptr},
    };
    int16_t graph = viewer_NewGraph(kAnalysisAc, 1);
    for (const Case &c : cases) {
        ViewerTrace *trace = trace_Create(kAnalysisAc, graph, 0, c.mName, nullptr, nullptr);
        if (c.mOutput == nullptr) {
            EXPECT_EQ(trace, nullptr) << c.mName;
            continue;
        }
        ASSERT_NE(trace, nullptr) << c.mName;
        EXPECT_EQ(trace->mComponent, c.mComponent) << c.mName;
        // Case is ignored for the output, since "vy(out)" has to find OUT, but the trace's own
        // name must stay exactly as typed.
        EXPECT_STRCASEEQ(trace->mOutput->mText, c.mOutput) << c.mName;
        EXPECT_STREQ(trace->mName, c.mName);
        // trace_Create doesn't put the trace into the kind's list, so each one has to be freed
        // here.
        viewer_FreeTrace(kAnalysisAc, trace);
    }
}

TEST_F(ViewerModel, AReferenceSuffixIsCutAndTransientNodesAreNamedAsNodes) {
    int16_t graph = viewer_NewGraph(kAnalysisTransient, 1);
    // The trace has to take this limit over from its graph, which the check of mYMin shows. The
    // upper limit is left alone, so the 3 expected there is a default.
    gResultLists.mGraphs[kAnalysisTransient][graph].mYMin = -2.0;
    // The "&REF" suffix becomes the TRACE_REFERENCE flag and doesn't stay in the name.
    ViewerTrace *trace = trace_Create(kAnalysisTransient, graph, 0, "v(out)&REF", nullptr, nullptr);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->mFlags, TRACE_REFERENCE);
    EXPECT_STREQ(trace->mName, "OUT") << "a node that is not a SPICE node keeps its own name";
    // The trace already has its number within the graph, counted from 1, although it hasn't been
    // appended.
    EXPECT_EQ(trace->mNumber, 1);
    EXPECT_EQ(trace->mYMin, -2.0);
    EXPECT_EQ(trace->mYMax, 3.0);
    EXPECT_EQ(trace->mNext, nullptr);
    viewer_FreeTrace(kAnalysisTransient, trace);
    ViewerTrace *generic = trace_Create(kAnalysisTransient, graph, 1, "V(A)", nullptr, nullptr);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->mKind, kTraceGenericKind);
    EXPECT_EQ(generic->mOutput->mKind, OUTPUT_GENERIC);
    // The trace was requested for the transient kind but came back as a generic one, so it is
    // freed under the kind it really has.
    viewer_FreeTrace(kTraceGenericKind, generic);
}

// ONOISE and INOISE are found in either case and also inside DB(). A node voltage is refused for
// this kind, and a formula leaves the name free, so "TWICE" needs no meaning of its own.
TEST_F(ViewerModel, NoiseTracesBindTheirNamesOrAFormula) {
    struct Case {
        const char *mName;
        const char *mFormula;
        int32_t mItemKind; // -1: no trace
    } const cases[] = {
        {"onoise", nullptr, OUTPUT_NAMED},
        {"DB(INOISE)", nullptr, OUTPUT_NAMED},
        {"V(OUT)", nullptr, -1},
        {"TWICE", "2*ONOISE", OUTPUT_FORMULA},
    };
    for (const Case &c : cases) {
        ViewerTrace *trace = trace_Create(kAnalysisNoise, 0, 0, c.mName, nullptr, c.mFormula);
        if (c.mItemKind < 0) {
            EXPECT_EQ(trace, nullptr) << c.mName;
            continue;
        }
        ASSERT_NE(trace, nullptr) << c.mName;
        EXPECT_EQ(trace->mOutput->mKind, c.mItemKind) << c.mName;
        viewer_FreeTrace(kAnalysisNoise, trace);
    }
}

TEST_F(ViewerModel, InitialisedTracesMarkTheirSignals) {
    // With mRecord set, a logic or bus trace also puts its signals into the history, whereas a
    // VHDL trace puts its signal into the VHDL dump. With mRecord 0 the signal is only marked as
    // shown.
    struct Case {
        int32_t mForm;
        int16_t mRecord;
        uint32_t mFirst; // the flags of signals 0 and 1 afterwards
        uint32_t mSecond;
    } const cases[] = {
        {TRACE_LOGIC, 0, kSignalShownLogic, 0},
        {TRACE_LOGIC, 1, kSignalShownLogic | kSignalInHistory, 0},
        {TRACE_BUS, 1, kSignalShownLogic | kSignalInHistory, kSignalShownLogic | kSignalInHistory},
        {TRACE_VHDL_ENUM, 0, kSignalShownHdl, 0},
        {TRACE_VHDL_STRING, 1, kSignalShownHdl | kSignalInVhdlDump, 0},
    };
    // Braced initialisers run from left to right, so the array positions match the order of
    // allocation. The members array and the default signal of a new trace rely on these being
    // signals 0 and 1.
    T_LogicSignal *signals[] = {logic_AllocateSignal(), logic_AllocateSignal()};
    ASSERT_NE(signals[1], nullptr);
    int32_t members[] = {0, 1};
    for (const Case &c : cases) {
        signals[0]->mFlags = 0;
        signals[1]->mFlags = 0;
        ViewerTrace *trace = trace_Allocate(kAnalysisTransient, 0, "S", c.mForm);
        // Initialising must drop the selection and keep the stems, so both flags are set
        // beforehand.
        trace->mFlags = TRACE_SELECTED | TRACE_STEMS;
        trace->mBusSignals = members;
        // The member array is attached for every form, but only the bus gets a width. Signal 1
        // must therefore stay unmarked in the other cases.
        trace->mBusWidth = c.mForm == TRACE_BUS ? 2 : 0;
        viewer_InitTrace(trace, kAnalysisTransient, 3, 0, c.mRecord);
        EXPECT_EQ(signals[0]->mFlags, c.mFirst) << c.mForm;
        EXPECT_EQ(signals[1]->mFlags, c.mSecond) << c.mForm;
        EXPECT_EQ(trace->mFlags, TRACE_STEMS);
        EXPECT_EQ(trace->mGraph, 3);
        EXPECT_EQ(trace->mYMax, 3.0);
        // The members are a local array, so they are detached before the trace is freed.
        trace->mBusSignals = nullptr;
        viewer_FreeTrace(-1, trace);
    }
}

// The first graph allocates room for 50, and each growth adds half of the capacity: 50 + 25 = 75.
TEST_F(ViewerModel, GraphArraysGrowByHalfFromFifty) {
    const int16_t kind = kAnalysisTransient;
    EXPECT_EQ(viewer_NewGraph(kind, 1), 0);
    EXPECT_EQ(gResultLists.mGraphCapacity[kind], 50);
    // Adds graphs 1 to 48, which makes 49 with graph 0 and still fits. The fiftieth graph, index
    // 49, already enlarges the arrays, so growth comes before the last free slot is used up.
    for (int16_t g = 1; g < 49; g++)
        ASSERT_EQ(viewer_NewGraph(kind, 0), g);
    EXPECT_EQ(gResultLists.mGraphCapacity[kind], 50);
    EXPECT_EQ(viewer_NewGraph(kind, 0), 49);
    EXPECT_EQ(gResultLists.mGraphCapacity[kind], 75);
    // Graph 0 was made with 1 and must keep its analog flag after the arrays have grown; graph 49
    // was made with 0 and has no flags.
    EXPECT_EQ(viewer_GetGraph(kind, 0)->mFlags, GRAPH_ANALOG);
    EXPECT_EQ(viewer_GetGraph(kind, 49)->mFlags, 0);
    // Fifty graphs have the indices 0 to 49, so 50 and -1 are just outside and delete nothing.
    EXPECT_EQ(viewer_DeleteGraph(kind, 50), 0);
    EXPECT_EQ(viewer_DeleteGraph(kind, -1), 0);
}

TEST_F(ViewerModel, DeletingTheLastVisibleTraceDeletesItsGraph) {
    const int16_t kind = kTraceGenericKind;
    for (int16_t g = 0; g < 3; g++)
        ASSERT_EQ(viewer_NewGraph(kind, 1), g);
    append(kind, 0, "A");
    ViewerTrace *b = append(kind, 1, "B");
    ViewerTrace *hidden = append(kind, 1, "C");
    // Hiding C leaves B as the only visible trace of graph 1. C still holds number 2 there,
    // because numbers count hidden traces too.
    hidden->mFlags |= TRACE_HIDDEN;
    append(kind, 2, "D");
    ViewerTrace *e = append(kind, 2, "E");
    ViewerTrace *f = append(kind, 2, "F");
    EXPECT_EQ(listed(kind),
              (std::vector<std::string>{"A@0#1", "B@1#1", "C@1#2", "D@2#1", "E@2#2", "F@2#3"}));
    // Cleared so that the 1 expected further down can only come from the deletions.
    gResultLists.mModified[kind] = 0;
    // Graph 2 still has visible traces and stays. F closes the gap and goes from number 3 to 2.
    viewer_DeleteTrace(kind, e);
    EXPECT_EQ(listed(kind),
              (std::vector<std::string>{"A@0#1", "B@1#1", "C@1#2", "D@2#1", "F@2#2"}));
    // B was the last visible trace of graph 1, so the graph goes and takes the hidden C with it.
    // Graph 2 moves down to index 1, and D and F follow it.
    viewer_DeleteTrace(kind, b);
    EXPECT_EQ(listed(kind), (std::vector<std::string>{"A@0#1", "D@1#1", "F@1#2"}));
    EXPECT_EQ(viewer_GetGraphCount(kind), 2);
    EXPECT_EQ(viewer_IsModified(kind), 1);
    // Positions count from 0 and numbers from 1: F is second in its graph, so its position is 1,
    // and the next trace there would get number 3.
    EXPECT_EQ(viewer_TracePositionInGraph(kind, f), 1);
    EXPECT_EQ(viewer_NextTraceNumber(kind, 1), 3);
    viewer_FreeAllGraphs();
    EXPECT_EQ(gResultLists.mTraces[kind], nullptr);
    EXPECT_EQ(gResultLists.mGraphCapacity[kind], 0);
    EXPECT_EQ(viewer_IsModified(kind), 0);
}

TEST_F(ViewerModel, LookupsAndVisibility) {
    const int16_t kind = kTraceGenericKind;
    viewer_NewGraph(kind, 1);
    viewer_NewGraph(kind, 1);
    ViewerTrace *out = append(kind, 0, "V(out)");
    ViewerTrace *bus = append(kind, 1, "A,B");
    // Lookup by alias respects case, so "DATA" doesn't find this trace, while lookup by name
    // ignores it.
    snprintf(bus->mAlias, sizeof bus->mAlias, "%s", "Data");
    EXPECT_EQ(viewer_FindTrace(kind, "v(OUT)"), out);
    EXPECT_EQ(viewer_FindTrace(kind, nullptr), nullptr);
    EXPECT_EQ(viewer_FindTraceByAlias(kind, "Data"), bus);
    EXPECT_EQ(viewer_FindTraceByAlias(kind, "DATA"), nullptr);
    // With -1 for the graph, the graph to show is taken from the trace, here graph 1.
    viewer_ShowOnlyGraph(kind, -1, bus);
    EXPECT_EQ(viewer_GetVisibleTraceOfGraph(kind, 0, 0), nullptr);
    EXPECT_EQ(viewer_GetVisibleTraceOfGraph(kind, 1, 0), bus);
    // The first trace of a graph is found even when hidden, but a position counts visible traces
    // only, hence -1 for the same trace.
    EXPECT_EQ(viewer_FirstTraceOfGraph(kind, 0), out);
    EXPECT_EQ(viewer_TracePositionInGraph(kind, out), -1);
    // Showing a single trace hides those of other graphs as well. Graph 1 keeps its one trace but
    // has no visible output.
    viewer_ShowOnlyTrace(kind, out);
    EXPECT_EQ(viewer_CountVisibleTracesOfGraph(kind, 1), 0);
    EXPECT_EQ(viewer_CountTracesOfGraph(kind, 1), 1);
    EXPECT_EQ(viewer_GraphHasOutput(kind, 1), 0);
    ViewerWindowContext *context = viewer_NewWindowContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->mSingleGraph, -1);
    context->mKind = kind;
    // Any graph other than -1 puts the context into single view. Freeing it then makes the hidden
    // traces visible again, including the one in graph 1.
    context->mSingleGraph = 0;
    viewer_FreeWindowContext(context);
    EXPECT_EQ(viewer_CountVisibleTracesOfGraph(kind, 1), 1) << "single view ends with its context";
}

TEST_F(ViewerModel, UnitsFollowTheComponentOrTheOutput) {
    int16_t graph = viewer_NewGraph(kAnalysisAc, 1);
    // Decibels, phase and group delay bring their own unit whatever the output is, so ICDB(Q1)
    // gives dB although it is a current. Magnitude and real part keep the unit of the output, V or
    // A.
    struct Case {
        const char *mName;
        const char *mUnit;
    } const cases[] = {{"VDB(OUT)", "dB"}, {"VP(OUT)", "Deg"}, {"VY(OUT)", "s"},
                       {"V(OUT)", "V"},    {"IR(R1)", "A"},    {"ICDB(Q1)", "dB"}};
    for (const Case &c : cases) {
        ViewerTrace *trace = trace_Create(kAnalysisAc, graph, 0, c.mName, nullptr, nullptr);
        ASSERT_NE(trace, nullptr) << c.mName;
        ASSERT_EQ(viewer_AppendTrace(kAnalysisAc, trace), 1);
        EXPECT_STREQ(trace_GetUnit(trace), c.mUnit) << c.mName;
    }
    // The graph now holds traces in dB, Deg, s, V and A, and with no common unit its own is empty.
    EXPECT_STREQ(viewer_GetGraphUnit(graph, kAnalysisAc), "");
    ViewerTrace *histogram = append(kTraceGenericKind, 0, "H(V(OUT))");
    EXPECT_STREQ(trace_GetUnit(histogram), "%");
}

// Each kind's default x range comes from the loaded settings; the sweeps take their axis.
TEST(DefaultXRanges, FollowTheLoadedSettings) {
    // The tests share this global, so the whole of it is copied. The checks are EXPECTs, which
    // carry on after a failure, so the restoring line at the end is still reached.
    T_Circuit saved = gCircuit;
    gCircuit.mTransient.mDisplayStart = 1e-6;
    gCircuit.mTransient.mDuration = 5e-6;
    gCircuit.mPowerup.mDuration = 2e-7;
    gCircuit.mDc.mStart = 5.0;
    gCircuit.mDc.mStop = 0.0;
    gCircuit.mAc.mFstart = 10.0;
    gCircuit.mAc.mFstop = 1e6;
    gCircuit.mLogAxis[ANALYSIS_AC] = 1;
    gCircuit.mLogAxis[ANALYSIS_DC] = 0;
    // A DC sweep keeps its direction, so 5 down to 0 is not swapped. The eye diagram's end is a
    // length and not a time: 5e-6 - 1e-6 = 4e-6.
    const struct {
        int32_t mKind;
        double mStart;
        double mEnd;
    } cases[] = {{1, 0.0, 1.0},
                 {2, 1e-6, 2e-7},
                 {3, 5.0, 0.0},
                 {4, 10.0, 1e6},
                 {5, 1e-6, 5e-6},
                 {6, 10.0, 1e6},
                 {7, 0.0, 1.0},
                 {8, 0.0, 1.0},
                 {kEyeDiagramKind, 1e-6, 4e-6},
                 {kTraceGenericKind, 0.0, 1.0}};
    for (const auto &c : cases) {
        analysis_SetDefaultXRange(c.mKind);
        // The eye diagram's end is a computed difference, so the comparison allows for rounding in
        // the last places.
        EXPECT_DOUBLE_EQ(gResultLists.mXStart[c.mKind], c.mStart) << c.mKind;
        EXPECT_DOUBLE_EQ(gResultLists.mXEnd[c.mKind], c.mEnd) << c.mKind;
    }
    EXPECT_EQ(gResultLists.mLogX[ANALYSIS_AC], 1);
    EXPECT_EQ(gResultLists.mLogX[ANALYSIS_DC], 0);
    gCircuit = saved;
}

// The memory preference decides where the trace samples go; print-all stays as it was.
TEST(MemoryOption, FollowsThePreference) {
    // The preference is written to a directory of its own. It is declared before the variable that
    // names it, so it is destroyed after that one.
    ScratchDir config;
    ScopedEnv configDir{"KORVA_CONFIG_DIR", config.path()};
    int32_t saved = gResultLists.mFlags;
    gResultLists.mFlags = OUTPUT_PRINT_ALL;
    // Turning the preference on first and then off shows that the memory flag is also cleared
    // again, not merely left unset.
    for (int16_t inMemory : {1, 0}) {
        ASSERT_EQ(prefs_SetWaveformsInMemory(inMemory), 1);
        viewer_ReadMemoryOption();
        EXPECT_EQ(gResultLists.mFlags,
                  OUTPUT_PRINT_ALL | (inMemory ? OUTPUT_STREAMS_IN_MEMORY : 0));
    }
    gResultLists.mFlags = saved;
}

// Samples kept in memory read back from their start after the run closed their stream, which
// is closed again afterwards; a stream the run still writes is left at its end.
TEST(ViewerSamples, ReadBackFromMemoryWhetherTheRunIsOverOrNot) {
    for (int16_t running : {0, 1}) {
        ViewerTrace trace = {};
        stream_Init(&trace.mSamples);
        ASSERT_EQ(stream_Open(&trace.mSamples, "wb+", 1), 1);
        // Two points, each an x followed by its value: (0, 1) and (1e-3, 2).
        const double samples[] = {0.0, 1.0, 1e-3, 2.0};
        ASSERT_EQ(stream_Write(samples, sizeof samples[0], 4, &trace.mSamples), 4u);
        if (!running)
            stream_Close(&trace.mSamples);
        // -1 is neither of the two valid answers, so the call has to set it.
        int16_t wasOpen = -1;
        ASSERT_EQ(viewer_OpenSamplesForReading(&trace, &wasOpen), 1);
        EXPECT_EQ(wasOpen, running);
        double read[4] = {};
        EXPECT_EQ(stream_Read(read, sizeof read[0], 4, &trace.mSamples), 4u) << running;
        EXPECT_EQ(read[3], 2.0);
        viewer_RestoreSamples(&trace, wasOpen);
        // The run's stream must be back at its end, 4 doubles or 32 bytes in, so that further
        // samples are appended. A closed stream has no position and reports -1.
        EXPECT_EQ(stream_Tell(&trace.mSamples), running ? int64_t{sizeof samples} : -1);
        stream_Destroy(&trace.mSamples);
    }
}

} // namespace
