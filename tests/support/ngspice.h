// Runs ngspice in batch mode on a control block and collects the values it prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/scratch.h"

namespace ngspice {

inline bool present() {
    const char *path = getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "");
    std::string directory;
    while (std::getline(directories, directory, ':'))
        if (access((directory + "/ngspice").c_str(), X_OK) == 0)
            return true;
    return false;
}

// Runs ngspice -b on the deck with its output into a file; the exit status.
inline int run(const std::string &inDeck, const std::string &inOutput) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, inOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = "ngspice";
    std::string batch = "-b";
    std::string deck = inDeck;
    char *arguments[] = {program.data(), batch.data(), deck.data(), nullptr};
    pid_t child;
    int status = -1;
    if (posix_spawnp(&child, "ngspice", &actions, nullptr, arguments, environ) == 0)
        waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

// One value printed by "print" of a scalar: "name = value", complex "name = re,im".
struct Printed {
    std::string mName;
    std::vector<double> mValues;
};

// Runs a circuit deck whose control block prints scalars (after "op", or at one frequency
// after "ac"), and returns what it printed, in order.
inline std::vector<Printed> runDeck(const std::string &inDeck) {
    std::string deck = tempPath(".ngspice.cir");
    writeFile(deck, inDeck);
    std::string output = tempPath(".ngspice.out");
    EXPECT_TRUE(WIFEXITED(run(deck, output))) << readFile(output);
    std::string text = readFile(output);
    EXPECT_EQ(text.find("rror"), std::string::npos) << text;
    std::vector<Printed> printed;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t equals = line.find(" = ");
        if (equals == std::string::npos || line.find(' ') != equals)
            continue;
        std::string values = line.substr(equals + 3);
        for (char &character : values)
            if (character == ',')
                character = ' ';
        std::istringstream words(values);
        Printed entry{line.substr(0, equals), {}};
        double value;
        while (words >> value)
            entry.mValues.push_back(value);
        printed.push_back(entry);
    }
    return printed;
}

// Loads the raw file, runs the commands and returns the rows of every "print": the numbers of
// each line that starts with an index. Complex values print as "re,<tab>im".
inline std::vector<std::vector<double>> printRows(const std::string &inRawPath,
                                                  const std::string &inCommands) {
    std::string deck = tempPath(".ngspice.cir");
    writeFile(deck, "* reading a raw file\n.control\nset numdgt=15\nload " + inRawPath + "\n" +
                        inCommands + "\n.endc\n.end\n");
    std::string output = tempPath(".ngspice.out");
    // Without a simulation to run, ngspice -b ends with status 1 even when all went well.
    EXPECT_TRUE(WIFEXITED(run(deck, output))) << readFile(output);
    std::string text = readFile(output);
    EXPECT_EQ(text.find("rror"), std::string::npos) << text;
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] < '0' || line[0] > '9' || line.find('\t') == std::string::npos)
            continue;
        for (char &character : line)
            if (character == ',')
                character = ' ';
        std::istringstream words(line);
        int index;
        words >> index;
        std::vector<double> row;
        double value;
        while (words >> value)
            row.push_back(value);
        rows.push_back(row);
    }
    return rows;
}

} // namespace ngspice
