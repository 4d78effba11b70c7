// Analysis settings as a host reads and changes them through the public headers: each row
// acts on the circuit named for it (loaded when it differs from the row before) and reads back
// what the kernel kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "korva/analyses.h"
#include "korva/numbers.h"
#include "korva/shell.h"
#include "korva/transient.h"
#include "support/scratch.h"

namespace {

// Drives the kernel's analysis settings through a table of actions, each followed by a read of the
// value kept, then checks sweep list text and operating point saturation on circuits of their own.
// The table runs in one kernel context, and settings carry over from row to row until another
// circuit is loaded, so the order of rows matters. Small reader functions turn a status and an
// output argument into one double that a row can compare. In them -1.0 stands for a refused call,
// while -7.0 would show a call that succeeded without writing.
const char *const kRcBody = "V1 IN 0 1\nR1 IN OUT 1k\nC1 OUT 0 1n\n.PARAM RVAL=1k\n"
                            ".TRAN 1n 1u\n.AC DEC 10 1 1meg\n.LUFREQ 3\n.LRISEDUAL 10N\n";

double hostsettings_Method() {
    int16_t method = -7;
    return KORVA_GetIntegrationMethod(&method) == 0 ? method : -1.0;
}

double hostsettings_Points() {
    double points = -7.0;
    return KORVA_GetAcNbpoints(&points) == 0 ? points : -1.0;
}

// A successful call can still report that no sweep is defined: 0 here means none, -1.0 a refused
// query.
double hostsettings_SweepDefined() {
    int16_t defined = -7;
    return KORVA_CheckSweepParameters(&defined) == 0 ? defined : -1.0;
}

// The rows below fix the kinds: 0 is linear, 1 logarithmic and 2 a list. The other outputs are
// passed as null because they are not needed.
double hostsettings_SweepKind() {
    int32_t kind = -7;
    return KORVA_GetSweepParameters(nullptr, nullptr, &kind, nullptr, nullptr, nullptr) == 0 ? kind
                                                                                             : -1.0;
}

// Indices start at 0, so index 1 of the list "1 2k 3meg" gives 2000.
double hostsettings_ListValue(int32_t inIndex) {
    double value = -7.0;
    return KORVA_GetValueListSweepAt(inIndex, nullptr, &value) == 0 ? value : -1.0;
}

// Results of the two setters are dropped; the check that follows judges the pair against the
// duration already set. With 2e-6 in force, a step of 2e-6 and a start of 3e-6 are both too large,
// yet the result is 2, the code for the step, so the step is judged before the start.
int16_t hostsettings_Schedule(double inStep, double inStart) {
    KORVA_SetTransientDisplayStep(inStep);
    KORVA_SetTransientDisplayStart(inStart);
    return KORVA_CheckTransientParameters();
}

// Refused values must leave the last accepted one in place. The duration goes from 1e-6 in the
// netlist to 0 and then 2e-6, and the NaN row still reads 2e-6. Sweeps differ by cause: an unknown
// parameter leaves the earlier sweep defined, while an unreadable value leaves none. Under
// relaxation, methods 0 and 5 give 1, the code for an unknown method, whereas the known method 1
// gives 5.
TEST(HostSettings, SettersRefuseWhatTheAnalysesCannotUseAndKeepTheValue) {
    struct {
        const char *circuit; // "": none loaded
        const char *what;
        std::function<int16_t()> act;
        int16_t result;
        std::function<double()> read; // null: the result alone tells
        double expected;
    } cases[] = {
        {"", "duration", [] { return KORVA_SetTransientDuration(2e-6); }, 1, nullptr, 0},
        {"", "method", [] { return KORVA_SetIntegrationMethod(2); }, 1, hostsettings_Method, -1},
        {"", "check", KORVA_CheckTransientParameters, 1, nullptr, 0},
        {"", "ac log", KORVA_ToggleAcLogFlag, 0, KORVA_GetAcLogFlag, 0},
        {"", "superpose kept", [] { return KORVA_SetTransientSuperposeFlag(1); }, 1,
         KORVA_GetTransientSuperposeFlag, 1},
        {"", "superpose toggled", KORVA_ToggleTransientSuperposeFlag, 0,
         KORVA_GetTransientSuperposeFlag, 0},
        {"rc", "negative duration", [] { return KORVA_SetTransientDuration(-1e-12); }, 1,
         KORVA_GetTransientDuration, 1e-6},
        {"rc", "zero duration", [] { return KORVA_SetTransientDuration(0.0); }, 0,
         KORVA_GetTransientDuration, 0.0},
        {"rc", "duration", [] { return KORVA_SetTransientDuration(2e-6); }, 0,
         KORVA_GetTransientDuration, 2e-6},
        {"rc", "not a number", [] { return KORVA_SetTransientDuration(NAN); }, 1,
         KORVA_GetTransientDuration, 2e-6},
        {"rc", "half a point", [] { return KORVA_SetAcNbpts(0.5); }, 1, hostsettings_Points, 10},
        {"rc", "one point", [] { return KORVA_SetAcNbpts(1.0); }, 0, hostsettings_Points, 1},
        {"rc", "lufreq", [] { return int16_t{0}; }, 0, KORVA_GetLufreq, 3.0},
        {"rc", "lrisedual", [] { return int16_t{0}; }, 0, KORVA_GetLRisedual, 1e-8},
        {"rc", "method 0", [] { return KORVA_SetIntegrationMethod(0); }, 1, hostsettings_Method, 1},
        {"rc", "method 4", [] { return KORVA_SetIntegrationMethod(4); }, 0, hostsettings_Method, 4},
        {"rc", "step equal, start beyond", [] { return hostsettings_Schedule(2e-6, 3e-6); }, 2,
         nullptr, 0},
        {"rc", "step below, start equal", [] { return hostsettings_Schedule(1e-9, 2e-6); }, 3,
         nullptr, 0},
        {"rc", "consistent", [] { return hostsettings_Schedule(1e-9, 0.0); }, 0, nullptr, 0},
        {"rc", "exclusive", [] { return (KORVA_SetExclusiveFlag(1, 5), int16_t{0}); }, 0,
         KORVA_GetExclusiveFlag, 1},
        {"rc", "list sweep", [] { return KORVA_DefineListSweepParameters("RVAL", "1 2k 3meg"); }, 0,
         hostsettings_SweepKind, 2},
        {"rc", "first value", [] { return int16_t{0}; }, 0,
         [] { return hostsettings_ListValue(0); }, 1},
        {"rc", "second value", [] { return int16_t{0}; }, 0,
         [] { return hostsettings_ListValue(1); }, 2000},
        {"rc", "third value", [] { return int16_t{0}; }, 0,
         [] { return hostsettings_ListValue(2); }, 3e6},
        {"rc", "beyond the list", [] { return KORVA_GetValueListSweepAt(3, nullptr, nullptr); }, 1,
         nullptr, 0},
        {"rc", "unknown parameter", [] { return KORVA_DefineListSweepParameters("NONE", "1"); }, 1,
         hostsettings_SweepDefined, 1},
        {"rc", "unreadable value", [] { return KORVA_DefineListSweepParameters("RVAL", "1 ?"); }, 1,
         hostsettings_SweepDefined, 0},
        {"rc", "linear sweep",
         [] { return KORVA_DefineLinOrLogSweepParameters("RVAL", 1, 1.0, 10.0, 1.0); }, 0,
         hostsettings_SweepKind, 0},
        {"rc", "logarithmic sweep",
         [] { return KORVA_DefineLinOrLogSweepParameters("RVAL", 0, 1.0, 1000.0, 10.0); }, 0,
         hostsettings_SweepKind, 1},
        {"rc", "zero step",
         [] { return KORVA_DefineLinOrLogSweepParameters("RVAL", 1, 1.0, 2.0, 0.0); }, 1,
         hostsettings_SweepKind, 1},
        {"rc", "toggle test off", [] { return KORVA_GetTransientToggleTestTimeWindow(nullptr); }, 1,
         nullptr, 0},
        {"rc", "start above stop",
         [] { return (KORVA_SetAcFstart(2e6), KORVA_CheckAcParameters()); }, 4, nullptr, 0},
        {"rc", "negative start", [] { return KORVA_SetAcFstart(-1.0); }, 1,
         [] {
             // The start frequency was set to 2e6 by the row before, above the 1meg stop, and was
             // kept although the check reported 4. The refused -1.0 must not replace it.
             double start = -7.0;
             KORVA_GetAcFstart(&start);
             return start;
         },
         2e6},
        {"relax", "gear under relaxation", [] { return KORVA_SetIntegrationMethod(2); }, 0,
         hostsettings_Method, 2},
        {"relax", "trapezoidal under relaxation", [] { return KORVA_SetIntegrationMethod(1); }, 5,
         hostsettings_Method, 2},
        {"relax", "method 0 under relaxation", [] { return KORVA_SetIntegrationMethod(0); }, 1,
         nullptr, 0},
        {"relax", "method 5 under relaxation", [] { return KORVA_SetIntegrationMethod(5); }, 1,
         nullptr, 0},
    };
    // Both circuits share one body, so they start from the same settings and differ in the .RELAX
    // line alone.
    std::map<std::string, std::string> netlists = {
        {"rc", std::string("* rc\n") + kRcBody + ".END\n"},
        {"relax", std::string("* relax\n") + kRcBody + ".RELAX\n.END\n"},
    };
    void *context = KORVA_InitPraxo(0);
    // Starts empty to match the rows whose circuit is "", which therefore run before any load.
    std::string loaded;
    for (const auto &c : cases) {
        // Compares text, not pointers. Reloading for each row would reset the settings that later
        // rows rely on.
        if (c.circuit != loaded) {
            std::string path = tempPath(std::string("_") + c.circuit + ".cir");
            writeFile(path, netlists[c.circuit]);
            ASSERT_EQ(KORVA_LoadCircuit(path.c_str()), 1) << c.circuit;
            loaded = c.circuit;
        }
        // The action must come before the read. A mismatch is reported and the table goes on,
        // while a failed load ends the test.
        EXPECT_EQ(c.act(), c.result) << c.what;
        if (c.read) {
            EXPECT_DOUBLE_EQ(c.read(), c.expected) << c.what;
        }
    }
    KORVA_FinalizePraxo(context);
}

// Defines a list sweep of three values and reads back its count, the text of one value, and the
// parameter it varies.
TEST(HostSettings, ListValuesReadBackInEngineeringNotation) {
    std::string path = tempPath(".cir");
    writeFile(path, std::string("* rc\n") + kRcBody + ".END\n");
    void *context = KORVA_InitPraxo(0);
    ASSERT_EQ(KORVA_LoadCircuit(path.c_str()), 1);
    ASSERT_EQ(KORVA_DefineListSweepParameters("RVAL", "1 2k 3meg"), 0);
    int32_t count = 0;
    EXPECT_EQ(KORVA_GetSweepListCount(&count), 0);
    EXPECT_EQ(count, 3);
    char text[1024] = "";
    char expected[64] = "";
    EXPECT_EQ(KORVA_GetValueListSweepAt(1, text, nullptr), 0);
    // The expected text comes from the kernel's own formatter, so the test ties the two together
    // without fixing the spelling.
    EXPECT_STREQ(text, KORVA_ConvertE3toK(2000.0, expected, -1));
    char name[1024] = "";
    int32_t index = -7;
    int32_t kind = -7;
    EXPECT_EQ(KORVA_GetSweepParameters(name, &index, &kind, nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(name, "RVAL");
    // RVAL is the single .PARAM of the netlist, hence index 0.
    EXPECT_EQ(index, 0);
    KORVA_FinalizePraxo(context);
}

// The source holds IN at 5 V, exactly the VMAX given to .OP, so the operating point counts as
// saturated although OUT sits at 3.75 V.
TEST(HostSettings, AnOperatingPointAtTheUpperClampSaturates) {
    std::string path = tempPath(".cir");
    writeFile(path,
              "* clamp\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\n.OP VMAX=5\n.TRAN 1n 10n\n.END\n");
    void *context = KORVA_InitPraxo(0);
    int16_t saturation = -7;
    double lowest = 0.0;
    double highest = 0.0;
    EXPECT_EQ(KORVA_GetOPSaturationVoltage(&saturation, &lowest, &highest), 1);
    // Without a circuit the query is refused and must leave the preset value alone.
    EXPECT_EQ(saturation, -7);
    ASSERT_EQ(KORVA_LoadCircuit(path.c_str()), 1);
    // The query after this needs the operating point, which this call computes.
    ASSERT_EQ(KORVA_SimulationTransientInit(), 1);
    EXPECT_EQ(KORVA_GetOPSaturationVoltage(&saturation, &lowest, &highest), 0);
    EXPECT_EQ(saturation, 1);
    // The lowest voltage is that of OUT, 5 * 3k / 4k, so ground at 0 V is not counted.
    EXPECT_NEAR(lowest, 3.75, 1e-9);
    EXPECT_NEAR(highest, 5.0, 1e-9);
    KORVA_SimulationTransientEnd();
    KORVA_FinalizePraxo(context);
}

} // namespace
