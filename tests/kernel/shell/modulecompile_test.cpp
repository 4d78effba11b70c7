// The module compilation commands run without windows: their messages go to the ".lst" report
// beside the source.
#include <gtest/gtest.h>

#include <string>

#include "kernel/shell/dispatch.h"
#include "support/scratch.h"

namespace {

TEST(ModuleCompilation, SourceWithoutDefinitionIsReportedBesideIt) {
    struct Case {
        int32_t command;
        const char *file;
        const char *text;
        const char *message;
    };
    const Case cases[] = {{270, "plain.ckt", "* no definition\nR1 A B 1k\n",
                           ".SUBCKT keyword expected as first word in the line..."},
                          {271, "plain.ca", "* no declarations\nINPUTS: A\nBEHAVIOR:\n",
                           "DECLARATIONS keyword not found..."}};
    for (const Case &c : cases) {
        ScratchDir directory;
        std::string source = directory / c.file;
        writeFile(source, c.text);
        EXPECT_EQ(frame_CompileModuleFile(c.command, source.c_str()), 0);
        std::string report = readFile(directory / "plain.lst");
        EXPECT_NE(report.find(c.message), std::string::npos) << c.command << report;
    }
}

} // namespace
