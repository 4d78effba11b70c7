// The "Hooks" section of the kernel's ini file as the interactive start-up reads it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "kernel/core/runmode.h"
#include "kernel/shell/hooks.h"
#include "kernel/shell/tcl.h"
#include "support/scratch.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

TEST(HookSection, LinesInstallLibraryActionsWhateverTheSectionsLength) {
    ScratchDir config;
    ScopedEnv configDir("KORVA_CONFIG_DIR", config.path());
    ASSERT_EQ(tcl_CreateInterpreter(), 1);
    // Batch mode sends the messages to the console, where they can be captured; the earlier mode
    // is put back at the end.
    int16_t batch = gBatchMode;
    gBatchMode = 1;
    const std::string library = KORVA_TEST_HOOKS;
    // Far more than 2,048 bytes of accepted lines before the ones that count.
    std::string section = "[Hooks]\n";
    // The lines ask for count0 to count59, and the report checked below shows that a missing
    // function does not stop the reading.
    for (int i = 0; i < 60; i++)
        section += "on_transient_timepoint=" + library + "|count" + std::to_string(i) + "\n";
    // The following lines vary the form: a key in capitals, an unknown hook, a comma in place of
    // the bar, and a bare path that names a program.
    section += "ON_PRE_LOAD=" + library + "|count\n";
    section += "on_nothing=" + library + "|count\n";
    section += "on_post_load=" + library + ",pre_analysis\n";
    section += "on_pre_dc=" + std::string(KORVA_TEST_CHILD) + "\n";
    writeFile(config.path() + "/korva.ini", section);
    hook_InitPoints();
    CaptureStdout();
    hook_ReadIniSection();
    std::string console = GetCapturedStdout();
    EXPECT_NE(console.find("Invalid hook name 'on_nothing'. Please check existence and/or "
                           "spelling."),
              std::string::npos);
    EXPECT_NE(console.find("Function 'count0' does not exist in"), std::string::npos);
    // Reading also writes to the file: afterwards it holds a sample line for a hook the section
    // did not mention.
    EXPECT_NE(readFile(config.path() + "/korva.ini").find("on_sweep_step=dll|function"),
              std::string::npos);

    // Opening a library that is already loaded yields the same instance, so its counter is the one
    // the hooks raise. This handle also keeps the library mapped across hook_UnloadAll.
    void *handle = dlopen(KORVA_TEST_HOOKS, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto counted = reinterpret_cast<int (*)()>(dlsym(handle, "counted"));
    auto recorded = reinterpret_cast<const char *(*)()>(dlsym(handle, "recorded"));
    int before = counted();
    hook_Run(kHookPreLoad);
    EXPECT_EQ(counted(), before + 1);
    hook_Run(kHookPostLoad);
    // The key decides when an action runs, whatever its function is called: pre_analysis runs here
    // after a load.
    EXPECT_STREQ(recorded(), "pre_analysis ");
    hook_UnloadAll();
    hook_Run(kHookPreLoad);
    EXPECT_EQ(counted(), before + 1) << "unloaded actions do not run";
    hook_ReloadAll();
    hook_Run(kHookPreLoad);
    EXPECT_EQ(counted(), before + 2);
    dlclose(handle);
    // A program action runs with no arguments; what it writes goes to the prompt bar.
    CaptureStdout();
    hook_Run(kHookPreDc);
    EXPECT_NE(GetCapturedStdout().find("second line"), std::string::npos);
    gBatchMode = batch;
}

} // namespace
