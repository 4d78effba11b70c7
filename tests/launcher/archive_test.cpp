// The zip archive of a circuit's files (.ARCHIVE): every file the load reads, and the load
// report, under names that stay inside the archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.h"

namespace {

class Archive : public CircuitTest {
protected:
    // The archive's entry names, one a line, as the zip tool lists them after checking it.
    std::string names(const std::string &inArchive) {
        T_Run test = runProgram({"/usr/bin/unzip", "-t", inArchive});
        EXPECT_EQ(test.status, 0) << test.out;
        return "\n" + runProgram({"/usr/bin/unzip", "-Z1", inArchive}).out;
    }

    T_Run runProgram(const std::vector<std::string> &inWords) {
        std::vector<char *> argv;
        std::vector<std::string> words = inWords;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::string out = mDirectory + "/tool.out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t child = 0;
        EXPECT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(child, &status, 0);
        return {WEXITSTATUS(status), readFile(out), ""};
    }
};

TEST_F(Archive, HoldsEveryFileTheLoadReadsUnderRelativeNames) {
    if (access("/usr/bin/unzip", X_OK) != 0)
        GTEST_SKIP() << "unzip is not installed";
    mkdir((mDirectory + "/amp").c_str(), 0777);
    mkdir((mDirectory + "/shared").c_str(), 0777);
    mkdir((mDirectory + "/other").c_str(), 0777);
    copy("archive_models.lib", "amp/lib");
    write("shared/p.inc", "* a resistor kept beside the circuit's folder\nR3 OUT 0 2k\n");
    std::string absolute =
        write("other/a.inc", "* a resistor named by its full path\nR4 OUT 0 4k\n");
    std::string netlist = write("amp/amp.cir", "* archived divider\n.ARCHIVE\n"
                                               ".LIB 'lib/archive_models.lib' TYP\n"
                                               ".INC '../shared/p.inc'\n"
                                               ".INC '" +
                                                   absolute +
                                                   "'\n"
                                                   "V1 IN 0 DC 1\nR1 IN OUT 1k\nR2 OUT 0 {RLOW}\n"
                                                   ".OP\n.END\n");
    T_Run result = runLauncher(mDirectory + "/amp", {"-b", "-v", netlist});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string archive = mDirectory + "/amp/amp.zip";
    std::string list = names(archive);
    // Included files keep their place relative to the circuit's folder, however named. Each is
    // stored once, though the library is also listed as included: a second copy would stop
    // an extraction to ask which to keep.
    for (const std::string &entry :
         {std::string("amp.cir"), std::string("lib/archive_models.lib"),
          std::string("__/shared/p.inc"), std::string("__/other/a.inc"), std::string("amp.rpt")}) {
        size_t at = list.find("\n" + entry + "\n");
        EXPECT_NE(at, std::string::npos) << entry << "\n" << list;
        EXPECT_EQ(list.find("\n" + entry + "\n", at + 1), std::string::npos) << entry << "\n"
                                                                             << list;
    }
    for (const char *comment :
         {"Netlist file", "Library file", "Include file", "Circuit load report"})
        EXPECT_NE(runProgram({"/usr/bin/unzip", "-Z", "-v", archive}).out.find(comment),
                  std::string::npos)
            << comment;
    EXPECT_EQ(list.find("\n/"), std::string::npos) << list;
    EXPECT_EQ(list.find(".."), std::string::npos) << list;
}

} // namespace
