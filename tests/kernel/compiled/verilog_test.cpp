// Module names that become file names in the circuit's output directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "kernel/compiled/verilog.h"
#include "support/captured.h"
#include "support/compiler.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

// Dots inside a name are accepted, as in "a.b", while a leading dot and either kind of slash are
// refused. Stderr must be empty exactly when the name is taken, so a refusal without a message
// fails too.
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

// The library holds "module escape", but the name asked for is "../escape". The call must give 0
// and write nothing.
TEST(VerilogModuleNames, ALibraryModuleIsNotExtractedUnderAForeignName) {
    ScratchDir directory;
    std::string library = directory / "models.lib";
    writeFile(library, "module escape;\nendmodule\n");
    auto [out, err] = captured(
        [&] { EXPECT_EQ(vlg_CompileLibraryModule("../escape", library.c_str(), -1, -1), 0); });
    // Both places are checked because the name could be joined to the library's directory or to
    // the working directory.
    EXPECT_FALSE(pathExists(directory.path() + "/../escape.v"));
    EXPECT_FALSE(pathExists("../escape.v"));
}

TEST(VerilogModuleNames, ALibraryModuleIsExtractedOnlyWhileItsCopyIsOlder) {
    ScratchDir directory;
    // Stands in for the real compiler, so the test needs none installed.
    useCompilerStandIn(directory / "mixcomp.log");
    writeFile(directory / "lib.cir", "* library user\n");
    std::filesystem::create_directory(directory / "lib-korva");
    setLoadedCircuit((directory / "lib.cir").c_str());
    std::string library = directory / "models.lib";
    writeFile(library, "* models\nmodule counter;\nendmodule\n* more models\n");
    // Backdated by 100 seconds so that the copy written below counts as newer, even on a file
    // system with coarse times.
    setFileTime(library, time(nullptr) - 100);
    std::string copy = directory / "lib-korva/counter.v";
    // 9 and 34 are byte offsets into the library: "* models\n" fills bytes 0 to 8, and the 26
    // bytes of the module run from 9 to the newline at 34.
    auto [out, err] = captured(
        [&] { EXPECT_EQ(vlg_CompileLibraryModule("counter", library.c_str(), 9, 34), 1); });
    EXPECT_EQ(readFile(copy), "module counter;\nendmodule\n") << out << err;
    // The comment marks this copy: if the second call extracted the module again, the mark would
    // be gone.
    writeFile(copy, "module counter; // kept\nendmodule\n");
    captured([&] { EXPECT_EQ(vlg_CompileLibraryModule("counter", library.c_str(), 9, 34), 1); });
    EXPECT_EQ(readFile(copy), "module counter; // kept\nendmodule\n");
    // The circuit name is global, so it must not outlive the scratch directory it points into.
    setLoadedCircuit(nullptr);
}

} // namespace
