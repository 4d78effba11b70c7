// Module names that become file names in the circuit's output directory.
#include <gtest/gtest.h>

#include <string>

#include "kernel/compiled/verilog.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

TEST(VerilogModuleNames, ANameThatWouldLeaveTheOutputDirectoryIsRefused) {
    struct T_Case {
        const char *mName;
        bool mTaken;
    } cases[] = {
        {"counter", true},  {"work_top", true},  {"a.b", true},      {"../escape", false},
        {"sub/dir", false}, {"sub\\dir", false}, {".hidden", false}, {"..", false},
    };
    for (const T_Case &c : cases) {
        bool taken = false;
        auto [out, err] = captured([&] { taken = vlg_CheckModuleName(c.mName); });
        EXPECT_EQ(taken, c.mTaken) << c.mName;
        EXPECT_EQ(err.empty(), c.mTaken) << c.mName << err;
    }
}

TEST(VerilogModuleNames, ALibraryModuleIsNotExtractedUnderAForeignName) {
    ScratchDir directory;
    std::string library = directory / "models.lib";
    writeFile(library, "module escape;\nendmodule\n");
    auto [out, err] = captured(
        [&] { EXPECT_EQ(vlg_CompileLibraryModule("../escape", library.c_str(), -1, -1), 0); });
    EXPECT_FALSE(pathExists(directory.path() + "/../escape.v"));
    EXPECT_FALSE(pathExists("../escape.v"));
}

} // namespace
