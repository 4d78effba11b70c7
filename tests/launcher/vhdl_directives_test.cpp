// .VHDL directives of a netlist through the batch launcher: the run's exit status and the load
// report, one table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.h"

namespace {

class VhdlDirectives : public CircuitTest {};

TEST_F(VhdlDirectives, EachDirectiveIsCarriedOutOrRefusedWithItsText) {
    write("top.vhd", "entity top is end top;\narchitecture a of top is begin end a;\n");
    struct Case {
        const char *mDirective;
        int mStatus;
        std::vector<const char *> mReport; // in the load report
    } cases[] = {
        {".vhdl set kind=ams", 0, {}},
        {".VHDL SET KIND=95",
         1,
         {"WARNING: incorrect VHDL kind specification ignored (default is 87)\n"
          ".VHDL SET KIND=95\n"}},
        {".VHDL SET KIND=",
         1,
         {"ERROR: incorrect VHDL option\n.VHDL SET KIND=\n",
          "syntax is: .VHDL SET KIND=<87|93|AMS>\n"}},
        {".VHDL COMPILE LIBRARY=work",
         1,
         {"ERROR: incorrect VHDL source compilation specification\n.VHDL COMPILE LIBRARY=work\n",
          "syntax is: .VHDL COMPILE LIBRARY=<library name> SOURCE=<source name>\n"}},
        {".VHDL FROB", 1, {"WARNING: unknown VHDL option ignored\n.VHDL FROB\n"}},
        // The elaboration is recorded; with no unit generated it is not in the catalog.
        {".VHDL ELABORATE ENTITY=top UNIT=rtl LIBRARY=mylib",
         1,
         {"ERROR: elaboration of library MYLIB entity TOP unit RTL at top level failed (not "
          "found in catalog)\n",
          "    VHDL (release 5.5.0 of "}},
        {".VHDL COMPILE LIBRARY=work SOURCE=top.vhd",
         0,
         {"WARNING: no VHDL entity/unit elaborated\n", "    VHDL (release 5.5.0 of "}},
    };
    for (const Case &test : cases) {
        std::string netlist =
            write("vhdl.cir", std::string("* divider\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\n") +
                                  test.mDirective + "\n.END\n");
        T_Run run = runLauncher(mDirectory, {"-b", "-o", netlist});
        EXPECT_EQ(run.status, test.mStatus) << test.mDirective << "\n" << run.out << run.err;
        std::string report = readFile(mDirectory + "/vhdl.rpt");
        for (const char *text : test.mReport)
            EXPECT_NE(report.find(text), std::string::npos)
                << test.mDirective << ": " << text << "\n"
                << report;
        // A circuit without VHDL libraries does not name the generator's release.
        if (test.mReport.empty()) {
            EXPECT_EQ(report.find("VHDL (release"), std::string::npos) << report;
        }
    }
}

} // namespace
