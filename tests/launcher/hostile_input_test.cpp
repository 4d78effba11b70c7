// Loads of netlists that are malformed or name what is not a text file: each fails with a
// message naming the fault, and none reads outside its buffers or grows memory without end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "run.h"

namespace {

class HostileInput : public CircuitTest {};

TEST_F(HostileInput, LoadsFailNamingTheFault) {
    std::string fifo = mDirectory + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string mNetlist;
        std::string mError;
    } cases[] = {
        {"* no model\nX1 =\nR1 A 0 1K\n.END\n",
         "ERROR: unable to parse X instance (missing model name)\n"},
        {"* no model\nX1 PARAMS: A=1\nR1 A 0 1K\n.END\n",
         "ERROR: unable to parse X instance (missing model name)\n"},
        {"* device\n.INC \"/dev/zero\"\nR1 A 0 1K\n.END\n",
         "ERROR: unable to read file '/dev/zero' (not a regular file)\n"},
        {"* device\n.LIB \"/dev/zero\"\nR1 A 0 1K\n.END\n",
         "ERROR: unable to read file '/dev/zero' (not a regular file)\n"},
        {"* device\n`include \"/dev/zero\"\nR1 A 0 1K\n.END\n",
         "ERROR: unable to read file '/dev/zero' (not a regular file)\n"},
        {"* pipe\n.INC \"" + fifo + "\"\nR1 A 0 1K\n.END\n",
         "ERROR: unable to read file '" + fifo + "' (not a regular file)\n"},
    };
    for (const Case &c : cases) {
        std::string name = "hostile" + std::to_string(&c - cases);
        std::string netlist = write(name + ".cir", c.mNetlist);
        T_Run result = runLauncher(mDirectory, {"-b", "-v", netlist});
        EXPECT_EQ(result.status, 1) << c.mNetlist;
        std::string report = readFile(mDirectory + "/" + name + ".rpt");
        EXPECT_NE(report.find(c.mError), std::string::npos) << report;
    }
}

} // namespace
