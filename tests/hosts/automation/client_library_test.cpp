// The client library as a program loads it: one function per method of the table, and a
// connection that says why it cannot be made.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "hosts/automation/methods.h"
#include "korva/automation.h"
#include "support/scratch.h"

namespace {

TEST(AutomationClientLibrary, ExportsAFunctionForEveryMethod) {
    void *library = dlopen(KORVA_AUTOMATION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (int32_t i = 0; i < automation_MethodCount(); i++) {
        std::string name = std::string("KorvaAutomation_") + automation_Methods()[i].mName;
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    }
    // Nothing of the library's own insides is published.
    EXPECT_EQ(dlsym(library, "_Z21automation_MethodCountv"), nullptr);
    dlclose(library);
}

TEST(AutomationClientLibrary, WithoutServerOrRegistrationTheReasonIsGiven) {
    ScratchDir scratch;
    ScopedEnv config("KORVA_CONFIG_DIR", scratch.path());
    std::string run = scratch / "run";
    ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
    ScopedEnv runtime("XDG_RUNTIME_DIR", run);
    char reason[256] = "";
    EXPECT_EQ(KorvaAutomation_Connect(reason, sizeof reason), nullptr);
    EXPECT_STREQ(reason, "Korva automation server is not running and not registered (run "
                         "korva_ole -RegServer)");
    // A call on no connection fails without a crash.
    double version = 0.0;
    EXPECT_EQ(KorvaAutomation_GetVersion(nullptr, &version), KORVA_AUTOMATION_E_DISCONNECTED);
}

} // namespace
