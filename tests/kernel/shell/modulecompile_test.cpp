// The module compilation commands run without windows: their messages go to the ".lst" report
// beside the source.
#include <gtest/gtest.h>

#include <string>

#include "kernel/shell/dispatch.h"
#include "support/scratch.h"

namespace {

TEST(ModuleCompilation, VordSourceWithoutDefinitionIsReportedBesideIt) {
    ScratchDir directory;
    std::string source = directory / "plain.ckt";
    writeFile(source, "* no definition\nR1 A B 1k\n");
    EXPECT_EQ(frame_CompileModuleFile(270, source.c_str()), 0);
    EXPECT_NE(readFile(directory / "plain.lst")
                  .find(".SUBCKT keyword expected as first word in the line..."),
              std::string::npos)
        << readFile(directory / "plain.lst");
}

} // namespace
