// Hook actions that a host adds, and the points that loading and analysing run.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "korva/shell.h"
#include "support/scratch.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Registers functions of a test library as hook actions and checks when the kernel calls them.
// Loading a circuit triggers the counting action, and a transient run triggers the recording ones.
// The test opens the same library itself, to read the state those functions leave behind. Refused
// registrations come last, followed by another load that shows the accepted ones still work.
TEST(HostHooks, AddedActionsRunOnceAtTheirPointsInOrder) {
    void *context = KORVA_InitPraxo(0);
    void *library = dlopen(KORVA_TEST_HOOKS, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto counted = reinterpret_cast<int (*)()>(dlsym(library, "counted"));
    auto recorded = reinterpret_cast<const char *(*)()>(dlsym(library, "recorded"));

    EXPECT_EQ(KORVA_AddHook("on_post_load", KORVA_TEST_HOOKS, "count"), 1);
    // The same action is added twice on purpose; the count of 1 after the load shows that it is
    // kept once.
    EXPECT_EQ(KORVA_AddHook("on_post_load", KORVA_TEST_HOOKS, "count"), 1);
    // Added out of running order and with one name in capitals, so the recorded text must follow
    // the points of the run, whatever the order and case used here.
    for (const auto &[point, function] : {std::pair{"on_post_analysis", "post_analysis"},
                                          {"ON_PRE_TRANSIENT", "pre_transient"},
                                          {"on_pre_analysis", "pre_analysis"},
                                          {"on_post_transient", "post_transient"}})
        EXPECT_EQ(KORVA_AddHook(point, KORVA_TEST_HOOKS, function), 1) << point;

    std::string netlist = tempPath(".cir");
    writeFile(netlist, "* rc\nV1 IN 0 1\nR1 IN OUT 1k\nC1 OUT 0 1n\n.TRAN 10n 100n\n.END\n");
    ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
    EXPECT_EQ(counted(), 1);
    EXPECT_EQ(KORVA_RunMenuCommand("transientrun"), 1);
    EXPECT_STREQ(recorded(), "pre_analysis pre_transient post_transient post_analysis ");

    struct {
        const char *point;
        const char *function;
        const char *message;
    } refusals[] = {
        {"x", "count", "Invalid hook name 'x'. Please check existence and/or spelling."},
        {"on_pre_load", "nosuch", "Function 'nosuch' does not exist in"},
    };
    for (const auto &r : refusals) {
        CaptureStdout();
        EXPECT_EQ(KORVA_AddHook(r.point, KORVA_TEST_HOOKS, r.function), 0) << r.point;
        EXPECT_NE(GetCapturedStdout().find(r.message), std::string::npos) << r.point;
    }
    ASSERT_EQ(KORVA_LoadCircuit(netlist.c_str()), 1);
    // One more than before: the counter carries on across loads, and the refusals added no call.
    EXPECT_EQ(counted(), 2);
    dlclose(library);
    KORVA_FinalizePraxo(context);
}

} // namespace
