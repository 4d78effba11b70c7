// Runs ngspice in batch mode on a control block and collects the values it prints.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
    posix_spawn_file_actions_addopen(&actions, 2, diagnostics.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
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

// The options that run ngspice at our thermal voltage: its Boltzmann constant differs from ours
// in the fifth digit, so it runs at the temperature where its kT/q equals ours at 27 C, with
// TNOM there too so that nothing is scaled, and a negligible gmin.
inline std::string matchedTemperature() {
    constexpr double kOurKOverQ = 8.617086918058125e-5;
    constexpr double kNgspiceKOverQ = 8.617330337217214e-05;
    double celsius = 300.15 * kOurKOverQ / kNgspiceKOverQ - 273.15;
    char line[128];
    snprintf(line, sizeof line, ".options temp=%.12g tnom=%.12g gmin=1e-30\n", celsius, celsius);
    return line;
}

// One value printed by "print" of a scalar: "name = value", complex "name = re,im".
struct Printed {
    std::string mName;
    std::vector<double> mValues;
};

// Every scalar that "print" wrote (after "op", or at one frequency after "ac"), in order.
inline std::vector<Printed> printed(const std::string &inOutput) {
    std::vector<Printed> printed;
    std::istringstream lines(inOutput);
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

// Loads the raw file, runs the commands and returns the rows of every "print".
inline std::vector<std::vector<double>> printRows(const std::string &inRawPath,
                                                  const std::string &inCommands) {
    return rows(runDeck("* reading a raw file\n.control\nset numdgt=15\nload " + inRawPath + "\n" +
                        inCommands + "\n.endc\n.end\n"));
}

} // namespace ngspice
