// Faults a run must survive without losing a user's file or reporting a failure as success:
// names from the netlist that would become paths outside the circuit or over its own files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "run.h"

namespace {

class Faults : public CircuitTest {
protected:
    // The RC circuit as NAME.nsx with its pattern file NAME.pat holding the directives.
    std::string circuit(const std::string &inName, const std::string &inDirectives) {
        std::string source =
            std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/rc_break.nsx";
        write(inName + ".pat", inDirectives);
        return write(inName + ".nsx", readFile(source));
    }
};

// Netlist names arrive upper-cased, so a circuit in upper case is the one a dump can replace.
TEST_F(Faults, BreakDumpsNeverReplaceTheCircuitNorLeaveItsFolder) {
    struct T_Case {
        const char *mName;
        const char *mDump;
    };
    const T_Case cases[] = {{"RC", "RC"}, {"rc", "../ESCAPED"}, {"rc", "SUB/ESCAPED"}};
    int folderIndex = 0;
    for (const T_Case &item : cases) {
        std::string folder = "c" + std::to_string(folderIndex++);
        std::string directives =
            ".TRAN 10n 2u\n.PRINT TRAN V(OUT)\n.BREAK NAME=" + std::string(item.mDump) +
            " TIME=1u LENGTH=1u\n";
        mkdir((mDirectory + "/" + folder).c_str(), 0777);
        mkdir((mDirectory + "/" + folder + "/SUB").c_str(), 0777);
        std::string netlist = circuit(folder + "/" + item.mName, directives);
        std::string before = readFile(netlist);
        T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
        EXPECT_EQ(result.status, 1) << item.mDump << result.out << result.err;
        EXPECT_EQ(readFile(netlist), before) << item.mDump;
        EXPECT_EQ(readFile(mDirectory + "/" + folder + "/" + item.mName + ".pat"), directives);
        struct stat info;
        EXPECT_NE(stat((mDirectory + "/ESCAPED.nsx").c_str(), &info), 0);
        EXPECT_NE(stat((mDirectory + "/" + folder + "/SUB/ESCAPED.nsx").c_str(), &info), 0);
        EXPECT_NE((result.out + result.err).find(std::string("'") + item.mDump), std::string::npos)
            << result.out << result.err;
    }
}

} // namespace
