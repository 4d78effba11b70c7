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
    // The command selects the compiler: 270 looks for a sub-circuit definition, 271 for a
    // declarations section. Both sources have the base name "plain", so both reports are called
    // plain.lst.
    const Case cases[] = {{270, "plain.ckt", "* no definition\nR1 A B 1k\n",
                           ".SUBCKT keyword expected as first word in the line..."},
                          {271, "plain.ca", "* no declarations\nINPUTS: A\nBEHAVIOR:\n",
                           "DECLARATIONS keyword not found..."}};
    for (const Case &c : cases) {
        // A new directory for each case keeps the first report from being mistaken for the second.
        ScratchDir directory;
        std::string source = directory / c.file;
        writeFile(source, c.text);
        // The result is 0 for a failed compilation and 1 for a successful one, as the next test
        // shows.
        EXPECT_EQ(frame_CompileModuleFile(c.command, source.c_str()), 0);
        std::string report = readFile(directory / "plain.lst");
        EXPECT_NE(report.find(c.message), std::string::npos) << c.command << report;
    }
}

// A behavioural sub-circuit compiles into its library beside the source; a report left empty
// is removed.
TEST(ModuleCompilation, VordModuleBuildsItsLibraryAndLeavesNoEmptyReport) {
    ScratchDir directory;
    std::string source = directory / "resistor.ckt";
    writeFile(source, "* behavioural resistor\n"
                      ".SUBCKT RBEH A B PARAMS: R=1k <BEHAVIORAL>\n"
                      "R1 A B <BEHAVIORAL>\n"
                      "[BEHAVIOR]\n"
                      "R1~val = R;\n"
                      ".ENDS\n");
    // The report is named after the source, resistor.ckt giving resistor.lst, but the library
    // after the sub-circuit in small letters, RBEH giving rbeh.cba.
    std::string report = directory / "resistor.lst";
    // If the compilation fails, the report's text is added to the test's message.
    EXPECT_EQ(frame_CompileModuleFile(270, source.c_str()), 1) << readFile(report);
    EXPECT_TRUE(pathExists(directory / "rbeh.cba"));
    EXPECT_FALSE(pathExists(report)) << readFile(report);
}

} // namespace
