/*
 * Loads small netlists from a temporary directory and checks what a load, an analysis and a close
 * leave in the kernel's global state and on disk. The fixture shares one Tcl interpreter among its
 * tests, captures the console around each load and closes the circuit after each test. Analyses
 * run on the circuit loaded before them, and their results are read back from the master file or
 * from the first trace of their kind. Run state, run mode and warning counters are global, so a
 * test that changes them puts them back itself. The DC path cases work on plain element lists and
 * need no circuit.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/results/annotations.h"
#include "kernel/results/master_reader.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/loadreport.h"
#include "kernel/shell/session.h"
#include "kernel/shell/tcl.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/montecarlo.h"
#include "korva/files.h"
#include "korva/preferences.h"
#include "support/scratch.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

class Session : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }
    static void TearDownTestSuite() { tcl_DeleteInterpreter(); }

    void SetUp() override {
        // The directory carries the test's name because several tests write files of the same
        // name, such as amp.cir.
        mDirectory = testing::TempDir() + "korva_session_" +
                     testing::UnitTest::GetInstance()->current_test_info()->name();
        // The result is not looked at, so a directory left by an earlier run is simply used again.
        mkdir(mDirectory.c_str(), 0777);
        gBatchMode = 1;
    }
    void TearDown() override {
        // Closing is refused while gRunState.mRunning is set, so a test that sets it has to clear
        // it before it ends.
        session_CloseCircuit();
        gBatchMode = 0;
    }

    // The default text, a single comment line, is enough for a load to succeed. The stream closes
    // within its statement, so the file is complete when the path is returned.
    std::string write(const std::string &inName, const std::string &inText = "* circuit\n") {
        std::string path = mDirectory + "/" + inName;
        std::ofstream(path) << inText;
        return path;
    }

    // Loads the circuit with the console captured.
    int16_t load(const std::string &inPath, std::string *outConsole = nullptr) {
        // GoogleTest allows one capture of the console at a time, so load must not be called
        // between another CaptureStdout and its GetCapturedStdout.
        CaptureStdout();
        int16_t loaded = session_LoadCircuit(inPath.c_str());
        std::string console = GetCapturedStdout();
        if (outConsole != nullptr)
            *outConsole = console;
        return loaded;
    }

    // The (x, value) samples of the first trace of a kind.
    static std::vector<std::pair<double, double>> samplesOfFirstTrace(int32_t inKind) {
        std::vector<std::pair<double, double>> samples;
        ViewerTrace *trace = gResultLists.mTraces[inKind];
        if (trace == nullptr) {
            // ASSERT macros need a function that returns nothing; this one records the failure and
            // returns an empty list.
            ADD_FAILURE() << "no trace of kind " << inKind;
            return samples;
        }
        // The samples lie in memory or in a file, and the stream has to be opened the way the
        // result lists' flag says.
        int16_t inMemory = (gResultLists.mFlags & OUTPUT_STREAMS_IN_MEMORY) != 0;
        if (stream_Open(&trace->mSamples, "rb", inMemory) == 0)
            return samples;
        double sample[2] = {};
        // A sample is two doubles, x first. Anything short of a full pair ends the loop.
        while (stream_Read(sample, sizeof(double), 2, &trace->mSamples) == 2)
            samples.emplace_back(sample[0], sample[1]);
        stream_Close(&trace->mSamples);
        return samples;
    }

    std::string mDirectory;
};

using Samples = std::vector<std::pair<double, double>>;

// With A at 1, Q equals P and runs through 1, 2 and 3. The closing .END is left out so that a test
// can add further commands first.
constexpr const char *kScaledMath = "* parameter arithmetic\n.PARAM P=1\n.PARAM A=1\n"
                                    ".PARAM Q='P*A'\n.MATH P 1 3 1\n.TRACE MATH Q\n";

TEST_F(Session, LoadNamesTheCircuitsFilesAndWritesTheReport) {
    std::string netlist = write("amp.cir");
    std::string console;
    // Searching backwards from position 0 can match at the very start alone, so this line must be
    // the console's first.
    ASSERT_EQ(load(netlist, &console), 1);
    // The load's progress goes to the console in batch mode; the outcome comes last.
    EXPECT_EQ(console.rfind("Loading circuit " + netlist + "\n", 0), 0u) << console;
    // The search starts before the final newline and so finds the one that ends the line before.
    // Without one, npos + 1 wraps to 0 and the whole text is compared.
    EXPECT_EQ(console.substr(console.rfind('\n', console.size() - 2) + 1), "Load completed.\n")
        << console;
    EXPECT_EQ(gSession.mLoaded, 1);
    // A .cir file serves as its own pattern, so both names are the same path.
    EXPECT_EQ(gSession.mSeparatePattern, 0);
    EXPECT_EQ(std::string(gSession.mPattern), netlist);
    EXPECT_EQ(std::string(gSession.mReport), mDirectory + "/amp.rpt");
    EXPECT_EQ(std::string(gSession.mOperatingPoint), mDirectory + "/amp.op");
    EXPECT_EQ(std::string(gSession.mLog), mDirectory + "/amp.log");
    EXPECT_EQ(std::string(gSession.mDependency), mDirectory + "/amp-korva/amp.dep");
    std::string report = readFile(mDirectory + "/amp.rpt");
    // Lines whose end depends on the run or the installation, such as the random seed, are given
    // by their beginning.
    for (const char *line :
         {"Load completed with 0 warning(s).\n", "No analog elements.\n", "No logic elements.\n",
          "Random seed: ", "Environment variables:\n", "Release information:\n",
          "    Kernel (release 5.5.0 of ", "    Tcl (release 8.6.", "    zlib (release "})
        EXPECT_NE(report.find(line), std::string::npos) << line;

    EXPECT_EQ(session_CloseCircuit(), 1);
    EXPECT_EQ(gSession.mLoaded, 0);
    EXPECT_EQ(gSession.mNetlist[0], '\0');
}

TEST_F(Session, LoadRefusesWhatIsNotACompleteCircuit) {
    write("text.txt");
    // An .nsx netlist needs a .pat file of the same base name beside it: lonely.nsx has none and
    // is refused, paired.nsx loads.
    write("lonely.nsx");
    write("paired.nsx");
    write("paired.pat");
    EXPECT_EQ(load(mDirectory + "/text.txt"), 0);
    EXPECT_EQ(load(mDirectory + "/lonely.nsx"), 0);
    // A refused load leaves no file name behind, neither the netlist's nor the pattern's.
    EXPECT_EQ(gSession.mNetlist[0], '\0');
    EXPECT_EQ(gSession.mPattern[0], '\0');
    ASSERT_EQ(load(mDirectory + "/paired.nsx"), 1);
    EXPECT_EQ(gSession.mSeparatePattern, 1);
    EXPECT_EQ(std::string(gSession.mPattern), mDirectory + "/paired.pat");
}

TEST_F(Session, ReloadingKeepsTheSuperposeChoicesOnlyForTheSameCircuit) {
    std::string first = write("first.cir");
    std::string second = write("second.sp");
    ASSERT_EQ(load(first), 1);
    // The choice is set directly in the session; loading the same path again must keep it, and
    // another path must reset it.
    gSession.mSuperpose.mTransient = 1;
    ASSERT_EQ(load(first), 1);
    EXPECT_EQ(gSession.mSuperpose.mTransient, 1);
    ASSERT_EQ(load(second), 1);
    EXPECT_EQ(gSession.mSuperpose.mTransient, 0);
}

// A running analysis works on the circuit: neither a close nor another load takes it away.
TEST_F(Session, ARunningSimulationKeepsItsCircuit) {
    std::string first = write("first.cir");
    ASSERT_EQ(load(first), 1);
    // No analysis really runs: the flag alone makes the session refuse to close or to load.
    gRunState.mRunning = 1;
    EXPECT_EQ(session_CloseCircuit(), 0);
    EXPECT_EQ(load(write("second.cir")), 0);
    // Cleared before the checks, as TearDown could not close the circuit otherwise.
    gRunState.mRunning = 0;
    EXPECT_EQ(gSession.mLoaded, 1);
    EXPECT_EQ(std::string(gSession.mNetlist), first);
}

// A multi-run loop reloads the circuit for each run without the load's prompt.
TEST_F(Session, AReloadInAMultiRunIsSilent) {
    std::string netlist = write("amp.cir");
    gRunMode = RUNMODE_SWEEP;
    std::string console;
    // An EXPECT, not an ASSERT, so that the run mode is put back even when the load fails.
    EXPECT_EQ(load(netlist, &console), 1);
    gRunMode = RUNMODE_PLAIN;
    EXPECT_EQ(console.find("Load completed"), std::string::npos) << console;
}

TEST_F(Session, ChangedFilesMakeTheCircuitStale) {
    std::string netlist = write("amp.nsx");
    std::string pattern = write("amp.pat");
    std::string library = write("lib.inc");
    // All three files are dated 100 seconds back, before the load, so that none counts as changed
    // at first.
    time_t past = time(nullptr) - 100;
    for (const std::string &path : {netlist, pattern, library})
        setFileTime(path, past);
    ASSERT_EQ(load(netlist), 1);
    mkdir((mDirectory + "/amp-korva").c_str(), 0777);
    // The test writes the dependency file itself, at the place the session expects it: the netlist
    // is the section and the library it needs is a key.
    write("amp-korva/amp.dep", "[" + netlist + "]\n" + library + "=\n");
    EXPECT_EQ(session_IsUpToDate(), 1);

    setFileTime(library, time(nullptr) + 100);
    EXPECT_EQ(session_IsUpToDate(), 0);
    // Each file gets its old time back before the next is changed, so each result has a single
    // cause. A library that has been removed counts as changed too.
    setFileTime(library, past);
    setFileTime(pattern, time(nullptr) + 100);
    EXPECT_EQ(session_IsUpToDate(), 0);
    setFileTime(pattern, past);
    remove(library.c_str());
    EXPECT_EQ(session_IsUpToDate(), 0);
}

TEST_F(Session, DependenciesAreFollowedRecursivelyAndCyclesEnd) {
    std::string a = write("a.inc");
    std::string b = write("b.inc");
    std::string c = write("c.inc");
    time_t now = time(nullptr);
    for (const std::string &path : {a, b, c})
        setFileTime(path, now - 100);
    // Here a needs b, b needs c and a again, and c needs nothing. The way back from b to a is the
    // cycle that must not go on for ever.
    std::string dependencies = write("deps.dep", "[" + a + "]\n" + b + "=1\n[" + b + "]\n" + c +
                                                     "=1\n" + a + "=1\n[" + c + "]\n");
    EXPECT_EQ(dep_CheckUnchanged(dependencies.c_str(), a.c_str(), now), 1);
    // The files are 100 seconds old, so they are unchanged since now but newer than a reference
    // time 200 seconds back.
    EXPECT_EQ(dep_CheckUnchanged(dependencies.c_str(), a.c_str(), now - 200), 0);
    // The changed file is two steps away from a, so it is found only if the dependencies of b are
    // followed as well.
    setFileTime(c, now + 100);
    EXPECT_EQ(dep_CheckUnchanged(dependencies.c_str(), a.c_str(), now), 0);
    // A file that does not exist counts as changed, whereas a missing dependency file leaves just
    // the file itself to be checked.
    EXPECT_EQ(dep_CheckUnchanged(dependencies.c_str(), (mDirectory + "/none").c_str(), now), 0);
    EXPECT_EQ(dep_CheckUnchanged((mDirectory + "/no.dep").c_str(), b.c_str(), now), 1);
}

TEST_F(Session, WarningStatisticsCountFilteredWarnings) {
    std::string path = mDirectory + "/summary.rpt";
    // A counter holds the number of warnings and then the limit. The classes left at 0 get no line
    // in the summary.
    for (T_WarningCounter &counter : gCircuit.mWarnings)
        counter = {0, 100};
    // What exceeds the limit is filtered: 12 warnings against 10 give 2, and 3 against 100 give 0.
    gCircuit.mWarnings[WARNING_DEVGEO] = {12, 10};
    gCircuit.mWarnings[WARNING_HZ] = {3, 100};
    gCircuit.mWarnings[WARNING_MISC] = {2, 1};
    // Two of the load's warnings came without a class: the MISC line counts them too.
    gWarningCount = 12 + 3 + 2 + 2;
    ASSERT_EQ(KORVA_OpenReportFile(path.c_str(), 0), 1);
    report_WarningSummary();
    KORVA_CloseReportFile();
    // The counters are global, so they go back to zero with a limit that filters nothing in later
    // tests.
    for (T_WarningCounter &counter : gCircuit.mWarnings)
        counter = {0, INT32_MAX};
    gWarningCount = 0;
    EXPECT_EQ(readFile(path),
              "     12   'DEVGEO' warning(s),     2 filtered: Device dimension out of recommended "
              "bounds.\n"
              "      3        'HZ' warning(s),     0 filtered: High impedance spice node.\n"
              "      4      'MISC' warning(s),     1 filtered: Miscellaneous warning.\n");
}

TEST(DcPaths, NodesWithFewerThanTwoDcConnections) {
    // The unused third node is 0, the ground, and so is the last field. The DC_CONNECTIONS case
    // alone sets that field, to 2, and its node is not weak although no other element touches it.
    auto two = [](T_DcElementKind inKind, int32_t inA, int32_t inB) {
        return T_DcElement{inKind, {inA, inB, 0}, 0};
    };
    // The number of nodes leaves out the ground, and the weak nodes are expected in rising order.
    struct Case {
        const char *circuit;
        int32_t nodes;
        std::vector<T_DcElement> elements;
        std::vector<int32_t> weak;
    } cases[] = {
        // Node 2 hangs on a capacitor alone, which has no DC connection.
        {"resistor to ground and a floating capacitor node", 2, {two(DC_RESISTIVE, 1, 0)}, {1, 2}},
        {"two resistors in series to ground",
         2,
         {two(DC_RESISTIVE, 1, 2), two(DC_RESISTIVE, 2, 0)},
         {}},
        {"source feeding a resistor",
         2,
         {two(DC_VOLTAGE_SOURCE, 1, 0), two(DC_RESISTIVE, 1, 2)},
         {}},
        {"source between two nodes", 2, {two(DC_VOLTAGE_SOURCE, 1, 2)}, {1, 2}},
        {"current source alone", 1, {two(DC_CURRENT_SOURCE, 1, 0)}, {1}},
        {"diode to a grounded source",
         2,
         {two(DC_VOLTAGE_SOURCE, 1, 0), two(DC_DIODE, 1, 2), two(DC_CURRENT_SOURCE, 2, 0)},
         {}},
        {"MOS gate counts nothing",
         2,
         {T_DcElement{DC_MOS, {1, 2, 0}, 0}, two(DC_VOLTAGE_SOURCE, 1, 0)},
         {2}},
        {"bipolar terminals",
         3,
         {T_DcElement{DC_THREE_TERMINAL, {1, 2, 3}, 0}, two(DC_VOLTAGE_SOURCE, 1, 0),
          two(DC_VOLTAGE_SOURCE, 2, 0), two(DC_RESISTIVE, 3, 0)},
         {}},
        {"a quantity or a forced path", 1, {T_DcElement{DC_CONNECTIONS, {1, 0, 0}, 2}}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dcpath_FindWeakNodes(c.nodes, c.elements), c.weak) << c.circuit;
}

// The math command of a loaded circuit steps its .MATH parameter and writes every parameter
// at each step.
TEST_F(Session, TheMathCommandSweepsTheLoadedParameters) {
    std::string netlist = write("calc.cir", "* parameter arithmetic\n.PARAM P=1\n"
                                            ".PARAM Q='2*P'\n.PARAM R='Q+1'\n"
                                            ".MATH P 1 3 1\n.END\n");
    std::string console;
    ASSERT_EQ(load(netlist, &console), 1) << console;
    CaptureStdout();
    frame_DispatchCommand(kCommandMath, 0);
    console = GetCapturedStdout();
    // The outcome of the analysis is asked for separately, after the dispatched command.
    EXPECT_EQ(frame_LastAnalysisSucceeded(), 1) << console;
    MasterFile master = readMaster(mDirectory + "/calc.mmf");
    EXPECT_EQ(master.header, (Header{{0, "P"}, {1, "Q"}, {2, "R"}}));
    // Each row starts with the swept value, followed by P, Q and R: at P = 2, Q is 2 * 2 = 4 and R
    // is 4 + 1 = 5.
    EXPECT_EQ(master.rows, (Rows{{1, 1, 2, 3}, {2, 2, 4, 5}, {3, 3, 6, 7}})) << console;
}

// A superposed run's traces begin with the earlier run that the master file holds, although the
// reload before it made them afresh (a math run in batch mode adds no samples of its own).
TEST_F(Session, ASuperposedRunsTracesBeginWithTheEarlierRun) {
    std::string netlist = write("calc.cir", std::string(kScaledMath) + ".END\n");
    ASSERT_EQ(load(netlist), 1);
    CaptureStdout();
    EXPECT_EQ(analysis_RunMath(0), 1);
    std::string console = GetCapturedStdout();
    ASSERT_EQ(load(netlist), 1);
    CaptureStdout();
    // The argument 1 superposes this run on the one before, which was started with 0. The reload
    // in between emptied the traces, so the three samples must come from the master file.
    EXPECT_EQ(analysis_RunMath(1), 1);
    console += GetCapturedStdout();
    EXPECT_EQ(samplesOfFirstTrace(kAnalysisMath), (Samples{{1, 1}, {2, 2}, {3, 3}})) << console;
}

// After a parameter sweep, whose last reload made the traces afresh, they show every run.
TEST_F(Session, ASweepsTracesShowEveryRunAfterIt) {
    std::string netlist = write("calc.cir", std::string(kScaledMath) + ".STEP A LIST 1 2\n.END\n");
    ASSERT_EQ(load(netlist), 1);
    CaptureStdout();
    frame_DispatchCommand(kCommandMath, 0);
    std::string console = GetCapturedStdout();
    EXPECT_EQ(frame_LastAnalysisSucceeded(), 1) << console;
    // Q is P * A, so the run with A = 1 gives 1, 2, 3 and the run with A = 2 gives 2, 4, 6. The x
    // values start again at 1 with the second run.
    EXPECT_EQ(samplesOfFirstTrace(kAnalysisMath),
              (Samples{{1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 4}, {3, 6}}))
        << console;
}

TEST_F(Session, LeavingTheCircuitKeepsItsTracesInThePatternWhenThePreferencesAsk) {
    const std::string circuit = std::string(kScaledMath) + ".END\n";
    std::string netlist = write("calc.cir", circuit);
    // Both preferences are stored settings that outlast the circuit, so their values are kept here
    // and put back after the loop.
    int16_t update = KORVA_GetViewerUpdatePattern(0);
    int16_t onClose = KORVA_GetViewerSaveTracesOnCloseAll(0);
    struct Case {
        int16_t mUpdate;
        int16_t mOnClose;
        // True when both preferences are on; with either one off the pattern must stay as it was.
        bool mWritten;
    } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
    for (const Case &c : cases) {
        // The case before may have rewritten the netlist, which is its own pattern, so each case
        // starts from the original text.
        write("calc.cir", circuit);
        ASSERT_EQ(load(netlist), 1);
        ViewerGraph *graph = viewer_GetGraph(kAnalysisMath, 0);
        ASSERT_NE(graph, nullptr);
        graph->mYMin = -0.25;
        graph->mYMax = 1.25;
        // The new limits are set directly in the graph, so the kind is marked as modified by hand.
        viewer_SetModified(kAnalysisMath, 1);
        KORVA_SetViewerUpdatePattern(c.mUpdate);
        KORVA_SetViewerSaveTracesOnCloseAll(c.mOnClose);
        ViewerCosmetic note = {};
        note.mType = COSMETIC_TEXT;
        ASSERT_EQ(cosmetic_Add(kAnalysisMath, note), 1);
        // Leaving comes before closing, while the circuit whose traces may be saved is still
        // loaded.
        session_LeaveCircuit();
        EXPECT_EQ(session_CloseCircuit(), 1);
        std::string pattern = readFile(netlist);
        // The limits are written with seven decimals, -0.25 as -2.5000000E-01. The search respects
        // case, which tells the saved .Trace line from the original .TRACE.
        EXPECT_EQ(pattern.find(".Trace  Math   Q Min=-2.5000000E-01 Max=1.2500000E+00\n") !=
                      std::string::npos,
                  c.mWritten)
            << c.mUpdate << c.mOnClose << "\n"
            << pattern;
        // The original line must be gone when the traces are saved, so it is replaced rather than
        // joined by a second one.
        EXPECT_EQ(pattern.find(".TRACE MATH") == std::string::npos, c.mWritten) << pattern;
        EXPECT_EQ(cosmetic_GetFirst(kAnalysisMath), nullptr) << "the annotations went";
        // The path of the circuit just left is remembered in all three cases, whether its traces
        // were saved or not.
        char last[KORVA_PATH_SIZE] = "";
        KORVA_GetViewerLastCircuitPath(last, sizeof last);
        EXPECT_EQ(std::string(last), netlist);
    }
    KORVA_SetViewerUpdatePattern(update);
    KORVA_SetViewerSaveTracesOnCloseAll(onClose);
}

} // namespace
