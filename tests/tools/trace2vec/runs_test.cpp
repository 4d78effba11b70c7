// The history that a real logic simulation writes, converted as a user converts it.
#include "launcher/launch.h"

namespace {

TEST(Trace2VecRuns, TheLaunchersHistoryBecomesOneVectorPerPeriod) {
    ScratchDir directory;
    std::string source = std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/";
    // The circuit is copied into the scratch directory because its history is expected beside it
    // there, and the source tree then stays untouched.
    writeFile(directory / "logic_history.cir", readFile(source + "logic_history.cir"));
    T_Run run =
        runLauncher(directory.path(), {"--no-wait", "-b", "-t", directory / "logic_history.cir"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_TRUE(pathExists(directory / "logic_history.his"));
    // One history is converted twice with a period of 20. Offset 5 strobes at 5, 25 and 45, where
    // A reads 0 1 0; offset 15 strobes at 15, 35 and 55, where A reads 1 0 0. B reads 1 0 0 both
    // times, so it is A's column that shows the offset was applied.
    for (const auto &[offset, vectors] :
         {std::pair{"5", "        0 0 1\n        1 1 0\n        2 0 0\n"},
          std::pair{"15", "        0 1 1\n        1 0 0\n        2 0 0\n"}}) {
        writeFile(directory / "logic.cfg",
                  std::string("* A drives, B is watched\n.PERIOD = 20\n.DEFAULT_OFFSET = ") +
                      offset +
                      "\n.SIGNAL_COLUMNS = 2\n.INPUTS\nNAME = A\n.ENDS\n.OUTPUTS\nNAME = B\n"
                      ".ENDS\n");
        run = runLauncher(
            directory.path(),
            {directory / "logic.cfg", directory / "logic_history.his", directory / "logic.ims"},
            STREAMS_APART, TRACE2VEC_PROGRAM);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(directory / "logic.ims"), vectors) << offset;
    }
}

} // namespace
