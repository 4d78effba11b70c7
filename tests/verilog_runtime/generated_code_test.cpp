// A unit compiled as generated code is (C++17 against mixcomp.hpp) and loaded as the kernel
// loads units, locally: its texts compile, compute, resume and catch the run time's errors.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

TEST(GeneratedCode, CompilesRunsAndCatchesRunTimeErrorsInALocallyLoadedUnit) {
    void *unit = dlopen(VLOGRT_TEST_UNIT, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(unit, nullptr) << dlerror();
    auto run = reinterpret_cast<int (*)(char *, int)>(dlsym(unit, "vlogrtTestUnitRun"));
    ASSERT_NE(run, nullptr);
    char report[1024];
    ASSERT_EQ(run(report, sizeof report), 1);
    EXPECT_EQ(std::string(report),
              "2 calls;xnor=1001;cond=1xx0;r=1x1z0001;bit=1;cat=1c00000005;sra=1111;str=4142;"
              "error=$timeformat: unit number (1) must be in the range -15 to 0 inclusive;"
              "stricmp=0;max=2.5;min=1.5;hypot=5;");
    auto mixed = reinterpret_cast<int (*)(char *, int)>(dlsym(unit, "vlogrtTestUnitMixed"));
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed(report, sizeof report), 0) << "the division by zero ends the process";
    EXPECT_EQ(std::string(report),
              "i=7;x=9;i==s=0;s?x:i=9;1&&-0.5=1;r[0]|s=1;i**2=49;^i=1;i~^5=fffffffd;r+i=13;"
              "r=0001;rtoi=9;time=12;bits=3ff0000000000000;"
              "error=Mathematic error: division by zero;");
    dlclose(unit);
}

} // namespace
