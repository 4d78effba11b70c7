// Runs ngspice in batch mode on a control block and collects the values it prints.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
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

// Runs ngspice -b on the deck with its output into a file and its diagnostics into the same
// path with ".err" appended (apart, so that they never split a line of output); the exit status.
inline int run(const std::string &inDeck, const std::string &inOutput) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, inOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::string diagnostics = inOutput + ".err";
    posix_spawn_file_actions_addopen(&actions, 2, diagnostics.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

// The numbers of every line of the output that starts with an index: the rows that "print"
// writes. Complex values print as "re,<tab>im".
inline std::vector<std::vector<double>> rows(const std::string &inOutput) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(inOutput);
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

// Runs a deck whose control block prints what the test needs; the output. Without a
// simulation left to run, ngspice -b ends with status 1 even when all went well.
inline std::string runDeck(const std::string &inDeck) {
    std::string deck = tempPath(".ngspice.cir");
    writeFile(deck, inDeck);
    std::string output = tempPath(".ngspice.out");
    EXPECT_TRUE(WIFEXITED(run(deck, output))) << readFile(output);
    std::string text = readFile(output);
    std::string diagnostics = readFile(output + ".err");
    EXPECT_EQ((text + diagnostics).find("rror"), std::string::npos) << text << diagnostics;
    return text;
}

// The value of a scalar that "print" wrote as "name = value"; NaN when absent.
inline double scalar(const std::string &inOutput, const std::string &inName) {
    std::string key = "\n" + inName + " = ";
    size_t at = inOutput.find(key);
    return at == std::string::npos ? std::nan("") : std::stod(inOutput.substr(at + key.size()));
}

// Loads the raw file, runs the commands and returns the rows of every "print".
inline std::vector<std::vector<double>> printRows(const std::string &inRawPath,
                                                  const std::string &inCommands) {
    return rows(runDeck("* reading a raw file\n.control\nset numdgt=15\nload " + inRawPath + "\n" +
                        inCommands + "\n.endc\n.end\n"));
}

} // namespace ngspice
